// The manifest of saved data packages: a list of names in slots that keep
// their index while they are in use.
#include "ZrActor.h"

INT UManifest::FindEntry(const FString& PackageName) const
{
	for (INT i = 0; i < ManifestEntries.Num(); i++)
		if (ManifestEntries(i) == PackageName)
			return i;
	return -1;
}

INT UManifest::AddEntry(const FString& PackageName)
{
	guard(UManifest::AddEntry);
	// Saved-game files and packages can name one package twice (in other
	// case too): the listed slot answers. The empty name would only find a
	// free slot.
	if (!PackageName.Len())
		return -1;
	const INT Listed = FindEntry(PackageName);
	if (Listed >= 0)
		return Listed;
	INT Slot = FindEntry(FString());
	if (Slot < 0)
		Slot = ManifestEntries.AddZeroed();
	ManifestEntries(Slot) = PackageName;
	return FindEntry(PackageName);
	unguard;
}

void UManifest::RemoveEntry(INT Index)
{
	guard(UManifest::RemoveEntry);
	if (Index >= 0 && Index < ManifestEntries.Num() && ManifestEntries(Index).Len())
		ManifestEntries(Index) = FString();
	unguard;
}
