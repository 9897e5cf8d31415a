// The script side of the play info registry, the file log and the game
// statistics' natives in Engine.q, bound by name (the registry's ten also
// have their fixed numbers 700 to 709 in the module).
#include "ContentBuilder.h"
#include "ScriptKit.h"
#include "ScriptWriting.h"

#include <initializer_list>

namespace
{
enum : DWORD
{
	// Combined with FUNC_Native for each function added below.
	PLAYINFO_SCRIPT_FUNC_Final = 0x00000001,
};

// One row of the native table. Parms and Return only refer to data owned by the function that
// builds the table, so a row must not outlive that call.
struct FGameNativeDecl
{
	const TCHAR* Class;
	const TCHAR* Name;
	INT Number;
	std::initializer_list<FScriptParmDecl> Parms;
	// Null for a function without a return value.
	const FSkType* Return;
};
} // namespace

// Can be called for any class: names other than the three handled here return success with nothing
// added. For those three it declares the matching table rows on B and reports builder errors
// through Error.
UBOOL appAddGameNativesScript(FScriptClassBuilder& B, const TCHAR* ClassName, FString& Error)
{
	guard(appAddGameNativesScript);
	if (appStricmp(ClassName, TEXT("PlayInfo")) != 0 && appStricmp(ClassName, TEXT("FileLog")) != 0 &&
	    appStricmp(ClassName, TEXT("GameStats")) != 0)
		return 1;
	// Looked up inside the class being built, so the struct must already have been added to it.
	UStruct* RowStruct = FindObject<UStruct>(B.GetClass(), TEXT("PlayInfoData"));
	UClass* Info = FindObject<UClass>(B.GetPackage(), TEXT("Info"));
	// Only PlayInfo's signatures use the row struct and Info, so the other two classes pass
	// without them.
	if (appStricmp(ClassName, TEXT("PlayInfo")) == 0 && (!RowStruct || !Info))
	{
		Error = TEXT("PlayInfo: no struct PlayInfoData or class Info");
		return 0;
	}
	const FSkType Str = FSkType::String(), Bool = FSkType::Bool(), Int = FSkType::Int(), Byte = FSkType::Byte();
	const FSkType InfoClass = FSkType::Class(Info);
	// The Int fallback lets the whole table be built for FileLog and GameStats, whose own rows
	// never use this type.
	const FSkType Row = RowStruct ? FSkType::StructOf(RowStruct) : FSkType::Int();
	const FSkType Rows = FSkType::Array(Row);
	const DWORD Opt = SK_CPF_OptionalParm, Out = SK_CPF_OutParm;
	// Parameter order here is the argument order callers must emit. StoreSetting, for example,
	// takes Index, Value, then the optional RangeText.
	const FGameNativeDecl Natives[] = {
	    {TEXT("PlayInfo"), TEXT("Clear"), 700, {}, &Bool},
	    {TEXT("PlayInfo"), TEXT("AddClass"), 701, {{TEXT("AddingClass"), InfoClass, 0}}, &Bool},
	    {TEXT("PlayInfo"), TEXT("RemoveClass"), 702, {{TEXT("RemovingClass"), InfoClass, 0}}, &Bool},
	    {TEXT("PlayInfo"), TEXT("PopClass"), 703, {}, &Bool},
	    {TEXT("PlayInfo"),
	     TEXT("AddSetting"),
	     704,
	     {{TEXT("Group"), Str, 0},
	      {TEXT("PropName"), Str, 0},
	      {TEXT("Caption"), Str, 0},
	      {TEXT("Rank"), Byte, 0},
	      {TEXT("SortWeight"), Byte, 0},
	      {TEXT("ControlKindText"), Str, 0},
	      {TEXT("ExtraData"), Str, Opt},
	      {TEXT("ExtraText"), Str, Opt},
	      {TEXT("bCallerFlag1"), Bool, Opt},
	      {TEXT("bCallerFlag2"), Bool, Opt}},
	     &Bool},
	    {TEXT("PlayInfo"), TEXT("SaveSettings"), 705, {}, &Bool},
	    {TEXT("PlayInfo"),
	     TEXT("StoreSetting"),
	     706,
	     {{TEXT("Index"), Int, 0}, {TEXT("Value"), Str, 0}, {TEXT("RangeText"), Str, Opt}},
	     &Bool},
	    {TEXT("PlayInfo"), TEXT("GetSettings"), 707, {{TEXT("GroupName"), Str, 0}, {TEXT("Rows"), Rows, Out}}, &Bool},
	    {TEXT("PlayInfo"), TEXT("FindIndex"), 708, {{TEXT("Name"), Str, 0}}, &Int},
	    {TEXT("PlayInfo"), TEXT("Sort"), 709, {{TEXT("Mode"), Byte, 0}}, nullptr},
	    {TEXT("FileLog"),
	     TEXT("OpenLog"),
	     0,
	     {{TEXT("FileName"), Str, 0}, {TEXT("Extension"), Str, Opt}, {TEXT("bReplace"), Bool, Opt}},
	     nullptr},
	    {TEXT("FileLog"), TEXT("CloseLog"), 0, {}, nullptr},
	    {TEXT("FileLog"), TEXT("Logf"), 0, {{TEXT("Text"), Str, 0}}, nullptr},
	    {TEXT("GameStats"), TEXT("GetMapFileName"), 0, {}, &Str},
	};
	for (const FGameNativeDecl& N : Natives)
	{
		if (appStricmp(N.Class, ClassName) != 0)
			continue;
		// Bound by name: programs without the module load Engine.q too, and
		// the module enters the fixed numbers for packages compiled
		// against them.
		(void)N.Number;
		UFunction* F = B.AddFunction(N.Name, DWORD(FUNC_Native) | PLAYINFO_SCRIPT_FUNC_Final, nullptr, 0);
		// Leaves the loop, not the function, so the error check below still runs.
		if (!F)
			break;
		for (const FScriptParmDecl& P : N.Parms)
			B.AddParm(F, P.Name, P.Type, P.Flags);
		if (N.Return)
			B.AddReturn(F, *N.Return);
	}
	// Results of AddParm and AddReturn are not tested one by one; the builder is asked once at the
	// end, and its message is prefixed with the class name, as in "FileLog: ...".
	if (B.HasError())
	{
		Error = FString::Printf(TEXT("%s: %s"), ClassName, *B.GetError());
		return 0;
	}
	return 1;
	unguard;
}
