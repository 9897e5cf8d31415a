// Shaders, combiners, modifiers and texture modifiers: the queries answered
// through their parts, the fallback and cycle protocol, the sequence clock
// and the texture matrices at given times.
#include "Bsp/BspTestSupport.h"
#include "Engine.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <math.h>

namespace
{
class ShaderModifierTest : public ZrBspTest::FBspFixture
{
protected:
	template <class T> T* New()
	{
		return ConstructObject<T>(T::StaticClass(), UObject::GetTransientPackage());
	}
	UTexture* Bitmap(INT U, INT V)
	{
		UTexture* T = New<UTexture>();
		T->USize = T->UClamp = U;
		T->VSize = T->VClamp = V;
		return T;
	}
	// A texture modifier reading stream Source of M.
	template <class T> T* Wrap(UMaterial* M, BYTE Source = TCS_NoChange)
	{
		T* Mod = New<T>();
		Mod->Material = M;
		Mod->TexCoordSource = Source;
		return Mod;
	}
};

void ExpectMatrix(const FMatrix& M, const FLOAT (&Want)[4][4], const char* What)
{
	for (INT r = 0; r < 4; r++)
		for (INT c = 0; c < 4; c++)
			EXPECT_NEAR(M.M[r][c], Want[r][c], 1e-4) << What << " [" << r << "][" << c << "]";
}
} // namespace

TEST_F(ShaderModifierTest, ShaderQueriesAskTheirLayers)
{
	UShader* S = New<UShader>();
	EXPECT_EQ(S->MaterialUSize(), 0);
	S->SelfIllumination = Bitmap(32, 16);
	EXPECT_EQ(S->MaterialUSize(), 32);
	EXPECT_EQ(S->MaterialVSize(), 16);
	S->Diffuse = Bitmap(64, 8);
	EXPECT_EQ(S->MaterialUSize(), 64);

	// Sorting by output blending, with and without opacity.
	const struct
	{
		BYTE Blending;
		UBOOL Opacity, Sorted;
	} Rows[] = {{0, 0, 0}, {0, 1, 1}, {1, 1, 0}, {2, 0, 1}, {3, 0, 1}, {4, 0, 0}, {5, 0, 1}, {6, 0, 1}, {7, 0, 0}};
	for (const auto& R : Rows)
	{
		S->OutputBlending = R.Blending;
		S->Opacity = R.Opacity ? Bitmap(4, 4) : nullptr;
		EXPECT_EQ(S->RequiresSorting(), R.Sorted) << int(R.Blending);
		EXPECT_EQ(S->IsTransparent(), R.Sorted) << int(R.Blending);
	}

	// Stream masks and normals come from every layer.
	S->Opacity = nullptr;
	S->Detail = Wrap<UTexModifier>(Bitmap(4, 4), 3);
	EXPECT_EQ(S->RequiredUVStreams(), 9);
	EXPECT_FALSE(S->RequiresNormal());
	S->Specular = Wrap<UTexModifier>(Bitmap(4, 4), TCS_WorldEnvMapCoords);
	EXPECT_TRUE(S->RequiresNormal());
}

TEST_F(ShaderModifierTest, ShaderFallsBackToItsDiffuse)
{
	UShader* S = New<UShader>();
	UTexture* Diffuse = Bitmap(4, 4);
	EXPECT_FALSE(S->HasFallback());
	S->UseFallback = 1;
	EXPECT_EQ(S->CheckFallback(), nullptr) << "no fallback and no diffuse resolves to none";
	S->Diffuse = Diffuse;
	EXPECT_TRUE(S->HasFallback());
	EXPECT_EQ(S->CheckFallback(), Diffuse);
	UTexture* Explicit = Bitmap(2, 2);
	S->FallbackMaterial = Explicit;
	EXPECT_EQ(S->CheckFallback(), Explicit);
	S->UseFallback = 0;
	EXPECT_EQ(S->CheckFallback(), S);
}

TEST_F(ShaderModifierTest, CircularReferencesLeaveTheirPath)
{
	UShader* S = New<UShader>();
	S->Diffuse = Bitmap(4, 4);
	TArray<UMaterial*> History;
	EXPECT_TRUE(S->CheckCircularReferences(History));
	EXPECT_EQ(History.Num(), 0);
	S->Specular = S;
	EXPECT_FALSE(S->CheckCircularReferences(History));
	ASSERT_EQ(History.Num(), 1);
	EXPECT_EQ(History(0), S);

	// Through a modifier and a switch.
	UMaterialSwitch* Switch = New<UMaterialSwitch>();
	UColorModifier* Color = New<UColorModifier>();
	Color->Material = Switch;
	Switch->Materials.AddItem(Bitmap(2, 2));
	Switch->Materials.AddItem(Color);
	History.Empty();
	EXPECT_FALSE(Color->CheckCircularReferences(History));
	EXPECT_GE(History.Num(), 2);
}

TEST_F(ShaderModifierTest, CombinerQueries)
{
	UCombiner* C = New<UCombiner>();
	EXPECT_EQ(C->RequiredUVStreams(), 1);
	C->Material2 = Wrap<UTexModifier>(Bitmap(8, 32), 2);
	EXPECT_EQ(C->RequiredUVStreams(), 5);
	EXPECT_EQ(C->MaterialUSize(), 8);
	C->Material1 = Bitmap(16, 4);
	EXPECT_EQ(C->MaterialUSize(), 16);
	EXPECT_EQ(C->MaterialVSize(), 32);
	EXPECT_FALSE(C->RequiresSorting());
	EXPECT_FALSE(C->IsTransparent());
}

TEST_F(ShaderModifierTest, ModifierWithoutMaterialAnswersTheBase)
{
	UFinalBlend* F = New<UFinalBlend>();
	EXPECT_EQ(F->MaterialUSize(), 0);
	EXPECT_EQ(F->MaterialVSize(), 0);
	EXPECT_EQ(F->RequiredUVStreams(), 1);
	EXPECT_TRUE(F->GetValidated());
	for (BYTE Mode = 0; Mode < 9; Mode++)
	{
		F->FrameBufferBlending = Mode;
		EXPECT_EQ(F->RequiresSorting(), Mode >= 1 && Mode <= 6) << int(Mode);
	}
}

TEST_F(ShaderModifierTest, SwitchPicksItsCurrentEntry)
{
	UMaterialSwitch* S = New<UMaterialSwitch>();
	UTexture* A = Bitmap(2, 2);
	UTexture* B = Bitmap(4, 4);
	S->Materials.AddItem(A);
	S->Materials.AddItem(B);
	const struct
	{
		INT Current;
		UMaterial* Want;
	} Rows[] = {{0, A}, {1, B}, {-1, nullptr}, {2, nullptr}};
	for (const auto& R : Rows)
	{
		S->Current = R.Current;
		S->PostEditChange();
		EXPECT_EQ(S->Material, R.Want) << R.Current;
	}
}

TEST_F(ShaderModifierTest, SequenceClockAndItems)
{
	UMaterialSequence* Seq = New<UMaterialSequence>();
	UTexture* A = Bitmap(2, 2);
	UTexture* B = Bitmap(4, 4);
	Seq->SequenceItems.AddItem(FMaterialSequenceItem{A, 1.f, 0});
	Seq->SequenceItems.AddItem(FMaterialSequenceItem{B, 2.f, 0});
	Seq->PostEditChange();
	EXPECT_FLOAT_EQ(Seq->TotalTime, 3.f);

	// Not looping: the clock starts at the first call.
	const struct
	{
		FLOAT Time;
		UMaterial* Want;
	} Rows[] = {{100.f, A}, {100.5f, A}, {102.f, B}, {110.f, B}};
	for (const auto& R : Rows)
	{
		Seq->PreSetMaterial(R.Time);
		EXPECT_EQ(Seq->Material, R.Want) << R.Time;
	}
	// Looping wraps: 3.5 is 0.5 into the sequence.
	Seq->PostEditChange();
	Seq->Loop = 1;
	Seq->PreSetMaterial(1.f);
	Seq->PreSetMaterial(4.5f);
	EXPECT_NEAR(Seq->CurrentTime, 0.5f, 1e-5);
	EXPECT_EQ(Seq->Material, A);
	// Time going backwards restarts it.
	Seq->PreSetMaterial(2.f);
	EXPECT_EQ(Seq->CurrentTime, 0.f);
	EXPECT_EQ(Seq->LastTime, 2.f);
	// Exactly at the end of a looping sequence nothing is chosen.
	Seq->Material = B;
	Seq->CurrentTime = 1.f;
	Seq->LastTime = 10.f;
	Seq->PreSetMaterial(12.f);
	EXPECT_EQ(Seq->Material, B);
}

TEST_F(ShaderModifierTest, SequenceFadesThroughTheSharedCombiner)
{
	UMaterialSequence* Seq = New<UMaterialSequence>();
	UTexture* A = Bitmap(2, 2);
	UTexture* B = Bitmap(4, 4);
	Seq->SequenceItems.AddItem(FMaterialSequenceItem{A, 4.f, 1});
	Seq->SequenceItems.AddItem(FMaterialSequenceItem{B, 4.f, 1});
	Seq->PostEditChange();
	Seq->PreSetMaterial(10.f);
	Seq->PreSetMaterial(11.f); // a quarter into item 0
	ASSERT_NE(UMaterialSequence::SharedCombiner, nullptr);
	EXPECT_EQ(Seq->Material, UMaterialSequence::SharedCombiner);
	EXPECT_EQ(UMaterialSequence::SharedColor->Color.A, 64);
	// Fading into the first item blends from the last.
	EXPECT_EQ(UMaterialSequence::SharedCombiner->Material1, B);
	EXPECT_EQ(UMaterialSequence::SharedCombiner->Material2, A);
	EXPECT_EQ(UMaterialSequence::SharedCombiner->CombineOperation, CO_AlphaBlend_With_Mask);
	Seq->PreSetMaterial(16.f); // half into item 1
	EXPECT_EQ(UMaterialSequence::SharedColor->Color.A, 128);
	EXPECT_EQ(UMaterialSequence::SharedCombiner->Material1, A);
}

TEST_F(ShaderModifierTest, SequenceWithATinyTotalReturnsAtOnce)
{
	UMaterialSequence* Seq = New<UMaterialSequence>();
	Seq->SequenceItems.AddItem(FMaterialSequenceItem{Bitmap(2, 2), 1e-6f, 0});
	Seq->PostEditChange();
	Seq->Loop = 1;
	Seq->LastTime = 1.f;
	Seq->CurrentTime = 1e6f;
	Seq->PreSetMaterial(1.f);
	EXPECT_LE(Seq->CurrentTime, Seq->TotalTime);
	// Non-finite times leave the clock alone.
	Seq->PreSetMaterial(NAN);
	EXPECT_TRUE(isfinite(Seq->CurrentTime));
}

TEST_F(ShaderModifierTest, TexModifierStreamsAndRecursion)
{
	UTexModifier* M = Wrap<UTexModifier>(nullptr, 3);
	EXPECT_EQ(M->RequiredUVStreams(), 9);
	M->TexCoordSource = TCS_WorldCoords;
	EXPECT_EQ(M->RequiredUVStreams(), 1);
	M->Material = M;
	ZrTest::FLogCapture Log;
	EXPECT_EQ(M->MaterialUSize(), 0);
	EXPECT_EQ(M->MaterialVSize(), 0);
	EXPECT_TRUE(Log.Has("Log: MaterialUSize Recursion detected!"));
	EXPECT_TRUE(Log.Has("Log: MaterialVSize Recursion detected!"));

	UTexCoordSource* Source = New<UTexCoordSource>();
	Source->SourceIndex = 12;
	Source->PostEditChange();
	EXPECT_EQ(Source->SourceIndex, 7);
	EXPECT_EQ(Source->TexCoordSource, 7);
	EXPECT_EQ(Source->RequiredUVStreams(), 0x81);

	UTexEnvMap* Env = Wrap<UTexEnvMap>(Bitmap(4, 4), TCS_NoChange);
	Env->EnvMapType = 1;
	EXPECT_FALSE(Env->RequiresNormal());
	EXPECT_EQ(Env->GetMatrix(0.f), nullptr);
	EXPECT_TRUE(Env->RequiresNormal());
	EXPECT_EQ(Env->TexCoordSource, TCS_CameraEnvMapCoords);
}

TEST_F(ShaderModifierTest, PannerAndRotatorMatricesAtTwoTimes)
{
	UTexPanner* Pan = Wrap<UTexPanner>(Bitmap(64, 64));
	Pan->PanRate = 1.f;
	const FLOAT Pan10[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {2, 0, 1, 0}, {0, 0, 0, 1}};
	ExpectMatrix(*Pan->GetMatrix(10.f), Pan10, "panner at 10");
	const FLOAT PanMinus3[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {-3, 0, 1, 0}, {0, 0, 0, 1}};
	ExpectMatrix(*Pan->GetMatrix(-3.f), PanMinus3, "panner at -3");

	UTexRotator* Rot = Wrap<UTexRotator>(Bitmap(64, 64));
	Rot->RotationType = TR_ConstantlyRotating;
	Rot->Rotation = FRotator(0, 16384, 0);
	const FLOAT Quarter[4][4] = {{0, 1, 0, 0}, {-1, 0, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
	ExpectMatrix(*Rot->GetMatrix(1.f), Quarter, "rotator at 1");
	const FLOAT Half[4][4] = {{-1, 0, 0, 0}, {0, -1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
	ExpectMatrix(*Rot->GetMatrix(2.f), Half, "rotator at 2");
	Rot->RotationType = TR_FixedRotation;
	ExpectMatrix(*Rot->GetMatrix(123.f), Quarter, "fixed rotator ignores time");
	// An offset pivots about its point: (u, v) maps to itself.
	Rot->UOffset = 32.f;
	Rot->VOffset = 32.f;
	const FMatrix& M = *Rot->GetMatrix(0.f);
	EXPECT_NEAR(0.5f * M.M[0][0] + 0.5f * M.M[1][0] + M.M[2][0], 0.5f, 1e-5);
	EXPECT_NEAR(0.5f * M.M[0][1] + 0.5f * M.M[1][1] + M.M[2][1], 0.5f, 1e-5);
}

TEST_F(ShaderModifierTest, TriggeredPannerClock)
{
	UTexPannerTriggered* P = Wrap<UTexPannerTriggered>(Bitmap(8, 8));
	P->PanRate = 2.f;
	P->PanDistance = 4.f;
	const struct
	{
		FLOAT Triggered;
		UBOOL Reverse;
		FLOAT Time, WantT;
	} Rows[] = {{-1, 0, 50, 0}, {10, 0, 11, 1}, {10, 0, 15, 2}, {20, 1, 21, 1}, {20, 1, 25, 0}};
	for (const auto& R : Rows)
	{
		P->TriggeredTime = R.Triggered;
		P->Reverse = R.Reverse;
		// The panner moves PanRate units a second along U.
		EXPECT_NEAR(P->GetMatrix(R.Time)->M[2][0], R.WantT * 2.f, 1e-5) << R.Time;
	}
	// A zero rate never divides into a non-finite span.
	P->PanRate = 0.f;
	P->TriggeredTime = 1.f;
	EXPECT_TRUE(appMatrixIsFinite(*P->GetMatrix(3.f)));
}

TEST_F(ShaderModifierTest, VariablePannerScalerOscillator)
{
	UVariableTexPanner* V = Wrap<UVariableTexPanner>(Bitmap(8, 8));
	V->PanRate = 1.f;
	V->GetMatrix(5.f);
	EXPECT_FLOAT_EQ(V->PanOffset, 5.f);
	V->GetMatrix(4.f);
	EXPECT_FLOAT_EQ(V->PanOffset, 0.f) << "time going backwards resets the offset";

	UTexScaler* S = Wrap<UTexScaler>(Bitmap(64, 32));
	S->UScale = 2.f;
	S->VScale = 4.f;
	S->UOffset = 16.f;
	const FLOAT Scaled[4][4] = {{0.5f, 0, 0, 0}, {0, 0.25f, 0, 0}, {0.25f, 0, 1, 0}, {0, 0, 0, 1}};
	ExpectMatrix(*S->GetMatrix(0.f), Scaled, "scaler");
	S->UScale = 0.f;
	ExpectMatrix(*S->GetMatrix(0.f), {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}, "zero scale");

	UTexOscillator* O = Wrap<UTexOscillator>(Bitmap(8, 8));
	O->UOscillationType = OT_Stretch;
	O->UOscillationAmplitude = 0.5f;
	O->UOscillationPhase = 0.25f;
	O->VOscillationType = 9;
	EXPECT_NEAR(O->GetMatrix(0.f)->M[0][0], 1.5f, 1e-5);
	EXPECT_FLOAT_EQ(O->CachedMatrix.M[1][1], 1.f);
	O->UOscillationType = OT_Pan;
	O->UOscillationRate = 1.f;
	O->UOscillationPhase = 0.f;
	EXPECT_NEAR(O->GetMatrix(0.25f)->M[2][0], 0.5f, 1e-5);
}

TEST_F(ShaderModifierTest, RotatorPostLoadTurnsOldFlagIntoType)
{
	UTexRotator* R = New<UTexRotator>();
	R->ConstantRotation = 1;
	R->PostLoad();
	EXPECT_EQ(R->RotationType, TR_ConstantlyRotating);
	EXPECT_FALSE(R->ConstantRotation);
}

TEST_F(ShaderModifierTest, KindBits)
{
	const struct
	{
		UMaterial* M;
		DWORD Bits;
	} Rows[] = {{New<UShader>(), MATKIND_Shader},
	            {New<UCombiner>(), MATKIND_Combiner},
	            {New<UFinalBlend>(), MATKIND_Modifier | MATKIND_FinalBlend},
	            {New<UColorModifier>(), MATKIND_Modifier | MATKIND_ColorModifier},
	            {New<UOpacityModifier>(), MATKIND_Modifier | MATKIND_OpacityModifier},
	            {New<UTexPanner>(), MATKIND_Modifier | MATKIND_TexModifier},
	            {New<UParticleMaterial>(), MATKIND_ParticleMaterial},
	            {New<UTerrainMaterial>(), MATKIND_TerrainMaterial},
	            {New<UProjectorMaterial>(), MATKIND_ProjectorMaterial}};
	for (const auto& R : Rows)
		EXPECT_EQ(R.M->GetMaterialKindBits(), R.Bits) << ZrTest::Narrow(R.M->GetClass()->GetName());
}

TEST_F(ShaderModifierTest, TerrainPassesNeverFallBack)
{
	UTerrainMaterial* Pass = New<UTerrainMaterial>();
	EXPECT_EQ(Pass->CheckFallback(), Pass);
	EXPECT_FALSE(Pass->HasFallback());
	// A first layer drawn by a shader: the shader's answer.
	UShader* Shader = New<UShader>();
	Shader->FallbackMaterial = Bitmap(4, 4);
	FTerrainMaterialLayer* L = new (Pass->Layers) FTerrainMaterialLayer();
	L->Texture = Shader;
	EXPECT_TRUE(Pass->HasFallback());
	EXPECT_EQ(Pass->CheckFallback(), Pass);
	// Its own use-fallback flag set: no fallback; a plain texture: none.
	Pass->UseFallback = 1;
	EXPECT_FALSE(Pass->HasFallback());
	Pass->UseFallback = 0;
	L->Texture = Bitmap(4, 4);
	EXPECT_FALSE(Pass->HasFallback());
}
