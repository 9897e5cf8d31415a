// Registration of the actor classes, each case in a fresh process.
#include "ActorTestSupport.h"

#include <cstdlib>

using ZrEngineTest::CountClassesNamed;

namespace
{
// Exit code: one bit per failed check.
[[noreturn]] void ExitWith(INT Fails)
{
	// Ends the process at once, without static destructors or exit handlers that could run into a
	// half-started object system. The largest mask used is 255, which still fits an eight-bit exit
	// status.
	std::_Exit(Fails);
}

void FirstUseMakesTheChainOnce()
{
	INT Fails = 0;
	// Names come first, then the core classes, then the object system. No actor class may be
	// touched before the slot check below.
	FName::StaticInit();
	RegisterCoreClasses();
	UObject::StaticInit();
	// Reading the slot doesn't create the class, whereas StaticClass does. A filled slot here
	// means that something made the class too early.
	if (*AScout::StaticClassSlot() || *APawn::StaticClassSlot() || *AActor::StaticClassSlot())
		Fails |= 1;
	// Only Scout is asked for. Pawn and Actor must appear in their slots as a side effect of
	// building its super classes.
	UClass* Scout = AScout::StaticClass();
	UClass* Pawn = *APawn::StaticClassSlot();
	UClass* Actor = *AActor::StaticClassSlot();
	// Leaves early because every later check reads through these pointers.
	if (!Pawn || !Actor)
		ExitWith(Fails | 2);
	// Each is completed (and so registered) after its super class: the
	// chain is finished from Object down.
	if (!(Actor->GetIndex() < Pawn->GetIndex() && Pawn->GetIndex() < Scout->GetIndex()))
		Fails |= 4;
	// Completed: linked to their super classes, within Object, of class Class.
	if (Scout->GetSuperClass() != Pawn || Pawn->GetSuperClass() != Actor ||
	    Actor->GetSuperClass() != UObject::StaticClass())
		Fails |= 8;
	if (Scout->ClassWithin != UObject::StaticClass() || Scout->GetClass() != UClass::StaticClass())
		Fails |= 16;
	// A second call does nothing new.
	const INT Objects = UObject::GetObjectTableSize();
	// An unchanged table size shows that the second call made no object at all, and not just that
	// it returned the same class.
	if (AScout::StaticClass() != Scout || UObject::GetObjectTableSize() != Objects)
		Fails |= 32;
	if (CountClassesNamed(TEXT("Scout")) != 1 || CountClassesNamed(TEXT("Pawn")) != 1)
		Fails |= 64;
	ExitWith(Fails);
}

void ClassesMadeBeforeStartUpRegisterOnceAfter()
{
	INT Fails = 0;
	FName::StaticInit();
	// Only names exist at this point. The classes are made before the core classes and the object
	// system, and have to wait for start-up to be registered.
	UClass* Vignette = AVignette::StaticClass();
	UClass* Hud = AHUD::StaticClass();
	if (!Vignette || !Hud)
		ExitWith(1);
	RegisterCoreClasses();
	UObject::StaticInit();
	if (appStrcmp(Vignette->GetName(), TEXT("Vignette")) != 0)
		Fails |= 2;
	if (!Vignette->GetOuter() || appStrcmp(Vignette->GetOuter()->GetName(), TEXT("Engine")) != 0)
		Fails |= 4;
	if (CountClassesNamed(TEXT("Vignette")) != 1 || CountClassesNamed(TEXT("HUD")) != 1)
		Fails |= 8;
	if (FindObject<UClass>(ANY_PACKAGE, TEXT("Vignette")) != Vignette)
		Fails |= 16;
	// The given flags 0xC joined with the 0x12 that the class object adds make 0x1E.
	if (Hud->ClassFlags != 0x1E)
		Fails |= 32;
	if (Vignette->GetSuperClass() != AActor::StaticClass())
		Fails |= 64;
	// Registering everything afterwards keeps the one class object.
	RegisterEngineClasses();
	// The full registration meets a class that is already there and must reuse it. A second object
	// of that name would leave old pointers to the wrong class.
	if (AVignette::StaticClass() != Vignette || CountClassesNamed(TEXT("Vignette")) != 1)
		Fails |= 128;
	ExitWith(Fails);
}
} // namespace

TEST(ActorRegistration, FirstUseMakesTheChainOnce)
{
	// The function runs in a child process, since start-up can be done only once and this process
	// may have done it. A failing status is read as bits: 12 means that checks 4 and 8 failed.
	EXPECT_EXIT(FirstUseMakesTheChainOnce(), testing::ExitedWithCode(0), "");
}

TEST(ActorRegistration, ClassesMadeBeforeStartUpRegisterOnceAfter)
{
	EXPECT_EXIT(ClassesMadeBeforeStartUpRegisterOnceAfter(), testing::ExitedWithCode(0), "");
}

TEST(ActorRegistration, NamesFlagsAndSupersFollowTheTable)
{
	ZrActorTest::StartObjects();
	const struct
	{
		UClass* Class;
		const TCHAR* Name;
		UClass* Super;
		DWORD Flags; // as given; the class object adds 0x12
	} Cases[] = {
	    {AActor::StaticClass(), TEXT("Actor"), UObject::StaticClass(), 0x800},
	    {APawn::StaticClass(), TEXT("Pawn"), AActor::StaticClass(), 0x804},
	    {AController::StaticClass(), TEXT("Controller"), AActor::StaticClass(), 0x804},
	    {AAIController::StaticClass(), TEXT("AIController"), AController::StaticClass(), 0x4},
	    {ACamera::StaticClass(), TEXT("Camera"), APlayerController::StaticClass(), 0x4},
	    {AHUD::StaticClass(), TEXT("HUD"), AActor::StaticClass(), 0xC},
	    {AVignette::StaticClass(), TEXT("Vignette"), AActor::StaticClass(), 0x8},
	    {ASVehicleFactory::StaticClass(), TEXT("SVehicleFactory"), AActor::StaticClass(), 0},
	    {UTextToSpeechAlias::StaticClass(), TEXT("TextToSpeechAlias"), UObject::StaticClass(), 0x4},
	    {AVolume::StaticClass(), TEXT("Volume"), ABrush::StaticClass(), 0},
	    {ADecorationList::StaticClass(), TEXT("DecorationList"), AKeypoint::StaticClass(), 0},
	    {ADecoVolumeObject::StaticClass(), TEXT("DecoVolumeObject"), AActor::StaticClass(), 0},
	    {ALevelInfo::StaticClass(), TEXT("LevelInfo"), AZoneInfo::StaticClass(), 0x804},
	    {AWeaponAttachment::StaticClass(), TEXT("WeaponAttachment"), AInventoryAttachment::StaticClass(), 0x800},
	    {UPlayerInput::StaticClass(), TEXT("PlayerInput"), UObject::StaticClass(), 0xC},
	    {UCheatManager::StaticClass(), TEXT("CheatManager"), UObject::StaticClass(), 0},
	    {UAdminBase::StaticClass(), TEXT("AdminBase"), UObject::StaticClass(), 0},
	    {APrecacheHack::StaticClass(), TEXT("PrecacheHack"), AActor::StaticClass(), 0},
	    {AMaplistManagerBase::StaticClass(), TEXT("MaplistManagerBase"), AInfo::StaticClass(), 0},
	    {AVoiceChatReplicationInfo::StaticClass(), TEXT("VoiceChatReplicationInfo"), AReplicationInfo::StaticClass(),
	     0x804},
	    {AVoiceChatRoom::StaticClass(), TEXT("VoiceChatRoom"), AInfo::StaticClass(), 0},
	    {APlayerChatManager::StaticClass(), TEXT("PlayerChatManager"), AInfo::StaticClass(), 0},
	};
	// Each message prints the name of the class, because the loop would otherwise not tell which
	// row failed.
	for (const auto& C : Cases)
	{
		EXPECT_EQ(appStrcmp(C.Class->GetName(), C.Name), 0) << ZrActorTest::Narrow(C.Class->GetName());
		EXPECT_EQ(C.Class->GetSuperClass(), C.Super) << ZrActorTest::Narrow(C.Class->GetName());
		// The abstract flag is masked out, so the table says nothing about it. For Pawn the rest
		// must be 0x804 | 0x12 = 0x816.
		EXPECT_EQ(C.Class->ClassFlags & ~DWORD(CLASS_Abstract), C.Flags | 0x12)
		    << ZrActorTest::Narrow(C.Class->GetName());
		EXPECT_EQ(appStrcmp(C.Class->GetOuter()->GetName(), TEXT("Engine")), 0)
		    << ZrActorTest::Narrow(C.Class->GetName());
		EXPECT_EQ(C.Class->ClassConfigName, FName(TEXT("System"))) << ZrActorTest::Narrow(C.Class->GetName());
	}
	// Every actor class of the registration is in the package's list.
	INT Actors = 0;
// Turns each entry of the class list into one increment, so the sum is the length of the list.
// Adding or removing an actor class means changing the expected number below.
#define ZR_COUNT_CLASS(T) Actors++;
	ZR_ACTOR_CLASSES(ZR_COUNT_CLASS)
#undef ZR_COUNT_CLASS
	EXPECT_EQ(Actors, 94);
	// The package list is searched by the C++ name with its prefix, unlike the class objects
	// above, which are named without it.
	EXPECT_NE(appEnginePackageInfo().FindClass(TEXT("AScout")), nullptr);
	EXPECT_NE(appEnginePackageInfo().FindClass(TEXT("ADecorationList")), nullptr);
	EXPECT_NE(appEnginePackageInfo().FindClass(TEXT("ADecoVolumeObject")), nullptr);
}
