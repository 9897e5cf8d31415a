// Play info: value validation and the list splitter as tables, and the
// registry on script classes made here (a class, its subclass, an
// unrelated class and one without the three events): kinds, duplicates,
// global settings, lookups, sorting, removal and saving.
#include "CacheTestSupport.h"
#include "ScriptKit.h"

using namespace ZrCacheTest;

namespace
{
// Numbers of the native string operators that the assembled events call, joining and not-equal.
// They must agree with the engine's numbering, or the events would run other functions.
enum : INT
{
	N_PlayInfoTestConcat = 112,
	N_PlayInfoTestNotEqual = 123,
};

// A property of the class or its supers, by name.
UProperty* FindProp(UClass* Class, const TCHAR* Name)
{
	for (TFieldIterator<UProperty> It(Class); It; ++It)
		if (appStricmp(It->GetName(), Name) == 0)
			return *It;
	return nullptr;
}
// Points straight into the class's default data, so a write there changes the defaults. T must be
// the property's real type, as the cast checks nothing; null when the property does not exist.
template <class T> T* DefaultOf(UClass* Class, const TCHAR* Name)
{
	UProperty* P = FindProp(Class, Name);
	return P ? reinterpret_cast<T*>(Class->GetDefaults() + P->Offset) : nullptr;
}

// A configurable info class with the three events (Accept refuses
// "Hidden", descriptions are "Help <name>", removal is refused), or
// without them.
UClass* SettingsClass(const TCHAR* Name, UClass* Super, UBOOL bEvents)
{
	// A class made by an earlier test is used again, with its defaults as they are by then. What
	// SaveSettings writes into ClassA therefore stays for later tests in the same process.
	if (UClass* Existing = FindObject<UClass>(ANY_PACKAGE, Name))
		return Existing;
	FScriptClassBuilder B(TEXT("PlayInfoTestPkg"), Name, Super, CLASS_Config, TEXT("System"));
	// Only direct children of AInfo get the properties. ClassB inherits those of ClassA, which is
	// why messages about ClassB's settings still name PlayInfoTestPkg.ClassA.
	if (Super == AInfo::StaticClass())
	{
		const FSkType Str = FSkType::String();
		B.AddProperty(TEXT("Speed"), FSkType::Int(), CPF_Config);
		B.AddProperty(TEXT("Ratio"), FSkType::Float(), CPF_Config);
		B.AddProperty(TEXT("Motto"), Str, CPF_Config);
		B.AddProperty(TEXT("Names"), Str, CPF_Config, 2);
		B.AddProperty(TEXT("Slots"), FSkType::Int(), CPF_Config, 4);
		// A global setting has one value for all classes, so the registry takes it only once,
		// whichever class adds it first.
		B.AddProperty(TEXT("Shared"), FSkType::Int(), DWORD(CPF_Config) | CPF_GlobalConfig);
		B.AddProperty(TEXT("bOn"), FSkType::Bool(), CPF_Config);
		B.AddProperty(TEXT("Hidden"), FSkType::Int(), CPF_Config);
		// Left without CPF_Config on purpose: AddSetting must report it as not found.
		B.AddProperty(TEXT("Plain"), FSkType::Int());
		B.AddProperty(TEXT("List"), FSkType::Array(Str), CPF_Config);
		// Only the last two elements get values, so the defaults read (0,0,7,8) and a save of
		// fewer elements can be seen to leave the rest alone.
		B.SetDefaultInt(TEXT("Slots"), 7, 2);
		B.SetDefaultInt(TEXT("Slots"), 8, 3);
	}
	if (bEvents)
	{
		UFunction* F = B.AddFunction(TEXT("AcceptPlayInfoProperty"));
		UProperty* P = B.AddParm(F, TEXT("PropName"), FSkType::String());
		B.AddReturn(F, FSkType::Bool());
		FScriptAssembler A;
		// Returns PropName != "Hidden", so every other name is accepted.
		A.Token(EX_Return).Native(N_PlayInfoTestNotEqual).LocalVar(P).StringConst(TEXT("Hidden")).EndParms();
		A.Token(EX_EndOfScript);
		B.SetCode(F, A);
		F = B.AddFunction(TEXT("GetDescriptionText"));
		P = B.AddParm(F, TEXT("PropName"), FSkType::String());
		B.AddReturn(F, FSkType::String());
		FScriptAssembler D;
		// Returns "Help " joined with the property's name, for example "Help Speed".
		D.Token(EX_Return).Native(N_PlayInfoTestConcat).StringConst(TEXT("Help ")).LocalVar(P).EndParms();
		D.Token(EX_EndOfScript);
		B.SetCode(F, D);
		F = B.AddFunction(TEXT("AllowClassRemoval"));
		B.AddReturn(F, FSkType::Bool());
		FScriptAssembler R;
		// Returns false whatever the class, so RemoveClass is refused wherever it asks this event.
		R.Token(EX_Return).False().Token(EX_EndOfScript);
		B.SetCode(F, R);
	}
	EXPECT_TRUE(B.Finish()) << S(B.GetError());
	return B.GetClass();
}

// Fixture with a registry and four classes: A, its subclass B, the unrelated C, and Quiet without
// events. A test first adds a class and then settings, which belong to the class added last.
class PlayInfoTest : public FCacheFilesTest
{
protected:
	void SetUp() override
	{
		FCacheFilesTest::SetUp();
		// The classes' events run.
		SavedScriptable = GIsScriptable;
		// The old value is put back in TearDown, as the flag is global and would carry over into
		// other tests.
		GIsScriptable = 1;
		A = SettingsClass(TEXT("ClassA"), AInfo::StaticClass(), 1);
		// ClassB needs A as its super, so A has to be made first.
		B = SettingsClass(TEXT("ClassB"), A, 1);
		C = SettingsClass(TEXT("ClassC"), AInfo::StaticClass(), 1);
		Quiet = SettingsClass(TEXT("ClassQuiet"), AInfo::StaticClass(), 0);
		Info = ConstructObject<UPlayInfo>(UPlayInfo::StaticClass());
	}
	void TearDown() override
	{
		Info->ConditionalDestroy();
		GIsScriptable = SavedScriptable;
		FCacheFilesTest::TearDown();
	}
	UProperty* Prop(const TCHAR* Name) const { return FindProp(A, Name); }
	// ValidateRange changes the value in place and returns true even when it had to correct it, so
	// the corrected text is what the tests compare.
	std::string Validate(const TCHAR* Name, const TCHAR* Value, const TCHAR* Range) const
	{
		FString V(Value);
		EXPECT_TRUE(UPlayInfo::ValidateRange(Prop(Name), V, FString(Range)));
		return S(V);
	}
	// Adds a setting for the current class, with its name used as the display name too. The
	// defaults suit tests that don't care about kind, weight or group.
	UBOOL Add(const TCHAR* Name, const TCHAR* Kind = TEXT("Text"), BYTE Weight = 0, const TCHAR* Group = TEXT("G"))
	{
		return Info->AddSetting(Group, Name, Name, 0, Weight, Kind);
	}
	// The qualified names in row order, which makes both the set of rows and their sorting visible
	// in one comparison.
	std::vector<std::string> Names() const
	{
		std::vector<std::string> Out;
		for (INT i = 0; i < Info->SettingRows.Num(); i++)
			Out.push_back(S(Info->SettingRows(i).QualifiedName));
		return Out;
	}

	UClass *A = nullptr, *B = nullptr, *C = nullptr, *Quiet = nullptr;
	UPlayInfo* Info = nullptr;
	UBOOL SavedScriptable = 0;
};

} // namespace

TEST(PlayInfoSplit, ListsSplitIntoElements)
{
	// Empty text has no elements, but "()" has one empty element, and a trailing comma adds
	// another. Only the outermost parentheses are removed, so "(x,(y,z))" gives "x" and "(y,z)".
	// Quotes protect a comma and are then dropped; spaces are kept. A parenthesis that is never
	// closed is ordinary text.
	const struct
	{
		const char16_t* Text;
		std::vector<std::string> Elements;
	} Cases[] = {
	    {u"", {}},
	    {u"()", {""}},
	    {u"a,b,", {"a", "b", ""}},
	    {u"(x,(y,z))", {"x", "(y,z)"}},
	    {u"((1,2),(3,4))", {"(1,2)", "(3,4)"}},
	    {u"(\"a,b\",\"c\")", {"a,b", "c"}},
	    {u"(\"a\",\"b\")", {"a", "b"}},
	    {u"(1, 200)", {"1", " 200"}},
	    {u"a,(", {"a", "("}},
	};
	for (const auto& C : Cases)
	{
		TArray<FString> Out;
		SplitIntoArray(FString(C.Text), Out);
		std::vector<std::string> Got;
		for (INT i = 0; i < Out.Num(); i++)
			Got.push_back(S(Out(i)));
		EXPECT_EQ(Got, C.Elements) << Narrow(C.Text);
	}
}

TEST_F(PlayInfoTest, ValuesAreBroughtIntoRange)
{
	// For numbers the limits follow the semicolon: "8;0:100" turns 150 into 100, while "0:100"
	// without one limits nothing. Text that is no number counts as 0; nan becomes the lower limit,
	// or 0 when that is nan too. For strings the range is the greatest length, and an empty or
	// negative one leaves nothing. Arrays are checked element by element, so "(1, 200)" becomes
	// "(1,100)".
	const struct
	{
		const TCHAR* Prop;
		const TCHAR* Value;
		const TCHAR* Range;
		const char* Expected;
	} Cases[] = {
	    {TEXT("Speed"), TEXT("150"), TEXT("8;0:100"), "100"},
	    {TEXT("Speed"), TEXT("-5"), TEXT("8;0:100"), "0"},
	    {TEXT("Speed"), TEXT("50"), TEXT("8;0:100"), "50"},
	    {TEXT("Speed"), TEXT("abc"), TEXT("8;0:100"), "0"},
	    {TEXT("Speed"), TEXT("150"), TEXT("0:100"), "150"},
	    {TEXT("Ratio"), TEXT("2.5"), TEXT("8;0.0:1.0"), "1.000000"},
	    {TEXT("Ratio"), TEXT("0.25"), TEXT("8;0.0:1.0"), "0.250000"},
	    {TEXT("Ratio"), TEXT("nan"), TEXT("8;0.0:1.0"), "0.000000"},
	    {TEXT("Ratio"), TEXT("nan"), TEXT("8;0.5:1.0"), "0.500000"},
	    {TEXT("Ratio"), TEXT("nan"), TEXT("8;nan:1.0"), "0.000000"},
	    {TEXT("Motto"), TEXT("abcdef"), TEXT("4"), "abcd"},
	    {TEXT("Motto"), TEXT("abcdef"), TEXT(""), ""},
	    {TEXT("Motto"), TEXT("abcdef"), TEXT("-2"), ""},
	    {TEXT("Names"), TEXT("(\"ab\",\"cdef\")"), TEXT("3"), "(\"ab\",\"cde\")"},
	    {TEXT("Slots"), TEXT("(1, 200)"), TEXT("8;0:100"), "(1,100)"},
	    {TEXT("List"), TEXT("(\"abcdef\")"), TEXT("2"), "(\"ab\")"},
	    {TEXT("bOn"), TEXT("whatever"), TEXT("1"), "whatever"},
	};
	for (const auto& C : Cases)
		EXPECT_EQ(Validate(C.Prop, C.Value, C.Range), C.Expected) << Narrow(C.Prop) << " " << Narrow(C.Value);
	// Ints, floats, strings and arrays of them are validated; nothing else.
	EXPECT_TRUE(UPlayInfo::NeedsValidation(Prop(TEXT("Speed"))));
	EXPECT_TRUE(UPlayInfo::NeedsValidation(Prop(TEXT("Ratio"))));
	EXPECT_TRUE(UPlayInfo::NeedsValidation(Prop(TEXT("List"))));
	// A bool has no range to check, and a null property is answered with false.
	EXPECT_FALSE(UPlayInfo::NeedsValidation(Prop(TEXT("bOn"))));
	EXPECT_FALSE(UPlayInfo::NeedsValidation(nullptr));
}

TEST_F(PlayInfoTest, StoredValuesFollowTheRowKind)
{
	ASSERT_TRUE(Info->AddClass(A));
	// Rising weights keep the rows in the order they are added, so the indices 0 to 2 below are
	// known.
	ASSERT_TRUE(Add(TEXT("bOn"), TEXT("check"))) << S(Info->ErrorText);
	ASSERT_TRUE(Add(TEXT("Speed"), TEXT("Text"), 1));
	ASSERT_TRUE(Add(TEXT("Motto"), TEXT("Slider"), 2));
	// The kind is matched without regard to case, and an unknown one such as "Slider" becomes a
	// custom control.
	EXPECT_EQ(Info->SettingRows(0).ControlKind, PIC_Check);
	EXPECT_EQ(Info->SettingRows(2).ControlKind, PIC_Custom);
	EXPECT_EQ(S(Info->SettingRows(1).HelpText), "Help Speed");
	// A check row accepts only a form of "true", kept as typed; "yes" is stored as "False". The
	// call succeeds either way.
	EXPECT_TRUE(Info->StoreSetting(0, TEXT("yes")));
	EXPECT_EQ(S(Info->SettingRows(0).CurrentValue), "False");
	EXPECT_TRUE(Info->StoreSetting(0, TEXT("TRUE")));
	EXPECT_EQ(S(Info->SettingRows(0).CurrentValue), "TRUE");
	// The range passed here becomes the row's own, and the next call, which gives none, uses it to
	// raise -1 to 0.
	EXPECT_TRUE(Info->StoreSetting(1, TEXT("150"), TEXT("8;0:100")));
	EXPECT_EQ(S(Info->SettingRows(1).CurrentValue), "100");
	// An omitted range validates against the row's and keeps it.
	EXPECT_TRUE(Info->StoreSetting(1, TEXT("-1")));
	EXPECT_EQ(S(Info->SettingRows(1).CurrentValue), "0");
	EXPECT_EQ(S(Info->SettingRows(1).ExtraData), "8;0:100");
	// The two indices just outside the rows 0 to 2. ErrorText is emptied each time, so the second
	// round cannot pass on the first one's message.
	for (const INT Bad : {-1, 3})
	{
		Info->ErrorText = FString();
		EXPECT_FALSE(Info->StoreSetting(Bad, TEXT("1")));
		EXPECT_EQ(S(Info->ErrorText), "StoreSetting for : Invalid Setting Index");
	}
	// A refused, a missing and a non-configuration property.
	EXPECT_FALSE(Add(TEXT("Hidden")));
	EXPECT_EQ(S(Info->ErrorText), "AddSetting for IntProperty PlayInfoTestPkg.ClassA.Hidden: Class didn't accept property!");
	EXPECT_FALSE(Add(TEXT("Plain")));
	EXPECT_EQ(S(Info->ErrorText), "AddSetting for Plain: Property not found");
	// A class without the events accepts nothing.
	ASSERT_TRUE(Info->AddClass(Quiet));
	// Quiet is now the current class. It does have Speed, so the refusal comes from the missing
	// events and the row count stays at 3.
	EXPECT_FALSE(Info->AddSetting(TEXT("G"), TEXT("Speed"), TEXT("x"), 0, 0, TEXT("Text")));
	EXPECT_EQ(Info->SettingRows.Num(), 3);
}

TEST_F(PlayInfoTest, DuplicatesAndGlobalSettings)
{
	ASSERT_TRUE(Info->AddClass(B));
	ASSERT_TRUE(Add(TEXT("Speed")));
	ASSERT_TRUE(Add(TEXT("Shared")));
	ASSERT_TRUE(Info->AddClass(A));
	// Subclass first, then the parent: two rows for one property.
	ASSERT_TRUE(Add(TEXT("Speed")));
	// Both Speed rows refer to the same property but carry the name of the class that added them.
	EXPECT_EQ(Names(), (std::vector<std::string>{"ClassB.Shared", "ClassA.Speed", "ClassB.Speed"}));
	// Clearing the log ensures that the warning checked below comes from the next call.
	Log->Clear();
	EXPECT_FALSE(Add(TEXT("Speed")));
	EXPECT_TRUE(Logged("Warning: Attempting to add duplicate property 'IntProperty PlayInfoTestPkg.ClassA.Speed' to "
	                   "PlayInfo from ClassA!"));
	// ClassB already added Shared. Unlike Speed, a second row from the parent is refused, because
	// both would edit the same value.
	EXPECT_FALSE(Add(TEXT("Shared")));
	EXPECT_EQ(S(Info->ErrorText), "AddSetting for IntProperty PlayInfoTestPkg.ClassA.Shared: Globalconfig property "
	                            "already added by ClassB.");
	// Starts over for the opposite order. With the parent's row in place the subclass may not add
	// the property again, and this time there is an error text but no warning.
	Info->Clear();
	ASSERT_TRUE(Info->AddClass(A));
	ASSERT_TRUE(Add(TEXT("Speed")));
	ASSERT_TRUE(Info->AddClass(B));
	Log->Clear();
	EXPECT_FALSE(Add(TEXT("Speed")));
	EXPECT_EQ(S(Info->ErrorText),
	          "AddSetting for IntProperty PlayInfoTestPkg.ClassA.Speed: Property already added by parent class ClassA");
	EXPECT_FALSE(Log->HasPrefix("Warning: "));
	EXPECT_FALSE(Info->AddClass(B));
	EXPECT_EQ(S(Info->ErrorText), "AddClass for Class PlayInfoTestPkg.ClassB: Class already in PlayInfo!");
}

TEST_F(PlayInfoTest, LookupsSortingAndRemoval)
{
	ASSERT_TRUE(Info->AddClass(A));
	ASSERT_TRUE(Add(TEXT("Speed"), TEXT("Text"), 1));
	ASSERT_TRUE(Add(TEXT("Ratio"), TEXT("Text"), 2));
	ASSERT_TRUE(Add(TEXT("Motto"), TEXT("Text"), 3));
	// A bare name and one qualified by its class are both found, in any case. A qualified name
	// must match the class that added the row, so ClassB is not found although it inherits Speed.
	EXPECT_EQ(Info->FindIndex(TEXT("speed")), 0);
	EXPECT_EQ(Info->FindIndex(TEXT("ClassA.SPEED")), 0);
	EXPECT_EQ(Info->FindIndex(TEXT("ClassB.Speed")), -1);
	Info->SortRows(7);
	EXPECT_EQ(Names(), (std::vector<std::string>{"ClassA.Motto", "ClassA.Ratio", "ClassA.Speed"}));
	// A new row goes before the first row that sorts after it in the
	// default order, not to its sorted place.
	ASSERT_TRUE(Add(TEXT("bOn"), TEXT("Check"), 2));
	// In the default order bOn, weight 2, comes before Motto, weight 3. Motto stands first after
	// the sort above, so bOn lands at index 0.
	EXPECT_EQ(Names(), (std::vector<std::string>{"ClassA.bOn", "ClassA.Motto", "ClassA.Ratio", "ClassA.Speed"}));
	// Back to the default order by weight: 1, 2, 2, 3, with bOn ahead of Ratio at equal weight.
	Info->SortRows(255);
	EXPECT_EQ(Names(), (std::vector<std::string>{"ClassA.Speed", "ClassA.bOn", "ClassA.Ratio", "ClassA.Motto"}));
	EXPECT_EQ(GPlayInfoSortType, 0);

	// [A, C] on the stack [0, 1]: removing A leaves [C] and [0].
	ASSERT_TRUE(Info->AddClass(C));
	ASSERT_TRUE(Info->AddSetting(TEXT("Other"), TEXT("Speed"), TEXT("x"), 0, 0, TEXT("Text")));
	EXPECT_EQ(Info->GroupNames.Num(), 2);
	// A is still on the stack, so it goes without its AllowClassRemoval being obeyed. Its rows go
	// with it, and so does the group "G", which no other row uses. The stack holds indices into
	// InfoClasses, so C's entry must change from 1 to 0.
	EXPECT_TRUE(Info->RemoveClass(A));
	ASSERT_EQ(Info->InfoClasses.Num(), 1);
	EXPECT_EQ(Info->InfoClasses(0), C);
	ASSERT_EQ(Info->ClassStack.Num(), 1);
	EXPECT_EQ(Info->ClassStack(0), 0);
	EXPECT_EQ(Names(), (std::vector<std::string>{"ClassC.Speed"}));
	ASSERT_EQ(Info->GroupNames.Num(), 1);
	EXPECT_EQ(S(Info->GroupNames(0)), "Other");
	// A popped class asks its events, which refuse.
	EXPECT_TRUE(Info->PopClass());
	EXPECT_FALSE(Info->RemoveClass(C));
	EXPECT_EQ(Info->InfoClasses.Num(), 1);
	EXPECT_FALSE(Info->PopClass());
	EXPECT_EQ(S(Info->ErrorText), "PopClass for : Class stack is empty!");
}

TEST_F(PlayInfoTest, SavingWritesTheDefaults)
{
	// With no settings there is nothing to save, and the result is false.
	EXPECT_FALSE(Info->SaveSettings());
	ASSERT_TRUE(Info->AddClass(A));
	ASSERT_TRUE(Add(TEXT("Slots")));
	// A fixed array is stored as one text with all its elements, read from the class defaults.
	EXPECT_EQ(S(Info->SettingRows(0).CurrentValue), "(0,0,7,8)");
	EXPECT_EQ(Info->SettingRows(0).ArraySize, 4);
	ASSERT_TRUE(Add(TEXT("Motto")));
	// The row is looked up again because adding Motto may have moved it.
	ASSERT_TRUE(Info->StoreSetting(Info->FindIndex(TEXT("Slots")), TEXT("(5,6)")));
	ASSERT_TRUE(Info->StoreSetting(Info->FindIndex(TEXT("Motto")), TEXT("a b"), TEXT("8")));
	EXPECT_TRUE(Info->SaveSettings());
	const INT* Slots = DefaultOf<INT>(A, TEXT("Slots"));
	ASSERT_NE(Slots, nullptr);
	// Only two values were stored for four elements: the first two are overwritten, the last two
	// keep 7 and 8.
	EXPECT_EQ(std::vector<INT>(Slots, Slots + 4), (std::vector<INT>{5, 6, 7, 8}));
	EXPECT_EQ(S(*DefaultOf<FString>(A, TEXT("Motto"))), "a b");
}

// Event shape: a class whose AcceptPlayInfoProperty takes more than the
// registry passes is not asked (one warning for the function); the row is
// refused as by a class that says no.
TEST_F(PlayInfoTest, AnAcceptEventOfAnotherShapeIsNotCalled)
{
	FScriptClassBuilder Wide(TEXT("PlayInfoTestPkg"), TEXT("ClassWideAccept"), AInfo::StaticClass(), CLASS_Config,
	                         TEXT("System"));
	Wide.AddProperty(TEXT("Speed"), FSkType::Int(), CPF_Config);
	// Records whether the event ran: its code sets this to 1 and returns true, so a call would
	// show both here and as an accepted row.
	UProperty* Asked = Wide.AddProperty(TEXT("Asked"), FSkType::Int());
	UFunction* F = Wide.AddFunction(TEXT("AcceptPlayInfoProperty"));
	Wide.AddParm(F, TEXT("PropName"), FSkType::String());
	Wide.AddParm(F, TEXT("Extra"), FSkType::String());
	Wide.AddParm(F, TEXT("More"), FSkType::Int());
	Wide.AddReturn(F, FSkType::Bool());
	FScriptAssembler A;
	A.Token(EX_Let).InstanceVar(Asked).IntOne();
	A.Token(EX_Return).True().Token(EX_EndOfScript);
	Wide.SetCode(F, A);
	ASSERT_TRUE(Wide.Finish()) << S(Wide.GetError());
	UClass* Class = Wide.GetClass();
	const UBOOL SavedSysCreated = GSysCreated;
	GSysCreated = 1;
	// This capture hides the fixture's Log of the same name, so only lines logged from here on are
	// counted.
	ZrTest::FLogCapture Log;
	ASSERT_TRUE(Info->AddClass(Class));
	// Two attempts, both refused, show that the warning is given once for the function and not
	// once for each call.
	for (INT Round = 0; Round < 2; Round++)
		EXPECT_FALSE(Info->AddSetting(TEXT("G"), TEXT("Speed"), TEXT("x"), 0, 0, TEXT("Text")));
	// Still 0, so the event's code was not run on the defaults.
	EXPECT_EQ(*reinterpret_cast<INT*>(Class->GetDefaults() + Asked->Offset), 0);
	INT Warned = 0;
	for (const std::string& L : Log.NarrowLines())
		Warned += ZrTest::Contains(L, "ClassWideAccept.AcceptPlayInfoProperty takes other parameters");
	GSysCreated = SavedSysCreated;
	EXPECT_EQ(Warned, 1);
	EXPECT_EQ(Info->SettingRows.Num(), 0);
}
