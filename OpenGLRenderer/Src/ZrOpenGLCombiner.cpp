// The stage builders of the material decoders: bitmaps, vertex and constant
// colours and combiner trees into texture stages; detail, single-pass
// specular and multi-pass lighting stages.
#include "ZrOpenGLStages.h"

using namespace ZrGLStage;

namespace
{
typedef UOpenGLRenderDevice GL;

// Either extension name will do for GL_MODULATE_ADD_ATI, which the masked add and the masked
// specular below depend on.
UBOOL HasCombine3()
{
	return GL::SUPPORTS_GL_ATI_texture_env_combine3 || GL::SUPPORTS_GL_ATIX_texture_env_combine3;
}
} // namespace

// Puts a bitmap into a stage. The caller must still set the colour and alpha operations: this
// touches the texture and the address modes and nothing else. With no bitmap the address modes
// stay as they were.
void FOpenGLRenderInterface::SetShaderBitmap(FOpenGLMaterialStateStage& Stage, UBitmapMaterial* Bitmap)
{
	guardSlow(FOpenGLRenderInterface::SetShaderBitmap);
	if (!Bitmap)
	{
		Stage.Texture = nullptr;
		return;
	}
	// Get may hand back another bitmap than the one asked for, or none, which leaves the stage
	// without a texture. The clamp modes below are read from Bitmap itself, not from Frame.
	UBitmapMaterial* Frame = Bitmap->Get(ViewportTime(), LockedViewport);
	Stage.Texture = Frame ? CacheTexture(Frame->GetRenderInterface()) : nullptr;
	// A clamp mode other than 0 or 1 leaves the stage's address mode unchanged.
	if (Bitmap->UClampMode == 0)
		Stage.TextureAddressU = GL_REPEAT;
	else if (Bitmap->UClampMode == 1)
		Stage.TextureAddressU = GL_CLAMP_TO_EDGE;
	if (Bitmap->VClampMode == 0)
		Stage.TextureAddressV = GL_REPEAT;
	else if (Bitmap->VClampMode == 1)
		Stage.TextureAddressV = GL_CLAMP_TO_EDGE;
	unguardSlow;
}

UBOOL FOpenGLRenderInterface::HandleCombinedMaterial(UMaterial* Material, INT& Pass, INT& Stages,
                                                     FOpenGLModifierInfo Info, UBOOL InvertAlpha,
                                                     FString* ErrorString, UMaterial** ErrorMaterial)
{
	// Decodes a material tree depth first. Stages is the number of units used so far and grows as
	// stages are filled in. The result is 1 on success and 0 after an error has been reported;
	// stages written before an error are not undone. A null material, or one of a kind not handled
	// here, succeeds without using a stage. Info is a copy, so changes to it do not reach the
	// caller.
	guard(FOpenGLRenderInterface::HandleCombinedMaterial);
	if (!Material)
		return 1;
	FOpenGLMaterialState* State = CurrentState->MaterialStates[Pass];
	const INT Units = RenDev->NumTextureUnits;
	auto Fail = [&](const FString& Text, UMaterial* At) -> UBOOL
	{ return appOpenGLMaterialError(ErrorString, ErrorMaterial, Text, At); };
	// Combiners nest through their first operand; a combiner that reaches
	// itself (package data) fails instead of recursing without end.
	struct FDepth
	{
		// The counter is held by reference and lowered in the destructor, so each of the many
		// returns below, and an exception too, leaves it balanced for the next material.
		INT& Depth;
		explicit FDepth(INT& In) : Depth(In) { Depth++; }
		~FDepth() { Depth--; }
	} Depth(CombineDepth);
	if (CombineDepth > MATERIAL_MAX_DEPTH)
		return Fail(FString::Printf(TEXT("Circular material reference in %s"), Material->GetName()), Material);

	if (UVertexColor* Vertex = CheckMaterial<UVertexColor>(Material, MATKIND_VertexColor, &Info, 0))
	{
		if (Stages >= Units)
			return Fail(TEXT("No stages left for vertex color"), Vertex);
		// When the last stage merely replaces the colour, its free second operand can take the
		// vertex colour, which saves a unit. That stage's alpha is left alone.
		if (Stages > 0 && State->Stages[Stages - 1].ColorOp == GL_REPLACE)
		{
			FOpenGLMaterialStateStage& Prev = State->Stages[Stages - 1];
			Prev.ColorOp = GL_MODULATE;
			Prev.ColorSource1 = V;
		}
		else
		{
			FOpenGLMaterialStateStage& S = State->Stages[Stages++];
			Color(S, GL_REPLACE, V);
			Alpha(S, GL_REPLACE, P);
		}
		return 1;
	}
	if (UConstantMaterial* Constant = CheckMaterial<UConstantMaterial>(Material, MATKIND_ConstantMaterial, &Info, 0))
	{
		const FColor C = Constant->GetColor(MaterialTime());
		// A pass has one constant colour, and all zeros stands for not set yet. Two constants of
		// the same colour can therefore share it, while a second, different colour is an error.
		if (State->ConstantColor != FColor(0, 0, 0, 0) && State->ConstantColor != C)
			return Fail(TEXT("Only one ConstantMaterial may be used per material."), Constant);
		if (Stages >= Units)
			return Fail(TEXT("No stages left for constant color"), Constant);
		State->ConstantColor = C;
		// As with vertex colour, a stage that still has a plain replace is reused. Its own
		// ColorScale is handed on so that an earlier doubling is not lost.
		if (Stages > 0 && (State->Stages[Stages - 1].ColorOp == GL_REPLACE ||
		                   State->Stages[Stages - 1].AlphaOp == GL_REPLACE))
			ModulateWith(State->Stages[Stages - 1], K, State->Stages[Stages - 1].ColorScale);
		else
		{
			FOpenGLMaterialStateStage& S = State->Stages[Stages++];
			Color(S, GL_REPLACE, K);
			Alpha(S, GL_REPLACE, K);
		}
		return 1;
	}
	if (UBitmapMaterial* Bitmap = CheckMaterial<UBitmapMaterial>(Material, MATKIND_BitmapMaterial, &Info, 0))
	{
		if (Stages >= Units)
			return Fail(TEXT("No stages left for BitmapMaterial"), Bitmap);
		FOpenGLMaterialStateStage& S = State->Stages[Stages++];
		SetShaderBitmap(S, Bitmap);
		Color(S, GL_REPLACE, T);
		Alpha(S, GL_REPLACE, T);
		// InvertAlpha is set when the calling combiner uses this bitmap as its inverted mask.
		// Inverting in the operand costs no extra stage.
		S.AlphaOperand0 = Inverted(InvertAlpha);
		ApplyTexModifier(S, &Info);
		return 1;
	}
	UCombiner* Combiner = CheckMaterial<UCombiner>(Material, MATKIND_Combiner, &Info, 0);
	if (!Combiner)
		return 1;

	// 1. Which operands are bitmaps.
	auto BitmapOf = [&](UMaterial* M, FOpenGLModifierInfo* With) -> UBitmapMaterial*
	{ return M ? CheckMaterial<UBitmapMaterial>(M, MATKIND_BitmapMaterial, With, 0) : nullptr; };
	// These calls just test the kind of each operand. Passing no modifier info keeps the test from
	// changing Info; the real lookups further down pass a copy.
	const UBOOL B1 = BitmapOf(Combiner->Material1, nullptr) != nullptr;
	const UBOOL B2 = BitmapOf(Combiner->Material2, nullptr) != nullptr;
	if (!Combiner->Material1)
		return Fail(TEXT("Combiner must specify Material1"), Combiner);
	if (!B1 && !B2)
		return Fail(TEXT("Either Material1 or Material2 must be a simple bitmap material."), Combiner);

	// 2. The first operand is decoded into the stages so far; the second is
	// the bitmap of the combining stage.
	const UBOOL Swapped = !B2 || (Combiner->InvertMask && B1 && B2 && Combiner->Mask == Combiner->Material2);
	UMaterial* First = Swapped ? Combiner->Material2 : Combiner->Material1;
	UMaterial* Second = Swapped ? Combiner->Material1 : Combiner->Material2;
	UMaterial* Mask = Combiner->Mask;

	// 3.
	if (!HandleCombinedMaterial(First, Pass, Stages, Info, Mask && Mask == First && Combiner->InvertMask,
	                            ErrorString, ErrorMaterial))
		return 0;
	// Pass went into the nested call by reference, so the state is looked up again instead of
	// relying on the old pointer.
	State = CurrentState->MaterialStates[Pass];

	// 4. The mask.
	FOpenGLMaterialStateStage Comb;
	// This default stands when there is no mask or when the mask is the first operand, which is
	// already decoded.
	INT MaskFactor = P;
	if (Mask && Mask != First)
	{
		if (Mask == Second && !Combiner->InvertMask)
		{
			// The mask is the bitmap that the combining stage loads anyway, so no further unit is
			// needed.
			Alpha(Comb, GL_REPLACE, T);
			Comb.AlphaOperand0 = Inverted(InvertAlpha);
			MaskFactor = T;
		}
		else if (Mask == Second)
		{
			// An inverted mask equal to Second gets here only if the first operand is not a
			// bitmap; otherwise the swap above would have made it First. The same bitmap then
			// takes two units: one for its inverted alpha and one for its colour.
			if (Stages >= Units)
				return Fail(Swapped ? TEXT("No stages left for inverted Mask which is the same as Material1")
				                    : TEXT("No stages left for inverted Mask which is the same as Material2"),
				            Combiner);
			FOpenGLModifierInfo MaskInfo = Info;
			UBitmapMaterial* MaskBitmap = BitmapOf(Mask, &MaskInfo);
			FOpenGLMaterialStateStage& S = State->Stages[Stages++];
			SetShaderBitmap(S, MaskBitmap);
			Color(S, GL_REPLACE, P);
			Alpha(S, GL_REPLACE, T);
			S.AlphaOperand0 = GL_ONE_MINUS_SRC_ALPHA;
			ApplyTexModifier(S, &MaskInfo);
			Alpha(Comb, GL_REPLACE, P);
			Comb.AlphaOperand0 = Inverted(InvertAlpha);
		}
		else if (UBitmapMaterial* MaskBitmap = BitmapOf(Mask, nullptr))
		{
			if (Stages >= Units)
				return Fail(TEXT("No stages left for Mask bitmap"), Combiner);
			// The lookup is repeated with a copy of Info, so the mask's modifiers apply to the
			// mask's stage and do not leak into the second operand.
			FOpenGLModifierInfo MaskInfo = Info;
			MaskBitmap = BitmapOf(Mask, &MaskInfo);
			FOpenGLMaterialStateStage& S = State->Stages[Stages++];
			SetShaderBitmap(S, MaskBitmap);
			Color(S, GL_REPLACE, P);
			Alpha(S, GL_REPLACE, T);
			// The two inversions stay apart: the combiner's InvertMask acts on the mask's stage,
			// and the caller's InvertAlpha acts on the combining stage.
			S.AlphaOperand0 = Inverted(Combiner->InvertMask);
			ApplyTexModifier(S, &MaskInfo);
			Alpha(Comb, GL_REPLACE, P);
			Comb.AlphaOperand0 = Inverted(InvertAlpha);
		}
		else if (CheckMaterial<UVertexColor>(Mask, MATKIND_VertexColor, nullptr, 0))
		{
			Alpha(Comb, GL_REPLACE, V);
			MaskFactor = V;
		}
		else if (UConstantMaterial* Constant =
		             CheckMaterial<UConstantMaterial>(Mask, MATKIND_ConstantMaterial, nullptr, 0))
		{
			// A constant mask uses the same single colour slot as a constant operand, so the same
			// conflict rule applies.
			const FColor C = Constant->GetColor(MaterialTime());
			if (State->ConstantColor != FColor(0, 0, 0, 0) && State->ConstantColor != C)
				return Fail(TEXT("Only one ConstantMaterial may be used per material."), Constant);
			State->ConstantColor = C;
			Alpha(Comb, GL_REPLACE, K);
			MaskFactor = K;
		}
		else
			return Fail(TEXT("Combiner Mask must be a bitmap material, a vertex color, a constant color, Material1 or "
			                 "Material2."),
			            Combiner);
	}

	// 5. The combining stage.
	if (Stages >= Units)
		return Fail(Swapped ? TEXT("No stages left for Bitmap Material1") : TEXT("No stages left for Bitmap Material2"),
		            Combiner);
	// The unit check above has to wait until the first operand and the mask have taken theirs.
	// Example with two units: a bitmap makes Stages 1, a separate mask bitmap makes it 2, and the
	// second operand then fails with no stage left.
	const INT CombIndex = Stages;
	FOpenGLMaterialStateStage& S = State->Stages[CombIndex];
	// This assignment overwrites the whole stage, so it must come before the bitmap and the
	// modifier are set.
	S = Comb;
	FOpenGLModifierInfo SecondInfo = Info;
	SetShaderBitmap(S, BitmapOf(Second, &SecondInfo));
	ApplyTexModifier(S, &SecondInfo);
	// M1 and M2 give the source for Material1 and Material2 whichever way round they were decoded.
	// Operations that depend on operand order must use them; multiply and add can name T and P
	// directly.
	const INT M1 = Swapped ? T : P;
	const INT M2 = Swapped ? P : T;

	// 6. Colour.
	switch (Combiner->CombineOperation)
	{
	case CO_Use_Color_From_Material1:
		Color(S, GL_REPLACE, M1);
		break;
	case CO_Use_Color_From_Material2:
		Color(S, GL_REPLACE, M2);
		break;
	case CO_Multiply:
		Color(S, GL_MODULATE, T, P);
		// Modulate4X wins if both flags are set.
		S.ColorScale = Combiner->Modulate4X ? 4.0f : Combiner->Modulate2X ? 2.0f : 1.0f;
		break;
	case CO_Add:
		Color(S, GL_ADD, T, P);
		break;
	case CO_Subtract:
		// GL subtracts the second argument from the first, so this gives Material2 minus
		// Material1.
		Color(S, GL_SUBTRACT_ARB, M2, M1);
		break;
	case CO_AlphaBlend_With_Mask:
		// GL computes Arg0 * Arg2 + Arg1 * (1 - Arg2). A mask alpha of 0.25 gives a quarter of
		// Material2 and three quarters of Material1.
		Color(S, GL_INTERPOLATE_ARB, M2, M1, MaskFactor);
		S.ColorOperand2 = GL_SRC_ALPHA;
		break;
	case CO_Add_With_Mask_Modulation:
		State->ModulateVertexLighting = 0;
		if (HasCombine3())
		{
			// This operation is Arg0 * Arg2 + Arg1: Material1 times the alpha of Material2, plus
			// Material2. With 0.5, an alpha of 0.5 and 0.25 the result is 0.5.
			Color(S, GL_MODULATE_ADD_ATI, M1, M2, M2);
			S.ColorOperand2 = GL_SRC_ALPHA;
		}
		else if (GL::SUPPORTS_GL_NV_texture_env_combine4)
		{
			// In combine4 mode GL_ADD is Arg0 * Arg1 + Arg2 * Arg3, so the alpha factor sits in
			// operand 1 here and not in operand 2.
			S.UseCombine4 = 1;
			Color(S, GL_ADD, M1, M2, M2);
			S.ColorOperand1 = GL_SRC_ALPHA;
		}
		else
			Color(S, GL_REPLACE, P);
		break;
	default:
		break;
	}

	// 7. Alpha.
	const BYTE AlphaOp = Combiner->AlphaOperation;
	// With any other alpha operation the stage keeps the alpha that the mask step drafted.
	if (AlphaOp >= AO_Multiply && AlphaOp <= AO_Use_Alpha_From_Material2)
	{
		// An explicit alpha operation overwrites the drafted alpha, so a separate mask would have
		// no effect on it and is refused.
		if (Mask && Mask != Combiner->Material1 && Mask != Combiner->Material2)
		{
			// Indexed by AlphaOp - 1, so the order must follow the enumeration from AO_Multiply
			// on.
			static const TCHAR* const Names[] = {TEXT("AO_Multiply"), TEXT("AO_Add"),
			                                     TEXT("AO_Use_Alpha_From_Material1"),
			                                     TEXT("AO_Use_Alpha_From_Material2")};
			return Fail(FString::Printf(TEXT("Combiner Mask must be Material1, or Material2 or None when using Alpha "
			                                 "Operation %s."),
			                            Names[AlphaOp - 1]),
			            Combiner);
		}
		if (AlphaOp == AO_Multiply)
			Alpha(S, GL_MODULATE, T, P);
		else if (AlphaOp == AO_Add)
			Alpha(S, GL_ADD, T, P);
		else
			Alpha(S, GL_REPLACE, AlphaOp == AO_Use_Alpha_From_Material1 ? M1 : M2);
		// Undoes an inverted operand that the mask step may have drafted; a requested inversion is
		// done by the extra stage at the end.
		S.AlphaOperand0 = GL_SRC_ALPHA;
	}

	// 8. The four-operand form of the alpha.
	if (S.UseCombine4)
	{
		// Combine4 applies to the alpha as well, where GL_ADD now multiplies operands 0 and 1. The
		// two terms of a sum must therefore move into different products, or they would be
		// multiplied together.
		if (S.AlphaOp == GL_ADD)
		{
			S.AlphaSource2 = S.AlphaSource1;
			S.AlphaSource1 = Z;
			S.AlphaOperand1 = GL_SRC_ALPHA;
		}
		else if (S.AlphaOp == GL_MODULATE)
		{
			// The product already sits in operands 0 and 1, so just the operation and the third
			// source change.
			S.AlphaOp = GL_ADD;
			S.AlphaSource2 = Z;
			S.AlphaOperand2 = GL_SRC_ALPHA;
		}
		else
		{
			S.AlphaOp = GL_ADD;
			S.AlphaSource2 = S.AlphaSource0;
			S.AlphaSource0 = Z;
			S.AlphaOperand0 = GL_SRC_ALPHA;
		}
	}
	// 9.
	Stages++;
	// The operand of the combining stage cannot invert the result of a product or a sum, so the
	// inversion is done on the finished alpha in a stage of its own. If no unit is left, it is
	// left out without an error.
	if (AlphaOp >= AO_Multiply && AlphaOp <= AO_Use_Alpha_From_Material2 && InvertAlpha && Stages < Units)
	{
		FOpenGLMaterialStateStage& Invert = State->Stages[Stages++];
		Color(Invert, GL_REPLACE, P);
		Alpha(Invert, GL_REPLACE, P);
		Invert.AlphaOperand0 = GL_ONE_MINUS_SRC_ALPHA;
	}
	return 1;
	unguard;
}

void FOpenGLRenderInterface::HandleDetail(UBitmapMaterial* Detail, INT& Pass, INT& Stages, FOpenGLModifierInfo Info,
                                          UBOOL NoNewPass)
{
	guard(FOpenGLRenderInterface::HandleDetail);
	FOpenGLMaterialState* State = CurrentState->MaterialStates[Pass];
	// The detail is multiplied with the colour so far and doubled, so a texel of 0.5 changes
	// nothing: 0.6 * 0.5 * 2 = 0.6.
	if (Stages < RenDev->NumTextureUnits)
	{
		FOpenGLMaterialStateStage& S = State->Stages[Stages++];
		SetShaderBitmap(S, Detail);
		Color(S, GL_MODULATE, T, P);
		S.ColorScale = 2.0f;
		Alpha(S, GL_REPLACE, P);
		S.LODBias = RenDev->DetailTexMipBias;
		ApplyTexModifier(S, &Info);
		return;
	}
	// A separate pass blends with the framebuffer in its own way, so it is not used when the
	// material sets its own blending. The detail is then skipped without an error.
	if ((Info.ModifyFramebufferBlending && Info.FrameBufferBlending != 0) || NoNewPass)
		return;
	FOpenGLMaterialState* New = NewPass(Pass, Stages);
	if (!New)
		return;
	FOpenGLMaterialStateStage& S = New->Stages[Stages++];
	SetShaderBitmap(S, Detail);
	Color(S, GL_REPLACE, T);
	Alpha(S, GL_REPLACE, V);
	S.LODBias = RenDev->DetailTexMipBias;
	ApplyTexModifier(S, &Info);
	// These factors give source * destination twice over, the same doubled product as in the
	// single-pass case: 0.5 * 0.6 + 0.6 * 0.5 = 0.6.
	New->SrcBlend = GL_DST_COLOR;
	New->DstBlend = GL_SRC_COLOR;
	New->ZWrite = 0;
	New->ZTest = 1;
	New->OverrideFogColor = 1;
	// Half grey is the neutral value of this blend. Fully fogged detail multiplies by 2 * 127 /
	// 255, about 0.996, so the fog already in the framebuffer is not applied again.
	New->OverriddenFogColor = FColor(127, 127, 127, 0);
	New->TwoSided = Info.TwoSided;
	unguard;
}

void FOpenGLRenderInterface::HandleSpecular_SP(FOpenGLMaterialStateStage& Stage, UBitmapMaterial* Specular,
                                               UBOOL HasMask, UBOOL MaskIsConstant, UBOOL Modulate2X)
{
	guardSlow(FOpenGLRenderInterface::HandleSpecular_SP);
	// Adds specular on top of the colour so far, scaled by a mask where there is one. The mask is
	// either the constant or the alpha that comes in, and the available extension decides how the
	// sum is written.
	SetShaderBitmap(Stage, Specular);
	Alpha(Stage, GL_REPLACE, P);
	const UBOOL Combine3 = HasCombine3();
	const UBOOL Combine4 = GL::SUPPORTS_GL_NV_texture_env_combine4;
	if (!HasMask)
	{
		if (Modulate2X)
		{
			Color(Stage, GL_MODULATE, P, T);
			Stage.ColorScale = 2.0f;
		}
		else
			Color(Stage, GL_ADD, P, T);
	}
	else if (!Combine3 && !Combine4)
		Color(Stage, GL_REPLACE, P);
	else if (MaskIsConstant)
	{
		if (Modulate2X)
		{
			Color(Stage, GL_MODULATE, K, T);
			Stage.ColorScale = 2.0f;
		}
		else if (Combine3)
			Color(Stage, GL_MODULATE_ADD_ATI, T, P, K);
		else
		{
			Stage.UseCombine4 = 1;
			Color(Stage, GL_ADD, K, T, P);
		}
	}
	else
	{
		if (Modulate2X)
		{
			Color(Stage, GL_MODULATE, P, T);
			Stage.ColorScale = 2.0f;
		}
		else if (Combine3)
		{
			Color(Stage, GL_MODULATE_ADD_ATI, T, P, P);
			Stage.ColorOperand2 = GL_SRC_ALPHA;
		}
		else
		{
			Stage.UseCombine4 = 1;
			Color(Stage, GL_ADD, T, P, P);
			Stage.ColorOperand1 = GL_SRC_ALPHA;
		}
	}
	if (Stage.UseCombine4)
	{
		// Combine4 switches the alpha too, where the GL_REPLACE set at the top does not apply, so
		// the alpha is written again in the four-operand form.
		Alpha(Stage, GL_ADD, Z, P, P);
		Stage.AlphaOperand0 = GL_SRC_ALPHA;
	}
	unguardSlow;
}

void FOpenGLRenderInterface::HandleLighting_MP(FOpenGLMaterialStateStage& Stage, FOpenGLTexture* Lightmap,
                                               UBOOL VertexLit)
{
	// Lightmap and vertex light are multiplied when both exist, and either one stands alone
	// otherwise. The doubling applies to the product and not to a single source.
	Stage.Texture = Lightmap;
	if (Lightmap && VertexLit)
	{
		Color(Stage, GL_MODULATE, T, V);
		Stage.ColorScale = CurrentState->LightingModulate2X ? 2.0f : 1.0f;
	}
	else if (Lightmap)
		Color(Stage, GL_REPLACE, T);
	else
		Color(Stage, GL_REPLACE, V);
	Alpha(Stage, GL_REPLACE, V);
	// The lightmap is read through the second coordinate set without a matrix. These fields are
	// written outright, so nothing from an earlier use of the stage shows through.
	Stage.UseTexMatrix = 0;
	Stage.TextureAddressU = Stage.TextureAddressV = GL_REPEAT;
	Stage.TexCoordIndex = 1;
}
