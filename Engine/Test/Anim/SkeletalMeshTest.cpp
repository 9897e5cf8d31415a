// Skeletal meshes: the stored layout of every package version, the
// post-load step, the data key, skeletons, legacy raw data and the load
// check's refusals.
#include "Engine.h"
#include "SkeletalTestSupport.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

using namespace ZrMeshTest;
using namespace ZrSkelTest;

namespace
{
// Saves meshes to bytes, loads them into fresh objects and compares the fields, so that a change
// in the stored layout or in the post-load step shows up. LoadObject and LoadWithTable return an
// error text that is empty on success. LoadObject also runs the post-load step, while the version
// test calls PostLoad itself after LoadWithTable to see the mesh before and after. Other tests
// call the key, bone lookup, bounds and legacy conversion methods directly on meshes built in
// memory.
class SkeletalMesh : public FMeshTest
{
};

// Gives a strip mesh one of each collision item and hands the referenced objects back through the
// parameters, because the caller has to list them in the object table used for saving and loading.
USkeletalMesh* NewCollidingMesh(UModel*& BoxModel, UObject*& Props, UPrimitive*& CollisionMesh)
{
	USkeletalMesh* M = NewStrip(2, 2);
	FSkelBoneSphere* S = new (M->BoneCollisionSpheres) FSkelBoneSphere();
	S->BoneName = M->RefSkeleton(1).Name;
	S->Radius = 4.f;
	// The flags are cleared so that a 1 after loading can only mean that the file's version did
	// not carry them.
	S->BlockFlag = S->BlockZeroExtent = S->BlockNonZeroExtent = 0;
	FSkelBoneBox* B = new (M->BoneCollisionBoxes) FSkelBoneBox();
	B->BoneName = M->RefSkeleton(0).Name;
	B->Radii = FVector(1, 2, 3);
	B->BlockFlag = B->BlockZeroExtent = B->BlockNonZeroExtent = 0;
	BoxModel = NewObject<UModel>();
	// Boxes and box models are parallel lists; a mesh whose counts differ is refused at load.
	M->BoneCollisionBoxModels.AddItem(BoxModel);
	Props = NewObject<UAnimNotify>();
	M->KarmaProps = Props;
	CollisionMesh = NewObject<UVertMesh>();
	M->CollisionMesh = CollisionMesh;
	return M;
}
} // namespace

TEST_F(SkeletalMesh, PackageVersionGates)
{
	// Neighbouring versions sit on either side of a layout change. The key is absent at 119 and
	// present at 121, the collision items appear by 123, BlockFlag by 124, the two extent flags by
	// 126 and the collision mesh at 127.
	struct
	{
		INT Version;
		DWORD Key;
		// The expected count for spheres, boxes and box models alike; it also tells whether
		// KarmaProps is stored.
		INT Spheres;
		// Expected flag values: 0 is the source's own value read back, 1 the value given when the
		// version lacks the flag. At 124 BlockFlag comes back as 0 but the extent flags are still
		// 1.
		UBOOL Block, ZeroExtent;
		UBOOL bCollisionMesh;
	} Cases[] = {
	    {119, 0, 0, 1, 1, 0}, {121, 0x12345, 0, 1, 1, 0}, {123, 0x12345, 1, 1, 1, 0},
	    {124, 0x12345, 1, 0, 1, 0}, {126, 0x12345, 1, 0, 0, 0}, {127, 0x12345, 1, 0, 0, 1},
	};
	for (const auto& C : Cases)
	{
		SCOPED_TRACE(C.Version);
		// A fresh source each time: saving in an older layout sets the flags
		// it does not carry to 1.
		UModel* BoxModel;
		UObject* Props;
		UPrimitive* Collision;
		USkeletalMesh* Source = NewCollidingMesh(BoxModel, Props, Collision);
		Source->AuthKey = 0x12345;
		FObjectTable Table;
		// Saving and loading share this table, so a stored reference comes back as the same
		// pointer; the comparisons of KarmaProps and CollisionMesh below need that.
		Table.Objects = {BoxModel, Props, Collision};
		USkeletalMesh* M = NewObject<USkeletalMesh>();
		// The box models travel with the spheres; an older file has neither.
		ASSERT_EQ(LoadWithTable(SaveWithTable(Source, Table, C.Version), M, Table, C.Version, 0), "");
		// Has to be checked before PostLoad, which replaces a key of 0 with a new one.
		EXPECT_EQ(M->AuthKey, C.Key);
		EXPECT_EQ(M->BoneCollisionSpheres.Num(), C.Spheres);
		EXPECT_EQ(M->BoneCollisionBoxes.Num(), C.Spheres);
		EXPECT_EQ(M->BoneCollisionBoxModels.Num(), C.Spheres);
		EXPECT_EQ(M->KarmaProps, C.Spheres ? Props : nullptr);
		if (C.Spheres)
		{
			EXPECT_EQ(M->BoneCollisionSpheres(0).BlockFlag, C.Block);
			EXPECT_EQ(M->BoneCollisionSpheres(0).BlockZeroExtent, C.ZeroExtent);
			EXPECT_EQ(M->BoneCollisionSpheres(0).BlockNonZeroExtent, C.ZeroExtent);
			EXPECT_EQ(M->BoneCollisionBoxes(0).BlockFlag, C.Block);
			EXPECT_EQ(M->BoneCollisionBoxes(0).Radii, FVector(1, 2, 3));
		}
		EXPECT_EQ(M->CollisionMesh, C.bCollisionMesh ? Collision : nullptr);
		M->PostLoad();
		EXPECT_NE(M->AuthKey, 0u);
		// A key made after loading validates; a stored one stays as it was.
		if (!C.Key)
			EXPECT_EQ(M->ValidateAuthenticationKey(), 1);
		else
			EXPECT_EQ(M->AuthKey, C.Key);
		// The box models stay with the source mesh.
		M->BoneCollisionBoxModels.Empty();
		M->KarmaProps = nullptr;
	}
}

TEST_F(SkeletalMesh, PostLoadGeneratesFourLevelsOnlyWhenNoneAreStored)
{
	USkeletalMesh* Source = NewStrip(10, 3, TEXT("Strip"));
	const FBytes Bare = SaveObject(Source);
	// Carries the source's name because the log line expected below quotes the name of the mesh
	// being loaded.
	USkeletalMesh* M = NewObject<USkeletalMesh>(TEXT("Strip"));
	{
		ZrTest::FLogCapture Log;
		ASSERT_EQ(LoadObject(Bare, M), "");
		EXPECT_TRUE(Log.Has("Log: Postload-generating LOD models for mesh [Strip]"));
	}
	ASSERT_EQ(M->LODModels.Num(), 4);
	const FLOAT Display[4] = {1.f, 0.5f, 0.3f, 0.17f};
	// The full level allows four bones per point, the reduced ones a single bone.
	const INT Limits[4] = {4, 1, 1, 1};
	for (INT l = 0; l < 4; l++)
	{
		EXPECT_EQ(M->LODModels(l).DisplayFactor, Display[l]);
		EXPECT_EQ(M->LODModels(l).MaxInfluences, Limits[l]);
		if (l)
		{
			EXPECT_LT(M->LODModels(l).Faces.Num(), M->LODModels(l - 1).Faces.Num());
		}
	}
	// Saved with its levels: they load as they were, none generated.
	const FBytes WithLevels = SaveObject(M);
	// Reuses the mesh that now has levels as the source, so a second generation would show both in
	// the log and in the comparisons below.
	USkeletalMesh* Back = NewObject<USkeletalMesh>(TEXT("Strip"));
	{
		ZrTest::FLogCapture Log;
		ASSERT_EQ(LoadObject(WithLevels, Back), "");
		EXPECT_FALSE(Log.HasPrefix("Log: Postload-generating"));
	}
	ASSERT_EQ(Back->LODModels.Num(), 4);
	for (INT l = 0; l < 4; l++)
	{
		EXPECT_EQ(Back->LODModels(l).SkinningData.Num(), M->LODModels(l).SkinningData.Num());
		EXPECT_EQ(Back->LODModels(l).NumDynWedges, M->LODModels(l).NumDynWedges);
	}
	// The key made when M was loaded is stored with it and taken over unchanged.
	EXPECT_EQ(Back->AuthKey, M->AuthKey);
	// One stored level: nothing generated.
	M->LODModels.Remove(1, 3);
	// Any stored level stops the generation: a mesh with just level 0 is not filled up to four.
	USkeletalMesh* One = NewObject<USkeletalMesh>();
	ASSERT_EQ(LoadObject(SaveObject(M), One), "");
	EXPECT_EQ(One->LODModels.Num(), 1);
}

TEST_F(SkeletalMesh, KeysAndBones)
{
	USkeletalMesh* Empty = NewObject<USkeletalMesh>();
	AddChain(Empty, 2);
	// A salt of -1 yields no key at all: the result is 0, the value that marks a mesh without one.
	EXPECT_EQ(Empty->CreateAuthenticationKey(-1), 0u);
	// No points: the checksum is the salt.
	const DWORD Salted = Empty->CreateAuthenticationKey(17);
	// Quotient and remainder, combined by exclusive or, give back the checksum whatever the random
	// part was: a remainder of 5 would go with a quotient of 20, and 20 ^ 5 = 17.
	EXPECT_EQ((Salted / SKELETAL_AUTH_MULTIPLIER) ^ (Salted % SKELETAL_AUTH_MULTIPLIER), 17u);
	USkeletalMesh* M = NewStrip(3, 4);
	// The key's random part comes from the engine's seeded stream.
	appRandInit(5);
	const DWORD First = M->CreateAuthenticationKey(0);
	// Without the same seed again the second key would have another random part and differ from
	// the first, although the mesh has not changed.
	appRandInit(5);
	EXPECT_EQ(M->CreateAuthenticationKey(0), First);
	M->AuthKey = First;
	EXPECT_EQ(M->ValidateAuthenticationKey(), 1);
	// A single flipped bit is enough for validation to fail.
	M->AuthKey = First ^ 0x10000;
	EXPECT_EQ(M->ValidateAuthenticationKey(), 0);
	// Bones survive a save and a reload field by field.
	M->RefSkeleton(2).ParentIndex = 0;
	// Five children cannot be true in a skeleton of four bones; the value must come back as
	// written, which shows that loading does not recount.
	M->RefSkeleton(2).ChildCount = 5;
	M->RefSkeleton(2).Length = 3.5f;
	M->RefSkeleton(2).Orientation = FQuat(0.5f, 0.5f, 0.5f, 0.5f);
	USkeletalMesh* Back = NewObject<USkeletalMesh>();
	ASSERT_EQ(LoadObject(SaveObject(M), Back), "");
	ASSERT_EQ(Back->RefSkeleton.Num(), 4);
	for (INT i = 0; i < 4; i++)
	{
		const FMeshBone &A = M->RefSkeleton(i), &B = Back->RefSkeleton(i);
		EXPECT_EQ(A.Name, B.Name);
		EXPECT_EQ(A.ParentIndex, B.ParentIndex);
		EXPECT_EQ(A.ChildCount, B.ChildCount);
		EXPECT_EQ(A.Length, B.Length);
		EXPECT_EQ(A.Orientation.X, B.Orientation.X);
		EXPECT_EQ(A.Position, B.Position);
	}
	// The instance finds bones by name and by alias.
	Back->AttachAliases.AddItem(FName(TEXT("Weapon")));
	// Alias, bone name and coordinates belong together by index, so entry 0 makes "Weapon" lead to
	// bone 3. The load check refuses a mesh whose alias and bone name counts differ.
	Back->AttachBoneNames.AddItem(Back->RefSkeleton(3).Name);
	Back->AttachCoords.AddZeroed(1);
	UMeshInstance* I = Back->MeshGetInstance(nullptr);
	ASSERT_NE(I->GetUSkeletalMeshInstance(), nullptr);
	EXPECT_EQ(I->MatchRefBone(FName(TEXT("Weapon"))), 3);
	EXPECT_EQ(I->MatchRefBone(FName(TEXT("bone1"))), 1);
	EXPECT_EQ(I->MatchRefBone(NAME_None), INDEX_NONE);
	EXPECT_EQ(I->MatchRefBone(FName(TEXT("Nowhere"))), INDEX_NONE);
	EXPECT_TRUE(appMeshIsSkeletal(Back));
	// Bounds grow from the raw points: each side doubled away from the
	// centre, the bottom by a tenth.
	Back->RawPoints.Empty();
	Back->RawPoints.AddItem(FVector(0, 0, 0));
	Back->RawPoints.AddItem(FVector(2, 4, 10));
	// X runs from 0 to 2 with its centre at 1, so doubling gives -1 to 3. Z runs from 0 to 10: the
	// top rises by the half height of 5 to 15, the bottom sinks by only a tenth of that, to -0.5.
	I->MeshBuildBounds();
	EXPECT_EQ(Back->BoundingBox.Min, FVector(-1, -2, -0.5f));
	EXPECT_EQ(Back->BoundingBox.Max, FVector(3, 6, 15));
	EXPECT_FALSE(appMeshIsSkeletal(NewObject<UVertMesh>()));
}

// Fills the old arrays by hand and lets ReconstructRawMesh turn them into the Raw ones, with one
// bone index and one influence range that do not fit.
TEST_F(SkeletalMesh, LegacyRawDataIsRebuilt)
{
	USkeletalMesh* M = NewObject<USkeletalMesh>();
	AddChain(M, 2);
	M->InternalVersion = 1;
	for (INT i = 0; i < 3; i++)
	{
		M->LegacyPoints.AddItem(FVector(FLOAT(i), 0, 0));
		FMeshWedge* W = new (M->Wedges) FMeshWedge();
		W->VertexIndex = _WORD(i);
		M->WedgeCollapse.AddItem(0);
	}
	FMeshFace* F = new (M->Faces) FMeshFace();
	F->iWedge[1] = 1;
	F->iWedge[2] = 2;
	// Only one byte of this ends up as the material slot, which is 1 below; the whole value would
	// be 257.
	F->MaterialIndex = 0x0101;
	M->FaceLevel.AddItem(3);
	// Group 0: points 0 and 1 with one influence each; group 1: point 2
	// with two, the second past the table.
	VWeightIndex* G0 = new (M->WeightIndices) VWeightIndex();
	G0->PointIndices.AddItem(0);
	G0->PointIndices.AddItem(1);
	// An index into BoneInfluences. Group 0 reads entries 0 and 1, one for each of its points;
	// group 1 starts at 2 and would need entries 2 and 3, but there are only three.
	G0->FirstInfluence = 0;
	VWeightIndex* G1 = new (M->WeightIndices) VWeightIndex();
	G1->PointIndices.AddItem(2);
	G1->FirstInfluence = 2;
	// Weight first, then bone. Weights are in 65535ths, and bone 9 does not exist in the chain of
	// two.
	const _WORD Infs[][2] = {{65535, 0}, {65535, 9}, {32768, 1}};
	for (const auto& I : Infs)
	{
		VBoneInfluence* B = new (M->BoneInfluences) VBoneInfluence();
		B->BoneWeight = I[0];
		B->BoneIndex = I[1];
	}
	ZrTest::FLogCapture Log;
	M->ReconstructRawMesh();
	EXPECT_TRUE(Log.HasPrefix("Log: Spurious bone index on single influence bone: 9 weight"));
	EXPECT_TRUE(Log.HasPrefix("Log: Warning: legacy weights of mesh [")) << ::testing::PrintToString(Log.NarrowLines());
	// The entry past the table is left out, so three influences remain of the four that the groups
	// ask for.
	ASSERT_EQ(M->RawInfluences.Num(), 3);
	// The influence with the unknown bone is kept, but moved to bone 0 with weight 0, so it has no
	// effect on the point.
	EXPECT_EQ(M->RawInfluences(1).BoneIndex, 0);
	EXPECT_EQ(M->RawInfluences(1).Weight, 0.f);
	EXPECT_NEAR(M->RawInfluences(2).Weight, 32768.f / 65535.f, 1e-6f);
	ASSERT_EQ(M->RawTriangles.Num(), 1);
	EXPECT_EQ(M->RawTriangles(0).MatIndex, 1);
	EXPECT_EQ(M->RawTriangles(0).SmoothingGroups, 1u);
	EXPECT_EQ(M->RawPoints.Num(), 3);
	EXPECT_EQ(M->RawWedges.Num(), 3);
	EXPECT_EQ(M->RawCollapseWedges.Num(), 3);
	// The old arrays are emptied once converted, but FaceLevel keeps its entry.
	EXPECT_EQ(M->Faces.Num(), 0);
	EXPECT_EQ(M->LegacyPoints.Num(), 0);
	EXPECT_EQ(M->FaceLevel.Num(), 1);
}

TEST_F(SkeletalMesh, DamagedMeshesAreRefusedAtLoad)
{
	struct FCase
	{
		const char* Name;
		// Applied to a sound mesh of 3 bones, 6 raw wedges and 4 raw triangles that has one
		// generated level; the numbers in the expected errors follow from these counts. The bone
		// case, for example, adds 684 - 3 bones to the 3 present, one more than the limit.
		std::function<void(USkeletalMesh*)> Damage;
		// Only a part of the error text, searched for anywhere in it.
		const char* Error;
	} Cases[] = {
	    {"empty skeleton", [](USkeletalMesh* M) { M->RefSkeleton.Empty(); }, "an empty skeleton"},
	    {"too many bones", [](USkeletalMesh* M) { AddChain(M, 684 - 3); }, "684 bones, more than 683"},
	    {"parent after the bone", [](USkeletalMesh* M) { M->RefSkeleton(2).ParentIndex = 2; }, "bone 2: parent 2"},
	    {"aliases", [](USkeletalMesh* M) { M->AttachAliases.AddItem(NAME_None); }, "1 aliases, 0 alias bones"},
	    {"raw wedge", [](USkeletalMesh* M) { M->RawWedges(0).VertexIndex = 99; }, "raw wedge 0: point 99"},
	    {"raw triangle", [](USkeletalMesh* M) { M->RawTriangles(1).WedgeIndex[2] = 50; }, "raw triangle 1: wedge 50"},
	    {"raw influence", [](USkeletalMesh* M) { M->RawInfluences(0).VertexIndex = 77; }, "raw influence 0: point 77"},
	    {"weight", [](USkeletalMesh* M) { M->RawInfluences(2).Weight = NAN; }, "raw influence 2: weight not finite"},
	    {"collapses", [](USkeletalMesh* M) { M->RawCollapseWedges.Remove(0); }, "5 wedge collapses for 6 raw wedges"},
	    {"face levels", [](USkeletalMesh* M) { M->RawFaceLevels.AddItem(1); }, "5 face levels for 4 raw triangles"},
	    {"box models", [](USkeletalMesh* M) { new (M->BoneCollisionBoxes) FSkelBoneBox(); },
	     "1 collision boxes with 0 box models"},
	    {"influence limit", [](USkeletalMesh* M) { M->LODModels(0).MaxInfluences = 9; }, "level 0: MaxInfluences 9"},
	    {"stream cut", [](USkeletalMesh* M) { M->LODModels(0).SkinningData.Pop(); }, "cut short"},
	    {"stream too long",
	     [](USkeletalMesh* M)
	     {
		     // The stream still holds six records while the level now claims five.
		     M->LODModels(0).NumDynWedges--;
		     // The indices and sections still refer to the sixth wedge; they are cleared so that
		     // the stream is the one thing left to complain about.
		     M->LODModels(0).SmoothIndexBuffer.Indices.Empty();
		     M->LODModels(0).SmoothSections.Empty();
	     },
	     "more than 5 records"},
	    {"stream bone", [](USkeletalMesh* M) { M->LODModels(0).SkinningData(0) |= 0xFF0; }, "bone out of range"},
	    {"cache", [](USkeletalMesh* M) { M->LODModels(0).NumSharedPoints = -1; }, "shared points"},
	    {"copy", [](USkeletalMesh* M) { M->LODModels(0).SkinningData(0) = 0xF0000000u; }, "copies an uncached result"},
	    {"points", [](USkeletalMesh* M) { M->LODModels(0).SkinPoints.AddZeroed(1); }, "uses 6 of 7 points"},
	    {"smooth index", [](USkeletalMesh* M) { M->LODModels(0).SmoothIndexBuffer.Indices(4) = 300; },
	     "smooth index 4: wedge 300 of 6"},
	    {"section", [](USkeletalMesh* M) { M->LODModels(0).SmoothSections(0).NumFaces = 40; },
	     "smooth section 0 outside its arrays"},
	};
	for (const FCase& C : Cases)
	{
		SCOPED_TRACE(C.Name);
		// Built anew for each case, since the damage stays in the mesh and would otherwise carry
		// over to the next case.
		USkeletalMesh* Source = NewStrip(2, 3);
		Source->GenerateLodModel(0, 1.f, 1.f, 4, 0);
		// Damage comes after the level is generated: the level is built from sound raw data, and a
		// fault in the raw arrays is met only when the saved mesh is loaded.
		C.Damage(Source);
		USkeletalMesh* M = NewObject<USkeletalMesh>(TEXT("Broken"));
		const std::string Error = LoadObject(SaveObject(Source), M);
		// The error must name the mesh being loaded, which is why only the target is called
		// "Broken".
		EXPECT_NE(Error.find("Broken"), std::string::npos) << Error;
		EXPECT_NE(Error.find(C.Error), std::string::npos) << Error;
	}
}
