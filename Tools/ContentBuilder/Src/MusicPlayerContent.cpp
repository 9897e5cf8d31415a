// The test game's music player: TestStreamInterface (the stream
// interface's four events: no extension is parsed, "*.ogg" streams and
// "*.playlist" playlists, a path is its whole name) and TestStreamPlayer
// (the player's interaction). With [TestGame.TestStreamPlayer] RunOnce the
// player walks the music folder once on its first tick: the base directory,
// the directories and the music files there, the fixture playlist and, for
// each entry, its stream, tag dump and title and track; then it plays
// TaggedV2.ogg, pauses it a second later and logs whether it is paused.
#include "ContentBuilder.h"
#include "Engine.h"
#include "ScriptKit.h"
#include "ScriptWriting.h"

#include <utility>

namespace
{
// An emitted native call carries only its number, so each value here has to equal the number under
// which the engine registers that function.
enum : INT
{
	MP_EqualEqual_StrStr = 122,
	MP_Right = 234,
	MP_Repl = 201,
	MP_Chr = 236,
	MP_AddEqual_FloatFloat = 184,
};

enum : DWORD
{
	// WalkMusic is added without this flag, since only the script of Tick calls it.
	MP_FUNC_Event = 0x00000800,
};

// FindObject searches objects already in memory and loads nothing, so the result is null when the
// Engine package or the class is absent. Callers have to test what they derive from it.
UClass* MusicEngineClass(const TCHAR* Name)
{
	UPackage* Engine = FindObject<UPackage>(nullptr, TEXT("Engine"));
	return Engine ? FindObject<UClass>(Engine, Name) : nullptr;
}

// Log("<Tag>" $ Body, 'ScriptLog').
template <class F> void EmitPlayerLog(FScriptAssembler& A, const TCHAR* Tag, F Body)
{
	// The concatenation is still open when Body runs, so Body has to write exactly one string
	// expression, its right operand. The first EndParms closes the concatenation, the second
	// closes Log.
	A.Native(N_Log).Native(N_Concat_StrStr).StringConst(Tag);
	Body(A);
	A.EndParms().NameConst(FName(TEXT("ScriptLog"))).EndParms();
}

UBOOL MakeStreamInterface(const TCHAR* Pkg, UClass* Base, FString& Error)
{
	FScriptClassBuilder B(Pkg, TEXT("TestStreamInterface"), Base);
	const FSkType Str = FSkType::String(), Byte = FSkType::Byte(), Bool = FSkType::Bool();
	UStruct* PathStruct = FindObject<UStruct>(MusicEngineClass(TEXT("StreamBase")), TEXT("FilePath"));
	UProperty* FullPath = PathStruct ? appFindScriptField(PathStruct, TEXT("FullPath")) : nullptr;
	// FullPath is null both when the struct and when the field is missing, so this one test also
	// guarantees PathStruct for ParsePath further down.
	if (!FullPath)
	{
		Error = TEXT("TestStreamInterface: no FilePath.FullPath");
		return 0;
	}
	{
		UFunction* F = B.AddFunction(TEXT("ParseExtension"), MP_FUNC_Event);
		B.AddParm(F, TEXT("Path"), Str, SK_CPF_OutParm);
		B.AddReturn(F, Str);
		FScriptAssembler A;
		A.Token(EX_Return).StringConst(TEXT("")).Token(EX_EndOfScript);
		B.SetCode(F, A);
	}
	{
		UFunction* F = B.AddFunction(TEXT("ConvertToFileExtension"), MP_FUNC_Event);
		UProperty* Type = B.AddParm(F, TEXT("FileType"), Byte, 0);
		B.AddReturn(F, Str);
		FScriptAssembler A;
		const FSkLabel NotStream = A.NewLabel(), NotList = A.NewLabel();
		// Writes the condition of the JumpIfNot just emitted, so it has to follow that jump
		// directly. FileType is a byte and the comparison takes ints, hence the cast. For
		// STREAMFILE_Playlist the first test fails and jumps to NotStream, the second holds and
		// "*.playlist" is returned.
		auto TypeIs = [&](INT V)
		{
			A.Native(N_EqualEqual_IntInt).Token(EX_PrimitiveCast).Byte(CST_ByteToInt).LocalVar(Type);
			A.IntConst(V).EndParms();
		};
		A.JumpIfNot(NotStream);
		TypeIs(STREAMFILE_Stream);
		A.Token(EX_Return).StringConst(TEXT("*.ogg"));
		A.Bind(NotStream);
		A.JumpIfNot(NotList);
		TypeIs(STREAMFILE_Playlist);
		A.Token(EX_Return).StringConst(TEXT("*.playlist"));
		A.Bind(NotList);
		A.Token(EX_Return).StringConst(TEXT("")).Token(EX_EndOfScript);
		B.SetCode(F, A);
	}
	{
		UFunction* F = B.AddFunction(TEXT("ConvertToFileType"), MP_FUNC_Event);
		UProperty* Name = B.AddParm(F, TEXT("FileName"), Str, 0);
		B.AddReturn(F, Byte);
		FScriptAssembler A;
		const FSkLabel NotStream = A.NewLabel(), NotList = A.NewLabel();
		// Compares the last characters of FileName with Tail: for ".ogg" the length is 4, so
		// "Music/A.ogg" yields ".ogg" and matches. The script's == on strings heeds case, so
		// "A.OGG" matches neither ending and reaches the final return of 0.
		auto EndsWith = [&](const TCHAR* Tail)
		{
			A.Native(MP_EqualEqual_StrStr).Native(MP_Right).LocalVar(Name).IntConst(appStrlen(Tail)).EndParms();
			A.StringConst(Tail).EndParms();
		};
		A.JumpIfNot(NotStream);
		EndsWith(TEXT(".ogg"));
		A.Token(EX_Return).ByteConst(STREAMFILE_Stream);
		A.Bind(NotStream);
		A.JumpIfNot(NotList);
		EndsWith(TEXT(".playlist"));
		A.Token(EX_Return).ByteConst(STREAMFILE_Playlist);
		A.Bind(NotList);
		A.Token(EX_Return).ByteConst(0).Token(EX_EndOfScript);
		B.SetCode(F, A);
	}
	{
		UFunction* F = B.AddFunction(TEXT("ParsePath"), MP_FUNC_Event);
		UProperty* Name = B.AddParm(F, TEXT("FileName"), Str, 0);
		// An out parameter, so that the assignment to FullPath reaches the caller. No other member
		// of the struct is written, and the function returns true for every name.
		UProperty* Parsed = B.AddParm(F, TEXT("ParsedPath"), FSkType::StructOf(PathStruct), SK_CPF_OutParm);
		B.AddReturn(F, Bool);
		FScriptAssembler A;
		// ParsedPath.FullPath = FileName; return true;
		A.Token(EX_Let).Token(EX_StructMember).Object(FullPath).LocalVar(Parsed).LocalVar(Name);
		A.Token(EX_Return).True().Token(EX_EndOfScript);
		B.SetCode(F, A);
	}
	return appFinishScriptClass(B, Error);
}

UBOOL MakeStreamPlayer(const TCHAR* Pkg, UClass* Base, FString& Error)
{
	// Found by name in the package, so MakeStreamInterface has to finish its class before this
	// runs.
	UClass* Interface = FindObject<UClass>(FindObject<UPackage>(nullptr, Pkg), TEXT("TestStreamInterface"));
	UClass* Stream = MusicEngineClass(TEXT("Stream"));
	UClass* Tag = MusicEngineClass(TEXT("StreamTag"));
	UClass* Player = MusicEngineClass(TEXT("Player"));
	UStruct* Field = FindObject<UStruct>(MusicEngineClass(TEXT("StreamBase")), TEXT("ID3Field"));
	UProperty* IDTag = Stream ? appFindScriptField(Stream, TEXT("IDTag")) : nullptr;
	UProperty* Title = Tag ? appFindScriptField(Tag, TEXT("Title")) : nullptr;
	UProperty* Track = Tag ? appFindScriptField(Tag, TEXT("Track")) : nullptr;
	UProperty* Value = Field ? appFindScriptField(Field, TEXT("Value")) : nullptr;
	UProperty* Actor = Player ? appFindScriptField(Player, TEXT("Actor")) : nullptr;
	UProperty* Viewport = appFindScriptField(Base, TEXT("OwnerViewport"));
	UProperty* Handle = appFindScriptField(Base, TEXT("CurrentHandle"));
	// A lookup whose owner is missing also ends as null, so testing these results covers Stream,
	// Tag, Field and Player as well.
	if (!Interface || !IDTag || !Title || !Track || !Value || !Actor || !Viewport || !Handle)
	{
		Error = TEXT("TestStreamPlayer: the stream classes' parts are missing");
		return 0;
	}
	const FSkType Str = FSkType::String(), StrList = FSkType::Array(Str), Flt = FSkType::Float();
	FScriptClassBuilder B(Pkg, TEXT("TestStreamPlayer"), Base, CLASS_Config, TEXT("System"));
	// The one config property: Tick does nothing while it is false, which leaves the player idle
	// unless the ini turns it on.
	UProperty* RunOnce = B.AddProperty(TEXT("RunOnce"), FSkType::Bool(), CPF_Config);
	// The step Tick has reached: 0 before the walk, 1 while the second is counted, 2 once the
	// stream has been told to pause. It only moves forward, so each step happens once per player.
	UProperty* Phase = B.AddProperty(TEXT("Phase"), FSkType::Int(), CPF_Transient);
	// The sum of DeltaTime over the ticks spent in phase 1.
	UProperty* Clock = B.AddProperty(TEXT("PauseClock"), Flt, CPF_Transient);
	UProperty* Browser = B.AddProperty(TEXT("Browser"), FSkType::Object(Interface), CPF_Transient);
	B.SetDefaultBool(TEXT("bTickEnabled"), 1);
	// A context expression states the size of its member's result, which the interpreter uses to
	// clear the result when the object is None. Each size therefore has to match the type that the
	// member yields.
	const BYTE PtrSize = BYTE(sizeof(void*)), StrSize = BYTE(sizeof(FString));

	// Walk: the one pass over the music folder.
	UFunction* Walk = B.AddFunction(TEXT("WalkMusic"));
	{
		UProperty* BaseDir = B.AddLocal(Walk, TEXT("BaseDir"), Str);
		UProperty* Dirs = B.AddLocal(Walk, TEXT("Dirs"), StrList);
		UProperty* Files = B.AddLocal(Walk, TEXT("Files"), StrList);
		UProperty* Entries = B.AddLocal(Walk, TEXT("Entries"), StrList);
		UProperty* Index = B.AddLocal(Walk, TEXT("Index"), FSkType::Int());
		UProperty* Entry = B.AddLocal(Walk, TEXT("Entry"), Str);
		UProperty* S = B.AddLocal(Walk, TEXT("S"), FSkType::Object(Stream));
		FScriptAssembler A;
		// Leaves both the call and its context open. The caller writes the arguments, then
		// EndParms for the call and EndSkip for the context, in that order.
		auto OnBrowser = [&](BYTE ResultSize, const TCHAR* Func)
		{
			A.Token(EX_Context).InstanceVar(Browser).ContextMember(ResultSize).VirtualFunction(FName(Func));
		};
		// The inner context fetches IDTag from S and the outer one reads the field inside that
		// tag, so the first EndSkip closes the inner and the last the outer. The loop calls it
		// only after both S and its tag were found not to be None.
		auto TagField = [&](UProperty* Shortcut)
		{
			// S.IDTag.<Shortcut>.Value
			A.Token(EX_Context).Token(EX_Context).LocalVar(S).ContextMember(PtrSize).InstanceVar(IDTag).EndSkip();
			A.ContextMember(StrSize).Token(EX_StructMember).Object(Value).InstanceVar(Shortcut).EndSkip();
		};
		// Browser = new class'TestStreamInterface'; Browser.CurrentDirectory = "*";
		A.Token(EX_Let).InstanceVar(Browser).Token(EX_New).Nothing().Nothing().Nothing().ObjectConst(Interface);
		UProperty* Current = appFindScriptField(Interface, TEXT("CurrentDirectory"));
		A.Token(EX_Let).Token(EX_Context).InstanceVar(Browser).ContextMember(StrSize).InstanceVar(Current).EndSkip();
		A.StringConst(TEXT("*"));
		// BaseDir = Browser.GetBaseDirectory();
		A.Token(EX_Let).LocalVar(BaseDir);
		OnBrowser(StrSize, TEXT("GetBaseDirectory"));
		A.EndParms().EndSkip();
		EmitPlayerLog(A, TEXT("TestStreamPlayer base "), [&](FScriptAssembler& X) { X.LocalVar(BaseDir); });
		// Browser.GetDirectoryContents(Dirs, BaseDir $ "/", 1) and (Files, ..., 4).
		for (const auto& Step : {std::make_pair(Dirs, STREAMFILE_Directory), std::make_pair(Files, STREAMFILE_Stream)})
		{
			// EX_EatString evaluates a string and drops it. The call returns a bool that nobody
			// needs, so it is cast to a string first to let it stand as a statement.
			A.Token(EX_EatString);
			A.Token(EX_PrimitiveCast).Byte(CST_BoolToString);
			OnBrowser(4, TEXT("GetDirectoryContents"));
			A.LocalVar(Step.first).Native(N_Concat_StrStr).LocalVar(BaseDir).StringConst(TEXT("/")).EndParms();
			A.ByteConst(BYTE(Step.second)).EndParms().EndSkip();
		}
		EmitPlayerLog(A, TEXT("TestStreamPlayer directories "),
		        [&](FScriptAssembler& X)
		        { X.Token(EX_PrimitiveCast).Byte(CST_IntToString).Token(EX_DynArrayLength).LocalVar(Dirs); });
		EmitPlayerLog(A, TEXT("TestStreamPlayer music files "),
		        [&](FScriptAssembler& X)
		        { X.Token(EX_PrimitiveCast).Byte(CST_IntToString).Token(EX_DynArrayLength).LocalVar(Files); });
		// Browser.LoadPlaylist(BaseDir $ "/Fixture.playlist", Entries);
		A.Token(EX_EatString).Token(EX_PrimitiveCast).Byte(CST_BoolToString);
		OnBrowser(4, TEXT("LoadPlaylist"));
		A.Native(N_Concat_StrStr).LocalVar(BaseDir).StringConst(TEXT("/Fixture.playlist")).EndParms();
		// Arguments are matched by position, so an optional one that is left out still needs its
		// Nothing before EndParms.
		A.LocalVar(Entries).Nothing().EndParms().EndSkip();
		EmitPlayerLog(A, TEXT("TestStreamPlayer playlist entries "),
		        [&](FScriptAssembler& X)
		        { X.Token(EX_PrimitiveCast).Byte(CST_IntToString).Token(EX_DynArrayLength).LocalVar(Entries); });
		// for (Index = 0; Index < Entries.Length; Index++)
		const FSkLabel Loop = A.NewLabel(), Next = A.NewLabel(), Done = A.NewLabel();
		A.Token(EX_Let).LocalVar(Index).IntZero();
		// Bound after Index is set to zero; a jump back to before that assignment would restart
		// the loop at the first entry for ever.
		A.Bind(Loop);
		A.JumpIfNot(Done).Native(N_Less_IntInt).LocalVar(Index).Token(EX_DynArrayLength).LocalVar(Entries).EndParms();
		{
			// Entry = Repl(Entries[Index], Chr(13), ""): a CR LF file keeps
			// its CR at each entry's end.
			A.Token(EX_Let).LocalVar(Entry).Native(MP_Repl);
			// The element token takes the index first and the array second, the reverse of how
			// script source writes it.
			A.Token(EX_DynArrayElement).LocalVar(Index).LocalVar(Entries);
			A.Native(MP_Chr).IntConst(13).EndParms().StringConst(TEXT("")).Nothing().EndParms();
			EmitPlayerLog(A, TEXT("TestStreamPlayer entry "), [&](FScriptAssembler& X) { X.LocalVar(Entry); });
			// S = Browser.CreateStream(BaseDir $ "/" $ Entry);
			A.Token(EX_Let).LocalVar(S);
			OnBrowser(PtrSize, TEXT("CreateStream"));
			// The inner concatenation adds the slash and the outer one the entry: "Music" and
			// "A.ogg" give "Music/A.ogg".
			A.Native(N_Concat_StrStr).Native(N_Concat_StrStr).LocalVar(BaseDir).StringConst(TEXT("/")).EndParms();
			A.LocalVar(Entry).EndParms().Nothing().EndParms().EndSkip();
			// The stream is tested before its tag, because the second test reads IDTag through S.
			// An entry failing either test has its name logged but no tag lines.
			A.JumpIfNot(Next).Native(N_NotEqual_ObjectObject).LocalVar(S).NoObject().EndParms();
			A.JumpIfNot(Next)
			    .Native(N_NotEqual_ObjectObject)
			    .Token(EX_Context)
			    .LocalVar(S)
			    .ContextMember(PtrSize)
			    .InstanceVar(IDTag)
			    .EndSkip()
			    .NoObject()
			    .EndParms();
			// S.IDTag.DumpTag();
			A.Token(EX_Context).Token(EX_Context).LocalVar(S).ContextMember(PtrSize).InstanceVar(IDTag).EndSkip();
			// Size 0, since the call is a statement and leaves no value behind.
			A.ContextMember(0).VirtualFunction(FName(TEXT("DumpTag"))).EndParms().EndSkip();
			// The lambda ignores its argument because TagField writes to A, the same assembler
			// that EmitPlayerLog passes on.
			EmitPlayerLog(A, TEXT("TestStreamPlayer title "), [&](FScriptAssembler&) { TagField(Title); });
			EmitPlayerLog(A, TEXT("TestStreamPlayer track "), [&](FScriptAssembler&) { TagField(Track); });
		}
		// Skipped entries land here and not at Loop, so Index still advances; otherwise the same
		// entry would be tried again without end.
		A.Bind(Next);
		A.Native(N_PreIncrement_Int).LocalVar(Index).EndParms();
		A.Jump(Loop);
		A.Bind(Done);
		// CurrentHandle = OwnerViewport.Actor.PlayStream("Music/TaggedV2.ogg", false, 1.0);
		A.Token(EX_Let).InstanceVar(Handle);
		A.Token(EX_Context).Token(EX_Context).InstanceVar(Viewport).ContextMember(PtrSize).InstanceVar(Actor).EndSkip();
		A.ContextMember(4).VirtualFunction(FName(TEXT("PlayStream")));
		A.StringConst(TEXT("Music/TaggedV2.ogg")).False().FloatConst(1.f).Nothing().Nothing().EndParms().EndSkip();
		EmitPlayerLog(A, TEXT("TestStreamPlayer playing "),
		        [&](FScriptAssembler& X) { X.Token(EX_PrimitiveCast).Byte(CST_IntToString).InstanceVar(Handle); });
		A.Token(EX_Return).Nothing().Token(EX_EndOfScript);
		B.SetCode(Walk, A);
	}
	{
		// Tick: the walk on the first tick, the pause a second later.
		UFunction* F = B.AddFunction(TEXT("Tick"), MP_FUNC_Event);
		UProperty* Delta = B.AddParm(F, TEXT("DeltaTime"), Flt, 0);
		FScriptAssembler A;
		const FSkLabel End = A.NewLabel(), NotFirst = A.NewLabel();
		A.JumpIfNot(End).BoolVar(EX_InstanceVariable, RunOnce);
		A.JumpIfNot(NotFirst).Native(N_EqualEqual_IntInt).InstanceVar(Phase).IntZero().EndParms();
		// Set before the walk is called, so that a further tick can't start it again.
		A.Token(EX_Let).InstanceVar(Phase).IntOne();
		A.Token(EX_VirtualFunction).Name(FName(TEXT("WalkMusic"))).EndParms();
		// Leaves at once, so the first tick's DeltaTime isn't counted towards the pause.
		A.Jump(End);
		A.Bind(NotFirst);
		A.JumpIfNot(End).Native(N_EqualEqual_IntInt).InstanceVar(Phase).IntOne().EndParms();
		A.Token(EX_EatString).Token(EX_PrimitiveCast).Byte(CST_FloatToString);
		// With ticks of 0.4 seconds the clock reads 0.4, 0.8 and 1.2 on the second, third and
		// fourth tick, so the pause comes on the fourth.
		A.Native(MP_AddEqual_FloatFloat).InstanceVar(Clock).LocalVar(Delta).EndParms();
		A.JumpIfNot(End).Native(N_GreaterEqual_FloatFloat).InstanceVar(Clock).FloatConst(1.f).EndParms();
		// Phase 2 matches neither test above, so later ticks go straight to End and the stream
		// isn't paused again.
		A.Token(EX_Let).InstanceVar(Phase).IntConst(2);
		// OwnerViewport.Actor.PauseStream(CurrentHandle);
		A.Token(EX_EatString).Token(EX_PrimitiveCast).Byte(CST_BoolToString);
		A.Token(EX_Context).Token(EX_Context).InstanceVar(Viewport).ContextMember(PtrSize).InstanceVar(Actor).EndSkip();
		A.ContextMember(4).VirtualFunction(FName(TEXT("PauseStream"))).InstanceVar(Handle).EndParms().EndSkip();
		EmitPlayerLog(A, TEXT("TestStreamPlayer IsPaused "),
		        [&](FScriptAssembler& X)
		        {
			        X.Token(EX_PrimitiveCast).Byte(CST_BoolToString);
			        // Called without a context, so it asks the player itself and not the
			        // viewport's actor.
			        X.VirtualFunction(FName(TEXT("IsPaused"))).Nothing().EndParms();
		        });
		A.Bind(End);
		A.Token(EX_Return).Nothing().Token(EX_EndOfScript);
		B.SetCode(F, A);
	}
	return appFinishScriptClass(B, Error);
}
} // namespace

UBOOL appMakeTestMusicPlayer(const TCHAR* Pkg, FString& Error)
{
	guard(appMakeTestMusicPlayer);
	UClass* Interface = MusicEngineClass(TEXT("StreamInterface"));
	UClass* Interaction = MusicEngineClass(TEXT("StreamInteraction"));
	if (!Interface || !Interaction)
	{
		Error = TEXT("no StreamInterface or StreamInteraction class");
		return 0;
	}
	// The order matters: the player's class refers to the interface's class. When the first call
	// fails the second doesn't run, and Error keeps the first failure's text.
	return MakeStreamInterface(Pkg, Interface, Error) && MakeStreamPlayer(Pkg, Interaction, Error);
	unguard;
}
