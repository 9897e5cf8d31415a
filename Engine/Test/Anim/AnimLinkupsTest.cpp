// Animation sets linked to a skeletal instance only through its linkups
// (LinkSkelAnim) stay alive while the instance uses them: reference walks
// see the linkups' sets and meshes.
#include "MeshTestSupport.h"
#include "SkeletalKit.h"

#include <gtest/gtest.h>

namespace
{
class AnimLinkups : public ZrMeshTest::FMeshTest
{
};
} // namespace

TEST_F(AnimLinkups, LinkedSetsLiveAsLongAsTheirInstance)
{
	UPackage* Pkg = UObject::CreatePackage(nullptr, TEXT("LinkupGcTest"));
	USkeletalMesh* Mesh = ZrSkelKit::KitBuildMesh(Pkg, TEXT("LinkupMesh"));
	Mesh->AddToRoot();
	Mesh->DefaultAnimation->AddToRoot();
	// A second set, named, held by nothing but the linkup.
	USkeletalMesh* Donor = ZrSkelKit::KitBuildMesh(Pkg, TEXT("LinkupDonor"));
	UMeshAnimation* Extra = Donor->DefaultAnimation;
	Extra->Rename(TEXT("LinkupExtra"));
	USkeletalMeshInstance* I = ConstructObject<USkeletalMeshInstance>(USkeletalMeshInstance::StaticClass(), Pkg);
	I->AddToRoot();
	I->SetMesh(Mesh);
	ASSERT_EQ(I->SetSkelAnim(Extra, nullptr), 1);
	Donor->DefaultAnimation = nullptr;
	UObject::CollectGarbage(RF_Native);
	EXPECT_NE(FindObject<UMeshAnimation>(Pkg, TEXT("LinkupExtra")), nullptr);
	EXPECT_EQ(FindObject<USkeletalMesh>(Pkg, TEXT("LinkupDonor")), nullptr) << "the donor mesh is garbage";
	ASSERT_EQ(I->AnimLinkups.Num(), 1);
	EXPECT_EQ(I->AnimLinkups(0).Anim, Extra);
	// Unlinked, it goes.
	I->ClearSkelAnims();
	UObject::CollectGarbage(RF_Native);
	EXPECT_EQ(FindObject<UMeshAnimation>(Pkg, TEXT("LinkupExtra")), nullptr);
	I->RemoveFromRoot();
	Mesh->DefaultAnimation->RemoveFromRoot();
	Mesh->RemoveFromRoot();
	UObject::CollectGarbage(RF_Native);
}
