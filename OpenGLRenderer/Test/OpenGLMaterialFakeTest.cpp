// Materials against the fake GL: how SetMaterial decodes material trees into
// passes and stages, the fallback loop and its bounds, the per-unit stage
// cache, lights and fog as sent to GL.
#include "Kit/RenderTestKit.h"
#include "TestSupport.h"
#include "ZrActorRecords.h"

#include <gtest/gtest.h>

#include <math.h>

using namespace ZrRenderTest;

namespace
{
using namespace CombinerSources;

// Each test runs against one device over the fake GL, locked for drawing. SetUp replaces the
// class-wide default material with a known texture, so "the default was drawn" can be checked by
// comparing a stage's texture with Cached(Default). The default object outlives the test, so
// TearDown has to put the saved material back.
class OpenGLMaterialFake : public testing::Test
{
protected:
	// The fake GL, the hooks and the log are members, so they exist before SetUp creates the
	// device and are destroyed only after TearDown has finished with it.
	FFakeGL Fake;
	FTestViewportHooks Hooks;
	ZrTest::FLogCapture Log;
	UOpenGLRenderDevice* Device = nullptr;
	FOpenGLRenderInterface* RI = nullptr;
	UMaterial* SavedDefault = nullptr;
	UTexture* Default = nullptr;

	void SetUp() override
	{
		// The leading space matters: the names are appended to a space-separated list that may
		// already have entries.
		Fake.Extensions += " GL_ARB_texture_env_combine GL_ATI_texture_env_combine3 GL_EXT_texture_lod_bias";
		Device = NewDevice();
		ASSERT_TRUE(Device->Init());
		ASSERT_TRUE(Device->SetRes(TestViewport(), 640, 480, 0, 4));
		UMaterial* Defaults = static_cast<UMaterial*>(UMaterial::StaticClass()->GetDefaultObject());
		SavedDefault = Defaults->DefaultMaterial;
		Default = SolidKitTexture(4, 4, FColor(1, 2, 3, 255));
		Defaults->DefaultMaterial = Default;
		RI = static_cast<FOpenGLRenderInterface*>(Device->Lock(TestViewport(), nullptr, nullptr));
		// Drops the calls made while setting up, so the tests see only what they cause themselves.
		Fake.Calls.clear();
	}
	void TearDown() override
	{
		// gtest runs TearDown even when an assertion in SetUp failed, so either pointer may still
		// be null. The interface is unlocked before its device is destroyed.
		if (RI)
			Device->Unlock(RI);
		static_cast<UMaterial*>(UMaterial::StaticClass()->GetDefaultObject())->DefaultMaterial = SavedDefault;
		if (Device)
			Device->ConditionalDestroy();
	}
	template <class C> C* New()
	{
		return ConstructObject<C>(C::StaticClass(), UObject::GetTransientPackage());
	}
	UTexture* Tex(FColor C = FColor(255, 0, 0, 255))
	{
		return SolidKitTexture(4, 4, C);
	}
	// Decodes M with the given lighting; returns the pass count.
	INT Decode(UMaterial* M, UBOOL Static = 0, UBOOL Dynamic = 0, UTexture* Lightmap = nullptr)
	{
		// Lighting is set before the material because the decoded stages depend on it: the same
		// bitmap is a plain replace when unlit and a modulate when lit.
		RI->EnableLighting(Dynamic, Static, 0, Lightmap ? Lightmap->GetRenderInterface() : nullptr, 0,
		                   FSphere(FVector(0, 0, 0), 0));
		Error.Empty();
		ErrorMaterial = nullptr;
		// Starting at -1 keeps a SetMaterial that never writes the count from passing for a real
		// number of passes.
		INT Passes = -1;
		RI->SetMaterial(M, &Error, &ErrorMaterial, &Passes);
		return Passes;
	}
	// Refers to the interface's own state, not a copy, so read it before the next Decode. The
	// index should be below the count Decode returned.
	FOpenGLMaterialState& Pass(INT i) { return *RI->CurrentState->MaterialStates[i]; }
	// Gives the cache entry for a texture, so a test can identify what a stage draws by comparing
	// pointers.
	FOpenGLTexture* Cached(UTexture* Tx) { return RI->CacheTexture(Tx->GetRenderInterface()); }

	FString Error;
	UMaterial* ErrorMaterial = nullptr;
};

struct FStageWant
{
	INT ColorOp, C0, C1;
};

// Uses EXPECT so that one run reports all three mismatches. What names the stage, because gtest
// prints the line in this helper and not the caller's.
void ExpectStage(const FOpenGLMaterialStateStage& S, const FStageWant& W, const char* What)
{
	EXPECT_EQ(S.ColorOp, W.ColorOp) << What;
	EXPECT_EQ(S.ColorSource0, W.C0) << What;
	EXPECT_EQ(S.ColorSource1, W.C1) << What;
}
} // namespace

TEST_F(OpenGLMaterialFake, NullAndPrecacheModeZeroDecodeTheDefaultMaterial)
{
	for (INT Mode = 0; Mode < 2; Mode++)
	{
		// The two rows separate the causes: row 0 passes a real texture under
		// PRECACHE_VertexBuffers, row 1 passes null under PRECACHE_All. Either one alone must lead
		// to the default texture.
		RI->SetPrecacheMode(Mode ? PRECACHE_All : PRECACHE_VertexBuffers);
		UMaterial* M = Mode ? nullptr : static_cast<UMaterial*>(Tex(FColor(9, 9, 9, 255)));
		ASSERT_EQ(Decode(M), 1);
		EXPECT_EQ(Pass(0).StagesUsed, 1);
		EXPECT_EQ(Pass(0).Stages[0].Texture, Cached(Default)) << Mode;
	}
}

TEST_F(OpenGLMaterialFake, ShaderOutputBlendingTable)
{
	const struct
	{
		BYTE Blending;
		UBOOL Opacity;
		// GL computes source * Src + frame * Dst, and the fog value is the source colour that
		// leaves the frame alone. With GL_DST_COLOR and GL_SRC_COLOR that is 2 * source * frame,
		// so grey 127 gives 2 * 127 / 255, about 1. Where the source is added or darkens by its
		// own colour, black does it. Ordinary alpha blending needs no override.
		INT Src, Dst;
		UBOOL AlphaTest;
		BYTE AlphaRef;
		UBOOL ZWrite;
		INT Fog; // -1 none
	} Rows[] = {
	    {0, 0, GL_ONE, GL_ZERO, 0, 0, 1, -1},
	    {0, 1, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, 1, 0, 0, -1},
	    {1, 0, GL_ONE, GL_ZERO, 1, 127, 1, -1},
	    {2, 0, GL_DST_COLOR, GL_SRC_COLOR, 0, 0, 0, 127},
	    {3, 0, GL_ONE, GL_ONE, 0, 0, 0, 0},
	    {4, 0, GL_ZERO, GL_ONE, 0, 0, 0, -1},
	    {5, 0, GL_ONE, GL_ONE_MINUS_SRC_COLOR, 0, 0, 0, 0},
	    {6, 0, GL_ZERO, GL_ONE_MINUS_SRC_COLOR, 0, 0, 0, 0},
	};
	for (const auto& R : Rows)
	{
		UShader* S = New<UShader>();
		S->Diffuse = Tex();
		S->OutputBlending = R.Blending;
		// The first two rows share blending 0 and differ only in this texture, which alone turns
		// an opaque pass into an alpha-blended one without depth writes.
		if (R.Opacity)
			S->Opacity = Tex(FColor(0, 0, 0, 128));
		ASSERT_EQ(Decode(S), 1) << int(R.Blending);
		const FOpenGLMaterialState& Base = Pass(0);
		EXPECT_EQ(Base.SrcBlend, R.Src) << int(R.Blending);
		EXPECT_EQ(Base.DstBlend, R.Dst) << int(R.Blending);
		EXPECT_EQ(Base.AlphaTest, R.AlphaTest) << int(R.Blending);
		EXPECT_EQ(Base.AlphaRef, R.AlphaRef) << int(R.Blending);
		EXPECT_EQ(Base.ZWrite, R.ZWrite) << int(R.Blending);
		// Compares with a bool, so the flag has to be exactly 0 or 1 and not just non-zero.
		EXPECT_EQ(Base.OverrideFogColor, R.Fog >= 0) << int(R.Blending);
		if (R.Fog >= 0)
		{
			EXPECT_EQ(Base.OverriddenFogColor, FColor(BYTE(R.Fog), BYTE(R.Fog), BYTE(R.Fog), 0));
		}
	}
}

TEST_F(OpenGLMaterialFake, ShaderLayoutsOverUnitsAndPasses)
{
	UTexture* Lightmap = Tex(FColor(128, 128, 128, 255));
	// A plain diffuse bitmap on a vertex-lit object: one pass of one stage.
	UShader* Plain = New<UShader>();
	Plain->Diffuse = Tex();
	ASSERT_EQ(Decode(Plain, 1), 1);
	EXPECT_EQ(Pass(0).StagesUsed, 1);
	ExpectStage(Pass(0).Stages[0], {GL_MODULATE, T, V}, "modulated by the vertex lighting");

	// With a light map as well: one pass of two stages.
	ASSERT_EQ(Decode(Plain, 1, 0, Lightmap), 1);
	ASSERT_EQ(Pass(0).StagesUsed, 2);
	ExpectStage(Pass(0).Stages[0], {GL_MODULATE, T, V}, "stage 0");
	ExpectStage(Pass(0).Stages[1], {GL_MODULATE, T, P}, "light-map stage");
	// The light map reads the second set of texture coordinates, while the diffuse bitmap keeps
	// its own.
	EXPECT_EQ(Pass(0).Stages[1].TexCoordIndex, 1);
	EXPECT_EQ(Pass(0).Stages[1].Texture, Cached(Lightmap));

	// A two-stage combiner as diffuse: a second, modulating lighting pass.
	UCombiner* C = New<UCombiner>();
	C->Material1 = Tex();
	C->Material2 = Tex(FColor(0, 255, 0, 255));
	C->CombineOperation = CO_Multiply;
	UShader* Combined = New<UShader>();
	Combined->Diffuse = C;
	// The combiner already fills two stages, so the lighting moves to a pass of its own instead of
	// being folded into the first.
	ASSERT_EQ(Decode(Combined, 1, 0, Lightmap), 2);
	EXPECT_EQ(Pass(0).StagesUsed, 2);
	EXPECT_EQ(Pass(1).StagesUsed, 1);
	// These factors give 2 * lighting * frame: a lighting value of 0.5 keeps the first pass as it
	// is, and 1.0 doubles it up to the clamp.
	EXPECT_EQ(Pass(1).SrcBlend, GL_DST_COLOR);
	EXPECT_EQ(Pass(1).DstBlend, GL_SRC_COLOR);
	ExpectStage(Pass(1).Stages[0], {GL_MODULATE, T, V}, "lighting pass");
	// The second pass covers the same surface again, so it has no new depth to write.
	EXPECT_EQ(Pass(1).ZWrite, 0);
}

TEST_F(OpenGLMaterialFake, CombinerOperationsAndErrors)
{
	// A second, different constant in one pass fails, and the default
	// material is drawn instead.
	UConstantColor* Red = New<UConstantColor>();
	Red->Color = FColor(255, 0, 0, 255);
	UConstantColor* Blue = New<UConstantColor>();
	Blue->Color = FColor(0, 0, 255, 255);
	UCombiner* C = New<UCombiner>();
	C->Material1 = Red;
	C->Material2 = Tex();
	C->Mask = Blue;
	C->CombineOperation = CO_AlphaBlend_With_Mask;
	// The single pass counted here belongs to the default material. The error text survives that
	// second decode, which is why both can be checked.
	ASSERT_EQ(Decode(C), 1);
	EXPECT_EQ(ZrTest::Narrow(*Error), "Only one ConstantMaterial may be used per material.");
	EXPECT_EQ(Pass(0).Stages[0].Texture, Cached(Default));

	const struct
	{
		UMaterial* M1;
		UMaterial* M2;
		const char* Error;
	} Bad[] = {{nullptr, Tex(), "Combiner must specify Material1"},
	           {Red, Blue, "Either Material1 or Material2 must be a simple bitmap material."}};
	// The same combiner is reused for each row, so the mask from the case above is cleared.
	// Otherwise its second constant could be reported instead of the operand error.
	for (const auto& B : Bad)
	{
		C->Material1 = B.M1;
		C->Material2 = B.M2;
		C->Mask = nullptr;
		Decode(C);
		EXPECT_EQ(ZrTest::Narrow(*Error), B.Error);
		// The combiner itself is blamed, not the operand that is missing or unsuitable.
		EXPECT_EQ(ErrorMaterial, C);
	}

	// Colour operations on two bitmaps: the combining stage.
	const struct
	{
		BYTE Op;
		INT ColorOp, C0, C1;
		FLOAT Scale;
	} Ops[] = {{CO_Use_Color_From_Material1, GL_REPLACE, P, P, 1},
	           {CO_Use_Color_From_Material2, GL_REPLACE, T, P, 1},
	           {CO_Multiply, GL_MODULATE, T, P, 2},
	           {CO_Add, GL_ADD, T, P, 1},
	           {CO_Subtract, GL_SUBTRACT_ARB, T, P, 1},
	           {CO_AlphaBlend_With_Mask, GL_INTERPOLATE_ARB, T, P, 1},
	           {CO_Add_With_Mask_Modulation, GL_MODULATE_ADD_ATI, P, T, 1}};
	C->Material1 = Tex();
	C->Material2 = Tex(FColor(0, 255, 0, 128));
	// Set for the whole table, though only the CO_Multiply row expects a scale of 2. The other
	// rows prove that the flag leaves their operations at 1.
	C->Modulate2X = 1;
	for (const auto& O : Ops)
	{
		C->CombineOperation = O.Op;
		ASSERT_EQ(Decode(C), 1);
		ASSERT_EQ(Pass(0).StagesUsed, 2) << int(O.Op);
		const FOpenGLMaterialStateStage& S = Pass(0).Stages[1];
		EXPECT_EQ(S.ColorOp, O.ColorOp) << int(O.Op);
		EXPECT_EQ(S.ColorSource0, O.C0) << int(O.Op);
		EXPECT_EQ(S.ColorSource1, O.C1) << int(O.Op);
		EXPECT_FLOAT_EQ(S.ColorScale, O.Scale) << int(O.Op);
	}
	// Looks at the state left by the last table row, so CO_Add_With_Mask_Modulation has to stay at
	// the end of Ops.
	EXPECT_EQ(Pass(0).ModulateVertexLighting, 0) << "add with mask clears the vertex-lighting fold";

	// A nested combiner takes three stages.
	UCombiner* Outer = New<UCombiner>();
	// C still combines two bitmaps and takes two stages; the outer bitmap adds the third.
	Outer->Material1 = C;
	Outer->Material2 = Tex();
	Outer->CombineOperation = CO_Add;
	ASSERT_EQ(Decode(Outer), 1);
	EXPECT_EQ(Pass(0).StagesUsed, 3);

	// An alpha operation with a foreign mask.
	Outer->AlphaOperation = AO_Add;
	// This new texture is neither operand of Outer, which is what AO_Add refuses. Only the message
	// matters here, so the pass count is ignored.
	Outer->Mask = Tex();
	Decode(Outer);
	EXPECT_EQ(ZrTest::Narrow(*Error),
	          "Combiner Mask must be Material1, or Material2 or None when using Alpha Operation AO_Add.");
}

TEST_F(OpenGLMaterialFake, FinalBlendModesForceTheFogColour)
{
	const struct
	{
		BYTE Mode;
		INT Src, Dst, Fog;
	} Rows[] = {{0, GL_ONE, GL_ZERO, -1},
	            {1, GL_DST_COLOR, GL_SRC_COLOR, 127},
	            {2, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, -1},
	            {3, GL_ONE, GL_ONE_MINUS_SRC_ALPHA, 0},
	            {4, GL_ONE, GL_ONE_MINUS_SRC_COLOR, 0},
	            {5, GL_ZERO, GL_ONE_MINUS_SRC_COLOR, 0},
	            {6, GL_SRC_ALPHA, GL_ONE, 0},
	            {7, GL_ZERO, GL_ONE, 0}};
	for (const auto& R : Rows)
	{
		UFinalBlend* F = New<UFinalBlend>();
		F->Material = Tex();
		F->FrameBufferBlending = R.Mode;
		// The alpha test and its reference are the same in each row, to show that they reach the
		// pass whatever the blend mode is.
		F->AlphaTest = 1;
		F->AlphaRef = 33;
		F->ZTest = 1;
		ASSERT_EQ(Decode(F), 1);
		EXPECT_EQ(Pass(0).SrcBlend, R.Src) << int(R.Mode);
		EXPECT_EQ(Pass(0).DstBlend, R.Dst) << int(R.Mode);
		EXPECT_EQ(Pass(0).OverrideFogColor, R.Fog >= 0) << int(R.Mode);
		// The fog value follows the same rule as for shaders: 127 for the doubling multiply, 0
		// where black leaves the frame unchanged, none for opaque and plain alpha blending.
		if (R.Fog >= 0)
		{
			EXPECT_EQ(Pass(0).OverriddenFogColor.R, R.Fog) << int(R.Mode);
		}
		EXPECT_EQ(Pass(0).AlphaRef, 33);
		// Only ZTest was switched on, and depth writes stay off even for the opaque mode 0.
		EXPECT_EQ(Pass(0).ZWrite, 0);
	}
}

TEST_F(OpenGLMaterialFake, MaskedTextureAndColourModifier)
{
	UTexture* Masked = Tex();
	Masked->bMasked = 1;
	ASSERT_EQ(Decode(Masked), 1);
	EXPECT_EQ(Pass(0).StagesUsed, 1);
	// Masked texels are kept or dropped by the alpha test instead of being blended, so the pass
	// can still write depth.
	EXPECT_EQ(Pass(0).AlphaTest, 1);
	EXPECT_EQ(Pass(0).AlphaRef, 127);
	EXPECT_EQ(Pass(0).ZWrite, 1);
	// Unlit, no light map: C = REPLACE(T).
	ExpectStage(Pass(0).Stages[0], {GL_REPLACE, T, P}, "unlit bitmap");

	UColorModifier* C = New<UColorModifier>();
	C->Material = Tex();
	C->Color = FColor(10, 20, 30, 40);
	C->AlphaBlend = 1;
	ASSERT_EQ(Decode(C), 1);
	// The modifier's colour becomes the constant of the pass with its alpha intact, and the stage
	// below multiplies the bitmap by it.
	EXPECT_EQ(Pass(0).ConstantColor, FColor(10, 20, 30, 40));
	EXPECT_EQ(Pass(0).SrcBlend, GL_SRC_ALPHA);
	ExpectStage(Pass(0).Stages[0], {GL_MODULATE, T, K}, "tinted");
}

TEST_F(OpenGLMaterialFake, SecondIdenticalPassSendsNoCombinerValues)
{
	UShader* S = New<UShader>();
	S->Diffuse = Tex();
	Decode(S, 1);
	RI->SetMaterialBlending(&Pass(0));
	EXPECT_FALSE(Fake.CallsStarting("glTexEnvi(").empty());
	// Decoding again rebuilds the pass, so the next call cannot be skipped as "same pass". The
	// values themselves have to be compared with what each unit already holds.
	Decode(S, 1);
	Fake.Calls.clear();
	// The counter runs on through the device's life, so only the difference is checked. The exact
	// figure makes a change in what the stage cache covers show up here.
	const QWORD Suppressed = Device->StageCallsSuppressed;
	RI->SetMaterialBlending(&Pass(0));
	EXPECT_TRUE(Fake.CallsStarting("glTexEnvi(").empty());
	EXPECT_EQ(Device->StageCallsSuppressed - Suppressed, 17u);
	// The same pass again sends nothing at all.
	Fake.Calls.clear();
	// No Decode in between this time, so the whole pass is recognised and nothing is sent, not
	// just no glTexEnvi.
	RI->SetMaterialBlending(&Pass(0));
	EXPECT_TRUE(Fake.Calls.empty());
}

TEST_F(OpenGLMaterialFake, UnknownCoordinateSourceTakesTheFallback)
{
	UTexture* Fallback = Tex(FColor(0, 255, 0, 255));
	UTexModifier* M = New<UTexModifier>();
	M->Material = Tex();
	M->TexCoordSource = TCS_ProjectorCoords;
	M->FallbackMaterial = Fallback;
	ASSERT_EQ(Decode(M), 1);
	// The failure is recorded on the material object itself, not only in the interface.
	EXPECT_TRUE(M->UseFallback);
	EXPECT_EQ(Pass(0).Stages[0].Texture, Cached(Fallback));
	// Without a fallback the default material is drawn; the error stays.
	UTexModifier* Lone = New<UTexModifier>();
	Lone->Material = Tex();
	Lone->TexCoordSource = 12;
	Decode(Lone);
	EXPECT_EQ(ZrTest::Narrow(*Error), "Unknown TexCoordSource 12");
	EXPECT_EQ(Pass(0).Stages[0].Texture, Cached(Default));
}

TEST_F(OpenGLMaterialFake, CircularFallbacksAndSelfReferenceDrawTheDefault)
{
	// Two failing modifiers that fall back to each other.
	UTexModifier* A = New<UTexModifier>();
	UTexModifier* B = New<UTexModifier>();
	A->Material = Tex();
	B->Material = Tex();
	// Source 12 fails in both, so the walk goes from A to B and back to A. It has to stop by
	// itself and settle on the default.
	A->TexCoordSource = B->TexCoordSource = 12;
	A->FallbackMaterial = B;
	B->FallbackMaterial = A;
	ASSERT_EQ(Decode(A), 1);
	EXPECT_EQ(Pass(0).Stages[0].Texture, Cached(Default));

	// A combiner whose first operand is itself.
	UCombiner* Self = New<UCombiner>();
	Self->Material1 = Self;
	Self->Material2 = Tex();
	ASSERT_EQ(Decode(Self), 1);
	EXPECT_EQ(Pass(0).Stages[0].Texture, Cached(Default));
	// rfind from position 0 is a "starts with" test. The object's name is generated here, so the
	// rest of the message is left out.
	EXPECT_TRUE(ZrTest::Narrow(*Error).rfind("Circular material reference in ", 0) == 0);
}

TEST(OpenGLMaterialFakeEditor, SelfReferenceIsReportedInTheEditor)
{
	// The statement runs in a child process, so the changed GLog and GIsEditor do not reach other
	// tests. The pattern is matched against stderr, hence the stderr log, and the combiner gets a
	// fixed name so the message is predictable. Exit code 0 also requires that ErrorMaterial is
	// the combiner.
	EXPECT_EXIT(
	    {
		    FFakeGL Fake;
		    FTestViewportHooks Hooks;
		    ZrTest::FStderrLog Err;
		    GLog = &Err;
		    UOpenGLRenderDevice* Device = NewDevice();
		    Device->Init();
		    Device->SetRes(TestViewport(), 640, 480, 0, 4);
		    GIsEditor = 1;
		    FRenderInterface* RI = Device->Lock(TestViewport(), nullptr, nullptr);
		    UCombiner* Self = ConstructObject<UCombiner>(UCombiner::StaticClass(), UObject::GetTransientPackage(),
		                                                 FName(TEXT("LoopCombiner")));
		    Self->Material1 = Self;
		    FString Error;
		    UMaterial* ErrorMaterial = nullptr;
		    RI->SetMaterial(Self, &Error, &ErrorMaterial, nullptr);
		    exit(ErrorMaterial == Self ? 0 : 1);
	    },
	    testing::ExitedWithCode(0), "Circular material reference in LoopCombiner");
}

/*-----------------------------------------------------------------------------
    Lights and fog.
-----------------------------------------------------------------------------*/

TEST_F(OpenGLMaterialFake, LightSlotsFromSceneLights)
{
	AActor* Actor = ConstructObject<AActor>(AActor::StaticClass(), UObject::GetTransientPackage());
	FDynamicLight Light;
	Light.Actor = Actor;
	Light.Color = FPlane(0.2f, 0.4f, 0.8f, 1.0f);
	Light.Position = FVector(100, 0, 0);
	Light.Direction = FVector(1, 0, 0);
	Light.Radius = 500;
	RI->EnableLighting(1, 0, 0, nullptr, 0, FSphere(FVector(0, 0, 0), 50));
	// A reference to the live slot, so each later SetLight is seen through it without fetching it
	// again.
	const FOpenGLLightState& L = RI->CurrentState->Lights[0];

	Actor->LightEffect = 20; // directional
	RI->SetLight(0, &Light, 1.0f);
	// The directional colour is scaled by 2.25 and not clamped: 0.8 becomes 1.8.
	EXPECT_FLOAT_EQ(L.Diffuse[0], 0.2f * 2.25f);
	EXPECT_FLOAT_EQ(L.Diffuse[2], 0.8f * 2.25f);
	// In GL a position with w = 0 is a direction towards the light, so the light's own direction
	// (1, 0, 0) arrives negated.
	EXPECT_FLOAT_EQ(L.Position[0], -1.0f);
	EXPECT_FLOAT_EQ(L.Position[3], 0.0f);
	EXPECT_FLOAT_EQ(L.ConstantAttenuation, 1.0f);

	Actor->LightEffect = 12; // spot
	Actor->LightCone = 255;
	RI->SetLight(0, &Light, 1.0f);
	EXPECT_TRUE(L.IsSpot);
	// The factor is 90 / 256, so even the largest cone byte stays below 90 degrees, the upper
	// limit GL accepts for a spot cutoff.
	EXPECT_FLOAT_EQ(L.SpotCutoff, 255 * 0.3515625f); // 89.6 degrees
	EXPECT_FLOAT_EQ(L.SpotExponent, 2.0f);
	EXPECT_FLOAT_EQ(L.Diffuse[0], 0.2f * 1.25f);

	// Radii from content that would divide by zero stay finite.
	Actor->LightEffect = 0;
	for (FLOAT Radius : {0.0f, -5.0f, 0.5f})
	{
		Light.Radius = Radius;
		RI->SetLight(0, &Light, 1.0f);
		EXPECT_TRUE(L.Enabled);
		EXPECT_TRUE(isfinite(L.ConstantAttenuation) && isfinite(L.LinearAttenuation) &&
		            isfinite(L.QuadraticAttenuation))
		    << Radius;
	}
	// A null light frees the slot; an index past 7 changes nothing.
	RI->SetLight(0, nullptr, 1.0f);
	EXPECT_FALSE(L.Enabled);
	RI->SetLight(8, &Light, 1.0f);
	// SetLight only changes the stored state that the checks above read; the calls of interest are
	// those CommitLights makes. 0x4000 is GL_LIGHT0, the slot just freed.
	Fake.Calls.clear();
	RI->CommitLights();
	EXPECT_FALSE(Fake.CallsStarting("glDisable(0x4000)").empty());
	EXPECT_FALSE(Fake.CallsStarting("glLightModelfv(").empty());
}

TEST_F(OpenGLMaterialFake, FogStartIsKeptBelowItsEnd)
{
	const struct
	{
		FLOAT Start, End;
		// 0xB63 is GL_FOG_START. The start is held at least one unit below the end and never under
		// zero: 500.5 - 1 gives 499.5, 0.5 - 1 is negative and becomes 0, and 10 is already below
		// 99 and passes unchanged.
		const char* Sent;
	} Rows[] = {{500.f, 500.5f, "glFogf(0xB63,499.5)"}, {0.2f, 0.5f, "glFogf(0xB63,0)"}, {10.f, 100.f, "glFogf(0xB63,10)"}};
	for (const auto& R : Rows)
	{
		Fake.Calls.clear();
		RI->SetDistanceFog(1, R.Start, R.End, FColor(1, 2, 3, 4));
		const auto Sent = Fake.CallsStarting("glFogf(0xB63");
		ASSERT_EQ(Sent.size(), 1u);
		EXPECT_EQ(Sent[0], R.Sent);
	}
}

TEST_F(OpenGLMaterialFake, GlobalColourAndTransformBeforeAMaterialChangeNothing)
{
	RI->SetTransform(TT_LocalToWorld, FMatrix::Identity);
	RI->SetGlobalColor(FColor(1, 2, 3, 4));
	EXPECT_TRUE(Fake.Calls.empty());
	EXPECT_EQ(RI->CurrentState->NumMaterialStates, 0);
	// After a material, the colour reaches every stage of the last pass.
	Decode(Tex());
	Fake.Calls.clear();
	RI->SetGlobalColor(FColor(255, 0, 0, 255));
	EXPECT_EQ(Pass(0).ConstantColor, FColor(255, 0, 0, 255));
	// The constant colour belongs to a texture unit in GL, so a pass of one stage needs exactly
	// one call.
	EXPECT_EQ(Fake.CallsStarting("glTexEnvfv(").size(), 1u);
}
