// Saved games: SaveGame writes the level into its slot with the hub stack's
// copies, deletes deeper copies of that slot only, keeps the slot's files
// whole when a write fails, resets movers and the level action whatever
// came of it, and writes no password of the level's URL.
#include "Level/LevelTestSupport.h"
#include "PackageTestSupport.h"
#include "TempHome.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <sys/stat.h>

using namespace ZrLevelTest;

namespace
{
std::string ReadAll(const std::string& Path)
{
	std::ifstream In(Path, std::ios::binary);
	std::stringstream S;
	S << In.rdbuf();
	return S.str();
}

void WriteAll(const std::string& Path, const std::string& Bytes)
{
	(void)system(("mkdir -p '" + Path.substr(0, Path.rfind('/')) + "'").c_str());
	std::ofstream Out(Path, std::ios::binary);
	Out << Bytes;
}

// A writer that gives up after Budget bytes, as a full disk would.
class FFailingWriter : public FArchive
{
public:
	FFailingWriter(FArchive* InInner, INT InBudget) : Inner(InInner), Budget(InBudget)
	{
		Saving = Inner->IsSaving();
		Persistent = Inner->IsPersistent();
	}
	// Closing (or dropping) a failed writer must not commit the file.
	~FFailingWriter() override
	{
		if (Error)
			Inner->SetError();
		delete Inner;
	}
	void Serialize(void* V, INT Length) override
	{
		if (Error || Length > Budget)
		{
			Error = 1;
			return;
		}
		Budget -= Length;
		Inner->Serialize(V, Length);
	}
	INT Tell() override { return Inner->Tell(); }
	INT TotalSize() override { return Inner->TotalSize(); }
	void Seek(INT Pos) override { Inner->Seek(Pos); }
	void Flush() override { Inner->Flush(); }
	UBOOL Close() override
	{
		if (Error)
			Inner->SetError();
		return Inner->Close() && !Error;
	}

private:
	FArchive* Inner;
	INT Budget;
};

// A file manager whose writers fail part-way while bFail is set.
class FFailingFileManager : public FFileManagerLinux
{
public:
	UBOOL bFail = 0;
	FArchive* CreateFileWriter(const TCHAR* Filename, DWORD WriteFlags, FOutputDevice* Error) override
	{
		FArchive* Writer = FFileManagerLinux::CreateFileWriter(Filename, WriteFlags, Error);
		return bFail && Writer ? new FFailingWriter(Writer, 200) : Writer;
	}
};

class FSaveGameTest : public FTempHomeTest
{
protected:
	UPackage* Pkg = nullptr;
	ULevel* Level = nullptr;
	UGameEngine* Engine = nullptr;
	USystem* SavedSys = nullptr;
	USystem* Sys = nullptr;
	FCriticalSection HostLock;
	FCriticalSection* SavedHostLock = nullptr;
	static INT Counter;

	void SetUp() override
	{
		FTempHomeTest::SetUp();
		ZrActorTest::StartObjects();
		// Package GUIDs take the host's address.
		SavedHostLock = gethostbyname_mutex;
		gethostbyname_mutex = &HostLock;
		appInitEngineNames();
		Pkg = UObject::CreatePackage(nullptr, *FString::Printf(TEXT("SaveGameMap%i"), Counter++));
		Level = ULevel::CreateLevel(Pkg, FName(TEXT("MyLevel")), nullptr, 1);
		Level->AddToRoot();
		Level->URL = FURL(nullptr, TEXT("SaveGameMap?Name=Ann?Password=secret?AdminPassword=hidden"), TRAVEL_Absolute);
		Engine = ConstructObject<UGameEngine>(UGameEngine::StaticClass(), UObject::GetTransientPackage());
		Engine->AddToRoot();
		Engine->GLevel = Level;
		SavedSys = GSys;
		Sys = ConstructObject<USystem>(USystem::StaticClass(), UObject::GetTransientPackage());
		Sys->SavePath = TEXT("../Save");
		GSys = Sys;
	}
	void TearDown() override
	{
		GSys = SavedSys;
		gethostbyname_mutex = SavedHostLock;
		Engine->GLevel = nullptr;
		Engine->RemoveFromRoot();
		Level->RemoveFromRoot();
		FTempHomeTest::TearDown();
	}
	// A file of the per-user save folder.
	std::string File(const std::string& Name) const { return User + "../Save/" + Name; }
};
INT FSaveGameTest::Counter = 0;
} // namespace

TEST_F(FSaveGameTest, TheSlotTakesTheHubStackAndDropsDeeperCopies)
{
	Level->GetLevelInfo()->HubStackLevel = 2;
	WriteAll(File("Game0.qsa"), "hub zero");
	WriteAll(File("Game1.qsa"), "hub one");
	WriteAll(File("Save3-1.qsa"), "old one");
	WriteAll(File("Save3-2.qsa"), "old two");
	WriteAll(File("Save3-3.qsa"), "old three");
	WriteAll(File("Save3-5.qsa"), "after a gap");
	// Slot 1's files, and slot 10's, whose names the old scheme mixed up.
	WriteAll(File("Save10.qsa"), "slot ten");
	WriteAll(File("Save10-0.qsa"), "slot ten hub");
	FLevelLog Log;
	Engine->SaveGame(3);
	EXPECT_TRUE(Exists(File("Save3.qsa")));
	EXPECT_EQ(ReadAll(File("Save3-0.qsa")), "hub zero");
	EXPECT_EQ(ReadAll(File("Save3-1.qsa")), "hub one");
	EXPECT_FALSE(Exists(File("Save3-2.qsa")));
	EXPECT_FALSE(Exists(File("Save3-3.qsa")));
	EXPECT_EQ(ReadAll(File("Save3-5.qsa")), "after a gap");
	Level->GetLevelInfo()->HubStackLevel = 1;
	Engine->SaveGame(1);
	EXPECT_TRUE(Exists(File("Save1.qsa")));
	EXPECT_EQ(ReadAll(File("Save1-0.qsa")), "hub zero");
	EXPECT_EQ(ReadAll(File("Save10.qsa")), "slot ten");
	EXPECT_EQ(ReadAll(File("Save10-0.qsa")), "slot ten hub");
	EXPECT_EQ(Level->GetLevelInfo()->LevelAction, 0);
	for (const std::string& L : Log.Lines)
		EXPECT_EQ(L.find("failed"), std::string::npos) << L;
}

TEST_F(FSaveGameTest, NoPasswordIsSaved)
{
	Engine->SaveGame(4);
	const std::string Bytes = ReadAll(File("Save4.qsa"));
	ASSERT_FALSE(Bytes.empty());
	for (const char* Secret : {"secret", "hidden"})
	{
		std::string Wide;
		for (const char* P = Secret; *P; P++)
			Wide += std::string(1, *P) + std::string(1, '\0');
		EXPECT_EQ(Bytes.find(Secret), std::string::npos) << Secret;
		EXPECT_EQ(Bytes.find(Wide), std::string::npos) << Secret;
	}
	EXPECT_NE(Bytes.find("Name=Ann"), std::string::npos);
	// The running level keeps its URL.
	EXPECT_EQ(Narrow(*Level->URL.GetOption(TEXT("Password="), TEXT(""))), "secret");
	// A hub-stack save ("push") writes no password either.
	ASSERT_TRUE(appSaveLevelWithoutPasswords(Level, TEXT("../Save/Pushed.qsa")));
	EXPECT_EQ(ReadAll(File("Pushed.qsa")).find("secret"), std::string::npos);
}

TEST_F(FSaveGameTest, AFailedWriteLeavesTheSlotWhole)
{
	AActor* Mover = Level->SpawnActor(AMover::StaticClass(), NAME_None, FVector(0, 0, 0), FRotator(0, 0, 0), nullptr, 1);
	ASSERT_NE(Mover, nullptr);
	Level->GetLevelInfo()->HubStackLevel = 1;
	WriteAll(File("Game0.qsa"), "hub zero");
	WriteAll(File("Save5.qsa"), "the old game");
	WriteAll(File("Save5-0.qsa"), "the old hub");
	WriteAll(File("Save5-1.qsa"), "the old deeper hub");
	FFailingFileManager Failing;
	Failing.Init(0);
	Failing.bFail = 1;
	FFileManager* Saved = GFileManager;
	GFileManager = &Failing;
	FLevelLog Log;
	Engine->SaveGame(5);
	GFileManager = Saved;
	std::string All;
	for (const std::string& L : Log.Lines)
		All += L + "\n";
	EXPECT_EQ(ReadAll(File("Save5.qsa")), "the old game") << All;
	EXPECT_EQ(ReadAll(File("Save5-0.qsa")), "the old hub");
	EXPECT_EQ(ReadAll(File("Save5-1.qsa")), "the old deeper hub");
	EXPECT_TRUE(Log.Has("Warning: SaveGame 5 failed"));
	EXPECT_EQ(static_cast<AMover*>(Mover)->SavedPosition, FVector(-1.f, -1.f, -1.f));
	EXPECT_EQ(Level->GetLevelInfo()->LevelAction, 0);
	// Only whole files are left in the folder: no temporary one remains.
	for (const std::string& N : ZrPkgTest::ListDir(User + "../Save"))
		EXPECT_EQ(N.find(".tmp"), std::string::npos) << N;
}
