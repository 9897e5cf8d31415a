// The material decoders: shaders laid out over units and passes, simple
// materials (bitmaps, constants, combiners), lighting alone, particle and
// terrain passes.
#include "ZrOpenGLStages.h"

using namespace ZrGLStage;

namespace
{
// A pass's blending and fog override.
void Blend(FOpenGLMaterialState* Pass, INT Src, INT Dst)
{
	Pass->SrcBlend = Src;
	Pass->DstBlend = Dst;
}

// Level is the grey that leaves the frame buffer unchanged under the pass's blend: 0 for additive,
// 127 for the doubling multiply, 255 for the plain multiply.
void OverrideFog(FOpenGLMaterialState* Pass, BYTE Level)
{
	Pass->OverrideFogColor = 1;
	Pass->OverriddenFogColor = FColor(Level, Level, Level, 0);
}

// A colour modifier's tint: the last stage, when it only replaces, is
// modulated by the constant colour; otherwise a stage without texture does
// it. False without room.
UBOOL ConstantColorStage(FOpenGLMaterialState* Pass, INT& Stages, INT Units, FLOAT LightScale)
{
	// Reusing the last stage saves a unit, and is possible just while both its colour and alpha
	// are plain replacements. Any other operation would be lost if it were overwritten.
	if (Stages > 0 && Pass->Stages[Stages - 1].ColorOp == GL_REPLACE && Pass->Stages[Stages - 1].AlphaOp == GL_REPLACE)
		ModulateWith(Pass->Stages[Stages - 1], K, LightScale);
	else if (Stages < Units)
	{
		// Stages is a reference, so the caller's count grows with the added stage.
		FOpenGLMaterialStateStage& St = Pass->Stages[Stages++];
		St.Texture = nullptr;
		Color(St, GL_MODULATE, P, K);
		Alpha(St, GL_MODULATE, P, K);
		St.ColorScale = LightScale;
	}
	else
		return 0;
	return 1;
}
} // namespace

/*-----------------------------------------------------------------------------
    Shaders.
-----------------------------------------------------------------------------*/

UBOOL FOpenGLRenderInterface::SetShaderMaterial(UShader* Shader, FOpenGLModifierInfo Info, FString* ErrorString,
                                                UMaterial** ErrorMaterial)
{
	// Pass and Stages form a cursor that the helpers below share and advance. The base material
	// goes first, then the layers in path A (with opacity) or B (without), then the blend state
	// and colour modifier in part C. A layer that doesn't fit opens a new pass blended over the
	// earlier ones, where the path allows it.
	guard(FOpenGLRenderInterface::SetShaderMaterial);
	FOpenGLSavedState& S = *CurrentState;
	const INT Units = RenDev->NumTextureUnits;
	// With doubling on, a vertex light of 0.5 leaves the texture unchanged, which gives lighting
	// room to brighten.
	const FLOAT LightScale = S.LightingModulate2X ? 2.0f : 1.0f;
	INT Pass = 0, Stages = 0;
	UBOOL Lightmapped = S.Lightmap != nullptr;
	UBOOL VertexLit = S.UseStaticLighting || S.UseDynamicLighting;
	UMaterial* Base = Shader->Diffuse;
	// Self-illumination without a mask takes the place of the diffuse and turns both kinds of
	// lighting off. The later self-illumination blocks test this flag so that it isn't drawn a
	// second time.
	const UBOOL SelfIllumOnly = Shader->SelfIllumination && !Shader->SelfIlluminationMask;
	if (SelfIllumOnly)
	{
		Base = Shader->SelfIllumination;
		Lightmapped = VertexLit = 0;
	}
	// A modifier's opacity replaces the shader's own even when it is null, in which case the
	// shader takes path B.
	UMaterial* Opacity = Info.ModifyOpacity ? Info.Opacity : Shader->Opacity;
	// With OverrideTexModifier the opacity gets default texture settings, so the layer's
	// coordinate transform doesn't reach it.
	const FOpenGLModifierInfo OpacityInfo = Info.OverrideTexModifier ? FOpenGLModifierInfo() : Info;

	auto Fail = [&](const FString& Text, UMaterial* At) -> UBOOL
	{ return appOpenGLMaterialError(ErrorString, ErrorMaterial, Text, At); };
	// Looked up anew on each use, because Pass moves on when a new pass is opened. A pointer held
	// from before would still name the old pass.
	auto Current = [&]() { return S.MaterialStates[Pass]; };
	auto Room = [&]() { return Stages < Units; };
	// Takes the next stage without a limit check, so callers must first make sure that a unit is
	// free.
	auto NewStage = [&]() -> FOpenGLMaterialStateStage& { return Current()->Stages[Stages++]; };
	auto MakePass = [&]() -> FOpenGLMaterialState*
	{
		FOpenGLMaterialState* New = NewPass(Pass, Stages);
		if (New)
		{
			// Extra passes blend over the base pass, so they leave the depth buffer to it.
			New->ZWrite = 0;
			New->TwoSided = Shader->TwoSided ? 1 : 0;
		}
		return New;
	};
	// Null comes back both for a missing material and for one that isn't a simple bitmap, so
	// callers that must tell these apart test the material itself as well.
	auto BitmapOf = [&](UMaterial* M, FOpenGLModifierInfo* With) -> UBitmapMaterial*
	{ return M ? CheckMaterial<UBitmapMaterial>(M, MATKIND_BitmapMaterial, With, 0) : nullptr; };
	// Uses one stage to carry the earlier colour through while putting the mask's alpha in place,
	// ready for the next stage or the frame-buffer blend.
	auto MaskStage = [&](UBitmapMaterial* Mask, FOpenGLModifierInfo* MaskInfo)
	{
		FOpenGLMaterialStateStage& St = NewStage();
		SetShaderBitmap(St, Mask);
		Color(St, GL_REPLACE, P);
		Alpha(St, GL_REPLACE, T);
		ApplyTexModifier(St, MaskInfo);
	};
	const FString PassFull = TEXT("Too many passes");

	if (!HandleCombinedMaterial(Base, Pass, Stages, Info, 0, ErrorString, ErrorMaterial))
		return 0;
	if (Opacity)
	{
		// A: with an opacity layer.
		if (VertexLit)
		{
			// A base of one stage takes the vertex lighting into that stage. A longer one needs a
			// further stage that multiplies its finished result.
			if (Stages == 1)
				ModulateWith(Current()->Stages[0], V, LightScale);
			else if (Room())
			{
				FOpenGLMaterialStateStage& St = NewStage();
				Color(St, GL_MODULATE, V, P);
				St.ColorScale = LightScale;
				Alpha(St, GL_REPLACE, P);
			}
			else
				return Fail(TEXT("No stages left for vertex lighting stage"), Shader);
		}
		if (Lightmapped)
		{
			if (!Room())
				return Fail(TEXT("No stages left for lightmap"), Shader);
			LightmapStage(NewStage());
		}
		// When the opacity is the base itself, its alpha already comes out of the base stages and
		// no further unit is needed.
		if (Opacity != Base)
		{
			FOpenGLModifierInfo OInfo = OpacityInfo;
			if (UBitmapMaterial* Bitmap = BitmapOf(Opacity, &OInfo))
			{
				if (!Room())
					return Fail(TEXT("No stages left for opacity bitmap"), Shader);
				FOpenGLMaterialStateStage& St = NewStage();
				SetShaderBitmap(St, Bitmap);
				Color(St, GL_REPLACE, P);
				Alpha(St, GL_REPLACE, T);
				ApplyTexModifier(St, &OInfo);
			}
			else if (UConstantMaterial* Constant =
			             CheckMaterial<UConstantMaterial>(Opacity, MATKIND_ConstantMaterial, nullptr, 0))
			{
				if (!Room())
					return Fail(TEXT("No stages left for constant opacity"), Shader);
				const FColor C = Constant->GetColor(MaterialTime());
				// A pass has one constant colour, so a second constant is accepted just when it is
				// equal. (0, 0, 0, 0) counts as not yet set.
				if (Current()->ConstantColor != FColor(0, 0, 0, 0) && Current()->ConstantColor != C)
					return Fail(TEXT("Only one ConstantMaterial may be used per material."), Shader);
				Current()->ConstantColor = C;
				FOpenGLMaterialStateStage& St = NewStage();
				Color(St, GL_REPLACE, P);
				Alpha(St, GL_REPLACE, K);
			}
			else if (CheckMaterial<UVertexColor>(Opacity, MATKIND_VertexColor, nullptr, 0))
			{
				if (!Room())
					return Fail(TEXT("No stages left for vertex opacity"), Shader);
				FOpenGLMaterialStateStage& St = NewStage();
				Color(St, GL_REPLACE, P);
				Alpha(St, GL_REPLACE, V);
			}
			else
				return Fail(TEXT("Cannot handle complex opacity which is not the same as diffuse material"), Opacity);
		}
		if (Shader->SelfIllumination && !SelfIllumOnly)
		{
			// The pass is opened before the self-illumination is decoded, so its stages start in
			// the new pass rather than after the base's.
			if (!MakePass())
				return Fail(PassFull, Shader);
			FOpenGLModifierInfo OInfo = OpacityInfo, MInfo = Info;
			UBitmapMaterial* OpacityBitmap = BitmapOf(Opacity, &OInfo);
			if (!OpacityBitmap)
				return Fail(TEXT("Opacity must be a simple bitmap when using SelfIllumination"), Opacity);
			UBitmapMaterial* Mask = BitmapOf(Shader->SelfIlluminationMask, &MInfo);
			if (!HandleCombinedMaterial(Shader->SelfIllumination, Pass, Stages, Info, 0, ErrorString, ErrorMaterial))
				return 0;
			if (!Mask)
				return Fail(TEXT("SelfIllimunationMask must be a simple bitmap"), Shader);
			// Two stages must still be free, one for the mask and one for the opacity. With 4
			// units, 2 used stages pass the test and 3 fail.
			if (Stages >= Units - 1)
				return Fail(FString::Printf(TEXT("No room for SelfIllimunationMask in multipass SelfIllumination "
				                                 "(StagesUsed was %d)"),
				                            Stages),
				            Shader);
			MaskStage(Mask, &MInfo);
			FOpenGLMaterialStateStage& St = NewStage();
			SetShaderBitmap(St, OpacityBitmap);
			Color(St, GL_REPLACE, P);
			// The mask's alpha from the stage before is multiplied by the opacity: 0.5 and 0.5 let
			// the glow cover a quarter, so it fades with the surface.
			Alpha(St, GL_MODULATE, T, P);
			ApplyTexModifier(St, &OInfo);
			Blend(Current(), GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
		}
		if (Shader->Specular)
		{
			FOpenGLMaterialState* New = MakePass();
			if (!New)
				return Fail(PassFull, Shader);
			if (!HandleCombinedMaterial(Shader->Specular, Pass, Stages, Info, 0, ErrorString, ErrorMaterial))
				return 0;
			UMaterial* MaskMaterial = Shader->SpecularityMask;
			if (MaskMaterial)
			{
				FOpenGLModifierInfo MInfo = Info;
				UBitmapMaterial* Mask = BitmapOf(MaskMaterial, &MInfo);
				// Tested before the bitmap check, because a constant mask also leaves Mask null
				// and would otherwise get the less exact message.
				if (CheckMaterial<UConstantMaterial>(MaskMaterial, MATKIND_ConstantMaterial, nullptr, 0))
					return Fail(TEXT("TODO: constant SpecularityMask with multipass specular"), Shader);
				if (!Mask)
					return Fail(TEXT("SpecularityMask must be a simple bitmap"), Shader);
				if (!Room())
					return Fail(FString::Printf(TEXT("No room for SpecularityMask in multipass specular (StagesUsed was "
					                                 "%d)"),
					                            Stages),
					            Shader);
				MaskStage(Mask, &MInfo);
			}
			// Without the doubling flag the highlight is added to the surface, weighted by the
			// mask's alpha if there is one.
			if (Shader->ModulateSpecular2X)
				Blend(New, GL_DST_COLOR, GL_SRC_COLOR);
			else
				Blend(New, MaskMaterial ? GL_SRC_ALPHA : GL_ONE, GL_ONE);
			OverrideFog(New, 0);
		}
	}
	else
	{
		// B: without an opacity layer. Lighting first.
		const INT N = Stages;
		// One base stage takes vertex light into itself and the lightmap into the next. With more
		// stages, one kind of lighting can follow in the same pass if a unit is free. Both kinds
		// together, or no free unit, need a pass of their own: 4 units, 2 used and both kinds
		// present takes that route.
		if (N == 1)
		{
			if (VertexLit)
				ModulateWith(Current()->Stages[0], V, LightScale);
			if (Lightmapped)
				LightmapStage(NewStage());
		}
		else if (Room() && Lightmapped && !VertexLit)
			LightmapStage(NewStage());
		else if (Room() && !Lightmapped)
		{
			// Unlit materials with a free unit also arrive here and rightly add nothing. Without a
			// base stage there is no earlier result to multiply.
			if (VertexLit && N > 0)
			{
				FOpenGLMaterialStateStage& St = NewStage();
				Color(St, GL_MODULATE, V, P);
				St.ColorScale = LightScale;
				Alpha(St, GL_REPLACE, P);
			}
		}
		else if (VertexLit || Lightmapped)
		{
			FOpenGLMaterialState* New = MakePass();
			if (!New)
				return Fail(PassFull, Shader);
			HandleLighting_MP(NewStage(), S.Lightmap, VertexLit);
			// The blend has to match the scale of the lighting drawn. The first pair multiplies
			// and doubles, so 127 is neutral; the second multiplies plainly, so 255 is. The fog
			// colour follows that choice.
			if (!VertexLit || Lightmapped || Shader->ModulateLighting2X)
			{
				Blend(New, GL_DST_COLOR, GL_SRC_COLOR);
				OverrideFog(New, 127);
			}
			else
			{
				Blend(New, GL_DST_COLOR, GL_ZERO);
				OverrideFog(New, 255);
			}
		}

		// Self-illumination.
		UBOOL SelfIllumInBase = 0;
		if (Shader->SelfIllumination && !SelfIllumOnly)
		{
			FOpenGLModifierInfo SIInfo = Info, SMInfo = Info;
			UBitmapMaterial* SI = BitmapOf(Shader->SelfIllumination, &SIInfo);
			UBitmapMaterial* SM = BitmapOf(Shader->SelfIlluminationMask, &SMInfo);
			// The base pass can take the glow if it is still the current pass and has two free
			// stages. In a separate lighting pass these stages would change the light factor
			// instead of the surface colour.
			if (Pass == 0 && Stages < Units - 1 && SI && SM)
			{
				MaskStage(SM, &SMInfo);
				FOpenGLMaterialStateStage& St = NewStage();
				SetShaderBitmap(St, SI);
				// The mask's alpha picks between the glow and the lit result: at 1 the lighting is
				// fully replaced, at 0 it is kept. This is why the lighting stages have to come
				// first.
				Color(St, GL_INTERPOLATE_ARB, T, P, P);
				St.ColorOperand2 = GL_SRC_ALPHA;
				Alpha(St, GL_REPLACE, P);
				ApplyTexModifier(St, &SIInfo);
				// From here the pass's alpha holds the mask and no longer the diffuse's alpha. The
				// specular code checks this before it uses the diffuse as its mask.
				SelfIllumInBase = 1;
			}
			else
			{
				FOpenGLMaterialState* New = MakePass();
				if (!New)
					return Fail(PassFull, Shader);
				if (!HandleCombinedMaterial(Shader->SelfIllumination, Pass, Stages, Info, 0, ErrorString,
				                            ErrorMaterial))
					return 0;
				// When mask and glow are the same material, the decoded stages already deliver the
				// mask in their alpha, so no mask stage is added.
				if (Shader->SelfIlluminationMask == Shader->SelfIllumination)
					Blend(New, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
				else if (SM)
				{
					if (!Room())
						return Fail(FString::Printf(TEXT("No room for SelfIllimunationMask in multipass "
						                                 "SelfIllumination (StagesUsed was %d)"),
						                            Stages),
						            Shader);
					MaskStage(SM, &SMInfo);
					Blend(New, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
				}
				else
					return Fail(TEXT("SelfIllimunationMask must be a simple bitmap"), Shader);
			}
		}

		// Detail.
		if (RenDev->DetailTextures)
		{
			UMaterial* Detail = Shader->Detail;
			FLOAT Scale = Shader->DetailScale;
			// A shader without its own detail borrows the detail and its scale from the base, if
			// that is a texture.
			if (!Detail && Base && Base->IsA(UTexture::StaticClass()))
			{
				Detail = static_cast<UTexture*>(Base)->Detail;
				Scale = static_cast<UTexture*>(Base)->DetailScale;
			}
			if (Detail)
			{
				FOpenGLModifierInfo DInfo = Info;
				DInfo.SetDetailTextureScale(Scale);
				// Detail is optional: one that isn't a simple bitmap is left out without failing
				// the material.
				if (UBitmapMaterial* Bitmap = BitmapOf(Detail, &DInfo))
					HandleDetail(Bitmap, Pass, Stages, DInfo, 0);
			}
		}

		// Specular.
		if (Shader->Specular)
		{
			FOpenGLModifierInfo SBInfo = Info, SMInfo = Info;
			UBitmapMaterial* SB = BitmapOf(Shader->Specular, &SBInfo);
			UMaterial* MaskMaterial = Shader->SpecularityMask;
			UBitmapMaterial* SM = BitmapOf(MaskMaterial, &SMInfo);
			UConstantMaterial* SK =
			    MaskMaterial ? CheckMaterial<UConstantMaterial>(MaskMaterial, MATKIND_ConstantMaterial, nullptr, 0)
			                 : nullptr;
			UBOOL Done = 0;
			if (Pass == 0 && Room() && SB)
			{
				// One stage is enough without a mask, or when the mask is the diffuse, whose alpha
				// the earlier stages still carry. The latter no longer holds once
				// self-illumination has replaced that alpha.
				if (!MaskMaterial || (MaskMaterial == Shader->Diffuse && !SelfIllumInBase))
				{
					FOpenGLMaterialStateStage& St = NewStage();
					HandleSpecular_SP(St, SB, MaskMaterial != nullptr, 0, Shader->ModulateSpecular2X);
					ApplyTexModifier(St, &SBInfo);
					Done = 1;
				}
				else if (SK)
				{
					const BYTE A = SK->GetColor(MaterialTime()).A;
					// The constant's alpha is copied into each channel, so it weighs colour and
					// alpha alike.
					Current()->ConstantColor = FColor(A, A, A, A);
					HandleSpecular_SP(NewStage(), SB, 1, 1, Shader->ModulateSpecular2X);
					Done = 1;
				}
			}
			// A separate bitmap mask needs two stages: the first puts the mask in the alpha, the
			// second adds the highlight weighted by it.
			if (!Done && Pass == 0 && Stages < Units - 1 && SB && SM)
			{
				MaskStage(SM, &SMInfo);
				HandleSpecular_SP(NewStage(), SB, 1, 0, Shader->ModulateSpecular2X);
				Done = 1;
			}
			if (!Done)
			{
				// Reached when the highlight couldn't go into the base pass: another pass is
				// already open, units are short, or the specular isn't a simple bitmap.
				FOpenGLMaterialState* New = MakePass();
				if (!New)
					return Fail(PassFull, Shader);
				if (!HandleCombinedMaterial(Shader->Specular, Pass, Stages, Info, 0, ErrorString, ErrorMaterial))
					return 0;
				if (!MaskMaterial)
					Blend(New, GL_ONE, GL_ONE);
				else if (SK)
					return Fail(TEXT("TODO: constant SpecularityMask with multipass specular"), Shader);
				else if (!SM)
					return Fail(TEXT("SpecularityMask must be a simple bitmap"), Shader);
				else if (!Room())
					return Fail(FString::Printf(TEXT("No room for SpecularityMask in multipass specular (StagesUsed was "
					                                 "%d)"),
					                            Stages),
					            Shader);
				else
				{
					MaskStage(SM, &SMInfo);
					// Additive and weighted by the mask's alpha: at 0 the surface stays as it is,
					// at 1 the full highlight is added.
					Blend(New, GL_SRC_ALPHA, GL_ONE);
				}
				// Black fog makes the highlight vanish in the distance instead of adding the fog
				// colour a second time.
				OverrideFog(New, 0);
			}
		}
	}

	// C: finishing, on the base pass.
	FOpenGLMaterialState* Base0 = S.MaterialStates[0];
	if (Info.ModifyFramebufferBlending)
		ApplyFinalBlend(&Info);
	else
	{
		// Per output blending: blend factors, alpha test, reference, depth
		// writes and the fog override (-1 none). Row 0 is normal without
		// opacity, row 7 normal with it.
		static const struct
		{
			INT Src, Dst;
			UBOOL AlphaTest;
			BYTE AlphaRef;
			UBOOL ZWrite;
			INT Fog;
		} Rows[8] = {{GL_ONE, GL_ZERO, 0, 0, 1, -1},
		             {GL_ONE, GL_ZERO, 1, 127, 1, -1},
		             {GL_DST_COLOR, GL_SRC_COLOR, 0, 0, 0, 127},
		             {GL_ONE, GL_ONE, 0, 0, 0, 0},
		             {GL_ZERO, GL_ONE, 0, 0, 0, -1},
		             {GL_ONE, GL_ONE_MINUS_SRC_COLOR, 0, 0, 0, 0},
		             {GL_ZERO, GL_ONE_MINUS_SRC_COLOR, 0, 0, 0, 0},
		             {GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, 1, 0, 0, -1}};
		// Output blendings beyond OB_Darken get row 8, which lies outside the table, so the pass
		// keeps the blend it already has.
		const INT Row = Shader->OutputBlending > OB_Darken                  ? 8
		                : (Shader->OutputBlending == OB_Normal && Opacity) ? 7
		                                                                   : Shader->OutputBlending;
		if (Row < 8)
		{
			Blend(Base0, Rows[Row].Src, Rows[Row].Dst);
			Base0->ZWrite = Rows[Row].ZWrite;
			// The remaining rows leave the alpha test as the pass had it; the reference value is
			// written for OB_Masked alone.
			if (Row == OB_Normal || Row == OB_Masked || Row == 7)
				Base0->AlphaTest = Rows[Row].AlphaTest;
			if (Row == OB_Masked)
				Base0->AlphaRef = Rows[Row].AlphaRef;
			// The -1 has to be filtered out before the cast, since as a BYTE it would turn into
			// 255, a white fog.
			if (Rows[Row].Fog >= 0)
				OverrideFog(Base0, BYTE(Rows[Row].Fog));
		}
		Base0->TwoSided = Shader->TwoSided ? 1 : 0;
	}
	Base0->FillMode = Shader->Wireframe ? 0 : 2;

	// The colour modifier works on the base pass and its own stage count.
	if (Info.ModifyColor)
	{
		// Just an opaque blend is switched to alpha blending. A blend chosen by the shader or a
		// modifier stays.
		if (Info.AlphaBlend && Base0->SrcBlend == GL_ONE && Base0->DstBlend == GL_ZERO)
			Blend(Base0, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
		Base0->ConstantColor = Info.Color;
		Base0->TwoSided |= Info.TwoSided;
		// Once further passes exist, Stages counts the stages of the last one, so the base pass's
		// own count is used and updated instead.
		if (!ConstantColorStage(Base0, Pass == 0 ? Stages : Base0->StagesUsed, Units, LightScale))
			return Fail(TEXT("No stages left for constant color modifier."), Shader);
	}
	// Stages belongs to the pass that was decoded last, so it is stored there and not on Base0.
	Current()->StagesUsed = Stages;
	S.NumMaterialStates = Pass + 1;
	return 1;
	unguard;
}

/*-----------------------------------------------------------------------------
    Simple materials and lighting alone.
-----------------------------------------------------------------------------*/

UBOOL FOpenGLRenderInterface::SetSimpleMaterial(UMaterial* Material, FOpenGLModifierInfo Info, FString* ErrorString,
                                                UMaterial** ErrorMaterial)
{
	guard(FOpenGLRenderInterface::SetSimpleMaterial);
	FOpenGLSavedState& S = *CurrentState;
	const INT Units = RenDev->NumTextureUnits;
	const FLOAT LightScale = S.LightingModulate2X ? 2.0f : 1.0f;
	INT Pass = 0, Stages = 0;
	UMaterial* Detail = nullptr;
	FLOAT DetailScale = 8.0f;
	// An explicit frame-buffer blend from a modifier takes precedence over the texture's own
	// flags. The detail texture is also picked up just in this branch.
	if (!Info.ModifyFramebufferBlending && Material->IsA(UTexture::StaticClass()))
	{
		UTexture* Texture = static_cast<UTexture*>(Material);
		if (Texture->bMasked)
		{
			Info.ModifyFramebufferBlending = 1;
			// A masked texture stays opaque and relies on the alpha test, unless a colour modifier
			// asks for alpha blending. Info is a copy, so the caller's settings don't change.
			Info.FrameBufferBlending = (Info.ModifyColor && Info.AlphaBlend) ? 2 : 0;
			Info.AlphaTest = 1;
			Info.AlphaRef = 127;
			Info.ZWrite = Info.ZTest = 1;
		}
		else if (Texture->bAlphaTexture)
		{
			Info.ModifyFramebufferBlending = 1;
			Info.FrameBufferBlending = 2;
			Info.AlphaTest = 1;
			Info.AlphaRef = 0;
			Info.ZWrite = Info.ZTest = 1;
		}
		// A colour modifier brings its own two-sided setting, which the texture's flag must not
		// overwrite.
		if (!Info.ModifyColor)
			Info.TwoSided = Texture->bTwoSided ? 1 : 0;
		Detail = Texture->Detail;
		DetailScale = Texture->DetailScale;
	}
	if (!HandleCombinedMaterial(Material, Pass, Stages, Info, 0, ErrorString, ErrorMaterial))
		return 0;
	auto Current = [&]() { return S.MaterialStates[Pass]; };
	// Fallback for when the units are used up: opens a pass that multiplies the light onto what is
	// drawn, doubled, so 127 is neutral for the fog too. Returns 0 if no further pass is
	// available.
	auto LightingPass = [&](FOpenGLTexture* Lightmap, UBOOL VertexLit) -> UBOOL
	{
		FOpenGLMaterialState* New = NewPass(Pass, Stages);
		if (!New)
			return 0;
		New->ZWrite = 0;
		HandleLighting_MP(New->Stages[Stages++], Lightmap, VertexLit);
		Blend(New, GL_DST_COLOR, GL_SRC_COLOR);
		OverrideFog(New, 127);
		New->TwoSided = Info.TwoSided;
		return 1;
	};
	if (S.UseStaticLighting || S.UseDynamicLighting)
	{
		// Folding the light into stage 0 saves a unit where the decoded material permits it.
		// Otherwise an extra stage multiplies the finished result, and failing that a lighting
		// pass does.
		if (Current()->ModulateVertexLighting && Stages > 0)
			ModulateWith(Current()->Stages[0], V, LightScale);
		else if (Stages < Units)
		{
			FOpenGLMaterialStateStage& St = Current()->Stages[Stages++];
			Color(St, GL_MODULATE, V, P);
			St.ColorScale = LightScale;
			Alpha(St, GL_REPLACE, P);
		}
		else if (!LightingPass(nullptr, 1))
			return appOpenGLMaterialError(ErrorString, ErrorMaterial, TEXT("Too many passes"), Material);
	}
	if (S.Lightmap)
	{
		// If vertex lighting has just opened a new pass, Current() and Stages refer to it, so the
		// lightmap joins that pass.
		if (Stages < Units)
			LightmapStage(Current()->Stages[Stages++]);
		else if (!LightingPass(S.Lightmap, S.UseStaticLighting))
			return appOpenGLMaterialError(ErrorString, ErrorMaterial, TEXT("Too many passes"), Material);
	}
	if (Info.ModifyFramebufferBlending)
		ApplyFinalBlend(&Info);
	if (Info.ModifyColor)
	{
		// Here the colour modifier acts on the pass reached last, with Stages as its count, while
		// SetShaderMaterial applies it to the first pass.
		FOpenGLMaterialState* State = Current();
		if (Info.AlphaBlend && State->SrcBlend == GL_ONE && State->DstBlend == GL_ZERO)
			Blend(State, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
		if (!ConstantColorStage(State, Stages, Units, LightScale))
			return appOpenGLMaterialError(ErrorString, ErrorMaterial, TEXT("No stages left for constant color modifier."),
			                              Material);
		State->ConstantColor = Info.Color;
		State->TwoSided |= Info.TwoSided;
	}
	if (RenDev->DetailTextures && Detail)
	{
		// The detail scale goes into a copy, so Info keeps the settings used for the material
		// itself.
		FOpenGLModifierInfo DInfo = Info;
		DInfo.SetDetailTextureScale(DetailScale);
		if (UBitmapMaterial* Bitmap = CheckMaterial<UBitmapMaterial>(Detail, MATKIND_BitmapMaterial, &DInfo, 0))
			HandleDetail(Bitmap, Pass, Stages, DInfo, 0);
	}
	Current()->StagesUsed = Stages;
	S.NumMaterialStates = Pass + 1;
	return 1;
	unguard;
}

void FOpenGLRenderInterface::SetLightingOnlyMaterial()
{
	FOpenGLSavedState& S = *CurrentState;
	FOpenGLMaterialState* Pass = S.MaterialStates[0];
	FOpenGLMaterialStateStage& St = Pass->Stages[0];
	// Adding the vertex colour to itself doubles it, so 0.4 becomes 0.8, without needing a colour
	// scale.
	if (S.LightingModulate2X)
		Color(St, GL_ADD, V, V);
	else
		Color(St, GL_REPLACE, V);
	Alpha(St, GL_REPLACE, V);
	Pass->StagesUsed = 1;
	if (S.Lightmap)
	{
		// The lightmap works on the vertex light from stage 0, so it has to be the second stage.
		LightmapStage(Pass->Stages[1]);
		Pass->StagesUsed = 2;
	}
	S.NumMaterialStates = 1;
}

/*-----------------------------------------------------------------------------
    Particles, terrain, projectors.
-----------------------------------------------------------------------------*/

UBOOL FOpenGLRenderInterface::SetParticleMaterial(UParticleMaterial* Material, FOpenGLModifierInfo /*Info*/,
                                                  FString* /*ErrorString*/, UMaterial** /*ErrorMaterial*/)
{
	guard(FOpenGLRenderInterface::SetParticleMaterial);
	FOpenGLSavedState& S = *CurrentState;
	FOpenGLMaterialState* Pass = S.MaterialStates[0];
	const INT Units = RenDev->NumTextureUnits;
	INT Projectors = Material->bAcceptsProjectors ? Material->NumProjectors : 0;
	// This changes the material itself and not a local copy, so the flag remains cleared after the
	// call. Blending sub-images takes three stages, which two units can't hold.
	if (Units == 2)
		Material->bBlendSubImages = 0;
	static const struct
	{
		// Rows are indexed by the material's BlendMode. Fog is the grey level that is neutral for
		// the row's blend, or -1 to leave the fog colour alone.
		INT Src, Dst, Fog;
	} Modes[7] = {{GL_ONE, GL_ZERO, -1},
	              {GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, -1},
	              {GL_DST_COLOR, GL_SRC_COLOR, 127},
	              {GL_ONE, GL_ONE, 0},
	              {GL_ONE, GL_ONE_MINUS_SRC_ALPHA, 0},
	              {GL_ZERO, GL_ONE_MINUS_SRC_COLOR, 0},
	              {GL_ONE, GL_ONE_MINUS_SRC_COLOR, 0}};
	// A blend mode outside the table leaves the pass's blend and fog untouched.
	if (Material->BlendMode >= 0 && Material->BlendMode < 7)
	{
		const auto& Mode = Modes[Material->BlendMode];
		Blend(Pass, Mode.Src, Mode.Dst);
		if (Mode.Fog >= 0)
			OverrideFog(Pass, BYTE(Mode.Fog));
	}
	// Anything but a bitmap material draws untextured.
	UBitmapMaterial* Bitmap = Cast<UBitmapMaterial>(Material->Texture);
	// An animated bitmap supplies the frame for the current time, while the clamp modes below are
	// read from the material's own bitmap.
	UBitmapMaterial* Frame = Bitmap ? Bitmap->Get(ViewportTime(), LockedViewport) : nullptr;
	FOpenGLTexture* Texture = Frame ? CacheTexture(Frame->GetRenderInterface()) : nullptr;
	auto Clamps = [](FOpenGLMaterialStateStage& St, UBitmapMaterial* B)
	{
		if (!B)
			return;
		St.TextureAddressU = B->UClampMode ? GL_CLAMP_TO_EDGE : GL_REPEAT;
		St.TextureAddressV = B->VClampMode ? GL_CLAMP_TO_EDGE : GL_REPEAT;
	};
	INT Stages = 0;
	Pass->Stages[0].Texture = Texture;
	Clamps(Pass->Stages[0], Bitmap);
	if (Material->bBlendSubImages && Units >= 3)
	{
		Color(Pass->Stages[0], GL_REPLACE, T);
		Alpha(Pass->Stages[0], GL_REPLACE, T);
		FOpenGLMaterialStateStage& S1 = Pass->Stages[1];
		S1.Texture = Texture;
		S1.TexCoordIndex = 1;
		Clamps(S1, Bitmap);
		// The two sub-images come from one texture through two coordinate sets. The vertex alpha
		// weighs them: 0.25 takes a quarter of the second set and three quarters of the first.
		Color(S1, GL_INTERPOLATE_ARB, T, P, V);
		Alpha(S1, GL_INTERPOLATE_ARB, T, P, V);
		S1.ColorOperand2 = S1.AlphaOperand2 = GL_SRC_ALPHA;
		FOpenGLMaterialStateStage& S2 = Pass->Stages[2];
		// The vertex colour tints the mix in a third stage. Its alpha is already spent as the
		// blend weight, so the mixed alpha passes through unchanged.
		Color(S2, GL_MODULATE, P, V);
		Alpha(S2, GL_REPLACE, P);
		Stages = 3;
	}
	else
	{
		const INT F = Material->bUseConstantColor ? K : V;
		FOpenGLMaterialStateStage& S0 = Pass->Stages[0];
		// This mode multiplies and doubles, so scaling towards black would darken the scene. The
		// texture is faded towards F instead, by the vertex alpha.
		if (Material->BlendMode == 2)
		{
			Color(S0, GL_INTERPOLATE_ARB, T, F, V);
			Alpha(S0, GL_INTERPOLATE_ARB, T, F, V);
			S0.ColorOperand2 = S0.AlphaOperand2 = GL_SRC_ALPHA;
		}
		else
		{
			Color(S0, GL_MODULATE, T, F);
			Alpha(S0, GL_MODULATE, T, F);
		}
		Stages = 1;
	}
	// The count comes from the material, so it is capped before it indexes the Projectors array.
	if (Projectors > PARTICLE_MAX_PROJECTORS)
		Projectors = PARTICLE_MAX_PROJECTORS;
	// Projectors use the units left over and the rest are dropped without an error. With 4 units
	// and blended sub-images, 3 stages are taken and one projector fits.
	for (INT i = 0; i < Projectors && Stages < Units; i++)
	{
		FOpenGLMaterialStateStage& St = Pass->Stages[Stages++];
		const FParticleProjectorInfo& Info = Material->Projectors[i];
		UBitmapMaterial* P0 = Info.Texture;
		UBitmapMaterial* PF = P0 ? P0->Get(ViewportTime(), LockedViewport) : nullptr;
		St.Texture = PF ? CacheTexture(PF->GetRenderInterface()) : nullptr;
		Clamps(St, P0);
		// Op 2 lays the projection over by its own alpha. The others multiply, and op 3 also
		// doubles, so a texel of 0.5 leaves the particle unchanged.
		if (Info.BlendingOp == 2)
		{
			Color(St, GL_INTERPOLATE_ARB, T, P, T);
			St.ColorOperand2 = GL_SRC_ALPHA;
		}
		else
		{
			Color(St, GL_MODULATE, T, P);
			if (Info.BlendingOp == 3)
				St.ColorScale = 2.0f;
		}
		// The particle's alpha is carried past each projector, so a projection changes its colour
		// but not its shape or its blend weight.
		Alpha(St, GL_REPLACE, P);
		St.TexGenMode = TCS_WorldCoords;
		St.TexCoordCount = 1;
		St.TexMatrix = Info.Matrix;
		St.TexMatrixSet = 1;
		St.TexCoordProjected = Info.bProjected ? 1 : 0;
	}
	Pass->ZWrite = Material->bZWrite ? 1 : 0;
	Pass->ZTest = Material->bZTest ? 1 : 0;
	Pass->TwoSided = Material->bTwoSided ? 1 : 0;
	Pass->AlphaTest = Material->bAlphaTest ? 1 : 0;
	Pass->AlphaRef = static_cast<BYTE>(Material->AlphaRef);
	Pass->FillMode = Material->bWireframe ? 0 : 2;
	Pass->StagesUsed = Stages;
	S.NumMaterialStates = 1;
	return 1;
	unguard;
}

namespace
{
// The transient modifiers a terrain pass wraps a shader layer in.
UTexMatrix* GLayerTexCoordModifier = nullptr;
UTexMatrix* GAlphaTexCoordModifier = nullptr;
UOpacityModifier* GTerrainOpacityModifier = nullptr;
} // namespace

UBOOL FOpenGLRenderInterface::SetTerrainMaterial(UTerrainMaterial* Material, FOpenGLModifierInfo /*Info*/,
                                                 FString* ErrorString, UMaterial** ErrorMaterial)
{
	guard(FOpenGLRenderInterface::SetTerrainMaterial);
	FOpenGLSavedState& S = *CurrentState;
	FOpenGLMaterialState* Pass = S.MaterialStates[0];
	// This must come before Layers(0) is taken, since an empty array has no first layer.
	if (Material->Layers.Num() == 0)
		return appOpenGLMaterialError(ErrorString, ErrorMaterial, TEXT("Terrain layers must be Shaders or a BitmapMaterials."),
		                              Material);
	FTerrainMaterialLayer& Layer0 = Material->Layers(0);
	if (Material->RenderMethod == RM_AlphaMap)
	{
		// The layer's texture is exchanged for its fallback once; clearing the flag keeps later
		// calls from repeating it.
		if (Material->UseFallback && Layer0.Texture)
		{
			Layer0.Texture->UseFallback = 1;
			Layer0.Texture = Layer0.Texture->CheckFallback();
			Material->UseFallback = 0;
		}
		FOpenGLModifierInfo LayerInfo;
		LayerInfo.ModifyTextureTransforms = 1;
		LayerInfo.TexMatrix = Layer0.TextureMatrix;
		LayerInfo.TexCoordSource = TCS_WorldCoords;
		LayerInfo.TexCoordCount = 1;
		UBitmapMaterial* Bitmap =
		    Layer0.Texture ? CheckMaterial<UBitmapMaterial>(Layer0.Texture, MATKIND_BitmapMaterial, &LayerInfo, 0) : nullptr;
		// A simple bitmap layer is set up directly in two stages, colour and weight. Anything else
		// is wrapped in modifiers and handed to SetShaderMaterial.
		if (Bitmap)
		{
			// The first layer is laid down opaque to cover the scene behind the terrain. Later
			// layers are mixed over it by the alpha that stage 1 produces.
			if (Material->FirstPass)
			{
				Blend(Pass, GL_ONE, GL_ZERO);
				Pass->AlphaTest = 0;
			}
			else
			{
				Blend(Pass, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
				Pass->AlphaTest = 1;
			}
			Pass->ZWrite = Pass->ZTest = 1;
			Pass->TwoSided = 0;
			Pass->AlphaRef = 0;
			FOpenGLMaterialStateStage& S0 = Pass->Stages[0];
			SetShaderBitmap(S0, Bitmap);
			if (S.UseStaticLighting || S.UseDynamicLighting)
			{
				Color(S0, GL_MODULATE, T, V);
				S0.ColorScale = 2.0f;
			}
			else
				Color(S0, GL_REPLACE, T);
			Alpha(S0, GL_REPLACE, T);
			ApplyTexModifier(S0, &LayerInfo);
			FOpenGLMaterialStateStage& S1 = Pass->Stages[1];
			SetShaderBitmap(S1, Layer0.AlphaWeight);
			Color(S1, GL_REPLACE, P);
			// A transparent layer combines its own alpha with the weight: 0.5 and 0.5 give 0.25.
			// For an opaque one the weight alone decides.
			if (Bitmap->IsTransparent())
				Alpha(S1, GL_MODULATE, T, P);
			else
				Alpha(S1, GL_REPLACE, T);
			FOpenGLModifierInfo AlphaInfo;
			AlphaInfo.ModifyTextureTransforms = 1;
			// The weight map uses the first coordinate set of the vertices, unlike the layer
			// texture, whose coordinates come from the world position.
			AlphaInfo.TexCoordSource = 0;
			ApplyTexModifier(S1, &AlphaInfo);
			Pass->StagesUsed = 2;
		}
		else
		{
			UTexMatrix* LayerMod = appSharedTempObject(GLayerTexCoordModifier, TEXT("LayerTexCoordModifier"));
			UTexMatrix* AlphaMod = appSharedTempObject(GAlphaTexCoordModifier, TEXT("AlphaTexCoordModifier"));
			UOpacityModifier* OpacityMod = GTerrainOpacityModifier;
			if (!OpacityMod)
			{
				OpacityMod = appSharedTempObject(GTerrainOpacityModifier, TEXT("OpacityModifier"));
				// The modifier is kept in a global, so the flag needs setting just once, on
				// creation. It keeps the layer's world-space transform away from the weight map,
				// which has its own in AlphaMod.
				OpacityMod->OverrideTexModifier = 1;
			}
			// These objects are shared by all terrain draws, so the fields that depend on the
			// layer are filled in again on each call, before CheckMaterial walks the chain.
			LayerMod->Material = Layer0.Texture;
			LayerMod->Matrix = Layer0.TextureMatrix;
			LayerMod->TexCoordSource = TCS_WorldCoords;
			AlphaMod->Material = Layer0.AlphaWeight;
			AlphaMod->Matrix = FMatrix::Identity;
			AlphaMod->TexCoordSource = 0;
			OpacityMod->Material = LayerMod;
			OpacityMod->Opacity = AlphaMod;
			FOpenGLModifierInfo ShaderInfo;
			// The first pass leaves the weight out, so the layer covers the ground fully. Later
			// passes start at the opacity modifier, which leads on to LayerMod and the shader.
			UMaterial* Top = Material->FirstPass ? static_cast<UMaterial*>(LayerMod) : OpacityMod;
			UShader* Shader = CheckMaterial<UShader>(Top, MATKIND_Shader, &ShaderInfo, 0);
			if (!Shader)
				return appOpenGLMaterialError(ErrorString, ErrorMaterial,
				                              TEXT("Terrain layers must be Shaders or a BitmapMaterials."), Layer0.Texture);
			if (!SetShaderMaterial(Shader, ShaderInfo, ErrorString, ErrorMaterial))
				return 0;
		}
	}
	else if (Material->RenderMethod == RM_CombinedWeightMap)
	{
		// The first pass writes colour and depth. The following ones add their weighted layers to
		// it, with black fog so that the fog colour is counted once.
		if (Material->FirstPass)
		{
			Blend(Pass, GL_ONE, GL_ZERO);
			Pass->ZWrite = 1;
		}
		else
		{
			Blend(Pass, GL_ONE, GL_ONE);
			Pass->ZWrite = 0;
			OverrideFog(Pass, 0);
		}
		Pass->AlphaTest = 0;
		Pass->ZTest = 1;
		Pass->TwoSided = 0;
		Pass->AlphaRef = 0;
		SetShaderBitmap(Pass->Stages[0], Layer0.AlphaWeight);
		Pass->Stages[0].TexCoordIndex = 0;
		for (INT i = 0; i < 4 && i < Material->Layers.Num(); i++)
		{
			FOpenGLModifierInfo LayerInfo;
			LayerInfo.ModifyTextureTransforms = 1;
			LayerInfo.TexMatrix = Material->Layers(i).TextureMatrix;
			LayerInfo.TexCoordSource = TCS_WorldCoords;
			UBitmapMaterial* Bitmap = Material->Layers(i).Texture
			                              ? CheckMaterial<UBitmapMaterial>(Material->Layers(i).Texture,
			                                                               MATKIND_BitmapMaterial, &LayerInfo, 0)
			                              : nullptr;
			// Layer i uses stage i + 1, after the weights in stage 0. A layer without a bitmap
			// still keeps its stage, so the others don't shift: 3 layers use 4 stages.
			SetShaderBitmap(Pass->Stages[i + 1], Bitmap);
			ApplyTexModifier(Pass->Stages[i + 1], &LayerInfo);
		}
		// The weights and every layer stage are drawn.
		Pass->StagesUsed = 1 + std::min(4, Material->Layers.Num());
	}
	else
		// A render method from content this device does not know.
		return appOpenGLMaterialError(ErrorString, ErrorMaterial, TEXT("Unknown terrain render method"), Material);
	// Only the first pass of a shader layer is kept.
	while (S.NumMaterialStates > 1)
	{
		// A reference to the array slot, so that the null written after the release clears the
		// slot itself and leaves no stale pointer behind.
		FOpenGLMaterialState*& Extra = S.MaterialStates[S.NumMaterialStates - 1];
		ReleaseMaterialState(Extra);
		Extra = nullptr;
		S.NumMaterialStates--;
	}
	// The bitmap and weight-map branches fill state 0 without touching the count, so it is set
	// here for them.
	S.NumMaterialStates = 1;
	return 1;
	unguard;
}

