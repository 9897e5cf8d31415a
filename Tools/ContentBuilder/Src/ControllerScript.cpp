// The script side of the controller classes beyond their fields: the
// declarations of the controller natives that are bound by name, so that
// script (the fixtures' bots) can call them, the player controller's
// natives and its speed rule's default limit; and the spring mesh's poke.
#include "ContentBuilder.h"
#include "Engine.h"
#include "ScriptKit.h"
#include "ScriptWriting.h"
#include "ZrRegistration.h"

#include <initializer_list>

namespace
{
enum : DWORD
{
	// Function flags of the script declarations.
	CONTROLLER_FUNC_Final = 0x00000001,
};

struct FControllerNative
{
	const TCHAR* Name;
	std::initializer_list<FScriptParmDecl> Parms;
	const FSkType* Return;
};
} // namespace

namespace
{
enum : INT
{
	N_Ctrl_ComplementEqual_StrStr = 124,
	N_Ctrl_Mid = 127,
};

// ProgressCommand(Cmd, Msg1, Msg2): a command "menu:<page>" opens that
// page on the player's GUI controller with the two texts as its
// parameters (how a failed or refused connection shows the failure menu);
// other commands do nothing.
UBOOL AddProgressCommandBody(FScriptClassBuilder& B, FString& Error)
{
	UFunction* F = FindField<UFunction>(B.GetClass(), TEXT("ProgressCommand"));
	UProperty* Cmd = F ? appFindScriptField(F, TEXT("Cmd")) : nullptr;
	UProperty* Msg1 = F ? appFindScriptField(F, TEXT("Msg1")) : nullptr;
	UProperty* Msg2 = F ? appFindScriptField(F, TEXT("Msg2")) : nullptr;
	UProperty* Player = appFindScriptField(B.GetClass(), TEXT("Player"));
	// The base package's own Player class (built before its controllers).
	UClass* PlayerClass = FindObject<UClass>(B.GetPackage(), TEXT("Player"));
	UProperty* GUIProp = PlayerClass ? appFindScriptField(PlayerClass, TEXT("GUIController")) : nullptr;
	if (!Cmd || !Msg1 || !Msg2 || !Player || !GUIProp)
	{
		Error = TEXT("PlayerController: no ProgressCommand, Player or the player's GUIController");
		return 0;
	}
	UClass* BaseGUI = FindObject<UClass>(B.GetPackage(), TEXT("BaseGUIController"));
	if (!BaseGUI)
	{
		Error = TEXT("PlayerController: no BaseGUIController");
		return 0;
	}
	UProperty* GUI = B.AddLocal(F, TEXT("GUI"), FSkType::Object(BaseGUI));
	constexpr BYTE Ptr = BYTE(sizeof(void*));
	FScriptAssembler A;
	const FSkLabel Done = A.NewLabel();
	// if (!(Left(Cmd, 5) ~= "menu:") || Player == None) return;
	A.JumpIfNot(Done).Native(N_Ctrl_ComplementEqual_StrStr).Native(N_Left).LocalVar(Cmd).IntConst(5).EndParms();
	A.StringConst(TEXT("menu:")).EndParms();
	A.JumpIfNot(Done).Native(N_NotEqual_ObjectObject).InstanceVar(Player).NoObject().EndParms();
	// GUI = Player(Player).GUIController; if (GUI != None && !GUI.OpenMenu(Mid(Cmd, 5), Msg1, Msg2)) warn;
	// (The controller's Player is declared an Object.)
	A.Token(EX_Let).LocalVar(GUI).Token(EX_Context).Token(EX_DynamicCast).Object(PlayerClass).InstanceVar(Player);
	A.ContextMember(Ptr).InstanceVar(GUIProp);
	A.EndSkip();
	A.JumpIfNot(Done).Native(N_NotEqual_ObjectObject).LocalVar(GUI).NoObject().EndParms();
	A.JumpIfNot(Done).Native(N_Not_PreBool);
	A.Token(EX_Context).LocalVar(GUI).ContextMember(4).VirtualFunction(FName(TEXT("OpenMenu")));
	A.Native(N_Ctrl_Mid).LocalVar(Cmd).IntConst(5).Nothing().EndParms().LocalVar(Msg1).LocalVar(Msg2).EndParms();
	A.EndSkip().EndParms();
	// Log("ProgressCommand: " $ Cmd $ " opens no menu page", 'Warning');
	A.Native(N_Log).Native(N_Concat_StrStr).Native(N_Concat_StrStr).StringConst(TEXT("ProgressCommand: "));
	A.LocalVar(Cmd).EndParms().StringConst(TEXT(" opens no menu page")).EndParms();
	A.NameConst(FName(TEXT("Warning"))).EndParms();
	A.Bind(Done);
	A.Token(EX_Return).Nothing().Token(EX_EndOfScript);
	if (!B.SetCode(F, A))
	{
		Error = FString::Printf(TEXT("PlayerController: %s"), *B.GetError());
		return 0;
	}
	return 1;
}

// The player controller's natives: the speed rule, the net speed, the
// default player options, the entry level, the view target, input resets,
// console commands and the stair pitch.
UBOOL AddPlayerControllerScript(FScriptClassBuilder& B, FString& Error)
{
	UClass* Actor = FindObject<UClass>(B.GetPackage(), TEXT("Actor"));
	UClass* LevelInfo = FindObject<UClass>(B.GetPackage(), TEXT("LevelInfo"));
	if (!Actor || !LevelInfo)
	{
		Error = TEXT("PlayerController: no Actor or LevelInfo");
		return 0;
	}
	// The two natives with numbers bind to their slots.
	RegisterEngineActorNatives();
	const FSkType Flt = FSkType::Float(), Bool = FSkType::Bool(), Int = FSkType::Int(), Str = FSkType::String();
	const FSkType ActorType = FSkType::Object(Actor), LevelInfoType = FSkType::Object(LevelInfo);
	const struct
	{
		const TCHAR* Name;
		INT Number;
		std::initializer_list<FScriptParmDecl> Parms;
		const FSkType* Return;
	} Natives[] = {
	    {TEXT("FindStairRotation"), 524, {{TEXT("DeltaTime"), Flt, 0}}, &Int},
	    {TEXT("ResetKeyboard"), 544, {}, nullptr},
	    {TEXT("CheckSpeedHack"), 0, {{TEXT("DeltaTime"), Flt, 0}}, &Bool},
	    {TEXT("SetNetSpeed"), 0, {{TEXT("NewSpeed"), Int, 0}}, nullptr},
	    {TEXT("GetDefaultURL"), 0, {{TEXT("Option"), Str, 0}}, &Str},
	    {TEXT("GetEntryLevel"), 0, {}, &LevelInfoType},
	    {TEXT("SetViewTarget"), 0, {{TEXT("NewViewTarget"), ActorType, 0}}, nullptr},
	    {TEXT("ResetInput"), 0, {}, nullptr},
	    {TEXT("ConsoleCommand"),
	     0,
	     {{TEXT("Command"), Str, 0}, {TEXT("bWriteToLog"), Bool, SK_CPF_OptionalParm}},
	     &Str},
	};
	for (const auto& N : Natives)
	{
		UFunction* F = B.AddFunction(N.Name, DWORD(FUNC_Native) | CONTROLLER_FUNC_Final, nullptr, N.Number);
		if (!F)
			break;
		for (const FScriptParmDecl& P : N.Parms)
			B.AddParm(F, P.Name, P.Type, P.Flags);
		if (N.Return)
			B.AddReturn(F, *N.Return);
	}
	if (!AddProgressCommandBody(B, Error))
		return 0;
	// No Part gives the speed rule's limit a value: a quarter of a second.
	B.SetDefaultFloat(TEXT("ClientTimeAheadLimit"), 0.25f);
	if (B.HasError())
	{
		Error = FString::Printf(TEXT("PlayerController: %s"), *B.GetError());
		return 0;
	}
	return 1;
}
} // namespace

UBOOL appAddControllerScript(FScriptClassBuilder& B, const TCHAR* ClassName, FString& Error)
{
	guard(appAddControllerScript);
	if (appStricmp(ClassName, TEXT("PlayerController")) == 0)
		return AddPlayerControllerScript(B, Error);
	if (appStricmp(ClassName, TEXT("Controller")) != 0)
		return 1;
	UStruct* Vector = FindObject<UStruct>(UObject::StaticClass(), TEXT("Vector"));
	UClass* Actor = FindObject<UClass>(B.GetPackage(), TEXT("Actor"));
	UClass* Pawn = FindObject<UClass>(B.GetPackage(), TEXT("Pawn"));
	if (!Vector || !Actor || !Pawn)
	{
		Error = TEXT("Controller: no Vector, Actor or Pawn");
		return 0;
	}
	const FSkType Vec = FSkType::StructOf(Vector), Flt = FSkType::Float(), Bool = FSkType::Bool();
	const FSkType ActorType = FSkType::Object(Actor), PawnType = FSkType::Object(Pawn);
	const DWORD Opt = SK_CPF_OptionalParm;
	const FControllerNative Natives[] = {
	    // Latent: holds the state code while the pawn falls.
	    {TEXT("WaitForLanding"), {}, nullptr},
	    {TEXT("StopWaiting"), {}, nullptr},
	    {TEXT("AddController"), {}, nullptr},
	    {TEXT("RemoveController"), {}, nullptr},
	    {TEXT("PickWallAdjust"), {{TEXT("HitNormal"), Vec, 0}}, &Bool},
	    {TEXT("EAdjustJump"), {{TEXT("BaseZ"), Flt, Opt}, {TEXT("XYSpeed"), Flt, Opt}}, &Vec},
	    {TEXT("actorReachable"), {{TEXT("TargetActor"), ActorType, 0}}, &Bool},
	    {TEXT("pointReachable"), {{TEXT("TargetPoint"), Vec, 0}}, &Bool},
	    {TEXT("CanSee"), {{TEXT("Other"), PawnType, 0}}, &Bool},
	    {TEXT("LineOfSightTo"), {{TEXT("Other"), ActorType, 0}}, &Bool},
	};
	for (const FControllerNative& N : Natives)
	{
		UFunction* F = B.AddFunction(N.Name, DWORD(FUNC_Native) | CONTROLLER_FUNC_Final);
		if (!F)
			break;
		for (const FScriptParmDecl& P : N.Parms)
			B.AddParm(F, P.Name, P.Type, P.Flags);
		if (N.Return)
			B.AddReturn(F, *N.Return);
	}
	if (B.HasError())
	{
		Error = FString::Printf(TEXT("Controller: %s"), *B.GetError());
		return 0;
	}
	return 1;
	unguard;
}

UBOOL appAddControllerListing(FScriptClassBuilder& B, const TCHAR* DestroyedLine, FString& Error)
{
	guard(appAddControllerListing);
	UFunction* Add = FindField<UFunction>(AController::StaticClass(), TEXT("AddController"));
	UFunction* Remove = FindField<UFunction>(AController::StaticClass(), TEXT("RemoveController"));
	if (!Add || !Remove)
	{
		Error = FString::Printf(TEXT("%s: the Controller class declares no AddController or RemoveController"),
		                        B.GetClass() ? B.GetClass()->GetName() : TEXT("?"));
		return 0;
	}
	const struct
	{
		const TCHAR* Event;
		UFunction* Call;
		const TCHAR* Line;
	} Calls[] = {{TEXT("PreBeginPlay"), Add, nullptr}, {TEXT("Destroyed"), Remove, DestroyedLine}};
	for (const auto& C : Calls)
	{
		UFunction* F = B.AddFunction(C.Event);
		FScriptAssembler A;
		if (C.Line)
			A.Native(231).StringConst(C.Line).NameConst(FName(TEXT("ScriptLog"))).EndParms();
		A.FinalFunction(C.Call).EndParms();
		A.Token(EX_Return).Nothing().Token(EX_EndOfScript);
		if (!F || !B.SetCode(F, A))
			break;
	}
	if (B.HasError())
	{
		Error = FString::Printf(TEXT("%s: %s"), B.GetClass() ? B.GetClass()->GetName() : TEXT("?"), *B.GetError());
		return 0;
	}
	return 1;
	unguard;
}

UBOOL appAddProcMeshScript(FScriptClassBuilder& B, const TCHAR* ClassName, FString& Error)
{
	guard(appAddProcMeshScript);
	if (appStricmp(ClassName, TEXT("xProcMesh")) != 0)
		return 1;
	UStruct* Vector = FindObject<UStruct>(UObject::StaticClass(), TEXT("Vector"));
	if (!Vector)
	{
		Error = TEXT("xProcMesh: no Vector");
		return 0;
	}
	const FSkType Vec = FSkType::StructOf(Vector), Flt = FSkType::Float();
	UFunction* F = B.AddFunction(TEXT("ProcPling"), DWORD(FUNC_Native) | CONTROLLER_FUNC_Final);
	if (F)
	{
		B.AddParm(F, TEXT("Position"), Vec, 0);
		B.AddParm(F, TEXT("Strength"), Flt, 0);
		B.AddParm(F, TEXT("Radius"), Flt, 0);
		B.AddParm(F, TEXT("HitLocation"), Vec, SK_CPF_OutParm);
		B.AddParm(F, TEXT("HitNormal"), Vec, SK_CPF_OutParm);
	}
	if (B.HasError())
	{
		Error = FString::Printf(TEXT("xProcMesh: %s"), *B.GetError());
		return 0;
	}
	return 1;
	unguard;
}
