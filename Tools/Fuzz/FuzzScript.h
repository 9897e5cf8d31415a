// What the script fuzz target and its seed program share: the start of the
// object system and the one script class whose function "Main" takes each
// input as its code. Both programs start the same way and build the class
// in the same order, so that the object and name indices a seed's code
// refers to (code in memory names objects by table index) are the target's.
#pragma once

#include "Core.h"
#include "ScriptKit.h"

#include <stdio.h>

// The native base of the class: it counts the script calls of one input and
// takes every call past the budget (the body does not run), so that a body
// calling itself more than once per run cannot branch into billions of
// calls within the recursion limit.
class UFuzzScriptBase : public UObject
{
	DECLARE_CLASS(UFuzzScriptBase, UObject, 0, ZrFuzzScript)
public:
	UFuzzScriptBase() {}
	UBOOL ProcessRemoteFunction(UFunction*, void*, FFrame*) override { return ++Calls() > CallBudget(); }
	static INT& Calls()
	{
		static INT Count = 0;
		return Count;
	}
	static INT CallBudget() { return 20000; }
};

namespace ZrFuzzScript
{
// The class: a few properties of each common kind, Core's vector, a
// helper taking and returning an int, a string function, a delegate of the
// helper's signature, and Main(A, F, S) returning an int with a local of
// each kind.
struct FFuzzClass
{
	FScriptClassBuilder B{TEXT("FuzzScript"), TEXT("FuzzClass"), UFuzzScriptBase::StaticClass()};
	UStruct* Vec = nullptr;
	UProperty* IntProp = nullptr;
	UProperty* FloatProp = nullptr;
	UProperty* StrProp = nullptr;
	UProperty* VecProp = nullptr;
	UProperty* BoolProp = nullptr;
	UProperty* NameProp = nullptr;
	UProperty* ObjProp = nullptr;
	UProperty* IntList = nullptr;
	UProperty* Fixed = nullptr;
	UProperty* Handler = nullptr;
	UFunction* Helper = nullptr;
	UProperty* HelperX = nullptr;
	UFunction* Join = nullptr;
	UFunction* Main = nullptr;
	UProperty* A = nullptr;
	UProperty* F = nullptr;
	UProperty* S = nullptr;
	UProperty* L0 = nullptr;
	UProperty* L1 = nullptr;
	UProperty* LF = nullptr;
	UProperty* LS = nullptr;
	UProperty* LV = nullptr;
	UProperty* LB = nullptr;
	UProperty* LA = nullptr;

	// Builds and finishes the class; false (with the builder's error) when
	// something is wrong with the build itself.
	UBOOL Build()
	{
		// Core's vector and rotator, declared in Object as the Core package
		// declares them (vector constants and the vector natives are typed
		// by them).
		if (!FindObject<UStruct>(UObject::StaticClass(), TEXT("Vector")))
		{
			FScriptClassBuilder Core(UObject::StaticClass());
			Core.AddProperty(TEXT("ObjectInternal"), FSkType::Pointer(), CPF_Native | CPF_Transient,
			                 INT(sizeof(UObject) / 8));
			UStruct* Vector = Core.AddStruct(TEXT("Vector"));
			for (const TCHAR* Axis : {TEXT("X"), TEXT("Y"), TEXT("Z")})
				Core.AddProperty(Vector, Axis, FSkType::Float());
			UStruct* Rotator = Core.AddStruct(TEXT("Rotator"));
			for (const TCHAR* Axis : {TEXT("Pitch"), TEXT("Yaw"), TEXT("Roll")})
				Core.AddProperty(Rotator, Axis, FSkType::Int());
			if (!Core.Finish())
				return 0;
		}
		Vec = FindObject<UStruct>(UObject::StaticClass(), TEXT("Vector"));
		IntProp = B.AddProperty(TEXT("IntProp"), FSkType::Int());
		FloatProp = B.AddProperty(TEXT("FloatProp"), FSkType::Float());
		StrProp = B.AddProperty(TEXT("StrProp"), FSkType::String());
		VecProp = B.AddProperty(TEXT("VecProp"), FSkType::StructOf(Vec));
		BoolProp = B.AddProperty(TEXT("BoolProp"), FSkType::Bool());
		NameProp = B.AddProperty(TEXT("NameProp"), FSkType::Name());
		ObjProp = B.AddProperty(TEXT("ObjProp"), FSkType::Object(UObject::StaticClass()));
		const FSkType IntType = FSkType::Int();
		IntList = B.AddProperty(TEXT("IntList"), FSkType::Array(IntType));
		Fixed = B.AddProperty(TEXT("Fixed"), FSkType::Int(), 0, 4);

		// Helper(X): X + IntProp.
		Helper = B.AddFunction(TEXT("Helper"));
		HelperX = B.AddParm(Helper, TEXT("X"), FSkType::Int());
		B.AddReturn(Helper, FSkType::Int());
		{
			FScriptAssembler Asm;
			Asm.Token(EX_Return).Native(146).LocalVar(HelperX).InstanceVar(IntProp).EndParms();
			Asm.Token(EX_Return).Nothing().Token(EX_EndOfScript);
			B.SetCode(Helper, Asm);
		}
		Handler = B.AddProperty(TEXT("Handler"), FSkType::Delegate(Helper));

		// Join(P, Q): P $ Q.
		Join = B.AddFunction(TEXT("Join"));
		UProperty* P = B.AddParm(Join, TEXT("P"), FSkType::String());
		UProperty* Q = B.AddParm(Join, TEXT("Q"), FSkType::String());
		B.AddReturn(Join, FSkType::String());
		{
			FScriptAssembler Asm;
			Asm.Token(EX_Return).Native(112).LocalVar(P).LocalVar(Q).EndParms();
			Asm.Token(EX_Return).Nothing().Token(EX_EndOfScript);
			B.SetCode(Join, Asm);
		}

		Main = B.AddFunction(TEXT("Main"));
		A = B.AddParm(Main, TEXT("A"), FSkType::Int());
		F = B.AddParm(Main, TEXT("F"), FSkType::Float());
		S = B.AddParm(Main, TEXT("S"), FSkType::String());
		B.AddReturn(Main, FSkType::Int());
		L0 = B.AddLocal(Main, TEXT("L0"), FSkType::Int());
		L1 = B.AddLocal(Main, TEXT("L1"), FSkType::Int());
		LF = B.AddLocal(Main, TEXT("LF"), FSkType::Float());
		LS = B.AddLocal(Main, TEXT("LS"), FSkType::String());
		LV = B.AddLocal(Main, TEXT("LV"), FSkType::StructOf(Vec));
		LB = B.AddLocal(Main, TEXT("LB"), FSkType::Bool());
		LA = B.AddLocal(Main, TEXT("LA"), FSkType::Array(IntType));
		{
			FScriptAssembler Asm;
			Asm.Token(EX_Return).LocalVar(A);
			Asm.Token(EX_Return).Nothing().Token(EX_EndOfScript);
			B.SetCode(Main, Asm);
		}
		return B.Finish();
	}
};

// Starts the allocator, names and the object system with Core's classes,
// turns scripting on and builds the class (null, with the reason on
// standard error, when the build fails).
inline FFuzzClass* StartScript()
{
	appInstallDefaultMalloc();
	FName::StaticInit();
	RegisterCoreClasses();
	UObject::StaticInit();
	GIsClient = GIsServer = 1;
	GIsScriptable = 1;
	FFuzzClass* Class = new FFuzzClass();
	if (!Class->Build())
	{
		ANSICHAR Why[1024];
		appToAnsi(*Class->B.GetError(), Why, sizeof(Why));
		fprintf(stderr, "the fuzz class does not build: %s\n", Why);
		return nullptr;
	}
	return Class;
}
} // namespace ZrFuzzScript
