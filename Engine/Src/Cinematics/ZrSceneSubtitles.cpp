// The subtitles actor: a scene's lines and the index of the one shown; the
// only command with an effect advances the index. Drawing the line is the
// HUD's.
#include "Engine.h"

void ASceneSubtitles::ProcessEvent(ESST_Mode Mode)
{
	if (Mode == ESST_AdvanceLine)
		LineIndex = INT(DWORD(LineIndex) + 1u);
}

void ASceneSubtitles::execProcessEvent(FFrame& Stack, void* /*Result*/)
{
	P_GET_BYTE(Mode);
	P_FINISH;
	ProcessEvent(ESST_Mode(Mode));
}
