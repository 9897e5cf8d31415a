// The script side of the cinematic classes beyond their fields: the
// declarations of their natives, which are bound by name, so that script
// can call them.
#include "ContentBuilder.h"
#include "Engine.h"
#include "ScriptKit.h"
#include "ScriptWriting.h"

#include <initializer_list>

namespace
{
// Declares to script the native functions of three cinematic classes, so that script code can call
// them. One function takes a class builder and a class name, passes over names it doesn't handle,
// resolves the struct types the signatures need, and hands one table of signatures to the shared
// declaration helper. Failures come back as 0, with the reason in Error.
enum : DWORD
{
	// Function flags of the script declarations.
	CINEMATICS_FUNC_Final = 0x00000001,
};
} // namespace

// Returns 1 both on success and for a class it has nothing for. A further class needs its name in
// the test below as well as rows in the table.
UBOOL appAddCinematicsScript(FScriptClassBuilder& B, const TCHAR* ClassName, FString& Error)
{
	guard(appAddCinematicsScript);
	if (appStricmp(ClassName, TEXT("SceneManager")) != 0 && appStricmp(ClassName, TEXT("SceneSubtitles")) != 0 &&
	    appStricmp(ClassName, TEXT("Spline")) != 0)
		return 1;
	UStruct* Vector = FindObject<UStruct>(UObject::StaticClass(), TEXT("Vector"));
	UStruct* Rotator = FindObject<UStruct>(UObject::StaticClass(), TEXT("Rotator"));
	// The table is built whole, so even SceneManager fails here without these structs, though its
	// rows use neither.
	if (!Vector || !Rotator)
	{
		Error = FString::Printf(TEXT("%s: no Vector or Rotator"), ClassName);
		return 0;
	}
	const FSkType Vec = FSkType::StructOf(Vector), Rot = FSkType::StructOf(Rotator), Flt = FSkType::Float();
	const FSkType Bool = FSkType::Bool(), Byte = FSkType::Byte();
	const DWORD Out = SK_CPF_OutParm, Opt = SK_CPF_OptionalParm;
	// Each row gives class, function, parameters in call order and return type, nullptr meaning
	// none. The return types point at the locals above, so the table must not outlive this call.
	const FScriptNativeDecl Natives[] = {
	    {TEXT("SceneManager"), TEXT("AbortScene"), {}, nullptr},
	    {TEXT("SceneManager"), TEXT("GetTotalSceneTime"), {}, &Flt},
	    {TEXT("SceneSubtitles"), TEXT("ProcessEvent"), {{TEXT("Mode"), Byte, 0}}, nullptr},
	    {TEXT("Spline"),
	     TEXT("InitSplinePath"),
	     {{TEXT("StartTime"), Flt, 0},
	      {TEXT("StartPos"), Vec, 0},
	      {TEXT("StartDeriv"), Vec, 0},
	      {TEXT("EndTime"), Flt, 0},
	      {TEXT("EndPos"), Vec, 0},
	      {TEXT("EndDeriv"), Vec, 0}},
	     &Bool},
	    {TEXT("Spline"),
	     TEXT("InitSplineRot"),
	     {{TEXT("StartTime"), Flt, 0},
	      {TEXT("StartRot"), Rot, 0},
	      {TEXT("StartRotDeriv"), Rot, 0},
	      {TEXT("EndTime"), Flt, 0},
	      {TEXT("EndRot"), Rot, 0},
	      {TEXT("EndRotDeriv"), Rot, 0}},
	     &Bool},
	    {TEXT("Spline"),
	     TEXT("NextSplinePos"),
	     {{TEXT("DeltaTime"), Flt, 0},
	      {TEXT("Pos"), Vec, Out},
	      {TEXT("PosDeriv"), Vec, Out},
	      {TEXT("PosDeriv2"), Vec, Out},
	      {TEXT("UsedDelta"), Flt, Out},
	      {TEXT("bSmooth"), Bool, Opt},
	      {TEXT("bAddDelta"), Bool, Opt}},
	     &Bool},
	    {TEXT("Spline"),
	     TEXT("NextSplineRot"),
	     {{TEXT("DeltaTime"), Flt, 0},
	      {TEXT("Rot"), Rot, Out},
	      {TEXT("RotDeriv"), Rot, Out},
	      {TEXT("RotDeriv2"), Rot, Out},
	      {TEXT("UsedDelta"), Flt, Out},
	      {TEXT("bSmooth"), Bool, Opt},
	      {TEXT("bAddDelta"), Bool, Opt}},
	     &Bool},
	};
	// ClassName goes along because the table mixes rows of three classes.
	return appAddNativeDecls(B, ClassName, Natives, INT(ARRAY_COUNT(Natives)),
	                         DWORD(FUNC_Native) | CINEMATICS_FUNC_Final, Error);
	unguard;
}
