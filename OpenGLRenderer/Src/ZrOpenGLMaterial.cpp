// Materials on the OpenGL device: SetMaterial with its fallback loop, the
// typed material test over modifier chains, the final-blend and
// texture-modifier steps, and SetMaterialBlending, which sends one pass to
// GL and leaves out every combiner value a unit already has.
//
// A material that cannot be decoded (an unknown coordinate source, more
// stages than units, anything a decoder refuses) takes its fallback; the
// fallback loop runs at most MAX_FALLBACK_ROUNDS rounds and then draws the
// default material, so cyclic fallbacks from packages end.
#include "OpenGLDrv.h"

#include <math.h>

namespace
{
typedef UOpenGLRenderDevice GL;

UBOOL IsIdentity(const FMatrix& M)
{
	// Compared exactly, with no tolerance: a nearly identical matrix is still sent.
	for (INT r = 0; r < 4; r++)
		for (INT c = 0; c < 4; c++)
			if (M.M[r][c] != FMatrix::Identity.M[r][c])
				return 0;
	return 1;
}

UBOOL IsKind(UMaterial* Material, DWORD KindBit, UClass* Class)
{
	// Kind bits decide when the material reports any; the slower class test serves those that
	// report 0. Material must not be null.
	const DWORD Bits = Material->GetMaterialKindBits();
	return Bits ? (Bits & KindBit) != 0 : Material->IsA(Class);
}

UBOOL IsModifier(UMaterial* Material)
{
	return IsKind(Material, MATKIND_Modifier, UModifier::StaticClass());
}

FMatrix Transposed(const FMatrix& M)
{
	FMatrix T;
	for (INT r = 0; r < 4; r++)
		for (INT c = 0; c < 4; c++)
			T.M[r][c] = M.M[c][r];
	return T;
}
} // namespace

UBOOL appOpenGLMaterialError(FString* ErrorString, UMaterial** ErrorMaterial, const FString& Text,
                             UMaterial* Material)
{
	// Returns 0 in every case, so a decoder can report and fail in one statement. Either output
	// may be null, and a string that already holds the text is not assigned again.
	if (ErrorString && *ErrorString != Text)
		*ErrorString = Text;
	if (ErrorMaterial)
		*ErrorMaterial = Material;
	return 0;
}

void FOpenGLModifierInfo::SetDetailTextureScale(FLOAT Scale)
{
	ModifyTextureTransforms = 1;
	FMatrix S = FMatrix::Identity;
	S.M[0][0] = Scale;
	S.M[1][1] = Scale;
	// The scale is applied after the transform already gathered, so a scale of 4 also multiplies
	// any panning in it by 4.
	TexMatrix = TexMatrix * S;
}

/*-----------------------------------------------------------------------------
    The device's per-unit records.
-----------------------------------------------------------------------------*/

void UOpenGLRenderDevice::ResetTextureUnitStates()
{
	// Values no pass ever holds: the next pass sends every combiner value.
	for (FOpenGLMaterialStateStage& U : TextureUnitStates)
	{
		// A real LOD bias can be negative, so its marker lies far out, while -1 is enough for GL
		// names and scales. The records must agree with GL: after combiner state has been changed
		// elsewhere they need this reset, or SetMaterialBlending will leave out calls that are
		// needed.
		U.LODBias = -1000.0f;
		U.ColorOp = U.AlphaOp = -1;
		U.ColorSource0 = U.ColorSource1 = U.ColorSource2 = -1;
		U.AlphaSource0 = U.AlphaSource1 = U.AlphaSource2 = -1;
		U.ColorOperand0 = U.ColorOperand1 = U.ColorOperand2 = -1;
		U.AlphaOperand0 = U.AlphaOperand1 = U.AlphaOperand2 = -1;
		U.UseCombine4 = -1;
		U.ColorScale = U.AlphaScale = -1.0f;
	}
}

/*-----------------------------------------------------------------------------
    Passes.
-----------------------------------------------------------------------------*/

void FOpenGLRenderInterface::ResetPasses()
{
	// Releasing first lets the same state come straight back from the pool. A pass shared with a
	// lower stack level keeps its count above 0, so it is neither pooled nor overwritten.
	// Afterwards there is exactly one pass, with default values.
	ReleaseMaterialStates(*CurrentState);
	CurrentState->MaterialStates[0] = AllocateMaterialState();
	CurrentState->NumMaterialStates = 1;
}

FOpenGLMaterialState* FOpenGLRenderInterface::NewPass(INT& Pass, INT& Stages)
{
	FOpenGLSavedState& S = *CurrentState;
	// Returns null when no further pass fits, leaving Pass and Stages unchanged; the caller has to
	// test for it.
	if (Pass + 1 >= MAX_MATERIAL_PASSES || Pass < 0)
		return nullptr;
	// Closes the pass being left by storing its stage count, then starts counting at 0 again. The
	// count of the final pass is not written here, so the decoder has to store it.
	S.MaterialStates[Pass]->StagesUsed = Stages;
	Pass++;
	Stages = 0;
	if (!S.MaterialStates[Pass])
		S.MaterialStates[Pass] = AllocateMaterialState();
	if (S.NumMaterialStates < Pass + 1)
		S.NumMaterialStates = Pass + 1;
	return S.MaterialStates[Pass];
}

FLOAT FOpenGLRenderInterface::MaterialTime()
{
	const FLOAT T = (LockedViewport && GRenderViewportHooks.GetLevelTime) ? GRenderViewportHooks.GetLevelTime(LockedViewport)
	                                                                     : 0.0f;
	// The time feeds GetMatrix, so a NaN or infinite value would spread into the texture matrices.
	return isfinite(T) ? T : 0.0f;
}

DOUBLE FOpenGLRenderInterface::ViewportTime()
{
	const DOUBLE T =
	    (LockedViewport && GRenderViewportHooks.GetCurrentTime) ? GRenderViewportHooks.GetCurrentTime(LockedViewport) : 0.0;
	return isfinite(T) ? T : 0.0;
}

void FOpenGLRenderInterface::LightmapStage(FOpenGLMaterialStateStage& Stage)
{
	// The stage gives lightmap times previous colour times this scale: with the doubling on, 0.5 *
	// 0.8 * 2 = 0.8, so a half-bright lightmap leaves the surface unchanged.
	const FLOAT Scale = CurrentState->LightingModulate2X ? 2.0f : 1.0f;
	Stage.Texture = CurrentState->Lightmap;
	Stage.ColorOp = GL_MODULATE;
	Stage.ColorSource0 = GL_TEXTURE;
	Stage.ColorSource1 = GL_PREVIOUS_ARB;
	Stage.ColorScale = Scale;
	Stage.AlphaOp = GL_REPLACE;
	// Alpha passes through from the stage before, so the lightmap cannot alter blending or the
	// alpha test.
	Stage.AlphaSource0 = GL_PREVIOUS_ARB;
	Stage.UseTexMatrix = 0;
	Stage.TextureAddressU = Stage.TextureAddressV = GL_CLAMP_TO_EDGE;
	// Lightmaps read the second coordinate set, apart from the one for the surface texture.
	Stage.TexCoordIndex = 1;
}

/*-----------------------------------------------------------------------------
    SetMaterial.
-----------------------------------------------------------------------------*/

void FOpenGLRenderInterface::SetMaterial(UMaterial* Material, FString* ErrorString, UMaterial** ErrorMaterial,
                                         INT* NumPasses)
{
	guard(FOpenGLRenderInterface::SetMaterial);
	// A shadow bitmap that a projector throws renders before the decode
	// (its render sets materials of its own); during the decode it renders
	// nothing.
	if (GMaterialDecodeDepth == 0)
		if (UProjectorMaterial* Projector = Cast<UProjectorMaterial>(Material))
			if (UShadowBitmapMaterial* Shadow = Cast<UShadowBitmapMaterial>(Projector->ProjectedMaterial))
				Shadow->Get(ViewportTime(), LockedViewport);
	// Counts the decode depth for as long as SetMaterial runs. The destructor lowers it again on
	// each way out, including the early return for circular materials.
	struct FDecodeScope
	{
		FDecodeScope() { GMaterialDecodeDepth++; }
		~FDecodeScope() { GMaterialDecodeDepth--; }
	} DecodeScope;
	FOpenGLSavedState& S = *CurrentState;
	ResetPasses();
	UMaterial* DefaultMaterial = UMaterial::GetDefaultMaterial();
	if (!Material || PrecacheMode == PRECACHE_VertexBuffers)
		Material = DefaultMaterial;

	if (GIsEditor && Material)
	{
		static TArray<UMaterial*> History;
		History.Empty();
		// Acts only when the caller passed ErrorMaterial. The last material in History is the one
		// reported, and the default pass from ResetPasses is what remains to draw.
		if (!Material->CheckCircularReferences(History) && History.Num() && ErrorMaterial)
		{
			UMaterial* Last = History(History.Num() - 1);
			*ErrorMaterial = Last;
			const FString Text = FString::Printf(TEXT("Circular material reference in %s"), Last->GetName());
			GLog->Logf(TEXT("%s"), *Text);
			if (ErrorString)
				*ErrorString = Text;
			return;
		}
	}

	if (S.LightingOnly)
		SetLightingOnlyMaterial();
	else if (Material)
	{
		// When the viewport asks to see fallback materials the substitution is turned off: the
		// material is decoded once, and a failure leaves the default pass.
		const UBOOL UseFallback = !(LockedViewport && GRenderViewportHooks.GetShowFallbackMaterials &&
		                            GRenderViewportHooks.GetShowFallbackMaterials(LockedViewport));
		UBOOL TriedDefault = 0;
		for (INT Round = 0;; Round++)
		{
			FOpenGLModifierInfo Info;
			if (UMaterial* Resolved = UseFallback ? Material->CheckFallback() : Material)
				Resolved->PreSetMaterial(MaterialTime());
			if (DecodeMaterial(Material, UseFallback, Info, ErrorString, ErrorMaterial))
				break;
			// A failed decode may have left half-built passes, which must not be drawn or carried
			// into the next round.
			ResetPasses();
			if (!UseFallback)
				break;
			TriedDefault |= Material == DefaultMaterial;
			// After the last regular round the default material gets one extra. If that fails too,
			// TriedDefault is set and the loop ends, so the number of decodes is at most
			// MAX_FALLBACK_ROUNDS + 1.
			if (Round + 1 >= MAX_FALLBACK_ROUNDS)
			{
				// Fallbacks that never end (cycles in content) give way to
				// the default material, tried once.
				if (TriedDefault || !DefaultMaterial)
					break;
				Material = DefaultMaterial;
				TriedDefault = 1;
				continue;
			}
			// The material that failed is the one the chain has reached:
			// its own fallback is tried next, so a chain drops one feature
			// a round (projector materials chain three).
			UMaterial* Reached = UseFallback ? Material->CheckFallback() : Material;
			// UseFallback is set on the material object itself and nothing here clears it, so the
			// choice outlasts this call. A modifier found by CheckMaterialKind is preferred over
			// the materials at the head of the chain.
			if (Info.BestFallbackPoint)
				Info.BestFallbackPoint->UseFallback = 1;
			else if (Reached && Reached->HasFallback() && !Reached->UseFallback)
			{
				Reached->UseFallback = 1;
				// The error belongs to the attempt being given up; it must not reach the caller if
				// the fallback then decodes.
				if (ErrorMaterial)
					*ErrorMaterial = nullptr;
				if (ErrorString)
					ErrorString->Empty();
			}
			else if (Material->HasFallback())
			{
				Material->UseFallback = 1;
				if (ErrorMaterial)
					*ErrorMaterial = nullptr;
				if (ErrorString)
					ErrorString->Empty();
			}
			else if (Material == DefaultMaterial || !DefaultMaterial)
				break;
			else
				Material = DefaultMaterial;
		}
	}
	if (NumPasses)
		*NumPasses = S.NumMaterialStates;
	// The pool can hand back the same state pointer with new contents. SetMaterialBlending
	// compares pointers only, so without this it could take the new pass for the one already sent.
	S.LastMaterialState = nullptr;
	StreamsChanged = 1;
	unguard;
}

UBOOL FOpenGLRenderInterface::DecodeMaterial(UMaterial* Material, UBOOL UseFallback, FOpenGLModifierInfo& Info,
                                             FString* ErrorString, UMaterial** ErrorMaterial)
{
	guard(FOpenGLRenderInterface::DecodeMaterial);
	DecodeFailed = 0;
	UBOOL Ok = 1;
	UBOOL Matched = 1;
	FOpenGLModifierInfo Fresh;
	// Info is reset before each test so that a match starts from default values. The tests run in
	// order and the first match wins. Info is the caller's object, so BestFallbackPoint is still
	// there for SetMaterial after a failure.
	if (UShader* Shader = CheckMaterial<UShader>(Material, MATKIND_Shader, &(Info = Fresh), UseFallback))
		Ok = SetShaderMaterial(Shader, Info, ErrorString, ErrorMaterial);
	else if (UCombiner* Combiner = CheckMaterial<UCombiner>(Material, MATKIND_Combiner, &(Info = Fresh), UseFallback))
		Ok = SetSimpleMaterial(Combiner, Info, ErrorString, ErrorMaterial);
	else if (UConstantMaterial* Constant =
	             CheckMaterial<UConstantMaterial>(Material, MATKIND_ConstantMaterial, &(Info = Fresh), UseFallback))
		Ok = SetSimpleMaterial(Constant, Info, ErrorString, ErrorMaterial);
	else if (UBitmapMaterial* Bitmap =
	             CheckMaterial<UBitmapMaterial>(Material, MATKIND_BitmapMaterial, &(Info = Fresh), UseFallback))
		Ok = SetSimpleMaterial(Bitmap, Info, ErrorString, ErrorMaterial);
	else if (UTerrainMaterial* Terrain =
	             CheckMaterial<UTerrainMaterial>(Material, MATKIND_TerrainMaterial, &(Info = Fresh), UseFallback))
		Ok = SetTerrainMaterial(Terrain, Info, ErrorString, ErrorMaterial);
	else if (UParticleMaterial* Particle =
	             CheckMaterial<UParticleMaterial>(Material, MATKIND_ParticleMaterial, &(Info = Fresh), UseFallback))
		Ok = SetParticleMaterial(Particle, Info, ErrorString, ErrorMaterial);
	else if (UProjectorMaterial* Projector =
	             CheckMaterial<UProjectorMaterial>(Material, MATKIND_ProjectorMaterial, &(Info = Fresh), UseFallback))
		Ok = SetProjectorMaterial(Projector, Info, ErrorString, ErrorMaterial);
	else
		Matched = 0;
	// Counts as success, so SetMaterial stops here and tries no fallback.
	if (!Matched)
	{
		// No kind matches: the default pass stays.
		ResetPasses();
		return 1;
	}
	// ApplyTexModifier also raises this flag, so its failure counts even if the decoder that
	// called it reported success.
	if (Ok && DecodeFailed)
		Ok = appOpenGLMaterialError(ErrorString, ErrorMaterial, DecodeFailure, Material);
	// A pass that needs more units than the device has is a decode failure
	// (the material came from a package).
	for (INT i = 0; Ok && i < CurrentState->NumMaterialStates && i < MAX_MATERIAL_PASSES; i++)
	{
		// Five stages on a device with four units fail here. SetMaterialBlending would only cut
		// the extra stages off and draw something else.
		const FOpenGLMaterialState* Pass = CurrentState->MaterialStates[i];
		if (Pass && (Pass->StagesUsed > RenDev->NumTextureUnits || Pass->StagesUsed < 0))
		{
			const FString Text = FString::Printf(TEXT("Internal error decoding %s"), *Material->GetPathName());
			GLog->Logf(TEXT("%s"), *Text);
			Ok = appOpenGLMaterialError(ErrorString, ErrorMaterial, Text, Material);
		}
	}
	return Ok;
	unguard;
}

UMaterial* FOpenGLRenderInterface::CheckMaterialKind(UMaterial* Material, DWORD KindBit, UClass* Class,
                                                     FOpenGLModifierInfo* Info, UBOOL UseFallback)
{
	guardSlow(FOpenGLRenderInterface::CheckMaterialKind);
	UMaterial* Top = (UseFallback && Material) ? Material->CheckFallback() : Material;
	if (!Top)
		return nullptr;
	// A direct match has no modifiers around it, so Info keeps the values it came with.
	if (IsKind(Top, KindBit, Class))
		return Top;
	UMaterial* Inner = Top;
	INT Depth = 0;
	// The depth limit ends chains that loop back on themselves. If the walk stops while still on a
	// modifier, the test below rejects it.
	while (Inner && IsModifier(Inner) && Depth < MATERIAL_MAX_DEPTH)
	{
		Inner = static_cast<UModifier*>(Inner)->Material;
		if (UseFallback && Inner)
			Inner = Inner->CheckFallback();
		Depth++;
	}
	if (!Inner || !IsKind(Inner, KindBit, Class) || IsModifier(Inner))
		return nullptr;
	if (Info)
	{
		const FLOAT Time = MaterialTime();
		UBOOL SourceTaken = 0;
		UMaterial* M = Top;
		// Second walk over the same chain, from the outside in, now gathering what each modifier
		// does. It follows fallbacks just as the first walk did, so it arrives at the same Inner.
		for (INT d = 0; M && M != Inner && d < Depth && IsModifier(M); d++)
		{
			// Overwritten at each step, so the innermost modifier that has a fallback is the one
			// kept.
			if (UseFallback && M->HasFallback())
				Info->BestFallbackPoint = M;
			// Only the kind bits count here, with no class test: a modifier that reports 0 is
			// passed through and adds nothing.
			const DWORD Bits = M->GetMaterialKindBits();
			if (Bits & MATKIND_TexModifier)
			{
				UTexModifier* T = static_cast<UTexModifier*>(M);
				if (FMatrix* Matrix = T->GetMatrix(Time))
				{
					Info->ModifyTextureTransforms = 1;
					// The outer matrix stays on the left, so for row vectors it is applied before
					// the inner ones.
					Info->TexMatrix = Info->TexMatrix * *Matrix;
				}
				// The first modifier to name a source wins, which is the outermost. Matrices go on
				// accumulating from the ones further in.
				if (!SourceTaken && T->TexCoordSource != TCS_NoChange)
				{
					SourceTaken = 1;
					Info->ModifyTextureTransforms = 1;
					Info->TexCoordSource = T->TexCoordSource;
					Info->TexCoordCount = T->TexCoordCount;
					Info->TexCoordProjected = T->TexCoordProjected;
				}
			}
			if (Bits & MATKIND_FinalBlend)
			{
				UFinalBlend* F = static_cast<UFinalBlend*>(M);
				// Plain assignments, so the innermost final blend decides, and its TwoSided
				// replaces one gathered from a colour modifier outside it.
				Info->ModifyFramebufferBlending = 1;
				Info->FrameBufferBlending = F->FrameBufferBlending;
				Info->ZWrite = F->ZWrite ? 1 : 0;
				Info->ZTest = F->ZTest ? 1 : 0;
				Info->AlphaTest = F->AlphaTest ? 1 : 0;
				Info->TwoSided = F->TwoSided ? 1 : 0;
				Info->AlphaRef = F->AlphaRef;
			}
			if (Bits & MATKIND_ColorModifier)
			{
				UColorModifier* C = static_cast<UColorModifier*>(M);
				Info->ModifyColor = 1;
				// The flags are OR-ed together along the chain, while the colour is simply that of
				// the innermost colour modifier.
				Info->AlphaBlend |= C->AlphaBlend ? 1 : 0;
				Info->TwoSided |= C->RenderTwoSided ? 1 : 0;
				Info->Color = C->Color;
			}
			if (Bits & MATKIND_OpacityModifier)
			{
				UOpacityModifier* O = static_cast<UOpacityModifier*>(M);
				Info->ModifyOpacity = 1;
				Info->Opacity = O->Opacity;
				Info->OverrideTexModifier = O->OverrideTexModifier ? 1 : 0;
			}
			M = static_cast<UModifier*>(M)->Material;
			if (UseFallback && M)
				M = M->CheckFallback();
		}
	}
	return Inner;
	unguardSlow;
}

/*-----------------------------------------------------------------------------
    Final blends and texture modifiers.
-----------------------------------------------------------------------------*/

void FOpenGLRenderInterface::ApplyFinalBlend(FOpenGLModifierInfo* Info)
{
	// Blending is changed on the first pass only. ModifyFramebufferBlending is not tested here, so
	// that choice is left to the caller.
	FOpenGLMaterialState* Pass = CurrentState->MaterialStates[0];
	if (!Pass || !Info)
		return;
	// Indexed by FrameBufferBlending. The fog override is the colour that leaves the frame
	// unchanged in that mode, so that distant surfaces fade out. Entry 1 computes 2 * source *
	// destination, where a grey of 127, about one half, gives back the destination; in the modes
	// with 0, black adds or removes nothing.
	static const struct
	{
		INT Src, Dst;
		INT Fog; // -1 none, else the grey level of the override
	} Modes[8] = {{GL_ONE, GL_ZERO, -1},
	              {GL_DST_COLOR, GL_SRC_COLOR, 127},
	              {GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, -1},
	              {GL_ONE, GL_ONE_MINUS_SRC_ALPHA, 0},
	              {GL_ONE, GL_ONE_MINUS_SRC_COLOR, 0},
	              {GL_ZERO, GL_ONE_MINUS_SRC_COLOR, 0},
	              {GL_SRC_ALPHA, GL_ONE, 0},
	              {GL_ZERO, GL_ONE, 0}};
	// A value outside the table keeps the pass's blend factors, but the depth, alpha and two-sided
	// settings below still apply.
	if (Info->FrameBufferBlending < 8)
	{
		const auto& Mode = Modes[Info->FrameBufferBlending];
		Pass->SrcBlend = Mode.Src;
		Pass->DstBlend = Mode.Dst;
		if (Mode.Fog >= 0)
		{
			Pass->OverrideFogColor = 1;
			Pass->OverriddenFogColor = FColor(BYTE(Mode.Fog), BYTE(Mode.Fog), BYTE(Mode.Fog), 0);
		}
	}
	Pass->ZWrite = Info->ZWrite;
	Pass->ZTest = Info->ZTest;
	Pass->TwoSided = Info->TwoSided;
	Pass->AlphaTest = Info->AlphaTest;
	Pass->AlphaRef = Info->AlphaRef;
}

UBOOL FOpenGLRenderInterface::ApplyTexModifier(FOpenGLMaterialStateStage& Stage, FOpenGLModifierInfo* Info)
{
	if (!Info || !Info->ModifyTextureTransforms)
		return 1;
	Stage.TexCoordCount = Info->TexCoordCount;
	if (Info->TexCoordProjected)
		Stage.TexCoordProjected = 1;
	const INT Source = Info->TexCoordSource;
	// These range tests rely on the order of the enumeration: vertex streams first, then the
	// generated sources up to TCS_CameraEnvMapCoords.
	if (Source <= TCS_Stream7)
	{
		Stage.TexCoordIndex = Source;
		// An identity matrix is not worth loading, unless the coordinates are projected.
		if (!Info->TexCoordProjected && IsIdentity(Info->TexMatrix))
			Stage.UseTexMatrix = 0;
		else
		{
			Stage.TexMatrix = Info->TexMatrix;
			Stage.UseTexMatrix = 1;
		}
	}
	else if (Source <= TCS_CameraEnvMapCoords)
	{
		Stage.TexGenMode = Source;
		if (!IsIdentity(Info->TexMatrix))
		{
			Stage.TexMatrix = Info->TexMatrix;
			// Generated coordinates use TexMatrixSet, not UseTexMatrix, because
			// SetMaterialBlending looks at that flag for the generated modes.
			Stage.TexMatrixSet = 1;
		}
	}
	else if (Source == TCS_NoChange)
	{
		Stage.TexCoordIndex = TCS_NoChange;
		Stage.UseTexMatrix = 0;
	}
	else
	{
		// A coordinate source from content the device does not know: the
		// material fails to decode and takes its fallback.
		DecodeFailed = 1;
		DecodeFailure = FString::Printf(TEXT("Unknown TexCoordSource %d"), Source);
		return 0;
	}
	return 1;
}

/*-----------------------------------------------------------------------------
    Sending a pass.
-----------------------------------------------------------------------------*/

void FOpenGLRenderInterface::SetMaterialBlending(FOpenGLMaterialState* Pass)
{
	guardSlow(FOpenGLRenderInterface::SetMaterialBlending);
	FOpenGLSavedState& S = *CurrentState;
	// Skips a pass GL already holds. This works only while whoever changes that state or reuses
	// the pass clears LastMaterialState, as SetMaterial and PopState do.
	if (!Pass || Pass == S.LastMaterialState)
		return;
	GL::glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
	GL::glAlphaFunc(GL_GREATER, Pass->AlphaRef / 255.0f);
	if (Pass->AlphaTest)
		GL::glEnable(GL_ALPHA_TEST);
	else
		GL::glDisable(GL_ALPHA_TEST);
	GL::glDepthFunc(Pass->ZTest ? GL_LEQUAL : GL_ALWAYS);
	GL::glDepthMask(Pass->ZWrite ? GL_TRUE : GL_FALSE);
	// Recorded in the saved state because PopState compares against these values and Clear
	// restores the depth mask from ZWrite.
	S.ZWrite = Pass->ZWrite;
	S.ZTest = Pass->ZTest;
	S.AlphaRef = Pass->AlphaRef;
	S.AlphaTest = Pass->AlphaTest;
	// Culling is turned off in GL without touching S.CullMode, so the next one-sided pass gets the
	// caller's mode back.
	if (Pass->TwoSided)
		GL::glDisable(GL_CULL_FACE);
	else
		SetCullMode(S.CullMode);
	GL::glBlendFunc(Pass->SrcBlend, Pass->DstBlend);
	// The texture matrix mode is still selected on return; CommitMatrices and CommitLights choose
	// their own mode before loading anything.
	GL::glMatrixMode(GL_TEXTURE);

	const UBOOL Multi = GL::glActiveTextureARB != nullptr;
	// Without multitexturing there is just unit 0, and later stages are left out.
	const INT Units = Multi ? RenDev->NumTextureUnits : 1;
	const INT Stages = Pass->StagesUsed < Units ? Pass->StagesUsed : Units;
	const UBOOL Cubes = GL::SUPPORTS_GL_ARB_texture_cube_map;
	for (INT i = 0; i < Stages; i++)
	{
		const FOpenGLMaterialStateStage& Stage = Pass->Stages[i];
		FOpenGLMaterialStateStage& Unit = RenDev->TextureUnitStates[i];
		if (Multi)
			GL::glActiveTextureARB(GL_TEXTURE0_ARB + i);
		// The 2D target stays on for cube maps too: GL gives an enabled cube map precedence over
		// it.
		GL::glEnable(GL_TEXTURE_2D);
		const UBOOL IsCube = Stage.Texture && Stage.Texture->IsCubemap;
		if (Cubes)
		{
			if (IsCube)
				GL::glEnable(GL_TEXTURE_CUBE_MAP_ARB);
			else
				GL::glDisable(GL_TEXTURE_CUBE_MAP_ARB);
		}
		const FColor& K = Pass->ConstantColor;
		const GLfloat Constant[4] = {K.R / 255.0f, K.G / 255.0f, K.B / 255.0f, K.A / 255.0f};
		GL::glTexEnvfv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_COLOR, Constant);
		// Bound before the wrap modes, since glTexParameteri acts on the texture currently bound.
		// Wrap modes belong to the texture object and not to the unit, so the unit records cannot
		// say whether they are already right, and they are sent each time.
		SetTexture(Stage.Texture);
		if (IsCube || (Stage.Texture && Stage.Texture->IsCubemapFace))
		{
			GL::glTexParameteri(GL_TEXTURE_CUBE_MAP_ARB, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
			GL::glTexParameteri(GL_TEXTURE_CUBE_MAP_ARB, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
			GL::glTexParameteri(GL_TEXTURE_CUBE_MAP_ARB, GL_TEXTURE_WRAP_R, GL_CLAMP_TO_EDGE);
		}
		else
		{
			GL::glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, Stage.TextureAddressU);
			GL::glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, Stage.TextureAddressV);
			GL::glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_R, Stage.TextureAddressW);
		}
		if (GL::SUPPORTS_GL_EXT_texture_lod_bias)
		{
			if (Stage.LODBias != Unit.LODBias)
			{
				GL::glTexEnvf(GL_TEXTURE_FILTER_CONTROL_EXT, GL_TEXTURE_LOD_BIAS_EXT, Stage.LODBias);
				Unit.LODBias = Stage.LODBias;
				RenDev->StageCallsSent++;
			}
			else
				RenDev->StageCallsSuppressed++;
		}
		if (GL::SUPPORTS_GL_NV_texture_env_combine4 && !GL::SUPPORTS_GL_ATI_texture_env_combine3)
		{
			if (Stage.UseCombine4 != Unit.UseCombine4)
			{
				GL::glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, Stage.UseCombine4 ? GL_COMBINE4_NV : GL_COMBINE_ARB);
				Unit.UseCombine4 = Stage.UseCombine4;
				RenDev->StageCallsSent++;
			}
			else
				RenDev->StageCallsSuppressed++;
		}
		// Sends a combiner value only when the unit's record differs, and updates the record with
		// it. The two must change together, or later passes would skip a needed call. The counters
		// show how many calls were sent and how many were saved.
		auto Send = [&](GLenum Name, INT Value, INT& Record)
		{
			if (Value != Record)
			{
				GL::glTexEnvi(GL_TEXTURE_ENV, Name, Value);
				Record = Value;
				RenDev->StageCallsSent++;
			}
			else
				RenDev->StageCallsSuppressed++;
		};
		auto SendScale = [&](GLenum Name, FLOAT Value, FLOAT& Record)
		{
			if (Value != Record)
			{
				// GL accepts scales of 1, 2 and 4, so truncating to an integer loses nothing for
				// those.
				GL::glTexEnvi(GL_TEXTURE_ENV, Name, appTrunc(Value));
				Record = Value;
				RenDev->StageCallsSent++;
			}
			else
				RenDev->StageCallsSuppressed++;
		};
		Send(GL_COMBINE_RGB_ARB, Stage.ColorOp, Unit.ColorOp);
		Send(GL_COMBINE_ALPHA_ARB, Stage.AlphaOp, Unit.AlphaOp);
		SendScale(GL_RGB_SCALE_ARB, Stage.ColorScale, Unit.ColorScale);
		SendScale(GL_ALPHA_SCALE, Stage.AlphaScale, Unit.AlphaScale);
		Send(GL_SOURCE0_RGB_ARB, Stage.ColorSource0, Unit.ColorSource0);
		Send(GL_SOURCE1_RGB_ARB, Stage.ColorSource1, Unit.ColorSource1);
		Send(GL_SOURCE2_RGB_ARB, Stage.ColorSource2, Unit.ColorSource2);
		Send(GL_SOURCE0_ALPHA_ARB, Stage.AlphaSource0, Unit.AlphaSource0);
		Send(GL_SOURCE1_ALPHA_ARB, Stage.AlphaSource1, Unit.AlphaSource1);
		Send(GL_SOURCE2_ALPHA_ARB, Stage.AlphaSource2, Unit.AlphaSource2);
		Send(GL_OPERAND0_RGB_ARB, Stage.ColorOperand0, Unit.ColorOperand0);
		Send(GL_OPERAND1_RGB_ARB, Stage.ColorOperand1, Unit.ColorOperand1);
		Send(GL_OPERAND2_RGB_ARB, Stage.ColorOperand2, Unit.ColorOperand2);
		Send(GL_OPERAND0_ALPHA_ARB, Stage.AlphaOperand0, Unit.AlphaOperand0);
		Send(GL_OPERAND1_ALPHA_ARB, Stage.AlphaOperand1, Unit.AlphaOperand1);
		Send(GL_OPERAND2_ALPHA_ARB, Stage.AlphaOperand2, Unit.AlphaOperand2);

		// Coordinate generation.
		const INT Generated = Stage.TexCoordCount == 0 ? 2 : Stage.TexCoordCount == 1 ? 3 : 0;
		INT Count = 0;
		GLint GenMode = 0;
		UBOOL LoadMatrix = Stage.UseTexMatrix;
		FMatrix Matrix = Stage.TexMatrix;
		switch (Stage.TexGenMode)
		{
		case TCS_WorldCoords:
		case TCS_CameraCoords:
			// With unit planes the vertex position itself becomes the texture coordinate, and the
			// stage's matrix, when set, does the rest of the mapping.
			GenMode = GL_OBJECT_LINEAR;
			LoadMatrix = Stage.TexMatrixSet;
			Count = Generated;
			break;
		case TCS_WorldEnvMapCoords:
			GenMode = GL_REFLECTION_MAP_ARB;
			// GL's reflection vector is in eye space. The transpose of a rotation is its inverse,
			// so the transposed camera matrix turns the vector back into world space; it is
			// therefore loaded even when the stage has no matrix.
			Matrix = Transposed(Stage.TexMatrixSet ? S.WorldToCamera * Stage.TexMatrix : S.WorldToCamera);
			LoadMatrix = 1;
			Count = Generated;
			break;
		case TCS_CameraEnvMapCoords:
			GenMode = GL_REFLECTION_MAP_ARB;
			LoadMatrix = Stage.TexMatrixSet;
			Count = Generated;
			break;
		case TCS_ProjectorCoords:
			GenMode = GL_NORMAL_MAP_ARB;
			LoadMatrix = Stage.TexMatrixSet;
			Count = Generated;
			break;
		default:
			break;
		}
		static const GLenum Coords[4] = {GL_S, GL_T, GL_R, GL_Q};
		static const GLenum Gens[4] = {GL_TEXTURE_GEN_S, GL_TEXTURE_GEN_T, GL_TEXTURE_GEN_R, GL_TEXTURE_GEN_Q};
		// All four coordinates are visited, because an earlier pass may have left generation on. A
		// Count of 2 enables S and T and turns off R and Q.
		for (INT c = 0; c < 4; c++)
		{
			if (c < Count)
			{
				GL::glTexGeni(Coords[c], GL_TEXTURE_GEN_MODE, GenMode);
				if (GenMode == GL_OBJECT_LINEAR)
				{
					GLfloat Plane[4] = {0, 0, 0, 0};
					// The plane for S is (1, 0, 0, 0), which picks the object's x; T picks y and R
					// picks z.
					Plane[c] = 1.0f;
					GL::glTexGenfv(Coords[c], GL_OBJECT_PLANE, Plane);
				}
				GL::glEnable(Gens[c]);
			}
			else
				GL::glDisable(Gens[c]);
		}
		// The texture matrix, derived afresh from the stage.
		if (Stage.TexCoordProjected || LoadMatrix)
		{
			// A projected stage without a matrix of its own starts from identity, so nothing left
			// in TexMatrix is used.
			if (!LoadMatrix)
				Matrix = FMatrix::Identity;
			// A 2D transform keeps its translation in the third row; a
			// transform of three coordinates (world positions, normals) has
			// it in the fourth already.
			if (!Stage.TexCoordProjected)
			{
				if (Stage.TexCoordCount != 1)
				{
					// A 2D vertex coordinate reaches GL as (u, v, 0, 1), so row 2 is multiplied by
					// 0 and row 3 by 1. A pan of 0.25 in M[2][0] takes effect only after this
					// copy, as u + 0.25.
					Matrix.M[3][0] = Matrix.M[2][0];
					Matrix.M[3][1] = Matrix.M[2][1];
				}
			}
			else
				for (INT r = 0; r < 4; r++)
					Matrix.M[r][3] = Matrix.M[r][2];
			// For projected stages column 2 was copied into column 3, so q equals the third
			// coordinate and GL divides by it: (4, 2, 2) samples at (2, 1).
			GL::glLoadMatrixf(&Matrix.M[0][0]);
		}
		else
			GL::glLoadIdentity();
	}
	// Units that a pass with more stages left enabled would still be applied to this one, so the
	// rest are turned off.
	for (INT i = Stages; i < Units; i++)
	{
		if (Multi)
			GL::glActiveTextureARB(GL_TEXTURE0_ARB + i);
		GL::glDisable(GL_TEXTURE_2D);
		if (Cubes)
			GL::glDisable(GL_TEXTURE_CUBE_MAP_ARB);
	}
	// Later texture calls that select no unit of their own then act on unit 0.
	if (Multi)
		GL::glActiveTextureARB(GL_TEXTURE0_ARB);
	S.LastMaterialState = Pass;
	unguardSlow;
}
