// Voice chat coding: the voice module's Encode of 10 s of spoken speech
// (capture conversion, framing, preprocessor, coder, packet checks) per
// codec, against a bare loop of the same frames through the preprocessor
// and the coder; and the module's Decode of 500 packets onto a talker's
// OpenAL source (decoder, clamping, the ring of voice buffers), against
// bare speex_decode of the same packets.
#include "ALAudio.h"
#include "EngineBenchSupport.h"
#include "SpeechSupport.h"

#include <AL/al.h>
#include <benchmark/benchmark.h>
#include <speex/speex.h>
#include <speex/speex_preprocess.h>
#include <speex/speex_resampler.h>

#include <stdlib.h>
#include <vector>

namespace
{
// 10 s of speech at 16000 Hz: the test sentence, repeated.
const std::vector<SWORD>& TenSeconds()
{
	// Built on the first call only, so the benchmarks share one vector and a capture may keep a
	// pointer to it for the whole run.
	static const std::vector<SWORD> Speech = []()
	{
		const std::vector<int16_t> One = ZrSpeech::Speak16k(ZrSpeech::TestSentence());
		std::vector<SWORD> Out;
		// The empty check keeps a synthesiser that returned nothing from looping here for ever.
		// Whole sentences are appended, and the resize below cuts the overshoot to 160000 samples,
		// or leaves the vector empty for the callers to test.
		while (!One.empty() && Out.size() < 160000)
			Out.insert(Out.end(), One.begin(), One.end());
		Out.resize(One.empty() ? 0 : 160000);
		return Out;
	}();
	return Speech;
}

// A capture device that reads from memory. ReadAt is the only cursor, so setting it to 0 replays
// the speech. Samples is borrowed and must outlive the device.
class FBenchCapture : public FALAudioCaptureDevice
{
public:
	const std::vector<SWORD>* Samples = nullptr;
	size_t ReadAt = 0;

protected:
	UBOOL HasCapture() override { return 1; }
	INT CapturedSamples() override { return Samples ? INT(Samples->size() - ReadAt) : 0; }
	UBOOL ReadCaptured(SWORD* Dest, INT Count) override
	{
		// Count is not checked against the data, so it must not exceed what CapturedSamples
		// reported.
		appMemcpy(Dest, Samples->data() + ReadAt, SIZE_T(Count) * 2);
		ReadAt += size_t(Count);
		return 1;
	}
	void StartCapture() override {}
	void StopCapture() override {}
};

// Returns a rooted subsystem that the caller gives back through DropDevice. The encoding
// benchmarks pass 0, as they never play anything; decoding onto a source needs the started device.
UALAudioSubsystem* VoiceDevice(UBOOL bStart)
{
	ZrBench::StartEngineObjects();
	RegisterALAudioClasses();
	// Read by OpenAL Soft when it picks its output, so it has to be set before Init. The null
	// output needs no sound hardware.
	setenv("ALSOFT_DRIVERS", "null", 1);
	ZrBench::FSilentLog Quiet;
	UALAudioSubsystem* D =
	    ConstructObject<UALAudioSubsystem>(UALAudioSubsystem::StaticClass(), UObject::GetTransientPackage());
	D->Channels = 8;
	D->AddToRoot();
	if (bStart && !D->Init())
		return nullptr;
	return D;
}

void DropDevice(UALAudioSubsystem* D)
{
	D->RemoveFromRoot();
	appNetDestroyObject(D);
}

FVoiceInfo* Record(INT Codec)
{
	// The packet size follows the codec, so a record fits only packets of the codec it was made
	// for. The caller releases it with FVoiceInfo::Free.
	return FVoiceInfo::Make(Codec, 7, UAudioSubsystem::CodecPacketSize[CODEC_TO_INDEX(Codec)], 0, 1);
}

void BM_VoiceEncodeTenSeconds(benchmark::State& State)
{
	const INT Codec = INT(State.range(0));
	const std::vector<SWORD>& Speech = TenSeconds();
	UALAudioSubsystem* D = VoiceDevice(0);
	if (Speech.empty() || !D)
	{
		State.SkipWithError("no speech or no device");
		return;
	}
	FVoiceInfo* R = Record(Codec);
	INT Packets = 0;
	for (auto _ : State)
	{
		State.PauseTiming();
		// A new capture and module for each iteration start at sample 0 with fresh coder state, so
		// each iteration does the same work.
		FBenchCapture Capture;
		Capture.Samples = &Speech;
		FALVoiceModule* Module = new FALVoiceModule(D, &Capture);
		Module->bTalking = 1;
		Module->SetEncoder(Codec);
		State.ResumeTiming();
		Packets = 0;
		// Ends only because EncodeCaptured moves ReadAt forward; a tail of fewer than 640 samples
		// (40 ms) is left uncoded.
		while (Capture.ReadAt + 640 <= Speech.size())
			Packets += Module->EncodeCaptured(nullptr, nullptr, nullptr, R);
		State.PauseTiming();
		// The module was given a pointer to Capture, so it goes before Capture leaves scope.
		delete Module;
		State.ResumeTiming();
	}
	State.counters["packets"] = Packets;
	FVoiceInfo::Free(R);
	DropDevice(D);
}
BENCHMARK(BM_VoiceEncodeTenSeconds)->Arg(CODEC_48NB)->Arg(CODEC_96WB)->Unit(benchmark::kMillisecond);

// The same frames through the preprocessor and the coder alone (codec 1:
// the 8000 Hz frames, as the capture device's filter leaves them, resampled
// to the coder's 160).
void BM_VoiceEncodeBareLoop(benchmark::State& State)
{
	const INT Codec = INT(State.range(0));
	const std::vector<SWORD>& Speech = TenSeconds();
	if (Speech.empty())
	{
		State.SkipWithError("no speech");
		return;
	}
	const UBOOL bNarrow = Codec == CODEC_48NB;
	// 240 samples at 8000 Hz are 30 ms, 320 at 16000 Hz are 20 ms. Ten seconds therefore give 333
	// whole narrow frames or 500 wide ones.
	const INT Frame = bNarrow ? 240 : 320;
	const INT Rate = bNarrow ? 8000 : 16000;
	// The frames as the module sees them.
	std::vector<FLOAT> Input;
	{
		FBenchCapture Capture;
		Capture.Samples = &Speech;
		Input.resize(Speech.size());
		DWORD Offset = 0, Count = DWORD(bNarrow ? Speech.size() / 2 : Speech.size());
		if (Count > 40000 && bNarrow)
			Count = 40000;
		Input.clear();
		while (Capture.ReadAt < Speech.size())
		{
			std::vector<FLOAT> Part(80000);
			// Want goes in as the number of samples wanted and comes back as the number delivered.
			// Either request is 5 s of sound; a result of 0 ends the loop even if speech is left.
			DWORD Want = bNarrow ? 40000 : 80000;
			Capture.GetSampleData(Offset, Part.data(), Want, bNarrow ? CAPTURE_Float8k : CAPTURE_Float16k);
			if (!Want)
				break;
			Input.insert(Input.end(), Part.begin(), Part.begin() + Want);
		}
		(void)Count;
	}
	INT Packets = 0;
	for (auto _ : State)
	{
		State.PauseTiming();
		void* Enc = speex_encoder_init(bNarrow ? &speex_nb_mode : &speex_wb_mode);
		// One variable serves two requests: a bit rate of 7200 for the narrow coder, or mode 3 for
		// the wide one.
		spx_int32_t V = bNarrow ? 7200 : 3;
		speex_encoder_ctl(Enc, bNarrow ? SPEEX_SET_BITRATE : SPEEX_SET_MODE, &V);
		if (!bNarrow)
		{
			spx_int32_t Zero = 0;
			// Leaves the mode number out of each wide frame. The decoder cannot learn it from the
			// packet and must be set to mode 3 itself, as BM_VoiceDecodeBare500 does.
			speex_encoder_ctl(Enc, SPEEX_SET_SUBMODE_ENCODING, &Zero);
		}
		spx_int32_t R = Rate;
		speex_encoder_ctl(Enc, SPEEX_SET_SAMPLING_RATE, &R);
		SpeexPreprocessState* Pre = speex_preprocess_state_init(Frame, Rate);
		spx_int32_t On = 1;
		speex_preprocess_ctl(Pre, SPEEX_PREPROCESS_SET_DENOISE, &On);
		speex_preprocess_ctl(Pre, SPEEX_PREPROCESS_SET_AGC, &On);
		speex_preprocess_ctl(Pre, SPEEX_PREPROCESS_SET_VAD, &On);
		// The gain level is passed as a float, unlike the integer switches above.
		float Level = 18000.f;
		speex_preprocess_ctl(Pre, SPEEX_PREPROCESS_SET_AGC_LEVEL, &Level);
		int Error = 0;
		// Only the ratio 3 to 2 matters here: 240 input samples become the 160 of a narrow Speex
		// frame.
		SpeexResamplerState* Down = bNarrow ? speex_resampler_init(1, 3, 2, 5, &Error) : nullptr;
		SpeexBits Bits;
		speex_bits_init(&Bits);
		State.ResumeTiming();
		spx_int16_t Shorts[320];
		float Floats[320], Coder[320];
		char Packet[32];
		Packets = 0;
		for (size_t At = 0; At + size_t(Frame) <= Input.size(); At += size_t(Frame))
		{
			for (INT i = 0; i < Frame; i++)
			{
				const float S = Input[At + size_t(i)];
				// Clamped before the cast, because converting a float outside the 16-bit range is
				// undefined: 40000 becomes 32767.
				Shorts[i] = spx_int16_t(S > 32767.f ? 32767 : S < -32768.f ? -32768 : S);
			}
			// Works in place on Shorts. Its voice activity result is ignored, so silent frames are
			// coded and counted too.
			speex_preprocess_run(Pre, Shorts);
			for (INT i = 0; i < Frame; i++)
				Floats[i] = Shorts[i];
			// Without the reset each packet would also hold the bits of the frames before it.
			speex_bits_reset(&Bits);
			if (Down)
			{
				// Both counts are in and out: room or samples offered on entry, samples used or
				// written on return.
				spx_uint32_t In = spx_uint32_t(Frame), Out = 160;
				speex_resampler_process_float(Down, 0, Floats, &In, Coder, &Out);
				speex_encode(Enc, Coder, &Bits);
			}
			else
				speex_encode(Enc, Floats, &Bits);
			speex_bits_write(&Bits, Packet, sizeof(Packet));
			Packets++;
		}
		benchmark::DoNotOptimize(Packet);
		State.PauseTiming();
		speex_bits_destroy(&Bits);
		if (Down)
			speex_resampler_destroy(Down);
		speex_preprocess_state_destroy(Pre);
		speex_encoder_destroy(Enc);
		State.ResumeTiming();
	}
	State.counters["packets"] = Packets;
}
BENCHMARK(BM_VoiceEncodeBareLoop)->Arg(CODEC_48NB)->Arg(CODEC_96WB)->Unit(benchmark::kMillisecond);

// 500 packets of encoded speech of a codec.
std::vector<std::vector<BYTE>> SpeechPackets(INT Codec)
{
	std::vector<std::vector<BYTE>> Out;
	UALAudioSubsystem* D = VoiceDevice(0);
	FBenchCapture Capture;
	Capture.Samples = &TenSeconds();
	FALVoiceModule Module(D, &Capture);
	Module.bTalking = 1;
	FVoiceInfo* R = Record(Codec);
	struct FSink
	{
		// A static function cannot capture the output vector, so it arrives as the context
		// pointer. The bytes are copied out because the same record is filled again for later
		// packets.
		static void Hook(void* C, const FVoiceInfo& I)
		{
			static_cast<std::vector<std::vector<BYTE>>*>(C)->emplace_back(I.PacketData, I.PacketData + I.PacketSize);
		}
	};
	Module.PacketHook = &FSink::Hook;
	Module.PacketHookContext = &Out;
	// Codec 1 makes 333 packets of 10 s: the speech goes round again.
	for (INT Round = 0; Round < 4 && Out.size() < 500; Round++)
	{
		// Only the capture is rewound; the module and its coder carry on. The limit of four rounds
		// ends the loop when no packets come, as with empty speech.
		Capture.ReadAt = 0;
		while (Out.size() < 500 && Capture.ReadAt + 640 <= Capture.Samples->size())
			Module.EncodeCaptured(nullptr, nullptr, nullptr, R);
	}
	// Drops any packets beyond 500. A shorter result is returned as it is, and the callers refuse
	// it.
	Out.resize(Out.size() < 500 ? Out.size() : 500);
	FVoiceInfo::Free(R);
	DropDevice(D);
	return Out;
}

void BM_VoiceDecode500(benchmark::State& State)
{
	const INT Codec = INT(State.range(0));
	const std::vector<std::vector<BYTE>> Packets = SpeechPackets(Codec);
	UALAudioSubsystem* D = VoiceDevice(1);
	if (Packets.size() < 500 || !D)
	{
		State.SkipWithError("no packets or no device");
		return;
	}
	D->VoiceVolume = 1.f;
	D->SoundVolume = 1.f;
	FVoiceInfo* R = Record(Codec);
	USound* Sound = ConstructObject<USound>(USound::StaticClass(), UObject::GetTransientPackage());
	Sound->AddToRoot();
	Sound->Flags = SOUND_Voice | SOUND_NonPositional;
	Sound->VoiceCodec = Codec;
	R->VoiceSound = Sound;
	// One packet and one Schedule call come before the timed loop, so that starting the voice is
	// not measured and its source can be looked up by sound.
	D->PlayVoicePacket(R);
	D->Schedule(0.01f);
	FALSoundSource* Source = nullptr;
	for (INT i = 0; i < D->Sources.Num(); i++)
		if (D->Sources(i)->Sound == Sound)
			Source = D->Sources(i);
	if (!Source)
	{
		State.SkipWithError("no voice source");
		R->VoiceSound = nullptr;
		FVoiceInfo::Free(R);
		Sound->RemoveFromRoot();
		DropDevice(D);
		return;
	}
	INT Decoded = 0;
	for (auto _ : State)
	{
		Decoded = 0;
		for (size_t i = 0; i < Packets.size(); i++)
		{
			// The ring is emptied every eight packets (a stopped source has
			// played what it held), outside the timing.
			if (i % 8 == 0)
			{
				State.PauseTiming();
				alSourceStop(ALuint(Source->SourceId));
				State.ResumeTiming();
			}
			// Fits because the packets were made with a record of the same codec, and so of the
			// same packet size.
			appMemcpy(R->PacketData, Packets[i].data(), Packets[i].size());
			// Adds up the call's results, so the counter shows how many packets were taken if each
			// success returns 1.
			Decoded += D->PlayVoicePacket(R);
		}
	}
	State.counters["decoded"] = Decoded;
	R->VoiceSound = nullptr;
	FVoiceInfo::Free(R);
	Sound->RemoveFromRoot();
	DropDevice(D);
}
BENCHMARK(BM_VoiceDecode500)->Arg(CODEC_48NB)->Arg(CODEC_96WB)->Unit(benchmark::kMicrosecond);

void BM_VoiceDecodeBare500(benchmark::State& State)
{
	const INT Codec = INT(State.range(0));
	const std::vector<std::vector<BYTE>> Packets = SpeechPackets(Codec);
	if (Packets.size() < 500)
	{
		State.SkipWithError("no packets");
		return;
	}
	const UBOOL bNarrow = Codec == CODEC_48NB;
	void* Dec = speex_decoder_init(bNarrow ? &speex_nb_mode : &speex_wb_mode);
	if (!bNarrow)
	{
		spx_int32_t Mode = 3, Zero = 0;
		speex_decoder_ctl(Dec, SPEEX_SET_MODE, &Mode);
		// Must match the encoder: the wide packets carry no mode number.
		speex_decoder_ctl(Dec, SPEEX_SET_SUBMODE_ENCODING, &Zero);
	}
	spx_int32_t On = 1;
	speex_decoder_ctl(Dec, SPEEX_SET_ENH, &On);
	SpeexBits Bits;
	speex_bits_init(&Bits);
	// Room for the larger frame: 320 samples wide, 160 narrow.
	float Out[320];
	for (auto _ : State)
		for (const std::vector<BYTE>& P : Packets)
		{
			speex_bits_read_from(&Bits, reinterpret_cast<const char*>(P.data()), INT(P.size()));
			// The decoder keeps history between frames, so packets are decoded in the order they
			// were made; its state also runs on from one iteration to the next.
			speex_decode(Dec, &Bits, Out);
			benchmark::DoNotOptimize(Out);
		}
	speex_bits_destroy(&Bits);
	speex_decoder_destroy(Dec);
}
BENCHMARK(BM_VoiceDecodeBare500)->Arg(CODEC_48NB)->Arg(CODEC_96WB)->Unit(benchmark::kMicrosecond);
} // namespace
