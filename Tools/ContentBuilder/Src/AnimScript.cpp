// The script side of the animation natives: Actor's play, query, link,
// bone, root-motion, blend and bone-controller natives, and Pawn's
// direction and twist natives, declared for script (the fixed numbers of
// PlayAnim, LoopAnim, HasAnim, IsAnimating and TweenAnim bind to their
// slots).
#include "ContentBuilder.h"
#include "Engine.h"
#include "ScriptKit.h"
#include "ScriptWriting.h"
#include "ZrRegistration.h"

#include <initializer_list>

namespace
{
// Joined with FUNC_Native in AddNatives, so script calls to these natives bind straight to the
// function instead of being looked up by name at run time.
enum : DWORD
{
	ANIM_FUNC_Final = 0x00000001,
};

// One row of the tables passed to AddNatives. It is a view and owns nothing: the parameter list
// and the return type both live with the caller, so a row must not be kept after that call.
struct FAnimNative
{
	const TCHAR* Name;
	// The fixed native number, or 0 for a native that has none and is reached through its function
	// object.
	INT Number;
	std::initializer_list<FScriptParmDecl> Parms;
	// Null when the native returns nothing.
	const FSkType* Return;
};

// Declares the rows on B in table order and returns 0 as soon as a function cannot be added. Rows
// handled before the failure stay on the builder, so a caller can't treat 0 as "nothing changed".
UBOOL AddNatives(FScriptClassBuilder& B, std::initializer_list<FAnimNative> Natives)
{
	for (const FAnimNative& N : Natives)
	{
		UFunction* F = B.AddFunction(N.Name, DWORD(FUNC_Native) | ANIM_FUNC_Final, nullptr, N.Number);
		if (!F)
			return 0;
		// Row order becomes the script's argument order. Callers that assemble bytecode by hand,
		// such as MakeAnimActor, emit their arguments in this same order, so moving an entry
		// breaks them.
		for (const FScriptParmDecl& P : N.Parms)
			B.AddParm(F, P.Name, P.Type, P.Flags);
		if (N.Return)
			B.AddReturn(F, *N.Return);
	}
	// The results of AddParm and AddReturn are not looked at above; a failure there shows up only
	// through the builder's error state.
	return !B.HasError();
}
} // namespace

// Adds the animation natives to the class being built in B. Names are compared without regard to
// case, and a class other than Actor or Pawn succeeds untouched, so it can be called for any
// class. On failure it returns 0 with Error set.
UBOOL appAddAnimScript(FScriptClassBuilder& B, const TCHAR* ClassName, FString& Error)
{
	guard(appAddAnimScript);
	const UBOOL IsActor = appStricmp(ClassName, TEXT("Actor")) == 0;
	const UBOOL IsPawn = appStricmp(ClassName, TEXT("Pawn")) == 0;
	if (!IsActor && !IsPawn)
		return 1;
	// These are named locals because the rows store their addresses in Return; they have to
	// outlive the AddNatives calls.
	const FSkType Int = FSkType::Int(), Flt = FSkType::Float(), Bool = FSkType::Bool(), Name = FSkType::Name(),
	              Str = FSkType::String();
	// Pawn is handled before the lookups below because its two natives need nothing but Int.
	if (IsPawn)
	{
		if (!AddNatives(B, {{TEXT("Get4WayDirection"), 0, {}, &Int},
		                    {TEXT("SetTwistLook"), 0, {{TEXT("Twist"), Int, 0}, {TEXT("Pitch"), Int, 0}}, nullptr}}))
		{
			Error = TEXT("Pawn: the animation natives");
			return 0;
		}
		return 1;
	}
	// The structs are searched for inside UObject's class, the classes in the package B builds
	// into. All of them have to exist before this runs, Actor included, since AttachToBone and
	// DetachFromBone take one as a parameter.
	UStruct* Vector = FindObject<UStruct>(UObject::StaticClass(), TEXT("Vector"));
	UStruct* Rotator = FindObject<UStruct>(UObject::StaticClass(), TEXT("Rotator"));
	UStruct* Coords = FindObject<UStruct>(UObject::StaticClass(), TEXT("Coords"));
	UClass* MeshClass = FindObject<UClass>(B.GetPackage(), TEXT("Mesh"));
	UClass* AnimClass = FindObject<UClass>(B.GetPackage(), TEXT("MeshAnimation"));
	UClass* SkelClass = FindObject<UClass>(B.GetPackage(), TEXT("SkeletalMesh"));
	UClass* ActorClass = FindObject<UClass>(B.GetPackage(), TEXT("Actor"));
	if (!Vector || !Rotator || !Coords || !MeshClass || !AnimClass || !SkelClass || !ActorClass)
	{
		Error = TEXT("Actor: no Vector, Rotator, Coords, Mesh, MeshAnimation or SkeletalMesh");
		return 0;
	}
	RegisterEngineActorNatives();
	const FSkType Vec = FSkType::StructOf(Vector), Rot = FSkType::StructOf(Rotator), Crd = FSkType::StructOf(Coords);
	const FSkType MeshT = FSkType::Object(MeshClass), AnimT = FSkType::Object(AnimClass),
	              SkelT = FSkType::Object(SkelClass), ActorT = FSkType::Object(ActorClass);
	// An Opt argument may be left out: the fixture's AnimBlendParams call passes stage, alpha, two
	// times and a bone, then an empty argument for bGlobalPose. An Out argument is written back to
	// the caller's variable, which is how GetAnimParams hands over sequence, frame and rate.
	const DWORD Opt = SK_CPF_OptionalParm, Out = SK_CPF_OutParm;
	// PlayAnim and LoopAnim share this list. Being a named variable, it keeps its array alive
	// until the function ends, while the lists written inside the table last only for the call.
	const std::initializer_list<FScriptParmDecl> Play = {
	    {TEXT("Sequence"), Name, 0}, {TEXT("Rate"), Flt, Opt}, {TEXT("TweenTime"), Flt, Opt}, {TEXT("Channel"), Int, Opt}};
	// The nonzero numbers must agree with bytecode that calls by number: AnimFixture.cpp emits 259
	// for PlayAnim and 260 for LoopAnim. Natives with 0 are found there by name, so renaming
	// GetAnimParams, AnimBlendParams, AttachToBone or GetBoneCoords makes MakeAnimActor fail.
	const UBOOL Ok = AddNatives(
	    B, {
	           {TEXT("PlayAnim"), 259, Play, &Bool},
	           {TEXT("LoopAnim"), 260, Play, &Bool},
	           {TEXT("TweenAnim"), 294, {{TEXT("Sequence"), Name, 0}, {TEXT("Time"), Flt, 0}, {TEXT("Channel"), Int, Opt}},
	            &Bool},
	           {TEXT("IsAnimating"), 282, {{TEXT("Channel"), Int, Opt}}, &Bool},
	           {TEXT("HasAnim"), 263, {{TEXT("Sequence"), Name, 0}}, &Bool},
	           {TEXT("StopAnimating"), 0, {{TEXT("ClearAllButBase"), Bool, Opt}}, nullptr},
	           {TEXT("AnimStopLooping"), 0, {{TEXT("Channel"), Int, Opt}}, nullptr},
	           {TEXT("FreezeAnimAt"), 0, {{TEXT("Time"), Flt, 0}, {TEXT("Channel"), Int, Opt}}, nullptr},
	           {TEXT("SetAnimFrame"),
	            0,
	            {{TEXT("Time"), Flt, 0}, {TEXT("Channel"), Int, Opt}, {TEXT("UnitFlag"), Int, Opt}},
	            nullptr},
	           {TEXT("IsTweening"), 0, {{TEXT("Channel"), Int, 0}}, &Bool},
	           {TEXT("GetMeshName"), 0, {}, &Str},
	           {TEXT("GetAnimParams"),
	            0,
	            {{TEXT("Channel"), Int, 0},
	             {TEXT("OutSeqName"), Name, Out},
	             {TEXT("OutAnimFrame"), Flt, Out},
	             {TEXT("OutAnimRate"), Flt, Out}},
	            nullptr},
	           {TEXT("AnimIsInGroup"), 0, {{TEXT("Channel"), Int, 0}, {TEXT("GroupName"), Name, 0}}, &Bool},
	           {TEXT("LinkSkelAnim"), 0, {{TEXT("Anim"), AnimT, 0}, {TEXT("NewMesh"), SkelT, Opt}}, nullptr},
	           {TEXT("LinkMesh"), 0, {{TEXT("NewMesh"), MeshT, 0}, {TEXT("bKeepAnim"), Bool, Opt}}, nullptr},
	           {TEXT("BoneRefresh"), 0, {}, nullptr},
	           {TEXT("AttachToBone"), 0, {{TEXT("Attachment"), ActorT, 0}, {TEXT("BoneName"), Name, 0}}, &Bool},
	           {TEXT("DetachFromBone"), 0, {{TEXT("Attachment"), ActorT, 0}}, &Bool},
	           {TEXT("GetBoneCoords"), 0, {{TEXT("BoneName"), Name, 0}}, &Crd},
	           {TEXT("GetBoneRotation"), 0, {{TEXT("BoneName"), Name, 0}, {TEXT("Space"), Int, Opt}}, &Rot},
	           {TEXT("GetClosestBone"),
	            0,
	            {{TEXT("Loc"), Vec, 0},
	             {TEXT("Ray"), Vec, 0},
	             {TEXT("BoneDist"), Flt, Out},
	             {TEXT("BiasBone"), Name, Opt},
	             {TEXT("BiasDist"), Flt, Opt}},
	            &Name},
	           {TEXT("GetRootLocation"), 0, {}, &Vec},
	           {TEXT("GetRootRotation"), 0, {}, &Rot},
	           {TEXT("GetRootLocationDelta"), 0, {}, &Vec},
	           {TEXT("GetRootRotationDelta"), 0, {}, &Rot},
	           {TEXT("LockRootMotion"), 0, {{TEXT("Lock"), Int, Opt}}, nullptr},
	           {TEXT("AnimBlendParams"),
	            0,
	            {{TEXT("Stage"), Int, 0},
	             {TEXT("BlendAlpha"), Flt, Opt},
	             {TEXT("BlendInTime"), Flt, Opt},
	             {TEXT("BlendOutTime"), Flt, Opt},
	             {TEXT("BoneName"), Name, Opt},
	             {TEXT("bGlobalPose"), Bool, Opt}},
	            nullptr},
	           {TEXT("AnimBlendToAlpha"),
	            0,
	            {{TEXT("Stage"), Int, 0}, {TEXT("TargetAlpha"), Flt, 0}, {TEXT("TimeInterval"), Flt, 0}},
	            nullptr},
	           {TEXT("GetNotifyChannel"), 0, {}, &Int},
	           {TEXT("EnableChannelNotify"), 0, {{TEXT("Channel"), Int, 0}, {TEXT("Switch"), Int, 0}}, nullptr},
	           {TEXT("SetBoneScale"),
	            0,
	            {{TEXT("Slot"), Int, 0}, {TEXT("BoneScale"), Flt, Opt}, {TEXT("BoneName"), Name, Opt}},
	            nullptr},
	           {TEXT("SetBoneLocation"),
	            0,
	            {{TEXT("BoneName"), Name, 0}, {TEXT("BoneTrans"), Vec, Opt}, {TEXT("Alpha"), Flt, Opt}},
	            nullptr},
	           {TEXT("SetBoneRotation"),
	            0,
	            {{TEXT("BoneName"), Name, 0},
	             {TEXT("BoneTurn"), Rot, Opt},
	             {TEXT("Space"), Int, Opt},
	             {TEXT("Alpha"), Flt, Opt}},
	            nullptr},
	           {TEXT("SetBoneDirection"),
	            0,
	            {{TEXT("BoneName"), Name, 0},
	             {TEXT("BoneTurn"), Rot, 0},
	             {TEXT("BoneTrans"), Vec, Opt},
	             {TEXT("Alpha"), Flt, Opt},
	             {TEXT("Space"), Int, Opt}},
	            nullptr},
	       });
	if (!Ok)
	{
		Error = TEXT("Actor: the animation natives");
		return 0;
	}
	return 1;
	unguard;
}
