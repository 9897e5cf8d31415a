// Projector materials against the fake GL: the batched and the normal
// layouts, the frame-buffer blends, running out of units along the
// fallback chain, and the facing cube map.
#include "Kit/RenderTestKit.h"
#include "TestSupport.h"
#include "ZrActorRecords.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace ZrRenderTest;

namespace
{
// Narrows a message for gtest's output by keeping the low seven bits of each character. ASCII
// comes through unchanged; anything else turns into some other character, so use it only for plain
// English text.
std::string ProjectorText(const FString& S)
{
	std::string Out;
	for (const TCHAR* C = *S; *C; C++)
		Out += char(*C & 0x7F);
	return Out;
}

using namespace CombinerSources;

// Unlike the material fixture, this one keeps the engine's default material and mostly calls the
// decoder for one material type directly. A refusal then shows up as a false result instead of
// being hidden by a fallback.
class OpenGLProjectorFake : public testing::Test
{
protected:
	FFakeGL Fake;
	FTestViewportHooks Hooks;
	ZrTest::FLogCapture Log;
	UOpenGLRenderDevice* Device = nullptr;
	FOpenGLRenderInterface* RI = nullptr;
	FString Error;
	UMaterial* ErrorMaterial = nullptr;

	void SetUp() override
	{
		// The cube map extension is added because the facing attenuation is drawn with a cube map.
		Fake.Extensions += " GL_ARB_texture_env_combine GL_ATI_texture_env_combine3 GL_ARB_texture_cube_map";
		Device = NewDevice();
		ASSERT_TRUE(Device->Init());
		ASSERT_TRUE(Device->SetRes(TestViewport(), 640, 480, 0, 4));
		RI = static_cast<FOpenGLRenderInterface*>(Device->Lock(TestViewport(), nullptr, nullptr));
	}
	void TearDown() override
	{
		if (RI)
			Device->Unlock(RI);
		if (Device)
			Device->ConditionalDestroy();
	}
	template <class C> C* New() { return ConstructObject<C>(C::StaticClass(), UObject::GetTransientPackage()); }
	// The defaults give a projector without a base material; tests that need one set
	// SurfaceMaterial afterwards.
	UProjectorMaterial* Projector(UMaterial* Projected, BYTE FrameBlend, BYTE MaterialBlend = 0)
	{
		UProjectorMaterial* M = New<UProjectorMaterial>();
		M->ProjectedMaterial = Projected;
		M->FrameBufferBlend = FrameBlend;
		M->BaseMaterialBlend = MaterialBlend;
		return M;
	}
	// Decodes M alone (no fallback walk); the pass count or -1.
	UBOOL Decode(UProjectorMaterial* M)
	{
		RI->EnableLighting(0, 0, 0, nullptr, 0, FSphere(FVector(0, 0, 0), 0));
		// The direct call below skips SetMaterial, so this puts the state on a known footing
		// first, whatever an earlier decode left behind.
		RI->SetMaterial(nullptr, nullptr, nullptr, nullptr);
		Error.Empty();
		ErrorMaterial = nullptr;
		FOpenGLModifierInfo Info;
		// Passes on SetProjectorMaterial's own result, which the tests read as drawn or refused,
		// with the reason in Error.
		return RI->SetProjectorMaterial(M, Info, &Error, &ErrorMaterial);
	}
	FOpenGLMaterialState& Pass() { return *RI->CurrentState->MaterialStates[0]; }
};
} // namespace

TEST_F(OpenGLProjectorFake, AdditiveProjectionsAddWithBlackFogAndNoDepthWrites)
{
	UProjectorMaterial* M = Projector(SolidKitTexture(4, 4, FColor(255, 0, 0, 255)), 3);
	ASSERT_TRUE(Decode(M)) << ProjectorText(Error);
	EXPECT_EQ(Pass().SrcBlend, GL_ONE);
	EXPECT_EQ(Pass().DstBlend, GL_ONE);
	EXPECT_TRUE(Pass().OverrideFogColor);
	// Black added to the frame changes nothing, so fully fogged parts of the projection fade out
	// instead of brightening the surface.
	EXPECT_EQ(Pass().OverriddenFogColor, FColor(0, 0, 0, 0));
	EXPECT_FALSE(Pass().ZWrite);
	// The projected texture, then the facing cube map multiplying it.
	ASSERT_EQ(Pass().StagesUsed, 2);
	EXPECT_EQ(Pass().Stages[0].TexGenMode, TCS_WorldCoords);
	const FOpenGLMaterialStateStage& Facing = Pass().Stages[1];
	EXPECT_EQ(Facing.TexGenMode, TCS_ProjectorCoords);
	// Multiplying suits an additive blend: where the cube map is black the product is black and
	// nothing is added.
	EXPECT_EQ(Facing.ColorOp, GL_MODULATE);
	EXPECT_EQ(Facing.ColorSource0, T);
	EXPECT_EQ(Facing.ColorOperand0, GL_SRC_COLOR);
	EXPECT_EQ(Facing.ColorSource1, P);
	EXPECT_EQ(Facing.Texture, RI->CacheTexture(appOpenGLProjectorCubeMap()));
}

TEST_F(OpenGLProjectorFake, WorldPositionMatricesKeepTheirTranslation)
{
	// The projected stage's matrix takes world positions (three generated
	// coordinates): its translation stays in the fourth row, unprojected
	// or projected (the fourth column then copies the third). The facing
	// cube map has no translation at all.
	for (const bool bProjected : {false, true})
	{
		SCOPED_TRACE(bProjected ? "projected" : "orthographic");
		UProjectorMaterial* M = Projector(SolidKitTexture(4, 4, FColor(255, 0, 0, 255)), 2);
		// Each axis has its own scale and each translation its own value, so a swapped row or
		// column would show in the printed matrix.
		M->ProjectionTransform = FMatrix(FPlane(0.25f, 0, 0, 0), FPlane(0, 0.5f, 0, 0), FPlane(0, 0, 2, 0),
		                                 FPlane(3, 4, 5, 1));
		M->bPerspective = bProjected;
		ASSERT_TRUE(Decode(M)) << ProjectorText(Error);
		ASSERT_EQ(Pass().StagesUsed, 2);
		// Decoding only fills the state; the matrices are sent by SetMaterialBlending, one for
		// each stage.
		Fake.Calls.clear();
		RI->SetMaterialBlending(&Pass());
		const std::vector<std::string> Loads = Fake.CallsStarting("glLoadMatrixf(");
		ASSERT_EQ(Loads.size(), 2u);
		// The numbers print row by row. For the point (4, 2, 1) both matrices give s = 4 * 0.25 +
		// 3 = 4, t = 2 * 0.5 + 4 = 5 and r = 2 + 5 = 7. The projected one also gives q = 7, so the
		// lookup divides by depth; the other keeps q = 1.
		EXPECT_EQ(Loads[0], bProjected ? "glLoadMatrixf(0.25,0,0,0,0,0.5,0,0,0,0,2,2,3,4,5,5)"
		                               : "glLoadMatrixf(0.25,0,0,0,0,0.5,0,0,0,0,2,0,3,4,5,1)");
		// The last nine characters are the end of the fourth row, which must hold no translation.
		EXPECT_EQ(Loads[1].substr(Loads[1].size() - 9), ",0,0,0,1)") << Loads[1];
	}
}

TEST_F(OpenGLProjectorFake, FrameBufferBlendsAndTheGreyConstant)
{
	const struct
	{
		BYTE Blend;
		INT Src, Dst;
		INT Fog; // -1 none
		// The facing stage has to fade towards whatever leaves the frame unchanged. Additive
		// blending fades to black by multiplying; the doubling multiply fades to grey 127, which
		// takes an interpolation with the constant. With alpha blending the colour passes through
		// unchanged.
		INT FacingOp;
	} Rows[] = {
	    {2, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, -1, GL_REPLACE},
	    {3, GL_ONE, GL_ONE, 0, GL_MODULATE},
	    {0, GL_DST_COLOR, GL_SRC_COLOR, 127, GL_INTERPOLATE_ARB},
	    {7, GL_DST_COLOR, GL_SRC_COLOR, 127, GL_INTERPOLATE_ARB},
	};
	for (const auto& R : Rows)
	{
		// Blend 7 is expected to give the same pass as blend 0.
		UProjectorMaterial* M = Projector(SolidKitTexture(4, 4, FColor(9, 9, 9, 255)), R.Blend);
		ASSERT_TRUE(Decode(M)) << int(R.Blend);
		EXPECT_EQ(Pass().SrcBlend, R.Src) << int(R.Blend);
		EXPECT_EQ(Pass().DstBlend, R.Dst) << int(R.Blend);
		EXPECT_EQ(Pass().OverrideFogColor, R.Fog >= 0) << int(R.Blend);
		if (R.Fog >= 0)
		{
			EXPECT_EQ(Pass().OverriddenFogColor.R, R.Fog);
		}
		EXPECT_EQ(Pass().Stages[1].ColorOp, R.FacingOp) << int(R.Blend);
		if (R.FacingOp == GL_INTERPOLATE_ARB)
		{
			EXPECT_EQ(Pass().ConstantColor, FColor(127, 127, 127, 0));
			EXPECT_EQ(Pass().Stages[1].ColorSource1, K);
		}
	}
}

TEST_F(OpenGLProjectorFake, BatchedProjectionsTakeTheirIntensityFromTheVertices)
{
	// Material blending 0 with a bitmap: the intensity is in the projected
	// stage, one stage in all.
	UProjectorMaterial* M = Projector(SolidKitTexture(4, 4, FColor(9, 9, 9, 255)), 3);
	M->bPrecomputedCoords = 1;
	ASSERT_TRUE(Decode(M)) << ProjectorText(Error);
	ASSERT_EQ(Pass().StagesUsed, 1);
	const FOpenGLMaterialStateStage& S0 = Pass().Stages[0];
	EXPECT_EQ(S0.ColorOp, GL_MODULATE);
	EXPECT_EQ(S0.ColorSource0, V);
	// The stage multiplies by the vertex alpha in place of a colour, so the batched vertices carry
	// the intensity there.
	EXPECT_EQ(S0.ColorOperand0, GL_SRC_ALPHA);
	EXPECT_EQ(S0.ColorSource1, T);
	EXPECT_EQ(S0.TexCoordIndex, 0);
	EXPECT_TRUE(S0.TexCoordProjected);
	// Modulating with the base: the vertex attenuation is a stage of its
	// own, but not on a device with two units.
	UTexture* Base = SolidKitTexture(4, 4, FColor(1, 2, 3, 255));
	M->BaseMaterialBlend = 1;
	M->SurfaceMaterial = Base;
	ASSERT_TRUE(Decode(M)) << ProjectorText(Error);
	ASSERT_EQ(Pass().StagesUsed, 3);
	EXPECT_EQ(Pass().Stages[0].TexCoordIndex, 1) << "the base coordinates";
	// The product with the base is doubled, so a mid-grey factor leaves the other one about as
	// bright as it was.
	EXPECT_EQ(Pass().Stages[1].ColorScale, 2.f);
	EXPECT_EQ(Pass().Stages[2].ColorSource0, V);
	// Set after Init on purpose: the decoder reads the unit count on each call, so the same
	// material can be tried on a smaller device.
	Device->NumTextureUnits = 2;
	ASSERT_TRUE(Decode(M)) << ProjectorText(Error);
	// Lacking a third unit is no failure here: the vertex attenuation stage is left out and the
	// projection is still drawn.
	EXPECT_EQ(Pass().StagesUsed, 2);
}

TEST_F(OpenGLProjectorFake, TwoUnitsDropFeaturesAlongTheFallbackChain)
{
	Device->NumTextureUnits = 2;
	UShader* Base = ConstructObject<UShader>(UShader::StaticClass(), UObject::GetTransientPackage());
	Base->Diffuse = SolidKitTexture(4, 4, FColor(1, 2, 3, 255));
	Base->Opacity = SolidKitTexture(4, 4, FColor(0, 0, 0, 128));
	UTexture* Gradient = SolidKitTexture(4, 4, FColor(255, 255, 255, 255));
	FProjectorRenderInfo Record;
	Record.Material = SolidKitTexture(4, 4, FColor(9, 9, 9, 255));
	Record.GradientBitmap = Gradient;
	Record.RenderFlags = PRI_Gradient | PRI_BaseAlpha;
	// GetMaterial builds the whole chain from the record. Each link gives up one more feature, and
	// the last falls back to the base shader itself.
	UProjectorMaterial* Full = static_cast<UProjectorMaterial*>(Record.GetMaterial(nullptr, Base));
	UProjectorMaterial* NoGradient = static_cast<UProjectorMaterial*>(Full->FallbackMaterial);
	UProjectorMaterial* NoFacing = static_cast<UProjectorMaterial*>(NoGradient->FallbackMaterial);
	ASSERT_NE(NoFacing, nullptr);
	EXPECT_EQ(NoFacing->FallbackMaterial, Base);
	// Decode takes no fallback, so each link can be tested for its own reason: the full one runs
	// out of units at the base opacity, the next at the directional attenuation, and the third
	// fits in two.
	EXPECT_FALSE(Decode(Full));
	EXPECT_EQ(Error, FString(TEXT("No stages left for base opacity")));
	EXPECT_EQ(ErrorMaterial, Full);
	EXPECT_FALSE(Decode(NoGradient));
	EXPECT_EQ(Error, FString(TEXT("No stages left for directional attenuation")));
	EXPECT_TRUE(Decode(NoFacing)) << ProjectorText(Error);
	EXPECT_EQ(Pass().StagesUsed, 2);
	// Through SetMaterial the chain ends on the third.
	RI->SetMaterial(Full, nullptr, nullptr, nullptr);
	EXPECT_EQ(RI->CurrentState->NumMaterialStates, 1);
	EXPECT_EQ(Pass().StagesUsed, 2);
}

TEST_F(OpenGLProjectorFake, ACombinerOverAComplexBaseCannotBeDrawn)
{
	UCombiner* Projected = New<UCombiner>();
	Projected->Material1 = SolidKitTexture(4, 4, FColor(9, 9, 9, 255));
	Projected->Material2 = SolidKitTexture(4, 4, FColor(8, 8, 8, 255));
	UCombiner* Diffuse = New<UCombiner>();
	Diffuse->Material1 = SolidKitTexture(4, 4, FColor(7, 7, 7, 255));
	Diffuse->Material2 = SolidKitTexture(4, 4, FColor(6, 6, 6, 255));
	UShader* Base = New<UShader>();
	Base->Diffuse = Diffuse;
	// Both sides are two-bitmap combiners. One of them being simple would be enough, so neither
	// may be replaced by a plain texture in this test.
	UProjectorMaterial* M = Projector(Projected, 3, 1);
	M->SurfaceMaterial = Base;
	M->bIncludeBackFaces = 1;
	EXPECT_FALSE(Decode(M));
	EXPECT_EQ(Error, FString(TEXT("Either projected texture or base material must be simple.")));
	// The projector is reported, not the combiner or the base shader inside it.
	EXPECT_EQ(ErrorMaterial, M);
}

TEST_F(OpenGLProjectorFake, TheFacingCubeMapIsBrightAlongPlusZ)
{
	FProjectorCubeMap* Cube = appOpenGLProjectorCubeMap();
	ASSERT_EQ(Cube->Size, 32);
	// Faces are numbered 0 to 5, so 6 is the first index past the end and must give null.
	EXPECT_EQ(Cube->GetFace(6), nullptr);
	std::vector<BYTE> Texels(32 * 32 * 4);
	Cube->GetFace(4)->GetTextureData(0, Texels.data(), 32 * 4, TEXF_RGBA8, 0);
	// Texel (16, 16) starts at byte (16 * 32 + 16) * 4 = 2112. The size is even, so no texel
	// centre lies exactly on the axis, and the check accepts values a little under 255.
	const BYTE* Centre = &Texels[(16 * 32 + 16) * 4];
	for (INT k = 0; k < 4; k++)
		EXPECT_GE(Centre[k], 250);
	// The buffer still holds the bright face 4, so the zeros below can only come from this call.
	Cube->GetFace(5)->GetTextureData(0, Texels.data(), 32 * 4, TEXF_RGBA8, 0);
	for (BYTE B : Texels)
		ASSERT_EQ(B, 0);
	// The second mip is half the size.
	std::vector<BYTE> Small(16 * 16 * 4);
	Cube->GetFace(4)->GetTextureData(1, Small.data(), 16 * 4, TEXF_RGBA8, 0);
	// At 16 texels a side the one next to the centre lies further off the axis, so the bound is
	// lower than on the first mip.
	EXPECT_GE(Small[(8 * 16 + 8) * 4], 245);
}

TEST_F(OpenGLProjectorFake, ParticleBlendingTableAndProjectorStages)
{
	const struct
	{
		// Indexed by blend mode, so the order of the rows is part of the test.
		INT Src, Dst, Fog;
	} Rows[7] = {{GL_ONE, GL_ZERO, -1},
	             {GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, -1},
	             {GL_DST_COLOR, GL_SRC_COLOR, 127},
	             {GL_ONE, GL_ONE, 0},
	             {GL_ONE, GL_ONE_MINUS_SRC_ALPHA, 0},
	             {GL_ZERO, GL_ONE_MINUS_SRC_COLOR, 0},
	             {GL_ONE, GL_ONE_MINUS_SRC_COLOR, 0}};
	UParticleMaterial* M = New<UParticleMaterial>();
	M->Texture = SolidKitTexture(4, 4, FColor(9, 9, 9, 255));
	for (INT b = 0; b < 7; b++)
	{
		M->BlendMode = b;
		// Starts each mode from the same state, so a value left by the previous row cannot satisfy
		// the checks.
		RI->SetMaterial(nullptr, nullptr, nullptr, nullptr);
		FOpenGLModifierInfo Info;
		ASSERT_TRUE(RI->SetParticleMaterial(M, Info, nullptr, nullptr));
		EXPECT_EQ(Pass().SrcBlend, Rows[b].Src) << b;
		EXPECT_EQ(Pass().DstBlend, Rows[b].Dst) << b;
		EXPECT_EQ(Pass().OverrideFogColor, Rows[b].Fog >= 0) << b;
		if (Rows[b].Fog >= 0)
		{
			EXPECT_EQ(Pass().OverriddenFogColor.R, Rows[b].Fog) << b;
		}
	}
	// Three projectors on four units take stages 1 to 3.
	M->BlendMode = 1;
	M->bAcceptsProjectors = 1;
	M->NumProjectors = 3;
	for (INT i = 0; i < 3; i++)
		M->Projectors[i].Texture = SolidKitTexture(4, 4, FColor(BYTE(10 + i), 0, 0, 255));
	RI->SetMaterial(nullptr, nullptr, nullptr, nullptr);
	FOpenGLModifierInfo Info;
	ASSERT_TRUE(RI->SetParticleMaterial(M, Info, nullptr, nullptr));
	// One stage for the particle's own texture and one for each of the three projectors use up all
	// four units.
	ASSERT_EQ(Pass().StagesUsed, 4);
	for (INT s = 1; s <= 3; s++)
		EXPECT_EQ(Pass().Stages[s].TexGenMode, TCS_WorldCoords) << s;
	EXPECT_NE(Pass().Stages[0].Texture, nullptr);
	// A material that is no bitmap draws untextured.
	M->Texture = New<UShader>();
	M->NumProjectors = 0;
	ASSERT_TRUE(RI->SetParticleMaterial(M, Info, nullptr, nullptr));
	// The state is not reset before this call and stage 0 had a texture before, so the null must
	// have been written by this decode.
	EXPECT_EQ(Pass().Stages[0].Texture, nullptr);
	EXPECT_EQ(Pass().StagesUsed, 1);
	// Sub-image blending on four units takes three stages; on two it is
	// given up for good and one stage draws the first sub-image.
	M->Texture = SolidKitTexture(4, 4, FColor(9, 9, 9, 255));
	M->bBlendSubImages = 1;
	ASSERT_TRUE(RI->SetParticleMaterial(M, Info, nullptr, nullptr));
	EXPECT_EQ(Pass().StagesUsed, 3);
	Device->NumTextureUnits = 2;
	ASSERT_TRUE(RI->SetParticleMaterial(M, Info, nullptr, nullptr));
	// The flag is cleared in the material itself, so it would stay off even if more units became
	// available later.
	EXPECT_FALSE(M->bBlendSubImages);
	EXPECT_EQ(Pass().StagesUsed, 1);
}

TEST_F(OpenGLProjectorFake, LightingOnlyByModulationAndLightMap)
{
	UTexture* LightMap = SolidKitTexture(4, 4, FColor(100, 100, 100, 255));
	for (UBOOL bTwice : {0, 1})
		for (UBOOL bLightMap : {0, 1})
		{
			// The third argument doubles the lighting and the fourth is the light map. The loops
			// cover the four combinations, since the two features use different stages and should
			// not affect each other.
			RI->EnableLighting(1, 1, bTwice, bLightMap ? LightMap->GetRenderInterface() : nullptr, 1,
			                   FSphere(FVector(0, 0, 0), 0));
			RI->SetMaterial(nullptr, nullptr, nullptr, nullptr);
			RI->SetLightingOnlyMaterial();
			const FOpenGLMaterialStateStage& S0 = Pass().Stages[0];
			// Twice the lighting is the lighting added to itself.
			EXPECT_EQ(S0.ColorOp, bTwice ? GL_ADD : GL_REPLACE) << bTwice << bLightMap;
			EXPECT_EQ(S0.ColorSource0, V) << bTwice << bLightMap;
			if (bTwice)
			{
				EXPECT_EQ(S0.ColorSource1, V);
			}
			// Only the colour is doubled; the alpha is the vertex alpha as it stands in all four
			// cases.
			EXPECT_EQ(S0.AlphaOp, GL_REPLACE);
			EXPECT_EQ(S0.AlphaSource0, V);
			ASSERT_EQ(Pass().StagesUsed, bLightMap ? 2 : 1) << bTwice << bLightMap;
			EXPECT_EQ(RI->CurrentState->NumMaterialStates, 1);
			if (bLightMap)
			{
				const FOpenGLMaterialStateStage& S1 = Pass().Stages[1];
				EXPECT_NE(S1.Texture, nullptr);
				EXPECT_EQ(S1.TexCoordIndex, 1) << "the light map's coordinates";
				EXPECT_EQ(S1.ColorOp, GL_MODULATE);
				EXPECT_EQ(S1.ColorSource0, T);
				EXPECT_EQ(S1.ColorSource1, P);
				// Clamping keeps filtering at the border from mixing in texels of the opposite
				// edge.
				EXPECT_EQ(S1.TextureAddressU, GL_CLAMP_TO_EDGE);
			}
		}
}

TEST_F(OpenGLProjectorFake, TerrainPassesByRenderMethod)
{
	UTexture* Layer = SolidKitTexture(4, 4, FColor(20, 40, 60, 255));
	UTexture* Masked = SolidKitTexture(4, 4, FColor(20, 40, 60, 255));
	Masked->bMasked = 1;
	UTexture* Weight = SolidKitTexture(4, 4, FColor(0, 0, 0, 128));
	UTerrainMaterial* M = New<UTerrainMaterial>();
	auto AddLayer = [&](UMaterial* Texture)
	{
		FTerrainMaterialLayer L;
		L.Texture = Texture;
		L.AlphaWeight = Weight;
		L.TextureMatrix = FMatrix::Identity;
		// Num() is read before the layer is added, so the first layer gets 1, the second 2 and so
		// on. This mark later shows which layer's matrix a stage uses.
		L.TextureMatrix.M[3][0] = FLOAT(M->Layers.Num() + 1);
		M->Layers.AddItem(L);
	};
	// Hides the fixture's Decode, which takes projector materials. It clears the state the same
	// way and then calls the terrain decoder directly.
	auto Decode = [&]()
	{
		RI->SetMaterial(nullptr, nullptr, nullptr, nullptr);
		Error.Empty();
		FOpenGLModifierInfo Info;
		return RI->SetTerrainMaterial(M, Info, &Error, &ErrorMaterial);
	};
	// No layer: refused.
	M->RenderMethod = RM_AlphaMap;
	// The list is still empty here, so this must come before the first AddLayer.
	EXPECT_FALSE(Decode());
	EXPECT_EQ(ProjectorText(Error), "Terrain layers must be Shaders or a BitmapMaterials.");

	// One layer by its alpha map: the first pass overwrites, later ones
	// blend by the weight, which an opaque layer takes alone and a masked
	// one multiplies with its own alpha.
	AddLayer(Layer);
	const struct
	{
		UBOOL bFirst, bLit;
		UTexture* Texture;
		// WeightAlphaOp is the alpha operation of the second stage, the one that applies the
		// weight.
		INT Src, Dst, AlphaTest, ColorOp, WeightAlphaOp;
	} Cases[] = {
	    {1, 0, Layer, GL_ONE, GL_ZERO, 0, GL_REPLACE, GL_REPLACE},
	    {1, 1, Layer, GL_ONE, GL_ZERO, 0, GL_MODULATE, GL_REPLACE},
	    {0, 1, Layer, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, 1, GL_MODULATE, GL_REPLACE},
	    {0, 0, Masked, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, 1, GL_REPLACE, GL_MODULATE},
	};
	for (const auto& C : Cases)
	{
		M->FirstPass = C.bFirst;
		// Only the texture is replaced, so the layer keeps its weight and its matrix through all
		// the cases.
		M->Layers(0).Texture = C.Texture;
		RI->EnableLighting(0, C.bLit, 0, nullptr, 0, FSphere(FVector(0, 0, 0), 0));
		ASSERT_TRUE(Decode()) << ProjectorText(Error);
		const std::string Row = std::to_string(C.bFirst) + std::to_string(C.bLit);
		EXPECT_EQ(Pass().SrcBlend, C.Src) << Row;
		EXPECT_EQ(Pass().DstBlend, C.Dst) << Row;
		EXPECT_EQ(Pass().AlphaTest, C.AlphaTest) << Row;
		// Depth is written even by the blended later passes, unlike the adding passes of the
		// packed weights further down.
		EXPECT_TRUE(Pass().ZWrite);
		ASSERT_EQ(Pass().StagesUsed, 2) << Row;
		const FOpenGLMaterialStateStage& S0 = Pass().Stages[0];
		EXPECT_EQ(S0.ColorOp, C.ColorOp) << Row;
		// Lit layers are scaled by two, so a vertex light of 0.5 shows the texture at its own
		// brightness.
		EXPECT_EQ(S0.ColorScale, C.bLit ? 2.f : 1.f) << Row;
		EXPECT_EQ(S0.TexGenMode, TCS_WorldCoords) << Row;
		EXPECT_EQ(Pass().Stages[1].AlphaOp, C.WeightAlphaOp) << Row;
		EXPECT_EQ(Pass().Stages[1].ColorSource0, P) << Row;
		EXPECT_EQ(RI->CurrentState->NumMaterialStates, 1);
	}

	// A shader layer: only the shader's first pass (its specular would
	// add another).
	UShader* Shader = New<UShader>();
	Shader->Diffuse = Layer;
	Shader->Specular = SolidKitTexture(4, 4, FColor(255, 255, 255, 255));
	M->Layers(0).Texture = Shader;
	M->FirstPass = 1;
	ASSERT_TRUE(Decode()) << ProjectorText(Error);
	// Lighting is still off from the last case, and the specular must not turn into a second pass.
	EXPECT_EQ(RI->CurrentState->NumMaterialStates, 1);

	// The packed weights: the weight texture, then up to four layers; the
	// first pass overwrites, the others add under black fog.
	M->Layers(0).Texture = Layer;
	// Together with the layer already there this makes five, one more than a pass can take. The
	// five stages checked below are the weight texture and the first four layers.
	for (INT i = 0; i < 4; i++)
		AddLayer(Layer);
	M->RenderMethod = RM_CombinedWeightMap;
	for (UBOOL bFirst : {1, 0})
	{
		M->FirstPass = bFirst;
		ASSERT_TRUE(Decode()) << ProjectorText(Error);
		EXPECT_EQ(Pass().SrcBlend, GL_ONE) << bFirst;
		EXPECT_EQ(Pass().DstBlend, bFirst ? GL_ZERO : GL_ONE) << bFirst;
		// The first pass writes the depth; the adding passes only brighten what is already there.
		// Black fog keeps them from adding the fog colour again.
		EXPECT_EQ(Pass().ZWrite, bFirst) << bFirst;
		EXPECT_EQ(Pass().OverrideFogColor, !bFirst) << bFirst;
		EXPECT_EQ(Pass().StagesUsed, 5) << bFirst;
		for (INT s = 1; s <= 4; s++)
		{
			EXPECT_EQ(Pass().Stages[s].TexGenMode, TCS_WorldCoords) << s;
			// Stage 0 holds the weights, so stage s draws layer s - 1, which AddLayer marked with
			// the value s.
			EXPECT_EQ(Pass().Stages[s].TexMatrix.M[3][0], FLOAT(s)) << "layer " << s - 1 << "'s own matrix";
		}
	}
}
