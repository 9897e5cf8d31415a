// The editor's scene preview: while a scene plays in editor mode, every
// pawn that a scripted sequence animates gets a preview actor dressed like
// it, posed at the frame its animation would have reached at the scene's
// time, and the pawn is drawn in wireframe meanwhile. No AI script runs:
// the scripted sequences' action lists are read through reflection into a
// storybook of animation events, each timed by the scene event that its
// sequence waits for. The preview's state is GMatineeTools' (one scene's
// preview at a time in the whole program).
#include "Engine.h"
#include "ZrCinematicsPrivate.h"
#include "ZrMatineeTools.h"

namespace
{
// One simulated animation event of the storybook.
struct MatAnimSimEvent
{
	FName SequenceTag;
	FName EventName;
	FName AnimName;
	FLOAT AnimRate;
	FLOAT StartPct;
	FLOAT StartFrame;
};

// When an event is raised, as a scene fraction.
struct FPreviewEventTime
{
	FName Event;
	FLOAT Pct;
};

// The class whose objects are simulated (compared by its own name).
const TCHAR* const GPreviewSequenceClass = TEXT("ZarnakScriptedSequence");

// A property of Obj's class by name (any case), when it is of class T.
template <class T> T* PreviewProperty(UObject* Obj, const TCHAR* Name)
{
	UProperty* P = FindField<UProperty>(Obj->GetClass(), Name);
	return P && P->IsA(T::StaticClass()) ? static_cast<T*>(P) : nullptr;
}

// The value of a name or float property of Obj into Value; a property the
// object lacks leaves Value as it was.
void PreviewReadName(UObject* Obj, const TCHAR* Name, FName& Value)
{
	if (UNameProperty* P = PreviewProperty<UNameProperty>(Obj, Name))
		Value = *reinterpret_cast<FName*>(reinterpret_cast<BYTE*>(Obj) + P->Offset);
}
void PreviewReadFloat(UObject* Obj, const TCHAR* Name, FLOAT& Value)
{
	if (UFloatProperty* P = PreviewProperty<UFloatProperty>(Obj, Name))
		Value = *reinterpret_cast<FLOAT*>(reinterpret_cast<BYTE*>(Obj) + P->Offset);
}

// Appends the animation events of one scripted sequence to the storybook.
void PreviewReadSequence(AAIScript* Sequence, TArray<MatAnimSimEvent>& Storybook)
{
	UArrayProperty* Actions = PreviewProperty<UArrayProperty>(Sequence, TEXT("Actions"));
	if (!Actions || !Actions->Inner || !Actions->Inner->IsA(UObjectProperty::StaticClass()) ||
	    Actions->GetInnerSize() != INT(sizeof(UObject*)))
		return;
	const FArray& List = *reinterpret_cast<FArray*>(reinterpret_cast<BYTE*>(Sequence) + Actions->Offset);
	const INT Step = Actions->GetInnerSize();
	FName Tag = Sequence->Tag;
	FName Pending = NAME_None;
	FName Anim = NAME_None;
	FLOAT Rate = 0.f;
	FLOAT StartFrame = 0.f;
	for (INT i = 0; i < List.Num(); i++)
	{
		UObject* Action = *reinterpret_cast<UObject* const*>(static_cast<const BYTE*>(List.GetData()) + i * Step);
		if (!Action)
			continue;
		const TCHAR* Kind = Action->GetClass()->GetName();
		if (appStricmp(Kind, TEXT("Action_WAITFOREVENT")) == 0)
			PreviewReadName(Action, TEXT("ExternalEvent"), Pending);
		else if (appStricmp(Kind, TEXT("Action_PLAYANIM")) == 0)
		{
			PreviewReadName(Action, TEXT("BaseAnim"), Anim);
			PreviewReadFloat(Action, TEXT("AnimRate"), Rate);
			PreviewReadFloat(Action, TEXT("StartFrame"), StartFrame);
		}
		else if (appStricmp(Kind, TEXT("Action_WAITFORTIMER")) == 0)
			Tag = NAME_None;
		if (Anim == NAME_None)
			continue;
		if (Pending != NAME_None)
			Storybook.AddItem({Tag, Pending, Anim, Rate, 0.f, StartFrame});
		// Each wait feeds one animation; an animation with no wait before
		// it is dropped.
		Pending = NAME_None;
		Anim = NAME_None;
		Rate = 0.f;
	}
}

// Whether Actor is at Index of the level's actor list.
UBOOL PreviewActorAt(ULevel* Level, INT Index, AActor* Actor)
{
	return Level && Index >= 0 && Index < Level->Actors.Num() && Level->Actors(Index) == Actor;
}

// The level-of-detail instance of Actor's mesh, when it has one.
ULodMeshInstance* PreviewLodInstance(AActor* Actor)
{
	if (!Actor || !Actor->Mesh || !Actor->Mesh->IsA(ULodMesh::StaticClass()))
		return nullptr;
	UMeshInstance* Inst = Actor->Mesh->MeshGetInstance(Actor);
	return Inst && Inst->IsA(ULodMeshInstance::StaticClass()) ? static_cast<ULodMeshInstance*>(Inst) : nullptr;
}

// Sets or clears the skeletal instance's reference-pose start.
void PreviewRefPose(AActor* Actor, UMeshInstance* Inst, INT bOn)
{
	if (Actor->Mesh && Actor->Mesh->IsA(USkeletalMesh::StaticClass()))
		if (USkeletalMeshInstance* Skel = Inst->GetUSkeletalMeshInstance())
			Skel->bForceRefPose = bOn;
}

// Poses one preview actor for the scene fraction from its entries.
void PreviewPose(const FPreviewCastActor& Rec, FLOAT ScenePct, FLOAT TotalTime)
{
	AActor* Preview = Rec.PreviewActor;
	UMeshInstance* Inst = Preview->Mesh->MeshGetInstance(Preview);
	if (!Inst)
		return;
	const FPreviewAction* Started = nullptr;
	FLOAT Best = -1.f;
	for (INT i = 0; i < Rec.Actions.Num(); i++)
		if (Rec.Actions(i).StartPct < ScenePct && Rec.Actions(i).StartPct > Best)
		{
			Best = Rec.Actions(i).StartPct;
			Started = &Rec.Actions(i);
		}
	if (!Started)
	{
		PreviewRefPose(Preview, Inst, 1);
		return;
	}
	FLOAT Frames = 1.f;
	FLOAT Rate = Started->AnimRate;
	if (void* Seq = Inst->GetAnimNamed(Started->AnimName))
	{
		Rate = Started->AnimRate * Inst->AnimGetRate(Seq);
		Frames = Inst->AnimGetFrameCount(Seq);
	}
	FLOAT Length = (Frames - Started->StartFrame) / Rate;
	if (!(Length >= 0.f))
		Length = 0.f;
	const FLOAT Elapsed = (ScenePct - Started->StartPct) * TotalTime;
	PreviewRefPose(Preview, Inst, 0);
	Inst->PlayAnim(0, Started->AnimName, 0.f, 0.f, 0);
	// Rates and frames come from content: a frame that is not a number
	// holds the first.
	FLOAT Frame = Elapsed > Length ? Frames - 1.f : Started->StartFrame + Elapsed * Rate;
	if (!std::isfinite(Frame))
		Frame = 0.f;
	Inst->FreezeAnimAt(Frame, 0);
}
} // namespace

void ASceneManager::InitializePreviewActors()
{
	guard(ASceneManager::InitializePreviewActors);
	if (!GIsEditor)
		return;
	if (GMatineeTools.PreviewCastActors.Num())
		CleanupPreviewActors();
	GLog->Logf(TEXT("Refreshing Matinee-preview simulated animation storybook."));

	// The cast: every pawn with a scripted-sequence tag.
	TArray<APawn*> CastList;
	for (TObjectIterator<APawn> It; It; ++It)
		if (It->AIScriptTag != NAME_None)
			CastList.AddItem(*It);

	// When each event is raised: the start event at 0, then the triggers.
	TArray<FPreviewEventTime> EventTimes;
	if (StartEventName != NAME_None)
		EventTimes.AddItem({StartEventName, 0.f});
	for (INT i = 0; i < SceneSubActions.Num(); i++)
	{
		USubActionTrigger* Trigger = Cast<USubActionTrigger>(SceneSubActions(i));
		if (Trigger && Trigger->Event != NAME_None)
			EventTimes.AddItem({Trigger->Event, Trigger->StartPct});
	}

	// The storybook, timed by the last matching event.
	TArray<MatAnimSimEvent> Storybook;
	for (TObjectIterator<AAIScript> It; It; ++It)
		if (appStricmp(It->GetClass()->GetName(), GPreviewSequenceClass) == 0)
			PreviewReadSequence(*It, Storybook);
	for (INT i = 0; i < Storybook.Num(); i++)
		for (INT e = 0; e < EventTimes.Num(); e++)
			if (EventTimes(e).Event == Storybook(i).EventName)
				Storybook(i).StartPct = EventTimes(e).Pct;

	// A record per pawn that has entries and a level-of-detail mesh.
	TArray<FPreviewCastActor>& Records = GMatineeTools.PreviewCastActors;
	for (INT p = 0; p < CastList.Num(); p++)
	{
		APawn* Pawn = CastList(p);
		FPreviewCastActor Rec;
		Rec.CastPawn = Pawn;
		for (INT i = 0; i < Storybook.Num(); i++)
			if (Storybook(i).SequenceTag == Pawn->AIScriptTag)
				Rec.Actions.AddItem({Storybook(i).StartPct, Storybook(i).AnimName, Storybook(i).AnimRate,
				                     Storybook(i).StartFrame});
		if (Rec.Actions.Num() && Pawn->Mesh && Pawn->Mesh->IsA(ULodMesh::StaticClass()))
			Records.AddItem(Rec);
	}

	// The preview actors, dressed like their pawns.
	for (INT r = 0; r < Records.Num(); r++)
	{
		FPreviewCastActor& Rec = Records(r);
		AActor* Preview = XLevel ? XLevel->SpawnActor(AMatDemoActor::StaticClass()) : nullptr;
		if (!Preview)
		{
			Rec.CastPawnIndex = 0;
			Rec.PreviewActorIndex = 0;
			continue;
		}
		APawn* Pawn = Rec.CastPawn;
		Rec.PreviewActor = Preview;
		Rec.CastPawnIndex = XLevel->Actors.FindItemIndex(Pawn);
		Rec.PreviewActorIndex = XLevel->Actors.FindItemIndex(Preview);
		Rec.CastMesh = Pawn->Mesh;
		Preview->Mesh = Pawn->Mesh;
		Preview->DrawScale = Pawn->DrawScale;
		Preview->Rotation = Pawn->Rotation;
		Preview->DrawScale3D = Pawn->DrawScale3D;
		Preview->AmbientGlow = Pawn->AmbientGlow;
		Preview->DrawType = Pawn->DrawType;
		XLevel->FarMoveActor(Preview, Pawn->Location, 0, 0, 0);
		Preview->Mesh->MeshGetInstance(Preview);
		if (ULodMeshInstance* PawnInst = PreviewLodInstance(Pawn))
			PawnInst->bForceWireframe = 1;
	}
	GMatineeTools.PreviewScene = this;
	unguard;
}

void ASceneManager::UpdatePreviewActors(FLOAT ScenePct)
{
	guard(ASceneManager::UpdatePreviewActors);
	TArray<FPreviewCastActor>& Records = GMatineeTools.PreviewCastActors;
	UBOOL bRebuild = GMatineeTools.PreviewScene != this;
	for (INT r = 0; r < Records.Num() && !bRebuild; r++)
	{
		const FPreviewCastActor& Rec = Records(r);
		bRebuild = !PreviewActorAt(XLevel, Rec.CastPawnIndex, Rec.CastPawn) ||
		           !PreviewActorAt(XLevel, Rec.PreviewActorIndex, Rec.PreviewActor) || Rec.CastPawn->Mesh != Rec.CastMesh;
	}
	if (bRebuild)
	{
		CleanupPreviewActors();
		InitializePreviewActors();
	}
	for (INT r = 0; r < Records.Num(); r++)
	{
		const FPreviewCastActor& Rec = Records(r);
		if (!Rec.PreviewActor || !Rec.PreviewActor->Mesh)
			break;
		PreviewPose(Rec, ScenePct, TotalTime);
	}
	unguard;
}

void ASceneManager::CleanupPreviewActors()
{
	guard(ASceneManager::CleanupPreviewActors);
	TArray<FPreviewCastActor>& Records = GMatineeTools.PreviewCastActors;
	for (INT r = 0; r < Records.Num(); r++)
	{
		FPreviewCastActor& Rec = Records(r);
		// Membership is judged by reference alone: a record's actor may be
		// gone, so nothing is read from one that is not in the list.
		const UBOOL bPreviewListed = XLevel && Rec.PreviewActor && XLevel->Actors.FindItemIndex(Rec.PreviewActor) != INDEX_NONE;
		if (bPreviewListed)
		{
			Rec.PreviewActor->bBeingDestroyed = 1;
			XLevel->EditorDestroyActor(Rec.PreviewActor);
		}
		const UBOOL bPawnListed = XLevel && Rec.CastPawn && XLevel->Actors.FindItemIndex(Rec.CastPawn) != INDEX_NONE;
		if (bPawnListed)
			if (ULodMeshInstance* PawnInst = PreviewLodInstance(Rec.CastPawn))
				PawnInst->bForceWireframe = 0;
		Rec.Actions.Empty();
	}
	Records.Empty();
	unguard;
}
