// Text to speech of the SDL viewport: a queue fed to the system's speech
// synthesiser (espeak-ng) one text at a time, and a line appended per text
// to an existing file named in the settings.
//
// The file is opened for appending (so that every window opening adds to
// it rather than overwriting its start), without blocking and close-on-
// exec, and never created. A FIFO without a reader fails the open like any
// other error; a write that would block drops the text, with one warning.
// The synthesiser gets the text as plain 8-bit text: no markup, no
// phoneme input, nothing read as an option.
#include "SDLDrv.h"

#include <espeak-ng/speak_lib.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>
#include <vector>

namespace
{
class FEspeakSynth : public FSpeechSynth
{
public:
	explicit FEspeakSynth(void (*InCountSamples)(INT)) : CountSamples(InCountSamples) {}
	~FEspeakSynth() override { Close(); }

	INT Open() override
	{
		const espeak_AUDIO_OUTPUT Output = CountSamples ? AUDIO_OUTPUT_SYNCHRONOUS : AUDIO_OUTPUT_PLAYBACK;
		Counter() = CountSamples;
		const int Rate = espeak_Initialize(Output, 0, nullptr, 0);
		if (Rate <= 0)
			return Rate ? Rate : -1;
		bOpen = 1;
		if (CountSamples)
			espeak_SetSynthCallback(&Samples);
		return 0;
	}
	INT Speak(const ANSICHAR* InText) override
	{
		if (!bOpen)
			return EE_INTERNAL_ERROR;
		const size_t Len = std::strlen(InText);
		Text.assign(InText, InText + Len + 1);
		const espeak_ERROR Error =
		    espeak_Synth(Text.data(), Text.size(), 0, POS_CHARACTER, 0, espeakCHARS_8BIT, nullptr, nullptr);
		return Error == EE_OK ? 0 : INT(Error);
	}
	UBOOL IsSpeaking() override { return bOpen && espeak_IsPlaying() != 0; }
	void Stop() override
	{
		if (bOpen)
			espeak_Cancel();
	}
	void Close() override
	{
		if (bOpen)
			espeak_Terminate();
		bOpen = 0;
	}

private:
	void (*CountSamples)(INT);
	std::vector<char> Text;
	UBOOL bOpen = 0;

	static void (*&Counter())(INT)
	{
		static void (*Current)(INT) = nullptr;
		return Current;
	}
	static int Samples(short* /*Wave*/, int Count, espeak_EVENT* /*Events*/)
	{
		if (Counter() && Count > 0)
			Counter()(Count);
		return 0;
	}
};

FSpeechSynth* MakeDefaultSpeechSynth()
{
	return appMakeEspeakSynth(nullptr);
}

// The text as 8-bit characters (others become '?').
std::vector<char> EightBitText(const FString& Text)
{
	std::vector<char> Out;
	for (const TCHAR* C = *Text; *C; C++)
		Out.push_back(*C > 0 && *C < 256 ? char(BYTE(*C)) : '?');
	return Out;
}
} // namespace

FSpeechSynth* (*GMakeSpeechSynth)() = &MakeDefaultSpeechSynth;

FSpeechSynth* appMakeEspeakSynth(void (*CountSamples)(INT Samples))
{
	return new FEspeakSynth(CountSamples);
}

void USDLViewport::OpenSpeech()
{
	guard(USDLViewport::OpenSpeech);
	USDLClient* Client = GetClient();
	if (!Client)
		return;
	// 1. The output file.
	if (SpeechFile == -1)
	{
		const FString& Name = Client->TextToSpeechFile;
		if (!Name.Len())
			GLog->Log(TEXT("TTS: No output filename specified."));
		else
		{
			const std::string Path = appToUTF8(*Name);
			SpeechFile = open(Path.c_str(), O_WRONLY | O_APPEND | O_NONBLOCK | O_CLOEXEC);
			if (SpeechFile >= 0)
			{
				bSpeechFileWarned = 0;
				GLog->Logf(TEXT("TTS: Opened file \"%s\" for text-to-speech output."), *Name);
			}
			else
			{
				const int Error = errno;
				SpeechFile = -1;
				GLog->Logf(TEXT("TTS: Couldn't open TTS file \"%s\""), *Name);
				GLog->Logf(TEXT("TTS: System error is \"%s\" (%d)."), *FString(std::strerror(Error)), Error);
				if (Error == ENOENT)
				{
					GLog->Log(TEXT("TTS: (We intentionally don't create this file if it doesn't exist!)"));
					GLog->Log(TEXT("TTS: Disabling Text-to-speech support..."));
				}
			}
		}
	}
	// 2. The synthesiser.
	if (!bNativeSpeech && Client->MacNativeTextToSpeech)
	{
		FSpeechSynth* Synth = GMakeSpeechSynth ? GMakeSpeechSynth() : nullptr;
		const INT Result = Synth ? Synth->Open() : -1;
		if (Synth && Result == 0)
		{
			GLog->Log(TEXT("TTS: Native MacOS X text-to-speech enabled."));
			SpeechChannel = Synth;
			bNativeSpeech = 1;
		}
		else
		{
			GLog->Logf(TEXT("TTS: NewSpeechChannel() failed! rc==%d"), Result);
			delete Synth;
		}
	}
	if (!bNativeSpeech)
		GLog->Log(TEXT("TTS: Native MacOS X text-to-speech is NOT enabled."));
	unguard;
}

void USDLViewport::TextToSpeech(const FString& Text, FLOAT /*Volume*/)
{
	guard(USDLViewport::TextToSpeech);
	// 1.
	if (!Text.Len())
		return;
	// 2.
	if (bNativeSpeech && SpeechQueue.Num() < SPEECH_QUEUE_MAX)
		SpeechQueue.AddItem(Text);
	// 3. One line per text; a write that would block drops the text.
	if (SpeechFile >= 0)
	{
		std::vector<char> Line = EightBitText(Text);
		if (Line.empty() || Line.back() != '\n')
			Line.push_back('\n');
		size_t Done = 0;
		while (Done < Line.size())
		{
			const ssize_t N = write(SpeechFile, Line.data() + Done, Line.size() - Done);
			if (N > 0)
				Done += size_t(N);
			else if (N < 0 && errno == EINTR)
				continue;
			else
			{
				if (!bSpeechFileWarned)
					GLog->Logf(NAME_Warning, TEXT("TTS: The output file takes no more text now; texts are dropped"));
				bSpeechFileWarned = 1;
				break;
			}
		}
	}
	// 4.
	UpdateSpeech();
	unguard;
}

void USDLViewport::UpdateSpeech()
{
	guard(USDLViewport::UpdateSpeech);
	if (!bNativeSpeech || !SpeechChannel || !SpeechQueue.Num() || SpeechChannel->IsSpeaking())
		return;
	std::vector<char> Text = EightBitText(SpeechQueue(0));
	Text.push_back(0);
	const INT Result = SpeechChannel->Speak(Text.data());
	if (Result != 0)
		GLog->Logf(TEXT("TTS: Failed to speak text! rc==%d"), Result);
	SpeechQueue.Remove(0);
	unguard;
}

void USDLViewport::CloseSpeech()
{
	guard(USDLViewport::CloseSpeech);
	if (SpeechFile >= 0)
		close(SpeechFile);
	SpeechFile = -1;
	if (bNativeSpeech && SpeechChannel)
	{
		SpeechChannel->Stop();
		SpeechChannel->Close();
	}
	delete SpeechChannel;
	SpeechChannel = nullptr;
	SpeechQueue.Empty();
	bNativeSpeech = 0;
	unguard;
}
