// Damaged packages found by fuzzing the loader: each must fail its load
// cleanly and leave every remaining object whole.
#include "ZrFileManagerLinux.h"
#include "PackageTestSupport.h"

#include <set>

using namespace ZrPkgTest;

namespace
{
// Every live object's outer and class are live objects too.
void ExpectObjectTableWhole()
{
	std::set<UObject*> Live;
	for (INT i = 0; i < UObject::GetObjectTableSize(); i++)
		if (UObject* Obj = UObject::GetIndexedObject(i))
			Live.insert(Obj);
	for (UObject* Obj : Live)
	{
		EXPECT_TRUE(!Obj->GetOuter() || Live.count(Obj->GetOuter())) << "an object outlived its outer";
		EXPECT_TRUE(Live.count(Obj->GetClass())) << "an object outlived its class";
	}
}

class PackageLoadDamageTest : public ZrPkgTest::FPackageFixture
{
protected:
	UObject* Load(const char* File, const TArray<BYTE>& Bytes)
	{
		const FString Path = Dir.Save(File, Bytes);
		return UObject::LoadPackage(nullptr, *Path, LF_Quiet | LF_NoWarning);
	}
};
} // namespace

// A package may mark its exports native. When its load fails, the objects
// it made go whatever their flags say: a "native" export kept after its
// outer and class were destroyed would point at freed memory.
TEST_F(PackageLoadDamageTest, FailedLoadDestroysExportsMarkedNative)
{
	FTestPackage P;
	const INT CorePkg = P.Import(TEXT("Core"), TEXT("Package"), 0, TEXT("Core"));
	const INT PackageClass = P.Import(TEXT("Core"), TEXT("Class"), CorePkg, TEXT("Package"));
	const INT TextBuffer = P.Import(TEXT("Core"), TEXT("Class"), CorePkg, TEXT("TextBuffer"));
	const DWORD NativeFlags = DWORD(RF_Public) | RF_LoadContextFlags | RF_Native;
	const INT Group = P.Export(PackageClass, 0, 0, TEXT("Group"), TArray<BYTE>());
	P.Export(TextBuffer, 0, Group, TEXT("Child"), P.TextBufferData(), NativeFlags);
	// Damaged data: a property name outside the name table.
	TArray<BYTE> Bad;
	Bad.AddItem(0x3F);
	P.Export(TextBuffer, 0, Group, TEXT("Broken"), Bad, NativeFlags);
	EXPECT_EQ(Load("NativeMarked.q", P.Write()), nullptr);
	EXPECT_EQ(UObject::StaticFindObject(nullptr, ANY_PACKAGE, TEXT("NativeMarked.Group.Child")), nullptr);
	ExpectObjectTableWhole();
}

// A second export of the same name fails the load; the first, marked
// native by the file, is still an object of the failed load, not one from
// before it.
TEST_F(PackageLoadDamageTest, FailedLoadDestroysANativeMarkedExportItReplaced)
{
	FTestPackage P;
	const INT CorePkg = P.Import(TEXT("Core"), TEXT("Package"), 0, TEXT("Core"));
	const INT PackageClass = P.Import(TEXT("Core"), TEXT("Class"), CorePkg, TEXT("Package"));
	const INT TextBuffer = P.Import(TEXT("Core"), TEXT("Class"), CorePkg, TEXT("TextBuffer"));
	const DWORD Flags = DWORD(RF_Public) | RF_LoadContextFlags;
	const INT Group = P.Export(PackageClass, 0, 0, TEXT("Group"), TArray<BYTE>());
	P.Export(TextBuffer, 0, Group, TEXT("Twin"), P.TextBufferData(), Flags | RF_Native);
	P.Export(TextBuffer, 0, Group, TEXT("Twin"), P.TextBufferData(), Flags);
	TArray<BYTE> Bad;
	Bad.AddItem(0x3F);
	P.Export(TextBuffer, 0, Group, TEXT("Broken"), Bad, Flags);
	EXPECT_EQ(Load("NativeTwin.q", P.Write()), nullptr);
	EXPECT_EQ(UObject::StaticFindObject(nullptr, ANY_PACKAGE, TEXT("NativeTwin.Group.Twin")), nullptr);
	ExpectObjectTableWhole();
}

// A load that succeeds keeps its exports marked native.
TEST_F(PackageLoadDamageTest, LoadedExportsMarkedNativeLoad)
{
	FTestPackage P;
	const INT CorePkg = P.Import(TEXT("Core"), TEXT("Package"), 0, TEXT("Core"));
	const INT TextBuffer = P.Import(TEXT("Core"), TEXT("Class"), CorePkg, TEXT("TextBuffer"));
	P.Export(TextBuffer, 0, 0, TEXT("Child"), P.TextBufferData(), DWORD(RF_Public) | RF_LoadContextFlags | RF_Native);
	UObject* Pkg = Load("NativeLoaded.q", P.Write());
	ASSERT_NE(Pkg, nullptr);
	EXPECT_NE(UObject::StaticFindObject(nullptr, ANY_PACKAGE, TEXT("NativeLoaded.Child")), nullptr);
	ExpectObjectTableWhole();
}

namespace
{
TArray<BYTE> Concat(std::initializer_list<TArray<BYTE>> Parts)
{
	TArray<BYTE> Out;
	for (const TArray<BYTE>& P : Parts)
		for (INT i = 0; i < P.Num(); i++)
			Out.AddItem(P(i));
	return Out;
}
TArray<BYTE> Zeros(INT Count)
{
	TArray<BYTE> Out;
	Out.AddZeroed(Count);
	return Out;
}
} // namespace

// References inside object data that name an object of the wrong kind are
// load errors, not objects used as what they are not.
TEST_F(PackageLoadDamageTest, ReferencesOfTheWrongKindAreRefused)
{
	struct FCase
	{
		const char* What;
		// Makes the package: the last export is the one that fails.
		void (*Make)(FTestPackage& P, INT Plain, INT StructClass, INT TextBuffer);
	};
	// The data of a struct with no code: no properties, super Super, then
	// next, script text, children, its name, licensee field, line, text
	// position and a code size of 0.
	static auto StructData = [](FTestPackage& P, INT Super, const TCHAR* Name) {
		return Concat({P.PlainData(), Compact(Super), Zeros(3), Compact(P.Name(Name)), Zeros(16)});
	};
	const FCase Cases[] = {
	    {"a struct whose super is a text buffer", [](FTestPackage& P, INT Plain, INT StructClass, INT)
	     { P.Export(StructClass, 0, 0, TEXT("Odd"), StructData(P, Plain, TEXT("Odd"))); }},
	    {"a struct whose children are a text buffer",
	     [](FTestPackage& P, INT Plain, INT StructClass, INT)
	     {
		     P.Export(StructClass, 0, 0, TEXT("Odd"),
		              Concat({P.PlainData(), Zeros(3), Compact(Plain), Compact(P.Name(TEXT("Odd"))), Zeros(16)}));
	     }},
	    {"a state frame whose node is a text buffer",
	     [](FTestPackage& P, INT Plain, INT, INT TextBuffer)
	     {
		     P.Export(TextBuffer, 0, 0, TEXT("Odd"), Concat({Compact(Plain), Zeros(13), P.TextBufferData()}),
		              DWORD(RF_Public) | RF_LoadContextFlags | RF_HasStateFrame);
	     }},
	    {"a state frame whose code offset is outside its node's code",
	     [](FTestPackage& P, INT, INT StructClass, INT TextBuffer)
	     {
		     const INT Node = P.Export(StructClass, 0, 0, TEXT("Node"), StructData(P, 0, TEXT("Node")));
		     P.Export(TextBuffer, 0, 0, TEXT("Odd"), Concat({Compact(Node), Zeros(13), Compact(5), P.TextBufferData()}),
		              DWORD(RF_Public) | RF_LoadContextFlags | RF_HasStateFrame);
	     }},
	};
	INT Round = 0;
	for (const FCase& C : Cases)
	{
		SCOPED_TRACE(C.What);
		FTestPackage P;
		const INT CorePkg = P.Import(TEXT("Core"), TEXT("Package"), 0, TEXT("Core"));
		const INT StructClass = P.Import(TEXT("Core"), TEXT("Class"), CorePkg, TEXT("Struct"));
		const INT TextBuffer = P.Import(TEXT("Core"), TEXT("Class"), CorePkg, TEXT("TextBuffer"));
		const INT Plain = P.Export(TextBuffer, 0, 0, TEXT("Plain"), P.TextBufferData());
		C.Make(P, Plain, StructClass, TextBuffer);
		const std::string File = "WrongKind" + std::to_string(++Round) + ".q";
		EXPECT_EQ(Load(File.c_str(), P.Write()), nullptr);
		EXPECT_EQ(UObject::GObjBeginLoadCount, 0);
		ExpectObjectTableWhole();
	}
	// The well-formed neighbour of the last case loads.
	FTestPackage P;
	const INT CorePkg = P.Import(TEXT("Core"), TEXT("Package"), 0, TEXT("Core"));
	const INT StructClass = P.Import(TEXT("Core"), TEXT("Class"), CorePkg, TEXT("Struct"));
	const INT TextBuffer = P.Import(TEXT("Core"), TEXT("Class"), CorePkg, TEXT("TextBuffer"));
	const INT Node = P.Export(StructClass, 0, 0, TEXT("Node"), StructData(P, 0, TEXT("Node")));
	P.Export(TextBuffer, 0, 0, TEXT("Fine"), Concat({Compact(Node), Zeros(13), Compact(-1), P.TextBufferData()}),
	         DWORD(RF_Public) | RF_LoadContextFlags | RF_HasStateFrame);
	EXPECT_NE(Load("WrongKindFine.q", P.Write()), nullptr);
}

// Array properties whose element properties lead back to themselves would
// link without end.
TEST_F(PackageLoadDamageTest, ElementPropertiesThatLoopAreRefused)
{
	for (INT Variant = 0; Variant < 2; Variant++)
	{
		SCOPED_TRACE(Variant == 0 ? "an array of itself" : "two arrays of each other");
		FTestPackage P;
		const INT CorePkg = P.Import(TEXT("Core"), TEXT("Package"), 0, TEXT("Core"));
		const INT StructClass = P.Import(TEXT("Core"), TEXT("Class"), CorePkg, TEXT("Struct"));
		const INT ArrayClass = P.Import(TEXT("Core"), TEXT("Class"), CorePkg, TEXT("ArrayProperty"));
		// Export 1: a struct whose first child is export 2. Export 2 (and 3):
		// array properties inside it; no properties, super, next, a dimension
		// of 1, no flags, category None, then the element property.
		auto ArrayData = [&](INT Inner)
		{
			TArray<BYTE> One;
			One.AddItem(1);
			return Concat(
			    {P.PlainData(), Zeros(2), One, Zeros(3), Zeros(4), Compact(P.Name(TEXT("None"))), Compact(Inner)});
		};
		P.Export(StructClass, 0, 0, TEXT("Holder"),
		         Concat({P.PlainData(), Zeros(3), Compact(2), Compact(P.Name(TEXT("Holder"))), Zeros(16)}));
		P.Export(ArrayClass, 0, 1, TEXT("Loop"), ArrayData(Variant == 0 ? 2 : 3));
		if (Variant == 1)
			P.Export(ArrayClass, 0, 1, TEXT("Back"), ArrayData(2));
		const std::string File = "InnerLoop" + std::to_string(Variant) + ".q";
		EXPECT_EQ(Load(File.c_str(), P.Write()), nullptr);
		EXPECT_EQ(UObject::GObjBeginLoadCount, 0);
		ExpectObjectTableWhole();
	}
}

// Chains of fields and of supers read from object data must end.
TEST_F(PackageLoadDamageTest, FieldAndSuperChainsThatLoopAreRefused)
{
	for (INT Variant = 0; Variant < 4; Variant++)
	{
		const char* const What[] = {"fields that follow each other", "a field that follows itself",
		                            "structs that extend each other", "a field of another struct in the chain"};
		SCOPED_TRACE(What[Variant]);
		FTestPackage P;
		const INT CorePkg = P.Import(TEXT("Core"), TEXT("Package"), 0, TEXT("Core"));
		const INT StructClass = P.Import(TEXT("Core"), TEXT("Class"), CorePkg, TEXT("Struct"));
		const INT IntClass = P.Import(TEXT("Core"), TEXT("Class"), CorePkg, TEXT("IntProperty"));
		// A struct: no properties, super, next, script text, children, its
		// name, licensee field, line, text position, no code.
		auto StructData = [&](INT Super, INT Children, const TCHAR* Name) {
			return Concat(
			    {P.PlainData(), Compact(Super), Zeros(2), Compact(Children), Compact(P.Name(Name)), Zeros(16)});
		};
		// An int property: no properties, super, next, dimension 1, no
		// flags, category None.
		auto IntData = [&](INT Next)
		{
			TArray<BYTE> One;
			One.AddItem(1);
			return Concat(
			    {P.PlainData(), Zeros(1), Compact(Next), One, Zeros(3), Zeros(4), Compact(P.Name(TEXT("None")))});
		};
		if (Variant == 3)
		{
			P.Export(StructClass, 0, 0, TEXT("Holder"), StructData(0, 2, TEXT("Holder")));
			P.Export(IntClass, 0, 1, TEXT("A"), IntData(3));
			P.Export(IntClass, 0, 4, TEXT("B"), IntData(0));
			P.Export(StructClass, 0, 0, TEXT("Other"), StructData(0, 0, TEXT("Other")));
		}
		else if (Variant < 2)
		{
			P.Export(StructClass, 0, 0, TEXT("Holder"), StructData(0, 2, TEXT("Holder")));
			P.Export(IntClass, 0, 1, TEXT("A"), IntData(Variant == 0 ? 3 : 2));
			P.Export(IntClass, 0, 1, TEXT("B"), IntData(2));
		}
		else
		{
			P.Export(StructClass, 0, 0, TEXT("First"), StructData(2, 0, TEXT("First")));
			P.Export(StructClass, 0, 0, TEXT("Second"), StructData(1, 0, TEXT("Second")));
		}
		const std::string File = "ChainLoop" + std::to_string(Variant) + ".q";
		EXPECT_EQ(Load(File.c_str(), P.Write()), nullptr);
		EXPECT_EQ(UObject::GObjBeginLoadCount, 0);
		ExpectObjectTableWhole();
	}
}

// References that point outside the tables, through a chain of outers or
// as the most negative compact index, are refused before anything follows
// them.
TEST_F(PackageLoadDamageTest, ReferencesOutsideTheTablesAreRefused)
{
	struct FCase
	{
		const char* What;
		void (*Damage)(FTestPackage& P);
	};
	const FCase Cases[] = {
	    {"an outer's outer outside the imports", [](FTestPackage& P) { P.Imports(2).Outer = -1000; }},
	    {"an import outer of -2147483648", [](FTestPackage& P) { P.Imports(2).Outer = INT(0x80000000u); }},
	    {"an export class of -2147483648", [](FTestPackage& P) { P.Exports(0).Class = INT(0x80000000u); }},
	    {"an export outer's outer outside the exports",
	     [](FTestPackage& P)
	     {
		     P.Exports(0).Outer = 2;
		     P.Exports(1).Outer = 1000;
	     }},
	    {"a reference of -2147483648 in object data",
	     [](FTestPackage& P)
	     {
		     P.Exports(1).Flags |= RF_HasStateFrame;
		     P.Exports(1).Data = Concat({Compact(INT(0x80000000u)), Zeros(13), P.PlainData()});
	     }},
	};
	INT Round = 0;
	for (const FCase& C : Cases)
	{
		SCOPED_TRACE(C.What);
		FTestPackage P;
		const INT CorePkg = P.Import(TEXT("Core"), TEXT("Package"), 0, TEXT("Core"));
		const INT TextBuffer = P.Import(TEXT("Core"), TEXT("Class"), CorePkg, TEXT("TextBuffer"));
		// Import 2 is an object whose outer is import 1 (the class).
		P.Import(TEXT("Core"), TEXT("TextBuffer"), TextBuffer, TEXT("Inner"));
		P.Export(TextBuffer, 0, 0, TEXT("First"), P.TextBufferData());
		P.Export(TextBuffer, 0, 0, TEXT("Second"), P.TextBufferData());
		C.Damage(P);
		const std::string File = "OutsideRef" + std::to_string(++Round) + ".q";
		EXPECT_EQ(Load(File.c_str(), P.Write()), nullptr);
		EXPECT_EQ(UObject::GObjBeginLoadCount, 0);
		ExpectObjectTableWhole();
	}
}

// The data of a class: super Super, no next or script text, children
// Children, its name, licensee field, line, text position, no code; the
// state's masks, label table and flags; the class's flags, GUID, no
// dependencies or package imports, its within class, config name None, no
// hidden categories, no defaults.
TArray<BYTE> ClassData(FTestPackage& P, INT Super, const TCHAR* Name, INT Children, INT Within)
{
	return Concat({Compact(Super), Zeros(2), Compact(Children), Compact(P.Name(Name)), Zeros(16), Zeros(22), Zeros(20),
	               Zeros(2), Compact(Within), P.PlainData(), Zeros(1), P.PlainData()});
}

// A stored class must name the class it lives within: objects of a class
// without one cannot be made.
TEST_F(PackageLoadDamageTest, ClassWithoutAWithinClassIsRefused)
{
	for (INT Within = 0; Within < 2; Within++)
	{
		SCOPED_TRACE(Within ? "within Object" : "within nothing");
		FTestPackage P;
		const INT CorePkg = P.Import(TEXT("Core"), TEXT("Package"), 0, TEXT("Core"));
		const INT ObjectClass = P.Import(TEXT("Core"), TEXT("Class"), CorePkg, TEXT("Object"));
		const FString Name = FString::Printf(TEXT("Widget%i"), Within);
		const INT Class =
		    P.Export(0, ObjectClass, 0, *Name, ClassData(P, ObjectClass, *Name, 0, Within ? ObjectClass : 0));
		P.Export(Class, 0, 0, TEXT("Thing"), P.PlainData());
		const std::string File = "NoWithin" + std::to_string(Within) + ".q";
		UObject* Pkg = Load(File.c_str(), P.Write());
		EXPECT_EQ(Pkg != nullptr, Within != 0);
		EXPECT_EQ(UObject::GObjBeginLoadCount, 0);
		ExpectObjectTableWhole();
	}
}

// A class whose own data refers to an object of itself: the object cannot
// be made while the class has no layout yet.
TEST_F(PackageLoadDamageTest, ObjectOfAClassStillBeingReadIsRefused)
{
	FTestPackage P;
	const INT CorePkg = P.Import(TEXT("Core"), TEXT("Package"), 0, TEXT("Core"));
	const INT ObjectClass = P.Import(TEXT("Core"), TEXT("Class"), CorePkg, TEXT("Object"));
	// Export 1 is the class; its children are export 2, an object of it.
	P.Export(0, ObjectClass, 0, TEXT("Selfish"), ClassData(P, ObjectClass, TEXT("Selfish"), 2, ObjectClass));
	P.Export(1, 0, 0, TEXT("Mine"), P.PlainData());
	EXPECT_EQ(Load("Selfish.q", P.Write()), nullptr);
	EXPECT_EQ(UObject::GObjBeginLoadCount, 0);
	ExpectObjectTableWhole();
}
