// Helpers of the actor tests: the object system with the engine classes,
// actors bound to a level info, and a script actor class that records the
// owner events it receives.
#pragma once

#include "EngineTestSupport.h"
#include "ScriptKit.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace ZrActorTest
{
using ZrTest::Narrow;

inline void StartObjects()
{
	ZrEngineTest::EnsureObjects();
	RegisterEngineClasses();
}

template <class T> T* Make(UClass* Class = T::StaticClass())
{
	return static_cast<T*>(UObject::StaticConstructObject(Class, UObject::GetTransientPackage()));
}

// A script actor class whose LostChild and GainedChild count their calls,
// stamp them with a running sequence number and keep the actor passed.
struct FEventProbeClass
{
	UClass* Class = nullptr;
	UProperty* LostCount = nullptr;
	UProperty* GainedCount = nullptr;
	UProperty* Seq = nullptr;
	UProperty* LostAt = nullptr;
	UProperty* GainedAt = nullptr;
	UProperty* LastOther = nullptr;

	static FEventProbeClass& Get()
	{
		static FEventProbeClass* Probe = nullptr;
		if (!Probe)
		{
			Probe = new FEventProbeClass();
			Probe->Build();
		}
		return *Probe;
	}

	INT Int(UObject* Obj, UProperty* P) const
	{
		return *reinterpret_cast<INT*>(reinterpret_cast<BYTE*>(Obj) + P->Offset);
	}
	UObject* Object(UObject* Obj, UProperty* P) const
	{
		return *reinterpret_cast<UObject**>(reinterpret_cast<BYTE*>(Obj) + P->Offset);
	}

private:
	void Build()
	{
		FScriptClassBuilder B(TEXT("ActorTestScripts"), TEXT("ActorEventProbe"), AActor::StaticClass());
		LostCount = B.AddProperty(TEXT("LostCount"), FSkType::Int());
		GainedCount = B.AddProperty(TEXT("GainedCount"), FSkType::Int());
		Seq = B.AddProperty(TEXT("Seq"), FSkType::Int());
		LostAt = B.AddProperty(TEXT("LostAt"), FSkType::Int());
		GainedAt = B.AddProperty(TEXT("GainedAt"), FSkType::Int());
		LastOther = B.AddProperty(TEXT("LastOther"), FSkType::Object(AActor::StaticClass()));
		AddRecorder(B, TEXT("LostChild"), LostCount, LostAt);
		AddRecorder(B, TEXT("GainedChild"), GainedCount, GainedAt);
		EXPECT_TRUE(B.Finish()) << Narrow(*B.GetError());
		Class = B.GetClass();
		Class->AddToRoot();
	}
	void AddRecorder(FScriptClassBuilder& B, const TCHAR* Name, UProperty* Count, UProperty* At)
	{
		UFunction* F = B.AddFunction(Name);
		UProperty* Other = B.AddParm(F, TEXT("Other"), FSkType::Object(AActor::StaticClass()));
		FScriptAssembler A;
		A.Token(EX_Let).InstanceVar(Count).Native(146).InstanceVar(Count).IntOne().EndParms();
		A.Token(EX_Let).InstanceVar(Seq).Native(146).InstanceVar(Seq).IntOne().EndParms();
		A.Token(EX_Let).InstanceVar(At).InstanceVar(Seq);
		A.Token(EX_Let).InstanceVar(LastOther).LocalVar(Other);
		A.Token(EX_Return).Nothing();
		A.Token(EX_EndOfScript);
		B.SetCode(F, A);
	}
};

// Scripting on, a level info whose play has begun, and helpers to make
// actors bound to it.
class FActorTest : public testing::Test
{
protected:
	UBOOL SavedScriptable = 0;
	ALevelInfo* Info = nullptr;

	void SetUp() override
	{
		StartObjects();
		SavedScriptable = GIsScriptable;
		GIsScriptable = 1;
		GInitRunaway();
		Info = Make<ALevelInfo>();
		Info->bPlayBegun = 1;
	}
	void TearDown() override { GIsScriptable = SavedScriptable; }

	template <class T> T* Spawn(UClass* Class = T::StaticClass())
	{
		T* A = Make<T>(Class);
		A->ScriptInit(Info);
		return A;
	}
	AActor* SpawnProbe() { return Spawn<AActor>(FEventProbeClass::Get().Class); }
};
} // namespace ZrActorTest
