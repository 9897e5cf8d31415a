// The actor core: the event gate, owners, loading, saving, destruction and
// the small answers.
#include "ActorTestSupport.h"
#include "ZrActorRecords.h"
#include "ZrProjector.h"
#include "ZrTexture.h"
#include "TestSupport.h"

using namespace ZrActorTest;

namespace
{
// An archive that records the objects passed through it.
class FObjectRecorder : public FArchive
{
public:
	// Holds non-null references in the order they were passed. An object seen twice is listed
	// twice, so the tests ask with FindItemIndex and not with the array's size.
	TArray<UObject*> Seen;
	// One argument sets both modes: 0 gives an archive that is neither saving nor persistent, as a
	// reference collector is, and 1 gives one that is both, as a package writer is. The parameter
	// hides the member of the same name, hence the explicit this.
	explicit FObjectRecorder(UBOOL Saving)
	{
		this->Saving = Saving;
		Persistent = Saving;
	}
	// Obj is read and never changed, so the serialized actor keeps its references and can go
	// through a second recorder afterwards.
	FArchive& operator<<(UObject*& Obj) override
	{
		if (Obj)
			Seen.AddItem(Obj);
		return *this;
	}
};
} // namespace

/*-----------------------------------------------------------------------------
    Owners and the event gate.
-----------------------------------------------------------------------------*/

TEST_F(FActorTest, SetOwnerToTheSameOwnerSendsLostThenGainedAndMarksDirty)
{
	FEventProbeClass& P = FEventProbeClass::Get();
	AActor* Parent = SpawnProbe();
	AActor* Child = Spawn<AActor>();
	Child->SetOwner(Parent);
	EXPECT_EQ(P.Int(Parent, P.GainedCount), 1);
	// The first SetOwner may have set the flag already. It is cleared here so that the last check
	// proves the repeated call sets it by itself.
	Child->bRepDirty = 0;
	Child->SetOwner(Parent);
	EXPECT_EQ(Child->Owner, Parent);
	EXPECT_EQ(P.Int(Parent, P.LostCount), 1);
	EXPECT_EQ(P.Int(Parent, P.GainedCount), 2);
	// The counts alone can't show the order. The sequence numbers do: the owner hears of the loss
	// first, then of the gain, even though it is the same actor.
	EXPECT_LT(P.Int(Parent, P.LostAt), P.Int(Parent, P.GainedAt));
	EXPECT_EQ(P.Object(Parent, P.LastOther), Child);
	EXPECT_TRUE(Child->bRepDirty);
}

TEST_F(FActorTest, SetOwnerMovesBetweenOwnersAndToNone)
{
	FEventProbeClass& P = FEventProbeClass::Get();
	AActor* A = SpawnProbe();
	AActor* B = SpawnProbe();
	AActor* Child = Spawn<AActor>();
	Child->SetOwner(A);
	Child->SetOwner(B);
	EXPECT_EQ(P.Int(A, P.LostCount), 1);
	EXPECT_EQ(P.Int(B, P.GainedCount), 1);
	// Going to no owner still tells the old one, so B ends with one gain and one loss.
	Child->SetOwner(nullptr);
	EXPECT_EQ(Child->Owner, nullptr);
	EXPECT_EQ(P.Int(B, P.LostCount), 1);
}

TEST_F(FActorTest, EventsAreDroppedBeforePlayBeginsAndDuringCollection)
{
	FEventProbeClass& P = FEventProbeClass::Get();
	// Each row gives the state of the three gates and the number of gained events the parent
	// should have counted. Only the row with all three open expects 1.
	struct FCase
	{
		const char* Name;
		UBOOL PlayBegun;
		UBOOL Collecting;
		UBOOL HasLevel;
		INT Expected;
	};
	const FCase Cases[] = {
	    {"playing", 1, 0, 1, 1},
	    {"before play", 0, 0, 1, 0},
	    {"during collection", 1, 1, 1, 0},
	    {"no level", 1, 0, 0, 0},
	};
	for (const FCase& C : Cases)
	{
		AActor* Parent = SpawnProbe();
		// The level is taken away after the spawn and from the parent alone, because the parent is
		// the actor that receives the event.
		if (!C.HasLevel)
			Parent->Level = nullptr;
		// The child is spawned before the flags change, so only the SetOwner call below runs under
		// the state of the case.
		AActor* Child = Spawn<AActor>();
		Info->bPlayBegun = C.PlayBegun;
		const UBOOL Saved = GIsGarbageCollecting;
		GIsGarbageCollecting = C.Collecting;
		Child->SetOwner(Parent);
		// Both flags go back before any check or the next spawn, so that one case can't leak its
		// state into the following one.
		GIsGarbageCollecting = Saved;
		Info->bPlayBegun = 1;
		EXPECT_EQ(P.Int(Parent, P.GainedCount), C.Expected) << C.Name;
		// The gate drops the event and not the change: the owner link is set in all four cases.
		EXPECT_EQ(Child->Owner, Parent) << C.Name;
	}
}

TEST_F(FActorTest, OwnerLoopsAreRefused)
{
	FEventProbeClass& P = FEventProbeClass::Get();
	AActor* A = SpawnProbe();
	AActor* B = SpawnProbe();
	AActor* C = SpawnProbe();

	// The shortest loop. The call must leave the owner at none and send no gained event.
	A->SetOwner(A);
	EXPECT_EQ(A->Owner, nullptr) << "self";
	EXPECT_EQ(P.Int(A, P.GainedCount), 0);

	B->SetOwner(A);
	// B already belongs to A, so walking up from B reaches A again. The refused call leaves A
	// without an owner and B without a gain.
	A->SetOwner(B);
	EXPECT_EQ(A->Owner, nullptr) << "A->B->A";
	EXPECT_EQ(P.Int(B, P.GainedCount), 0);

	// The chain is now C, B, A. Giving A to C would close it after three links, which a check of
	// the direct owner alone would not notice.
	C->SetOwner(B);
	// B was given to A earlier, so the flag is cleared to show that a refused call doesn't mark
	// the actor dirty.
	A->bRepDirty = 0;
	A->SetOwner(C);
	EXPECT_EQ(A->Owner, nullptr) << "three links";
	EXPECT_FALSE(A->bRepDirty);
	EXPECT_EQ(P.Int(C, P.GainedCount), 0);
	// A chain without a loop is fine.
	AActor* D = Spawn<AActor>();
	// Walking up from D gives C, B, A and then none. A long chain is accepted as long as it
	// doesn't come back to the actor being owned.
	D->SetOwner(C);
	EXPECT_EQ(D->Owner, C);
}

TEST_F(FActorTest, TopPlayerControllerFollowsTheOwners)
{
	APlayerController* PC = Spawn<APlayerController>();
	AActor* A = Spawn<AActor>();
	AActor* B = Spawn<AActor>();
	// A controller without an owner is the top of its own chain and so answers itself.
	EXPECT_EQ(PC->GetTopPlayerController(), PC);
	EXPECT_EQ(A->GetTopPlayerController(), nullptr);
	B->SetOwner(PC);
	A->SetOwner(B);
	EXPECT_EQ(A->GetTopPlayerController(), PC);
	// The top of the chain is asked, not the actors on the way.
	APlayerController* Middle = Spawn<APlayerController>();
	AActor* Top = Spawn<AActor>();
	// A's chain becomes A, Middle, Top. Middle is a player controller but Top is a plain actor, so
	// the answer is none.
	Middle->SetOwner(Top);
	A->SetOwner(Middle);
	EXPECT_EQ(A->GetTopPlayerController(), nullptr);
}

/*-----------------------------------------------------------------------------
    Loading.
-----------------------------------------------------------------------------*/

TEST_F(FActorTest, PostLoadPrunesAttachedAndTouchingActors)
{
	AActor* A = Spawn<AActor>();
	AActor* OnA = Spawn<AActor>();
	AActor* Elsewhere = Spawn<AActor>();
	AActor* Other = Spawn<AActor>();
	AActor* Deleted = Spawn<AActor>();
	AActor* Toucher = Spawn<AActor>();
	// OnA is the only listed actor that is both based on A and alive. The other entries each break
	// one rule: null, based on another actor, or deleted.
	OnA->Base = A;
	Elsewhere->Base = Other;
	// Its base is right, so only the delete flag can be the reason for its removal.
	Deleted->Base = A;
	Deleted->bDeleteMe = 1;
	A->AttachedActors.AddItem(nullptr);
	A->AttachedActors.AddItem(Elsewhere);
	// The same bad entry stands twice in a row. A loop that removes by index and then steps
	// forward would skip the second one.
	A->AttachedActors.AddItem(Elsewhere);
	A->AttachedActors.AddItem(OnA);
	A->AttachedActors.AddItem(Deleted);
	// The entries to be dropped come first, so the survivor has to move from index 2 to index 0.
	A->TouchingActors.AddItem(Deleted);
	A->TouchingActors.AddItem(nullptr);
	A->TouchingActors.AddItem(Toucher);
	A->PostLoad();
	// A fatal check, because the next line indexes the array and needs the one element.
	ASSERT_EQ(A->AttachedActors.Num(), 1);
	EXPECT_EQ(A->AttachedActors(0), OnA);
	ASSERT_EQ(A->TouchingActors.Num(), 1);
	EXPECT_EQ(A->TouchingActors(0), Toucher);
}

TEST_F(FActorTest, PostLoadBreaksAnOwnerLoop)
{
	AActor* A = Spawn<AActor>();
	AActor* B = Spawn<AActor>();
	AActor* C = Spawn<AActor>();
	// As a damaged package could hold them.
	A->Owner = B;
	B->Owner = C;
	C->Owner = A;
	// The order of these calls decides which link is cut. A is loaded first, finds itself again
	// through B and C, and drops its own owner. B and C then see a chain that ends at A and keep
	// theirs.
	A->PostLoad();
	B->PostLoad();
	C->PostLoad();
	EXPECT_EQ(A->Owner, nullptr);
	EXPECT_EQ(B->Owner, C);
	EXPECT_EQ(C->Owner, A);
	// Having no owner is an allowed answer and can't form a loop.
	EXPECT_TRUE(A->CanBeOwnedBy(nullptr));
	// Every owner walk ends.
	EXPECT_EQ(B->GetTopPlayerController(), nullptr);
}

/*-----------------------------------------------------------------------------
    Saving and reference collection.
-----------------------------------------------------------------------------*/

TEST_F(FActorTest, OnlyCollectorsSeeTheProjections)
{
	AActor* A = Spawn<AActor>();
	AProjector* ProjectorActor = Spawn<AProjector>();
	AProjector* StaticProjectorActor = Spawn<AProjector>();
	UMaterial* Material = ConstructObject<UTexture>(UTexture::StaticClass(), UObject::GetTransientPackage());
	// This local hides the level info that other tests reach under the same name.
	FProjectorRenderInfo* Info = new FProjectorRenderInfo;
	Info->Projector = ProjectorActor;
	Info->Material = Material;
	// The actor's list holds the counted reference taken here, and destroying the actor gives it
	// back.
	A->Projectors.AddItem(Info->AddReference());
	// The static record points at a projector of its own, so the collector's list shows which of
	// the two record kinds was walked.
	FProjectorRenderInfo* StaticInfo = new FProjectorRenderInfo;
	StaticInfo->Projector = StaticProjectorActor;
	FStaticProjectorInfo* Static = new FStaticProjectorInfo;
	Static->RenderInfo = StaticInfo->AddReference();
	A->StaticProjectors.AddItem(Static);

	// Neither saving nor persistent, so Serialize must report the objects reached only through the
	// projection records. A collection that missed them could destroy them while still in use.
	FObjectRecorder Collector(0);
	A->Serialize(Collector);
	EXPECT_NE(Collector.Seen.FindItemIndex(ProjectorActor), INDEX_NONE);
	EXPECT_NE(Collector.Seen.FindItemIndex(Material), INDEX_NONE);
	EXPECT_NE(Collector.Seen.FindItemIndex(StaticProjectorActor), INDEX_NONE);

	// A saving archive must not meet either projector, or these run-time links would be written
	// along with the actor.
	FObjectRecorder Saver(1);
	A->Serialize(Saver);
	EXPECT_EQ(Saver.Seen.FindItemIndex(ProjectorActor), INDEX_NONE);
	EXPECT_EQ(Saver.Seen.FindItemIndex(StaticProjectorActor), INDEX_NONE);

	// Destroying the actor releases its references and frees the records.
	A->ConditionalDestroy();
	// The lists must be empty after destruction, since each entry is a heap record or a counted
	// reference that the actor gave up.
	EXPECT_EQ(A->Projectors.Num(), 0);
	EXPECT_EQ(A->StaticProjectors.Num(), 0);
}

/*-----------------------------------------------------------------------------
    Destruction.
-----------------------------------------------------------------------------*/

TEST_F(FActorTest, DestroyFreesKParamsExceptDuringCollection)
{
	AActor* Collected = Spawn<AActor>();
	// Any object serves here, because the test looks only at whether the link and the object
	// survive.
	UObject* KeptParams = Make<AActor>();
	Collected->KParams = KeptParams;
	Collected->ActorRenderData = new FDynamicActor;
	Collected->LightRenderData = new FDynamicLight;
	const UBOOL Saved = GIsGarbageCollecting;
	// The flag is set around the destroy call alone and restored before the checks and the second
	// half of the test.
	GIsGarbageCollecting = 1;
	Collected->ConditionalDestroy();
	GIsGarbageCollecting = Saved;
	// During a collection the parameters object is left alone and the link stays as it was. The
	// render data are plain heap records and not objects, so they are freed even then.
	EXPECT_EQ(Collected->KParams, KeptParams);
	EXPECT_EQ(Collected->ActorRenderData, nullptr);
	EXPECT_EQ(Collected->LightRenderData, nullptr);

	AActor* Destroyed = Spawn<AActor>();
	Destroyed->KParams = Make<AActor>();
	// The index is read while the object exists, because the link is null after the destroy call
	// and the object itself may no longer be read.
	const INT ParamsIndex = Destroyed->KParams->GetIndex();
	Destroyed->ConditionalDestroy();
	EXPECT_EQ(Destroyed->KParams, nullptr);
	// An empty slot in the object table shows that the parameters were really deleted and not
	// merely unlinked.
	EXPECT_EQ(UObject::GetIndexedObject(ParamsIndex), nullptr);
}

TEST_F(FActorTest, CleanupSubObjectsDeletesTheMeshInstance)
{
	AActor* A = Spawn<AActor>();
	A->MeshInstance = Make<AActor>();
	// As with the parameters above, the index must be taken before the object goes away.
	const INT Index = A->MeshInstance->GetIndex();
	A->CleanupSubObjects();
	EXPECT_EQ(A->MeshInstance, nullptr);
	EXPECT_EQ(UObject::GetIndexedObject(Index), nullptr);
	// With the mesh instance already gone, a repeated cleanup must find nothing to do.
	A->CleanupSubObjects();
}

TEST_F(FActorTest, DoCleanupClearsReferencesToDeletedActors)
{
	FEventProbeClass& P = FEventProbeClass::Get();
	AActor* A = SpawnProbe();
	AActor* Gone = Spawn<AActor>();
	AActor* Alive = Spawn<AActor>();
	*reinterpret_cast<UObject**>(reinterpret_cast<BYTE*>(A) + P.LastOther->Offset) = Gone;
	A->DoCleanup();
	// The referenced actor isn't marked deleted yet, so the first cleanup keeps the reference.
	// This shows that the delete flag is what the later clearing depends on.
	EXPECT_EQ(P.Object(A, P.LastOther), Gone);
	Gone->bDeleteMe = 1;
	A->DoCleanup();
	EXPECT_EQ(P.Object(A, P.LastOther), nullptr);
	*reinterpret_cast<UObject**>(reinterpret_cast<BYTE*>(A) + P.LastOther->Offset) = Alive;
	A->DoCleanup();
	// The property is the same as before and only the actor differs: a reference to a live actor
	// stays.
	EXPECT_EQ(P.Object(A, P.LastOther), Alive);
}

TEST_F(FActorTest, WeaponCleanupReachesItsFireModes)
{
	// A fire mode class with one actor reference.
	static UClass* FireClass = nullptr;
	// The class and its property are static so that they are built once per process. A second run
	// finds the class and skips the build.
	static UProperty* Target = nullptr;
	if (!FireClass)
	{
		FScriptClassBuilder B(TEXT("ActorTestScripts"), TEXT("ActorTestFire"), UWeaponFire::StaticClass());
		Target = B.AddProperty(TEXT("Target"), FSkType::Object(AActor::StaticClass()));
		ASSERT_TRUE(B.Finish()) << Narrow(*B.GetError());
		FireClass = B.GetClass();
		// Rooted because the static pointer is unknown to the collector, which could otherwise
		// destroy the class between uses.
		FireClass->AddToRoot();
	}
	AWeapon* W = Spawn<AWeapon>();
	AActor* Gone = Spawn<AActor>();
	Gone->bDeleteMe = 1;
	UWeaponFire* Fire = Make<UWeaponFire>(FireClass);
	*reinterpret_cast<UObject**>(reinterpret_cast<BYTE*>(Fire) + Target->Offset) = Gone;
	// The second slot is used, so a cleanup that looked at the first fire mode alone would fail.
	W->WeaponFires[1] = Fire;
	// Only the weapon is asked to clean up. The reference sits in the fire mode, so the weapon has
	// to pass the cleanup on to it.
	W->DoCleanup();
	EXPECT_EQ(*reinterpret_cast<UObject**>(reinterpret_cast<BYTE*>(Fire) + Target->Offset), nullptr);
}

/*-----------------------------------------------------------------------------
    Small answers.
-----------------------------------------------------------------------------*/

TEST_F(FActorTest, WorldLightRadius)
{
	const struct
	{
		FLOAT Radius;
		FLOAT Expected;
	} Cases[] = {{0.f, 25.f}, {1.f, 50.f}, {3.f, 100.f}, {-1.f, 0.f}};
	AActor* A = Spawn<AActor>();
	// The expected values follow 25 * (radius + 1): 0 gives 25, 3 gives 100 and -1 gives 0.
	for (const auto& C : Cases)
	{
		A->LightRadius = C.Radius;
		EXPECT_FLOAT_EQ(A->WorldLightRadius(), C.Expected) << C.Radius;
	}
}

TEST_F(FActorTest, TypeQueriesAndSelfAnswers)
{
	AActor* A = Spawn<AActor>();
	ABrush* B = Spawn<ABrush>();
	// A volume is a kind of brush, which is why its row expects yes to both questions while the
	// plain brush expects only the first.
	AVolume* V = Spawn<ABlockingVolume>();
	APawn* Pawn = Spawn<AScout>();
	AProjectile* Proj = Spawn<AProjectile>();
	APlayerController* PC = Spawn<ACamera>();
	const struct
	{
		AActor* Actor;
		UBOOL Brush, Volume;
	} Cases[] = {{A, 0, 0}, {B, 1, 0}, {V, 1, 1}, {Pawn, 0, 0}, {PC, 0, 0}};
	for (const auto& C : Cases)
	{
		EXPECT_EQ(C.Actor->IsABrush(), C.Brush) << Narrow(C.Actor->GetClass()->GetName());
		EXPECT_EQ(C.Actor->IsAVolume(), C.Volume) << Narrow(C.Actor->GetClass()->GetName());
		EXPECT_FALSE(C.Actor->IsAMover());
		EXPECT_EQ(C.Actor->GetHitActor(), C.Actor);
	}
	EXPECT_EQ(Pawn->GetAPawn(), Pawn);
	// The typed getters answer null for an actor of another class, so callers can use them as a
	// cast with a test.
	EXPECT_EQ(A->GetAPawn(), nullptr);
	EXPECT_EQ(Proj->GetAProjectile(), Proj);
	EXPECT_EQ(A->GetAProjectile(), nullptr);
	EXPECT_EQ(PC->GetAPlayerController(), PC);
	EXPECT_EQ(A->GetAPlayerController(), nullptr);
	EXPECT_EQ(A->GetAMover(), nullptr);
	EXPECT_EQ(A->getKModel(), nullptr);
	EXPECT_TRUE(A->KRepulsorsShouldHit(B));
	EXPECT_FALSE(A->ShouldTickInEntry());
	EXPECT_FALSE(A->IsPendingKill());
	// The delete flag alone makes the actor count as pending kill; nothing is destroyed here.
	A->bDeleteMe = 1;
	EXPECT_TRUE(A->IsPendingKill());
}

TEST_F(FActorTest, GetSkinAnswersOnlyInsideTheArray)
{
	AActor* A = Spawn<AActor>();
	// The test only compares this pointer, so the kind of object behind it doesn't matter.
	UMaterial* Skin = reinterpret_cast<UMaterial*>(Make<AActor>());
	A->Skins.AddItem(nullptr);
	A->Skins.AddItem(Skin);
	const struct
	{
		INT Index;
		UMaterial* Expected;
	} Cases[] = {{-1, nullptr}, {0, nullptr}, {1, Skin}, {2, nullptr}, {INT(0x80000000), nullptr}};
	// With two skins, the valid indices are 0 and 1. Index 0 answers null because the entry is
	// null, and 2 because it is one past the end. The lowest INT is tried besides -1 to cover the
	// far end of the negative range.
	for (const auto& C : Cases)
		EXPECT_EQ(A->GetSkin(C.Index), C.Expected) << C.Index;
}

TEST_F(FActorTest, ScriptInitBindsLevelAndItsLevelObject)
{
	// A real (empty) level: the actor keeps it, and whatever destroys the
	// actor later (a collection) reaches into it.
	ULevel* Level = ConstructObject<ULevel>(ULevel::StaticClass(), UObject::GetTransientPackage());
	// Set before the spawn, because the actor takes its level object from the level info while it
	// is being spawned.
	Info->XLevel = Level;
	AActor* A = Spawn<AActor>();
	EXPECT_EQ(A->Level, Info);
	EXPECT_EQ(A->XLevel, Level);
	// The level info is put back to having no level object, so actors spawned from it later are
	// not bound to this one.
	Info->XLevel = nullptr;
}

TEST_F(FActorTest, ZoneEditsKeepTheUnscaledFog)
{
	AZoneInfo* Z = Spawn<AZoneInfo>();
	Z->DistanceFogEnd = 1234.f;
	Z->AmbientHue = 40;
	Z->AmbientSaturation = 100;
	Z->AmbientBrightness = 200;
	// The edit hook does both jobs checked below: it copies the fog end into the unscaled field
	// and works out the ambient vector from the three byte values.
	Z->PostEditChange();
	EXPECT_EQ(Z->UnscaledDistanceFogEnd, 1234.f);
	const FPlane HSV = FGetHSV(40, 100, 200);
	EXPECT_EQ(Z->AmbientVector, FVector(HSV.X, HSV.Y, HSV.Z));
}

TEST_F(FActorTest, BrushPlacementReset)
{
	ABrush* B = Spawn<ABrush>();
	// InitPosRotScale needs a brush with a model set, but the test never looks inside the model.
	B->Brush = reinterpret_cast<UModel*>(Make<AActor>());
	B->Location = FVector(1, 2, 3);
	B->Rotation = FRotator(4, 5, 6);
	B->PrePivot = FVector(7, 8, 9);
	B->MainScale.Scale = FVector(2, 2, 2);
	B->PostScale.SheerRate = 3.f;
	B->InitPosRotScale();
	EXPECT_EQ(B->Location, FVector(0, 0, 0));
	EXPECT_EQ(B->Rotation, FRotator(0, 0, 0));
	EXPECT_EQ(B->PrePivot, FVector(0, 0, 0));
	// The scale goes back to 1 and not to 0, since 1 leaves points unchanged while 0 would flatten
	// the brush.
	EXPECT_EQ(B->MainScale.Scale, FVector(1, 1, 1));
	EXPECT_EQ(B->PostScale.SheerRate, 0.f);
	// Detached so that no later destruction or collection of the brush follows this pointer as a
	// model.
	B->Brush = nullptr;
}

// Copying a brush's placement rebuilds its model's bounds from the
// polygons; loading a brush marks its model and polygons transactional.
TEST_F(FActorTest, BrushCopyRebuildsTheBoundAndPostLoadMarksTheModel)
{
	// Gives every brush its own model and polygon list, so a change to one brush can't show up in
	// the other.
	auto MakeBrush = [&]()
	{
		ABrush* B = Spawn<ABrush>();
		B->Brush = ConstructObject<UModel>(UModel::StaticClass(), UObject::GetTransientPackage());
		B->Brush->Polys = ConstructObject<UPolys>(UPolys::StaticClass(), UObject::GetTransientPackage());
		return B;
	};
	ABrush* A = MakeBrush();
	ABrush* B = MakeBrush();
	FPoly Poly;
	Poly.NumVertices = 3;
	Poly.Vertices[0] = FVector(-10, 0, 0);
	Poly.Vertices[1] = FVector(10, 20, 0);
	Poly.Vertices[2] = FVector(0, 0, 30);
	// Placement new on the engine's array appends an element and builds the copy in it.
	new (A->Brush->Polys->Element) FPoly(Poly);
	B->Location = FVector(5, 6, 7);
	// B's polygon list is empty, so the bound checked below can only come from A's own polygon.
	// What is taken from B is the placement.
	A->CopyPosRotScaleFrom(B);
	EXPECT_EQ(A->Location, FVector(5, 6, 7));
	EXPECT_TRUE(A->Brush->BoundingBox.IsValid);
	// The bound stays in the model's own space. The smallest coordinates of the three vertices are
	// (-10, 0, 0) and the largest (10, 20, 30), with the copied location (5, 6, 7) not added.
	EXPECT_EQ(A->Brush->BoundingBox.Min, FVector(-10, 0, 0));
	EXPECT_EQ(A->Brush->BoundingBox.Max, FVector(10, 20, 30));

	// The flags are cleared first, so finding them set afterwards proves that PostLoad did it.
	A->Brush->ClearFlags(RF_Undoable);
	A->Brush->Polys->ClearFlags(RF_Undoable);
	A->PostLoad();
	EXPECT_TRUE(A->Brush->GetFlags() & RF_Undoable);
	EXPECT_TRUE(A->Brush->Polys->GetFlags() & RF_Undoable);
	// A model may come without polygons. PostLoad must then still mark the model and pass over the
	// missing list.
	B->Brush->Polys = nullptr;
	B->Brush->ClearFlags(RF_Undoable);
	B->PostLoad();
	EXPECT_TRUE(B->Brush->GetFlags() & RF_Undoable);
}

TEST(ActorKarma, AnActorWithoutABodyAnswersNone)
{
	// This test has no fixture, so it starts the object system itself before making an actor.
	StartObjects();
	AActor* A = Make<AActor>();
	// None of these calls may rely on a body having been created. The order is set up, end the
	// dynamics, drop the pairs, then tear down, and the last step is repeated with no actor at
	// all.
	KInitActorKarma(A);
	KTermActorDynamics(A);
	KGoodbyeActorAffectedPairs(A);
	KTermActorKarma(A);
	KTermActorKarma(nullptr);
	EXPECT_FALSE(A->KIsAwake());
	// False tells the caller that the command was not handled here.
	EXPECT_FALSE(KExecCommand(TEXT("KSTEP"), GLog));
}

// Binding a player: the player leaves its old controller; without a net
// driver (standalone) a requested speed above 1800 changes nothing.
TEST_F(FActorTest, SetPlayerMovesThePlayerToTheNewController)
{
	UPlayer* Player = ConstructObject<UPlayer>(UPlayer::StaticClass(), UObject::GetTransientPackage());
	Player->NetSpeed = 2600;
	APlayerController* First = Spawn<APlayerController>();
	APlayerController* Second = Spawn<APlayerController>();
	// Well above both 1800 and the player's 2600, so a speed change would show in the final
	// NetSpeed check.
	Second->RequestedNetSpeed = 10000;
	// The capture must exist before SetPlayer runs, or the line it logs would be missed.
	ZrTest::FLogCapture Log;
	First->SetPlayer(Player);
	bool Logged = false;
	for (const std::string& Line : Log.NarrowLines())
		Logged |= Line.find("SET PLAYER!") != std::string::npos;
	EXPECT_TRUE(Logged);
	EXPECT_EQ(First->Player, Player);
	EXPECT_EQ(Player->Actor, First);
	EXPECT_EQ(Player->ScriptController, First);
	// The player still belongs to First. The call has to clear First's link as well as set the new
	// ones, or two controllers would claim one player.
	Second->SetPlayer(Player);
	EXPECT_EQ(First->Player, nullptr);
	EXPECT_EQ(Second->Player, Player);
	EXPECT_EQ(Player->Actor, Second);
	EXPECT_EQ(Player->ScriptController, Second);
	EXPECT_EQ(Player->NetSpeed, 2600);
	// The links are undone on both sides before the player is destroyed, so that Second isn't left
	// holding a pointer to a dead object.
	Second->Player = nullptr;
	Player->Actor = nullptr;
	Player->ScriptController = nullptr;
	Player->ConditionalDestroy();
}
