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


void URenderDevice::StaticConstructor()
{
	guard(URenderDevice::StaticConstructor);
	// The configuration rows load from the ini before any package gives the
	// class its script side, which declares the same rows.
	appDeclareConfigMembers(this);
	unguard;
}

FRenderViewportHooks GRenderViewportHooks = {};
UBOOL GIsOpenGL = 0;
UBOOL GIsDetectingRenderDevice = 0;
UBOOL GIsPixomatic = 0;
UBOOL GIsOpenGLRevComps = 0;
DWORD GGPUVendorID = 0;
DWORD GGPUDeviceID = 0;
FLOAT NEAR_CLIPPING_PLANE = 10.0f;

FColor appDeviceOrderColor(FColor C)
{
	FColor Out = C;
	BYTE* P = reinterpret_cast<BYTE*>(&Out);
	if (GIsOpenGLRevComps)
	{
		P[0] = C.A, P[1] = C.B, P[2] = C.G, P[3] = C.R;
	}
	else if (GIsOpenGL)
	{
		P[0] = C.R, P[1] = C.G, P[2] = C.B, P[3] = C.A;
	}
	return Out;
}
