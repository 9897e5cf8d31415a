// Hostile cache files and settings, each in a fresh process so that a crash
// or a sanitizer report fails the test: a file above the size limit, lines
// of random bytes through every reader, settings that point outside the
// install and per-user trees, and references that name other files.
#include "CacheTestSupport.h"
#include "ChildTests.h"

using namespace ZrCacheTest;

namespace
{
// Every line of every kind through the reader of its kind.
void ReadEverything(FCacheFileManager& Files, UCacheManager* Manager)
{
	// Pairs each kind with its reader as a member pointer, so the loop below can call them all on
	// one manager.
	const struct
	{
		const TCHAR* Kind;
		UBOOL (UCacheManager::*Reader)(const TCHAR*);
	} Kinds[] = {{TEXT("Map"), &UCacheManager::ParseMap},
	             {TEXT("Game"), &UCacheManager::ParseGame},
	             {TEXT("Weapon"), &UCacheManager::ParseWeapon},
	             {TEXT("Mutator"), &UCacheManager::ParseMutator},
	             {TEXT("Crosshair"), &UCacheManager::ParseCrosshair},
	             {TEXT("Vehicle"), &UCacheManager::ParseVehicle},
	             {TEXT("Announcer"), &UCacheManager::ParseAnnouncer}};
	TArray<FString> Lines;
	// This call runs the search for duplicate keys over all lines. The next one starts the list
	// afresh, so the readers get every line, duplicates included.
	Files.GetCacheLines(Lines, nullptr, 0);
	Files.GetCacheLines(Lines, nullptr, 1);
	// Each line goes through all the readers in the table with its kind and braces still on, so a
	// Weapon line also reaches ParseMap and has to be turned down there.
	for (INT i = 0; i < Lines.Num(); i++)
		for (const auto& K : Kinds)
			(Manager->*K.Reader)(*Lines(i));
}

// Fixture for tests that run only in a child process; without the variable they are skipped. Each
// test ends with Finish.
class CacheHostileChild : public FCacheFilesTest
{
protected:
	void SetUp() override
	{
		if (!getenv("ZR_CACHE_HOSTILE"))
			GTEST_SKIP() << "started by CacheHostileTest";
		FCacheFilesTest::SetUp();
		Manager = ConstructObject<UCacheManager>(UCacheManager::StaticClass());
		// Gives the manager three empty editions, the same number as the packaged class has.
		Manager->DefaultContent.AddZeroed(3);
	}
	// Has to be the last call of a test: the manager is destroyed while the fixture is still set
	// up, then the fixture is torn down by hand, and the child ends.
	void Finish()
	{
		Manager->ConditionalDestroy();
		TearDown();
		ZrEndChild();
	}
	UCacheManager* Manager = nullptr;
};
} // namespace

TEST(CacheHostileTest, NothingCrashesOrLeavesTheRoots)
{
	// Each name is a fixture and test of this file and gets a process of its own, so a crash in
	// one does not keep the others from running.
	for (const char* Name : {"CacheHostileChild.OversizedFile", "CacheHostileChild.RandomLines",
	                         "CacheHostileChild.SettingsOutsideTheRoots", "CacheHostileChild.ReferencesToOtherFiles"})
		EXPECT_EQ(ZrRunChildTest(Name, {{"ZR_CACHE_HOSTILE", "1"}}), ZrChildPassed) << Name;
}

TEST_F(CacheHostileChild, OversizedFile)
{
	WriteBytes("Big.qcl", std::string(17 * 1024 * 1024, 'M'));
	WriteBytes("Small.qcl", "Map=(MapName=DM-A,Acronym=DM)");
	FCacheFileManager Files(CFF_Append);
	Files.Init();
	TArray<FString> Lines;
	// The count of one is the line of Small.qcl; the big file adds nothing, not even an empty
	// line.
	EXPECT_EQ(Files.GetCacheLines(Lines, nullptr, 1), 1);
	ReadEverything(Files, Manager);
	EXPECT_EQ(Manager->MapRecords.Num(), 1);
	Finish();
}

TEST_F(CacheHostileChild, RandomLines)
{
	std::string Bytes;
	// A fixed seed gives the same bytes on every run, so a failure can be repeated.
	DWORD Seed = 12345;
	for (INT Line = 0; Line < 100000; Line++)
	{
		// The top eight bits, 0 to 255, are reduced to a length of 0 to 79: 200 gives 40. The
		// multiplication wraps around as unsigned arithmetic.
		const INT Length = INT((Seed = Seed * 1664525u + 1013904223u) >> 24) % 80;
		static const char* const Starts[] = {"Map=(", "Game=(", "Weapon=(", "Crosshair=(", "Announcer=(", ""};
		// The start is picked from other bits of the same number. The last choice is empty, which
		// gives lines without a kind.
		Bytes += Starts[(Seed >> 8) % 6];
		for (INT i = 0; i < Length; i++)
			Bytes += char((Seed = Seed * 1664525u + 1013904223u) >> 24);
		Bytes += (Line % 3) ? "\n" : "\r\n";
	}
	WriteBytes("Random.qcl", Bytes);
	FCacheFileManager Files(CFF_Append);
	Files.Init();
	ASSERT_EQ(Files.Initialized(), 1);
	// The loop writes 100000 line ends, and the text after the last one counts as a line too;
	// random bytes that happen to be line ends add more.
	EXPECT_GT(Files.CacheFiles(0).Num(), 100000);
	ReadEverything(Files, Manager);
	// Nothing changed: nothing is written back.
	const std::string Before = ReadBytes("Random.qcl");
	Files.Close();
	// Compared as a truth value, so a failure does not print megabytes of random bytes.
	EXPECT_EQ(ReadBytes("Random.qcl") == Before, true);
	Finish();
}

TEST_F(CacheHostileChild, SettingsOutsideTheRoots)
{
	Put(Root + "/outside.qcl", "Map=(MapName=DM-Out,Acronym=DM)");
	for (const char* Setting : {"/etc/*.qcl", "../../../*.qcl", "../../*.qcl", "/*.qcl", "../System/*.q/../../x"})
	{
		SetCacheRecordPath(Setting);
		FCacheFileManager Files(CFF_Append);
		EXPECT_EQ(Files.LoadCacheFiles(), 0) << Setting;
		// With no directory to load from, this entry exists only in memory and is what the readers
		// get.
		Files.AddCacheEntry(TEXT("CacheRecords.qcl"), TEXT("Map"), TEXT("MapName=DM-In,Acronym=DM"));
		FString Name;
		// A path given as a map name must not become a file entry, because AddCacheEntry accepts
		// bare file names only.
		CreateCacheFileName(TEXT("/etc/passwd"), Name);
		EXPECT_FALSE(Files.AddCacheEntry(*Name, TEXT("Map"), TEXT("MapName=X,Acronym=DM"))) << Setting;
		ReadEverything(Files, Manager);
		Files.Close();
	}
	// Only the lines added in memory were read, never the file outside.
	for (INT i = 0; i < Manager->MapRecords.Num(); i++)
		EXPECT_EQ(S(Manager->MapRecords(i).MapName), "DM-In");
	EXPECT_EQ(Get(Root + "/outside.qcl"), "Map=(MapName=DM-Out,Acronym=DM)");
	// This is where "../../" seen from the System folder would have put the file.
	EXPECT_FALSE(Exists(Root + "/CacheRecords.qcl"));
	EXPECT_FALSE(Exists("/etc/CacheRecords.qcl"));
	Finish();
}

TEST_F(CacheHostileChild, ReferencesToOtherFiles)
{
	WriteBytes("Refs.qcl", "Map=(MapName=DM-R,Acronym=DM,FriendlyName=/etc/passwd.x.y,FallbackName=\"Safe\","
	                       "Description=../../etc/passwd.a.b)\n"
	                       "Crosshair=(FriendlyName=\"X\",CrosshairTexture=/etc/passwd.x)\n"
	                       "Crosshair=(FriendlyName=\"Y\",CrosshairTexture=../Maps/Evil.Tex)");
	FCacheFileManager Files(CFF_Append);
	Files.Init();
	TArray<FString> Lines;
	Files.GetCacheLines(Lines, TEXT("Map"), 0);
	ASSERT_EQ(Lines.Num(), 1);
	// Mid(5) cuts off "Map=(" and leaves the closing brace on.
	EXPECT_TRUE(Manager->ParseMap(*Lines(0).Mid(5)));
	ASSERT_EQ(Manager->MapRecords.Num(), 1);
	// The unquoted FriendlyName is a reference that does not resolve, so FallbackName takes its
	// place. Description has no such fallback and stays empty.
	EXPECT_EQ(S(Manager->MapRecords(0).FriendlyName), "Safe");
	EXPECT_EQ(S(Manager->MapRecords(0).Description), "");
	ReadEverything(Files, Manager);
	// A crosshair whose texture cannot be found gives no record at all.
	EXPECT_EQ(Manager->CrosshairRecords.Num(), 0);
	Finish();
}
