// The script side of the stream classes beyond their fields: the
// declarations of their natives, bound by name, so that the music player's
// script can call them.
#include "ContentBuilder.h"
#include "Engine.h"
#include "ScriptKit.h"
#include "ScriptWriting.h"

#include <initializer_list>

namespace
{
enum : DWORD
{
	STREAM_FUNC_Final = 0x00000001,
};
} // namespace

// Returns 1 with nothing added for a class outside the list below, and 0 with Error set when the
// Stream class can't be found. Otherwise the result is that of appAddNativeDecls.
UBOOL appAddStreamScript(FScriptClassBuilder& B, const TCHAR* ClassName, FString& Error)
{
	guard(appAddStreamScript);
	// Must name each class that has rows in Natives: a class missing here returns early and its
	// rows are never reached.
	static const TCHAR* const Classes[] = {TEXT("StreamBase"), TEXT("StreamTag"), TEXT("Stream"),
	                                       TEXT("StreamInterface"), TEXT("StreamInteraction")};
	UBOOL bOurs = 0;
	for (const TCHAR* C : Classes)
		bOurs |= appStricmp(C, ClassName) == 0;
	if (!bOurs)
		return 1;
	const FSkType Str = FSkType::String(), Bool = FSkType::Bool(), Byte = FSkType::Byte(), Int = FSkType::Int();
	// The script class of streams, made beside this one (the native class
	// is not registered while the package is built).
	UClass* StreamClass = FindObject<UClass>(B.GetClass()->GetOuter(), TEXT("Stream"));
	// Needed for all five classes, though only CreateStream's return type uses it, because the
	// whole table is built whichever class is at hand.
	if (!StreamClass)
	{
		Error = FString::Printf(TEXT("%s: no Stream class"), ClassName);
		return 0;
	}
	const FSkType StrList = FSkType::Array(Str), StreamType = FSkType::Object(StreamClass);
	const DWORD Out = SK_CPF_OutParm, Opt = SK_CPF_OptionalParm;
	// Each row gives the class, the native's name, its parameters and its return type, null for
	// none as in DumpTag. The return types are addresses of the locals above, so the table can't
	// outlive this call. Out marks a parameter the native writes back: MultiplyEqual_StrStr has it
	// on A, while Multiply_StrStr takes both strings as plain inputs.
	const FScriptNativeDecl Natives[] = {
	    {TEXT("StreamBase"), TEXT("GetPathSeparator"), {}, &Str},
	    {TEXT("StreamBase"), TEXT("IsCaseSensitive"), {}, &Bool},
	    {TEXT("StreamBase"), TEXT("Multiply_StrStr"), {{TEXT("A"), Str, 0}, {TEXT("B"), Str, 0}}, &Str},
	    {TEXT("StreamBase"), TEXT("MultiplyEqual_StrStr"), {{TEXT("A"), Str, Out}, {TEXT("B"), Str, 0}}, &Str},
	    {TEXT("StreamTag"), TEXT("DumpTag"), {}, nullptr},
	    {TEXT("Stream"), TEXT("LoadID3Tag"), {}, &Bool},
	    {TEXT("Stream"), TEXT("SaveID3Tag"), {}, &Bool},
	    {TEXT("StreamInterface"), TEXT("GetBaseDirectory"), {}, &Str},
	    {TEXT("StreamInterface"), TEXT("CreateDirectory"), {{TEXT("Directory"), Str, 0}}, &Str},
	    {TEXT("StreamInterface"), TEXT("RemoveDirectory"), {{TEXT("Directory"), Str, 0}}, &Bool},
	    {TEXT("StreamInterface"), TEXT("ValidDirectory"), {{TEXT("Directory"), Str, Opt}}, &Bool},
	    {TEXT("StreamInterface"), TEXT("GetDriveLetters"), {{TEXT("Letters"), StrList, Out}}, &Int},
	    {TEXT("StreamInterface"),
	     TEXT("GetDirectoryContents"),
	     {{TEXT("Contents"), StrList, Out}, {TEXT("Path"), Str, Opt}, {TEXT("FileType"), Byte, Opt}},
	     &Bool},
	    {TEXT("StreamInterface"), TEXT("ValidFile"), {{TEXT("File"), Str, 0}}, &Bool},
	    {TEXT("StreamInterface"),
	     TEXT("CreateStream"),
	     {{TEXT("FileName"), Str, 0}, {TEXT("bNoRetry"), Bool, Opt}},
	     &StreamType},
	    {TEXT("StreamInterface"),
	     TEXT("LoadPlaylist"),
	     {{TEXT("FileName"), Str, 0}, {TEXT("Entries"), StrList, Out}, {TEXT("bFullPath"), Bool, Opt}},
	     &Bool},
	    {TEXT("StreamInteraction"), TEXT("IsPaused"), {{TEXT("Handle"), Int, Opt}}, &Bool},
	};
	// The table mixes the rows of five classes, so ClassName goes along with it; for StreamTag,
	// say, the one matching row is DumpTag. The flags are the same for every row.
	return appAddNativeDecls(B, ClassName, Natives, INT(ARRAY_COUNT(Natives)),
	                         DWORD(FUNC_Native) | STREAM_FUNC_Final, Error);
	unguard;
}
