// Modifiers: the forwarding queries, final blends, switches and the timed
// sequence with its shared fade objects.
#include "ZrModifier.h"
#include "ZrShader.h"
#include "ZrEngineShells.h"
#include "ZrMaterialWalk.h"

#include <math.h>

// Wraps another material and forwards size, sorting, transparency, stream and normal queries to
// it. A switch picks its Material from a list when it is edited, whereas a sequence picks it from
// its clock in PreSetMaterial, so that call has to come before Material is used for the frame.
// Sequences fade through one static colour and one static combiner shared by them all, so a fade
// that one sequence set up lasts only until another sequence refills them.
IMPLEMENT_CLASS(UModifier)
IMPLEMENT_CLASS(UFinalBlend)
IMPLEMENT_CLASS(UColorModifier)
IMPLEMENT_CLASS(UOpacityModifier)
IMPLEMENT_CLASS(UMaterialSwitch)
IMPLEMENT_CLASS(UMaterialSequence)

UConstantColor* UMaterialSequence::SharedColor = nullptr;
UCombiner* UMaterialSequence::SharedCombiner = nullptr;

/*-----------------------------------------------------------------------------
    UModifier.
-----------------------------------------------------------------------------*/

void UModifier::PostEditChange()
{
	guard(UModifier::PostEditChange);
	Super::PostEditChange();
	appMarkMaterialPackageDirty(this);
	unguard;
}

UBOOL UModifier::CheckCircularReferences(TArray<UMaterial*>& History)
{
	UMaterial* const Parts[1] = {Material};
	return appCheckCompositeReferences(this, History, Parts, 1);
}

void UModifier::PreSetMaterial(FLOAT TimeSeconds)
{
	if (Material)
		appPreSetPart(Material, TimeSeconds);
}

INT UModifier::MaterialUSize()
{
	FMaterialQueryScope Scope;
	// A missing Material or a chain beyond the depth limit counts as size 0.
	return Scope.Ok() && Material ? Material->MaterialUSize() : 0;
}

INT UModifier::MaterialVSize()
{
	FMaterialQueryScope Scope;
	return Scope.Ok() && Material ? Material->MaterialVSize() : 0;
}

UBOOL UModifier::RequiresSorting()
{
	FMaterialQueryScope Scope;
	return Scope.Ok() && Material ? Material->RequiresSorting() : 0;
}

UBOOL UModifier::IsTransparent()
{
	FMaterialQueryScope Scope;
	return Scope.Ok() && Material ? Material->IsTransparent() : 0;
}

BYTE UModifier::RequiredUVStreams()
{
	FMaterialQueryScope Scope;
	// With nothing to ask, the answer is 1 and not 0: the same mask that the shader and the
	// combiner start from.
	return Scope.Ok() && Material ? Material->RequiredUVStreams() : 1;
}

UBOOL UModifier::RequiresNormal()
{
	FMaterialQueryScope Scope;
	return Scope.Ok() && Material ? Material->RequiresNormal() : 0;
}

/*-----------------------------------------------------------------------------
    UFinalBlend.
-----------------------------------------------------------------------------*/

void UFinalBlend::PostEditChange()
{
	guard(UFinalBlend::PostEditChange);
	Super::PostEditChange();
	appMarkMaterialPackageDirty(this);
	unguard;
}

UBOOL UFinalBlend::GetValidated()
{
	FMaterialQueryScope Scope;
	// The validated state is kept on the wrapped material, and a blend without one counts as
	// validated.
	return Scope.Ok() && Material ? Material->GetValidated() : 1;
}

void UFinalBlend::SetValidated(UBOOL InValidated)
{
	FMaterialQueryScope Scope;
	if (Scope.Ok() && Material)
		Material->SetValidated(InValidated);
}

/*-----------------------------------------------------------------------------
    UMaterialSwitch.
-----------------------------------------------------------------------------*/

void UMaterialSwitch::PostEditChange()
{
	guard(UMaterialSwitch::PostEditChange);
	Super::PostEditChange();
	// An index outside the list selects nothing: with three materials, -1 and 3 both give null.
	Material = (Current >= 0 && Current < Materials.Num()) ? Materials(Current) : nullptr;
	unguard;
}

UBOOL UMaterialSwitch::CheckCircularReferences(TArray<UMaterial*>& History)
{
	guard(UMaterialSwitch::CheckCircularReferences);
	if (!Super::CheckCircularReferences(History))
		return 0;
	// The check above took this off History again when it passed, so this second pass over the
	// whole list does not mistake it for a loop.
	return appCheckCompositeReferences(this, History, Materials.GetData(), Materials.Num());
	unguard;
}

/*-----------------------------------------------------------------------------
    UMaterialSequence.
-----------------------------------------------------------------------------*/

void UMaterialSequence::Serialize(FArchive& Ar)
{
	guard(UMaterialSequence::Serialize);
	// The current material may be the shared transient combiner.
	if (Ar.IsSaving())
		Material = nullptr;
	// A save therefore drops the running choice, and Material stays null until PreSetMaterial
	// picks an item again.
	Super::Serialize(Ar);
	unguard;
}

void UMaterialSequence::PostEditChange()
{
	guard(UMaterialSequence::PostEditChange);
	Super::PostEditChange();
	// Editing restarts the clock and adds up the lengths anew, since PreSetMaterial wraps a
	// looping sequence by TotalTime. Items of 2, 1 and 3 seconds give 6.
	TotalTime = CurrentTime = LastTime = 0.f;
	for (INT i = 0; i < SequenceItems.Num(); i++)
		TotalTime += SequenceItems(i).Time;
	unguard;
}

UBOOL UMaterialSequence::CheckCircularReferences(TArray<UMaterial*>& History)
{
	guard(UMaterialSequence::CheckCircularReferences);
	if (!Super::CheckCircularReferences(History))
		return 0;
	TArray<UMaterial*> Items;
	for (INT i = 0; i < SequenceItems.Num(); i++)
		Items.AddItem(SequenceItems(i).Material);
	return appCheckCompositeReferences(this, History, Items.GetData(), Items.Num());
	unguard;
}

UObject* appSharedTempObject(UObject*& Ref, UClass* Class, const TCHAR* Name)
{
	guard(appSharedTempObject);
	// Class and Name matter only on the first call; later calls return the object already in Ref.
	if (!Ref)
	{
		Ref = UObject::StaticConstructObject(Class, UObject::GetTransientPackage(), FName(Name));
		if (GGlobalTempObjects)
			GGlobalTempObjects->AddGlobalObject(&Ref);
		else
			Ref->AddToRoot();
	}
	return Ref;
	unguard;
}

void UMaterialSequence::PreSetMaterial(FLOAT TimeSeconds)
{
	guard(UMaterialSequence::PreSetMaterial);
	// A paused sequence, or a time that is not finite, keeps the last Material and still prepares
	// it below.
	if (!Paused && isfinite(TimeSeconds))
	{
		// The clock; time going backwards restarts the sequence.
		if (LastTime > TimeSeconds)
			CurrentTime = LastTime = 0.f;
		else if (LastTime > 0.f)
			CurrentTime += TimeSeconds - LastTime;
		// A LastTime of 0 means the clock has not started, so the first call only records the
		// time: calls at 10.0 and 10.5 leave CurrentTime at 0 and then 0.5.
		LastTime = TimeSeconds;
		if (!isfinite(CurrentTime))
			CurrentTime = 0.f;
		// A remainder, so that a huge CurrentTime over a tiny TotalTime
		// takes one step.
		if (Loop && isfinite(TotalTime) && TotalTime > 0.f && CurrentTime > TotalTime)
			CurrentTime = fmodf(CurrentTime, TotalTime);

		INT Chosen = INDEX_NONE;
		FLOAT Start = 0.f, ChosenStart = 0.f;
		for (INT i = 0; i < SequenceItems.Num(); i++)
		{
			const FLOAT End = Start + SequenceItems(i).Time;
			// Each item covers its start but not its end: with lengths 2, 1 and 3, a CurrentTime
			// of 2.0 picks the second item. Without Loop the last item also holds for all later
			// times.
			if (Start <= CurrentTime && (CurrentTime < End || (!Loop && i == SequenceItems.Num() - 1)))
			{
				Chosen = i;
				ChosenStart = Start;
				break;
			}
			Start = End;
		}
		// When no item matches, as with an empty list, Material stays as it was.
		if (Chosen != INDEX_NONE)
		{
			UConstantColor* Color = appSharedTempObject(SharedColor, TEXT("ConstantColor"));
			UCombiner* Combiner = appSharedTempObject(SharedCombiner, TEXT("Combiner"));
			Combiner->Mask = Color;
			Combiner->CombineOperation = CO_AlphaBlend_With_Mask;
			const FMaterialSequenceItem& Item = SequenceItems(Chosen);
			if (Item.Action == 0)
			{
				Material = Item.Material;
				Combiner->Material1 = Combiner->Material2 = Item.Material;
			}
			else if (Item.Action == 1)
			{
				// Only the last item of a sequence that does not loop can be past its end here;
				// its fade is over and the plain material is enough.
				if (CurrentTime >= ChosenStart + Item.Time)
					Material = Item.Material;
				else
				{
					// A 2 second item that began at 4 has a fraction of 0.25 at 4.5, which rounds
					// to an alpha of 64.
					const FLOAT Fraction = Item.Time > 0.f ? (CurrentTime - ChosenStart) / Item.Time : 1.f;
					INT A = appFloor(Fraction * 255.f + 0.5f);
					A = A < 0 ? 0 : A > 255 ? 255 : A;
					Color->Color = FColor(255, 255, 255, static_cast<BYTE>(A));
					// The first item fades from the last one, which joins the ends of a loop; a
					// single item fades from itself.
					const INT Previous = Chosen > 0 ? Chosen - 1 : SequenceItems.Num() - 1;
					Combiner->Material1 = SequenceItems(Previous).Material;
					Combiner->Material2 = Item.Material;
					Material = Combiner;
				}
			}
		}
	}
	// This comes after the choice so that the new Material is the one prepared, including both
	// sides of a running fade.
	if (Material)
		appPreSetPart(Material, TimeSeconds);
	unguard;
}
