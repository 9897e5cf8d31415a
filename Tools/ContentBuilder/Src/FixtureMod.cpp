// The fixture mod beside the install tree's own folders: FixtureMod with
// its description "korvomod.ini" ([MOD] ModTitle, ModLogo) and its logo's
// texture package in its own Textures folder, which the menus' mod list
// finds.
#include "ContentBuilder.h"
#include "FixtureWriting.h"

UBOOL appGenerateFixtureMod(const FContentContext& Context)
{
	guard(appGenerateFixtureMod);
	if (!Context.MakeFolder(TEXT("FixtureMod/Textures")))
		return 0;
	const FString Description = TEXT("[MOD]\nModTitle=Fixture Mod\nModLogo=FixtureModLogo.Logo\n");
	if (!appSaveStringToFile(Description, *Context.Path(TEXT("FixtureMod/korvomod.ini")), Context.FileManager))
	{
		Context.Report->Log(TEXT("FixtureMod: korvomod.ini not written"));
		return 0;
	}
	Context.Report->Log(TEXT("Wrote FixtureMod/korvomod.ini"));
	UPackage* Pkg = UObject::CreatePackage(nullptr, TEXT("FixtureModLogo"));
	const BYTE Gold[3] = {230, 180, 40};
	appFixtureColourTexture(Pkg, TEXT("Logo"), Gold);
	return appSaveGeneratedPackage(Context, Pkg, TEXT("FixtureMod/Textures/FixtureModLogo.qtx"), RF_Public);
	unguard;
}
