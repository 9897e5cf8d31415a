// Small skeletal meshes and animation sets built in memory for the tests of
// this folder.
#pragma once

#include "MeshTestSupport.h"

#include <initializer_list>
#include <vector>

namespace ZrSkelTest
{
// A chain of bones "Bone0", "Bone1" ..., each the child of the one before.
inline void AddChain(USkeletalMesh* M, INT Bones)
{
	for (INT i = 0; i < Bones; i++)
	{
		FMeshBone* B = new (M->RefSkeleton) FMeshBone();
		B->Name = FName(*FString::Printf(TEXT("Bone%i"), i));
		B->Orientation = FQuat(0, 0, 0, 1);
		B->Position = FVector(FLOAT(i), 0, 0);
		B->ParentIndex = i ? i - 1 : 0;
		B->ChildCount = i + 1 < Bones ? 1 : 0;
	}
}

struct FTri
{
	_WORD W[3];
	BYTE Mat;
};
struct FInf
{
	INT Point;
	INT Bone;
	FLOAT Weight;
};

// Raw data: Points as given, one wedge per entry of WedgePoints, triangles
// and influences; no collapse data.
inline USkeletalMesh* NewSkeletal(INT Bones, INT NumPoints, std::initializer_list<INT> WedgePoints,
                                  std::initializer_list<FTri> Tris, std::initializer_list<FInf> Infs,
                                  const TCHAR* Name = nullptr)
{
	USkeletalMesh* M = ZrMeshTest::NewObject<USkeletalMesh>(Name);
	AddChain(M, Bones);
	for (INT i = 0; i < NumPoints; i++)
		M->RawPoints.AddItem(FVector(FLOAT(i), FLOAT(i * i % 7), FLOAT(i % 3)));
	INT w = 0;
	for (INT P : WedgePoints)
	{
		FMeshWedge* W = new (M->RawWedges) FMeshWedge();
		W->VertexIndex = _WORD(P);
		W->U = 0.125f * w;
		W->V = 1.f - 0.125f * w;
		w++;
	}
	for (const FTri& T : Tris)
	{
		VTriangle* V = new (M->RawTriangles) VTriangle();
		for (INT c = 0; c < 3; c++)
			V->WedgeIndex[c] = T.W[c];
		V->MatIndex = T.Mat;
	}
	for (const FInf& I : Infs)
	{
		FVertInfluence* V = new (M->RawInfluences) FVertInfluence();
		V->VertexIndex = _WORD(I.Point);
		V->BoneIndex = _WORD(I.Bone);
		V->Weight = I.Weight;
	}
	M->Materials.AddZeroed(2);
	return M;
}

// A quad strip of Quads quads (2 (Quads+1) points, one wedge per point), each
// point bound to bone point%Bones, with the collapse order a content tool
// writes: point p collapses onto p-1 (point 0 stays), and a face survives
// while its corners stay apart.
inline USkeletalMesh* NewStrip(INT Quads, INT Bones, const TCHAR* Name = nullptr)
{
	USkeletalMesh* M = ZrMeshTest::NewObject<USkeletalMesh>(Name);
	AddChain(M, Bones);
	const INT Points = 2 * (Quads + 1);
	for (INT p = 0; p < Points; p++)
	{
		M->RawPoints.AddItem(FVector(FLOAT(p / 2), FLOAT(p % 2), 0.f));
		FMeshWedge* W = new (M->RawWedges) FMeshWedge();
		W->VertexIndex = _WORD(p);
		W->U = FLOAT(p / 2);
		W->V = FLOAT(p % 2);
		M->RawCollapseWedges.AddItem(_WORD(p ? p - 1 : 0));
		FVertInfluence* I = new (M->RawInfluences) FVertInfluence();
		I->VertexIndex = _WORD(p);
		I->BoneIndex = _WORD(p % Bones);
		I->Weight = 1.f;
	}
	for (INT q = 0; q < Quads; q++)
	{
		const _WORD A = _WORD(2 * q), B = _WORD(2 * q + 1), C = _WORD(2 * q + 2), D = _WORD(2 * q + 3);
		const _WORD Corners[2][3] = {{A, B, C}, {B, D, C}};
		for (const auto& T : Corners)
		{
			VTriangle* V = new (M->RawTriangles) VTriangle();
			for (INT c = 0; c < 3; c++)
				V->WedgeIndex[c] = T[c];
			V->MatIndex = BYTE(q % 2);
			// The fewest points that keep its corners apart: its highest
			// corner's point count.
			M->RawFaceLevels.AddItem(_WORD(std::max({T[0], T[1], T[2]}) + 1));
		}
	}
	M->Materials.AddZeroed(2);
	return M;
}

// One wedge of a decoded skinning stream.
struct FDecodedWedge
{
	bool bCopy = false;
	bool bCached = false;
	INT CacheOffset = -1;
	std::vector<INT> Bones;
	std::vector<FLOAT> Weights;
	FLOAT U = 0, V = 0;
};

// Reads a packed skinning stream by the record table (kind in the header's
// top four bits; weight = low 28 bits / (65535 x 4096); bone = low 12 bits
// / 6; copies name a float offset of the cache).
inline std::vector<FDecodedWedge> DecodeStream(const TArray<DWORD>& S, bool& bEnded)
{
	std::vector<FDecodedWedge> Out;
	INT Pos = 0;
	bEnded = false;
	auto Float = [&](INT At)
	{
		FLOAT F;
		std::memcpy(&F, &S(At), 4);
		return F;
	};
	while (Pos < S.Num())
	{
		const DWORD H = S(Pos);
		if (H == 0xFFFFFFFFu)
		{
			bEnded = Pos == S.Num() - 1;
			break;
		}
		FDecodedWedge W;
		const DWORD Kind = H >> 28;
		INT Words = 0;
		if (Kind == 0xF)
		{
			W.bCopy = true;
			W.CacheOffset = INT(H & 0x0FFFFFFF);
		}
		else
		{
			W.bCached = (Kind & 8) != 0;
			Words = 1 + INT(Kind & 7);
			for (INT k = 0; k < Words; k++)
			{
				const DWORD I = S(Pos + k);
				W.Bones.push_back(INT((I & 0xFFF) / 6));
				W.Weights.push_back(Words == 1 ? 1.f : FLOAT(I & 0x0FFFFFFF) / 268431360.f);
			}
		}
		const INT UV = Pos + (Words ? Words : 1);
		W.U = Float(UV);
		W.V = Float(UV + 1);
		Out.push_back(W);
		Pos = UV + 2;
	}
	return Out;
}
} // namespace ZrSkelTest
