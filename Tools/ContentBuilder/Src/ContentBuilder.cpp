// The generator list and the run over it.
#include "ContentBuilder.h"

FString FContentContext::Path(const TCHAR* Relative) const
{
	return InstallDir + TEXT("/") + Relative;
}

UBOOL FContentContext::MakeFolder(const TCHAR* Relative) const
{
	guard(FContentContext::MakeFolder);
	return FileManager->MakeDirectory(*Path(Relative), 1);
	unguard;
}

namespace
{
// Later content (the base packages, sample maps, textures and sounds, the
// checksum database) adds its generators here, in the order they must run.
const FContentGenerator GGenerators[] = {
    {TEXT("splash"), TEXT("Help/KorrinLogo.bmp, the splash picture, and Help/Zarnak.bmp, the window icon"), &appGenerateSplash},
    {TEXT("packages"), TEXT("System/Core.q and System/Engine.q, the base script packages"), &appGenerateBasePackages},
    {TEXT("drivers"), TEXT("System/SDLDrv.q, System/OpenGLDrv.q and System/NullDrv.q, the devices' script packages"),
     &appGenerateDriverPackages},
};

// Whether Name is one of the comma-separated names in List.
UBOOL NameInList(const TCHAR* List, const TCHAR* Name)
{
	const INT Len = appStrlen(Name);
	for (const TCHAR* P = List; *P;)
	{
		const TCHAR* End = appStrchr(P, ',');
		const INT ItemLen = End ? INT(End - P) : appStrlen(P);
		if (ItemLen == Len && appStrnicmp(P, Name, Len) == 0)
			return 1;
		if (!End)
			break;
		P = End + 1;
	}
	return 0;
}
} // namespace

const FContentGenerator* appContentGenerators(INT& Count)
{
	Count = INT(ARRAY_COUNT(GGenerators));
	return GGenerators;
}

const FContentGenerator* appFindContentGenerator(const TCHAR* Name)
{
	for (const FContentGenerator& G : GGenerators)
		if (Name && appStricmp(G.Name, Name) == 0)
			return &G;
	return nullptr;
}

UBOOL appBuildContent(const FContentContext& Context, const TCHAR* Only)
{
	guard(appBuildContent);
	UBOOL bOk = 1;
	if (Only && *Only)
	{
		// Every name asked for must exist (an empty one does not).
		TCHAR Item[256];
		for (const TCHAR* P = Only;;)
		{
			const TCHAR* End = appStrchr(P, ',');
			const INT ItemLen = End ? INT(End - P) : appStrlen(P);
			appStrncpy(Item, P, ItemLen + 1 < INT(ARRAY_COUNT(Item)) ? ItemLen + 1 : INT(ARRAY_COUNT(Item)));
			if (!appFindContentGenerator(Item))
			{
				Context.Report->Logf(TEXT("Unknown generator '%s'"), Item);
				bOk = 0;
			}
			if (!End)
				break;
			P = End + 1;
		}
	}
	for (const FContentGenerator& G : GGenerators)
	{
		if (Only && *Only && !NameInList(Only, G.Name))
			continue;
		if (!G.Generate(Context))
		{
			Context.Report->Logf(TEXT("Generator '%s' failed"), G.Name);
			bOk = 0;
		}
	}
	return bOk;
	unguard;
}
