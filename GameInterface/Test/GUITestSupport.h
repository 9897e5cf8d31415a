// What the GUI tests share: the Engine and GUI classes with their script
// sides loaded from the install tree (Core.q, Engine.q, RIraradede.q), a
// controller at a given screen size, components made and wired in code,
// script subclasses built with ScriptKit, and every log line captured.
#pragma once

#include "ObjectTestSupport.h"
#include "PackageTestSupport.h"
#include "ScriptKit.h"
#include "TestSupport.h"
#include "ZrGameInterface.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ZrGUITest
{
using ZrObjTest::Narrow;

// Native numbers of the Object library functions the test scripts call.
enum
{
	N_Add_IntInt = 146,
};

// Loads the script sides once per process; false when a package is missing.
inline UBOOL LoadGUIScripts()
{
	static UBOOL Loaded = 0;
	if (Loaded)
		return 1;
	for (const char* Base :
	     {ZR_GAME_DIR "/System/Core.q", ZR_GAME_DIR "/System/Engine.q", ZR_GAME_DIR "/System/RIraradede.q"})
		if (!UObject::LoadPackage(nullptr, *FString(appFromAnsi(Base)), LF_Quiet | LF_NoWarning))
			return 0;
	Loaded = 1;
	return 1;
}

template <class T> T* New(UClass* Class = T::StaticClass(), const TCHAR* Name = nullptr)
{
	return static_cast<T*>(UObject::StaticConstructObject(Class, UObject::GetTransientPackage(),
	                                                      Name ? FName(Name) : FName(NAME_None)));
}

class FGUITest : public ZrPkgTest::FPackageFixture
{
protected:
	void SetUp() override
	{
		FPackageFixture::SetUp();
		OldSysCreated = GSysCreated;
		GSysCreated = 1;
		OldScriptable = GIsScriptable;
		GIsScriptable = 1;
		GInitRunaway();
		RegisterEngineClasses();
		RegisterGameInterfaceClasses();
		ASSERT_TRUE(LoadGUIScripts());
		Controller = New<UGUIController>();
		Controller->AddToRoot();
		Controller->ResX = 640;
		Controller->ResY = 480;
		Log.emplace();
	}
	void TearDown() override
	{
		Log.reset();
		GGUISoundObserver = nullptr;
		Controller->RemoveFromRoot();
		GIsScriptable = OldScriptable;
		GSysCreated = OldSysCreated;
		FPackageFixture::TearDown();
	}

	// A page under the controller.
	UGUIPage* NewPage(const TCHAR* Name = nullptr)
	{
		UGUIPage* P = New<UGUIPage>(UGUIPage::StaticClass(), Name);
		P->Controller = Controller;
		return P;
	}
	// A component of Class inside Owner (and Owner's page).
	template <class T = UGUIComponent>
	T* NewChild(UGUIComponent* Owner, UClass* Class = T::StaticClass(), const TCHAR* Name = nullptr)
	{
		T* C = New<T>(Class, Name);
		C->Controller = Controller;
		C->MenuOwner = Owner;
		C->ParentPage = Owner ? (Owner->IsA(UGUIPage::StaticClass()) ? static_cast<UGUIPage*>(Owner) : Owner->ParentPage)
		                      : nullptr;
		if (UGUIMultiComponent* M = Cast<UGUIMultiComponent>(Owner))
			M->Controls.AddItem(C);
		return C;
	}

	UGUIController* Controller = nullptr;
	std::optional<ZrTest::FLogCapture> Log;
	UBOOL OldSysCreated = 0, OldScriptable = 0;
};

// A unique name per built class.
inline FString Unique(const TCHAR* Base)
{
	static INT Counter = 0;
	return FString::Printf(TEXT("%s%i"), Base, ++Counter);
}

// Count = Count + Delta as a statement.
inline void AddToCount(FScriptAssembler& A, UProperty* Count, INT Delta)
{
	A.Token(EX_Let).InstanceVar(Count).Native(N_Add_IntInt).InstanceVar(Count).IntConst(Delta).EndParms();
}

// A script subclass of Super with a Count and functions that add to it:
// each takes a component Sender and answers true when bSenderBool, else
// takes nothing and answers nothing.
struct FCountingClass
{
	UClass* Class = nullptr;
	UProperty* Count = nullptr;

	FCountingClass(UClass* Super, std::initializer_list<std::pair<const TCHAR*, INT>> Funcs, UBOOL bSenderBool = 0)
	{
		FScriptClassBuilder B(TEXT("GUIScriptTest"), *Unique(TEXT("Counting")), Super);
		Count = B.AddProperty(TEXT("Count"), FSkType::Int());
		for (const auto& [Name, Delta] : Funcs)
		{
			UFunction* F = B.AddFunction(Name);
			if (bSenderBool)
			{
				B.AddParm(F, TEXT("Sender"), FSkType::Object(UGUIComponent::StaticClass()));
				B.AddReturn(F, FSkType::Bool());
			}
			FScriptAssembler A;
			AddToCount(A, Count, Delta);
			if (bSenderBool)
				A.Token(EX_Return).Token(EX_True);
			else
				A.Token(EX_Return).Nothing();
			EXPECT_TRUE(B.SetCode(F, A)) << Narrow(B.GetError());
		}
		EXPECT_TRUE(B.Finish()) << Narrow(B.GetError());
		Class = B.GetClass();
	}
	INT Of(UObject* Obj) const { return *reinterpret_cast<INT*>(reinterpret_cast<BYTE*>(Obj) + Count->Offset); }
};
} // namespace ZrGUITest
