// Helpers of the reference-tracing and console-command tests: an output
// device that keeps its lines, and small object graphs of a node class with
// three object references, each graph in a package of its own.
#pragma once

#include "PropertyTestSupport.h"
#include "TestSupport.h"
#include "ZrObjectRefs.h"
#include "ZrOutputDevice.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ZrRefsTest
{
using ZrObjTest::Narrow;

// Keeps every line written to it; ExecWarning lines start with "!".
class FLines : public FOutputDevice
{
public:
	FLines() : SavedSys(GSysCreated) { GSysCreated = 1; }
	~FLines() { GSysCreated = SavedSys; }
	void Serialize(const TCHAR* V, EName Event) override
	{
		Lines.push_back((Event == NAME_ExecWarning ? "!" : "") + Narrow(V));
	}
	std::string Text() const
	{
		std::string Out;
		for (const std::string& L : Lines)
			Out += L + "\n";
		return Out;
	}
	std::vector<std::string> Lines;

private:
	UBOOL SavedSys;
};

// A name no earlier test used.
inline std::u16string Unique(const char* Base)
{
	static int Counter = 0;
	const std::string S = std::string(Base) + std::to_string(++Counter);
	return std::u16string(S.begin(), S.end());
}
inline std::string N8(const std::u16string& S)
{
	return Narrow(S.c_str());
}

// The node class "RefsNode": object references Ref0, Ref1, Ref2.
inline UClass* NodeClass()
{
	static UClass* Class = nullptr;
	if (!Class)
	{
		ZrObjTest::EnsureObjects();
		Class = ZrPropTest::MakeClass(TEXT("RefsNode"));
		for (const TCHAR* Name : {TEXT("Ref0"), TEXT("Ref1"), TEXT("Ref2")})
			ZrPropTest::AddProp<UObjectProperty>(Class, Name)->PropertyClass = UObject::StaticClass();
		ZrPropTest::FinishClass(Class);
		Class->AddToRoot();
	}
	return Class;
}

// Nodes in a fresh package "<Base><n>".
struct FGraph
{
	UPackage* Package;
	std::string PackageName;

	explicit FGraph(const char* Base = "RefsPkg")
	{
		const std::u16string Name = Unique(Base);
		PackageName = N8(Name);
		Package = UObject::CreatePackage(nullptr, Name.c_str());
	}
	UObject* Node(const TCHAR* Name, UObject* Outer = nullptr)
	{
		return UObject::StaticConstructObject(NodeClass(), Outer ? Outer : Package,
		                                      Name ? FName(Name) : FName(NAME_None));
	}
	static UObject*& Ref(UObject* From, INT Slot)
	{
		UProperty* P = FindField<UProperty>(NodeClass(), Slot == 0   ? TEXT("Ref0")
		                                                 : Slot == 1 ? TEXT("Ref1")
		                                                             : TEXT("Ref2"));
		return *reinterpret_cast<UObject**>(P->ElementAddress(reinterpret_cast<BYTE*>(From)));
	}
	// "RefsNode <package>.<name>".
	std::string Full(const char* Name) const { return "RefsNode " + PackageName + "." + Name; }
};

// Keeps objects in the root set for one test.
class FRootScope
{
public:
	explicit FRootScope(std::initializer_list<UObject*> Objects)
	{
		for (UObject* O : Objects)
		{
			O->AddToRoot();
			Held.push_back(O);
		}
	}
	~FRootScope()
	{
		for (UObject* O : Held)
			O->RemoveFromRoot();
	}

private:
	std::vector<UObject*> Held;
};
} // namespace ZrRefsTest
