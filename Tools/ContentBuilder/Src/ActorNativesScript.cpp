// The script side of the actor natives for collision and drawing, the
// console, clipboard, speech, errors and timing, and force feedback; the
// volume test, the warp zones' conversions, the game info's natives and
// the weapon's fire-mode start: their declarations with numbers,
// parameters and optional arguments, so that script can call them.
#include "ContentBuilder.h"
#include "Engine.h"
#include "ScriptKit.h"
#include "ScriptWriting.h"
#include "ZrRegistration.h"

#include <initializer_list>

namespace
{
// Kept inside the unnamed namespace, and given DWORD as its underlying type so that it combines
// with the other function flags without a change of width. Declare adds this bit to every function
// it makes, so no row of a table has to name it.
enum : DWORD
{
	ACTOR_NATIVES_FUNC_Final = 0x00000001,
};

// One row of a native table: what script sees of one function. A row owns nothing. Parms refers to
// a braced list and Return points at a type held by the caller, so a row is good only during the
// Declare call it is written in and must not be stored for later use.
struct FActorNativeDecl
{
	const TCHAR* Name;
	// The function's slot number, handed to AddFunction as it stands; 0 in the rows that claim no
	// numbered slot. The numbers used in the tables below are all different, and a new one has to
	// stay so.
	INT Number;
	// In the order script passes them, since Declare adds them front to back. An empty list
	// declares a function without parameters.
	std::initializer_list<FScriptParmDecl> Parms;
	// Null for a function that returns nothing; Declare then adds no return value.
	const FSkType* Return;
	// Flags on top of native and final, none by default. ClientTravel uses it for its two network
	// flags and StaticDrawCanvasLine for the static one.
	DWORD ExtraFlags = 0;
};

// Turns a table into declarations on the class B is building, row by row: the function first, then
// its parameters, then its return value. The SetCollisionSize row, for example, becomes
// AddFunction with number 283 and the native and final flags, two AddParm calls for the floats
// NewRadius and NewHeight, and one AddReturn with Bool. Returns 0 on failure and leaves the reason
// in the builder, where the caller fetches it; rows declared before the failing one are not taken
// back.
UBOOL Declare(FScriptClassBuilder& B, std::initializer_list<FActorNativeDecl> Natives)
{
	for (const FActorNativeDecl& N : Natives)
	{
		// Everything that follows for this row hangs on F, so a null result ends the whole table
		// at once instead of going on to the next row.
		UFunction* F =
		    B.AddFunction(N.Name, DWORD(FUNC_Native) | ACTOR_NATIVES_FUNC_Final | N.ExtraFlags, nullptr, N.Number);
		if (!F)
			return 0;
		// The order of this loop is the function's signature. Moving an entry within a row changes
		// which argument lands in which parameter.
		for (const FScriptParmDecl& P : N.Parms)
			B.AddParm(F, P.Name, P.Type, P.Flags);
		// Added after the parameters. The type is passed by value of the pointer's target, which
		// is why Return may point at a local of the caller.
		if (N.Return)
			B.AddReturn(F, *N.Return);
	}
	// The loop does not look at how AddParm and AddReturn fared; a failure of theirs that the
	// builder has recorded shows up here, after the last row.
	return !B.HasError();
}
} // namespace

// Adds the natives of one class to the class B is building, choosing the table by ClassName. A
// class without a table is left untouched and counts as success, so a caller may pass any class
// name. For the eight known ones it looks up the types the signatures need, registers the engine's
// actor natives, declares the table and, for PlayerController, ties ClientTravel to an existing
// replication condition. Returns 0 with the reason in Error; Error is not written on success.
UBOOL appAddActorNativesScript(FScriptClassBuilder& B, const TCHAR* ClassName, FString& Error)
{
	// guard opens a block that unguard at the end closes, so the two have to stay paired; the
	// returns in between leave from inside that block.
	guard(appAddActorNativesScript);
	// The comparisons ignore case, and as the eight names differ, at most one of these flags is
	// set.
	const UBOOL IsActor = appStricmp(ClassName, TEXT("Actor")) == 0;
	const UBOOL IsVolume = appStricmp(ClassName, TEXT("Volume")) == 0;
	const UBOOL IsWarpZone = appStricmp(ClassName, TEXT("WarpZoneInfo")) == 0;
	const UBOOL IsGame = appStricmp(ClassName, TEXT("GameInfo")) == 0;
	const UBOOL IsWeapon = appStricmp(ClassName, TEXT("Weapon")) == 0;
	const UBOOL IsPlayer = appStricmp(ClassName, TEXT("PlayerController")) == 0;
	const UBOOL IsLevelInfo = appStricmp(ClassName, TEXT("LevelInfo")) == 0;
	const UBOOL IsHUD = appStricmp(ClassName, TEXT("HUD")) == 0;
	// Comes before the lookups on purpose: a class that gets nothing from here must not fail
	// because Vector or StaticMesh is not there yet.
	if (!IsActor && !IsVolume && !IsWarpZone && !IsGame && !IsWeapon && !IsPlayer && !IsLevelInfo && !IsHUD)
		return 1;
	// The four structs are searched for inside UObject's own class, while the classes below are
	// searched for in the package being built. Both kinds must therefore exist before this
	// function runs; it creates none of them.
	UStruct* Vector = FindObject<UStruct>(UObject::StaticClass(), TEXT("Vector"));
	UStruct* Rotator = FindObject<UStruct>(UObject::StaticClass(), TEXT("Rotator"));
	UStruct* Sphere = FindObject<UStruct>(UObject::StaticClass(), TEXT("Sphere"));
	UStruct* Color = FindObject<UStruct>(UObject::StaticClass(), TEXT("Color"));
	UClass* Actor = FindObject<UClass>(B.GetPackage(), TEXT("Actor"));
	UClass* StaticMesh = FindObject<UClass>(B.GetPackage(), TEXT("StaticMesh"));
	UClass* Texture = FindObject<UClass>(B.GetPackage(), TEXT("Texture"));
	UClass* Manifest = FindObject<UClass>(B.GetPackage(), TEXT("Manifest"));
	// The first six are demanded for all eight classes, even where the table has no use for them:
	// Weapon's only row has no parameters and still needs them. Texture and Manifest are demanded
	// just for LevelInfo and GameInfo, and each of those two asks for both. For the other classes
	// either may be null from here on.
	if (!Vector || !Rotator || !Sphere || !Color || !Actor || !StaticMesh ||
	    ((IsLevelInfo || IsGame) && (!Texture || !Manifest)))
	{
		// One message serves every case: it lists all the candidates, not the one that was
		// missing.
		Error = FString::Printf(TEXT("%s: no Vector, Rotator, Sphere, Color, Actor, StaticMesh, Texture or Manifest"),
		                        ClassName);
		return 0;
	}
	// The natives with numbers bind to their slots of the native table.
	RegisterEngineActorNatives();
	// These types are named locals because the rows take their addresses for return values (&Str,
	// &Bool, &Col); they must stay alive until Declare has run.
	const FSkType Vec = FSkType::StructOf(Vector), Rot = FSkType::StructOf(Rotator), Sph = FSkType::StructOf(Sphere);
	const FSkType Col = FSkType::StructOf(Color);
	const FSkType Flt = FSkType::Float(), Bool = FSkType::Bool(), Byte = FSkType::Byte(), Str = FSkType::String();
	const FSkType ActorType = FSkType::Object(Actor), MeshType = FSkType::Object(StaticMesh);
	const FSkType ObjectType = FSkType::Object(UObject::StaticClass());
	const FSkType NameType = FSkType::Name();
	// An array type refers to its element type: Str outlives it.
	const FSkType Int = FSkType::Int(), StrList = FSkType::Array(Str);
	// Looked up within Actor, since the struct belongs to that class. It has to be declared there
	// before Actor's natives are added. The other classes skip the search and leave the pointer
	// null.
	UStruct* RigidBodyState = IsActor ? FindObject<UStruct>(Actor, TEXT("KRigidBodyState")) : nullptr;
	if (IsActor && !RigidBodyState)
	{
		Error = TEXT("Actor: no KRigidBodyState");
		return 0;
	}
	// Used by one row alone, KGetRigidBodyState in Actor's table, which is reached only with the
	// struct found.
	const FSkType BodyState = FSkType::StructOf(RigidBodyState);
	// The values of the flags column in the parameter lists; 0 there means a required input. In
	// each row the optional parameters come after the required ones, so that a call can leave them
	// off at the end.
	const DWORD Opt = SK_CPF_OptionalParm, Out = SK_CPF_OutParm;
	// The fallback to a plain object only gives the variable a value for other classes.
	// GetSavedGames, its one user, is in GameInfo's table, and GameInfo has been turned away above
	// if Manifest is missing.
	const FSkType ManifestType = Manifest ? FSkType::Object(Manifest) : ObjectType;
	const FSkType ClassType = FSkType::Class(UObject::StaticClass());
	// Shared by the rows that create, load and delete a data object, which keeps the three
	// signatures alike. It is a named local because copying an initializer_list copies no
	// elements: the rows refer to this very list.
	const std::initializer_list<FScriptParmDecl> DataObjectParms = {
	    {TEXT("ObjClass"), ClassType, 0}, {TEXT("ObjName"), Str, 0}, {TEXT("PackageName"), Str, 0}};
	UBOOL bOk = 1;
	// One table is declared per call. The colour operators are ordinary rows under spelled-out
	// names, and the two operand orders of colour times float need a row and a number each: 552
	// for colour first, 550 for float first.
	if (IsActor)
		bOk = Declare(
		    B, {
		           // Collision and drawing.
		           {TEXT("SetCollision"),
		            262,
		            {{TEXT("NewColActors"), Bool, Opt}, {TEXT("NewBlockActors"), Bool, Opt},
		             {TEXT("NewProjTarget"), Bool, Opt}},
		            nullptr},
		           {TEXT("OnlyAffectPawns"), 0, {{TEXT("B"), Bool, 0}}, nullptr},
		           {TEXT("SetCollisionSize"), 283, {{TEXT("NewRadius"), Flt, 0}, {TEXT("NewHeight"), Flt, 0}}, &Bool},
		           {TEXT("SetDrawScale"), 0, {{TEXT("NewScale"), Flt, 0}}, nullptr},
		           {TEXT("SetStaticMesh"), 0, {{TEXT("NewStaticMesh"), MeshType, 0}}, nullptr},
		           {TEXT("SetDrawType"), 0, {{TEXT("NewDrawType"), Byte, 0}}, nullptr},
		           {TEXT("SetDrawScale3D"), 0, {{TEXT("NewScale3D"), Vec, 0}}, nullptr},
		           {TEXT("GetRenderBoundingSphere"), 0, {}, &Sph},
		           // Class, download-cache, map and skin lists.
		           {TEXT("GetNextInt"), 0, {{TEXT("ClassName"), Str, 0}, {TEXT("Num"), Int, 0}}, &Str},
		           {TEXT("GetAllInt"), 0, {{TEXT("MetaClass"), Str, 0}, {TEXT("Entries"), StrList, Out}}, nullptr},
		           {TEXT("GetNextIntDesc"),
		            0,
		            {{TEXT("ClassName"), Str, 0},
		             {TEXT("Num"), Int, 0},
		             {TEXT("Entry"), Str, Out},
		             {TEXT("Description"), Str, Out}},
		            nullptr},
		           {TEXT("GetAllIntDesc"),
		            0,
		            {{TEXT("MetaClass"), Str, 0},
		             {TEXT("Entries"), StrList, Out},
		             {TEXT("Descriptions"), StrList, Out}},
		            nullptr},
		           {TEXT("GetCacheEntry"),
		            0,
		            {{TEXT("Num"), Int, 0}, {TEXT("GUID"), Str, Out}, {TEXT("Filename"), Str, Out}},
		            &Bool},
		           {TEXT("MoveCacheEntry"), 0, {{TEXT("GUID"), Str, 0}, {TEXT("NewFilename"), Str, Opt}}, &Bool},
		           {TEXT("GetURLMap"), 547, {{TEXT("bIncludeOptions"), Bool, Opt}}, &Str},
		           {TEXT("GetNextSkin"),
		            545,
		            {{TEXT("Prefix"), Str, 0},
		             {TEXT("CurrentSkin"), Str, 0},
		             {TEXT("Dir"), Int, 0},
		             {TEXT("SkinName"), Str, Out},
		             {TEXT("SkinDesc"), Str, Out}},
		            nullptr},
		           {TEXT("GetMapName"),
		            539,
		            {{TEXT("NameEnding"), Str, 0}, {TEXT("MapName"), Str, 0}, {TEXT("Dir"), Int, 0}},
		            &Str},
		           // Console, clipboard, speech, errors and timing.
		           {TEXT("ConsoleCommand"), 0, {{TEXT("Command"), Str, 0}, {TEXT("bWriteToLog"), Bool, Opt}}, &Str},
		           {TEXT("CopyObjectToClipboard"), 0, {{TEXT("Obj"), ObjectType, 0}}, nullptr},
		           {TEXT("TextToSpeech"), 0, {{TEXT("Text"), Str, 0}, {TEXT("Volume"), Flt, Opt}}, nullptr},
		           {TEXT("Error"), 233, {{TEXT("S"), Str, 0}}, nullptr},
		           {TEXT("DebugClock"), 0, {}, nullptr},
		           {TEXT("DebugUnclock"), 0, {}, nullptr},
		           {TEXT("Clock"), 0, {{TEXT("Time"), Flt, Out}}, nullptr},
		           {TEXT("UnClock"), 0, {{TEXT("Time"), Flt, Out}}, nullptr},
		           {TEXT("ResetStaticFilterState"), 0, {}, nullptr},
		           {TEXT("ShouldBeHidden"), 0, {}, &Bool},
		           // Colour operators and debug drawing.
		           {TEXT("Multiply_ColorFloat"), 552, {{TEXT("A"), Col, 0}, {TEXT("B"), Flt, 0}}, &Col},
		           {TEXT("Multiply_FloatColor"), 550, {{TEXT("A"), Flt, 0}, {TEXT("B"), Col, 0}}, &Col},
		           {TEXT("Add_ColorColor"), 551, {{TEXT("A"), Col, 0}, {TEXT("B"), Col, 0}}, &Col},
		           {TEXT("Subtract_ColorColor"), 549, {{TEXT("A"), Col, 0}, {TEXT("B"), Col, 0}}, &Col},
		           {TEXT("DrawDebugLine"), 0,
		            {{TEXT("LineStart"), Vec, 0}, {TEXT("LineEnd"), Vec, 0}, {TEXT("R"), Byte, 0}, {TEXT("G"), Byte, 0}, {TEXT("B"), Byte, 0}},
		            nullptr},
		           {TEXT("DrawStayingDebugLine"), 0,
		            {{TEXT("LineStart"), Vec, 0}, {TEXT("LineEnd"), Vec, 0}, {TEXT("R"), Byte, 0}, {TEXT("G"), Byte, 0}, {TEXT("B"), Byte, 0}},
		            nullptr},
		           {TEXT("ClearStayingDebugLines"), 0, {}, nullptr},
		           {TEXT("DrawDebugCircle"), 0,
		            {{TEXT("Base"), Vec, 0}, {TEXT("X"), Vec, 0}, {TEXT("Y"), Vec, 0}, {TEXT("Radius"), Flt, 0},
		             {TEXT("NumSides"), Int, 0}, {TEXT("R"), Byte, 0}, {TEXT("G"), Byte, 0}, {TEXT("B"), Byte, 0}},
		            nullptr},
		           {TEXT("DrawDebugSphere"), 0,
		            {{TEXT("Base"), Vec, 0}, {TEXT("Radius"), Flt, 0}, {TEXT("NumDivisions"), Int, 0}, {TEXT("R"), Byte, 0}, {TEXT("G"), Byte, 0}, {TEXT("B"), Byte, 0}},
		            nullptr},
		           // Force feedback.
		           {TEXT("PlayFeedbackEffect"), 566, {{TEXT("EffectName"), Str, 0}}, nullptr},
		           {TEXT("StopFeedbackEffect"), 567, {{TEXT("EffectName"), Str, Opt}}, nullptr},
		           {TEXT("ForceFeedbackSupported"), 0, {{TEXT("Enable"), Bool, Opt}}, &Bool},
		           {TEXT("ChangeSpringFeedbackEffect"),
		            568,
		            {{TEXT("EffectName"), Str, 0}, {TEXT("Strength"), Flt, 0}, {TEXT("Center"), Flt, 0}},
		            nullptr},
		           {TEXT("ChangeBaseParamsFeedbackEffect"),
		            569,
		            {{TEXT("EffectName"), Str, 0},
		             {TEXT("DirectionX"), Flt, Opt},
		             {TEXT("DirectionY"), Flt, Opt},
		             {TEXT("Gain"), Flt, Opt}},
		            nullptr},
		           // The rigid body.
		           {TEXT("KGetRigidBodyState"), 0, {{TEXT("RBState"), BodyState, Out}}, nullptr},
		           {TEXT("KIsAwake"), 0, {}, &Bool},
		           {TEXT("KWake"), 0, {}, nullptr},
		           {TEXT("KAddImpulse"),
		            0,
		            {{TEXT("Impulse"), Vec, 0}, {TEXT("Position"), Vec, 0}, {TEXT("BoneName"), NameType, Opt}},
		            nullptr},
		           {TEXT("KAddAngularImpulse"), 0, {{TEXT("AngImpulse"), Vec, 0}}, nullptr},
		           // Ragdolls.
		           {TEXT("KIsRagdollAvailable"), 0, {}, &Bool},
		           {TEXT("KMakeRagdollAvailable"), 0, {}, nullptr},
		           {TEXT("KFreezeRagdoll"), 0, {}, nullptr},
		           {TEXT("KSetSkelVel"),
		            0,
		            {{TEXT("Velocity"), Vec, 0}, {TEXT("AngVelocity"), Vec, Opt}, {TEXT("AddToCurrent"), Bool, Opt}},
		            &Bool},
		           {TEXT("KGetSkelMass"), 0, {}, &Flt},
		           {TEXT("KAddBoneLifter"),
		            0,
		            {{TEXT("BoneName"), NameType, 0}, {TEXT("LiftSpeed"), Flt, 0}, {TEXT("MaxForce"), Flt, 0}},
		            &Bool},
		           {TEXT("KRemoveLifterFromBone"), 0, {{TEXT("BoneName"), NameType, 0}}, nullptr},
		           {TEXT("KRemoveAllBoneLifters"), 0, {}, nullptr},
		           // The game engine's last URL.
		           {TEXT("UpdateURL"),
		            0,
		            {{TEXT("NewOption"), Str, 0}, {TEXT("NewValue"), Str, 0}, {TEXT("bSaveDefault"), Bool, 0}},
		            nullptr},
		           {TEXT("GetUrlOption"), 0, {{TEXT("Option"), Str, 0}}, &Str},
		       });
	else if (IsPlayer)
	{
		// ClientTravel ends up with four flags: native and final from Declare, net and reliable
		// from its own row. The flags alone do not say when the call is sent; the condition is
		// attached below, once the function exists.
		bOk = Declare(B, {
		                     // A call the server sends to the player's machine.
		                     {TEXT("ClientTravel"),
		                      0,
		                      {{TEXT("URL"), Str, 0}, {TEXT("TravelType"), Byte, Opt}, {TEXT("bItems"), Bool, Opt}},
		                      nullptr,
		                      DWORD(FUNC_Net) | DWORD(FUNC_NetReliable)},
		                     {TEXT("GetPlayerNetworkAddress"), 0, {}, &Str},
		                     {TEXT("GetServerNetworkAddress"), 0, {}, &Str},
		                     {TEXT("CopyToClipboard"), 0, {{TEXT("Text"), Str, 0}}, nullptr},
		                     {TEXT("PasteFromClipboard"), 0, {}, &Str},
		                     {TEXT("GetURLProtocol"), 0, {}, &Str},
		                 });
		// Sent under ClientHearSound's condition (Role == ROLE_Authority).
		UFunction* Travel = FindField<UFunction>(B.GetClass(), TEXT("ClientTravel"));
		// ClientHearSound is not declared here. It must already be on the class, with its
		// replication condition in place, before this function is called for PlayerController.
		UFunction* Hear = FindField<UFunction>(B.GetClass(), TEXT("ClientHearSound"));
		// bOk is tested first so that a failed Declare falls through to the common exit and
		// reports the builder's own error, not this message about a missing function.
		if (bOk && (!Travel || !Hear))
		{
			Error = FString::Printf(TEXT("%s: ClientTravel needs ClientHearSound's condition"), ClassName);
			return 0;
		}
		// Gives ClientTravel the same offset as ClientHearSound, so both refer to one condition
		// and no second copy of it is written. The offset is read now, hence the need for
		// ClientHearSound to be finished by this point.
		if (bOk)
			B.SetRepOffset(Travel, Hear->RepOffset);
	}
	else if (IsLevelInfo)
		bOk = Declare(B, {
		                     {TEXT("DetailChange"), 0, {{TEXT("NewDetailMode"), Byte, 0}}, nullptr},
		                     {TEXT("UpdateDistanceFogLOD"), 0, {{TEXT("LOD"), Flt, 0}}, nullptr},
		                     {TEXT("ForceLoadTexture"), 0, {{TEXT("Texture"), FSkType::Object(Texture), 0}}, nullptr},
		                     {TEXT("GetLocalURL"), 0, {}, &Str},
		                     {TEXT("IsDemoBuild"), 0, {}, &Bool},
		                     {TEXT("IsSoftwareRendering"), 0, {}, &Bool},
		                     {TEXT("GetAddressURL"), 0, {}, &Str},
		                     {TEXT("IsEntry"), 0, {}, &Bool},
		                     {TEXT("IsPendingConnection"), 0, {}, &Bool},
		                 });
	else if (IsHUD)
	{
		// Unlike the types checked at the top, a missing Canvas is no error: the first parameter
		// of StaticDrawCanvasLine is then declared as a plain object and the rest of the table
		// stays the same.
		UClass* Canvas = FindObject<UClass>(B.GetPackage(), TEXT("Canvas"));
		const FSkType CanvasType = Canvas ? FSkType::Object(Canvas) : ObjectType;
		bOk = Declare(B, {
		                     {TEXT("Draw3DLine"),
		                      0,
		                      {{TEXT("Start"), Vec, 0}, {TEXT("End"), Vec, 0}, {TEXT("LineColor"), Col, 0}},
		                      nullptr},
		                     {TEXT("DrawCanvasLine"),
		                      0,
		                      {{TEXT("X1"), Flt, 0},
		                       {TEXT("Y1"), Flt, 0},
		                       {TEXT("X2"), Flt, 0},
		                       {TEXT("Y2"), Flt, 0},
		                       {TEXT("LineColor"), Col, 0}},
		                      nullptr},
		                     {TEXT("StaticDrawCanvasLine"),
		                      0,
		                      {{TEXT("C"), CanvasType, 0},
		                       {TEXT("X1"), Flt, 0},
		                       {TEXT("Y1"), Flt, 0},
		                       {TEXT("X2"), Flt, 0},
		                       {TEXT("Y2"), Flt, 0},
		                       {TEXT("LineColor"), Col, 0}},
		                      nullptr,
		                      // Needs no HUD: script calls it on the class.
		                      DWORD(FUNC_Static)},
		                 });
	}
	else if (IsVolume)
		bOk = Declare(B, {{TEXT("Encompasses"), 0, {{TEXT("Other"), ActorType, 0}}, &Bool}});
	else if (IsWarpZone)
	{
		// All three are out parameters, so the converted location, velocity and rotation come back
		// in the caller's own variables; neither function returns a value. Warp and UnWarp share
		// the list, so their signatures cannot differ.
		const std::initializer_list<FScriptParmDecl> Carried = {
		    {TEXT("Loc"), Vec, Out}, {TEXT("Vel"), Vec, Out}, {TEXT("R"), Rot, Out}};
		bOk = Declare(B, {{TEXT("Warp"), 314, Carried, nullptr}, {TEXT("UnWarp"), 315, Carried, nullptr}});
	}
	else if (IsGame)
		bOk = Declare(B, {
		                     {TEXT("GetNetworkNumber"), 0, {}, &Str},
		                     {TEXT("ParseKillMessage"),
		                      0,
		                      {{TEXT("KillerName"), Str, 0}, {TEXT("VictimName"), Str, 0}, {TEXT("KillMessage"), Str, 0}},
		                      &Str},
		                     {TEXT("LoadSRGrammar"), 0, {{TEXT("Grammar"), Str, 0}}, nullptr},
		                     {TEXT("LoadMapList"),
		                      0,
		                      {{TEXT("MapPrefix"), Str, 0}, {TEXT("Maps"), StrList, Out}},
		                      nullptr},
		                     // Saved data objects.
		                     {TEXT("GetSavedGames"), 0, {}, &ManifestType},
		                     {TEXT("CreateDataObject"), 0, DataObjectParms, &ObjectType},
		                     {TEXT("LoadDataObject"), 0, DataObjectParms, &ObjectType},
		                     {TEXT("DeleteDataObject"), 0, DataObjectParms, &Bool},
		                     {TEXT("AllDataObjects"),
		                      0,
		                      {{TEXT("ObjClass"), ClassType, 0},
		                       {TEXT("Obj"), ObjectType, Out},
		                       {TEXT("PackageName"), Str, 0}},
		                      nullptr},
		                     {TEXT("SavePackage"), 0, {{TEXT("PackageName"), Str, 0}}, &Bool},
		                     {TEXT("DeletePackage"), 0, {{TEXT("PackageName"), Str, 0}}, &Bool},
		                 });
	else
		bOk = Declare(B, {{TEXT("InitWeaponFires"), 0, {}, nullptr}});
	// The common exit for every table. Declare has already asked the builder for errors, but
	// SetRepOffset runs after it, and an error recorded there would leave bOk set; the second test
	// covers that.
	if (!bOk || B.HasError())
	{
		// Puts the class name before the builder's text, since the builder's error is passed on as
		// it is and the caller may be working through many classes.
		Error = FString::Printf(TEXT("%s: %s"), ClassName, *B.GetError());
		return 0;
	}
	return 1;
	unguard;
}
