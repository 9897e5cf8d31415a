// Polygon flags of older content turned into generated shaders, with an
// environment-map modifier for shiny textures; and the outer that receives
// a generated object.
#include "ZrConfigCache.h"
#include "ZrLevel.h"
#include "ZrMaterial.h"
#include "ZrModel.h"
#include "ZrModifier.h"
#include "ZrShader.h"
#include "ZrTexture.h"

namespace
{
// PF_TwoSided is tested below together with these flags but is not declared here, so it must come
// from the included headers.
enum : DWORD
{
	PF_Masked = 0x00000002,
	PF_Translucent = 0x00000004,
	PF_Modulated = 0x00000040,
	PF_AlphaTexture = 0x00001000,
	PF_Unlit = 0x00400000,
	// The flags of every generated object.
	GENERATED_OBJECT_FLAGS = 0x80004,
};
} // namespace

// Picks the object that will own a generated object: the material's own outer when the setting is
// on, otherwise the level named MyLevel if one is found, otherwise the material's outer again.
// Name is used for the log text alone and comes back unchanged.
UObject* RedirectOuter(UMaterial* Material, FString& Name)
{
	guard(RedirectOuter);
	if (!Material)
		return nullptr;
	UBOOL bInPackage = 0;
	// A failed read sets the flag back to 0, so a missing key and a null GConfig both count as
	// switched off.
	if (GConfig && !GConfig->GetBool(TEXT("Shader Generation"), TEXT("ShadersInQTX"), bInPackage, TEXT("ZarnakEd.ini")))
		bInPackage = 0;
	UObject* Outer = Material->GetOuter();
	// The outer may be null, and the log then prints None in its place.
	const FString OuterName = Outer ? Outer->GetFullName() : FString(TEXT("None"));
	if (bInPackage)
	{
		(GWarn ? static_cast<FOutputDevice*>(GWarn) : GLog)
		    ->Logf(NAME_Warning, TEXT("Creating Shader '%s' within QTX[%s]."), *Name, *OuterName);
		(GWarn ? static_cast<FOutputDevice*>(GWarn) : GLog)
		    ->Logf(NAME_Warning, TEXT("Add the following to your ZarnakEd.ini to modify this:"));
		(GWarn ? static_cast<FOutputDevice*>(GWarn) : GLog)->Logf(NAME_Warning, TEXT("[Shader Generation]"));
		(GWarn ? static_cast<FOutputDevice*>(GWarn) : GLog)->Logf(NAME_Warning, TEXT("ShadersInQTX=1"));
		return Outer;
	}
	if (ULevel* Level = FindObject<ULevel>(reinterpret_cast<UObject*>(ANY_PACKAGE), TEXT("MyLevel")))
	{
		(GWarn ? static_cast<FOutputDevice*>(GWarn) : GLog)
		    ->Logf(NAME_Warning, TEXT("Creating Shader '%s' within 'MyLevel' package [not in %s]."), *Name, *OuterName);
		return Level;
	}
	return Outer;
	unguard;
}

// The generated name is the lookup key. A later call that builds the same name gets the shader
// made first, with nothing on it updated. A null material gives null, and a plain material with
// none of the handled flags comes back as it is.
UMaterial* UMaterial::ConvertPolyFlagsToMaterial(UMaterial* Material, DWORD PolyFlags)
{
	guard(UMaterial::ConvertPolyFlagsToMaterial);
	if (!Material)
		return nullptr;
	UObject* const Anywhere = reinterpret_cast<UObject*>(ANY_PACKAGE);
	UTexture* Texture = Material->IsA(UTexture::StaticClass()) ? static_cast<UTexture*>(Material) : nullptr;
	// Stays null for a material that is not a texture, and NewShader then stores that null as the
	// shader's detail.
	UMaterial* Detail = Texture ? Texture->LegacyDetail : nullptr;
	auto NewShader = [&](FString& Name) -> UShader*
	{
		UObject* Outer = RedirectOuter(Material, Name);
		UShader* Shader = static_cast<UShader*>(
		    UObject::StaticConstructObject(UShader::StaticClass(), Outer, FName(*Name), GENERATED_OBJECT_FLAGS));
		Shader->Detail = Detail;
		Shader->ProxyTag = 0;
		return Shader;
	};

	// This branch comes before the flag chain and reads just the alpha and translucent flags.
	if (Texture && Texture->LegacyEnvMap)
	{
		const UBOOL bAlpha = (PolyFlags & PF_AlphaTexture) != 0;
		// A texture named Floor gives Floor_Shiny, or Floor_ConstShiny_Alpha with the alpha flag.
		FString Name = FString::Printf(TEXT("%s_%sShiny"), Texture->GetName(), bAlpha ? TEXT("Const") : TEXT(""));
		if (bAlpha)
			Name += TEXT("_Alpha");
		if (UShader* Existing = FindObject<UShader>(Anywhere, *Name))
			return Existing;
		UMaterial* EnvMap = Texture->LegacyEnvMap;
		FString EnvName = FString::Printf(TEXT("%s_EnvMapCoords"), EnvMap->GetName());
		// The modifier is named after the environment map, not the texture, so textures that use
		// the same map share one modifier.
		UTexEnvMap* Coords = FindObject<UTexEnvMap>(Anywhere, *EnvName);
		if (!Coords)
		{
			UObject* Outer = RedirectOuter(EnvMap, EnvName);
			Coords = static_cast<UTexEnvMap*>(UObject::StaticConstructObject(UTexEnvMap::StaticClass(), Outer,
			                                                                 FName(*EnvName), GENERATED_OBJECT_FLAGS));
			// Kinds 0 and 1 map to types 1 and 0, crosswise. With any other kind the type keeps
			// the value it had after construction.
			if (Texture->LegacyEnvMapKind == 0)
				Coords->EnvMapType = 1;
			else if (Texture->LegacyEnvMapKind == 1)
				Coords->EnvMapType = 0;
			Coords->Material = EnvMap;
		}
		UShader* Shader = NewShader(Name);
		Shader->Specular = Coords;
		Shader->Diffuse = Texture;
		// With the alpha flag the texture drives the opacity; without it, the same texture masks
		// the specular layer instead.
		if (bAlpha)
			Shader->Opacity = Texture;
		else
			Shader->SpecularityMask = Texture;
		if (PolyFlags & PF_Translucent)
			Shader->OutputBlending = 3;
		return Shader;
	}

	const TCHAR* const TwoSided = (PolyFlags & PF_TwoSided) ? TEXT("TwoSided") : TEXT("");
	FString Name;
	// The order of the tests is a priority, and the first match names the shader. For a material
	// Wall, masked with two-sided gives Wall_MaskedTwoSided, while unlit with masked gives
	// Wall_Unlit and the masked flag has no effect.
	if (PolyFlags & PF_Unlit)
		Name = FString::Printf(TEXT("%s_Unlit%s"), Material->GetName(), TwoSided);
	else if (PolyFlags & PF_AlphaTexture)
		Name = FString::Printf(TEXT("%s_Alpha%s"), Material->GetName(), TwoSided);
	else if (PolyFlags & PF_Masked)
		Name = FString::Printf(TEXT("%s_Masked%s"), Material->GetName(), TwoSided);
	else if (PolyFlags & PF_Modulated)
		Name = FString::Printf(TEXT("%s_Modulated%s"), Material->GetName(), TwoSided);
	else if (PolyFlags & PF_Translucent)
		Name = FString::Printf(TEXT("%s_Translucent%s"), Material->GetName(), TwoSided);
	else if (PolyFlags & PF_TwoSided)
		Name = FString::Printf(TEXT("%s_TwoSided"), Material->GetName());
	else
		return Material;
	if (UShader* Existing = FindObject<UShader>(Anywhere, *Name))
		return Existing;
	UShader* Shader = NewShader(Name);
	// Keep these tests in the same order as the naming chain above. If they differed, a shader
	// would be stored under the name of another blend and returned for it from then on.
	if (PolyFlags & PF_Unlit)
		Shader->SelfIllumination = Material;
	else if (PolyFlags & PF_AlphaTexture)
		Shader->Diffuse = Shader->Opacity = Material;
	else if (PolyFlags & PF_Masked)
	{
		Shader->Diffuse = Shader->Opacity = Material;
		Shader->OutputBlending = 1;
	}
	else if (PolyFlags & PF_Modulated)
	{
		Shader->Diffuse = Material;
		Shader->OutputBlending = 2;
	}
	else if (PolyFlags & PF_Translucent)
	{
		Shader->Diffuse = Material;
		Shader->OutputBlending = 3;
	}
	else
		Shader->Diffuse = Material;
	// Set after the chain because it combines with each blend; the name carries it too, so both
	// variants can exist side by side.
	Shader->TwoSided = (PolyFlags & PF_TwoSided) ? 1 : 0;
	return Shader;
	unguard;
}
