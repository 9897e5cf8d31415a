// The manifest's slots: names keep their slot, free slots are reused,
// names compare ignoring case, and input that saved games can produce
// (a name twice, the empty name, a free slot removed) changes nothing.
#include "EngineTestSupport.h"

#include <gtest/gtest.h>

namespace
{
UManifest* NewManifest()
{
	ZrEngineTest::EnsureObjects();
	RegisterEngineClasses();
	return ConstructObject<UManifest>(UManifest::StaticClass());
}

TEST(Manifest, FreedSlotsAreReusedAndNamesKeepTheirSlot)
{
	UManifest* M = NewManifest();
	EXPECT_EQ(M->AddEntry(TEXT("A")), 0);
	EXPECT_EQ(M->AddEntry(TEXT("B")), 1);
	EXPECT_EQ(M->AddEntry(TEXT("C")), 2);
	M->RemoveEntry(1);
	EXPECT_EQ(M->FindEntry(TEXT("B")), -1);
	EXPECT_EQ(M->AddEntry(TEXT("D")), 1);
	EXPECT_EQ(M->ManifestEntries.Num(), 3);
	EXPECT_EQ(M->FindEntry(TEXT("a")), 0);
	EXPECT_EQ(M->FindEntry(TEXT("c")), 2);
	M->ConditionalDestroy();
}

TEST(Manifest, EmptiedManifestStartsAtSlotZero)
{
	UManifest* M = NewManifest();
	for (const TCHAR* N : {TEXT("A"), TEXT("B"), TEXT("C")})
		M->AddEntry(N);
	for (INT i = 0; i < 3; i++)
		M->RemoveEntry(i);
	for (const TCHAR* N : {TEXT("A"), TEXT("B"), TEXT("C"), TEXT("Z")})
		EXPECT_EQ(M->FindEntry(N), -1);
	EXPECT_EQ(M->AddEntry(TEXT("E")), 0);
	EXPECT_EQ(M->ManifestEntries.Num(), 3);
	M->ConditionalDestroy();
}

// Reachable from saved-game files: none of these may stop the program.
TEST(Manifest, RepeatedEmptyAndFreeInputChangesNothing)
{
	UManifest* M = NewManifest();
	EXPECT_EQ(M->AddEntry(TEXT("A")), 0);
	EXPECT_EQ(M->AddEntry(TEXT("B")), 1);
	EXPECT_EQ(M->AddEntry(TEXT("a")), 0);
	EXPECT_EQ(M->ManifestEntries.Num(), 2);
	EXPECT_EQ(M->AddEntry(FString()), -1);
	EXPECT_EQ(M->ManifestEntries.Num(), 2);
	M->RemoveEntry(1);
	M->RemoveEntry(1);
	M->RemoveEntry(-1);
	M->RemoveEntry(7);
	EXPECT_EQ(M->ManifestEntries.Num(), 2);
	EXPECT_EQ(M->FindEntry(TEXT("A")), 0);
	EXPECT_EQ(M->FindEntry(FString()), 1);
	M->ConditionalDestroy();
}
} // namespace
