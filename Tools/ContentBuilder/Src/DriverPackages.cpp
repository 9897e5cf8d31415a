// The packages of the network driver and the devices: IpDrv, SDLDrv,
// OpenGLDrv, NullDrv and ALAudio, written over Engine's script classes from
// the member tables in the modules' headers.
#include "BasePackageWriting.h"

#include "ALAudio.h"
#include "IpDrv.h"
#include "NullDrv.h"
#include "OpenGLDrv.h"
#include "SDLDrv.h"

namespace ZrBasePackages
{
/*-----------------------------------------------------------------------------
    IpDrv: the UDP driver's classes over Engine's script classes.
-----------------------------------------------------------------------------*/

UBOOL BuildIpDrv(const FContentContext& Context, UBOOL& Made, FString& Error)
{
	guard(BuildIpDrv);
	if (Made)
		return SaveMadePackage(Context, TEXT("IpDrv"), TEXT("System/IpDrv.q"));
	const FEngineClass Classes[] = {ZR_IPDRV_SCRIPT_CLASSES(ZR_SCRIPT_CLASS_ENTRY)};
	UPackage* Engine = FindObject<UPackage>(nullptr, TEXT("Engine"));
	UPackage* IpDrv = UObject::CreatePackage(nullptr, TEXT("IpDrv"));
	FTypeResolver Types(IpDrv);
	for (const FEngineClass& C : Classes)
	{
		UClass* Super = FindSuperClass(IpDrv, Engine, C);
		if (!Super || !C.Table)
		{
			Error = FString::Printf(TEXT("%s: no super class %s or no table"), C.Name, C.Super);
			return 0;
		}
		// Connections keep their settings in the user ini, drivers in the
		// main one.
		const TCHAR* Config = appStrcmp(C.Super, TEXT("UNetConnection")) == 0 ? TEXT("User") : TEXT("System");
		FScriptClassBuilder B(TEXT("IpDrv"), C.Name + 1, Super, C.Flags & ~DWORD(CLASS_Native), Config);
		if (B.HasError() || !AddRows(B, nullptr, Types, C.Table->Rows, C.Table->Count, Error) ||
		    !AddEvents(B, Types, C.Table->Events, C.Table->NumEvents, Error) || !B.Finish())
		{
			Error = FString::Printf(TEXT("%s: %s"), C.Name, Error.Len() ? *Error : *B.GetError());
			return 0;
		}
		if (!ScriptSizeMatches(B, C, Error))
			return 0;
	}
	Made = 1;
	return SaveBase(Context, IpDrv, TEXT("System/IpDrv.q"), RF_Public);
	unguard;
}
/*-----------------------------------------------------------------------------
    The device packages: SDLDrv, OpenGLDrv and NullDrv over Engine's script
    classes.
-----------------------------------------------------------------------------*/

// A class whose objects live in an outer of another class than its super
// class's (C++ name, then the within class's C++ name).
struct FWithinEntry
{
	const TCHAR* Class;
	const TCHAR* Within;
};
const FWithinEntry GDriverWithins[] = {{TEXT("USDLViewport"), TEXT("USDLClient")}};

UBOOL BuildDriverPackage(const FContentContext& Context, const TCHAR* PackageName, const FEngineClass* Classes,
                         INT NumClasses, FString& Error)
{
	guard(BuildDriverPackage);
	const FString Relative = FString::Printf(TEXT("System/%s.q"), PackageName);
	if (UPackage* Existing = FindObject<UPackage>(nullptr, PackageName))
		return SaveBase(Context, Existing, *Relative, RF_Public);
	UPackage* Engine = FindObject<UPackage>(nullptr, TEXT("Engine"));
	UPackage* Package = UObject::CreatePackage(nullptr, PackageName);
	FTypeResolver Types(Package);
	for (INT i = 0; i < NumClasses; i++)
	{
		const FEngineClass& C = Classes[i];
		UClass* Super = FindSuperClass(Package, Engine, C);
		if (!Super || !C.Table)
		{
			Error = FString::Printf(TEXT("%s: no super class %s or no table"), C.Name, C.Super);
			return 0;
		}
		// The devices keep their settings in the main ini.
		FScriptClassBuilder B(PackageName, C.Name + 1, Super, C.Flags & ~DWORD(CLASS_Native), TEXT("System"));
		if (B.HasError() || !AddInterfacePad(B, *C.Table, Types, Error) ||
		    !AddRows(B, nullptr, Types, C.Table->Rows, C.Table->Count, Error) ||
		    !AddEvents(B, Types, C.Table->Events, C.Table->NumEvents, Error) || !B.Finish())
		{
			Error = FString::Printf(TEXT("%s: %s"), C.Name, Error.Len() ? *Error : *B.GetError());
			return 0;
		}
		for (const FWithinEntry& W : GDriverWithins)
			if (appStrcmp(W.Class, C.Name) == 0)
			{
				UClass* Within = FindObject<UClass>(Package, W.Within + 1);
				if (!Within)
				{
					Error = FString::Printf(TEXT("%s: no within class %s"), C.Name, W.Within);
					return 0;
				}
				B.GetClass()->ClassWithin = Within;
			}
		if (!ScriptSizeMatches(B, C, Error))
			return 0;
	}
	return SaveBase(Context, Package, *Relative, RF_Public);
	unguard;
}

} // namespace ZrBasePackages

UBOOL appGenerateDriverPackages(const FContentContext& Context)
{
	using namespace ZrBasePackages;
	guard(appGenerateDriverPackages);
	if (!UObject::GetInitialized())
	{
		Context.Report->Log(TEXT("The object system is not running"));
		return 0;
	}
	const FEngineClass SDLDrv[] = {ZR_SDLDRV_SCRIPT_CLASSES(ZR_SCRIPT_CLASS_ENTRY)};
	const FEngineClass OpenGLDrv[] = {ZR_OPENGLDRV_SCRIPT_CLASSES(ZR_SCRIPT_CLASS_ENTRY)};
	const FEngineClass NullDrv[] = {ZR_NULLDRV_SCRIPT_CLASSES(ZR_SCRIPT_CLASS_ENTRY)};
	const FEngineClass ALAudio[] = {ZR_ALAUDIO_SCRIPT_CLASSES(ZR_SCRIPT_CLASS_ENTRY)};
	FString Error;
	// The devices' super classes are Engine's script classes: made here
	// when the base packages were not written in this run.
	const UBOOL Ok = Context.MakeFolder(TEXT("System")) &&
	                 ((GCoreMade && GEngineMade) ||
	                  (BuildCore(Context, GCoreMade, Error) && BuildEngine(Context, GEngineMade, Error))) &&
	                 BuildDriverPackage(Context, TEXT("SDLDrv"), SDLDrv, INT(ARRAY_COUNT(SDLDrv)), Error) &&
	                 BuildDriverPackage(Context, TEXT("OpenGLDrv"), OpenGLDrv, INT(ARRAY_COUNT(OpenGLDrv)), Error) &&
	                 BuildDriverPackage(Context, TEXT("NullDrv"), NullDrv, INT(ARRAY_COUNT(NullDrv)), Error) &&
	                 BuildDriverPackage(Context, TEXT("ALAudio"), ALAudio, INT(ARRAY_COUNT(ALAudio)), Error) &&
	                 BuildFirePackage(Context, Error) && BuildVAzarPackage(Context, Error) &&
	                 // The GUI's character list holds the game package's player records.
	                 BuildGUIPackage(Context, Error) && BuildSkirvanePackage(Context, Error);
	if (!Ok)
	{
		Context.Report->Logf(TEXT("Driver packages: %s"), Error.Len() ? *Error : TEXT("a file could not be written"));
		return 0;
	}
	return 1;
	unguard;
}
