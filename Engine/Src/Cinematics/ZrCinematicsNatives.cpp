// The cinematic classes' script natives, bound by name only: the class
// tables and the lookups the Engine package enters for them.
#include "Engine.h"

namespace
{
// Maps the names of script natives to their C++ functions through three constant tables, one per
// class, with one lookup function for each. A caller passes a full name such as
// intUSplineexecNextSplineRot and gets back an untyped pointer to what ZrFindNativeRow finds. A
// row of nulls closes each table, so new rows belong before it.
const FNativeTableRow GEngineASceneManagerNatives[] = {
    {TEXT("intASceneManagerexecAbortScene"), ZR_NATIVE(ASceneManager, execAbortScene)},
    {TEXT("intASceneManagerexecGetTotalSceneTime"), ZR_NATIVE(ASceneManager, execGetTotalSceneTime)},
    {nullptr, nullptr},
};

const FNativeTableRow GEngineASceneSubtitlesNatives[] = {
    {TEXT("intASceneSubtitlesexecProcessEvent"), ZR_NATIVE(ASceneSubtitles, execProcessEvent)},
    {nullptr, nullptr},
};

const FNativeTableRow GEngineUSplineNatives[] = {
    {TEXT("intUSplineexecNextSplineRot"), ZR_NATIVE(USpline, execNextSplineRot)},
    {TEXT("intUSplineexecNextSplinePos"), ZR_NATIVE(USpline, execNextSplinePos)},
    {TEXT("intUSplineexecInitSplineRot"), ZR_NATIVE(USpline, execInitSplineRot)},
    {TEXT("intUSplineexecInitSplinePath"), ZR_NATIVE(USpline, execInitSplinePath)},
    {nullptr, nullptr},
};
} // namespace

void* appFindEngineSceneManagerNative(const TCHAR* Name)
{
	// The cast only removes const to fit the untyped return; the entry still lies in a constant
	// table and must not be written through.
	return const_cast<Native*>(ZrFindNativeRow(GEngineASceneManagerNatives, Name));
}

void* appFindEngineSceneSubtitlesNative(const TCHAR* Name)
{
	return const_cast<Native*>(ZrFindNativeRow(GEngineASceneSubtitlesNatives, Name));
}

void* appFindEngineSplineNative(const TCHAR* Name)
{
	return const_cast<Native*>(ZrFindNativeRow(GEngineUSplineNatives, Name));
}
