// Projector materials on the OpenGL device: one blended pass that lays the
// projected material over the surface already drawn, batched (coordinates
// and intensity in the vertices) or over a surface's own geometry
// (coordinates generated from the world position, the fall-off by facing
// from a generated cube map); and that cube map.
#include "ZrOpenGLStages.h"

#include "ZrShader.h"
#include "ZrTexture.h"

using namespace ZrGLStage;

/*-----------------------------------------------------------------------------
    The facing cube map.
-----------------------------------------------------------------------------*/

void FProjectorCubeMapFace::GetTextureData(INT MipIndex, void* Dest, INT DestStride, INT DestFormat, UBOOL /*Flag*/)
{
	// clang-format off
	check(DestFormat==TEXF_RGBA8);
	// clang-format on
	const INT S = std::max(Size >> std::max(MipIndex, 0), 1);
	// A 1x1 mip has no span to divide by, so Steps falls back to 1 and its single texel samples
	// (0.5, 0.5), the middle of the face.
	const FLOAT Steps = S > 1 ? FLOAT(S - 1) : 1.f;
	for (INT r = 0; r < S; r++)
	{
		// Rows are DestStride bytes apart, which need not equal S * 4. The row index is widened
		// first so that the product is computed in 64 bits.
		BYTE* Row = static_cast<BYTE*>(Dest) + SQWORD(r) * DestStride;
		for (INT c = 0; c < S; c++)
		{
			const FVector D = Origin + FirstEdge * ((c + 0.5f) / Steps) + SecondEdge * ((r + 0.5f) / Steps);
			const FVector N = D.SafeNormal();
			// Brightness is the Z of the unit direction: 1 gives 255, 0.5 gives floor(127.5) =
			// 127, and directions with negative Z clamp to 0. Without the clamp a negative value
			// would wrap in the BYTE cast.
			const BYTE B = BYTE(std::min(std::max(appFloor(N.Z * 255.f), 0), 255));
			// The four channels are equal, so ProjectorFadeStage reads the same fade whether its
			// operand is the colour or the alpha.
			for (INT k = 0; k < 4; k++)
				Row[c * 4 + k] = B;
		}
	}
}

FProjectorCubeMap::FProjectorCubeMap(INT InSize) : Size(InSize), CacheId(MakeCacheID(CID_Texture))
{
	// Each row is a corner of the cube from -1 to 1 and two edges of length 2. Rows follow
	// OpenGL's face order +X, -X, +Y, -Y, +Z, -Z, and the edge signs set each face's orientation,
	// so neither may be rearranged. Row 0, for example, keeps X at 1 while Z and Y run from 1 down
	// to -1.
	static const FVector Table[6][3] = {
	    {{1, 1, 1}, {0, 0, -2}, {0, -2, 0}},  {{-1, 1, -1}, {0, 0, 2}, {0, -2, 0}}, {{-1, 1, -1}, {2, 0, 0}, {0, 0, 2}},
	    {{-1, -1, 1}, {2, 0, 0}, {0, 0, -2}}, {{-1, 1, 1}, {2, 0, 0}, {0, -2, 0}},  {{1, 1, -1}, {-2, 0, 0}, {0, -2, 0}},
	};
	for (INT f = 0; f < 6; f++)
	{
		Faces[f].Origin = Table[f][0];
		Faces[f].FirstEdge = Table[f][1];
		Faces[f].SecondEdge = Table[f][2];
		Faces[f].Size = InSize;
	}
}

// The returned face is a member of the cube map, so the caller must not delete it. An index
// outside 0 to 5 gives null.
FTexture* FProjectorCubeMap::GetFace(INT Face)
{
	return Face >= 0 && Face < 6 ? &Faces[Face] : nullptr;
}

// The map is built on the first call with 32-texel faces, and later calls return the same object,
// so its CacheId stays the same from draw to draw.
FProjectorCubeMap* appOpenGLProjectorCubeMap()
{
	static FProjectorCubeMap* CubeMap = new FProjectorCubeMap(32);
	return CubeMap;
}

/*-----------------------------------------------------------------------------
    The decoder.
-----------------------------------------------------------------------------*/

namespace
{
// What fades the projection towards the frame-buffer blend's neutral
// result: the base opacity or gradient texture, the vertex intensity, the
// facing cube map, or the vertex intensity inside the projected stage.
enum EProjectorFade
{
	PFADE_Texture,
	PFADE_Vertex,
	PFADE_Facing,
	PFADE_ProjectedByVertex,
};

// Adds the fade in the way the frame-buffer blend needs. Additive blending (3) is neutral at
// black, so the colour is scaled; alpha blending (2) is neutral at zero alpha, so the alpha is
// scaled; the doubling blend is neutral at mid-grey, so the colour is pulled towards 127.
void ProjectorFadeStage(FOpenGLMaterialState* Pass, FOpenGLMaterialStateStage& St, INT FrameBufferBlend,
                        EProjectorFade Kind)
{
	const INT Fade = (Kind == PFADE_Vertex || Kind == PFADE_ProjectedByVertex) ? V : T;
	// PFADE_ProjectedByVertex shares its stage with the projected texture, so it fades that
	// stage's own texture. The other kinds fade the result of the stages before.
	const INT Over = Kind == PFADE_ProjectedByVertex ? T : P;
	if (FrameBufferBlend == 3)
	{
		Color(St, GL_MODULATE, Fade, Over);
		St.ColorOperand0 = Kind == PFADE_Facing ? GL_SRC_COLOR : GL_SRC_ALPHA;
		Alpha(St, GL_REPLACE, Over);
	}
	else if (FrameBufferBlend == 2)
	{
		Color(St, GL_REPLACE, Over);
		Alpha(St, GL_MODULATE, Fade, Over);
	}
	else
	{
		// GL_INTERPOLATE_ARB gives Arg0 * Arg2 + Arg1 * (1 - Arg2). A projected value of 255 at
		// fade 0.5 becomes about 191, and at fade 0 it is the 127 grey that leaves the surface as
		// it was.
		Color(St, GL_INTERPOLATE_ARB, Over, K, Fade);
		St.ColorOperand2 = GL_SRC_ALPHA;
		Alpha(St, GL_REPLACE, Over);
		Pass->ConstantColor = FColor(127, 127, 127, 0);
	}
}

// The projected texture over the base in P, by the material blending op
// (1 or 2 only).
void ProjectedOverBase(FOpenGLMaterialStateStage& St, INT MaterialBlend)
{
	// With op 2 the projected texture's alpha weighs it against the base: alpha 0.25 keeps three
	// quarters of the base. Op 1 multiplies and doubles, so a texel of 0.5 leaves the base
	// unchanged.
	if (MaterialBlend == 2)
	{
		Color(St, GL_INTERPOLATE_ARB, T, P, T);
		St.ColorOperand2 = GL_SRC_ALPHA;
	}
	else
	{
		Color(St, GL_MODULATE, T, P);
		St.ColorScale = 2.f;
	}
	// The projected texture's alpha replaces the base's in both cases, so the later fade stages
	// and the frame-buffer blend work on the projection's alpha.
	Alpha(St, GL_REPLACE, T);
}

// The base texture over a projection in P.
void BaseOverProjection(FOpenGLMaterialStateStage& St, INT MaterialBlend)
{
	// Mirror of ProjectedOverBase for the reversed stage order. Here the alpha is blended or
	// doubled together with the colour.
	if (MaterialBlend == 2)
	{
		Color(St, GL_INTERPOLATE_ARB, T, P, T);
		Alpha(St, GL_INTERPOLATE_ARB, T, P, T);
		St.ColorOperand2 = St.AlphaOperand2 = GL_SRC_ALPHA;
	}
	else if (MaterialBlend == 1)
	{
		Color(St, GL_MODULATE, T, P);
		Alpha(St, GL_MODULATE, T, P);
		St.ColorScale = St.AlphaScale = 2.f;
	}
	else
	{
		Color(St, GL_REPLACE, T);
		Alpha(St, GL_REPLACE, T);
	}
}
} // namespace

// Decodes the projector into pass 0. The stage order is base and projection, then the fades,
// because each fade scales what the earlier stages produced. Failures for lack of units or for
// complex materials go through Fail; the final return also gives 0 if decoding went on to another
// pass.
UBOOL FOpenGLRenderInterface::SetProjectorMaterial(UProjectorMaterial* Material, FOpenGLModifierInfo Info,
                                                   FString* ErrorString, UMaterial** ErrorMaterial)
{
	guard(FOpenGLRenderInterface::SetProjectorMaterial);
	FOpenGLSavedState& S = *CurrentState;
	INT PassIndex = 0, Stages = 0;
	FOpenGLMaterialState* Pass = S.MaterialStates[0];
	const INT Units = RenDev->NumTextureUnits;
	const INT MaterialBlend = Material->BaseMaterialBlend;
	const INT FrameBlend = Material->FrameBufferBlend;
	auto Fail = [&](const TCHAR* Text, UMaterial* At) -> UBOOL
	{ return appOpenGLMaterialError(ErrorString, ErrorMaterial, Text, At); };

	// The base's diffuse and opacity.
	UMaterial* BaseDiffuse = Material->SurfaceMaterial;
	UMaterial* BaseOpacity = nullptr;
	// A masked or alpha texture is its own opacity. A plain texture leaves BaseOpacity null, and a
	// shader supplies its diffuse and opacity separately.
	if (UTexture* Tex = Cast<UTexture>(Material->SurfaceMaterial); Tex && (Tex->bMasked || Tex->bAlphaTexture))
		BaseOpacity = Tex;
	else if (UShader* Shader = Cast<UShader>(Material->SurfaceMaterial))
	{
		BaseDiffuse = Shader->Diffuse;
		BaseOpacity = Shader->Opacity;
	}

	FOpenGLModifierInfo ProjectedInfo;
	// A non-null Bitmap means the projection fits in one stage, so the base may be complex and
	// goes first. Otherwise the projected material is laid out first and the base has to be a
	// bitmap, added by BaseStage.
	UBitmapMaterial* Bitmap =
	    CheckMaterial<UBitmapMaterial>(Material->ProjectedMaterial, MATKIND_BitmapMaterial, &ProjectedInfo, 0);
	const UBOOL bBatched = Material->bPrecomputedCoords;

	// The base material when the projection is drawn over a plain bitmap
	// projection.
	auto BaseStage = [&](UBOOL bSecondSet) -> UBOOL
	{
		FOpenGLModifierInfo BaseInfo = Info;
		UBitmapMaterial* BaseBitmap = CheckMaterial<UBitmapMaterial>(BaseDiffuse, MATKIND_BitmapMaterial, &BaseInfo, 0);
		if (!BaseBitmap)
			return Fail(TEXT("Either projected texture or base material must be simple."), Material);
		if (Stages >= Units)
			return Fail(TEXT("No stages left for base material"), BaseDiffuse);
		FOpenGLMaterialStateStage& St = Pass->Stages[Stages++];
		SetShaderBitmap(St, BaseBitmap);
		if (!ApplyTexModifier(St, &BaseInfo))
			return 0;
		// Batched vertices carry the projected coordinates in set 0 and the surface's own in set
		// 1, so the base must read the second set there.
		if (bSecondSet)
			St.TexCoordIndex = 1;
		BaseOverProjection(St, MaterialBlend);
		return 1;
	};
	auto OpacityStage = [&](UBOOL bSecondSet) -> UBOOL
	{
		if (Stages >= Units)
			return Fail(TEXT("No stages left for base opacity"), Material);
		UBitmapMaterial* Opacity = CheckMaterial<UBitmapMaterial>(BaseOpacity, MATKIND_BitmapMaterial, nullptr, 0);
		if (!Opacity)
			return Fail(TEXT("Base opacity isn't bitmap"), BaseOpacity);
		FOpenGLMaterialStateStage& St = Pass->Stages[Stages++];
		SetShaderBitmap(St, Opacity);
		FOpenGLModifierInfo OpacityInfo = Info;
		if (!ApplyTexModifier(St, &OpacityInfo))
			return 0;
		if (bSecondSet)
			St.TexCoordIndex = 1;
		ProjectorFadeStage(Pass, St, FrameBlend, PFADE_Texture);
		return 1;
	};

	if (bBatched)
	{
		if (Bitmap)
		{
			// With material blend 0 the base's colour takes no part, so no unit is spent on it.
			if (MaterialBlend != 0 && BaseDiffuse)
			{
				FOpenGLModifierInfo BaseInfo = Info;
				BaseInfo.ModifyTextureTransforms = 1;
				BaseInfo.TexCoordSource = 1;
				if (!HandleCombinedMaterial(BaseDiffuse, PassIndex, Stages, BaseInfo, 0, ErrorString, ErrorMaterial))
					return 0;
			}
			if (Stages >= Units)
				return Fail(TEXT("No stages left for projected texture"), Material);
			FOpenGLMaterialStateStage& St = Pass->Stages[Stages++];
			SetShaderBitmap(St, Bitmap);
			ProjectedInfo.ModifyTextureTransforms = 1;
			ProjectedInfo.TexCoordSource = 0;
			ProjectedInfo.TexCoordCount = 1;
			ProjectedInfo.TexCoordProjected = 1;
			if (!ApplyTexModifier(St, &ProjectedInfo))
				return 0;
			// Ops 1 and 2 use up this stage's combiner, which leaves the vertex fade to a stage of
			// its own below. Otherwise projection and fade fit in one stage.
			if (MaterialBlend == 1 || MaterialBlend == 2)
				ProjectedOverBase(St, MaterialBlend);
			else
				ProjectorFadeStage(Pass, St, FrameBlend, PFADE_ProjectedByVertex);
		}
		else
		{
			ProjectedInfo.ModifyTextureTransforms = 1;
			ProjectedInfo.TexCoordSource = 0;
			ProjectedInfo.TexCoordCount = 1;
			ProjectedInfo.TexCoordProjected = 1;
			if (!HandleCombinedMaterial(Material->ProjectedMaterial, PassIndex, Stages, ProjectedInfo, 0, ErrorString,
			                            ErrorMaterial))
				return 0;
			if (MaterialBlend != 0 && BaseDiffuse && !BaseStage(1))
				return 0;
		}
		if (BaseOpacity && !OpacityStage(1))
			return 0;
		// The extra fade stage is left out with two units or fewer, when the single projected
		// stage has already applied the fade, and when back faces are included without a gradient.
		const UBOOL bVertexFade = Units > 2 && !(MaterialBlend == 0 && Bitmap) &&
		                          !(Material->bIncludeBackFaces && !Material->bUseGradient);
		if (bVertexFade)
		{
			if (Stages >= Units)
				return Fail(TEXT("No stages left for attenuation"), Material);
			FOpenGLMaterialStateStage& St = Pass->Stages[Stages++];
			ProjectorFadeStage(Pass, St, FrameBlend, PFADE_Vertex);
		}
	}
	else
	{
		if (Bitmap)
		{
			if (MaterialBlend != 0 && BaseDiffuse &&
			    !HandleCombinedMaterial(BaseDiffuse, PassIndex, Stages, Info, 0, ErrorString, ErrorMaterial))
				return 0;
			if (Stages >= Units)
				return Fail(TEXT("No stages left for projected texture"), Material);
			FOpenGLMaterialStateStage& St = Pass->Stages[Stages++];
			SetShaderBitmap(St, Bitmap);
			// With row vectors the left matrix applies first: the world position goes through the
			// projection, then through the modifiers found on the projected material.
			St.TexMatrix = Material->ProjectionTransform * ProjectedInfo.TexMatrix;
			St.TexCoordCount = 1;
			St.TexGenMode = TCS_WorldCoords;
			St.TexMatrixSet = 1;
			St.TexCoordProjected = Material->bPerspective ? 1 : 0;
			if (MaterialBlend == 1 || MaterialBlend == 2)
				ProjectedOverBase(St, MaterialBlend);
			else
			{
				// No fade is folded in here; the gradient, opacity and facing stages below supply
				// it.
				Color(St, GL_REPLACE, T);
				Alpha(St, GL_REPLACE, T);
			}
		}
		else
		{
			ProjectedInfo.ModifyTextureTransforms = 1;
			ProjectedInfo.TexMatrix = Material->ProjectionTransform;
			ProjectedInfo.TexCoordSource = TCS_WorldCoords;
			ProjectedInfo.TexCoordCount = 1;
			ProjectedInfo.TexCoordProjected = Material->bPerspective ? 1 : 0;
			if (!HandleCombinedMaterial(Material->ProjectedMaterial, PassIndex, Stages, ProjectedInfo, 0, ErrorString,
			                            ErrorMaterial))
				return 0;
			if (MaterialBlend != 0 && BaseDiffuse && !BaseStage(0))
				return 0;
		}
		if (Material->bUseGradient)
		{
			if (Stages >= Units)
				return Fail(TEXT("No stages left for gradient texture"), Material);
			FOpenGLMaterialStateStage& St = Pass->Stages[Stages++];
			SetShaderBitmap(St, Material->GradientBitmap);
			St.TexCoordCount = 1;
			St.TexGenMode = TCS_WorldCoords;
			St.TexMatrixSet = 1;
			St.TexMatrix = Material->GradientTransform;
			ProjectorFadeStage(Pass, St, FrameBlend, PFADE_Texture);
		}
		// Over a surface's own geometry the base opacity masks the projection just when the
		// material asks for it.
		if (Material->bMaskByBaseAlpha && BaseOpacity && !OpacityStage(0))
			return 0;
		// A projector that includes back faces gets no fall-off by facing, which also saves a
		// unit.
		if (!Material->bIncludeBackFaces)
		{
			FProjectorCubeMap* CubeMap = appOpenGLProjectorCubeMap();
			if (Stages >= Units)
				return Fail(TEXT("No stages left for directional attenuation"), Material);
			// Camera space to projector space, its columns made unit length,
			// the third negated: a surface facing the projector looks up the
			// bright side.
			const FMatrix R = S.WorldToCamera.Inverse() * Material->ProjectionTransform;
			// Starting from identity and filling just the 3x3 part drops the translation, since a
			// direction is being turned and not a point.
			FMatrix M = FMatrix::Identity;
			for (INT c = 0; c < 3; c++)
			{
				const FVector Column(R.M[0][c], R.M[1][c], R.M[2][c]);
				const FLOAT Len2 = Column.SizeSquared();
				// Scale in the projection would skew the lookup, so each column is normalised: (0,
				// 3, 4) has squared length 25 and becomes (0, 0.6, 0.8). A column of almost no
				// length is kept as it is to avoid dividing by zero.
				const FVector Unit = Len2 >= 1e-8f ? Column / appSqrt(Len2) : Column;
				const FLOAT Sign = c == 2 ? -1.f : 1.f;
				M.M[0][c] = Unit.X * Sign;
				M.M[1][c] = Unit.Y * Sign;
				M.M[2][c] = Unit.Z * Sign;
			}
			FOpenGLMaterialStateStage& St = Pass->Stages[Stages++];
			St.Texture = CacheTexture(CubeMap);
			St.TexMatrixSet = 1;
			St.TexGenMode = TCS_ProjectorCoords;
			St.TexCoordCount = 1;
			St.TexMatrix = M;
			ProjectorFadeStage(Pass, St, FrameBlend, PFADE_Facing);
		}
	}

	// One blended pass without depth writes.
	Pass->TwoSided = Material->bSurfaceTwoSided ? 1 : 0;
	Pass->ZWrite = 0;
	if (FrameBlend == 3)
	{
		Pass->SrcBlend = GL_ONE;
		Pass->DstBlend = GL_ONE;
		// Fog must fade to the blend's neutral colour. With additive blending black fog adds
		// nothing, so the fog already on the surface isn't added twice.
		Pass->OverrideFogColor = 1;
		Pass->OverriddenFogColor = FColor(0, 0, 0, 0);
	}
	else if (FrameBlend == 2)
	{
		Pass->SrcBlend = GL_SRC_ALPHA;
		Pass->DstBlend = GL_ONE_MINUS_SRC_ALPHA;
	}
	else
	{
		// These factors give 2 * source * destination. A source of 127 yields about 0.996 of the
		// surface, which is why 127 is the fog colour here too.
		Pass->SrcBlend = GL_DST_COLOR;
		Pass->DstBlend = GL_SRC_COLOR;
		Pass->OverrideFogColor = 1;
		Pass->OverriddenFogColor = FColor(127, 127, 127, 0);
	}
	Pass->StagesUsed = Stages;
	S.NumMaterialStates = PassIndex + 1;
	return PassIndex == 0;
	unguard;
}
