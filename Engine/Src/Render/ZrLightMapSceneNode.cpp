// The light-map scene nodes and the proxy render interface they draw
// through.
#include "ZrLightMapSceneNode.h"
#include "ZrActor.h"
#include "ZrEngineShells.h"
#include "ZrLevel.h"
#include "ZrLightMap.h"
#include "ZrMaterial.h"
#include "ZrRebuildTools.h"

#include <cmath>

namespace
{
// The clear depth: just nearer than the far plane, so the lit surface
// itself never covers a pixel.
constexpr FLOAT LIGHTMAP_CLEAR_DEPTH = 65535.f / 65536.f;
// How far the sunlight's camera stands off the surface.
constexpr FLOAT SUNLIGHT_CAMERA_DISTANCE = 65536.f;

FMatrix Translation(const FVector& V)
{
	FMatrix M = FMatrix::Identity;
	M.M[3][0] = V.X;
	M.M[3][1] = V.Y;
	M.M[3][2] = V.Z;
	return M;
}

// The plane through A, B and C (normal (B - A) x (C - A)), turned so that
// Inside lies behind it.
FPlane PlaneFacingOut(const FVector& A, const FVector& B, const FVector& C, const FVector& Inside)
{
	const FVector N = ((B - A) ^ (C - A)).SafeNormal();
	FPlane P(N.X, N.Y, N.Z, N | A);
	if (P.PlaneDot(Inside) > 0.f)
		P = FPlane(-P.X, -P.Y, -P.Z, -P.W);
	return P;
}
} // namespace

/*-----------------------------------------------------------------------------
    FProxyRI.
-----------------------------------------------------------------------------*/

void FProxyRI::SetMaterial(UMaterial* Material, FString* ErrorString, UMaterial** ErrorMaterial, INT* /*NumPasses*/)
{
	if (!Material)
	{
		RI->SetMaterial(nullptr, ErrorString, ErrorMaterial, nullptr);
		return;
	}
	const BYTE Saved = Material->ProxyTag;
	Material->ProxyTag = 255;
	try
	{
		RI->SetMaterial(Material, ErrorString, ErrorMaterial, nullptr);
	}
	catch (...)
	{
		Material->ProxyTag = Saved;
		throw;
	}
	Material->ProxyTag = Saved;
}

/*-----------------------------------------------------------------------------
    FLightMapSceneNode.
-----------------------------------------------------------------------------*/

FLightMapSceneNode::FLightMapSceneNode(UViewport* InViewport, AActor* Light, FLightMap* InLightMap)
    : FLevelSceneNode(InViewport, InViewport ? &InViewport->BackBufferTarget : nullptr), LightMap(InLightMap)
{
	Level = Cast<ULevel>(InLightMap->Level);
	Model = Level ? Level->Model : nullptr;
	ViewActor = Light;
	ViewLocation = Light->Location;
	if (Model && Light->Level)
		ViewZone = Model->PointRegion(Light->Level, Light->Location).ZoneNumber;
}

UBOOL FLightMapSceneNode::ProjectToSurface(const FBspSurf& Surf, FLOAT CU, FLOAT CV, FLOAT HU, FLOAT HV,
                                           FVector& Centre, FVector& EX, FVector& EY) const
{
	const FMatrix T = LightMap->WorldToLightMap.Inverse();
	const FVector C = T.TransformFVector(FVector(CU, CV, 0));
	const FVector X(T.M[0][0], T.M[0][1], T.M[0][2]), Y(T.M[1][0], T.M[1][1], T.M[1][2]);
	EX = X * HU;
	EY = Y * HV;
	const FVector M = (EX ^ EY).SafeNormal();
	const FVector N = Surf.Plane;
	const FLOAT MN = M | N;
	if (M.IsZero() || MN == 0.f)
		return 0;
	const FLOAT K = 1.f / MN;
	Centre = C - M * (((N | C) - Surf.Plane.W) * K);
	EX = EX - M * ((N | EX) * K);
	EY = EY - M * ((N | EY) * K);
	return EX.SizeSquared() > 0.f && EY.SizeSquared() > 0.f;
}

UBOOL FLightMapSceneNode::SetSurfaceView(const FVector& Camera, const FVector& Centre, const FVector& EX,
                                         const FVector& EY, const FVector& D, UBOOL bPerspective)
{
	// Camera x of 1 is one half-width along EX, y along EY, z along D.
	const FMatrix WorldToCamera =
	    Translation(-Camera) *
	    FCoords(FVector(0, 0, 0), EX / EX.SizeSquared(), EY / EY.SizeSquared(), D / D.SizeSquared()).Matrix();
	const FVector C = WorldToCamera.TransformFVector(Centre);
	const FLOAT F = C.Z;
	// A camera within a unit of the plane has no depth range to draw in.
	if (!(F > 1.f) || !std::isfinite(F))
		return 0;
	const FVector Ex = WorldToCamera.TransformNormal(EX), Ey = WorldToCamera.TransformNormal(EY);
	// The rectangle's centre to the screen's centre, its half axes to the
	// screen's edges; depth 0 a unit from the camera, 1 at the surface.
	FMatrix Shear = FMatrix::Identity;
	Shear.M[2][0] = -C.X / C.Z;
	Shear.M[2][1] = -C.Y / C.Z;
	FMatrix Scale = FMatrix::Identity;
	FMatrix Projection;
	if (bPerspective)
	{
		Scale.M[0][0] = Ex.Size() * F;
		Scale.M[1][1] = Ey.Size() * F;
		Projection = FMatrix(FPlane(1, 0, 0, 0), FPlane(0, -1, 0, 0), FPlane(0, 0, F / (F - 1.f), 1),
		                     FPlane(0, 0, -F / (F - 1.f), 0));
	}
	else
	{
		Scale.M[0][0] = 1.f / Ex.Size();
		Scale.M[1][1] = 1.f / Ey.Size();
		Projection = FMatrix(FPlane(1, 0, 0, 0), FPlane(0, -1, 0, 0), FPlane(0, 0, 1.f / (F - 1.f), 0),
		                     FPlane(0, 0, -1.f / (F - 1.f), 1));
	}
	const FMatrix CameraToScreen = Shear * Scale * Projection;
	WorldToView = WorldToCamera;
	ViewToWorld = WorldToCamera.Inverse();
	ViewToScreen = CameraToScreen;
	ScreenToView = CameraToScreen.Inverse();
	UpdateDerived();
	return 1;
}

UBOOL FLightMapSceneNode::FilterActor(AActor* Actor)
{
	if (!Actor)
		return 0;
	if ((appRebuildLightingFlags() & 0x10) && Actor->bHidden)
		return 0;
	return Actor->bCastsStaticShadow;
}

void FLightMapSceneNode::Render(FRenderInterface* RI)
{
	guard(FLightMapSceneNode::Render);
	const UBOOL bDepthComplexity =
	    Viewport && Viewport->Actor && appPlayerViewFacts(static_cast<APlayerController*>(Viewport->Actor)).RendMap == 8;
	RI->Clear(1, FColor(255, 255, 255, 255), 1, LIGHTMAP_CLEAR_DEPTH, 1, bDepthComplexity ? 240 : 255);
	FProxyRI Proxy(RI);
	RI->PushState();
	RI->EnableLighting(1, 0, 0, nullptr, 0, FSphere(FVector(0, 0, 0), 0.f));
	RI->SetAmbientLight(FColor(0, 0, 0, 255));
	try
	{
		FLevelSceneNode::Render(&Proxy);
	}
	catch (...)
	{
		RI->PopState();
		throw;
	}
	RI->PopState();
	unguard;
}

/*-----------------------------------------------------------------------------
    The point-light view.
-----------------------------------------------------------------------------*/

FPointLightMapSceneNode::FPointLightMapSceneNode(UViewport* InViewport, AActor* Light, FBspSurf& Surf,
                                                 FLightMap* InLightMap, INT MinX, INT MinY, INT MaxX, INT MaxY)
    : FLightMapSceneNode(InViewport, Light, InLightMap)
{
	guard(FPointLightMapSceneNode::FPointLightMapSceneNode);
	const FVector N = Surf.Plane;
	const FVector L = Light->Location;
	// From the light toward the surface's plane; a light on it counts as
	// behind.
	const FVector D = (N | L) > Surf.Plane.W ? -N : N;
	// The rectangle's middle: texel x spans [x, x + 1], so pixel k of the
	// view samples the centre of texel MinX + k, where the texels are lit
	// and where the tracer looks from (a middle half a texel further on
	// would sample texel corners).
	const INT SizeX = MaxX - MinX + 1, SizeY = MaxY - MinY + 1;
	const FLOAT CU = FLOAT(MinX) + FLOAT(SizeX) / 2.f, CV = FLOAT(MinY) + FLOAT(SizeY) / 2.f;
	FVector C, EX, EY;
	if (!ProjectToSurface(Surf, CU, CV, SizeX / 2.f, SizeY / 2.f, C, EX, EY))
		return;
	SurfaceCentre = C;
	bUsable = SetSurfaceView(L, C, EX, EY, D, 1);
	unguard;
}

FConvexVolume FPointLightMapSceneNode::GetViewFrustum()
{
	guard(FPointLightMapSceneNode::GetViewFrustum);
	FConvexVolume V;
	const FPlane S = Project(SurfaceCentre);
	FVector Corners[4];
	INT c = 0;
	for (FLOAT Y : {-1.f, 1.f})
		for (FLOAT X : {-1.f, 1.f})
			Corners[c++] = Deproject(FPlane(X, Y, S.Z, S.W));
	// Corners in order around the rectangle.
	const FVector Ring[4] = {Corners[0], Corners[1], Corners[3], Corners[2]};
	const FVector Inside = (ViewLocation + Ring[0] + Ring[1] + Ring[2] + Ring[3]) / 5.f;
	for (INT i = 0; i < 4; i++)
		V.BoundingPlanes[V.NumPlanes++] = PlaneFacingOut(ViewLocation, Ring[i], Ring[(i + 1) % 4], Inside);
	V.BoundingPlanes[V.NumPlanes++] = PlaneFacingOut(Ring[0], Ring[1], Ring[2], ViewLocation);
	return V;
	unguard;
}

/*-----------------------------------------------------------------------------
    The sunlight view.
-----------------------------------------------------------------------------*/

FDirectionalLightMapSceneNode::FDirectionalLightMapSceneNode(UViewport* InViewport, AActor* Light, FBspSurf& Surf,
                                                             FLightMap* InLightMap)
    : FLightMapSceneNode(InViewport, Light, InLightMap)
{
	guard(FDirectionalLightMapSceneNode::FDirectionalLightMapSceneNode);
	const FVector N = Surf.Plane;
	const FVector Dl = (Light->Rotation.Vector()).SafeNormal();
	const FVector D = (Dl | N) >= 0.f ? N : -N;
	FVector C, EX, EY;
	const FLOAT DDl = D | Dl;
	// The whole map's middle (texel centres, as the point view).
	if (!ProjectToSurface(Surf, FLOAT(InLightMap->SizeX) / 2.f, FLOAT(InLightMap->SizeY) / 2.f, InLightMap->SizeX / 2.f,
	                      InLightMap->SizeY / 2.f, C, EX, EY) ||
	    DDl == 0.f)
		return;
	SurfaceCentre = C;
	const FVector Camera = C - Dl * (SUNLIGHT_CAMERA_DISTANCE / DDl);
	ViewLocation = Camera;
	if (!SetSurfaceView(Camera, C, EX, EY, D, 0))
		return;
	// The camera stands outside the level.
	ViewZone = 0;
	bUsable = 1;
	unguard;
}

FConvexVolume FDirectionalLightMapSceneNode::GetViewFrustum()
{
	guard(FDirectionalLightMapSceneNode::GetViewFrustum);
	FConvexVolume V;
	FVector P[2][2][2];
	FVector Centre(0, 0, 0);
	for (INT z = 0; z < 2; z++)
		for (INT y = 0; y < 2; y++)
			for (INT x = 0; x < 2; x++)
			{
				P[z][y][x] = Deproject(FPlane(x ? 1.f : -1.f, y ? 1.f : -1.f, FLOAT(z), 1.f));
				Centre += P[z][y][x] / 8.f;
			}
	V.BoundingPlanes[V.NumPlanes++] = PlaneFacingOut(P[0][0][0], P[0][0][1], P[0][1][0], Centre); // near
	V.BoundingPlanes[V.NumPlanes++] = PlaneFacingOut(P[1][0][0], P[1][0][1], P[1][1][0], Centre); // far
	V.BoundingPlanes[V.NumPlanes++] = PlaneFacingOut(P[0][0][0], P[1][0][0], P[0][1][0], Centre); // x = -1
	V.BoundingPlanes[V.NumPlanes++] = PlaneFacingOut(P[0][0][1], P[1][0][1], P[0][1][1], Centre); // x = +1
	V.BoundingPlanes[V.NumPlanes++] = PlaneFacingOut(P[0][0][0], P[1][0][0], P[0][0][1], Centre); // y = -1
	V.BoundingPlanes[V.NumPlanes++] = PlaneFacingOut(P[0][1][0], P[1][1][0], P[0][1][1], Centre); // y = +1
	return V;
	unguard;
}
