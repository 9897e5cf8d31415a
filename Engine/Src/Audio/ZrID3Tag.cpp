// ID3 tags: the frame-type table, the readers of both tag versions and
// their log dumps. Numbers in tags are big-endian and read byte by byte.
//
// Files come from anywhere a user keeps music: no read goes past the file's
// end or the tag's own end, a frame that would reach past either ends the
// tag (the frames before it are kept), and one read keeps at most
// ID3_MAX_FRAMES text frames.
#include "ZrStream.h"
#include "ZrNet.h"

#include <cstring>

/*-----------------------------------------------------------------------------
    The frame-type table.
-----------------------------------------------------------------------------*/

namespace
{
// Each row ties a four-character identifier to a type number and a description. The number is a
// key, not an index: 24 and 51 are absent, so row positions and numbers drift apart. RenderFields
// passes 1, 4, 19, 33, 40 and 52 as literals, so renumbering those rows would mislabel the fields
// it makes. Both lookups scan the rows, so their order carries no meaning.
const FFrameType GFrameTypeRows[] = {
    {"TALB", 1, TEXT("Album/Movie/Show title")},
    {"TBPM", 2, TEXT("BPM (beats per minute)")},
    {"TCOM", 3, TEXT("Composer")},
    {"TCON", 4, TEXT("Content type")},
    {"TCOP", 5, TEXT("Copyright message")},
    {"TDAT", 6, TEXT("Date")},
    {"TDEN", 7, TEXT("Encoding time ")},
    {"TDLY", 8, TEXT("Playlist delay")},
    {"TDOR", 9, TEXT("Original release time")},
    {"TDRC", 10, TEXT("Recording time")},
    {"TDRL", 11, TEXT("Release time")},
    {"TDTG", 12, TEXT("Tagging time")},
    {"TIPL", 13, TEXT("Involved people list")},
    {"TENC", 14, TEXT("Encoded by")},
    {"TEXT", 15, TEXT("Lyricist/Text writer")},
    {"TFLT", 16, TEXT("File type")},
    {"TIME", 17, TEXT("Time")},
    {"TIT1", 18, TEXT("Content group description")},
    {"TIT2", 19, TEXT("Title/songname/content description")},
    {"TIT3", 20, TEXT("Subtitle/Description refinement")},
    {"TKEY", 21, TEXT("Initial key")},
    {"TLAN", 22, TEXT("Language(s)")},
    {"TLEN", 23, TEXT("Length")},
    {"TMED", 25, TEXT("Media type")},
    {"TMOO", 26, TEXT("Mood")},
    {"TOAL", 27, TEXT("Original album/movie/show title")},
    {"TOFN", 28, TEXT("Original filename")},
    {"TOLY", 29, TEXT("Original lyricist(s)/text writer(s)")},
    {"TOPE", 30, TEXT("Original artist(s)/performer(s)")},
    {"TORY", 31, TEXT("Original release year")},
    {"TOWN", 32, TEXT("File owner/licensee")},
    {"TPE1", 33, TEXT("Lead performer(s)/Soloist(s)")},
    {"TPE2", 34, TEXT("Band/orchestra/accompaniment")},
    {"TPE3", 35, TEXT("Conductor/performer refinement")},
    {"TPE4", 36, TEXT("Interpreted, remixed, or otherwise modified by")},
    {"TPOS", 37, TEXT("Part of a set")},
    {"TPRO", 38, TEXT("Produced notice")},
    {"TPUB", 39, TEXT("Publisher")},
    {"TRCK", 40, TEXT("Track number/Position in set")},
    {"TRDA", 41, TEXT("Recording dates")},
    {"TRSN", 42, TEXT("Internet radio station name")},
    {"TRSO", 43, TEXT("Internet radio station owner")},
    {"TSIZ", 44, TEXT("Size")},
    {"TSOA", 45, TEXT("Album sort order")},
    {"TSOP", 46, TEXT("Performer sort order")},
    {"TSOT", 47, TEXT("Title sort order")},
    {"TSRC", 48, TEXT("ISRC (international standard recording code)")},
    {"TSSE", 49, TEXT("Software/Hardware and settings used for encoding")},
    {"TSST", 50, TEXT("Set subtitle")},
    {"TYER", 52, TEXT("Year")},
};

// A string of exactly Count characters, zeros kept.
FString MakeText(const TCHAR* Chars, INT Count)
{
	FString S;
	if (Count > 0)
	{
		// The characters go straight into the string's array, with one more element for the
		// terminator, because appending from a zero-terminated pointer would end at the first
		// zero.
		TArray<TCHAR>& A = S.GetCharArray();
		A.Add(Count + 1);
		memcpy(A.GetData(), Chars, sizeof(TCHAR) * Count);
		A(Count) = 0;
	}
	return S;
}

// The characters before the first zero (all Count when there is none).
FString BytesBeforeZero(const BYTE* Bytes, INT Count)
{
	FString S;
	for (INT i = 0; i < Count && Bytes[i]; i++)
		S += TCHAR(Bytes[i]);
	return S;
}

// Reads Count bytes when they lie wholly before Limit; false (nothing read)
// otherwise or on a read error.
UBOOL ReadBounded(FArchive& Ar, void* Dest, INT Count, INT Limit)
{
	const INT Pos = Ar.Tell();
	// The sum is made in 64 bits: a position and a count of 2,000,000,000 each would wrap in an
	// INT and pass the test.
	if (Count < 0 || Pos < 0 || SQWORD(Pos) + Count > SQWORD(Limit))
		return 0;
	if (Count)
		Ar.Serialize(Dest, Count);
	return !Ar.IsError();
}

DWORD BigEndian32(const BYTE* B)
{
	// Each byte is widened before its shift, so a first byte of 0x80 or more cannot run into a
	// sign bit. Bytes 00 00 01 02 give 258. Callers that cast the result to INT see 0x80000000 and
	// up as negative.
	return (DWORD(B[0]) << 24) | (DWORD(B[1]) << 16) | (DWORD(B[2]) << 8) | DWORD(B[3]);
}
} // namespace

FrameTypeList* FrameTypeList::List = nullptr;

FrameTypeList::FrameTypeList()
{
	for (const FFrameType& Row : GFrameTypeRows)
		FrameTypes.AddItem(Row);
}

INT FrameTypeList::FindFrameTypeIndex(const BYTE* ID) const
{
	// Identifiers are four characters; a frame's is not terminated, so only
	// its four bytes take part.
	for (INT i = 0; i < FrameTypes.Num(); i++)
		if (memcmp(FrameTypes(i).ID, ID, 4) == 0)
			return i;
	return INDEX_NONE;
}

const FFrameType* FrameTypeList::Find(const BYTE* ID) const
{
	// The pointer leads into the FrameTypes array itself, so it holds only while no row is added
	// or removed.
	const INT Index = FindFrameTypeIndex(ID);
	return Index == INDEX_NONE ? nullptr : &FrameTypes(Index);
}

// Serves the V1 path, where a field is known by its type number and has no four-character
// identifier.
const FFrameType* FrameTypeList::FindType(BYTE Type) const
{
	for (INT i = 0; i < FrameTypes.Num(); i++)
		if (FrameTypes(i).Type == Type)
			return &FrameTypes(i);
	return nullptr;
}

FrameTypeList* appFrameTypes()
{
	// Made once, whole, and never freed: every user sees the full table.
	if (!FrameTypeList::List)
		FrameTypeList::List = new FrameTypeList;
	return FrameTypeList::List;
}

/*-----------------------------------------------------------------------------
    Readers.
-----------------------------------------------------------------------------*/

// The frame's header has been read; reads its body up to Limit.
static UBOOL ReadFrameBody(FArchive& Ar, FID3V2Frame& Frame, INT Limit)
{
	// Remaining is what is left of the frame's own size and Limit is the outer bound; each step
	// checks both. The optional parts come first, in this fixed order: with both flags set, a Size
	// of 11 is 4 bytes of decompressed size, 1 of encryption method, 1 of encoding and 5 of text.
	INT Remaining = Frame.Size;
	BYTE Word[4];
	if (Frame.Flags[1] & 0x80)
	{
		if (Remaining < 4 || !ReadBounded(Ar, Word, 4, Limit))
			return 0;
		Frame.DecompressedSize = INT(BigEndian32(Word));
		Remaining -= 4;
	}
	if (Frame.Flags[1] & 0x40)
	{
		if (Remaining < 1 || !ReadBounded(Ar, &Frame.EncryptionMethod, 1, Limit))
			return 0;
		Remaining -= 1;
	}
	// A frame with nothing left for an encoding byte still counts as read: its text is empty and
	// Encoding keeps its earlier value.
	if (Remaining < 1)
	{
		Frame.Text.Empty();
		return 1;
	}
	if (!ReadBounded(Ar, &Frame.Encoding, 1, Limit))
		return 0;
	Remaining -= 1;
	TArray<BYTE> Bytes;
	Bytes.Add(Remaining);
	if (!ReadBounded(Ar, Bytes.GetData(), Remaining, Limit))
		return 0;
	TArray<TCHAR> Chars;
	if (Frame.Encoding == 1)
	{
		// Big-endian units; an odd last byte is skipped, a byte-order mark
		// stays as the first character.
		const INT Units = Remaining / 2;
		// Five bytes make two units, and the bytes 00 41 make the single character 'A'.
		Chars.Add(Units);
		for (INT i = 0; i < Units; i++)
			Chars(i) = TCHAR((Bytes(2 * i) << 8) | Bytes(2 * i + 1));
	}
	else
	{
		// Every encoding value other than 1 comes here, and each byte becomes one character of the
		// same value.
		Chars.Add(Remaining);
		for (INT i = 0; i < Remaining; i++)
			Chars(i) = TCHAR(Bytes(i));
	}
	Frame.Text = MakeText(Chars.GetData(), Chars.Num());
	return 1;
}

// Reads one frame's body on its own, so the caller must already have filled ID, Size and Flags and
// placed the archive just after the header. The bound is the file's end, as no tag is known here.
// If the body cannot be read, the position stays where the reading stopped.
FArchive& operator<<(FArchive& Ar, FID3V2Frame& Frame)
{
	guard(FID3V2Frame::Serialize);
	const INT Limit = Ar.TotalSize();
	const INT Start = Ar.Tell();
	if (ReadFrameBody(Ar, Frame, Limit) && Start >= 0)
		Ar.Seek(Start + Frame.Size);
	return Ar;
	unguard;
}

FArchive& operator<<(FArchive& Ar, FID3TagV2& Tag)
{
	guard(FID3TagV2::Serialize);
	const INT FileSize = Ar.TotalSize();
	Ar.Seek(0);
	BYTE Header[10];
	if (!ReadBounded(Ar, Header, 10, FileSize))
		return Ar;
	// The identifier is stored as read and is not compared with anything here.
	memcpy(Tag.Identifier, Header, 3);
	Tag.MajorVersion = Header[3];
	Tag.Revision = Header[4];
	Tag.Flags = Header[5];
	// Each size byte carries seven bits: 00 00 02 01 is 2 * 128 + 1 = 257. The largest result is
	// below 2^28, so adding the 10 header bytes cannot overflow.
	Tag.Size = INT((DWORD(Header[6] & 0x7F) << 21) | (DWORD(Header[7] & 0x7F) << 14) | (DWORD(Header[8] & 0x7F) << 7) |
	               DWORD(Header[9] & 0x7F));
	const INT End = 10 + Tag.Size;
	const INT Limit = End < FileSize ? End : FileSize;
	BYTE Word[4];
	// The extended header is read field by field, with the CRC present only when its own flag says
	// so. The frames start wherever this reading stops; ExtendedSize is stored but does not move
	// the position. A short read leaves with the fields gathered so far and no frames.
	if (Tag.Flags & 0x40)
	{
		BYTE Half[2];
		if (!ReadBounded(Ar, Word, 4, Limit))
			return Ar;
		Tag.ExtendedSize = INT(BigEndian32(Word));
		if (!ReadBounded(Ar, Half, 2, Limit))
			return Ar;
		Tag.ExtendedFlags = _WORD((Half[0] << 8) | Half[1]);
		if (!ReadBounded(Ar, Word, 4, Limit))
			return Ar;
		Tag.PaddingSize = INT(BigEndian32(Word));
		if (Tag.ExtendedFlags & 0x8000)
		{
			if (!ReadBounded(Ar, Word, 4, Limit))
				return Ar;
			Tag.CRC = BigEndian32(Word);
		}
	}
	INT Kept = 0;
	while (Ar.Tell() >= 0 && Ar.Tell() < End && Kept < ID3_MAX_FRAMES)
	{
		BYTE FrameHeader[10];
		// A header past the file's end reads as zeros: its size ends the tag.
		if (!ReadBounded(Ar, FrameHeader, 10, Limit))
			break;
		// Unlike the tag's size, this one uses all eight bits of each byte. Zero padding after the
		// last frame gives a size of 0, and a top bit set gives a negative one; both end the loop.
		const INT Size = INT(BigEndian32(FrameHeader + 4));
		if (Size <= 0)
			break;
		const INT BodyStart = Ar.Tell();
		// This test must come before ReadFrameBody, which allocates as many bytes as the frame
		// claims: past this point the claim is no larger than the file.
		if (SQWORD(BodyStart) + Size > SQWORD(Limit))
			break;
		// Only identifiers starting with 'T' are kept. The others are stepped over by the seek
		// below and do not count towards ID3_MAX_FRAMES.
		if (FrameHeader[0] == 'T')
		{
			// The frame is built in place at the end of the array, so the reference is good only
			// until the next one is added, and a failed read can be undone by removing the last
			// element.
			FID3V2Frame& Frame = *new (Tag.Frames) FID3V2Frame();
			memcpy(Frame.ID, FrameHeader, 4);
			Frame.Size = Size;
			Frame.Flags[0] = FrameHeader[8];
			Frame.Flags[1] = FrameHeader[9];
			if (!ReadFrameBody(Ar, Frame, Limit))
			{
				Tag.Frames.Remove(Tag.Frames.Num() - 1);
				break;
			}
			Kept++;
		}
		// Seeking from the saved body start puts the next header in the right place whether the
		// body was read or skipped.
		Ar.Seek(BodyStart + Size);
		if (Ar.IsError())
			break;
	}
	return Ar;
	unguard;
}

FArchive& operator<<(FArchive& Ar, FID3TagV1& Tag)
{
	guard(FID3TagV1::Serialize);
	const INT FileSize = Ar.TotalSize();
	if (FileSize <= 127)
		return Ar;
	// The tag is the last 128 bytes of the file, cut at fixed offsets: 3 + 30 + 30 + 30 + 4 + 28 +
	// 1 + 1 + 1 = 128. A shorter file leaves Tag untouched.
	Ar.Seek(FileSize - 128);
	BYTE Bytes[128];
	if (!ReadBounded(Ar, Bytes, 128, FileSize))
		return Ar;
	memcpy(Tag.Identifier, Bytes, 3);
	memcpy(Tag.Title, Bytes + 3, 30);
	memcpy(Tag.Artist, Bytes + 33, 30);
	memcpy(Tag.Album, Bytes + 63, 30);
	memcpy(Tag.Year, Bytes + 93, 4);
	memcpy(Tag.Comment, Bytes + 97, 28);
	Tag.Zero = Bytes[125];
	Tag.Track = Bytes[126];
	Tag.Genre = Bytes[127];
	return Ar;
	unguard;
}

/*-----------------------------------------------------------------------------
    Fields and dumps.
-----------------------------------------------------------------------------*/

void FID3TagV1::ByteToString(const BYTE* Source, FString& Result, INT Count)
{
	TArray<TCHAR> Chars;
	Chars.Add(Count > 0 ? Count : 0);
	for (INT i = 0; i < Count; i++)
		Chars(i) = TCHAR(Source[i]);
	// The result always has Count characters, so a title padded with zeros gives a 30-character
	// string with the zeros in it. The dumps use BytesBeforeZero instead, which cuts at the first
	// one.
	Result = MakeText(Chars.GetData(), Count);
}

// Appends to Tag->Fields without clearing it, so calling twice adds the fields twice. A text field
// whose first byte is zero is left out.
UBOOL FID3TagV1::RenderFields(UStreamTag* Tag)
{
	guard(FID3TagV1::RenderFields);
	if (!Tag)
		return 0;
	auto Add = [&](BYTE Type, const FString& Value)
	{
		// FrameID stays all zeros in these fields; only Type tells them apart.
		FID3Field Field(0, Type);
		if (const FFrameType* Row = appFrameTypes()->FindType(Type))
			Field.Description = Row->Description;
		Field.Value = Value;
		Tag->Fields.AddItem(Field);
	};
	FString Text;
	if (Title[0])
	{
		ByteToString(Title, Text, 30);
		Add(19, Text);
	}
	if (Artist[0])
	{
		ByteToString(Artist, Text, 30);
		Add(33, Text);
	}
	if (Album[0])
	{
		ByteToString(Album, Text, 30);
		Add(1, Text);
	}
	if (Year[0])
	{
		ByteToString(Year, Text, 4);
		Add(52, Text);
	}
	// Track and genre are added even when they are 0, as decimal text; the genre is the bare
	// number, not a name.
	Add(40, FString::Printf(TEXT("%i"), INT(Track)));
	Add(4, FString::Printf(TEXT("%i"), INT(Genre)));
	return 1;
	unguard;
}

void FID3TagV1::DumpTag()
{
	GLog->Log(TEXT("  == V1 Tag ==  "));
	// A field filled to its full width has no terminator, so the width is passed as the limit.
	GLog->Logf(TEXT("     Title: %s"), *BytesBeforeZero(Title, 30));
	GLog->Logf(TEXT("    Artist: %s"), *BytesBeforeZero(Artist, 30));
	GLog->Logf(TEXT("     Album: %s"), *BytesBeforeZero(Album, 30));
	GLog->Logf(TEXT("      Year: %s"), *BytesBeforeZero(Year, 4));
	GLog->Logf(TEXT("     Track: %i"), INT(Track));
}

void FID3V2Frame::DumpFrame() const
{
	if (!ID[0])
	{
		GLog->Log(TEXT(" FrameID: INVALID"));
		return;
	}
	const FFrameType* Row = appFrameTypes()->Find(ID);
	GLog->Logf(TEXT("     Frame: %s %s"), *BytesBeforeZero(ID, 4), Row ? Row->Description : TEXT("(unknown)"));
	GLog->Logf(TEXT("            %s"), *Text);
}

void FID3TagV2::DumpTag()
{
	GLog->Log(TEXT("  == V2 Tag ==  "));
	for (INT i = 0; i < Frames.Num(); i++)
		Frames(i).DumpFrame();
}

FID3Field::FID3Field() : Data(0), Description(FString()), Value(FString()), Type(0), FrameID{0, 0, 0, 0} {}

FID3Field::FID3Field(DWORD InData, BYTE InType) : FID3Field()
{
	Data = InData;
	Type = InType;
}

// An identifier missing from the table is logged but not dropped: the field keeps its FrameID and
// text, with Type 0 and an empty description.
FID3Field::FID3Field(const FID3V2Frame& Frame) : FID3Field()
{
	memcpy(FrameID, Frame.ID, 4);
	if (const FFrameType* Row = appFrameTypes()->Find(Frame.ID))
	{
		Type = Row->Type;
		Description = Row->Description;
	}
	else
		GLog->Logf(appMusicPlayerEvent(), TEXT("Couldn't find a matching frametype for %s"),
		           *appNetLogText(*BytesBeforeZero(Frame.ID, 4)));
	Value = Frame.Text;
}

FID3Field::FID3Field(const FID3Field& Other)
    : Data(Other.Data), Description(Other.Description), Value(Other.Value), Type(Other.Type),
      FrameID{Other.FrameID[0], Other.FrameID[1], Other.FrameID[2], Other.FrameID[3]}
{
}

FID3Field& FID3Field::operator=(const FID3Field& Other)
{
	Data = Other.Data;
	Description = Other.Description;
	Value = Other.Value;
	Type = Other.Type;
	memcpy(FrameID, Other.FrameID, 4);
	return *this;
}

FID3Field::~FID3Field() {}
