// The script natives of the material class: its size in texels, bound by
// name through the Engine package's lookup.
#include "ZrMaterial.h"

void UMaterial::execMaterialUSize(FFrame& Stack, void* Result)
{
	guard(UMaterial::execMaterialUSize);
	P_FINISH;
	const INT Size = MaterialUSize();
	if (Result)
		*static_cast<INT*>(Result) = Size;
	unguard;
}

void UMaterial::execMaterialVSize(FFrame& Stack, void* Result)
{
	guard(UMaterial::execMaterialVSize);
	P_FINISH;
	const INT Size = MaterialVSize();
	if (Result)
		*static_cast<INT*>(Result) = Size;
	unguard;
}

namespace
{
const FNativeTableRow GMaterialNatives[] = {
    {TEXT("intUMaterialexecMaterialUSize"), ZR_NATIVE(UMaterial, execMaterialUSize)},
    {TEXT("intUMaterialexecMaterialVSize"), ZR_NATIVE(UMaterial, execMaterialVSize)},
    {nullptr, nullptr},
};
} // namespace

void* appFindEngineMaterialNative(const TCHAR* Name)
{
	return const_cast<Native*>(ZrFindNativeRow(GMaterialNatives, Name));
}
