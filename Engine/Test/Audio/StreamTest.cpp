// The music player's native side on a temporary installation: path records
// and joins, paths kept inside the music folders, directory listings and
// playlists through a fixture interface, streams and their ID3 tags read
// from files written byte by byte here.
#include "EngineTestSupport.h"
#include "TempHome.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using ZrTest::Narrow;

// An interface whose script events answer from fields the test sets.
class UFixtureStreamInterface : public UStreamInterface
{
	DECLARE_CLASS(UFixtureStreamInterface, UStreamInterface, CLASS_Transient, EngineTest)
public:
	UFixtureStreamInterface() {}
	FString Extension;              // ParseExtension's answer
	FString Patterns;               // ConvertToFileExtension's answer
	BYTE TypeOfFile = 4;            // ConvertToFileType's answer
	UBOOL bParsed = 1;              // ParsePath's answer
	std::vector<std::string> Asked; // the patterns GetDirectoryContents handed on

	FString EventParseExtension(FString& Path) override
	{
		Asked.push_back(Narrow(*Path));
		return Extension;
	}
	FString EventConvertToFileExtension(BYTE) override { return Patterns; }
	BYTE EventConvertToFileType(const FString&) override { return TypeOfFile; }
	UBOOL EventParsePath(const FString& FileName, FFilePath& Path) override
	{
		Path = FFilePath(FileName);
		return bParsed;
	}
};
IMPLEMENT_CLASS(UFixtureStreamInterface)

namespace
{
using ZrTest::FLogCapture;
using ZrTest::FNamedLinesPass;

std::string Bytes(std::initializer_list<int> List)
{
	std::string S;
	for (int B : List)
		S.push_back(char(B));
	return S;
}
std::string BE32(unsigned V)
{
	return Bytes({int(V >> 24) & 0xFF, int(V >> 16) & 0xFF, int(V >> 8) & 0xFF, int(V) & 0xFF});
}
// A version-2 frame: identifier, body size, no flags, then the body.
std::string Frame(const std::string& Id, const std::string& Body)
{
	return Id + BE32(unsigned(Body.size())) + Bytes({0, 0}) + Body;
}
// A version-2 header of Size bytes of frames and padding (synchsafe).
std::string Header(unsigned Size, int Flags = 0, int Major = 3)
{
	return std::string("ID3") + Bytes({Major, 0, Flags, int(Size >> 21) & 0x7F, int(Size >> 14) & 0x7F,
	                                   int(Size >> 7) & 0x7F, int(Size) & 0x7F});
}
// A version-1 tag.
std::string V1(const std::string& Title, const std::string& Artist, const std::string& Year, int Track, int Genre)
{
	auto Pad = [](std::string S, size_t N)
	{
		S.resize(N, '\0');
		return S;
	};
	return "TAG" + Pad(Title, 30) + Pad(Artist, 30) + Pad("", 30) + Pad(Year, 4) + Pad("", 28) +
	       Bytes({0, Track, Genre});
}

FID3TagV2 ReadV2(const std::string& File)
{
	FBufferReader Ar(File.data(), INT(File.size()));
	FID3TagV2 Tag;
	Ar << Tag;
	return Tag;
}

class StreamTest : public FTempHomeTest
{
protected:
	void SetUp() override
	{
		FTempHomeTest::SetUp();
		ZrEngineTest::EnsureObjects();
		RegisterEngineClasses();
		Music = Root + "/install/Music/";
		UserMusic = Root + "/xdg/zarnak-korrin/Music/";
		ASSERT_EQ(system(("mkdir -p '" + Music + "' '" + UserMusic + "'").c_str()), 0);
		Interface = ConstructObject<UFixtureStreamInterface>(UFixtureStreamInterface::StaticClass(),
		                                                     UObject::GetTransientPackage());
		Interface->CurrentDirectory = TEXT("*");
	}
	UStream* StreamOf(const std::string& Name, const std::string& Contents)
	{
		Put(Music + Name, Contents);
		UStream* S = ConstructObject<UStream>(UStream::StaticClass(), UObject::GetTransientPackage());
		S->FilePath = FFilePath(W(Music + Name).c_str());
		return S;
	}
	std::string Music, UserMusic;
	UFixtureStreamInterface* Interface = nullptr;
};
} // namespace

TEST(FilePath, SplitsAndJoinsPaths)
{
	ZrEngineTest::EnsureObjects();
	FLogCapture Log;
	const struct
	{
		const char* Path;
		const char* Full;
		const char* Dir;
		const char* Name;
		const char* Ext;
	} Rows[] = {
	    {"Music/Song.ogg", "Music/Song.ogg", "Music/", "Song", "ogg"},
	    {"Song", "Song.mp3", "", "Song", "mp3"},
	    {"Song.wav", "Song.wav", "", "Song", "wav"},
	    {"a.b/c", "a.b/c", "a.b/", "", "b/c"},
	};
	for (const auto& R : Rows)
	{
		const FFilePath P(FString(R.Path));
		EXPECT_EQ(Narrow(*P.FullPath), R.Full) << R.Path;
		EXPECT_EQ(Narrow(*P.Directory), R.Dir) << R.Path;
		EXPECT_EQ(Narrow(*P.Filename), R.Name) << R.Path;
		EXPECT_EQ(Narrow(*P.Extension), R.Ext) << R.Path;
		EXPECT_EQ(P.PathList.Num(), 0);
	}
	EXPECT_TRUE(Log.Has("Log: Invalid extension wav"));
	EXPECT_FALSE(Log.Has("Log: Invalid extension ogg"));
	const struct
	{
		const char* A;
		const char* B;
		const char* Joined;
	} Joins[] = {{"", "x", "x"}, {"dir/", "x", "dir/x"}, {"dir", "x", "dir/x"}, {"dir", "/x", "dir//x"}};
	for (const auto& J : Joins)
		EXPECT_EQ(Narrow(*appJoinStreamPath(FString(J.A), FString(J.B))), J.Joined);
	EXPECT_EQ(Narrow(*FFilePath(FString(TEXT("Music")), FString(TEXT("Song")), FString(TEXT("ogg"))).FullPath),
	          "Music/Song.ogg");
	EXPECT_EQ(Narrow(*FFilePath(FString(TEXT("Music/")), FString(TEXT("Song")), FString(TEXT("ogg"))).FullPath),
	          "Music/Song.ogg");
}

TEST(ID3Tags, ReadVersionTwoFrames)
{
	ZrEngineTest::EnsureObjects();
	const std::string Hello = Frame("TIT2", Bytes({0}) + "Hello");
	const std::string Wide = Frame("TIT2", Bytes({1, 0xFE, 0xFF, 0, 'A', 0, 'B', 0, 'C', 0, 'D'}));
	const std::string Comm = Frame("COMM", std::string(12, 'c'));
	const std::string Uslt = Frame("USLT", std::string(5, 'u'));
	const std::string Frames = Hello + Comm + Uslt + Wide;
	// 00 00 02 01: 257 bytes of frames and padding, the tag ends at 267.
	std::string File = Header(257) + Frames + std::string(257 - Frames.size(), '\0') + "AUDIO";
	FID3TagV2 Tag = ReadV2(File);
	EXPECT_EQ(Tag.Size, 257);
	ASSERT_EQ(Tag.Frames.Num(), 2);
	EXPECT_EQ(Narrow(*Tag.Frames(0).Text), "Hello");
	EXPECT_EQ(Tag.Frames(0).Size, 6);
	ASSERT_EQ(Tag.Frames(1).Text.Len(), 5);
	EXPECT_EQ(Tag.Frames(1).Text[0], 0xFEFF);
	EXPECT_EQ(Narrow(*Tag.Frames(1).Text.Mid(1)), "ABCD");

	// A zero-size frame ends the reading before the tag's end; version 4
	// reads the same layout; an extended header with a CRC is skipped.
	const std::string Ext = BE32(10) + Bytes({0x80, 0}) + BE32(0) + BE32(0x12345678);
	const std::string Early = Ext + Hello + Frame("TIT2", "") + Hello;
	Tag = ReadV2(Header(unsigned(Early.size()), 0x40, 4) + Early);
	ASSERT_EQ(Tag.Frames.Num(), 1);
	EXPECT_EQ(Tag.CRC, 0x12345678u);

	// Damaged tags stay bounded: a size past the file keeps the frames
	// read; a frame past the end ends the tag; 2^31 sizes read nothing.
	Tag = ReadV2(Header(100000) + Hello + Frame("TIT2", std::string(4, 'x')).substr(0, 12));
	EXPECT_EQ(Tag.Frames.Num(), 1);
	Tag = ReadV2(Header(300) + "TIT2" + BE32(0x7FFFFFFF) + Bytes({0, 0, 0}) + "x");
	EXPECT_EQ(Tag.Frames.Num(), 0);
	std::string Many;
	for (int i = 0; i < 100000; i++)
		Many += Frame("TIT2", Bytes({0, 'z'}));
	Tag = ReadV2(Header(unsigned(Many.size())) + Many);
	EXPECT_EQ(Tag.Frames.Num(), ID3_MAX_FRAMES);
}

TEST_F(StreamTest, LinksTagsIntoFields)
{
	FNamedLinesPass Pass;
	FLogCapture Log;
	// Only a version-1 tag: track 7, genre 17, the title's 30 characters.
	UStream* One = StreamOf("One.ogg", std::string(200, 'a') + V1("SONG", "Artist", "1999", 7, 17));
	ASSERT_TRUE(One->LoadID3Tag());
	UStreamTag* Tag = One->IDTag;
	ASSERT_NE(Tag, nullptr);
	ASSERT_EQ(Tag->Fields.Num(), 5);
	EXPECT_EQ(Tag->Title.Value.Len(), 30);
	EXPECT_EQ(Narrow(*Tag->Title.Value.Left(4)), "SONG");
	EXPECT_EQ(Narrow(*Tag->Track.Value), "7");
	EXPECT_EQ(Narrow(*Tag->Genre.Value), "17");
	EXPECT_EQ(Narrow(*Tag->Year.Value), "1999");
	EXPECT_EQ(Narrow(*Tag->Title.Description), "Title/songname/content description");
	// Loading again appends the same fields; the shortcuts keep their values.
	ASSERT_TRUE(One->LoadID3Tag());
	EXPECT_EQ(Tag->Fields.Num(), 10);
	EXPECT_EQ(Narrow(*Tag->Track.Value), "7");

	// Both tags: the version-2 frames win; the second title stays; an
	// unknown text frame is logged and kept with type 0.
	const std::string Frames = Frame("TIT2", Bytes({0}) + "First") + Frame("TXXX", Bytes({0}) + "x") +
	                           Frame("TIT2", Bytes({0}) + "Second");
	UStream* Two = StreamOf("Two.ogg", Header(unsigned(Frames.size())) + Frames + std::string(100, 'a') +
	                                       V1("Old", "", "", 1, 2));
	ASSERT_TRUE(Two->LoadID3Tag());
	ASSERT_EQ(Two->IDTag->Fields.Num(), 3);
	EXPECT_EQ(Narrow(*Two->IDTag->Title.Value), "Second");
	EXPECT_EQ(Two->IDTag->Fields(1).Type, 0);
	EXPECT_TRUE(Log.Has("MusicPlayer: Couldn't find a matching frametype for TXXX"));
	EXPECT_FALSE(Two->SaveID3Tag());

	// A 43-byte file never has a version-2 tag; 128 bytes can hold a
	// version-1 tag; no tag at all gives false.
	UStream* Short = StreamOf("Short.ogg", Header(10) + std::string(33, 'a'));
	EXPECT_FALSE(Short->LoadID3Tag());
	UStream* Exact = StreamOf("Exact.ogg", V1("T", "", "", 3, 4));
	EXPECT_TRUE(Exact->LoadID3Tag());
	UStream* Empty = ConstructObject<UStream>(UStream::StaticClass(), UObject::GetTransientPackage());
	EXPECT_FALSE(Empty->LoadID3Tag());
	EXPECT_FALSE(Empty->SaveID3Tag());

	// The dump.
	Log.Clear();
	Two->IDTag->Dump();
	EXPECT_TRUE(Log.HasPrefix("MusicPlayer: TAGDUMP: "));
	EXPECT_TRUE(Log.Has("Log:   == V2 Tag ==  "));
	EXPECT_TRUE(Log.Has("Log:      Frame: TIT2 Title/songname/content description"));
	EXPECT_TRUE(Log.Has("Log:             Second"));
	EXPECT_TRUE(Log.Has("Log:      Title: Old"));
	EXPECT_TRUE(Log.Has("Log:      Track: 1"));
}

TEST_F(StreamTest, ListsDirectoriesAndFilesInsideTheMusicFolders)
{
	FNamedLinesPass Pass;
	FLogCapture Log;
	Put(Music + "Song.mp3", "x");
	Put(Music + "Song.ogg", "x");
	Put(Music + "Other.ogg", "x");
	Put(Music + "Sub/a.ogg", "x");
	Put(UserMusic + "Mine.ogg", "x");
	TArray<FString> Contents;
	// Directories: "Music/" searches Music/*.*, "Music" with no extension
	// Music/*.
	EXPECT_TRUE(Interface->GetDirectoryContents(Contents, FString(TEXT("../Music")), 1));
	EXPECT_EQ(Narrow(*Contents(0)), "Sub");
	// Files: the extension is cut and each pattern tried in order.
	Contents.Empty();
	Interface->Patterns = TEXT(".ogg;.mp3");
	EXPECT_TRUE(Interface->GetDirectoryContents(Contents, FString(TEXT("../Music/Song.mp3")), 4));
	ASSERT_EQ(Contents.Num(), 2);
	EXPECT_EQ(Narrow(*Contents(0)), "Song.ogg");
	EXPECT_EQ(Narrow(*Contents(1)), "Song.mp3");
	// Music/ lists both folders' files; a filled array stays true.
	Contents.Empty();
	Interface->Patterns = TEXT("*.ogg");
	EXPECT_TRUE(Interface->GetDirectoryContents(Contents, FString(TEXT("../Music/")), 4));
	EXPECT_EQ(Contents.Num(), 3);
	Interface->Patterns = TEXT("*.none");
	EXPECT_TRUE(Interface->GetDirectoryContents(Contents, FString(TEXT("../Music/")), 4));
	// An unknown type logs and leaves the array.
	Interface->Patterns = TEXT("");
	EXPECT_FALSE(Interface->GetDirectoryContents(Contents, FString(TEXT("../Music/")), 9));
	EXPECT_EQ(Contents.Num(), 3);
	EXPECT_TRUE(Log.Has("MusicPlayer: StreamInterface.GetDirectoryContents() - Invalid filetype requested 9"));
	// Outside the music folders, and patterns that are paths: nothing.
	Contents.Empty();
	Interface->Patterns = TEXT("*");
	EXPECT_FALSE(Interface->GetDirectoryContents(Contents, FString(TEXT("../System/")), 4));
	EXPECT_FALSE(Interface->GetDirectoryContents(Contents, FString(TEXT("../Music/../../")), 4));
	Interface->Patterns = TEXT("/../../etc/*");
	EXPECT_FALSE(Interface->GetDirectoryContents(Contents, FString(TEXT("../Music/")), 4));
	EXPECT_EQ(Contents.Num(), 0);

	// Base, validity and directories made below the per-user folder only.
	EXPECT_EQ(Narrow(*Interface->GetBaseDirectory()), Root + "/install/Music");
	EXPECT_TRUE(Interface->ValidDirectory(FString(TEXT("../Music/Sub"))));
	EXPECT_FALSE(Interface->ValidDirectory(FString(TEXT("../Music/None"))));
	EXPECT_FALSE(Interface->ValidDirectory(FString(TEXT(".."))));
	EXPECT_NE(Interface->CreateMusicDirectory(FString(TEXT("../Music/New"))).Len(), 0);
	EXPECT_TRUE(Exists(UserMusic + "New"));
	EXPECT_FALSE(Exists(Music + "New"));
	EXPECT_EQ(Interface->CreateMusicDirectory(FString(TEXT("../Maps/New"))).Len(), 0);
	EXPECT_TRUE(Interface->RemoveMusicDirectory(FString(TEXT("../Music/New"))));
	EXPECT_FALSE(Exists(UserMusic + "New"));
	EXPECT_FALSE(Interface->RemoveMusicDirectory(FString(TEXT("../System"))));
	// The working directory never moved.
	char Cwd[1024];
	ASSERT_NE(getcwd(Cwd, sizeof(Cwd)), nullptr);
	EXPECT_EQ(std::string(Cwd), Install);
}

TEST_F(StreamTest, MakesStreamsAndReadsPlaylists)
{
	FNamedLinesPass Pass;
	FLogCapture Log;
	Put(Music + "a.ogg", std::string(10, 'a'));
	Put(Music + "Empty.ogg", "");
	// Found as given; an empty file is not found; a retry prefixes the
	// current directory once.
	FString Name = TEXT("../Music/a.ogg");
	UStream* S = Interface->CreateStream(Name, 0);
	ASSERT_NE(S, nullptr);
	EXPECT_EQ(S->FileType, 4);
	EXPECT_EQ(Narrow(*S->FilePath.Filename), "a");
	Name = TEXT("../Music/Empty.ogg");
	EXPECT_EQ(Interface->CreateStream(Name, 0), nullptr);
	Interface->CurrentDirectory = TEXT("../Music/");
	Name = TEXT("a.ogg");
	EXPECT_NE(Interface->CreateStream(Name, 0), nullptr);
	EXPECT_EQ(Narrow(*Name), "../Music/a.ogg");
	Name = TEXT("none.ogg");
	EXPECT_EQ(Interface->CreateStream(Name, 0), nullptr);
	EXPECT_TRUE(Log.Has("MusicPlayer: StreamInterface.CreateStream() - file not found '../Music/none.ogg'"));
	Interface->TypeOfFile = 5;
	Name = TEXT("../Music/a.ogg");
	EXPECT_EQ(Interface->CreateStream(Name, 0), nullptr);
	EXPECT_TRUE(Log.Has("MusicPlayer: StreamInterface.CreateStream() - invalid file type specified '../Music/a.ogg'"));
	Name = TEXT("../System/Korrin.ini");
	Interface->TypeOfFile = 4;
	Interface->CurrentDirectory = TEXT("*");
	EXPECT_EQ(Interface->CreateStream(Name, 0), nullptr);

	// Playlists: every line feed splits, CR kept, the last piece too.
	Put(Music + "List.qpl", "a.ogg\r\nb.ogg\n");
	TArray<FString> Entries;
	Entries.AddItem(FString(TEXT("stale")));
	Interface->TypeOfFile = 5;
	ASSERT_TRUE(Interface->LoadPlaylistNative(FString(TEXT("../Music/List.qpl")), Entries, 0));
	ASSERT_EQ(Entries.Num(), 3);
	EXPECT_EQ(Narrow(*Entries(0)), "a.ogg\r");
	EXPECT_EQ(Narrow(*Entries(1)), "b.ogg");
	EXPECT_EQ(Narrow(*Entries(2)), "");
	// Not a playlist by type; unreadable; too large; outside.
	Interface->TypeOfFile = 4;
	EXPECT_FALSE(Interface->LoadPlaylistNative(FString(TEXT("../Music/List.qpl")), Entries, 0));
	EXPECT_TRUE(Log.Has("MusicPlayer: StreamInterface.LoadPlaylist() - invalid filename specified '../Music/List.qpl'"));
	Interface->TypeOfFile = 5;
	EXPECT_FALSE(Interface->LoadPlaylistNative(FString(TEXT("../Music/None.qpl")), Entries, 0));
	Put(Music + "Huge.qpl", std::string((1 << 20) + 1, 'a'));
	EXPECT_FALSE(Interface->LoadPlaylistNative(FString(TEXT("../Music/Huge.qpl")), Entries, 0));
	EXPECT_TRUE(Log.Has("MusicPlayer: StreamInterface.LoadPlaylist() - error attempting to read contents of playlist "
	                    "file '../Music/Huge.qpl'"));
	EXPECT_FALSE(Interface->LoadPlaylistNative(FString(TEXT("../System/Korrin.ini")), Entries, 0));

	// Validity of files, and a paused query without a handle.
	EXPECT_TRUE(Interface->ValidFile(FString(TEXT("../Music/a.ogg"))));
	EXPECT_FALSE(Interface->ValidFile(FString(TEXT("../Music/Empty.ogg"))));
	UStreamInteraction* Player =
	    ConstructObject<UStreamInteraction>(UStreamInteraction::StaticClass(), UObject::GetTransientPackage());
	EXPECT_FALSE(Player->IsPaused(0));
	EXPECT_FALSE(Player->IsPaused(5));
	// The frame-type table is constant: the player's end leaves it whole.
	FrameTypeList* Table = UStreamInteraction::GetFrameTypes();
	ASSERT_EQ(Table->FrameTypes.Num(), 50);
	Player->ConditionalDestroy();
	EXPECT_EQ(UStreamInteraction::GetFrameTypes(), Table);
	EXPECT_EQ(Table->FrameTypes.Num(), 50);
	EXPECT_EQ(Table->FindType(24), nullptr);
	EXPECT_EQ(Table->FindType(51), nullptr);
}
