// File streams on the generated Ogg Vorbis files: the manager and its
// thread, seeks, loops, refused files, and a stream played through the
// device to its end on OpenAL Soft's "wave" backend.
#include "ALAudioTestSupport.h"

#include <AL/al.h>

#include <fcntl.h>
#include <sys/stat.h>

using ZrALTest::FALAudioTest;

namespace
{
const TCHAR* Stream3s()
{
	// The static keeps the string alive after the return, so the pointer handed out stays valid
	// for the whole run.
	static const FString Path = appFromAnsi(ZR_GAME_DIR "/Music/Stream3s.ogg");
	return *Path;
}

std::vector<BYTE> Chunks(INT Count)
{
	// Decoded silence is 0, so a non-zero fill tells memory that was written from memory that was
	// never touched.
	return std::vector<BYTE>(size_t(Count) * FALAudioStreamManager::CHUNK_SIZE, 0xAB);
}

// A temporary file holding Bytes; removed with the object.
struct FTempFile
{
	std::string Path;
	explicit FTempFile(const std::vector<BYTE>& Bytes)
	{
		// mkstemp writes the chosen name over the X's, so this must be a writable array and not a
		// pointer to a literal.
		char Name[] = "/tmp/zr-stream-XXXXXX";
		const int Fd = mkstemp(Name);
		if (Fd >= 0)
		{
			if (!Bytes.empty() && write(Fd, Bytes.data(), Bytes.size()) != ssize_t(Bytes.size()))
				Path.clear();
			close(Fd);
			Path = Name;
		}
	}
	~FTempFile()
	{
		if (!Path.empty())
			unlink(Path.c_str());
	}
	FString Name() const { return FString(appFromAnsi(Path.c_str())); }
};

// A stream sound for an absolute file name.
USound* StreamSound(const TCHAR* File, INT Flags = 0)
{
	USound* S = ConstructObject<USound>(USound::StaticClass(), UObject::GetTransientPackage());
	S->FileName = File;
	S->Flags = SOUND_Stream | Flags;
	S->Duration = 1.f;
	return S;
}
} // namespace

TEST_F(FALAudioTest, AStreamOpensWithItsFormatAndFirstChunks)
{
	FALAudioStreamManager Manager;
	std::vector<BYTE> Block = Chunks(4);
	// The stream writes straight into Block, so Block must hold as many chunks as the count
	// passed. Init is not called here, yet the chunks are filled by the time this returns.
	FALAudioStream* S = Manager.CreateStream(Stream3s(), 4, Block.data(), AUDIOSTREAM_Once, 0.f);
	ASSERT_NE(S, nullptr);
	EXPECT_NEAR(S->Duration, 3.0f, 0.01f);
	EXPECT_EQ(S->Format, 0x1101);
	EXPECT_EQ(S->Rate, 44100);
	EXPECT_EQ(S->ChunkSize, 65536);
	INT Pending = -1;
	// Four chunks are 262,144 bytes, just short of the file's 264,600, so the stream still has
	// data left and answers 1. Pending starts at -1 so that a 0 shows it was written.
	EXPECT_EQ(S->QueryStream(Pending), 1);
	EXPECT_EQ(Pending, 0);
	// The first chunks were decoded: the 0xAB fill is gone.
	INT Filled = 0;
	// The odd step lands on both low and high bytes of the 16-bit samples. Music may hold a real
	// 0xAB, so only more than 131 of the 263 bytes looked at have to differ.
	for (size_t i = 0; i < Block.size(); i += 997)
		Filled += Block[i] != 0xAB;
	EXPECT_GT(Filled, INT(Block.size() / 997) / 2);
	EXPECT_EQ(Manager.First, S);
	EXPECT_EQ(Manager.Last, S);
	Manager.DestroyStream(S, 0);
	EXPECT_EQ(Manager.First, nullptr);
	EXPECT_EQ(Manager.Last, nullptr);
}

TEST_F(FALAudioTest, SeeksBelowAHundredthOfASecondAreIgnored)
{
	FALAudioStreamManager Manager;
	auto FirstChunk = [&](FLOAT Seek)
	{
		std::vector<BYTE> Block = Chunks(1);
		FALAudioStream* S = Manager.CreateStream(Stream3s(), 1, Block.data(), AUDIOSTREAM_Once, Seek);
		// ASSERT_NE can only be used in a function returning void; this lambda returns the block.
		EXPECT_NE(S, nullptr);
		Manager.DestroyStream(S, 0);
		return Block;
	};
	const std::vector<BYTE> Start = FirstChunk(0.f);
	// 0.01 itself still counts as no seek: the whole chunk must match byte for byte, where a seek
	// that was carried out would skip 441 frames.
	EXPECT_EQ(FirstChunk(0.01f), Start);
	EXPECT_NE(FirstChunk(0.5f), Start);
	// Seeks outside the file or not finite fail.
	std::vector<BYTE> Block = Chunks(1);
	FALAudioStream* S = Manager.CreateStream(Stream3s(), 1, Block.data(), AUDIOSTREAM_Once, 0.f);
	ASSERT_NE(S, nullptr);
	EXPECT_EQ(S->Seek(1.f), 1);
	EXPECT_EQ(S->Seek(-1.f), 0);
	EXPECT_EQ(S->Seek(100.f), 0);
	// NaN compares false with both ends of a range, so a plain "below 0 or past the end" test
	// would let it through.
	EXPECT_EQ(S->Seek(std::numeric_limits<FLOAT>::quiet_NaN()), 0);
	Manager.DestroyStream(S, 0);
}

TEST_F(FALAudioTest, ALoopingStreamCountsEachWrapAndAOnceStreamFinishes)
{
	// Ten chunks hold the 3-second file (264,600 bytes) twice and a half.
	FALAudioStreamManager Manager;
	std::vector<BYTE> Block = Chunks(10);
	FALAudioStream* Loop = Manager.CreateStream(Stream3s(), 10, Block.data(), AUDIOSTREAM_Looping, 0.f);
	ASSERT_NE(Loop, nullptr);
	// Ten chunks are 655,360 bytes; the file's end is passed at 264,600 and at 529,200, and the
	// third pass is left unfinished.
	EXPECT_EQ(Loop->LoopCount, 2);
	INT Pending = 0;
	EXPECT_EQ(Loop->QueryStream(Pending), 1);
	Manager.DestroyStream(Loop, 0);

	FALAudioStream* Once = Manager.CreateStream(Stream3s(), 10, Block.data(), AUDIOSTREAM_Once, 0.f);
	ASSERT_NE(Once, nullptr);
	EXPECT_EQ(Once->LoopCount, 0);
	EXPECT_EQ(Once->QueryStream(Pending), 0);
	// The end of the file falls in chunk 5: the rest is silence.
	EXPECT_EQ(Block[Block.size() - 1], 0);
	// Block still held the looping stream's music, so a 0 here means the finished stream wrote
	// silence over it. Offset 393,216 lies well past the 264,600 bytes of music.
	EXPECT_EQ(Block[6 * 65536], 0);
	Manager.DestroyStream(Once, 0);
}

TEST_F(FALAudioTest, TheThreadDecodesRequestedChunksAndADrainDecodesAtOnce)
{
	FALAudioStreamManager Manager;
	ASSERT_TRUE(Manager.Init());
	std::vector<BYTE> Block = Chunks(4), Next = Chunks(1);
	FALAudioStream* S = Manager.CreateStream(Stream3s(), 4, Block.data(), AUDIOSTREAM_Once, 0.f);
	ASSERT_NE(S, nullptr);
	// The request only queues the chunk. Next has to stay alive and unmoved until the pending
	// count is back to 0.
	S->RequestChunks(1, Next.data());
	INT Pending = 1;
	const DOUBLE End = appSeconds() + 5.0;
	// The comma drops QueryStream's result and loops on Pending alone, as the stream may finish
	// with this very chunk. The deadline turns a stuck thread into a failure instead of a hang.
	while (appSeconds() < End && (S->QueryStream(Pending), Pending))
		usleep(1000);
	EXPECT_EQ(Pending, 0);
	EXPECT_NE(Next[100], 0xAB);
	// A drain decodes what is pending before the stream goes.
	std::vector<BYTE> Last = Chunks(1);
	{
		// Holding the lock over both calls leaves the new chunk to the drain, not to the thread.
		FScopeCriticalSection Guard(&Manager.Lock);
		S->RequestChunks(1, Last.data());
		Manager.DestroyStream(S, 1);
	}
	// The chunk before this one already reached the end of the file, so this one is silence: 0,
	// which still differs from the fill.
	EXPECT_NE(Last[0], 0xAB);
	Manager.Destroy();
	EXPECT_EQ(Manager.ThreadState.load(), 2);
}

TEST_F(FALAudioTest, FilesThatCannotBeStreamedAreRefused)
{
	FALAudioStreamManager Manager;
	std::vector<BYTE> Block = Chunks(1);
	FTempFile Garbage(std::vector<BYTE>(5000, 0x4f));
	FTempFile Empty(std::vector<BYTE>{});
	char FifoName[] = "/tmp/zr-fifo-XXXXXX";
	ASSERT_NE(mkdtemp(FifoName), nullptr);
	const std::string Fifo = std::string(FifoName) + "/music.ogg";
	ASSERT_EQ(mkfifo(Fifo.c_str(), 0600), 0);
	// The Stream3s row names a good file and is refused for its type alone. The last row is a
	// directory, which can be opened for reading but not read.
	const struct
	{
		FString File;
		EAudioStreamType Type;
	} Cases[] = {
	    {appFromAnsi(ZR_GAME_DIR "/Sounds/ThreeChannels.ogg"), AUDIOSTREAM_Once},
	    {Garbage.Name(), AUDIOSTREAM_Once},
	    {Empty.Name(), AUDIOSTREAM_Looping},
	    {appFromAnsi(Fifo.c_str()), AUDIOSTREAM_Once},
	    {appFromAnsi(ZR_GAME_DIR "/Music/NoSuchSong.ogg"), AUDIOSTREAM_Once},
	    {FString(Stream3s()), AUDIOSTREAM_MP3},
	    {appFromAnsi(ZR_GAME_DIR "/Music"), AUDIOSTREAM_Once},
	};
	for (const auto& C : Cases)
	{
		SCOPED_TRACE(ZrTest::Narrow(*C.File));
		const DOUBLE Start = appSeconds();
		EXPECT_EQ(Manager.CreateStream(*C.File, 1, Block.data(), C.Type, 0.f), nullptr);
		// A blocking open of the FIFO would wait for a writer that never comes, so a refusal must
		// not wait.
		EXPECT_LT(appSeconds() - Start, 1.0);
	}
	EXPECT_EQ(Manager.First, nullptr);
	// rmdir removes only an empty folder, so the FIFO goes first.
	unlink(Fifo.c_str());
	rmdir(FifoName);
}

TEST_F(FALAudioTest, AStreamPlaysToItsEndAndFreesItsBuffers)
{
	UALAudioSubsystem* D = NewDevice(8);
	ASSERT_TRUE(D->Init());
	USound* Sound = StreamSound(Stream3s());
	const INT Handle = Sound->GetIndex();
	D->PlaySound(nullptr, 1, Sound, FVector(0, 0, 0), 1.f, 1000.f, 1.f, SOUND_Stream | SOUND_NonPositional, 0.f);
	D->Schedule(0.01f);
	ASSERT_NE(D->FindStreamSource(Handle), nullptr);
	EXPECT_EQ(D->Buffers.Num(), 1);
	EXPECT_NEAR(Sound->GetDuration(), 3.f, 0.01f);
	// GETDURATION prints the whole seconds of the playing stream.
	{
		ZrTest::FLogCapture Out;
		EXPECT_TRUE(D->Exec(*FString::Printf(TEXT("GETDURATION %i"), Handle), Out));
		EXPECT_TRUE(Out.Has("Log: 3")) << ::testing::PrintToString(Out.NarrowLines());
		EXPECT_FALSE(D->Exec(TEXT("GETDURATION 0"), Out));
		EXPECT_FALSE(D->Exec(TEXT("GETDURATION 99999"), Out));
	}
	const DOUBLE Start = appSeconds();
	RunUntilSilent(D, 8.0);
	const DOUBLE Played = appSeconds() - Start;
	// Everything queued was heard before the end: the stream ran its 3 s.
	EXPECT_GT(Played, 2.8);
	EXPECT_EQ(D->FindStreamSource(Handle), nullptr);
	EXPECT_EQ(D->Buffers.Num(), 0);
	EXPECT_EQ(Sound->GetHandle(), nullptr);
	// The device goes before the file is read, because the backend completes the file only when it
	// closes.
	DestroyDevice(D);

	const ZrALTest::FWrittenWave W = ZrALTest::ReadWrittenWave();
	ASSERT_EQ(W.Channels, 1u);
	// Three seconds make 30 windows of 0.1 s, give or take one because the tone need not start on
	// a window's edge. A gap between chunks would reset the run and fail the lower limit.
	const int Run = ZrALTest::LongestToneRun(W, 0, 660.0, 0.1, 0.05);
	EXPECT_GE(Run, 29);
	EXPECT_LE(Run, 31);
}

TEST_F(FALAudioTest, MusicLoopsAndAnswersTheStreamCalls)
{
	UALAudioSubsystem* D = NewDevice(8);
	ASSERT_TRUE(D->Init());
	USound* Music = StreamSound(*FString(appFromAnsi(ZR_GAME_DIR "/Music/Stream3s.ogg")), SOUND_Music);
	const INT Handle = Music->GetIndex();
	D->PlaySound(nullptr, 1, Music, FVector(0, 0, 0), 0.5f, 1000.f, 1.f, 0x21C, 0.f);
	D->Schedule(0.01f);
	FSoundSource* Source = D->FindStreamSource(Handle);
	ASSERT_NE(Source, nullptr);
	const INT Id = static_cast<FALSoundSource*>(Source)->SourceId;

	// SETTEMPMUSICVOLUME sets the gain only, clamped to 1.
	ZrTest::FLogCapture Out;
	EXPECT_TRUE(D->Exec(TEXT("SETTEMPMUSICVOLUME 2"), Out));
	ALfloat Gain = 0.f;
	// The gain is read back from OpenAL itself, since the engine's own volume fields are expected
	// not to change.
	alGetSourcef(ALuint(Id), AL_GAIN, &Gain);
	EXPECT_FLOAT_EQ(Gain, 1.f);
	EXPECT_FLOAT_EQ(Source->Volume, 0.5f);
	EXPECT_FLOAT_EQ(D->MusicVolume, 1.f);

	EXPECT_EQ(D->PauseStream(Handle), 1);
	EXPECT_EQ(D->IsPaused(Handle), 1);
	// PauseStream is a toggle: the second call resumes, and 1 only says that the handle was found.
	EXPECT_EQ(D->PauseStream(Handle), 1);
	EXPECT_EQ(D->IsPaused(Handle), 0);
	EXPECT_EQ(D->SetVolume(Handle, 3.f), 1);
	EXPECT_FLOAT_EQ(Source->Volume, 1.f);
	EXPECT_EQ(D->SeekStream(Handle, 1.f), 1);
	for (INT Missing : {0, -1, Handle + 100000})
	{
		EXPECT_EQ(D->PauseStream(Missing), 0);
		EXPECT_EQ(D->SetVolume(Missing, 1.f), 0);
		EXPECT_EQ(D->SeekStream(Missing, 1.f), 0);
	}
	// Four seconds of frames: music loops on past its 3 s.
	const DOUBLE End = appSeconds() + 4.0;
	while (appSeconds() < End)
	{
		D->Schedule(0.01f);
		usleep(10000);
	}
	// The same source must still carry the music, which also keeps the Source pointer valid for
	// the checks below.
	ASSERT_EQ(D->FindStreamSource(Handle), Source);
	EXPECT_TRUE(Source->IsPlaying());
	// From 1 s, four more seconds reach 5 s, one wrap past the 3 s end. Decoding runs ahead of
	// what is heard and may have counted another, so this is a minimum.
	EXPECT_GE(static_cast<FALSoundSource*>(Source)->Buffer->Stream->LoopCount, 1);
	// STOPSOUNDS leaves streams alone; StopAllMusic ends it.
	EXPECT_TRUE(D->Exec(TEXT("STOPSOUNDS"), Out));
	EXPECT_TRUE(Source->IsPlaying());
	// With a fade of 0 the music ends within the call; no further frame is run before the checks.
	D->StopAllMusic(0.f);
	EXPECT_EQ(D->FindStreamSource(Handle), nullptr);
	EXPECT_EQ(D->Buffers.Num(), 0);
	DestroyDevice(D);
}

TEST_F(FALAudioTest, AStreamThatCannotOpenPlaysNothing)
{
	UALAudioSubsystem* D = NewDevice(8);
	ASSERT_TRUE(D->Init());
	ZrTest::FLogCapture Log;
	for (const char* Name : {"/Music/Missing.ogg", "/Music/Stream3s.mp3", "/Music/Stream3s.wav"})
	{
		USound* S = StreamSound(*FString(appFromAnsi((std::string(ZR_GAME_DIR) + Name).c_str())));
		D->PlaySound(nullptr, 1, S, FVector(0, 0, 0), 1.f, 1000.f, 1.f, 0x14, 0.f);
		D->Schedule(0.01f);
		EXPECT_EQ(D->FindStreamSource(S->GetIndex()), nullptr);
	}
	// Checked after all three names, so a buffer left behind by any failed attempt would show.
	EXPECT_EQ(D->Buffers.Num(), 0);
	DestroyDevice(D);
}
