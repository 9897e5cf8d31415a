// The package list a server sends to a client it welcomes.
#include "Engine.h"

namespace
{
// The file name without directories: for each separator in turn, as long
// as the name holds it, what follows its first occurrence.
FString BareFileName(const FString& FileName)
{
	FString Name = FileName;
	static const TCHAR* const Separators[] = {TEXT("/"), TEXT(":"), TEXT("/"), TEXT("\\")};
	for (const TCHAR* Sep : Separators)
		for (INT At = Name.InStr(Sep); At != INDEX_NONE; At = Name.InStr(Sep))
			Name = Name.Mid(At + 1);
	return Name;
}
} // namespace

void UNetConnection::SendPackageMap(ULevel* /*Level*/)
{
	guard(UNetConnection::SendPackageMap);
	if (!PackageMap)
		return;
	for (INT i = 0; i < PackageMap->List.Num(); i++)
	{
		const FPackageInfo& Info = PackageMap->List(i);
		const FString Guid = FString::Printf(TEXT("%08X%08X%08X%08X"), Info.Guid.A, Info.Guid.B, Info.Guid.C, Info.Guid.D);
		Logf(TEXT("USES GUID=%s PKG=%s FLAGS=%i SIZE=%i GEN=%i FNAME=%s"), *Guid,
		     Info.Package ? Info.Package->GetName() : TEXT("None"), INT(Info.PackageFlags), Info.FileSize,
		     Info.LocalGeneration, *BareFileName(Info.FileName));
	}
	// The download managers whose classes load and give parameters. Until
	// the download base class is built, a download class is any class whose
	// defaults hold the string "DownloadParams"; "UseCompression" is its
	// compression flag. The game's mutators may veto or rewrite the HTTP
	// manager's parameters once the mutator chain exists.
	if (!Driver)
		return;
	for (INT i = 0; i < Driver->DownloadManagers.Num(); i++)
	{
		UClass* Class = StaticLoadClass(UObject::StaticClass(), nullptr, *Driver->DownloadManagers(i), nullptr,
		                                LF_NoWarning | LF_Quiet, nullptr);
		UStrProperty* ParamsProp = Class ? FindField<UStrProperty>(Class, TEXT("DownloadParams")) : nullptr;
		if (!ParamsProp)
			continue;
		BYTE* Defaults = Class->GetDefaults();
		const FString Params = *reinterpret_cast<FString*>(Defaults + ParamsProp->Offset);
		if (!Params.Len())
			continue;
		UBoolProperty* CompressionProp = FindField<UBoolProperty>(Class, TEXT("UseCompression"));
		const INT Compression =
		    CompressionProp && (*reinterpret_cast<BITFIELD*>(Defaults + CompressionProp->Offset) & CompressionProp->BitMask)
		        ? 1
		        : 0;
		Logf(TEXT("DLMGR CLASS=%s PARAMS=%s COMPRESSION=%d"), *Class->GetPathName(), *Params, Compression);
	}
	unguard;
}
