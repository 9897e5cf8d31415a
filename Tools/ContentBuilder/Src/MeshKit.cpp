// The fixture static meshes' source triangles and their build.
#include "MeshKit.h"

#include "BspKit.h"
#include "ContentBuilder.h"
#include "FixtureRoomLayout.h"

#include <cmath>

// Builds small static meshes from code and saves them in the FixtureMeshes package. Shape
// functions return lists of source triangles, made here one at a time or in pairs through AddQuad,
// and appMeshKitBuild turns a list into a mesh object. appGenerateMeshFixtures runs the builds in
// sequence, gives the pillar a convex hull made from planes that match its faces, and saves only
// when every step has succeeded. Corner order decides which way a face points, so each shape has
// to keep the winding that AddQuad describes. A triangle made without UVs still counts one UV set,
// and its corners start white.
FStaticMeshTriangle appMeshKitTriangle(const FVector& A, const FVector& B, const FVector& C, INT MaterialIndex,
                                       DWORD SmoothingMask, const FStaticMeshUV* UVs)
{
	FStaticMeshTriangle T;
	T.Vertices[0] = A;
	T.Vertices[1] = B;
	T.Vertices[2] = C;
	for (INT c = 0; c < 3; c++)
	{
		T.Colors[c] = FColor(255, 255, 255, 255);
		if (UVs)
			T.UVs[c][0] = UVs[c];
	}
	T.NumUVs = 1;
	T.MaterialIndex = MaterialIndex;
	T.SmoothingMask = SmoothingMask;
	return T;
}

namespace
{
// A quad A B C D (counter-clockwise seen from the side it faces) as two
// triangles, UVs (0,0) (1,0) (1,1) (0,1) at its corners. The engine's face
// normal is (V1 - V2) x (V0 - V2), so corners go clockwise as seen.
void AddQuad(TArray<FStaticMeshTriangle>& Out, const FVector& A, const FVector& B, const FVector& C, const FVector& D,
             INT Slot, DWORD Mask, FLOAT U0 = 0, FLOAT V0 = 0, FLOAT U1 = 1, FLOAT V1 = 1)
{
	// For the crate's +X face A is (1,-1,-1), B (1,1,-1) and C (1,1,1). The first triangle is A C
	// B, so its normal is (C - B) x (A - B) = (0,0,2) x (0,-2,0) = (4,0,0), outward. The UV arrays
	// follow the same reordering, or the texture would be sheared.
	const FStaticMeshUV UA = {U0, V0}, UB = {U1, V0}, UC = {U1, V1}, UD = {U0, V1};
	const FStaticMeshUV First[3] = {UA, UC, UB};
	const FStaticMeshUV Second[3] = {UA, UD, UC};
	Out.AddItem(appMeshKitTriangle(A, C, B, Slot, Mask, First));
	Out.AddItem(appMeshKitTriangle(A, D, C, Slot, Mask, Second));
}
} // namespace

// A cube of 64 units a side around the origin. Its top alone uses material slot 1, so the mesh has
// to be built with two slots.
TArray<FStaticMeshTriangle> appMeshKitCrate()
{
	TArray<FStaticMeshTriangle> Out;
	const FLOAT H = 32.f;
	auto P = [&](FLOAT X, FLOAT Y, FLOAT Z) { return FVector(X * H, Y * H, Z * H); };
	// Each face's corners counter-clockwise seen from outside.
	AddQuad(Out, P(1, -1, -1), P(1, 1, -1), P(1, 1, 1), P(1, -1, 1), 0, 0);     // +X
	AddQuad(Out, P(-1, 1, -1), P(-1, -1, -1), P(-1, -1, 1), P(-1, 1, 1), 0, 0); // -X
	AddQuad(Out, P(1, 1, -1), P(-1, 1, -1), P(-1, 1, 1), P(1, 1, 1), 0, 0);     // +Y
	AddQuad(Out, P(-1, -1, -1), P(1, -1, -1), P(1, -1, 1), P(-1, -1, 1), 0, 0); // -Y
	AddQuad(Out, P(-1, -1, -1), P(-1, 1, -1), P(1, 1, -1), P(1, -1, -1), 0, 0); // -Z
	AddQuad(Out, P(-1, -1, 1), P(1, -1, 1), P(1, 1, 1), P(-1, 1, 1), 1, 0);     // +Z, the top
	return Out;
}

namespace
{
// Corner k of the pillar's octagon (k = 0..7), at height Z: corners sit
// between the face normals, which point at 0, 45, ... degrees.
FVector PillarCorner(INT k, FLOAT Z)
{
	// The apothem is the distance to a face's middle, so a corner lies farther out, by 1 /
	// cos(22.5 degrees), about 1.082.
	const DOUBLE Radius = MESHKIT_PILLAR_APOTHEM / std::cos(3.14159265358979323846 / 8.0);
	// Corner 0 is at -22.5 degrees and corner 1 at 22.5, so side k, between corners k and k + 1,
	// faces k * 45 degrees. Side 7 asks for corner 8, which is corner 0 a full turn later.
	const DOUBLE Angle = (2 * k - 1) * 3.14159265358979323846 / 8.0;
	return FVector(FLOAT(Radius * std::cos(Angle)), FLOAT(Radius * std::sin(Angle)), Z);
}
} // namespace

TArray<FStaticMeshTriangle> appMeshKitPillar()
{
	TArray<FStaticMeshTriangle> Out;
	const FLOAT H = MESHKIT_PILLAR_HALF_HEIGHT;
	for (INT k = 0; k < 8; k++)
		AddQuad(Out, PillarCorner(k, -H), PillarCorner(k + 1, -H), PillarCorner(k + 1, H), PillarCorner(k, H), 0, 1,
		        FLOAT(k) / 8.f, 0.f, FLOAT(k + 1) / 8.f, 1.f);
	// The caps as fans around corner 0.
	for (INT k = 1; k < 7; k++)
	{
		// Six triangles cover the eight corners; k = 0 or 7 would use corner 0 twice and have no
		// area. The bottom swaps the last two corners to face down.
		const FVector Top[3] = {PillarCorner(0, H), PillarCorner(k + 1, H), PillarCorner(k, H)};
		Out.AddItem(appMeshKitTriangle(Top[0], Top[1], Top[2], 0, 0));
		const FVector Bottom[3] = {PillarCorner(0, -H), PillarCorner(k, -H), PillarCorner(k + 1, -H)};
		Out.AddItem(appMeshKitTriangle(Bottom[0], Bottom[1], Bottom[2], 0, 0));
	}
	return Out;
}

// The pillar's solid as outward planes, each a normal and its distance from the origin. Plane k
// matches side k of appMeshKitPillar, and both use the same constants, so hull and mesh change
// together.
TArray<FPlane> appMeshKitPillarPlanes()
{
	TArray<FPlane> Planes;
	for (INT k = 0; k < 8; k++)
	{
		const DOUBLE Angle = k * 3.14159265358979323846 / 4.0;
		Planes.AddItem(FPlane(FLOAT(std::cos(Angle)), FLOAT(std::sin(Angle)), 0.f, MESHKIT_PILLAR_APOTHEM));
	}
	Planes.AddItem(FPlane(0, 0, 1, MESHKIT_PILLAR_HALF_HEIGHT));
	Planes.AddItem(FPlane(0, 0, -1, MESHKIT_PILLAR_HALF_HEIGHT));
	return Planes;
}

TArray<FStaticMeshTriangle> appMeshKitMembrane()
{
	TArray<FStaticMeshTriangle> Out;
	const INT N = 8;
	const FLOAT Size = 128.f, Step = Size / N;
	for (INT y = 0; y < N; y++)
		for (INT x = 0; x < N; x++)
		{
			// A step is 16 units, so x = 3 spans -16 to 0 with U from 0.375 to 0.5. These values
			// are exact in floats, so neighbouring quads share identical corners.
			const FLOAT X0 = -64.f + x * Step, Y0 = -64.f + y * Step;
			AddQuad(Out, FVector(X0, Y0, 0), FVector(X0 + Step, Y0, 0), FVector(X0 + Step, Y0 + Step, 0),
			        FVector(X0, Y0 + Step, 0), 0, 1, FLOAT(x) / N, FLOAT(y) / N, FLOAT(x + 1) / N, FLOAT(y + 1) / N);
		}
	return Out;
}

TArray<FStaticMeshTriangle> appMeshKitTwoPanes()
{
	TArray<FStaticMeshTriangle> Out;
	const FLOAT H = FIXROOM_TWOPANES_HALF;
	const FFixtureRoomColor Colors[2] = {FIXROOM_TWOPANES_NEAR, FIXROOM_TWOPANES_FAR};
	for (INT Pane = 0; Pane < 2; Pane++)
	{
		// Facing -X, corners counter-clockwise seen from there.
		const FLOAT X = (Pane ? 0.5f : -0.5f) * FIXROOM_TWOPANES_GAP;
		AddQuad(Out, FVector(X, H, -H), FVector(X, -H, -H), FVector(X, -H, H), FVector(X, H, H), 0, 0);
		// AddQuad has just appended this pane's two triangles, so the last two entries are the
		// ones to recolor.
		for (INT t = Out.Num() - 2; t < Out.Num(); t++)
			for (INT c = 0; c < 3; c++)
				Out(t).Colors[c] = FColor(Colors[Pane].R, Colors[Pane].G, Colors[Pane].B, FIXROOM_TWOPANES_ALPHA);
	}
	return Out;
}

// The UV bounds are passed to AddQuad reversed, from (1,1) to (0,0), because its first corner here
// is the bottom one at +Y.
TArray<FStaticMeshTriangle> appMeshKitScreen()
{
	TArray<FStaticMeshTriangle> Out;
	const FLOAT HY = FIXROOM_SCREEN_HALF_Y, HZ = FIXROOM_SCREEN_HALF_Z;
	// Facing -X: U from 0 at -Y to 1 at +Y, V from 0 at the top.
	AddQuad(Out, FVector(0, HY, -HZ), FVector(0, -HY, -HZ), FVector(0, -HY, HZ), FVector(0, HY, HZ), 0, 0, 1.f, 1.f,
	        0.f, 0.f);
	return Out;
}

TArray<FStaticMeshTriangle> appMeshKitBall()
{
	TArray<FStaticMeshTriangle> Out;
	const INT S = MESHKIT_BALL_SEGMENTS, R = MESHKIT_BALL_RINGS;
	// Ring i from the north pole (0) to the south pole (R), wedge edge j
	// counter-clockwise about +Z.
	auto P = [&](INT i, INT j)
	{
		const double Theta = PI * i / R, Phi = 2.0 * PI * j / S;
		return FVector(FLOAT(MESHKIT_BALL_RADIUS * std::sin(Theta) * std::cos(Phi)),
		               FLOAT(MESHKIT_BALL_RADIUS * std::sin(Theta) * std::sin(Phi)),
		               FLOAT(MESHKIT_BALL_RADIUS * std::cos(Theta)));
	};
	for (INT j = 0; j < S; j++)
	{
		// Wedges alternate between slots 0 and 1, so the mesh needs two slots, and an even segment
		// count for the colors to alternate across the seam.
		const INT Slot = j & 1;
		// The caps are single triangles (given clockwise as seen from
		// outside, as the engine winds them).
		Out.AddItem(appMeshKitTriangle(P(0, j), P(1, j + 1), P(1, j), Slot, 1));
		// Rings 1 to R - 1 bound the quads. A quad touching a pole would have one edge shrunk to a
		// point, hence the single triangles there.
		for (INT i = 1; i + 1 < R; i++)
			AddQuad(Out, P(i, j), P(i + 1, j), P(i + 1, j + 1), P(i, j + 1), Slot, 1);
		Out.AddItem(appMeshKitTriangle(P(R - 1, j), P(R - 1, j + 1), P(R, j), Slot, 1));
	}
	return Out;
}

// NumSlots must be greater than the highest material index in Triangles. On failure the result is
// null and Error names the mesh.
UStaticMesh* appMeshKitBuild(UObject* Outer, const TCHAR* Name, const TArray<FStaticMeshTriangle>& Triangles,
                             INT NumSlots, FString& Error)
{
	guard(appMeshKitBuild);
	UStaticMesh* Mesh = static_cast<UStaticMesh*>(
	    UObject::StaticConstructObject(UStaticMesh::StaticClass(), Outer, FName(Name), RF_Public));
	for (INT i = 0; i < NumSlots; i++)
	{
		FStaticMeshMaterial Slot;
		Mesh->Materials.AddItem(Slot);
	}
	Mesh->SourceTriangles = Triangles;
	Mesh->BuildVersion = STATICMESH_BUILD_VERSION;
	if (!Mesh->Build())
	{
		Error = FString::Printf(TEXT("%s: the build failed"), Name);
		return nullptr;
	}
	Mesh->AuthenticationKey = Mesh->CreateAuthenticationKey(0);
	return Mesh;
	unguard;
}

UBOOL appGenerateMeshFixtures(const FContentContext& Context)
{
	guard(appGenerateMeshFixtures);
	// A fixed seed, so that anything drawing from the engine's random generator during the builds
	// repeats from run to run.
	appRandInit(0);
	UPackage* Pkg = UObject::CreatePackage(nullptr, TEXT("FixtureMeshes"));
	FString Error;
	// Each step runs only if the one before it succeeded. A failure passes null down the chain, so
	// Error keeps the first message and the single test of Screen covers them all.
	UStaticMesh* Crate = appMeshKitBuild(Pkg, TEXT("Crate"), appMeshKitCrate(), 2, Error);
	UStaticMesh* Pillar = Crate ? appMeshKitBuild(Pkg, TEXT("Pillar"), appMeshKitPillar(), 1, Error) : nullptr;
	if (Pillar)
	{
		// A pillar without its hull counts as failed: clearing the pointer stops the later builds
		// too.
		Pillar->CollisionHull = appBspKitBuildConvex(Pkg, TEXT("PillarHull"), appMeshKitPillarPlanes(), 0, 0, Error);
		if (!Pillar->CollisionHull)
			Pillar = nullptr;
	}
	UStaticMesh* Membrane = Pillar ? appMeshKitBuild(Pkg, TEXT("Membrane"), appMeshKitMembrane(), 1, Error) : nullptr;
	UStaticMesh* TwoPanes = Membrane ? appMeshKitBuild(Pkg, TEXT("TwoPanes"), appMeshKitTwoPanes(), 1, Error) : nullptr;
	if (TwoPanes)
		TwoPanes->UseVertexColor = 1;
	UStaticMesh* Screen = TwoPanes ? appMeshKitBuild(Pkg, TEXT("Screen"), appMeshKitScreen(), 1, Error) : nullptr;
	if (!Screen)
	{
		Context.Report->Logf(TEXT("FixtureMeshes: %s"), *Error);
		return 0;
	}
	if (!Context.MakeFolder(TEXT("StaticMeshes")))
		return 0;
	return appSaveGeneratedPackage(Context, Pkg, TEXT("StaticMeshes/FixtureMeshes.qsx"), RF_Public);
	unguard;
}
