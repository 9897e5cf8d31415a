// What the writers of the test game share: a logged event and the log
// statement, the logging events and calls, the replication condition on
// the actor's role, the lookup of a class of the package being built or of
// TestGame, and the builders of the test game's files (TestGameClasses.cpp,
// TestGameType.cpp, TestPlayerController.cpp, TestVoiceChat.cpp,
// TestWeapons.cpp, TestDataObjects.cpp), which TestGameClasses.cpp and the
// maps (TestMaps.cpp) call. TestNetActor.cpp writes the replicated test
// actor with them.
#pragma once

#include "ContentBuilder.h"
#include "Engine.h"
#include "ScriptKit.h"
#include "ScriptWriting.h"

#include <initializer_list>

namespace ZrTestGame
{
// One logged event: its name, the class of its one object parameter (none
// for no parameter) and whether it returns the object's bAnswer.
struct FTestEvent
{
	const TCHAR* Name;
	UClass* ParmClass;
	UBOOL ReturnsAnswer;
};

// Log(Text, 'ScriptLog') as a statement; Body writes the text expression.
template <class F> void EmitLog(FScriptAssembler& A, F Body)
{
	A.Native(231);
	Body(A);
	A.NameConst(FName(TEXT("ScriptLog"))).EndParms();
}

// The class Name of the package B builds into; null when not made yet.
inline UClass* TestClassOf(FScriptClassBuilder& B, const TCHAR* Name)
{
	return B.GetPackage() ? FindObject<UClass>(B.GetPackage(), Name) : nullptr;
}

// Adds the events; each logs "<Tag> <Event>" under ScriptLog. Extra, when
// given, writes statements after the log line of the event it names.
typedef void (*FExtraCode)(FScriptClassBuilder& B, const TCHAR* Event, FScriptAssembler& A);
inline UBOOL AddLoggingEvents(FScriptClassBuilder& B, const TCHAR* Tag, UProperty* Answer, const FTestEvent* Events,
                              INT NumEvents, FExtraCode Extra = nullptr)
{
	for (INT i = 0; i < NumEvents; i++)
	{
		const FTestEvent& E = Events[i];
		UFunction* F = B.AddFunction(E.Name);
		if (E.ParmClass)
			B.AddParm(F, TEXT("Other"), FSkType::Object(E.ParmClass));
		if (E.ReturnsAnswer)
			B.AddReturn(F, FSkType::Bool());
		FScriptAssembler A;
		const FString Text = FString::Printf(TEXT("%s %s"), Tag, E.Name);
		EmitLog(A, [&](FScriptAssembler& X) { X.StringConst(*Text); });
		if (Extra)
			Extra(B, E.Name, A);
		if (E.ReturnsAnswer && Answer)
			A.Token(EX_Return).BoolVar(EX_InstanceVariable, Answer);
		else
			A.Token(EX_Return).Nothing();
		A.Token(EX_EndOfScript);
		B.SetCode(F, A);
	}
	return !B.HasError();
}

inline UBOOL AddLoggingEvents(FScriptClassBuilder& B, const TCHAR* Tag, UProperty* Answer,
                              std::initializer_list<FTestEvent> Events)
{
	return AddLoggingEvents(B, Tag, Answer, Events.begin(), INT(Events.size()));
}

// A replication condition comparing the actor's Role with Authority (4):
// Native is 154 (==) or 150 (<). Returns the condition's offset.
inline INT EmitRoleCondition(FScriptAssembler& A, INT Native)
{
	const INT Offset = A.GetCode().Num();
	UProperty* Role = FindField<UProperty>(AActor::StaticClass(), TEXT("Role"));
	A.Native(Native).Token(EX_PrimitiveCast).Byte(CST_ByteToInt).InstanceVar(Role).IntConst(4).EndParms();
	return Offset;
}

// A function that logs "<Text><its one parameter as text>"; with Then, it
// next calls the function of that name (found at the call, so a subclass's
// own) with the parameter.
inline UFunction* AddLoggingCall(FScriptClassBuilder& B, const TCHAR* Name, DWORD Flags, const TCHAR* Text,
                                 const FSkType& Type, BYTE Cast, const TCHAR* Then = nullptr)
{
	UFunction* F = B.AddFunction(Name, Flags);
	UProperty* Parm = B.AddParm(F, TEXT("Value"), Type);
	FScriptAssembler A;
	EmitLog(A, [&](FScriptAssembler& X)
	        { X.Native(112).StringConst(Text).Token(EX_PrimitiveCast).Byte(Cast).LocalVar(Parm).EndParms(); });
	if (Then)
		A.VirtualFunction(FName(Then)).LocalVar(Parm).EndParms();
	A.Token(EX_Return).Nothing().Token(EX_EndOfScript);
	B.SetCode(F, A);
	return F;
}

// The class Name of the package TestGame; null when it is not made.
inline UClass* TestClass(const TCHAR* Name)
{
	UPackage* Pkg = FindObject<UPackage>(nullptr, TEXT("TestGame"));
	return Pkg ? FindObject<UClass>(Pkg, Name) : nullptr;
}

// TestPlayerController (TestPlayerController.cpp): the player class of the
// test game's login.
UClass* MakeTestPlayerController(const TCHAR* Pkg, FString& Error);

// The voice chat's classes, and the seat PostLogin gives a player
// (TestVoiceChat.cpp).
UBOOL MakeVoiceTestClasses(const TCHAR* Pkg, FString& Error);
void EmitVoiceSeat(FScriptClassBuilder& B, FScriptAssembler& A, UProperty* Other);

// TestGame's InitGame and its login functions (TestGameType.cpp).
UBOOL AddInitGame(FScriptClassBuilder& B, UProperty* TestProfile, UClass* ProfileClass);
UBOOL AddLoginFunctions(FScriptClassBuilder& B, UClass* PCClass);

// TestWeaponFire, TestWeapon and TestSightTrigger (TestWeapons.cpp).
UBOOL MakeWeaponClasses(const TCHAR* Pkg, FString& Error);

// TestRecord and TestSaver (TestDataObjects.cpp).
UBOOL MakeDataObjectClasses(const TCHAR* Pkg, FString& Error);

// Every class of TestGame (TestGameClasses.cpp).
UBOOL MakeTestClasses(FString& Error);
} // namespace ZrTestGame
