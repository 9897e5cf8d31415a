// The level object: construction of a new map, the package form, loading
// fix-ups, destruction and the level's small services.
#include "ZrLevel.h"
#include "ZrActor.h"
#include "ZrActorEvents.h"
#include "ZrEngine.h"
#include "ZrEngineShells.h"
#include "ZrFPoly.h"
#include "ZrLevelPrivate.h"
#include "ZrModel.h"
#include "ZrCoronas.h"
#include "ZrKarma.h"

#include <cmath>

/*-----------------------------------------------------------------------------
    ULevelBase.
-----------------------------------------------------------------------------*/

ULevelBase::ULevelBase() : Actors(this) {}

ULevelBase::ULevelBase(UEngine* InEngine, const FURL& InURL)
    : Actors(this), NetDriver(nullptr), Engine(InEngine), URL(InURL), DemoRecDriver(nullptr)
{
}

// Transaction archives skip the actor list here. The stream holds the count twice, and only the
// first value is used when loading.
void ULevelBase::Serialize(FArchive& Ar)
{
	guard(ULevelBase::Serialize);
	Super::Serialize(Ar);
	if (!Ar.IsTrans())
	{
		Ar.CountBytes(SIZE_T(Actors.Num()) * 4, SIZE_T(Actors.Max()) * 4);
		INT Count = Actors.Num();
		INT SecondCount = Count;
		Ar << Count << SecondCount;
		if (Ar.IsLoading())
		{
			// Every reference takes at least one byte.
			const SQWORD Left = Ar.BytesLeft();
			// The count is checked before memory is reserved, so damaged data can't ask for a huge
			// array: a count of 5000 with 3000 bytes left throws. A negative Left skips the
			// comparison.
			if (Ar.IsError() || Count < 0 || (Left >= 0 && Count > Left))
				appThrowf(TEXT("%s: actor count %i does not fit the data"), *GetFullName(), Count);
			Actors.Empty(Count);
			// The slots start as null, so an archive error part way through leaves no slot with a
			// wild pointer.
			Actors.AddZeroed(Count);
		}
		for (INT i = 0; i < Actors.Num() && !Ar.IsError(); i++)
			Ar << *reinterpret_cast<UObject**>(&Actors(i));
	}
	Ar << URL;
	// The drivers take no part in loading or saving, so they never reach a package; other archives
	// that walk references still see them.
	if (!Ar.IsLoading() && !Ar.IsSaving())
		Ar << *reinterpret_cast<UObject**>(&NetDriver) << *reinterpret_cast<UObject**>(&DemoRecDriver);
	unguard;
}

// Both drivers go before the base class is torn down, and the pointers are cleared so that nothing
// later reaches a deleted driver.
void ULevelBase::Destroy()
{
	guard(ULevelBase::Destroy);
	appLevelDeleteDriver(NetDriver);
	NetDriver = nullptr;
	appLevelDeleteDriver(DemoRecDriver);
	DemoRecDriver = nullptr;
	Super::Destroy();
	unguard;
}

void ULevelBase::NotifyProgress(const TCHAR* /*CmdStr*/, const TCHAR* Str1, const TCHAR* Str2, FLOAT Seconds)
{
	guard(ULevelBase::NotifyProgress);
	if (Engine)
		Engine->SetProgress(TEXT(""), Str1, Str2, Seconds);
	unguard;
}

/*-----------------------------------------------------------------------------
    ULevel: construction.
-----------------------------------------------------------------------------*/

ULevel::ULevel() {}

// The object's memory is allocated first and the constructor then run on it in place. The order
// matters because the constructor calls GetOuter and relies on zero-filled memory.
ULevel* ULevel::CreateLevel(UObject* Outer, FName Name, UEngine* InEngine, UBOOL RootOutside)
{
	guard(ULevel::CreateLevel);
	UObject* Mem = StaticAllocateObject(StaticClass(), Outer, Name, 0);
	check(Mem);
	return ::new (Mem) ULevel(InEngine, RootOutside);
	unguard;
}

ULevel::ULevel(UEngine* InEngine, UBOOL RootOutside) : ULevelBase(InEngine, FURL(nullptr))
{
	guard(ULevel::ULevel);
	// The memory came zero-filled: every pointer, flag and counter starts
	// clear, the containers empty.
	SetFlags(RF_Undoable);

	Model = appNewModel(GetOuter(), NAME_None, nullptr, RootOutside);
	Model->SetFlags(RF_Undoable);

	// The order of spawning sets the slots: the level info must come first to land in slot 0 and
	// the builder brush next for slot 1, which the checks confirm.
	SpawnActor(ALevelInfo::StaticClass());
	check(GetLevelInfo());

	ABrush* Builder = SpawnBrush();
	check(Actors.Num() >= 2 && Actors(1) == Builder);
	Builder->Brush = appNewModel(GetOuter(), FName(TEXT("Brush")), Builder, 1);
	const DWORD BuilderFlags = RF_Undoable | RF_NoClient | RF_NoServer;
	Builder->SetFlags(BuilderFlags);
	Builder->Brush->SetFlags(BuilderFlags);

	// Called for its effect, as the result is dropped. It comes after the builder brush so that an
	// actor spawned by it can't take slot 1.
	GetLevelInfo()->GetDefaultPhysicsVolume();

	bPrecached = 0;
	GScriptCycles = 0;
	GScriptEntryTag = 0;
	KWorld = KBridge = KLevelModel = KFrameworkData = nullptr;
	unguard;
}

// Creates an empty model and, when an owner is given, makes it that brush's model and resets the
// brush's placement. The level's own model is made with a null owner.
UModel* appNewModel(UObject* Outer, FName Name, ABrush* Owner, UBOOL RootOutside)
{
	guard(appNewModel);
	UModel* Model = static_cast<UModel*>(UObject::StaticConstructObject(UModel::StaticClass(), Outer, Name));
	Model->RootOutside = RootOutside;
	Model->SetFlags(RF_Undoable);
	Model->EmptyModel(1, 1);
	if (Owner)
	{
		Owner->Brush = Model;
		Owner->InitPosRotScale();
	}
	return Model;
	unguard;
}

/*-----------------------------------------------------------------------------
    ULevel: package form.
-----------------------------------------------------------------------------*/

void ULevel::Serialize(FArchive& Ar)
{
	guard(ULevel::Serialize);
	Super::Serialize(Ar);
	Ar << *reinterpret_cast<UObject**>(&Model);

	if (Ar.Ver() <= 97)
	{
		// Old levels kept their paths here; they are read and dropped.
		TArray<FReachSpec> OldReachSpecs;
		Ar << OldReachSpecs;
	}

	FLOAT StoredTime = FLOAT(LevelTime);
	Ar << StoredTime;
	Ar << *reinterpret_cast<UObject**>(&FirstDeleted);
	for (INT i = 0; i < 16; i++)
		Ar << LevelTexts[i];

	// Versions above 62 store the map directly, 61 and 62 store it as two parallel lists, and
	// older ones have nothing here to read.
	if (Ar.Ver() > 62)
	{
		Ar << TravelMap;
	}
	else if (Ar.Ver() >= 61)
	{
		TArray<FString> Keys, Values;
		if (!Ar.IsLoading())
			for (FTravelPairs::TConstIterator It(TravelMap); It; ++It)
			{
				Keys.AddItem(It.Key());
				Values.AddItem(It.Value());
			}
		Ar << Keys << Values;
		if (Ar.IsLoading())
		{
			TravelMap.Empty();
			// Lists of unequal length are paired up to the shorter one, so three keys and two
			// values give two pairs and a warning.
			const INT Count = Keys.Num() < Values.Num() ? Keys.Num() : Values.Num();
			for (INT i = 0; i < Count; i++)
				TravelMap.Set(*Keys(i), *Values(i));
			if (Keys.Num() != Values.Num())
				GLog->Logf(NAME_Warning, TEXT("%s: %i travel keys and %i values; %i pairs kept"), *GetFullName(),
				           Keys.Num(), Values.Num(), Count);
		}
	}

	// Makes sure the model's own data is loaded along with the level, since PostLoad builds render
	// data from it.
	if (Model && !Ar.IsTrans())
		Ar.Preload(Model);
	unguard;
}

void ULevel::PostLoad()
{
	guard(ULevel::PostLoad);
	Super::PostLoad();

	// A level must hold its level info in slot 0 and its builder brush in
	// slot 1; everything that runs the level relies on both. The game
	// leaves the builder brush out of its loads (it is for neither client
	// nor server), so slot 1 may be empty, but never another actor.
	if (Actors.Num() < 2 || !Cast<ALevelInfo>(Actors(0)) || (Actors(1) && !Cast<ABrush>(Actors(1))))
		appThrowf(TEXT("%s: slot 0 must hold the level info and slot 1 the builder brush"), *GetFullName());

	// Goes through all actor objects and keeps those with this level's outer, instead of reading
	// the Actors list, so an actor without a slot gets its links as well.
	for (TObjectIterator<AActor> It; It; ++It)
	{
		AActor* Actor = *It;
		if (Actor->GetOuter() != GetOuter())
			continue;
		APlayerController* PC = Actor->GetAPlayerController();
		if (PC && appLevelViewShowFlags(PC) & 0x100)
			continue;
		// The level info reference is not stored: every loaded actor gets
		// its level's.
		Actor->XLevel = this;
		Actor->Level = static_cast<ALevelInfo*>(Actors(0));
	}
	// The stored sections are rebuilt from the loaded tree.
	if (Model)
		Model->BuildRenderData();
	unguard;
}

// The collision hash goes first, while the actors still exist: the octree's destructor writes to
// each actor it still holds.
void ULevel::Destroy()
{
	guard(ULevel::Destroy);
	delete CollisionHash;
	CollisionHash = nullptr;
	for (FProjectorRenderInfo* Info : ProjectorInfos)
		appLevelReleaseProjector(Info);
	ProjectorInfos.Empty();
	KTermLevelKarma(this);
	GCoronaRender.Reset();
	Super::Destroy();
	unguard;
}

/*-----------------------------------------------------------------------------
    ULevel: small services.
-----------------------------------------------------------------------------*/

ALevelInfo* ULevel::GetLevelInfo()
{
	// The cast is unchecked and relies on slot 0 holding the level info, which the constructor and
	// PostLoad both enforce. An empty list gives null.
	return Actors.Num() ? static_cast<ALevelInfo*>(Actors(0)) : nullptr;
}

ALevelInfo* appLevelInfo(ULevel* Level)
{
	return Level ? Level->GetLevelInfo() : nullptr;
}

// Slot 1, and the model of the brush in it, must be present. A level loaded by the game may have
// that slot empty, and the check then fails, so this is for code that knows the builder brush was
// loaded.
ABrush* ULevel::Brush()
{
	guardSlow(ULevel::Brush);
	check(Actors.Num() >= 2);
	check(Actors(1) != nullptr);
	check(Actors(1)->Brush != nullptr);
	return static_cast<ABrush*>(Actors(1));
	unguardSlow;
}

void ULevel::Modify(UBOOL /*DoTransArrays*/)
{
	guard(ULevel::Modify);
	UObject::Modify();
	if (Model)
		Model->Modify(0);
	unguard;
}

void ULevel::ShrinkLevel()
{
	guard(ULevel::ShrinkLevel);
	if (Model)
		Model->ShrinkModel();
	unguard;
}

// Being a server is the default answer; a server connection on either the network driver or the
// demo driver makes it 0.
UBOOL ULevel::IsServer()
{
	guard(ULevel::IsServer);
	if (appLevelDriverHasServerConnection(NetDriver))
		return 0;
	if (appLevelDriverHasServerConnection(DemoRecDriver))
		return 0;
	return 1;
	unguard;
}

void ULevel::UpdateTime(ALevelInfo* Info)
{
	guard(ULevel::UpdateTime);
	if (!Info)
		return;
	appSystemTime(Info->Year, Info->Month, Info->DayOfWeek, Info->Day, Info->Hour, Info->Minute, Info->Second,
	              Info->Millisecond);
	unguard;
}

void ULevel::LoadSounds()
{
	guard(ULevel::LoadSounds);
	appLevelLoadSounds();
	unguard;
}

FLOAT ULevel::CalculateRadiusMultiplier(INT ZoneA, INT ZoneB)
{
	guard(ULevel::CalculateRadiusMultiplier);
	// A zone number outside the table (a damaged model) is unreachable.
	if (ZoneA < 0 || ZoneA >= LEVEL_MAX_ZONES || ZoneB < 0 || ZoneB >= LEVEL_MAX_ZONES)
		return 0.f;
	// The loss grows with the square of the zone distance: 0 steps give 1, 1 step gives 0.85, 2
	// steps give 0.85 to the 4th, about 0.52, and 3 steps about 0.23.
	const INT Steps = ZoneDistance[ZoneA][ZoneB];
	return powf(0.85f, FLOAT(Steps * Steps));
	unguard;
}

// Creates or deletes the collision hash. Asking for the state the level is already in leaves the
// hash alone, so existing entries are neither doubled nor rebuilt.
void ULevel::SetActorCollision(UBOOL bCollision, UBOOL bKeepEntries)
{
	guard(ULevel::SetActorCollision);
	if (GIsEditor)
	{
		ALevelInfo* Info = GetLevelInfo();
		for (INT i = 0; i < Actors.Num(); i++)
		{
			AActor* Actor = Actors(i);
			if (Actor && Actor->IsA(ADefaultPhysicsVolume::StaticClass()) && Actor != Info->PhysicsVolume)
				DestroyActor(Actor);
		}
	}
	if (bCollision && !CollisionHash)
	{
		CollisionHash = GNewCollisionHash();
		for (INT i = 0; i < Actors.Num(); i++)
		{
			AActor* Actor = Actors(i);
			if (Actor && Actor->bCollideActors)
				CollisionHash->AddActor(Actor);
		}
	}
	else if (!bCollision && CollisionHash)
	{
		// With bKeepEntries set, the actors aren't taken out one by one and the hash's own
		// destructor deals with what is left. In the octree that path also skips the warning about
		// moved actors.
		if (!bKeepEntries)
		{
			for (INT i = 0; i < Actors.Num(); i++)
			{
				AActor* Actor = Actors(i);
				// Testing bCollideActors first matches what the octree's RemoveActor asserts
				// outside the editor.
				if (Actor && Actor->bCollideActors)
					CollisionHash->RemoveActor(Actor);
			}
		}
		delete CollisionHash;
		CollisionHash = nullptr;
	}
	unguard;
}

void ULevel::DetailChange(BYTE NewDetailMode)
{
	guard(ULevel::DetailChange);
	GCoronaRender.Reset();
	ALevelInfo* Info = GetLevelInfo();
	if (!Info)
		return;
	// The new mode is stored before the event is sent and the actors are reset, so both can read
	// it. With GIsPixomatic set, the mode is 0 whatever was asked for.
	Info->DetailMode = GIsPixomatic ? 0 : NewDetailMode;
	if (Info->Game)
		appSendActorEvent(Info->Game, FName(TEXT("DetailChange")), nullptr, 0);
	for (INT i = 0; i < Actors.Num(); i++)
		ResetStaticFilterState(Actors(i));
	unguard;
}


/*-----------------------------------------------------------------------------
    The level summary.
-----------------------------------------------------------------------------*/

void ULevelSummary::PostLoad()
{
	guard(ULevelSummary::PostLoad);
	UObject::PostLoad();
	// Bit 0x40: the cache-record export keeps the stored titles. Before
	// start-up a lookup would answer its key, not a title.
	if ((GUglyHackFlags & 0x40) || !GIsStarted || !GConfig)
		return;
	// The package name picks the localisation file: a plain name only.
	UObject* Package = GetOuter();
	if (!Package || !appIsPlainConfigName(Package->GetName(), 0))
		return;
	const TCHAR* Localised = Localize(TEXT("LevelInfo0"), TEXT("Title"), Package->GetName(), nullptr, 1);
	// An empty answer leaves the title stored in the package in place.
	if (Localised && *Localised)
		Title = Localised;
	unguard;
}

/*-----------------------------------------------------------------------------
    Editor view matching.
-----------------------------------------------------------------------------*/

namespace
{
// RestoreEditorView copies the same six fields back, so a field added to one has to be added to
// the other.
void SaveEditorView(UViewport* Viewport, APlayerController* View)
{
	Viewport->SavedFovAngle = View->FovAngle;
	Viewport->SavedShowFlags = View->ShowFlags;
	Viewport->SavedRendMap = View->RendMap;
	Viewport->SavedRendOption = View->RendOption;
	Viewport->SavedFixedVisibility = View->bFixedVisibility;
	Viewport->SavedThirdPersonView = View->bThirdPersonView;
}

void RestoreEditorView(UViewport* Viewport, APlayerController* View)
{
	View->FovAngle = Viewport->SavedFovAngle;
	View->ShowFlags = Viewport->SavedShowFlags;
	View->RendMap = Viewport->SavedRendMap;
	View->RendOption = Viewport->SavedRendOption;
	View->bFixedVisibility = Viewport->SavedFixedVisibility ? 1 : 0;
	View->bThirdPersonView = Viewport->SavedThirdPersonView ? 1 : 0;
}
} // namespace

// Saves the view settings of each viewport that looks into this level, then breaks the link on
// both sides. The viewport keeps the settings while it has no actor, and ReconcileActors hands
// them to the camera it gets next.
void ULevel::RememberActors()
{
	guard(ULevel::RememberActors);
	if (!Engine || !Engine->Client)
		return;
	for (INT i = 0; i < Engine->Client->Viewports.Num(); i++)
	{
		UViewport* Viewport = Engine->Client->Viewports(i);
		APlayerController* View = Viewport ? Viewport->Actor : nullptr;
		if (!View || View->XLevel != this)
			continue;
		SaveEditorView(Viewport, View);
		if (View->Player == Viewport)
			View->Player = nullptr;
		Viewport->Actor = nullptr;
	}
	unguard;
}

// Expects RememberActors to have run before. A viewport still holding its actor is passed over by
// steps 2 and 3, while a camera of this level that lost its Player in step 1 is destroyed in step
// 4.
void ULevel::ReconcileActors()
{
	guard(ULevel::ReconcileActors);
	check(GIsEditor);
	// 1.
	GCoronaRender.Reset();
	// Players are cleared up front so that in step 4 a viewport in Player can only come from the
	// matching done here.
	for (INT i = 0; i < Actors.Num(); i++)
		if (APlayerController* PC = Cast<APlayerController>(Actors(i)))
			PC->Player = nullptr;
	if (!Engine || !Engine->Client)
		return;
	TArray<UViewport*>& Viewports = Engine->Client->Viewports;
	// 2.
	{
		guard(MatchIdentical);
		for (INT v = 0; v < Viewports.Num(); v++)
		{
			UViewport* Viewport = Viewports(v);
			if (!Viewport || Viewport->Actor)
				continue;
			for (INT i = 0; i < Actors.Num(); i++)
			{
				ACamera* Camera = Cast<ACamera>(Actors(i));
				// A camera belongs to the viewport whose name equals its Tag, ignoring case. The
				// first match in list order wins; a second camera with the same tag stays
				// unmatched and is destroyed in step 4.
				if (!Camera || Camera->bDeleteMe || appStricmp(*Camera->Tag, Viewport->GetName()) != 0)
					continue;
				GLog->Logf(TEXT("Matched Viewport %s"), Viewport->GetName());
				Viewport->Actor = Camera;
				Camera->Player = Viewport;
				break;
			}
		}
		unguard;
	}
	// 3.
	{
		guard(MatchEditorOther);
		// Viewports without a match get a new view actor. If that is a camera, its Player has to
		// be set to the viewport by the end of this step, or step 4 removes it.
		for (INT v = 0; v < Viewports.Num(); v++)
			if (Viewports(v) && !Viewports(v)->Actor)
				SpawnViewActor(Viewports(v));
		unguard;
	}
	// 4.
	{
		guard(KillViews);
		for (INT i = 0; i < Actors.Num(); i++)
		{
			ACamera* Camera = Cast<ACamera>(Actors(i));
			if (!Camera || Camera->bDeleteMe)
				continue;
			if (UViewport* Viewport = Cast<UViewport>(Camera->Player))
			{
				// Cameras in use by a viewport lose RF_Undoable before their saved settings are
				// put back.
				Camera->ClearFlags(RF_Undoable);
				RestoreEditorView(Viewport, Camera);
			}
			else
				DestroyActor(Camera);
		}
		unguard;
	}
	unguard;
}
