// The shader and the combiner: material queries answered by asking their
// layers; and the transient particle, terrain and projector materials.
#include "ZrShader.h"
#include "ZrMaterialWalk.h"

// Answers the queries of layered materials by asking the layers and merging their replies, and
// supplies the helpers that other composite materials use. Every recursive query opens a scope on
// GMaterialQueryDepth, so a loop in the data ends in a default answer instead of endless
// recursion. PreSetMaterial reaches the layers through appPreSetPart, which resolves each layer's
// fallback first, whereas the size, stream and normal queries ask the layers directly.
IMPLEMENT_CLASS(UShader)
IMPLEMENT_CLASS(UCombiner)
IMPLEMENT_CLASS(UParticleMaterial)
IMPLEMENT_CLASS(UTerrainMaterial)
IMPLEMENT_CLASS(UProjectorMaterial)

/*-----------------------------------------------------------------------------
    Shared by composite materials.
-----------------------------------------------------------------------------*/

INT GMaterialQueryDepth = 0;

void appMarkMaterialPackageDirty(UObject* Object)
{
	UObject* Outer = Object;
	// The walk ends at the outermost object, and the bound stops it if the outer chain loops.
	for (INT Depth = 0; Outer && Outer->GetOuter() && Depth < 256; Depth++)
		Outer = Outer->GetOuter();
	// An object with no outer, or whose outermost object is not a package, marks nothing.
	if (Outer && Outer != Object && Outer->IsA(UPackage::StaticClass()))
		static_cast<UPackage*>(Outer)->bDirty = 1;
}

UBOOL appCheckCompositeReferences(UMaterial* Self, TArray<UMaterial*>& History, UMaterial* const* Parts, INT NumParts)
{
	guard(appCheckCompositeReferences);
	// The qualified name bypasses the virtual call. The overrides in the composite classes call
	// this function, so a virtual call would come straight back here without end.
	if (!Self->UMaterial::CheckCircularReferences(History))
		return 0;
	if (History.Num() >= MATERIAL_MAX_DEPTH)
		return 0;
	// Self is listed only while its parts are checked. Two layers may therefore share one texture,
	// but a part that leads back to Self finds it and fails.
	const INT Index = History.AddItem(Self);
	for (INT i = 0; i < NumParts; i++)
		if (Parts[i] && !Parts[i]->CheckCircularReferences(History))
			return 0;
	History.Remove(Index);
	return 1;
	unguard;
}

void appPreSetPart(UMaterial* Part, FLOAT TimeSeconds)
{
	FMaterialQueryScope Scope;
	if (!Scope.Ok())
		return;
	// A shader that is flagged but has neither a fallback nor a diffuse layer resolves to null,
	// hence the test.
	if (UMaterial* Resolved = Part->CheckFallback())
		Resolved->PreSetMaterial(TimeSeconds);
}

/*-----------------------------------------------------------------------------
    UShader.
-----------------------------------------------------------------------------*/

namespace
{
// The layers in the order every query asks them.
void ShaderLayers(UShader* S, UMaterial* (&Out)[7])
{
	Out[0] = S->Diffuse;
	Out[1] = S->Opacity;
	Out[2] = S->Specular;
	Out[3] = S->SpecularityMask;
	Out[4] = S->SelfIllumination;
	Out[5] = S->SelfIlluminationMask;
	Out[6] = S->Detail;
}
} // namespace

void UShader::PostEditChange()
{
	guard(UShader::PostEditChange);
	Super::PostEditChange();
	appMarkMaterialPackageDirty(this);
	unguard;
}

UBOOL UShader::CheckCircularReferences(TArray<UMaterial*>& History)
{
	UMaterial* Layers[7];
	ShaderLayers(this, Layers);
	return appCheckCompositeReferences(this, History, Layers, 7);
}

void UShader::PreSetMaterial(FLOAT TimeSeconds)
{
	guardSlow(UShader::PreSetMaterial);
	UMaterial* Layers[7];
	ShaderLayers(this, Layers);
	for (UMaterial* Layer : Layers)
		if (Layer)
			appPreSetPart(Layer, TimeSeconds);
	unguardSlow;
}

INT UShader::MaterialUSize()
{
	FMaterialQueryScope Scope;
	// The size comes from one layer alone: Diffuse if set, else SelfIllumination. The other layers
	// never count, so a shader with only a Specular layer reports 0.
	UMaterial* Layer = Diffuse ? Diffuse : SelfIllumination;
	return Scope.Ok() && Layer ? Layer->MaterialUSize() : 0;
}

INT UShader::MaterialVSize()
{
	FMaterialQueryScope Scope;
	UMaterial* Layer = Diffuse ? Diffuse : SelfIllumination;
	return Scope.Ok() && Layer ? Layer->MaterialVSize() : 0;
}

UBOOL UShader::RequiresSorting()
{
	// Only the shader's own blending decides, not that of its layers, so this needs no depth
	// scope.
	switch (OutputBlending)
	{
	case OB_Modulate:
	case OB_Translucent:
	case OB_Brighten:
	case OB_Darken:
		return 1;
	case OB_Normal:
		// Normal blending needs sorting as soon as an Opacity layer is assigned, whatever that
		// layer contains.
		return Opacity != nullptr;
	default:
		return 0;
	}
}

BYTE UShader::RequiredUVStreams()
{
	FMaterialQueryScope Scope;
	// Bit 0 is set from the start and each layer adds its own bits: layers that answer 1 and 2
	// give 3.
	DWORD Mask = 1;
	if (!Scope.Ok())
		return 1;
	UMaterial* Layers[7];
	ShaderLayers(this, Layers);
	for (UMaterial* Layer : Layers)
		if (Layer)
			Mask |= Layer->RequiredUVStreams();
	return static_cast<BYTE>(Mask & 0xFF);
}

UBOOL UShader::RequiresNormal()
{
	FMaterialQueryScope Scope;
	if (!Scope.Ok())
		return 0;
	UMaterial* Layers[7];
	ShaderLayers(this, Layers);
	for (UMaterial* Layer : Layers)
		if (Layer && Layer->RequiresNormal())
			return 1;
	return 0;
}

UMaterial* UShader::CheckFallback()
{
	// An unflagged shader stands for itself. A flagged one tries its fallback, then its diffuse
	// layer, and resolves whichever it takes in turn, since that may be flagged too.
	if (!UseFallback)
		return this;
	FMaterialQueryScope Scope;
	// Past the depth limit the shader gives itself back although it is flagged, which ends a loop
	// of fallbacks.
	if (!Scope.Ok())
		return this;
	if (FallbackMaterial)
		return FallbackMaterial->CheckFallback();
	if (Diffuse)
		return Diffuse->CheckFallback();
	// Callers have to be ready for null, which says that there is nothing to use instead.
	return nullptr;
}

/*-----------------------------------------------------------------------------
    UCombiner.
-----------------------------------------------------------------------------*/

void UCombiner::PostEditChange()
{
	guard(UCombiner::PostEditChange);
	Super::PostEditChange();
	appMarkMaterialPackageDirty(this);
	unguard;
}

UBOOL UCombiner::CheckCircularReferences(TArray<UMaterial*>& History)
{
	UMaterial* const Parts[3] = {Material1, Material2, Mask};
	return appCheckCompositeReferences(this, History, Parts, 3);
}

void UCombiner::PreSetMaterial(FLOAT TimeSeconds)
{
	guardSlow(UCombiner::PreSetMaterial);
	if (Material1)
		appPreSetPart(Material1, TimeSeconds);
	if (Material2)
		appPreSetPart(Material2, TimeSeconds);
	// A mask that is also one of the two materials has just been prepared, so it is not done a
	// second time.
	if (Mask && Mask != Material1 && Mask != Material2)
		appPreSetPart(Mask, TimeSeconds);
	unguardSlow;
}

INT UCombiner::MaterialUSize()
{
	FMaterialQueryScope Scope;
	if (!Scope.Ok())
		return 0;
	const INT A = Material1 ? Material1->MaterialUSize() : 0;
	const INT B = Material2 ? Material2->MaterialUSize() : 0;
	// The larger side wins, each axis on its own: widths of 256 and 64 give 256. Mask has no say
	// in the size.
	return A > B ? A : B;
}

INT UCombiner::MaterialVSize()
{
	FMaterialQueryScope Scope;
	if (!Scope.Ok())
		return 0;
	const INT A = Material1 ? Material1->MaterialVSize() : 0;
	const INT B = Material2 ? Material2->MaterialVSize() : 0;
	return A > B ? A : B;
}

BYTE UCombiner::RequiredUVStreams()
{
	FMaterialQueryScope Scope;
	if (!Scope.Ok())
		return 1;
	// A missing material counts as 1, so bit 0 is set when either side is empty. Mask is not
	// asked.
	DWORD Mask1 = Material1 ? Material1->RequiredUVStreams() : 1;
	Mask1 |= Material2 ? Material2->RequiredUVStreams() : 1;
	return static_cast<BYTE>(Mask1 & 0xFF);
}

UBOOL UCombiner::RequiresNormal()
{
	FMaterialQueryScope Scope;
	if (!Scope.Ok())
		return 0;
	return (Material1 && Material1->RequiresNormal()) || (Material2 && Material2->RequiresNormal());
}

/*-----------------------------------------------------------------------------
    The terrain pass material.
-----------------------------------------------------------------------------*/

UBOOL UTerrainMaterial::HasFallback()
{
	guard(UTerrainMaterial::HasFallback);
	// A material already switched to its fallback reports none, so it is not offered a second
	// time.
	if (UseFallback)
		return 0;
	// Only the first layer is looked at, and only if its texture is a shader, which then answers
	// for the whole pass. The count is tested first because Layers(0) needs an element.
	if (Layers.Num() && Layers(0).Texture && Layers(0).Texture->IsA(UShader::StaticClass()))
		return Layers(0).Texture->HasFallback();
	return 0;
	unguard;
}
