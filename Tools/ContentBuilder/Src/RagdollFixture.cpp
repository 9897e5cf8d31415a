// The ragdoll fixture: the package "RagdollGame" (System/RagdollGame.q)
// with a figure that goes ragdoll on cue, and the map "RagdollFixture"
// (Maps/RagdollFixture.krv, two ragdoll buffers): the kit's zoned room
// (floor at Z -256) with three figures standing in a row across X. Fig1
// falls at 1 s, Fig2 at 1.5 s lifted by its head, Fig3 at 3 s after making
// room (which freezes the oldest, Fig1). Each is pushed over at the head as
// it falls and logs twice a second ("RagdollFigure <Tag> bones Z0 ... Z10
// available <bool> physics <n>", the bones in the figure's order).
#include "BspKit.h"
#include "ContentBuilder.h"
#include "FixtureWriting.h"

namespace
{
// Must agree with the floor height of the kit's room, since the figures are placed from it.
const FLOAT RagdollFxFloor = -256.f;
enum
{
	// Native numbers written straight into the bytecode; each has to match the number its function
	// is registered under.
	RAGDOLLFX_N_Sleep = 256,
	RAGDOLLFX_N_SetTimer = 280,
	RAGDOLLFX_N_GotoState = 113,
	RAGDOLLFX_N_SetPhysics = 3970,
};

// Each miss overwrites Error, so after several lookups it names the last function not found.
UFunction* RagdollFxFunc(UClass* Class, const TCHAR* Name, FString& Error)
{
	UFunction* F = FindField<UFunction>(Class, Name);
	if (!F)
		Error = FString::Printf(TEXT("Actor has no %s"), Name);
	return F;
}

// The mesh is used only for its bone names, which are compiled into Timer as constants. A figure
// with other bones therefore needs the class built again.
UBOOL MakeRagdollFigureClass(USkeletalMesh* Figure, FString& Error)
{
	guard(MakeRagdollFigureClass);
	UClass* Actor = AActor::StaticClass();
	UFunction* GetBoneCoords = RagdollFxFunc(Actor, TEXT("GetBoneCoords"), Error);
	UFunction* Available = RagdollFxFunc(Actor, TEXT("KIsRagdollAvailable"), Error);
	UFunction* MakeRoom = RagdollFxFunc(Actor, TEXT("KMakeRagdollAvailable"), Error);
	UFunction* Impulse = RagdollFxFunc(Actor, TEXT("KAddImpulse"), Error);
	UFunction* Lifter = RagdollFxFunc(Actor, TEXT("KAddBoneLifter"), Error);
	UStruct* Coords = FindObject<UStruct>(UObject::StaticClass(), TEXT("Coords"));
	UStruct* Vector = FindObject<UStruct>(UObject::StaticClass(), TEXT("Vector"));
	UProperty* Origin = Coords ? FindField<UProperty>(Coords, TEXT("Origin")) : nullptr;
	UProperty* Z = Vector ? FindField<UProperty>(Vector, TEXT("Z")) : nullptr;
	UProperty* Tag = PhysFxProp(Actor, TEXT("Tag"));
	UProperty* Physics = PhysFxProp(Actor, TEXT("Physics"));
	if (!GetBoneCoords || !Available || !MakeRoom || !Impulse || !Lifter || !Origin || !Z || !Tag || !Physics)
	{
		// The function lookups report through Error themselves; if it is still empty, something
		// else was missing.
		if (!Error.Len())
			Error = TEXT("no Coords or Vector struct");
		return 0;
	}
	FScriptClassBuilder B(TEXT("RagdollGame"), TEXT("RagdollFigure"), Actor);
	B.SetDefaultByte(TEXT("DrawType"), DT_Mesh);
	// When it falls, whether its head is lifted, whether it makes room
	// first.
	UProperty* RagdollAt = B.AddProperty(TEXT("RagdollAt"), FSkType::Float());
	UProperty* bLiftHead = B.AddProperty(TEXT("bLiftHead"), FSkType::Bool());
	UProperty* bMakeRoom = B.AddProperty(TEXT("bMakeRoom"), FSkType::Bool());
	// From here on bOk gathers the result of each step, and it is tested first so that no code is
	// set after a failure.
	UBOOL bOk = RagdollAt && bLiftHead && bMakeRoom;
	{
		// Timer: Log("RagdollFigure " $ Tag $ " bones " $ Z of each bone ...
		//   $ " available " $ KIsRagdollAvailable() $ " physics " $ Physics);
		UFunction* F = B.AddFunction(TEXT("Timer"));
		FScriptAssembler A;
		// Each piece is a function that emits one string expression. Collecting them first gives
		// the count, which the concatenations need before the first operand is written.
		std::vector<FPhysFxPiece> Pieces;
		A.Native(N_Log);
		Pieces.push_back(PhysFxText(TEXT("RagdollFigure ")));
		Pieces.push_back(PhysFxString(CST_NameToString, Tag));
		Pieces.push_back(PhysFxText(TEXT(" bones")));
		for (INT b = 0; b < Figure->RefSkeleton.Num(); b++)
		{
			const FName Bone = Figure->RefSkeleton(b).Name;
			Pieces.push_back(PhysFxText(TEXT(" ")));
			// The piece runs only after the loop has ended, so it captures the bone's name by
			// value.
			Pieces.push_back(
			    [=](FScriptAssembler& X)
			    {
				    // Bytecode puts the outer operation first, so this reads backwards: the string
				    // of the Z of the Origin of GetBoneCoords(Bone).
				    X.Token(EX_PrimitiveCast).Byte(CST_FloatToString);
				    X.Token(EX_StructMember).Object(Z);
				    X.Token(EX_StructMember).Object(Origin);
				    X.FinalFunction(GetBoneCoords).NameConst(Bone).EndParms();
			    });
		}
		Pieces.push_back(PhysFxText(TEXT(" available ")));
		Pieces.push_back(
		    [=](FScriptAssembler& X)
		    {
			    X.Token(EX_PrimitiveCast).Byte(CST_BoolToString);
			    X.FinalFunction(Available).EndParms();
		    });
		Pieces.push_back(PhysFxText(TEXT(" physics ")));
		Pieces.push_back(PhysFxString(CST_ByteToString, Physics));
		// The operators come before their operands, one fewer than the pieces. Three pieces a, b,
		// c become Concat Concat a b End c End, which is (a $ b) $ c. A figure of 11 bones has 29
		// pieces and so 28 operators.
		for (size_t i = 1; i < Pieces.size(); i++)
			A.Native(N_Concat_StrStr);
		for (size_t i = 0; i < Pieces.size(); i++)
		{
			Pieces[i](A);
			// The first piece only opens the innermost concatenation; each later one is its second
			// operand and closes it.
			if (i)
				A.EndParms();
		}
		// The log's tag is its second parameter, and this EndParms closes the Log call opened
		// before the pieces.
		A.NameConst(FName(TEXT("ScriptLog"))).EndParms();
		A.Token(EX_Return).Nothing().Token(EX_EndOfScript);
		bOk = bOk && F && B.SetCode(F, A);
	}
	// The fall is state code because Sleep can only wait there, not in an ordinary function.
	UState* State = B.AddState(TEXT("Standing"));
	{
		// Begin: Sleep(RagdollAt); if (bMakeRoom) KMakeRagdollAvailable();
		//   SetPhysics(PHYS_KarmaRagDoll); KAddImpulse(vect(1500,0,0),
		//   vect(0,0,0), 'Head'); if (bLiftHead) KAddBoneLifter('Head', 30, 3000);
		FScriptAssembler A;
		// Only Begin is named and put into the label table, as it is where the state starts; the
		// other two are plain jump targets.
		const FSkLabel Begin = A.NewLabel(TEXT("Begin"));
		const FSkLabel NoRoom = A.NewLabel();
		const FSkLabel NoLift = A.NewLabel();
		A.Bind(Begin);
		A.Native(RAGDOLLFX_N_Sleep).InstanceVar(RagdollAt).EndParms();
		// Room must be made before the physics change: by the time Fig3 falls, the other two
		// figures have taken both ragdoll buffers.
		A.JumpIfNot(NoRoom).BoolVar(EX_InstanceVariable, bMakeRoom);
		A.FinalFunction(MakeRoom).EndParms();
		A.Bind(NoRoom);
		A.Native(RAGDOLLFX_N_SetPhysics).ByteConst(PHYS_KarmaRagDoll).EndParms();
		// Comes after SetPhysics because there is no ragdoll to push before it. The push is along
		// X while the figures stand apart along Y, so they fall side by side rather than into each
		// other.
		A.FinalFunction(Impulse).VectorConst(1500.f, 0.f, 0.f).VectorConst(0.f, 0.f, 0.f);
		A.NameConst(FName(TEXT("Head"))).EndParms();
		A.JumpIfNot(NoLift).BoolVar(EX_InstanceVariable, bLiftHead);
		A.FinalFunction(Lifter).NameConst(FName(TEXT("Head"))).FloatConst(30.f).FloatConst(3000.f).EndParms();
		A.Bind(NoLift);
		// State code ends with a stop, not with the return a function needs.
		A.Token(EX_Stop);
		TArray<FSkLabel> Labels;
		Labels.AddItem(Begin);
		bOk = bOk && State && B.SetStateCode(State, A, A.LabelTable(Labels));
	}
	{
		// Starts the repeating half-second log and enters the state by hand. The log therefore
		// already runs while a figure is still waiting for its cue.
		UFunction* F = B.AddFunction(TEXT("PostBeginPlay"));
		FScriptAssembler A;
		A.Native(RAGDOLLFX_N_SetTimer).FloatConst(0.5f).True().EndParms();
		A.Native(RAGDOLLFX_N_GotoState).NameConst(FName(TEXT("Standing"))).Nothing().EndParms();
		A.Token(EX_Return).Nothing().Token(EX_EndOfScript);
		bOk = bOk && F && B.SetCode(F, A);
	}
	if (!bOk)
	{
		Error = FString::Printf(TEXT("RagdollFigure: %s"), *B.GetError());
		return 0;
	}
	return appFinishScriptClass(B, Error);
	unguard;
}
} // namespace

UBOOL appGenerateRagdollFixture(const FContentContext& Context)
{
	guard(appGenerateRagdollFixture);
	FString Error;
	// The results are not tested; only the Figure mesh is required to go on.
	for (const TCHAR* Import : {TEXT("System/AnimGame.q"), TEXT("Sounds/SoundFixture.qax")})
		UObject::LoadPackage(nullptr, *Context.Path(Import), LF_Quiet | LF_NoWarning);
	UObject* Figures =
	    UObject::LoadPackage(nullptr, *Context.Path(TEXT("Animations/Figure.qkx")), LF_Quiet | LF_NoWarning);
	USkeletalMesh* Figure = Figures ? FindObject<USkeletalMesh>(Figures, TEXT("Figure")) : nullptr;
	if (!Figure)
	{
		Context.Report->Logf(TEXT("RagdollFixture: no Animations/Figure.qkx"));
		return 0;
	}
	UPackage* Game = FindObject<UPackage>(nullptr, TEXT("RagdollGame"));
	// The class is built only if it is not in memory yet, so a second run in the same process
	// reuses it.
	if ((!Game || !FindObject<UClass>(Game, TEXT("RagdollFigure"))) && !MakeRagdollFigureClass(Figure, Error))
	{
		Context.Report->Logf(TEXT("RagdollGame: %s"), *Error);
		return 0;
	}
	// Looked up again because building the class may just have created the package.
	Game = FindObject<UPackage>(nullptr, TEXT("RagdollGame"));
	if (!Game || !Context.MakeFolder(TEXT("System")) ||
	    !appSaveGeneratedPackage(Context, Game, TEXT("System/RagdollGame.q"), RF_Public))
		return 0;

	// Changed only after the class package is saved, and put back below on success and failure
	// alike.
	const UBOOL SavedNaming = GTransientNaming;
	GTransientNaming = 1;
	UClass* FigureClass = FindObject<UClass>(Game, TEXT("RagdollFigure"));
	UPackage* Pkg = UObject::CreatePackage(nullptr, TEXT("RagdollFixture"));
	ULevel* Level = appStartMapLevel(Pkg);
	UModel* Room = appBspKitBuild(BSPKIT_Room, Pkg, Error);
	UBOOL bOk = Room != nullptr && FigureClass && Context.MakeFolder(TEXT("Maps"));
	if (bOk)
	{
		Level->Model = Room;
		AZoneInfo* Zone = static_cast<AZoneInfo*>(appFixturePlace(Level, AZoneInfo::StaticClass(), FVector(0, 0, 0), Error));
		// The start looks east at the row.
		ANavigationPoint* Start =
		    Zone ? static_cast<ANavigationPoint*>(
		               appFixturePlace(Level, APlayerStart::StaticClass(), FVector(-400, 0, -150), Error))
		         : nullptr;
		// The start is placed only if the zone was, so this one test covers both.
		bOk = Start != nullptr;
		if (Start)
		{
			Start->Tag = FName(TEXT("Start"));
			// The start is the map's only navigation point, so it is the whole list.
			Level->GetLevelInfo()->NavigationPointList = Start;
		}
		if (Zone)
			Room->Zones[1].ZoneActor = Zone;
	}
	if (bOk)
	{
		ALevelInfo* Info = Level->GetLevelInfo();
		Info->bWorldGeometry = 1;
		Info->DefaultGameType = TEXT("TestGame.TestGame");
		// One buffer fewer than there are figures, which is what makes Fig3's request for room
		// matter.
		Info->RagdollBuffers = 2;
		struct FFigureAt
		{
			const TCHAR* Tag;
			FLOAT Y;
			FLOAT At;
			UBOOL bLift;
			UBOOL bRoom;
		};
		// Tag, Y, seconds until the fall, lifted, makes room. Fig3 comes last and well after the
		// others, so both buffers are in use when it asks.
		const FFigureAt Row[3] = {{TEXT("Fig1"), -150.f, 1.f, 0, 0},
		                          {TEXT("Fig2"), 0.f, 1.5f, 1, 0},
		                          {TEXT("Fig3"), 150.f, 3.f, 0, 1}};
		for (const FFigureAt& F : Row)
		{
			// The figure's feet are 1 above its origin, 2 above the floor.
			AActor* A = bOk ? appFixturePlace(Level, FigureClass, FVector(0, F.Y, RagdollFxFloor + 1.f), Error) : nullptr;
			bOk = A != nullptr;
			if (!A)
				break;
			// Timer prints this tag, so it is how the log lines of the figures are told apart.
			A->Tag = FName(F.Tag);
			A->Mesh = Figure;
			A->DrawType = DT_Mesh;
			A->bHidden = 0;
			A->bCollideActors = 1;
			A->bBlockActors = 0;
			A->bCollideWorld = 0;
			A->bProjTarget = 1;
			A->CollisionRadius = 20.f;
			A->CollisionHeight = 40.f;
			// Every machine keeps its own figures.
			A->bNoDelete = 1;
			A->RemoteRole = ROLE_None;
			// Each figure gets its own parameters, named after its tag, such as "Fig1Params". They
			// are created inside the map's package so that they are saved with it.
			UKarmaParamsSkel* P = ConstructObject<UKarmaParamsSkel>(
			    UKarmaParamsSkel::StaticClass(), Pkg, FName(*FString::Printf(TEXT("%sParams"), F.Tag)));
			P->Mass = 60.f;
			P->Friction = 0.8f;
			P->GravityScale = 1.f;
			A->KParams = P;
			// These variables exist only in the script class and have no C++ member, so they are
			// found by name and written at their offset in the actor.
			UProperty* At = FindField<UProperty>(FigureClass, TEXT("RagdollAt"));
			UBoolProperty* Lift = Cast<UBoolProperty>(FindField<UProperty>(FigureClass, TEXT("bLiftHead")));
			UBoolProperty* Room2 = Cast<UBoolProperty>(FindField<UProperty>(FigureClass, TEXT("bMakeRoom")));
			bOk = At && Lift && Room2;
			if (!bOk)
				break;
			*reinterpret_cast<FLOAT*>(reinterpret_cast<BYTE*>(A) + At->Offset) = F.At;
			// A script bool is one bit of a DWORD that other bools may share, so only its own bit
			// is changed. With mask 2 and a word of 1, setting gives 3 and clearing gives 1.
			DWORD* LiftWord = reinterpret_cast<DWORD*>(reinterpret_cast<BYTE*>(A) + Lift->Offset);
			*LiftWord = F.bLift ? (*LiftWord | Lift->BitMask) : (*LiftWord & ~Lift->BitMask);
			DWORD* RoomWord = reinterpret_cast<DWORD*>(reinterpret_cast<BYTE*>(A) + Room2->Offset);
			*RoomWord = F.bRoom ? (*RoomWord | Room2->BitMask) : (*RoomWord & ~Room2->BitMask);
		}
		bOk = bOk && appSaveGeneratedPackage(Context, Pkg, TEXT("Maps/RagdollFixture.krv"), 0, Level);
	}
	// Reached from the breaks in the loop as well, so a half-built row cannot leave the global
	// changed.
	GTransientNaming = SavedNaming;
	if (!bOk)
		Context.Report->Logf(TEXT("RagdollFixture: %s"), Error.Len() ? *Error : TEXT("could not build the map"));
	return bOk;
	unguard;
}
