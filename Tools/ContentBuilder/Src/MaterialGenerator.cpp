// The material fixture package: flat-colour sources and every composite
// material kind over them (shaders per output blending, combiner
// operations with masks, final blends, colour and opacity modifiers, a
// switch, a sequence, the texture modifiers), plus a self-referencing
// material and a circular fallback chain that the renderer must survive.
#include "ContentBuilder.h"
#include "Engine.h"
#include "TestInterfaceLayout.h"

namespace
{
// Makes a square texture with a single mip filled with Color. Size should be a power of two, since
// UBits and VBits hold its exponent: 4 gives 2 and 64 gives 6.
UTexture* Flat(UPackage* Pkg, const TCHAR* Name, FColor Color, INT Size = 4)
{
	UTexture* T = ConstructObject<UTexture>(UTexture::StaticClass(), Pkg, FName(Name), RF_Public);
	T->Format = TEXF_RGBA8;
	T->USize = T->UClamp = Size;
	T->VSize = T->VClamp = Size;
	T->UBits = T->VBits = static_cast<BYTE>(appCeilLogTwo(Size));
	T->CreationTime = 0;
	FMipmap* M = new (T->Mips) FMipmap(T->UBits, T->VBits);
	M->USize = M->VSize = Size;
	// Four bytes per texel, so 64 for a 4 by 4 texture. The loop below copies FColor as it lies in
	// memory, which makes the channel order of the data FColor's own and not that of its
	// constructor.
	M->DataArray.AddZeroed(Size * Size * 4);
	for (INT i = 0; i < Size * Size; i++)
		appMemcpy(&M->DataArray(i * 4), &Color, 4);
	return T;
}

FColor FixtureColor(const FFixtureTexel& T)
{
	return FColor(T.R, T.G, T.B, T.A);
}

template <class T> T* Make(UPackage* Pkg, const TCHAR* Name)
{
	// RF_Public is also the flag handed to the save call at the end. An object that no other one
	// refers to, such as the Blue texture, depends on it to be kept in the package.
	return ConstructObject<T>(T::StaticClass(), Pkg, FName(Name), RF_Public);
}

template <class T> T* Modifier(UPackage* Pkg, const TCHAR* Name, UMaterial* Inner)
{
	T* M = Make<T>(Pkg, Name);
	M->Material = Inner;
	return M;
}
} // namespace

UBOOL appGenerateMaterialFixtures(const FContentContext& Context)
{
	guard(appGenerateMaterialFixtures);
	if (!Context.MakeFolder(TEXT("Textures")))
		return 0;
	UPackage* Pkg = UObject::CreatePackage(nullptr, TEXT("Materials"));

	UTexture* Red = Flat(Pkg, TEXT("Red"), FColor(255, 0, 0, 255));
	UTexture* Green = Flat(Pkg, TEXT("Green"), FColor(0, 255, 0, 255));
	Flat(Pkg, TEXT("Blue"), FColor(0, 0, 255, 255));
	UTexture* Source = Flat(Pkg, TEXT("Source"), FixtureColor(FIXTURE_SOURCE_TEXEL));
	UTexture* HalfAlpha = Flat(Pkg, TEXT("HalfAlpha"), FixtureColor(FIXTURE_HALF_ALPHA_TEXEL));
	UConstantColor* Constant = Make<UConstantColor>(Pkg, TEXT("ConstantBlue"));
	Constant->Color = FColor(0, 0, 255, 255);

	// A shader per output blending, with and without opacity.
	for (INT Blending = OB_Normal; Blending <= OB_Darken; Blending++)
		for (INT WithOpacity = 0; WithOpacity < 2; WithOpacity++)
		{
			// The number in the name is the enum's value, so a Blending of 1 gives Shader1 and
			// Shader1Opacity. Reordering the enum would change which blending a name stands for.
			UShader* S = Make<UShader>(
			    Pkg, *FString::Printf(TEXT("Shader%i%s"), Blending, WithOpacity ? TEXT("Opacity") : TEXT("")));
			S->Diffuse = Source;
			S->Opacity = WithOpacity ? HalfAlpha : nullptr;
			S->OutputBlending = static_cast<BYTE>(Blending);
		}
	// Combiner operations, masked by the half-alpha bitmap.
	for (INT Op = CO_Use_Color_From_Material1; Op <= CO_Add_With_Mask_Modulation; Op++)
	{
		// Each operation gets the same two colours and the same mask, so the results differ by
		// CombineOperation alone.
		UCombiner* C = Make<UCombiner>(Pkg, *FString::Printf(TEXT("Combiner%i"), Op));
		C->Material1 = Red;
		C->Material2 = Green;
		C->Mask = HalfAlpha;
		C->CombineOperation = static_cast<BYTE>(Op);
	}
	UCombiner* ConstantMasked = Make<UCombiner>(Pkg, TEXT("CombinerConstantMask"));
	ConstantMasked->Material1 = Red;
	ConstantMasked->Material2 = Green;
	// Here the mask is a constant colour with alpha 255, which covers a mask that has no bitmap
	// behind it.
	ConstantMasked->Mask = Constant;
	ConstantMasked->CombineOperation = CO_AlphaBlend_With_Mask;
	// Final blends in every frame-buffer mode.
	for (INT Mode = FB_Overwrite; Mode <= FB_Invisible; Mode++)
	{
		UFinalBlend* F = Modifier<UFinalBlend>(Pkg, *FString::Printf(TEXT("FinalBlend%i"), Mode), Source);
		F->FrameBufferBlending = static_cast<BYTE>(Mode);
		F->ZTest = 1;
	}
	UColorModifier* Tint = Modifier<UColorModifier>(Pkg, TEXT("ColorModifier"), Red);
	Tint->Color = FColor(128, 255, 255, 255);
	UShader* OpaqueShader = Make<UShader>(Pkg, TEXT("OpacitySource"));
	OpaqueShader->Diffuse = Red;
	UOpacityModifier* Opacity = Modifier<UOpacityModifier>(Pkg, TEXT("OpacityModifier"), OpaqueShader);
	Opacity->Opacity = HalfAlpha;
	UMaterialSwitch* Switch = Modifier<UMaterialSwitch>(Pkg, TEXT("Switch"), Green);
	Switch->Materials.AddItem(Red);
	Switch->Materials.AddItem(Green);
	// Current is an index into Materials, where 1 is Green, the same material that Modifier set as
	// the inner one. The two have to change together.
	Switch->Current = 1;
	UMaterialSequence* Sequence = Make<UMaterialSequence>(Pkg, TEXT("Sequence"));
	Sequence->SequenceItems.AddItem(FMaterialSequenceItem{Red, 1.0f, 0});
	Sequence->SequenceItems.AddItem(FMaterialSequenceItem{Green, 1.0f, 1});
	// The sum of the two item times, 1.0 + 1.0, entered by hand, so a further item has to be added
	// here as well.
	Sequence->TotalTime = 2.0f;
	Sequence->Loop = 1;

	// Texture modifiers.
	UTexPanner* Panner = Modifier<UTexPanner>(Pkg, TEXT("Panner"), Red);
	Panner->TexCoordSource = TCS_NoChange;
	Panner->PanRate = 0.5f;
	UTexRotator* Rotator = Modifier<UTexRotator>(Pkg, TEXT("Rotator"), Red);
	Rotator->TexCoordSource = TCS_NoChange;
	Rotator->RotationType = TR_ConstantlyRotating;
	// Rotator units run 65536 to a full turn, so 8192 is a yaw of 45 degrees.
	Rotator->Rotation = FRotator(0, 8192, 0);
	UTexScaler* Scaler = Modifier<UTexScaler>(Pkg, TEXT("Scaler"), Red);
	Scaler->TexCoordSource = TCS_NoChange;
	Scaler->UScale = Scaler->VScale = 2.0f;
	UTexOscillator* Oscillator = Modifier<UTexOscillator>(Pkg, TEXT("Oscillator"), Red);
	Oscillator->TexCoordSource = TCS_NoChange;
	Oscillator->UOscillationRate = 1.0f;
	Oscillator->UOscillationAmplitude = 0.25f;
	UTexEnvMap* EnvMap = Modifier<UTexEnvMap>(Pkg, TEXT("EnvMap"), Green);
	EnvMap->TexCoordSource = TCS_NoChange;
	EnvMap->EnvMapType = 1;

	// Content the renderer must survive: a combiner that is its own first
	// operand, and two modifiers the device refuses whose fallbacks name
	// each other.
	UCombiner* Self = Make<UCombiner>(Pkg, TEXT("SelfReference"));
	// Following Material1 from here leads back to the same object each time, so a walk down the
	// operands ends only by a depth limit or a check for materials already seen.
	Self->Material1 = Self;
	Self->Material2 = Red;
	UTexModifier* LoopA = Modifier<UTexModifier>(Pkg, TEXT("CircularFallbackA"), Red);
	UTexModifier* LoopB = Modifier<UTexModifier>(Pkg, TEXT("CircularFallbackB"), Green);
	LoopA->TexCoordSource = LoopB->TexCoordSource = TCS_ProjectorCoords;
	// Linked once both objects exist. The fallbacks lead from A to B and back to A, while the
	// inner material of each is an ordinary texture.
	LoopA->FallbackMaterial = LoopB;
	LoopB->FallbackMaterial = LoopA;

	// Projector fixtures: a bordered decal and a blob shadow, both clamped.
	auto Clamped = [&](const TCHAR* Name, INT Size, auto&& TexelAt)
	{
		UTexture* T = Flat(Pkg, Name, FColor(0, 0, 0, 0), Size);
		// Clamping repeats the edge texels outside the 0 to 1 range. The decal's edge is clear, so
		// its square shows once and does not tile.
		T->UClampMode = T->VClampMode = 1;
		TArray<BYTE>& Data = T->Mips(0).DataArray;
		for (INT v = 0; v < Size; v++)
			for (INT u = 0; u < Size; u++)
			{
				const FFixtureTexel Texel = TexelAt(u, v);
				const FColor C = FixtureColor(Texel);
				// Rows lie one after another: with a Size of 16, the texel at u 3, v 2 starts at
				// byte (2 * 16 + 3) * 4 = 140.
				appMemcpy(&Data((v * Size + u) * 4), &C, 4);
			}
		return T;
	};
	Clamped(TEXT("DecalSquare"), FIXTURE_DECAL_SIZE, [](INT u, INT v) {
		const UBOOL bBorder = u == 0 || v == 0 || u == FIXTURE_DECAL_SIZE - 1 || v == FIXTURE_DECAL_SIZE - 1;
		return bBorder ? FFixtureTexel{0, 0, 0, 0} : FIXTURE_DECAL_TEXEL;
	});
	Clamped(TEXT("BlobShadow"), FIXTURE_BLOB_SIZE, [](INT u, INT v) {
		const FLOAT Half = FIXTURE_BLOB_SIZE * 0.5f;
		// Distances are taken from texel centres, which keeps the disc symmetric: for a size of 8,
		// u 0 gives -3.5 and u 7 gives 3.5.
		const FLOAT du = u + 0.5f - Half, dv = v + 0.5f - Half;
		return du * du + dv * dv <= FIXTURE_BLOB_RADIUS * FIXTURE_BLOB_RADIUS ? FIXTURE_BLOB_TEXEL
		                                                                       : FFixtureTexel{255, 255, 255, 255};
	});

	return appSaveGeneratedPackage(Context, Pkg, TEXT("Textures/Materials.qtx"), RF_Public);
	unguard;
}
