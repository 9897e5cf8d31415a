/*
 * Checks the byte form of the level's small records by saving filled ones and comparing the result
 * with bytes written out by hand. Where a record is loaded back, it is read from those
 * hand-written bytes, so a mistake made alike in saving and loading can't cancel out. Arrays of
 * the records also go to helpers that expect cut-off data and huge counts to be refused. In the
 * expected bytes, small counts, string lengths and references take one byte, while plain integers
 * take four, low byte first.
 */
#include "RecordTestSupport.h"

using namespace ZrRecordTest;

namespace
{
// Records every object reference an archive visits without storing
// anything, as the garbage collector's reference walk does.
struct FReferenceWalk : FArchive
{
	// Kept in the order of the visit, with nulls and repeats, since each reference is appended
	// unchecked.
	std::vector<UObject*> Seen;
	// Declaring this overload would hide the base's others by C++ name lookup, hence the using
	// declaration after it.
	FArchive& operator<<(UObject*& Obj) override
	{
		Seen.push_back(Obj);
		return *this;
	}
	using FArchive::operator<<;
};
} // namespace

TEST(LevelRecords, KeyValuePairGolden)
{
	struct FCase
	{
		const TCHAR* Key;
		const TCHAR* Value;
		FBytes Expected;
	};
	// The first row reads: one element, length 2 with the terminator, 'a', 0, then the same for
	// 'b'. An empty text is the length 0 alone, without a terminator. In the last row the top bit
	// of 0x82 marks wide characters, and the 2 again counts the terminator, which takes two bytes.
	const FCase Cases[] = {
	    {TEXT("a"), TEXT("b"), {0x01, 0x02, 0x61, 0x00, 0x02, 0x62, 0x00}},
	    {TEXT(""), TEXT("b"), {0x01, 0x00, 0x02, 0x62, 0x00}},
	    // A text beyond 8 bits goes as 2-byte characters, little-endian.
	    {TEXT("a"), u"\u263A", {0x01, 0x02, 0x61, 0x00, 0x82, 0x3A, 0x26, 0x00, 0x00}},
	};
	for (const FCase& C : Cases)
	{
		TArray<FKeyValuePair> A;
		FKeyValuePair P;
		P.Key = C.Key;
		P.Value = C.Value;
		A.AddItem(P);
		EXPECT_EQ(Save(A), C.Expected);
		TArray<FKeyValuePair> Back;
		ASSERT_TRUE(Load(C.Expected, Back));
		ASSERT_EQ(Back.Num(), 1);
		EXPECT_EQ(Back(0).Key, FString(C.Key));
		EXPECT_EQ(Back(0).Value, FString(C.Value));
	}
}

TEST(LevelRecords, MasterServerRecordsGolden)
{
	FPlayerResponseLine L;
	L.PlayerNum = 2;
	L.PlayerName = TEXT("Zed");
	L.Ping = 45;
	L.Score = -3;
	L.StatsID = 7;
	FBytes LExpected;
	Put32(LExpected, 2);
	PutBytes(LExpected, {0x04, 'Z', 'e', 'd', 0x00});
	Put32(LExpected, 45);
	// -3 in two's complement.
	Put32(LExpected, 0xFFFFFFFD);
	Put32(LExpected, 7);
	EXPECT_EQ(Save(L), LExpected);
	FPlayerResponseLine LBack;
	ASSERT_TRUE(Load(LExpected, LBack));
	EXPECT_EQ(LBack.PlayerName, FString(TEXT("Zed")));
	EXPECT_EQ(LBack.Score, -3);
	EXPECT_EQ(LBack.StatsID, 7);

	FQueryData Q;
	Q.Key = TEXT("gametype");
	Q.Value = TEXT("x");
	Q.QueryType = 3;
	// The length 9 is eight letters and the terminator. The query type closes the record as a
	// single byte, not as a four-byte integer.
	FBytes QExpected = {0x09, 'g', 'a', 'm', 'e', 't', 'y', 'p', 'e', 0x00, 0x02, 'x', 0x00, 0x03};
	EXPECT_EQ(Save(Q), QExpected);
	FQueryData QBack;
	ASSERT_TRUE(Load(QExpected, QBack));
	EXPECT_EQ(QBack.Key, FString(TEXT("gametype")));
	EXPECT_EQ(QBack.QueryType, 3);

	FMD5UpdateData U;
	U.Guid = TEXT("g");
	U.MD5 = TEXT("m");
	// Four different bytes, so a wrong byte order would show in the saved form.
	U.Revision = 0x01020304;
	const FBytes UExpected = {0x02, 'g', 0x00, 0x02, 'm', 0x00, 0x04, 0x03, 0x02, 0x01};
	EXPECT_EQ(Save(U), UExpected);
	FMD5UpdateData UBack;
	ASSERT_TRUE(Load(UExpected, UBack));
	EXPECT_EQ(UBack.MD5, FString(TEXT("m")));
	EXPECT_EQ(UBack.Revision, 0x01020304);

	// A query of no terms is the single byte 00.
	TArray<FQueryData> None;
	EXPECT_EQ(Save(None), FBytes{0x00});
}

TEST(LevelRecords, MasterServerWireIsBounded)
{
	TArray<FPlayerResponseLine> Lines;
	for (INT i = 0; i < 2; i++)
	{
		FPlayerResponseLine L;
		L.PlayerNum = i;
		// One wide and one narrow name, so the data handed to the truncation helper holds both
		// string forms.
		L.PlayerName = i ? TEXT("b") : u"\u263A";
		L.Ping = L.Score = L.StatsID = i;
		Lines.AddItem(L);
	}
	ExpectTruncationRefused<FPlayerResponseLine>(Save(Lines));
	ExpectHugeCountRefused<FPlayerResponseLine>();

	TArray<FKeyValuePair> Pairs;
	Pairs.AddItem(FKeyValuePair{FString(TEXT("k")), FString(TEXT("v"))});
	ExpectTruncationRefused<FKeyValuePair>(Save(Pairs));
	ExpectHugeCountRefused<FKeyValuePair>();
	ExpectHugeCountRefused<FQueryData>();
	ExpectHugeCountRefused<FMD5UpdateData>();

	// A string whose length claims far more than follows, on a link that
	// cannot tell how much follows.
	const FBytes Bad = {0x01, 0x7F, 0xFF, 0xFF, 0x7F, 'a', 'b'};
	FRecordReader R(Bad, FArchive::DEFAULT_PACKAGE_VERSION, 0);
	TArray<FKeyValuePair> Back;
	R << Back;
	EXPECT_TRUE(R.IsError());
	// The element whose string failed isn't kept, so a caller sees an empty array beside the
	// error.
	EXPECT_EQ(Back.Num(), 0);
}

TEST(LevelRecords, ReachSpecStoresItsFieldList)
{
	FReachSpec S;
	S.Distance = 500;
	S.Start = Obj(1);
	S.End = Obj(3);
	S.CollisionRadius = 40;
	S.CollisionHeight = 80;
	S.ReachFlags = 0x201;
	// This pattern is missing from the expected bytes, which shows that the field isn't saved.
	S.Unstored = 0x55555555;
	S.bPruned = 1;
	FBytes Expected;
	Put32(Expected, 500);
	PutBytes(Expected, {0x01, 0x03});
	Put32(Expected, 40);
	Put32(Expected, 80);
	Put32(Expected, 0x201);
	PutBytes(Expected, {0x01});
	EXPECT_EQ(Save(S), Expected);
	// The fixed fields take 17 bytes, plus the two references.
	EXPECT_EQ(Expected.size(), size_t(ARCHIVE_FIXED_SIZE_FReachSpec) + 2);

	FReachSpec Back = S;
	// Nonzero before the load, so the 0 checked below shows that loading clears the field instead
	// of leaving it alone.
	Back.Unstored = 0x66;
	ASSERT_TRUE(Load(Expected, Back));
	EXPECT_EQ(Back.Distance, 500);
	EXPECT_EQ(Back.Start, Obj(1));
	EXPECT_EQ(Back.End, Obj(3));
	EXPECT_EQ(Back.ReachFlags, 0x201);
	EXPECT_EQ(Back.bPruned, 1);
	EXPECT_EQ(Back.Unstored, 0);

	TArray<FReachSpec> A;
	A.AddItem(S);
	ExpectTruncationRefused<FReachSpec>(Save(A));
	ExpectHugeCountRefused<FReachSpec>();
}

TEST(LevelRecords, DependencyRecord)
{
	// Default construction has to clear the fields; without that they would hold leftover values
	// here.
	const FDependency Empty;
	EXPECT_EQ(Empty.Class, nullptr);
	EXPECT_EQ(Empty.Deep, 0u);
	EXPECT_EQ(Empty.ScriptTextCRC, 0u);

	TArray<FDependency> A;
	FDependency D;
	// The cast only fits the pointer to the field's type; the test stores and compares it and
	// calls nothing on it.
	D.Class = reinterpret_cast<UClass*>(Obj(2));
	D.Deep = 1;
	D.ScriptTextCRC = 0xDEADBEEF;
	A.AddItem(D);
	// One element, reference 2, then Deep as a full four bytes although it holds 1, then the CRC
	// from its low byte up.
	const FBytes Expected = {0x01, 0x02, 0x01, 0x00, 0x00, 0x00, 0xEF, 0xBE, 0xAD, 0xDE};
	EXPECT_EQ(Save(A), Expected);
	TArray<FDependency> Back;
	ASSERT_TRUE(Load(Expected, Back));
	ASSERT_EQ(Back.Num(), 1);
	EXPECT_EQ(reinterpret_cast<UObject*>(Back(0).Class), Obj(2));
	EXPECT_EQ(Back(0).Deep, 1u);
	EXPECT_EQ(Back(0).ScriptTextCRC, 0xDEADBEEFu);
	ExpectTruncationRefused<FDependency>(Expected);
	ExpectHugeCountRefused<FDependency>();
}

TEST(LevelRecords, PackageMapRecords)
{
	// A field cache stores its field only.
	TArray<FFieldNetCache> Fields;
	// The index 4 and slot -1 don't appear in the saved bytes, which are the count 2 and the two
	// references.
	Fields.AddItem(FFieldNetCache(Obj(1), 4, -1));
	Fields.AddItem(FFieldNetCache(Obj(2), 5, 0));
	EXPECT_EQ(Save(Fields), (FBytes{0x02, 0x01, 0x02}));
	FReferenceWalk Walk;
	// The walk goes through the same serialization as a save, so it must meet both fields in array
	// order and leave the other members as they were.
	Walk << Fields;
	EXPECT_EQ(Walk.Seen, (std::vector<UObject*>{Obj(1), Obj(2)}));
	EXPECT_EQ(Fields(0).NetIndex, 4);
	EXPECT_EQ(Fields(0).ConditionSlot, -1);
	ExpectHugeCountRefused<FFieldNetCache>();
}

TEST(LevelRecords, TravelPairs)
{
	FTravelPairs Pairs;
	Pairs.Set(TEXT("k"), TEXT("v"));
	// The same layout as a one-element array of FKeyValuePair.
	const FBytes Expected = {0x01, 0x02, 'k', 0x00, 0x02, 'v', 0x00};
	EXPECT_EQ(Save(Pairs), Expected);
	FTravelPairs Back;
	ASSERT_TRUE(Load(Expected, Back));
	// Find gives null for a missing key, so this has to stop the test before the result is
	// dereferenced.
	ASSERT_NE(Back.Find(FString(TEXT("k"))), nullptr);
	EXPECT_EQ(*Back.Find(FString(TEXT("k"))), FString(TEXT("v")));
}
