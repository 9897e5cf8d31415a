// The package-digest check of connections: the client's scrambled report,
// the server's decoding and lookup, the revision level and the whole-file
// digest.
#include "EngineTestSupport.h"
#include "TempHome.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

using namespace ZrEngineTest;

namespace
{
UGameEngine* NewEngine(const TCHAR* DatabaseName)
{
	EnsureObjects();
	UGameEngine* E = ConstructObject<UGameEngine>(UGameEngine::StaticClass(), UObject::GetTransientPackage());
	E->MD5Package = UObject::CreatePackage(nullptr, DatabaseName);
	return E;
}

// A digest entry: the GUID text of four parts, then a 32-digit digest.
FString Entry(DWORD A, const TCHAR* Digest)
{
	return FString::Printf(TEXT("%08X%08X%08X%08X"), A, A + 1, A + 2, A + 3) + Digest;
}

const TCHAR* const DigestA = TEXT("0123456789abcdef0123456789abcdef");
const TCHAR* const DigestB = TEXT("fedcba9876543210fedcba9876543210");
} // namespace

TEST(PackageDigest, ReportLinesAreCutAtTheLimit)
{
	EnsureObjects();
	TArray<FString> One;
	One.AddItem(Entry(1, DigestA));
	// One package at a limit of 50: 64 characters in lines of 50 and 14.
	TArray<FString> Lines = appDigestReportLines(One, 7, 50);
	ASSERT_EQ(Lines.Num(), 2);
	EXPECT_EQ(Lines(0).Len(), 50);
	EXPECT_EQ(Lines(1).Len(), 14);
	// A length that is a multiple of the limit leaves no empty last line.
	Lines = appDigestReportLines(One, 7, 64);
	ASSERT_EQ(Lines.Num(), 1);
	EXPECT_EQ(Lines(0).Len(), 64);
	TArray<FString> Two;
	Two.AddItem(Entry(1, DigestA));
	Two.AddItem(Entry(9, DigestB));
	Lines = appDigestReportLines(Two, 7, 64);
	EXPECT_EQ(Lines.Num(), 2);
	// Scrambled characters are printable and never blank or a delimiter.
	for (INT Key = 1; Key < 128; Key++)
		for (const FString& L : appDigestReportLines(Two, Key, 120))
			for (INT i = 0; i < L.Len(); i++)
			{
				const TCHAR C = (*L)[i];
				EXPECT_TRUE(C > ' ' && C < 127 && C != ',' && C != '"') << INT(C);
			}
}

TEST(PackageDigest, DecodingGivesBackTheEntries)
{
	UGameEngine* E = NewEngine(TEXT("PackageDigestRoundTrip"));
	TArray<FString> Entries;
	Entries.AddItem(Entry(0x10, DigestA));
	Entries.AddItem(Entry(0x20, DigestB));
	Entries.AddItem(Entry(0x30, DigestA));
	for (const FString& En : Entries)
		E->AddMD5(*En.Left(32), *En.Right(32), 0);
	for (INT Limit : {50, 64, 77, 119, 120})
		for (INT Key : {1, 2, 63, 127})
		{
			const TArray<FString> Lines = appDigestReportLines(Entries, Key, Limit);
			EXPECT_EQ(E->InitNewNetConnection(Lines, Entries.Num(), Key), FString()) << Limit << " " << Key;
			// Another key decodes to other entries, which are refused.
			EXPECT_NE(E->InitNewNetConnection(Lines, Entries.Num(), Key + 1), FString()) << Limit << " " << Key;
		}
	// A digest the database does not know: the first rejected entry comes
	// back whole.
	TArray<FString> Bad = Entries;
	Bad(1) = Entry(0x20, DigestA);
	EXPECT_EQ(E->InitNewNetConnection(appDigestReportLines(Bad, 5, 60), Bad.Num(), 5), Bad(1));
	// A GUID it does not know.
	Bad = Entries;
	Bad(2) = Entry(0x99, DigestA);
	EXPECT_EQ(E->InitNewNetConnection(appDigestReportLines(Bad, 5, 60), Bad.Num(), 5), Bad(2));
	// GUID and digest compare without case.
	TArray<FString> Lower;
	Lower.AddItem(Entries(0).Left(32).Locs() + FString(DigestA).Caps());
	EXPECT_EQ(E->InitNewNetConnection(appDigestReportLines(Lower, 3, 64), 1, 3), FString());
	// Short lines give short entries, which are refused as they are.
	TArray<FString> Short;
	Short.AddItem(FString(TEXT("ABC")));
	EXPECT_EQ(E->InitNewNetConnection(Short, 1, 0).Len(), 3);
	// No packages: nothing to look up.
	EXPECT_EQ(E->InitNewNetConnection(Short, 0, 0), FString());
}

// Reports of many packages are looked up through a table made once per
// report; the answers are those of the record walk: every entry found, the
// first refused entry returned, case ignored, the first record of a GUID in
// list order deciding.
TEST(PackageDigest, LargeReportsAnswerLikeSmallOnes)
{
	struct FCase
	{
		INT Packages;
		INT ExtraRecords;
	};
	const FCase Cases[] = {{1, 0}, {3, 2}, {64, 0}, {65, 10}, {300, 200}, {1024, 0}};
	INT Number = 0;
	for (const FCase& C : Cases)
	{
		UGameEngine* E = NewEngine(*FString::Printf(TEXT("PackageDigestLarge%i"), Number++));
		TArray<FString> Entries;
		for (INT i = 0; i < C.Packages; i++)
			Entries.AddItem(Entry(DWORD(0x1000 + 16 * i), i % 2 ? DigestA : DigestB));
		for (INT i = 0; i < C.ExtraRecords; i++)
			E->AddMD5(*Entry(DWORD(0x900000 + 16 * i), DigestA).Left(32), DigestA, 0);
		// The database holds the GUIDs in lower case.
		for (const FString& En : Entries)
			E->AddMD5(*En.Left(32).Locs(), *En.Right(32), 0);
		const TArray<FString> Lines = appDigestReportLines(Entries, 77, 120);
		EXPECT_EQ(E->InitNewNetConnection(Lines, Entries.Num(), 77), FString()) << C.Packages;
		// The last entry refused, then the middle one too: the first comes back.
		TArray<FString> Bad = Entries;
		Bad.Last() = Entry(DWORD(0x1000 + 16 * (C.Packages - 1)), (C.Packages - 1) % 2 ? DigestB : DigestA);
		EXPECT_EQ(E->InitNewNetConnection(appDigestReportLines(Bad, 77, 120), Bad.Num(), 77), Bad.Last())
		    << C.Packages;
		const INT Middle = C.Packages / 2;
		Bad(Middle) = Entry(0xDEAD0000, DigestA);
		EXPECT_EQ(E->InitNewNetConnection(appDigestReportLines(Bad, 77, 120), Bad.Num(), 77), Bad(Middle))
		    << C.Packages;
		// A second record of the first GUID, later in the list, allowing
		// another digest: the first record decides, so that digest is refused.
		UPackageCheckInfo* Later = ConstructObject<UPackageCheckInfo>(UPackageCheckInfo::StaticClass(),
		                                                              E->MD5Package, NAME_None, RF_Public);
		Later->PackageID = Entries(0).Left(32);
		new (Later->AllowedIDs) FString(TEXT("00000000000000000000000000000000"));
		E->PackageChecks.AddItem(Later);
		Bad = Entries;
		Bad(0) = Entries(0).Left(32) + TEXT("00000000000000000000000000000000");
		EXPECT_EQ(E->InitNewNetConnection(appDigestReportLines(Bad, 77, 120), Bad.Num(), 77), Bad(0))
		    << C.Packages;
	}
}

TEST(PackageDigest, EmptyDatabaseRejectsAndRevisionLevel)
{
	UGameEngine* E = NewEngine(TEXT("PackageDigestEmpty"));
	TArray<FString> One;
	One.AddItem(Entry(1, DigestA));
	EXPECT_EQ(E->InitNewNetConnection(appDigestReportLines(One, 9, 50), 1, 9), One(0));
	EXPECT_EQ(E->PackageRevisionLevel(), -1);
	E->AddMD5(TEXT("00000001000000020000000300000004"), DigestA, 3);
	E->AddMD5(TEXT("00000005000000060000000700000008"), DigestB, 7);
	EXPECT_EQ(E->PackageRevisionLevel(), 7);
}

class FPackageDigestFiles : public FTempHomeTest
{
};

TEST_F(FPackageDigestFiles, WholeFileDigest)
{
	UGameEngine* E = NewEngine(TEXT("PackageDigestFiles"));
	const std::string Empty = Root + "/empty.bin";
	const std::string Abc = Root + "/abc.bin";
	std::ofstream(Empty, std::ios::binary).close();
	std::ofstream(Abc, std::ios::binary) << "abc";
	EXPECT_EQ(E->InitSpecial(*FString(appFromAnsi(Empty.c_str()))), FString(TEXT("d41d8cd98f00b204e9800998ecf8427e")));
	EXPECT_EQ(E->InitSpecial(*FString(appFromAnsi(Abc.c_str()))), FString(TEXT("900150983cd24fb0d6963f7d28e17f72")));
	EXPECT_EQ(E->InitSpecial(TEXT("/nonexistent/zarnak-korrin-missing.bin")), FString());
}
