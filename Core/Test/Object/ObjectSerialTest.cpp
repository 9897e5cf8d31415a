// Object serials and the warned-about object lists: an entry names one
// object for its life, not its address or its slot, and a list stays
// bounded without a warning per call.
#include "ObjectTestSupport.h"
#include "TestSupport.h"
#include "ZrCoreClasses.h"
#include "ZrObject.h"
#include "ZrObjectSerial.h"

#include <gtest/gtest.h>

#include <vector>

using ZrObjTest::EnsureObjects;

namespace
{
class UObjectSerialThing : public UObject
{
	DECLARE_CLASS(UObjectSerialThing, UObject, 0, CoreTest)
public:
	UObjectSerialThing() {}
};

// Things in one rooted package; every test leaves none behind.
class ObjectSerialTest : public testing::Test
{
protected:
	void SetUp() override
	{
		EnsureObjects();
		UObjectSerialThing::StaticClass();
		Pkg = UObject::CreatePackage(nullptr, TEXT("SerialTest"));
		Pkg->AddToRoot();
		// Garbage of earlier tests goes first, so that a collection here
		// frees only this test's objects and the next object takes the
		// slot freed last.
		Collect();
	}
	void TearDown() override
	{
		for (UObject* Obj : Rooted)
			Obj->RemoveFromRoot();
		Pkg->RemoveFromRoot();
		UObject::CollectGarbage(RF_Native);
	}

	UObjectSerialThing* Thing(const TCHAR* Name = nullptr)
	{
		return ConstructObject<UObjectSerialThing>(UObjectSerialThing::StaticClass(), Pkg,
		                                           Name ? FName(Name) : FName(NAME_None));
	}
	UObjectSerialThing* Kept(const TCHAR* Name = nullptr)
	{
		UObjectSerialThing* T = Thing(Name);
		T->AddToRoot();
		Rooted.push_back(T);
		return T;
	}
	// Collects everything but the rooted things.
	static void Collect() { UObject::CollectGarbage(RF_Native); }
	static size_t Count(const ZrTest::FLogCapture& Log, const char* Prefix)
	{
		size_t N = 0;
		for (const std::string& L : Log.NarrowLines())
			N += L.rfind(Prefix, 0) == 0;
		return N;
	}

	UPackage* Pkg = nullptr;
	std::vector<UObject*> Rooted;
};
} // namespace

IMPLEMENT_CLASS(UObjectSerialThing)

TEST_F(ObjectSerialTest, SerialsNameOneObjectForItsLife)
{
	UObjectSerialThing* A = Kept();
	UObjectSerialThing* B = Thing();
	const QWORD SerialA = appObjectSerial(A);
	const QWORD SerialB = appObjectSerial(B);
	const INT IndexB = B->GetIndex();
	EXPECT_NE(SerialA, 0u);
	EXPECT_NE(SerialB, 0u);
	EXPECT_NE(SerialA, SerialB);
	EXPECT_EQ(appObjectSerial(nullptr), 0u);
	EXPECT_EQ(appObjectBySerial(IndexB, SerialB), B);
	EXPECT_EQ(appObjectBySerial(IndexB, 0), nullptr);

	const QWORD GoneBefore = appObjectsGone();
	Collect();
	EXPECT_GT(appObjectsGone(), GoneBefore);
	EXPECT_EQ(appObjectBySerial(IndexB, SerialB), nullptr);
	EXPECT_EQ(appObjectBySerial(A->GetIndex(), SerialA), A);

	// The freed slot is taken again by the next object, under a new serial.
	UObjectSerialThing* C = Thing();
	ASSERT_EQ(C->GetIndex(), IndexB);
	EXPECT_NE(appObjectSerial(C), SerialB);
	EXPECT_GT(appObjectSerial(C), SerialB);
	EXPECT_EQ(appObjectBySerial(IndexB, SerialB), nullptr);
}

TEST_F(ObjectSerialTest, AWarnListWarnsOncePerObjectAndKind)
{
	FObjectWarnList List(TEXT("SerialTest"), 16);
	UObjectSerialThing* A = Kept();
	UObjectSerialThing* B = Kept();
	EXPECT_FALSE(List.First(nullptr));
	EXPECT_TRUE(List.First(A));
	EXPECT_FALSE(List.First(A));
	EXPECT_TRUE(List.First(A, 1));
	EXPECT_FALSE(List.First(A, 1));
	EXPECT_TRUE(List.First(B));
	EXPECT_TRUE(List.Has(A, 1));
	EXPECT_FALSE(List.Has(B, 1));
	EXPECT_EQ(List.Num(), 3);
	List.Empty();
	EXPECT_EQ(List.Num(), 0);
	EXPECT_TRUE(List.First(A));
}

// A new object where a warned one was, at its address (replaced in place)
// or in its slot (collected, the slot taken again), is warned about again,
// and the entry of the one that went is dropped.
TEST_F(ObjectSerialTest, ANewObjectWhereAWarnedOneWasGetsItsOwnWarning)
{
	FObjectWarnList List(TEXT("SerialTest"), 16);

	UObjectSerialThing* Old = Thing(TEXT("Replaced"));
	ASSERT_TRUE(List.First(Old));
	const INT OldIndex = Old->GetIndex();
	UObjectSerialThing* New = Thing(TEXT("Replaced"));
	ASSERT_EQ(static_cast<void*>(New), static_cast<void*>(Old));
	ASSERT_EQ(New->GetIndex(), OldIndex);
	EXPECT_FALSE(List.Has(New));
	EXPECT_TRUE(List.First(New));
	EXPECT_FALSE(List.First(New));
	EXPECT_EQ(List.Num(), 1);

	// Collected with the garbage, as a map change does.
	Collect();
	EXPECT_EQ(List.Num(), 0);
	UObjectSerialThing* InSlot = Thing();
	ASSERT_EQ(InSlot->GetIndex(), OldIndex);
	EXPECT_TRUE(List.First(InSlot));
	EXPECT_EQ(List.Num(), 1);
}

TEST_F(ObjectSerialTest, AFullListSaysSoOnceAndMakesRoomWhenObjectsGo)
{
	const INT Max = 4;
	FObjectWarnList List(TEXT("SerialTest"), Max);
	std::vector<UObjectSerialThing*> Live;
	for (INT i = 0; i < Max - 1; i++)
	{
		Live.push_back(Kept());
		ASSERT_TRUE(List.First(Live.back()));
	}
	UObjectSerialThing* Doomed = Thing();
	ASSERT_TRUE(List.First(Doomed));
	EXPECT_TRUE(List.IsFull());

	UObjectSerialThing* Late = Kept();
	{
		// Warnings pass as in a running program.
		const UBOOL SavedSysCreated = GSysCreated;
		GSysCreated = 1;
		ZrTest::FLogCapture Log;
		for (INT Call = 0; Call < 50; Call++)
			EXPECT_FALSE(List.First(Late));
		EXPECT_EQ(Count(Log, "Warning: SerialTest: 4 objects warned about"), 1u);
		EXPECT_EQ(Log.Lines().size(), 1u);
		GSysCreated = SavedSysCreated;
	}
	EXPECT_EQ(List.Num(), Max);

	// Once an object goes, its entry makes room.
	Collect();
	EXPECT_FALSE(List.IsFull());
	EXPECT_TRUE(List.First(Late));
	EXPECT_FALSE(List.First(Late));
	EXPECT_EQ(List.Num(), Max);
}
