// The mod-archive file manager.
#include "ZrFileManagerArc.h"

#include "ZrChar.h"
#include "ZrChecksum.h"
#include "ZrOutputDevice.h"

#include <algorithm>

/*-----------------------------------------------------------------------------
    FFileReaderArc.
-----------------------------------------------------------------------------*/

FFileManagerArc::FFileReaderArc::FFileReaderArc(FFileManagerArc* InArc, DWORD InOffset, DWORD InSize)
    : Arc(InArc), Offset(InOffset), Size(InSize)
{
	Loading = 1;
	Persistent = 1;
}

FFileManagerArc::FFileReaderArc::~FFileReaderArc() noexcept(false)
{
	// A reader belongs to the caller and may outlive the open archive; Arc is then null and there
	// is nothing to sign off from.
	guard(FFileReaderArc::~FFileReaderArc);
	if (Arc)
	{
		// Without this, a later reader allocated at the same address would pass for the current
		// one and read without seeking first.
		if (Arc->CurrentReader == this)
			Arc->CurrentReader = nullptr;
		Arc->Readers.RemoveItem(this);
	}
	unguard;
}

void FFileManagerArc::FFileReaderArc::Serialize(void* V, INT Length)
{
	guard(FFileReaderArc::Serialize);
	if (Length == 0)
		return;
	// The sum is taken in 64 bits so that it cannot wrap. With Size 100 and Pos 90, a read of 20
	// is refused as a whole: the buffer is zeroed, the error is set and Pos stays at 90.
	if (Length < 0 || !V || static_cast<SQWORD>(Pos) + Length > static_cast<SQWORD>(Size) || !Arc || !Arc->Ar)
	{
		// Past the end of the contained file (or no archive any more).
		if (V && Length > 0)
			appMemzero(V, Length);
		SetError();
		return;
	}
	FArchive* Under = Arc->Ar;
	// All readers share the one archive reader and its position. CurrentReader tells whose
	// position that is, so reading on in one file needs no seek, while switching files does:
	// Offset 1000 and Pos 20 seek to 1020.
	if (Arc->CurrentReader != this)
	{
		Arc->CurrentReader = this;
		Under->Seek(static_cast<INT>(Offset + static_cast<DWORD>(Pos)));
	}
	Under->Serialize(V, Length);
	Pos += Length;
	if (Under->IsError())
		SetError();
	unguard;
}

void FFileManagerArc::FFileReaderArc::Seek(INT InPos)
{
	guard(FFileReaderArc::Seek);
	// Position Size itself, the end of the file, is allowed. Anything outside sets the error and
	// is clamped to the nearer end.
	if (InPos < 0 || static_cast<DWORD>(InPos) > Size)
	{
		SetError();
		InPos = InPos < 0 ? 0 : static_cast<INT>(Size);
	}
	Pos = InPos;
	// A reader that is not current only notes Pos; its next Serialize does the seek.
	if (Arc && Arc->Ar && Arc->CurrentReader == this)
		Arc->Ar->Seek(static_cast<INT>(Offset + static_cast<DWORD>(Pos)));
	unguard;
}

/*-----------------------------------------------------------------------------
    Names.
-----------------------------------------------------------------------------*/

FString FFileManagerArc::ToArcFilename(const TCHAR* Filename)
{
	// Callers name files relative to the System folder, the archive relative to the installation.
	// "..\\Maps\\One.dat" becomes "Maps\\One.dat", and "One.ini" becomes "System/One.ini". Only
	// one leading step up is removed.
	guard(FFileManagerArc::ToArcFilename);
	if (!Filename)
		Filename = TEXT("");
	if (Filename[0] == '.' && Filename[1] == '.' && (Filename[2] == '\\' || Filename[2] == '/'))
		return FString(Filename + 3);
	return FString(TEXT("System/")) + Filename;
	unguard;
}

FString FFileManagerArc::FromArcFilename(const TCHAR* Filename)
{
	// The way back: "System\\One.ini" becomes "One.ini", and "Maps/One.dat" becomes
	// "../Maps/One.dat".
	guard(FFileManagerArc::FromArcFilename);
	if (!Filename)
		Filename = TEXT("");
	if (appStrnicmp(Filename, TEXT("System"), 6) == 0 && (Filename[6] == '\\' || Filename[6] == '/'))
		return FString(Filename + 7);
	return FString(TEXT("../")) + Filename;
	unguard;
}

namespace
{
// Only a to z fold; '\\' and '/' are one character.
inline TCHAR ArcFold(TCHAR C)
{
	if (C >= 'a' && C <= 'z')
		return static_cast<TCHAR>(C - ('a' - 'A'));
	if (C == '\\')
		return '/';
	return C;
}
} // namespace

UBOOL FFileManagerArc::WildcardMatch(const TCHAR* Pattern, const TCHAR* Name)
{
	// '*' stands for any run of characters, including none and including slashes; every other
	// character, '?' too, must match itself after folding.
	guard(FFileManagerArc::WildcardMatch);
	if (!Pattern || !Name)
		return 0;
	// Greedy matching with one back-track point: the last '*' seen takes one
	// more character whenever the rest fails to match.
	const TCHAR* Star = nullptr;
	const TCHAR* StarName = nullptr;
	while (*Name)
	{
		// Tested before equality, so that a '*' in the pattern stays a wildcard even where the
		// name holds one as well.
		if (*Pattern == '*')
		{
			Star = Pattern++;
			StarName = Name;
		}
		else if (*Pattern && ArcFold(*Pattern) == ArcFold(*Name))
		{
			Pattern++;
			Name++;
		}
		else if (Star)
		{
			// Matching "*.dat" against "a.b.dat", the first '.' fits but 'd' meets 'b', so the
			// star takes over more characters until ".dat" fits at the end. An earlier star never
			// needs another try, because the last one can absorb the same text.
			Pattern = Star + 1;
			Name = ++StarName;
		}
		else
			return 0;
	}
	// Stars left over at the end match nothing; any other remainder means that the name was too
	// short.
	while (*Pattern == '*')
		Pattern++;
	return *Pattern == 0;
	unguard;
}

/*-----------------------------------------------------------------------------
    FFileManagerArc.
-----------------------------------------------------------------------------*/

FFileManagerArc::FFileManagerArc(FFileManager* InBaseManager, const TCHAR* InArchiveName, UBOOL InCheckCRC,
                                 FOutputDevice* InErrorDevice)
    : CheckCRC(InCheckCRC), BaseManager(InBaseManager), ArchiveName(InArchiveName ? InArchiveName : TEXT("")),
      ErrorDevice(InErrorDevice)
{
	check(BaseManager);
}

FFileManagerArc::~FFileManagerArc() noexcept(false)
{
	guard(FFileManagerArc::~FFileManagerArc);
	CloseArchive();
	unguard;
}

void FFileManagerArc::CloseArchive()
{
	guard(FFileManagerArc::CloseArchive);
	// Readers still held by callers are detached before Ar goes. From then on their reads give
	// zeros and an error, and their destructors leave this object alone. Repeated calls do no
	// harm.
	for (INT i = 0; i < Readers.Num(); i++)
		Readers(i)->Arc = nullptr;
	Readers.Empty();
	CurrentReader = nullptr;
	delete Ar;
	Ar = nullptr;
	Items.Empty();
	unguard;
}

void FFileManagerArc::Fail(const FString& Text)
{
	guard(FFileManagerArc::Fail);
	ErrorText = Text;
	FOutputDevice* Device = ErrorDevice ? ErrorDevice : &appWarnDevice();
	Device->Log(NAME_Warning, *Text);
	// With Ar gone, lookups find no item and requests go to BaseManager, so a bad archive does not
	// stop the program.
	CloseArchive();
	unguard;
}

void FFileManagerArc::Init(UBOOL Startup)
{
	guard(FFileManagerArc::Init);
	// The base manager comes first, since opening the archive already reads through it.
	BaseManager->Init(Startup);
	CloseArchive();
	ErrorText = FString();
	// Starting values only; the trailer read in OpenArchive overwrites these five fields. A failed
	// opening is told through ErrorText and the device, not by a return value.
	Tag = ARCHIVE_TAG;
	DirectoryOffset = 0xFFFFFFFFu;
	ArchiveSize = 0;
	Version = ARCHIVE_VERSION;
	CRC = 0;
	OpenArchive();
	unguard;
}

UBOOL FFileManagerArc::OpenArchive()
{
	guard(FFileManagerArc::OpenArchive);
	const TCHAR* Name = *ArchiveName;
	const INT ActualSize = BaseManager->FileSize(Name);
	if (ActualSize <= 0)
	{
		Fail(FString::Printf(TEXT("Can't find module %s"), Name));
		return 0;
	}
	// The base manager's own message goes to GNull, because Fail reports the problem in its own
	// words.
	Ar = BaseManager->CreateFileReader(Name, 0, GNull);
	if (!Ar)
	{
		Fail(FString::Printf(TEXT("The module %s can't be read"), Name));
		return 0;
	}
	const FString Incomplete =
	    FString::Printf(TEXT("The module %s is incomplete -- probably due to an incomplete or failed download"), Name);
	// The reader's own size decides; the file may have changed since the
	// size was asked.
	const INT Size = Ar->TotalSize();
	if (Size < ARCHIVE_TRAILER_SIZE)
	{
		Fail(Incomplete);
		return 0;
	}
	// The trailer has a fixed size and sits at the very end, so it can be found before anything
	// else is known about the file.
	Ar->Seek(Size - ARCHIVE_TRAILER_SIZE);
	*Ar << Tag << DirectoryOffset << ArchiveSize << Version << CRC;
	// ArchiveSize records the full length, so a file that was cut short or has grown is refused
	// even if these last bytes look right.
	if (Ar->IsError() || Tag != ARCHIVE_TAG || Version != ARCHIVE_VERSION || ArchiveSize != static_cast<DWORD>(Size))
	{
		Fail(Incomplete);
		return 0;
	}
	const INT DataEnd = Size - ARCHIVE_TRAILER_SIZE;
	// The sum covers data and directory but not the trailer that holds it. Archives named ".exe"
	// skip this check, though not the directory checks.
	if (CheckCRC && !(ArchiveName.Len() >= 4 && appStricmp(Name + ArchiveName.Len() - 4, TEXT(".exe")) == 0))
	{
		TArray<BYTE> Piece;
		Piece.Add(ARCHIVE_CRC_CHUNK);
		DWORD Sum = 0;
		Ar->Seek(0);
		for (INT Done = 0; Done < DataEnd && !Ar->IsError();)
		{
			// The sum is carried from piece to piece, so memory use stays at one chunk. With a
			// chunk of 100 and 250 bytes of data, the pieces are 100, 100 and 50.
			const INT Count = DataEnd - Done < ARCHIVE_CRC_CHUNK ? DataEnd - Done : ARCHIVE_CRC_CHUNK;
			Ar->Serialize(Piece.GetData(), Count);
			Sum = appMemCrc(Piece.GetData(), Count, Sum);
			Done += Count;
		}
		// Checked before the sums are compared, so that a read failure is not reported as a
		// corrupt file.
		if (Ar->IsError())
		{
			Fail(FString::Printf(TEXT("The module %s can't be read"), Name));
			return 0;
		}
		if (Sum != CRC)
		{
			Fail(FString::Printf(TEXT("The module %s is corrupt -- probably due to an incomplete or corrupt download"),
			                     Name));
			return 0;
		}
	}
	if (!ReadDirectory())
	{
		Fail(FString::Printf(TEXT("The module %s is corrupt -- probably due to an incomplete or corrupt download"),
		                     Name));
		return 0;
	}
	return 1;
	unguard;
}

UBOOL FFileManagerArc::ReadDirectory()
{
	// Reads Items and accepts them only if all entries pass. A return of 0 can leave Items filled;
	// the Fail that follows in OpenArchive empties it.
	guard(FFileManagerArc::ReadDirectory);
	const INT DataEnd = static_cast<INT>(ArchiveSize) - ARCHIVE_TRAILER_SIZE;
	// The directory lies between the data and the trailer, and holds at
	// least its count.
	if (DirectoryOffset >= static_cast<DWORD>(DataEnd))
		return 0;
	// Read into memory so that the directory's reader ends where the trailer
	// begins: counts and names are bounded by the directory's own bytes.
	const INT DirSize = DataEnd - static_cast<INT>(DirectoryOffset);
	TArray<BYTE> DirBytes;
	DirBytes.Add(DirSize);
	Ar->Seek(static_cast<INT>(DirectoryOffset));
	Ar->Serialize(DirBytes.GetData(), DirSize);
	if (Ar->IsError())
		return 0;
	FBufferReader Reader(DirBytes.GetData(), DirSize);
	Reader << Items;
	if (Reader.IsError())
	{
		Items.Empty();
		return 0;
	}
	// Every entry inside the data before the directory, with a name that
	// stays inside the installation.
	TArray<INT> Order;
	for (INT i = 0; i < Items.Num(); i++)
	{
		// Added in 64 bits: in 32 bits, offset FFFFFFF0 plus size 20 (hex) would wrap to 10 and
		// pass as being inside the data.
		const FArchiveItem& Item = Items(i);
		if (static_cast<QWORD>(Item.Offset) + Item.Size > DirectoryOffset || !appIsSafeRelativePath(*Item.Filename))
			return 0;
		// Empty entries own no bytes, so they may share an offset with others and are left out of
		// the overlap test.
		if (Item.Size)
			Order.AddItem(i);
	}
	// No two entries share a byte.
	std::sort(Order.GetData(), Order.GetData() + Order.Num(),
	          [this](INT A, INT B)
	          { return Items(A).Offset != Items(B).Offset ? Items(A).Offset < Items(B).Offset : A < B; });
	// Sorted by offset, it is enough to compare neighbours. An entry at 0 of size 10 may be
	// followed by one at 10, but one at 8 refuses the archive.
	for (INT i = 1; i < Order.Num(); i++)
	{
		const FArchiveItem& Prev = Items(Order(i - 1));
		if (static_cast<QWORD>(Prev.Offset) + Prev.Size > Items(Order(i)).Offset)
			return 0;
	}
	return 1;
	unguard;
}

INT FFileManagerArc::FindItem(const TCHAR* Filename) const
{
	guard(FFileManagerArc::FindItem);
	if (!Ar || !Filename)
		return INDEX_NONE;
	const FString Pattern = ToArcFilename(Filename);
	// A linear search in directory order in which the first match wins. Since wildcards count here
	// too, a name with '*' opens the first entry that fits.
	for (INT i = 0; i < Items.Num(); i++)
		if (WildcardMatch(*Pattern, *Items(i).Filename))
			return i;
	return INDEX_NONE;
	unguard;
}

FArchive* FFileManagerArc::CreateFileReader(const TCHAR* Filename, DWORD ReadFlags, FOutputDevice* Error)
{
	guard(FFileManagerArc::CreateFileReader);
	// The archive hides a file of the same name in the base manager, which is asked only when no
	// entry matches.
	const INT Index = FindItem(Filename);
	if (Index == INDEX_NONE)
		return BaseManager->CreateFileReader(Filename, ReadFlags, Error);
	FFileReaderArc* Reader = new FFileReaderArc(this, Items(Index).Offset, Items(Index).Size);
	// Listed so that CloseArchive can detach it. The caller deletes the reader, and its destructor
	// takes it off the list.
	Readers.AddItem(Reader);
	return Reader;
	unguard;
}

INT FFileManagerArc::FileSize(const TCHAR* Filename)
{
	guard(FFileManagerArc::FileSize);
	// Same lookup as CreateFileReader, so the size belongs to the file that would be opened.
	const INT Index = FindItem(Filename);
	if (Index == INDEX_NONE)
		return BaseManager->FileSize(Filename);
	return static_cast<INT>(Items(Index).Size);
	unguard;
}

TArray<FString> FFileManagerArc::FindFiles(const TCHAR* Filename, UBOOL Files, UBOOL Directories)
{
	guard(FFileManagerArc::FindFiles);
	// Here both sources count: the base manager's results come first and matching archive entries
	// are added after them.
	TArray<FString> Result = BaseManager->FindFiles(Filename, Files, Directories);
	if (!Ar || !Filename)
		return Result;
	const FString Pattern = ToArcFilename(Filename);
	for (INT i = 0; i < Items.Num(); i++)
	{
		if (!WildcardMatch(*Pattern, *Items(i).Filename))
			continue;
		const FString Listed = FromArcFilename(*Items(i).Filename);
		UBOOL bFound = 0;
		// Compared without regard to case, so that an entry already in the list under the same
		// name is not added twice.
		for (INT j = 0; j < Result.Num() && !bFound; j++)
			bFound = appStricmp(*Result(j), *Listed) == 0;
		if (!bFound)
			Result.AddItem(Listed);
	}
	return Result;
	unguard;
}
