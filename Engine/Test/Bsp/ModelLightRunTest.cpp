// The load check of a model's leaf light runs: each run is read up to its
// null entry, so one without an end before the list's is refused.
#include "Bsp/BspTestSupport.h"

#include <gtest/gtest.h>

namespace
{
class ModelLightRuns : public ZrBspTest::FBspFixture
{
};
} // namespace

TEST_F(ModelLightRuns, ARunWithoutItsNullEntryIsRefused)
{
	UModel* Room = Built(BSPKIT_Room, TEXT("ModelLightRuns"));
	ASSERT_NE(Room, nullptr);
	ASSERT_GT(Room->Leaves.Num(), 0);
	UObject* Light = ConstructObject<AActor>(AActor::StaticClass(), UObject::GetTransientPackage());
	const struct
	{
		const char* What;
		std::initializer_list<UObject*> Lights;
		INT Start;
		bool Valid;
	} Cases[] = {
	    {"no run", {}, -1, true},
	    {"ended run", {Light, Light, nullptr}, 0, true},
	    {"the null entry alone", {nullptr}, 0, true},
	    {"a run past the last null", {Light, nullptr, Light}, 2, false},
	    {"no null at all", {Light, Light}, 0, false},
	    {"start out of range", {Light, nullptr}, 5, false},
	};
	for (const auto& C : Cases)
	{
		Room->Lights.Empty();
		for (UObject* L : C.Lights)
			Room->Lights.AddItem(L);
		for (INT i = 0; i < Room->Leaves.Num(); i++)
			Room->Leaves(i).LightList = -1;
		Room->Leaves(0).LightList = C.Start;
		FString Error;
		EXPECT_EQ(Room->ValidateModel(Error) != 0, C.Valid) << C.What << ": " << ZrBspTest::N(Error);
	}
	Room->Lights.Empty();
	Room->Leaves(0).LightList = -1;
}
