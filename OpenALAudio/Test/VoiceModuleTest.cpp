// The voice module and the capture device: framing, coding, the decimation
// filter, the talkers' sources and their buffers, on the real Speex and
// OpenAL Soft libraries (capture fed from a buffer).
#include "NetTestKit.h"
#include "VoiceTestSupport.h"

#include <AL/al.h>

#include <limits>

namespace
{
// A client for the viewport whose player's voice settings a test sets.
class UVoiceTestClient : public UClient
{
	DECLARE_CLASS(UVoiceTestClient, UClient, CLASS_Transient, ALAudioTest)
public:
	UVoiceTestClient() {}
};
} // namespace

IMPLEMENT_CLASS(UVoiceTestClient)

namespace
{
using namespace ZrALTest;

class FVoiceTest : public FALAudioTest
{
protected:
	// Every record made through Record or Talker is on this list and is freed here, before the
	// base fixture's own teardown. A test must therefore not call FVoiceInfo::Free on one itself,
	// or it would be freed twice.
	void TearDown() override
	{
		for (FVoiceInfo* R : Records)
			FVoiceInfo::Free(R);
		Records.clear();
		FALAudioTest::TearDown();
	}
	// Codec must be one the tables hold, because NewRecord takes the packet size from the table at
	// that codec's index. A test that wants a bad codec or size changes the field afterwards.
	FVoiceInfo* Record(INT Codec, INT PlayerID = 7, BYTE Index = 1, DWORD Flags = 0)
	{
		Records.push_back(NewRecord(Codec, PlayerID, Index, Flags));
		return Records.back();
	}
	// A record with a voice sound, as the voice channel makes it.
	FVoiceInfo* Talker(INT Codec, INT PlayerID = 7, DWORD Flags = 0)
	{
		FVoiceInfo* R = Record(Codec, PlayerID, 2, Flags);
		// The sound belongs to the transient package and is not rooted; TearDown frees the records
		// and leaves their sounds to the object collection.
		USound* S = ConstructObject<USound>(USound::StaticClass(), UObject::GetTransientPackage());
		S->Flags = SOUND_Voice | SOUND_NonPositional;
		S->VoiceCodec = Codec;
		R->VoiceSound = S;
		return R;
	}
	// Gives the first source that holds S. A sound that is still waiting in the device's queue has
	// no source, so the result is null until Schedule has run.
	FALSoundSource* SourceOf(UALAudioSubsystem* D, USound* S)
	{
		for (INT i = 0; i < D->Sources.Num(); i++)
			if (D->Sources(i)->Sound == S)
				return D->Sources(i);
		return nullptr;
	}
	// The first packet starts the sound; the scheduling gives it a source.
	FALSoundSource* StartTalker(UALAudioSubsystem* D, FVoiceInfo* R)
	{
		// The 0 means that no buffer was queued: there is no source to take one yet. This packet
		// only starts the sound, and its speech never reaches the ring, so the counts in the tests
		// begin with the packet after it.
		EXPECT_EQ(D->PlayVoicePacket(R), 0);
		D->Schedule(0.01f);
		return SourceOf(D, R->VoiceSound);
	}
	std::vector<FVoiceInfo*> Records;
};

// A sine of Count samples that starts at phase zero. The cast cuts toward zero, and Amplitude must
// stay within 32767 to fit a SWORD.
std::vector<SWORD> Tone(size_t Count, double Hz, double Amplitude, unsigned Rate = 16000)
{
	std::vector<SWORD> Out(Count);
	for (size_t i = 0; i < Count; i++)
		Out[i] = SWORD(Amplitude * sin(2 * 3.14159265358979 * Hz * double(i) / Rate));
	return Out;
}

TEST_F(FVoiceTest, TheCodecTablesHoldTwoCodecs)
{
	EXPECT_EQ(CODEC_TO_INDEX(CODEC_48NB), 0);
	EXPECT_EQ(CODEC_TO_INDEX(CODEC_96WB), 1);
	// Each row is sample rate, samples per frame, bytes per packet and milliseconds per packet.
	// The columns must agree: 240 / 8000 is 30 ms, and 320 / 16000 is 20 ms.
	const INT Expected[2][4] = {{8000, 240, 18, 30}, {16000, 320, 24, 20}};
	for (INT i = 0; i < VOICE_CODEC_SLOTS; i++)
	{
		const INT Row[4] = {UAudioSubsystem::CodecFrequency[i], UAudioSubsystem::CodecFrameSize[i],
		                    UAudioSubsystem::CodecPacketSize[i], UAudioSubsystem::CodecPacketTime[i]};
		// The slots after the first two must be all zero. The condition also keeps the index
		// inside Expected, which has just two rows.
		for (INT k = 0; k < 4; k++)
			EXPECT_EQ(Row[k], i < 2 ? Expected[i][k] : 0) << i << " " << k;
	}
	for (INT Codec : {0, 3, 4, -1, 0x7fffffff})
		EXPECT_FALSE(appIsVoiceCodec(Codec)) << Codec;
}

TEST_F(FVoiceTest, CodecOneFramesThe8kCaptureAndLeavesTheRest)
{
	FBufferCaptureDevice Capture;
	Capture.Feed(Tone(1000, 300, 8000));
	// Capture runs at 16000 Hz, so an 8k read has half as many samples to offer as were fed.
	EXPECT_EQ(Capture.GetAvailableSamples(0, CAPTURE_Float8k), 500u);
	EXPECT_EQ(Capture.GetAvailableSamples(0, CAPTURE_Float16k), 1000u);
	FALVoiceModule Module(NewDevice(), &Capture);
	FPacketLog Log;
	Log.Watch(Module);
	// Without bTalking the module sends nothing, so each test that expects packets sets it first.
	Module.bTalking = 1;
	FVoiceInfo* R = Record(CODEC_48NB);
	// The result is the number of packets made: 500 samples hold two whole frames of 240. No
	// SetEncoder call is needed first, since the module takes the codec from the record.
	EXPECT_EQ(Module.EncodeCaptured(nullptr, nullptr, nullptr, R), 2);
	// 480 at 8000 Hz are 960 captured samples; 40 wait.
	EXPECT_EQ(Capture.Left(), 40u);
	EXPECT_EQ(Capture.GetAvailableSamples(0, CAPTURE_Float8k), 20u);
	// The 20 samples left are short of a frame of 240, so they stay for a later call.
	EXPECT_EQ(Module.EncodeCaptured(nullptr, nullptr, nullptr, R), 0);
}

TEST_F(FVoiceTest, SilenceFillsExactlyOnePacketPerCodec)
{
	for (INT Codec : {CODEC_48NB, CODEC_96WB})
	{
		FBufferCaptureDevice Capture;
		const INT Frame = UAudioSubsystem::CodecFrameSize[CODEC_TO_INDEX(Codec)];
		// Exactly three frames, counted in captured samples: 240 * 2 * 3 = 1440 for the 8k codec,
		// which uses two captured samples for each of its own, and 320 * 3 = 960 for the 16k one.
		Capture.Feed(std::vector<SWORD>(size_t(Frame) * (Codec == CODEC_48NB ? 2 : 1) * 3, 0));
		FALVoiceModule Module(NewDevice(), &Capture);
		Module.SetEncoder(Codec);
		EXPECT_TRUE(Module.bEncoderReady) << Codec;
		FPacketLog Log;
		Log.Watch(Module);
		Module.bTalking = 1;
		// Silent frames must be sent at full size like the others, because a record's PacketSize
		// is fixed by its codec.
		EXPECT_EQ(Module.EncodeCaptured(nullptr, nullptr, nullptr, Record(Codec)), 3) << Codec;
		for (const std::vector<BYTE>& P : Log.Packets)
			EXPECT_EQ(INT(P.size()), Codec == CODEC_48NB ? 18 : 24);
	}
	// A codec the tables do not have makes no encoder, and sends nothing.
	FBufferCaptureDevice Capture;
	Capture.Feed(std::vector<SWORD>(4000, 0));
	FALVoiceModule Module(NewDevice(), &Capture);
	Module.bTalking = 1;
	FVoiceInfo* Odd = Record(CODEC_48NB);
	// The record is made with a real codec, so that its size comes from a valid table entry, and
	// only then gets a codec that appIsVoiceCodec refuses.
	Odd->Codec = 4;
	EXPECT_EQ(Module.EncodeCaptured(nullptr, nullptr, nullptr, Odd), 0);
	EXPECT_FALSE(Module.Encoder);
}

TEST_F(FVoiceTest, DecodedSamplesAreClampedAndTruncated)
{
	const struct
	{
		FLOAT In;
		SWORD Out;
	} Cases[] = {{40000.f, 32767}, {-40000.f, -32767}, {1.9f, 1}, {-1.9f, -1}, {0.f, 0}, {32767.5f, 32767}};
	for (const auto& C : Cases)
		EXPECT_EQ(FALVoiceModule::ToSample(C.In), C.Out) << C.In;
	// NaN passes through ordinary range comparisons, and converting it to an integer is undefined
	// in C++, so it needs a result of its own.
	EXPECT_EQ(FALVoiceModule::ToSample(NAN), 0);
}

TEST_F(FVoiceTest, ReadsReportTheirPeakAndKeepTheBufferBound)
{
	FBufferCaptureDevice Capture;
	Capture.Feed(std::vector<SWORD>(400, -12000));
	std::vector<FLOAT> Out(400);
	DWORD Offset = 5, Count = 400;
	// The peak is that of the positive samples: 400 samples of -12000 report 0. Offset is an
	// output here too, and the 5 passed in comes back as 0.
	EXPECT_EQ(Capture.GetSampleData(Offset, Out.data(), Count, CAPTURE_Float16k), 0.f);
	EXPECT_EQ(Offset, 0u);
	EXPECT_EQ(Count, 400u);
	Capture.Feed(Tone(400, 440, 16384));
	Count = 400;
	const FLOAT Peak = Capture.GetSampleData(Offset, Out.data(), Count, CAPTURE_Float16k);
	// 400 samples at 440 Hz are eleven whole periods, so the crest is reached: 16384 of a full
	// scale of about 32768 is 0.5.
	EXPECT_NEAR(Peak, 0.5f, 0.01f);
	// A backlog beyond the read buffer is delivered in parts: what is
	// reported is what a read then gives.
	FBufferCaptureDevice Big;
	Big.Feed(std::vector<SWORD>(150000, 100));
	// One read takes at most 80000 captured samples, which is 40000 after halving. The 8k read
	// below therefore uses up 80000 of the 150000 and leaves 70000.
	EXPECT_EQ(Big.GetAvailableSamples(0, CAPTURE_Float16k), 80000u);
	EXPECT_EQ(Big.GetAvailableSamples(0, CAPTURE_Float8k), 40000u);
	std::vector<FLOAT> Many(80000);
	Count = 40000;
	Big.GetSampleData(Offset, Many.data(), Count, CAPTURE_Float8k);
	EXPECT_EQ(Count, 40000u);
	EXPECT_EQ(Big.Left(), 70000u);
	// A failed read gives nothing and no peak.
	Big.bFailReads = 1;
	// 70000 samples are still waiting, so the zero count comes from the failed read and not from
	// an empty buffer.
	Count = 100;
	EXPECT_EQ(Big.GetSampleData(Offset, Many.data(), Count, CAPTURE_Float16k), 0.f);
	EXPECT_EQ(Count, 0u);
}

TEST_F(FVoiceTest, TheDecimationFilterIsTheOrderTenFilterOfTheTable)
{
	// The filter written out here from its coefficients (single precision,
	// direct form II transposed), against the device's reads.
	const float B[11] = {0.041337952f,   0.0436872803f,  0.0676740631f, -0.0172296613f, -0.0711813271f, -0.128576621f,
	                     -0.0711813271f, -0.0172296613f, 0.0676740631f, 0.0436872803f,  0.041337952f};
	// A[0] is 1, so the loop needs no division by it. All the arithmetic stays in float, because
	// the results are compared to within a few units in the last place.
	const float A[11] = {1.0f,        -2.927145f,   5.66049004f, -8.47759914f,  9.43116665f, -8.59478664f,
	                     6.23976231f, -3.48380041f, 1.53076291f, -0.435963541f, 0.0708633587f};
	const std::vector<SWORD> In = Tone(3000, 1700, 9000);
	std::vector<float> Y(In.size(), 0.f);
	float M[10] = {};
	for (size_t n = 0; n < In.size(); n++)
	{
		const float X = float(In[n]);
		// The output comes first, from the state of the step before. The state is then shifted in
		// rising order, so that M[j + 1] still holds its old value when M[j] reads it.
		const float Out = B[0] * X + M[0];
		for (int j = 0; j < 9; j++)
			M[j] = M[j + 1] + B[j + 1] * X - A[j + 1] * Out;
		// The last state has no successor to add, so it is set outside the loop.
		M[9] = B[10] * X - A[10] * Out;
		Y[n] = Out;
	}
	FBufferCaptureDevice Capture;
	Capture.Feed(In);
	std::vector<FLOAT> Out(1500);
	DWORD Offset = 0, Count = 700;
	Capture.GetSampleData(Offset, Out.data(), Count, CAPTURE_Float8k);
	ASSERT_EQ(Count, 700u);
	// Carried state: the second read continues the first.
	DWORD More = 800;
	Capture.GetSampleData(Offset, Out.data() + 700, More, CAPTURE_Float8k);
	ASSERT_EQ(More, 800u);
	// The filter runs over every captured sample and every second result is kept, in the units of
	// the 16-bit input. Out[700], the first of the second read, must equal Y[1400]; it would
	// differ if the state were cleared between reads.
	for (size_t i = 0; i < 1500; i++)
		ASSERT_FLOAT_EQ(Out[i], Y[2 * i]) << i;
}

TEST_F(FVoiceTest, RecordAndStopAreCounted)
{
	FBufferCaptureDevice Capture;
	Capture.Record();
	Capture.Record();
	Capture.Stop();
	// Two users asked for the capture and one has stopped, so it must still run; only the second
	// Stop ends it.
	EXPECT_TRUE(Capture.bCapturing);
	Capture.Stop();
	EXPECT_FALSE(Capture.bCapturing);
}

TEST_F(FVoiceTest, TheVoiceRateFollowsWhatWasSent)
{
	ZrNetTest::EnsureNetObjects();
	ZrNetTest::FTestPair Pair;
	FBufferCaptureDevice Capture;
	FALVoiceModule Module(NewDevice(), &Capture);
	FVoiceInfo* R = Record(CODEC_96WB);
	Module.bTalking = 1;
	Capture.Feed(Tone(640, 200, 3000));
	EXPECT_EQ(Module.EncodeCaptured(nullptr, Pair.ClientSide, nullptr, R), 2);
	EXPECT_EQ(Pair.ClientSide->VoiceRate, 600);
	// With bTalking off, captured samples are still taken from the device but not sent, and the
	// rate falls to 0.
	Module.bTalking = 0;
	Capture.Feed(Tone(640, 200, 3000));
	EXPECT_EQ(Module.EncodeCaptured(nullptr, Pair.ClientSide, nullptr, R), 0);
	EXPECT_EQ(Pair.ClientSide->VoiceRate, 0);
	// Nothing captured: the figure stays.
	Pair.ClientSide->VoiceRate = 600;
	// This holds only because the call before emptied the capture buffer; samples left over would
	// have set the rate to 0 again.
	EXPECT_EQ(Module.EncodeCaptured(nullptr, Pair.ClientSide, nullptr, R), 0);
	EXPECT_EQ(Pair.ClientSide->VoiceRate, 600);
}

TEST_F(FVoiceTest, AShortReadSendsNothing)
{
	FBufferCaptureDevice Capture;
	Capture.Feed(Tone(960, 200, 3000));
	Capture.bFailReads = 1;
	FALVoiceModule Module(NewDevice(), &Capture);
	Module.bTalking = 1;
	// The device reports 960 captured samples, enough for two packets, but the read fails. A
	// failed read uses up nothing, so the same samples are there for the second half of the test.
	EXPECT_EQ(Module.EncodeCaptured(nullptr, nullptr, nullptr, Record(CODEC_48NB)), 0);
	// A record whose size is not the codec's sends nothing either.
	Capture.bFailReads = 0;
	FVoiceInfo* Wrong = Record(CODEC_48NB);
	// The codec's packets are 18 bytes, so 12 does not match.
	Wrong->PacketSize = 12;
	EXPECT_EQ(Module.EncodeCaptured(nullptr, nullptr, nullptr, Wrong), 0);
}

TEST_F(FVoiceTest, ATalkersFirstPacketStartsItsSoundAtTheDefaultPlace)
{
	UALAudioSubsystem* D = NewDevice();
	ASSERT_TRUE(D->Init());
	ASSERT_TRUE(D->VoiceModule);
	D->UseSpatializedVoice = 0;
	FVoiceInfo* R = Talker(CODEC_48NB, 7, VOICE_Proximity);
	EXPECT_EQ(D->PlayVoicePacket(R), 0);
	ASSERT_EQ(D->Queue.Num(), 1);
	// With UseSpatializedVoice off, even a VOICE_Proximity talker is queued as non-positional at
	// the origin.
	EXPECT_EQ(D->Queue(0)->Location, FVector(0, 0, 0));
	EXPECT_EQ(D->Queue(0)->Flags, SOUND_Voice | SOUND_NonPositional);
	EXPECT_EQ(D->Queue(0)->Radius, 1000.f);
	// Ten silent voice buffers of the codec's frame.
	FALSoundBuffer* Buffer = static_cast<FALSoundBuffer*>(R->VoiceSound->GetHandle());
	ASSERT_TRUE(Buffer);
	EXPECT_EQ(Buffer->BufferIds.Num(), 10);
	ALint Size = 0;
	alGetBufferi(ALuint(Buffer->BufferIds(0)), AL_SIZE, &Size);
	// 240 samples of 16 bits are 480 bytes.
	EXPECT_EQ(Size, 480);
	// Queued, not yet playing: the second packet does not queue again.
	EXPECT_EQ(D->PlayVoicePacket(R), 0);
	EXPECT_EQ(D->Queue.Num(), 1);
}

// The talker's sound reaches as far as the server's broadcast radius; a
// radius that is no number gives the device's own SpatializedVoiceRadius,
// and either is kept to 10..1000000.
TEST_F(FVoiceTest, TheBroadcastRadiusSetsHowFarATalkerIsHeard)
{
	UALAudioSubsystem* D = NewDevice();
	ASSERT_TRUE(D->Init());
	D->UseSpatializedVoice = 0;
	// A value that no finite case expects, so a fallback to the device's radius can be told from a
	// broadcast one.
	D->SpatializedVoiceRadius = 500.f;
	UObject* Transient = UObject::GetTransientPackage();
	UClient* Client = ConstructObject<UClient>(UVoiceTestClient::StaticClass(), Transient);
	UViewport* Viewport = ConstructObject<UViewport>(UViewport::StaticClass(), Client);
	APlayerController* Player = ConstructObject<APlayerController>(APlayerController::StaticClass(), Transient);
	AVoiceChatReplicationInfo* Voice =
	    ConstructObject<AVoiceChatReplicationInfo>(AVoiceChatReplicationInfo::StaticClass(), Transient);
	// The device finds the broadcast radius through this chain: viewport, its player, the player's
	// VoiceReplicationInfo.
	Viewport->Actor = Player;
	Player->VoiceReplicationInfo = Voice;
	D->Viewport = Viewport;
	const FLOAT Inf = std::numeric_limits<FLOAT>::infinity();
	const struct
	{
		FLOAT Broadcast;
		FLOAT Radius;
	} Cases[] = {{300.f, 300.f},
	             {std::numeric_limits<FLOAT>::quiet_NaN(), 500.f},
	             {Inf, 500.f},
	             {-Inf, 500.f},
	             {5.f, 10.f},
	             {2e6f, 1e6f}};
	INT PlayerID = 20;
	for (const auto& C : Cases)
	{
		Voice->BroadcastRadius = C.Broadcast;
		// A new player and a new sound for each case make the packet start a sound again; the
		// emptied queue makes Queue(0) the one of this case.
		FVoiceInfo* R = Talker(CODEC_48NB, PlayerID++);
		D->FreeQueue();
		EXPECT_EQ(D->PlayVoicePacket(R), 0);
		ASSERT_EQ(D->Queue.Num(), 1) << C.Broadcast;
		EXPECT_EQ(D->Queue(0)->Radius, C.Radius) << C.Broadcast;
	}
	// Without the player's settings: the device's radius.
	Player->VoiceReplicationInfo = nullptr;
	D->FreeQueue();
	EXPECT_EQ(D->PlayVoicePacket(Talker(CODEC_48NB, PlayerID++)), 0);
	ASSERT_EQ(D->Queue.Num(), 1);
	EXPECT_EQ(D->Queue(0)->Radius, 500.f);
	D->Viewport = nullptr;
}

TEST_F(FVoiceTest, AFullRingDropsThePacket)
{
	UALAudioSubsystem* D = NewDevice();
	ASSERT_TRUE(D->Init());
	FVoiceInfo* R = Talker(CODEC_96WB);
	FALSoundSource* Source = StartTalker(D, R);
	ASSERT_TRUE(Source);
	// A paused source processes nothing: the ring fills after ten.
	alSourcePause(ALuint(Source->SourceId));
	INT Queued = 0;
	for (INT i = 0; i < 10; i++)
		Queued += D->PlayVoicePacket(R);
	// Each accepted packet returns 1, so the sum counts them. The sound has ten buffers; with all
	// of them queued, the next packet has none to fill and returns 0.
	EXPECT_EQ(Queued, 10);
	EXPECT_EQ(D->PlayVoicePacket(R), 0);
	ALint InRing = 0;
	alGetSourcei(ALuint(Source->SourceId), AL_BUFFERS_QUEUED, &InRing);
	EXPECT_EQ(InRing, 10);
}

TEST_F(FVoiceTest, ADepartureStopsTheSourceAndDropsTheDecoder)
{
	UALAudioSubsystem* D = NewDevice();
	ASSERT_TRUE(D->Init());
	FVoiceInfo* R = Talker(CODEC_48NB);
	FALSoundSource* Source = StartTalker(D, R);
	ASSERT_TRUE(Source);
	for (INT i = 0; i < 6; i++)
		D->PlayVoicePacket(R);
	EXPECT_EQ(D->VoiceModule->Decoders.Num(), 1);
	// A record without PacketData tells the device that the talker has left. The pointer is kept
	// and put back so that the same record can talk again.
	BYTE* Data = R->PacketData;
	R->PacketData = nullptr;
	EXPECT_EQ(D->PlayVoicePacket(R), 0);
	R->PacketData = Data;
	EXPECT_EQ(D->VoiceModule->Decoders.Num(), 0);
	EXPECT_FALSE(SourceOf(D, R->VoiceSound));
	// The source is gone, so this packet starts the sound anew and queues nothing, yet it already
	// makes a decoder.
	EXPECT_EQ(D->PlayVoicePacket(R), 0);
	EXPECT_EQ(D->VoiceModule->Decoders.Num(), 1);
	// The sound going takes its decoder along.
	D->NoteDestroy(R->VoiceSound);
	EXPECT_EQ(D->VoiceModule->Decoders.Num(), 0);
}

TEST_F(FVoiceTest, AStoppedVoiceSourceFinishesAfterHalfASecond)
{
	UALAudioSubsystem* D = NewDevice();
	ASSERT_TRUE(D->Init());
	FVoiceInfo* R = Talker(CODEC_96WB);
	FALSoundSource* Source = StartTalker(D, R);
	ASSERT_TRUE(Source);
	// Five frames start it; a stop then leaves it stopped.
	for (INT i = 0; i < 5; i++)
		D->PlayVoicePacket(R);
	ALint State = 0;
	alGetSourcei(ALuint(Source->SourceId), AL_SOURCE_STATE, &State);
	EXPECT_EQ(State, AL_PLAYING);
	alSourceStop(ALuint(Source->SourceId));
	ASSERT_TRUE(Source->Buffer);
	ASSERT_TRUE(Source->IsStopped());
	// IsFinished adds up the time passed to it, so the calls depend on each other: 0.4 is under
	// half a second, and 0.4 + 0.2 is over it. A further call in between would change the result.
	EXPECT_FALSE(Source->IsFinished(0.4f));
	EXPECT_TRUE(Source->IsFinished(0.2f));
}

TEST_F(FVoiceTest, FlushZeroKeepsVoiceBuffersAndAFailedDecodeStillCounts)
{
	UALAudioSubsystem* D = NewDevice();
	ASSERT_TRUE(D->Init());
	FVoiceInfo* R = Talker(CODEC_48NB);
	D->PlayVoicePacket(R);
	ASSERT_TRUE(R->VoiceSound->GetHandle());
	FStringOutputDevice Out;
	EXPECT_TRUE(D->Exec(TEXT("AUDIO FLUSH 0"), Out));
	EXPECT_TRUE(R->VoiceSound->GetHandle());
	EXPECT_TRUE(D->Exec(TEXT("AUDIO FLUSH 1"), Out));
	EXPECT_FALSE(R->VoiceSound->GetHandle());
	// A record without its sound decodes nothing, but arrived.
	FVoiceInfo* Bare = Record(CODEC_48NB);
	// Cleared so that any later value shows that the packet was noted, although it had no sound to
	// play.
	D->LastVoiceTime = 0.0;
	EXPECT_EQ(D->PlayVoicePacket(Bare), 0);
	EXPECT_GT(D->LastVoiceTime, 0.0);
	EXPECT_EQ(D->PlayVoicePacket(nullptr), 0);
}

TEST_F(FVoiceTest, TalkerPawnsGoWithTheirPawnAndWithTheView)
{
	UALAudioSubsystem* D = NewDevice();
	ASSERT_TRUE(D->Init());
	FALVoiceModule* M = D->VoiceModule;
	APawn* Pawns[2];
	for (APawn*& P : Pawns)
		P = ConstructObject<APawn>(APawn::StaticClass(), UObject::GetTransientPackage());
	// The first pawn stands under two players, so its destruction must remove every entry that
	// holds it, not just the first one found.
	M->TalkerPawns.Set(1, Pawns[0]);
	M->TalkerPawns.Set(2, Pawns[1]);
	M->TalkerPawns.Set(3, Pawns[0]);
	M->NoteDestroy(Pawns[0]);
	EXPECT_EQ(M->TalkerPawns.Num(), 1);
	EXPECT_EQ(M->TalkerPawns.FindRef(2), Pawns[1]);
	// A new view (a map load) forgets every pawn of the old level.
	D->SetViewport(nullptr);
	EXPECT_EQ(M->TalkerPawns.Num(), 0);
}

TEST_F(FVoiceTest, SpeechSurvivesEncodeAndDecodeOnBothCodecs)
{
	const std::vector<int16_t> Speech = ZrSpeech::Speak16k(ZrSpeech::TestSentence());
	ASSERT_GT(Speech.size(), 16000u);
	for (INT Codec : {CODEC_48NB, CODEC_96WB})
	{
		FBufferCaptureDevice Capture;
		Capture.Feed(std::vector<SWORD>(Speech.begin(), Speech.end()));
		UALAudioSubsystem* D = NewDevice();
		ASSERT_TRUE(D->Init());
		FALVoiceModule Module(D, &Capture);
		FPacketLog Log;
		Log.Watch(Module);
		Module.bTalking = 1;
		FVoiceInfo* Own = Record(Codec);
		// A frame needs 480 captured samples for the 8k codec and 320 for the 16k one, so 640
		// always yields at least one and each pass moves on. With a bound below 480 the loop could
		// spin forever on a remainder.
		while (Capture.Left() >= 640)
			Module.EncodeCaptured(nullptr, nullptr, nullptr, Own);
		ASSERT_GT(Log.Packets.size(), 50u);
		// Through the device's own decoding and its talker's source, paced
		// by the ring, into the written file.
		FVoiceInfo* R = Talker(Codec);
		// Started before any speech is copied in, since the starting packet is not queued and the
		// first frame would be lost.
		ASSERT_TRUE(StartTalker(D, R));
		// Keeps a source that has stopped consuming from hanging the test.
		const DOUBLE Deadline = appSeconds() + 30.0;
		for (size_t i = 0; i < Log.Packets.size() && appSeconds() < Deadline;)
		{
			FALSoundSource* Source = SourceOf(D, R->VoiceSound);
			ASSERT_TRUE(Source);
			ALint Processed = 0, Queued = 0;
			alGetSourcei(ALuint(Source->SourceId), AL_BUFFERS_PROCESSED, &Processed);
			alGetSourcei(ALuint(Source->SourceId), AL_BUFFERS_QUEUED, &Queued);
			// All ten buffers are queued and none is played out, so a packet sent now would be
			// dropped. The loop waits without advancing i and tries the same packet again.
			if (Processed == 0 && Queued > 9)
			{
				usleep(2000);
				continue;
			}
			appMemcpy(R->PacketData, Log.Packets[i].data(), Log.Packets[i].size());
			EXPECT_EQ(D->PlayVoicePacket(R), 1) << i;
			i++;
		}
		// Lets the ring play out: ten buffers of 30 ms are 300 ms, the longer of the two codecs.
		usleep(300000);
		// The device must be closed before the file is read, so that the written wave is complete.
		DestroyDevice(D);
		const FWrittenWave W = ReadWrittenWave();
		ASSERT_GT(W.Samples.size(), size_t(W.Rate));
		const std::vector<int16_t> Heard = ZrWave::ChannelOf(
		    std::vector<int16_t>(W.Samples.begin(), W.Samples.end()), W.Channels, 0);
		double Lag = 0;
		// The codecs are lossy and the output may have another rate and a delay, so loudness
		// envelopes are compared instead of samples.
		const double C = ZrWave::EnvelopeCorrelation(Speech, 16000, Heard, W.Rate, 2.0, &Lag);
		EXPECT_GE(C, 0.8) << "codec " << Codec << " lag " << Lag;
	}
}
} // namespace
