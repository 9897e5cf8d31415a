// The level-of-detail tools: reduction, weight limits, the packed skinning
// stream read back by an independent reader, rigid parts.
#include "Engine.h"
#include "SkeletalTestSupport.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace ZrMeshTest;
using namespace ZrSkelTest;

namespace
{
// Builds small meshes with NewStrip or NewSkeletal, has GenerateLodModel turn their raw arrays
// into detail levels, and checks the faces, weights, skinning stream and index buffers that come
// out. Levels are filled from 0 upwards on one mesh, so the calls within a test depend on their
// order. ExtractRigidParts then works on a level that has already been generated.
class SkeletalLod : public FMeshTest
{
};
} // namespace

TEST_F(SkeletalLod, LevelIndicesAndFactorZero)
{
	USkeletalMesh* M = NewStrip(4, 2);
	// Level 9 lies far past the end of an empty list, so the call must leave the list as it is; 0
	// and then 1 each extend it by one.
	M->GenerateLodModel(9, 1.f, 1.f, 4, 0);
	EXPECT_EQ(M->LODModels.Num(), 0);
	M->GenerateLodModel(0, 1.f, 1.f, 4, 0);
	M->GenerateLodModel(1, 0.5f, 0.5f, 1, 0);
	ASSERT_EQ(M->LODModels.Num(), 2);
	EXPECT_EQ(M->LODModels(0).Faces.Num(), 8);
	EXPECT_LT(M->LODModels(1).Faces.Num(), 8);
	EXPECT_EQ(M->LODModels(1).LODHysteresis, 0.02f);
	EXPECT_EQ(M->LODModels(1).DisplayFactor, 0.5f);
	// Factor 0 removes the last level only.
	M->GenerateLodModel(0, 0.f, 1.f, 4, 0);
	EXPECT_EQ(M->LODModels.Num(), 2);
	M->GenerateLodModel(1, 0.f, 1.f, 4, 0);
	EXPECT_EQ(M->LODModels.Num(), 1);
	// The influence limit is kept within 1..7.
	const INT Limits[][2] = {{0, 1}, {3, 3}, {12, 7}};
	for (const auto& L : Limits)
	{
		// Level 0 already exists, so each pass rebuilds it in place. A limit out of range is
		// clamped, not refused: 0 becomes 1 and 12 becomes 7.
		M->GenerateLodModel(0, 1.f, 1.f, L[0], 0);
		EXPECT_EQ(M->LODModels(0).MaxInfluences, L[1]);
	}
	// No collapse data: a reduced level has no faces.
	M->RawCollapseWedges.Empty();
	M->GenerateLodModel(1, 0.5f, 0.5f, 1, 0);
	// The level is still added to the list, only without faces, so the number of levels alone does
	// not show that a reduction worked.
	EXPECT_EQ(M->LODModels(1).Faces.Num(), 0);
}

TEST_F(SkeletalLod, WeightsAreLimitedAndRenormalised)
{
	// Each influence reads point, bone, weight. Point 0 has one more than the limit of two used
	// below, and point 2 has one too light to keep.
	USkeletalMesh* M = NewSkeletal(3, 3, {0, 1, 2}, {{{0, 1, 2}, 0}},
	                               {{0, 0, 0.5f}, {0, 1, 0.3f}, {0, 2, 0.2f}, {1, 1, 1.f}, {2, 2, 0.005f}, {2, 0, 0.5f}});
	M->GenerateLodModel(0, 1.f, 1.f, 2, 0);
	const FStaticLODModel& L = M->LODModels(0);
	// Two influences remain for point 0 and one each for points 1 and 2, grouped by point.
	ASSERT_EQ(L.Influences.Num(), 4);
	EXPECT_EQ(L.Influences(0).VertexIndex, 0);
	EXPECT_EQ(L.Influences(0).BoneIndex, 0);
	// The lightest weight of point 0, 0.2, is dropped and the rest divided by their sum of 0.8:
	// 0.5 / 0.8 = 0.625 and 0.3 / 0.8 = 0.375.
	EXPECT_NEAR(L.Influences(0).Weight, 0.625f, 1e-6f);
	EXPECT_EQ(L.Influences(1).BoneIndex, 1);
	EXPECT_NEAR(L.Influences(1).Weight, 0.375f, 1e-6f);
	// Below 0.01 goes; a lone remaining weight becomes 1.
	EXPECT_EQ(L.Influences(3).VertexIndex, 2);
	EXPECT_EQ(L.Influences(3).BoneIndex, 0);
	EXPECT_EQ(L.Influences(3).Weight, 1.f);
}

TEST_F(SkeletalLod, BadCollapseChainsEndAtWedgeZero)
{
	// Entry i names the wedge that wedge i collapses to. Wedges 0 to 2 have sound chains in both
	// cases; wedge 3 points to 9, which does not exist, or to itself, which would never end if it
	// were followed blindly.
	struct
	{
		const char* Name;
		_WORD Collapse[4];
	} Cases[] = {
	    {"past the list", {0, 0, 1, 9}},
	    {"round a cycle", {0, 0, 1, 3}},
	};
	for (const auto& C : Cases)
	{
		SCOPED_TRACE(C.Name);
		// Three of the four points stay.
		USkeletalMesh* M = NewSkeletal(1, 4, {0, 1, 2, 3}, {{{1, 2, 3}, 0}, {{0, 1, 3}, 0}}, {});
		for (_WORD W : C.Collapse)
			M->RawCollapseWedges.AddItem(W);
		ZrTest::FLogCapture Log;
		// Factor 0.75 of four points keeps three, so wedge 3 has to collapse. With 0 in its place
		// face 0 turns from (1, 2, 3) into (1, 2, 0), while face 1 turns from (0, 1, 3) into (0,
		// 1, 0) and is dropped for its repeated corner.
		M->GenerateLodModel(0, 0.75f, 1.f, 1, 0);
		EXPECT_TRUE(Log.Has("Log: WrongCollapse.. wedgeIdx 3"));
		const FStaticLODModel& L = M->LODModels(0);
		// Face 0's third corner became wedge 0; face 1 collapsed to nothing.
		ASSERT_EQ(L.Faces.Num(), 1);
	}
}

TEST_F(SkeletalLod, SharedPointsAreSkinnedOnceAndCopied)
{
	// Point 0 has three wedges (0, 3, 5); the others one each.
	USkeletalMesh* M = NewSkeletal(4, 4, {0, 1, 2, 0, 3, 0}, {{{0, 1, 2}, 0}, {{3, 2, 4}, 0}, {{5, 4, 1}, 1}},
	                               {{0, 0, 0.6f}, {0, 3, 0.4f}, {1, 1, 1.f}, {2, 2, 1.f}, {3, 3, 0.7f}, {3, 1, 0.3f}});
	M->GenerateLodModel(0, 1.f, 1.f, 4, 0);
	const FStaticLODModel& L = M->LODModels(0);
	// Only point 0 is used by more than one wedge, so a single cache slot is enough. There are
	// still six wedges to write, but just four points to skin.
	EXPECT_EQ(L.NumSharedPoints, 1);
	EXPECT_EQ(L.NumDynWedges, 6);
	EXPECT_EQ(L.SkinPoints.Num(), 4);
	bool bEnded = false;
	const std::vector<FDecodedWedge> W = DecodeStream(L.SkinningData, bEnded);
	EXPECT_TRUE(bEnded);
	ASSERT_EQ(W.size(), 6u);
	INT Cached = 0, Copies = 0;
	for (size_t i = 0; i < W.size(); i++)
	{
		// Record i of the stream belongs to wedge i of the level; the comparisons below rest on
		// that order.
		const FMeshWedge& Wedge = L.Wedges(INT(i));
		EXPECT_EQ(W[i].U, Wedge.U);
		EXPECT_EQ(W[i].V, Wedge.V);
		if (W[i].bCopy)
		{
			Copies++;
			// With one shared point the only slot is 0, and a copy carries no bones of its own to
			// compare, hence the early continue.
			EXPECT_EQ(W[i].CacheOffset, 0);
			EXPECT_EQ(Wedge.VertexIndex, 0);
			continue;
		}
		Cached += W[i].bCached;
		// Bones and weights as the level's influences give them.
		std::vector<std::pair<INT, FLOAT>> Expected;
		for (INT k = 0; k < L.Influences.Num(); k++)
			if (L.Influences(k).VertexIndex == Wedge.VertexIndex)
				Expected.push_back({L.Influences(k).BoneIndex, L.Influences(k).Weight});
		ASSERT_EQ(W[i].Bones.size(), Expected.size());
		for (size_t k = 0; k < Expected.size(); k++)
		{
			EXPECT_EQ(W[i].Bones[k], Expected[k].first);
			// The tolerance is one step of a weight stored in 16 bits.
			EXPECT_NEAR(W[i].Weights[k], Expected[k].second, 1.f / 65535.f);
		}
	}
	// Of the three wedges on point 0 one is skinned and cached and the other two copy it; the
	// remaining three records are neither cached nor copies.
	EXPECT_EQ(Cached, 1);
	EXPECT_EQ(Copies, 2);
	// The check returns an empty text for a sound level; its second argument is the number of
	// bones that the stream may refer to.
	EXPECT_EQ(appCheckStaticLODModel(L, 4).Len(), 0) << appToAnsi(*appCheckStaticLODModel(L, 4));
	// Sections by material run: faces 0-1 slot 0, face 2 slot 1.
	ASSERT_EQ(L.SmoothSections.Num(), 2);
	EXPECT_EQ(L.SmoothSections(0).NumFaces, 2);
	EXPECT_EQ(L.SmoothSections(1).MaterialIndex, 1);
	EXPECT_EQ(L.SmoothSections(0).RangeCount, L.SmoothSections(0).MaxIndex - L.SmoothSections(0).MinIndex + 1);
	EXPECT_EQ(L.SmoothIndexBuffer.Indices.Num(), 9);
}

TEST_F(SkeletalLod, PointsWithoutInfluencesAndNormals)
{
	USkeletalMesh* M = NewSkeletal(2, 3, {0, 1, 2}, {{{0, 1, 2}, 0}}, {{1, 1, 1.f}});
	ZrTest::FLogCapture Log;
	M->GenerateLodModel(0, 1.f, 1.f, 4, 0);
	EXPECT_TRUE(Log.Has("Log: NULL VERTEX INFLUENCE DETECTED."));
	const FStaticLODModel& L = M->LODModels(0);
	// Point 0 has no influence, yet its wedge still gets a record, so the stream keeps one for
	// each wedge.
	EXPECT_EQ(L.SkinningData(0), 0x0FFFF000u);
	// A unit normal packs as floor(511 c + 511.5).
	const FMeshNorm N = appPackSkinNormal(FVector(0, 0, 1));
	// A component of 0 gives floor(511.5) = 511, 1 gives floor(1022.5) = 1022 and -1 gives
	// floor(0.5) = 0.
	EXPECT_EQ(N.X, 511u);
	EXPECT_EQ(N.Z, 1022u);
	EXPECT_EQ(appPackSkinNormal(FVector(0, 0, -1)).Z, 0u);
}

TEST_F(SkeletalLod, RigidParts)
{
	// Two quads on bone 0, two on bone 1: with room for the parts they leave
	// the smooth data; MaxParts 0 keeps the smooth data.
	USkeletalMesh* M = NewStrip(4, 1);
	M->GenerateLodModel(0, 1.f, 1.f, 4, 0);
	FStaticLODModel& L = M->LODModels(0);
	const INT Words = L.SkinningData.Num();
	M->ExtractRigidParts(0, 0, 0, 0);
	EXPECT_EQ(L.SkinningData.Num(), Words);
	EXPECT_EQ(L.RigidSections.Num(), 0);
	EXPECT_EQ(L.SkinStream.Vertices.Num(), 0);
	// All the faces move into rigid sections, so the smooth stream and its wedge count drop to
	// zero while the level's face list stays whole.
	M->ExtractRigidParts(0, 0, 4, 0);
	EXPECT_EQ(L.RigidSections.Num(), 2);
	EXPECT_EQ(L.NumDynWedges, 0);
	EXPECT_EQ(L.SkinningData.Num(), 0);
	EXPECT_EQ(L.Faces.Num(), 8);
	// Eight faces with three indices each.
	EXPECT_EQ(L.RigidIndexBuffer.Indices.Num(), 24);
	EXPECT_EQ(L.SkinStream.Vertices.Num(), L.Wedges.Num());
	EXPECT_EQ(L.RigidSections(0).RangeCount, 3 * L.RigidSections(0).NumFaces);
}

TEST_F(SkeletalLod, ReducedLevelsHaveFallingFaceCounts)
{
	USkeletalMesh* M = NewStrip(20, 3);
	M->GenerateLodModel(0, 1.0f, 1.0f, 4, 0);
	M->GenerateLodModel(1, 0.7f, 0.5f, 1, 0);
	M->GenerateLodModel(2, 0.35f, 0.3f, 1, 0);
	M->GenerateLodModel(3, 0.1f, 0.17f, 1, 0);
	ASSERT_EQ(M->LODModels.Num(), 4);
	for (INT l = 1; l < 4; l++)
	{
		// The comparison is strict: a level with as many faces as the one before it fails, and the
		// last must still have some.
		EXPECT_LT(M->LODModels(l).Faces.Num(), M->LODModels(l - 1).Faces.Num());
		EXPECT_EQ(appCheckStaticLODModel(M->LODModels(l), 3).Len(), 0);
	}
	EXPECT_GT(M->LODModels(3).Faces.Num(), 0);
	EXPECT_GT(M->MemFootprint(0), M->MemFootprint(1));
	// Level 7 does not exist among the four, and its footprint is 0.
	EXPECT_EQ(M->LODFootprint(7, 0), 0);
}
