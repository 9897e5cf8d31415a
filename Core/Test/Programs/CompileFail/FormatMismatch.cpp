// Each ZR_CASE must fail to compile: the formatter's front end rejects a
// format that does not match its arguments, and arguments of other types.
// Case 0 is the control and must compile.
#include "ZrFormat.h"

void Use()
{
	TCHAR Buf[1024];
#if ZR_CASE == 0
	appSprintf(Buf, TEXT("%s=%i %I64d %f%%"), TEXT("a"), 3u, QWORD(1), 1.0f);
#elif ZR_CASE == 1
	appSprintf(Buf, TEXT("%s=%i"), 3, 3); // kind
#elif ZR_CASE == 2
	appSprintf(Buf, TEXT("%d %d"), 3); // count
#elif ZR_CASE == 3
	appSprintf(Buf, TEXT("%q")); // unknown conversion
#elif ZR_CASE == 4
	appSprintf(Buf, TEXT("%s"), "8-bit"); // 8-bit text
#elif ZR_CASE == 5
	appSprintf(Buf, TEXT("%d"), QWORD(3)); // 64-bit value needs %I64d
#elif ZR_CASE == 6
	appSnprintf(Buf, 8, TEXT("%d"), 1, 2); // too many arguments
#endif
}
