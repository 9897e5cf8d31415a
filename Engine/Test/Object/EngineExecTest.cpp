// The engine's console commands: the handlers it offers a command to, in
// order, then its own commands; and the statistics graph and URL defaults
// that Init makes and Destroy frees.
#include "HeadlessClient.h"
#include "ZrFileManagerLinux.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include <stdlib.h>
#include <unistd.h>

using namespace ZrHeadless;

namespace
{
// Runs console command lines against a game engine and compares the return value, the reply lines
// and the state that changed. The fixture builds an engine for each test, gives it a statistics
// graph of its own, clears the core handler, and puts the process's globals back afterwards. Probe
// handlers write to the shared Log(), so its text tells who took a command, and tests that run
// several cases clear it between them. The start-up tests run in child processes instead, because
// they change globals and the working directory, and their exit codes name the step that failed.
typedef std::vector<std::string> FLines;

// A handler that takes exactly one command, and logs it.
class FOneCommand : public FExec
{
public:
	// Keeps the pointer, not a copy, so the text must outlive the handler; the test here passes a
	// literal.
	explicit FOneCommand(const TCHAR* InTaken) : Taken(InTaken) {}
	UBOOL Exec(const TCHAR* Cmd, FOutputDevice&) override
	{
		// Compares the whole line, ignoring case, so with "STAT FPS" as its command neither "STAT"
		// nor "STAT FPSX" matches. Returning 0 leaves the line to whoever comes next.
		if (appStricmp(Cmd, Taken) != 0)
			return 0;
		Log().push_back("GExec " + Narrow(Cmd));
		return 1;
	}
	const TCHAR* Taken;
};

// Takes two lines. CLIENTCMD is known to this client alone, while GRAPH SHOW would also be taken
// by the statistics graph, so the log together with the graph's bHidden shows which of the two was
// asked first.
class UCommandClient : public UHeadlessClient
{
	DECLARE_CLASS(UCommandClient, UHeadlessClient, CLASS_Transient, EngineTest)
public:
	UCommandClient() {}
	UBOOL Exec(const TCHAR* Cmd, FOutputDevice&) override
	{
		if (appStricmp(Cmd, TEXT("CLIENTCMD")) != 0 && appStricmp(Cmd, TEXT("GRAPH SHOW")) != 0)
			return 0;
		Log().push_back("Client " + Narrow(Cmd));
		return 1;
	}
};

// A render device that holds the textures whose cache ids it was given.
class UTexStatsDevice : public URenderDevice
{
	DECLARE_CLASS(UTexStatsDevice, URenderDevice, CLASS_Transient, EngineTest)
public:
	UTexStatsDevice() {}
	// Filled directly by the test with FSizedTexture::CacheId values; while it is empty the device
	// reports nothing as cached.
	std::vector<QWORD> Cached;
	UBOOL ResourceCached(QWORD CacheId) override
	{
		return std::find(Cached.begin(), Cached.end(), CacheId) != Cached.end();
	}
};

// A texture of a size, mip range and format, without texels.
class FSizedTexture final : public FTexture
{
public:
	// The cache id is made once, here, so the id the test gives to the device is the same one
	// GetCacheId returns later.
	FSizedTexture(INT InWidth, INT InHeight, INT InFirstMip, INT InNumMips, INT InFormat)
	    : CacheId(MakeCacheID(CID_Texture)), Width(InWidth), Height(InHeight), FirstMip(InFirstMip),
	      NumMips(InNumMips), Format(InFormat)
	{
	}
	QWORD GetCacheId() override { return CacheId; }
	INT GetRevision() override { return 1; }
	INT GetWidth() override { return Width; }
	INT GetHeight() override { return Height; }
	INT GetFirstMip() override { return FirstMip; }
	INT GetNumMips() override { return NumMips; }
	INT GetFormat() override { return Format; }
	INT GetUClamp() override { return 0; }
	INT GetVClamp() override { return 0; }
	// There are no texels to hand out, so a size can come only from the dimensions, mip range and
	// format.
	void* GetRawTextureData(INT) override { return nullptr; }
	void GetTextureData(INT, void*, INT, INT, UBOOL) override {}
	void UnloadRawTextureData(INT) override {}
	UObject* GetUTexture() override { return nullptr; }

	QWORD CacheId;
	INT Width, Height, FirstMip, NumMips, Format;
};

class FEngineExecTest : public testing::Test
{
protected:
	UGameEngine* Engine = nullptr;
	FExec* SavedExec = nullptr;
	FStatGraph* SavedGraph = nullptr;
	UBOOL SavedClocking = 0;
	UBOOL SavedLabel = 0;

	void SetUp() override
	{
		ZrEngineTest::EnsureObjects();
		RegisterEngineClasses();
		Engine = ConstructObject<UGameEngine>(UGameEngine::StaticClass(), UObject::GetTransientPackage());
		// The root reference keeps garbage collection from taking the engine during a test;
		// TearDown releases it.
		Engine->AddToRoot();
		SavedExec = GExec;
		// A core handler left over from elsewhere could take a command before the engine sees it,
		// so tests start without one.
		GExec = nullptr;
		SavedGraph = GStatGraph;
		GStatGraph = new FStatGraph();
		SavedClocking = GIsClocking;
		SavedLabel = GShowBuildLabel;
		// The expected clock values in the tests count from a stopped clock.
		GIsClocking = 0;
		Log().clear();
	}
	void TearDown() override
	{
		GExec = SavedExec;
		// Deletes the test's graph before the saved pointer returns; the other way round would
		// delete the graph that belongs to the process. A test may already have freed it and left
		// null, and deleting null does nothing.
		delete GStatGraph;
		GStatGraph = SavedGraph;
		GIsClocking = SavedClocking;
		GShowBuildLabel = SavedLabel;
		Engine->Client = nullptr;
		Engine->RemoveFromRoot();
	}
	// Each call captures into a fresh device, so Out is replaced by this command's lines rather
	// than added to. Pass no Out when the text does not matter.
	UBOOL Exec(const TCHAR* Cmd, FLines* Out = nullptr)
	{
		ZrTest::FLogCapture Ar;
		const UBOOL Result = Engine->Exec(Cmd, Ar);
		if (Out)
			*Out = Ar.NarrowLines();
		return Result;
	}
	// The statistics flags as a string of 0 and 1, in declaration order.
	std::string Flags() const
	{
		// The position in this array is the position of the digit in every expected string below:
		// StatFps is digit 0 and StatLight is digit 10. Inserting or moving an entry means
		// rewriting those strings.
		const INT UEngine::* All[] = {&UEngine::StatFps,      &UEngine::StatRender,     &UEngine::StatHardware,
		                              &UEngine::StatGame,     &UEngine::StatNet,        &UEngine::StatAnim,
		                              &UEngine::StatHistograph, &UEngine::StatXboxMem,  &UEngine::StatMatinee,
		                              &UEngine::StatAudio,    &UEngine::StatLight};
		std::string S;
		for (const INT UEngine::* F : All)
			S += Engine->*F ? '1' : '0';
		return S;
	}
};
} // namespace
IMPLEMENT_CLASS(UCommandClient)
IMPLEMENT_CLASS(UTexStatsDevice)

// Flags in order: Fps Render Hardware Game Net Anim Histograph XboxMem
// Matinee Audio Light.
TEST_F(FEngineExecTest, StatGroupsAndTheClock)
{
	struct FStep
	{
		const TCHAR* Cmd;
		bool Handled;
		const char* Flags;
		UBOOL Clocking;
	};
	// The steps share one engine with no reset, so each row builds on the one before. A group's
	// word flips its flag: the second STAT GAME takes 10010001001 back to 10000001001. STAT NONE
	// leaves Histograph, XboxMem and Light as they are, and STAT ALL does not turn on XboxMem or
	// Light. In these rows the clock runs exactly when a flag other than Fps, Histograph, XboxMem
	// and Light is set, which is why 10000001001 goes with 0.
	const FStep Steps[] = {
	    {TEXT("STAT FPS"), true, "10000000000", 0},
	    {TEXT("STAT RENDER"), true, "11000000000", 1},
	    {TEXT("STAT HISTOGRAPH"), true, "11000010000", 1},
	    {TEXT("STAT NONE"), true, "00000010000", 0},
	    {TEXT("STAT ALL"), true, "11111010110", 1},
	    {TEXT("STAT LIGHT"), true, "11111010111", 1},
	    {TEXT("STAT XBOXMEM"), true, "11111011111", 1},
	    {TEXT("stat reset"), true, "10000001001", 0},
	    {TEXT("STAT ANIM"), true, "10000101001", 1},
	    {TEXT("STAT DEFAULT"), true, "10000001001", 0},
	    {TEXT("STAT GAME"), true, "10010001001", 1},
	    {TEXT("STAT GAME"), true, "10000001001", 0},
	    {TEXT("STAT HARDWARE"), true, "10100001001", 1},
	    {TEXT("STAT MATINEE"), true, "10100001101", 1},
	    {TEXT("STAT AUDIO"), true, "10100001111", 1},
	    {TEXT("STAT NET"), true, "10101001111", 1},
	    // Words that name no group change nothing, not even the clock.
	    {TEXT("STAT NOSUCHGROUP"), false, "10101001111", 1},
	    {TEXT("STAT"), false, "10101001111", 1},
	    {TEXT("STAT FPSX"), false, "10101001111", 1},
	    {TEXT("STAT NONE"), true, "00000001001", 0},
	    {TEXT("STAT FPS"), true, "10000001001", 0},
	};
	for (const FStep& S : Steps)
	{
		EXPECT_EQ(Exec(S.Cmd) != 0, S.Handled) << Narrow(S.Cmd);
		EXPECT_EQ(Flags(), S.Flags) << Narrow(S.Cmd);
		EXPECT_EQ(GIsClocking, S.Clocking) << Narrow(S.Cmd);
	}
	// CLOCK flips the clock alone.
	EXPECT_TRUE(Exec(TEXT("CLOCK")));
	// The last step left the clock at 0, so the first flip gives 1 and the second gives 0 again.
	EXPECT_EQ(GIsClocking, 1u);
	EXPECT_TRUE(Exec(TEXT("clock")));
	EXPECT_EQ(GIsClocking, 0u);
	EXPECT_EQ(Flags(), "10000001001");
}

TEST_F(FEngineExecTest, OwnCommands)
{
	struct FCase
	{
		const TCHAR* Cmd;
		bool Handled;
		// The complete reply in order; an empty list requires the command to print nothing.
		FLines Output;
	};
	// The CRACKURL row expects the password value to be masked both in its option line and in the
	// rebuilt string, with its key in upper case, while the Name option passes through unchanged.
	// FLUSHX shows that a command must match as a whole word, not as a prefix.
	const FCase Cases[] = {
	    {TEXT("FLUSH"), true, {"Log: Flushed engine caches"}},
	    {TEXT("SHIP"), true, {}},
	    {TEXT("RENDEREMULATE gf2"), true, {}},
	    {TEXT("RENDEREMULATE"), true, {}},
	    {TEXT("CRACKURL"), true, {"Log: BAD URL"}},
	    {TEXT("CRACKURL korrin://example.net:7778/Map.krv?Name=Bob?Password=secret#Start"),
	     true,
	     {"Log:      Protocol: korrin", "Log:          Host: example.net", "Log:          Port: 7778",
	      "Log:           Map: Map.krv", "Log:    NumOptions: 2", "Log:      Option 0: Name=Bob",
	      "Log:      Option 1: PASSWORD=XXXXX", "Log:        Portal: Start",
	      "Log:        String: 'korrin://example.net:7778/Map.krv?Name=Bob?PASSWORD=XXXXX#Start'"}},
	    {TEXT("NOSUCHCOMMAND"), false, {}},
	    {TEXT(""), false, {}},
	    {TEXT("FLUSHX"), false, {}},
	};
	for (const FCase& C : Cases)
	{
		FLines Out;
		EXPECT_EQ(Exec(C.Cmd, &Out) != 0, C.Handled) << Narrow(C.Cmd);
		EXPECT_EQ(Out, C.Output) << Narrow(C.Cmd);
	}
	// The SHIP row above has already flipped the label once, so the check compares with the value
	// read here and not with the one from SetUp.
	const UBOOL Label = GShowBuildLabel;
	EXPECT_TRUE(Exec(TEXT("SHIP")));
	EXPECT_EQ(GShowBuildLabel, !Label);
}

TEST_F(FEngineExecTest, HandlersComeBeforeTheEnginesOwnCommands)
{
	UCommandClient* Client = ConstructObject<UCommandClient>(UCommandClient::StaticClass(), UObject::GetTransientPackage());
	// Lives on the stack while GExec points to it, so GExec has to be cleared before this test
	// returns.
	FOneCommand Core(TEXT("STAT FPS"));
	struct FCase
	{
		const char* Name;
		bool WithCore;
		bool WithClient;
		const TCHAR* Cmd;
		FLines Log;
		const char* Flags;
		UBOOL GraphHidden;
	};
	// The graph starts hidden; GRAPH SHOW shows it.
	const FCase Cases[] = {
	    {"the core handler takes its command first", true, true, TEXT("STAT FPS"), {"GExec STAT FPS"}, "00000000000",
	     1},
	    {"without it the engine's STAT runs", false, true, TEXT("STAT FPS"), {}, "10000000000", 1},
	    {"the client comes before the graph", true, true, TEXT("GRAPH SHOW"), {"Client GRAPH SHOW"}, "00000000000", 1},
	    {"the graph takes GRAPH", true, false, TEXT("GRAPH SHOW"), {}, "00000000000", 0},
	    {"a client command", false, true, TEXT("CLIENTCMD"), {"Client CLIENTCMD"}, "00000000000", 1},
	};
	for (const FCase& C : Cases)
	{
		// STAT FPS flips its flag and GRAPH SHOW changes the graph, so both are put back for each
		// case; otherwise the result would depend on the order of the rows. For example, GRAPH
		// SHOW with the client present must leave bHidden at 1, and without it must give 0 and an
		// empty log.
		Engine->StatFps = 0;
		GStatGraph->bHidden = 1;
		GExec = C.WithCore ? &Core : nullptr;
		Engine->Client = C.WithClient ? Client : nullptr;
		Log().clear();
		EXPECT_TRUE(Exec(C.Cmd)) << C.Name;
		EXPECT_EQ(Log(), C.Log) << C.Name;
		EXPECT_EQ(Flags(), C.Flags) << C.Name;
		EXPECT_EQ(GStatGraph->bHidden, C.GraphHidden) << C.Name;
	}
	// Without a graph GRAPH is nobody's command.
	GExec = nullptr;
	Engine->Client = nullptr;
	delete GStatGraph;
	// Cleared after the delete so that TearDown does not free the same graph twice.
	GStatGraph = nullptr;
	EXPECT_FALSE(Exec(TEXT("GRAPH SHOW")));
}

// Init makes the statistics graph (keeping one that exists) and loads the
// URL defaults; Destroy frees both. In a child: Init and Destroy change the
// process's globals.
TEST(EngineInit, MakesAndFreesTheGraphAndURLDefaults)
{
	for (int Existing = 0; Existing < 2; Existing++)
	{
		// The exit code tells which step failed: 10 the temporary folder, 11 the objects after
		// Init, 12 to 14 the three GRAPH commands, 15 something left after destruction. On the
		// second pass Init must keep the very graph it was given, and destroying the engine must
		// free that one too. ADDSTAT with an unknown name still has to count as handled.
		EXPECT_EXIT(
		    {
			    ZrEngineTest::EnsureObjects();
			    RegisterEngineClasses();
			    char Dir[] = "/tmp/zrinitXXXXXX";
			    if (!mkdtemp(Dir) || chdir(Dir) != 0)
				    exit(10);
			    FFileManagerLinux FM;
			    FM.Init(0);
			    GFileManager = &FM;
			    FStatGraph* Before = Existing ? new FStatGraph() : nullptr;
			    GStatGraph = Before;
			    UGameEngine* E =
			        ConstructObject<UGameEngine>(UGameEngine::StaticClass(), UObject::GetTransientPackage());
			    E->CacheSizeMegs = 1;
			    // The base engine's start (the game engine's also needs a
			    // package checksum database).
			    E->UEngine::Init();
			    if (!GStatGraph || (Before && GStatGraph != Before) || !GTempLineBatcher)
				    exit(11);
			    // The graph's commands reach it through the engine.
			    const UBOOL Hidden = GStatGraph->bHidden;
			    if (!E->Exec(TEXT("GRAPH SHOW"), *GLog) || GStatGraph->bHidden == Hidden)
				    exit(12);
			    if (!E->Exec(TEXT("GRAPH LOCKSCALE"), *GLog) || !GStatGraph->bScaleLocked)
				    exit(13);
			    if (!E->Exec(TEXT("GRAPH ADDSTAT=NoSuchStat"), *GLog))
				    exit(14);
			    E->ConditionalDestroy();
			    if (GStatGraph || GTempLineBatcher || FURL::DefaultMap.Len() || FURL::DefaultMapExt.Len())
				    exit(15);
			    rmdir(Dir);
			    exit(0);
		    },
		    ::testing::ExitedWithCode(0), "")
		    << (Existing ? "with a graph made before" : "without one");
	}
}

// RANDSEED=n on the command line seeds the random stream with n at the
// engine's start, so that a run's draws (simulated packet loss) repeat.
TEST(EngineInit, RandSeedFixesTheRandomStream)
{
	// Draws eight numbers after Init, then seeds with 4242 directly and expects the same eight in
	// the same order; this also requires that Init draws nothing after seeding. Code 11 means they
	// differ. The second seed, 4243, is the control: if all eight matched again, the generator
	// would be ignoring its seed, and the child ends with 12. The command line must be set before
	// Init for the option to count.
	EXPECT_EXIT(
	    {
		    ZrEngineTest::EnsureObjects();
		    RegisterEngineClasses();
		    char Dir[] = "/tmp/zrseedXXXXXX";
		    if (!mkdtemp(Dir) || chdir(Dir) != 0)
			    exit(10);
		    FFileManagerLinux FM;
		    FM.Init(0);
		    GFileManager = &FM;
		    appStrncpy(GCmdLine, TEXT("-log RANDSEED=4242"), CMDLINE_CHARS);
		    UGameEngine* E = ConstructObject<UGameEngine>(UGameEngine::StaticClass(), UObject::GetTransientPackage());
		    E->CacheSizeMegs = 1;
		    E->UEngine::Init();
		    INT Drawn[8];
		    for (INT& D : Drawn)
			    D = appRand();
		    appRandInit(4242);
		    for (INT D : Drawn)
			    if (appRand() != D)
				    exit(11);
		    appRandInit(4243);
		    INT Same = 0;
		    for (INT D : Drawn)
			    Same += appRand() == D;
		    if (Same == 8)
			    exit(12);
		    E->ConditionalDestroy();
		    rmdir(Dir);
		    exit(0);
	    },
	    ::testing::ExitedWithCode(0), "");
}

// texstats: the bitmaps whose textures the render device holds, smallest
// first, sized over their mips by format, then the total.
TEST_F(FEngineExecTest, TexstatsListsCachedTexturesBySize)
{
	// No render device has been set yet, so the command is still handled but prints only a total
	// of zero.
	FLines Out;
	EXPECT_TRUE(Exec(TEXT("texstats"), &Out));
	EXPECT_EQ(Out, FLines({"Log: Total texture size: 0 bytes"}));

	UTexStatsDevice* Device =
	    ConstructObject<UTexStatsDevice>(UTexStatsDevice::StaticClass(), UObject::GetTransientPackage());
	struct FCase
	{
		const TCHAR* Name;
		INT Width, Height, FirstMip, NumMips, Format;
		bool Cached;
	};
	// 64x64 RGBA8 with mips 1..2: (32*32 + 16*16) * 4 = 5120 bytes. 16x8 DXT1,
	// one mip: 16*8 / 2 = 64. 32x32 P8, three mips: 1024 + 256 + 64 = 1344.
	// 8x8 RAW24: 192. A format without a size counts 0. One not cached.
	const FCase Cases[] = {
	    {TEXT("TexBig"), 64, 64, 1, 3, TEXF_RGBA8, true},   {TEXT("TexDxt"), 16, 8, 0, 1, TEXF_DXT1, true},
	    {TEXT("TexPal"), 32, 32, 0, 3, TEXF_P8, true},      {TEXT("TexRaw"), 8, 8, 0, 1, TEXF_RAW24, true},
	    {TEXT("TexNone"), 8, 8, 0, 1, TEXF_NODATA, true},   {TEXT("TexAway"), 128, 128, 0, 1, TEXF_RGBA8, false},
	};
	// The bitmaps receive raw pointers, so each texture is allocated on its own; held by value,
	// they would move when the vector grows.
	std::vector<std::unique_ptr<FSizedTexture>> Textures;
	std::vector<UProxyBitmapMaterial*> Bitmaps;
	UPackage* Pkg = UObject::CreatePackage(nullptr, TEXT("TexStatsTest"));
	for (const FCase& C : Cases)
	{
		Textures.push_back(std::make_unique<FSizedTexture>(C.Width, C.Height, C.FirstMip, C.NumMips, C.Format));
		UProxyBitmapMaterial* B = ConstructObject<UProxyBitmapMaterial>(UProxyBitmapMaterial::StaticClass(), Pkg,
		                                                                FName(C.Name));
		B->SetTextureInterface(Textures.back().get());
		Bitmaps.push_back(B);
		// TexAway stays out of the device's list. Its 128*128*4 = 65536 bytes would show up in
		// both the listing and the total if the cache check were skipped.
		if (C.Cached)
			Device->Cached.push_back(Textures.back()->CacheId);
	}
	Engine->RenderDevice = Device;
	EXPECT_TRUE(Exec(TEXT("TEXSTATS"), &Out));
	Engine->RenderDevice = nullptr;
	// The order is by size, not by creation. The dimensions are those of the first mip held and
	// the count is what remains from there: TexBig, 64x64 with first mip 1 of 3, prints as 32x32
	// with 2 mips. The total is 0 + 64 + 192 + 1344 + 5120 = 6720, and the texture of 0 bytes
	// still gets a line.
	EXPECT_EQ(Out, FLines({"Log: 0 bytes\t8x8\t1 mips\t0 BPP: ProxyBitmapMaterial TexStatsTest.TexNone",
	                       "Log: 64 bytes\t16x8\t1 mips\t4 BPP: ProxyBitmapMaterial TexStatsTest.TexDxt",
	                       "Log: 192 bytes\t8x8\t1 mips\t24 BPP: ProxyBitmapMaterial TexStatsTest.TexRaw",
	                       "Log: 1344 bytes\t32x32\t3 mips\t8 BPP: ProxyBitmapMaterial TexStatsTest.TexPal",
	                       "Log: 5120 bytes\t32x32\t2 mips\t32 BPP: ProxyBitmapMaterial TexStatsTest.TexBig",
	                       "Log: Total texture size: 6720 bytes"}));
	// The textures are freed when this test returns, but the bitmap objects can live on until they
	// are collected, so their pointers are cleared first.
	for (UProxyBitmapMaterial* B : Bitmaps)
		B->SetTextureInterface(nullptr);
}
