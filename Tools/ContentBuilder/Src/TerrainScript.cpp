// The script side of the terrain and fluid classes: the natives bound by
// name (PokeTerrain, Pling) and the class defaults.
#include "ContentBuilder.h"
#include "ScriptKit.h"
#include "ScriptWriting.h"
#include "ZrTerrain.h"

namespace
{
// A function that subclasses cannot override.
const DWORD TERRAIN_FUNC_Final = 0x00000001;
} // namespace

// Class names are compared without regard to case. A name that matches none of the four branches
// adds nothing to B and still returns 1, unless B already holds an error.
UBOOL appAddTerrainScript(FScriptClassBuilder& B, const TCHAR* ClassName, FString& Error)
{
	guard(appAddTerrainScript);
	// Looked up before the name is tested, so a missing Vector fails every class, even Actor and
	// LevelInfo, whose branches never use it.
	UStruct* Vector = FindObject<UStruct>(UObject::StaticClass(), TEXT("Vector"));
	if (!Vector)
	{
		Error = TEXT("Terrain: no Vector");
		return 0;
	}
	const FSkType Vec = FSkType::StructOf(Vector);
	if (appStricmp(ClassName, TEXT("TerrainInfo")) == 0)
	{
		// native final function PokeTerrain(vector WorldLocation, int Radius, int Depth);
		if (UFunction* F = B.AddFunction(TEXT("PokeTerrain"), DWORD(FUNC_Native) | TERRAIN_FUNC_Final))
		{
			B.AddParm(F, TEXT("WorldLocation"), Vec, 0);
			B.AddParm(F, TEXT("Radius"), FSkType::Int(), 0);
			B.AddParm(F, TEXT("Depth"), FSkType::Int(), 0);
		}
		B.SetDefaultInt(TEXT("SectorSize"), 16);
		// Terrain is world geometry: it blocks whatever collides with the
		// world.
		B.SetDefaultBool(TEXT("bWorldGeometry"), 1);
	}
	else if (appStricmp(ClassName, TEXT("FluidSurfaceInfo")) == 0)
	{
		// native final function Pling(vector Position, float Strength, optional float Radius);
		if (UFunction* F = B.AddFunction(TEXT("Pling"), DWORD(FUNC_Native) | TERRAIN_FUNC_Final))
		{
			B.AddParm(F, TEXT("Position"), Vec, 0);
			B.AddParm(F, TEXT("Strength"), FSkType::Float(), 0);
			// Radius is the one optional parameter here and stands last, so a script call can
			// leave it out: Pling(Position, Strength).
			B.AddParm(F, TEXT("Radius"), FSkType::Float(), SK_CPF_OptionalParm);
		}
		const struct
		{
			const TCHAR* Name;
			FLOAT Value;
		} Floats[] = {{TEXT("VertexSpacing"), 16.f}, {TEXT("SurfaceZScale"), 1.f},   {TEXT("WaveSpeed"), 50.f},
		              {TEXT("SimTimeScale"), 1.f},   {TEXT("WaveDamping"), 0.5f},   {TEXT("StepsPerSecond"), 60.f},
		              {TEXT("URepeat"), 1.f},        {TEXT("VRepeat"), 1.f},        {TEXT("WakeStrength"), 1.f},
		              {TEXT("DemoRippleSpeed"), 16384.f}};
		for (const auto& D : Floats)
			B.SetDefaultFloat(D.Name, D.Value);
		B.SetDefaultInt(TEXT("ColumnCount"), 32);
		B.SetDefaultInt(TEXT("RowCount"), 32);
		B.SetDefaultByte(TEXT("AlphaLimit"), 255);
		B.SetDefaultBool(TEXT("bCollideActors"), 1);
	}
	else if (appStricmp(ClassName, TEXT("Actor")) == 0)
		B.SetDefaultFloat(TEXT("FluidDisturbanceScale"), 1.f);
	else if (appStricmp(ClassName, TEXT("LevelInfo")) == 0)
		B.SetDefaultByte(TEXT("PhysicsDetailLevel"), 2);
	// No call above is checked on its own. A null function only skips its parameters, so this one
	// test is where an error kept by the builder reaches the caller, prefixed with the class name.
	if (B.HasError())
	{
		Error = FString::Printf(TEXT("%s: %s"), ClassName, *B.GetError());
		return 0;
	}
	return 1;
	unguard;
}

// Writes the struct defaults directly into the class's default values, which the Int, Float, Byte
// and Bool setters used above do not cover. It reports nothing: a null class, another class name
// or a property that is not found is passed over.
void appFinishTerrainDefaults(UClass* Class)
{
	if (!Class)
		return;
	if (appStricmp(Class->GetName(), TEXT("TerrainInfo")) == 0)
	{
		if (FVector* Scale = appDefaultOf<FVector>(Class, TEXT("HeightMapScale")))
			*Scale = FVector(64.f, 64.f, 64.f);
		// The pointer is taken as the first of TERRAIN_MAX_LAYERS slots in a row, so the script's
		// Layers array must have at least that many elements.
		if (FTerrainLayerSlot* Layers = appDefaultOf<FTerrainLayerSlot>(Class, TEXT("Layers")))
			for (INT i = 0; i < TERRAIN_MAX_LAYERS; i++)
				Layers[i].TexScaleU = Layers[i].TexScaleV = 1.f;
	}
	else if (appStricmp(Class->GetName(), TEXT("FluidSurfaceInfo")) == 0)
	{
		if (FColor* Color = appDefaultOf<FColor>(Class, TEXT("SurfaceColor")))
			*Color = FColor(255, 255, 255, 255);
	}
}
