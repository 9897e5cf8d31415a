// What the network tests share beyond the transport: narrow text for
// comparisons and a capture of what the engine logs.
#pragma once

#include "NetTestKit.h"
#include "TestSupport.h"

#include <string>

namespace ZrNetTest
{
using ZrTest::NarrowAscii;

// Captures what the engine logs while it lives (named events included).
class FLogCapture : public FOutputDevice
{
public:
	FString Text;
	FOutputDevice* Old;
	UBOOL OldSys;
	FLogCapture() : Old(GLog), OldSys(GSysCreated)
	{
		GLog = this;
		GSysCreated = 1;
	}
	~FLogCapture()
	{
		GLog = Old;
		GSysCreated = OldSys;
	}
	void Serialize(const TCHAR* V, EName) override
	{
		Text += V;
		Text += TEXT("\n");
	}
	UBOOL Has(const TCHAR* S) const { return appStrstr(*Text, S) != nullptr; }
};
} // namespace ZrNetTest
