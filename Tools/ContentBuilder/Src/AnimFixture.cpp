// The animation fixture: the script package "AnimGame" (System/AnimGame.q,
// written with the meshes, before the figure whose notifies name its effect
// class) and the map "AnimFixture" (Maps/AnimFixture.krv, written with the
// test content).
//
// - TestAnimEffect: the figure's Jump spawns it on the right hand and
//   destroys it again; it logs "TestAnimEffect Spawned" and "TestAnimEffect
//   Destroyed <Tag>".
// - TestAttachment: what TestAnimActor holds on its Weapon alias.
// - TestAnimActor (the figure, a simulated proxy relevant to all, sending
//   its animation to simulated copies): its state code loops Walk, blends
//   Wave from the spine at 0.5 on channel 1, attaches a TestAttachment to
//   Weapon, then over and over waits 2.5 s, plays Jump, waits for it with
//   FinishAnim, logs "TestAnimActor FinishAnim Jump" and loops Walk again. Its simulated
//   AnimEnd logs "AnimEnd <channel> <sequence> <rate>"; Jump's script
//   notifies log "TestAnimActor JumpStarted" and "TestAnimActor
//   JumpLanding"; a timer (every 0.25 s) logs "TestAnimActor Frames <seq0>
//   <frame0> <seq1> <frame1> Hand X,Y,Z Weapon X,Y,Z": both channels'
//   frames, the right forearm's GetBoneCoords origin and the attachment's
//   Location. Rates and frames print with six decimals.
// - TestRootMotionActor (the figure): plays RootMove with root motion
//   (PHYS_RootMotion locks the root) and logs "TestRootMotionActor Location
//   X,Y,Z" every 0.25 s.
// - TestWalker (the figure, placed in MeshFixture): loops Walk from its
//   start, nothing else.
// - TestAnimPawn (the figure, placed in PhysicsFixture): a pawn animated
//   from its movement: Idle at rest, Walk on the ground, Jump rising, Reach
//   falling, Land when it lands.
#include "AnimFixtureLayout.h"
#include "ContentBuilder.h"
#include "FixtureWriting.h"
#include "ScriptKit.h"
#include "ScriptWriting.h"

namespace
{
enum : INT
{
	ANIMFX_N_PlayAnim = 259,
	ANIMFX_N_LoopAnim = 260,
	ANIMFX_N_FinishAnim = 261,
	ANIMFX_N_Sleep = 256,
	ANIMFX_N_Spawn = 278,
	ANIMFX_N_SetTimer = 280,
	ANIMFX_N_GotoState = 113,
	ANIMFX_N_SetPhysics = 3970,
	ANIMFX_N_Right = 234,
	ANIMFX_N_Add_IntInt = 146,
};

UFunction* AnimFxFunc(UClass* Class, const TCHAR* Name, FString& Error)
{
	UFunction* F = FindField<UFunction>(Class, Name);
	if (!F && !Error.Len())
		Error = FString::Printf(TEXT("%s declares no %s"), Class->GetName(), Name);
	return F;
}

// string(int(V)) $ "." $ Right("000000" $ string(int((V - float(int(V))) *
// 1000000.0)), 6): a non-negative float local with six decimals.
FPhysFxPiece AnimFxFixed6(UProperty* Local)
{
	return [Local](FScriptAssembler& A)
	{
		auto IntOf = [&]() { A.Token(EX_PrimitiveCast).Byte(CST_FloatToInt).LocalVar(Local); };
		A.Native(N_Concat_StrStr);
		A.Native(N_Concat_StrStr);
		A.Token(EX_PrimitiveCast).Byte(CST_IntToString);
		IntOf();
		A.StringConst(TEXT(".")).EndParms();
		A.Native(ANIMFX_N_Right);
		A.Native(N_Concat_StrStr).StringConst(TEXT("000000"));
		A.Token(EX_PrimitiveCast).Byte(CST_IntToString);
		A.Token(EX_PrimitiveCast).Byte(CST_FloatToInt);
		A.Native(N_Multiply_FloatFloat);
		A.Native(N_Subtract_FloatFloat).LocalVar(Local);
		A.Token(EX_PrimitiveCast).Byte(CST_IntToFloat);
		IntOf();
		A.EndParms();
		A.FloatConst(1000000.f).EndParms();
		A.EndParms();
		A.IntConst(6).EndParms();
		A.EndParms();
	};
}

// A function that only logs Text.
UBOOL AnimFxLogFunction(FScriptClassBuilder& B, const TCHAR* Name, DWORD Flags, const TCHAR* Text)
{
	UFunction* F = B.AddFunction(Name, Flags);
	FScriptAssembler A;
	PhysFxLog(A, {PhysFxText(Text)});
	A.Token(EX_Return).Nothing().Token(EX_EndOfScript);
	return F && B.SetCode(F, A);
}

// GetAnimParams(Channel, Seq, Frame, Rate) with the channel as an integer
// constant or (ChannelParm) a parameter.
void AnimFxParams(FScriptAssembler& A, UFunction* GetAnimParams, INT Channel, UProperty* ChannelParm, UProperty* Seq,
                  UProperty* Frame, UProperty* Rate)
{
	A.FinalFunction(GetAnimParams);
	if (ChannelParm)
		A.LocalVar(ChannelParm);
	else
		A.IntConst(Channel);
	A.LocalVar(Seq).LocalVar(Frame).LocalVar(Rate).EndParms();
}

UClass* MakeAnimEffect(FString& Error)
{
	FScriptClassBuilder B(TEXT("AnimGame"), TEXT("TestAnimEffect"), AActor::StaticClass());
	B.SetDefaultBool(TEXT("bHidden"), 1);
	UBOOL bOk = AnimFxLogFunction(B, TEXT("PostBeginPlay"), FUNC_Simulated, TEXT("TestAnimEffect Spawned"));
	UFunction* F = B.AddFunction(TEXT("Destroyed"), FUNC_Simulated);
	FScriptAssembler A;
	PhysFxLog(A, {PhysFxText(TEXT("TestAnimEffect Destroyed ")),
	              PhysFxString(CST_NameToString, PhysFxProp(AActor::StaticClass(), TEXT("Tag")))});
	A.Token(EX_Return).Nothing().Token(EX_EndOfScript);
	bOk = bOk && F && B.SetCode(F, A);
	return bOk && appFinishScriptClass(B, Error) ? B.GetClass() : nullptr;
}

UClass* MakeAnimAttachment(FString& Error)
{
	FScriptClassBuilder B(TEXT("AnimGame"), TEXT("TestAttachment"), AActor::StaticClass());
	B.SetDefaultBool(TEXT("bHidden"), 1);
	return appFinishScriptClass(B, Error) ? B.GetClass() : nullptr;
}

UClass* MakeAnimActor(UClass* AttachmentClass, FString& Error)
{
	UClass* Actor = AActor::StaticClass();
	UFunction* GetAnimParams = AnimFxFunc(Actor, TEXT("GetAnimParams"), Error);
	UFunction* BlendParams = AnimFxFunc(Actor, TEXT("AnimBlendParams"), Error);
	UFunction* AttachToBone = AnimFxFunc(Actor, TEXT("AttachToBone"), Error);
	UFunction* GetBoneCoords = AnimFxFunc(Actor, TEXT("GetBoneCoords"), Error);
	UStruct* Coords = FindObject<UStruct>(UObject::StaticClass(), TEXT("Coords"));
	UProperty* Origin = Coords ? FindField<UProperty>(Coords, TEXT("Origin")) : nullptr;
	UProperty* Location = PhysFxProp(Actor, TEXT("Location"));
	if (!GetAnimParams || !BlendParams || !AttachToBone || !GetBoneCoords || !Origin || !Location)
	{
		if (!Error.Len())
			Error = TEXT("TestAnimActor: no Coords struct");
		return nullptr;
	}
	FScriptClassBuilder B(TEXT("AnimGame"), TEXT("TestAnimActor"), Actor);
	B.SetDefaultByte(TEXT("DrawType"), DT_Mesh);
	B.SetDefaultByte(TEXT("RemoteRole"), ROLE_SimulatedProxy);
	B.SetDefaultBool(TEXT("bSendSimAnim"), 1);
	B.SetDefaultBool(TEXT("bAnimateAttachments"), 1);
	B.SetDefaultBool(TEXT("bRelevantToAll"), 1);
	UProperty* Attachment = B.AddProperty(TEXT("Attachment"), FSkType::Object(Actor));
	UBOOL bOk = Attachment != nullptr;
	bOk = bOk && AnimFxLogFunction(B, TEXT("JumpStarted"), FUNC_Simulated, TEXT("TestAnimActor JumpStarted"));
	bOk = bOk && AnimFxLogFunction(B, TEXT("JumpLanding"), FUNC_Simulated, TEXT("TestAnimActor JumpLanding"));
	{
		// simulated event AnimEnd(int Channel): its line.
		UFunction* F = B.AddFunction(TEXT("AnimEnd"), FUNC_Simulated);
		UProperty* Channel = B.AddParm(F, TEXT("Channel"), FSkType::Int());
		UProperty* Seq = B.AddLocal(F, TEXT("Seq"), FSkType::Name());
		UProperty* Frame = B.AddLocal(F, TEXT("Frame"), FSkType::Float());
		UProperty* Rate = B.AddLocal(F, TEXT("Rate"), FSkType::Float());
		FScriptAssembler A;
		AnimFxParams(A, GetAnimParams, 0, Channel, Seq, Frame, Rate);
		PhysFxLog(A, {PhysFxText(TEXT("AnimEnd ")), PhysFxString(CST_IntToString, Channel, 1), PhysFxText(TEXT(" ")),
		              PhysFxString(CST_NameToString, Seq, 1), PhysFxText(TEXT(" ")), AnimFxFixed6(Rate)});
		A.Token(EX_Return).Nothing().Token(EX_EndOfScript);
		bOk = bOk && F && B.SetCode(F, A);
	}
	{
		// Timer: both channels' frames, the hand and the attachment.
		UFunction* F = B.AddFunction(TEXT("Timer"));
		UProperty* Seq0 = B.AddLocal(F, TEXT("Seq0"), FSkType::Name());
		UProperty* Seq1 = B.AddLocal(F, TEXT("Seq1"), FSkType::Name());
		UProperty* Frame0 = B.AddLocal(F, TEXT("Frame0"), FSkType::Float());
		UProperty* Frame1 = B.AddLocal(F, TEXT("Frame1"), FSkType::Float());
		UProperty* Rate = B.AddLocal(F, TEXT("Rate"), FSkType::Float());
		FScriptAssembler A;
		AnimFxParams(A, GetAnimParams, 0, nullptr, Seq0, Frame0, Rate);
		AnimFxParams(A, GetAnimParams, 1, nullptr, Seq1, Frame1, Rate);
		const FName Hand(GAnimFixtureHandBone);
		PhysFxLog(A, {PhysFxText(TEXT("TestAnimActor Frames ")), PhysFxString(CST_NameToString, Seq0, 1),
		              PhysFxText(TEXT(" ")), AnimFxFixed6(Frame0), PhysFxText(TEXT(" ")),
		              PhysFxString(CST_NameToString, Seq1, 1), PhysFxText(TEXT(" ")), AnimFxFixed6(Frame1),
		              PhysFxText(TEXT(" Hand ")),
		              [=](FScriptAssembler& X)
		              {
			              X.Token(EX_PrimitiveCast).Byte(CST_VectorToString);
			              X.Token(EX_StructMember).Object(Origin);
			              X.FinalFunction(GetBoneCoords).NameConst(Hand).EndParms();
		              },
		              PhysFxText(TEXT(" Weapon ")),
		              [=](FScriptAssembler& X)
		              {
			              X.Token(EX_PrimitiveCast).Byte(CST_VectorToString);
			              X.Token(EX_Context).InstanceVar(Attachment).ContextMember(sizeof(FVector));
			              X.InstanceVar(Location).EndSkip();
		              }});
		A.Token(EX_Return).Nothing().Token(EX_EndOfScript);
		bOk = bOk && F && B.SetCode(F, A);
	}
	UState* State = B.AddState(TEXT("Animating"));
	{
		FScriptAssembler A;
		const FSkLabel Begin = A.NewLabel(TEXT("Begin"));
		const FSkLabel Again = A.NewLabel();
		A.Bind(Begin);
		A.Native(ANIMFX_N_LoopAnim).NameConst(FName(TEXT("Walk"))).FloatConst(1.f).FloatConst(0.f).IntZero().EndParms();
		A.FinalFunction(BlendParams).IntOne().FloatConst(GAnimFixtureBlendAlpha).FloatConst(0.f).FloatConst(0.f);
		A.NameConst(FName(GAnimFixtureBlendBone)).Nothing().EndParms();
		A.Native(ANIMFX_N_LoopAnim).NameConst(FName(TEXT("Wave"))).FloatConst(1.f).FloatConst(0.f).IntOne().EndParms();
		A.Token(EX_Let).InstanceVar(Attachment).Native(ANIMFX_N_Spawn).ObjectConst(AttachmentClass);
		A.Nothing().Nothing().Nothing().Nothing().EndParms();
		A.FinalFunction(AttachToBone).InstanceVar(Attachment).NameConst(FName(TEXT("Weapon"))).EndParms();
		A.Native(ANIMFX_N_SetTimer).FloatConst(GAnimFixtureTimer).True().EndParms();
		// Walk, Jump, Walk again, round and round.
		A.Bind(Again);
		A.Native(ANIMFX_N_Sleep).FloatConst(GAnimFixtureJumpAt).EndParms();
		A.Native(ANIMFX_N_PlayAnim).NameConst(FName(TEXT("Jump"))).FloatConst(1.f).FloatConst(0.f).IntZero().EndParms();
		A.Native(ANIMFX_N_FinishAnim).IntZero().EndParms();
		PhysFxLog(A, {PhysFxText(TEXT("TestAnimActor FinishAnim Jump"))});
		A.Native(ANIMFX_N_LoopAnim).NameConst(FName(TEXT("Walk"))).FloatConst(1.f).FloatConst(0.f).IntZero().EndParms();
		A.Jump(Again);
		TArray<FSkLabel> Labels;
		Labels.AddItem(Begin);
		bOk = bOk && State && B.SetStateCode(State, A, A.LabelTable(Labels));
	}
	{
		// The state code runs on the server only: a simulated copy plays what
		// the server sends it.
		UFunction* F = B.AddFunction(TEXT("PostBeginPlay"));
		FScriptAssembler A;
		A.Native(ANIMFX_N_GotoState).NameConst(FName(TEXT("Animating"))).Nothing().EndParms();
		A.Token(EX_Return).Nothing().Token(EX_EndOfScript);
		bOk = bOk && F && B.SetCode(F, A);
	}
	if (!bOk)
	{
		Error = FString::Printf(TEXT("TestAnimActor: %s"), *B.GetError());
		return nullptr;
	}
	return appFinishScriptClass(B, Error) ? B.GetClass() : nullptr;
}

UClass* MakeRootMotionActor(FString& Error)
{
	FScriptClassBuilder B(TEXT("AnimGame"), TEXT("TestRootMotionActor"), AActor::StaticClass());
	B.SetDefaultByte(TEXT("DrawType"), DT_Mesh);
	UFunction* Post = B.AddFunction(TEXT("PostBeginPlay"));
	FScriptAssembler P;
	P.Native(ANIMFX_N_PlayAnim).NameConst(FName(TEXT("RootMove"))).FloatConst(1.f).FloatConst(0.f).IntZero().EndParms();
	P.Native(ANIMFX_N_SetPhysics).ByteConst(PHYS_RootMotion).EndParms();
	P.Native(ANIMFX_N_SetTimer).FloatConst(GAnimFixtureTimer).True().EndParms();
	P.Token(EX_Return).Nothing().Token(EX_EndOfScript);
	UFunction* Timer = B.AddFunction(TEXT("Timer"));
	FScriptAssembler T;
	PhysFxLog(T, {PhysFxText(TEXT("TestRootMotionActor Location ")),
	              PhysFxString(CST_VectorToString, PhysFxProp(AActor::StaticClass(), TEXT("Location")))});
	T.Token(EX_Return).Nothing().Token(EX_EndOfScript);
	const UBOOL bOk = Post && Timer && B.SetCode(Post, P) && B.SetCode(Timer, T);
	return bOk && appFinishScriptClass(B, Error) ? B.GetClass() : nullptr;
}

UClass* MakeWalker(FString& Error)
{
	FScriptClassBuilder B(TEXT("AnimGame"), TEXT("TestWalker"), AActor::StaticClass());
	B.SetDefaultByte(TEXT("DrawType"), DT_Mesh);
	UFunction* Post = B.AddFunction(TEXT("PostBeginPlay"));
	FScriptAssembler P;
	P.Native(ANIMFX_N_LoopAnim).NameConst(FName(TEXT("Walk"))).FloatConst(1.f).FloatConst(0.f).IntZero().EndParms();
	P.Token(EX_Return).Nothing().Token(EX_EndOfScript);
	return Post && B.SetCode(Post, P) && appFinishScriptClass(B, Error) ? B.GetClass() : nullptr;
}
} // namespace

// The pawn animated natively from its physics: the figure's Idle at rest,
// Walk on the ground in every direction, Jump rising, Reach falling, Land
// on landing. The map that places it gives it its mesh.
UClass* MakeAnimPawn(FString& Error)
{
	FScriptClassBuilder B(TEXT("AnimGame"), TEXT("TestAnimPawn"), APawn::StaticClass());
	B.SetDefaultByte(TEXT("DrawType"), DT_Mesh);
	B.SetDefaultBool(TEXT("bAnimateMovement"), 1);
	B.SetDefaultFloat(TEXT("GroundSpeed"), 440.f);
	B.SetDefaultName(TEXT("EarlyIdleAnim"), FName(TEXT("Idle")));
	B.SetDefaultName(TEXT("LateIdleAnim"), FName(TEXT("Idle")));
	B.SetDefaultName(TEXT("RisingStillAnim"), FName(TEXT("Jump")));
	B.SetDefaultName(TEXT("FallingStillAnim"), FName(TEXT("Reach")));
	for (INT D = 0; D < 4; D++)
	{
		B.SetDefaultName(TEXT("RunAnims"), FName(TEXT("Walk")), D);
		B.SetDefaultName(TEXT("WalkingAnims"), FName(TEXT("Walk")), D);
		B.SetDefaultName(TEXT("RisingAnims"), FName(TEXT("Jump")), D);
		B.SetDefaultName(TEXT("FastTakeoffAnims"), FName(TEXT("Jump")), D);
		B.SetDefaultName(TEXT("FallingAnims"), FName(TEXT("Reach")), D);
		B.SetDefaultName(TEXT("LandingAnims"), FName(TEXT("Land")), D);
	}
	return appFinishScriptClass(B, Error) ? B.GetClass() : nullptr;
}

UBOOL appGenerateAnimGame(const FContentContext& Context)
{
	guard(appGenerateAnimGame);
	FString Error;
	UClass* Effect = MakeAnimEffect(Error);
	UClass* Attachment = Effect ? MakeAnimAttachment(Error) : nullptr;
	UClass* Actor = Attachment ? MakeAnimActor(Attachment, Error) : nullptr;
	UClass* Root = Actor ? MakeRootMotionActor(Error) : nullptr;
	UClass* Walker = Root ? MakeWalker(Error) : nullptr;
	UClass* Pawn = Walker ? MakeAnimPawn(Error) : nullptr;
	if (!Pawn)
	{
		Context.Report->Logf(TEXT("AnimGame: %s"), *Error);
		return 0;
	}
	UPackage* Pkg = FindObject<UPackage>(nullptr, TEXT("AnimGame"));
	return Context.MakeFolder(TEXT("System")) && appSaveGeneratedPackage(Context, Pkg, TEXT("System/AnimGame.q"), RF_Public);
	unguard;
}

UBOOL appGenerateAnimFixture(const FContentContext& Context)
{
	guard(appGenerateAnimFixture);
	// The figure imports from the fixture game and the sound fixture.
	for (const TCHAR* Import : {TEXT("System/AnimGame.q"), TEXT("Sounds/SoundFixture.qax")})
		UObject::LoadPackage(nullptr, *Context.Path(Import), LF_Quiet | LF_NoWarning);
	UObject* Figures = UObject::LoadPackage(nullptr, *Context.Path(TEXT("Animations/Figure.qkx")), LF_Quiet | LF_NoWarning);
	USkeletalMesh* Figure = Figures ? FindObject<USkeletalMesh>(Figures, TEXT("Figure")) : nullptr;
	UClass* ActorClass = FindObject<UClass>(ANY_PACKAGE, TEXT("TestAnimActor"));
	UClass* RootClass = FindObject<UClass>(ANY_PACKAGE, TEXT("TestRootMotionActor"));
	if (!Figure || !ActorClass || !RootClass)
	{
		Context.Report->Log(TEXT("AnimFixture: no AnimGame classes or no Figure"));
		return 0;
	}
	const UBOOL SavedNaming = GTransientNaming;
	GTransientNaming = 1;
	FString Error;
	ULevel* Level = appNewKitLevel(TEXT("AnimFixture"), 1, Error);
	UBOOL bOk = Level != nullptr && Context.MakeFolder(TEXT("Maps"));
	if (bOk)
	{
		Level->GetLevelInfo()->DefaultGameType = TEXT("TestGame.TestGame");
		auto Place = [&](UClass* Class, const FFixtureVector& At) -> AActor*
		{
			AActor* A = Level->SpawnActor(Class, NAME_None, FVector(At.X, At.Y, At.Z), FRotator(0, 0, 0), nullptr, 1, 0,
			                              nullptr, nullptr, 1);
			if (A)
			{
				A->Mesh = Figure;
				A->DrawType = DT_Mesh;
				A->DrawScale = 1.f;
				A->DrawScale3D = FVector(1, 1, 1);
			}
			return A;
		};
		bOk = Place(ActorClass, GAnimFixtureActorAt) && Place(RootClass, GAnimFixtureRootStart);
		bOk = bOk && appSaveKitMap(Context, Level, TEXT("Maps/AnimFixture.krv"));
	}
	GTransientNaming = SavedNaming;
	if (!bOk)
		Context.Report->Logf(TEXT("AnimFixture: %s"), Error.Len() ? *Error : TEXT("could not build the map"));
	return bOk;
	unguard;
}
