// The material base, the fallback protocol and the simple materials.
#include "ZrMaterial.h"
#include "ZrTexture.h"
#include "ZrShader.h"
#include "ZrModifier.h"

#include <math.h>

// Gives materials their fallback, kind bits and default, and implements the simple bitmap,
// one-colour and texture-coordinate materials. CheckFallback follows the flagged fallback links to
// the material to use instead, while CheckCircularReferences follows the same links, flagged or
// not, to find a loop. ClearFallbacks resets the flags that steer the first walk.
// Texture-coordinate materials pass size queries on to their Texture under a depth counter of
// their own.
IMPLEMENT_CLASS(UMaterial)
IMPLEMENT_CLASS(URenderedMaterial)
IMPLEMENT_CLASS(UBitmapMaterial)
IMPLEMENT_CLASS(UProxyBitmapMaterial)
IMPLEMENT_CLASS(UConstantMaterial)
IMPLEMENT_CLASS(UConstantColor)
IMPLEMENT_CLASS(UFadeColor)
IMPLEMENT_CLASS(UVertexColor)
IMPLEMENT_CLASS(UTexCoordMaterial)

/*-----------------------------------------------------------------------------
    UMaterial.
-----------------------------------------------------------------------------*/

UMaterial* appResolveFallback(UMaterial* Material)
{
	guardSlow(appResolveFallback);
	// Each flagged link is one step of CheckFallback; a chain from a package
	// may loop, so the walk is bounded.
	for (INT Depth = 0; Material && Depth < MATERIAL_MAX_DEPTH; Depth++)
	{
		// A link is followed only when it exists and the flag is set, so a fallback that is merely
		// assigned changes nothing.
		if (!Material->FallbackMaterial || !Material->UseFallback)
			return Material;
		Material = Material->FallbackMaterial;
	}
	// Reached for null input or when the depth limit runs out; in the second case the result may
	// itself still be flagged.
	return Material;
	unguardSlow;
}

UMaterial* UMaterial::CheckFallback()
{
	return appResolveFallback(this);
}

UBOOL UMaterial::CheckCircularReferences(TArray<UMaterial*>& History)
{
	guard(UMaterial::CheckCircularReferences);
	// History is the path that led here, so finding this on it means a loop. For A to B to A, the
	// second visit to A meets the list A, B and fails.
	if (History.FindItemIndex(this) != INDEX_NONE)
		return 0;
	if (!FallbackMaterial)
		return 1;
	// Deeper than any sound chain: report it as a cycle.
	if (History.Num() >= MATERIAL_MAX_DEPTH)
		return 0;
	History.AddItem(this);
	if (!FallbackMaterial->CheckCircularReferences(History))
		return 0;
	// Taking this off again keeps History a path and not a list of everything visited, so a
	// material reached by two separate branches is no loop. A failure returns earlier and leaves
	// the path in place.
	History.Remove(History.Num() - 1);
	return 1;
	unguard;
}

void UMaterial::ClearFallbacks()
{
	guard(UMaterial::ClearFallbacks);
	for (TObjectIterator<UMaterial> It; It; ++It)
	{
		It->UseFallback = 0;
		It->Validated = 0;
	}
	unguard;
}

DWORD UMaterial::GetMaterialKindBits()
{
	// Zero doubles as "not worked out yet", so a material that matches none of the classes repeats
	// the tests on every call. The tests are independent, and one material may collect several
	// bits.
	if (!MaterialKindBits)
	{
		DWORD Bits = 0;
		if (IsA(UBitmapMaterial::StaticClass()))
			Bits |= MATKIND_BitmapMaterial;
		if (IsA(UTexture::StaticClass()))
			Bits |= MATKIND_Texture;
		if (IsA(UConstantMaterial::StaticClass()))
			Bits |= MATKIND_ConstantMaterial;
		if (IsA(UVertexColor::StaticClass()))
			Bits |= MATKIND_VertexColor;
		if (IsA(UModifier::StaticClass()))
			Bits |= MATKIND_Modifier;
		if (IsA(UCombiner::StaticClass()))
			Bits |= MATKIND_Combiner;
		if (IsA(UShader::StaticClass()))
			Bits |= MATKIND_Shader;
		if (IsA(UColorModifier::StaticClass()))
			Bits |= MATKIND_ColorModifier;
		if (IsA(UFinalBlend::StaticClass()))
			Bits |= MATKIND_FinalBlend;
		if (IsA(UOpacityModifier::StaticClass()))
			Bits |= MATKIND_OpacityModifier;
		if (IsA(UProjectorMaterial::StaticClass()))
			Bits |= MATKIND_ProjectorMaterial;
		if (IsA(UTerrainMaterial::StaticClass()))
			Bits |= MATKIND_TerrainMaterial;
		if (IsA(UParticleMaterial::StaticClass()))
			Bits |= MATKIND_ParticleMaterial;
		if (IsA(UTexModifier::StaticClass()))
			Bits |= MATKIND_TexModifier;
		MaterialKindBits = Bits;
	}
	return MaterialKindBits;
}

UMaterial* UMaterial::GetDefaultMaterial()
{
	// Until the class has its full defaults (a program that never loaded
	// Engine's script side) there is no default material to give.
	UClass* Class = UMaterial::StaticClass();
	if (Class->Defaults.Num() == 0 || Class->Defaults.Num() != Class->GetPropertiesSize())
		return nullptr;
	UMaterial* Defaults = static_cast<UMaterial*>(Class->GetDefaultObject());
	return Defaults ? Defaults->DefaultMaterial : nullptr;
}

void UMaterial::Serialize(FArchive& Ar)
{
	guard(UMaterial::Serialize);
	Super::Serialize(Ar);
	unguard;
}

/*-----------------------------------------------------------------------------
    Bitmaps.
-----------------------------------------------------------------------------*/

void UProxyBitmapMaterial::SetTextureInterface(FBaseTexture* InTexture)
{
	guard(UProxyBitmapMaterial::SetTextureInterface);
	TextureInterface = InTexture;
	// Null drops the interface but leaves the format, clamp modes and sizes of the previous
	// texture standing.
	if (!InTexture)
		return;
	Format = static_cast<BYTE>(InTexture->GetFormat());
	UClampMode = static_cast<BYTE>(InTexture->GetUClamp());
	VClampMode = static_cast<BYTE>(InTexture->GetVClamp());
	USize = UClamp = InTexture->GetWidth();
	VSize = VClamp = InTexture->GetHeight();
	// The exponent of the smallest power of two that holds the size: a width of 256 gives 8, and
	// 300 gives 9. A negative size is counted as 0.
	UBits = static_cast<BYTE>(appCeilLogTwo(static_cast<DWORD>(UClamp > 0 ? UClamp : 0)));
	VBits = static_cast<BYTE>(appCeilLogTwo(static_cast<DWORD>(VClamp > 0 ? VClamp : 0)));
	unguard;
}

/*-----------------------------------------------------------------------------
    One-colour materials.
-----------------------------------------------------------------------------*/

FColor UFadeColor::GetColor(FLOAT TimeSeconds)
{
	guardSlow(UFadeColor::GetColor);
	// A zero period yields infinity or NaN here, and the test below then settles on Color1.
	const FLOAT T = (TimeSeconds + FadePhase) / FadePeriod;
	if (!isfinite(T))
		return Color1;
	// F is the share of Color1. In the cosine fade it is 1 at T = 0, 0.5 at T = 1 and 0 at T = 2,
	// so a full cycle takes four periods.
	FLOAT F;
	if (ColorFadeType == 1)
		F = 0.5f + 0.5f * cosf(T * 3.14159265f / 2.f);
	else if (ColorFadeType == 0)
	{
		// Even periods run from Color1 to Color2 and odd ones back: T = 0.25 gives F = 0.75, and T
		// = 1.25 gives F = 0.25. A full cycle takes two periods.
		const INT N = appFloor(T);
		const FLOAT Frac = T - static_cast<FLOAT>(N);
		F = (N & 1) ? Frac : 1.f - Frac;
	}
	else
		return Color1;
	const FLOAT Inv = 0.003921569f;
	auto Mix = [&](BYTE A, BYTE B) -> BYTE
	{
		// The result is floored: mixing 0 with 255 at F = 0.25 gives 191. The clamp keeps a
		// rounding overshoot from wrapping round in the byte.
		const INT V = appFloor((A * Inv * F + B * Inv * (1.f - F)) * 255.f);
		return static_cast<BYTE>(V < 0 ? 0 : V >= 255 ? 255 : V);
	};
	return FColor(Mix(Color1.R, Color2.R), Mix(Color1.G, Color2.G), Mix(Color1.B, Color2.B), Mix(Color1.A, Color2.A));
	unguardSlow;
}

/*-----------------------------------------------------------------------------
    Texture coordinates.
-----------------------------------------------------------------------------*/

namespace
{
// Texture-coordinate materials may name each other in a loop: the size
// query stops after MATERIAL_MAX_DEPTH of them.
INT GTexCoordDepth = 0;
INT TexCoordSize(UMaterial* Texture, UBOOL U)
{
	if (!Texture || GTexCoordDepth >= MATERIAL_MAX_DEPTH)
		return 0;
	GTexCoordDepth++;
	const INT Size = U ? Texture->MaterialUSize() : Texture->MaterialVSize();
	GTexCoordDepth--;
	return Size;
}
} // namespace

INT UTexCoordMaterial::MaterialUSize()
{
	return TexCoordSize(Texture, 1);
}

INT UTexCoordMaterial::MaterialVSize()
{
	return TexCoordSize(Texture, 0);
}
