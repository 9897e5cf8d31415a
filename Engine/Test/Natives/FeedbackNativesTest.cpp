// The force-feedback natives: what the effect routines are handed, seen
// through the routines' recorder.
#include "NativesTestSupport.h"

#include <string>

using namespace ZrNativesTest;

namespace
{
// Turns each routine call into one line of text, so that a test can compare whole call lists,
// including their order and number.
class FRecordingFeedback : public FForceFeedbackRecorder
{
public:
	std::vector<std::string> Calls;
	void Record(const TCHAR* Routine, const ANSICHAR* EffectName, INT Value1, INT Value2, DWORD Value3) override
	{
		// A null name is written as none without quotes, which keeps it distinct from an empty
		// name, written as ''.
		std::string Line = Narrow(Routine) + " " + (EffectName ? "'" + std::string(EffectName) + "'" : "none");
		Line += " " + std::to_string(Value1) + " " + std::to_string(Value2) + " " + std::to_string(Value3);
		Calls.push_back(Line);
	}
};

class FeedbackNativesTest : public FNativesTest
{
protected:
	FRecordingFeedback Recorder;
	AActor* A = nullptr;

	void SetUp() override
	{
		FNativesTest::SetUp();
		// The global points into this fixture, so TearDown has to reset it before the fixture is
		// destroyed.
		GForceFeedbackRecorder = &Recorder;
		A = Caller(FVector(0, 0, 0), 0);
	}
	void TearDown() override
	{
		GForceFeedbackRecorder = nullptr;
		FNativesTest::TearDown();
	}
	// Runs the native and answers the calls it made (and its bool result).
	std::vector<std::string> Calls(Native Func, const std::function<void(FScriptAssembler&)>& Args,
	                               UBOOL* Answer = nullptr)
	{
		// Cleared first so that the answer holds the calls of this native alone.
		Recorder.Calls.clear();
		// Gives the native somewhere to write a bool when the caller doesn't ask for one.
		UBOOL Scratch = 0;
		EXPECT_TRUE(CallNative(A, A, Func, Args, Answer ? Answer : &Scratch));
		return Recorder.Calls;
	}
};
using FCalls = std::vector<std::string>;
} // namespace

TEST_F(FeedbackNativesTest, ValuesGoAsTenThousandthsAndNamesAsLowBytes)
{
	// Floats are scaled by 10000 and truncated: 0.5 gives 5000, and 0.00005 gives 0.5, hence 0.
	// Omitted base parameters arrive as -20000; the third is unsigned, so it prints as 4294967296
	// - 20000 = 4294947296. Too large a value becomes the highest INT and NaN the lowest.
	// Character 0x0141 keeps its low byte 0x41, which is 'A'.
	const struct
	{
		const char* Name;
		INT Number;
		std::function<void(FScriptAssembler&)> Args;
		// An empty list means that no routine may be called at all, as for stopping an empty name.
		// A stop with no name still makes one call.
		FCalls Want;
	} Cases[] = {
	    {"spring", 568, [](FScriptAssembler& S) { S.StringConst(TEXT("Rumble")).FloatConst(0.5f).FloatConst(-0.25f); },
	     {"ChangeSpringFeedbackEffect 'Rumble' 5000 -2500 0"}},
	    {"below one unit", 568, [](FScriptAssembler& S) { S.StringConst(TEXT("R")).FloatConst(0.00005f).FloatConst(0.f); },
	     {"ChangeSpringFeedbackEffect 'R' 0 0 0"}},
	    {"base params defaults", 569, [](FScriptAssembler& S) { S.StringConst(TEXT("Base")).Nothing().Nothing().Nothing(); },
	     {"ChangeBaseParamsForceFeedback 'Base' -20000 -20000 4294947296"}},
	    {"base params given", 569,
	     [](FScriptAssembler& S) { S.StringConst(TEXT("Base")).FloatConst(1.f).FloatConst(0.f).FloatConst(0.5f); },
	     {"ChangeBaseParamsForceFeedback 'Base' 10000 0 5000"}},
	    {"huge values saturate", 568, [](FScriptAssembler& S) { S.StringConst(TEXT("R")).FloatConst(1e30f).FloatConst(std::nanf("")); },
	     {"ChangeSpringFeedbackEffect 'R' 2147483647 -2147483648 0"}},
	    {"play", 566, [](FScriptAssembler& S) { S.StringConst(TEXT("Hit")); }, {"PlayFeedbackEffect 'Hit' 0 0 0"}},
	    {"low byte of each character", 566, [](FScriptAssembler& S) { S.UnicodeStringConst(TEXT("x\x0141y")); },
	     {"PlayFeedbackEffect 'xAy' 0 0 0"}},
	    {"stop one", 567, [](FScriptAssembler& S) { S.StringConst(TEXT("Hit")); }, {"StopFeedbackEffect 'Hit' 0 0 0"}},
	    {"stop without argument", 567, [](FScriptAssembler& S) { S.Nothing(); }, {"StopFeedbackEffect none 0 0 0"}},
	    {"stop every effect by name", 567, [](FScriptAssembler& S) { S.StringConst(TEXT("@#$%!")); },
	     {"StopFeedbackEffect none 0 0 0"}},
	    {"stop empty calls nothing", 567, [](FScriptAssembler& S) { S.StringConst(TEXT("")); }, {}},
	};
	for (const auto& C : Cases)
	{
		SCOPED_TRACE(C.Name);
		EXPECT_EQ(Calls(NativeOf(C.Number), C.Args), C.Want);
	}
}

TEST_F(FeedbackNativesTest, ForceFeedbackIsNeverSupported)
{
	const Native Supported = NativeOf(TEXT("intAActorexecForceFeedbackSupported"));
	// -1 leaves the argument out, 1 passes true and 0 passes false; the answer must not depend on
	// it.
	for (const INT SwitchOn : {-1, 1, 0})
	{
		SCOPED_TRACE(SwitchOn);
		// Set again in every pass, so that the check below proves this call cleared it.
		GForceFeedbackAvailable = 1;
		// Starts non-zero, so the false answer must have been written by the native.
		UBOOL Answer = 2;
		Calls(Supported,
		      [&](FScriptAssembler& S)
		      {
			      if (SwitchOn < 0)
				      S.Nothing();
			      else if (SwitchOn)
				      S.True();
			      else
				      S.False();
		      },
		      &Answer);
		EXPECT_FALSE(Answer);
		EXPECT_FALSE(GForceFeedbackAvailable);
	}
}
