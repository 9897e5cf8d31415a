// Speech for the voice tests: a sentence spoken by libespeak-ng in its
// synchronous mode, resampled to 16000 Hz mono 16-bit with libspeexdsp's
// resampler. A program that includes this links espeak-ng and speexdsp.
#pragma once

#include <espeak-ng/speak_lib.h>
#include <speex/speex_resampler.h>

#include <stdint.h>
#include <string.h>
#include <vector>

namespace ZrSpeech
{
inline int CollectSamples(short* Wav, int Count, espeak_EVENT* Events)
{
	if (Wav && Count > 0 && Events && Events->user_data)
	{
		std::vector<int16_t>* Out = static_cast<std::vector<int16_t>*>(Events->user_data);
		Out->insert(Out->end(), Wav, Wav + Count);
	}
	return 0;
}

// Text spoken at 16000 Hz (empty when the library does not start). The text
// goes to the library as text, never as an option.
inline std::vector<int16_t> Speak16k(const char* Text)
{
	static int Rate = 0;
	if (!Rate)
	{
		Rate = espeak_Initialize(AUDIO_OUTPUT_SYNCHRONOUS, 0, nullptr, 0);
		if (Rate <= 0)
		{
			Rate = 0;
			return {};
		}
		espeak_SetSynthCallback(&CollectSamples);
		espeak_SetParameter(espeakRATE, 150, 0);
	}
	std::vector<int16_t> Native;
	if (espeak_Synth(Text, strlen(Text) + 1, 0, POS_CHARACTER, 0, espeakCHARS_AUTO, nullptr, &Native) != EE_OK)
		return {};
	espeak_Synchronize();
	int Error = 0;
	SpeexResamplerState* R = speex_resampler_init(1, spx_uint32_t(Rate), 16000, 5, &Error);
	if (!R)
		return {};
	std::vector<int16_t> Out(Native.size() * 16000 / size_t(Rate) + 64);
	spx_uint32_t InLen = spx_uint32_t(Native.size()), OutLen = spx_uint32_t(Out.size());
	speex_resampler_process_int(R, 0, Native.data(), &InLen, Out.data(), &OutLen);
	speex_resampler_destroy(R);
	Out.resize(OutLen);
	return Out;
}

// The sentence the voice tests speak.
inline const char* TestSentence()
{
	return "Testing the voice channel. One, two, three, four. The quick brown fox jumps over the lazy dog.";
}
} // namespace ZrSpeech
