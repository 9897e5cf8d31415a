// The music player's native side: file paths, the stream interface that
// browses the music folders and reads playlists, stream objects and their
// ID3 tags (Engine/Src/Audio/ZrStream*.cpp, ZrID3Tag.cpp).
//
// The player itself is script. Every path it hands in is resolved inside
// the music folders (the installation's and the per-user one) before any
// file is touched; nothing here changes the working directory.
#pragma once

#include "ZrEngineShells.h"
#include "ZrMemberTable.h"

class UStream;
class UStreamTag;

/*-----------------------------------------------------------------------------
    Paths.
-----------------------------------------------------------------------------*/

#define ZR_FFILEPATH_MEMBERS(M)                                                                                        \
	M(STR, FStringNoInit, FullPath, 1, 0, "")                                                                          \
	M(STR, FStringNoInit, Directory, 1, 0, "")                                                                         \
	M(STR, FStringNoInit, Filename, 1, 0, "")                                                                          \
	M(STR, FStringNoInit, Extension, 1, 0, "")                                                                         \
	M(ARRAY, TArrayNoInit<FString>, PathList, 1, 0, "string")

struct FFilePath
{
	ZR_DECLARE_MEMBERS(ZR_FFILEPATH_MEMBERS)

	FFilePath();
	// Splits a path: directory up to the last '/', ".mp3" appended when the
	// name has no '.', the extension after the last '.'.
	explicit FFilePath(const FString& Path);
	FFilePath(const FString& InDirectory, const FString& InFilename, const FString& InExtension);
	FFilePath(const TArray<FString>& InPathList, const FString& InDirectory, const FString& InFilename,
	          const FString& InExtension);
	FFilePath(const FFilePath& Other);
	FFilePath& operator=(const FFilePath& Other);
	~FFilePath();
};
ZR_STRUCT_TABLE(FFilePath, ZR_FFILEPATH_MEMBERS)

// A then B with one '/' between them when A is not empty and lacks one.
FString appJoinStreamPath(const FString& A, const FString& B);

// The event name the music player's lines are logged under.
EName appMusicPlayerEvent();

// The music folders: the installation's "<root>/Music" and the per-user
// one, absolute, without a trailing '/' (the per-user one empty when there
// is no per-user directory).
FString appMusicInstallRoot();
FString appMusicUserRoot();
// Resolves a path the player names (relative to the working directory,
// or absolute; '\\' taken as '/') to a normalised absolute path. True only
// when it lies inside one of the music folders (the folder itself
// included); otherwise one "MusicPlayer" warning names it and Out is
// empty. The name returned is relative ("../Music/..."): the file manager
// reads it from the per-user folder first and writes it only there.
UBOOL appResolveMusicPath(const FString& Path, FString& Out);

/*-----------------------------------------------------------------------------
    ID3 tags.
-----------------------------------------------------------------------------*/

#define ZR_FID3FIELD_MEMBERS(M)                                                                                        \
	M(INT, DWORD, Data, 1, 0, "")                                                                                      \
	M(STR, FStringNoInit, Description, 1, 0, "")                                                                       \
	M(STR, FStringNoInit, Value, 1, 0, "")                                                                             \
	M(BYTE, BYTE, Type, 1, 0, "")                                                                                      \
	M(BYTE, BYTE, FrameID, 4, 0, "")

struct FID3V2Frame;

struct FID3Field
{
	ZR_DECLARE_MEMBERS(ZR_FID3FIELD_MEMBERS)

	FID3Field();
	FID3Field(DWORD InData, BYTE InType);
	explicit FID3Field(const FID3V2Frame& Frame);
	FID3Field(const FID3Field& Other);
	FID3Field& operator=(const FID3Field& Other);
	~FID3Field();
};
ZR_STRUCT_TABLE(FID3Field, ZR_FID3FIELD_MEMBERS)
ZR_DECLARE_RELOCATABLE(FID3Field)

// One entry of the frame-type table.
struct FFrameType
{
	const ANSICHAR* ID;
	BYTE Type;
	const TCHAR* Description;
};

// The 50 text frames the tags name.
class FrameTypeList
{
public:
	FrameTypeList();
	TArray<FFrameType> FrameTypes;
	// The index of the first entry whose identifier equals the four bytes
	// of ID; INDEX_NONE when none does.
	INT FindFrameTypeIndex(const BYTE* ID) const;
	const FFrameType* Find(const BYTE* ID) const;
	const FFrameType* FindType(BYTE Type) const;
	static FrameTypeList* List;
};
// The shared table: made on first use, constant, never freed.
FrameTypeList* appFrameTypes();

struct FID3Tag
{
	virtual ~FID3Tag() noexcept(false) {}
	virtual void DumpTag() = 0;
};

// The version-1 tag: the last 128 bytes of a file.
struct FID3TagV1 : public FID3Tag
{
	BYTE Identifier[3] = {};
	BYTE Title[30] = {};
	BYTE Artist[30] = {};
	BYTE Album[30] = {};
	BYTE Year[4] = {};
	BYTE Comment[28] = {};
	BYTE Zero = 0;
	BYTE Track = 0;
	BYTE Genre = 0; // ETagGenre: the genre byte itself

	void DumpTag() override;
	UBOOL RenderFields(UStreamTag* Tag);
	static void ByteToString(const BYTE* Source, FString& Result, INT Count);
};

// One text frame of a version-2 tag.
struct FID3V2Frame
{
	BYTE ID[4] = {};
	INT Size = 0;
	BYTE Flags[2] = {};
	INT DecompressedSize = 0;
	BYTE EncryptionMethod = 0;
	BYTE Encoding = 0; // EID3TextEncoding: 0 ISO-8859-1, 1 UTF-16
	FString Text;

	void DumpFrame() const;
};
ZR_DECLARE_RELOCATABLE(FID3V2Frame)

// The version-2 tag at the start of a file.
struct FID3TagV2 : public FID3Tag
{
	BYTE Identifier[3] = {};
	BYTE MajorVersion = 0;
	BYTE Revision = 0;
	BYTE Flags = 0;
	INT Size = 0; // without the 10-byte header
	INT ExtendedSize = 0;
	_WORD ExtendedFlags = 0;
	INT PaddingSize = 0;
	DWORD CRC = 0;
	TArray<FID3V2Frame> Frames;

	void DumpTag() override;
};

// Readers of the tags from an archive open for reading. They read nothing
// past the file's end or the tag's own end: a frame that would reach past
// either ends the tag, the frames before it kept.
FArchive& operator<<(FArchive& Ar, FID3TagV2& Tag);
FArchive& operator<<(FArchive& Ar, FID3V2Frame& Frame);
FArchive& operator<<(FArchive& Ar, FID3TagV1& Tag);

// The most text frames one read of a version-2 tag keeps.
enum
{
	ID3_MAX_FRAMES = 1024
};

/*-----------------------------------------------------------------------------
    The stream classes.
-----------------------------------------------------------------------------*/

class UStreamBase : public UObject
{
	DECLARE_CLASS(UStreamBase, UObject, 0, Engine)
public:
	UStreamBase() {}

	void execGetPathSeparator(FFrame& Stack, void* Result);
	void execIsCaseSensitive(FFrame& Stack, void* Result);
	void execMultiply_StrStr(FFrame& Stack, void* Result);
	void execMultiplyEqual_StrStr(FFrame& Stack, void* Result);
};

#define ZR_USTREAMTAG_MEMBERS(M)                                                                                       \
	M(ARRAY, TArrayNoInit<FID3Field>, Fields, 1, 0, "struct:ID3Field")                                                 \
	M(STRUCT, FID3Field, Track, 1, 0, "ID3Field")                                                                      \
	M(STRUCT, FID3Field, Title, 1, 0, "ID3Field")                                                                      \
	M(STRUCT, FID3Field, Artist, 1, 0, "ID3Field")                                                                     \
	M(STRUCT, FID3Field, Album, 1, 0, "ID3Field")                                                                      \
	M(STRUCT, FID3Field, Year, 1, 0, "ID3Field")                                                                       \
	M(STRUCT, FID3Field, Genre, 1, 0, "ID3Field")                                                                      \
	M(STRUCT, FID3Field, Length, 1, 0, "ID3Field")                                                                     \
	M(POINTER, FID3TagV1*, V1Tag, 1, CPF_Native | CPF_Transient, "")                                                   \
	M(POINTER, FID3TagV2*, V2Tag, 1, CPF_Native | CPF_Transient, "")                                                   \
	M(DELEGATE, FScriptDelegate, OnRefresh, 1, 0, "OnRefresh")

#define ZR_USTREAMTAG_EVENTS(E, P) E(OnRefresh, )

class UStreamTag : public UStreamBase
{
	DECLARE_CLASS(UStreamTag, UStreamBase, 0, Engine)
public:
	ZR_DECLARE_MEMBERS(ZR_USTREAMTAG_MEMBERS)
	UStreamTag() {}
	void Destroy() override;

	static UBOOL HasV2Tag(FArchive* Ar);
	static UBOOL HasV1Tag(FArchive* Ar);
	UBOOL LinkTag();
	UBOOL SaveTag() { return 0; }
	void RefreshShortcuts();
	// The stream this tag belongs to (its outer), or null.
	UStream* GetStream();
	void Dump();

	void execDumpTag(FFrame& Stack, void* Result);
};

#define ZR_USTREAM_MEMBERS(M)                                                                                          \
	M(OBJECT, UStreamTag*, IDTag, 1, 0, "StreamTag")                                                                   \
	M(STRUCT, FFilePath, FilePath, 1, 0, "FilePath")                                                                   \
	M(BYTE, BYTE, FileType, 1, 0, "")                                                                                  \
	M(BITS, BITFIELD, _, 0, 0, "")                                                                                     \
	M(BOOL, BITFIELD, bReadOnly, 1, 0, "")                                                                             \
	M(BITS, BITFIELD, _, 0, 0, "")

#define ZR_USTREAM_EVENTS(E, P) E(Created, )

class UStream : public UStreamBase
{
	DECLARE_CLASS(UStream, UStreamBase, 0, Engine)
public:
	ZR_DECLARE_MEMBERS(ZR_USTREAM_MEMBERS)
	UStream() {}

	UBOOL LoadID3Tag();
	UBOOL SaveID3Tag();

	void execLoadID3Tag(FFrame& Stack, void* Result);
	void execSaveID3Tag(FFrame& Stack, void* Result);
};

#define ZR_USTREAMINTERFACE_MEMBERS(M) M(STR, FStringNoInit, CurrentDirectory, 1, 0, "")

#define ZR_USTREAMINTERFACE_EVENTS(E, P)                                                                               \
	E(ParseExtension, P(STR, FString, Path, CPF_OutParameter, "") P(STR, FString, ReturnValue, CPF_ReturnParm, ""))  \
	E(ConvertToFileExtension,                                                                                          \
	  P(BYTE, BYTE, FileType, 0, "") P(STR, FString, ReturnValue, CPF_ReturnParm, ""))                               \
	E(ConvertToFileType, P(STR, FString, FileName, 0, "") P(BYTE, BYTE, ReturnValue, CPF_ReturnParm, ""))            \
	E(ParsePath, P(STR, FString, FileName, 0, "") P(STRUCT, FFilePath, ParsedPath, CPF_OutParameter, "FilePath")     \
	                 P(BOOL, UBOOL, ReturnValue, CPF_ReturnParm, ""))

// File types the native side tests.
enum
{
	STREAMFILE_Directory = 1,
	STREAMFILE_Stream = 4,
	STREAMFILE_Playlist = 5,
};

class UStreamInterface : public UStreamBase
{
	DECLARE_CLASS(UStreamInterface, UStreamBase, 0, Engine)
public:
	ZR_DECLARE_MEMBERS(ZR_USTREAMINTERFACE_MEMBERS)
	UStreamInterface() {}

	// Reads a playlist into Entries (appending), one entry a line.
	virtual UBOOL LoadPlaylist(FString& FileName, TArray<FString>& Entries, UBOOL bFullPath) const;

	// The script events, answering empty when the class lacks them.
	virtual FString EventParseExtension(FString& Path);
	virtual FString EventConvertToFileExtension(BYTE FileType);
	virtual BYTE EventConvertToFileType(const FString& FileName);
	virtual UBOOL EventParsePath(const FString& FileName, FFilePath& Path);

	FString GetBaseDirectory();
	FString CreateMusicDirectory(const FString& Directory);
	UBOOL RemoveMusicDirectory(const FString& Directory);
	UBOOL ValidDirectory(const FString& Directory);
	INT GetDriveLetters(TArray<FString>& Letters);
	UBOOL GetDirectoryContents(TArray<FString>& Contents, FString Path, BYTE FileType);
	UBOOL ValidFile(const FString& File);
	UStream* CreateStream(FString& FileName, UBOOL bNoRetry);
	UBOOL LoadPlaylistNative(const FString& FileName, TArray<FString>& Entries, UBOOL bFullPath);

	void execGetBaseDirectory(FFrame& Stack, void* Result);
	void execCreateDirectory(FFrame& Stack, void* Result);
	void execRemoveDirectory(FFrame& Stack, void* Result);
	void execValidDirectory(FFrame& Stack, void* Result);
	void execGetDriveLetters(FFrame& Stack, void* Result);
	void execGetDirectoryContents(FFrame& Stack, void* Result);
	void execValidFile(FFrame& Stack, void* Result);
	void execCreateStream(FFrame& Stack, void* Result);
	void execLoadPlaylist(FFrame& Stack, void* Result);
};

#define ZR_USTREAMINTERACTION_MEMBERS(M)                                                                               \
	M(INT, INT, CurrentHandle, 1, 0, "")                                                                               \
	M(NATIVE, INT, StreamInteractionPad, 1, 0, "")

class UStreamInteraction : public UInteraction
{
	DECLARE_CLASS(UStreamInteraction, UInteraction, 0, Engine)
public:
	ZR_DECLARE_MEMBERS(ZR_USTREAMINTERACTION_MEMBERS)
	UStreamInteraction() {}
	void Destroy() override;

	static FrameTypeList* GetFrameTypes();
	UBOOL IsPaused(INT Handle);

	void execIsPaused(FFrame& Stack, void* Result);
};

ZR_MEMBER_TABLE(UStreamTag, ZR_USTREAMTAG_MEMBERS, ZR_USTREAMTAG_EVENTS)
ZR_MEMBER_TABLE(UStream, ZR_USTREAM_MEMBERS, ZR_USTREAM_EVENTS)
ZR_MEMBER_TABLE(UStreamInterface, ZR_USTREAMINTERFACE_MEMBERS, ZR_USTREAMINTERFACE_EVENTS)
ZR_MEMBER_TABLE(UStreamInteraction, ZR_USTREAMINTERACTION_MEMBERS, ZR_NO_EVENTS)

// The natives' lookups by name.
void* appFindEngineStreamBaseNative(const TCHAR* Name);
void* appFindEngineStreamTagNative(const TCHAR* Name);
void* appFindEngineStreamNative(const TCHAR* Name);
void* appFindEngineStreamInterfaceNative(const TCHAR* Name);
void* appFindEngineStreamInteractionNative(const TCHAR* Name);

// The stream classes in registration order, their structs and script
// classes (super classes first).
#define ZR_STREAM_CLASSES(X)                                                                                           \
	X(UStreamBase)                                                                                                     \
	X(UStreamTag)                                                                                                      \
	X(UStream)                                                                                                         \
	X(UStreamInterface)                                                                                                \
	X(UStreamInteraction)
#define ZR_STREAM_STRUCT_TABLES(X)                                                                                     \
	X(FFilePath, UStreamBase)                                                                                          \
	X(FID3Field, UStreamBase)
#define ZR_STREAM_CLASS_TABLES(X)                                                                                      \
	X(UStreamBase, UObject)                                                                                            \
	X(UStreamTag, UStreamBase)                                                                                         \
	X(UStream, UStreamBase)                                                                                            \
	X(UStreamInterface, UStreamBase)                                                                                   \
	X(UStreamInteraction, UInteraction)
