// The script side of the vehicle classes' natives, which are bound by name:
// GraphData of SVehicle and KVehicle (final) and SVehicle's UpdateVehicle,
// which vehicle script overrides and the rigid-body step calls as an event.
#include "ContentBuilder.h"
#include "Engine.h"
#include "ScriptKit.h"
#include "ScriptWriting.h"

namespace
{
enum : DWORD
{
	VEHICLE_SCRIPT_FUNC_Final = 0x00000001,
};
} // namespace

UBOOL appAddVehicleScript(FScriptClassBuilder& B, const TCHAR* ClassName, FString& Error)
{
	guard(appAddVehicleScript);
	if (appStricmp(ClassName, TEXT("SVehicle")) != 0 && appStricmp(ClassName, TEXT("KVehicle")) != 0)
		return 1;
	const FSkType Str = FSkType::String(), Flt = FSkType::Float();
	const FScriptNativeDecl Final[] = {
	    {TEXT("SVehicle"), TEXT("GraphData"), {{TEXT("DataName"), Str, 0}, {TEXT("DataValue"), Flt, 0}}, nullptr},
	    {TEXT("KVehicle"), TEXT("GraphData"), {{TEXT("DataName"), Str, 0}, {TEXT("DataValue"), Flt, 0}}, nullptr},
	};
	const FScriptNativeDecl Overridable[] = {
	    {TEXT("SVehicle"), TEXT("UpdateVehicle"), {{TEXT("DeltaTime"), Flt, 0}}, nullptr},
	};
	return appAddNativeDecls(B, ClassName, Final, INT(ARRAY_COUNT(Final)),
	                         DWORD(FUNC_Native) | VEHICLE_SCRIPT_FUNC_Final, Error) &&
	       appAddNativeDecls(B, ClassName, Overridable, INT(ARRAY_COUNT(Overridable)), DWORD(FUNC_Native) | FUNC_Simulated,
	                         Error);
	unguard;
}
