// File streams decoded from Ogg Vorbis by the streaming thread.
//
// The thread touches only stream records, under the manager's lock, and
// never logs: what goes wrong shows in the records (a stream that could
// not continue is finished), which the game thread reads.
#include "ALAudio.h"

#include <vorbis/vorbisfile.h>

#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
// Opens Path for binary reading when it is a regular file; FIFOs and
// devices would block or never end, so they are refused.
FILE* OpenRegularFile(const ANSICHAR* Path)
{
	// O_NONBLOCK lets the open of a FIFO without a writer return at once, so the type check below
	// is reached. The check uses the descriptor rather than the path, so it judges the very file
	// that was opened.
	const int Fd = open(Path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
	if (Fd < 0)
		return nullptr;
	struct stat St;
	if (fstat(Fd, &St) != 0 || !S_ISREG(St.st_mode))
	{
		close(Fd);
		return nullptr;
	}
	// The flag was needed only for the open; the stream is read with ordinary blocking calls.
	const int Flags = fcntl(Fd, F_GETFL);
	if (Flags >= 0)
		fcntl(Fd, F_SETFL, Flags & ~O_NONBLOCK);
	FILE* File = fdopen(Fd, "rb");
	// fdopen takes over the descriptor only when it succeeds, so on failure it is still closed
	// here.
	if (!File)
		close(Fd);
	return File;
}

FILE* OpenStreamFile(const FString& Name)
{
	ANSICHAR Narrow[1024];
	appToAnsi(*Name, Narrow, ARRAY_COUNT(Narrow));
	return OpenRegularFile(appUnixPath(Narrow));
}
} // namespace

/*-----------------------------------------------------------------------------
    FALAudioStream.
-----------------------------------------------------------------------------*/

FALAudioStream::FALAudioStream(FCriticalSection* InLock, FALAudioStream* InPrev) : Lock(InLock), Prev(InPrev)
{
	// Links the stream behind the current tail. The manager's First and Last are not touched here;
	// CreateStream sets them once Init has succeeded.
	if (Prev)
		Prev->Next = this;
}

FALAudioStream::~FALAudioStream()
{
	// Unlinking needs the manager's lock, because the streaming thread walks the same links. A
	// stream whose Init failed is undone here too: the old tail's Next becomes null again.
	if (Prev)
		Prev->Next = Next;
	if (Next)
		Next->Prev = Prev;
	Prev = Next = nullptr;
	if (File)
		fclose(File);
	File = nullptr;
}

INT FALAudioStream::Init(const TCHAR* FileName, BYTE* InDestination, EAudioStreamType InType)
{
	Destination = InDestination;
	Type = InType;
	if (!FileName || !*FileName)
		return 0;
	TCHAR UserDir[1024];
	appCalcUserDir(UserDir, ARRAY_COUNT(UserDir), 0);
	// A file that cannot be opened in the user folder falls through to the plain name.
	if (UserDir[0])
		File = OpenStreamFile(FString(UserDir) + FileName);
	if (!File)
		File = OpenStreamFile(FString(FileName));
	return File != nullptr;
}

void FALAudioStream::RequestChunks(INT Count, BYTE* InDestination)
{
	FScopeCriticalSection Guard(Lock);
	Destination = InDestination;
	// Replaces the count rather than adding to it, so a request made before the last one is done
	// drops the chunks still pending.
	PendingChunks = Count;
}

INT FALAudioStream::QueryStream(INT& Pending)
{
	FScopeCriticalSection Guard(Lock);
	Pending = PendingChunks;
	return !Finished;
}

/*-----------------------------------------------------------------------------
    FALAudioStreamOgg.
-----------------------------------------------------------------------------*/

FALAudioStreamOgg::~FALAudioStreamOgg()
{
	if (VorbisFile)
	{
		// ov_clear closes the file it was opened on.
		if (ov_clear(VorbisFile) == 0)
			File = nullptr;
		delete VorbisFile;
		VorbisFile = nullptr;
	}
}

INT FALAudioStreamOgg::Init(const TCHAR* FileName, BYTE* InDestination, EAudioStreamType InType)
{
	if (!FALAudioStream::Init(FileName, InDestination, InType))
		return 0;
	VorbisFile = new OggVorbis_File;
	if (ov_open(File, VorbisFile, nullptr, 0) != 0)
	{
		// The file stays ours to close.
		delete VorbisFile;
		VorbisFile = nullptr;
		return 0;
	}
	const DOUBLE Total = ov_time_total(VorbisFile, -1);
	// A total outside the range, including the negative error result, gives a duration of 0; Seek
	// then accepts only position 0.
	Duration = Total > 0.0 && Total < 1.e7 ? FLOAT(Total) : 0.f;
	ChunkSize = FALAudioStreamManager::CHUNK_SIZE;
	const vorbis_info* Info = ov_info(VorbisFile, -1);
	Rate = Info ? INT(Info->rate) : 0;
	const INT Channels = Info ? Info->channels : 0;
	// Format 0 marks a channel count that cannot be played and fails Init. ReadChunks turns the
	// value back into a channel count.
	Format = Channels == 1 ? 0x1101 : Channels == 2 ? 0x1103 : 0;
	if (!Format || Rate < 1000 || Rate > 192000)
	{
		Format = 0;
		return 0;
	}
	return 1;
}

INT FALAudioStreamOgg::Seek(FLOAT Seconds)
{
	FScopeCriticalSection Guard(Lock);
	// The negated comparisons also refuse NaN.
	if (!VorbisFile || !(Seconds >= 0.f) || !(Seconds <= Duration))
		return 0;
	return ov_time_seek(VorbisFile, DOUBLE(Seconds)) == 0;
}

void FALAudioStreamOgg::ReadChunks(INT Count)
{
	if (PendingChunks <= 0 || Count <= 0 || !Destination || !VorbisFile)
		return;
	// The count stops at zero: 3 pending less 1 leaves 2, while 1 pending less 4 leaves 0.
	PendingChunks = PendingChunks - Count > 0 ? PendingChunks - Count : 0;
	const INT Bytes = Count * ChunkSize;
	BYTE* Span = Destination;
	// Moves on by the whole span even when the data ends early, so the next chunk of the same
	// request lands right behind this one.
	Destination += Bytes;
	INT Fill = 0;
	const INT Channels = Format == 0x1103 ? 2 : 1;
	// ov_read usually returns far less than asked for, so the loop collects pieces until the span
	// is full. Once the stream is finished, later requests still count down, but deliver only
	// silence and a LastFill of 0.
	while (Fill < Bytes)
	{
		if (Finished)
			break;
		const long Got = ov_read(VorbisFile, reinterpret_cast<char*>(Span + Fill), Bytes - Fill, 0, 2, 1, &Bitstream);
		if (Got > 0)
		{
			// A chained section in another format cannot go into this
			// stream's buffers: the stream ends before it.
			const vorbis_info* Info = ov_info(VorbisFile, Bitstream);
			if (!Info || Info->channels != Channels || INT(Info->rate) != Rate)
			{
				Finished = 1;
				break;
			}
			Fill += INT(Got);
			DecodedSinceWrap = 1;
		}
		else if (Got < 0)
			break;
		else if (Type == AUDIOSTREAM_Looping && DecodedSinceWrap && ov_time_seek(VorbisFile, 0.0) == 0)
		{
			LoopCount++;
			DecodedSinceWrap = 0;
		}
		else
			Finished = 1;
	}
	LastFill = Fill;
	if (Fill < Bytes)
		appMemzero(Span + Fill, Bytes - Fill);
}

/*-----------------------------------------------------------------------------
    FALAudioStreamManager.
-----------------------------------------------------------------------------*/

FALAudioStreamManager::~FALAudioStreamManager()
{
	Destroy();
	// Destroy returns early when no thread was started, so streams created without one are freed
	// here. After a full Destroy the list is already empty.
	DeleteAllStreams();
}

UBOOL FALAudioStreamManager::Init()
{
	guard(FALAudioStreamManager::Init);
	if (ThreadStarted)
		return 1;
	// Must be set before the thread starts, since ThreadMain leaves its loop on any value but 0.
	ThreadState = 0;
	// Exit signals stay with the game thread.
	sigset_t All, Old;
	sigfillset(&All);
	// A new thread inherits its creator's signal mask, so everything is blocked just for the
	// creation and the old mask is put back right after.
	pthread_sigmask(SIG_SETMASK, &All, &Old);
	const int Rc = pthread_create(&Thread, nullptr, &FALAudioStreamManager::ThreadMain, this);
	pthread_sigmask(SIG_SETMASK, &Old, nullptr);
	if (Rc != 0)
	{
		ThreadState = 2;
		return 0;
	}
	ThreadStarted = 1;
	return 1;
	unguard;
}

void* FALAudioStreamManager::ThreadMain(void* InManager)
{
	FALAudioStreamManager* Manager = static_cast<FALAudioStreamManager*>(InManager);
	try
	{
		while (Manager->ThreadState.load() == 0)
		{
			Manager->ServiceStreams();
			usleep(useconds_t(PassSleepMicros()));
		}
	}
	catch (...)
	{
		// Nothing may unwind out of the thread; the streams just stop.
	}
	return nullptr;
}

DOUBLE FALAudioStreamManager::ThreadCpuSeconds() const
{
	clockid_t Clock;
	timespec T;
	// After the join the thread handle is no longer valid, so ThreadStarted is tested first.
	if (!ThreadStarted || pthread_getcpuclockid(Thread, &Clock) != 0 || clock_gettime(Clock, &T) != 0)
		return 0.0;
	return DOUBLE(T.tv_sec) + DOUBLE(T.tv_nsec) * 1e-9;
}

void FALAudioStreamManager::ServiceStreams()
{
	FScopeCriticalSection Guard(&Lock);
	// One chunk per stream and pass, so a stream with 4 pending chunks is served over four passes
	// and does not hold up the others. The lock is held for the whole pass, and callers of
	// QueryStream or RequestChunks wait that long.
	for (FALAudioStream* S = First; S; S = S->Next)
		S->ReadChunks(1);
	Passes++;
}

FALAudioStream* FALAudioStreamManager::CreateStream(const TCHAR* FileName, INT Chunks, BYTE* Destination,
                                                    EAudioStreamType Type, FLOAT SeekTime)
{
	guard(FALAudioStreamManager::CreateStream);
	// Held until the stream is complete, so the thread never meets a half-opened one. Seek and
	// RequestChunks take the same lock again, which relies on it being recursive.
	FScopeCriticalSection Guard(&Lock);
	if (Type != AUDIOSTREAM_Once && Type != AUDIOSTREAM_Looping)
		return nullptr;
	FALAudioStreamOgg* Stream = new FALAudioStreamOgg(&Lock, Last);
	if (!Stream->Init(FileName, Destination, Type))
	{
		delete Stream;
		return nullptr;
	}
	if (!First)
		First = Stream;
	Last = Stream;
	// A refused seek is ignored, and the stream then plays from its beginning.
	if (SeekTime > 0.01f)
		Stream->Seek(SeekTime);
	Stream->RequestChunks(Chunks, Destination);
	// Decodes on the calling thread, so the data is ready on return. Destination must hold Chunks
	// times 65536 bytes: 4 chunks need 262144.
	Stream->ReadChunks(Chunks);
	return Stream;
	unguard;
}

void FALAudioStreamManager::DestroyStream(FALAudioStream* Stream, INT Drain)
{
	guard(FALAudioStreamManager::DestroyStream);
	if (!Stream)
		return;
	FScopeCriticalSection Guard(&Lock);
	// The list ends are moved while the stream's links are still intact; its destructor clears
	// them and mends only the neighbours.
	if (First == Stream)
		First = Stream->Next;
	if (Last == Stream)
		Last = Stream->Prev;
	// Draining writes the outstanding chunks into the stream's destination, which must therefore
	// still be allocated.
	if (Drain && Stream->PendingChunks > 0)
		Stream->ReadChunks(Stream->PendingChunks);
	delete Stream;
	unguard;
}

void FALAudioStreamManager::DeleteAllStreams()
{
	FScopeCriticalSection Guard(&Lock);
	for (FALAudioStream* S = First; S;)
	{
		// Read before the delete, which frees the link.
		FALAudioStream* Next = S->Next;
		delete S;
		S = Next;
	}
	First = Last = nullptr;
}

void FALAudioStreamManager::Destroy()
{
	guard(FALAudioStreamManager::Destroy);
	if (!ThreadStarted)
		return;
	ThreadState = 1;
	GLog->Log(TEXT("Waiting for file streaming thread to finish..."));
	// The thread sees the stop request only between passes, so this can wait for one pass and its
	// sleep. The lock must not be held here, or a pass waiting for it would never end.
	pthread_join(Thread, nullptr);
	ThreadStarted = 0;
	DeleteAllStreams();
	ThreadState = 2;
	unguard;
}
