// Helpers of the configuration, localisation and registry tests: a
// temporary installation with its own ini cache, and classes with
// configurable or localised properties built at run time inside packages.
#pragma once

#include "ZrConfigCacheIni.h"
#include "IniTestSupport.h"
#include "PropertyTestSupport.h"
#include "TestSupport.h"
#include "ZrConfig.h"
#include "ZrCoreClasses.h"
#include "ZrCoreGlobals.h"
#include "ZrFile.h"
#include "ZrLocalize.h"
#include "ZrOutputDevice.h"

#include <string>
#include <vector>

namespace ZrConfigTest
{
using ZrTest::Narrow;

// Keeps the lines logged while it lives, with their event names ("Event: Text").
class FEventLogCapture : public FOutputDevice
{
public:
	FEventLogCapture() : Saved(GLog) { GLog = this; }
	~FEventLogCapture() { GLog = Saved; }
	void Serialize(const TCHAR* V, EName Event) override { Lines.push_back(Narrow(*FName(Event)) + ": " + Narrow(V)); }
	bool Contains(const std::string& Part) const
	{
		for (const std::string& L : Lines)
			if (L.find(Part) != std::string::npos)
				return true;
		return false;
	}
	std::vector<std::string> Lines;

private:
	FOutputDevice* Saved;
};

// A fresh installation: main ini "Korrin.ini", user ini "User.ini", the
// object system running, the language "int".
class FConfigTest : public FIniTempHomeTest
{
protected:
	void SetUp() override
	{
		FIniTempHomeTest::SetUp();
		ZrObjTest::EnsureObjects();
		SavedStarted = GIsStarted;
		SavedSysCreated = GSysCreated;
		GSysCreated = 1;
		SavedConfig = GConfig;
		appStrcpy(SavedCmdLine, GCmdLine);
		GCmdLine[0] = 0;
		GIsStarted = 1;
		Cache = new FConfigCacheIni();
		Cache->Init(u"Korrin.ini", u"User.ini", 0);
		GConfig = Cache;
		UObject::SetLanguage(u"int");
	}
	void TearDown() override
	{
		UObject::SetLanguage(u"int");
		GConfig = SavedConfig;
		GIsStarted = SavedStarted;
		GSysCreated = SavedSysCreated;
		appStrcpy(GCmdLine, SavedCmdLine);
		delete Cache;
		FIniTempHomeTest::TearDown();
	}

	// A name no earlier test used.
	static std::u16string Unique(const char* Base)
	{
		static int Counter = 0;
		return W(std::string(Base) + std::to_string(++Counter));
	}

	static UPackage* Package(const std::u16string& Name) { return UObject::CreatePackage(nullptr, Name.c_str()); }

	// A script-like class inside Pkg, deriving from Super.
	static UClass* MakeClass(UObject* Pkg, const std::u16string& Name, UClass* Super, DWORD Flags,
	                         const TCHAR* ConfigName = u"System")
	{
		UClass* C = ConstructObject<UClass>(UClass::StaticClass(), Pkg, FName(Name.c_str()));
		C->SuperField = Super;
		C->Children = nullptr;
		C->ClassFlags = Flags;
		C->ClassWithin = UObject::StaticClass();
		C->ClassConstructor = Super->ClassConstructor;
		C->ClassVTable = Super->ClassVTable;
		C->PropertiesSize = Super->GetPropertiesSize();
		C->ClassConfigName = FName(ConfigName);
		return C;
	}
	template <class T> static T* Prop(UClass* C, const TCHAR* Name, DWORD Flags = CPF_Config, INT Dim = 1)
	{
		return ZrPropTest::AddProp<T>(C, Name, Flags, Dim);
	}
	template <class TInner> static UArrayProperty* ArrayProp(UClass* C, const TCHAR* Name, DWORD Flags = CPF_Config)
	{
		UArrayProperty* A = ZrPropTest::AddProp<UArrayProperty>(C, Name, Flags);
		A->Inner = ConstructObject<TInner>(TInner::StaticClass(), A, FName(Name));
		A->Inner->PropertyFlags = Flags;
		return A;
	}
	// Lays the class out with zeroed defaults (super's copied in).
	static void Finish(UClass* C)
	{
		FArchive Ar;
		C->Link(Ar, 1);
		C->Defaults.Empty();
		C->Defaults.AddZeroed(C->GetPropertiesSize());
		UClass* Super = C->GetSuperClass();
		if (Super && Super->Defaults.Num() > static_cast<INT>(sizeof(UObject)))
			appMemcpy(C->Defaults.GetData() + sizeof(UObject), Super->Defaults.GetData() + sizeof(UObject),
			          Super->Defaults.Num() - sizeof(UObject));
		UObject::InitClassDefaultObject(C);
	}
	static UObject* New(UClass* C, UObject* Outer, const TCHAR* Name = nullptr)
	{
		return UObject::StaticConstructObject(C, Outer, Name ? FName(Name) : FName(NAME_None));
	}

	template <typename T> static T& At(UObject* Obj, UProperty* P, INT i = 0)
	{
		return *reinterpret_cast<T*>(P->ElementAddress(reinterpret_cast<BYTE*>(Obj), i));
	}
	static TArray<INT>& IntArray(UObject* Obj, UProperty* P) { return At<TArray<INT>>(Obj, P); }

	std::string UserFile(const std::string& Name) { return ReadBytes(Name); }

	FConfigCacheIni* Cache = nullptr;
	FConfigCache* SavedConfig = nullptr;
	UBOOL SavedStarted = 0;
	UBOOL SavedSysCreated = 0;
	TCHAR SavedCmdLine[CMDLINE_CHARS];
};
} // namespace ZrConfigTest
