// The built-in Object library: logging, object creation, class and enum
// queries, finding objects, the object iterator, the stopwatch and the
// platform queries.
#include "NativesMathSupport.h"
#include "ZrCoreClasses.h"
#include "ZrCoreInit.h"
#include "ZrLocalize.h"
#include "ZrObjFlags.h"

#include <string>
#include <vector>

using namespace ZrNativesTest;
using ZrObjTest::Narrow;
using ZrScriptTest::FLogCatcher;

namespace
{
// The log lines a catcher holds, without their event prefixes.
std::vector<std::string> Lines(const FLogCatcher& L)
{
	// The newline that ends the last line brings Pos to S.size(), so no empty entry follows it:
	// "a\nb\n" gives "a" and "b".
	std::vector<std::string> Out;
	std::string S = L.Str();
	size_t Pos = 0;
	while (Pos < S.size())
	{
		size_t End = S.find('\n', Pos);
		Out.push_back(S.substr(Pos, End - Pos));
		Pos = End + 1;
	}
	return Out;
}

// The text is 2000 characters, and the tag is written again in front of each piece: 951 + 951 + 98
// = 2000, so nothing is lost or repeated at the cuts.
TEST(NativesObject, LogSplitsLongTextIntoPiecesBoundedByTheTag)
{
	std::string Text;
	// The letters repeat with a period of 26, so a piece that began one character early or late
	// would not match its substr below.
	for (INT i = 0; i < 2000; i++)
		Text += char('a' + i % 26);
	FCode C;
	U(C, Text.c_str());
	// The tag operand is left out; the lines then come out under ScriptLog.
	C.Byte(EX_Nothing);
	INT Dummy = 0;
	FLogCatcher L;
	EXPECT_EQ(Call(GNatives[231], C, Dummy), 0);
	const std::vector<std::string> Got = Lines(L);
	ASSERT_EQ(Got.size(), 3u) << L.Str();
	const std::string Prefix = "ScriptLog: ";
	EXPECT_EQ(Got[0], Prefix + Text.substr(0, 951));
	EXPECT_EQ(Got[1], Prefix + Text.substr(951, 951));
	EXPECT_EQ(Got[2], Prefix + Text.substr(1902));
	EXPECT_EQ(Got[2].size() - Prefix.size(), 98u);
}

TEST(NativesObject, LogUnderASuppressedTagWritesNothing)
{
	EnsureNatives();
	const FName Tag(TEXT("NativesQuietTag"));
	// The flag sits on the name itself, not on this variable, so it is cleared again below. The
	// tag is a name used only by this test, which leaves the other tests' log lines alone.
	Tag.SetFlags(RF_Suppress);
	FCode C;
	S(C, "hello");
	N(C, Tag);
	INT Dummy = 0;
	FLogCatcher L;
	Call(GNatives[231], C, Dummy);
	EXPECT_EQ(L.Str(), "");
	Tag.ClearFlags(RF_Suppress);
	FCode D;
	S(D, "hello");
	N(D, Tag);
	Call(GNatives[231], D, Dummy);
	// The catcher was not emptied between the two calls, so this full match also shows that the
	// suppressed call left nothing behind.
	EXPECT_EQ(L.Str(), "NativesQuietTag: hello\n");
}

// Native 535 takes one bool: False starts the stopwatch, True stops it and logs the total.
TEST(NativesObject, StopWatchSumsSpansAndPrefixesLogLines)
{
	EnsureNatives();
	INT Dummy = 0;
	FLogCatcher L;
	FCode Start;
	Start.Byte(EX_False);
	Call(GNatives[535], Start, Dummy);
	// A second start without a stop in between is allowed and logs nothing: just two lines are
	// expected below, the tick and the total.
	Call(GNatives[535], Start, Dummy);
	FCode Log;
	S(Log, "tick");
	Log.Byte(EX_Nothing);
	Call(GNatives[231], Log, Dummy);
	FCode Stop;
	Stop.Byte(EX_True);
	Call(GNatives[535], Stop, Dummy);
	const std::vector<std::string> Got = Lines(L);
	ASSERT_EQ(Got.size(), 2u) << L.Str();
	// "<ms>: tick", then the total.
	EXPECT_EQ(Got[0].rfind("ScriptLog: ", 0), 0u);
	// The elapsed time differs from run to run, so only the fixed text around it is compared.
	EXPECT_NE(Got[0].find(": tick"), std::string::npos);
	EXPECT_EQ(Got[1].rfind("Log: Time=", 0), 0u);
	// The last three characters are the unit with its blank; the number before them is not
	// checked.
	EXPECT_EQ(Got[1].substr(Got[1].size() - 3), " ms");
	// Stopped: no prefix any more.
	L.Text.Empty();
	// The same code bytes run a second time, so the missing time prefix can come only from the
	// stop.
	Call(GNatives[231], Log, Dummy);
	EXPECT_EQ(L.Str(), "ScriptLog: tick\n");
}

// The operands of EX_New are read in the order outer, name, flags, class, and the four blocks
// below each change what one or more of them hold.
TEST(NativesObject, NewDropsRefusedFlagsAndNeverReplacesAnotherClass)
{
	EnsureNatives();
	UPackage* Outer = UObject::CreatePackage(nullptr, TEXT("NewPkg"));
	FLogCatcher L;
	FCode C;
	O(C, Outer);
	S(C, "Made");
	// 0x3 asks for two flags, 0x1 and 0x2. The first is kept on the new object; the second is
	// dropped and named in the log as 00000002, and the object is made all the same.
	C.IntConst(0x3);
	O(C, UPackage::StaticClass());
	UObject* Made = nullptr;
	EXPECT_EQ(Call(GNatives[EX_New], C, Made, nullptr, 1), 0);
	ASSERT_NE(Made, nullptr);
	EXPECT_EQ(Made->GetClass(), UPackage::StaticClass());
	EXPECT_EQ(Made->GetOuter(), Outer);
	EXPECT_TRUE(Made->GetFlags() & 0x1);
	EXPECT_FALSE(Made->GetFlags() & 0x2);
	EXPECT_NE(L.Str().find("new: Flags 00000002 not allowed"), std::string::npos) << L.Str();

	// The same name, another class: reported, nothing made, the old object
	// stays.
	L.Text.Empty();
	FCode D;
	O(D, Outer);
	S(D, "Made");
	D.IntConst(0);
	O(D, UClass::StaticClass());
	// Other starts out as a live object, so the null expected below must have been written by the
	// call and cannot be a leftover.
	UObject* Other = Made;
	Call(GNatives[EX_New], D, Other, nullptr, 1);
	EXPECT_EQ(Other, nullptr);
	EXPECT_NE(L.Str().find("cannot replace"), std::string::npos) << L.Str();
	// The name still leads to the same object, so the refused call neither destroyed nor renamed
	// it.
	EXPECT_EQ(FindObject<UPackage>(Outer, TEXT("Made")), Made);

	// Allowed flags report nothing; no outer means the transient package.
	L.Text.Empty();
	FCode E;
	O(E, nullptr);
	S(E, "");
	E.IntConst(0x1);
	O(E, UPackage::StaticClass());
	UObject* Anon = nullptr;
	Call(GNatives[EX_New], E, Anon, nullptr, 1);
	ASSERT_NE(Anon, nullptr);
	EXPECT_EQ(Anon->GetOuter(), UObject::GetTransientPackage());
	EXPECT_EQ(L.Str(), "");

	// No class: reported, None.
	FCode G;
	O(G, nullptr);
	S(G, "");
	G.IntConst(0);
	O(G, nullptr);
	// This again starts out non-null, so that a result left unwritten would fail the check.
	UObject* NoClass = Made;
	Call(GNatives[EX_New], G, NoClass, nullptr, 1);
	EXPECT_EQ(NoClass, nullptr);
}

// Native 258 compares two classes given as operands; native 303 takes a name and asks about the
// object it is called on.
TEST(NativesObject, ClassQueries)
{
	EnsureNatives();
	struct
	{
		UClass* Test;
		UClass* Parent;
		UBOOL Want;
	} const Cases[] = {
	    {UClass::StaticClass(), UClass::StaticClass(), 1},
	    {UClass::StaticClass(), UStruct::StaticClass(), 1},
	    {UStruct::StaticClass(), UClass::StaticClass(), 0},
	    {UClass::StaticClass(), nullptr, 0},
	    {nullptr, UClass::StaticClass(), 0},
	};
	for (const auto& K : Cases)
	{
		FCode C;
		// O returns the code it wrote to, so the inner call puts Test first and Parent second, the
		// order in which the native reads them.
		O(O(C, K.Test), K.Parent);
		EXPECT_EQ(CallNumber<UBOOL>(258, C), K.Want);
	}
	// IsA compares names up the super chain.
	UObject* Cls = UClass::StaticClass();
	for (const char* Name : {"Class", "State", "Struct", "Field", "Object"})
	{
		FCode C;
		// The temporary FString lives until the end of the full expression, so the pointer stays
		// valid while the FName is built from it.
		N(C, FName(FString(Name).operator*()));
		EXPECT_EQ(CallNumber<UBOOL>(303, C, Cls), 1u) << Name;
	}
	FCode C;
	// Package is a real class name but not on the chain Class, State, Struct, Field, Object, so
	// the answer is 0.
	N(C, FName(TEXT("Package")));
	EXPECT_EQ(CallNumber<UBOOL>(303, C, Cls), 0u);
}

// With two names the valid indices are 0 and 1. Index 2, index -1, an object that is no enum and a
// null object are all answered with NAME_None.
TEST(NativesObject, GetEnumChecksKindAndRange)
{
	EnsureNatives();
	UEnum* E = ConstructObject<UEnum>(UEnum::StaticClass(), UPackage::StaticClass(), FName(TEXT("NativesTestEnum")));
	E->Names.AddItem(FName(TEXT("EA_First")));
	E->Names.AddItem(FName(TEXT("EA_Second")));
	struct
	{
		UObject* Obj;
		INT Index;
		FName Want;
	} const Cases[] = {
	    {E, 0, FName(TEXT("EA_First"))},       {E, 1, FName(TEXT("EA_Second"))}, {E, 2, NAME_None}, {E, -1, NAME_None},
	    {UClass::StaticClass(), 0, NAME_None}, {nullptr, 0, NAME_None},
	};
	for (const auto& K : Cases)
	{
		FCode C;
		O(C, K.Obj);
		C.IntConst(K.Index);
		EXPECT_EQ(CallName<FName>("GetEnum", C), K.Want) << K.Index;
	}
}

TEST(NativesObject, FindAndDynamicLoadObject)
{
	EnsureNatives();
	UPackage* Pkg = UObject::CreatePackage(nullptr, TEXT("FindPkg"));
	// The outer and the name together make the path "FindPkg.Thing" that is searched for below.
	UObject* Obj = ConstructObject<UPackage>(UPackage::StaticClass(), Pkg, FName(TEXT("Thing")));
	FCode C;
	S(C, "FindPkg.Thing");
	O(C, UPackage::StaticClass());
	EXPECT_EQ(CallName<UObject*>("FindObject", C), Obj);
	FCode Missing;
	S(Missing, "FindPkg.Nothing");
	O(Missing, UPackage::StaticClass());
	EXPECT_EQ(CallName<UObject*>("FindObject", Missing), nullptr);

	FLogCatcher L;
	// DynamicLoadObject goes through the loader: a native package's object
	// is found without a file.
	FCode D;
	S(D, "Core.Object");
	O(D, UClass::StaticClass());
	D.Byte(EX_Nothing);
	EXPECT_EQ(CallName<UObject*>("DynamicLoadObject", D), UObject::StaticClass());
	FCode NoClass;
	S(NoClass, "FindPkg.Thing");
	// An object does exist at this path, so the null result comes from the missing class alone.
	O(NoClass, nullptr);
	NoClass.Byte(EX_Nothing);
	EXPECT_EQ(CallName<UObject*>("DynamicLoadObject", NoClass), nullptr);
	EXPECT_NE(L.Str().find("WARNING - DynamicLoadObject() called with no object class!"), std::string::npos);
	L.Text.Empty();
	FCode MayFail;
	S(MayFail, "NoSuchPkg.Thing");
	O(MayFail, UPackage::StaticClass());
	// True in the last operand means that a failed load is expected, so no warning may be logged.
	MayFail.Byte(EX_True);
	EXPECT_EQ(CallName<UObject*>("DynamicLoadObject", MayFail), nullptr);
	EXPECT_EQ(L.Str().find("Warning"), std::string::npos) << L.Str();
	// Paths that would reach outside the package folders are refused
	// before the loader sees them.
	for (const char* Bad : {"../Secret.Thing", "/etc/passwd.Thing", "Pkg..Thing", "C:Pkg.Thing", ""})
	{
		FCode B;
		S(B, Bad);
		O(B, UPackage::StaticClass());
		B.Byte(EX_False);
		// The log is emptied for each path, so a line found after the call belongs to that path
		// alone.
		L.Text.Empty();
		EXPECT_EQ(CallName<UObject*>("DynamicLoadObject", B), nullptr) << Bad;
		EXPECT_EQ(L.Str().find("Loading object"), std::string::npos) << Bad;
	}
	L.Text.Empty();
	FCode Fail;
	S(Fail, "NoSuchPkg.Thing");
	O(Fail, UPackage::StaticClass());
	// The path and class are the same as in MayFail; only this operand differs, and it alone
	// decides whether the failure is logged.
	Fail.Byte(EX_False);
	EXPECT_EQ(CallName<UObject*>("DynamicLoadObject", Fail), nullptr);
	EXPECT_NE(L.Str().find("Warning: "), std::string::npos) << L.Str();
}

TEST(NativesObject, PlatformQueriesAnswerForThisBuild)
{
	// These four answers are fixed for a 64-bit Unix build that is not macOS, and must be changed
	// if the tests are built for another platform.
	EXPECT_EQ(CallName<UBOOL>("PlatformIsUnix", FCode()), 1u);
	EXPECT_EQ(CallName<UBOOL>("PlatformIs64Bit", FCode()), 1u);
	EXPECT_EQ(CallName<UBOOL>("PlatformIsMacOS", FCode()), 0u);
	EXPECT_EQ(CallName<UBOOL>("PlatformIsWindows", FCode()), 0u);
	// Soaking and console are states of the running program, so they are compared with the
	// engine's own answer; the conditional turns any nonzero value into 1.
	EXPECT_EQ(CallName<UBOOL>("IsSoaking", FCode()), GIsSoaking ? 1u : 0u);
	EXPECT_EQ(CallName<UBOOL>("IsOnConsole", FCode()), appIsOnConsole() ? 1u : 0u);
}

TEST(NativesObject, LocalizeRefusesPackagePaths)
{
	FLogCatcher L;
	for (const char* Bad : {"../Secret", "/etc/passwd", "Sub/Core", "C:Core", "..", ""})
	{
		FCode C;
		S(S(S(C, "Errors"), "Key"), Bad);
		EXPECT_EQ(Narrow(CallName<FString>("Localize", C)), "") << Bad;
	}
}

// A counting native for the iterator tests.
INT GVisits = 0;
void execVisit(UObject*, FFrame& Stack, void*)
{
	// This reads the EX_EndFunctionParms byte that closes the call. Without it that byte would be
	// taken for the next statement of the loop body.
	P_FINISH;
	GVisits++;
}
// The loop body reaches execVisit by this number alone, so no other native may be registered under
// it.
constexpr INT NATIVE_Visit = 4010;

// AllObjects(Class, None) { Visit(); } as a function body; returns the
// visits.
INT RunAllObjects(UClass* Base, UBOOL PopAtOnce)
{
	// The number is registered once for the process, however often this function is called.
	static UBOOL Registered = 0;
	if (!Registered)
	{
		Registered = 1;
		GRegisterNative(NATIVE_Visit, &execVisit);
	}
	ZrScriptTest::FTestFunc Fn(1);
	FCode C;
	C.Native(197);
	O(C, Base);
	C.Byte(EX_NoObject).Byte(EX_EndFunctionParms);
	// The word after the iterator call holds the offset of the loop's end. It is not known yet, so
	// a zero is written here and patched once the body has been laid down.
	const INT EndAt = C.Pos();
	C.Word(0);
	C.Native(NATIVE_Visit).Byte(EX_EndFunctionParms);
	// A break pops the iterator and jumps past the loop.
	INT JumpAt = -1;
	if (PopAtOnce)
	{
		C.Byte(EX_IteratorPop).Byte(EX_Jump);
		JumpAt = C.Pos();
		C.Word(0);
	}
	else
		C.Byte(EX_IteratorNext);
	// When the objects run out, the iterator goes to this offset, where the pop below removes it.
	// A break has already popped it, so its jump lands after that pop; otherwise the iterator
	// would be popped twice.
	C.PatchWord(EndAt, C.Pos());
	C.Byte(EX_IteratorPop);
	if (JumpAt >= 0)
		C.PatchWord(JumpAt, C.Pos());
	C.Byte(EX_Return).Byte(EX_Nothing);
	Fn.SetCode(C);
	// The counter is shared by the runs and has to start from zero each time.
	GVisits = 0;
	Fn.Run(UObject::GetTransientPackage());
	return GVisits;
}

TEST(NativesObject, AllObjectsVisitsEveryObjectOfTheClass)
{
	EnsureNatives();
	UObject::CreatePackage(nullptr, TEXT("IterPkg"));
	RunAllObjects(UPackage::StaticClass(), 1); // makes the test function's package
	// This count has to follow the warm-up run. A package made between the count and the next run
	// would make the two differ by one.
	INT Packages = 0;
	for (TObjectIterator<UPackage> It; It; ++It)
		Packages++;
	EXPECT_EQ(RunAllObjects(UPackage::StaticClass(), 0), Packages);
	// More than one package may exist, but the break ends the loop after the first visit.
	EXPECT_EQ(RunAllObjects(UPackage::StaticClass(), 1), 1);
	INT All = 0;
	for (TObjectIterator<UObject> It; It; ++It)
		All++;
	// The function object made for the run is visited too.
	EXPECT_GE(RunAllObjects(nullptr, 0), All);
	// Possibly none at all: then the body never runs.
	INT Enums = 0;
	for (TObjectIterator<UEnum> It; It; ++It)
		Enums++;
	EXPECT_EQ(RunAllObjects(UEnum::StaticClass(), 0), Enums);
}

TEST(NativesObject, EveryLibraryNativeIsInPlace)
{
	EnsureNatives();
	INT Count = 0;
	const FObjectNativeEntry* E = ZrObjectLibraryNatives(Count);
	EXPECT_EQ(Count, 26);
	for (INT i = 0; i < Count; i++)
	{
		// The address is compared, not just the function, so a name that appeared twice in the
		// table would fail for its second row.
		EXPECT_EQ(ZrFindObjectNativeA(E[i].Name), &E[i].Func) << Narrow(E[i].Name);
		// A negative number marks a native that is found by name only and has no slot in GNatives.
		if (E[i].Number >= 0)
		{
			EXPECT_EQ(GNatives[E[i].Number], E[i].Func) << E[i].Number;
		}
	}
}
} // namespace
