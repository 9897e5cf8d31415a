// An ALSA capture PCM for the voice process tests: a microphone that speaks
// a raw file (16-bit mono, little-endian) in real time. ALSA's own "file"
// PCM reads its infile only as fast as its slave records, and without a
// sound card every slave ("null") records as fast as it is read, so a
// program capturing through it would receive seconds of speech in one
// read. This PCM keeps the time itself: its hardware position is the
// monotonic clock since start times the rate.
//
// Silence is recorded until the trigger file exists; from the first read
// after it appears the file is spoken once, then silence again. A test
// holds its client's talk key first and then makes the trigger, so the
// speech reaches the voice channel from its first word.
//
// In $HOME/.asoundrc:
//   pcm_type.zrspeech { lib "/path/libasound_module_pcm_zrspeech.so" }
//   pcm.zrspeech { type zrspeech file "/path/speech.raw" trigger "/path/go" rate 16000 }
// A plugin is a shared object: ALSA's headers then name its version symbol.
#ifndef PIC
#define PIC
#endif
#include <alsa/asoundlib.h>
#include <alsa/pcm_external.h>

#include <fcntl.h>
#include <stdint.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace
{
struct FSpeechPcm
{
	snd_pcm_ioplug_t Io;
	std::vector<int16_t> Speech;
	std::string Trigger;
	unsigned Rate = 16000;
	int Pipe[2] = {-1, -1};
	timespec Started = {};
	// Frames read so far, and where the speech began among them (-1: not yet).
	long long Served = 0;
	long long SpeechAt = -1;
};

long long FramesSince(const timespec& From, unsigned Rate)
{
	timespec Now;
	clock_gettime(CLOCK_MONOTONIC, &Now);
	const long long Nanos = (long long)(Now.tv_sec - From.tv_sec) * 1000000000LL + (Now.tv_nsec - From.tv_nsec);
	return Nanos / 1000 * Rate / 1000000;
}

int SpeechStart(snd_pcm_ioplug_t* Io)
{
	FSpeechPcm* P = static_cast<FSpeechPcm*>(Io->private_data);
	clock_gettime(CLOCK_MONOTONIC, &P->Started);
	return 0;
}

int SpeechStop(snd_pcm_ioplug_t*)
{
	return 0;
}

snd_pcm_sframes_t SpeechPointer(snd_pcm_ioplug_t* Io)
{
	FSpeechPcm* P = static_cast<FSpeechPcm*>(Io->private_data);
	if (Io->state != SND_PCM_STATE_RUNNING)
		return 0;
	return snd_pcm_sframes_t(FramesSince(P->Started, P->Rate) % (long long)Io->buffer_size);
}

snd_pcm_sframes_t SpeechTransfer(snd_pcm_ioplug_t* Io, const snd_pcm_channel_area_t* Areas, snd_pcm_uframes_t Offset,
                                 snd_pcm_uframes_t Size)
{
	FSpeechPcm* P = static_cast<FSpeechPcm*>(Io->private_data);
	if (P->SpeechAt < 0 && !P->Trigger.empty() && access(P->Trigger.c_str(), F_OK) == 0)
		P->SpeechAt = P->Served;
	const snd_pcm_channel_area_t& A = Areas[0];
	int16_t* Out = reinterpret_cast<int16_t*>(static_cast<char*>(A.addr) + (A.first + A.step * Offset) / 8);
	const unsigned Step = A.step / 16;
	for (snd_pcm_uframes_t i = 0; i < Size; i++)
	{
		const long long At = P->SpeechAt < 0 ? -1 : P->Served + (long long)i - P->SpeechAt;
		Out[i * Step] = At >= 0 && At < (long long)P->Speech.size() ? P->Speech[size_t(At)] : 0;
	}
	P->Served += (long long)Size;
	return snd_pcm_sframes_t(Size);
}

int SpeechClose(snd_pcm_ioplug_t* Io)
{
	FSpeechPcm* P = static_cast<FSpeechPcm*>(Io->private_data);
	for (int Fd : P->Pipe)
		if (Fd >= 0)
			close(Fd);
	delete P;
	return 0;
}

const snd_pcm_ioplug_callback_t* SpeechCallbacks()
{
	static snd_pcm_ioplug_callback_t Callbacks;
	Callbacks.start = SpeechStart;
	Callbacks.stop = SpeechStop;
	Callbacks.pointer = SpeechPointer;
	Callbacks.transfer = SpeechTransfer;
	Callbacks.close = SpeechClose;
	return &Callbacks;
}

bool ReadAll(const char* Path, std::vector<int16_t>& Out)
{
	const int Fd = open(Path, O_RDONLY | O_CLOEXEC);
	if (Fd < 0)
		return false;
	std::vector<char> Bytes;
	char Buf[65536];
	ssize_t Got;
	while ((Got = read(Fd, Buf, sizeof(Buf))) > 0)
		Bytes.insert(Bytes.end(), Buf, Buf + Got);
	close(Fd);
	Out.resize(Bytes.size() / 2);
	for (size_t i = 0; i < Out.size(); i++)
		Out[i] = int16_t(uint16_t(uint8_t(Bytes[2 * i])) | uint16_t(uint8_t(Bytes[2 * i + 1])) << 8);
	return Got == 0;
}
} // namespace

extern "C" SND_PCM_PLUGIN_DEFINE_FUNC(zrspeech)
{
	(void)root;
	const char* File = nullptr;
	const char* Trigger = nullptr;
	long Rate = 16000;
	snd_config_iterator_t I, Next;
	snd_config_for_each(I, Next, conf)
	{
		snd_config_t* N = snd_config_iterator_entry(I);
		const char* Id = nullptr;
		if (snd_config_get_id(N, &Id) < 0)
			continue;
		if (!strcmp(Id, "comment") || !strcmp(Id, "type") || !strcmp(Id, "hint"))
			continue;
		if (!strcmp(Id, "file") && snd_config_get_string(N, &File) >= 0)
			continue;
		if (!strcmp(Id, "trigger") && snd_config_get_string(N, &Trigger) >= 0)
			continue;
		if (!strcmp(Id, "rate") && snd_config_get_integer(N, &Rate) >= 0)
			continue;
		SNDERR("zrspeech: unknown or bad field %s", Id);
		return -EINVAL;
	}
	if (stream != SND_PCM_STREAM_CAPTURE || !File || Rate < 1000 || Rate > 192000)
		return -EINVAL;
	FSpeechPcm* P = new FSpeechPcm;
	if (!ReadAll(File, P->Speech) || pipe2(P->Pipe, O_CLOEXEC | O_NONBLOCK) != 0)
	{
		delete P;
		return -EIO;
	}
	P->Trigger = Trigger ? Trigger : "";
	P->Rate = unsigned(Rate);
	memset(&P->Io, 0, sizeof(P->Io));
	P->Io.version = SND_PCM_IOPLUG_VERSION;
	P->Io.name = "Zarnak test speech";
	P->Io.callback = SpeechCallbacks();
	P->Io.private_data = P;
	// Never readable: nothing here polls (the readers ask for what is
	// available without blocking).
	P->Io.poll_fd = P->Pipe[0];
	P->Io.poll_events = POLLIN;
	P->Io.flags = SND_PCM_IOPLUG_FLAG_MONOTONIC;
	int Err = snd_pcm_ioplug_create(&P->Io, name, stream, mode);
	if (Err < 0)
	{
		SpeechClose(&P->Io);
		return Err;
	}
	const unsigned Access[] = {SND_PCM_ACCESS_RW_INTERLEAVED};
	const unsigned Format[] = {SND_PCM_FORMAT_S16_LE};
	if ((Err = snd_pcm_ioplug_set_param_list(&P->Io, SND_PCM_IOPLUG_HW_ACCESS, 1, Access)) < 0 ||
	    (Err = snd_pcm_ioplug_set_param_list(&P->Io, SND_PCM_IOPLUG_HW_FORMAT, 1, Format)) < 0 ||
	    (Err = snd_pcm_ioplug_set_param_minmax(&P->Io, SND_PCM_IOPLUG_HW_CHANNELS, 1, 1)) < 0 ||
	    (Err = snd_pcm_ioplug_set_param_minmax(&P->Io, SND_PCM_IOPLUG_HW_RATE, unsigned(Rate), unsigned(Rate))) < 0 ||
	    (Err = snd_pcm_ioplug_set_param_minmax(&P->Io, SND_PCM_IOPLUG_HW_PERIOD_BYTES, 64, 1 << 20)) < 0 ||
	    (Err = snd_pcm_ioplug_set_param_minmax(&P->Io, SND_PCM_IOPLUG_HW_PERIODS, 2, 1024)) < 0 ||
	    (Err = snd_pcm_ioplug_set_param_minmax(&P->Io, SND_PCM_IOPLUG_HW_BUFFER_BYTES, 4096, 16 << 20)) < 0)
	{
		snd_pcm_ioplug_delete(&P->Io);
		return Err;
	}
	*pcmp = P->Io.pcm;
	return 0;
}

extern "C"
{
SND_PCM_PLUGIN_SYMBOL(zrspeech)
}
