// The test game's play-info content: TestSettings, an info class whose
// configuration play info edits, and four server actors a test names in
// its own ServerActors lines: TestPlayInfoUser (edits, validates and saves
// three settings, logging the rows before and after), TestFileLogger (two
// user logs), TestPlayerLister (the player records and a decoration text)
// and TestGameStats (the map's file name).
#include "ContentBuilder.h"
#include "Engine.h"
#include "ScriptKit.h"
#include "ScriptWriting.h"

namespace
{
// The operator's native index, written straight into the bytecode. The engine picks the operator
// by this number alone, so it has to match the engine's own table.
enum : INT
{
	N_PlayInfoNotEqual_StrStr = 123,
};

// Finds a class that is already in memory and loads nothing. A missing package gives null rather
// than a lookup without an outer, and FunctionOf passes a null class on as null, so callers can
// chain lookups and test the results once.
UClass* EngineClass(const TCHAR* Package, const TCHAR* Name)
{
	UPackage* P = FindObject<UPackage>(nullptr, Package);
	return P ? FindObject<UClass>(P, Name) : nullptr;
}

UFunction* FunctionOf(UClass* C, const TCHAR* Name)
{
	return C ? FindField<UFunction>(C, Name) : nullptr;
}

void EmitLogText(FScriptAssembler& A, const TCHAR* Text)
{
	A.Native(N_Log).StringConst(Text).NameConst(FName(TEXT("ScriptLog"))).EndParms();
}

// for (i = 0; i < List.Length; i++) Log(Prefix $ List[i].A $ Sep $ List[i].B)
void EmitRowsLog(FScriptAssembler& A, UProperty* List, UProperty* Index, UProperty* First, const TCHAR* Sep,
                 UProperty* Second, const TCHAR* Prefix)
{
	const FSkLabel Top = A.NewLabel(), End = A.NewLabel();
	// The index is reset here because callers pass the same local to several loops in one
	// function.
	A.Token(EX_Let).LocalVar(Index).IntZero();
	A.Bind(Top);
	// The length is read again on each pass and tested before the first, so an empty list logs
	// nothing.
	A.JumpIfNot(End).Native(N_Less_IntInt).LocalVar(Index).Token(EX_DynArrayLength).LocalVar(List).EndParms();
	A.Native(N_Log);
	// Concatenation takes two operands, so four parts need three nested calls: ((Prefix $ A) $
	// Sep) $ B. These are the outer two; the one opened next is closed first, right after the
	// first member.
	if (Second)
		A.Native(N_Concat_StrStr).Native(N_Concat_StrStr);
	A.Native(N_Concat_StrStr).StringConst(Prefix);
	if (First)
		A.Token(EX_StructMember).Object(First).Token(EX_DynArrayElement).LocalVar(Index).LocalVar(List);
	else
		A.Token(EX_DynArrayElement).LocalVar(Index).LocalVar(List);
	A.EndParms();
	if (Second)
	{
		A.StringConst(Sep).EndParms();
		// An object member is logged by its path name.
		if (Second->IsA(UObjectProperty::StaticClass()))
			A.Token(EX_PrimitiveCast).Byte(CST_ObjectToString);
		A.Token(EX_StructMember).Object(Second).Token(EX_DynArrayElement).LocalVar(Index).LocalVar(List);
		// Closes the outermost concatenation. Without a Second it was never opened, so this has to
		// stay inside the branch.
		A.EndParms();
	}
	A.NameConst(FName(TEXT("ScriptLog"))).EndParms();
	A.Native(N_PreIncrement_Int).LocalVar(Index).EndParms();
	A.Jump(Top);
	A.Bind(End);
}

// Settings is assigned before the class is finished, so it is non-null even on failure; only the
// return value tells whether the class is usable.
UBOOL MakeSettings(const TCHAR* Pkg, UClass*& Settings, FString& Error)
{
	FScriptClassBuilder B(Pkg, TEXT("TestSettings"), AInfo::StaticClass(), CLASS_Config, TEXT("System"));
	B.AddProperty(TEXT("Speed"), FSkType::Int(), CPF_Config);
	B.AddProperty(TEXT("Ratio"), FSkType::Float(), CPF_Config);
	B.AddProperty(TEXT("Motto"), FSkType::String(), CPF_Config);
	B.AddProperty(TEXT("Banner"), FSkType::String(), CPF_Config);
	// The last argument is the array size: one property with four elements.
	B.AddProperty(TEXT("Slots"), FSkType::Int(), CPF_Config, 4);
	B.AddProperty(TEXT("Shared"), FSkType::Int(), DWORD(CPF_Config) | CPF_GlobalConfig);
	B.AddProperty(TEXT("bEnabled"), FSkType::Bool(), CPF_Config);
	// A setting the class keeps to itself: its events refuse it.
	B.AddProperty(TEXT("Hidden"), FSkType::Int(), CPF_Config);
	B.SetDefaultInt(TEXT("Speed"), 10);
	B.SetDefaultString(TEXT("Motto"), TEXT("hello"));
	{
		UFunction* F = B.AddFunction(TEXT("AcceptPlayInfoProperty"));
		UProperty* Name = B.AddParm(F, TEXT("PropName"), FSkType::String());
		B.AddReturn(F, FSkType::Bool());
		FScriptAssembler A;
		// Returns PropName != "Hidden": "Speed" gives true, "Hidden" gives false.
		A.Token(EX_Return).Native(N_PlayInfoNotEqual_StrStr).LocalVar(Name).StringConst(TEXT("Hidden")).EndParms();
		A.Token(EX_EndOfScript);
		B.SetCode(F, A);
	}
	{
		UFunction* F = B.AddFunction(TEXT("GetDescriptionText"));
		UProperty* Name = B.AddParm(F, TEXT("PropName"), FSkType::String());
		B.AddReturn(F, FSkType::String());
		FScriptAssembler A;
		// Puts the property name into the answer, so "Speed" gives "Help Speed" and a reader can
		// tell which property was asked about.
		A.Token(EX_Return).Native(N_Concat_StrStr).StringConst(TEXT("Help ")).LocalVar(Name).EndParms();
		A.Token(EX_EndOfScript);
		B.SetCode(F, A);
	}
	{
		UFunction* F = B.AddFunction(TEXT("AllowClassRemoval"));
		B.AddReturn(F, FSkType::Bool());
		FScriptAssembler A;
		A.Token(EX_Return).False().Token(EX_EndOfScript);
		B.SetCode(F, A);
	}
	Settings = B.GetClass();
	return appFinishScriptClass(B, Error);
}

// Assembles one PostBeginPlay that creates a registry, adds the settings, logs the rows, tries
// four stores, saves and logs the rows again. Settings goes into the bytecode as an object
// constant, so that class must exist first.
UBOOL MakePlayInfoUser(const TCHAR* Pkg, UClass* Settings, FString& Error)
{
	UClass* PlayInfo = EngineClass(TEXT("Engine"), TEXT("PlayInfo"));
	UStruct* RowStruct = PlayInfo ? FindObject<UStruct>(PlayInfo, TEXT("PlayInfoData")) : nullptr;
	UFunction* AddClass = FunctionOf(PlayInfo, TEXT("AddClass"));
	UFunction* PopClass = FunctionOf(PlayInfo, TEXT("PopClass"));
	UFunction* AddSetting = FunctionOf(PlayInfo, TEXT("AddSetting"));
	UFunction* StoreSetting = FunctionOf(PlayInfo, TEXT("StoreSetting"));
	UFunction* SaveSettings = FunctionOf(PlayInfo, TEXT("SaveSettings"));
	UFunction* GetSettings = FunctionOf(PlayInfo, TEXT("GetSettings"));
	UFunction* FindIndex = FunctionOf(PlayInfo, TEXT("FindIndex"));
	UProperty* ErrorText = PlayInfo ? appFindScriptField(PlayInfo, TEXT("ErrorText")) : nullptr;
	UProperty* Qualified = RowStruct ? appFindScriptField(RowStruct, TEXT("QualifiedName")) : nullptr;
	UProperty* Current = RowStruct ? appFindScriptField(RowStruct, TEXT("CurrentValue")) : nullptr;
	// One test covers the lookups above, since a missing class or struct has already turned its
	// members into null. RowStruct needs no test of its own: without it Qualified and Current are
	// null.
	if (!AddClass || !PopClass || !AddSetting || !StoreSetting || !SaveSettings || !GetSettings || !FindIndex ||
	    !ErrorText || !Qualified || !Current)
	{
		Error = TEXT("TestPlayInfoUser: no PlayInfo natives or rows");
		return 0;
	}
	FScriptClassBuilder B(Pkg, TEXT("TestPlayInfoUser"), AActor::StaticClass());
	UFunction* F = B.AddFunction(TEXT("PostBeginPlay"));
	const FSkType RowType = FSkType::StructOf(RowStruct);
	UProperty* Registry = B.AddLocal(F, TEXT("PI"), FSkType::Object(PlayInfo));
	UProperty* Rows = B.AddLocal(F, TEXT("Rows"), FSkType::Array(RowType));
	UProperty* Index = B.AddLocal(F, TEXT("i"), FSkType::Int());
	FScriptAssembler A;
	// Opens a call on the registry local and leaves it open. The caller appends the arguments,
	// then EndParms for the call and EndSkip for the context, in that order. ResultSize is the
	// byte size of the call's result: 4 for the bool and int results used here.
	auto Call = [&](UFunction* Fn, BYTE ResultSize) -> FScriptAssembler&
	{ return A.Token(EX_Context).LocalVar(Registry).ContextMember(ResultSize).FinalFunction(Fn); };
	// Fetches the rows anew on each use, because Rows is a copy filled through an out parameter
	// and would not show values stored later.
	auto LogRows = [&](const TCHAR* Prefix)
	{
		Call(GetSettings, 4).StringConst(TEXT("")).LocalVar(Rows).EndParms().EndSkip();
		EmitRowsLog(A, Rows, Index, Qualified, TEXT("="), Current, Prefix);
	};
	// Registry = new class'PlayInfo'; Registry.AddClass(class'TestSettings');
	A.Token(EX_Let).LocalVar(Registry).Token(EX_New).Nothing().Nothing().Nothing().ObjectConst(PlayInfo);
	// AddSetting is not told which class a property belongs to, so the AddSetting calls have to
	// stand between this call and PopClass.
	Call(AddClass, 4).ObjectConst(Settings).EndParms().EndSkip();
	const struct
	{
		const TCHAR* Prop;
		BYTE Weight;
		const TCHAR* Kind;
	} Settings3[] = {{TEXT("Speed"), 0, TEXT("Text")}, {TEXT("Motto"), 1, TEXT("Text")}, {TEXT("Banner"), 2, TEXT("Select")}};
	for (const auto& S : Settings3)
	{
		// The property name is passed twice, as PropName and as Caption.
		Call(AddSetting, 4).StringConst(TEXT("Test")).StringConst(S.Prop).StringConst(S.Prop);
		// Rank is 0 for all three while the weight runs 0, 1, 2. The four Nothing tokens hold the
		// places of the omitted optional parameters; AddSetting declares ten, and each needs an
		// expression before EndParms.
		A.ByteConst(0).ByteConst(S.Weight).StringConst(S.Kind).Nothing().Nothing().Nothing().Nothing();
		A.EndParms().EndSkip();
	}
	Call(PopClass, 4).EndParms().EndSkip();
	LogRows(TEXT("TestPlayInfoUser start "));
	// if (!Registry.StoreSetting(Index, Value, Range)) Log(Registry.ErrorText);
	const struct
	{
		const TCHAR* Prop; // null: the index -1
		const TCHAR* Value;
		const TCHAR* Range;
	} Stores[] = {{TEXT("Speed"), TEXT("150"), TEXT("8;0:100")},
	              {TEXT("Motto"), TEXT("abcdef"), TEXT("4")},
	              {TEXT("Banner"), TEXT("x\r\n[Engine.GameEngine]\r\nServerActors=Evil"), TEXT("")},
	              {nullptr, TEXT("1"), TEXT("")}};
	// The loop runs while assembling, so the script gets four separate statements in a row, each
	// with its own label.
	for (const auto& S : Stores)
	{
		const FSkLabel Stored = A.NewLabel();
		// The jump is taken when !StoreSetting(...) is false, so a successful store skips the log
		// and a refused one falls through to it.
		A.JumpIfNot(Stored).Native(N_Not_PreBool);
		Call(StoreSetting, 4);
		if (S.Prop)
		{
			// The index argument is itself a complete context call. It must be closed with its own
			// EndParms and EndSkip before the value follows, or the value would become an argument
			// of FindIndex.
			Call(FindIndex, 4).StringConst(S.Prop).EndParms().EndSkip();
		}
		else
			A.IntConst(-1);
		// The first EndParms and EndSkip close StoreSetting and its context; the last EndParms
		// closes the negation.
		A.StringConst(S.Value).StringConst(S.Range).EndParms().EndSkip().EndParms();
		A.Native(N_Log).Native(N_Concat_StrStr).StringConst(TEXT("TestPlayInfoUser failed "));
		// 16 is the size of the string read through the context, not of a call result.
		A.Token(EX_Context).LocalVar(Registry).ContextMember(16).InstanceVar(ErrorText).EndSkip();
		A.EndParms().NameConst(FName(TEXT("ScriptLog"))).EndParms();
		A.Bind(Stored);
	}
	// Runs whatever the stores returned, since a refused store only logs its error.
	Call(SaveSettings, 4).EndParms().EndSkip();
	LogRows(TEXT("TestPlayInfoUser "));
	A.Token(EX_Return).Nothing().Token(EX_EndOfScript);
	B.SetCode(F, A);
	return appFinishScriptClass(B, Error);
}

UBOOL MakeFileLogger(const TCHAR* Pkg, FString& Error)
{
	UClass* FileLog = EngineClass(TEXT("Engine"), TEXT("FileLog"));
	UFunction* OpenLog = FunctionOf(FileLog, TEXT("OpenLog"));
	UFunction* Logf = FunctionOf(FileLog, TEXT("Logf"));
	if (!OpenLog || !Logf)
	{
		Error = TEXT("TestFileLogger: no FileLog natives");
		return 0;
	}
	FScriptClassBuilder B(Pkg, TEXT("TestFileLogger"), AActor::StaticClass());
	// A class property rather than a local, so the log actor stays reachable after PostBeginPlay
	// returns. That is why the code addresses it with InstanceVar.
	UProperty* Log = B.AddProperty(TEXT("UserLog"), FSkType::Object(FileLog));
	UFunction* F = B.AddFunction(TEXT("PostBeginPlay"));
	FScriptAssembler A;
	// Same open call shape as in MakePlayInfoUser, with result size 0 because OpenLog and Logf
	// return nothing.
	auto Call = [&](UFunction* Fn) -> FScriptAssembler&
	{ return A.Token(EX_Context).InstanceVar(Log).ContextMember(0).FinalFunction(Fn); };
	// Spawn gets the class and four omitted optional arguments. FileLog is spawned as an actor,
	// unlike PlayInfo, which is made with EX_New.
	A.Token(EX_Let).InstanceVar(Log).Native(N_Spawn).ObjectConst(FileLog);
	A.Nothing().Nothing().Nothing().Nothing().EndParms();
	Call(OpenLog).StringConst(TEXT("../Stats/x.y")).StringConst(TEXT("exe")).Nothing().EndParms().EndSkip();
	Call(Logf).StringConst(TEXT("plain")).EndParms().EndSkip();
	// Needs the Unicode constant: U+00E9 fits in one byte, but U+263A does not.
	Call(Logf).UnicodeStringConst(u"\u00e9 \u263a").EndParms().EndSkip();
	// Opens a second log on the same actor with no CloseLog in between, and with the extension
	// left out.
	Call(OpenLog).StringConst(TEXT("second")).Nothing().Nothing().EndParms().EndSkip();
	EmitLogText(A, TEXT("TestFileLogger opened"));
	A.Token(EX_Return).Nothing().Token(EX_EndOfScript);
	B.SetCode(F, A);
	return appFinishScriptClass(B, Error);
}

UBOOL MakePlayerLister(const TCHAR* Pkg, FString& Error)
{
	UClass* Util = EngineClass(TEXT("VAzar"), TEXT("xUtil"));
	UClass* Deco = EngineClass(TEXT("VAzar"), TEXT("DecoText"));
	UStruct* Record = Util ? FindObject<UStruct>(Util, TEXT("PlayerRecord")) : nullptr;
	UFunction* GetPlayerList = FunctionOf(Util, TEXT("GetPlayerList"));
	UFunction* LoadDecoText = FunctionOf(Util, TEXT("LoadDecoText"));
	UProperty* DefaultName = Record ? appFindScriptField(Record, TEXT("DefaultName")) : nullptr;
	UProperty* Text = Record ? appFindScriptField(Record, TEXT("Text")) : nullptr;
	UProperty* Portrait = Record ? appFindScriptField(Record, TEXT("Portrait")) : nullptr;
	UProperty* LinesProp = Deco ? appFindScriptField(Deco, TEXT("Lines")) : nullptr;
	if (!GetPlayerList || !LoadDecoText || !DefaultName || !Text || !Portrait || !LinesProp)
	{
		Error = TEXT("TestPlayerLister: no xUtil natives or records");
		return 0;
	}
	FScriptClassBuilder B(Pkg, TEXT("TestPlayerLister"), AActor::StaticClass());
	UFunction* F = B.AddFunction(TEXT("PostBeginPlay"));
	const FSkType RecType = FSkType::StructOf(Record), StrType = FSkType::String();
	UProperty* U = B.AddLocal(F, TEXT("U"), FSkType::Object(Util));
	UProperty* D = B.AddLocal(F, TEXT("D"), FSkType::Object(Deco));
	UProperty* Records = B.AddLocal(F, TEXT("Records"), FSkType::Array(RecType));
	UProperty* Lines = B.AddLocal(F, TEXT("Lines"), FSkType::Array(StrType));
	UProperty* Index = B.AddLocal(F, TEXT("i"), FSkType::Int());
	FScriptAssembler A;
	A.Token(EX_Let).LocalVar(U).Token(EX_New).Nothing().Nothing().Nothing().ObjectConst(Util);
	// The result size is 0 because the list comes back through the Records argument, not as a
	// return value.
	A.Token(EX_Context).LocalVar(U).ContextMember(0).FinalFunction(GetPlayerList).LocalVar(Records).EndParms();
	A.EndSkip();
	EmitRowsLog(A, Records, Index, DefaultName, TEXT(" "), Text, TEXT("TestPlayerLister player "));
	// A second pass over the same records. The portrait is logged as a path name if the member is
	// an object property.
	EmitRowsLog(A, Records, Index, DefaultName, TEXT(" "), Portrait, TEXT("TestPlayerLister portrait "));
	// Size 8 is that of the returned object pointer.
	A.Token(EX_Let).LocalVar(D).Token(EX_Context).LocalVar(U).ContextMember(8).FinalFunction(LoadDecoText);
	A.StringConst(TEXT("XPlayers")).StringConst(TEXT("Default")).IntConst(20).EndParms().EndSkip();
	// EmitRowsLog can index only a local array, so the object's Lines are copied into one first.
	A.Token(EX_Let).LocalVar(Lines).Token(EX_Context).LocalVar(D).ContextMember(16).InstanceVar(LinesProp).EndSkip();
	EmitRowsLog(A, Lines, Index, nullptr, nullptr, nullptr, TEXT("TestPlayerLister deco "));
	A.Token(EX_Return).Nothing().Token(EX_EndOfScript);
	B.SetCode(F, A);
	return appFinishScriptClass(B, Error);
}

UBOOL MakeGameStats(const TCHAR* Pkg, FString& Error)
{
	UClass* Stats = EngineClass(TEXT("Engine"), TEXT("GameStats"));
	UFunction* GetMapFileName = FunctionOf(Stats, TEXT("GetMapFileName"));
	if (!GetMapFileName)
	{
		Error = TEXT("TestGameStats: no GameStats native");
		return 0;
	}
	// Derives from GameStats itself, so GetMapFileName is called on self and needs no context or
	// object variable.
	FScriptClassBuilder B(Pkg, TEXT("TestGameStats"), Stats);
	UFunction* F = B.AddFunction(TEXT("PostBeginPlay"));
	FScriptAssembler A;
	A.Native(N_Log).Native(N_Concat_StrStr).StringConst(TEXT("TestGameStats map "));
	// The EndParms calls close, in order, GetMapFileName, the concatenation and, after the log
	// tag, Log.
	A.FinalFunction(GetMapFileName).EndParms().EndParms().NameConst(FName(TEXT("ScriptLog"))).EndParms();
	A.Token(EX_Return).Nothing().Token(EX_EndOfScript);
	B.SetCode(F, A);
	return appFinishScriptClass(B, Error);
}
} // namespace

UBOOL appMakePlayInfoTestClasses(const TCHAR* Pkg, FString& Error)
{
	guard(appMakePlayInfoTestClasses);
	// Without the game package (a run that did not load VAzar.q) the
	// lister is left out.
	UClass* Settings = nullptr;
	// Stops at the first failure, leaving that step's Error. MakeSettings has to come first
	// because it supplies the class the next step refers to. A missing xUtil makes its term true
	// without calling MakePlayerLister, so the chain goes on.
	return MakeSettings(Pkg, Settings, Error) && MakePlayInfoUser(Pkg, Settings, Error) &&
	       MakeFileLogger(Pkg, Error) && (!EngineClass(TEXT("VAzar"), TEXT("xUtil")) || MakePlayerLister(Pkg, Error)) &&
	       MakeGameStats(Pkg, Error);
	unguard;
}
