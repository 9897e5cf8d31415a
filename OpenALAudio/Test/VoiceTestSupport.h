// What the voice tests share: a capture device fed from a sample buffer
// (the device's own conversions and filter run over it), talker records and
// a voice module watched through its packet hook.
#pragma once

#include "ALAudioTestSupport.h"
#include "SpeechSupport.h"

#include <vector>

namespace ZrALTest
{
// The real capture device's reads, served from Samples instead of OpenAL.
class FBufferCaptureDevice : public FALAudioCaptureDevice
{
public:
	std::vector<SWORD> Samples;
	size_t ReadAt = 0;
	INT Starts = 0, Stops = 0;
	UBOOL bCapturing = 0;
	UBOOL bFailReads = 0;

	void Feed(const std::vector<SWORD>& More) { Samples.insert(Samples.end(), More.begin(), More.end()); }
	size_t Left() const { return Samples.size() - ReadAt; }

protected:
	UBOOL HasCapture() override { return 1; }
	INT CapturedSamples() override { return INT(Left()); }
	UBOOL ReadCaptured(SWORD* Dest, INT Count) override
	{
		if (bFailReads || size_t(Count) > Left())
			return 0;
		appMemcpy(Dest, Samples.data() + ReadAt, SIZE_T(Count) * 2);
		ReadAt += size_t(Count);
		return 1;
	}
	void StartCapture() override
	{
		Starts++;
		bCapturing = 1;
	}
	void StopCapture() override
	{
		Stops++;
		bCapturing = 0;
	}
};

// A talker record of the codec's shape (freed by the caller).
inline FVoiceInfo* NewRecord(INT Codec, INT PlayerID = 7, BYTE Index = 1, DWORD Flags = 0)
{
	return FVoiceInfo::Make(Codec, PlayerID, UAudioSubsystem::CodecPacketSize[CODEC_TO_INDEX(Codec)], Flags, Index);
}

// Collects the packets a module makes.
struct FPacketLog
{
	std::vector<std::vector<BYTE>> Packets;
	static void Hook(void* Context, const FVoiceInfo& Info)
	{
		static_cast<FPacketLog*>(Context)->Packets.emplace_back(Info.PacketData, Info.PacketData + Info.PacketSize);
	}
	void Watch(FALVoiceModule& Module)
	{
		Module.PacketHook = &Hook;
		Module.PacketHookContext = this;
	}
};
} // namespace ZrALTest
