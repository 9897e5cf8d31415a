// The render device base class: its configuration and the declaration
// comparison the devices key their vertex shaders by.
#include "ZrRenderDevice.h"

#include "ZrConfig.h"

IMPLEMENT_CLASS(URenderDevice)

bool FShaderDeclaration::operator==(const FShaderDeclaration& Other) const
{
	if (NumStreams != Other.NumStreams)
		return false;
	if (NumStreams < 0 || NumStreams > MAX_VERTEX_STREAMS)
		return false;
	for (INT s = 0; s < NumStreams; s++)
	{
		const FStreamDeclaration& A = Streams[s];
		const FStreamDeclaration& B = Other.Streams[s];
		if (A.NumComponents != B.NumComponents)
			return false;
		if (A.NumComponents < 0 || A.NumComponents > MAX_VERTEX_COMPONENTS)
			return false;
		for (INT c = 0; c < A.NumComponents; c++)
			if (A.Components[c].Type != B.Components[c].Type || A.Components[c].Function != B.Components[c].Function)
				return false;
	}
	return true;
}

namespace
{
// A config property of the device classes, in its category.
template <class T>
void DeclareDeviceProperty(UObject* Defaults, const void* Member, const TCHAR* Name, const TCHAR* Category)
{
	UClass* Class = Defaults->GetClass();
	T* P = static_cast<T*>(UObject::StaticAllocateObject(T::StaticClass(), Class, FName(Name), RF_Public));
	const INT Offset = static_cast<INT>(static_cast<const BYTE*>(Member) - reinterpret_cast<const BYTE*>(Defaults));
	::new (P) T(EC_CppProperty, Offset, Category, CPF_Config);
}
} // namespace

void URenderDevice::StaticConstructor()
{
	guard(URenderDevice::StaticConstructor);
	const TCHAR* C = TEXT("Client");
	DeclareDeviceProperty<UBoolProperty>(this, &HighDetailActors, TEXT("HighDetailActors"), C);
	DeclareDeviceProperty<UBoolProperty>(this, &SuperHighDetailActors, TEXT("SuperHighDetailActors"), C);
	DeclareDeviceProperty<UBoolProperty>(this, &DetailTextures, TEXT("DetailTextures"), C);
	DeclareDeviceProperty<UBoolProperty>(this, &UseCompressedLightmaps, TEXT("UseCompressedLightmaps"), C);
	DeclareDeviceProperty<UBoolProperty>(this, &UseStencil, TEXT("UseStencil"), C);
	DeclareDeviceProperty<UBoolProperty>(this, &Use16bit, TEXT("Use16bit"), C);
	DeclareDeviceProperty<UBoolProperty>(this, &Use16bitTextures, TEXT("Use16bitTextures"), C);
	DeclareDeviceProperty<UBoolProperty>(this, &LowQualityTerrain, TEXT("LowQualityTerrain"), C);
	DeclareDeviceProperty<UBoolProperty>(this, &SkyboxHack, TEXT("SkyboxHack"), C);
	DeclareDeviceProperty<UIntProperty>(this, &TerrainLOD, TEXT("TerrainLOD"), C);
	unguard;
}

FRenderViewportHooks GRenderViewportHooks = {};
UBOOL GIsOpenGL = 0;
UBOOL GIsPixomatic = 0;
UBOOL GIsOpenGLRevComps = 0;
DWORD GGPUVendorID = 0;
DWORD GGPUDeviceID = 0;
FLOAT NEAR_CLIPPING_PLANE = 10.0f;
