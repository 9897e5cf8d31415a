// The sample maps of the test game: Entry, TestMap, TestMap2, HubSlot,
// BoxRoom and the content cache's TG-CacheRoom and TG-Extra (Maps/*.krv),
// built from the BSP kit's room, the map-load benchmark's maps, and the
// kit's room for the fixture maps (appNewKitLevel, appSaveKitMap).
#include "BspKit.h"
#include "TestGameWriting.h"

namespace ZrTestGame
{
namespace
{
// A new map package Name with its level "MyLevel", the kit's room (zoned or
// not) as its world model, and a zone info for the room's inside when
// zoned. Null with Error set on failure.
ULevel* NewKitLevel(const TCHAR* Name, UBOOL bZoned, FString& Error)
{
	guard(NewKitLevel);
	UPackage* Pkg = UObject::CreatePackage(nullptr, Name);
	ULevel* Level = appStartMapLevel(Pkg);
	UModel* Room = appBspKitBuild(bZoned ? BSPKIT_Room : BSPKIT_RoomUnzoned, Pkg, Error);
	if (!Room)
		return nullptr;
	Level->Model = Room;
	if (bZoned)
	{
		AActor* ZoneActor = Level->SpawnActor(TestClass(TEXT("TestZoneInfo")), NAME_None, FVector(0, 0, 0));
		if (!ZoneActor)
		{
			Error = TEXT("no zone info");
			return nullptr;
		}
		Room->Zones[1].ZoneActor = static_cast<AZoneInfo*>(ZoneActor);
	}
	if (!Level->SpawnActor(APlayerStart::StaticClass(), NAME_None, FVector(-256, -256, -128)))
	{
		Error = TEXT("no player start");
		return nullptr;
	}
	return Level;
	unguard;
}

// Spawns a placed actor (static ones too, as a map editor places them).
AActor* Place(ULevel* Level, const TCHAR* ClassName, FVector Where, FString& Error)
{
	UClass* Class = TestClass(ClassName);
	AActor* A = Class ? Level->SpawnActor(Class, NAME_None, Where, FRotator(0, 0, 0), nullptr, 1, 0, nullptr, nullptr, 1)
	                  : nullptr;
	if (!A && !Error.Len())
		Error = FString::Printf(TEXT("could not place %s"), ClassName);
	return A;
}

// Three TestTickActors whose owners stand after them in the actor list: the
// first is owned by the second, the second by the third.
UBOOL PlaceOwnerChain(ULevel* Level, FString& Error)
{
	AActor* Chain[3];
	for (INT i = 0; i < 3; i++)
		if (!(Chain[i] = Place(Level, TEXT("TestTickActor"), FVector(-64, 64 * (i - 1), 64), Error)))
			return 0;
	Chain[0]->SetOwner(Chain[1]);
	Chain[1]->SetOwner(Chain[2]);
	return 1;
}

UBOOL SaveMap(const FContentContext& Context, ULevel* Level, const TCHAR* Relative)
{
	return appSaveGeneratedPackage(Context, static_cast<UPackage*>(Level->GetOuter()), Relative, 0, Level);
}
} // namespace
} // namespace ZrTestGame

ULevel* appNewKitLevel(const TCHAR* Name, UBOOL bZoned, FString& Error)
{
	using namespace ZrTestGame;
	return NewKitLevel(Name, bZoned, Error);
}

UBOOL appSaveKitMap(const FContentContext& Context, ULevel* Level, const TCHAR* Relative)
{
	using namespace ZrTestGame;
	return SaveMap(Context, Level, Relative);
}

UBOOL appGenerateTestMaps(const FContentContext& Context)
{
	using namespace ZrTestGame;
	guard(appGenerateTestMaps);
	if (!TestClass(TEXT("TestGame")))
	{
		Context.Report->Log(TEXT("Maps: the TestGame classes are not made"));
		return 0;
	}
	// Placed actors get the unique names a map editor gives them.
	const UBOOL SavedNaming = GTransientNaming;
	GTransientNaming = 1;
	FString Error;
	UBOOL bOk = Context.MakeFolder(TEXT("Maps"));

	// Entry: the unzoned room and a player start. A client logs its local
	// player in here while it connects to a server (the net-browse map), so
	// its game is the test game: the base GameInfo logs nobody in.
	if (ULevel* Entry = NewKitLevel(TEXT("Entry"), 0, Error))
	{
		Entry->GetLevelInfo()->DefaultGameType = TEXT("TestGame.TestGame");
		bOk = SaveMap(Context, Entry, TEXT("Maps/Entry.krv")) && bOk;
	}
	else
		bOk = 0;

	// TestMap: the zoned room, the test game as default game type, one of
	// each logging actor. Its level info goes to every client as a dumb
	// proxy (the capture test decodes its opening bunch).
	if (ULevel* Map = NewKitLevel(TEXT("TestMap"), 1, Error))
	{
		Map->GetLevelInfo()->DefaultGameType = TEXT("TestGame.TestGame");
		Map->GetLevelInfo()->RemoteRole = ROLE_DumbProxy;
		const UBOOL Placed = Place(Map, TEXT("TestActor"), FVector(0, 0, 0), Error) &&
		                     Place(Map, TEXT("TestTimerActor"), FVector(64, 0, 0), Error) &&
		                     Place(Map, TEXT("TestStateActor"), FVector(-64, 0, 0), Error) &&
		                     Place(Map, TEXT("TestStaticActor"), FVector(0, 64, 0), Error) &&
		                     Place(Map, TEXT("TestDormantActor"), FVector(0, -64, 0), Error) &&
		                     Place(Map, TEXT("TestSleepActor"), FVector(64, 64, 0), Error) && PlaceOwnerChain(Map, Error);
		bOk = Placed && SaveMap(Context, Map, TEXT("Maps/TestMap.krv")) && bOk;
	}
	else
		bOk = 0;

	// TestMap2: the zoned room and the test game, where a server travels
	// to from TestMap.
	if (ULevel* Map2 = NewKitLevel(TEXT("TestMap2"), 1, Error))
	{
		Map2->GetLevelInfo()->DefaultGameType = TEXT("TestGame.TestGame");
		Map2->GetLevelInfo()->RemoteRole = ROLE_DumbProxy;
		bOk = Place(Map2, TEXT("TestActor"), FVector(0, 0, 0), Error) &&
		      SaveMap(Context, Map2, TEXT("Maps/TestMap2.krv")) && bOk;
	}
	else
		bOk = 0;

	// HubSlot: TestMap's room two levels deep in a hub, the level a saved
	// game with two hub-stack files holds ("load=").
	if (ULevel* Hub = NewKitLevel(TEXT("HubSlot"), 1, Error))
	{
		Hub->GetLevelInfo()->DefaultGameType = TEXT("TestGame.TestGame");
		Hub->GetLevelInfo()->HubStackLevel = 2;
		bOk = SaveMap(Context, Hub, TEXT("Maps/HubSlot.krv")) && bOk;
	}
	else
		bOk = 0;

	// BoxRoom: the zoned room, a box volume, actors inside and outside it,
	// an attached pair.
	if (ULevel* Box = NewKitLevel(TEXT("BoxRoom"), 1, Error))
	{
		UModel* BoxBrush = appBspKitBuild(BSPKIT_Box, Box->GetOuter(), Error);
		AActor* Volume = BoxBrush ? Place(Box, TEXT("TestVolume"), FVector(0, 0, 0), Error) : nullptr;
		AActor* Inside = Place(Box, TEXT("TestZoneActor"), FVector(100, 50, -20), Error);
		AActor* Outside = Place(Box, TEXT("TestZoneActor"), FVector(-300, -300, 0), Error);
		AActor* Parent = Place(Box, TEXT("TestActor"), FVector(-200, 200, 0), Error);
		AActor* Child = Place(Box, TEXT("TestActor"), FVector(-200, 200, 64), Error);
		if (Volume && Inside && Outside && Parent && Child)
		{
			ABrush* V = static_cast<ABrush*>(Volume);
			V->Brush = BoxBrush;
			V->MainScale = GMath.UnitScale;
			V->PostScale = GMath.UnitScale;
			Child->SetBase(Parent, FVector(0, 0, 1), 0);
			bOk = SaveMap(Context, Box, TEXT("Maps/BoxRoom.krv")) && bOk;
		}
		else
			bOk = 0;
	}
	else
		bOk = 0;

	// The content cache's maps: TG-CacheRoom, standard content, whose
	// summary's title holds a quote, a backslash and a line break followed
	// by a line a careless writer would take for a record; TG-Extra, not
	// standard.
	// TG-CacheRoom names no game type: the cache gives it that of its prefix.
	if (ULevel* CacheRoom = NewKitLevel(TEXT("TG-CacheRoom"), 1, Error))
	{
		ULevelSummary* Summary = appMapSummary(static_cast<UPackage*>(CacheRoom->GetOuter()));
		Summary->Title = TEXT("Cache \"Room\" \\ one\nGame=(ClassName=Evil.Game)");
		Summary->Author = TEXT("ContentBuilder");
		Summary->PlayerCountMin = 2;
		Summary->PlayerCountMax = 8;
		Summary->ExtraInfo = TEXT("two rooms  and blanks");
		bOk = SaveMap(Context, CacheRoom, TEXT("Maps/TG-CacheRoom.krv")) && bOk;
	}
	else
		bOk = 0;
	if (ULevel* Extra = NewKitLevel(TEXT("TG-Extra"), 1, Error))
	{
		Extra->GetLevelInfo()->DefaultGameType = TEXT("TestGame.TestGame");
		ULevelSummary* Summary = appMapSummary(static_cast<UPackage*>(Extra->GetOuter()));
		Summary->Title = TEXT("Extra");
		Summary->PlayerCountMin = 1;
		Summary->PlayerCountMax = 4;
		bOk = SaveMap(Context, Extra, TEXT("Maps/TG-Extra.krv")) && bOk;
	}
	else
		bOk = 0;

	GTransientNaming = SavedNaming;
	if (Error.Len())
		Context.Report->Logf(TEXT("Maps: %s"), *Error);
	return bOk;
	unguard;
}

UBOOL appGenerateBenchMaps(const FContentContext& Context)
{
	using namespace ZrTestGame;
	guard(appGenerateBenchMaps);
	FString Error;
	if (!TestClass(TEXT("TestGame")) && !MakeTestClasses(Error))
	{
		Context.Report->Logf(TEXT("BenchMaps: %s"), *Error);
		return 0;
	}
	const UBOOL SavedNaming = GTransientNaming;
	GTransientNaming = 1;
	UBOOL bOk = Context.MakeFolder(TEXT("Maps"));
	const struct
	{
		const TCHAR* Name;
		INT Count;
	} Maps[] = {{TEXT("BenchMap100"), 100}, {TEXT("BenchMap1k"), 1000}, {TEXT("BenchMap10k"), 10000}};
	for (const auto& M : Maps)
	{
		ULevel* Map = NewKitLevel(M.Name, 1, Error);
		if (!Map)
		{
			bOk = 0;
			break;
		}
		Map->GetLevelInfo()->DefaultGameType = TEXT("TestGame.TestGame");
		// A grid of 4-unit steps inside the room, 100 to a row.
		for (INT i = 0; i < M.Count && bOk; i++)
			bOk = Place(Map, TEXT("TestActor"), FVector(FLOAT(i % 100) * 4.f - 200.f, FLOAT(i / 100) * 4.f - 200.f, 0.f),
			            Error) != nullptr;
		bOk = bOk && SaveMap(Context, Map, *FString::Printf(TEXT("Maps/%s.krv"), M.Name));
	}
	GTransientNaming = SavedNaming;
	if (Error.Len())
		Context.Report->Logf(TEXT("BenchMaps: %s"), *Error);
	return bOk;
	unguard;
}
