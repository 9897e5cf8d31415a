// The rebuild presets.
#include "ZrRebuildTools.h"

FRebuildTools GRebuildTools;

FRebuildOptions* FRebuildTools::GetCurrent()
{
	if (!Presets.Num())
	{
		FRebuildOptions Default;
		Default.Name = TEXT("Default");
		Presets.AddItem(Default);
	}
	if (!Presets.IsValidIndex(Current))
		Current = 0;
	return &Presets(Current);
}
