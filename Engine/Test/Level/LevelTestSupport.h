// Helpers of the level tests: a captured log, script classes whose events
// log their names, and levels built from the BSP kit's models.
#pragma once

#include "Actor/ActorTestSupport.h"
#include "Bsp/BspTestSupport.h"

#include <initializer_list>
#include <string>
#include <vector>

namespace ZrLevelTest
{
using ZrActorTest::Narrow;

// Every log line while it lives, as "Event: text"; script lines (event
// ScriptLog) also alone in Script.
class FLevelLog : public FOutputDevice
{
public:
	std::vector<std::string> Lines;
	std::vector<std::string> Script;

	FLevelLog() : Saved(GLog), SavedSysCreated(GSysCreated)
	{
		GLog = this;
		GSysCreated = 1;
	}
	virtual ~FLevelLog()
	{
		GLog = Saved;
		GSysCreated = SavedSysCreated;
	}
	void Serialize(const TCHAR* V, EName Event) override
	{
		const std::string Text = Narrow(V);
		Lines.push_back(Narrow(*FName(Event)) + ": " + Text);
		if (FName(Event) == FName(TEXT("ScriptLog")))
			Script.push_back(Text);
	}
	UBOOL Has(const std::string& Line) const
	{
		for (const std::string& L : Lines)
			if (L == Line)
				return 1;
		return 0;
	}
	void Clear()
	{
		Lines.clear();
		Script.clear();
	}

private:
	FOutputDevice* Saved;
	UBOOL SavedSysCreated;
};

// One script event of a logging class: its name, the class of its one
// object parameter (none for no parameter) and whether it returns the
// object's bAnswer.
struct FLoggedEvent
{
	const TCHAR* Name;
	UClass* ParmClass;
	UBOOL ReturnsAnswer;
};

// A script class in the package "LevelTestScripts" whose listed events
// log "<Tag> <Event>" under ScriptLog. It has a bool property bAnswer
// (returned by the events that return a value).
inline UClass* MakeLoggingClass(const TCHAR* ClassName, UClass* Super, const TCHAR* Tag,
                                std::initializer_list<FLoggedEvent> Events)
{
	if (UClass* Existing = FindObject<UClass>(ANY_PACKAGE, ClassName))
		return Existing;
	FScriptClassBuilder B(TEXT("LevelTestScripts"), ClassName, Super);
	UProperty* Answer = B.AddProperty(TEXT("bAnswer"), FSkType::Bool());
	for (const FLoggedEvent& E : Events)
	{
		UFunction* F = B.AddFunction(E.Name);
		if (E.ParmClass)
			B.AddParm(F, TEXT("Other"), FSkType::Object(E.ParmClass));
		if (E.ReturnsAnswer)
			B.AddReturn(F, FSkType::Bool());
		FScriptAssembler A;
		const FString Text = FString::Printf(TEXT("%s %s"), Tag, E.Name);
		A.Native(231).StringConst(*Text).NameConst(FName(TEXT("ScriptLog"))).EndParms();
		if (E.ReturnsAnswer)
			A.Token(EX_Return).BoolVar(EX_InstanceVariable, Answer);
		else
			A.Token(EX_Return).Nothing();
		A.Token(EX_EndOfScript);
		B.SetCode(F, A);
	}
	EXPECT_TRUE(B.Finish()) << Narrow(*B.GetError());
	B.GetClass()->AddToRoot();
	return B.GetClass();
}

// The actor's class default object.
template <class T> T* DefaultsOf(UClass* Class)
{
	return reinterpret_cast<T*>(Class->GetDefaults());
}

// The bAnswer property of a logging class's object.
inline void SetAnswer(UObject* Obj, UBOOL Value)
{
	UBoolProperty* P = FindField<UBoolProperty>(Obj->GetClass(), TEXT("bAnswer"));
	ASSERT_NE(P, nullptr);
	DWORD& Word = *reinterpret_cast<DWORD*>(reinterpret_cast<BYTE*>(Obj) + P->Offset);
	Word = Value ? (Word | P->BitMask) : (Word & ~P->BitMask);
}

// Takes a level that nothing holds any more the way the garbage collector
// does: the level and every actor in it are destroyed before any of them is
// freed, since an actor's clean-up reads its level. Deleting the level
// alone would leave its actors pointing at freed memory.
inline void DestroyLevelLikeTheCollector(ULevel* Level)
{
	std::vector<AActor*> Owned;
	for (INT i = 0; i < Level->Actors.Num(); i++)
		if (AActor* A = Level->Actors(i))
			Owned.push_back(A);
	for (AActor* A : Owned)
		A->ConditionalDestroy();
	Level->ConditionalDestroy();
	for (AActor* A : Owned)
		delete A;
	delete Level;
}
} // namespace ZrLevelTest
