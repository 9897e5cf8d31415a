// The test kit's classes (GUITestSupport.h).
#include "GUITestSupport.h"

namespace ZrGUITest
{
std::vector<FCanvasCall>& Calls()
{
	static std::vector<FCanvasCall> C;
	return C;
}
IMPLEMENT_CLASS(UGUIRecordingCanvas)
IMPLEMENT_CLASS(UGUITestClient)
IMPLEMENT_CLASS(UGUITestViewport)
IMPLEMENT_CLASS(UGUITestInput)
IMPLEMENT_CLASS(UGUITestPage)
} // namespace ZrGUITest
