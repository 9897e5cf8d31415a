// The generated meshes: the skeletal figure of Data/Figure.txt with its
// animation set, and the vertex-animated flag, in Animations/Figure.qkx.
#include "ContentBuilder.h"
#include "Engine.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace
{
// A rotation given in degrees as the axes of a coordinate system (yaw about
// Z, then pitch about Y, then roll about X).
FCoords AxesOf(FLOAT Pitch, FLOAT Yaw, FLOAT Roll)
{
	const double D = 3.14159265358979323846 / 180.0;
	const double CP = std::cos(Pitch * D), SP = std::sin(Pitch * D), CY = std::cos(Yaw * D), SY = std::sin(Yaw * D),
	             CR = std::cos(Roll * D), SR = std::sin(Roll * D);
	FCoords C(FVector(0, 0, 0));
	C.XAxis = FVector(FLOAT(CP * CY), FLOAT(CP * SY), FLOAT(SP));
	C.YAxis = FVector(FLOAT(SR * SP * CY - CR * SY), FLOAT(SR * SP * SY + CR * CY), FLOAT(-SR * CP));
	C.ZAxis = FVector(FLOAT(-(CR * SP * CY + SR * SY)), FLOAT(CY * SR - CR * SP * SY), FLOAT(CR * CP));
	return C;
}

FVector Apply(const FCoords& C, const FVector& P)
{
	return C.Origin + C.XAxis * P.X + C.YAxis * P.Y + C.ZAxis * P.Z;
}

FCoords Compose(const FCoords& Parent, const FCoords& Local)
{
	FCoords Out(E_NoInit);
	Out.Origin = Apply(Parent, Local.Origin);
	Out.XAxis = Apply(Parent, Local.XAxis) - Parent.Origin;
	Out.YAxis = Apply(Parent, Local.YAxis) - Parent.Origin;
	Out.ZAxis = Apply(Parent, Local.ZAxis) - Parent.Origin;
	return Out;
}

FQuat QuatOf(FLOAT Pitch, FLOAT Yaw, FLOAT Roll)
{
	return FCoordsQuaternion(AxesOf(Pitch, Yaw, Roll));
}

struct FBoneSource
{
	std::string Name;
	INT Parent = -1;
	FVector Offset;
	FVector Rotation; // pitch, yaw, roll
	FCoords Global;
};
struct FBoxSource
{
	INT Bone;
	FVector Min, Max;
	INT Slot;
};
struct FKeySource
{
	FLOAT Time;
	FVector Rotation;
};
struct FAnimSource
{
	std::string Name;
	FLOAT Seconds = 1.f;
	INT Frames = 1;
	std::map<INT, std::vector<FKeySource>> Keys;
	std::vector<std::pair<FLOAT, std::string>> Notifies;
};
struct FFigureSource
{
	INT Materials = 1;
	FLOAT Joint = 0.f;
	std::vector<FBoneSource> Bones;
	std::vector<FBoxSource> Boxes;
	struct FAlias
	{
		std::string Name;
		INT Bone;
		FVector Offset;
	};
	std::vector<FAlias> Aliases;
	struct FCollision
	{
		INT Bone;
		FVector Centre, Radii;
	};
	std::vector<FCollision> Collisions;
	std::vector<FAnimSource> Anims;

	INT BoneIndex(const std::string& Name) const
	{
		for (size_t i = 0; i < Bones.size(); i++)
			if (Bones[i].Name == Name)
				return INT(i);
		return -1;
	}
	FAnimSource* Anim(const std::string& Name)
	{
		for (FAnimSource& A : Anims)
			if (A.Name == Name)
				return &A;
		return nullptr;
	}
};

FVector ReadVector(std::istringstream& In)
{
	FLOAT X = 0, Y = 0, Z = 0;
	In >> X >> Y >> Z;
	return FVector(X, Y, Z);
}

// Parses the figure's text; false with the fault in Error.
bool ParseFigure(const char* Path, FFigureSource& Out, std::string& Error)
{
	std::ifstream File(Path);
	if (!File)
	{
		Error = std::string("cannot read ") + Path;
		return false;
	}
	std::string Line;
	INT LineNo = 0;
	while (std::getline(File, Line))
	{
		LineNo++;
		const size_t Hash = Line.find('#');
		if (Hash != std::string::npos)
			Line.resize(Hash);
		std::istringstream In(Line);
		std::string Word;
		if (!(In >> Word))
			continue;
		bool bOk = true;
		if (Word == "materials")
			In >> Out.Materials;
		else if (Word == "joint")
			In >> Out.Joint;
		else if (Word == "bone")
		{
			FBoneSource B;
			std::string Parent;
			In >> B.Name >> Parent;
			B.Offset = ReadVector(In);
			B.Rotation = ReadVector(In);
			B.Parent = Parent == "-" ? -1 : Out.BoneIndex(Parent);
			bOk = (Parent == "-") == Out.Bones.empty() && (Parent == "-" || B.Parent >= 0);
			FCoords Local = AxesOf(B.Rotation.X, B.Rotation.Y, B.Rotation.Z);
			Local.Origin = B.Offset;
			B.Global = B.Parent < 0 ? Local : Compose(Out.Bones[B.Parent].Global, Local);
			Out.Bones.push_back(B);
		}
		else if (Word == "box")
		{
			FBoxSource B;
			std::string Bone;
			In >> Bone;
			B.Bone = Out.BoneIndex(Bone);
			B.Min = ReadVector(In);
			B.Max = ReadVector(In);
			In >> B.Slot;
			bOk = B.Bone >= 0 && B.Slot >= 0 && B.Slot < Out.Materials;
			Out.Boxes.push_back(B);
		}
		else if (Word == "alias")
		{
			FFigureSource::FAlias A;
			std::string Bone;
			In >> A.Name >> Bone;
			A.Bone = Out.BoneIndex(Bone);
			A.Offset = ReadVector(In);
			bOk = A.Bone >= 0;
			Out.Aliases.push_back(A);
		}
		else if (Word == "collision")
		{
			FFigureSource::FCollision C;
			std::string Bone;
			In >> Bone;
			C.Bone = Out.BoneIndex(Bone);
			C.Centre = ReadVector(In);
			C.Radii = ReadVector(In);
			bOk = C.Bone >= 0;
			Out.Collisions.push_back(C);
		}
		else if (Word == "anim")
		{
			FAnimSource A;
			In >> A.Name >> A.Seconds >> A.Frames;
			bOk = A.Seconds > 0 && A.Frames > 0;
			Out.Anims.push_back(A);
		}
		else if (Word == "key")
		{
			std::string AnimName, Bone;
			FKeySource K;
			In >> AnimName >> Bone >> K.Time;
			K.Rotation = ReadVector(In);
			FAnimSource* A = Out.Anim(AnimName);
			const INT B = Out.BoneIndex(Bone);
			bOk = A && B >= 0;
			if (bOk)
				A->Keys[B].push_back(K);
		}
		else if (Word == "notify")
		{
			std::string AnimName, Function;
			FLOAT Time = 0;
			In >> AnimName >> Time >> Function;
			FAnimSource* A = Out.Anim(AnimName);
			bOk = A && !Function.empty();
			if (bOk)
				A->Notifies.push_back({Time, Function});
		}
		else
			bOk = false;
		if (!bOk || In.fail())
		{
			Error = std::string(Path) + ":" + std::to_string(LineNo) + ": cannot read \"" + Line + "\"";
			return false;
		}
	}
	if (Out.Bones.empty())
	{
		Error = std::string(Path) + ": no bones";
		return false;
	}
	return true;
}

FName NameOf(const std::string& S)
{
	return FName(*FString(appFromAnsi(S.c_str())));
}

// The six sides of a box as corner indices (bit 0 x, bit 1 y, bit 2 z),
// counter-clockwise seen from outside.
const INT BoxSides[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4}, {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};

USkeletalMesh* BuildFigure(const FFigureSource& S, UObject* Outer, const TCHAR* Name)
{
	USkeletalMesh* M = ConstructObject<USkeletalMesh>(USkeletalMesh::StaticClass(), Outer, FName(Name), RF_Public);
	M->Scale = FVector(1, 1, 1);
	for (size_t i = 0; i < S.Bones.size(); i++)
	{
		const FBoneSource& B = S.Bones[i];
		FMeshBone* Bone = new (M->RefSkeleton) FMeshBone();
		Bone->Name = NameOf(B.Name);
		Bone->Orientation = QuatOf(B.Rotation.X, B.Rotation.Y, B.Rotation.Z);
		Bone->Position = B.Offset;
		Bone->ParentIndex = B.Parent < 0 ? 0 : B.Parent;
		if (B.Parent >= 0)
			M->RefSkeleton(B.Parent).ChildCount++;
		M->SkeletalDepth = std::max(M->SkeletalDepth, B.Parent < 0 ? 1 : 1 + INT(M->RefSkeleton(B.Parent).Length));
	}
	for (INT i = 0; i < M->RefSkeleton.Num(); i++)
		M->RefSkeleton(i).Length = 0.f;
	for (const FBoxSource& Box : S.Boxes)
	{
		const INT FirstPoint = M->RawPoints.Num();
		const FBoneSource& Bone = S.Bones[Box.Bone];
		for (INT c = 0; c < 8; c++)
		{
			const FVector Local((c & 1) ? Box.Max.X : Box.Min.X, (c & 2) ? Box.Max.Y : Box.Min.Y,
			                    (c & 4) ? Box.Max.Z : Box.Min.Z);
			M->RawPoints.AddItem(Apply(Bone.Global, Local));
			const UBOOL bJoint = Bone.Parent >= 0 && Local.Size() < S.Joint;
			FVertInfluence* Own = new (M->RawInfluences) FVertInfluence();
			Own->VertexIndex = _WORD(FirstPoint + c);
			Own->BoneIndex = _WORD(Box.Bone);
			Own->Weight = bJoint ? 0.5f : 1.f;
			if (bJoint)
			{
				FVertInfluence* Parent = new (M->RawInfluences) FVertInfluence();
				Parent->VertexIndex = _WORD(FirstPoint + c);
				Parent->BoneIndex = _WORD(Bone.Parent);
				Parent->Weight = 0.5f;
			}
		}
		// Each side has wedges of its own (its own texture mapping).
		for (const auto& Side : BoxSides)
		{
			const INT FirstWedge = M->RawWedges.Num();
			const FLOAT UV[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
			for (INT k = 0; k < 4; k++)
			{
				FMeshWedge* W = new (M->RawWedges) FMeshWedge();
				W->VertexIndex = _WORD(FirstPoint + Side[k]);
				W->U = UV[k][0];
				W->V = UV[k][1];
			}
			const INT Tris[2][3] = {{0, 1, 2}, {0, 2, 3}};
			for (const auto& T : Tris)
			{
				VTriangle* V = new (M->RawTriangles) VTriangle();
				for (INT c = 0; c < 3; c++)
					V->WedgeIndex[c] = _WORD(FirstWedge + T[c]);
				V->MatIndex = BYTE(Box.Slot);
				V->SmoothingGroups = 1;
			}
		}
	}
	M->Materials.AddZeroed(S.Materials);
	for (const auto& A : S.Aliases)
	{
		M->AttachAliases.AddItem(NameOf(A.Name));
		M->AttachBoneNames.AddItem(M->RefSkeleton(A.Bone).Name);
		FCoords C(A.Offset);
		M->AttachCoords.AddItem(C);
	}
	for (const auto& C : S.Collisions)
	{
		FSkelBoneBox* B = new (M->BoneCollisionBoxes) FSkelBoneBox();
		B->BoneName = M->RefSkeleton(C.Bone).Name;
		B->Offset = C.Centre;
		B->Radii = C.Radii;
		UModel* Model = ConstructObject<UModel>(UModel::StaticClass(), Outer, NAME_None, RF_Public);
		Model->BoundingBox = FBox(C.Centre - C.Radii, C.Centre + C.Radii);
		M->BoneCollisionBoxModels.AddItem(Model);
	}
	return M;
}

UMeshAnimation* BuildAnims(const FFigureSource& S, UObject* Outer, const TCHAR* Name)
{
	UMeshAnimation* A = ConstructObject<UMeshAnimation>(UMeshAnimation::StaticClass(), Outer, FName(Name), RF_Public);
	for (const FBoneSource& B : S.Bones)
	{
		FNamedBone* Bone = new (A->RefBones) FNamedBone();
		Bone->Name = NameOf(B.Name);
		Bone->ParentIndex = B.Parent < 0 ? 0 : B.Parent;
	}
	for (const FAnimSource& Src : S.Anims)
	{
		FMeshAnimSeq* Seq = new (A->AnimSeqs) FMeshAnimSeq();
		Seq->Name = NameOf(Src.Name);
		Seq->NumFrames = Src.Frames;
		Seq->Rate = FLOAT(Src.Frames) / Src.Seconds;
		for (const auto& N : Src.Notifies)
		{
			FMeshAnimNotify* Notify = new (Seq->Notifys) FMeshAnimNotify();
			Notify->Time = N.first;
			Notify->Function = NameOf(N.second);
		}
		MotionChunk* Chunk = new (A->MotionChunks) MotionChunk();
		Chunk->TrackTime = Src.Seconds;
		for (INT b = 0; b < INT(S.Bones.size()); b++)
		{
			Chunk->BoneIndices.AddItem(b);
			AnalogTrack* T = new (Chunk->Tracks) AnalogTrack();
			const FBoneSource& Bone = S.Bones[b];
			T->KeyPositions.AddItem(Bone.Offset);
			auto Keys = Src.Keys.find(b);
			if (Keys == Src.Keys.end())
			{
				T->KeyRotations.AddItem(QuatOf(Bone.Rotation.X, Bone.Rotation.Y, Bone.Rotation.Z));
				T->KeyTimes.AddItem(0.f);
				continue;
			}
			for (const FKeySource& K : Keys->second)
			{
				T->KeyRotations.AddItem(
				    QuatOf(Bone.Rotation.X + K.Rotation.X, Bone.Rotation.Y + K.Rotation.Y, Bone.Rotation.Z + K.Rotation.Z));
				T->KeyTimes.AddItem(K.Time);
			}
		}
	}
	return A;
}

// The flag: a grid of 5 x 3 points waving over 8 frames; its faces use the
// material slots 0, 1, 0 in three runs of columns.
UVertMesh* BuildFlag(UObject* Outer)
{
	UVertMesh* M = ConstructObject<UVertMesh>(UVertMesh::StaticClass(), Outer, FName(TEXT("Flag")), RF_Public);
	const INT Columns = 5, Rows = 3, Frames = 8;
	M->ModelVerts = M->FrameVerts = Columns * Rows;
	M->AnimFrames = Frames;
	M->Scale = FVector(1, 1, 1);
	for (INT f = 0; f < Frames; f++)
	{
		FBox Box(0);
		TArray<FVector> Points;
		for (INT r = 0; r < Rows; r++)
			for (INT c = 0; c < Columns; c++)
			{
				const double Phase = 2.0 * 3.14159265358979323846 * (f / double(Frames) + c / double(Columns));
				const INT X = c * 40, Y = appRound(FLOAT(12.0 * std::sin(Phase) * c / (Columns - 1))), Z = r * 40;
				M->Verts.AddItem(FMeshVert(X, Y, Z));
				Points.AddItem(FVector(FLOAT(X), FLOAT(Y), FLOAT(Z)));
				const FLOAT Lean = FLOAT(std::cos(Phase) * 0.3);
				const FVector N = FVector(-Lean, 1.f, 0.f).SafeNormal();
				M->Normals.AddItem(FMeshNorm(DWORD(appRound(N.X * 511.f) + 512), DWORD(appRound(N.Y * 511.f) + 512),
				                             DWORD(appRound(N.Z * 511.f) + 512)));
			}
		M->FrameBoxes.AddItem(FBox(Points.GetData(), Points.Num()));
		M->FrameSpheres.AddItem(FSphere(Points.GetData(), Points.Num()));
	}
	for (INT r = 0; r < Rows; r++)
		for (INT c = 0; c < Columns; c++)
		{
			FMeshWedge* W = new (M->Wedges) FMeshWedge();
			W->VertexIndex = _WORD(r * Columns + c);
			W->U = FLOAT(c) / (Columns - 1);
			W->V = FLOAT(r) / (Rows - 1);
		}
	// Column runs: quads of columns 0-1 slot 0, column 2 slot 1, column 3
	// slot 0, face after face in column order.
	for (INT c = 0; c < Columns - 1; c++)
		for (INT r = 0; r < Rows - 1; r++)
		{
			const _WORD A = _WORD(r * Columns + c), B = _WORD(A + 1), C = _WORD(A + Columns), D = _WORD(C + 1);
			const _WORD Tris[2][3] = {{A, B, D}, {A, D, C}};
			for (const auto& T : Tris)
			{
				FMeshFace* F = new (M->Faces) FMeshFace();
				for (INT k = 0; k < 3; k++)
					F->iWedge[k] = T[k];
				F->MaterialIndex = c == 2 ? 1 : 0;
			}
		}
	M->Materials.AddZeroed(2);
	FMeshAnimSeq* Seq = new (M->AnimSeqs) FMeshAnimSeq();
	Seq->Name = FName(TEXT("Wave"));
	Seq->NumFrames = Frames;
	Seq->Rate = FLOAT(Frames);
	M->BoundingBox = M->FrameBoxes(0);
	M->BoundingSphere = M->FrameSpheres(0);
	return M;
}
} // namespace

void appBuildCollapseOrder(USkeletalMesh* M)
{
	guard(appBuildCollapseOrder);
	const INT NumPoints = M->RawPoints.Num();
	// The neighbours of each point (points that share a triangle edge).
	std::vector<std::vector<INT>> Near(NumPoints);
	for (INT t = 0; t < M->RawTriangles.Num(); t++)
		for (INT c = 0; c < 3; c++)
		{
			const INT A = M->RawWedges(M->RawTriangles(t).WedgeIndex[c]).VertexIndex;
			const INT B = M->RawWedges(M->RawTriangles(t).WedgeIndex[(c + 1) % 3]).VertexIndex;
			Near[A].push_back(B);
			Near[B].push_back(A);
		}
	// Each point collapses onto its nearest lower-numbered neighbour (the
	// nearest lower-numbered point when no neighbour is lower).
	std::vector<INT> Target(NumPoints, 0);
	for (INT p = 1; p < NumPoints; p++)
	{
		INT Best = -1;
		FLOAT BestDist = 0.f;
		auto Consider = [&](INT q)
		{
			const FLOAT D = (M->RawPoints(q) - M->RawPoints(p)).SizeSquared();
			if (q < p && (Best < 0 || D < BestDist || (D == BestDist && q < Best)))
			{
				Best = q;
				BestDist = D;
			}
		};
		for (INT q : Near[p])
			Consider(q);
		if (Best < 0)
			for (INT q = 0; q < p; q++)
				Consider(q);
		Target[p] = Best;
	}
	std::vector<INT> FirstWedge(NumPoints, 0);
	for (INT w = M->RawWedges.Num() - 1; w >= 0; w--)
		FirstWedge[M->RawWedges(w).VertexIndex] = w;
	M->RawCollapseWedges.Empty();
	for (INT w = 0; w < M->RawWedges.Num(); w++)
		M->RawCollapseWedges.AddItem(_WORD(FirstWedge[Target[M->RawWedges(w).VertexIndex]]));
	// A face's level: the fewest points that keep its corners apart.
	auto Collapsed = [&](INT p, INT Keep)
	{
		while (p >= Keep && p > 0)
			p = Target[p];
		return p;
	};
	M->RawFaceLevels.Empty();
	for (INT t = 0; t < M->RawTriangles.Num(); t++)
	{
		INT P[3];
		for (INT c = 0; c < 3; c++)
			P[c] = M->RawWedges(M->RawTriangles(t).WedgeIndex[c]).VertexIndex;
		INT Level = std::max({P[0], P[1], P[2]}) + 1;
		while (Level > 1)
		{
			const INT A = Collapsed(P[0], Level - 1), B = Collapsed(P[1], Level - 1), C = Collapsed(P[2], Level - 1);
			if (A == B || B == C || A == C)
				break;
			Level--;
		}
		M->RawFaceLevels.AddItem(_WORD(std::min(Level, 65535)));
	}
	unguard;
}

void appBuildSkeletalLevels(USkeletalMesh* M)
{
	M->GenerateLodModel(0, 1.0f, 1.0f, 4, 0);
	M->GenerateLodModel(1, 0.7f, 0.5f, 1, 0);
	M->GenerateLodModel(2, 0.35f, 0.3f, 1, 0);
	M->GenerateLodModel(3, 0.1f, 0.17f, 1, 0);
}

UBOOL appGenerateMeshes(const FContentContext& Context)
{
	guard(appGenerateMeshes);
	FFigureSource Source;
	std::string Error;
	if (!ParseFigure(ZR_CONTENT_DATA_DIR "/Figure.txt", Source, Error))
	{
		Context.Report->Logf(TEXT("%s"), appFromAnsi(Error.c_str()));
		return 0;
	}
	if (!Context.MakeFolder(TEXT("Animations")))
		return 0;
	// The data key's random part comes from the engine's stream: seeded, so
	// that two builds give the same bytes.
	appRandInit(0);
	UPackage* Pkg = UObject::CreatePackage(nullptr, TEXT("Figure"));
	USkeletalMesh* Figure = BuildFigure(Source, Pkg, TEXT("Figure"));
	appBuildCollapseOrder(Figure);
	appBuildSkeletalLevels(Figure);
	UMeshAnimation* Anims = BuildAnims(Source, Pkg, TEXT("FigureAnims"));
	Figure->DefaultAnimation = Anims;
	Figure->AuthKey = Figure->CreateAuthenticationKey(0);
	// Bounds from the raw points, as the mesh's bounds builder makes them.
	Figure->BoundingBox = FBox(Figure->RawPoints.GetData(), Figure->RawPoints.Num());
	Figure->BoundingSphere = FSphere(Figure->RawPoints.GetData(), Figure->RawPoints.Num());
	BuildFlag(Pkg);
	return appSaveGeneratedPackage(Context, Pkg, TEXT("Animations/Figure.qkx"), RF_Public);
	unguard;
}
