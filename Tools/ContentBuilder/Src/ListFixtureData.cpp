// The menus' data as the ListFixture page logs it at start: a page
// function LogMenuData that asks the controller's and UGUI's natives for
// the maps, music files, demos with their headers, mods with their logos
// and profiles, one line each ("ListFixture maps <n>", "ListFixture ogg
// <names>", "ListFixture demo <file> <result> <MapName> <ReqPackages>",
// "ListFixture mod <dir> <title> <logo>", "ListFixture profiles <names>").
#include "ContentBuilder.h"
#include "FixtureWriting.h"
#include "ScriptKit.h"
#include "ScriptWriting.h"

namespace
{
// Writes the calls and loops that LogMenuData is made of. Each method only adds tokens to A, so
// calls on this helper and direct calls on A land in one stream, in the order in which the C++
// runs.
struct FListDataScript
{
	FScriptAssembler& A;
	UProperty* Ctrl;

	// Controller.<Func>(...) as a statement or expression: the context,
	// then the caller's arguments, then EndParms and EndSkip.
	void OnController(UFunction* Func, BYTE ResultSize)
	{
		// ResultSize is the size in bytes of what the call yields: 0 where the result is not used,
		// 4 for the bool of GetDEMHeader. The call is left open, so whatever is added to A next
		// becomes its arguments.
		A.Token(EX_Context).InstanceVar(Ctrl).ContextMember(ResultSize).FinalFunction(Func);
	}
	// for (i = 0; i < Array.Length; i++) { Body }
	template <class TBody> void ForEach(UProperty* i, UProperty* Array, TBody Body)
	{
		// Body runs once, while the code is being assembled, and the script repeats what it
		// emitted. A label made inside Body therefore exists once per loop, not once per element.
		const FSkLabel Top = A.NewLabel(), End = A.NewLabel();
		A.Token(EX_Let).LocalVar(i).IntZero();
		A.Bind(Top);
		// The test comes before the body, so an empty array goes straight to End, as 0 < 0 is
		// false. The length is read again on each pass.
		A.JumpIfNot(End).Native(N_Less_IntInt).LocalVar(i).Token(EX_DynArrayLength).LocalVar(Array).EndParms();
		Body();
		// Loops that share i cannot be nested: the inner one would restart it and leave it at its
		// own array's length.
		A.Native(N_PreIncrement_Int).LocalVar(i).EndParms();
		A.Jump(Top);
		A.Bind(End);
	}
	// Line = Line $ " " $ Array[i]
	void AppendElement(UProperty* Line, UProperty* i, UProperty* Array)
	{
		// The concatenations are nested: the inner one joins Line and the blank, the outer one
		// adds the element. From "ListFixture ogg", the elements A and B give "ListFixture ogg A"
		// and then "ListFixture ogg A B".
		A.Token(EX_Let)
		    .LocalVar(Line)
		    .Native(N_Concat_StrStr)
		    .Native(N_Concat_StrStr)
		    .LocalVar(Line)
		    .StringConst(TEXT(" "));
		A.EndParms().Token(EX_DynArrayElement).LocalVar(i).LocalVar(Array).EndParms();
	}
};
} // namespace

UBOOL appAddListFixtureDataLog(FScriptClassBuilder& B, FString& Error)
{
	guard(appAddListFixtureDataLog);
	// These lookups see loaded objects only, so the GUI script package must be in memory before
	// this runs. A class that is not found stays null, and so do the fields and functions looked
	// up in it.
	UClass* GUI = FindObject<UClass>(ANY_PACKAGE, TEXT("GUI"));
	UClass* Controller = FindObject<UClass>(ANY_PACKAGE, TEXT("GUIController"));
	UClass* List = FindObject<UClass>(ANY_PACKAGE, TEXT("GUIList"));
	UClass* Material = FindObject<UClass>(ANY_PACKAGE, TEXT("Material"));
	UProperty* Ctrl = GUI ? FindField<UProperty>(GUI, TEXT("Controller")) : nullptr;
	UProperty* ItemCount = List ? appFindScriptField(List, TEXT("ItemCount")) : nullptr;
	UFunction* GetMapList = Controller ? FindField<UFunction>(Controller, TEXT("GetMapList")) : nullptr;
	UFunction* GetOGGList = Controller ? FindField<UFunction>(Controller, TEXT("GetOGGList")) : nullptr;
	UFunction* GetDEMList = Controller ? FindField<UFunction>(Controller, TEXT("GetDEMList")) : nullptr;
	UFunction* GetDEMHeader = Controller ? FindField<UFunction>(Controller, TEXT("GetDEMHeader")) : nullptr;
	UFunction* GetProfileList = Controller ? FindField<UFunction>(Controller, TEXT("GetProfileList")) : nullptr;
	UFunction* GetModList = GUI ? FindField<UFunction>(GUI, TEXT("GetModList")) : nullptr;
	UFunction* GetModLogo = GUI ? FindField<UFunction>(GUI, TEXT("GetModLogo")) : nullptr;
	// Controller and List need no test of their own, as a null one already leaves GetMapList or
	// ItemCount null. Ctrl is tested first, so GUI is known to be set when IsChildOf uses it. The
	// class must derive from GUI because the code reads Controller and calls GetModList on self.
	if (!Ctrl || !ItemCount || !Material || !GetMapList || !GetOGGList || !GetDEMList || !GetDEMHeader ||
	    !GetProfileList || !GetModList || !GetModLogo || !B.GetClass()->IsChildOf(GUI))
	{
		Error = TEXT("LogMenuData: the GUI package's script side is not loaded, or the class is no GUI object");
		return 0;
	}
	UFunction* F = B.AddFunction(TEXT("LogMenuData"));
	if (!F)
	{
		Error = B.GetError();
		return 0;
	}
	const FSkType Str = FSkType::String(), Int = FSkType::Int();
	// An array type keeps its element type by reference.
	const FSkType Strs = FSkType::Array(Str);
	UProperty* Maps = B.AddLocal(F, TEXT("Maps"), FSkType::Object(List));
	UProperty* i = B.AddLocal(F, TEXT("i"), Int);
	UProperty* Line = B.AddLocal(F, TEXT("Line"), Str);
	UProperty* Files = B.AddLocal(F, TEXT("Files"), Strs);
	UProperty* Dirs = B.AddLocal(F, TEXT("Dirs"), Strs);
	UProperty* Titles = B.AddLocal(F, TEXT("Titles"), Strs);
	UProperty* MapName = B.AddLocal(F, TEXT("MapName"), Str);
	UProperty* GameType = B.AddLocal(F, TEXT("GameType"), Str);
	UProperty* ScoreLimit = B.AddLocal(F, TEXT("ScoreLimit"), Int);
	UProperty* TimeLimit = B.AddLocal(F, TEXT("TimeLimit"), Int);
	UProperty* ClientSide = B.AddLocal(F, TEXT("ClientSide"), Int);
	UProperty* RecordedBy = B.AddLocal(F, TEXT("RecordedBy"), Str);
	UProperty* Timestamp = B.AddLocal(F, TEXT("Timestamp"), Str);
	UProperty* ReqPackages = B.AddLocal(F, TEXT("ReqPackages"), Str);
	UProperty* Result = B.AddLocal(F, TEXT("Result"), Str);
	UProperty* Logo = B.AddLocal(F, TEXT("Logo"), FSkType::Object(Material));
	// One test covers all the AddLocal calls above, before any of the properties they returned
	// goes into the code.
	if (B.HasError())
	{
		Error = B.GetError();
		return 0;
	}
	FScriptAssembler A;
	FListDataScript S{A, Ctrl};
	const FSkLabel HasController = A.NewLabel();
	// The jump is taken when the comparison is false, so a set controller goes on at
	// HasController, while a missing one falls into the return and nothing is logged.
	A.JumpIfNot(HasController).Native(N_EqualEqual_ObjectObject).InstanceVar(Ctrl).NoObject().EndParms();
	A.Token(EX_Return).Nothing();
	A.Bind(HasController);

	// Maps = new class'GUIList'; Controller.GetMapList("", Maps, false);
	A.Token(EX_Let).LocalVar(Maps).Token(EX_New).Nothing().Nothing().Nothing().ObjectConst(List);
	S.OnController(GetMapList, 0);
	A.StringConst(TEXT("")).LocalVar(Maps).False().EndParms().EndSkip();
	PhysFxLog(A, {PhysFxText(TEXT("ListFixture maps ")), [&](FScriptAssembler& X)
	              {
		              X.Token(EX_PrimitiveCast).Byte(CST_IntToString).Token(EX_Context).LocalVar(Maps);
		              X.ContextMember(BYTE(ItemCount->GetSize())).InstanceVar(ItemCount).EndSkip();
	              }});

	// The music files.
	S.OnController(GetOGGList, 0);
	A.LocalVar(Files).EndParms().EndSkip();
	// Line starts as the bare prefix, so with no music files the log still gets "ListFixture ogg".
	A.Token(EX_Let).LocalVar(Line).StringConst(TEXT("ListFixture ogg"));
	S.ForEach(i, Files, [&] { S.AppendElement(Line, i, Files); });
	PhysFxLog(A, {[&](FScriptAssembler& X) { X.LocalVar(Line); }});

	// Each demo with its header.
	S.OnController(GetDEMList, 0);
	A.LocalVar(Files).EndParms().EndSkip();
	S.ForEach(i, Files,
	          [&]
	          {
		          const FSkLabel Failed = A.NewLabel();
		          A.Token(EX_Let).LocalVar(ReqPackages).StringConst(TEXT(""));
		          A.Token(EX_Let).LocalVar(Result).StringConst(TEXT("0"));
		          // The native call emitted next is itself the condition, up to its EndSkip, so
		          // nothing else may be emitted in between.
		          A.JumpIfNot(Failed);
		          S.OnController(GetDEMHeader, 4);
		          // The arguments go by position: the file first, then the eight locals in the
		          // order of the list below.
		          A.Token(EX_DynArrayElement).LocalVar(i).LocalVar(Files);
		          for (UProperty* P :
		               {MapName, GameType, ScoreLimit, TimeLimit, ClientSide, RecordedBy, Timestamp, ReqPackages})
			          A.LocalVar(P);
		          A.EndParms().EndSkip();
		          A.Token(EX_Let).LocalVar(Result).StringConst(TEXT("1"));
		          A.Bind(Failed);
		          // Both outcomes reach this log. A header that cannot be read skips the
		          // assignment of "1", and its demo is logged with "0".
		          PhysFxLog(A, {PhysFxText(TEXT("ListFixture demo ")),
		                        [&](FScriptAssembler& X) { X.Token(EX_DynArrayElement).LocalVar(i).LocalVar(Files); },
		                        PhysFxText(TEXT(" ")), [&](FScriptAssembler& X) { X.LocalVar(Result); },
		                        PhysFxText(TEXT(" ")), [&](FScriptAssembler& X) { X.LocalVar(MapName); },
		                        PhysFxText(TEXT(" ")), [&](FScriptAssembler& X) { X.LocalVar(ReqPackages); }});
	          });

	// The mods with their logos.
	A.FinalFunction(GetModList).LocalVar(Dirs).LocalVar(Titles).EndParms();
	// Titles is read with the index that runs over Dirs, so the two arrays have to match element
	// for element.
	S.ForEach(i, Dirs,
	          [&]
	          {
		          A.Token(EX_Let).LocalVar(Logo).FinalFunction(GetModLogo);
		          A.Token(EX_DynArrayElement).LocalVar(i).LocalVar(Dirs).EndParms();
		          PhysFxLog(A, {PhysFxText(TEXT("ListFixture mod ")),
		                        [&](FScriptAssembler& X) { X.Token(EX_DynArrayElement).LocalVar(i).LocalVar(Dirs); },
		                        PhysFxText(TEXT(" ")),
		                        [&](FScriptAssembler& X) { X.Token(EX_DynArrayElement).LocalVar(i).LocalVar(Titles); },
		                        PhysFxText(TEXT(" ")), PhysFxString(CST_ObjectToString, Logo, 1)});
	          });

	// The profiles.
	S.OnController(GetProfileList, 0);
	A.StringConst(TEXT("")).LocalVar(Files).EndParms().EndSkip();
	A.Token(EX_Let).LocalVar(Line).StringConst(TEXT("ListFixture profiles"));
	S.ForEach(i, Files, [&] { S.AppendElement(Line, i, Files); });
	PhysFxLog(A, {[&](FScriptAssembler& X) { X.LocalVar(Line); }});
	A.Token(EX_Return).Nothing().Token(EX_EndOfScript);
	if (!B.SetCode(F, A))
	{
		Error = B.GetError();
		return 0;
	}
	return 1;
	unguard;
}
