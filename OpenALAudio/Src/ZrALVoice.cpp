// Voice chat: the capture device (OpenAL's capture extension, 16000 Hz mono)
// and the voice module (Speex coding, the talkers' sources).
//
// Codec 1 keeps its table's shape (8000 Hz, 240-sample frames, 18-byte
// packets) on Speex's stock narrowband coder: each frame is resampled to the
// coder's 160 samples before encoding and back after decoding, and its bits
// (144 at most) are padded to 18 bytes. Codec 2 is Speex's wideband coder
// without the per-frame mode bits (24 bytes). The preprocessor takes 16-bit
// frames: float samples are converted with saturation.
#include "ALAudio.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <speex/speex.h>
#include <speex/speex_preprocess.h>
#include <speex/speex_resampler.h>

#include <math.h>

namespace
{
// The narrowband coder's frame: codec 1's 240 samples go through it as 160.
constexpr INT NB_FRAME = 160;
// Codec 1's 144 bits a frame (4800 bit/s over 30 ms) are 7200 bit/s over
// the coder's 20 ms.
constexpr INT NB_CODER_BITRATE = 7200;
// Speex rates resamplers from 0 to 10. The encoder's downsampler and each decoder's upsampler
// share this value.
constexpr INT RESAMPLER_QUALITY = 5;

// Warnings that a peer's data can cause: a few a minute at most.
UBOOL AllowVoiceWarning()
{
	// Far enough in the past that the first call opens a window.
	static DOUBLE WindowStart = -1.e9;
	static INT InWindow = 0;
	const DOUBLE Now = appSeconds();
	if (Now - WindowStart >= 60.0)
	{
		WindowStart = Now;
		InWindow = 0;
	}
	// The window starts at the first call after the old one ran out. Counts 0 to 3 pass, so the
	// fifth and later calls within 60 seconds return 0.
	return InWindow++ < 4;
}

SWORD SaturateSample(FLOAT Value)
{
	// NaN is the only value unequal to itself. It has to go first, because it fails both range
	// tests below and would reach the integer conversion.
	if (!(Value == Value))
		return 0;
	if (Value >= 32767.f)
		return 32767;
	if (Value <= -32768.f)
		return -32768;
	return SWORD(appTrunc(Value));
}
} // namespace

// One talker's decoder: the Speex state and, for codec 1, the resampler
// back to the table's frame.
struct FALVoiceDecoder
{
	void* Speex = nullptr;
	SpeexResamplerState* Upsampler = nullptr;
	// The codec this state was built for. Decode compares it with the sound's codec before it
	// decodes.
	INT Codec = 0;

	// Builds a decoder that the caller owns and gives back through Destroy. Returns null for an
	// unknown codec or when a Speex state can't be created.
	static FALVoiceDecoder* Make(INT Codec)
	{
		FALVoiceDecoder* D = new FALVoiceDecoder;
		D->Codec = Codec;
		if (Codec == CODEC_48NB)
		{
			D->Speex = speex_decoder_init(&speex_nb_mode);
			int Error = 0;
			// One channel at a ratio of 2 to 3: the coder's 160 samples become 240. Only the ratio
			// counts, not the real rates.
			D->Upsampler = speex_resampler_init(1, 2, 3, RESAMPLER_QUALITY, &Error);
		}
		else if (Codec == CODEC_96WB)
		{
			D->Speex = speex_decoder_init(&speex_wb_mode);
			if (D->Speex)
			{
				// With submode encoding off, the stream doesn't tell the decoder its mode. These
				// values must equal those in SetEncoder, or the bits are read wrongly.
				spx_int32_t Mode = 3, Submode = 0;
				speex_decoder_ctl(D->Speex, SPEEX_SET_MODE, &Mode);
				speex_decoder_ctl(D->Speex, SPEEX_SET_SUBMODE_ENCODING, &Submode);
			}
		}
		// An unknown codec also ends here, since neither branch set Speex. Destroy copes with a
		// half-built decoder.
		if (!D->Speex || (Codec == CODEC_48NB && !D->Upsampler))
		{
			Destroy(D);
			return nullptr;
		}
		spx_int32_t Enhance = 1;
		speex_decoder_ctl(D->Speex, SPEEX_SET_ENH, &Enhance);
		return D;
	}
	static void Destroy(FALVoiceDecoder* D)
	{
		if (!D)
			return;
		if (D->Speex)
			speex_decoder_destroy(D->Speex);
		if (D->Upsampler)
			speex_resampler_destroy(D->Upsampler);
		delete D;
	}
	// Clears the history of coder and resampler but keeps both allocated. Decode calls it when it
	// requests a new playback, so that the new talk isn't predicted from the end of the last one.
	void Reset()
	{
		if (Speex)
			speex_decoder_ctl(Speex, SPEEX_RESET_STATE, nullptr);
		if (Upsampler)
			speex_resampler_reset_mem(Upsampler);
	}
};

/*-----------------------------------------------------------------------------
    FALAudioCaptureDevice.
-----------------------------------------------------------------------------*/

const FLOAT FALAudioCaptureDevice::FilterNumerator[FILTER_ORDER + 1] = {
    0.041337952f,   0.0436872803f,  0.0676740631f,  -0.0172296613f, -0.0711813271f, -0.128576621f,
    -0.0711813271f, -0.0172296613f, 0.0676740631f,  0.0436872803f,  0.041337952f};
// The first term is 1, so Filter needs no division and never reads it.
const FLOAT FALAudioCaptureDevice::FilterDenominator[FILTER_ORDER + 1] = {
    1.0f,        -2.927145f,   5.66049004f, -8.47759914f,  9.43116665f, -8.59478664f,
    6.23976231f, -3.48380041f, 1.53076291f, -0.435963541f, 0.0708633587f};

// The device is stopped before it is closed. The read buffer belongs to this object, whether Init
// or GetSampleData allocated it.
FALAudioCaptureDevice::~FALAudioCaptureDevice()
{
	if (CaptureHandle)
	{
		alcCaptureStop(static_cast<ALCdevice*>(CaptureHandle));
		alcCaptureCloseDevice(static_cast<ALCdevice*>(CaptureHandle));
		CaptureHandle = nullptr;
	}
	delete[] SampleBuffer;
	SampleBuffer = nullptr;
}

// Opens the default capture device and returns 0 when there is none. The device isn't started
// here; Record does that.
UBOOL FALAudioCaptureDevice::Init()
{
	guard(FALAudioCaptureDevice::Init);
	if (UALAudioSubsystem::SUPPORTS_ALC_EXT_capture)
		CaptureHandle = alcCaptureOpenDevice(nullptr, CAPTURE_RATE, AL_FORMAT_MONO16, CAPTURE_RING);
	if (CaptureHandle)
	{
		CaptureSamplesEnum = alcGetEnumValue(static_cast<ALCdevice*>(CaptureHandle), "ALC_CAPTURE_SAMPLES");
		// Two bytes for each 16-bit sample.
		SampleBuffer = new BYTE[READ_SAMPLES * 2];
		GLog->Log(TEXT("ALAudio: Using ALC_EXT_capture to record audio."));
		return 1;
	}
	GLog->Log(TEXT("ALAudio: Couldn't find a means to record audio."));
	return 0;
	unguard;
}

void FALAudioCaptureDevice::StartCapture()
{
	if (CaptureHandle)
		alcCaptureStart(static_cast<ALCdevice*>(CaptureHandle));
}

void FALAudioCaptureDevice::StopCapture()
{
	if (CaptureHandle)
		alcCaptureStop(static_cast<ALCdevice*>(CaptureHandle));
}

// Calls to Record and Stop are counted and must be paired. After two Records, one Stop leaves the
// count at 1 and the device running. A count below zero has to be brought back to 0 by Record
// before a further Record starts the device.
void FALAudioCaptureDevice::Record()
{
	FScopeCriticalSection Lock(&CriticalSection);
	const INT Before = RecordCount++;
	if (Before >= 0 && HasCapture())
		StartCapture();
}

void FALAudioCaptureDevice::Stop()
{
	FScopeCriticalSection Lock(&CriticalSection);
	if (--RecordCount <= 0 && HasCapture())
		StopCapture();
}

// Samples waiting in the device, at its own 16000 Hz. Count starts at 0, so a query that writes
// nothing reads as no samples.
INT FALAudioCaptureDevice::CapturedSamples()
{
	if (!CaptureHandle)
		return 0;
	ALCint Count = 0;
	alcGetIntegerv(static_cast<ALCdevice*>(CaptureHandle), CaptureSamplesEnum, 1, &Count);
	return Count > 0 ? INT(Count) : 0;
}

// Count must not exceed what CapturedSamples reported. The first alcGetError throws away an older
// error, so that the one tested afterwards belongs to this read.
UBOOL FALAudioCaptureDevice::ReadCaptured(SWORD* Dest, INT Count)
{
	if (!CaptureHandle)
		return 0;
	ALCdevice* Device = static_cast<ALCdevice*>(CaptureHandle);
	alcGetError(Device);
	alcCaptureSamples(Device, Dest, Count);
	return alcGetError(Device) == ALC_NO_ERROR;
}

// Answers in samples of the requested type, not in captured ones, and takes nothing from the
// device. An unknown type gives 0.
DWORD FALAudioCaptureDevice::GetAvailableSamples(DWORD /*Offset*/, EAudioCaptureType Type)
{
	FScopeCriticalSection Lock(&CriticalSection);
	if (!HasCapture())
		return 0;
	INT Count = CapturedSamples();
	// One read takes what the read buffer holds; the rest waits.
	if (Count > READ_SAMPLES)
		Count = READ_SAMPLES;
	switch (Type)
	{
	case CAPTURE_Float8k:
		// Two captured samples make one at 8000 Hz: 101 waiting give 50, and the odd one stays for
		// later.
		return DWORD(Count / 2);
	case CAPTURE_Float16k:
	case CAPTURE_Short16k:
		return DWORD(Count);
	default:
		return 0;
	}
}

// Recursive filter, in place. M carries FILTER_ORDER values from one call to the next, so a signal
// cut into blocks comes out as if filtered in one piece. The numerator's terms add up to about
// zero, which removes a constant offset from the signal.
void FALAudioCaptureDevice::Filter(FLOAT* Samples, INT Count, FLOAT* M)
{
	const FLOAT* B = FilterNumerator;
	const FLOAT* A = FilterDenominator;
	for (INT i = 0; i < Count; i++)
	{
		const FLOAT X = Samples[i];
		const FLOAT Y = B[0] * X + M[0];
		// Must run upwards: each step reads M[j + 1] before the next step overwrites it.
		for (INT j = 0; j < FILTER_ORDER - 1; j++)
			M[j] = M[j + 1] + B[j + 1] * X - A[j + 1] * Y;
		M[FILTER_ORDER - 1] = B[FILTER_ORDER] * X - A[FILTER_ORDER] * Y;
		Samples[i] = Y;
	}
}

// Takes samples out of the device and converts them. Count goes in as the room in Dest, counted in
// samples of Type, and comes back as the number written. Returns the peak of the 16000 Hz samples,
// from 0 to just under 1. A failed read gives a Count of 0 and a peak of 0.
FLOAT FALAudioCaptureDevice::GetSampleData(DWORD& Offset, void* Dest, DWORD& Count, EAudioCaptureType Type)
{
	guard(FALAudioCaptureDevice::GetSampleData);
	FScopeCriticalSection Lock(&CriticalSection);
	FLOAT Peak = 0.f;
	// Two 16000 Hz samples for each 8000 Hz one; never more than the read
	// buffer holds.
	DWORD Wanted = Type == CAPTURE_Float8k ? Count * 2 : Count;
	if (Wanted > DWORD(READ_SAMPLES))
		Wanted = READ_SAMPLES;
	if (!SampleBuffer)
		SampleBuffer = new BYTE[READ_SAMPLES * 2];
	SWORD* Samples = reinterpret_cast<SWORD*>(SampleBuffer);
	DWORD Read = 0;
	if (HasCapture())
	{
		// The capture device keeps its own read position, so the caller's offset carries nothing
		// and is set back to 0.
		Offset = 0;
		// Never more than was captured: the library reads nothing then.
		const INT Captured = CapturedSamples();
		if (Wanted > DWORD(Captured))
			Wanted = DWORD(Captured);
		if (Wanted && !ReadCaptured(Samples, INT(Wanted)))
		{
			Count = 0;
			return 0.f;
		}
		Read = Wanted;
	}
	for (DWORD i = 0; i < Read; i++)
	{
		// Only positive samples can raise the peak, which starts at 0. A sample of 16384 gives
		// 0.5.
		const FLOAT Level = Samples[i] / 32768.f;
		if (Level > Peak)
			Peak = Level;
	}
	switch (Type)
	{
	case CAPTURE_Float8k:
	{
		FLOAT* Out = static_cast<FLOAT*>(Dest);
		// Filtered in blocks through a small scratch buffer, every second
		// sample kept.
		FLOAT Block[512];
		DWORD Written = 0;
		// Filtering comes before samples are dropped, because content above 4000 Hz would
		// otherwise fold back into the audible range. FilterMemory joins the blocks and also
		// successive calls. Whether a sample is kept depends on its index in the whole read: of 5
		// samples, numbers 0, 2 and 4 are kept.
		for (DWORD At = 0; At < Read; At += 512)
		{
			const DWORD N = Read - At < 512 ? Read - At : 512;
			for (DWORD i = 0; i < N; i++)
				Block[i] = FLOAT(Samples[At + i]);
			Filter(Block, INT(N), FilterMemory);
			for (DWORD i = 0; i < N; i++)
				if (((At + i) & 1) == 0)
					Out[Written++] = Block[i];
		}
		Count = Written;
		break;
	}
	case CAPTURE_Float16k:
	{
		FLOAT* Out = static_cast<FLOAT*>(Dest);
		// The floats keep the 16-bit range and aren't scaled to -1..1. EncodeCaptured converts
		// them straight back to 16 bits.
		for (DWORD i = 0; i < Read; i++)
			Out[i] = FLOAT(Samples[i]);
		Count = Read;
		break;
	}
	case CAPTURE_Short16k:
		appMemcpy(Dest, Samples, SIZE_T(Read) * 2);
		Count = Read;
		break;
	default:
		Count = Read;
		break;
	}
	return Peak;
	unguard;
}

/*-----------------------------------------------------------------------------
    FALVoiceModule.
-----------------------------------------------------------------------------*/

FALVoiceModule::FALVoiceModule(UALAudioSubsystem* InAudioSubsystem, FAudioCaptureDevice* InCaptureDevice)
    : AudioSubsystem(InAudioSubsystem), CaptureDevice(InCaptureDevice)
{
	CaptureOffset = CaptureDevice ? CaptureDevice->GetCurrentOffset() : 0;
	SpeexData = new SpeexBits;
	speex_bits_init(SpeexData);
}

// Frees the Speex states and the decoders, which the module owns. The audio subsystem and the
// capture device are only referenced, so their pointers are just cleared.
FALVoiceModule::~FALVoiceModule()
{
	if (Encoder)
		speex_encoder_destroy(Encoder);
	if (Preprocessor)
		speex_preprocess_state_destroy(static_cast<SpeexPreprocessState*>(Preprocessor));
	if (Downsampler)
		speex_resampler_destroy(static_cast<SpeexResamplerState*>(Downsampler));
	Encoder = Preprocessor = Downsampler = nullptr;
	if (SpeexData)
	{
		speex_bits_destroy(SpeexData);
		delete SpeexData;
		SpeexData = nullptr;
	}
	for (TMap<USound*, FALVoiceDecoder*>::TIterator It(Decoders); It; ++It)
		FALVoiceDecoder::Destroy(It.Value());
	Decoders.Empty();
	AudioSubsystem = nullptr;
	CaptureDevice = nullptr;
}

// Clearing bTalking makes a talk key that is still held count as a new press, so the next Encode
// takes the new device's offset.
void FALVoiceModule::SetCaptureDevice(FAudioCaptureDevice* InCaptureDevice)
{
	CaptureDevice = InCaptureDevice;
	CaptureOffset = CaptureDevice ? CaptureDevice->GetCurrentOffset() : 0;
	bTalking = 0;
}

// Clamps to the symmetric range of -32767 to 32767, while SaturateSample lets -32768 through. NaN
// becomes silence.
SWORD FALVoiceModule::ToSample(FLOAT Value)
{
	if (!(Value == Value))
		return 0;
	if (Value > 32767.f)
		Value = 32767.f;
	else if (Value < -32767.f)
		Value = -32767.f;
	return SWORD(appTrunc(Value));
}

// The codec is checked before it becomes a table index; anything that isn't a voice codec has a
// size of 0.
INT FALVoiceModule::CodecFrameBytes(INT Codec)
{
	return appIsVoiceCodec(Codec) ? UAudioSubsystem::CodecPacketSize[CODEC_TO_INDEX(Codec)] : 0;
}

// Replaces the whole sending chain. bEncoderReady is set only at the very end, so each early
// return leaves sending off. VoiceCodec is stored before the checks, so a codec that failed isn't
// built again on every call to EncodeCaptured.
void FALVoiceModule::SetEncoder(INT Codec)
{
	guard(FALVoiceModule::SetEncoder);
	if (Encoder)
		speex_encoder_destroy(Encoder);
	if (Preprocessor)
		speex_preprocess_state_destroy(static_cast<SpeexPreprocessState*>(Preprocessor));
	if (Downsampler)
		speex_resampler_destroy(static_cast<SpeexResamplerState*>(Downsampler));
	// Cleared before the first return, so that neither the destructor nor a later call frees the
	// old states again.
	Encoder = Preprocessor = Downsampler = nullptr;
	bEncoderReady = 0;
	VoiceCodec = Codec;
	if (!appIsVoiceCodec(Codec))
		return;
	const INT Index = CODEC_TO_INDEX(Codec);
	const INT TableFrame = UAudioSubsystem::CodecFrameSize[Index];
	const INT PacketSize = UAudioSubsystem::CodecPacketSize[Index];
	spx_int32_t Rate = UAudioSubsystem::CodecFrequency[Index];
	INT CoderFrame = TableFrame;
	if (Codec == CODEC_48NB)
	{
		Encoder = speex_encoder_init(&speex_nb_mode);
		spx_int32_t BitRate = NB_CODER_BITRATE;
		if (Encoder)
			speex_encoder_ctl(Encoder, SPEEX_SET_BITRATE, &BitRate);
		int Error = 0;
		// The reverse of the decoder's ratio: 3 to 2 turns 240 samples into 160.
		Downsampler = speex_resampler_init(1, 3, 2, RESAMPLER_QUALITY, &Error);
		CoderFrame = NB_FRAME;
	}
	else
	{
		Encoder = speex_encoder_init(&speex_wb_mode);
		// Must match the values in FALVoiceDecoder::Make, since the packets don't carry the mode.
		spx_int32_t Mode = 3, Submode = 0;
		if (Encoder)
		{
			speex_encoder_ctl(Encoder, SPEEX_SET_MODE, &Mode);
			speex_encoder_ctl(Encoder, SPEEX_SET_SUBMODE_ENCODING, &Submode);
		}
	}
	if (!Encoder || (Codec == CODEC_48NB && !Downsampler))
	{
		GLog->Logf(NAME_Warning, TEXT("Voice: no encoder for codec %i"), Codec);
		return;
	}
	speex_encoder_ctl(Encoder, SPEEX_SET_SAMPLING_RATE, &Rate);
	spx_int32_t FrameSize = 0;
	speex_encoder_ctl(Encoder, SPEEX_GET_FRAME_SIZE, &FrameSize);
	// speex_encode reads as many samples as the coder's own frame holds. EncodeCaptured fills its
	// buffer by the table, so a difference would feed it the wrong amount.
	if (FrameSize != CoderFrame)
	{
		GLog->Logf(NAME_Warning, TEXT("Voice: FrameSize == UAudioSubsystem::CodecFrameSize[CODEC_TO_INDEX(VoiceCodec)] "
		                              "fails (%i); voice is not sent"),
		           INT(FrameSize));
		return;
	}
	// Works on the table's frame at the table's rate, because it runs before the resampling: 240
	// samples for codec 1, not 160.
	SpeexPreprocessState* Pre = speex_preprocess_state_init(TableFrame, Rate);
	Preprocessor = Pre;
	if (!Pre)
		return;
	spx_int32_t On = 1;
	speex_preprocess_ctl(Pre, SPEEX_PREPROCESS_SET_DENOISE, &On);
	speex_preprocess_ctl(Pre, SPEEX_PREPROCESS_SET_AGC, &On);
	speex_preprocess_ctl(Pre, SPEEX_PREPROCESS_SET_VAD, &On);
	float AgcLevel = 18000.f;
	speex_preprocess_ctl(Pre, SPEEX_PREPROCESS_SET_AGC_LEVEL, &AgcLevel);
	// Self-check: a frame of silence fills one packet exactly.
	TArray<FLOAT> Zeros;
	Zeros.AddZeroed(CoderFrame);
	speex_bits_reset(SpeexData);
	speex_encode(Encoder, Zeros.GetData(), SpeexData);
	const INT Bytes = speex_bits_nbytes(SpeexData);
	// Codec 2 must fill its packet exactly. Codec 1 may come out shorter, as EncodeCaptured pads
	// the rest with zeros.
	if (Codec == CODEC_96WB ? Bytes != PacketSize : Bytes > PacketSize)
	{
		GLog->Logf(NAME_Warning,
		           TEXT("Voice: PacketSize == UAudioSubsystem::CodecPacketSize[CODEC_TO_INDEX(VoiceCodec)] fails (%i "
		                "bytes); voice is not sent"),
		           Bytes);
		return;
	}
	// The test frame left bits and encoder history behind. Both are cleared, so that the first
	// real frame starts fresh.
	speex_bits_reset(SpeexData);
	speex_encoder_ctl(Encoder, SPEEX_RESET_STATE, nullptr);
	bEncoderReady = 1;
	unguard;
}

// Decides whether anything should be sent and to which talker record, then hands over to
// EncodeCaptured. Returns the number of packets sent.
INT FALVoiceModule::Encode()
{
	guard(FALVoiceModule::Encode);
	if (!CaptureDevice || !AudioSubsystem)
		return 0;
	UViewport* Viewport = AudioSubsystem->Viewport;
	APlayerController* Controller = Viewport ? Viewport->Actor : nullptr;
	if (!Controller)
		return 0;
	const BYTE Talk = Controller->bVoiceTalk;
	if (Talk && !bTalking)
	{
		CaptureOffset = CaptureDevice->GetCurrentOffset();
		// Pressing talk starts from now: what was captured while nobody
		// read is dropped, not sent seconds late.
		if (!bVoiceActivated && !AudioSubsystem->EnhancedDenoiser)
		{
			TArray<SWORD> Discard;
			// One query reports at most READ_SAMPLES, so a backlog can take several passes. The
			// limit of four ends the loop even if new samples keep arriving.
			for (INT Pass = 0; Pass < 4; Pass++)
			{
				DWORD Count = CaptureDevice->GetAvailableSamples(CaptureOffset, CAPTURE_Short16k);
				if (!Count)
					break;
				Discard.Empty(INT(Count));
				Discard.Add(INT(Count));
				CaptureDevice->GetSampleData(CaptureOffset, Discard.GetData(), Count, CAPTURE_Short16k);
			}
		}
	}
	// Stored before the returns below, so a press is handled once even while there is no
	// connection to send on.
	bTalking = Talk != 0;
	ULevel* Level = Controller->XLevel;
	UNetConnection* Connection = Level && Level->NetDriver ? Level->NetDriver->ServerConnection : nullptr;
	// Capture is also read without the key: for voice activation, to detect speech, and for the
	// enhanced denoiser, to learn the background noise.
	if (!bTalking && !bVoiceActivated && !AudioSubsystem->EnhancedDenoiser)
		return 0;
	if (!Connection || !Controller->PlayerReplicationInfo || Controller->PlayerReplicationInfo->PlayerID == 0)
		return 0;
	UVoiceChannel* Channel = Connection->VoiceChannel;
	// The upper bound is tested before VoiceIndex is used on the driver's VoiceInfos.
	if (!Channel || Channel->VoiceIndex >= VOICE_MAX_CHATTERS || !Connection->Driver)
		return 0;
	FVoiceInfo* Info = Connection->Driver->VoiceInfos[Channel->VoiceIndex];
	if (!Info)
		return 0;
	return EncodeCaptured(Controller, Connection, Channel, Info);
	unguard;
}

// Reads the whole frames that are waiting, cleans and encodes them, and sends each as one packet.
// Info supplies both the codec and the packet memory, which is reused for every frame. Channel,
// Connection and Controller may be null; PacketHook still gets the packets.
INT FALVoiceModule::EncodeCaptured(APlayerController* Controller, UNetConnection* Connection, UVoiceChannel* Channel,
                                   FVoiceInfo* Info)
{
	guard(FALVoiceModule::EncodeCaptured);
	if (!CaptureDevice || !Info)
		return 0;
	if (VoiceCodec == 0)
		SetEncoder(Info->Codec);
	if (Info->Codec != VoiceCodec || !bEncoderReady)
		return 0;
	// Tested before any read, so the samples stay in the device while the channel is busy.
	if (Channel && !Channel->IsNetReady(0))
		return 0;
	const INT Index = CODEC_TO_INDEX(VoiceCodec);
	const INT FrameSize = UAudioSubsystem::CodecFrameSize[Index];
	const INT PacketSize = UAudioSubsystem::CodecPacketSize[Index];
	const EAudioCaptureType Type =
	    UAudioSubsystem::CodecFrequency[Index] == 8000 ? CAPTURE_Float8k : CAPTURE_Float16k;
	DWORD Available = CaptureDevice->GetAvailableSamples(CaptureOffset, Type);
	// Only whole frames are taken. With 700 samples available and frames of 240, 480 are read and
	// 220 wait for the next call.
	Available -= Available % DWORD(FrameSize);
	if (!Available)
		return 0;
	TArray<FLOAT> Samples;
	Samples.Add(INT(Available));
	DWORD Read = Available;
	const FLOAT Peak = CaptureDevice->GetSampleData(CaptureOffset, Samples.GetData(), Read, Type);
	if (Read != Available)
	{
		// A short read (a capture error) is no full one: nothing is sent.
		if (AllowVoiceWarning())
			GLog->Logf(NAME_Warning, TEXT("Voice: AvailableSamples == SamplesRead fails (%i of %i); nothing sent"),
			           INT(Read), INT(Available));
		return 0;
	}
	// The packet checks: a record of another shape sends nothing.
	if (!Info->PacketData || Info->PacketSize != PacketSize)
	{
		if (AllowVoiceWarning())
			GLog->Logf(NAME_Warning, TEXT("Voice: the talker record does not fit codec %i; nothing sent"), VoiceCodec);
		return 0;
	}
	SpeexPreprocessState* Pre = static_cast<SpeexPreprocessState*>(Preprocessor);
	const UBOOL bUseVAD = AudioSubsystem && AudioSubsystem->UseVAD;
	TArray<SWORD> Frame;
	Frame.Add(FrameSize);
	// Room for the wideband coder's frame of 320; codec 1 uses the first 160. SetEncoder has
	// checked the table's frame against the coder's.
	FLOAT Coder[320];
	INT Sent = 0;
	for (DWORD At = 0; At + DWORD(FrameSize) <= Available; At += DWORD(FrameSize))
	{
		for (INT i = 0; i < FrameSize; i++)
			Frame(i) = SaturateSample(Samples(INT(At) + i));
		INT Speech = 0;
		// speex_preprocess_run cleans the frame in place and returns whether it holds speech. When
		// nobody may be talking, only the noise estimate is updated and Speech stays 0.
		if (bTalking || bVoiceActivated)
			Speech = speex_preprocess_run(Pre, Frame.GetData());
		else
			speex_preprocess_estimate_update(Pre, Frame.GetData());
		// Set after the branch above, so switching activation on takes effect with the next frame.
		// The current one had no speech detection and is skipped unless the key is held.
		bVoiceActivated = (Info->VoiceFlags & VOICE_AllowActivation) && bUseVAD;
		if (!bTalking && !(Speech && bVoiceActivated))
			continue;
		if (Controller && Controller->HUDActor)
		{
			// The square root lifts quiet speech on the meter: a peak of 0.25 shows as 0.5. The
			// peak covers the whole read, so all its frames report the same level.
			Controller->HUDActor->VoiceLevel = Peak > 0.f ? sqrtf(Peak) : 0.f;
			Controller->HUDActor->VoiceLevelTime = Controller->Level ? Controller->Level->TimeSeconds : 0.f;
		}
		speex_bits_reset(SpeexData);
		if (VoiceCodec == CODEC_48NB)
		{
			FLOAT In[240];
			for (INT i = 0; i < FrameSize; i++)
				In[i] = Frame(i);
			spx_uint32_t InLen = spx_uint32_t(FrameSize), OutLen = NB_FRAME;
			speex_resampler_process_float(static_cast<SpeexResamplerState*>(Downsampler), 0, In, &InLen, Coder,
			                              &OutLen);
			// The resampler can return fewer samples than asked for. The rest is silenced, because
			// Coder would otherwise hold values from an earlier frame or none at all.
			for (INT i = INT(OutLen); i < NB_FRAME; i++)
				Coder[i] = 0.f;
		}
		else
			for (INT i = 0; i < FrameSize; i++)
				Coder[i] = Frame(i);
		speex_encode(Encoder, Coder, SpeexData);
		const INT Bytes = speex_bits_nbytes(SpeexData);
		if (VoiceCodec == CODEC_96WB ? Bytes != PacketSize : Bytes > PacketSize)
		{
			if (AllowVoiceWarning())
				GLog->Logf(NAME_Warning, TEXT("Voice: a frame of %i bytes does not fill a %i-byte packet"), Bytes,
				           PacketSize);
			continue;
		}
		// The memory still holds the last packet. Zeroing it gives a shorter codec 1 frame defined
		// padding.
		appMemzero(Info->PacketData, PacketSize);
		speex_bits_write(SpeexData, reinterpret_cast<char*>(Info->PacketData), PacketSize);
		if (Channel)
			Channel->SendVoicePacket(Info);
		if (PacketHook)
			PacketHook(PacketHookContext, *Info);
		Sent++;
	}
	if (Connection)
		Connection->VoiceRate = Sent ? 600 : 0;
	return Sent;
	unguard;
}

// Handles one packet of a talker. Info without PacketData means the talk has ended: the decoder is
// freed and the source stopped. Returns 1 only when a decoded frame was queued on the source.
INT FALVoiceModule::Decode(FVoiceInfo* Info)
{
	guard(FALVoiceModule::Decode);
	if (!Info || !AudioSubsystem)
		return 0;
	USound* Sound = Info->VoiceSound;
	if (!Sound)
	{
		if (AllowVoiceWarning())
			GLog->Logf(NAME_Warning, TEXT("Voice: a packet of talker %i without its voice sound"), Info->PlayerID);
		return 0;
	}
	BYTE* Packet = Info->PacketData;
	// There is one decoder for each voice sound, since Speex predicts a frame from those before it
	// and talkers must not share that history.
	FALVoiceDecoder* Decoder = Decoders.FindRef(Sound);
	if (Packet && !Decoder)
	{
		if (!appIsVoiceCodec(Sound->VoiceCodec))
			return 0;
		Decoder = FALVoiceDecoder::Make(Sound->VoiceCodec);
		if (!Decoder)
			return 0;
		Decoders.Set(Sound, Decoder);
	}
	else if (!Packet && Decoder)
	{
		FALVoiceDecoder::Destroy(Decoder);
		Decoders.Remove(Sound);
		Decoder = nullptr;
	}
	if (!Sound->GetHandle() && !FALSoundBuffer::Init(Sound, AudioSubsystem))
		return 0;
	FALSoundSource* Source = nullptr;
	for (INT i = 0; i < AudioSubsystem->Sources.Num() && !Source; i++)
		if (AudioSubsystem->Sources(i)->Sound == Sound)
			Source = AudioSubsystem->Sources(i);
	const UBOOL bPositional = AudioSubsystem->UseSpatializedVoice && (Info->VoiceFlags & VOICE_Proximity);
	APawn* Pawn = nullptr;
	if (bPositional && Packet && (!Source || !Source->Actor))
	{
		// The level is searched only when the player has no cached pawn. NoteDestroy drops an
		// entry when its pawn is destroyed.
		Pawn = TalkerPawns.FindRef(Info->PlayerID);
		UViewport* Viewport = AudioSubsystem->Viewport;
		ULevel* Level = Viewport && Viewport->Actor ? Viewport->Actor->XLevel : nullptr;
		if (!Pawn && Level)
		{
			for (INT i = Level->FirstDynamicActor; i < Level->Actors.Num() && !Pawn; i++)
			{
				AActor* Actor = Level->Actors(i);
				if (!Actor || Actor->bDeleteMe || !Actor->IsA(APawn::StaticClass()))
					continue;
				APawn* Candidate = static_cast<APawn*>(Actor);
				if (Candidate->PlayerReplicationInfo && Candidate->PlayerReplicationInfo->PlayerID == Info->PlayerID)
					Pawn = Candidate;
			}
			if (Pawn)
				TalkerPawns.Set(Info->PlayerID, Pawn);
		}
		if (Pawn && Source)
			Source->Actor = Pawn;
	}
	if (!Source && Packet)
	{
		// No source plays the sound yet, so playback is requested and this packet is dropped.
		// Later packets are decoded once a source has the sound. The IsQueued test keeps them from
		// piling up further requests meanwhile.
		if (!AudioSubsystem->IsQueued(Sound))
		{
			FVector Location(0, 0, 0);
			INT Flags = Sound->GetFlags();
			if (bPositional)
			{
				Location = Pawn ? Pawn->Location : AudioSubsystem->Listener ? AudioSubsystem->Listener->Location
				                                                            : FVector(0, 0, 0);
				Flags &= ~SOUND_NonPositional;
			}
			UViewport* Viewport = AudioSubsystem->Viewport;
			APlayerController* Local = Viewport ? Viewport->Actor : nullptr;
			FLOAT Radius = AudioSubsystem->SpatializedVoiceRadius;
			if (Local && Local->VoiceReplicationInfo)
			{
				const FLOAT Broadcast = Local->VoiceReplicationInfo->BroadcastRadius;
				// The first test fails for NaN. The second fails for infinity, because infinity
				// minus infinity is NaN. The configured radius then stays in use.
				if (Broadcast == Broadcast && Broadcast - Broadcast == 0.f)
					Radius = Broadcast;
			}
			Radius = appAudioClamp(Radius, 10.f, 1000000.f, 1000.f);
			AudioSubsystem->PlaySound(Pawn, 0, Sound, Location, 1.f, Radius, 1.f, Flags, 0.f);
			// Decoder can't be null here: Packet is set, and a failed Make has already returned.
			Decoder->Reset();
		}
		return 0;
	}
	if (!Packet)
	{
		if (Source)
			Source->Stop();
		return 0;
	}
	FALSoundBuffer* Buffer = Source->Buffer;
	if (!Buffer || Buffer->BufferIds.Num() != FALSoundBuffer::VOICE_BUFFERS || Source->SourceId < 0)
		return 0;
	const ALuint Id = ALuint(Source->SourceId);
	ALint State = 0, Processed = 0, Queued = 0;
	alGetSourcei(Id, AL_SOURCE_STATE, &State);
	alGetSourcei(Id, AL_BUFFERS_PROCESSED, &Processed);
	alGetSourcei(Id, AL_BUFFERS_QUEUED, &Queued);
	// Ten or more buffers are waiting and none is finished, so the packet is dropped. That limits
	// the delay and keeps WritePos from running into buffers still in use.
	if (Processed == 0 && Queued > 9)
	{
		if (State == AL_STOPPED)
			Source->Play();
		return 0;
	}
	const INT Index = CODEC_TO_INDEX(Sound->VoiceCodec);
	const INT FrameSize = UAudioSubsystem::CodecFrameSize[Index];
	const INT PacketSize = UAudioSubsystem::CodecPacketSize[Index];
	if (Info->PacketSize != PacketSize || Decoder->Codec != Sound->VoiceCodec)
		return 0;
	TArray<FLOAT> Floats;
	Floats.AddZeroed(FrameSize);
	// SpeexData is shared with the encoder. This call replaces its content, and EncodeCaptured
	// resets it before each frame, so neither depends on what the other left.
	speex_bits_read_from(SpeexData, reinterpret_cast<char*>(Packet), PacketSize);
	if (Decoder->Upsampler)
	{
		FLOAT Coder[NB_FRAME];
		if (speex_decode(Decoder->Speex, SpeexData, Coder) != 0)
			return 0;
		// Floats was zeroed, so a short result from the resampler ends in silence.
		spx_uint32_t InLen = NB_FRAME, OutLen = spx_uint32_t(FrameSize);
		speex_resampler_process_float(Decoder->Upsampler, 0, Coder, &InLen, Floats.GetData(), &OutLen);
	}
	else if (speex_decode(Decoder->Speex, SpeexData, Floats.GetData()) != 0)
		return 0;
	TArray<SWORD> Pcm;
	Pcm.Add(FrameSize);
	for (INT i = 0; i < FrameSize; i++)
		Pcm(i) = ToSample(Floats(i));
	// OpenAL hands back finished buffers in the order they were queued, and ReadPos follows that
	// order around the ring. This comes before the refill, because OpenAL refuses new data for a
	// buffer that is still queued.
	for (INT i = 0; i < Processed && i < FALSoundBuffer::VOICE_BUFFERS; i++)
	{
		ALuint Done = ALuint(Buffer->BufferIds(Buffer->ReadPos));
		alSourceUnqueueBuffers(Id, 1, &Done);
		Buffer->ReadPos = (Buffer->ReadPos + 1) % FALSoundBuffer::VOICE_BUFFERS;
	}
	const ALuint Fill = ALuint(Buffer->BufferIds(Buffer->WritePos));
	alBufferData(Fill, AL_FORMAT_MONO16, Pcm.GetData(), ALsizei(FrameSize * 2),
	             ALsizei(UAudioSubsystem::CodecFrequency[Index]));
	alSourceQueueBuffers(Id, 1, &Fill);
	// The counts tested below were taken before this frame was queued. More than 3 waiting
	// therefore means at least five with this one: 150 ms for codec 1 at 30 ms a frame, a cushion
	// against packets that arrive unevenly.
	Buffer->WritePos = (Buffer->WritePos + 1) % FALSoundBuffer::VOICE_BUFFERS;
	// A source that never played is in its initial state, which counts as
	// stopped here.
	if ((State == AL_STOPPED || State == AL_INITIAL) && Queued - Processed > 3)
		Source->Play();
	UALAudioSubsystem::alError(TEXT("Voice decode"), 0);
	return 1;
	unguard;
}

// Drops the cached pawn, which Decode would otherwise go on reading after its destruction. Only
// pointers are compared.
void FALVoiceModule::NoteDestroy(AActor* Actor)
{
	guard(FALVoiceModule::NoteDestroy);
	// The iterator shrinks and rebuilds the hash when it removed anything.
	for (TMap<INT, APawn*>::TIterator It(TalkerPawns); It; ++It)
		if (static_cast<AActor*>(It.Value()) == Actor)
			It.RemoveCurrent();
	unguard;
}

// Decoders are keyed by the sound's address. Without this the decoder would leak, and a new sound
// at the same address would inherit it.
void FALVoiceModule::NoteDestroy(USound* Sound)
{
	guard(FALVoiceModule::NoteDestroy);
	if (FALVoiceDecoder* Decoder = Decoders.FindRef(Sound))
	{
		FALVoiceDecoder::Destroy(Decoder);
		Decoders.Remove(Sound);
	}
	unguard;
}
