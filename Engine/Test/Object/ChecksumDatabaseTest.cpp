// The package checksum database's file ("Packages.md5"): records saved and
// loaded again in a fresh process, a file from before version 121, and the
// database of the build's install tree.
#include "BasePackagesSupport.h"
#include "IniTestSupport.h"
#include "PackageTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace ZrBaseTest;

namespace
{
struct FRecordCase
{
	const TCHAR* ID;
	const TCHAR* Digests[3]; // ended by null
	INT Native;
	INT Revision;
};
const FRecordCase GRecords[] = {
    {TEXT("0000000A0000000B0000000C0000000D"),
     {TEXT("00112233445566778899aabbccddeeff"), TEXT("ffeeddccbbaa99887766554433221100"), nullptr},
     1,
     4},
    {TEXT("00000001000000020000000300000004"), {TEXT("0123456789abcdef0123456789abcdef"), nullptr}, 0, 0},
    {TEXT("DEADBEEF000000000000000012345678"), {TEXT("aa"), TEXT("bb"), TEXT("cc")}, 1, 2147483647},
};

UGameEngine* NewEngine()
{
	return ConstructObject<UGameEngine>(UGameEngine::StaticClass(), UObject::GetTransientPackage());
}

void ExpectRecord(UPackageCheckInfo* Info, const TCHAR* ID, const TArray<FString>& Digests, INT Native,
                  INT Revision)
{
	ASSERT_NE(Info, nullptr);
	EXPECT_EQ(Narrow(*Info->PackageID), Narrow(ID));
	ASSERT_EQ(Info->AllowedIDs.Num(), Digests.Num()) << Narrow(ID);
	for (INT i = 0; i < Digests.Num(); i++)
		EXPECT_EQ(Narrow(*Info->AllowedIDs(i)), Narrow(*Digests(i))) << Narrow(ID);
	EXPECT_EQ(Info->Native, Native) << Narrow(ID);
	EXPECT_EQ(Info->RevisionLevel, Revision) << Narrow(ID);
}

TArray<FString> DigestsOf(const FRecordCase& C)
{
	TArray<FString> Out;
	for (const TCHAR* D : C.Digests)
		if (D)
			Out.AddItem(FString(D));
	return Out;
}
} // namespace

TEST(ChecksumDatabaseChild, SaveRecords)
{
	FBaseLoad Load;
	ASSERT_TRUE(Load.Start());
	UGameEngine* E = NewEngine();
	E->MD5Package = UObject::CreatePackage(nullptr, TEXT("Packages"));
	for (const FRecordCase& C : GRecords)
	{
		for (const TCHAR* D : C.Digests)
			if (D)
				E->AddMD5(C.ID, D, C.Revision);
		ASSERT_NE(E->FindPackageCheck(C.ID), nullptr);
		E->FindPackageCheck(C.ID)->Native = C.Native;
	}
	const FString Path = FString(appFromAnsi(ChildEnv("ZR_BASE_DIR"))) + TEXT("/Packages.md5");
	EXPECT_TRUE(E->SaveMD5Database(*Path));
	EndChild();
}

TEST(ChecksumDatabaseChild, LoadRecords)
{
	FBaseLoad Load;
	ASSERT_TRUE(Load.Start());
	UGameEngine* E = NewEngine();
	FString Error;
	ASSERT_TRUE(E->LoadMD5Database(Error)) << Narrow(*Error);
	ASSERT_EQ(E->PackageChecks.Num(), INT(ARRAY_COUNT(GRecords)));
	for (INT i = 0; i < INT(ARRAY_COUNT(GRecords)); i++)
		ExpectRecord(E->PackageChecks(i), GRecords[i].ID, DigestsOf(GRecords[i]), GRecords[i].Native,
		             GRecords[i].Revision);
	EXPECT_EQ(E->MD5RevisionLevel(), 2147483647);
	EndChild();
}

TEST(ChecksumDatabaseChild, MissingDatabase)
{
	FBaseLoad Load;
	ASSERT_TRUE(Load.Start());
	UGameEngine* E = NewEngine();
	FString Error;
	EXPECT_FALSE(E->LoadMD5Database(Error));
	EXPECT_NE(Narrow(*Error).find("Packages.md5"), std::string::npos) << Narrow(*Error);
	EndChild();
}

// Saved in one process, loaded in another: every record, digest, flag and
// revision comes back in order; without a file the load fails with the
// localised error naming it.
TEST(ChecksumDatabase, SavedAndReloadedInAFreshProcess)
{
	FTempSystem Temp;
	ASSERT_TRUE(Temp.Make());
	EXPECT_EQ(RunChild("ChecksumDatabaseChild.MissingDatabase", {{"ZR_BASE_DIR", Temp.Dir}}), ChildPassed);
	ASSERT_EQ(RunChild("ChecksumDatabaseChild.SaveRecords", {{"ZR_BASE_DIR", Temp.Dir}}), ChildPassed);
	EXPECT_FALSE(ReadBytes(Temp.Dir + "/Packages.md5").empty());
	EXPECT_EQ(RunChild("ChecksumDatabaseChild.LoadRecords", {{"ZR_BASE_DIR", Temp.Dir}}), ChildPassed);
}

class ChecksumDatabaseFile : public ZrPkgTest::FPackageFixture
{
protected:
	void SetUp() override
	{
		FPackageFixture::SetUp();
		RegisterEngineClasses();
	}
};

// A database written before version 121 holds no Native and no revision:
// both load as 0, and the reading stops after AllowedIDs.
TEST_F(ChecksumDatabaseFile, Version120LoadsWithNativeZero)
{
	ZrPkgTest::FTestPackage P;
	P.Version = 120;
	const INT EnginePkg = P.Import(TEXT("Core"), TEXT("Package"), 0, TEXT("Engine"));
	const INT Class = P.Import(TEXT("Core"), TEXT("Class"), EnginePkg, TEXT("PackageCheckInfo"));
	TArray<BYTE> Data = P.PlainData();
	{
		FBufferWriter W(Data);
		W.Seek(Data.Num());
		FString ID(TEXT("0000000A0000000B0000000C0000000D"));
		FString D1(TEXT("00112233445566778899aabbccddeeff")), D2(TEXT("AABB"));
		INT Count = 2;
		W << ID << AR_INDEX(Count) << D1 << D2;
	}
	P.Export(Class, 0, 0, TEXT("PackageCheckInfo0"), Data);
	const FString Path = Dir.Save("Old120.md5", P.Write());
	UObject* Pkg = UObject::LoadPackage(nullptr, *Path, LF_NoWarning);
	ASSERT_NE(Pkg, nullptr);
	UPackageCheckInfo* Info = FindObject<UPackageCheckInfo>(Pkg, TEXT("PackageCheckInfo0"));
	TArray<FString> Digests;
	Digests.AddItem(FString(TEXT("00112233445566778899aabbccddeeff")));
	Digests.AddItem(FString(TEXT("AABB")));
	ExpectRecord(Info, TEXT("0000000A0000000B0000000C0000000D"), Digests, 0, 0);
	ASSERT_NE(Info, nullptr);
	EXPECT_TRUE(Info->VerifyID(TEXT("aabb")));
}

namespace
{
// Keeps what the digest operation reports.
class FWarnLines : public FFeedbackContext
{
public:
	std::vector<std::string> Lines;
	void Serialize(const TCHAR* V, EName) override { Lines.push_back(Narrow(V)); }
	UBOOL YesNo(const TCHAR*) override { return 1; }
	void BeginSlowTask(const TCHAR*, UBOOL) override {}
	void EndSlowTask() override {}
	UBOOL StatusUpdate(INT, INT, const TCHAR*) override { return 1; }
	void SetContext(FContextSupplier*) override {}
	INT Errors() const
	{
		INT Count = 0;
		for (const std::string& L : Lines)
			Count += L.find("ERROR: Could not") != std::string::npos;
		return Count;
	}
};

// The global digest over the packages of [Editor.EditorEngine] EditPackages,
// made from an ini and package files in a temporary install tree.
class EditPackagesDigest : public FIniTempHomeTest
{
protected:
	void SetUp() override
	{
		FIniTempHomeTest::SetUp();
		ZrEngineTest::EnsureObjects();
		RegisterEngineClasses();
		SavedConfig = GConfig;
		appStrcpy(SavedIni, GIni);
		appStrcpy(SavedUserIni, GUserIni);
		memcpy(SavedMD5, GMD5, sizeof(GMD5));
		SavedWarn = GWarn;
		GWarn = &Warn;
		appStrcpy(GIni, TEXT("Korrin.ini"));
		appStrcpy(GUserIni, TEXT("User.ini"));
		CoreBytes = ZrBaseTest::ReadBytes(SystemDir() + "/Core.q");
		EngineBytes = ZrBaseTest::ReadBytes(SystemDir() + "/Engine.q");
		ASSERT_FALSE(CoreBytes.empty());
		ASSERT_FALSE(EngineBytes.empty());
	}
	void TearDown() override
	{
		GConfig = SavedConfig;
		appStrcpy(GIni, SavedIni);
		appStrcpy(GUserIni, SavedUserIni);
		memcpy(GMD5, SavedMD5, sizeof(GMD5));
		GWarn = SavedWarn;
		delete Cache;
		FIniTempHomeTest::TearDown();
	}

	// Runs DefaultMD5 with one EditPackages entry per letter of Kinds: 'C'
	// a copy of Core.q, 'E' of Engine.q, 'M' a missing file, 'D' a file cut
	// short. Fills the digest text expected from the entries below position
	// 30 and answers the engine.
	UGameEngine* Run(const std::string& Kinds, std::string& Expected)
	{
		std::string Ini = "[Engine.Engine]\nCacheSizeMegs=32\n";
		if (!Kinds.empty())
			Ini += "[Editor.EditorEngine]\n";
		std::string Running;
		for (size_t i = 0; i < Kinds.size(); i++)
		{
			char Name[16];
			snprintf(Name, sizeof(Name), "Pkg%02d", int(i));
			Ini += std::string("EditPackages=") + Name + "\n";
			const std::vector<BYTE>* Bytes = Kinds[i] == 'E' ? &EngineBytes : &CoreBytes;
			if (Kinds[i] == 'M')
			{
				unlink((Install + "/" + Name + ".q").c_str());
				continue;
			}
			std::string Data(Bytes->begin(), Bytes->end());
			if (Kinds[i] == 'D')
				Data.resize(20);
			WriteInstalled(std::string(Name) + ".q", Data);
			if (Kinds[i] != 'D' && i < 30)
				Running += QuickDigestOf(*Bytes);
		}
		WriteInstalled("Korrin.ini", Ini);
		delete Cache;
		Cache = new FConfigCacheIni();
		Cache->Init(TEXT("Korrin.ini"), TEXT("User.ini"), 0);
		GConfig = Cache;

		FMD5Context Ctx;
		appMD5Init(&Ctx);
		for (char C : Running)
		{
			const BYTE Pair[2] = {0, BYTE(C)};
			appMD5Update(&Ctx, Pair, 2);
		}
		BYTE Digest[16];
		appMD5Final(Digest, &Ctx);
		Expected = Narrow(*DigestText(Digest));

		Warn.Lines.clear();
		UGameEngine* E = NewEngine();
		E->MD5Package = UObject::CreatePackage(nullptr, TEXT("EditPackagesDigestTest"));
		E->DefaultMD5();
		return E;
	}

	FConfigCacheIni* Cache = nullptr;
	FConfigCache* SavedConfig = nullptr;
	TCHAR SavedIni[INI_NAME_CHARS];
	TCHAR SavedUserIni[INI_NAME_CHARS];
	BYTE SavedMD5[16];
	FFeedbackContext* SavedWarn = nullptr;
	FWarnLines Warn;
	std::vector<BYTE> CoreBytes, EngineBytes;
};
} // namespace

TEST_F(EditPackagesDigest, OnlyReadableEntriesBelowPosition30Count)
{
	const std::string Thirty = "CECECECECECECECECECECECECECECE";
	struct FCase
	{
		const char* Name;
		std::string Kinds;
		INT Records; // records afterwards
	};
	const FCase Cases[] = {
	    {"no list: the digest of no bytes", "", 0},
	    {"one package", "C", 1},
	    {"exactly thirty", Thirty, 2},
	    // Engine only from position 30 on: it gets its record but leaves the
	    // digest alone.
	    {"past thirty", std::string(30, 'C') + "EEEE", 2},
	    // A missing and a damaged file add nothing but take their positions,
	    // so Engine at position 30 still does not count.
	    {"unreadable entries keep their places", "CMD" + std::string(27, 'C') + "E", 2},
	};
	for (const FCase& C : Cases)
	{
		SCOPED_TRACE(C.Name);
		std::string Expected;
		UGameEngine* E = Run(C.Kinds, Expected);
		EXPECT_EQ(Narrow(*DigestText(GMD5)), Expected);
		EXPECT_EQ(E->PackageChecks.Num(), C.Records);
		// Each unreadable entry is reported once.
		EXPECT_EQ(Warn.Errors(), INT(std::count(C.Kinds.begin(), C.Kinds.end(), 'M') +
		                             std::count(C.Kinds.begin(), C.Kinds.end(), 'D')));
		for (UPackageCheckInfo* Info : E->PackageChecks)
			EXPECT_EQ(Info->RevisionLevel, 0);
	}
	std::string Empty;
	Run("", Empty);
	EXPECT_EQ(Narrow(*DigestText(GMD5)), "d41d8cd98f00b204e9800998ecf8427e");
}
