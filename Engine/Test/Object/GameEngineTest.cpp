// The engine objects: the references the engines present, the challenge
// answer and the checksum database.
#include "Engine.h"
#include "ZrCoreTables.h"
#include "ZrEngineTables.h"
#include "ZrPackageFind.h"

#include <gtest/gtest.h>

#include <stdio.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{
void StartGameEngineObjects()
{
	if (!FName::GetInitialized())
		FName::StaticInit();
	if (!UObject::GetInitialized())
	{
		RegisterCoreClasses();
		UObject::StaticInit();
	}
	RegisterEngineClasses();
}

// Records the object references an archive is shown, in order.
class FRefRecorder : public FArchive
{
public:
	std::vector<UObject*> Refs;
	FArchive& operator<<(UObject*& Obj) override
	{
		Refs.push_back(Obj);
		return *this;
	}
};

} // namespace





TEST(GameEngine, ReferencesTheEnginesPresent)
{
	StartGameEngineObjects();
	UGameEngine* E = ConstructObject<UGameEngine>(UGameEngine::StaticClass(), UObject::GetTransientPackage());
	ASSERT_NE(E, nullptr);
	// A fresh engine: empty database and command, a URL without a map.
	EXPECT_EQ(E->PackageChecks.Num(), 0);
	EXPECT_EQ(E->PostLoadCommand.Len(), 0);
	EXPECT_EQ(E->LastURL.Map.Len(), 0);
	EXPECT_EQ(E->GLevel, nullptr);
	UObject* Objs[7];
	for (UObject*& O : Objs)
		O = ConstructObject<UPackageCheckInfo>(UPackageCheckInfo::StaticClass(), UObject::GetTransientPackage());
	E->CylinderPrimitive = reinterpret_cast<UPrimitive*>(Objs[0]);
	E->Client = reinterpret_cast<UClient*>(Objs[1]);
	E->AudioDevice = reinterpret_cast<UAudioSubsystem*>(Objs[2]);
	E->RenderDevice = reinterpret_cast<URenderDevice*>(Objs[3]);
	E->GLevel = reinterpret_cast<ULevel*>(Objs[4]);
	E->GEntry = reinterpret_cast<ULevel*>(Objs[5]);
	E->GPendingLevel = reinterpret_cast<UPendingLevel*>(Objs[6]);
	FRefRecorder Ar;
	E->Serialize(Ar);
	ASSERT_GE(Ar.Refs.size(), 7u);
	for (INT i = 0; i < 7; i++)
		EXPECT_EQ(Ar.Refs[Ar.Refs.size() - 7 + i], Objs[i]) << i;
	E->CylinderPrimitive = nullptr;
	E->Client = nullptr;
	E->AudioDevice = nullptr;
	E->RenderDevice = nullptr;
	E->GLevel = E->GEntry = nullptr;
	E->GPendingLevel = nullptr;
	// The answer is a fixed function of the challenge.
	EXPECT_EQ(E->ChallengeResponse(12345), E->ChallengeResponse(12345));
	EXPECT_NE(E->ChallengeResponse(12345), E->ChallengeResponse(12346));
	EXPECT_EQ(static_cast<UEngine*>(E)->UEngine::ChallengeResponse(12345), 0);
	EXPECT_EQ(E->GetMaxTickRate(), 0.f);
}

TEST(GameEngine, ChecksumDatabaseTable)
{
	StartGameEngineObjects();
	UGameEngine* E = ConstructObject<UGameEngine>(UGameEngine::StaticClass(), UObject::GetTransientPackage());
	E->MD5Package = UObject::CreatePackage(nullptr, TEXT("GameEngineTestMD5"));
	EXPECT_EQ(E->MD5RevisionLevel(), -1);
	struct
	{
		const TCHAR* ID;
		const TCHAR* Digest;
		INT Revision;
		INT Records;
		INT Digests; // of the first record
		INT Level;   // of the first record
	} Cases[] = {
	    {TEXT("0000000A0000000B0000000C0000000D"), TEXT("aa"), 0, 1, 1, 0},
	    // Known identity and digest, higher revision: raised, no digest.
	    {TEXT("0000000A0000000B0000000C0000000D"), TEXT("aa"), 3, 1, 1, 3},
	    // Case is ignored in both texts.
	    {TEXT("0000000a0000000b0000000c0000000d"), TEXT("AA"), 3, 1, 1, 3},
	    // New digest, lower revision: appended, level kept.
	    {TEXT("0000000A0000000B0000000C0000000D"), TEXT("bb"), 1, 1, 2, 3},
	    {TEXT("00000001000000020000000300000004"), TEXT("cc"), 7, 2, 2, 3},
	};
	for (auto& C : Cases)
	{
		E->AddMD5(C.ID, C.Digest, C.Revision);
		ASSERT_EQ(E->PackageChecks.Num(), C.Records);
		EXPECT_EQ(E->PackageChecks(0)->AllowedIDs.Num(), C.Digests);
		EXPECT_EQ(E->PackageChecks(0)->RevisionLevel, C.Level);
		EXPECT_EQ(E->PackageChecks.Last()->Native, 1);
	}
	EXPECT_EQ(E->MD5RevisionLevel(), 7);
	EXPECT_TRUE(E->PackageChecks(0)->VerifyID(TEXT("BB")));
	EXPECT_FALSE(E->PackageChecks(0)->VerifyID(TEXT("dd")));
}



// The holder of temporary objects keeps none alive: a collection clears
// every listed reference during its marking pass and collects the object,
// so a shared temporary is made again on its next use instead of being
// used after the purge freed it.
TEST(GameEngine, TemporaryObjectsAreClearedAndCollected)
{
	StartGameEngineObjects();
	UGlobalTempObjects* Saved = GGlobalTempObjects;
	UGlobalTempObjects* Holder =
	    ConstructObject<UGlobalTempObjects>(UGlobalTempObjects::StaticClass(), UObject::GetTransientPackage());
	Holder->AddToRoot();
	GGlobalTempObjects = Holder;
	static UFinalBlend* Shared = nullptr;
	Shared = nullptr;
	UFinalBlend* First = appSharedTempObject(Shared, TEXT("TemporaryObjectsTestBlend"));
	ASSERT_NE(First, nullptr);
	EXPECT_EQ(appSharedTempObject(Shared, TEXT("TemporaryObjectsTestBlend")), First);
	UObject::CollectGarbage(RF_Native);
	EXPECT_EQ(Shared, nullptr);
	EXPECT_EQ(FindObject<UFinalBlend>(UObject::GetTransientPackage(), TEXT("TemporaryObjectsTestBlend")), nullptr);
	EXPECT_EQ(Holder->GlobalObjectRefs.Num(), 0);
	// Made again on the next use.
	UFinalBlend* Second = appSharedTempObject(Shared, TEXT("TemporaryObjectsTestBlend"));
	ASSERT_NE(Second, nullptr);
	EXPECT_EQ(Holder->GlobalObjectRefs.Num(), 1);
	GGlobalTempObjects = Saved;
	Holder->ClearReferences();
	Holder->RemoveFromRoot();
}
