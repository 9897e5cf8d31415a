// The base packages: Core's and Engine's script sides, written from the
// member tables of the native classes so that every script class's layout is
// its C++ class's. Core's classes exist in this process (native); their
// script properties are added to them before the package is saved. Engine's
// native code is not registered here: its script classes are made fresh,
// under the native classes' names, and bind to them when the game loads them.
// The other packages over these: DriverPackages.cpp, ModulePackages.cpp.
#include "BasePackageWriting.h"

#include "IpDrv.h"
#include "ZrCoreTables.h"
#include "ZrEngineTables.h"
#include "ZrGameNatives.h"
#include "ZrPackageMap.h"

#include <string.h>

namespace ZrBasePackages
{
/*-----------------------------------------------------------------------------
    Core.
-----------------------------------------------------------------------------*/

UBOOL BuildCore(const FContentContext& Context, UBOOL& Made, FString& Error)
{
	guard(BuildCore);
	UPackage* Core = FindObject<UPackage>(nullptr, TEXT("Core"));
	if (!Core)
	{
		Error = TEXT("no Core package");
		return 0;
	}
	// Every native class of Core with its native size, before anything is
	// added.
	TArray<UClass*> Classes;
	TArray<INT> Sizes;
	for (TObjectIterator<UClass> It; It; ++It)
		if (It->GetOuter() == Core && (It->GetFlags() & RF_Native))
		{
			Classes.AddItem(*It);
			Sizes.AddItem(It->GetPropertiesSize());
		}

	FTypeResolver Types(Core);
	if (!Made)
	{
	{
		// Object: its header, which script never touches.
		FScriptClassBuilder B(UObject::StaticClass());
		static_assert(sizeof(UObject) % 8 == 0, "the object header is covered by pointers");
		B.AddProperty(TEXT("ObjectInternal"), FSkType::Pointer(), CPF_Native | CPF_Transient,
		              INT(sizeof(UObject) / 8));
		// The math structs.
#define ZR_CORE_STRUCT(TStruct, ScriptName)                                                                            \
	if (UStruct* S = B.AddStruct(TEXT(#ScriptName)))                                                                  \
	{                                                                                                                  \
		if (!AddRows(B, S, Types, TMemberTable<TStruct>::Rows, TMemberTable<TStruct>::Count, Error))                   \
			return 0;                                                                                                  \
		FArchive LinkAr;                                                                                               \
		S->Link(LinkAr, 1);                                                                                            \
		if (S->GetPropertiesSize() != INT(sizeof(TStruct)))                                                           \
		{                                                                                                              \
			Error = FString::Printf(TEXT("struct %s is %i bytes, not %i"), TEXT(#ScriptName), S->GetPropertiesSize(), \
			                        INT(sizeof(TStruct)));                                                             \
			return 0;                                                                                                  \
		}                                                                                                              \
	}
		ZR_CORE_STRUCT_TABLES(ZR_CORE_STRUCT)
#undef ZR_CORE_STRUCT
		// The library natives the generated script calls.
		if (!appAddCoreLibraryScript(B, Error))
			return 0;
		if (!B.Finish())
		{
			Error = FString(TEXT("Object: ")) + B.GetError();
			return 0;
		}
	}
	{
		// Subsystem: the command executor's table pointer.
		FScriptClassBuilder B(USubsystem::StaticClass());
		B.AddProperty(TEXT("ExecVtbl"), FSkType::Pointer(), CPF_Native | CPF_Transient);
		if (!B.Finish())
		{
			Error = FString(TEXT("Subsystem: ")) + B.GetError();
			return 0;
		}
	}
	{
		typedef TMemberTable<UCommandlet> T;
		FScriptClassBuilder B(UCommandlet::StaticClass());
		if (!AddRows(B, nullptr, Types, T::Rows, T::Count, Error) || !AddEvents(B, Types, T::EventList, T::NumEvents, Error))
			return 0;
		if (!B.Finish())
		{
			Error = FString(TEXT("Commandlet: ")) + B.GetError();
			return 0;
		}
	}
	{
		// PackageMap: its native data only, which script never reads.
		FScriptClassBuilder B(UPackageMap::StaticClass());
		static_assert(sizeof(UPackageMap) % 8 == 0 && sizeof(UObject) % 8 == 0, "covered by pointers");
		B.AddProperty(TEXT("NativeData"), FSkType::Pointer(), CPF_Native | CPF_Transient,
		              INT((sizeof(UPackageMap) - sizeof(UObject)) / 8));
		if (!B.Finish())
		{
			Error = FString(TEXT("PackageMap: ")) + B.GetError();
			return 0;
		}
	}
	Made = 1;
	}
	// The classes with a script side are saved; the others stay in memory
	// and are imported from there.
	// Marked for the save only (the mark is never stored).
	for (UClass* C : {UObject::StaticClass(), USubsystem::StaticClass(), UCommandlet::StaticClass(),
	                  UPackageMap::StaticClass()})
	{
		C->ClearFlags(RF_Temporary);
		C->SetFlags(RF_CmdMarked);
	}
	(void)Sizes;
	const UBOOL Saved = SaveBase(Context, Core, TEXT("System/Core.q"), RF_CmdMarked);
	for (UClass* C : {UObject::StaticClass(), USubsystem::StaticClass(), UCommandlet::StaticClass(),
	                  UPackageMap::StaticClass()})
		C->ClearFlags(RF_CmdMarked);
	return Saved;
	unguard;
}

/*-----------------------------------------------------------------------------
    Engine.
-----------------------------------------------------------------------------*/

UBOOL SetCacheStandardContent(UClass* CacheManager)
{
	if (CacheManager->GetPropertiesSize() != INT(sizeof(UCacheManager)))
		return 0;
	TArray<FStandard>* Editions = appDefaultOf<TArray<FStandard>>(CacheManager, TEXT("DefaultContent"));
	if (!Editions)
		return 0;
	Editions->Empty();
	Editions->AddZeroed(3);
	(*Editions)(2).Maps.AddItem(TEXT("TG-CacheRoom"));
	(*Editions)(2).Packages.AddItem(TEXT("TestGame"));
	return 1;
}

UBOOL BuildEngine(const FContentContext& Context, UBOOL& Made, FString& Error)
{
	guard(BuildEngine);
	if (Made)
		return SaveMadePackage(Context, TEXT("Engine"), TEXT("System/Engine.q"));
	// The content cache's classes (module GameNatives) belong to Engine too.
	const FEngineClass Classes[] = {ZR_ENGINE_SCRIPT_CLASSES(ZR_SCRIPT_CLASS_ENTRY)
	                                    ZR_GAMENATIVES_SCRIPT_CLASSES(ZR_SCRIPT_CLASS_ENTRY)};

	UPackage* Engine = UObject::CreatePackage(nullptr, TEXT("Engine"));
	FTypeResolver Types(Engine);
	TArray<FScriptClassBuilder*> Builders;
	struct FCleanup
	{
		TArray<FScriptClassBuilder*>& B;
		~FCleanup()
		{
			for (FScriptClassBuilder* X : B)
				delete X;
		}
	} Cleanup{Builders};

	// The classes first, so that every reference finds its class.
	for (const FEngineClass& C : Classes)
	{
		UClass* Super = nullptr;
		for (INT i = 0; i < Builders.Num() && !Super; i++)
			if (appStrcmp(Classes[i].Name, C.Super) == 0)
				Super = Builders(i)->GetClass();
		if (!Super)
			Super = Types.FindClassRef(C.Super + 1);
		if (!Super)
		{
			Error = FString::Printf(TEXT("%s: no super class %s"), C.Name, C.Super);
			return 0;
		}
		Builders.AddItem(new FScriptClassBuilder(TEXT("Engine"), C.Name + 1, Super, C.Flags & ~DWORD(CLASS_Native),
		                                         TEXT("System")));
		if (Builders.Last()->HasError())
		{
			Error = Builders.Last()->GetError();
			return 0;
		}
	}
	// The key codes' names, declared by the interactions' class.
	for (INT i = 0; i < Builders.Num(); i++)
		if (appStrcmp(Classes[i].Name, TEXT("UInteractions")) == 0)
		{
			const TCHAR* const* KeyNames = appInputKeyNames();
			UEnum* Keys = Builders(i)->AddEnum(TEXT("EInputKey"), {KeyNames[0]});
			if (!Keys)
			{
				Error = Builders(i)->GetError();
				return 0;
			}
			for (INT k = 1; k < IK_MAX; k++)
				Keys->Names.AddItem(FName(KeyNames[k]));
		}
	// The texture groups' detail settings, declared by the client's class.
	for (INT i = 0; i < Builders.Num(); i++)
		if (appStrcmp(Classes[i].Name, TEXT("UClient")) == 0 &&
		    !Builders(i)->AddEnum(TEXT("ETextureDetail"),
		                          {TEXT("UltraHigh"), TEXT("VeryHigh"), TEXT("High"), TEXT("Higher"), TEXT("Normal"),
		                           TEXT("Lower"), TEXT("Low"), TEXT("VeryLow"), TEXT("UltraLow")}))
		{
			Error = Builders(i)->GetError();
			return 0;
		}
	// The particle emitter's enumerations.
	for (INT i = 0; i < Builders.Num(); i++)
		if (!appAddParticleEnums(*Builders(i), Classes[i].Name + 1, Error))
			return 0;
	// The structs, inside the class the list names.
#define ZR_ENGINE_STRUCT_ENTRY(TStruct, TOwner)                                                                        \
	{                                                                                                                  \
		FScriptClassBuilder* Owner = nullptr;                                                                          \
		for (INT i = 0; i < Builders.Num(); i++)                                                                       \
			if (appStrcmp(Classes[i].Name, TEXT(#TOwner)) == 0)                                                        \
				Owner = Builders(i);                                                                                   \
		UStruct* S = Owner ? Owner->AddStruct(&TEXT(#TStruct)[1]) : nullptr;                                           \
		if (!S || !AddRows(*Owner, S, Types, TMemberTable<TStruct>::Rows, TMemberTable<TStruct>::Count, Error))        \
		{                                                                                                              \
			if (!Error.Len())                                                                                          \
				Error = FString::Printf(TEXT("struct %s"), TEXT(#TStruct));                                           \
			return 0;                                                                                                  \
		}                                                                                                              \
		FArchive LinkAr;                                                                                               \
		S->Link(LinkAr, 1);                                                                                            \
	}
	ZR_ENGINE_STRUCT_TABLES(ZR_ENGINE_STRUCT_ENTRY)
	ZR_GAMENATIVES_STRUCT_TABLES(ZR_ENGINE_STRUCT_ENTRY)
#undef ZR_ENGINE_STRUCT_ENTRY
	// Then each class's fields and events, and the class is finished in
	// order (super classes first).
	for (INT i = 0; i < Builders.Num(); i++)
	{
		FScriptClassBuilder& B = *Builders(i);
		const FEngineClass& C = Classes[i];
		if (C.Table && !AddInterfacePad(B, *C.Table, Types, Error))
		{
			Error = FString::Printf(TEXT("%s: %s"), C.Name, *Error);
			return 0;
		}
		// A delegate's signature is one of the class's events: those come
		// first in a class with delegates.
		const UBOOL bEventsFirst = C.Table && HasDelegateRow(*C.Table);
		if (C.Table && bEventsFirst && !AddEvents(B, Types, C.Table->Events, C.Table->NumEvents, Error))
		{
			Error = FString::Printf(TEXT("%s: %s"), C.Name, *Error);
			return 0;
		}
		if (C.Table && (!AddRows(B, nullptr, Types, C.Table->Rows, C.Table->Count, Error) ||
		                (!bEventsFirst && !AddEvents(B, Types, C.Table->Events, C.Table->NumEvents, Error))))
		{
			Error = FString::Printf(TEXT("%s: %s"), C.Name, *Error);
			return 0;
		}
		if (!C.Table)
		{
			// A class without a table keeps its native data to itself: the
			// script class reserves the same bytes as one transient native
			// block, so that its subclasses lay out where C++ puts them.
			UClass* Super = B.GetClass()->GetSuperClass();
			const INT Used = Super ? (Super->GetPropertiesSize() + 3) & ~3 : 0;
			// A property holds at most 2048 elements: large blocks take
			// several ("NativeData", "NativeData1", ...).
			for (INT Done = Used, Part = 0; Done < C.Size; Part++)
			{
				const INT Piece = C.Size - Done < 2048 ? C.Size - Done : 2048;
				const FString PadName = Part ? FString::Printf(TEXT("NativeData%i"), Part) : FString(TEXT("NativeData"));
				const FMemberRow Pad = {EMemberKind::Byte, *PadName, Piece, CPF_Native | CPF_Transient, TEXT(""), 1, 1};
				if (!AddRows(B, nullptr, Types, &Pad, 1, Error))
				{
					Error = FString::Printf(TEXT("%s: %s"), C.Name, Part >= 4 ? TEXT("native data too large") : *Error);
					return 0;
				}
				Done += Piece;
			}
		}
		// The canvas's natives, Reset and defaults.
		if (appStrcmp(C.Name, TEXT("UCanvas")) == 0 && !appAddCanvasScript(B, Error))
			return 0;
		// The interactions' natives, events and the master's dispatch.
		if (!appAddInteractionScript(B, C.Name + 1, Error))
			return 0;
		// The controller natives bound by name, declared for script.
		if (!appAddControllerScript(B, C.Name + 1, Error))
			return 0;
		// The sound natives of actors and the players' hearing call.
		if (!appAddSoundScript(B, C.Name + 1, Error))
			return 0;
		// The collision, drawing, console, timing and force-feedback
		// natives, the volume test, warp zones, game info and weapon.
		if (!appAddActorNativesScript(B, C.Name + 1, Error))
			return 0;
		// The content cache's lists and records, for script.
		if (!appAddCacheManagerScript(B, C.Name + 1, Error))
			return 0;
		// Play info, the file log and the game statistics.
		if (!appAddGameNativesScript(B, C.Name + 1, Error))
			return 0;
		// ServerTravel(URL, bItems) records the travel for the engine's tick.
		if (appStrcmp(C.Name, TEXT("ALevelInfo")) == 0 && !SetServerTravelBody(B, Error))
			return 0;
		// Pawns and their inventory go along when a player travels.
		if (appStrcmp(C.Name, TEXT("APawn")) == 0 || appStrcmp(C.Name, TEXT("AInventory")) == 0)
			B.SetDefaultBool(TEXT("bTravel"), 1);
		// The animation and bone natives of actors and pawns.
		if (!appAddAnimScript(B, C.Name + 1, Error))
			return 0;
		// The cinematic natives bound by name, declared for script.
		if (!appAddCinematicsScript(B, C.Name + 1, Error))
			return 0;
		// The music player's natives bound by name.
		if (!appAddStreamScript(B, C.Name + 1, Error))
			return 0;
		// The vehicles' statistics lines and per-step code.
		if (!appAddVehicleScript(B, C.Name + 1, Error))
			return 0;
		// The particle natives bound by name and the emitter list.
		if (!appAddParticleScript(B, C.Name + 1, Error))
			return 0;
		// A player's view: 90 degrees wide.
		if (appStrcmp(C.Name, TEXT("APlayerController")) == 0)
			B.SetDefaultFloat(TEXT("FovAngle"), 90.f);
		if (!appAddProcMeshScript(B, C.Name + 1, Error))
			return 0;
		if (!appAddScriptedTextureScript(B, C.Name + 1, Error))
			return 0;
		if (!appAddTerrainScript(B, C.Name + 1, Error))
			return 0;
		if (!appAddProjectorScript(B, C.Name + 1, Error))
			return 0;
		// Static meshes collide with their simple hulls in box checks and in
		// the rigid-body layer unless they say otherwise.
		if (appStrcmp(C.Name, TEXT("UStaticMesh")) == 0)
		{
			B.SetDefaultBool(TEXT("UseSimpleBoxCollision"), 1);
			B.SetDefaultBool(TEXT("UseSimpleKarmaCollision"), 1);
		}
		// A static-mesh actor is solid world geometry: it is filed in the
		// collision hash, blocks what collides with the world and stops line
		// and box traces with its mesh.
		if (appStrcmp(C.Name, TEXT("AStaticMeshActor")) == 0)
			for (const TCHAR* Flag : {TEXT("bCollideActors"), TEXT("bBlockActors"), TEXT("bBlockLineTraces"),
			                          TEXT("bBlockExtentChecks"), TEXT("bWorldGeometry")})
				B.SetDefaultBool(Flag, 1);
		// Actors start under this machine's authority (the native defaults
		// say the same).
		if (appStrcmp(C.Name, TEXT("AActor")) == 0)
			B.SetDefaultByte(TEXT("Role"), ROLE_Authority);
		// Actors may be moved during play unless they are static or a class
		// or map says otherwise.
		if (appStrcmp(C.Name, TEXT("AActor")) == 0)
			B.SetDefaultBool(TEXT("bCanMove"), 1);
		// One-shot sounds play at full volume over a room's width unless a
		// call says otherwise; pawns hear their own sounds undamped; a
		// level plays music at the configured volume (a negative value).
		if (appStrcmp(C.Name, TEXT("AActor")) == 0)
		{
			B.SetDefaultFloat(TEXT("OneShotSoundVolume"), 1.f);
			B.SetDefaultFloat(TEXT("OneShotSoundRadius"), 300.f);
		}
		if (appStrcmp(C.Name, TEXT("APawn")) == 0)
			B.SetDefaultFloat(TEXT("SoundDampingFactor"), 1.f);
		if (appStrcmp(C.Name, TEXT("ALevelInfo")) == 0)
			B.SetDefaultFloat(TEXT("LevelMusicVolume"), -1.f);
		// A HUD's widgets draw at their own size over the whole screen.
		if (appStrcmp(C.Name, TEXT("AHUD")) == 0)
			for (const TCHAR* Scale : {TEXT("WidgetScale"), TEXT("WidgetScreenShare"), TEXT("ResolutionScaleX"),
			                           TEXT("ResolutionScaleY")})
				B.SetDefaultFloat(Scale, 1.f);
		// Full volumes unless the ini says otherwise.
		if (appStrcmp(C.Name, TEXT("UAudioSubsystem")) == 0)
			for (const TCHAR* Volume : {TEXT("AmbientVolume"), TEXT("SoundVolume"), TEXT("VoiceVolume"),
			                            TEXT("MusicVolume"), TEXT("VolumeScaleRec")})
				B.SetDefaultFloat(Volume, 1.f);
		// Physics values that must not be zero: zones kill far below the
		// world, volumes have friction and a speed limit, pawns can move.
		if (appStrcmp(C.Name, TEXT("AZoneInfo")) == 0)
			B.SetDefaultFloat(TEXT("KillZ"), -1000000.f);
		// Static lights of fudged actors keep their strength; actors take
		// up to eight lights; coronas grow as large as they are asked to.
		if (appStrcmp(C.Name, TEXT("AZoneInfo")) == 0)
			B.SetDefaultFloat(TEXT("StaticLightScale"), 1.f);
		if (appStrcmp(C.Name, TEXT("AActor")) == 0)
			B.SetDefaultByte(TEXT("MaxLights"), 8);
		// Actors glow at their own brightness: baked light, particle
		// colours and sprites are scaled by it.
		if (appStrcmp(C.Name, TEXT("AActor")) == 0)
			B.SetDefaultFloat(TEXT("ScaleGlow"), 1.f);
		// Actors draw at their own size: whatever a script spawns (sprites,
		// meshes, emitters, projectiles) shows unscaled unless it says
		// otherwise.
		if (appStrcmp(C.Name, TEXT("AActor")) == 0)
		{
			B.SetDefaultFloat(TEXT("DrawScale"), 1.f);
			B.SetDefaultVector(TEXT("DrawScale3D"), FVector(1.f, 1.f, 1.f));
		}
		// Meshes choose their level of detail as they ask, seen as they are.
		if (appStrcmp(C.Name, TEXT("AActor")) == 0)
		{
			B.SetDefaultFloat(TEXT("MeshLODBias"), 1.f);
			B.SetDefaultFloat(TEXT("MeshLODScale"), 1.f);
		}
		if (appStrcmp(C.Name, TEXT("APlayerController")) == 0)
			B.SetDefaultFloat(TEXT("LODDistanceFactor"), 1.f);
		if (appStrcmp(C.Name, TEXT("ALight")) == 0)
			B.SetDefaultFloat(TEXT("MaxCoronaSize"), 1000.f);
		if (appStrcmp(C.Name, TEXT("APhysicsVolume")) == 0)
		{
			B.SetDefaultFloat(TEXT("GroundFriction"), 8.f);
			B.SetDefaultFloat(TEXT("FluidFriction"), 0.3f);
			B.SetDefaultFloat(TEXT("TerminalVelocity"), 2500.f);
		}
		if (appStrcmp(C.Name, TEXT("APawn")) == 0)
		{
			const struct
			{
				const TCHAR* Name;
				FLOAT Value;
			} PawnDefaults[] = {{TEXT("Mass"), 100.f},       {TEXT("AccelRate"), 2048.f},
			                    {TEXT("GroundSpeed"), 440.f}, {TEXT("WaterSpeed"), 300.f},
			                    {TEXT("AirSpeed"), 440.f},    {TEXT("JumpZ"), 420.f},
			                    {TEXT("AirControl"), 0.05f},  {TEXT("WalkingSpeedFraction"), 0.5f},
			                    {TEXT("DesiredSpeedFraction"), 1.f}, {TEXT("MaxDesiredSpeedFraction"), 1.f},
			                    {TEXT("CrouchHeight"), 34.f}, {TEXT("CrouchRadius"), 22.f}};
			for (const auto& D : PawnDefaults)
				B.SetDefaultFloat(D.Name, D.Value);
		}
		if (appStrcmp(C.Name, TEXT("AController")) == 0)
			B.SetDefaultFloat(TEXT("MinHitWall"), -0.5f);
		// A scattered decoration shows its static mesh.
		if (appStrcmp(C.Name, TEXT("ADecoVolumeObject")) == 0)
			B.SetDefaultByte(TEXT("DrawType"), DT_StaticMesh);
		// The path nodes the path builder places stand as high as the
		// scout that walks for them.
		if (appStrcmp(C.Name, TEXT("APathNode")) == 0)
		{
			B.SetDefaultFloat(TEXT("CollisionRadius"), 40.f);
			B.SetDefaultFloat(TEXT("CollisionHeight"), 80.f);
		}
		// The path builder's scout: its standing size is the height its
		// arrival measures against, so the largest path sizes still arrive.
		if (appStrcmp(C.Name, TEXT("AScout")) == 0)
		{
			B.SetDefaultFloat(TEXT("CollisionRadius"), 72.f);
			B.SetDefaultFloat(TEXT("CollisionHeight"), 80.f);
		}
		// A level's time runs at the real pace: BeginPlay resets the level
		// info's dilation to this default.
		if (appStrcmp(C.Name, TEXT("ALevelInfo")) == 0)
			B.SetDefaultFloat(TEXT("TimeDilation"), 1.f);
		// Levels and physics volumes pull down: a volume's class default is
		// also the normal gravity that weaker gravity is measured against.
		if (appStrcmp(C.Name, TEXT("ALevelInfo")) == 0)
			B.SetDefaultFloat(TEXT("DefaultGravity"), -950.f);
		// Meshes keep their full detail until a slow frame lowers it.
		if (appStrcmp(C.Name, TEXT("ALevelInfo")) == 0)
			B.SetDefaultFloat(TEXT("MeshLODFactor"), 1.f);
		// Lights shine at their own brightness until a map scales them.
		if (appStrcmp(C.Name, TEXT("ALevelInfo")) == 0)
			B.SetDefaultFloat(TEXT("LightBrightnessScale"), 1.f);
		// Rigid bodies run at the level's pace under its gravity; a body
		// weighs a kilogram with everyday friction until its map says
		// otherwise, and a repulsor reaches a metre.
		if (appStrcmp(C.Name, TEXT("ALevelInfo")) == 0)
			for (const TCHAR* Scale : {TEXT("KarmaTimeScale"), TEXT("RagdollTimeScale"), TEXT("KarmaGravScale")})
				B.SetDefaultFloat(Scale, 1.f);
		if (appStrcmp(C.Name, TEXT("UKarmaParamsCollision")) == 0)
			B.SetDefaultFloat(TEXT("Friction"), 0.6f);
		if (appStrcmp(C.Name, TEXT("UKarmaParams")) == 0)
		{
			B.SetDefaultFloat(TEXT("Mass"), 1.f);
			B.SetDefaultFloat(TEXT("GravityScale"), 1.f);
		}
		if (appStrcmp(C.Name, TEXT("AKRepulsor")) == 0)
		{
			B.SetDefaultFloat(TEXT("Reach"), 50.f);
			B.SetDefaultFloat(TEXT("Stiffness"), 100.f);
			B.SetDefaultFloat(TEXT("Damping"), 10.f);
			B.SetDefaultBool(TEXT("bRepulsorActive"), 1);
		}
		// The commandlets' tool flags, as their static constructors set them.
		for (const FCommandletToolFlags& Row : GCommandletToolFlags)
			if (appStrcmp(C.Name, Row.ClassName) == 0)
				for (INT f = 0; f < 6; f++)
					if (Row.Flags[f] >= 0)
						B.SetDefaultBool(*FString::Printf(TEXT("ToolFlag%i"), f + 1), Row.Flags[f]);
		if (!B.Finish())
		{
			Error = FString::Printf(TEXT("%s: %s"), C.Name, *B.GetError());
			return 0;
		}
		if (appStrcmp(C.Name, TEXT("UCanvas")) == 0 && !appFinishCanvasDefaults(B.GetClass(), Error))
			return 0;
		appFinishTerrainDefaults(B.GetClass());
		// No path building writes a node's largest pawn size yet: every
		// node takes the largest size the network knows, so pawns fit.
		if (appStrcmp(C.Name, TEXT("ANavigationPoint")) == 0)
			if (FVector* Value = appDefaultOf<FVector>(B.GetClass(), TEXT("MaxPathSize")))
				*Value = FVector(260, 0, 120);
		if (appStrcmp(C.Name, TEXT("APhysicsVolume")) == 0)
			if (FVector* Value = appDefaultOf<FVector>(B.GetClass(), TEXT("Gravity")))
				*Value = FVector(0, 0, -950.f);
		// No screen flash: a scale of 1.
		if (appStrcmp(C.Name, TEXT("APlayerController")) == 0)
			if (FVector* Value = appDefaultOf<FVector>(B.GetClass(), TEXT("FlashScale")))
				*Value = FVector(1, 1, 1);
		// The standard content of the three editions: the earlier edition,
		// the bonus pack, this product's own.
		if (appStrcmp(C.Name, TEXT("UCacheManager")) == 0 && !SetCacheStandardContent(B.GetClass()))
		{
			Error = TEXT("UCacheManager: no standard content");
			return 0;
		}
		if (!ScriptSizeMatches(B, C, Error))
			return 0;
	}
	Made = 1;
	return SaveBase(Context, Engine, TEXT("System/Engine.q"), RF_Public);
	unguard;
}

// The script sides are made once per process; a later run saves them
// again.
UBOOL GCoreMade = 0, GEngineMade = 0, GIpDrvMade = 0;
} // namespace ZrBasePackages

ULevelSummary* appMapSummary(UPackage* Map)
{
	if (ULevelSummary* Existing = FindObject<ULevelSummary>(Map, TEXT("LevelSummary")))
		return Existing;
	ULevelSummary* Summary = ConstructObject<ULevelSummary>(ULevelSummary::StaticClass(), Map,
	                                                        FName(TEXT("LevelSummary")), RF_Public);
	Summary->Title = Map->GetName();
	return Summary;
}

ULevel* appStartMapLevel(UPackage* Map)
{
	ULevel* Level = ULevel::CreateLevel(Map, FName(TEXT("MyLevel")), nullptr, 1);
	appKeepMapInfos(Level);
	return Level;
}

void appKeepMapInfos(ULevel* Level)
{
	if (!Level)
		return;
	for (INT i = 0; i < Level->Actors.Num(); i++)
		if (AZoneInfo* Zone = Cast<AZoneInfo>(Level->Actors(i)))
			Zone->bNoDelete = 1;
}

UBOOL appSaveGeneratedPackage(const FContentContext& Context, UPackage* Package, const TCHAR* Relative,
                               DWORD TopLevelFlags, UObject* Base)
{
	using namespace ZrBasePackages;
	if (ULevel* Level = Cast<ULevel>(Base))
		appKeepMapInfos(Level);
	// Every map carries its summary, which the content cache reads
	// without loading the level. Nothing in the level refers to it, so it
	// is saved as a top-level object of its own: marked for the save
	// alone, so that no other unreferenced object of the package goes
	// along (the mark is not one the package stores).
	if (!Base || !Base->IsA(ULevel::StaticClass()))
		return SaveBase(Context, Package, Relative, TopLevelFlags, Base);
	ULevelSummary* Summary = appMapSummary(Package);
	TArray<UObject*> Marked;
	for (TObjectIterator<UObject> It; It; ++It)
		if ((It->GetFlags() & RF_CmdMarked) && It->IsIn(Package))
		{
			Marked.AddItem(*It);
			It->ClearFlags(RF_CmdMarked);
		}
	Summary->SetFlags(RF_CmdMarked);
	const UBOOL Saved = SaveBase(Context, Package, Relative, TopLevelFlags | RF_CmdMarked, Base);
	Summary->ClearFlags(RF_CmdMarked);
	for (INT i = 0; i < Marked.Num(); i++)
		Marked(i)->SetFlags(RF_CmdMarked);
	return Saved;
}

UBOOL appStampStableGuid(const TCHAR* Path, const TCHAR* PackageName, FFileManager* FileManager)
{
	guard(appStampStableGuid);
	TArray<BYTE> Bytes;
	if (!appLoadFileToArray(Bytes, Path, FileManager) || Bytes.Num() < 52)
		return 0;
	enum
	{
		GuidOffset = 36
	};
	appMemzero(&Bytes(GuidOffset), 16);
	FMD5Context Md5;
	appMD5Init(&Md5);
	ANSICHAR Name[256];
	appToAnsi(PackageName, Name, ARRAY_COUNT(Name));
	appMD5Update(&Md5, reinterpret_cast<BYTE*>(Name), DWORD(strlen(Name)));
	appMD5Update(&Md5, Bytes.GetData(), DWORD(Bytes.Num()));
	BYTE Digest[16];
	appMD5Final(Digest, &Md5);
	appMemcpy(&Bytes(GuidOffset), Digest, 16);
	return appSaveArrayToFile(Bytes, Path, FileManager);
	unguard;
}

void appStartContentObjects()
{
	guard(appStartContentObjects);
	if (!FName::GetInitialized())
		FName::StaticInit();
	if (!UObject::GetInitialized())
	{
		RegisterCoreClasses();
		UObject::StaticInit();
	}
	// Every report line passes: there is no system object to filter them.
	GSysCreated = 1;
	// Saving makes a GUID, which reads the host's name under this lock.
	static FCriticalSection HostLock;
	if (!gethostbyname_mutex)
		gethostbyname_mutex = &HostLock;
	unguard;
}

UBOOL appGenerateBasePackages(const FContentContext& Context)
{
	using namespace ZrBasePackages;
	guard(appGenerateBasePackages);
	if (!UObject::GetInitialized())
	{
		Context.Report->Log(TEXT("The object system is not running"));
		return 0;
	}
	FString Error;
	const UBOOL Ok = Context.MakeFolder(TEXT("System")) && BuildCore(Context, GCoreMade, Error) &&
	                 BuildEngine(Context, GEngineMade, Error) && BuildIpDrv(Context, GIpDrvMade, Error);
	if (!Ok)
	{
		Context.Report->Logf(TEXT("Base packages: %s"), Error.Len() ? *Error : TEXT("a file could not be written"));
		return 0;
	}
	return 1;
	unguard;
}
