// Text export: "Begin Object" blocks of small object graphs, property lines
// against the class defaults, inline subobjects, the choice of an exporter
// by class and file type, and export to archives and files.
#include "PropertyCompoundSupport.h"
#include "TempHome.h"
#include "ZrConfig.h"
#include "ZrFile.h"
#include "ZrExport.h"
#include "ZrFactory.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace ZrPropTest;
using ZrObjTest::Narrow;

// Exporters of the tests: their classes and formats are set by each test on
// their defaults and cleared again, so that other tests never see them.
class UExportTestExporterA : public UExporter
{
	DECLARE_CLASS(UExportTestExporterA, UExporter, 0, CoreExportTest)
public:
	UExportTestExporterA() {}
	// The text carries IndentLevel, so a test can read from the output alone which indent the
	// exporter ran with. Object OfA exported at indent 6 gives "A:OfA@6".
	UBOOL ExportText(UObject* Object, const TCHAR*, FOutputDevice& Out, FFeedbackContext*) override
	{
		Out.Log(*FString::Printf(TEXT("A:%s@%i"), Object->GetName(), IndentLevel));
		return 1;
	}
};
class UExportTestExporterB : public UExporter
{
	DECLARE_CLASS(UExportTestExporterB, UExporter, 0, CoreExportTest)
public:
	UExportTestExporterB() {}
	UBOOL ExportText(UObject* Object, const TCHAR*, FOutputDevice& Out, FFeedbackContext*) override
	{
		Out.Log(*FString::Printf(TEXT("B:%s"), Object->GetName()));
		return 1;
	}
	// Writes the object's table index as one four-byte INT, which a test can compare with
	// GetIndex() to see that the right object reached the exporter.
	UBOOL ExportBinary(UObject* Object, const TCHAR*, FArchive& Ar, FFeedbackContext*) override
	{
		INT Index = Object->GetIndex();
		Ar << Index;
		return 1;
	}
};
IMPLEMENT_CLASS(UExportTestExporterA)
IMPLEMENT_CLASS(UExportTestExporterB)

namespace
{
// One counter serves every base name, so two calls in a process give different names even for the
// same base. Called first with "Thing" and then with "Plain", it returns "Thing1" and "Plain2".
FString UniqueName(const TCHAR* Base)
{
	static INT Serial = 0;
	return FString::Printf(TEXT("%s%i"), Base, ++Serial);
}

// A class with one property of several kinds; Child is exported inline.
struct FThingClass
{
	UClass* Class = nullptr;
	UIntProperty* Count = nullptr;
	UStrProperty* Title = nullptr;
	UBoolProperty* bFlag = nullptr;
	UFloatProperty* Scale = nullptr;
	UIntProperty* Slots = nullptr;
	UArrayProperty* List = nullptr;
	UObjectProperty* Child = nullptr;
	UObjectProperty* Other = nullptr;
	UDelegateProperty* OnPing = nullptr;
	UArrayProperty* Kids = nullptr;

	// The properties are added first, then the class is finished, and only then are values written
	// into its defaults. Export follows the order of the AddProp calls, so moving one of them
	// changes the expected texts below.
	explicit FThingClass(const FString& Name)
	{
		Class = MakeClass(*Name);
		Count = AddProp<UIntProperty>(Class, TEXT("Count"));
		Title = AddProp<UStrProperty>(Class, TEXT("Title"));
		bFlag = AddProp<UBoolProperty>(Class, TEXT("bFlag"));
		Scale = AddProp<UFloatProperty>(Class, TEXT("Scale"));
		// The last argument makes this a fixed array of three, which export writes element by
		// element as Slots(0) to Slots(2).
		Slots = AddProp<UIntProperty>(Class, TEXT("Slots"), 0, 3);
		List = AddProp<UArrayProperty>(Class, TEXT("List"));
		List->Inner = ConstructObject<UIntProperty>(UIntProperty::StaticClass(), List, FName(TEXT("List")));
		// CPF_ExportObject makes export write the referenced object as a nested block ahead of the
		// reference line. Other and Kids carry the flag too.
		Child = AddProp<UObjectProperty>(Class, TEXT("Child"), CPF_ExportObject);
		Child->PropertyClass = UObject::StaticClass();
		Other = AddProp<UObjectProperty>(Class, TEXT("Other"), CPF_ExportObject);
		Other->PropertyClass = UObject::StaticClass();
		// Export strips the leading underscores and the "__Delegate" ending, so this property
		// appears in the text as OnPing.
		OnPing = AddProp<UDelegateProperty>(Class, TEXT("__OnPing__Delegate"));
		Kids = AddProp<UArrayProperty>(Class, TEXT("Kids"), CPF_ExportObject);
		// The export flag sits on the array, not on this inner property, and the elements still
		// come out as nested blocks.
		Kids->Inner = ConstructObject<UObjectProperty>(UObjectProperty::StaticClass(), Kids, FName(TEXT("Kids")));
		static_cast<UObjectProperty*>(Kids->Inner)->PropertyClass = UObject::StaticClass();
		FinishClass(Class);
		// Defaults: Count 5, List [10].
		At<INT>(Class->GetDefaults(), Count) = 5;
		ListOf(Class->GetDefaults()).AddItem(10);
	}
	// Gives a reference straight into the raw data, with i picking the element of a fixed array. T
	// has to be the storage type of the property, such as BITFIELD for a bool, because the cast
	// checks nothing.
	template <class T> static T& At(BYTE* Data, UProperty* P, INT i = 0)
	{
		return *reinterpret_cast<T*>(P->ElementAddress(Data, i));
	}
	// An object's address serves as the start of its property data, so the same access works on
	// instances and on class defaults.
	template <class T> static T& At(UObject* Obj, UProperty* P, INT i = 0)
	{
		return At<T>(reinterpret_cast<BYTE*>(Obj), P, i);
	}
	TArray<INT>& ListOf(BYTE* Data) { return At<TArray<INT>>(Data, List); }
	TArray<INT>& ListOf(UObject* Obj) { return ListOf(reinterpret_cast<BYTE*>(Obj)); }
	TArray<UObject*>& KidsOf(UObject* Obj) { return At<TArray<UObject*>>(Obj, Kids); }
	UObject* New(const TCHAR* Name, UObject* Outer = nullptr)
	{
		return UObject::StaticConstructObject(Class, Outer ? Outer : UObject::GetTransientPackage(), FName(Name));
	}
};

// The null exporter makes the call look one up by class and type. Marks that the export leaves on
// nested objects are still set when this returns, so a second export of the same graph would start
// from them.
FString ExportT3D(UObject* Obj, INT Indent = 0)
{
	FStringOutputDevice Out;
	UExporter::ExportToOutputDevice(Obj, nullptr, Out, TEXT("T3D"), Indent);
	return Out;
}

// RF_ImportTag is the mark export leaves on an object it has written inline, and a marked object
// gets no second block. The marks outlive the export, so they are cleared on the whole table,
// where a slot may be empty.
void ClearImportTags()
{
	for (INT i = 0; i < UObject::GetObjectTableSize(); i++)
		if (UObject* Obj = UObject::GetIndexedObject(i))
			Obj->ClearFlags(RF_ImportTag);
}

// Restores the test exporters' defaults afterwards.
class ExportTest : public ::testing::Test
{
protected:
	void SetUp() override { ClearImportTags(); }
	// The defaults live as long as the process, while the supported classes are made by single
	// tests. Without this reset a later search could still pick one of these exporters.
	void TearDown() override
	{
		for (UClass* C : {UExportTestExporterA::StaticClass(), UExportTestExporterB::StaticClass()})
		{
			UExporter* D = reinterpret_cast<UExporter*>(C->GetDefaults());
			D->SupportedClass = nullptr;
			D->Formats.Empty();
		}
		ClearImportTags();
	}
	// Works on the class defaults because FindExporter has no instance to look at yet. The list is
	// emptied first, so the exporter ends up with exactly one format, whatever an earlier call
	// left there.
	static void SetExporter(UClass* ExporterClass, UClass* Supported, const TCHAR* Format)
	{
		UExporter* D = reinterpret_cast<UExporter*>(ExporterClass->GetDefaults());
		D->SupportedClass = Supported;
		D->Formats.Empty();
		// Placement new on a TArray appends an element and constructs it in place.
		new (D->Formats) FString(Format);
	}
};
} // namespace

TEST_F(ExportTest, SmallGraphExportsAsGoldenText)
{
	const FString Name = UniqueName(TEXT("Thing"));
	FThingClass T(Name);
	UObject* Obj = T.New(TEXT("Root"));
	UObject* Sub = T.New(TEXT("Sub"), Obj);
	FThingClass::At<INT>(Obj, T.Count) = 7;
	FThingClass::At<FString>(Obj, T.Title) = TEXT("Hi there");
	// A bool is one bit in a BITFIELD that other bools may share, so it is set through its mask. A
	// plain assignment would overwrite the neighbouring bits.
	FThingClass::At<BITFIELD>(Obj, T.bFlag) |= T.bFlag->BitMask;
	// Slots becomes [1, 0, 3]. Element 1 equals its default of zero, so the expected text goes
	// from Slots(0) straight to Slots(2).
	FThingClass::At<INT>(Obj, T.Slots, 0) = 1;
	FThingClass::At<INT>(Obj, T.Slots, 2) = 3;
	// The object starts with a copy of the default list [10], so this makes it [10, 20]. Element 0
	// matches the default and only List(1)=20 is written.
	T.ListOf(Obj).AddItem(20);
	FThingClass::At<UObject*>(Obj, T.Child) = Sub;
	FThingClass::At<INT>(Sub, T.Count) = 9;
	FThingClass::At<FLOAT>(Sub, T.Scale) = 0.5f;

	const std::string C = Narrow(Name);
	const std::string SubPath = Narrow(Sub->GetPathName());
	// Properties stand four blanks deeper than their Begin line. The nested block starts at the
	// depth of the outer properties, which puts its own lines at eight blanks. It comes before the
	// Child line that refers to it, and an empty line follows that reference.
	const std::string Expected = "Begin Object Class=" + C +
	                             " Name=Root\r\n"
	                             "    Count=7\r\n"
	                             "    Title=\"Hi there\"\r\n"
	                             "    bFlag=True\r\n"
	                             "    Slots(0)=1\r\n"
	                             "    Slots(2)=3\r\n"
	                             "    List(1)=20\r\n"
	                             "    Begin Object Class=" +
	                             C +
	                             " Name=Sub\r\n"
	                             "        Count=9\r\n"
	                             "        Scale=0.500000\r\n"
	                             "    End Object\r\n"
	                             "    Child=" +
	                             C + "'" + SubPath +
	                             "'\r\n"
	                             "\r\n"
	                             "End Object\r\n";
	EXPECT_EQ(Narrow(ExportT3D(Obj)), Expected);
	// Only an object written inline gets the mark. The outer object stays unmarked, which is why
	// InlineCyclesEndAtTheMark sees its starting object written a second time.
	EXPECT_TRUE(Sub->GetFlags() & RF_ImportTag);
	EXPECT_FALSE(Obj->GetFlags() & RF_ImportTag);
}

// With nothing differing from the defaults, the block has no property lines. The indent is a count
// of blanks put before both remaining lines.
TEST_F(ExportTest, ObjectEqualToDefaultsIsTwoIndentedLines)
{
	FThingClass T(UniqueName(TEXT("Plain")));
	UObject* Obj = T.New(TEXT("Same"));
	const std::string C = Narrow(T.Class->GetName());
	EXPECT_EQ(Narrow(ExportT3D(Obj)), "Begin Object Class=" + C + " Name=Same\r\nEnd Object\r\n");
	EXPECT_EQ(Narrow(ExportT3D(Obj, 2)), "  Begin Object Class=" + C + " Name=Same\r\n  End Object\r\n");
}

// Without diff data a value is compared with zero instead of the class default, so Count=5 is
// written although it is the default, while the empty Title and the zero Scale are left out. A
// line gets Indent + 1 blanks: 0 gives one, 2 gives three, and -1 or anything lower gives none.
TEST_F(ExportTest, PropertyLinesWithoutDiffHoldNonZeroValuesAndNegativeIndentHasNoBlanks)
{
	FThingClass T(UniqueName(TEXT("Lines")));
	UObject* Obj = T.New(TEXT("L"));
	FThingClass::At<INT>(Obj, T.Slots, 1) = 4;
	struct FCase
	{
		INT Indent;
		const char* Expected;
	};
	const FCase Cases[] = {
	    {-1, "Count=5\r\nSlots(1)=4\r\nList(0)=10\r\n"},
	    {-5, "Count=5\r\nSlots(1)=4\r\nList(0)=10\r\n"},
	    {0, " Count=5\r\n Slots(1)=4\r\n List(0)=10\r\n"},
	    {2, "   Count=5\r\n   Slots(1)=4\r\n   List(0)=10\r\n"},
	};
	for (const FCase& Case : Cases)
	{
		SCOPED_TRACE(Case.Indent);
		FStringOutputDevice Out;
		UObject::ExportProperties(Out, T.Class, reinterpret_cast<BYTE*>(Obj), Case.Indent, nullptr, nullptr);
		EXPECT_EQ(Narrow(Out), Case.Expected);
	}
	// Diff data that is the object's own data reports every value.
	FStringOutputDevice All;
	UObject::ExportProperties(All, T.Class, reinterpret_cast<BYTE*>(Obj), -1, T.Class, reinterpret_cast<BYTE*>(Obj));
	// Passing the same data on both sides turns the comparison off: zeros, empty strings and null
	// references are written as well.
	EXPECT_NE(Narrow(All).find("Scale=0.000000\r\n"), std::string::npos) << Narrow(All);
	EXPECT_NE(Narrow(All).find("Slots(0)=0\r\nSlots(1)=4\r\nSlots(2)=0\r\n"), std::string::npos) << Narrow(All);
	EXPECT_NE(Narrow(All).find("\nTitle="), std::string::npos) << Narrow(All);
	// A null reference is written as None and is followed by an empty line, just like a reference
	// to an object.
	EXPECT_NE(Narrow(All).find("\nChild=None\r\n\r\nOther=None\r\n\r\n"), std::string::npos) << Narrow(All);
}

// The default list is [10]. Elements within its length are compared with it, later ones with zero.
// So {10, 0, 5} writes only List(2)=5, since element 0 matches and element 1 is a zero beyond the
// default's end, while {0} writes List(0)=0 because it differs from 10. An empty list has no
// elements and gives no line.
TEST_F(ExportTest, DynamicArrayWritesChangedElementsAndNonZeroExtras)
{
	FThingClass T(UniqueName(TEXT("Arr")));
	struct FCase
	{
		std::vector<INT> Values;
		const char* Expected;
	};
	const FCase Cases[] = {
	    {{10}, ""}, {{11}, "List(0)=11\r\n"}, {{10, 0, 5}, "List(2)=5\r\n"}, {{0}, "List(0)=0\r\n"}, {{}, ""},
	};
	for (const FCase& Case : Cases)
	{
		UObject* Obj = T.New(*UniqueName(TEXT("A")));
		// A new object already holds the default element 10, which has to go before the values of
		// the case are added.
		T.ListOf(Obj).Empty();
		for (INT V : Case.Values)
			T.ListOf(Obj).AddItem(V);
		FStringOutputDevice Out;
		UObject::ExportProperties(Out, T.Class, reinterpret_cast<BYTE*>(Obj), -1, T.Class, T.Class->GetDefaults());
		EXPECT_EQ(Narrow(Out), Case.Expected) << Case.Values.size();
	}
}

// The value is the name of the bound object, a dot and the function name, here D.Pong.
TEST_F(ExportTest, DelegateIsWrittenUnderItsOwnName)
{
	FThingClass T(UniqueName(TEXT("Del")));
	UObject* Obj = T.New(TEXT("D"));
	FScriptDelegate& D = FThingClass::At<FScriptDelegate>(Obj, T.OnPing);
	D.Object = Obj;
	D.FunctionName = FName(TEXT("Pong"));
	FStringOutputDevice Out;
	UObject::ExportProperties(Out, T.Class, reinterpret_cast<BYTE*>(Obj), -1, T.Class, T.Class->GetDefaults());
	EXPECT_EQ(Narrow(Out), "OnPing=D.Pong\r\n");
}

// Child comes first, so Shared's block is written there and Shared is marked. Other and Kids(1)
// then find the mark and give only a reference line. Kid is met for the first time at Kids(0) and
// gets its block there. The indent of -1 keeps blanks out of the nested blocks as well.
TEST_F(ExportTest, InlineObjectIsWrittenOnceAndEveryReferenceGetsAnEmptyLine)
{
	FThingClass T(UniqueName(TEXT("Inl")));
	UObject* Obj = T.New(TEXT("Owner"));
	UObject* Shared = T.New(TEXT("Shared"), Obj);
	UObject* Kid = T.New(TEXT("Kid"), Obj);
	FThingClass::At<UObject*>(Obj, T.Child) = Shared;
	FThingClass::At<UObject*>(Obj, T.Other) = Shared;
	T.KidsOf(Obj).AddItem(Kid);
	T.KidsOf(Obj).AddItem(Shared);
	FStringOutputDevice Out;
	UObject::ExportProperties(Out, T.Class, reinterpret_cast<BYTE*>(Obj), -1, T.Class, T.Class->GetDefaults());
	const std::string C = Narrow(T.Class->GetName());
	const std::string SharedRef = C + "'" + Narrow(Shared->GetPathName()) + "'";
	const std::string KidRef = C + "'" + Narrow(Kid->GetPathName()) + "'";
	EXPECT_EQ(Narrow(Out), "Begin Object Class=" + C + " Name=Shared\r\nEnd Object\r\n" + "Child=" + SharedRef +
	                           "\r\n\r\n" + "Other=" + SharedRef + "\r\n\r\n" + "Begin Object Class=" + C +
	                           " Name=Kid\r\nEnd Object\r\n" + "Kids(0)=" + KidRef + "\r\n\r\n" +
	                           "Kids(1)=" + SharedRef + "\r\n\r\n");
}

// A is written first without being marked. Its Child B is marked and written inline, and B's Child
// leads back to the unmarked A, which is now marked and written inline too. Inside that block both
// B and A carry marks, so the nesting ends with three blocks. This works only because the mark is
// set before the contents of a block are written.
TEST_F(ExportTest, InlineCyclesEndAtTheMark)
{
	FThingClass T(UniqueName(TEXT("Cyc")));
	UObject* A = T.New(TEXT("CycA"));
	UObject* B = T.New(TEXT("CycB"));
	FThingClass::At<UObject*>(A, T.Child) = B;
	FThingClass::At<UObject*>(B, T.Child) = A;
	FThingClass::At<UObject*>(A, T.Other) = A;
	const std::string Text = Narrow(ExportT3D(A));
	// A's block, B inline (whose reference back to A writes A once more,
	// inline, then stops at the marks).
	size_t Blocks = 0;
	for (size_t At = Text.find("Begin Object"); At != std::string::npos; At = Text.find("Begin Object", At + 1))
		Blocks++;
	EXPECT_EQ(Blocks, 3u) << Text;
	// Twelve is the length of "End Object" with its line break, so this compares the very end of
	// the text.
	EXPECT_EQ(Text.substr(Text.size() - 12), "End Object\r\n");
}

// The chain of 200 objects has no cycle, so the marks cannot end it and only the depth limit does.
// Chain(0) is the outer block and Chain(1) to Chain(64) are nested. Chain(64) refers to Chain(65)
// by a plain line, and Chain(65) stays unmarked since its block was not written.
TEST_F(ExportTest, LongInlineChainsStopNestingAtALimit)
{
	FThingClass T(UniqueName(TEXT("Chain")));
	const INT Length = 200;
	TArray<UObject*> Chain;
	for (INT i = 0; i < Length; i++)
		Chain.AddItem(T.New(*FString::Printf(TEXT("Link%i"), i)));
	// The last link keeps a null Child, so the loop stops one short of the end.
	for (INT i = 0; i + 1 < Length; i++)
		FThingClass::At<UObject*>(Chain(i), T.Child) = Chain(i + 1);
	const std::string Text = Narrow(ExportT3D(Chain(0)));
	size_t Blocks = 0;
	for (size_t At = Text.find("Begin Object"); At != std::string::npos; At = Text.find("Begin Object", At + 1))
		Blocks++;
	// The outer block and 64 nested ones; the deepest holds a plain line.
	EXPECT_EQ(Blocks, 65u);
	EXPECT_NE(Text.find("Child=" + Narrow(T.Class->GetName()) + "'" + Narrow(Chain(65)->GetPathName()) + "'"),
	          std::string::npos);
	EXPECT_FALSE(Chain(65)->GetFlags() & RF_ImportTag);
}

// B derives from A, so both exporters accept OfB as T3D, and the one whose supported class is
// nearer to the object's class is taken. The "*" format also matches "bin". OfA is not a B, which
// leaves it the exporter for "t3d" and nothing at all for "bin".
TEST_F(ExportTest, MostSpecificExporterWinsAndFormatsIgnoreCase)
{
	UClass* A = MakeClass(*UniqueName(TEXT("ExpA")));
	FinishClass(A);
	UClass* B = MakeClass(*UniqueName(TEXT("ExpB")), A);
	FinishClass(B);
	SetExporter(UExportTestExporterA::StaticClass(), A, TEXT("t3d"));
	SetExporter(UExportTestExporterB::StaticClass(), B, TEXT("*"));
	UObject* OfA = UObject::StaticConstructObject(A, UObject::GetTransientPackage(), FName(TEXT("OfA")));
	UObject* OfB = UObject::StaticConstructObject(B, UObject::GetTransientPackage(), FName(TEXT("OfB")));
	struct FCase
	{
		UObject* Obj;
		const TCHAR* Type;
		UClass* Expected;
	};
	const FCase Cases[] = {
	    {OfB, TEXT("T3D"), UExportTestExporterB::StaticClass()},
	    {OfB, TEXT("bin"), UExportTestExporterB::StaticClass()},
	    {OfA, TEXT("T3D"), UExportTestExporterA::StaticClass()},
	    {OfA, TEXT("t3D"), UExportTestExporterA::StaticClass()},
	    // Plain objects fall back to the object exporter, for T3D only.
	    {OfA, TEXT("bin"), nullptr},
	};
	for (const FCase& Case : Cases)
	{
		SCOPED_TRACE(Narrow(FString(Case.Type)));
		UExporter* E = UExporter::FindExporter(Case.Obj, Case.Type);
		EXPECT_EQ(E ? E->GetClass() : nullptr, Case.Expected);
		if (E)
		{
			// The exporter found is a new object in the transient package and belongs to the
			// caller, who has to delete it.
			EXPECT_EQ(E->GetOuter(), UObject::GetTransientPackage());
			delete E;
		}
	}
	// A text buffer is neither an A nor a B, so both test exporters are passed over and the
	// general object exporter answers.
	UObject* Plain = UObject::StaticConstructObject(UTextBuffer::StaticClass(), UObject::GetTransientPackage());
	UExporter* E = UExporter::FindExporter(Plain, TEXT("T3D"));
	ASSERT_NE(E, nullptr);
	EXPECT_EQ(E->GetClass(), UObjectExporterT3D::StaticClass());
	delete E;

	// A found exporter runs at the given indent and is destroyed after.
	const INT Objects = UObject::GetObjectTableSize();
	// Counts filled slots, not the table size, because the table may keep a slot after its object
	// is gone. The second count reads the size again in case the table has grown.
	INT Live = 0;
	for (INT i = 0; i < Objects; i++)
		Live += UObject::GetIndexedObject(i) != nullptr;
	FStringOutputDevice Out;
	UExporter::ExportToOutputDevice(OfA, nullptr, Out, TEXT("T3D"), 6);
	EXPECT_EQ(Narrow(Out), "A:OfA@6");
	INT LiveAfter = 0;
	for (INT i = 0; i < UObject::GetObjectTableSize(); i++)
		LiveAfter += UObject::GetIndexedObject(i) != nullptr;
	EXPECT_EQ(LiveAfter, Live);

	// A given exporter keeps its indent and stays.
	UExporter* Given = ConstructObject<UExporter>(UExportTestExporterA::StaticClass());
	Given->IndentLevel = 3;
	FStringOutputDevice Out2;
	UExporter::ExportToOutputDevice(OfB, Given, Out2, TEXT("anything"), 1);
	EXPECT_EQ(Narrow(Out2), "A:OfB@1");
	EXPECT_EQ(Given->IndentLevel, 3);
	EXPECT_TRUE(Given->IsValid());
	delete Given;
}

// The missing exporter is not fatal. Both the text and the archive route warn and return with
// their output untouched, so the log has to hold the same warning twice in a row.
TEST_F(ExportTest, NoExporterWarnsAndWritesNothing)
{
	UObject* Obj = UObject::StaticConstructObject(UTextBuffer::StaticClass(), UObject::GetTransientPackage());
	FCaptureLog Log;
	FStringOutputDevice Out;
	UExporter::ExportToOutputDevice(Obj, nullptr, Out, TEXT("XYZ"), 0);
	EXPECT_EQ(Narrow(Out), "");
	TArray<BYTE> Bytes;
	FBufferWriter W(Bytes);
	UExporter::ExportToArchive(Obj, nullptr, W, TEXT("XYZ"));
	EXPECT_EQ(Bytes.Num(), 0);
	const std::string Expected = "No XYZ exporter found for " + Narrow(Obj->GetFullName());
	EXPECT_NE(Narrow(Log.Text).find(Expected + "\n" + Expected), std::string::npos) << Narrow(Log.Text);
}

// The format is registered as "dat" and asked for as "DAT", so the search ignores case for binary
// export too. The four bytes are the INT that UExportTestExporterB writes.
TEST_F(ExportTest, BinaryExportThroughAFoundExporter)
{
	UClass* A = MakeClass(*UniqueName(TEXT("BinA")));
	FinishClass(A);
	SetExporter(UExportTestExporterB::StaticClass(), A, TEXT("dat"));
	UObject* Obj = UObject::StaticConstructObject(A, UObject::GetTransientPackage());
	TArray<BYTE> Bytes;
	FBufferWriter W(Bytes);
	UExporter::ExportToArchive(Obj, nullptr, W, TEXT("DAT"));
	ASSERT_EQ(Bytes.Num(), 4);
	INT Index = 0;
	appMemcpy(&Index, Bytes.GetData(), 4);
	EXPECT_EQ(Index, Obj->GetIndex());
}

// The super class has none of these properties, so the comparison is with zero, and Count and List
// appear although they are the defaults of T.Class itself.
TEST_F(ExportTest, ClassDefaultTextIsTheDefaultsAgainstTheSuperClass)
{
	FThingClass T(UniqueName(TEXT("Def")));
	appFillDefaultPropText(T.Class);
	EXPECT_EQ(Narrow(T.Class->DefaultPropText), "Count=5\r\nList(0)=10\r\n");
	// A subclass lists only what it changes.
	UClass* Sub = MakeClass(*UniqueName(TEXT("DefSub")), T.Class);
	FinishClass(Sub);
	// Slots and Title are declared in the super class, but their offsets hold for the subclass as
	// well, so the same properties reach into its defaults. Slots is set first and still comes out
	// second, since the lines follow the property order.
	FThingClass::At<INT>(Sub->GetDefaults(), T.Slots, 1) = 2;
	FThingClass::At<FString>(Sub->GetDefaults(), T.Title) = TEXT("x");
	appFillDefaultPropText(Sub);
	EXPECT_EQ(Narrow(Sub->DefaultPropText), "Title=\"x\"\r\nSlots(1)=2\r\n");
}

namespace
{
class ExportFileTest : public FTempHomeTest
{
protected:
	// The exporter's defaults are put back before the base class takes the temporary folder down.
	void TearDown() override
	{
		UExporter* D = reinterpret_cast<UExporter*>(UExportTestExporterB::StaticClass()->GetDefaults());
		D->SupportedClass = nullptr;
		D->Formats.Empty();
		FTempHomeTest::TearDown();
	}
	static void SetExporterB(UClass* Supported)
	{
		UExporter* D = reinterpret_cast<UExporter*>(UExportTestExporterB::StaticClass()->GetDefaults());
		D->SupportedClass = Supported;
		D->Formats.Empty();
		new (D->Formats) FString(TEXT("dat"));
	}
};
} // namespace

TEST_F(ExportFileTest, TextFileIsWrittenAndAnIdenticalOneIsLeftAlone)
{
	FThingClass T(UniqueName(TEXT("File")));
	UObject* Obj = T.New(TEXT("Saved"));
	FThingClass::At<INT>(Obj, T.Count) = 1;
	const FString Path = FString(appFromAnsi((Root + "/out.t3d").c_str()));
	ASSERT_TRUE(UExporter::ExportToFile(Obj, nullptr, *Path));
	FString Text;
	ASSERT_TRUE(appLoadFileToString(Text, *Path));
	const std::string Expected =
	    "Begin Object Class=" + Narrow(T.Class->GetName()) + " Name=Saved\r\n    Count=1\r\nEnd Object\r\n";
	EXPECT_EQ(Narrow(Text), Expected);

	// The fourth argument asks for a comparison with the file already on disk. The object has not
	// changed since the first export, so the file is left as it is, and the call still reports
	// success.
	FCaptureLog Log;
	EXPECT_TRUE(UExporter::ExportToFile(Obj, nullptr, *Path, 1));
	EXPECT_TRUE(Log.Has(*FString::Printf(TEXT("Not replacing %s because identical"), *Path)));
}

// ExportToFile takes the export type from the extension of the path: ".dat" finds the test
// exporter, while ".zzz" finds none. In that case the call fails and leaves no file behind.
TEST_F(ExportFileTest, BinaryFileAndMissingExporter)
{
	UClass* A = MakeClass(*UniqueName(TEXT("FileBin")));
	FinishClass(A);
	SetExporterB(A);
	UObject* Obj = UObject::StaticConstructObject(A, UObject::GetTransientPackage());
	const FString Path = FString(appFromAnsi((Root + "/out.dat").c_str()));
	ASSERT_TRUE(UExporter::ExportToFile(Obj, nullptr, *Path));
	TArray<BYTE> Bytes;
	ASSERT_TRUE(appLoadFileToArray(Bytes, *Path));
	EXPECT_EQ(Bytes.Num(), 4);

	FCaptureLog Log;
	const FString Other = FString(appFromAnsi((Root + "/out.zzz").c_str()));
	EXPECT_FALSE(UExporter::ExportToFile(Obj, nullptr, *Other));
	EXPECT_TRUE(Log.Has(TEXT("No zzz exporter found for")));
	TArray<BYTE> None;
	EXPECT_FALSE(appLoadFileToArray(None, *Other));
}

namespace
{
// Answers every question the same way and counts them.
class FAnswerContext : public FFeedbackContext
{
public:
	UBOOL Answer = 0;
	INT Questions = 0;
	FString LastQuestion;
	void Serialize(const TCHAR*, EName) override {}
	UBOOL YesNo(const TCHAR* Question) override
	{
		Questions++;
		LastQuestion = Question;
		return Answer;
	}
	void BeginSlowTask(const TCHAR*, UBOOL) override {}
	void EndSlowTask() override {}
	UBOOL StatusUpdate(INT, INT, const TCHAR*) override { return 1; }
	void SetContext(FContextSupplier*) override {}
};
} // namespace

TEST_F(ExportFileTest, PromptAsksBeforeReplacingAFile)
{
	FThingClass T(UniqueName(TEXT("Ask")));
	UObject* Obj = T.New(TEXT("Asked"));
	const FString Path = FString(appFromAnsi((Root + "/asked.t3d").c_str()));
	FAnswerContext Answers;
	// Old takes the current GWarn when Restore is made, so this has to stand before the assignment
	// below. The destructor also runs when a failed ASSERT leaves the test early. Restore is
	// declared after Answers and is destroyed first, so GWarn does not point at a dead object.
	struct FRestoreWarn
	{
		FFeedbackContext* Old = GWarn;
		~FRestoreWarn() { GWarn = Old; }
	} Restore;
	GWarn = &Answers;
	// A new file is written without a question.
	EXPECT_TRUE(UExporter::ExportToFile(Obj, nullptr, *Path, 0, 1));
	EXPECT_EQ(Answers.Questions, 0);
	FString First;
	ASSERT_TRUE(appLoadFileToString(First, *Path));

	// No: the old file stays, and that counts as done.
	FThingClass::At<INT>(Obj, T.Count) = 77;
	// Count is now 77, so the new text differs from the file. If the answer were ignored, the
	// comparison with First would show it.
	Answers.Answer = 0;
	EXPECT_TRUE(UExporter::ExportToFile(Obj, nullptr, *Path, 0, 1));
	EXPECT_EQ(Answers.Questions, 1);
	EXPECT_NE(Narrow(Answers.LastQuestion).find("Overwrite"), std::string::npos) << Narrow(Answers.LastQuestion);
	FString Now;
	ASSERT_TRUE(appLoadFileToString(Now, *Path));
	EXPECT_EQ(Narrow(Now), Narrow(First));

	// Yes: replaced.
	Answers.Answer = 1;
	EXPECT_TRUE(UExporter::ExportToFile(Obj, nullptr, *Path, 0, 1));
	ASSERT_TRUE(appLoadFileToString(Now, *Path));
	EXPECT_NE(Narrow(Now).find("Count=77"), std::string::npos);
}

// Each statement runs in a child process, which has to end with exit code 1 and name the failed
// check on its error output. The objects are set up inside the statement because the child may
// start without them.
TEST(ExportDeathTest, NullObjectIsFatal)
{
	EXPECT_EXIT(
	    {
		    ZrObjTest::EnsureObjects();
		    UExporter::FindExporter(nullptr, TEXT("T3D"));
	    },
	    testing::ExitedWithCode(1), "Object");
	EXPECT_EXIT(
	    {
		    ZrObjTest::EnsureObjects();
		    FStringOutputDevice Out;
		    UObject::ExportProperties(Out, nullptr, nullptr, 0, nullptr, nullptr);
	    },
	    testing::ExitedWithCode(1), "ObjectClass");
}

// The supported class is set on the instance and in the child process, so no defaults need to be
// restored. The transient package is not an object of class A, and a given exporter is not
// replaced by a better one.
TEST(ExportDeathTest, GivenExporterOfTheWrongClassIsFatal)
{
	EXPECT_EXIT(
	    {
		    ZrObjTest::EnsureObjects();
		    UClass* A = MakeClass(TEXT("WrongForExporter"));
		    FinishClass(A);
		    UExporter* E = ConstructObject<UExporter>(UExportTestExporterA::StaticClass());
		    E->SupportedClass = A;
		    FStringOutputDevice Out;
		    UExporter::ExportToOutputDevice(UObject::GetTransientPackage(), E, Out, TEXT("T3D"), 0);
	    },
	    testing::ExitedWithCode(1), "SupportedClass");
}
