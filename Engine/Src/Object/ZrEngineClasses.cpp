// The Engine package's class catalogue and registration.
#include "ZrEngine.h"
#include "ZrPrimitive.h"
#include "ZrFPoly.h"
#include "ZrModel.h"
#include "ZrConvexVolume.h"
#include "ZrRenderDevice.h"
#include "ZrLinker.h"
#include "ZrRegistration.h"
#include "ZrEngineTables.h"
#include "ZrCameraEffects.h"
#include "ZrActor.h"
#include "ZrActorChannel.h"
#include "ZrRoute.h"
#include "ZrAudio.h"
#include "ZrSceneManager.h"
#include "ZrParticleSystem.h"
#include "ZrStaticMesh.h"
#include "ZrProcMesh.h"
#include "ZrSkeletalMesh.h"
#include "ZrTerrain.h"
#include "ZrFluidSurface.h"
#include "ZrKarma.h"
#include "ZrStream.h"

// Catalogues the Engine package's native classes and script native lookups, and hands them to the
// object system in two ways. The X-macro lists expand into GEngineClasses, which sits beside the
// hand-written GEngineLookups. appEnginePackageInfo returns both arrays as one package description
// for a caller to use, while RegisterEngineClasses walks them itself and creates the classes at
// once. Both first register the member tables, which appEngineMemberTables builds once and keeps,
// and the actor, controller and canvas natives. In RegisterEngineClasses the order matters: the
// linked package is declared first, an existing package is bound again next, and the classes come
// last.
IMPLEMENT_CLASS(UEngine)
IMPLEMENT_CLASS(UGameEngine)
IMPLEMENT_CLASS(UPackageCheckInfo)
IMPLEMENT_CLASS(UCrosshairPack)
IMPLEMENT_CLASS(UPlayer)
IMPLEMENT_CLASS(UViewport)
IMPLEMENT_CLASS(UClient)
IMPLEMENT_CLASS(UCanvas)
IMPLEMENT_CLASS(UInput)
IMPLEMENT_CLASS(UInteractions)
IMPLEMENT_CLASS(UInteraction)
IMPLEMENT_CLASS(UBaseGUIController)
IMPLEMENT_CLASS(UConsole)
IMPLEMENT_CLASS(UInteractionMaster)
IMPLEMENT_CLASS(UAudioSubsystem)
IMPLEMENT_CLASS(ULevelBase)
IMPLEMENT_CLASS(ULevel)
IMPLEMENT_CLASS(UPendingLevel)
IMPLEMENT_CLASS(UNetPendingLevel)
IMPLEMENT_CLASS(UDemoPlayPendingLevel)
IMPLEMENT_CLASS(UDownload)
IMPLEMENT_CLASS(UChannelDownload)
IMPLEMENT_CLASS(UGlobalTempObjects)
IMPLEMENT_CLASS(UServerCommandlet)
IMPLEMENT_CLASS(UQModUnpackCommandlet)
IMPLEMENT_CLASS(UMasterMD5Commandlet)

// The Engine package's native classes linked into this build, in
// registration order. Each package adds its classes here as they land.
#define ZR_ENGINE_CLASSES(X)                                                                                           \
	X(UEngine)                                                                                                         \
	ZR_ENGINE_OBJECT_CLASSES(X)                                                                                        \
	X(UPrimitive)                                                                                                      \
	X(UPolys)                                                                                                          \
	X(UModel)                                                                                                          \
	X(UConvexVolume)                                                                                                   \
	X(UStaticMesh)                                                                                                     \
	X(UStaticMeshInstance)                                                                                             \
	ZR_ACTOR_CLASSES(X)                                                                                                \
	X(AMover)                                                                                                          \
	ZR_CINEMATICS_CLASSES(X)                                                                                           \
	ZR_CAMERAEFFECT_CLASSES(X)                                                                                         \
	ZR_PARTICLE_CLASSES(X)                                                                                             \
	ZR_PROJECTOR_CLASSES(X)                                                                                            \
	X(AStaticMeshActor)                                                                                                \
	X(AxProcMesh)                                                                                                      \
	ZR_TERRAIN_CLASSES(X)                                                                                              \
	ZR_FLUID_CLASSES(X)                                                                                                \
	ZR_KARMA_CLASSES(X)                                                                                                \
	ZR_ENGINE_MATERIAL_CLASSES(X)                                                                                      \
	ZR_ENGINE_MESH_CLASSES(X)

// Meshes, mesh instances, animation sets and notifies.
#define ZR_ENGINE_MESH_CLASSES(X)                                                                                      \
	X(UMesh)                                                                                                           \
	X(UMeshInstance)                                                                                                   \
	X(ULodMesh)                                                                                                        \
	X(ULodMeshInstance)                                                                                                \
	X(UVertMesh)                                                                                                       \
	X(UVertMeshInstance)                                                                                               \
	X(USkeletalMesh)                                                                                                   \
	X(USkeletalMeshInstance)                                                                                           \
	X(UMeshAnimation)                                                                                                  \
	X(UAnimation)                                                                                                      \
	X(UAnimNotify)                                                                                                     \
	X(UAnimNotify_Script)                                                                                              \
	X(UAnimNotify_Effect)                                                                                              \
	X(UAnimNotify_DestroyEffect)                                                                                       \
	X(UAnimNotify_Sound)                                                                                               \
	X(UAnimNotify_Scripted)                                                                                            \
	X(UAnimNotify_MatSubAction)

// The engine objects and the records registered beside them.
#define ZR_ENGINE_OBJECT_CLASSES(X)                                                                                    \
	X(URenderDevice)                                                                                                   \
	X(UServerCommandlet)                                                                                               \
	X(UQModUnpackCommandlet)                                                                                           \
	X(UMasterMD5Commandlet)                                                                                            \
	X(UGlobalTempObjects)                                                                                              \
	X(UGameEngine)                                                                                                     \
	X(UCrosshairPack)                                                                                                  \
	X(UPackageCheckInfo)                                                                                               \
	X(UPlayer)                                                                                                         \
	X(UViewport)                                                                                                       \
	X(UClient)                                                                                                         \
	X(UCanvas)                                                                                                         \
	X(UInput)                                                                                                          \
	X(UInteractions)                                                                                                   \
	X(UInteraction)                                                                                                    \
	X(UBaseGUIController)                                                                                              \
	X(UConsole)                                                                                                        \
	X(UInteractionMaster)                                                                                              \
	X(UAudioSubsystem)                                                                                                 \
	ZR_STREAM_CLASSES(X)                                                                                               \
	X(USound)                                                                                                          \
	X(UProceduralSound)                                                                                                \
	X(USoundGroup)                                                                                                     \
	X(UI3DL2Listener)                                                                                                  \
	X(ULevelBase)                                                                                                      \
	X(ULevel)                                                                                                          \
	X(UPendingLevel)                                                                                                   \
	X(UNetPendingLevel)                                                                                                \
	X(UDemoPlayPendingLevel)                                                                                            \
	X(UDownload)                                                                                                       \
	X(UChannelDownload)                                                                                                \
	X(UPackageMapLevel)                                                                                                \
	X(UChannel)                                                                                                        \
	X(UControlChannel)                                                                                                 \
	X(UActorChannel)                                                                                                   \
	X(UFileChannel)                                                                                                    \
	X(UVoiceChannel)                                                                                                   \
	X(UNetDriver)                                                                                                      \
	X(UNetConnection)                                                                                                  \
	X(UStandInNetDriver)                                                                                               \
	X(UDemoRecDriver)                                                                                                  \
	X(UDemoRecConnection)

// Materials, palettes, textures and fonts.
#define ZR_ENGINE_MATERIAL_CLASSES(X)                                                                                  \
	X(UMaterial)                                                                                                       \
	X(URenderedMaterial)                                                                                               \
	X(UBitmapMaterial)                                                                                                 \
	X(UProxyBitmapMaterial)                                                                                            \
	X(UScriptedTexture)                                                                                                \
	X(UConstantMaterial)                                                                                               \
	X(UConstantColor)                                                                                                  \
	X(UFadeColor)                                                                                                      \
	X(UVertexColor)                                                                                                    \
	X(UTexCoordMaterial)                                                                                               \
	X(UShader)                                                                                                         \
	X(UCombiner)                                                                                                       \
	X(UModifier)                                                                                                       \
	X(UFinalBlend)                                                                                                     \
	X(UColorModifier)                                                                                                  \
	X(UOpacityModifier)                                                                                                \
	X(UMaterialSwitch)                                                                                                 \
	X(UMaterialSequence)                                                                                               \
	X(UTexModifier)                                                                                                    \
	X(UTexPanner)                                                                                                      \
	X(UTexPannerTriggered)                                                                                             \
	X(UVariableTexPanner)                                                                                              \
	X(UTexScaler)                                                                                                      \
	X(UTexRotator)                                                                                                     \
	X(UTexOscillator)                                                                                                  \
	X(UTexOscillatorTriggered)                                                                                         \
	X(UTexEnvMap)                                                                                                      \
	X(UTexMatrix)                                                                                                      \
	X(UTexCoordSource)                                                                                                 \
	X(UParticleMaterial)                                                                                               \
	X(UTerrainMaterial)                                                                                                \
	X(UProjectorMaterial)                                                                                              \
	X(UPalette)                                                                                                        \
	X(UTexture)                                                                                                        \
	X(UCubemap)                                                                                                        \
	X(UFont)                                                                                                           \
	X(URenderResource)                                                                                                 \
	X(UVertexStreamBase)                                                                                               \
	X(UVertexStreamVECTOR)                                                                                             \
	X(UVertexStreamCOLOR)                                                                                              \
	X(UVertexStreamUV)                                                                                                 \
	X(UVertexStreamPosNormTex)                                                                                         \
	X(UVertexBuffer)                                                                                                   \
	X(UIndexBuffer)                                                                                                    \
	X(USkinVertexBuffer)

namespace
{
// One catalogue row. For UPlayer it gives the text "UPlayer", prefix letter included, then the
// address of UPlayer::StaticClass, then the result of UPlayer::StaticClassSlot(). StaticClass is
// stored here without being called, so building the array does not run it, whereas
// StaticClassSlot() is called while the row is initialised. The comma at the end of the macro
// separates the rows, because the lists themselves have no separators.
#define ZR_ENGINE_ENTRY(TClass) {TEXT(#TClass), &TClass::StaticClass, TClass::StaticClassSlot()},
// The lists expand here and not where ZR_ENGINE_CLASSES is defined, which is why that macro can
// name lists defined below it, such as ZR_ENGINE_MESH_CLASSES. Row order is list order: UEngine is
// row 0, then the object list opens with URenderDevice as row 1 and UServerCommandlet as row 2.
// RegisterEngineClasses calls StaticClass in this order, so moving an X() line moves that call
// too. A class listed twice would get two rows.
const FNativeClassInfo GEngineClasses[] = {ZR_ENGINE_CLASSES(ZR_ENGINE_ENTRY)};
#undef ZR_ENGINE_ENTRY

// The Engine classes whose script natives are built, with their lookups.
const FNativeLookupInfo GEngineLookups[] = {
    {TEXT("FindEngineAActorNative"), &appFindEngineActorNative},
    {TEXT("FindEngineAPawnNative"), &appFindEnginePawnNative},
    {TEXT("FindEngineAZoneInfoNative"), &appFindEngineZoneInfoNative},
    {TEXT("FindEngineANavigationPointNative"), &appFindEngineNavigationPointNative},
    {TEXT("FindEngineAVolumeNative"), &appFindEngineVolumeNative},
    {TEXT("FindEngineAWarpZoneInfoNative"), &appFindEngineWarpZoneInfoNative},
    {TEXT("FindEngineAGameInfoNative"), &appFindEngineGameInfoNative},
    {TEXT("FindEngineALevelInfoNative"), &appFindEngineLevelInfoNative},
    {TEXT("FindEngineAWeaponNative"), &appFindEngineWeaponNative},
    {TEXT("FindEngineAHUDNative"), &appFindEngineHUDNative},
    {TEXT("FindEngineAPlayerControllerNative"), &appFindEnginePlayerControllerNative},
    {TEXT("FindEngineAControllerNative"), &appFindEngineControllerNative},
    {TEXT("FindEngineUMaterialNative"), &appFindEngineMaterialNative},
    {TEXT("FindEngineUScriptedTextureNative"), &appFindEngineScriptedTextureNative},
    {TEXT("FindEngineUCanvasNative"), &appFindEngineCanvasNative},
    {TEXT("FindEngineUInteractionNative"), &appFindEngineInteractionNative},
    {TEXT("FindEngineUInteractionMasterNative"), &appFindEngineInteractionMasterNative},
    {TEXT("FindEngineASceneManagerNative"), &appFindEngineSceneManagerNative},
    {TEXT("FindEngineASceneSubtitlesNative"), &appFindEngineSceneSubtitlesNative},
    {TEXT("FindEngineUSplineNative"), &appFindEngineSplineNative},
    {TEXT("FindEngineUStreamBaseNative"), &appFindEngineStreamBaseNative},
    {TEXT("FindEngineUStreamTagNative"), &appFindEngineStreamTagNative},
    {TEXT("FindEngineUStreamNative"), &appFindEngineStreamNative},
    {TEXT("FindEngineUStreamInterfaceNative"), &appFindEngineStreamInterfaceNative},
    {TEXT("FindEngineUStreamInteractionNative"), &appFindEngineStreamInteractionNative},
    {TEXT("FindEngineAxProcMeshNative"), &appFindEngineProcMeshNative},
    {TEXT("FindEngineUParticleEmitterNative"), &appFindEngineParticleEmitterNative},
    {TEXT("FindEngineAEmitterNative"), &appFindEngineEmitterNative},
    {TEXT("FindEngineUTrailEmitterNative"), &appFindEngineTrailEmitterNative},
    {TEXT("FindEngineAProjectorNative"), &appFindEngineProjectorNative},
    {TEXT("FindEngineATerrainInfoNative"), &appFindEngineTerrainInfoNative},
    {TEXT("FindEngineAFluidSurfaceInfoNative"), &appFindEngineFluidSurfaceInfoNative},
    {TEXT("FindEngineASVehicleNative"), &appFindEngineSVehicleNative},
    {TEXT("FindEngineAKVehicleNative"), &appFindEngineKVehicleNative},
};
} // namespace

// The native layouts the loader checks Engine.q's classes against.
static void RegisterEngineMemberTables()
{
	// Only a place for the callee to write to: appEngineMemberTables takes it by reference and
	// sets it on every call, so the 0 never reaches the registration.
	INT Count = 0;
	// Kept as a statement of its own because the call fills Count. If it were written as an
	// argument beside Count in the call below, the compiler could copy Count before the function
	// had run, and the tables would be registered with a length of 0.
	const FMemberTableInfo* Tables = appEngineMemberTables(Count);
	// The pointer leads into the static array of appEngineMemberTables, so it does not dangle when
	// this function returns. Nothing here is to be freed. Both entry points come through this
	// function, so the same pointer and length are passed again when both of them run.
	appRegisterNativeMemberTables(TEXT("Engine"), Tables, Count);
}

// Describes the package without creating it: no StaticClass is called and no lookup is registered
// here, the caller gets the arrays and their lengths instead. The call is still more than a
// getter, since the tables and natives are registered on the way.
const FNativePackageInfo& appEnginePackageInfo()
{
	// These four registrations stand outside the static initialiser below, so they run on every
	// call and not just on the first. RegisterEngineClasses makes the same four calls, and neither
	// function calls the other, so a new group of natives has to be added in both places to be
	// there whichever way the package is registered.
	RegisterEngineMemberTables();
	RegisterEngineActorNatives();
	RegisterEngineControllerNatives();
	RegisterEngineCanvasNatives();
	// Built on the first call and shared by later ones. It holds the addresses of the two arrays
	// and their lengths, not copies of the rows, so a row added to a list shows up with no change
	// here. ARRAY_COUNT needs the real arrays, which are visible in this source file. Through a
	// plain pointer the length would be lost, which is why the counts travel with the pointers.
	static const FNativePackageInfo Info = {TEXT("Engine"), GEngineClasses, ARRAY_COUNT(GEngineClasses),
	                                        GEngineLookups, ARRAY_COUNT(GEngineLookups)};
	// A reference to the function's static object, so it stays good after the return, and each
	// call yields the same address.
	return Info;
}

// Does the whole registration directly, for programs that do not go through the package
// description. The steps build on each other: declare the package as linked, register tables and
// natives, bind a package that is already there, create the classes, and then add the lookups.
// Creating classes earlier would make the package before its linked entry exists.
void RegisterEngineClasses()
{
	guard(RegisterEngineClasses);
	// The Engine package's natives are compiled in: its package needs no
	// module and its objects may come from memory. Registered before the
	// classes make the package, so that the package is bound as it is made.
	appRegisterLinkedPackage(TEXT("Engine"));
	// Placed ahead of the StaticClass loop, so that the member tables and the actor, controller
	// and canvas natives are already registered when the classes are created.
	RegisterEngineMemberTables();
	RegisterEngineActorNatives();
	RegisterEngineControllerNatives();
	RegisterEngineCanvasNatives();
	// Covers the case where something has already made the Engine package, so that it came into
	// being before the linked registration above and missed the binding that goes with it. If no
	// such package is found, the pointer is null and the block is skipped, because the class loop
	// below then makes the package with the linked entry in place.
	if (UPackage* Existing = FindObject<UPackage>(nullptr, TEXT("Engine")))
	{
		// A package that already has a handle is left as it is. Only one without a handle goes
		// through binding again.
		if (!Existing->DllHandle)
		{
			// Has to come before the call to BindPackage: with the mark of an earlier attempt
			// cleared, the new bind starts as if none had been tried.
			Existing->AttemptedBind = 0;
			UObject::BindPackage(Existing);
		}
	}
	// StaticClass is called for its effect, and the class it returns is dropped. The rows hold
	// pointers to static functions, so no object is needed to call them. Calls follow the order of
	// the catalogue, beginning with UEngine, and by now the package has been declared as linked
	// and, if it existed already, dealt with above.
	for (const FNativeClassInfo& C : GEngineClasses)
		C.StaticClass();
	// Programs that register the Engine classes without the launcher's
	// catalogue (tools, tests) reach the built natives too.
	for (const FNativeLookupInfo& L : GEngineLookups)
		GRegisterNativeLookup(L.Func);
	unguard;
}

namespace
{
// True when TMemberTable<T>::Count can be named for T. Because the expression depends on T, a
// class without one makes the concept false and does not stop the compile. Whatever gives a class
// its Count must be visible before the concept is first tested for that class, since the answer
// for a type may not change within a program.
template <class T>
concept HasEngineTable = requires { TMemberTable<T>::Count; };

// Adds a class's table when it has one. A template, so that the table of a
// class without one is never instantiated (a discarded branch outside a
// template is still checked).
template <class T>
void AddEngineTable(TArray<FMemberTableInfo>& Tables, const TCHAR* Name)
{
	// The choice is made at compile time, once for each class. A class without a table leaves the
	// body empty and adds no placeholder, so a position in Tables cannot be matched to a position
	// in the class list.
	if constexpr (HasEngineTable<T>)
		Tables.AddItem(appMemberTableInfo<T>(Name));
}
}

// Returns the member tables of the package as pointer and length. The array is filled on the first
// call, and later calls return the same storage. The caller only reads it and must not free it.
const FMemberTableInfo* appEngineMemberTables(INT& Count)
{
	static TArray<FMemberTableInfo> Tables;
	// An empty array means that it has not been filled yet. Without this test a second call would
	// append every table again, and the growing array could move its storage and leave pointers
	// returned earlier dangling. Repeat calls do happen, since both appEnginePackageInfo and
	// RegisterEngineClasses lead here.
	if (!Tables.Num())
	{
// Structs go straight to appMemberTableInfo with no HasEngineTable test, so a struct belongs in
// the list only if that call compiles for it. Owner is accepted because the list passes two
// arguments, but it is not used. The closing semicolon makes each entry a full statement.
#define ZR_STRUCT_ENTRY(T, Owner) Tables.AddItem(appMemberTableInfo<T>(TEXT(#T)));
// Classes take the route through AddEngineTable, so one without a table may stay in the list. An
// entry (UFoo, UBar) becomes AddEngineTable<UFoo>(Tables, TEXT("UFoo")); and the second argument
// is dropped.
#define ZR_CLASS_ENTRY(T, Super) AddEngineTable<T>(Tables, TEXT(#T));
		// Struct tables are added before class tables. With 3 structs and 5 classes, 2 of them
		// without a table, the structs take indices 0 to 2, the classes 3 to 5, and the length is
		// 6, not 8.
		ZR_ENGINE_STRUCT_TABLES(ZR_STRUCT_ENTRY)
		ZR_ENGINE_SCRIPT_CLASSES(ZR_CLASS_ENTRY)
#undef ZR_STRUCT_ENTRY
#undef ZR_CLASS_ENTRY
	}
	// Set outside the if, so a call that finds the array already filled still reports the full
	// length and not the value the caller passed in.
	Count = Tables.Num();
	// Points into the static array, and stays valid because nothing is added once the first fill
	// is done. Code that appended to Tables later could move the storage and break pointers
	// already given out.
	return Tables.GetData();
}
