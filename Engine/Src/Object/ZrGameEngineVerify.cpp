// The check of every map load that each script class has the size of its
// native class and that four members sit where the native code reads them.
#include "Engine.h"

#include <cstddef>

namespace
{
// The classes checked, in order, by their native names. Classes not built
// yet are skipped; they join the check by registering.
const TCHAR* const GVerifiedClasses[] = {
    TEXT("UEngine"), TEXT("UStreamTag"), TEXT("UStreamBase"), TEXT("UStream"), TEXT("UStreamInterface"),
    TEXT("UStreamInteraction"), TEXT("UInteraction"), TEXT("UInteractions"), TEXT("USpline"),
    TEXT("ADecoVolumeObject"), TEXT("AActor"), TEXT("ADecorationList"), TEXT("AKeypoint"),
    TEXT("APlayerChatManager"), TEXT("AInfo"), TEXT("AVoiceChatRoom"), TEXT("AVoiceChatReplicationInfo"),
    TEXT("AReplicationInfo"), TEXT("UTrailEmitter"), TEXT("UParticleEmitter"), TEXT("UCubemap"), TEXT("UTexture"),
    TEXT("UBitmapMaterial"), TEXT("URenderedMaterial"), TEXT("UMaterial"), TEXT("UPalette"),
    TEXT("UTerrainMaterial"), TEXT("ATerrainInfo"), TEXT("USVehicleWheel"), TEXT("ASVehicle"), TEXT("AVehicle"),
    TEXT("APawn"), TEXT("AStaticMeshActor"), TEXT("USpriteEmitter"), TEXT("USparkEmitter"),
    TEXT("UAnimNotify_MatSubAction"), TEXT("UAnimNotify"), TEXT("UAnimNotify_Scripted"), TEXT("UAnimNotify_Script"),
    TEXT("UAnimNotify_Sound"), TEXT("UAnimNotify_DestroyEffect"), TEXT("UAnimNotify_Effect"),
    TEXT("UShadowBitmapMaterial"), TEXT("AAntiTamperActor"), TEXT("UScriptedTexture"), TEXT("ALookTarget"),
    TEXT("USubActionSubTitle"), TEXT("UMatSubAction"), TEXT("UMatObject"), TEXT("USubActionSceneSpeed"),
    TEXT("USubActionGameSpeed"), TEXT("USubActionOrientation"), TEXT("USubActionCameraShake"),
    TEXT("USubActionFOV"), TEXT("USubActionTrigger"), TEXT("USubActionFade"), TEXT("AMatDemoActor"),
    TEXT("UActionPause"), TEXT("UMatAction"), TEXT("UActionMoveCamera"), TEXT("UMeshObject"),
    TEXT("ASceneManager"), TEXT("UProjectorMaterial"), TEXT("AProjector"), TEXT("UPlayInfo"), TEXT("UPlayer"),
    TEXT("UParticleMaterial"), TEXT("AEmitter"), TEXT("AMover"), TEXT("UMeshEmitter"), TEXT("UOpacityModifier"),
    TEXT("UModifier"), TEXT("UMaterialSequence"), TEXT("UMaterialSwitch"), TEXT("UFinalBlend"),
    TEXT("UVertexColor"), TEXT("UTexCoordSource"), TEXT("UTexModifier"), TEXT("UTexMatrix"), TEXT("UTexEnvMap"),
    TEXT("UTexOscillator"), TEXT("UTexOscillatorTriggered"), TEXT("UTexRotator"), TEXT("UTexScaler"),
    TEXT("UVariableTexPanner"), TEXT("UTexPanner"), TEXT("UTexPannerTriggered"), TEXT("UFadeColor"),
    TEXT("UConstantMaterial"), TEXT("UConstantColor"), TEXT("UCombiner"), TEXT("UShader"), TEXT("UColorModifier"),
    TEXT("UInteractionMaster"), TEXT("UBaseGUIController"), TEXT("UConsole"), TEXT("AMaplistManagerBase"),
    TEXT("APrecacheHack"), TEXT("UCrosshairPack"), TEXT("UGameEngine"), TEXT("AFluidSurfaceOscillator"),
    TEXT("AFluidSurfaceInfo"), TEXT("UAdminBase"), TEXT("UPlayerInput"), TEXT("UCheatManager"), TEXT("UCanvas"),
    TEXT("UCameraOverlay"), TEXT("UCameraEffect"), TEXT("UMotionBlur"), TEXT("USubActionCameraEffect"),
    TEXT("UCacheManager"), TEXT("UBeamEmitter"), TEXT("UI3DL2Listener"), TEXT("USoundGroup"), TEXT("USound"),
    TEXT("UProceduralSound"), TEXT("AAnnouncerVoice"), TEXT("ARoadPathNode"), TEXT("APathNode"),
    TEXT("ANavigationPoint"), TEXT("AFlyingPathNode"), TEXT("UGameProfile"), TEXT("AMutator"),
    TEXT("AAvoidMarker"), TEXT("ATriggers"), TEXT("UManifest"), TEXT("AJumpDest"), TEXT("AJumpPad"),
    TEXT("AAntiPortalActor"), TEXT("AWeaponAttachment"), TEXT("AInventoryAttachment"), TEXT("ATeamInfo"),
    TEXT("AAutoDoor"), TEXT("ADoor"), TEXT("AAutoLadder"), TEXT("ALadder"), TEXT("ASmallNavigationPoint"),
    TEXT("ABlockingVolume"), TEXT("AVolume"), TEXT("ABrush"), TEXT("APotentialClimbWatcher"),
    TEXT("ALadderVolume"), TEXT("APhysicsVolume"), TEXT("ADefaultPhysicsVolume"), TEXT("ALineOfSightTrigger"),
    TEXT("AAIScript"), TEXT("ADamageType"), TEXT("ASVehicleTrigger"), TEXT("ASVehicleFactory"),
    TEXT("AVehiclePart"), TEXT("APlayerController"), TEXT("AController"), TEXT("AAIController"),
    TEXT("AAmmunition"), TEXT("AInventory"), TEXT("APowerups"), TEXT("APickup"), TEXT("AAmmo"), TEXT("ULogEntry"),
    TEXT("ULevelSummary"), TEXT("AGameReplicationInfo"), TEXT("AInternetInfo"), TEXT("ALinkedReplicationInfo"),
    TEXT("APlayerReplicationInfo"), TEXT("ALiftExit"), TEXT("ALiftCenter"), TEXT("ASavedMove"), TEXT("AHUD"),
    TEXT("AWarpZoneMarker"), TEXT("ATrigger"), TEXT("AAIMarker"), TEXT("AInventorySpot"), TEXT("APlayerStart"),
    TEXT("ATeleporter"), TEXT("AWarpZoneInfo"), TEXT("AZoneInfo"), TEXT("AProjectile"), TEXT("ADecoration"),
    TEXT("AInterpolationPoint"), TEXT("AScout"), TEXT("UReachSpec"), TEXT("ASkyZoneInfo"), TEXT("ACamera"),
    TEXT("AGameInfo"), TEXT("ALevelInfo"), TEXT("UTextToSpeechAlias"), TEXT("AAmbientSound"), TEXT("AVignette"),
    TEXT("ANote"), TEXT("UWeaponFire"), TEXT("AWeapon"), TEXT("APolyMarker"), TEXT("AClipMarker"), TEXT("ALight"),
    TEXT("AKRepulsor"), TEXT("AKVehicle"), TEXT("AKTire"), TEXT("AKActor"), TEXT("UKarmaParamsSkel"),
    TEXT("UKarmaParams"), TEXT("UKarmaParamsCollision"), TEXT("UKarmaParamsRBFull"), TEXT("AKCarWheelJoint"),
    TEXT("AKConstraint"), TEXT("AKConeLimit"), TEXT("AKHinge"), TEXT("AKBSJoint"), TEXT("AxWeatherEffect"),
    TEXT("AxProcMesh"), TEXT("AxPickUpBase"), TEXT("AxEmitter"), TEXT("ASceneSubtitles"), TEXT("AGameStats"),
    TEXT("AFileLog"),
};

// Checked a second time, in this order.
const TCHAR* const GVerifiedAgain[] = {TEXT("UCanvas"), TEXT("UCubemap"),     TEXT("UEngine"), TEXT("UGameEngine"),
                                       TEXT("UPalette"), TEXT("UPlayer"), TEXT("UTexture")};

// The registered native class of a native name ("UGameEngine"); null when
// it is not built.
UClass* NativeClassOf(const TCHAR* NativeName)
{
	// The class is looked up in the Engine package only, and NativeName + 1 drops the one-letter
	// prefix, so "UGameEngine" is sought as "GameEngine" and "AxEmitter" as "xEmitter". Every name
	// passed in must therefore carry exactly one prefix letter.
	UPackage* Engine = FindObject<UPackage>(nullptr, TEXT("Engine"));
	UClass* Class = Engine ? FindObject<UClass>(Engine, NativeName + 1) : nullptr;
	// A class found without CLASS_Native counts as not built, because there is no native size to
	// hold its script size against.
	return Class && (Class->ClassFlags & CLASS_Native) ? Class : nullptr;
}

// Returns 0 only for a real difference, which it has logged by then. A class that is not built
// gives 1, the same as a matching one, so a misspelt name in the lists would pass without a word.
UBOOL CheckSize(const TCHAR* NativeName)
{
	UClass* Class = NativeClassOf(NativeName);
	if (!Class)
		return 1;
	// Script is the size the property layout adds up to, Native the size recorded for the C++
	// class. If a script class gained one INT that its C++ class lacks, Script would be 4 or more
	// bytes larger and the check would report it.
	const INT Script = Class->GetPropertiesSize();
	const INT Native = Class->NativeSize;
	if (Script == Native)
		return 1;
	GLog->Logf(TEXT("VERIFY: Class %s size problem; Script=%i C++=%i"), NativeName, Script, Native);
	return 0;
}
} // namespace

// Returns 1 when sizes and offsets all agree. Nothing stops at the first difference: each is
// logged and remembered in Mismatch, so one run shows everything that has to be brought into line.
UBOOL appVerifyClassLayouts()
{
	guard(appVerifyClassLayouts);
	UBOOL Mismatch = 0;
	for (const TCHAR* Name : GVerifiedClasses)
		Mismatch |= !CheckSize(Name);
	// The engine classes have virtual functions and bases, for which GCC warns about offsetof. The
	// warning is switched off for this table alone, and the pop after it must stay paired with
	// this push.
	_Pragma("GCC diagnostic push") _Pragma("GCC diagnostic ignored \"-Winvalid-offsetof\"") const struct
	{
		const TCHAR* Class;
		const TCHAR* Member;
		// Where the C++ compiler placed the member, in bytes from the start of the object. The
		// loop below compares it with the offset the script property holds.
		INT NativeOffset;
	} Members[] = {
	    {TEXT("Actor"), TEXT("Owner"), INT(offsetof(AActor, Owner))},
	    {TEXT("Actor"), TEXT("TimerCounter"), INT(offsetof(AActor, TimerCounter))},
	    {TEXT("PlayerController"), TEXT("Player"), INT(offsetof(APlayerController, Player))},
	    {TEXT("Pawn"), TEXT("Health"), INT(offsetof(APawn, Health))},
	};
	_Pragma("GCC diagnostic pop")
	for (const auto& M : Members)
	{
		// Equal sizes do not prove equal layouts, since two swapped members leave the total
		// unchanged, so these members are compared by offset. The names here have no prefix
		// letter, unlike those in the lists, and are looked up in the package that holds the Actor
		// class.
		UClass* Class = FindObjectChecked<UClass>(AActor::StaticClass()->GetOuter(), M.Class);
		// The search compares names without regard to case and runs through all properties of the
		// class. For example, Health at 900 in script and 904 in C++ is logged and sets Mismatch,
		// while a name that no property bears leaves Mismatch as it was.
		for (TFieldIterator<UProperty> It(Class); It; ++It)
			if (appStricmp(It->GetName(), M.Member) == 0 && It->Offset != M.NativeOffset)
			{
				GLog->Logf(TEXT("VERIFY: Class %s Member %s problem: Script=%i C++=%i\n"), M.Class, M.Member,
				           It->Offset, M.NativeOffset);
				Mismatch = 1;
			}
	}
	// The result goes into the same Mismatch, so this pass can add a failure but never clear one.
	// A class of this list whose size differs is logged twice.
	for (const TCHAR* Name : GVerifiedAgain)
		Mismatch |= !CheckSize(Name);
	// Mismatch is 1 on trouble while callers expect 1 for success, hence the inversion.
	return !Mismatch;
	unguard;
}

// Turns the result into a fatal error. The comparison itself stays in appVerifyClassLayouts, which
// only logs and returns, so it can also be called where a mismatch must not end the process.
void UGameEngine::VerifyClasses()
{
	guard(UGameEngine::VerifyClasses);
	// By this point each difference has its own VERIFY line in the log. The error text names no
	// class, so those lines are the place to look.
	if (!appVerifyClassLayouts())
		appErrorf(TEXT("Engine C++/ZarnakScript class size mismatch"));
	unguard;
}
