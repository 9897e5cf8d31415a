// The SDL viewport's text to speech: the set-up's lines, the output file
// (appended to, never created, never blocking), the synthesiser's queue
// through a scripted synthesiser, and espeak-ng itself once, synchronously.
#include "TestSupport.h"
#include "WindowTestSupport.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <stdlib.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

using namespace ZrTest;

namespace
{
// What the scripted synthesiser was asked and what it answers.
struct FScriptedSpeech
{
	INT OpenResult = 0;
	INT SpeakResult = 0;
	UBOOL bBusy = 0;
	std::vector<std::string> Spoken;
	INT Opens = 0, Stops = 0, Closes = 0;
};
FScriptedSpeech GSpeech;

class FScriptedSynth : public FSpeechSynth
{
public:
	INT Open() override
	{
		GSpeech.Opens++;
		return GSpeech.OpenResult;
	}
	INT Speak(const ANSICHAR* Text) override
	{
		GSpeech.Spoken.push_back(Text);
		return GSpeech.SpeakResult;
	}
	UBOOL IsSpeaking() override { return GSpeech.bBusy; }
	void Stop() override { GSpeech.Stops++; }
	void Close() override { GSpeech.Closes++; }
};
FSpeechSynth* MakeScriptedSynth()
{
	return new FScriptedSynth;
}

std::string ReadAll(const std::string& Path)
{
	std::string Out;
	if (FILE* F = fopen(Path.c_str(), "rb"))
	{
		char Buf[4096];
		size_t N;
		while ((N = fread(Buf, 1, sizeof(Buf), F)) > 0)
			Out.append(Buf, N);
		fclose(F);
	}
	return Out;
}

class FSDLSpeechTest : public testing::Test
{
protected:
	USDLClient* Client = nullptr;
	USDLViewport* Viewport = nullptr;
	std::string Dir;
	FSpeechSynth* (*SavedMake)() = nullptr;

	void SetUp() override
	{
		EnsureWindowObjects();
		unsetenv("DISPLAY");
		setenv("SDL_VIDEODRIVER", "dummy", 1);
		char Template[] = "/tmp/zr-speech-XXXXXX";
		ASSERT_NE(mkdtemp(Template), nullptr);
		Dir = Template;
		Client = ConstructObject<USDLClient>(USDLClient::StaticClass(), UObject::GetTransientPackage());
		Client->Init(nullptr);
		Viewport = static_cast<USDLViewport*>(Client->NewViewport(FName(TEXT("SpeechViewport"))));
		SavedMake = GMakeSpeechSynth;
		GMakeSpeechSynth = &MakeScriptedSynth;
		GSpeech = FScriptedSpeech();
	}
	void TearDown() override
	{
		Viewport->CloseSpeech();
		GMakeSpeechSynth = SavedMake;
		Client->ConditionalDestroy();
		for (const char* Name : {"out.txt", "fifo", "missing.txt", "x.wav"})
			unlink((Dir + "/" + Name).c_str());
		rmdir(Dir.c_str());
	}
	// Sets the two settings and runs the set-up afresh.
	void Open(const std::string& File, UBOOL bNative)
	{
		Viewport->CloseSpeech();
		Client->TextToSpeechFile = File.empty() ? FString() : FString(File.c_str());
		Client->MacNativeTextToSpeech = bNative;
		Viewport->OpenSpeech();
	}
	void Say(const char* Text) { Viewport->TextToSpeech(FString(Text), 1.f); }
};
} // namespace

// The set-up's lines: no name; a missing file (four lines, nothing made);
// an opened file; the synthesiser opened or refused.
TEST_F(FSDLSpeechTest, TheSetUpLogsWhatItOpened)
{
	const std::string Missing = Dir + "/missing.txt", Out = Dir + "/out.txt";
	{
		FILE* F = fopen(Out.c_str(), "wb");
		ASSERT_NE(F, nullptr);
		fclose(F);
	}
	const struct
	{
		const char* Case;
		std::string File;
		UBOOL bNative;
		INT OpenResult;
		std::vector<std::string> Lines;
	} Cases[] = {
	    {"no name",
	     "",
	     0,
	     0,
	     {"Log: TTS: No output filename specified.", "Log: TTS: Native MacOS X text-to-speech is NOT enabled."}},
	    {"missing file",
	     Missing,
	     0,
	     0,
	     {"Log: TTS: Couldn't open TTS file \"" + Missing + "\"",
	      "Log: TTS: System error is \"No such file or directory\" (2).",
	      "Log: TTS: (We intentionally don't create this file if it doesn't exist!)",
	      "Log: TTS: Disabling Text-to-speech support...", "Log: TTS: Native MacOS X text-to-speech is NOT enabled."}},
	    {"opened file and synthesiser",
	     Out,
	     1,
	     0,
	     {"Log: TTS: Opened file \"" + Out + "\" for text-to-speech output.",
	      "Log: TTS: Native MacOS X text-to-speech enabled."}},
	    {"synthesiser refused",
	     "",
	     1,
	     7,
	     {"Log: TTS: No output filename specified.", "Log: TTS: NewSpeechChannel() failed! rc==7",
	      "Log: TTS: Native MacOS X text-to-speech is NOT enabled."}},
	};
	for (const auto& C : Cases)
	{
		GSpeech.OpenResult = C.OpenResult;
		FLogCapture Log;
		Open(C.File, C.bNative);
		EXPECT_EQ(Log.NarrowLines(), C.Lines) << C.Case;
	}
	struct stat St;
	EXPECT_NE(stat(Missing.c_str(), &St), 0) << "the missing file is never made";
	// A second set-up keeps what is open.
	GSpeech.OpenResult = 0;
	FLogCapture Log;
	Open(Out, 1);
	const INT File = Viewport->SpeechFile;
	Viewport->OpenSpeech();
	EXPECT_EQ(GSpeech.Opens, 3);
	EXPECT_EQ(Viewport->SpeechFile, File);
}

// Texts are appended after the file's content, one line each: a trailing
// newline is not doubled, an empty text writes nothing.
TEST_F(FSDLSpeechTest, TextsAreAppendedAsLines)
{
	const std::string Out = Dir + "/out.txt";
	{
		FILE* F = fopen(Out.c_str(), "wb");
		ASSERT_NE(F, nullptr);
		fputs("earlier\n", F);
		fclose(F);
	}
	Open(Out, 0);
	Say("one");
	Say("two\n");
	Say("");
	// A second window opening appends too.
	Open(Out, 0);
	Say("three");
	EXPECT_EQ(ReadAll(Out), "earlier\none\ntwo\nthree\n");
}

// A FIFO without a reader fails the open at once; with a reader that
// never reads, the writes that would block drop their texts with one
// warning.
TEST_F(FSDLSpeechTest, AFifoNeverBlocksTheWindow)
{
	const std::string Fifo = Dir + "/fifo";
	ASSERT_EQ(mkfifo(Fifo.c_str(), 0600), 0);
	{
		FLogCapture Log;
		Open(Fifo, 0);
		EXPECT_EQ(Viewport->SpeechFile, -1);
		EXPECT_TRUE(Log.Has("Log: TTS: Couldn't open TTS file \"" + Fifo + "\""));
		EXPECT_FALSE(Log.Has("Log: TTS: Disabling Text-to-speech support..."));
	}
	const int Reader = open(Fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
	ASSERT_GE(Reader, 0);
	FLogCapture Log;
	// Warnings reach the log once the log is up.
	const UBOOL SavedSysCreated = GSysCreated;
	GSysCreated = 1;
	Open(Fifo, 0);
	ASSERT_GE(Viewport->SpeechFile, 0);
	const std::string Long(4000, 'a');
	for (INT i = 0; i < 64; i++)
		Say(Long.c_str());
	INT Warnings = 0;
	for (const std::string& L : Log.NarrowLines())
		Warnings += L.rfind("Warning: TTS: ", 0) == 0;
	std::string All;
	for (const std::string& L : Log.NarrowLines())
		All += L + "\n";
	EXPECT_EQ(Warnings, 1) << All;
	GSysCreated = SavedSysCreated;
	close(Reader);
}

// The synthesiser speaks one text at a time: two texts of one frame go out
// in order across pumps; while it is busy at most 150 wait, and the 151st
// is still written to the file. A refused text is logged and dropped.
TEST_F(FSDLSpeechTest, TheQueueFeedsTheSynthesiserInOrder)
{
	const std::string Out = Dir + "/out.txt";
	{
		FILE* F = fopen(Out.c_str(), "wb");
		ASSERT_NE(F, nullptr);
		fclose(F);
	}
	Open(Out, 1);
	ASSERT_TRUE(Viewport->bNativeSpeech);
	Say("first");
	GSpeech.bBusy = 1;
	Say("second");
	EXPECT_EQ(GSpeech.Spoken, std::vector<std::string>{"first"});
	Viewport->UpdateSpeech();
	EXPECT_EQ(GSpeech.Spoken.size(), 1u);
	GSpeech.bBusy = 0;
	Viewport->UpdateSpeech();
	EXPECT_EQ(GSpeech.Spoken, (std::vector<std::string>{"first", "second"}));
	EXPECT_EQ(Viewport->SpeechQueue.Num(), 0);

	GSpeech.bBusy = 1;
	for (INT i = 0; i < 151; i++)
		Say(("text " + std::to_string(i)).c_str());
	EXPECT_EQ(Viewport->SpeechQueue.Num(), 150);
	EXPECT_NE(ReadAll(Out).find("text 150\n"), std::string::npos);
	EXPECT_EQ(Narrow(*Viewport->SpeechQueue(149)), "text 149");

	// A refusal: logged, dropped, the next one goes at the next pump.
	GSpeech.bBusy = 0;
	GSpeech.SpeakResult = 3;
	FLogCapture Log;
	Viewport->UpdateSpeech();
	EXPECT_TRUE(Log.Has("Log: TTS: Failed to speak text! rc==3"));
	EXPECT_EQ(Viewport->SpeechQueue.Num(), 149);

	// The release stops and closes the synthesiser and empties the queue.
	Viewport->CloseSpeech();
	EXPECT_EQ(GSpeech.Stops, 1);
	EXPECT_EQ(GSpeech.Closes, 1);
	EXPECT_EQ(Viewport->SpeechQueue.Num(), 0);
	EXPECT_FALSE(Viewport->bNativeSpeech);
	EXPECT_EQ(Viewport->SpeechFile, -1);
}

// espeak-ng itself, synchronously: "hello" gives samples, and so does a
// text that looks like an option ("-w x.wav"), which writes no file.
namespace
{
INT GSamples = 0;
void CountSamples(INT N)
{
	GSamples += N;
}
} // namespace

TEST_F(FSDLSpeechTest, EspeakSpeaksTheTextAsPlainText)
{
	char Saved[4096];
	ASSERT_NE(getcwd(Saved, sizeof(Saved)), nullptr);
	ASSERT_EQ(chdir(Dir.c_str()), 0);
	FSpeechSynth* Synth = appMakeEspeakSynth(&CountSamples);
	ASSERT_EQ(Synth->Open(), 0);
	for (const char* Text : {"hello", "-w x.wav"})
	{
		GSamples = 0;
		EXPECT_EQ(Synth->Speak(Text), 0) << Text;
		EXPECT_GT(GSamples, 1000) << Text;
		EXPECT_FALSE(Synth->IsSpeaking());
	}
	Synth->Close();
	delete Synth;
	struct stat St;
	EXPECT_NE(stat("x.wav", &St), 0);
	EXPECT_EQ(chdir(Saved), 0);
}
