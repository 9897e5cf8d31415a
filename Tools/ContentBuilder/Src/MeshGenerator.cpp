// The generated meshes: the skeletal figure of Data/Figure.txt with its
// animation set, and the vertex-animated flag, in Animations/Figure.qkx.
#include "BspKit.h"
#include "ContentBuilder.h"
#include "Engine.h"
#include "FigureSource.h"
#include "FlagShape.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <initializer_list>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace
{
FVector VectorOf(const FLOAT V[3])
{
	return FVector(V[0], V[1], V[2]);
}

// A turn about one axis (0 X, 1 Y, 2 Z) by Degrees.
FQuat AxisTurn(INT Axis, FLOAT Degrees)
{
	// A quaternion holds half the angle, so degrees go to radians over 360 rather than 180. A turn
	// of 90 about Z gives H = pi/4, so Z and W both come out near 0.7071 while X and Y stay 0.
	const double H = Degrees * 3.14159265358979323846 / 360.0;
	FQuat Q(0.f, 0.f, 0.f, FLOAT(std::cos(H)));
	(Axis == 0 ? Q.X : Axis == 1 ? Q.Y : Q.Z) = FLOAT(std::sin(H));
	return Q;
}

// A bone's reference frame in mesh space: a point P of the bone's space
// lies at Origin + R P. A child's rotation is its parent's times the
// transpose of its quaternion's standard matrix (bone axes are stored as
// that matrix's rows), its origin its parent's plus the parent's rotation
// of its offset.
struct FBoneFrame
{
	// The defaults are the identity turn at the mesh origin, so BoneFrame can use a default frame
	// as the parent of the root bone.
	double R[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
	double Origin[3] = {0, 0, 0};

	// Works in double and narrows to FLOAT only at the end, so that rounding does not build up
	// along a chain of bones.
	FVector Apply(const FVector& P) const
	{
		const double V[3] = {P.X, P.Y, P.Z};
		double Out[3];
		for (INT i = 0; i < 3; i++)
			Out[i] = Origin[i] + R[i][0] * V[0] + R[i][1] * V[1] + R[i][2] * V[2];
		return FVector(FLOAT(Out[0]), FLOAT(Out[1]), FLOAT(Out[2]));
	}
};

// Recurses up to the root and rebuilds the chain on each call; nothing is cached. The recursion
// ends because the reader accepts a parent only if it was listed before its child.
FBoneFrame BoneFrame(const FFigureSource& S, INT Bone)
{
	const FFigureBone& B = S.Bones[Bone];
	const FBoneFrame Parent = B.Parent < 0 ? FBoneFrame() : BoneFrame(S, B.Parent);
	const FQuat Q = AxisTurn(B.Axis, B.Degrees);
	const double x = Q.X, y = Q.Y, z = Q.Z, w = Q.W;
	// The standard matrix for column vectors. For 90 degrees about Z its rows are (0,-1,0),
	// (1,0,0), (0,0,1); the product below uses it transposed, so a root bone with that turn
	// carries its own point (1,0,0) to (0,-1,0) from its origin.
	const double Std[3][3] = {{1 - 2 * (y * y + z * z), 2 * (x * y - z * w), 2 * (x * z + y * w)},
	                          {2 * (x * y + z * w), 1 - 2 * (x * x + z * z), 2 * (y * z - x * w)},
	                          {2 * (x * z - y * w), 2 * (y * z + x * w), 1 - 2 * (x * x + y * y)}};
	FBoneFrame F;
	for (INT i = 0; i < 3; i++)
	{
		// The offset is given in the parent's axes, so the parent's rotation is applied to it
		// before it is added; the bone's own turn does not move its origin.
		F.Origin[i] = Parent.Origin[i];
		for (INT k = 0; k < 3; k++)
			F.Origin[i] += Parent.R[i][k] * B.Offset[k];
		for (INT j = 0; j < 3; j++)
		{
			// The sum runs over Std[j][k], not Std[k][j]: swapping the two would turn every bone
			// the opposite way, and the boxes would no longer match the stored orientations.
			F.R[i][j] = 0;
			for (INT k = 0; k < 3; k++)
				F.R[i][j] += Parent.R[i][k] * Std[j][k];
		}
	}
	return F;
}

// Stops at the first word that is not a number. The values read before it stay in Out, and the
// stream stays failed, which the reader's check at the end of the line sees as well.
bool ReadFloats(std::istringstream& In, FLOAT* Out, INT Count)
{
	for (INT i = 0; i < Count; i++)
		if (!(In >> Out[i]))
			return false;
	return true;
}

// The axis is one capital letter. Anything else, a missing word included, gives -1 and false.
bool ReadAxis(std::istringstream& In, INT& Axis)
{
	std::string A;
	In >> A;
	Axis = A == "X" ? 0 : A == "Y" ? 1 : A == "Z" ? 2 : -1;
	return Axis >= 0;
}

// Reads the time, the kind and then as many words as the kind takes. The words stay text here;
// names and numbers in them are resolved later by BuildNotify.
bool ParseNotify(std::istringstream& In, FFigureNotify& N)
{
	In >> N.Time >> N.Kind;
	// The words by kind: one name for "name", "script" and "destroy"; object path and radius for
	// "sound"; class path, bone or "-", tag and attach or free for "effect". An unknown kind
	// counts 0 words, which the last line turns into a failure.
	const size_t Count = N.Kind == "name" || N.Kind == "script" || N.Kind == "destroy" ? 1
	                     : N.Kind == "sound"                                          ? 2
	                     : N.Kind == "effect"                                         ? 4
	                                                                                  : 0;
	for (size_t i = 0; i < Count; i++)
	{
		std::string W;
		if (!(In >> W))
			return false;
		N.Args.push_back(W);
	}
	// Args[3] is read only for an effect, and by then the loop has stored all four words or
	// returned.
	return Count > 0 && (N.Kind != "effect" || N.Args[3] == "attach" || N.Args[3] == "free");
}
} // namespace

// The directory is a macro joined to the file name as adjacent string literals, so the build must
// define it as a quoted string.
const char* appFigureSourcePath()
{
	return ZR_CONTENT_DATA_DIR "/Figure.txt";
}

const char* appBuggySourcePath()
{
	return ZR_CONTENT_DATA_DIR "/Buggy.txt";
}

const char* appTurretSourcePath()
{
	return ZR_CONTENT_DATA_DIR "/Turret.txt";
}

// Reads one record per line and appends it to Out, which is not cleared, so callers pass a fresh
// one. Names are looked up among the records read so far: a bone must come before its children,
// boxes and keys, an animation before its keys and notifies. On failure Out keeps what was read up
// to then.
bool appReadFigureSource(const char* Path, FFigureSource& Out, std::string& Error)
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
		// Text from '#' on is dropped, and a line left blank is skipped. The line number was
		// counted before that, so errors still point at the right line of the source.
		const size_t Hash = Line.find('#');
		if (Hash != std::string::npos)
			Line.resize(Hash);
		std::istringstream In(Line);
		std::string Word;
		if (!(In >> Word))
			continue;
		bool bOk = true;
		// The pointer returned points into Out.Anims and would dangle once another animation is
		// appended, so it is used within one line of the source only.
		auto AnimNamed = [&](const std::string& Name) -> FFigureAnim*
		{
			for (FFigureAnim& A : Out.Anims)
				if (A.Name == Name)
					return &A;
			return nullptr;
		};
		if (Word == "materials")
			In >> Out.Materials;
		else if (Word == "joint")
			In >> Out.Joint;
		else if (Word == "bone")
		{
			FFigureBone B;
			std::string Parent;
			In >> B.Name >> Parent;
			bOk = ReadFloats(In, B.Offset, 3) && ReadAxis(In, B.Axis) && bool(In >> B.Degrees);
			// The parent is looked up before this bone is appended, so a bone cannot be its own
			// parent.
			B.Parent = Parent == "-" ? -1 : Out.BoneIndex(Parent);
			// The first bone must have "-" as its parent and no later one may. This makes bone 0
			// the single root and gives each parent a lower index than its children, which
			// BuildFigure and BoneFrame rely on.
			bOk = bOk && (Parent == "-") == Out.Bones.empty() && (Parent == "-" || B.Parent >= 0);
			Out.Bones.push_back(B);
		}
		else if (Word == "box")
		{
			FFigureBox B;
			std::string Bone;
			In >> Bone;
			B.Bone = Out.BoneIndex(Bone);
			bOk = ReadFloats(In, B.Min, 3) && ReadFloats(In, B.Max, 3) && bool(In >> B.Slot);
			// The slot is checked against the material count read so far, so the "materials" line
			// has to come before the boxes.
			bOk = bOk && B.Bone >= 0 && B.Slot >= 0 && B.Slot < Out.Materials;
			Out.Boxes.push_back(B);
		}
		else if (Word == "alias")
		{
			FFigureAlias A;
			std::string Bone;
			In >> A.Name >> Bone;
			A.Bone = Out.BoneIndex(Bone);
			bOk = ReadFloats(In, A.Offset, 3) && A.Bone >= 0;
			Out.Aliases.push_back(A);
		}
		else if (Word == "collision")
		{
			FFigureCollision C;
			std::string Bone;
			In >> Bone;
			C.Bone = Out.BoneIndex(Bone);
			// The radii are half sizes along the bone's axes: BuildFigure makes the box from
			// centre minus radii to centre plus radii.
			bOk = ReadFloats(In, C.Centre, 3) && ReadFloats(In, C.Radii, 3) && C.Bone >= 0;
			Out.Collisions.push_back(C);
		}
		else if (Word == "sphere")
		{
			FFigureSphere C;
			std::string Bone;
			In >> Bone;
			C.Bone = Out.BoneIndex(Bone);
			bOk = ReadFloats(In, C.Centre, 3) && bool(In >> C.Radius) && C.Bone >= 0 && C.Radius > 0.f;
			Out.Spheres.push_back(C);
		}
		else if (Word == "anim")
		{
			FFigureAnim A;
			In >> A.Name >> A.Seconds >> A.Frames;
			// Seconds must be above 0 because BuildAnims divides by it for the frame rate. A
			// second animation of the same name is refused, since keys and notifies find theirs by
			// name.
			bOk = A.Seconds > 0 && A.Frames > 0 && !AnimNamed(A.Name);
			Out.Anims.push_back(A);
		}
		else if (Word == "key" || Word == "ramp")
		{
			std::string AnimName, Bone;
			In >> AnimName >> Bone;
			FFigureAnim* A = AnimNamed(AnimName);
			const INT B = Out.BoneIndex(Bone);
			// The two records order their words differently: a key has time, axis, degrees; a ramp
			// has axis, count, degrees per step.
			FLOAT Time = 0.f, Degrees = 0.f;
			INT Axis = -1, Count = 0;
			if (Word == "key")
				bOk = bool(In >> Time) && ReadAxis(In, Axis) && bool(In >> Degrees);
			else
				bOk = ReadAxis(In, Axis) && bool(In >> Count >> Degrees) && Count > 0;
			// The animation and bone are tested only after the words are read; the block below
			// uses A and B without further checks.
			bOk = bOk && A && B >= 0;
			if (bOk)
			{
				// A bone has one track per animation. The first key or ramp for the bone creates
				// it and fixes its axis; later ones must name the same axis. Bone 0 may not have a
				// track when the animation already has root keys.
				FFigureTrack* T = nullptr;
				for (FFigureTrack& Each : A->Tracks)
					if (Each.Bone == B)
						T = &Each;
				if (!T)
				{
					A->Tracks.push_back(FFigureTrack());
					T = &A->Tracks.back();
					T->Bone = B;
					T->Axis = Axis;
				}
				// One axis per track, keys in time order within the sequence.
				bOk = T->Axis == Axis && !(B == 0 && !A->RootKeys.empty());
				if (Word == "key")
				{
					// Times lie from 0 to the animation's length and must rise strictly, so two
					// keys at the same time are an error. A refused key is still appended, but the
					// whole read then fails.
					bOk = bOk && Time >= 0.f && Time <= A->Seconds && (T->Keys.empty() || Time > T->Keys.back().Time);
					T->Keys.push_back({Time, Degrees});
				}
				else
				{
					// A ramp must be the first thing in its track. Count keys are spread evenly
					// from 0 and the end itself gets none: 4 steps of 90 degrees over 2 seconds
					// give 0, 90, 180 and 270 degrees at 0, 0.5, 1 and 1.5 seconds.
					bOk = bOk && T->Keys.empty();
					for (INT i = 0; i < Count; i++)
						T->Keys.push_back({A->Seconds * FLOAT(i) / FLOAT(Count), Degrees * FLOAT(i)});
				}
			}
		}
		else if (Word == "root")
		{
			std::string AnimName;
			FFigureRootKey K;
			In >> AnimName >> K.Time;
			FFigureAnim* A = AnimNamed(AnimName);
			// The counterpart of the track rule above: root keys are refused once bone 0 has a
			// rotation track, since BuildAnims writes one or the other for the root. A is tested
			// before it is used, and the times must rise strictly.
			bOk = ReadFloats(In, K.Offset, 3) && A && !A->Track(0) &&
			      (A->RootKeys.empty() || K.Time > A->RootKeys.back().Time) && K.Time >= 0.f && K.Time <= A->Seconds;
			if (bOk)
				A->RootKeys.push_back(K);
		}
		else if (Word == "notify")
		{
			std::string AnimName;
			In >> AnimName;
			FFigureAnim* A = AnimNamed(AnimName);
			FFigureNotify N;
			bOk = A && ParseNotify(In, N);
			if (bOk)
				A->Notifies.push_back(N);
		}
		else
			bOk = false;
		std::string Extra;
		// The order matters: fail() must be asked before Extra is read, because reading past the
		// last word sets it too. It catches missing words in records whose reads are not tested on
		// their own, such as "materials"; a leftover word is an error as well.
		if (!bOk || In.fail() || (In >> Extra))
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

namespace
{
FName NameOf(const std::string& S)
{
	return FName(*FString(appFromAnsi(S.c_str())));
}

// The six sides of a box as corner indices (bit 0 x, bit 1 y, bit 2 z),
// counter-clockwise seen from outside.
const INT BoxSides[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4}, {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};

// Null with the fault in Error when a collision box makes no model.
USkeletalMesh* BuildFigure(const FFigureSource& S, UObject* Outer, const TCHAR* Name, FString& Error)
{
	USkeletalMesh* M = ConstructObject<USkeletalMesh>(USkeletalMesh::StaticClass(), Outer, FName(Name), RF_Public);
	M->Scale = FVector(1, 1, 1);
	for (size_t i = 0; i < S.Bones.size(); i++)
	{
		const FFigureBone& B = S.Bones[i];
		// Placement new on a TArray appends an element and returns its address. A later append may
		// move the array, so such pointers are used only until the next one.
		FMeshBone* Bone = new (M->RefSkeleton) FMeshBone();
		Bone->Name = NameOf(B.Name);
		Bone->Orientation = AxisTurn(B.Axis, B.Degrees);
		Bone->Position = VectorOf(B.Offset);
		// The root is stored as its own parent, index 0, where the source has -1. Code that walks
		// up this skeleton must stop at bone 0 and not wait for a negative index.
		Bone->ParentIndex = B.Parent < 0 ? 0 : B.Parent;
		if (B.Parent >= 0)
			M->RefSkeleton(B.Parent).ChildCount++;
		M->SkeletalDepth = std::max(M->SkeletalDepth, B.Parent < 0 ? 1 : 1 + INT(M->RefSkeleton(B.Parent).Length));
	}
	for (INT i = 0; i < M->RefSkeleton.Num(); i++)
		M->RefSkeleton(i).Length = 0.f;
	for (const FFigureBox& Box : S.Boxes)
	{
		// The points of all boxes share one array, so the corner numbers 0 to 7 are offset by this
		// base. Each box adds 8 points, 24 wedges and 12 triangles, and the indices must fit in 16
		// bits.
		const INT FirstPoint = M->RawPoints.Num();
		const FFigureBone& Bone = S.Bones[Box.Bone];
		const FBoneFrame Frame = BoneFrame(S, Box.Bone);
		for (INT c = 0; c < 8; c++)
		{
			// The corner number's bits pick the side on each axis: corner 5, binary 101, takes the
			// maximum x, minimum y and maximum z.
			const FVector Local((c & 1) ? Box.Max[0] : Box.Min[0], (c & 2) ? Box.Max[1] : Box.Min[1],
			                    (c & 4) ? Box.Max[2] : Box.Min[2]);
			M->RawPoints.AddItem(Frame.Apply(Local));
			// A corner nearer to the bone's origin than the joint distance hangs half on the
			// parent, so the skin bends at the joint and does not split. The distance is measured
			// in the bone's own space. The root has no parent to share with. Either way the
			// weights of a point add up to 1.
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
			// Both triangles start at the side's first corner and keep its winding: side {0, 2, 3,
			// 1} becomes corners 0, 2, 3 and 0, 3, 1.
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
	// Slot n shows texture n (the actor's skin n).
	M->Materials.AddZeroed(S.Materials);
	for (INT n = 0; n < M->Materials.Num(); n++)
		M->Materials(n).TextureIndex = n;
	for (const auto& A : S.Aliases)
	{
		// Name, bone and offset go into three arrays matched by index, so an alias must be added
		// to all three.
		M->AttachAliases.AddItem(NameOf(A.Name));
		M->AttachBoneNames.AddItem(M->RefSkeleton(A.Bone).Name);
		FCoords C(VectorOf(A.Offset));
		M->AttachCoords.AddItem(C);
	}
	// The collision boxes block zero-extent traces only: each is a convex
	// model of the box in its bone's space.
	for (const auto& C : S.Collisions)
	{
		FSkelBoneBox* B = new (M->BoneCollisionBoxes) FSkelBoneBox();
		B->BoneName = M->RefSkeleton(C.Bone).Name;
		B->Offset = VectorOf(C.Centre);
		B->Radii = VectorOf(C.Radii);
		B->BlockFlag = 0;
		B->BlockZeroExtent = 1;
		B->BlockNonZeroExtent = 0;
		// The box becomes six planes facing outwards, two per axis. With centre 5 and radius 2 on
		// x, Lo is 3 and Hi is 7, giving the planes x = 7 and -x = -3.
		const FVector Lo = B->Offset - B->Radii, Hi = B->Offset + B->Radii;
		TArray<FPlane> Planes;
		for (INT a = 0; a < 3; a++)
		{
			FVector N(0, 0, 0);
			N[a] = 1.f;
			Planes.AddItem(FPlane(N, Hi[a]));
			Planes.AddItem(FPlane(-N, -Lo[a]));
		}
		const FString ModelName = FString(TEXT("FigureCollision")) + *B->BoneName;
		UModel* Model = appBspKitBuildConvex(Outer, *ModelName, Planes, 0, 0, Error);
		if (!Model)
		{
			// The old text of Error is read while the new one is formatted, and only then
			// replaced. The half-built mesh stays in Outer; callers give up before they save the
			// package.
			Error = FString::Printf(TEXT("collision box on %s: %s"), *B->BoneName, *Error);
			return nullptr;
		}
		// Models and boxes are matched by index, so exactly one model is added for each box.
		M->BoneCollisionBoxModels.AddItem(Model);
	}
	for (const auto& C : S.Spheres)
	{
		FSkelBoneSphere* Sphere = new (M->BoneCollisionSpheres) FSkelBoneSphere();
		Sphere->BoneName = M->RefSkeleton(C.Bone).Name;
		Sphere->Center = VectorOf(C.Centre);
		Sphere->Radius = C.Radius;
	}
	return M;
}

// The impostor the figure is drawn as beyond its last level of detail
// (FigureSource.h).
void BuildFigureImpostor(USkeletalMesh* M, UObject* Outer)
{
	// One mip of 8 by 8 texels at 4 bytes each. The loop below writes the same colour into all 64.
	UTexture* T = appNewGeneratedTexture(Outer, TEXT("FigureImpostor"), TEXF_RGBA8, 8, 8, 1);
	const FColor C(GFigureImpostorColor[0], GFigureImpostorColor[1], GFigureImpostorColor[2], 255);
	for (INT t = 0; t < 64; t++)
		appMemcpy(&T->Mips(0).DataArray(t * 4), &C, 4);
	M->ImpostorPresent = 1;
	M->ImpostorMaterial = T;
	M->ImpostorScale = FVector(GFigureImpostorScale[0], GFigureImpostorScale[1], 1.f);
	M->ImpostorOffset = FVector(0, 0, GFigureImpostorLift);
	M->ImpostorRotation = FRotator(0, 0, 0);
	// White under the texture; space mode 0 (facing the viewer), unlit.
	for (BYTE& B : M->ImpostorBytes)
		B = 255;
	for (INT& I : M->ImpostorInts)
		I = 0;
}

// The object Path ("Package.Name") names, of Class; null when none is loaded.
UObject* FindNamed(UClass* Class, const std::string& Path)
{
	// Splits at the first dot, so any further dots stay in the object's name. The package must
	// already be in memory, since nothing is loaded here.
	const size_t Dot = Path.find('.');
	if (Dot == std::string::npos)
		return nullptr;
	UPackage* Pkg = FindObject<UPackage>(nullptr, appFromAnsi(Path.substr(0, Dot).c_str()));
	return Pkg ? UObject::StaticFindObject(Class, Pkg, appFromAnsi(Path.substr(Dot + 1).c_str())) : nullptr;
}

// A notify record's object (null for a bare function name); Error names
// what is missing.
UAnimNotify* BuildNotify(const FFigureNotify& N, UObject* Outer, std::string& Error)
{
	if (N.Kind == "script")
	{
		UAnimNotify_Script* S = ConstructObject<UAnimNotify_Script>(UAnimNotify_Script::StaticClass(), Outer);
		S->NotifyName = NameOf(N.Args[0]);
		return S;
	}
	if (N.Kind == "effect")
	{
		// The cast relies on the lookup being limited to objects of that class.
		UClass* Class = static_cast<UClass*>(FindNamed(UClass::StaticClass(), N.Args[0]));
		if (!Class)
		{
			Error = "no effect class " + N.Args[0];
			return nullptr;
		}
		UAnimNotify_Effect* E = ConstructObject<UAnimNotify_Effect>(UAnimNotify_Effect::StaticClass(), Outer);
		E->EffectClass = Class;
		// "-" in the source stands for no bone.
		E->Bone = N.Args[1] == "-" ? FName(NAME_None) : NameOf(N.Args[1]);
		E->Tag = NameOf(N.Args[2]);
		E->bAttach = N.Args[3] == "attach";
		E->OffsetLocation = FVector(0, 0, 0);
		E->OffsetRotation = FRotator(0, 0, 0);
		E->DrawScale = 1.f;
		E->DrawScale3D = FVector(1, 1, 1);
		return E;
	}
	if (N.Kind == "destroy")
	{
		UAnimNotify_DestroyEffect* D =
		    ConstructObject<UAnimNotify_DestroyEffect>(UAnimNotify_DestroyEffect::StaticClass(), Outer);
		D->DestroyTag = NameOf(N.Args[0]);
		return D;
	}
	if (N.Kind == "sound")
	{
		USound* Sound = static_cast<USound*>(FindNamed(USound::StaticClass(), N.Args[0]));
		if (!Sound)
		{
			Error = "no sound " + N.Args[0];
			return nullptr;
		}
		UAnimNotify_Sound* S = ConstructObject<UAnimNotify_Sound>(UAnimNotify_Sound::StaticClass(), Outer);
		S->Sound = Sound;
		S->Volume = 1.f;
		// The parser kept the radius as text; atoi gives 0 when the word does not start with a
		// number.
		S->Radius = std::atoi(N.Args[1].c_str());
		return S;
	}
	return nullptr;
}

// Makes one sequence and one motion chunk per animation, matched by index, and in each chunk one
// track per bone in skeleton order. Returns null with Error set when a notify's object is not
// found.
UMeshAnimation* BuildAnims(const FFigureSource& S, UObject* Outer, const TCHAR* Name, std::string& Error)
{
	UMeshAnimation* A = ConstructObject<UMeshAnimation>(UMeshAnimation::StaticClass(), Outer, FName(Name), RF_Public);
	for (const FFigureBone& B : S.Bones)
	{
		FNamedBone* Bone = new (A->RefBones) FNamedBone();
		Bone->Name = NameOf(B.Name);
		Bone->ParentIndex = B.Parent < 0 ? 0 : B.Parent;
	}
	for (const FFigureAnim& Src : S.Anims)
	{
		FMeshAnimSeq* Seq = new (A->AnimSeqs) FMeshAnimSeq();
		Seq->Name = NameOf(Src.Name);
		Seq->NumFrames = Src.Frames;
		// Frames over seconds, so the sequence lasts as long as the source says: 30 frames in 1.5
		// seconds play at 20 a second.
		Seq->Rate = FLOAT(Src.Frames) / Src.Seconds;
		for (const FFigureNotify& N : Src.Notifies)
		{
			FMeshAnimNotify* Notify = new (Seq->Notifys) FMeshAnimNotify();
			Notify->Time = N.Time;
			// A plain name is stored as the function to call and needs no object. For the other
			// kinds the object is made inside the animation set, and a null one ends the build.
			if (N.Kind == "name")
				Notify->Function = NameOf(N.Args[0]);
			else if (!(Notify->NotifyObject = BuildNotify(N, A, Error)))
				return nullptr;
		}
		MotionChunk* Chunk = new (A->MotionChunks) MotionChunk();
		Chunk->TrackTime = Src.Seconds;
		for (INT b = 0; b < INT(S.Bones.size()); b++)
		{
			Chunk->BoneIndices.AddItem(b);
			AnalogTrack* T = new (Chunk->Tracks) AnalogTrack();
			const FFigureBone& Bone = S.Bones[b];
			// The turn a bone keeps when the animation has no keys for it, the same as in the
			// mesh's reference skeleton.
			const FQuat Reference = AxisTurn(Bone.Axis, Bone.Degrees);
			if (b == 0 && !Src.RootKeys.empty())
			{
				// The root moves: a position per key, the rotation held.
				for (const FFigureRootKey& K : Src.RootKeys)
				{
					// The held rotation is repeated for each key so that the rotation, position
					// and time arrays have the same length.
					T->KeyRotations.AddItem(Reference);
					T->KeyPositions.AddItem(VectorOf(K.Offset));
					T->KeyTimes.AddItem(K.Time);
				}
				continue;
			}
			// Bones other than a moving root keep their offset, so a single position serves the
			// whole track, however many rotation keys follow.
			T->KeyPositions.AddItem(VectorOf(Bone.Offset));
			const FFigureTrack* Keys = Src.Track(b);
			if (!Keys)
			{
				T->KeyRotations.AddItem(Reference);
				T->KeyTimes.AddItem(0.f);
				continue;
			}
			for (const FFigureKey& K : Keys->Keys)
			{
				// A key's angle replaces the reference turn and is not added to it: a bone at 30
				// degrees about X with a key of 45 about Z stands at 45 about Z alone.
				T->KeyRotations.AddItem(AxisTurn(Keys->Axis, K.Degrees));
				T->KeyTimes.AddItem(K.Time);
			}
		}
	}
	return A;
}

// A collapse order over points and triangles (corner point indices): each
// point collapses onto its nearest lower-numbered neighbour (the nearest
// lower-numbered point when no neighbour is lower), and a triangle's level
// is the fewest points that keep its corners apart.
void MeshCollapseOrder(const std::vector<FVector>& Points, const std::vector<std::array<INT, 3>>& Tris,
                       std::vector<INT>& Target, std::vector<INT>& Levels)
{
	const INT NumPoints = INT(Points.size());
	// The neighbours of each point (points that share a triangle edge).
	std::vector<std::vector<INT>> Near(NumPoints);
	// Edges shared by two triangles list a neighbour twice, which does not change the nearest one
	// found.
	for (const auto& T : Tris)
		for (INT c = 0; c < 3; c++)
		{
			Near[T[c]].push_back(T[(c + 1) % 3]);
			Near[T[(c + 1) % 3]].push_back(T[c]);
		}
	// Point 0 has nothing lower to collapse onto and stays its own target.
	Target.assign(NumPoints, 0);
	for (INT p = 1; p < NumPoints; p++)
	{
		INT Best = -1;
		FLOAT BestDist = 0.f;
		// Takes only lower-numbered points, so chains of targets run downwards and must end. Equal
		// distances go to the lower number, which keeps the result independent of the order in
		// which neighbours are listed.
		auto Consider = [&](INT q)
		{
			const FLOAT D = (Points[q] - Points[p]).SizeSquared();
			if (q < p && (Best < 0 || D < BestDist || (D == BestDist && q < Best)))
			{
				Best = q;
				BestDist = D;
			}
		};
		for (INT q : Near[p])
			Consider(q);
		// A point with no lower neighbour looks at all lower points. As p is at least 1, point 0
		// is among them and a target is always found.
		if (Best < 0)
			for (INT q = 0; q < p; q++)
				Consider(q);
		Target[p] = Best;
	}
	// Where point p ends up when only the points below Keep remain. With Target[7] = 5 and
	// Target[5] = 2, point 7 at Keep = 4 goes to 5 and then to 2.
	auto Collapsed = [&](INT p, INT Keep)
	{
		while (p >= Keep && p > 0)
			p = Target[p];
		return p;
	};
	Levels.clear();
	for (const auto& P : Tris)
	{
		// Starts where all three corners are still present and steps down while they stay apart.
		// Corners 2, 5, 7 start at 8; if 7 and 5 both collapse onto 4, the corners are 2, 5, 4
		// down to level 6 and meet at 5, so the level is 6.
		INT Level = std::max({P[0], P[1], P[2]}) + 1;
		while (Level > 1)
		{
			const INT A = Collapsed(P[0], Level - 1), B = Collapsed(P[1], Level - 1), C = Collapsed(P[2], Level - 1);
			if (A == B || B == C || A == C)
				break;
			Level--;
		}
		// Limited to what fits in 16 bits, as both callers store the levels as words.
		Levels.push_back(std::min(Level, 65535));
	}
}

// The flag's two flat colours (slot 0, slot 1).
const BYTE GFlagColors[2][3] = {{250, 140, 20}, {20, 140, 250}};

// The flag: a grid of 5 x 3 points waving over 8 frames; its faces use the
// material slots 0, 1, 0 in three runs of columns.
UVertMesh* BuildFlag(UObject* Outer)
{
	UVertMesh* M = ConstructObject<UVertMesh>(UVertMesh::StaticClass(), Outer, FName(TEXT("Flag")), RF_Public);
	const INT Columns = GFlagColumns, Rows = GFlagRows, Frames = GFlagFrames;
	// Verts holds the frames one after another, each with its points row by row: point (r, c) of
	// frame f is at f * ModelVerts + r * Columns + c.
	M->ModelVerts = M->FrameVerts = Columns * Rows;
	M->AnimFrames = Frames;
	M->Scale = FVector(1, 1, 1);
	for (INT f = 0; f < Frames; f++)
	{
		TArray<FVector> Points;
		for (INT r = 0; r < Rows; r++)
			for (INT c = 0; c < Columns; c++)
			{
				INT P[3];
				appFlagPoint(f, r, c, P);
				M->Verts.AddItem(FMeshVert(P[0], P[1], P[2]));
				Points.AddItem(FVector(FLOAT(P[0]), FLOAT(P[1]), FLOAT(P[2])));
				const FLOAT Lean = appFlagLean(f, c);
				// A sheet whose y changes by Lean per unit of x has the normal (-Lean, 1, 0)
				// before scaling to length 1.
				const FVector N = FVector(-Lean, 1.f, 0.f).SafeNormal();
				// Maps -1 to 1 onto 1 to 1023, with 512 for zero. A lean of 0.75 gives the normal
				// (-0.6, 0.8, 0), stored as 205, 921, 512.
				M->Normals.AddItem(FMeshNorm(DWORD(appRound(N.X * 511.f) + 512), DWORD(appRound(N.Y * 511.f) + 512),
				                             DWORD(appRound(N.Z * 511.f) + 512)));
			}
		M->FrameBoxes.AddItem(FBox(Points.GetData(), Points.Num()));
		M->FrameSpheres.AddItem(FSphere(Points.GetData(), Points.Num()));
	}
	for (INT r = 0; r < Rows; r++)
		for (INT c = 0; c < Columns; c++)
		{
			// One wedge per point in the same order, so wedge and point numbers agree and the
			// faces below can use point numbers directly. The mapping runs from 0 to 1 across the
			// sheet: column 2 of 5 has U = 0.5.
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
			// The corners of one grid cell, A and B in this row, C and D below them. With 5
			// columns, row 0 and column 1 give 1, 2, 6, 7 and the triangles 1, 2, 7 and 1, 7, 6.
			const _WORD A = _WORD(r * Columns + c), B = _WORD(A + 1), C = _WORD(A + Columns), D = _WORD(C + 1);
			const _WORD Tris[2][3] = {{A, B, D}, {A, D, C}};
			for (const auto& T : Tris)
			{
				FMeshFace* F = new (M->Faces) FMeshFace();
				for (INT k = 0; k < 3; k++)
					F->iWedge[k] = T[k];
				F->MaterialIndex = appFlagColumnSlot(c);
			}
		}
	// Two slots of flat colours, textures "FlagSlot0" and "FlagSlot1".
	M->Materials.AddZeroed(2);
	for (INT n = 0; n < 2; n++)
	{
		// Slot n uses texture n, so the textures must be appended in slot order. The fixture map
		// also takes the first of them as the flag actor's Texture.
		M->Materials(n).TextureIndex = n;
		UTexture* T = appNewGeneratedTexture(Outer, *FString::Printf(TEXT("FlagSlot%i"), n), TEXF_RGBA8, 8, 8, 1);
		const FColor C = n ? FColor(GFlagColors[1][0], GFlagColors[1][1], GFlagColors[1][2], 255)
		                   : FColor(GFlagColors[0][0], GFlagColors[0][1], GFlagColors[0][2], 255);
		for (INT t = 0; t < 64; t++)
			appMemcpy(&T->Mips(0).DataArray(t * 4), &C, 4);
		M->Textures.AddItem(T);
	}
	// The grid's points are numbered in a collapse order: each onto a
	// lower-numbered neighbour.
	{
		// Only the first ModelVerts entries are read, so distances are measured on the first frame
		// and one collapse order serves all frames.
		std::vector<FVector> Points;
		for (INT v = 0; v < M->ModelVerts; v++)
			Points.push_back(FVector(FLOAT(M->Verts(v).X), FLOAT(M->Verts(v).Y), FLOAT(M->Verts(v).Z)));
		std::vector<std::array<INT, 3>> Tris;
		for (const FMeshFace& F : M->Faces)
			Tris.push_back({M->Wedges(F.iWedge[0]).VertexIndex, M->Wedges(F.iWedge[1]).VertexIndex,
			                M->Wedges(F.iWedge[2]).VertexIndex});
		std::vector<INT> Target, Levels;
		MeshCollapseOrder(Points, Tris, Target, Levels);
		// One wedge per point, in point order.
		for (INT w = 0; w < M->Wedges.Num(); w++)
			M->WedgeCollapse.AddItem(_WORD(Target[M->Wedges(w).VertexIndex]));
		for (INT Level : Levels)
			M->FaceLevel.AddItem(_WORD(Level));
	}
	// "Wave": the 8 frames in a second with a notify half-way; "Still":
	// the first frame alone.
	FMeshAnimSeq* Seq = new (M->AnimSeqs) FMeshAnimSeq();
	Seq->Name = FName(TEXT("Wave"));
	Seq->NumFrames = Frames;
	// As many frames a second as there are frames, so the wave lasts one second.
	Seq->Rate = FLOAT(Frames);
	FMeshAnimNotify* Flap = new (Seq->Notifys) FMeshAnimNotify();
	Flap->Time = 0.5f;
	Flap->Function = FName(TEXT("FlagFlap"));
	FMeshAnimSeq* Still = new (M->AnimSeqs) FMeshAnimSeq();
	Still->Name = FName(TEXT("Still"));
	Still->NumFrames = 1;
	Still->Rate = 1.f;
	// The bounds of the mesh as a whole are those of the first frame; the other frames have theirs
	// in FrameBoxes and FrameSpheres.
	M->BoundingBox = M->FrameBoxes(0);
	M->BoundingSphere = M->FrameSpheres(0);
	// Full detail near; never fewer than the corners and the middle column.
	M->LODMinVerts = 9;
	M->LODDivisor = 1.f;
	M->LODRadius = M->BoundingSphere.W * 0.0078125f;
	return M;
}
} // namespace

// Fills RawCollapseWedges, one entry per raw wedge, and RawFaceLevels, one per raw triangle. It
// needs the raw points, wedges and triangles in place, and both generators call it before they
// build the levels. The arrays are emptied first, so a second call replaces the old order.
void appBuildCollapseOrder(USkeletalMesh* M)
{
	guard(appBuildCollapseOrder);
	const INT NumPoints = M->RawPoints.Num();
	std::vector<FVector> Points(M->RawPoints.GetData(), M->RawPoints.GetData() + NumPoints);
	std::vector<std::array<INT, 3>> Tris;
	for (INT t = 0; t < M->RawTriangles.Num(); t++)
	{
		std::array<INT, 3> P;
		// Wedges are resolved to points here, so wedges that differ only in texture mapping
		// collapse together and no gap opens along an edge.
		for (INT c = 0; c < 3; c++)
			P[c] = M->RawWedges(M->RawTriangles(t).WedgeIndex[c]).VertexIndex;
		Tris.push_back(P);
	}
	std::vector<INT> Target, Levels;
	MeshCollapseOrder(Points, Tris, Target, Levels);
	// The wedges are walked from last to first, so the lowest wedge of each point is written last
	// and stays. Point 0 of the first box is used by wedges 0, 8 and 16 and keeps 0.
	std::vector<INT> FirstWedge(NumPoints, 0);
	for (INT w = M->RawWedges.Num() - 1; w >= 0; w--)
		FirstWedge[M->RawWedges(w).VertexIndex] = w;
	M->RawCollapseWedges.Empty();
	// A wedge goes to the first wedge of its point's target, as there is no wedge-by-wedge match
	// between two points.
	for (INT w = 0; w < M->RawWedges.Num(); w++)
		M->RawCollapseWedges.AddItem(_WORD(FirstWedge[Target[M->RawWedges(w).VertexIndex]]));
	M->RawFaceLevels.Empty();
	for (INT Level : Levels)
		M->RawFaceLevels.AddItem(_WORD(Level));
	unguard;
}

// Builds levels 0 to 3 in order, with both fractions falling from 1.0. It works on the mesh as
// filled so far, so it runs after BuildFigure and appBuildCollapseOrder.
void appBuildSkeletalLevels(USkeletalMesh* M)
{
	M->GenerateLodModel(0, 1.0f, 1.0f, 4, 0);
	M->GenerateLodModel(1, 0.7f, 0.5f, 1, 0);
	M->GenerateLodModel(2, 0.35f, 0.3f, 1, 0);
	M->GenerateLodModel(3, 0.1f, 0.17f, 1, 0);
}

// Gives the figure with its skeleton, skin and collision only. Collapse order, levels of detail,
// animations and bounds are not set here; a caller that needs them adds them as appGenerateMeshes
// does.
USkeletalMesh* appBuildFigureMesh(UObject* Outer, const TCHAR* Name, FString& Error)
{
	guard(appBuildFigureMesh);
	FFigureSource Source;
	std::string ReadError;
	if (!appReadFigureSource(appFigureSourcePath(), Source, ReadError))
	{
		Error = appFromAnsi(ReadError.c_str());
		return nullptr;
	}
	return BuildFigure(Source, Outer, Name, Error);
	unguard;
}

// A kit mesh of the figure's format (Data/Buggy.txt, Data/Turret.txt): a
// skeletal mesh Name with its animation set "<Name>Anims", the same build
// as the figure's, in its own package; it must have the bones listed.
static UBOOL GenerateKitMesh(const FContentContext& Context, const char* SourcePath, const TCHAR* Name,
                             std::initializer_list<const char*> Bones)
{
	guard(GenerateKitMesh);
	FFigureSource Source;
	std::string Error;
	if (!appReadFigureSource(SourcePath, Source, Error))
	{
		Context.Report->Logf(TEXT("%s"), appFromAnsi(Error.c_str()));
		return 0;
	}
	// Checked before a package is created, so a renamed or missing bone stops the build with its
	// name in the log.
	for (const char* Bone : Bones)
		if (Source.BoneIndex(Bone) < 0)
		{
			Context.Report->Logf(TEXT("%s: no bone %s"), Name, appFromAnsi(Bone));
			return 0;
		}
	// Seeded again for each mesh, so its bytes do not depend on how many random numbers the
	// packages before it have drawn.
	appRandInit(0);
	UPackage* Pkg = UObject::CreatePackage(nullptr, Name);
	FString BuildError;
	USkeletalMesh* Mesh = BuildFigure(Source, Pkg, Name, BuildError);
	if (!Mesh)
	{
		Context.Report->Logf(TEXT("%s: %s"), Name, *BuildError);
		return 0;
	}
	appBuildCollapseOrder(Mesh);
	appBuildSkeletalLevels(Mesh);
	// Effects and sounds named by notifies are only looked up, so their packages must be loaded
	// before this point.
	UMeshAnimation* Anims = BuildAnims(Source, Pkg, *FString::Printf(TEXT("%sAnims"), Name), Error);
	if (!Anims)
	{
		Context.Report->Logf(TEXT("%s: %s"), Name, appFromAnsi(Error.c_str()));
		return 0;
	}
	Mesh->DefaultAnimation = Anims;
	Mesh->AuthKey = Mesh->CreateAuthenticationKey(0);
	// The bounds come from the points in the reference pose; animation is not taken into account.
	Mesh->BoundingBox = FBox(Mesh->RawPoints.GetData(), Mesh->RawPoints.Num());
	Mesh->BoundingSphere = FSphere(Mesh->RawPoints.GetData(), Mesh->RawPoints.Num());
	// The same rule as for the figure: a bounding radius of 64 gives 2.5.
	Mesh->LODRadius = Mesh->BoundingSphere.W * 0.0390625f;
	Mesh->LODDivisor = 1.f;
	// The Animations folder is not made here; appGenerateMeshes has made it before it comes to the
	// kit meshes.
	return appSaveGeneratedPackage(Context, Pkg, *FString::Printf(TEXT("Animations/%s.qkx"), Name), RF_Public);
	unguard;
}

// The turret is built only if the buggy was built and saved. The listed bones are those each mesh
// must have; others are allowed.
static UBOOL GenerateBuggy(const FContentContext& Context)
{
	return GenerateKitMesh(Context, appBuggySourcePath(), TEXT("Buggy"),
	                       {"Chassis", "WheelFL", "WheelFR", "WheelRL", "WheelRR", "ArmFL", "ArmFR"}) &&
	       GenerateKitMesh(Context, appTurretSourcePath(), TEXT("Turret"), {"TurretYaw", "TurretPitch", "Muzzle"});
}

// Builds and saves the figure's package first and the kit meshes after it. The source is read
// before the folder is made, so a bad source leaves nothing on disk.
UBOOL appGenerateMeshes(const FContentContext& Context)
{
	guard(appGenerateMeshes);
	FFigureSource Source;
	std::string Error;
	if (!appReadFigureSource(appFigureSourcePath(), Source, Error))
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
	FString BuildError;
	USkeletalMesh* Figure = BuildFigure(Source, Pkg, TEXT("Figure"), BuildError);
	if (!Figure)
	{
		Context.Report->Logf(TEXT("Figure: %s"), *BuildError);
		return 0;
	}
	appBuildCollapseOrder(Figure);
	appBuildSkeletalLevels(Figure);
	// The sound notifies play the sound fixture's tones.
	UObject::LoadPackage(nullptr, *Context.Path(TEXT("Sounds/SoundFixture.qax")), LF_Quiet | LF_NoWarning);
	// Must follow the loading of the sounds: BuildNotify only finds objects in memory, and one
	// missing sound fails the whole set.
	UMeshAnimation* Anims = BuildAnims(Source, Pkg, TEXT("FigureAnims"), Error);
	if (!Anims)
	{
		Context.Report->Logf(TEXT("Figure: %s"), appFromAnsi(Error.c_str()));
		return 0;
	}
	Figure->DefaultAnimation = Anims;
	Figure->AuthKey = Figure->CreateAuthenticationKey(0);
	// Bounds from the raw points, as the mesh's bounds builder makes them.
	Figure->BoundingBox = FBox(Figure->RawPoints.GetData(), Figure->RawPoints.Num());
	Figure->BoundingSphere = FSphere(Figure->RawPoints.GetData(), Figure->RawPoints.Num());
	// Level of detail by distance: the radius the engine's scale rule gives
	// at scale 1, a divisor of 1 (a divisor of 0 would draw full detail at
	// any distance and never the impostor).
	Figure->LODRadius = Figure->BoundingSphere.W * 0.0390625f;
	Figure->LODDivisor = 1.f;
	// Set up before the save below, and only for the figure; the kit meshes get no impostor.
	BuildFigureImpostor(Figure, Pkg);
	// The result is not kept because the flag belongs to the package. Nothing else refers to it;
	// it was made RF_Public, the flag the save is given.
	BuildFlag(Pkg);
	// The figure's package is already written when the kit meshes are built, so a failure there
	// returns 0 with Figure.qkx on disk.
	return appSaveGeneratedPackage(Context, Pkg, TEXT("Animations/Figure.qkx"), RF_Public) && GenerateBuggy(Context);
	unguard;
}
