// The pawn's and the vehicle's team overlays in a player's level view, on
// a canvas that records its tiles: who sees whom, the distance rules, the icon's size and
// place, the vehicle's bar and locked icon, and the name entries they queue
// for the controller's pass. The
// scene node's projection is made by hand: the screen's X is the world's
// Y / 1000, its Y the world's Z / 1000 and the depth the world's X, so
// every expected value is computed here from the pawn's place.
#include "AI/AITestSupport.h"
#include "Object/HeadlessClient.h"
#include "ZrSceneNode.h"
#include "ZrTexture.h"

#include <cmath>
#include <string>
#include <vector>

using namespace ZrAITest;

// A canvas that records its tiles (material, place, size, colour, style)
// and measures every text 12 high.
class UOverlayCanvas : public UCanvas
{
	DECLARE_CLASS(UOverlayCanvas, UCanvas, CLASS_Transient, EngineTest)
public:
	struct FTile
	{
		UMaterial* Material;
		FLOAT X, Y, XL, YL, U, V, UL, VL;
		FPlane Color;
		BYTE Style;
	};
	std::vector<FTile> Tiles;
	UOverlayCanvas() {}
	void DrawTile(UMaterial* Material, FLOAT X, FLOAT Y, FLOAT XL, FLOAT YL, FLOAT U, FLOAT V, FLOAT UL, FLOAT VL,
	              FLOAT /*Z*/, FPlane Color, FPlane /*Fog*/) override
	{
		Tiles.push_back({Material, X, Y, XL, YL, U, V, UL, VL, Color, RenderStyle});
	}
	void ClippedStrLen(UFont*, FLOAT, FLOAT, FLOAT& XL, FLOAT& YL, const TCHAR* Text) override
	{
		XL = FLOAT(appStrlen(Text) * 8);
		YL = 12.f;
	}
};
IMPLEMENT_CLASS(UOverlayCanvas)

class UOverlayViewport : public UViewport
{
	DECLARE_CLASS(UOverlayViewport, UViewport, CLASS_Transient, EngineTest)
public:
	UOverlayViewport() {}
	void ReadInput(FLOAT /*DeltaSeconds*/) override {}
};
IMPLEMENT_CLASS(UOverlayViewport)

namespace
{
class PawnOverlay : public FAITest
{
protected:
	APlayerController* V = nullptr;
	UOverlayViewport* Viewport = nullptr;
	UOverlayCanvas* Canvas = nullptr;
	FLevelSceneNode* Node = nullptr;
	UTexture* Icon = nullptr;
	UTexture* Carrier = nullptr;
	ATeamInfo* Teams[4] = {};

	void SetUp() override
	{
		FAITest::SetUp();
		V = MakeController<APlayerController>(nullptr, AC->Player);
		// The viewer's pawn stands off the line of the targets.
		APawn* Eye = MakePawn(FVector(-450.f, -200.f, -216.f));
		V->Pawn = Eye;
		Eye->Controller = V;
		V->ViewTarget = Eye;
		V->PlayerReplicationInfo = Record(0, TEXT("Viewer"));
		V->OverlayDistanceScale = 1.f;
		V->OverlayMaxDistance = 200.f;
		V->OverlayInfoDistance = 150.f;
		Icon = MakeTexture(64, 32);
		Carrier = MakeTexture(16, 16);
		V->TeamIconTexture = Icon;
		UClient* Client =
		    ConstructObject<UHeadlessClient>(UHeadlessClient::StaticClass(), UObject::GetTransientPackage());
		Viewport = ConstructObject<UOverlayViewport>(UOverlayViewport::StaticClass(), Client);
		Canvas = ConstructObject<UOverlayCanvas>(UOverlayCanvas::StaticClass(), Viewport);
		Viewport->Canvas = Canvas;
		Viewport->Actor = V;
		Canvas->ClipWidth = 800.f;
		Canvas->ClipHeight = 600.f;
		Node = new FLevelSceneNode(Viewport, nullptr);
		Node->WorldToScreen = FMatrix(FPlane(0, 0, 1, 1), FPlane(1, 0, 0, 0), FPlane(0, 1, 0, 0),
		                              FPlane(0, 216.f, 450.f, 450.f));
	}
	void TearDown() override
	{
		delete Node;
		FAITest::TearDown();
	}
	UTexture* MakeTexture(INT U, INT VSize)
	{
		UTexture* T = ConstructObject<UTexture>(UTexture::StaticClass(), UObject::GetTransientPackage());
		T->USize = U;
		T->VSize = VSize;
		return T;
	}
	ATeamInfo* Team(INT Index)
	{
		if (!Teams[Index])
		{
			Teams[Index] =
			    static_cast<ATeamInfo*>(Level->SpawnActor(ATeamInfo::StaticClass(), NAME_None, FVector(0, 0, 0)));
			Teams[Index]->TeamIndex = Index;
		}
		return Teams[Index];
	}
	APlayerReplicationInfo* Record(INT TeamIndex, const TCHAR* Name)
	{
		APlayerReplicationInfo* R = static_cast<APlayerReplicationInfo*>(
		    Level->SpawnActor(APlayerReplicationInfo::StaticClass(), NAME_None, FVector(0, 0, 0)));
		R->PlayerName = Name;
		R->Team = TeamIndex >= 0 ? Team(TeamIndex) : nullptr;
		return R;
	}
	// A pawn of that team D units ahead of the viewer (depth D), Side units
	// to its side.
	APawn* Target(INT TeamIndex, FLOAT D, FLOAT Side = 0.f, FLOAT Radius = 20.f)
	{
		APawn* P = MakePawn(FVector(D - 450.f, Side, -216.f), Radius, 40.f);
		EXPECT_NE(P, nullptr) << D << " " << Side;
		P->PlayerReplicationInfo = Record(TeamIndex, TEXT("Ann"));
		P->Health = 77;
		return P;
	}
	// The overlay of P drawn on a fresh canvas: how many tiles.
	size_t Draw(APawn* P)
	{
		Canvas->Tiles.clear();
		P->PostRender(Node, nullptr);
		return Canvas->Tiles.size();
	}
};
} // namespace

TEST_F(PawnOverlay, WhoSeesWhom)
{
	// The viewer inside its own pawn, or in the vehicle its target drives:
	// nothing.
	EXPECT_EQ(Draw(V->Pawn), 0u);
	APawn* Mate = Target(0, 100.f);
	EXPECT_EQ(Draw(Mate), 1u);
	// Another team: nothing; a viewer of team 2 or without a team sees no
	// one.
	EXPECT_EQ(Draw(Target(1, 100.f)), 0u);
	V->PlayerReplicationInfo->Team = Team(2);
	EXPECT_EQ(Draw(Mate), 0u);
	V->PlayerReplicationInfo->Team = nullptr;
	EXPECT_EQ(Draw(Mate), 0u);
	// A spectator sees every team, each in its own colour; with
	// bOverlayFreeView it is an ordinary viewer again.
	V->PlayerReplicationInfo->bOnlySpectator = 1;
	const struct
	{
		INT Team;
		FPlane Color;
	} Colors[] = {{0, FPlane(1.f, 0.25f, 0.25f, 1.f)},
	              {1, FPlane(0.25f, 0.35f, 1.f, 1.f)},
	              {2, FPlane(0.f, 1.f, 0.25f, 1.f)},
	              {3, FPlane(1.f, 1.f, 0.f, 1.f)}};
	for (const auto& C : Colors)
	{
		ASSERT_EQ(Draw(Target(C.Team, 100.f)), 1u) << C.Team;
		EXPECT_EQ(Canvas->Tiles[0].Color, C.Color) << C.Team;
		EXPECT_EQ(Canvas->Tiles[0].Style, 9) << C.Team;
	}
	// A team number of -1 or below ends it like -1.
	APawn* Odd = Target(0, 100.f);
	Odd->PlayerReplicationInfo->Team->TeamIndex = -7;
	EXPECT_EQ(Draw(Odd), 0u);
	Odd->PlayerReplicationInfo->Team->TeamIndex = 0;
	V->bOverlayFreeView = 1;
	EXPECT_EQ(Draw(Target(1, 100.f)), 0u);
	// Hidden, or without an icon: nothing.
	V->bOverlayFreeView = 0;
	Mate->bHideOverlay = 1;
	EXPECT_EQ(Draw(Mate), 0u);
	Mate->bHideOverlay = 0;
	V->TeamIconTexture = nullptr;
	EXPECT_EQ(Draw(Mate), 0u);
}

TEST_F(PawnOverlay, DistanceRulesAndTheDistanceScale)
{
	// MaxDist = 200 x S; S = radius x 0.04 within 1..2.
	const struct
	{
		FLOAT D, Side, Radius;
		size_t Tiles;
		const char* What;
	} Cases[] = {
	    {200.f, 0.f, 20.f, 1, "exactly at MaxDist"},
	    {300.f, 0.f, 20.f, 1, "beyond it, at the centre"},
	    // Beyond MaxDist: X^2 + Y^2 against 0.02 D^2 (D 300: 1800).
	    {300.f, 42.f, 20.f, 1, "beyond it, near the centre"},
	    {300.f, 43.f, 20.f, 0, "beyond it, off the centre"},
	    {400.f, 0.f, 20.f, 1, "at twice MaxDist"},
	    {401.f, 0.f, 20.f, 0, "beyond twice MaxDist"},
	    {250.f, 35.f, 1.f, 1, "a tiny radius: S = 1, near the centre"},
	    {250.f, 36.f, 1.f, 0, "a tiny radius: S = 1, off the centre"},
	    {700.f, 0.f, 60.f, 1, "a large radius: S = 2"},
	    {801.f, 0.f, 60.f, 0, "a large radius: beyond 2 x 400"},
	    {-10.f, 0.f, 20.f, 0, "behind the viewer"},
	};
	for (const auto& C : Cases)
		EXPECT_EQ(Draw(Target(0, C.D, C.Side, C.Radius)), C.Tiles) << C.What;
	// A maximum distance that is no distance draws nothing.
	for (FLOAT Max : {0.f, -5.f, NAN})
	{
		V->OverlayMaxDistance = Max;
		EXPECT_EQ(Draw(Target(0, 100.f)), 0u) << Max;
	}
}

TEST_F(PawnOverlay, IconPlaceAndNameEntry)
{
	APawn* P = Target(0, 100.f, 50.f);
	ASSERT_EQ(Draw(P), 1u);
	const UOverlayCanvas::FTile& T = Canvas->Tiles[0];
	// F = 0.28 x (200 - 100) / 200 = 0.14; H = 0.85 x 100 / 150 + 0.85.
	const FLOAT F = 0.14f;
	const FLOAT H = 0.85f * 100.f / 150.f + 0.85f;
	const FLOAT SX = (50.f / 100.f + 1.f) * 0.5f * 800.f;
	const FLOAT SY = (1.f - 40.f * H / 100.f) * 0.5f * 600.f;
	EXPECT_EQ(T.Material, Icon);
	EXPECT_NEAR(T.XL, 64.f * F, 1e-3f);
	EXPECT_NEAR(T.YL, 32.f * F, 1e-3f);
	EXPECT_NEAR(T.X, SX - T.XL * 0.5f, 1e-2f);
	EXPECT_NEAR(T.Y, SY - T.YL * 0.5f, 1e-2f);
	EXPECT_EQ(T.U, 0.f);
	EXPECT_EQ(T.UL, 64.f);
	EXPECT_EQ(T.VL, 32.f);
	// Its name entry, 12 above the icon's top, in 8-bit team colour.
	ASSERT_EQ(V->PlayerNameArray.Num(), 1);
	const FPlayerNameInfo& E = V->PlayerNameArray(0);
	EXPECT_EQ(Narrow(*E.NameText), "Ann (77)");
	EXPECT_EQ(E.NameColor, FColor(255, 63, 63, 255));
	EXPECT_NEAR(E.ScreenX, T.X, 1e-3f);
	EXPECT_NEAR(E.ScreenY, T.Y - 12.f, 1e-3f);
	V->PlayerNameArray.Empty();

	// At D = OverlayInfoDistance no entry, below it one; a clip width of
	// 600 or less, or an information distance of 0, none.
	const struct
	{
		FLOAT D, InfoDistance, ClipWidth;
		INT Entries;
	} Cases[] = {{150.f, 150.f, 800.f, 0}, {149.f, 150.f, 800.f, 1}, {100.f, 150.f, 600.f, 0}, {100.f, 0.f, 800.f, 0}};
	for (const auto& C : Cases)
	{
		V->OverlayInfoDistance = C.InfoDistance;
		Canvas->ClipWidth = C.ClipWidth;
		V->PlayerNameArray.Empty();
		EXPECT_EQ(Draw(Target(0, C.D)), 1u);
		EXPECT_EQ(V->PlayerNameArray.Num(), C.Entries) << C.D << " " << C.InfoDistance << " " << C.ClipWidth;
	}
}

TEST_F(PawnOverlay, ACarrierIconAndAVehicleDriverWithoutARecord)
{
	V->CarrierIconTexture = Carrier;
	APawn* P = Target(0, 100.f);
	AWeaponAttachment* Plain = static_cast<AWeaponAttachment*>(
	    Level->SpawnActor(AWeaponAttachment::StaticClass(), NAME_None, P->Location));
	AWeaponAttachment* Marked = static_cast<AWeaponAttachment*>(
	    Level->SpawnActor(AWeaponAttachment::StaticClass(), NAME_None, P->Location));
	ASSERT_TRUE(Plain && Marked);
	Marked->bShowCarrierIcon = 1;
	Marked->CarrierIconColor = FColor(255, 0, 51, 255);
	P->AttachedActors.AddItem(Plain);
	P->AttachedActors.AddItem(Marked);
	ASSERT_EQ(Draw(P), 1u);
	EXPECT_EQ(Canvas->Tiles[0].Material, Carrier);
	EXPECT_EQ(Canvas->Tiles[0].Color, FPlane(1.f, 0.f, 51.f / 255.f, 1.f));

	// A driver without a record, coloured by its vehicle's team; its entry
	// is the health alone.
	AVehicle* Car = static_cast<AVehicle*>(Level->SpawnActor(AVehicle::StaticClass(), NAME_None, FVector(0, 0, 0)));
	ASSERT_NE(Car, nullptr);
	Car->Team = 0;
	APawn* Driver = Target(0, 100.f);
	Driver->PlayerReplicationInfo = nullptr;
	Driver->DrivenVehicle = Car;
	V->PlayerNameArray.Empty();
	ASSERT_EQ(Draw(Driver), 1u);
	EXPECT_EQ(Canvas->Tiles[0].Material, Icon);
	ASSERT_EQ(V->PlayerNameArray.Num(), 1);
	EXPECT_EQ(Narrow(*V->PlayerNameArray(0).NameText), " (77)");
	// The viewer in the vehicle the pawn drives: nothing.
	V->Pawn = Car;
	V->ViewTarget = Car;
	EXPECT_EQ(Draw(Driver), 0u);
}

// The vehicle's overlay on the same view: its bar texture 64 x 16, the
// team icon 64 x 32, the locked icon 32 x 32. With a maximum distance of
// 1000 and a radius of 20 (S = 1), a vehicle at depth 500 has Scale
// 0.7^2 x 0.5 = 0.245; one at depth 100 (nearer than 10 radii) 0.9^2 x 0.5
// x 3 x 0.5 = 0.6075.
namespace
{
class VehicleOverlay : public PawnOverlay
{
protected:
	UTexture* Bar = nullptr;
	UTexture* Back = nullptr;
	UTexture* Locked = nullptr;

	void SetUp() override
	{
		PawnOverlay::SetUp();
		V->OverlayMaxDistance = 1000.f;
		V->OverlayInfoDistance = 400.f;
		Bar = MakeTexture(64, 16);
		Back = MakeTexture(64, 16);
		Locked = MakeTexture(32, 32);
		Node->ViewLocation = FVector(-450.f, 0.f, -216.f);
	}
	AVehicle* MakeCar(INT TeamNumber, FLOAT D, FLOAT Radius = 20.f, FLOAT Side = 0.f)
	{
		AVehicle* Car = Place<AVehicle>(AVehicle::StaticClass(), FVector(D - 450.f, Side, -216.f), WF_Solid, Radius,
		                                40.f);
		EXPECT_NE(Car, nullptr) << D;
		if (!Car)
			return nullptr;
		Car->Team = BYTE(TeamNumber);
		Car->BeaconBarTexture = Bar;
		Car->LockedIcon = Locked;
		Car->Health = 60;
		Car->HealthMax = 100.f;
		return Car;
	}
	size_t DrawCar(AVehicle* Car)
	{
		Canvas->Tiles.clear();
		V->PlayerNameArray.Empty();
		Car->PostRender(Node, nullptr);
		return Canvas->Tiles.size();
	}
};
} // namespace

TEST_F(VehicleOverlay, TheBarItsColourAndWidth)
{
	AVehicle* Car = MakeCar(0, 500.f);
	ASSERT_NE(Car, nullptr);
	Car->BeaconBarBackground = Back;
	// An empty friendly vehicle: the background and the bar, no icon and no
	// name.
	ASSERT_EQ(DrawCar(Car), 2u);
	const FLOAT Scale = 0.245f;
	const UOverlayCanvas::FTile& B = Canvas->Tiles[0];
	const UOverlayCanvas::FTile& T = Canvas->Tiles[1];
	EXPECT_EQ(B.Material, Back);
	EXPECT_EQ(B.Color, FPlane(1, 1, 1, 1));
	EXPECT_NEAR(B.XL, 64.f * Scale, 1e-3f);
	EXPECT_NEAR(B.YL, 16.f * Scale * 0.25f, 1e-3f);
	EXPECT_EQ(T.Material, Bar);
	EXPECT_EQ(T.Style, 9);
	// The bar's box is centred on the point 1.75 heights above the vehicle.
	const FLOAT SY = (1.f - 70.f / 500.f) * 0.5f * 600.f;
	EXPECT_NEAR(T.X, 400.f - 64.f * Scale * 0.5f, 1e-2f);
	EXPECT_NEAR(T.Y, SY - 16.f * Scale * 0.5f, 1e-2f);
	EXPECT_EQ(V->PlayerNameArray.Num(), 0);

	const struct
	{
		INT Health;
		FLOAT HealthMax;
		size_t BarTiles;
		FPlane Color;
	} Cases[] = {
	    {60, 100.f, 1, FPlane(0.8f, 1.f, 0.f, 1.f)}, {30, 100.f, 1, FPlane(1.f, 0.6f, 0.f, 1.f)},
	    {100, 100.f, 1, FPlane(0.f, 1.f, 0.f, 1.f)}, {0, 100.f, 0, FPlane()},
	    // A negative health draws no bar of a negative width; a health
	    // maximum that is no maximum draws none.
	    {-20, 100.f, 0, FPlane()},                   {50, 0.f, 0, FPlane()},
	    {50, -4.f, 0, FPlane()},                     {50, NAN, 0, FPlane()},
	};
	Car->BeaconBarBackground = nullptr;
	for (const auto& C : Cases)
	{
		Car->Health = C.Health;
		Car->HealthMax = C.HealthMax;
		ASSERT_EQ(DrawCar(Car), C.BarTiles) << C.Health << " " << C.HealthMax;
		if (!C.BarTiles)
			continue;
		EXPECT_NEAR(Canvas->Tiles[0].Color.X, C.Color.X, 1e-5f) << C.Health;
		EXPECT_NEAR(Canvas->Tiles[0].Color.Y, C.Color.Y, 1e-5f) << C.Health;
		EXPECT_EQ(Canvas->Tiles[0].Color.Z, 0.f);
		// The width shrinks with health; the whole texture is stretched.
		EXPECT_NEAR(Canvas->Tiles[0].XL, 64.f * Scale * C.Health / C.HealthMax, 1e-3f) << C.Health;
		EXPECT_EQ(Canvas->Tiles[0].UL, 64.f);
	}
}

TEST_F(VehicleOverlay, DistanceAndScale)
{
	// MaxDist = the maximum distance x S, S = radius x 0.04 within 1..3.
	const struct
	{
		FLOAT D, Radius, MaxDistance;
		size_t Tiles;
		FLOAT Scale; // of the bar, when drawn
		const char* What;
	} Cases[] = {
	    {100.f, 20.f, 1000.f, 1, 0.6075f, "nearer than ten radii"},
	    {500.f, 20.f, 1000.f, 1, 0.245f, "midway"},
	    {200.f, 1.f, 200.f, 1, 0.245f, "a tiny radius: S = 1, at MaxDist"},
	    {201.f, 1.f, 200.f, 0, 0.f, "a tiny radius: beyond MaxDist"},
	    // S = 2, beyond 1.5 x the maximum distance: x (800 - 620) / 200.
	    {620.f, 50.f, 400.f, 1, 0.2205f, "S = 2, far off"},
	    {750.f, 100.f, 250.f, 1, 0.245f * 3.f * 0.333f, "a large radius: S = 3, at MaxDist"},
	    {751.f, 100.f, 250.f, 0, 0.f, "a large radius: beyond MaxDist"},
	    {-5.f, 20.f, 1000.f, 0, 0.f, "behind the viewer"},
	};
	for (const auto& C : Cases)
	{
		V->OverlayMaxDistance = C.MaxDistance;
		AVehicle* Car = MakeCar(0, C.D, C.Radius);
		ASSERT_NE(Car, nullptr) << C.What;
		ASSERT_EQ(DrawCar(Car), C.Tiles) << C.What;
		if (C.Tiles)
		{
			EXPECT_NEAR(Canvas->Tiles[0].YL, 16.f * C.Scale * 0.25f, 1e-4f) << C.What;
		}
		Car->SetCollision(0, 0);
	}
	// A maximum distance that is no distance draws nothing.
	AVehicle* Near = MakeCar(0, 100.f);
	for (FLOAT Max : {0.f, -5.f, NAN})
	{
		V->OverlayMaxDistance = Max;
		EXPECT_EQ(DrawCar(Near), 0u) << Max;
	}
}

TEST_F(VehicleOverlay, OccupiedIconNameAndWhoSeesIt)
{
	AVehicle* Car = MakeCar(0, 500.f);
	ASSERT_NE(Car, nullptr);
	Car->PlayerReplicationInfo = Record(0, TEXT("Bo"));
	ASSERT_EQ(DrawCar(Car), 2u);
	const FLOAT Scale = 0.245f;
	const UOverlayCanvas::FTile& Bar0 = Canvas->Tiles[0];
	const UOverlayCanvas::FTile& I = Canvas->Tiles[1];
	// The icon left of the bar: moved by the bar's width and half its
	// height at the bar's scale.
	EXPECT_EQ(I.Material, Icon);
	EXPECT_EQ(I.Color, FPlane(1.f, 0.25f, 0.25f, 1.f));
	EXPECT_NEAR(I.X, Bar0.X - 64.f * Scale, 1e-3f);
	EXPECT_NEAR(I.Y, Bar0.Y - 16.f * Scale * 0.5f, 1e-3f);
	EXPECT_NEAR(I.XL, 64.f * Scale, 1e-3f);
	EXPECT_NEAR(I.YL, 32.f * Scale, 1e-3f);
	ASSERT_EQ(V->PlayerNameArray.Num(), 1);
	EXPECT_EQ(Narrow(*V->PlayerNameArray(0).NameText), "Bo");
	EXPECT_NEAR(V->PlayerNameArray(0).ScreenX, I.X, 1e-3f);
	EXPECT_NEAR(V->PlayerNameArray(0).ScreenY, I.Y - 12.f, 1e-3f);

	// No bar while the HUD tracks the vehicle; the icon and name stay.
	Car->bHUDTrackVehicle = 1;
	ASSERT_EQ(DrawCar(Car), 1u);
	EXPECT_EQ(Canvas->Tiles[0].Material, Icon);
	EXPECT_EQ(V->PlayerNameArray.Num(), 1);
	Car->bHUDTrackVehicle = 0;
	// No name at twice the information distance, nor on a narrow canvas.
	V->OverlayInfoDistance = 250.f;
	DrawCar(Car);
	EXPECT_EQ(V->PlayerNameArray.Num(), 0);
	V->OverlayInfoDistance = 400.f;
	Canvas->ClipWidth = 600.f;
	DrawCar(Car);
	EXPECT_EQ(V->PlayerNameArray.Num(), 0);
	Canvas->ClipWidth = 800.f;

	// The viewer sits in it; a viewer with bOverlayNoTeam, of team 2, or
	// without a team: nothing.
	APawn* Eye = V->Pawn;
	V->Pawn = Car;
	V->ViewTarget = Car;
	EXPECT_EQ(DrawCar(Car), 0u);
	V->Pawn = Eye;
	V->ViewTarget = Eye;
	V->bOverlayNoTeam = 1;
	EXPECT_EQ(DrawCar(Car), 0u);
	V->bOverlayNoTeam = 0;
	V->PlayerReplicationInfo->Team = Team(2);
	EXPECT_EQ(DrawCar(Car), 0u);
	V->PlayerReplicationInfo->Team = nullptr;
	EXPECT_EQ(DrawCar(Car), 0u);
	// A spectator sees every team; a team number below -1 is team 1's
	// colour, -1 nothing.
	V->PlayerReplicationInfo->bOnlySpectator = 1;
	Car->PlayerReplicationInfo->Team->TeamIndex = -2;
	ASSERT_EQ(DrawCar(Car), 2u);
	EXPECT_EQ(Canvas->Tiles[1].Color, FPlane(0.25f, 0.35f, 1.f, 1.f));
	Car->PlayerReplicationInfo->Team->TeamIndex = -1;
	EXPECT_EQ(DrawCar(Car), 0u);
	Car->PlayerReplicationInfo->Team->TeamIndex = 0;
	V->PlayerReplicationInfo->bOnlySpectator = 0;
	V->PlayerReplicationInfo->Team = Team(0);

	// Without a bar texture: the pawn's overlay (one team icon).
	Car->BeaconBarTexture = nullptr;
	ASSERT_EQ(DrawCar(Car), 1u);
	EXPECT_EQ(Canvas->Tiles[0].Material, Icon);
	// A visible driver needs to be there.
	Car->bDriverVisible = 1;
	EXPECT_EQ(DrawCar(Car), 0u);
}

TEST_F(VehicleOverlay, TheLockedIconOfAnEmptyEnemyVehicle)
{
	const struct
	{
		FLOAT D;
		size_t Tiles;
		FLOAT Size; // the icon's side
	} Cases[] = {
	    // K = (800 - D) / 800 within 0.55..1, the size 32 x K^2.
	    {100.f, 1, 32.f * 0.875f * 0.875f},
	    {790.f, 1, 32.f * 0.55f * 0.55f},
	    {801.f, 0, 0.f},
	};
	for (const auto& C : Cases)
	{
		AVehicle* Car = MakeCar(1, C.D);
		ASSERT_NE(Car, nullptr);
		Car->bTeamLocked = 1;
		ASSERT_EQ(DrawCar(Car), C.Tiles) << C.D;
		if (C.Tiles)
		{
			const UOverlayCanvas::FTile& T = Canvas->Tiles[0];
			EXPECT_EQ(T.Material, Locked);
			EXPECT_EQ(T.Color, FPlane(1.f, 0.f, 0.f, 1.f));
			EXPECT_EQ(T.Style, 9);
			EXPECT_NEAR(T.XL, C.Size, 1e-3f) << C.D;
			// Centred on the vehicle's own screen point.
			EXPECT_NEAR(T.X + T.XL * 0.5f, 400.f, 1e-2f);
			EXPECT_NEAR(T.Y + T.YL * 0.5f, 300.f, 1e-2f);
		}
		EXPECT_EQ(V->PlayerNameArray.Num(), 0);
		Car->SetCollision(0, 0);
	}
	AVehicle* Car = MakeCar(1, 300.f);
	Car->bTeamLocked = 1;
	// No information distance, no icon; occupied, it is just an enemy's.
	V->OverlayInfoDistance = 0.f;
	EXPECT_EQ(DrawCar(Car), 0u);
	V->OverlayInfoDistance = 400.f;
	Car->PlayerReplicationInfo = Record(1, TEXT("Foe"));
	EXPECT_EQ(DrawCar(Car), 0u);
	Car->PlayerReplicationInfo = nullptr;
	EXPECT_EQ(DrawCar(Car), 1u);
	// A pawn in the line of sight hides it.
	APawn* InTheWay = MakePawn(FVector(-300.f, 0.f, -216.f));
	ASSERT_NE(InTheWay, nullptr);
	EXPECT_EQ(DrawCar(Car), 0u);
}
