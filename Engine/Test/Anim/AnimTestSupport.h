// The fixture of the animation tests: a level with an actor class that
// counts the AnimEnd events it hears (and the channel of the last), showing
// the four-bone kit mesh.
#pragma once

#include "AnimEndCounter.h"
#include "SkeletalKit.h"
#include "WorldTestSupport.h"

namespace ZrAnimTest
{
using namespace ZrSkelKit;
using ZrObjTest::Narrow;

class FAnimWorld : public ZrWorldTest::FWorldTest
{
protected:
	USkeletalMesh* Kit = nullptr;

	void SetUp() override
	{
		FWorldTest::SetUp();
		Kit = KitBuildMesh(Pkg);
	}
	AActor* NewAnimActor(const FVector& Where = FVector(0, 0, 0))
	{
		AActor* A = Place(FAnimClass::Get().Class, Where, 0);
		A->DrawType = DT_Mesh;
		A->Mesh = Kit;
		A->DrawScale = 1.f;
		A->DrawScale3D = FVector(1, 1, 1);
		return A;
	}
	USkeletalMeshInstance* Inst(AActor* A)
	{
		return A->Mesh->MeshGetInstance(A)->GetUSkeletalMeshInstance();
	}
	static INT Ends(AActor* A) { return *reinterpret_cast<INT*>(reinterpret_cast<BYTE*>(A) + FAnimClass::Get().EndCount->Offset); }
	static INT EndChannel(AActor* A)
	{
		return *reinterpret_cast<INT*>(reinterpret_cast<BYTE*>(A) + FAnimClass::Get().EndChannel->Offset);
	}
};
} // namespace ZrAnimTest
