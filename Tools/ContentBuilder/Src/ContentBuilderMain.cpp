// ContentBuilder: writes the generated content into an install tree.
//
//   ContentBuilder --out <installdir> [--only <name>[,<name>...]]
//   ContentBuilder --list
//   ContentBuilder --bsp-fixtures <file>
//   ContentBuilder --textures <installdir>
//   ContentBuilder --meshes <installdir>
//   ContentBuilder --fonts <installdir>
//   ContentBuilder --test-content <installdir>
//   ContentBuilder --ai-fixture <installdir>
//   ContentBuilder --bench-maps <installdir>
//   ContentBuilder --fixture-room <installdir>
//   ContentBuilder --procedural <installdir>
//
// --bsp-fixtures writes the BSP kit's models (BspKit.h) into one package
// file, the fixture that the collision tests load. --textures writes the
// texture packages of an install tree whose System/Core.q and
// System/Engine.q exist already (their script sides are loaded onto the
// Engine classes first). --meshes writes the fixture static meshes
// (MeshKit.h), then the skeletal figure, its animations and the
// vertex-animated flag from Data/Figure.txt, the same way. --fonts adds
// "DefaultFont" to System/Engine.q and writes Textures/Fonts.qtx the same
// way; it runs before the checksum database is made, since it rewrites
// Engine.q. --test-content writes the test game's package and the sample
// maps the same way; --ai-fixture the navigation fixture map, whose path
// build is most of the content's time, in a process of its own that runs
// beside the others (it needs only the base packages). --bench-maps writes the map-load benchmark's maps the
// same way (after --test-content). --fixture-room writes the FixtureRoom
// map and its textures the same way (after --textures and --test-content:
// it uses the material fixtures and the test game).
//
// Exit status 0 when everything was written, 1 when a generator failed, 2
// for a bad command line.
#include "BspKit.h"
#include "ContentBuilder.h"
#include "MeshKit.h"
#include "ZrGameNatives.h"

#include <stdio.h>
#include <string.h>

namespace
{
// Reports on standard output, one line each.
class FOutputDeviceStdout : public FOutputDevice
{
public:
	void Serialize(const TCHAR* V, EName) override
	{
		ANSICHAR Line[2048];
		appToAnsi(V, Line, ARRAY_COUNT(Line));
		printf("ContentBuilder: %s\n", Line);
		fflush(stdout);
	}
};

static FOutputDeviceStdout GReport;
static FFileManagerLinux GContentFiles;

// Runs Job with the absolute path Arg (a file or folder named after Option)
// inside the guarded frame, the object system started, writes going
// through the plain Linux file manager; the exit status.
template <typename TJob>
int RunContentJob(const char* Option, const char* Arg, TJob&& Job)
{
	if (!Arg || Arg[0] != '/' || strlen(Arg) >= FFileManagerLinux::MAX_PATH_CHARS - 256)
	{
		fprintf(stderr, "ContentBuilder: %s needs an absolute name\n", Option);
		return 2;
	}
	GContentFiles.SetHomeDir(TEXT(""));
	GFileManager = &GContentFiles;
	TCHAR Path[FFileManagerLinux::MAX_PATH_CHARS];
	appFromAnsi(Arg, Path, ARRAY_COUNT(Path));
	UBOOL bOk = 0;
	const INT Fatal = appRunGuarded(
	    [&]()
	    {
		    appStartContentObjects();
		    bOk = Job(Path);
	    });
	return Fatal ? 1 : bOk ? 0 : 1;
}

// The same with the Engine classes registered, for writers that save
// engine objects.
int RunWithEngineClasses(const char* Option, const char* Arg, UBOOL (*Write)(const TCHAR* Path, FOutputDevice& Report))
{
	return RunContentJob(Option, Arg,
	                     [&](const TCHAR* Path)
	                     {
		                     // The content cache's classes (GameNatives) stay script
		                     // classes here: Engine.q keeps them loadable by programs
		                     // that do not link them, and the game's native classes
		                     // take them over when it loads Engine.q.
		                     RegisterEngineClasses();
		                     return Write(Path, GReport);
	                     });
}

// Loads the script sides of Core and Engine from the install tree and runs
// Generate on it (the texture or the font packages).
UBOOL WriteWithEngineScripts(const TCHAR* InstallDir, FOutputDevice& Report,
                             UBOOL (*Generate)(const FContentContext& Context))
{
	// Loads everything the packages hold, as a client and server would.
	GIsClient = GIsServer = 1;
	FContentContext Context{FString(InstallDir), GFileManager, &Report};
	for (const TCHAR* Base : {TEXT("System/Core.q"), TEXT("System/Engine.q")})
		if (!UObject::LoadPackage(nullptr, *Context.Path(Base), LF_Quiet | LF_NoWarning))
		{
			Report.Logf(TEXT("Could not load %s"), Base);
			return 0;
		}
	// The game package, once written: the test game's player lister calls
	// it, and whatever loads the test game imports it.
	if (GFileManager->FileSize(*Context.Path(TEXT("System/VAzar.q"))) >= 0 &&
	    !UObject::LoadPackage(nullptr, *Context.Path(TEXT("System/VAzar.q")), LF_Quiet | LF_NoWarning))
	{
		Report.Log(TEXT("Could not load System/VAzar.q"));
		return 0;
	}
	return Generate(Context);
}

// The texture fixtures, the material fixtures that draw with them, and
// the sound fixtures.
UBOOL GenerateTexturesAndMaterials(const FContentContext& Context)
{
	return appGenerateTextureFixtures(Context) && appGenerateMaterialFixtures(Context) &&
	       appGenerateSoundFixtures(Context) && appGenerateFixtureMod(Context);
}

UBOOL WriteTexturePackages(const TCHAR* InstallDir, FOutputDevice& Report)
{
	return WriteWithEngineScripts(InstallDir, Report, &GenerateTexturesAndMaterials);
}

// The static meshes, then the vertex and skeletal meshes and animations.
UBOOL WriteMeshPackages(const TCHAR* InstallDir, FOutputDevice& Report)
{
	return WriteWithEngineScripts(InstallDir, Report, [](const FContentContext& Context) -> UBOOL
	                              {
		                              return appGenerateMeshFixtures(Context) && appGenerateAnimGame(Context) &&
		                                     appGenerateMeshes(Context);
	                              });
}

UBOOL WriteFontPackages(const TCHAR* InstallDir, FOutputDevice& Report)
{
	// The start menus name the fonts and go into the checksum database
	// (every client loads them), so they are written here.
	return WriteWithEngineScripts(InstallDir, Report, [](const FContentContext& Context) -> UBOOL
	                              { return appGenerateKorrinMenus(Context) && appGenerateFonts(Context); });
}

UBOOL WriteTestContent(const TCHAR* InstallDir, FOutputDevice& Report)
{
	return WriteWithEngineScripts(InstallDir, Report,
	                              [](const FContentContext& Context) -> UBOOL
	                              {
		                              return appGenerateTestGame(Context) && appGenerateMutatorPackages(Context) &&
		                                     appGenerateTestMaps(Context) &&
		                                     appGenerateNativeFixture(Context) &&
		                                     appGenerateNetFixture(Context) && appGenerateAnimFixture(Context) &&
		                                     appGenerateMeshFixtureMap(Context) &&
		                                     appGeneratePhysicsFixture(Context) && appGenerateTerrainFixture(Context) &&
		                                     appGenerateSceneRoom(Context) && appGenerateRigidFixture(Context) &&
		                                     appGenerateVehicleFixture(Context) &&
		                                     appGenerateEmitterFixture(Context) && appGenerateMenuFixture(Context) &&
		                                     appGenerateDecoFixture(Context) && appGenerateDecoFlood(Context) &&
		                                     appGenerateSoundFixtureMap(Context) &&
		                                     appGenerateArenaMap(Context) && appGenerateParticleView(Context) &&
		                                     appGenerateLegacyView(Context) && appGenerateRagdollFixture(Context) &&
		                                     appGenerateListFixture(Context) && appGenerateBatchRoom(Context) &&
		                                     appGenerateGameChoice(Context) &&
		                                     appGenerateCraftFixture(Context);
	                              });
}

UBOOL WriteAIFixture(const TCHAR* InstallDir, FOutputDevice& Report)
{
	return WriteWithEngineScripts(InstallDir, Report, &appGenerateAIFixture);
}

UBOOL WriteFixtureRoom(const TCHAR* InstallDir, FOutputDevice& Report)
{
	return WriteWithEngineScripts(InstallDir, Report, [](const FContentContext& Context) -> UBOOL
	                              { return appGenerateFixtureRoom(Context) && appGenerateTerrainView(Context); });
}

UBOOL WriteProceduralFixture(const TCHAR* InstallDir, FOutputDevice& Report)
{
	return WriteWithEngineScripts(InstallDir, Report, &appGenerateProceduralFixture);
}

UBOOL WriteBenchMaps(const TCHAR* InstallDir, FOutputDevice& Report)
{
	return WriteWithEngineScripts(InstallDir, Report, &appGenerateBenchMaps);
}

int Usage()
{
	fprintf(stderr, "usage: ContentBuilder --out <installdir> [--only <name>[,<name>...]]\n"
	                "       ContentBuilder --list\n"
	                "       ContentBuilder --bsp-fixtures <file>\n"
	                "       ContentBuilder --textures <installdir>\n"
	                "       ContentBuilder --meshes <installdir>\n"
	                "       ContentBuilder --fonts <installdir>\n"
	                "       ContentBuilder --test-content <installdir>\n"
	                "       ContentBuilder --ai-fixture <installdir>\n"
	                "       ContentBuilder --bench-maps <installdir>\n"
	                "       ContentBuilder --fixture-room <installdir>\n"
	                "       ContentBuilder --procedural <installdir>\n"
	                "       ContentBuilder --checksums <systemdir>\n");
	return 2;
}
} // namespace

int main(int argc, char** argv)
{
	appInstallDefaultMalloc();
	const char* Out = nullptr;
	const char* Only = nullptr;
	const char* BspFixtures = nullptr;
	const char* Textures = nullptr;
	const char* Fonts = nullptr;
	const char* Meshes = nullptr;
	const char* Checksums = nullptr;
	const char* TestContent = nullptr;
	const char* AIFixture = nullptr;
	const char* BenchMaps = nullptr;
	const char* FixtureRoom = nullptr;
	const char* Procedural = nullptr;
	bool bList = false;
	for (int i = 1; i < argc; i++)
	{
		if (!strcmp(argv[i], "--out") && i + 1 < argc)
			Out = argv[++i];
		else if (!strcmp(argv[i], "--only") && i + 1 < argc)
			Only = argv[++i];
		else if (!strcmp(argv[i], "--bsp-fixtures") && i + 1 < argc)
			BspFixtures = argv[++i];
		else if (!strcmp(argv[i], "--textures") && i + 1 < argc)
			Textures = argv[++i];
		else if (!strcmp(argv[i], "--meshes") && i + 1 < argc)
			Meshes = argv[++i];
		else if (!strcmp(argv[i], "--fonts") && i + 1 < argc)
			Fonts = argv[++i];
		else if (!strcmp(argv[i], "--checksums") && i + 1 < argc)
			Checksums = argv[++i];
		else if (!strcmp(argv[i], "--test-content") && i + 1 < argc)
			TestContent = argv[++i];
		else if (!strcmp(argv[i], "--ai-fixture") && i + 1 < argc)
			AIFixture = argv[++i];
		else if (!strcmp(argv[i], "--bench-maps") && i + 1 < argc)
			BenchMaps = argv[++i];
		else if (!strcmp(argv[i], "--fixture-room") && i + 1 < argc)
			FixtureRoom = argv[++i];
		else if (!strcmp(argv[i], "--procedural") && i + 1 < argc)
			Procedural = argv[++i];
		else if (!strcmp(argv[i], "--list"))
			bList = true;
		else
			return Usage();
	}
	if (bList)
	{
		INT Count = 0;
		const FContentGenerator* Generators = appContentGenerators(Count);
		for (INT i = 0; i < Count; i++)
		{
			ANSICHAR Name[256], Description[1024];
			appToAnsi(Generators[i].Name, Name, ARRAY_COUNT(Name));
			appToAnsi(Generators[i].Description, Description, ARRAY_COUNT(Description));
			printf("%-12s %s\n", Name, Description);
		}
		return 0;
	}
	if (BspFixtures)
		return RunWithEngineClasses("--bsp-fixtures", BspFixtures, &appBspKitWriteFixtures);
	if (Textures)
		return RunWithEngineClasses("--textures", Textures, &WriteTexturePackages);
	if (Meshes)
		return RunWithEngineClasses("--meshes", Meshes, &WriteMeshPackages);
	if (Fonts)
		return RunWithEngineClasses("--fonts", Fonts, &WriteFontPackages);
	if (Checksums)
		return RunWithEngineClasses("--checksums", Checksums, &appWriteChecksumDatabase);
	if (TestContent)
		return RunWithEngineClasses("--test-content", TestContent, &WriteTestContent);
	if (AIFixture)
		return RunContentJob("--ai-fixture", AIFixture,
		                     [](const TCHAR* Path)
		                     {
			                     // The pickup base places its marker natively while
			                     // the paths are built.
			                     RegisterEngineClasses();
			                     RegisterGameNativesClasses();
			                     return WriteAIFixture(Path, GReport);
		                     });
	if (BenchMaps)
		return RunWithEngineClasses("--bench-maps", BenchMaps, &WriteBenchMaps);
	if (FixtureRoom)
		return RunWithEngineClasses("--fixture-room", FixtureRoom, &WriteFixtureRoom);
	if (Procedural)
		return RunWithEngineClasses("--procedural", Procedural, &WriteProceduralFixture);
	// The install tree is named absolutely, so that nothing depends on the
	// working directory.
	if (!Out)
		return Usage();
	TCHAR OnlyList[1024] = {};
	if (Only)
		appFromAnsi(Only, OnlyList, ARRAY_COUNT(OnlyList));
	return RunContentJob("--out", Out,
	                     [&](const TCHAR* OutDir)
	                     {
		                     FContentContext Context{FString(OutDir), &GContentFiles, &GReport};
		                     // No trailing separators: paths are joined with one "/".
		                     while (Context.InstallDir.Len() > 1 && Context.InstallDir[Context.InstallDir.Len() - 1] == '/')
			                     Context.InstallDir = Context.InstallDir.Left(Context.InstallDir.Len() - 1);
		                     return appBuildContent(Context, OnlyList);
	                     });
}
