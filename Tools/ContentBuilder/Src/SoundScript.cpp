// The script side of the actors' sound natives: the declarations of
// Actor's sound, music and stream natives and of the player controller's
// ClientHearSound, a call the server sends to the player's machine.
#include "ContentBuilder.h"
#include "Engine.h"
#include "ScriptKit.h"
#include "ScriptWriting.h"
#include "ZrRegistration.h"

#include <initializer_list>

namespace
{
// Bits OR-ed with the engine's FUNC_ flags to make the flag word passed to AddFunction.
enum : DWORD
{
	SOUND_FUNC_Final = 0x00000001,
	SOUND_FUNC_Event = 0x00000800,
};

// One row of the table of Actor natives. Parms and Return don't own what they refer to: the
// parameter lists and the FSkType values are locals of appAddSoundScript, so a row is good only
// while that call runs.
struct FSoundNative
{
	const TCHAR* Name;
	// Handed to AddFunction as the native's number; 264 for PlaySound and 0 in the other rows.
	INT Number;
	std::initializer_list<FScriptParmDecl> Parms;
	// Null for a native that returns nothing; the loop then skips AddReturn.
	const FSkType* Return;
};
} // namespace

// Returns 1 without touching B or Error when the class is neither Actor nor PlayerController, so
// it can be called for other classes too. A result of 0 comes with Error filled in.
UBOOL appAddSoundScript(FScriptClassBuilder& B, const TCHAR* ClassName, FString& Error)
{
	guard(appAddSoundScript);
	const UBOOL IsActor = appStricmp(ClassName, TEXT("Actor")) == 0;
	const UBOOL IsPlayer = appStricmp(ClassName, TEXT("PlayerController")) == 0;
	if (!IsActor && !IsPlayer)
		return 1;
	// Vector is looked up inside UObject's own class, but Actor and Sound in the package being
	// built, so both must already exist there, even when the class at hand is PlayerController.
	UStruct* Vector = FindObject<UStruct>(UObject::StaticClass(), TEXT("Vector"));
	UClass* Actor = FindObject<UClass>(B.GetPackage(), TEXT("Actor"));
	UClass* Sound = FindObject<UClass>(B.GetPackage(), TEXT("Sound"));
	if (!Vector || !Actor || !Sound)
	{
		Error = FString::Printf(TEXT("%s: no Vector, Actor or Sound"), ClassName);
		return 0;
	}
	const FSkType Vec = FSkType::StructOf(Vector), Flt = FSkType::Float(), Bool = FSkType::Bool(),
	              Int = FSkType::Int(), Byte = FSkType::Byte(), Str = FSkType::String();
	const FSkType ActorType = FSkType::Object(Actor), SoundType = FSkType::Object(Sound);
	const DWORD Opt = SK_CPF_OptionalParm;
	// Shared by the three sound-playing natives, whose rows refer to this one list. Only Sound is
	// required; the other six parameters may be left out by a script.
	const std::initializer_list<FScriptParmDecl> OneShot = {
	    {TEXT("Sound"), SoundType, 0},         {TEXT("Slot"), Byte, Opt},  {TEXT("Volume"), Flt, Opt},
	    {TEXT("bNoOverride"), Bool, Opt},      {TEXT("Radius"), Flt, Opt}, {TEXT("Pitch"), Flt, Opt},
	    {TEXT("Attenuate"), Bool, Opt}};
	if (IsActor)
	{
		// PlaySound binds to its slot of the native table.
		RegisterEngineActorNatives();
		const FSoundNative Natives[] = {
		    {TEXT("PlaySound"), 264, OneShot, nullptr},
		    {TEXT("PlayOwnedSound"), 0, OneShot, nullptr},
		    {TEXT("DemoPlaySound"), 0, OneShot, nullptr},
		    {TEXT("GetSoundDuration"), 0, {{TEXT("Sound"), SoundType, 0}}, &Flt},
		    {TEXT("PlayMusic"), 0, {{TEXT("Song"), Str, 0}, {TEXT("FadeInTime"), Flt, Opt}}, &Int},
		    {TEXT("StopMusic"), 0, {{TEXT("SongHandle"), Int, 0}, {TEXT("FadeOutTime"), Flt, Opt}}, nullptr},
		    {TEXT("StopAllMusic"), 0, {{TEXT("FadeOutTime"), Flt, Opt}}, nullptr},
		    {TEXT("AllowMusicPlayback"), 0, {{TEXT("bAllow"), Bool, 0}}, nullptr},
		    {TEXT("PlayStream"),
		     0,
		     {{TEXT("FileName"), Str, 0},
		      {TEXT("bUseMusicVolume"), Bool, Opt},
		      {TEXT("Volume"), Flt, Opt},
		      {TEXT("FadeInTime"), Flt, Opt},
		      {TEXT("SeekTime"), Flt, Opt}},
		     &Int},
		    {TEXT("SeekStream"), 0, {{TEXT("StreamHandle"), Int, 0}, {TEXT("SeekTime"), Flt, Opt}}, &Bool},
		    {TEXT("StopStream"), 0, {{TEXT("StreamHandle"), Int, 0}, {TEXT("FadeOutTime"), Flt, Opt}}, nullptr},
		    {TEXT("PauseStream"), 0, {{TEXT("StreamHandle"), Int, 0}}, &Bool},
		    {TEXT("AdjustVolume"), 0, {{TEXT("StreamHandle"), Int, 0}, {TEXT("NewVolume"), Flt, Opt}}, &Bool},
		};
		for (const FSoundNative& N : Natives)
		{
			// DemoPlaySound is also the event the others send.
			const DWORD Flags = DWORD(FUNC_Native) | SOUND_FUNC_Final |
			                    (appStrcmp(N.Name, TEXT("DemoPlaySound")) == 0 ? DWORD(SOUND_FUNC_Event) : DWORD(0));
			// The function must exist before its parameters, and these are added in table order,
			// which sets their order in the declaration.
			UFunction* F = B.AddFunction(N.Name, Flags, nullptr, N.Number);
			// A failed add ends the loop here; the HasError check at the end turns the builder's
			// error into the result.
			if (!F)
				break;
			// Collects one variable load per parameter for each native, but the code is stored
			// only for DemoPlaySound; for the others it is dropped with A.
			FScriptAssembler A;
			for (const FScriptParmDecl& P : N.Parms)
				A.LocalVar(B.AddParm(F, P.Name, P.Type, P.Flags));
			if (N.Return)
				B.AddReturn(F, *N.Return);
			// Sent as an event, the native reads its parameters from its
			// frame.
			if (Flags & SOUND_FUNC_Event)
			{
				A.EndParms().Token(EX_EndOfScript);
				B.SetCode(F, A);
			}
		}
	}
	else
	{
		// The server calls it on a remote player's controller: sent while
		// this machine has authority (Role == ROLE_Authority).
		UFunction* F = B.AddFunction(TEXT("ClientHearSound"),
		                             DWORD(FUNC_Native) | SOUND_FUNC_Event | DWORD(FUNC_Net) | DWORD(FUNC_NetReliable));
		if (F)
		{
			// Same form as DemoPlaySound's code: a load of each parameter in declared order, then
			// the end markers.
			FScriptAssembler Body;
			Body.LocalVar(B.AddParm(F, TEXT("Actor"), ActorType));
			Body.LocalVar(B.AddParm(F, TEXT("Id"), Int));
			Body.LocalVar(B.AddParm(F, TEXT("S"), SoundType));
			Body.LocalVar(B.AddParm(F, TEXT("SoundLocation"), Vec));
			Body.LocalVar(B.AddParm(F, TEXT("Parameters"), Vec));
			Body.LocalVar(B.AddParm(F, TEXT("Attenuate"), Bool));
			Body.EndParms().Token(EX_EndOfScript);
			B.SetCode(F, Body);
			FScriptAssembler Conditions;
			// Taken before anything is assembled, so it is 0: the condition starts at the first
			// byte of the class's code.
			const INT Offset = Conditions.GetCode().Num();
			UProperty* Role = FindField<UProperty>(Actor, TEXT("Role"));
			Conditions.Native(154).Token(EX_PrimitiveCast).Byte(CST_ByteToInt).InstanceVar(Role).IntConst(4).EndParms();
			Conditions.Token(EX_EndOfScript);
			// The condition goes into the code of the class, not of the function, whose own code
			// is Body. SetRepOffset then ties F to the place where the condition starts.
			B.SetCode(B.GetClass(), Conditions);
			B.SetRepOffset(F, Offset);
		}
	}
	// Checked once for both branches, since failures while adding functions or parameters are not
	// reported where they happen.
	if (B.HasError())
	{
		Error = FString::Printf(TEXT("%s: %s"), ClassName, *B.GetError());
		return 0;
	}
	return 1;
	unguard;
}
