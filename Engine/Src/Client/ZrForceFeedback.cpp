// Force feedback. No force-feedback device is driven on this platform:
// starting and stopping force feedback clear the availability flag, and the
// effect routines only tell the test recorder what they were asked.
#include "Engine.h"

UBOOL GForceFeedbackAvailable = 0;
FForceFeedbackRecorder* GForceFeedbackRecorder = nullptr;

namespace
{
void RecordFeedback(const TCHAR* Routine, const ANSICHAR* EffectName, INT Value1 = 0, INT Value2 = 0, DWORD Value3 = 0)
{
	if (GForceFeedbackRecorder)
		GForceFeedbackRecorder->Record(Routine, EffectName, Value1, Value2, Value3);
}
} // namespace

void InitForceFeedback(void* /*Instance*/, void* /*Window*/)
{
	GForceFeedbackAvailable = 0;
}

void ExitForceFeedback()
{
	GForceFeedbackAvailable = 0;
}

void PlayFeedbackEffect(const ANSICHAR* EffectName)
{
	RecordFeedback(TEXT("PlayFeedbackEffect"), EffectName);
}

void StopFeedbackEffect(const ANSICHAR* EffectName)
{
	RecordFeedback(TEXT("StopFeedbackEffect"), EffectName);
}

void ChangeSpringFeedbackEffect(const ANSICHAR* EffectName, INT Value1, INT Value2)
{
	RecordFeedback(TEXT("ChangeSpringFeedbackEffect"), EffectName, Value1, Value2);
}

void ChangeBaseParamsForceFeedback(const ANSICHAR* EffectName, INT Value1, INT Value2, DWORD Value3)
{
	RecordFeedback(TEXT("ChangeBaseParamsForceFeedback"), EffectName, Value1, Value2, Value3);
}
