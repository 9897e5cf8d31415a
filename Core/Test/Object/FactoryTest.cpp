// Factories and text buffers: importing text files into text buffers, the
// choice and order of factories, create-new and binary factories, refused
// file names, and the text buffer as an object and an output device.
#include "PropertyCompoundSupport.h"
#include "TempHome.h"
#include "ZrFactory.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

using namespace ZrPropTest;
using ZrObjTest::Narrow;

// Test factories. Each test sets what it needs on their defaults (the
// supported class stays null otherwise, so no other test meets them).
class UFactoryTestNew : public UFactory
{
	DECLARE_CLASS(UFactoryTestNew, UFactory, 0, CoreFactoryTest)
public:
	UFactoryTestNew() {}
	// Puts Description into the text, which shows whether the import parameters reached the
	// factory: "Description=Hello" gives "new:Hello".
	UObject* FactoryCreateNew(UClass*, UObject* InOuter, FName InName, DWORD Flags, UObject*,
	                          FFeedbackContext*) override
	{
		UTextBuffer* Buf = ConstructObject<UTextBuffer>(UTextBuffer::StaticClass(), InOuter, InName, Flags);
		Buf->Text = FString(TEXT("new:")) + Description;
		return Buf;
	}
};
class UFactoryTestBinary : public UFactory
{
	DECLARE_CLASS(UFactoryTestBinary, UFactory, 0, CoreFactoryTest)
public:
	UFactoryTestBinary() {}
	// Description steers the result. "decline" returns null so that the import moves on, "wrong"
	// returns an object of another class, and anything else makes a buffer that reports what the
	// factory was given.
	UObject* FactoryCreateBinary(UClass* Class, UObject* InOuter, FName InName, DWORD Flags, UObject*,
	                             const TCHAR* Type, const BYTE*& Buffer, const BYTE* BufferEnd,
	                             FFeedbackContext*) override
	{
		if (Description == TEXT("decline"))
			return nullptr;
		// Wrong-class results are a programming error the import catches.
		if (Description == TEXT("wrong"))
			return ConstructObject<UObject>(UFactoryTestNew::StaticClass(), InOuter);
		UTextBuffer* Buf = ConstructObject<UTextBuffer>(Class, InOuter, InName, Flags);
		// Reads the byte at BufferEnd, one past the data, so the import has to keep a byte there.
		// The tests expect it to be zero: a txt file holding "abc" gives "bin:3:txt:0".
		Buf->Text = FString::Printf(TEXT("bin:%i:%s:%i"), INT(BufferEnd - Buffer), Type, INT(*BufferEnd));
		return Buf;
	}
};
IMPLEMENT_CLASS(UFactoryTestNew)
IMPLEMENT_CLASS(UFactoryTestBinary)

namespace
{
// Settings made here are copied into instances constructed later, which is how a test configures
// factories that the import makes for itself.
UFactory* DefaultsOf(UClass* C)
{
	return reinterpret_cast<UFactory*>(C->GetDefaults());
}

INT LiveObjects()
{
	INT Live = 0;
	for (INT i = 0; i < UObject::GetObjectTableSize(); i++)
		Live += UObject::GetIndexedObject(i) != nullptr;
	return Live;
}

class FactoryTest : public FTempHomeTest
{
protected:
	void SetUp() override
	{
		FTempHomeTest::SetUp();
		// Death-test children start without objects.
		if (UObject::GetInitialized())
			SavedPriority = DefaultsOf(UTextBufferFactory::StaticClass())->AutoPriority;
	}
	// Without objects there are no class defaults to reset, but the base class still has to clean
	// up. Otherwise both test factories lose their supported class, and the text buffer factory
	// gets back the priority read in SetUp.
	void TearDown() override
	{
		if (!UObject::GetInitialized())
		{
			FTempHomeTest::TearDown();
			return;
		}
		for (UClass* C : {UFactoryTestNew::StaticClass(), UFactoryTestBinary::StaticClass()})
		{
			UFactory* D = DefaultsOf(C);
			D->SupportedClass = nullptr;
			D->AutoPriority = 0;
			D->bCreateNew = 0;
			D->bText = 0;
		}
		DefaultsOf(UTextBufferFactory::StaticClass())->AutoPriority = SavedPriority;
		FTempHomeTest::TearDown();
	}
	// Binary mode keeps line breaks as given. The stream closes on return, so the import that
	// follows sees the complete file.
	void Write(const std::string& Name, const std::string& Bytes)
	{
		std::ofstream F(Name, std::ios::binary);
		F << Bytes;
	}
	// A null Factory leaves the choice to the import, while a given one is the only one tried.
	static UTextBuffer* Import(const TCHAR* File, const TCHAR* Parms = nullptr, UFactory* Factory = nullptr)
	{
		return ImportObject<UTextBuffer>(nullptr, UObject::GetTransientPackage(), NAME_None, 0, File, nullptr, Factory,
		                                 Parms);
	}
	INT SavedPriority = 0;
};
} // namespace

TEST(FactoryClasses, DeclaredPropertiesAndTextBufferFactoryDefaults)
{
	UClass* F = UFactory::StaticClass();
	EXPECT_EQ(F->ClassFlags & CLASS_Abstract, DWORD(CLASS_Abstract));
	const char* Strings[] = {"Description", "InContextCommand", "OutOfContextCommand"};
	for (const char* Name : Strings)
	{
		UStrProperty* P = FindField<UStrProperty>(F, appFromAnsi(Name));
		ASSERT_NE(P, nullptr) << Name;
		// CPF_NeedCtorLink is masked out, so the check is that the strings carry no other flag.
		EXPECT_EQ(P->PropertyFlags & ~DWORD(CPF_NeedCtorLink), 0u) << Name;
		EXPECT_EQ(P->Category, NAME_None);
	}
	UArrayProperty* Formats = FindField<UArrayProperty>(F, TEXT("Formats"));
	ASSERT_NE(Formats, nullptr);
	ASSERT_NE(Formats->Inner, nullptr);
	EXPECT_EQ(Formats->Inner->GetClass(), UStrProperty::StaticClass());
	EXPECT_EQ(Narrow(Formats->Inner->GetName()), "StrProperty0");
	const UFactory* Defaults = DefaultsOf(F);
	// The registered offset has to equal the distance from the start of the object to its C++
	// member. If they differed, property code and C++ code would use different memory for the same
	// list.
	EXPECT_EQ(Formats->Offset, static_cast<INT>(reinterpret_cast<const BYTE*>(&Defaults->Formats) -
	                                            reinterpret_cast<const BYTE*>(Defaults)));

	const UFactory* D = DefaultsOf(UTextBufferFactory::StaticClass());
	EXPECT_EQ(D->SupportedClass, UTextBuffer::StaticClass());
	EXPECT_FALSE(D->bCreateNew);
	EXPECT_TRUE(D->bText);
	ASSERT_EQ(D->Formats.Num(), 1);
	EXPECT_EQ(Narrow(D->Formats(0)), "txt;Text files");
	// Instances copy the defaults, list included.
	UFactory* Made = ConstructObject<UFactory>(UTextBufferFactory::StaticClass());
	ASSERT_EQ(Made->Formats.Num(), 1);
	// Different data pointers show that the instance owns its own string, so deleting it leaves
	// the defaults' text alone.
	EXPECT_NE(Made->Formats(0).GetCharArray().GetData(), D->Formats(0).GetCharArray().GetData());
	delete Made;
}

// The content mixes both kinds of line break and a tab, and has to arrive unchanged. In the log
// line the two digits are bCreateNew and bText of the factory, 0 and 1 here, followed by the file
// name.
TEST_F(FactoryTest, TextFileImportsIntoATextBuffer)
{
	const std::string Content = "first line\r\nsecond line\n\tlast";
	Write("notes.txt", Content);
	FCaptureLog Log;
	const INT Before = LiveObjects();
	UTextBuffer* Buf = ImportObject<UTextBuffer>(nullptr, UObject::GetTransientPackage(), FName(TEXT("Notes")),
	                                             RF_Public, TEXT("notes.txt"));
	ASSERT_NE(Buf, nullptr);
	EXPECT_EQ(Narrow(Buf->Text), Content);
	EXPECT_EQ(Buf->Pos, 0);
	EXPECT_EQ(Buf->Top, 0);
	EXPECT_EQ(Narrow(Buf->GetName()), "Notes");
	EXPECT_EQ(Buf->GetOuter(), UObject::GetTransientPackage());
	EXPECT_TRUE(Buf->GetFlags() & RF_Public);
	EXPECT_TRUE(Log.Has(TEXT("FactoryCreateText: TextBuffer with TextBufferFactory (0 1 notes.txt)")));
	// The factories made for the import are gone again: only the buffer
	// is new.
	EXPECT_EQ(LiveObjects(), Before + 1);
}

// A file of length zero still counts as found, so the result is an empty buffer and not null.
TEST_F(FactoryTest, EmptyTextFileGivesAnEmptyBuffer)
{
	Write("empty.txt", "");
	UTextBuffer* Buf = Import(TEXT("empty.txt"));
	ASSERT_NE(Buf, nullptr);
	EXPECT_EQ(Buf->Text.Len(), 0);
}

TEST_F(FactoryTest, NothingImportedReportsNoFindImport)
{
	Write("real.txt", "text");
	// This file does exist, so the null result for its case comes from the parent folder in the
	// name and not from a missing file.
	Write("../outside.txt", "text");
	struct FCase
	{
		const char* What;
		const TCHAR* File;
	};
	const FCase Cases[] = {
	    {"empty name: only create-new factories", TEXT("")},
	    {"missing file", TEXT("missing.txt")},
	    {"parent folder", TEXT("../outside.txt")},
	    {"sub folder", TEXT("sub/real.txt")},
	    {"absolute path", TEXT("/etc/hostname")},
	    {"two extensions", TEXT("real.txt.txt")},
	};
	for (const FCase& Case : Cases)
	{
		SCOPED_TRACE(Case.What);
		FCaptureLog Log;
		EXPECT_EQ(Import(Case.File), nullptr);
		EXPECT_TRUE(Log.Has(TEXT("NoFindImport"))) << Narrow(Log.Text);
	}
}

// An empty file name leaves only factories with bCreateNew set. Once real.txt is named, the text
// buffer factory reads it instead, although the create-new factory supports the same class.
TEST_F(FactoryTest, CreateNewFactoryRunsOnlyWithoutAFileAndTakesParameters)
{
	UFactory* D = DefaultsOf(UFactoryTestNew::StaticClass());
	D->SupportedClass = UTextBuffer::StaticClass();
	D->bCreateNew = 1;
	Write("real.txt", "from file");
	{
		FCaptureLog Log;
		UTextBuffer* Buf = Import(TEXT(""), TEXT("Description=Hello"));
		ASSERT_NE(Buf, nullptr);
		EXPECT_EQ(Narrow(Buf->Text), "new:Hello");
		EXPECT_TRUE(Log.Has(TEXT("FactoryCreateNew: TextBuffer with FactoryTestNew (1 0 )")));
	}
	// With a file the create-new factory stands aside.
	UTextBuffer* FromFile = Import(TEXT("real.txt"));
	ASSERT_NE(FromFile, nullptr);
	EXPECT_EQ(Narrow(FromFile->Text), "from file");
}

// The lower AutoPriority goes first, so 1 is tried before 5, and a negative one takes a factory
// out of the automatic choice. A factory that returns null passes the import on to the next: after
// "decline" the text factory delivers "abc".
TEST_F(FactoryTest, FactoriesAreTriedByPriorityUntilOneMakesTheObject)
{
	Write("data.txt", "abc");
	UFactory* Bin = DefaultsOf(UFactoryTestBinary::StaticClass());
	Bin->SupportedClass = UTextBuffer::StaticClass();
	UFactory* Text = DefaultsOf(UTextBufferFactory::StaticClass());
	struct FCase
	{
		const char* What;
		INT BinPriority;
		INT TextPriority;
		const TCHAR* Parms;
		const char* Expected;
	};
	const FCase Cases[] = {
	    {"binary first", 1, 5, nullptr, "bin:3:txt:0"},
	    {"text first", 5, 1, nullptr, "abc"},
	    {"binary declines, text is next", 1, 5, TEXT("Description=decline"), "abc"},
	    {"binary never chosen", -1, 5, nullptr, "abc"},
	};
	for (const FCase& Case : Cases)
	{
		SCOPED_TRACE(Case.What);
		Bin->AutoPriority = Case.BinPriority;
		Text->AutoPriority = Case.TextPriority;
		UTextBuffer* Buf = Import(TEXT("data.txt"), Case.Parms);
		ASSERT_NE(Buf, nullptr);
		EXPECT_EQ(Narrow(Buf->Text), Case.Expected);
	}
}

TEST_F(FactoryTest, GivenFactoryIsTheOnlyOneTriedEvenWithNegativePriority)
{
	// The explicit length is needed because the data holds a zero byte, at which a plain C string
	// would end after two bytes. The factory then reports all four.
	Write("data.bin", std::string("\x01\x02\x00\x04", 4));
	UFactory* D = DefaultsOf(UFactoryTestBinary::StaticClass());
	D->SupportedClass = UTextBuffer::StaticClass();
	D->AutoPriority = -1;
	UFactory* F = ConstructObject<UFactory>(UFactoryTestBinary::StaticClass());
	UTextBuffer* Buf = Import(TEXT("data.bin"), nullptr, F);
	ASSERT_NE(Buf, nullptr);
	EXPECT_EQ(Narrow(Buf->Text), "bin:4:bin:0");
	// The given factory stays; another one is not tried when it declines.
	EXPECT_TRUE(F->IsValid());
	FCaptureLog Log;
	// The parameters are applied to a given factory as well, which is what makes F decline here.
	// The log shows that it was asked.
	EXPECT_EQ(Import(TEXT("data.bin"), TEXT("Description=decline"), F), nullptr);
	EXPECT_TRUE(Log.Has(TEXT("FactoryCreateBinary: TextBuffer with FactoryTestBinary (0 0 data.bin)")));
	EXPECT_TRUE(Log.Has(TEXT("NoFindImport")));
	delete F;
}

// The buffer adds just the text of each call. The warning and title names leave no trace in it,
// neither a prefix nor a line break.
TEST(TextBuffer, OutputDeviceSideAppendsWithoutLineBreaks)
{
	UTextBuffer* Buf = ConstructObject<UTextBuffer>(UTextBuffer::StaticClass());
	Buf->Log(TEXT("ab"));
	Buf->Logf(TEXT("%i"), 5);
	FOutputDevice& Out = *Buf;
	Out.Serialize(TEXT("c"), NAME_Warning);
	Out.Serialize(TEXT("d"), NAME_Title);
	EXPECT_EQ(Narrow(Buf->Text), "ab5cd");
}

// Covers a negative position and a character that does not fit in one byte, so the text has to
// survive the archive as more than plain ANSI.
TEST(TextBuffer, SerializesPositionsAndText)
{
	UTextBuffer* A = ConstructObject<UTextBuffer>(UTextBuffer::StaticClass());
	A->Pos = 3;
	A->Top = -7;
	A->Text = TEXT("script text \x263A");
	TArray<BYTE> Bytes;
	FPkgWriter W(Bytes);
	A->Serialize(W);
	UTextBuffer* B = ConstructObject<UTextBuffer>(UTextBuffer::StaticClass());
	FPkgReader R(Bytes);
	B->Serialize(R);
	EXPECT_FALSE(R.IsError());
	EXPECT_EQ(B->Pos, 3);
	EXPECT_EQ(B->Top, -7);
	EXPECT_EQ(B->Text, A->Text);
}

namespace
{
// Counts the object references an archive is shown.
class FCountRefs : public FArchive
{
public:
	TArray<UObject*> Seen;
	explicit FCountRefs(UBOOL InLoading = 0) { Loading = InLoading; }
	// Records each reference as it is shown, null included, and leaves the pointer unchanged.
	FArchive& operator<<(UObject*& Obj) override
	{
		Seen.AddItem(Obj);
		return *this;
	}
};
} // namespace

// SupportedClass comes from the factory defaults and ContextClass is set here. Serialize has to
// show both to an archive that is neither loading nor saving, or code that follows references
// would miss these classes.
TEST(FactoryClasses, ReferenceArchivesSeeTheSupportedClasses)
{
	UFactory* F = ConstructObject<UFactory>(UTextBufferFactory::StaticClass());
	F->ContextClass = UObject::StaticClass();
	FCountRefs Refs;
	F->Serialize(Refs);
	EXPECT_NE(Refs.Seen.FindItemIndex(UTextBuffer::StaticClass()), INDEX_NONE);
	EXPECT_NE(Refs.Seen.FindItemIndex(UObject::StaticClass()), INDEX_NONE);
	delete F;
}

// In the second case the factory makes text buffers while a package is requested. UTextBuffer does
// not derive from UPackage, so the import stops at the class check.
TEST(FactoryDeathTest, ProgrammingErrorsAreFatal)
{
	EXPECT_EXIT(
	    {
		    ZrObjTest::EnsureObjects();
		    UFactory::StaticImportObject(nullptr, nullptr, UObject::GetTransientPackage(), NAME_None, 0);
	    },
	    testing::ExitedWithCode(1), "Class");
	// A given factory must make the requested class.
	EXPECT_EXIT(
	    {
		    ZrObjTest::EnsureObjects();
		    UFactory* F = ConstructObject<UFactory>(UTextBufferFactory::StaticClass());
		    UFactory::StaticImportObject(nullptr, UPackage::StaticClass(), UObject::GetTransientPackage(), NAME_None, 0,
		                                 TEXT("x.txt"), nullptr, F);
	    },
	    testing::ExitedWithCode(1), "IsChildOf");
}

// The "wrong" parameter makes the factory return a UFactoryTestNew object where a text buffer was
// asked for. The supported class is right, so the check before the import passes and the one on
// the result has to catch it.
TEST_F(FactoryTest, ResultOfTheWrongClassIsFatal)
{
	Write("data.bin", "x");
	EXPECT_EXIT(
	    {
		    ZrObjTest::EnsureObjects();
		    UFactory* F = ConstructObject<UFactory>(UFactoryTestBinary::StaticClass());
		    F->SupportedClass = UTextBuffer::StaticClass();
		    Import(TEXT("data.bin"), TEXT("Description=wrong"), F);
	    },
	    testing::ExitedWithCode(1), "IsA");
}
