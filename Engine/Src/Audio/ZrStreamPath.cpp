// The music player's paths: the path record a stream carries, the joining
// operators every stream class has, and the resolution of the paths script
// names inside the music folders.
#include "ZrStream.h"

#include "ZrNativeArgs.h"
#include "ZrNet.h"

/*-----------------------------------------------------------------------------
    FFilePath.
-----------------------------------------------------------------------------*/

FFilePath::FFilePath()
    : FullPath(FString()), Directory(FString()), Filename(FString()), Extension(FString()), PathList(TArray<FString>())
{
}

// Splits a path into its parts, keeping the '/' on the directory. "Rock/a" has no '.', so it
// becomes "Rock/a.mp3" with directory "Rock/", name "a" and extension "mp3".
FFilePath::FFilePath(const FString& Path) : FFilePath()
{
	guard(FFilePath::FFilePath);
	FullPath = Path;
	const INT Slash = Path.InStr(TEXT("/"), 1);
	if (Slash != INDEX_NONE)
		Directory = Path.Left(Slash + 1);
	if (Path.InStr(TEXT(".")) == INDEX_NONE)
		FullPath += TEXT(".mp3");
	// The search is in FullPath rather than Path, so that an extension added just above is found.
	const INT Dot = FullPath.InStr(TEXT("."), 1);
	Extension = FullPath.Mid(Dot + 1);
	// An unknown extension is only logged; the record is still filled in with it.
	if (appStricmp(*Extension, TEXT("mp3")) != 0 && appStricmp(*Extension, TEXT("ogg")) != 0)
		GLog->Logf(TEXT("Invalid extension %s"), *Extension);
	// The name runs from after the last '/' to the last '.'; a '.' that
	// comes before the last '/' leaves it empty.
	const INT Start = Slash == INDEX_NONE ? 0 : Slash + 1;
	Filename = Dot > Start ? FullPath.Mid(Start, Dot - Start) : FString();
	unguard;
}

// Builds FullPath from its parts: "Rock", "a" and "ogg" give "Rock/a.ogg". The extension is passed
// without its dot. An empty directory becomes "/", which makes the path absolute.
FFilePath::FFilePath(const FString& InDirectory, const FString& InFilename, const FString& InExtension) : FFilePath()
{
	Directory = InDirectory;
	if (!Directory.Len() || Directory[Directory.Len() - 1] != '/')
		Directory += TEXT("/");
	Filename = InFilename;
	Extension = InExtension;
	FullPath = Directory + Filename + TEXT(".") + Extension;
}

// Takes the parts as they are, adds no '/' and leaves FullPath empty. UStream::LoadID3Tag does
// nothing for such a path.
FFilePath::FFilePath(const TArray<FString>& InPathList, const FString& InDirectory, const FString& InFilename,
                     const FString& InExtension)
    : FFilePath()
{
	Directory = InDirectory;
	Filename = InFilename;
	Extension = InExtension;
	PathList = InPathList;
}

FFilePath::FFilePath(const FFilePath& Other)
    : FullPath(Other.FullPath), Directory(Other.Directory), Filename(Other.Filename), Extension(Other.Extension),
      PathList(static_cast<const TArray<FString>&>(Other.PathList))
{
}

FFilePath& FFilePath::operator=(const FFilePath& Other)
{
	if (this != &Other)
	{
		FullPath = Other.FullPath;
		Directory = Other.Directory;
		Filename = Other.Filename;
		Extension = Other.Extension;
		static_cast<TArray<FString>&>(PathList) = Other.PathList;
	}
	return *this;
}

FFilePath::~FFilePath() {}

FString appJoinStreamPath(const FString& A, const FString& B)
{
	// An empty A adds no separator, so the result is B alone and stays relative. A leading '/' in
	// B is kept, so "Rock" and "/a" give "Rock//a".
	if (A.Len() && A[A.Len() - 1] != '/')
		return A + TEXT("/") + B;
	return A + B;
}

/*-----------------------------------------------------------------------------
    The music folders.
-----------------------------------------------------------------------------*/

namespace
{
// Only a leading '/' counts, so backslashes must be converted before asking.
UBOOL IsAbsolute(const FString& P)
{
	return P.Len() && P[0] == '/';
}

// Collapses ".", ".." and repeated separators of an absolute path; false
// when ".." climbs above the root.
UBOOL Normalise(const FString& Abs, FString& Out)
{
	TArray<FString> Parts;
	INT Start = 0;
	const INT Len = Abs.Len();
	// The loop runs one step past the end so that the last part is closed without a trailing '/'.
	// "/a/./b/../c" becomes "/a/c".
	for (INT i = 0; i <= Len; i++)
	{
		if (i < Len && Abs[i] != '/')
			continue;
		const FString Part = Abs.Mid(Start, i - Start);
		Start = i + 1;
		if (!Part.Len() || Part == TEXT("."))
			continue;
		if (Part == TEXT(".."))
		{
			// With no part left to remove, ".." would leave the root, so the whole path fails
			// instead of being cut short.
			if (!Parts.Num())
				return 0;
			Parts.Remove(Parts.Num() - 1);
			continue;
		}
		Parts.AddItem(Part);
	}
	Out.Empty();
	for (INT i = 0; i < Parts.Num(); i++)
		Out += FString(TEXT("/")) + Parts(i);
	// When all parts cancel out, the result is the root and not an empty string, which Absolute
	// uses for failure.
	if (!Out.Len())
		Out = TEXT("/");
	return 1;
}

FString Absolute(const FString& Path)
{
	// Backslashes are converted first, so that "..\" is seen as a climb by Normalise. From
	// "/g/System", "..\Music\a.ogg" becomes "/g/Music/a.ogg".
	FString P = Path.Replace(TEXT("\\"), TEXT("/"));
	if (!IsAbsolute(P))
	{
		// Relative names are the file manager's: from its directory.
		FString Base = GFileManager ? GFileManager->GetDefaultDirectory() : FString(appBaseDir());
		if (!Base.Len() || Base[Base.Len() - 1] != '/')
			Base += TEXT("/");
		P = Base + P;
	}
	FString Out;
	return Normalise(P, Out) ? Out : FString();
}

// Path under Root: the rest after it ("" for the folder itself, "/x..."),
// or false.
UBOOL Under(const FString& Path, const FString& Root, FString& Rest)
{
	// An empty Root matches nothing, which is how a missing per-user folder is passed over. The
	// comparison is case-sensitive.
	if (!Root.Len() || Path.Len() < Root.Len() || appStrncmp(*Path, *Root, Root.Len()) != 0)
		return 0;
	// The match must end at a separator; otherwise "/g/Music2" would count as inside "/g/Music".
	if (Path.Len() > Root.Len() && Path[Root.Len()] != '/')
		return 0;
	Rest = Path.Mid(Root.Len());
	return 1;
}

UBOOL HasControl(const FString& P)
{
	for (INT i = 0; i < P.Len(); i++)
		if (P[i] < 0x20 || P[i] == 0x7F)
			return 1;
	return 0;
}
} // namespace

EName appMusicPlayerEvent()
{
	// The name is registered on the first call and kept, and its index is passed as an EName so
	// that it can serve as a log category.
	static const FName Event(TEXT("MusicPlayer"));
	return static_cast<EName>(Event.GetIndex());
}

FString appMusicInstallRoot()
{
	return Absolute(TEXT("../Music"));
}

// The per-user folder sits beside the home directory: "/h/u/System" gives "/h/u/Music". The result
// is empty when there is no absolute home, or when it is the same folder as the install one.
FString appMusicUserRoot()
{
	if (!GFileManager)
		return FString();
	const FString Home = GFileManager->CalcHomeDir();
	if (!Home.Len() || !IsAbsolute(Home))
		return FString();
	FString Root;
	if (!Normalise(Home + TEXT("/../Music"), Root))
		return FString();
	return Root == appMusicInstallRoot() ? FString() : Root;
}

// Works on the text of the path alone, so the target need not exist, which CreateMusicDirectory
// relies on. "/h/u/Music/a.ogg" under the per-user folder becomes "../Music/a.ogg". On refusal Out
// is left empty.
UBOOL appResolveMusicPath(const FString& Path, FString& Out)
{
	guard(appResolveMusicPath);
	Out.Empty();
	if (!Path.Len())
		return 0;
	// A path with control characters is given an empty absolute name and so takes the same logged
	// refusal as one outside the folders.
	const FString Abs = HasControl(Path) ? FString() : Absolute(Path);
	FString Rest;
	// Both folders become the one relative name the file manager reads
	// from the per-user tree first and writes only there.
	if (Abs.Len() && (Under(Abs, appMusicInstallRoot(), Rest) || Under(Abs, appMusicUserRoot(), Rest)))
	{
		Out = FString(TEXT("../Music")) + Rest;
		return 1;
	}
	GLog->Logf(appMusicPlayerEvent(), TEXT("Warning: refused a path outside the music folders: %s"),
	           *appNetLogText(*Path));
	return 0;
	unguard;
}

/*-----------------------------------------------------------------------------
    UStreamBase natives.
-----------------------------------------------------------------------------*/

void UStreamBase::execGetPathSeparator(FFrame& Stack, void* Result)
{
	P_FINISH;
	*static_cast<FString*>(Result) = TEXT("/");
}

void UStreamBase::execIsCaseSensitive(FFrame& Stack, void* Result)
{
	P_FINISH;
	*static_cast<UBOOL*>(Result) = GFileManager ? GFileManager->IsCaseSensitive() : 1;
}

void UStreamBase::execMultiply_StrStr(FFrame& Stack, void* Result)
{
	P_GET_STR(A);
	P_GET_STR(B);
	P_FINISH;
	*static_cast<FString*>(Result) = appJoinStreamPath(A, B);
}

// The joined path goes both into the script's variable A and into the result, so the operator can
// be used inside a larger expression.
void UStreamBase::execMultiplyEqual_StrStr(FFrame& Stack, void* Result)
{
	ZrNativeArgs::TOut<FString> A(Stack);
	P_GET_STR(B);
	P_FINISH;
	const FString Joined = appJoinStreamPath(A.Get(), B);
	A.Set(Joined);
	*static_cast<FString*>(Result) = Joined;
}
