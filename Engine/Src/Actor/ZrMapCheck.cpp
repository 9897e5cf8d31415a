// Map checks: each actor class reports what breaks or degrades the map
// (dangling references, settings that fail in network play, missing
// resources, misplaced items) to GWarn's map-check list.
//
// Decisions:
// - Actors at one spot are found through an index by class and unit
//   location cell (the neighbouring cells included), so a pile of copies
//   costs no square of its size; an actor reports at most
//   MaxSpotPartners partners, in actor-list order.
// - A class without a defaults block skips the two default-flag checks
//   with one warning; the other checks run.
// - A note's text is passed as data, never as a format.
// - A pickup's inventory spot is its MyMarker, the marker path definition
//   spawns for it (SpotMarker is set by nothing).
#include "ZrActor.h"
#include "ZrKarma.h"
#include "ZrLevel.h"
#include "ZrModel.h"
#include "ZrPhysicsHelpers.h"
#include "ZrPathBuilder.h"
#include "ZrTerrain.h"
#include "ZrTexture.h"
#include "ZrTraceFlags.h"

#include <algorithm>
#include <unordered_map>
#include <vector>

namespace
{
// Caps the warnings one actor adds, so 100 stacked copies give 16 each instead of 99.
const INT MaxSpotPartners = 16;

struct FSpotKey
{
	const UClass* Class;
	INT X, Y, Z;
	bool operator==(const FSpotKey& O) const { return Class == O.Class && X == O.X && Y == O.Y && Z == O.Z; }
};
struct FSpotKeyHash
{
	// Uses the same four fields as operator==, so equal keys hash alike. Multiplying before each
	// XOR makes the order of the coordinates count, and the DWORD casts give negative cells a
	// defined value.
	size_t operator()(const FSpotKey& K) const
	{
		size_t H = reinterpret_cast<size_t>(K.Class);
		H = H * 1000003u ^ static_cast<DWORD>(K.X);
		H = H * 1000003u ^ static_cast<DWORD>(K.Y);
		H = H * 1000003u ^ static_cast<DWORD>(K.Z);
		return H;
	}
};

// DX, DY and DZ step to a neighbouring cell; the defaults give the actor's own cell.
FSpotKey SpotKey(const AActor* A, INT DX = 0, INT DY = 0, INT DZ = 0)
{
	auto Cell = [](FLOAT F, INT D) {
		// Rounds down, not toward zero: -0.5 goes to cell -1 and 0.5 to cell 0. Truncation would
		// put both in cell 0 and make that cell two units wide.
		const INT C = appFloor(F);
		// Saturated cells stay put rather than wrap.
		if ((D > 0 && C == 2147483647) || (D < 0 && C == -2147483647 - 1))
			return C;
		return C + D;
	};
	return {A->GetClass(), Cell(A->Location.X, DX), Cell(A->Location.Y, DY), Cell(A->Location.Z, DZ)};
}

// Actor-list indices by spot key, for one level's actor list as it stood
// when the index was made.
struct FSpotIndex
{
	const ULevel* Level = nullptr;
	// -1 matches no list length, so an index that has not been filled is not used.
	INT NumActors = -1;
	std::unordered_map<FSpotKey, std::vector<INT>, FSpotKeyHash> Cells;
};
// The index of the innermost running FMapCheckPass, or null outside a pass, when ReportSameSpot
// scans the actor list instead.
FSpotIndex* GSpotIndex = nullptr;

// Decides whether two actors are copies of each other: same class, less than a unit apart, and
// equal in rotation, draw type and scale. The cell index merely proposes candidates; this test has
// the last word.
UBOOL SameSpot(AActor* A, AActor* B)
{
	if (!B || B == A || B->GetClass() != A->GetClass())
		return 0;
	// Written as a negated "less than" so that a NaN distance counts as a different spot. An
	// offset of 0.5 on each axis gives 0.75 and passes; 0.6 on each gives 1.08 and does not.
	if (!((A->Location - B->Location).SizeSquared() < 1.f))
		return 0;
	if (A->Rotation.Pitch != B->Rotation.Pitch || A->Rotation.Yaw != B->Rotation.Yaw ||
	    A->Rotation.Roll != B->Rotation.Roll)
		return 0;
	if (A->DrawType != B->DrawType)
		return 0;
	if (A->DrawScale3D.X != B->DrawScale3D.X || A->DrawScale3D.Y != B->DrawScale3D.Y ||
	    A->DrawScale3D.Z != B->DrawScale3D.Z)
		return 0;
	// The mesh matters only when it is what gets drawn; for other draw types a differing
	// StaticMesh field is ignored.
	return A->DrawType != DT_StaticMesh || A->StaticMesh == B->StaticMesh;
}

// Each actor reports from its own side, so three copies at one spot give six warnings, two per
// actor.
void ReportSameSpot(AActor* A)
{
	ULevel* Level = A->XLevel;
	std::vector<INT> Partners;
	// The index holds list positions, so it is used only for its own level and while the actor
	// count is unchanged. An actor added since then sends the search to the plain scan.
	if (GSpotIndex && GSpotIndex->Level == Level && GSpotIndex->NumActors == Level->Actors.Num())
	{
		// These 27 cells suffice: on each axis, positions less than a unit apart have floors that
		// differ by at most one.
		for (INT DX = -1; DX <= 1; DX++)
			for (INT DY = -1; DY <= 1; DY++)
				for (INT DZ = -1; DZ <= 1; DZ++)
				{
					auto It = GSpotIndex->Cells.find(SpotKey(A, DX, DY, DZ));
					if (It == GSpotIndex->Cells.end())
						continue;
					for (INT i : It->second)
						if (i < Level->Actors.Num() && SameSpot(A, Level->Actors(i)))
							Partners.push_back(i);
				}
		// Cells are visited by offset, not list order. Sorting comes before the cut to
		// MaxSpotPartners so that the lowest positions are kept, as the scan below does.
		std::sort(Partners.begin(), Partners.end());
		// A saturated coordinate makes several offsets name the same cell, which would list its
		// actors more than once.
		Partners.erase(std::unique(Partners.begin(), Partners.end()), Partners.end());
		if (Partners.size() > size_t(MaxSpotPartners))
			Partners.resize(MaxSpotPartners);
	}
	else
	{
		for (INT i = 0; i < Level->Actors.Num() && Partners.size() < size_t(MaxSpotPartners); i++)
			if (SameSpot(A, Level->Actors(i)))
				Partners.push_back(i);
	}
	for (INT i : Partners)
		GWarn->MapCheck_Add(MAPCHECK_Warning, A,
		                    *FString::Printf(TEXT("%s in same location as %s"), A->GetName(),
		                                     Level->Actors(i)->GetName()));
}

// Looks for a live actor carrying Tag. A null Class accepts all classes, and bNameToo lets an
// actor's own name match as well.
UBOOL TagFound(ULevel* Level, FName Tag, UClass* Class, UBOOL bNameToo)
{
	for (INT i = 0; i < Level->Actors.Num(); i++)
	{
		AActor* Other = Level->Actors(i);
		if (!Other || Other->bDeleteMe || (Class && !Other->IsA(Class)))
			continue;
		if (Other->Tag == Tag || (bNameToo && Other->GetFName() == Tag))
			return 1;
	}
	return 0;
}
} // namespace

// Indexes the level for the lifetime of this object, which should span the CheckForErrors calls it
// is meant to speed up. The previous index is kept in Saved, so passes can nest if they end in
// reverse order. A null Level gives an empty index.
FMapCheckPass::FMapCheckPass(ULevel* Level) : Saved(GSpotIndex)
{
	FSpotIndex* Index = new FSpotIndex;
	Index->Level = Level;
	Index->NumActors = Level ? Level->Actors.Num() : 0;
	// Positions are added in rising order, and empty slots in the actor list are skipped.
	for (INT i = 0; i < Index->NumActors; i++)
		if (AActor* A = Level->Actors(i))
			Index->Cells[SpotKey(A)].push_back(i);
	GSpotIndex = Index;
	Own = Index;
}

// Frees this pass's index and puts back the one that was active before it.
FMapCheckPass::~FMapCheckPass()
{
	delete static_cast<FSpotIndex*>(Own);
	GSpotIndex = static_cast<FSpotIndex*>(Saved);
}

// The checks common to actors; several subclasses add theirs around a Super call. An obsolete
// actor gets a single warning from here, but the early return does not stop a subclass from going
// on with its own checks.
void AActor::CheckForErrors()
{
	guard(AActor::CheckForErrors);
	if (bMarkedObsolete)
	{
		GWarn->MapCheck_Add(MAPCHECK_Warning, this,
		                    *FString::Printf(TEXT("%s is obsolete and must be removed!!!"), GetName()));
		return;
	}
	UClass* Class = GetClass();
	// The defaults block is read as an AActor below, so its size must match the class's properties
	// first; a missing or short block would be read past its end.
	if (Class->Defaults.Num() != Class->GetPropertiesSize())
		GWarn->Logf(NAME_Warning, TEXT("Map check: class %s has no defaults; default flags not checked"),
		            Class->GetName());
	else
	{
		const AActor* Default = static_cast<const AActor*>(Class->GetDefaultObject());
		// Only a flag that is set by default and cleared on the placed actor is reported, not the
		// reverse.
		if (Default->bStatic && !bStatic)
			GWarn->MapCheck_Add(
			    MAPCHECK_Warning, this,
			    *FString::Printf(TEXT("%s bStatic false, but is bStatic by default - map will fail in netplay"),
			                     GetName()));
		if (Default->bNoDelete && !bNoDelete)
			GWarn->MapCheck_Add(
			    MAPCHECK_Warning, this,
			    *FString::Printf(TEXT("%s bNoDelete false, but is bNoDelete by default - map will fail in netplay"),
			                     GetName()));
	}
	if (AttachTag != NAME_None && XLevel && !TagFound(XLevel, AttachTag, nullptr, 1))
		GWarn->MapCheck_Add(MAPCHECK_Error, this, TEXT("No Actor with Tag or Name corresponding to this Actor's AttachTag"));
	if (XLevel && (Class->ClassFlags & CLASS_Placeable))
		ReportSameSpot(this);
	if (!bStatic && Mass == 0.f)
		GWarn->MapCheck_Add(MAPCHECK_Warning, this,
		                    *FString::Printf(TEXT("%s mass must be greater than zero!"), GetName()));
	if (DrawType == DT_StaticMesh && !StaticMesh)
		GWarn->MapCheck_Add(MAPCHECK_Warning, this,
		                    *FString::Printf(TEXT("%s : NULL static mesh reference (DT_StaticMesh)"), GetName()));
	if (DrawType == DT_Sprite && !Texture)
		GWarn->MapCheck_Add(MAPCHECK_Warning, this,
		                    *FString::Printf(TEXT("%s : NULL texture reference (DT_Sprite)"), GetName()));
	if (DrawType == DT_Mesh && !Mesh)
		GWarn->MapCheck_Add(MAPCHECK_Warning, this,
		                    *FString::Printf(TEXT("%s : NULL mesh reference (DT_Mesh)"), GetName()));
	if (LightEffect == 1 || LightEffect == 2 || LightEffect == 3 || LightEffect == 7)
		GWarn->MapCheck_Add(MAPCHECK_Warning, this, *FString::Printf(TEXT("%s : Obsolete LightEffect"), GetName()));
	KCheckActor(this);
	unguard;
}

// The text is listed before the common checks, so even an obsolete note shows it.
void ANote::CheckForErrors()
{
	guard(ANote::CheckForErrors);
	GWarn->MapCheck_Add(MAPCHECK_Note, this, *NoteText);
	Super::CheckForErrors();
	unguard;
}

void ABrush::CheckForErrors()
{
	guard(ABrush::CheckForErrors);
	// The brush in actor slot 1 and volumes are exempt from the material check. The count is
	// tested first because slot 1 exists only in a list of two or more.
	if (Brush && Brush->Polys && !(XLevel && XLevel->Actors.Num() >= 2 && XLevel->Actors(1) == this) && !IsAVolume())
		for (INT i = 0; i < Brush->Polys->Element.Num(); i++)
			if (!Brush->Polys->Element(i).Material)
			{
				GWarn->MapCheck_Add(MAPCHECK_Warning, this,
				                    *FString::Printf(TEXT("%s : Brush has NULL material reference(s)"), GetName()));
				// One warning per brush is enough, however many polygons lack a material.
				break;
			}
	Super::CheckForErrors();
	unguard;
}

void APhysicsVolume::CheckForErrors()
{
	guard(APhysicsVolume::CheckForErrors);
	// Only the vertical part counts: (100, 0, 0) is reported, while an upward pull passes.
	if (Gravity.Z == 0.f)
		GWarn->MapCheck_Add(MAPCHECK_Error, this, TEXT("Gravity must not be zero!"));
	Super::CheckForErrors();
	unguard;
}

void ALevelInfo::CheckForErrors()
{
	guard(ALevelInfo::CheckForErrors);
	ULevel* Level = XLevel;
	// The level's own info sits in slot 0. One found elsewhere is reported as a duplicate and
	// skips the path and title checks, though the light count still runs.
	if (Level && (Level->Actors.Num() == 0 || Level->Actors(0) != this))
		GWarn->MapCheck_Add(MAPCHECK_Warning, this, *FString::Printf(TEXT("Duplicate level info!")));
	else
	{
		if (!bPathsRebuilt)
			GWarn->MapCheck_Add(MAPCHECK_Warning, this, *FString::Printf(TEXT("Paths need to be rebuilt!")));
		if (Title.Len() == 0)
			GWarn->MapCheck_Add(MAPCHECK_Warning, this, *FString::Printf(TEXT("No title for this level!")));
	}
	if (Level)
	{
		INT Lights = 0;
		for (INT i = 0; i < Level->Actors.Num(); i++)
		{
			AActor* A = Level->Actors(i);
			Lights += A && !A->bDeleteMe && A->IsA(ALight::StaticClass());
		}
		if (Lights > 1500)
			GWarn->MapCheck_Add(
			    MAPCHECK_Warning, this,
			    *FString::Printf(TEXT("Level has an excessive number of lights - may affect performance.")));
	}
	unguard;
}

void ATerrainInfo::CheckForErrors()
{
	guard(ATerrainInfo::CheckForErrors);
	// Stays set once an alpha layer is met. With alpha in layer 0 and opaque textures in 1 and 2,
	// both 1 and 2 are reported.
	UBOOL bAlphaBelow = 0;
	for (INT i = 0; i < TERRAIN_MAX_LAYERS; i++)
	{
		// A layer whose material is empty or not a UTexture gives null here and leaves bAlphaBelow
		// as it was.
		UTexture* Tex = Cast<UTexture>(Layers[i].Material);
		if (Tex)
		{
			if (bAlphaBelow && !Tex->bAlphaTexture)
				GWarn->MapCheck_Add(
				    MAPCHECK_Warning, this,
				    *FString::Printf(TEXT("Terrain layer %d (%s) is not an alpha texture, but a layer below it is.  "
				                          "Alpha textures must be last in the layer list."),
				                     i, *Tex->GetPathName()));
			if (Tex->bAlphaTexture)
				bAlphaBelow = 1;
		}
		if (Layers[i].AlphaMap && Layers[i].AlphaMap->Mips.Num() > 1)
			GWarn->MapCheck_Add(
			    MAPCHECK_Warning, this,
			    *FString::Printf(TEXT("Terrain alpha map %s has more than one mip level.  This will cause visual "
			                          "artifacts."),
			                     *Layers[i].AlphaMap->GetPathName()));
	}
	unguard;
}

void APawn::CheckForErrors()
{
	guard(APawn::CheckForErrors);
	Super::CheckForErrors();
	// Unlike AttachTag, this must match the Tag of an AAIScript; a matching actor name does not
	// count.
	if (AIScriptTag != NAME_None && XLevel && !TagFound(XLevel, AIScriptTag, AAIScript::StaticClass(), 0))
		GWarn->MapCheck_Add(MAPCHECK_Error, this, TEXT("No AIScript with Tag corresponding to this Pawn's AIScriptTag"));
	unguard;
}

void ANavigationPoint::CheckForErrors()
{
	guard(ANavigationPoint::CheckForErrors);
	Super::CheckForErrors();
	// Without path nodes in the level the remaining checks are skipped, or every point would
	// complain of having no paths.
	if (!Level || !Level->bHasPathNodes)
		return;
	if (!bNoAutomaticPaths && PathList.Num() == 0)
		GWarn->MapCheck_Add(MAPCHECK_Warning, this, *FString::Printf(TEXT("No paths from %s"), GetName()));
	if (ExtraCost < 0)
		GWarn->MapCheck_Add(MAPCHECK_Error, this, TEXT("Extra Cost cannot be less than zero!"));
	if (Location.Z > Level->StallZ)
		GWarn->MapCheck_Add(MAPCHECK_Warning, this, TEXT("NavigationPoint above level's StallZ!"));
	unguard;
}

void APickup::CheckForErrors()
{
	guard(APickup::CheckForErrors);
	Super::CheckForErrors();
	// The marker is the other end of the traces below, so nothing more can be tested without it.
	if (!MyMarker)
	{
		GWarn->MapCheck_Add(MAPCHECK_Error, this, TEXT("No inventory spot for this pickup!"));
		return;
	}
	if (!XLevel)
		return;
	FCheckResult Hit(1.f);
	// A thin trace from the pickup to its marker. If it hits nothing, a second one runs back with
	// an extent of 2 on each axis, to catch geometry that the thin one slips past or meets only
	// from the other side.
	XLevel->SingleLineCheck(Hit, this, MyMarker->Location, Location, TRACE_World | TRACE_AnyHit);
	UBOOL bBlocked = Hit.Actor != nullptr;
	if (!bBlocked)
	{
		FCheckResult Back(1.f);
		XLevel->SingleLineCheck(Back, this, Location, MyMarker->Location, TRACE_World | TRACE_AnyHit,
		                        FVector(2, 2, 2));
		bBlocked = Back.Actor != nullptr;
	}
	if (bBlocked)
		GWarn->MapCheck_Add(MAPCHECK_Error, this, TEXT("Pickup embedded in collision geometry!"));
	unguard;
}
