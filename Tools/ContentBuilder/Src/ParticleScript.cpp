// The script side of the particle classes beyond their fields: the
// emitter's enumerations, the declarations of the natives bound by name,
// and the emitter list's instancing (each actor gets its own emitters).
#include "ContentBuilder.h"
#include "Engine.h"
#include "ScriptKit.h"
#include "ScriptWriting.h"

#include <initializer_list>
#include <vector>

namespace
{
enum : DWORD
{
	// Function flags of the script declarations.
	PARTICLE_FUNC_Final = 0x00000001,
};

// One enumeration of ZR_PARTICLE_ENUMS: its name and its value names as one
// comma-separated text.
struct FParticleEnumText
{
	const TCHAR* Name;
	const TCHAR* Values;
};
#define ZR_PARTICLE_ENUM_TEXT(Name, ...) {TEXT(#Name), TEXT(#__VA_ARGS__)},
const FParticleEnumText GParticleEnums[] = {ZR_PARTICLE_ENUMS(ZR_PARTICLE_ENUM_TEXT)};
const FParticleEnumText GBeamEnums[] = {ZR_PARTICLE_BEAM_ENUMS(ZR_PARTICLE_ENUM_TEXT)};
const FParticleEnumText GLegacyEnums[] = {ZR_LEGACY_PARTICLE_ENUMS(ZR_PARTICLE_ENUM_TEXT)};
#undef ZR_PARTICLE_ENUM_TEXT
} // namespace

UBOOL appAddParticleEnums(FScriptClassBuilder& B, const TCHAR* ClassName, FString& Error)
{
	guard(appAddParticleEnums);
	// The emitter's own inside ParticleEmitter, the end point modes inside
	// BeamEmitter.
	// The legacy emitter's inside xEmitter.
	const UBOOL bBeam = appStricmp(ClassName, TEXT("BeamEmitter")) == 0;
	const UBOOL bLegacy = appStricmp(ClassName, TEXT("xEmitter")) == 0;
	if (!bBeam && !bLegacy && appStricmp(ClassName, TEXT("ParticleEmitter")) != 0)
		return 1;
	const FParticleEnumText* First = bBeam ? GBeamEnums : bLegacy ? GLegacyEnums : GParticleEnums;
	const INT Count = bBeam     ? INT(ARRAY_COUNT(GBeamEnums))
	                  : bLegacy ? INT(ARRAY_COUNT(GLegacyEnums))
	                            : INT(ARRAY_COUNT(GParticleEnums));
	for (INT e = 0; e < Count; e++)
	{
		const FParticleEnumText& E = First[e];
		// The value names, split at the commas.
		std::vector<FString> Names;
		FString Word;
		for (const TCHAR* C = E.Values;; C++)
		{
			if (*C == ',' || *C == 0)
			{
				Names.push_back(Word);
				Word = FString();
				if (*C == 0)
					break;
			}
			else if (*C != ' ')
				Word += FString::Chr(*C);
		}
		UEnum* Enum = B.AddEnum(E.Name, {*Names[0]});
		if (!Enum)
		{
			Error = FString::Printf(TEXT("%s: %s"), ClassName, *B.GetError());
			return 0;
		}
		for (size_t i = 1; i < Names.size(); i++)
			Enum->Names.AddItem(FName(*Names[i]));
	}
	return 1;
	unguard;
}

UBOOL appAddParticleScript(FScriptClassBuilder& B, const TCHAR* ClassName, FString& Error)
{
	guard(appAddParticleScript);
	const UBOOL bEmitter = appStricmp(ClassName, TEXT("ParticleEmitter")) == 0;
	const UBOOL bActor = appStricmp(ClassName, TEXT("Emitter")) == 0;
	const UBOOL bTrail = appStricmp(ClassName, TEXT("TrailEmitter")) == 0;
	// The legacy emitter and the weather draw as particles; their grids
	// start at one sub-image.
	if (appStricmp(ClassName, TEXT("xEmitter")) == 0)
	{
		B.SetDefaultByte(TEXT("DrawType"), DT_Particle);
		B.SetDefaultInt(TEXT("USubdivisions"), 1);
		B.SetDefaultInt(TEXT("VSubdivisions"), 1);
		B.SetDefaultBool(TEXT("bContinuous"), 1);
		return !B.HasError() || (Error = FString::Printf(TEXT("%s: %s"), ClassName, *B.GetError()), 0);
	}
	if (appStricmp(ClassName, TEXT("xWeatherEffect")) == 0)
	{
		B.SetDefaultByte(TEXT("DrawType"), DT_Particle);
		B.SetDefaultFloat(TEXT("NumCols"), 1.f);
		B.SetDefaultFloat(TEXT("NumRows"), 1.f);
		return !B.HasError() || (Error = FString::Printf(TEXT("%s: %s"), ClassName, *B.GetError()), 0);
	}
	if (!bEmitter && !bActor && !bTrail)
		return 1;
	struct FParticleNative
	{
		const TCHAR* Name;
		std::initializer_list<FScriptParmDecl> Parms;
	};
	const FSkType Int = FSkType::Int();
	const FParticleNative EmitterNatives[] = {
	    {TEXT("SpawnParticle"), {{TEXT("Amount"), Int, 0}}},
	    {TEXT("Trigger"), {}},
	    {TEXT("Reset"), {}},
	};
	const FParticleNative ActorNatives[] = {{TEXT("Kill"), {}}};
	const FParticleNative TrailNatives[] = {{TEXT("ResetTrail"), {}}};
	const FParticleNative* Natives = bEmitter ? EmitterNatives : bTrail ? TrailNatives : ActorNatives;
	const INT Count = bEmitter ? INT(ARRAY_COUNT(EmitterNatives))
	                  : bTrail ? INT(ARRAY_COUNT(TrailNatives))
	                           : INT(ARRAY_COUNT(ActorNatives));
	for (INT i = 0; i < Count; i++)
	{
		UFunction* F = B.AddFunction(Natives[i].Name, DWORD(FUNC_Native) | PARTICLE_FUNC_Final);
		if (!F)
			break;
		for (const FScriptParmDecl& P : Natives[i].Parms)
			B.AddParm(F, P.Name, P.Type, P.Flags);
	}
	// The emitters are the actor's own: a spawned actor instances its own
	// copies of the class's emitters.
	if (bActor)
	{
		UArrayProperty* List = Cast<UArrayProperty>(FindField<UProperty>(B.GetClass(), TEXT("Emitters")));
		if (!List || !List->Inner)
		{
			Error = FString::Printf(TEXT("%s: no Emitters"), ClassName);
			return 0;
		}
		List->Inner->PropertyFlags |= CPF_ExportObject | CPF_InlineObject;
		List->PropertyFlags |= CPF_ExportObject | CPF_InlineObject;
	}
	if (B.HasError())
	{
		Error = FString::Printf(TEXT("%s: %s"), ClassName, *B.GetError());
		return 0;
	}
	return 1;
	unguard;
}
