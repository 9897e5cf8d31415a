// The test game's weapon classes: TestWeaponFire, TestWeapon and
// TestSightTrigger.
#include "TestGameWriting.h"

namespace ZrTestGame
{
// TestWeaponFire: a fire mode whose shots, holds and timer log; it fires
// every 0.25 s while held. TestWeapon: a weapon with two such modes (given
// by whoever arms it) whose fire requests log with their mode.
// TestSightTrigger: enabled, looks 2000 units within a 0.7 cosine of the
// view, logs "TestSightTrigger PlayerSeesMe".
UBOOL MakeWeaponClasses(const TCHAR* Pkg, FString& Error)
{
	guard(MakeWeaponClasses);
	{
		FScriptClassBuilder B(Pkg, TEXT("TestWeaponFire"), UWeaponFire::StaticClass());
		B.SetDefaultFloat(TEXT("ModeTimerInterval"), 0.25f);
		if (!AddLoggingEvents(B, TEXT("TestWeaponFire"), nullptr,
		                      {{TEXT("ModeDoFire"), nullptr, 0}, {TEXT("ModeHoldFire"), nullptr, 0}, {TEXT("Timer"), nullptr, 0}}) ||
		    !appFinishScriptClass(B, Error))
			return 0;
	}
	{
		FScriptClassBuilder B(Pkg, TEXT("TestWeapon"), AWeapon::StaticClass());
		B.SetDefaultString(TEXT("ItemName"), TEXT("Test Weapon"));
		B.SetDefaultString(TEXT("Description"), TEXT("A weapon of the test game"));
		const struct
		{
			const TCHAR* Name;
			UBOOL bByte;
		} Requests[] = {{TEXT("ServerStartFire"), 1},
		                {TEXT("StopFire"), 0},
		                {TEXT("ClientStartFire"), 0},
		                {TEXT("ClientStopFire"), 0}};
		for (const auto& R : Requests)
			AddLoggingCall(B, R.Name, 0, *FString::Printf(TEXT("TestWeapon %s "), R.Name),
			               R.bByte ? FSkType::Byte() : FSkType::Int(), R.bByte ? CST_ByteToString : CST_IntToString);
		if (!appFinishScriptClass(B, Error))
			return 0;
	}
	{
		FScriptClassBuilder B(Pkg, TEXT("TestSightTrigger"), ALineOfSightTrigger::StaticClass());
		B.SetDefaultBool(TEXT("bSightCheckEnabled"), 1);
		B.SetDefaultFloat(TEXT("SightDistance"), 2000.f);
		B.SetDefaultFloat(TEXT("MinViewDot"), 0.7f);
		if (!AddLoggingEvents(B, TEXT("TestSightTrigger"), nullptr,
		                      {{TEXT("PlayerSeesMe"), APlayerController::StaticClass(), 0}}) ||
		    !appFinishScriptClass(B, Error))
			return 0;
	}
	return 1;
	unguard;
}
} // namespace ZrTestGame
