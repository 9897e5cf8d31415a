// The line batcher: pending lines as a dynamic vertex stream, flushed in one
// line-list call, and the shapes drawn as lines.
#include "ZrLineBatcher.h"
#include "Engine.h"
#include "ZrLineMaterial.h"

#include <algorithm>
#include <cmath>

namespace
{
// Only the upper end is capped. Zero or a negative count passes through, and the loops of the
// shapes then draw nothing.
INT ClampSides(INT Sides)
{
	return std::min(Sides, INT(LINE_MAX_SIDES));
}
} // namespace

FLineBatcher::FLineBatcher(FRenderInterface* InRI, INT InZTest)
    : Vertices(), CacheId(MakeCacheID(CID_VertexStream)), ZTest(InZTest), RenderInterface(InRI)
{
}

FLineBatcher::~FLineBatcher()
{
	// Lines still pending are drawn here, so a caller may queue lines and let the batcher go out
	// of scope. The render interface must outlive the batcher.
	Flush();
}

INT FLineBatcher::GetComponents(FVertexComponent* Components)
{
	// The order must match FLineVertex, position and then colour, because GetStreamData copies the
	// vertices as raw bytes.
	Components[0] = FVertexComponent(CT_Float3, FVF_Position);
	Components[1] = FVertexComponent(CT_Color, FVF_Diffuse);
	return 2;
}

void FLineBatcher::GetStreamData(void* Dest)
{
	if (Vertices.Num())
		appMemcpy(Dest, Vertices.GetData(), SIZE_T(Vertices.Num()) * sizeof(FLineVertex));
}

void FLineBatcher::GetRawStreamData(void** Dest, INT FirstVertex)
{
	*Dest = Vertices.IsValidIndex(FirstVertex) ? &Vertices(FirstVertex) : nullptr;
}

// Draws what is pending and empties the list. Without a render interface the pending lines are
// dropped, not kept for later.
void FLineBatcher::Flush(DWORD)
{
	guard(FLineBatcher::Flush);
	if (!Vertices.Num() || !RenderInterface)
	{
		Vertices.Empty();
		return;
	}
	// The batcher itself is the stream, so Vertices must stay filled until the draw call below is
	// made.
	const INT Base = RenderInterface->SetDynamicStream(VS_FixedFunction, this);
	static FRenderLineMaterial Lines;
	UFinalBlend* Material = Lines.Get(TEXT("LineBatcherMaterial"));
	// The material is shared by all batchers, so the depth test is set on every flush; otherwise
	// the last batcher's choice would stay in force.
	Material->ZTest = ZTest ? 1 : 0;
	RenderInterface->EnableLighting(0, 1, 0, nullptr, 0, FSphere(0));
	RenderInterface->SetMaterial(Material, nullptr, nullptr, nullptr);
	RenderInterface->SetIndexBuffer(nullptr, 0);
	// Two vertices make a line: three lines are six vertices, drawn as 3 primitives over the
	// vertex range 0 to 5.
	RenderInterface->DrawPrimitive(PT_LineList, Base, Vertices.Num() / 2, 0, Vertices.Num() - 1);
	// Emptied after the draw, so that a later Flush, the destructor's included, does not draw the
	// same lines again.
	Vertices.Empty();
	unguard;
}

void FLineBatcher::DrawLine(const FVector& Start, const FVector& End, FColor Color)
{
	// Callers pass an ordinary FColor. The swap to device order happens here, once, as the stream
	// copy converts nothing.
	const FColor C = appDeviceOrderColor(Color);
	Vertices.AddItem(FLineVertex{Start, C});
	Vertices.AddItem(FLineVertex{End, C});
}

void FLineBatcher::DrawPoint(FSceneNode* SceneNode, const FVector& Point, FColor Color)
{
	// Multiplying the pixel steps by W cancels the perspective divide, so the square keeps its
	// size on screen at any depth. SceneNode must not be null.
	const FLOAT W = SceneNode->WorldToScreen.TransformFPlane(FPlane(Point, 1.f)).W;
	const FVector A = SceneNode->PixelStepX * (0.5f * W), B = SceneNode->PixelStepY * (0.5f * W);
	DrawLine(Point - A - B, Point + A - B, Color);
	DrawLine(Point + A - B, Point + A + B, Color);
	DrawLine(Point + A + B, Point - A + B, Color);
	DrawLine(Point - A + B, Point - A - B, Color);
}

void FLineBatcher::DrawBox(const FBox& Box, FColor Color)
{
	const FVector B[2] = {Box.Min, Box.Max};
	for (INT i = 0; i < 2; i++)
		for (INT j = 0; j < 2; j++)
		{
			// Each of the four (i, j) pairs gives one edge along Z, one along X and one along Y,
			// which makes the box's 12 edges without a repeat.
			DrawLine(FVector(B[i].X, B[j].Y, B[0].Z), FVector(B[i].X, B[j].Y, B[1].Z), Color);
			DrawLine(FVector(B[0].X, B[i].Y, B[j].Z), FVector(B[1].X, B[i].Y, B[j].Z), Color);
			DrawLine(FVector(B[j].X, B[0].Y, B[i].Z), FVector(B[j].X, B[1].Y, B[i].Z), Color);
		}
}

void FLineBatcher::DrawCircle(const FVector& Base, const FVector& X, const FVector& Y, FColor Color, FLOAT Radius,
                              INT Sides)
{
	Sides = ClampSides(Sides);
	FVector Last = Base + X * Radius;
	for (INT i = 0; i < Sides; i++)
	{
		// The angle is that of the segment's end, hence i + 1. With 4 sides the ends lie at 90,
		// 180, 270 and 360 degrees, and the last one closes the ring.
		const DOUBLE Angle = (2.0 * PI / Sides) * (i + 1);
		const FVector Next = Base + (X * FLOAT(std::cos(Angle)) + Y * FLOAT(std::sin(Angle))) * Radius;
		DrawLine(Last, Next, Color);
		Last = Next;
	}
}

void FLineBatcher::DrawSphere(const FVector& Center, FColor Color, FLOAT Radius, INT Sides)
{
	Sides = ClampSides(Sides);
	if (Sides < 1)
		return;
	for (INT i = -(Sides / 2); i < Sides / 2; i++)
	{
		// With 8 sides and radius 100, Z runs from -100 to 75 in steps of 25, so the rings lie
		// from 100 above the centre to 75 below it. The first has radius 0.
		const FLOAT Z = FLOAT(i) * 2.f * Radius / FLOAT(Sides);
		const FLOAT R2 = Radius * Radius - Z * Z;
		DrawCircle(FVector(Center.X, Center.Y, Center.Z - Z), FVector(1, 0, 0), FVector(0, 1, 0), Color,
		           R2 > 0.f ? appSqrt(R2) : 0.f, Sides);
	}
	for (INT j = 0; j < Sides; j++)
	{
		const DOUBLE Angle = j * 2.0 * PI / Sides;
		// Each of these is a full circle through both poles, in the upright plane turned by Angle.
		DrawCircle(Center, FVector(0, 0, 1), FVector(FLOAT(std::cos(Angle)), FLOAT(std::sin(Angle)), 0), Color, Radius,
		           Sides);
	}
}

void FLineBatcher::DrawCylinder(FRenderInterface*, const FVector& Base, const FVector& X, const FVector& Y,
                                const FVector& Z, FColor Color, FLOAT Radius, FLOAT HalfHeight, INT Sides)
{
	Sides = ClampSides(Sides);
	FVector Last = Base + X * Radius;
	for (INT i = 0; i < Sides; i++)
	{
		const DOUBLE Angle = (2.0 * PI / Sides) * (i + 1);
		const FVector Next = Base + (X * FLOAT(std::cos(Angle)) + Y * FLOAT(std::sin(Angle))) * Radius;
		// Base is the middle of the axis, so the rings lie HalfHeight to either side of it. Each
		// side adds an edge of both rings and one upright, at Last only, so that no upright is
		// drawn twice.
		DrawLine(Last - Z * HalfHeight, Next - Z * HalfHeight, Color);
		DrawLine(Last + Z * HalfHeight, Next + Z * HalfHeight, Color);
		DrawLine(Last - Z * HalfHeight, Last + Z * HalfHeight, Color);
		Last = Next;
	}
}

void FLineBatcher::DrawDirectionalArrow(const FVector& Location, const FRotator& Rotation, FColor Color, FLOAT Size)
{
	// The rotation's forward, right and up axes.
	const FCoords Axes = GMath.UnitCoords / Rotation;
	const FVector X = Axes.XAxis, Y = Axes.YAxis, Z = Axes.ZAxis;
	// At Size 1 the tip is 48 units ahead, and the four head lines run back from it to points 16
	// ahead and 16 to the side.
	const FVector Tip = Location + X * (48.f * Size);
	const FVector Head = Location + X * (16.f * Size);
	DrawLine(Tip, Location, Color);
	DrawLine(Tip, Head + Y * (16.f * Size), Color);
	DrawLine(Tip, Head - Y * (16.f * Size), Color);
	DrawLine(Tip, Head + Z * (16.f * Size), Color);
	DrawLine(Tip, Head - Z * (16.f * Size), Color);
}

void FLineBatcher::DrawConvexVolume(FConvexVolume Volume, FColor Color)
{
	for (INT i = 0; i < Volume.NumPlanes; i++)
	{
		const FPlane& P = Volume.BoundingPlanes[i];
		const FVector N = P;
		FVector U, V;
		N.FindBestAxisVectors(U, V);
		// Each face starts as a square reaching 262144 units from its centre along both axes, and
		// the other planes cut it down. Parts of a face beyond that are not drawn.
		U *= 262144.f;
		V *= 262144.f;
		// For a unit normal this is the point of the plane nearest the origin.
		const FVector C = N * P.W;
		FPoly Poly;
		Poly.NumVertices = 4;
		Poly.Vertices[0] = C + U + V;
		Poly.Vertices[1] = C - U + V;
		Poly.Vertices[2] = C - U - V;
		Poly.Vertices[3] = C + U - V;
		for (INT j = 0; j < Volume.NumPlanes && Poly.NumVertices; j++)
			if (j != i)
				Poly.Split(-FVector(Volume.BoundingPlanes[j]),
				           FVector(Volume.BoundingPlanes[j]) * Volume.BoundingPlanes[j].W);
		// The modulo joins the last vertex to the first. A face that was cut away entirely has no
		// vertices and draws nothing.
		for (INT k = 0; k < Poly.NumVertices; k++)
			DrawLine(Poly.Vertices[k], Poly.Vertices[(k + 1) % Poly.NumVertices], Color);
	}
}
