// The script side of the content cache's natives: the cache manager's
// lists, single records, edition tests and team symbols, declared static
// and bound by name, so that script reaches them through the class
// ("class'CacheManager'.static.GetMapList(Maps)"). A program that does not
// link the cache module still loads Engine.q: these stay unbound there.
#include "ContentBuilder.h"
#include "ScriptKit.h"
#include "ScriptWriting.h"

#include <initializer_list>

namespace
{
// Turns a table of native declarations into functions of the class under construction. The record
// structs found in that class give the element, array and return types, the table rows refer to
// those types, and one loop hands each row to the builder. The structs must therefore exist in the
// class before appAddCacheManagerScript runs. Builder errors are collected and read once, after
// the loop.
enum : DWORD
{
	CACHE_SCRIPT_FUNC_Final = 0x00000001,
};

// One row of the table: the parameters in call order, and a pointer to a return type that the
// declaring function keeps alive, or null when nothing is returned.
struct FCacheNativeDecl
{
	const TCHAR* Name;
	// An initializer_list does not own its elements, so a row is valid only while the table it was
	// written in exists.
	std::initializer_list<FScriptParmDecl> Parms;
	const FSkType* Return;
};
} // namespace

// Can be called for any class: a name other than CacheManager returns 1, success, and leaves the
// builder untouched.
UBOOL appAddCacheManagerScript(FScriptClassBuilder& B, const TCHAR* ClassName, FString& Error)
{
	guard(appAddCacheManagerScript);
	if (appStricmp(ClassName, TEXT("CacheManager")) != 0)
		return 1;
	UClass* Class = B.GetClass();
	// The order matters: the types below pick their struct by position, for example Records[1] for
	// GameRecord. A name put in the middle would shift all later types.
	const TCHAR* const RecordNames[] = {TEXT("MapRecord"),     TEXT("GameRecord"),      TEXT("MutatorRecord"),
	                                    TEXT("WeaponRecord"),  TEXT("VehicleRecord"),   TEXT("CrosshairRecord"),
	                                    TEXT("AnnouncerRecord")};
	UStruct* Records[ARRAY_COUNT(RecordNames)];
	// Stops at the first missing struct, so past this loop every slot is filled and StructOf never
	// gets null.
	for (INT i = 0; i < INT(ARRAY_COUNT(RecordNames)); i++)
		if (!(Records[i] = FindObject<UStruct>(Class, RecordNames[i])))
		{
			Error = FString::Printf(TEXT("CacheManager: no struct %s"), RecordNames[i]);
			return 0;
		}
	// An array type refers to its element type: the element types outlive
	// the arrays.
	const FSkType Str = FSkType::String(), Bool = FSkType::Bool();
	const FSkType Map = FSkType::StructOf(Records[0]), Game = FSkType::StructOf(Records[1]);
	const FSkType Mutator = FSkType::StructOf(Records[2]), Weapon = FSkType::StructOf(Records[3]);
	const FSkType Vehicle = FSkType::StructOf(Records[4]), Crosshair = FSkType::StructOf(Records[5]);
	const FSkType Announcer = FSkType::StructOf(Records[6]);
	const FSkType Maps = FSkType::Array(Map), Games = FSkType::Array(Game), Mutators = FSkType::Array(Mutator);
	const FSkType Weapons = FSkType::Array(Weapon), Vehicles = FSkType::Array(Vehicle);
	const FSkType Crosshairs = FSkType::Array(Crosshair), Announcers = FSkType::Array(Announcer);
	const FSkType Names = FSkType::Array(Str);
	// A list native hands its result back through an Out parameter. An Opt parameter may be left
	// out by script, as the Filter in GetMapList(Maps).
	const DWORD Opt = SK_CPF_OptionalParm, Out = SK_CPF_OutParm;
	const FCacheNativeDecl Natives[] = {
	    {TEXT("InitCache"), {}, nullptr},
	    {TEXT("GetGameTypeList"), {{TEXT("GameRecords"), Games, Out}}, nullptr},
	    {TEXT("GetMutatorList"), {{TEXT("MutatorRecords"), Mutators, Out}}, nullptr},
	    {TEXT("GetMapList"), {{TEXT("MapRecords"), Maps, Out}, {TEXT("Filter"), Str, Opt}}, nullptr},
	    {TEXT("GetWeaponList"), {{TEXT("WeaponRecords"), Weapons, Out}}, nullptr},
	    {TEXT("GetVehicleList"), {{TEXT("VehicleRecords"), Vehicles, Out}}, nullptr},
	    {TEXT("GetCrosshairList"), {{TEXT("CrosshairRecords"), Crosshairs, Out}}, nullptr},
	    {TEXT("GetAnnouncerList"), {{TEXT("AnnouncerRecords"), Announcers, Out}}, nullptr},
	    {TEXT("GetTeamSymbolList"), {{TEXT("SymbolNames"), Names, Out}, {TEXT("bNoSinglePlayer"), Bool, Opt}}, nullptr},
	    {TEXT("GetGameRecord"), {{TEXT("ClassName"), Str, 0}}, &Game},
	    {TEXT("GetMapRecord"), {{TEXT("MapName"), Str, 0}}, &Map},
	    {TEXT("IsVeltContent"), {{TEXT("Name"), Str, 0}}, &Bool},
	    {TEXT("IsXqContent"), {{TEXT("Name"), Str, 0}}, &Bool},
	    {TEXT("IsKeshContent"), {{TEXT("Name"), Str, 0}}, &Bool},
	    {TEXT("IsDefaultContent"), {{TEXT("Name"), Str, 0}}, &Bool},
	};
	for (const FCacheNativeDecl& N : Natives)
	{
		// The number 0 means no slot in the numbered native table. Being static, the functions can
		// be called through the class, without an object.
		UFunction* F =
		    B.AddFunction(N.Name, DWORD(FUNC_Native) | DWORD(FUNC_Static) | CACHE_SCRIPT_FUNC_Final, nullptr, 0);
		if (!F)
			break;
		// Parameters are added in the order in which a call must supply them: GetMapList takes
		// MapRecords first, then Filter.
		for (const FScriptParmDecl& P : N.Parms)
			B.AddParm(F, P.Name, P.Type, P.Flags);
		if (N.Return)
			B.AddReturn(F, *N.Return);
	}
	// The results of AddParm and AddReturn are not looked at in the loop, and a null function only
	// ends it, so this is where a failed declaration becomes a failed return.
	if (B.HasError())
	{
		Error = FString::Printf(TEXT("CacheManager: %s"), *B.GetError());
		return 0;
	}
	return 1;
	unguard;
}
