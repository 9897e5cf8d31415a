// The FixtureRoom map (FixtureRoomLayout.h): two rooms joined by a doorway
// with a portal sheet, a sky room, a sky window, a mirror recess, a
// translucent pane and a column holding an anti-portal, with the face
// textures in their own package and the map's game, FixtureGame, in the
// map package: it puts the player's controller (no pawn) at the start the
// URL's portal names, else "Start", under a HUD that draws nothing (unless
// the test HUD's Test3D is set).
#include "BspKit.h"
#include "ContentBuilder.h"
#include "FixtureRoomLayout.h"
#include "FixtureWriting.h"
#include "ScriptKit.h"
#include "ScriptWriting.h"

#include <functional>
#include <initializer_list>

namespace
{
// The first value is the native number that Login's assembled code uses to compare two strings;
// the second is the function flag that marks the HUD's PostRender as an event.
enum : INT
{
	N_EqualEqual_StrStr = 122,
	TEXFUNC_Event = 0x00000800,
};

// The layout's colours carry no alpha, so each texel made from them is fully opaque at 255.
FColor RoomColor(const FFixtureRoomColor& C)
{
	return FColor(C.R, C.G, C.B, 255);
}

UTexture* RoomTexture(UPackage* Pkg, const TCHAR* Name, INT Size)
{
	return appNewGeneratedTexture(Pkg, Name, TEXF_RGBA8, Size, Size, 1);
}

// Texels lie row by row, four bytes each, and the colour is copied in FColor's own memory order.
// In a texture 16 wide, U = 2 and V = 1 give byte (1 * 16 + 2) * 4 = 72. This only fits a
// four-byte format such as the TEXF_RGBA8 of RoomTexture, and nothing here clamps U or V, so
// callers must keep both inside the texture.
void PutTexel(UTexture* T, INT U, INT V, FColor C)
{
	appMemcpy(&T->Mips(0).DataArray((V * T->USize + U) * 4), &C, 4);
}

// The face textures: one flat texture per face that shows a colour, and
// the floor checker.
UPackage* MakeRoomTextures()
{
	// The names made here, region name followed by face name, are the keys by which RoomRegions
	// finds the textures again. Change the pattern in one place and the other must follow, or the
	// faces there end up without a material and the map is refused.
	UPackage* Pkg = UObject::CreatePackage(nullptr, TEXT("FixtureRoomTex"));
	for (const FFixtureRoomRegion& R : GFixtureRoomRegions)
		for (INT f = 0; f < FIXROOM_FaceCount; f++)
		{
			const EFixtureRoomLook L = R.Looks[f];
			// The other looks need no texture of their own: checker faces share the single Checker
			// texture, the pane takes its material from the material fixtures, and open faces show
			// nothing.
			if (L != FIXLOOK_Flat && L != FIXLOOK_Backdrop && L != FIXLOOK_Mirror)
				continue;
			UTexture* T =
			    RoomTexture(Pkg, *FString::Printf(TEXT("%s%s"), R.Name, appFixtureRoomFaceName(f)), FIXROOM_FLAT_SIZE);
			for (INT v = 0; v < FIXROOM_FLAT_SIZE; v++)
				for (INT u = 0; u < FIXROOM_FLAT_SIZE; u++)
					PutTexel(T, u, v, RoomColor(R.Colors[f]));
		}
	UTexture* Checker = RoomTexture(Pkg, TEXT("Checker"), FIXROOM_CHECKER_SIZE);
	// The parity of cell column plus cell row picks the colour. A texel in column 1, row 0 sums to
	// 1, which is odd, and takes colour B; column 1, row 1 sums to 2 and takes colour A. Integer
	// division gives the cell, so neighbouring cells differ along both axes.
	for (INT v = 0; v < FIXROOM_CHECKER_SIZE; v++)
		for (INT u = 0; u < FIXROOM_CHECKER_SIZE; u++)
			PutTexel(Checker, u, v,
			         RoomColor(((u / FIXROOM_CHECKER_CELL + v / FIXROOM_CHECKER_CELL) & 1) ? FIXROOM_CHECKER_B
			                                                                                : FIXROOM_CHECKER_A));
	return Pkg;
}

// The flat skins of the placed static meshes, "<Mesh>Slot<n>", once a
// mesh.
void AddMeshTextures(UPackage* Pkg)
{
	for (const FFixtureRoomMesh& M : GFixtureRoomMeshes)
		for (INT n = 0; n < M.NumSlots; n++)
		{
			const FString Name = FString::Printf(TEXT("%sSlot%i"), M.Mesh, n);
			// A mesh may be listed several times under different tags, while its skins are named
			// after the mesh. The first entry therefore decides the colours, and later placements
			// of the same mesh share them.
			if (FindObject<UTexture>(Pkg, *Name))
				continue;
			UTexture* T = RoomTexture(Pkg, *Name, FIXROOM_FLAT_SIZE);
			for (INT v = 0; v < FIXROOM_FLAT_SIZE; v++)
				for (INT u = 0; u < FIXROOM_FLAT_SIZE; u++)
					PutTexel(T, u, v, RoomColor(M.Slots[n]));
		}
	UTexture* T = RoomTexture(Pkg, TEXT("MembraneSkin"), FIXROOM_FLAT_SIZE);
	for (INT v = 0; v < FIXROOM_FLAT_SIZE; v++)
		for (INT u = 0; u < FIXROOM_FLAT_SIZE; u++)
			PutTexel(T, u, v, RoomColor(FIXROOM_MEMBRANE_COLOR));
	// The figure's skins.
	for (INT n = 0; n < 2; n++)
	{
		// PlaceFigure looks up these two names, FigureSlot0 and FigureSlot1, with the same count
		// of two, so both loops have to change together.
		UTexture* Skin = RoomTexture(Pkg, *FString::Printf(TEXT("FigureSlot%i"), n), FIXROOM_FLAT_SIZE);
		for (INT v = 0; v < FIXROOM_FLAT_SIZE; v++)
			for (INT u = 0; u < FIXROOM_FLAT_SIZE; u++)
				PutTexel(Skin, u, v, RoomColor(GFixtureRoomFigureSkins[n]));
	}
}

// The regions of the map with their looks.
TArray<FBspKitRegion> RoomRegions(UPackage* Textures, UMaterial* Pane, FString& Error)
{
	// MakeRoomTextures must have run before, since the materials are found by name in its package.
	// A missing material does not end the loop: the full list still comes back and Error holds the
	// last face that failed, so the caller has to look at Error before building from the result.
	TArray<FBspKitRegion> Out;
	for (const FFixtureRoomRegion& R : GFixtureRoomRegions)
	{
		FBspKitRegion K;
		K.Planes = appFixtureBoxPlanes(R.Box.X0, R.Box.X1, R.Box.Y0, R.Box.Y1, R.Box.Z0, R.Box.Z1);
		K.bSolid = R.bSolid;
		K.Zone = R.Zone;
		for (INT f = 0; f < FIXROOM_FaceCount; f++)
		{
			FBspKitLook Look;
			switch (R.Looks[f])
			{
			case FIXLOOK_Checker:
				// The texture axes run along world X and Y from the world origin, so the pattern
				// continues unbroken across regions. They suit horizontal faces only; on a wall
				// one of the two axes would stand still and the checker would smear into stripes.
				Look.Material = FindObject<UTexture>(Textures, TEXT("Checker"));
				Look.TextureU = FVector(1, 0, 0);
				Look.TextureV = FVector(0, 1, 0);
				Look.TextureBase = FVector(0, 0, 0);
				break;
			case FIXLOOK_Pane:
				Look.Material = Pane;
				break;
			// An open face keeps the default look without a material, which is why the check after
			// the switch leaves it out.
			case FIXLOOK_Open:
				break;
			default:
				Look.Material = FindObject<UTexture>(
				    Textures, *FString::Printf(TEXT("%s%s"), R.Name, appFixtureRoomFaceName(f)));
				if (R.Looks[f] == FIXLOOK_Backdrop)
					Look.PolyFlags = FIXROOM_FLAGS_BACKDROP;
				else if (R.Looks[f] == FIXLOOK_Mirror)
					Look.PolyFlags = FIXROOM_FLAGS_MIRROR;
				break;
			}
			if (R.Looks[f] != FIXLOOK_Open && !Look.Material)
				Error = FString::Printf(TEXT("%s: no material for face %i"), R.Name, f);
			// A look is added for every face, open ones included, so that index f in Looks remains
			// face f of the region.
			K.Looks.AddItem(Look);
		}
		Out.AddItem(K);
	}
	return Out;
}

// A convex volume of a box, in local space: its six faces (outward planes,
// vertices counter-clockwise seen from outside) and its twelve edges, each
// (first face, second face, the edge's start in the first face, its end in
// the second face), running along the first face's winding.
UConvexVolume* BoxVolume(UObject* Outer, const TCHAR* Name, const FFixtureRoomBox& B)
{
	// The volume is built in two passes. The first turns each plane into a four-cornered face; the
	// second finds the edges by comparing the corners of face pairs, so it needs all faces in
	// place and wound the same way.
	UConvexVolume* V = ConstructObject<UConvexVolume>(UConvexVolume::StaticClass(), Outer, FName(Name), RF_Public);
	const TArray<FPlane> Planes = appFixtureBoxPlanes(B.X0, B.X1, B.Y0, B.Y1, B.Z0, B.Z1);
	const FVector Min(B.X0, B.Y0, B.Z0), Max(B.X1, B.Y1, B.Z1);
	for (INT p = 0; p < Planes.Num(); p++)
	{
		const FVector N = Planes(p);
		// Two axes across the face, U x W = N, so that the corners wind
		// counter-clockwise seen from outside.
		const INT Axis = N.X != 0.f ? 0 : N.Y != 0.f ? 1 : 2;
		// U and W are the next two axes after the normal's, in cyclic order. For the +X face, U is
		// +Y and W is +Z, and Y x Z = +X. For the -X face that product would point inward, so U is
		// negated below: -Y x Z = -X. Without the flip, three of the six faces would wind the
		// wrong way round.
		FVector U(0, 0, 0), W(0, 0, 0);
		(&U.X)[(Axis + 1) % 3] = 1.f;
		(&W.X)[(Axis + 2) % 3] = 1.f;
		if ((&N.X)[Axis] < 0.f)
			U = -U;
		FConvexVolumeFace F;
		F.Plane = Planes(p);
		const FVector Centre = (Min + Max) * 0.5f;
		const FVector Half = (Max - Min) * 0.5f;
		// Only the normal's own component survives in the inner vector, so its length is the half
		// extent along that axis, and N supplies the sign. For a box from X = 0 to 64 the centre
		// and half extent are both 32, and the -X face lands at 32 - 32 = 0.
		const FVector OnFace = Centre + N * FVector(Half.X * N.X, Half.Y * N.Y, Half.Z * N.Z).Size();
		// The absolute value is needed because U may have been negated; a negative half width
		// would undo the flip and reverse the winding again.
		const FLOAT HU = appFabs(U | Half), HW = appFabs(W | Half);
		F.Vertices.AddItem(OnFace - U * HU - W * HW);
		F.Vertices.AddItem(OnFace + U * HU - W * HW);
		F.Vertices.AddItem(OnFace + U * HU + W * HW);
		F.Vertices.AddItem(OnFace - U * HU + W * HW);
		V->Faces.AddItem(F);
	}
	// Corners of different faces are reached by different sums and may differ in their last bits,
	// so they are compared with a tolerance. A squared distance of 1e-4 means 0.01 units, so the
	// box's sides must be clearly longer than that for its corners to stay distinct.
	auto Same = [](const FVector& A, const FVector& B) { return (A - B).SizeSquared() < 1e-4f; };
	for (INT f = 0; f < V->Faces.Num(); f++)
		for (INT i = 0; i < 4; i++)
		{
			const FVector P = V->Faces(f).Vertices(i), Q = V->Faces(f).Vertices((i + 1) % 4);
			// Starting at f + 1 records each edge once. Six faces with four sides each give 24
			// sides, every edge is shared by two faces, and 12 edges remain.
			for (INT g = f + 1; g < V->Faces.Num(); g++)
			{
				INT HasP = INDEX_NONE, HasQ = INDEX_NONE;
				for (INT k = 0; k < 4; k++)
				{
					if (Same(V->Faces(g).Vertices(k), P))
						HasP = k;
					if (Same(V->Faces(g).Vertices(k), Q))
						HasQ = k;
				}
				// Both ends must be found in g, because faces that share an edge share exactly two
				// corners. HasP only proves the match. HasQ is stored: g is wound the other way
				// along this edge, so Q is also where g's own winding enters it.
				if (HasP != INDEX_NONE && HasQ != INDEX_NONE)
				{
					FConvexVolumeEdge E;
					E.Values[0] = f;
					E.Values[1] = g;
					E.Values[2] = i;
					E.Values[3] = HasQ;
					V->Edges.AddItem(E);
				}
			}
		}
	V->VolumeBox = FBox(Min, Max);
	V->BoundingBox = V->VolumeBox;
	// Two opposite corners are enough for the sphere, since all eight corners of a box lie equally
	// far from its middle.
	const FVector Corners[2] = {Min, Max};
	V->BoundingSphere = FSphere(Corners, 2);
	return V;
}

// The portal's sheet brush: a static, hidden brush at the origin whose
// model's polygon 0 is the sheet.
FBspKitSheet PortalSheet(ULevel* Level, FString& Error)
{
	FBspKitSheet S;
	const FFixtureRoomBox& B = FIXROOM_PORTAL;
	// P is a reference into the sheet being returned, so everything written through it, the brush
	// set at the end included, reaches the caller.
	FPoly& P = S.Poly;
	P.NumVertices = 4;
	// The sheet is flat in the plane X = X0; the box's X1 is not read. Its first edge runs along
	// +Y and the second along +Z, so the winding agrees with the +X normal set below. Reordering
	// the corners would mean turning the normal as well.
	P.Vertices[0] = FVector(B.X0, B.Y0, B.Z0);
	P.Vertices[1] = FVector(B.X0, B.Y1, B.Z0);
	P.Vertices[2] = FVector(B.X0, B.Y1, B.Z1);
	P.Vertices[3] = FVector(B.X0, B.Y0, B.Z1);
	P.Normal = FVector(1, 0, 0);
	P.Base = P.Vertices[0];
	P.TextureU = FVector(0, 1, 0);
	P.TextureV = FVector(0, 0, 1);
	P.PolyFlags = FIXROOM_FLAGS_PORTAL;
	// The index matches the polygon's place in the brush model, which holds just this one.
	P.BrushPolyIndex = 0;
	UObject* Outer = Level->GetOuter();
	UModel* Model = static_cast<UModel*>(
	    UObject::StaticConstructObject(UModel::StaticClass(), Outer, FName(TEXT("PortalSheet")), RF_Public));
	Model->EmptyModel(1, 0);
	Model->Polys = static_cast<UPolys*>(UObject::StaticConstructObject(
	    UPolys::StaticClass(), Outer, FName(TEXT("PortalSheetPolys")), RF_Public | RF_Undoable));
	Model->Polys->Element.AddItem(P);
	Model->BoundingBox = FBox(P.Vertices, P.NumVertices);
	Model->BoundingSphere = FSphere(P.Vertices, P.NumVertices);
	ABrush* Brush = static_cast<ABrush*>(Level->SpawnActor(ABrush::StaticClass(), NAME_None, FVector(0, 0, 0),
	                                                       FRotator(0, 0, 0), nullptr, 1, 0, nullptr, nullptr, 1));
	// The sheet is returned even when the brush could not be spawned, complete but without an
	// actor. Error is the only sign of that, and the caller checks it before building the model.
	if (!Brush)
	{
		Error = TEXT("no sheet brush");
		return S;
	}
	appFixtureSetBrush(Brush, Model);
	Brush->bStatic = 1;
	Brush->bHidden = 1;
	Brush->Tag = FName(TEXT("PortalSheet"));
	P.Actor = Brush;
	return S;
}

/*-----------------------------------------------------------------------------
    FixtureGame.
-----------------------------------------------------------------------------*/

using FRoomPiece = std::function<void(FScriptAssembler&)>;

// Log(Piece0 $ Piece1 $ ..., 'ScriptLog').
void RoomLog(FScriptAssembler& A, std::initializer_list<FRoomPiece> Pieces)
{
	// Script code is written operator first, so all the concatenations are opened before any
	// operand. Three pieces give Log, $, $, P0, P1, end, P2, end, the name, end, which reads as
	// Log((P0 $ P1) $ P2, 'ScriptLog'). The first piece closes nothing, because it only fills the
	// left side of the innermost $. At least one piece is needed, and each must yield a string.
	A.Native(N_Log);
	for (size_t i = 1; i < Pieces.size(); i++)
		A.Native(N_Concat_StrStr);
	UBOOL bFirst = 1;
	for (const FRoomPiece& P : Pieces)
	{
		P(A);
		if (!bFirst)
			A.EndParms();
		bFirst = 0;
	}
	A.NameConst(FName(TEXT("ScriptLog"))).EndParms();
}

// The test HUD, whose PostRender draws nothing unless its Test3D is set:
// then the test HUD's 3-D drawing.
UClass* MakeFixtureHUD(const TCHAR* Pkg, FString& Error)
{
	UClass* Canvas = FindObject<UClass>(ANY_PACKAGE, TEXT("Canvas"));
	// The class is looked up among the objects already in memory and not loaded here, so the
	// package that holds it has to be loaded before this is called.
	UClass* TestHUD = FindObject<UClass>(ANY_PACKAGE, TEXT("TestHUD"));
	UFunction* Super = TestHUD ? FindField<UFunction>(TestHUD, TEXT("PostRender")) : nullptr;
	UProperty* Test3D = TestHUD ? FindField<UProperty>(TestHUD, TEXT("Test3D")) : nullptr;
	if (!Super || !Test3D)
	{
		Error = TEXT("FixtureHUD: no TestHUD with PostRender and Test3D");
		return nullptr;
	}
	FScriptClassBuilder B(Pkg, TEXT("FixtureHUD"), TestHUD);
	UFunction* F = B.AddFunction(TEXT("PostRender"), TEXFUNC_Event);
	UProperty* C = B.AddParm(F, TEXT("Canvas"), FSkType::Object(Canvas ? Canvas : UObject::StaticClass()));
	FScriptAssembler A;
	// if (Test3D) Super.PostRender(Canvas);
	const FSkLabel Done = A.NewLabel();
	A.JumpIfNot(Done).BoolVar(EX_InstanceVariable, Test3D);
	A.FinalFunction(Super).LocalVar(C).EndParms();
	A.Bind(Done);
	A.Token(EX_Return).Nothing().Token(EX_EndOfScript);
	B.SetCode(F, A);
	return appFinishScriptClass(B, Error) ? B.GetClass() : nullptr;
}

UClass* MakeFixturePlayer(const TCHAR* Pkg, UMaterial* Overlay, FString& Error)
{
	FScriptClassBuilder B(Pkg, TEXT("FixturePlayerController"), APlayerController::StaticClass());
	if (!appAddSpawnHUD(B, Error, TEXT("FixtureHUD")))
		return nullptr;
	// Without an overlay material (a map written before the room's
	// textures) the player has no camera-effect commands.
	if (Overlay && !appAddCameraEffectCommands(B, Overlay))
	{
		Error = B.GetError();
		return nullptr;
	}
	return appFinishScriptClass(B, Error) ? B.GetClass() : nullptr;
}

// FixtureGame's Login: the start whose tag the portal names (else "Start",
// else the first point) along the level's navigation list; the player
// controller spawned there with its rotation; the line "FixtureGame view <tag> at X,Y,Z yaw Y".
UBOOL AddFixtureLogin(FScriptClassBuilder& B, UClass* PCClass)
{
	guard(AddFixtureLogin);
	UStruct* Vector = FindObject<UStruct>(UObject::StaticClass(), TEXT("Vector"));
	UStruct* Rotator = FindObject<UStruct>(UObject::StaticClass(), TEXT("Rotator"));
	UProperty* LevelProp = FindField<UProperty>(AActor::StaticClass(), TEXT("Level"));
	UProperty* TagProp = FindField<UProperty>(AActor::StaticClass(), TEXT("Tag"));
	UProperty* LocationProp = FindField<UProperty>(AActor::StaticClass(), TEXT("Location"));
	UProperty* RotationProp = FindField<UProperty>(AActor::StaticClass(), TEXT("Rotation"));
	UProperty* ListProp = FindField<UProperty>(ALevelInfo::StaticClass(), TEXT("NavigationPointList"));
	UProperty* NextProp = FindField<UProperty>(ANavigationPoint::StaticClass(), TEXT("NextNavigationPoint"));
	UProperty* Axis[3] = {Vector ? FindField<UProperty>(Vector, TEXT("X")) : nullptr,
	                      Vector ? FindField<UProperty>(Vector, TEXT("Y")) : nullptr,
	                      Vector ? FindField<UProperty>(Vector, TEXT("Z")) : nullptr};
	UProperty* YawProp = Rotator ? FindField<UProperty>(Rotator, TEXT("Yaw")) : nullptr;
	// Everything is resolved before a single token is written, because the assembled code refers
	// to these fields directly and could not be built around a missing one.
	if (!LevelProp || !TagProp || !LocationProp || !RotationProp || !ListProp || !NextProp || !Axis[0] || !Axis[1] ||
	    !Axis[2] || !YawProp)
	{
		B.SetError(TEXT("Login: the fields it reads are missing"));
		return 0;
	}
	// A context expression states the byte size of the value it yields. For object references that
	// is the pointer width of the running build, so it is taken from sizeof instead of being
	// written as a number; names, vectors and rotators are sized the same way below.
	const BYTE PtrSize = BYTE(sizeof(void*));
	UFunction* F = B.AddFunction(TEXT("Login"));
	// Options belongs to the signature only; the code below does not read it. Error is an out
	// parameter and is written just when no start exists at all.
	UProperty* Portal = B.AddParm(F, TEXT("Portal"), FSkType::String());
	B.AddParm(F, TEXT("Options"), FSkType::String());
	UProperty* Err = B.AddParm(F, TEXT("Error"), FSkType::String(), SK_CPF_OutParm);
	B.AddReturn(F, FSkType::Object(APlayerController::StaticClass()));
	UProperty* N = B.AddLocal(F, TEXT("N"), FSkType::Object(ANavigationPoint::StaticClass()));
	UProperty* Want = B.AddLocal(F, TEXT("Want"), FSkType::String());
	UProperty* NewPlayer = B.AddLocal(F, TEXT("NewPlayer"), FSkType::Object(APlayerController::StaticClass()));
	// Reads a property of the navigation point held in N. The code reaches it only after N has
	// been found not to be None.
	auto Member = [&](FScriptAssembler& X, UProperty* Prop, BYTE Size)
	{ X.Token(EX_Context).LocalVar(N).ContextMember(Size).InstanceVar(Prop).EndSkip(); };
	auto Location = [&](FScriptAssembler& X) { Member(X, LocationProp, BYTE(sizeof(FVector))); };
	auto Rotation = [&](FScriptAssembler& X) { Member(X, RotationProp, BYTE(sizeof(FRotator))); };
	auto AxisText = [&](INT a)
	{
		// The axis index is captured by value because the returned piece runs after AxisText has
		// ended. What it takes by reference, Axis and Location, belongs to the enclosing function
		// and is still alive when RoomLog runs the pieces.
		return [&, a](FScriptAssembler& X)
		{
			// The casts stand outermost first: the component is turned into an int and then into
			// text, so the log shows whole units without a fraction.
			X.Token(EX_PrimitiveCast).Byte(CST_IntToString).Token(EX_PrimitiveCast).Byte(CST_FloatToInt);
			X.Token(EX_StructMember).Object(Axis[a]);
			Location(X);
		};
	};
	auto Text = [](const TCHAR* T) { return [T](FScriptAssembler& X) { X.StringConst(T); }; };

	FScriptAssembler A;
	const FSkLabel Search = A.NewLabel(), Loop = A.NewLabel(), Check = A.NewLabel(), Next = A.NewLabel();
	const FSkLabel NotFound = A.NewLabel(), Retry = A.NewLabel(), Found = A.NewLabel(), Named = A.NewLabel();
	// Want = Portal; if (Want == "") Want = "Start";
	A.Token(EX_Let).LocalVar(Want).LocalVar(Portal);
	// JumpIfNot leaves when the condition is false, so a portal that is not empty skips the
	// default and stays in Want.
	A.JumpIfNot(Named).Native(N_EqualEqual_StrStr).LocalVar(Want).StringConst(TEXT("")).EndParms();
	A.Token(EX_Let).LocalVar(Want).StringConst(TEXT("Start"));
	A.Bind(Named);
	// N = Level.NavigationPointList;
	A.Bind(Search);
	// Each search begins again at the head of the list. The code comes here once for the wanted
	// tag and at most once more for "Start".
	A.Token(EX_Let).LocalVar(N).Token(EX_Context).InstanceVar(LevelProp).ContextMember(PtrSize);
	A.InstanceVar(ListProp).EndSkip();
	// while (N != None) { if (string(N.Tag) == Want) break; N = N.NextNavigationPoint; }
	A.Bind(Loop);
	// The test is for N being None: a real point jumps on to Check, while the end of the list
	// falls through to NotFound.
	A.JumpIfNot(Check).Native(N_EqualEqual_ObjectObject).LocalVar(N).NoObject().EndParms();
	A.Jump(NotFound);
	A.Bind(Check);
	// The point's tag is turned into a string for the comparison, so the portal's text is used as
	// it came and no name has to be made from it.
	A.JumpIfNot(Next).Native(N_EqualEqual_StrStr).Token(EX_PrimitiveCast).Byte(CST_NameToString);
	Member(A, TagProp, BYTE(sizeof(FName)));
	A.LocalVar(Want).EndParms();
	A.Jump(Found);
	A.Bind(Next);
	A.Token(EX_Let).LocalVar(N);
	Member(A, NextProp, PtrSize);
	A.Jump(Loop);
	// No such start: try "Start"; without one the list's first point, or
	// fail on an empty list.
	A.Bind(NotFound);
	// This test ends the retries. With a portal "Roof" that no start carries, the first pass
	// fails, Want becomes "Start" and the list is searched again; if that fails too, Want already
	// equals "Start", so the first point is taken. Without the test, a map lacking a "Start" would
	// loop forever.
	A.JumpIfNot(Retry).Native(N_EqualEqual_StrStr).LocalVar(Want).StringConst(TEXT("Start")).EndParms();
	A.Token(EX_Let).LocalVar(N).Token(EX_Context).InstanceVar(LevelProp).ContextMember(PtrSize);
	A.InstanceVar(ListProp).EndSkip();
	// Any first point is good enough here, whatever its tag. None means the list is empty; then
	// the error text is set and Login returns no player.
	A.JumpIfNot(Found).Native(N_EqualEqual_ObjectObject).LocalVar(N).NoObject().EndParms();
	A.Token(EX_Let).LocalVar(Err).StringConst(TEXT("FixtureGame has no start"));
	A.Token(EX_Return).NoObject();
	A.Bind(Retry);
	A.Token(EX_Let).LocalVar(Want).StringConst(TEXT("Start"));
	A.Jump(Search);
	// NewPlayer = Spawn(class'FixturePlayerController',,, N.Location, N.Rotation);
	A.Bind(Found);
	// The two empty arguments hold the places between the class and the location, so that the
	// start's location and rotation land in the right parameters.
	A.Token(EX_Let).LocalVar(NewPlayer).Native(N_Spawn).ObjectConst(PCClass).Nothing().Nothing();
	Location(A);
	Rotation(A);
	A.EndParms();
	// The logged place and yaw are read from the start in N, not from the player spawned there.
	RoomLog(A, {Text(TEXT("FixtureGame view ")),
	            [&](FScriptAssembler& X)
	            {
		            X.Token(EX_PrimitiveCast).Byte(CST_NameToString);
		            Member(X, TagProp, BYTE(sizeof(FName)));
	            },
	            Text(TEXT(" at ")), AxisText(0), Text(TEXT(",")), AxisText(1), Text(TEXT(",")), AxisText(2),
	            Text(TEXT(" yaw ")),
	            [&](FScriptAssembler& X)
	            {
		            X.Token(EX_PrimitiveCast).Byte(CST_IntToString).Token(EX_StructMember).Object(YawProp);
		            Rotation(X);
	            }});
	A.Token(EX_Return).LocalVar(NewPlayer).Token(EX_EndOfScript);
	B.SetCode(F, A);
	return !B.HasError();
	unguard;
}

UBOOL MakeFixtureGameClasses(const TCHAR* Pkg, UMaterial* Overlay, FString& Error)
{
	guard(MakeFixtureGameClasses);
	UClass* TestGame = FindObject<UClass>(ANY_PACKAGE, TEXT("TestGame"));
	if (!TestGame)
	{
		Error = TEXT("no TestGame class");
		return 0;
	}
	// The order follows the references between the classes: the player is told to spawn its HUD
	// under the name "FixtureHUD", and Login holds the player's class as a constant, so the game
	// comes last.
	if (!MakeFixtureHUD(Pkg, Error))
		return 0;
	UClass* PCClass = MakeFixturePlayer(Pkg, Overlay, Error);
	if (!PCClass)
		return 0;
	FScriptClassBuilder B(Pkg, TEXT("FixtureGame"), TestGame);
	return AddFixtureLogin(B, PCClass) && appFinishScriptClass(B, Error);
	unguard;
}

// The scales are set to one after spawning, so a caller that wants another scale must set it on
// the returned actor. Callers cast the result to the class they passed in, so the two have to
// agree.
AActor* PlaceAt(ULevel* Level, UClass* Class, const FFixtureRoomPlace& P, FString& Error)
{
	AActor* A = Level->SpawnActor(Class, NAME_None, FVector(P.X, P.Y, P.Z), FRotator(0, P.Yaw, 0), nullptr, 1, 0,
	                              nullptr, nullptr, 1);
	if (!A)
	{
		Error = FString::Printf(TEXT("could not place %s"), P.Tag);
		return nullptr;
	}
	A->Tag = FName(P.Tag);
	A->DrawScale = 1.f;
	A->DrawScale3D = FVector(1, 1, 1);
	return A;
}

// The static meshes on room A's floor, from the generated mesh package,
// skinned with their flat textures.
UBOOL PlaceStaticMeshes(const FContentContext& Context, ULevel* Level, UPackage* Textures, FString& Error)
{
	UObject* Meshes = appLoadFixtureMeshes(Context);
	for (const FFixtureRoomMesh& M : GFixtureRoomMeshes)
	{
		UStaticMesh* Mesh = Meshes ? FindObject<UStaticMesh>(Meshes, M.Mesh) : nullptr;
		if (!Mesh)
		{
			Error = FString::Printf(TEXT("no static mesh FixtureMeshes.%s"), M.Mesh);
			return 0;
		}
		AActor* A = PlaceAt(Level, AStaticMeshActor::StaticClass(), FFixtureRoomPlace{M.Tag, M.X, M.Y, M.Z, 0}, Error);
		if (!A)
			return 0;
		A->DrawType = DT_StaticMesh;
		A->StaticMesh = Mesh;
		A->bStatic = M.bStatic;
		A->bHidden = 0;
		A->bUnlit = 1;
		// Skins are matched to the mesh's slots by index, so the list is emptied first and then
		// filled in slot order.
		A->Skins.Empty();
		for (INT n = 0; n < M.NumSlots; n++)
		{
			UTexture* Skin = FindObject<UTexture>(Textures, *FString::Printf(TEXT("%sSlot%i"), M.Mesh, n));
			if (!Skin)
			{
				Error = FString::Printf(TEXT("no skin for %s"), M.Tag);
				return 0;
			}
			A->Skins.AddItem(Skin);
		}
	}
	// The spring mesh over the membrane.
	UStaticMesh* Membrane = Meshes ? FindObject<UStaticMesh>(Meshes, TEXT("Membrane")) : nullptr;
	UTexture* Skin = FindObject<UTexture>(Textures, TEXT("MembraneSkin"));
	AxProcMesh* Spring =
	    Membrane && Skin ? static_cast<AxProcMesh*>(PlaceAt(Level, AxProcMesh::StaticClass(), FIXROOM_MEMBRANE, Error))
	                     : nullptr;
	// PlaceAt may already have given the reason; the general text is used only when Error is still
	// empty, that is, when the mesh or its skin was not found.
	if (!Spring)
	{
		if (!Error.Len())
			Error = TEXT("no membrane or its skin");
		return 0;
	}
	Spring->StaticMesh = Membrane;
	Spring->DrawType = 1;
	Spring->Texture = Skin;
	Spring->bHidden = 0;
	Spring->KickFraction = 0.f;
	Spring->AmbientGlow = FIXROOM_MEMBRANE_GLOW;
	// The hanging meshes, the screen painted by the map's painter.
	UObject* Materials =
	    UObject::LoadPackage(nullptr, *Context.Path(TEXT("Textures/Materials.qtx")), LF_Quiet | LF_NoWarning);
	UClass* Painter = appMakeScreenPainter(
	    TEXT("FixtureRoom"), Materials ? FindObject<UMaterial>(Materials, TEXT("Red")) : nullptr,
	    Materials ? FindObject<UMaterial>(Materials, TEXT("Blue")) : nullptr, Error);
	UClass* Plinger = Painter ? appMakeMembranePlinger(TEXT("FixtureRoom"), Error) : nullptr;
	return Plinger && appPlaceFixtureRoomHangings(Level, Meshes, Textures, Painter, Error) &&
	       appPlaceMembranePlinger(Level, Plinger, Error);
}

// The steady dynamic light over room A's floor.
UBOOL PlaceDynamicLight(ULevel* Level, FString& Error)
{
	const FFixtureRoomDynamicLight& D = FIXROOM_DYNAMIC_LIGHT;
	ALight* Light =
	    static_cast<ALight*>(PlaceAt(Level, ALight::StaticClass(), FFixtureRoomPlace{D.Tag, D.X, D.Y, D.Z, 0}, Error));
	if (!Light)
		return 0;
	// Unlike the room's main light this one is not static. It is already in the level when the
	// lighting build runs, which gathers static lights for each leaf.
	Light->bStatic = 0;
	Light->bNoDelete = 1;
	Light->bHidden = 1;
	Light->bDynamicLight = 1;
	Light->LightType = 1;
	Light->LightEffect = 0;
	Light->LightHue = 0;
	Light->LightSaturation = 255;
	Light->LightBrightness = D.Brightness;
	Light->LightRadius = D.LightRadius;
	return 1;
}

// The generated figure as a mesh actor on room A's floor.
UBOOL PlaceFigure(const FContentContext& Context, ULevel* Level, UPackage* Textures, FString& Error)
{
	// The figure's notifies import from the animation game and the sound
	// fixture.
	for (const TCHAR* Import : {TEXT("System/AnimGame.q"), TEXT("Sounds/SoundFixture.qax")})
		UObject::LoadPackage(nullptr, *Context.Path(Import), LF_Quiet | LF_NoWarning);
	UObject* Figures =
	    UObject::LoadPackage(nullptr, *Context.Path(TEXT("Animations/Figure.qkx")), LF_Quiet | LF_NoWarning);
	// Only the mesh is checked. The results of the import loads above are dropped, so a missing
	// import is not reported by this function.
	USkeletalMesh* Mesh = Figures ? FindObject<USkeletalMesh>(Figures, TEXT("Figure")) : nullptr;
	if (!Mesh)
	{
		Error = TEXT("no Animations/Figure.qkx");
		return 0;
	}
	AActor* A = PlaceAt(Level, AKeypoint::StaticClass(), FIXROOM_FIGURE, Error);
	if (!A)
		return 0;
	A->bHidden = 0;
	A->DrawType = DT_Mesh;
	A->Mesh = Mesh;
	// Its flat skins, unlit.
	A->bUnlit = 1;
	A->Skins.Empty();
	for (INT n = 0; n < 2; n++)
	{
		UTexture* Skin = FindObject<UTexture>(Textures, *FString::Printf(TEXT("FigureSlot%i"), n));
		if (!Skin)
		{
			Error = TEXT("no skin for the figure");
			return 0;
		}
		A->Skins.AddItem(Skin);
	}
	return 1;
}

// The hidden collision probes of the physics game: the pawn falling onto
// the first crate and the tracer aimed at the pillar.
UBOOL PlacePhysicsProbes(const FContentContext& Context, ULevel* Level, FString& Error)
{
	UObject* Game = UObject::LoadPackage(nullptr, *Context.Path(TEXT("System/PhysicsGame.q")), LF_Quiet | LF_NoWarning);
	UClass* PawnClass = Game ? FindObject<UClass>(Game, TEXT("PhysicsPawn")) : nullptr;
	UClass* TracerClass = Game ? FindObject<UClass>(Game, TEXT("PhysicsTracer")) : nullptr;
	if (!PawnClass || !TracerClass)
	{
		Error = TEXT("no PhysicsGame.PhysicsPawn or PhysicsGame.PhysicsTracer");
		return 0;
	}
	const FFixtureRoomPlace& P = FIXROOM_PHYSICS_PAWN;
	// The pawn does not go through PlaceAt, so its tag is set by hand below. The tracer is tried
	// only once the pawn stands, which lets the single test of Tracer cover both.
	APawn* Pawn = appPlaceFallingPawn(Level, PawnClass, FVector(P.X, P.Y, P.Z), AAIController::StaticClass(),
	                                  FIXROOM_PHYSICS_PAWN_RADIUS, FIXROOM_PHYSICS_PAWN_HEIGHT, Error);
	AActor* Tracer = Pawn ? PlaceAt(Level, TracerClass, FIXROOM_PHYSICS_TRACER, Error) : nullptr;
	if (!Tracer)
		return 0;
	Pawn->Tag = FName(P.Tag);
	Pawn->bHidden = 1;
	Pawn->TimerInterval = FIXROOM_PHYSICS_PAWN_TIMER;
	Pawn->bTimerRepeats = 1;
	Tracer->bHidden = 1;
	Tracer->TimerInterval = FIXROOM_PHYSICS_TRACER_TIMER;
	return 1;
}

// The level's own info is passed here too, as it is a zone info itself.
void SetAmbient(AZoneInfo* Zone, const FFixtureRoomAmbient& A)
{
	Zone->AmbientHue = A.Hue;
	Zone->AmbientSaturation = A.Saturation;
	Zone->AmbientBrightness = A.Brightness;
	Zone->bHasDistanceFog = 0;
}
} // namespace

// Sets the light's look only; whether it is static or hidden, and where it stands, remains with
// the caller.
void appSetFixtureRoomLight(AActor* Light)
{
	Light->LightType = 1;
	Light->LightEffect = 0;
	Light->LightHue = FIXROOM_LIGHT_LOOK.Hue;
	Light->LightSaturation = FIXROOM_LIGHT_LOOK.Saturation;
	Light->LightBrightness = FIXROOM_LIGHT_LOOK.Brightness;
	Light->LightRadius = FIXROOM_LIGHT_LOOK.Radius;
}

// Level->Model must already be set and the static lights placed. The light map scale and the
// leaves' lights are inputs of Illuminate, so both steps come before it. A build that leaves
// either light maps or their textures empty counts as a failure.
UBOOL appLightFixtureRoom(ULevel* Level, FString& Error)
{
	guard(appLightFixtureRoom);
	UModel* Model = Level->Model;
	for (FBspSurf& Surf : Model->Surfs)
		Surf.LightMapScale = FIXROOM_LIGHTMAP_SCALE;
	appBspKitFillLeafLights(Level);
	Model->Illuminate(Level->GetLevelInfo(), 0);
	if (!Model->LightMaps.Num() || !Model->LightMapTextures.Num())
	{
		Error = TEXT("the lighting build made no light maps");
		return 0;
	}
	return 1;
	unguard;
}

// Makes the classes available outside this file's unnamed namespace. Overlay may be null, and the
// player then goes without its camera-effect commands.
UBOOL appMakeFixtureGameClasses(const TCHAR* Pkg, UMaterial* Overlay, FString& Error)
{
	return MakeFixtureGameClasses(Pkg, Overlay, Error);
}

UBOOL appGenerateFixtureRoom(const FContentContext& Context)
{
	guard(appGenerateFixtureRoom);
	FString Error;
	// The pane's material from the material fixtures, and the test game.
	UMaterial* Pane = nullptr;
	if (UObject* Materials = UObject::LoadPackage(nullptr, *Context.Path(TEXT("Textures/Materials.qtx")),
	                                              LF_Quiet | LF_NoWarning))
	{
		// The constant names the material as package and object, while the lookup inside the
		// package wants the object alone: "A.B" has its dot at 1, and Mid(2) leaves "B". A name
		// without a dot gives -1 + 1 = 0 and is used whole.
		const FString Name(FIXROOM_PANE_MATERIAL);
		Pane = FindObject<UMaterial>(Materials, *Name.Mid(Name.InStr(TEXT(".")) + 1));
	}
	if (!FindObject<UClass>(ANY_PACKAGE, TEXT("TestGame")))
		UObject::LoadPackage(nullptr, *Context.Path(TEXT("System/TestGame.q")), LF_Quiet | LF_NoWarning);
	if (!Pane)
	{
		Context.Report->Logf(TEXT("FixtureRoom: no %s"), FIXROOM_PANE_MATERIAL);
		return 0;
	}
	UPackage* Textures = MakeRoomTextures();
	AddMeshTextures(Textures);
	appAddFixtureRoomHangingTextures(Textures);
	if (!Context.MakeFolder(TEXT("Textures")) || !Context.MakeFolder(TEXT("Maps")) ||
	    !appSaveGeneratedPackage(Context, Textures, TEXT("Textures/FixtureRoomTex.qtx"), RF_Public))
		return 0;

	// The returns above may leave directly because the global flag has not been touched yet. From
	// here on failures are carried in bOk, so that control reaches the line that restores the
	// flag; a new early return in between would leave it set for whatever runs next.
	const UBOOL SavedNaming = GTransientNaming;
	GTransientNaming = 1;
	UPackage* Pkg = UObject::CreatePackage(nullptr, TEXT("FixtureRoom"));
	ULevel* Level = appStartMapLevel(Pkg);
	UMaterial* Overlay = appMakeFixtureRoomOverlay(Pkg, Textures);
	UBOOL bOk = Overlay && MakeFixtureGameClasses(TEXT("FixtureRoom"), Overlay, Error);
	TArray<FBspKitSheet> Sheets;
	if (bOk)
		Sheets.AddItem(PortalSheet(Level, Error));
	const TArray<FBspKitRegion> Regions = RoomRegions(Textures, Pane, Error);
	// PortalSheet and RoomRegions report trouble through Error alone, so bOk is not enough here
	// and an empty Error is required as well.
	UModel* Model = bOk && !Error.Len()
	                    ? appBspKitBuildComposite(Pkg, TEXT("FixtureRoomModel"), Regions, Sheets, FIXROOM_ZONE_COUNT, Error)
	                    : nullptr;
	bOk = bOk && Model;
	ALevelInfo* Info = Level->GetLevelInfo();
	if (bOk)
	{
		Level->Model = Model;
		// The game is named by text, so it must match the package name and the class name used
		// when MakeFixtureGameClasses ran.
		Info->DefaultGameType = TEXT("FixtureRoom.FixtureGame");
		SetAmbient(Info, GFixtureRoomAmbients[0]);
		// The zones' infos: plain zones in the rooms, the sky zone's in
		// the sky room; zone 1 names the sky zone.
		ASkyZoneInfo* Sky = static_cast<ASkyZoneInfo*>(PlaceAt(Level, ASkyZoneInfo::StaticClass(), FIXROOM_SKY_INFO, Error));
		const FFixtureRoomPlace ZonePlaces[] = {{TEXT("ZoneA"), 0, 0, 0, 0}, {TEXT("ZoneB"), 1024, 0, 0, 0}};
		AZoneInfo* ZoneA = static_cast<AZoneInfo*>(PlaceAt(Level, AZoneInfo::StaticClass(), ZonePlaces[0], Error));
		AZoneInfo* ZoneB = static_cast<AZoneInfo*>(PlaceAt(Level, AZoneInfo::StaticClass(), ZonePlaces[1], Error));
		bOk = Sky && ZoneA && ZoneB;
		if (bOk)
		{
			// The zone numbers are those given to the regions in the layout, and the ambient table
			// is indexed alike, with entry 0 used for the level's own info. Renumbering a zone
			// there means changing these lines too.
			Model->Zones[1].ZoneActor = ZoneA;
			Model->Zones[2].ZoneActor = ZoneB;
			Model->Zones[3].ZoneActor = Sky;
			SetAmbient(ZoneA, GFixtureRoomAmbients[1]);
			SetAmbient(ZoneB, GFixtureRoomAmbients[2]);
			SetAmbient(Sky, GFixtureRoomAmbients[3]);
			ZoneA->SkyZone = Sky;
		}
	}
	if (bOk)
	{
		// The light, static and hidden.
		ALight* Light = static_cast<ALight*>(PlaceAt(Level, ALight::StaticClass(), FIXROOM_LIGHT, Error));
		// The anti-portal inside the column.
		AActor* AntiPortal = PlaceAt(Level, AAntiPortalActor::StaticClass(), FIXROOM_ANTIPORTAL_AT, Error);
		bOk = Light && AntiPortal;
		if (bOk)
		{
			Light->bStatic = 1;
			Light->bHidden = 1;
			appSetFixtureRoomLight(Light);
			AntiPortal->bStatic = 1;
			AntiPortal->DrawType = 11;
			// The box is in the actor's local space, so the actor's position places it in the
			// column. The map package is its outer, which lets it be saved with the map.
			AntiPortal->AntiPortal = BoxVolume(Pkg, TEXT("AntiPortalVolume"), FIXROOM_ANTIPORTAL_VOLUME);
		}
		// The sprites and the corona lights, with their flat textures.
		UObject* Materials = UObject::LoadPackage(nullptr, *Context.Path(TEXT("Textures/Materials.qtx")),
		                                          LF_Quiet | LF_NoWarning);
		auto FlatTexture = [&](const TCHAR* Name) -> UTexture*
		{
			UTexture* T = Materials ? FindObject<UTexture>(Materials, Name) : nullptr;
			if (!T)
				Error = FString::Printf(TEXT("no texture Materials.%s"), Name);
			return T;
		};
		for (INT i = 0; i < FIXROOM_SPRITE_COUNT && bOk; i++)
		{
			const FFixtureRoomSprite& S = GFixtureRoomSprites[i];
			UTexture* Texture = FlatTexture(S.Texture);
			AActor* A = Texture ? PlaceAt(Level, AKeypoint::StaticClass(), FFixtureRoomPlace{S.Tag, S.X, S.Y, S.Z, 0},
			                              Error)
			                    : nullptr;
			bOk = A != nullptr;
			if (bOk)
			{
				A->DrawType = 1; // a sprite
				A->Style = 1;
				A->Texture = Texture;
				// Set after PlaceAt, which has just put the scale back to one.
				A->DrawScale = S.DrawScale;
				A->bHidden = 0;
			}
		}
		for (INT i = 0; i < FIXROOM_CORONA_COUNT && bOk; i++)
		{
			const FFixtureRoomCorona& C = GFixtureRoomCoronas[i];
			UTexture* Skin = FlatTexture(C.Skin);
			ALight* Corona = Skin ? static_cast<ALight*>(PlaceAt(Level, ALight::StaticClass(),
			                                                     FFixtureRoomPlace{C.Tag, C.X, C.Y, C.Z, 0}, Error))
			                      : nullptr;
			bOk = Corona != nullptr;
			if (bOk)
			{
				Corona->bStatic = 1;
				Corona->bHidden = 0;
				Corona->DrawType = 0;
				Corona->bCorona = 1;
				Corona->CoronaFadeRate = 1.f;
				Corona->LightHue = 0;
				Corona->LightSaturation = 255;
				Corona->LightRadius = C.LightRadius;
				Corona->DrawScale = C.DrawScale;
				Corona->MinCoronaSize = 0.f;
				Corona->MaxCoronaSize = 1000.f;
				Corona->Skins.Empty();
				Corona->Skins.AddItem(Skin);
			}
		}
		if (bOk)
			bOk = PlaceDynamicLight(Level, Error);
		if (bOk)
			bOk = PlaceFigure(Context, Level, Textures, Error);
		// The starts, in the level's navigation list.
		ANavigationPoint* Prev = nullptr;
		// The starts are chained in table order, with the first as the head of the list that Login
		// walks. That order matters: of two starts with the same tag the earlier one is found, and
		// the first in the table is the last resort when no tag fits.
		for (INT s = 0; s < FIXROOM_START_COUNT && bOk; s++)
		{
			ANavigationPoint* Start =
			    static_cast<ANavigationPoint*>(PlaceAt(Level, APlayerStart::StaticClass(), GFixtureRoomStarts[s], Error));
			bOk = Start != nullptr;
			if (!bOk)
				break;
			if (Prev)
				Prev->NextNavigationPoint = Start;
			else
				Info->NavigationPointList = Start;
			Prev = Start;
		}
	}
	// The light maps: each leaf's static lights, then the lighting build
	// with its shadows traced (no lighting viewport here); the static
	// meshes stand on the lit floor afterwards.
	if (bOk)
		bOk = appLightFixtureRoom(Level, Error);
	bOk = bOk && PlaceStaticMeshes(Context, Level, Textures, Error);
	// Once a step fails, the ones chained behind it are skipped, so Error keeps that step's reason
	// and no map is saved.
	bOk = bOk && PlacePhysicsProbes(Context, Level, Error);
	// Public: the game's classes go with the map.
	bOk = bOk && appSaveGeneratedPackage(Context, Pkg, TEXT("Maps/FixtureRoom.krv"), RF_Public, Level);
	GTransientNaming = SavedNaming;
	if (!bOk)
		Context.Report->Logf(TEXT("FixtureRoom: %s"), Error.Len() ? *Error : TEXT("could not build the map"));
	return bOk;
	unguard;
}
