// Fixture packages shared by PackageDump's tests and the package fuzzer's
// seed corpus, written with the tests' package writer.
#pragma once

#include "PackageTestSupport.h"
#include "ScriptKit.h"

namespace ZrPkgFixtures
{
using ZrPkgTest::Compact;
using ZrPkgTest::FTestPackage;

inline void Append(TArray<BYTE>& To, const TArray<BYTE>& From)
{
	for (INT i = 0; i < From.Num(); i++)
		To.AddItem(From(i));
}
inline void Append(TArray<BYTE>& To, std::initializer_list<int> From)
{
	for (int B : From)
		To.AddItem(BYTE(B));
}

// Imports at three depths (Core, Core.TextBuffer, Core.Package) and three
// exports: a group "Pics", "First" and "Pics.Second" (text buffers).
inline FTestPackage GroupedTextBuffers(INT Version = 127)
{
	FTestPackage P;
	P.Version = Version;
	const INT CorePkg = P.Import(TEXT("Core"), TEXT("Package"), 0, TEXT("Core"));
	const INT TextBuffer = P.Import(TEXT("Core"), TEXT("Class"), CorePkg, TEXT("TextBuffer"));
	const INT PackageClass = P.Import(TEXT("Core"), TEXT("Class"), CorePkg, TEXT("Package"));
	const INT Group = P.Export(PackageClass, 0, 0, TEXT("Pics"), TArray<BYTE>());
	P.Export(TextBuffer, 0, 0, TEXT("First"), P.TextBufferData());
	P.Export(TextBuffer, 0, Group, TEXT("Second"), P.TextBufferData());
	return P;
}

// One struct "Coded" whose code is a final call (no function) with an
// integer zero, a version-100 debug record that belongs to the call, an
// 8-bit string, a default case and the end of the script: 7 tokens.
inline FTestPackage StructWithCode()
{
	FTestPackage P;
	const INT CorePkg = P.Import(TEXT("Core"), TEXT("Package"), 0, TEXT("Core"));
	const INT StructClass = P.Import(TEXT("Core"), TEXT("Class"), CorePkg, TEXT("Struct"));
	// No properties, super, next, script text, children; the name; the
	// licensee field, line and text position.
	TArray<BYTE> D = P.PlainData();
	Append(D, {0, 0, 0, 0});
	Append(D, Compact(P.Name(TEXT("Coded"))));
	Append(D, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
	TArray<BYTE> Code;
	Append(Code, {0x1C, 0x00, 0x25, 0x16, 0x42, 100,  0,   0, 0,    1,    0,    0,   0,
	              2,    0,    0,    0,    3,    0x1F, 'a', 0, 0x0A, 0xFF, 0xFF, 0x47});
	// The object operand takes one byte in the file and four in memory.
	const INT MemorySize = Code.Num() + 3;
	Append(D, {MemorySize & 0xFF, (MemorySize >> 8) & 0xFF, (MemorySize >> 16) & 0xFF, (MemorySize >> 24) & 0xFF});
	Append(D, Code);
	P.Export(StructClass, 0, 0, TEXT("Coded"), D);
	return P;
}

// A script class "Gadget" built in package PackageName: properties of
// several kinds, a struct, a constant, an enumeration, a function "Add"
// (Count = 70000; return X), a state "Idle" with code and a label table,
// defaults Count 42 and Title "Gizmo", and an object "Thing" with Count -7.
// Everything is written through the objects' own serialisers into Out.
// False (with the builder's error in Error) when the class cannot be made.
inline UBOOL ScriptClassPackage(const TCHAR* PackageName, FTestPackage& Out, FString& Error)
{
	FScriptClassBuilder B(PackageName, TEXT("Gadget"));
	UEnum* Mode = B.AddEnum(TEXT("EMode"), {TEXT("MODE_Off"), TEXT("MODE_On")});
	UStruct* Pair = B.AddStruct(TEXT("Pair"));
	B.AddProperty(Pair, TEXT("A"), FSkType::Int());
	UProperty* Count = B.AddProperty(TEXT("Count"), FSkType::Int());
	B.AddProperty(TEXT("Mode"), FSkType::Byte(Mode));
	B.AddProperty(TEXT("bOn"), FSkType::Bool());
	B.AddProperty(TEXT("Title"), FSkType::String());
	B.AddProperty(TEXT("Both"), FSkType::StructOf(Pair));
	B.AddProperty(TEXT("List"), FSkType::Array(FSkType::Int()));
	B.AddConst(TEXT("MaxCount"), TEXT("10"));
	UFunction* AddFunc = B.AddFunction(TEXT("Add"));
	UProperty* X = B.AddParm(AddFunc, TEXT("X"), FSkType::Int());
	B.AddReturn(AddFunc, FSkType::Int());
	{
		FScriptAssembler A;
		A.Token(EX_Let).InstanceVar(Count).IntConst(70000);
		A.Token(EX_Return).LocalVar(X);
		B.SetCode(AddFunc, A);
	}
	UState* Idle = B.AddState(TEXT("Idle"));
	{
		FScriptAssembler A;
		const FSkLabel Begin = A.NewLabel(TEXT("Begin"));
		A.Bind(Begin);
		A.StringConst(TEXT("x"));
		A.NameConst(FName(TEXT("Idle")));
		A.Token(EX_Stop);
		TArray<FSkLabel> Labels;
		Labels.AddItem(Begin);
		const INT Table = A.LabelTable(Labels);
		B.SetStateCode(Idle, A, Table);
	}
	B.SetDefaultInt(TEXT("Count"), 42);
	B.SetDefaultString(TEXT("Title"), TEXT("Gizmo"));
	if (B.HasError() || !B.Finish())
	{
		Error = B.GetError();
		return 0;
	}
	UObject* Thing = UObject::StaticConstructObject(B.GetClass(), B.GetPackage(), FName(TEXT("Thing")), RF_Public);
	*reinterpret_cast<INT*>(reinterpret_cast<BYTE*>(Thing) + Count->Offset) = -7;
	ZrPkgTest::FTestObjectSaver Saver(B.GetPackage(), Out);
	Saver.SaveAll();
	return 1;
}
} // namespace ZrPkgFixtures
