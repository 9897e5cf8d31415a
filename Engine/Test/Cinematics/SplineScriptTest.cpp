// The spline natives called from script, in a fresh process with the base
// packages loaded: a script subclass of Spline whose functions call the
// natives as Engine.q declares them (bound by name when it loaded) with out
// parameters into its own fields, the optional flags given, given as
// nothing or left out. The subtitles actor's ProcessEvent alike.
#include "ChildTests.h"
#include "CinematicsTestSupport.h"
#include "WorldTestSupport.h"

using namespace ZrCineTest;

namespace
{
struct FSplineDriverClass
{
	UClass* Class = nullptr;
	UProperty* Pos = nullptr;
	UProperty* Deriv = nullptr;
	UProperty* Deriv2 = nullptr;
	UProperty* Rot = nullptr;
	UProperty* Used = nullptr;

	static FSplineDriverClass& Get()
	{
		static FSplineDriverClass* D = nullptr;
		if (!D)
		{
			D = new FSplineDriverClass();
			D->Build();
		}
		return *D;
	}

private:
	// function bool <Name>(<parms>) { return <Native>(<parms>, <outs>...); }
	// Each of Args is a parameter name (a local) or, when it starts with
	// '@', a field of the class; "-" is an empty optional argument.
	void Forward(FScriptClassBuilder& B, const TCHAR* Name, UFunction* NativeFunc,
	             std::initializer_list<std::pair<const TCHAR*, FSkType>> Parms, std::initializer_list<const TCHAR*> Args)
	{
		UFunction* F = B.AddFunction(Name);
		for (const auto& P : Parms)
			B.AddParm(F, P.first, P.second);
		B.AddReturn(F, FSkType::Bool());
		FScriptAssembler A;
		A.Token(EX_Return).FinalFunction(NativeFunc);
		for (const TCHAR* Arg : Args)
		{
			if (Arg[0] == '-')
				A.Nothing();
			else if (Arg[0] == '@')
				A.InstanceVar(FindField<UProperty>(B.GetClass(), Arg + 1));
			else
				A.LocalVar(FindField<UProperty>(F, Arg));
		}
		A.EndParms();
		A.Token(EX_Return).Nothing().Token(EX_EndOfScript);
		B.SetCode(F, A);
	}
	void Build()
	{
		FScriptClassBuilder B(TEXT("CineTestScripts"), TEXT("CineSplineDriver"), USpline::StaticClass());
		UStruct* VectorStruct = FindObject<UStruct>(UObject::StaticClass(), TEXT("Vector"));
		UStruct* RotatorStruct = FindObject<UStruct>(UObject::StaticClass(), TEXT("Rotator"));
		const FSkType Vec = FSkType::StructOf(VectorStruct), Rot = FSkType::StructOf(RotatorStruct);
		const FSkType Flt = FSkType::Float(), Bool = FSkType::Bool();
		Pos = B.AddProperty(TEXT("OutPos"), Vec);
		Deriv = B.AddProperty(TEXT("OutDeriv"), Vec);
		Deriv2 = B.AddProperty(TEXT("OutDeriv2"), Vec);
		this->Rot = B.AddProperty(TEXT("OutRot"), Rot);
		B.AddProperty(TEXT("OutRotDeriv"), Rot);
		B.AddProperty(TEXT("OutRotDeriv2"), Rot);
		Used = B.AddProperty(TEXT("OutUsed"), Flt);
		// The natives as the loaded Engine package declares them.
		auto Decl = [](const TCHAR* N)
		{
			UFunction* F = FindField<UFunction>(USpline::StaticClass(), N);
			EXPECT_TRUE(F && F->Func) << Narrow(N);
			return F;
		};
		Forward(B, TEXT("InitPath"), Decl(TEXT("InitSplinePath")),
		        {{TEXT("T0"), Flt}, {TEXT("P0"), Vec}, {TEXT("D0"), Vec}, {TEXT("T1"), Flt}, {TEXT("P1"), Vec},
		         {TEXT("D1"), Vec}},
		        {TEXT("T0"), TEXT("P0"), TEXT("D0"), TEXT("T1"), TEXT("P1"), TEXT("D1")});
		Forward(B, TEXT("InitRot"), Decl(TEXT("InitSplineRot")),
		        {{TEXT("T0"), Flt}, {TEXT("R0"), Rot}, {TEXT("D0"), Rot}, {TEXT("T1"), Flt}, {TEXT("R1"), Rot},
		         {TEXT("D1"), Rot}},
		        {TEXT("T0"), TEXT("R0"), TEXT("D0"), TEXT("T1"), TEXT("R1"), TEXT("D1")});
		// The add flag given as nothing: it counts as true.
		Forward(B, TEXT("StepPos"), Decl(TEXT("NextSplinePos")), {{TEXT("Dt"), Flt}, {TEXT("bSmooth"), Bool}},
		        {TEXT("Dt"), TEXT("@OutPos"), TEXT("@OutDeriv"), TEXT("@OutDeriv2"), TEXT("@OutUsed"), TEXT("bSmooth"),
		         TEXT("-")});
		// Both flags left out: both true.
		Forward(B, TEXT("StepRot"), Decl(TEXT("NextSplineRot")), {{TEXT("Dt"), Flt}},
		        {TEXT("Dt"), TEXT("@OutRot"), TEXT("@OutRotDeriv"), TEXT("@OutRotDeriv2"), TEXT("@OutUsed")});
		EXPECT_TRUE(B.Finish()) << Narrow(*B.GetError());
		Class = B.GetClass();
		Class->AddToRoot();
	}
};

// A call of one of the driver's functions with its parameters set by name.
class FCall
{
public:
	FCall(UObject* InObj, const TCHAR* Name) : Obj(InObj), F(FindField<UFunction>(InObj->GetClass(), Name))
	{
		Parms.assign(F ? F->ParmsSize : 0, 0);
	}
	template <class T> FCall& Set(const TCHAR* Name, const T& Value)
	{
		UProperty* P = FindField<UProperty>(F, Name);
		EXPECT_NE(P, nullptr) << Narrow(Name);
		if (P)
			memcpy(&Parms[P->Offset], &Value, sizeof(T));
		return *this;
	}
	UBOOL Run()
	{
		Obj->ProcessEvent(F, Parms.data());
		UBOOL Result = 0;
		memcpy(&Result, &Parms[F->ReturnValueOffset], sizeof(Result));
		return Result;
	}

private:
	UObject* Obj;
	UFunction* F;
	std::vector<BYTE> Parms;
};

// The base packages loaded over the native classes.
void LoadBasePackages()
{
	for (const char* Path : {ZR_SYSTEM_DIR "/Core.q", ZR_SYSTEM_DIR "/Engine.q"})
		ASSERT_NE(UObject::LoadPackage(nullptr, appFromAnsi(Path), LF_Quiet | LF_NoWarning), nullptr) << Path;
}

class SplineScriptChild : public ZrWorldTest::FWorldTest
{
protected:
	USpline* Spline = nullptr;
	FSplineDriverClass* Driver = nullptr;

	void SetUp() override
	{
		FWorldTest::SetUp();
		LoadBasePackages();
		Driver = &FSplineDriverClass::Get();
		Spline = static_cast<USpline*>(UObject::StaticConstructObject(Driver->Class, UObject::GetTransientPackage()));
	}
	template <class T> T& Field(UProperty* P) { return *reinterpret_cast<T*>(reinterpret_cast<BYTE*>(Spline) + P->Offset); }
	UBOOL InitPath(FLOAT T0, FVector P0, FVector D0, FLOAT T1, FVector P1, FVector D1)
	{
		return FCall(Spline, TEXT("InitPath"))
		    .Set(TEXT("T0"), T0)
		    .Set(TEXT("P0"), P0)
		    .Set(TEXT("D0"), D0)
		    .Set(TEXT("T1"), T1)
		    .Set(TEXT("P1"), P1)
		    .Set(TEXT("D1"), D1)
		    .Run();
	}
	UBOOL StepPos(FLOAT Dt, UBOOL bSmooth)
	{
		return FCall(Spline, TEXT("StepPos")).Set(TEXT("Dt"), Dt).Set(TEXT("bSmooth"), bSmooth).Run();
	}
};
} // namespace

TEST_F(SplineScriptChild, PathStepsPlainAndSmoothed)
{
	FCineCapture Capture;
	// A fresh spline: the range check comes first.
	EXPECT_FALSE(StepPos(0.5f, 0));
	ASSERT_EQ(Capture.Lines.size(), 1u);
	EXPECT_EQ(Capture.Lines[0], "USpline::execNextSplinePos() - Invalid time range (0.000000, 0.000000)");

	const FVector P0(10, 20, 30), T0(5, 0, 0), P1(110, 20, -30), T1(0, 40, 0);
	ASSERT_TRUE(InitPath(0.f, P0, T0, 2.f, P1, T1));
	// At s = 0: the start, its derivative and 2 PosB.
	ASSERT_TRUE(StepPos(0.f, 0));
	EXPECT_EQ(Field<FVector>(Driver->Pos), P0);
	EXPECT_EQ(Field<FVector>(Driver->Deriv), T0);
	EXPECT_EQ(Field<FVector>(Driver->Deriv2), Spline->PosB * 2.f);
	// Steps of 0.5 over 0..2: s = 0.25, 0.5, 0.75, 1, then past the end.
	for (FLOAT S : {0.25f, 0.5f, 0.75f, 1.f})
	{
		ASSERT_TRUE(StepPos(0.5f, 0)) << S;
		EXPECT_EQ(Field<FLOAT>(Driver->Used), 0.5f);
		const FVector Want = ((Spline->PosA * S + Spline->PosB) * S + Spline->PosC) * S + Spline->PosD;
		EXPECT_EQ(Field<FVector>(Driver->Pos), Want) << S;
	}
	EXPECT_NEAR(Field<FVector>(Driver->Pos).X, P1.X, 1e-3f);
	EXPECT_NEAR(Field<FVector>(Driver->Deriv).Y, T1.Y, 1e-3f);
	const FVector Kept = Field<FVector>(Driver->Pos);
	Capture.Lines.clear();
	EXPECT_FALSE(StepPos(0.5f, 0));
	EXPECT_EQ(Field<FVector>(Driver->Pos), Kept) << "the outputs are not written";
	ASSERT_EQ(Capture.Lines.size(), 1u);
	EXPECT_EQ(Capture.Lines[0], "USpline::execNextSplinePos() - Invalid time t (1.250000)");

	// Smoothed: the mean of the steps so far, then of the last five.
	ASSERT_TRUE(InitPath(0.f, P0, T0, 100.f, P1, T1));
	const FLOAT Means[] = {0.1f, 0.15f, 0.2f, 0.25f, 0.3f, 0.4f};
	for (INT i = 0; i < 6; i++)
	{
		ASSERT_TRUE(StepPos(0.1f * FLOAT(i + 1), 1)) << i;
		EXPECT_NEAR(Field<FLOAT>(Driver->Used), Means[i], 1e-6f) << i;
	}
	// A DeltaIndex that script set out of range is wrapped before use:
	// nothing outside the history is written.
	const FLOAT SumBefore = Spline->DeltaSum;
	Spline->DeltaIndex = 100;
	const INT CountAfter = Spline->DeltaCount + 1;
	ASSERT_TRUE(StepPos(0.7f, 1));
	EXPECT_EQ(Spline->DeltaCount, CountAfter);
	// 100 wraps to slot 0, which held the sixth step (0.6).
	EXPECT_EQ(Spline->DeltaIndex, 1);
	EXPECT_EQ(Spline->DeltaHistory[0], 0.7f);
	EXPECT_NEAR(Spline->DeltaSum, SumBefore - 0.6f + 0.7f, 1e-5f);
	EXPECT_NEAR(Field<FLOAT>(Driver->Used), (SumBefore - 0.6f + 0.7f) * 0.2f, 1e-5f);

	// Equal times: the message, nothing changed.
	const FVector PosA = Spline->PosA;
	const FLOAT Clock = Spline->CurrentTime;
	Capture.Lines.clear();
	EXPECT_FALSE(InitPath(1.f, P1, T1, 1.f, P0, T0));
	ASSERT_EQ(Capture.Lines.size(), 1u);
	EXPECT_EQ(Capture.Lines[0], "USpline::execInitSplinePath() - Invalid time range (1.000000, 1.000000)");
	EXPECT_EQ(Spline->PosA, PosA);
	EXPECT_EQ(Spline->CurrentTime, Clock);
	EXPECT_EQ(Spline->EndTime, 100.f);
	ZrEndChild();
}

TEST_F(SplineScriptChild, RotationsInWholeUnitsWithTheFlagsLeftOut)
{
	const FRotator Zero(0, 0, 0);
	ASSERT_TRUE(FCall(Spline, TEXT("InitRot"))
	                .Set(TEXT("T0"), 0.f)
	                .Set(TEXT("R0"), Zero)
	                .Set(TEXT("D0"), Zero)
	                .Set(TEXT("T1"), 1.f)
	                .Set(TEXT("R1"), FRotator(0, 16384, 0))
	                .Set(TEXT("D1"), Zero)
	                .Run());
	EXPECT_TRUE(Spline->bRotationSpline);
	// Smoothing on (left out): the first step comes back as it is; the
	// clock adds it (left out).
	ASSERT_TRUE(FCall(Spline, TEXT("StepRot")).Set(TEXT("Dt"), 0.5f).Run());
	EXPECT_EQ(Spline->CurrentTime, 0.5f);
	EXPECT_EQ(Spline->DeltaCount, 1);
	EXPECT_EQ(Field<FRotator>(Driver->Rot), FRotator(0, 8192, 0));
	ZrEndChild();
}

// The subtitles command from script: mode 0 advances, any other changes
// nothing, whatever the lines.
TEST_F(SplineScriptChild, SubtitlesProcessEventFromScriptAdvancesTheLine)
{
	FScriptClassBuilder B(TEXT("CineTestScripts"), TEXT("CineSubtitlesDriver"), ASceneSubtitles::StaticClass());
	UFunction* Native = FindField<UFunction>(ASceneSubtitles::StaticClass(), TEXT("ProcessEvent"));
	ASSERT_TRUE(Native && Native->Func);
	UFunction* Send = B.AddFunction(TEXT("Send"));
	UProperty* Mode = B.AddParm(Send, TEXT("Mode"), FSkType::Byte());
	FScriptAssembler A;
	A.FinalFunction(Native).LocalVar(Mode).EndParms();
	A.Token(EX_Return).Nothing().Token(EX_EndOfScript);
	B.SetCode(Send, A);
	ASSERT_TRUE(B.Finish()) << Narrow(*B.GetError());

	ASceneSubtitles* S = Place<ASceneSubtitles>(B.GetClass(), FVector(0, 0, 0), 0);
	S->Lines.AddItem(FString(TEXT("only line")));
	const struct
	{
		BYTE Mode;
		INT Index;
	} Steps[] = {{0, 1}, {0, 2}, {1, 2}, {0, 3}, {7, 3}};
	for (const auto& Step : Steps)
	{
		BYTE Parms[4] = {Step.Mode};
		S->AActor::ProcessEvent(Send, Parms);
		EXPECT_EQ(S->LineIndex, Step.Index) << INT(Step.Mode);
	}
	// The native call alike.
	S->ProcessEvent(ESST_AdvanceLine);
	EXPECT_EQ(S->LineIndex, 4);
	S->ProcessEvent(ESST_Mode(1));
	EXPECT_EQ(S->LineIndex, 4);
	ZrEndChild();
}

TEST(SplineScript, PathStepsPlainAndSmoothed)
{
	EXPECT_EQ(ZrRunChildTest("SplineScriptChild.PathStepsPlainAndSmoothed", {}), ZrChildPassed);
}

TEST(SplineScript, RotationsInWholeUnitsWithTheFlagsLeftOut)
{
	EXPECT_EQ(ZrRunChildTest("SplineScriptChild.RotationsInWholeUnitsWithTheFlagsLeftOut", {}), ZrChildPassed);
}

TEST(SplineScript, SubtitlesProcessEventFromScriptAdvancesTheLine)
{
	EXPECT_EQ(ZrRunChildTest("SplineScriptChild.SubtitlesProcessEventFromScriptAdvancesTheLine", {}), ZrChildPassed);
}
