// Hit proxies answer their names and actors; lights sort by importance.
#include "Engine.h"

#include <gtest/gtest.h>

// Checks that name tests on hit proxies ignore case and accept the base class's name on a derived
// proxy, and that Sort puts the largest SortKey first.
TEST(HitProxy, NamesAndActors)
{
	HHitProxy Base;
	// No AActor lives at this address; the test only compares the pointer, so nothing here may
	// read through it.
	AActor* Fake = reinterpret_cast<AActor*>(&Base);
	HActor Proxy(Fake);
	const struct
	{
		const TCHAR* Name;
		bool Base, Actor;
	} Cases[] = {{TEXT("HActor"), false, true},
	             {TEXT("hhitproxy"), true, true},
	             {TEXT("HHitProxy"), true, true},
	             {TEXT("HBspSurf"), false, false}};
	for (const auto& C : Cases)
	{
		EXPECT_EQ(Base.IsA(C.Name) != 0, C.Base);
		EXPECT_EQ(Proxy.IsA(C.Name) != 0, C.Actor);
	}
	EXPECT_EQ(appStrcmp(Proxy.GetName(), TEXT("HActor")), 0);
	EXPECT_EQ(Base.GetActor(), nullptr);
	EXPECT_EQ(Proxy.GetActor(), Fake);
}

TEST(HitProxy, LightsSortLargestKeyFirst)
{
	FDynamicLight L[3];
	L[0].SortKey = 5;
	L[1].SortKey = 9;
	L[2].SortKey = 7;
	FDynamicLight* P[3] = {&L[0], &L[1], &L[2]};
	Sort(P, 3);
	EXPECT_EQ(P[0]->SortKey, 9);
	EXPECT_EQ(P[1]->SortKey, 7);
	EXPECT_EQ(P[2]->SortKey, 5);
}
