// The actor iterators, run as "for each" loops of assembled bytecode whose
// body records the loop's actor through a test native.
#include "NativesTestSupport.h"

#include <cmath>

using namespace ZrNativesTest;

namespace
{
class IteratorNativesTest : public FNativesTest
{
protected:
	// Runs one loop of the native Number on Obj: Args writes the
	// parameters after the class and the out actor; answers the actors the
	// body saw.
	std::vector<AActor*> Each(AActor* Obj, INT Number, UClass* Class,
	                          const std::function<void(FScriptAssembler&)>& Args, UBOOL bBreak = 0,
	                          FNtClass* C = nullptr)
	{
		FNtClass& T = C ? *C : *NA;
		GRecorded.clear();
		Run(Obj, [&](FScriptAssembler& A) {
			Loop(
			    A,
			    [&](FScriptAssembler& A2) {
				    A2.Native(Number);
				    if (Class)
					    A2.ObjectConst(Class);
				    else
					    A2.NoObject();
				    A2.InstanceVar(T.Found);
				    Args(A2);
				    A2.EndParms();
			    },
			    T.Found, bBreak);
		});
		return GRecorded;
	}
	static void None(FScriptAssembler&) {}
	// Every live actor of the level's list from First that is of Class.
	std::vector<AActor*> Listed(UClass* Class, INT First = 0)
	{
		std::vector<AActor*> Out;
		for (INT i = First; i < Level->Actors.Num(); i++)
			if (AActor* A = Level->Actors(i))
				if (!A->bDeleteMe && A->IsA(Class))
					Out.push_back(A);
		return Out;
	}
};
} // namespace

TEST_F(IteratorNativesTest, AllActorsAndDynamicActors)
{
	AActor* Obj = Caller(FVector(0, 0, 0));
	AActor* Tagged = PlaceActor(FVector(50, 0, 0), 0);
	Tagged->Tag = FName(TEXT("Marked"));
	APawn* Pawn = Place<APawn>(APawn::StaticClass(), FVector(100, 0, 0), WF_Solid);
	AActor* Gone = PlaceActor(FVector(150, 0, 0), 0);
	Level->DestroyActor(Gone);

	std::vector<AActor*> All = Each(Obj, 304, nullptr, [](FScriptAssembler& A) { A.NameConst(NAME_None); });
	ASSERT_FALSE(All.empty());
	EXPECT_EQ(All.front(), Info); // the level info first
	EXPECT_EQ(All, Listed(AActor::StaticClass()));
	EXPECT_EQ(Var<AActor*>(Obj, NA->Found), nullptr); // a finished loop leaves none

	const struct
	{
		const char* Name;
		INT Number;
		UClass* Class;
		FName Tag;
		std::vector<AActor*> Expected;
	} Cases[] = {
	    {"by tag", 304, nullptr, FName(TEXT("Marked")), {Tagged}},
	    {"by class", 304, APawn::StaticClass(), NAME_None, {Pawn}},
	    {"class and tag that never meet", 304, APawn::StaticClass(), FName(TEXT("Marked")), {}},
	    {"dynamic actors", 313, nullptr, NAME_None, Listed(AActor::StaticClass(), Level->FirstDynamicActor)},
	    {"dynamic pawns", 313, APawn::StaticClass(), NAME_None, {Pawn}},
	};
	for (const auto& C : Cases)
	{
		SCOPED_TRACE(C.Name);
		EXPECT_EQ(Each(Obj, C.Number, C.Class, [&](FScriptAssembler& A) { A.NameConst(C.Tag); }), C.Expected);
	}
	// A tag left out means every tag.
	EXPECT_EQ(Each(Obj, 304, APawn::StaticClass(), [](FScriptAssembler& A) { A.Nothing(); }),
	          std::vector<AActor*>{Pawn});

	// A break keeps the current actor in the out variable.
	EXPECT_EQ(Each(Obj, 304, nullptr, [](FScriptAssembler& A) { A.NameConst(NAME_None); }, 1),
	          std::vector<AActor*>{Info});
	EXPECT_EQ(Var<AActor*>(Obj, NA->Found), Info);
}

TEST_F(IteratorNativesTest, ChildBasedAndTouchingActors)
{
	AActor* Obj = Caller(FVector(0, 0, 0), WF_CollideActors | WF_ExtentChecks);
	AActor* Direct = Caller(FVector(30, 0, 0), WF_CollideActors | WF_ExtentChecks);
	AActor* Grand = Caller(FVector(300, 0, 0));
	AActor* Stranger = PlaceActor(FVector(-300, 0, 0), 0);
	Direct->SetOwner(Obj);
	Grand->SetOwner(Direct);
	(void)Stranger;
	// The caller, its children and their children, in list order.
	EXPECT_EQ(Each(Obj, 305, nullptr, None), (std::vector<AActor*>{Obj, Direct, Grand}));
	EXPECT_EQ(Each(Direct, 305, nullptr, None), (std::vector<AActor*>{Direct, Grand}));
	EXPECT_EQ(Each(Obj, 305, APawn::StaticClass(), None), std::vector<AActor*>{});

	Grand->SetBase(Obj, FVector(0, 0, 1), 1);
	Stranger->SetBase(Obj, FVector(0, 0, 1), 1);
	EXPECT_EQ(Each(Obj, 306, nullptr, None), (std::vector<AActor*>{Grand, Stranger}));

	// Obj and Direct overlap: they touch each other.
	Direct->BeginTouch(Obj);
	ASSERT_NE(Obj->TouchingActors.FindItemIndex(Direct), INDEX_NONE);
	EXPECT_EQ(Each(Obj, 307, nullptr, None), std::vector<AActor*>{Direct});
	EXPECT_EQ(Each(Grand, 307, nullptr, None), std::vector<AActor*>{});
}

TEST_F(IteratorNativesTest, TraceActorsNearestFirst)
{
	AActor* Obj = Caller(FVector(-400, 0, 0), WF_Solid);
	APawn* Far = Place<APawn>(APawn::StaticClass(), FVector(200, 0, 0), WF_Solid);
	APawn* Near = Place<APawn>(APawn::StaticClass(), FVector(-100, 0, 0), WF_Solid);
	AActor* Block = PlaceActor(FVector(50, 0, 0), WF_Solid);
	auto Line = [&](FScriptAssembler& A) {
		A.InstanceVar(NA->HitLoc).InstanceVar(NA->HitNorm).VectorConst(1000, 0, 0).Nothing().Nothing();
	};
	EXPECT_EQ(Each(Obj, 309, APawn::StaticClass(), Line), (std::vector<AActor*>{Near, Far}));
	// The out location and normal are those of the last pawn's hit.
	EXPECT_NEAR(Var<FVector>(Obj, NA->HitLoc).X, 180.f, 2.f);
	EXPECT_NEAR(Var<FVector>(Obj, NA->HitNorm).X, -1.f, 1e-3f);
	EXPECT_EQ(Var<AActor*>(Obj, NA->Found), nullptr);
	// Every class: the blocking actor too, and the level, nearest first.
	std::vector<AActor*> Every = Each(Obj, 309, nullptr, Line);
	ASSERT_GE(Every.size(), 3u);
	EXPECT_EQ(Every[0], Near);
	EXPECT_EQ(Every[1], Block);
	EXPECT_EQ(Every[2], Far);
	// A start given beyond both pawns.
	EXPECT_EQ(Each(Obj, 309, APawn::StaticClass(),
	               [&](FScriptAssembler& A) {
		               A.InstanceVar(NA->HitLoc).InstanceVar(NA->HitNorm).VectorConst(1000, 0, 0).VectorConst(400, 0,
		                                                                                                       0);
		               A.Nothing();
	               }),
	          std::vector<AActor*>{});
}

TEST_F(IteratorNativesTest, RadiusVisibleAndCollidingActors)
{
	AActor* Obj = Caller(FVector(0, 0, 0));
	// Cylinders of radius 20: centre 110 away reaches into a sphere of
	// 100; one 130 away does not.
	AActor* Reaching = PlaceActor(FVector(110, 0, 0), WF_CollideActors);
	AActor* Outside = PlaceActor(FVector(0, 130, 0), 0);
	AActor* Hidden = PlaceActor(FVector(-60, 0, 0), 0);
	Hidden->bHidden = 1;
	AActor* BehindWall = PlaceActor(FVector(700, 0, 0), 0);
	APawn* Pawn = Place<APawn>(APawn::StaticClass(), FVector(0, -100, 0), WF_Solid);
	AActor* BehindPawn = PlaceActor(FVector(0, -300, 0), 0);
	auto Rad = [](FLOAT R) { return [=](FScriptAssembler& A) { A.FloatConst(R).Nothing(); }; };
	auto Contains = [](const std::vector<AActor*>& V, AActor* A) {
		return std::find(V.begin(), V.end(), A) != V.end();
	};

	std::vector<AActor*> InRadius = Each(Obj, 310, nullptr, Rad(100.f));
	EXPECT_TRUE(Contains(InRadius, Reaching));
	EXPECT_FALSE(Contains(InRadius, Outside));
	EXPECT_TRUE(Contains(InRadius, Obj));
	EXPECT_TRUE(Contains(InRadius, Pawn));

	std::vector<AActor*> Visible = Each(Obj, 311, nullptr, Rad(0.f));
	EXPECT_FALSE(Contains(Visible, BehindWall));
	EXPECT_TRUE(Contains(Visible, BehindPawn));
	EXPECT_FALSE(Contains(Visible, Hidden));
	EXPECT_TRUE(Contains(Visible, Outside));
	std::vector<AActor*> VisibleNear = Each(Obj, 311, nullptr, Rad(120.f));
	EXPECT_FALSE(Contains(VisibleNear, Outside));
	EXPECT_TRUE(Contains(VisibleNear, Reaching));

	// The collision structure holds only the colliding actors.
	std::vector<AActor*> Colliding = Each(Obj, 321, nullptr, Rad(150.f));
	EXPECT_EQ(Colliding.size(), 2u);
	EXPECT_TRUE(Contains(Colliding, Reaching));
	EXPECT_TRUE(Contains(Colliding, Pawn));
	EXPECT_EQ(Each(Obj, 321, APawn::StaticClass(), Rad(150.f)), std::vector<AActor*>{Pawn});
	EXPECT_EQ(Each(Obj, 321, nullptr, Rad(0.f)), std::vector<AActor*>{});
	std::vector<AActor*> VisColliding = Each(Obj, 312, nullptr, [](FScriptAssembler& A) {
		A.FloatConst(150.f).Nothing().True();
	});
	EXPECT_EQ(VisColliding.size(), 2u);

	// Hostile radii and locations: no passes or bounded passes, no crash.
	const FLOAT NaN = std::nanf("");
	for (INT Number : {310, 311, 312, 321})
	{
		SCOPED_TRACE(Number);
		EXPECT_EQ(Each(Obj, Number, nullptr, Rad(NaN)).size(), 0u);
		Each(Obj, Number, nullptr, [&](FScriptAssembler& A) { A.FloatConst(1e30f).VectorConst(NaN, 0, INFINITY); });
		Each(Obj, Number, nullptr, [&](FScriptAssembler& A) { A.FloatConst(INFINITY).Nothing(); });
	}
}

TEST_F(IteratorNativesTest, ZoneActorsIncludeActorsInNoZone)
{
	AZoneInfo* Zone = Place<AZoneInfo>(AZoneInfo::StaticClass(), FVector(0, 0, 0), 0);
	AZoneInfo* OtherZone = Place<AZoneInfo>(AZoneInfo::StaticClass(), FVector(10, 0, 0), 0);
	AActor* In = PlaceActor(FVector(50, 0, 0), 0);
	AActor* Elsewhere = PlaceActor(FVector(60, 0, 0), 0);
	AActor* Nowhere = PlaceActor(FVector(70, 0, 0), 0);
	In->Region.Zone = Zone;
	Elsewhere->Region.Zone = OtherZone;
	Nowhere->Region.Zone = Info;
	// The zone has no script variables: the loop is called on it through a
	// context expression from a test-class actor, whose variables take the
	// loop's actor.
	GRecorded.clear();
	AActor* Obj = Caller(FVector(0, 0, 0));
	Var<AActor*>(Obj, NA->Other) = Zone;
	Run(Obj, [&](FScriptAssembler& A) {
		// for each Other.ZoneActors(class'Actor', Found)
		const FSkLabel End = A.NewLabel();
		A.Iterator();
		A.Token(EX_Context).InstanceVar(NA->Other).ContextMember(0);
		A.Native(308).NoObject().InstanceVar(NA->Found).EndParms();
		A.EndSkip();
		A.IteratorEnd(End);
		A.Native(RecordSlot()).InstanceVar(NA->Found).EndParms();
		A.Token(EX_IteratorNext);
		A.Bind(End);
		A.Token(EX_IteratorPop);
	});
	auto Contains = [](AActor* A) { return std::find(GRecorded.begin(), GRecorded.end(), A) != GRecorded.end(); };
	EXPECT_TRUE(Contains(In));
	EXPECT_TRUE(Contains(Nowhere));
	EXPECT_FALSE(Contains(Elsewhere));
}

TEST_F(IteratorNativesTest, BadLoopCodeIsRecoveredFrom)
{
	AActor* Obj = Caller(FVector(0, 0, 0));
	// An end offset far outside the function's code.
	Obj->bBadStateCode = 0;
	EXPECT_FALSE(Run(Obj, [&](FScriptAssembler& A) {
		A.Iterator().Native(304).NoObject().InstanceVar(NA->Found).Nothing().EndParms().Word(0xFFF0);
		A.Token(EX_IteratorNext);
	}));
	EXPECT_TRUE(Obj->bBadStateCode);
	auto LoggedBad = [&]() {
		for (const std::string& L : Log->Lines)
			if (L.rfind("Critical: Bad iterator loop in ", 0) == 0)
				return true;
		return false;
	};
	EXPECT_TRUE(LoggedBad());
	Log->Clear();
	// A body that reaches the end of the code without its closing token.
	Obj->bBadStateCode = 0;
	GRecorded.clear();
	EXPECT_FALSE(Run(Obj, [&](FScriptAssembler& A) {
		A.Iterator().Native(304).NoObject().InstanceVar(NA->Found).Nothing().EndParms().Word(2);
		A.Native(RecordSlot()).InstanceVar(NA->Found).EndParms();
	}));
	EXPECT_TRUE(Obj->bBadStateCode);
	EXPECT_TRUE(LoggedBad());
	EXPECT_EQ(GRecorded.size(), 1u);
	Obj->bBadStateCode = 0;
}
