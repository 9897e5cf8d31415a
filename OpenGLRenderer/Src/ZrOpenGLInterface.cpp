// The OpenGL render interface: the saved-state stack, viewport, clears,
// culling, depth bias, and the lazily committed matrices and lights.
#include "OpenGLDrv.h"

#include <algorithm>

namespace
{
typedef UOpenGLRenderDevice GL;

INT LockedHeight(UOpenGLRenderDevice* RenDev)
{
	if (!RenDev->LockedViewport || !GRenderViewportHooks.GetSizeY)
		return 0;
	return GRenderViewportHooks.GetSizeY(RenDev->LockedViewport);
}
} // namespace

FOpenGLRenderInterface::FOpenGLRenderInterface(UOpenGLRenderDevice* InRenDev)
    : CurrentState(&SavedStates[0]), RenDev(InRenDev)
{
}

FOpenGLRenderInterface::~FOpenGLRenderInterface()
{
	// States still held by the stack and those in the pool are all freed
	// here; each pointer once.
	TArray<FOpenGLMaterialState*> All;
	for (INT i = 0; i < MaterialStatePool.Num(); i++)
		All.AddUniqueItem(MaterialStatePool(i));
	for (INT s = 0; s <= SavedStateIndex && s < MAX_STATESTACKDEPTH; s++)
		for (INT m = 0; m < SavedStates[s].NumMaterialStates && m < 8; m++)
			if (SavedStates[s].MaterialStates[m])
				All.AddUniqueItem(SavedStates[s].MaterialStates[m]);
	for (INT i = 0; i < All.Num(); i++)
		delete All(i);
}

/*-----------------------------------------------------------------------------
    The stack.
-----------------------------------------------------------------------------*/

void FOpenGLRenderInterface::PushState()
{
	guardSlow(FOpenGLRenderInterface::PushState);
	if (!(SavedStateIndex + 1 < MAX_STATESTACKDEPTH))
		appFailAssert("SavedStateIndex+1 < MAX_STATESTACKDEPTH", __FILE__, __LINE__);
	SavedStates[SavedStateIndex + 1] = SavedStates[SavedStateIndex];
	SavedStateIndex++;
	CurrentState = &SavedStates[SavedStateIndex];
	for (INT i = 0; i < CurrentState->NumMaterialStates && i < 8; i++)
		if (CurrentState->MaterialStates[i])
			CurrentState->MaterialStates[i]->RefCount++;
	unguardSlow;
}

void FOpenGLRenderInterface::PopState()
{
	guardSlow(FOpenGLRenderInterface::PopState);
	if (SavedStateIndex == 0)
		appErrorf(TEXT("PopState stack underflow"));
	FOpenGLSavedState& Popped = SavedStates[SavedStateIndex];
	SavedStateIndex--;
	CurrentState = &SavedStates[SavedStateIndex];
	FOpenGLSavedState& Now = *CurrentState;

	SetTransform(TT_LocalToWorld, Now.LocalToWorld);
	SetTransform(TT_WorldToCamera, Now.WorldToCamera);
	SetTransform(TT_CameraToScreen, Now.CameraToScreen);
	if (Now.ZBias != Popped.ZBias)
		SendZBias(Now.ZBias);
	if (Now.CullMode != Popped.CullMode)
		SetCullMode(Now.CullMode);
	if (Now.ViewportX != Popped.ViewportX || Now.ViewportY != Popped.ViewportY ||
	    Now.ViewportWidth != Popped.ViewportWidth || Now.ViewportHeight != Popped.ViewportHeight)
		SetViewport(Now.ViewportX, Now.ViewportY, Now.ViewportWidth, Now.ViewportHeight);
	if (Now.FogColor != Popped.FogColor || Now.FogEnabled != Popped.FogEnabled || Now.FogStart != Popped.FogStart ||
	    Now.FogEnd != Popped.FogEnd)
		SetDistanceFog(Now.FogEnabled, Now.FogStart, Now.FogEnd, Now.FogColor);
	if (Now.AlphaRef != Popped.AlphaRef)
		GL::glAlphaFunc(GL_GREATER, Now.AlphaRef / 255.0f);
	if (Now.AlphaTest != Popped.AlphaTest)
	{
		if (Now.AlphaTest)
			GL::glEnable(GL_ALPHA_TEST);
		else
			GL::glDisable(GL_ALPHA_TEST);
	}
	if (Now.ZTest != Popped.ZTest)
		GL::glDepthFunc(Now.ZTest ? GL_LEQUAL : GL_ALWAYS);
	if (Now.ZWrite != Popped.ZWrite)
		GL::glDepthMask(Now.ZWrite ? GL_TRUE : GL_FALSE);
	ReleaseMaterialStates(Popped);
	Now.LastMaterialState = nullptr;
	LightsChanged = 1;
	unguardSlow;
}

FOpenGLMaterialState* FOpenGLRenderInterface::AllocateMaterialState()
{
	FOpenGLMaterialState* State = nullptr;
	if (MaterialStatePool.Num())
	{
		State = MaterialStatePool(MaterialStatePool.Num() - 1);
		MaterialStatePool.Remove(MaterialStatePool.Num() - 1);
	}
	else
		State = new FOpenGLMaterialState;
	*State = DefaultMaterialState;
	State->RefCount = 1;
	return State;
}

void FOpenGLRenderInterface::ReleaseMaterialState(FOpenGLMaterialState* State)
{
	if (--State->RefCount == 0)
		MaterialStatePool.AddItem(State);
}

void FOpenGLRenderInterface::ReleaseMaterialStates(FOpenGLSavedState& State)
{
	for (INT i = 0; i < 8 && State.MaterialStates[i]; i++)
	{
		ReleaseMaterialState(State.MaterialStates[i]);
		State.MaterialStates[i] = nullptr;
	}
	State.NumMaterialStates = 0;
}

void FOpenGLRenderInterface::Locked(UViewport* Viewport, BYTE* /*HitData*/, INT* /*HitSize*/)
{
	guard(FOpenGLRenderInterface::Locked);
	LockedViewport = Viewport;
	SavedStateIndex = 0;
	CurrentState = &SavedStates[0];
	PushState();
	CurrentState->ViewportX = 0;
	CurrentState->ViewportY = 0;
	CurrentState->ViewportWidth = GRenderViewportHooks.GetSizeX ? GRenderViewportHooks.GetSizeX(Viewport) : 0;
	CurrentState->ViewportHeight = GRenderViewportHooks.GetSizeY ? GRenderViewportHooks.GetSizeY(Viewport) : 0;
	unguard;
}

void FOpenGLRenderInterface::Unlocked()
{
	guard(FOpenGLRenderInterface::Unlocked);
	LockedViewport = nullptr;
	PopState();
	if (SavedStateIndex != 0)
		appFailAssert("SavedStateIndex == 0", __FILE__, __LINE__);
	unguard;
}

/*-----------------------------------------------------------------------------
    Cheap state.
-----------------------------------------------------------------------------*/

UBOOL FOpenGLRenderInterface::SetRenderTarget(FRenderTarget* /*RenderTarget*/)
{
	CurrentState->RenderTargetActive = 1;
	return 1;
}

void FOpenGLRenderInterface::SetViewport(INT X, INT Y, INT Width, INT Height)
{
	if (CurrentState->RenderTargetActive)
		return;
	const INT Bottom = RenDev->LockedViewport ? LockedHeight(RenDev) - Y - Height : Y;
	GL::glViewport(X, Bottom, Width, Height);
	GL::glScissor(X, Bottom, Width, Height);
	CurrentState->ViewportX = X;
	CurrentState->ViewportY = Y;
	CurrentState->ViewportWidth = Width;
	CurrentState->ViewportHeight = Height;
}

void FOpenGLRenderInterface::Clear(UBOOL UseColor, FColor Color, UBOOL UseDepth, FLOAT Depth, UBOOL UseStencil,
                                   DWORD Stencil)
{
	if (CurrentState->RenderTargetActive)
		return;
	GLbitfield Mask = 0;
	if (UseColor)
	{
		GL::glClearColor(Color.R / 255.0f, Color.G / 255.0f, Color.B / 255.0f, Color.A / 255.0f);
		Mask |= GL_COLOR_BUFFER_BIT;
	}
	if (UseDepth)
	{
		GL::glClearDepth(Depth);
		Mask |= GL_DEPTH_BUFFER_BIT;
	}
	if (UseStencil && (RenDev->UseStencil || GIsEditor))
	{
		GL::glClearStencil(static_cast<GLint>(Stencil));
		Mask |= GL_STENCIL_BUFFER_BIT;
	}
	GL::glClear(Mask);
}

void FOpenGLRenderInterface::SetCullMode(ECullMode CullMode)
{
	CurrentState->CullMode = CullMode;
	switch (static_cast<INT>(CullMode))
	{
	case CM_CW:
		GL::glEnable(GL_CULL_FACE);
		GL::glCullFace(GL_BACK);
		break;
	case CM_CCW:
		GL::glEnable(GL_CULL_FACE);
		GL::glCullFace(GL_FRONT);
		break;
	case CM_None:
		GL::glDisable(GL_CULL_FACE);
		break;
	default:
		break;
	}
}

void FOpenGLRenderInterface::SendZBias(INT ZBias)
{
	const FLOAT Factor = static_cast<FLOAT>(-ZBias);
	const FLOAT Units = (RenDev->OldRadeonZBias && ZBias != 0) ? -255.0f : static_cast<FLOAT>(-ZBias);
	GL::glPolygonOffset(Factor, Units);
}

void FOpenGLRenderInterface::SetZBias(INT ZBias)
{
	SendZBias(ZBias);
	CurrentState->ZBias = ZBias;
}

/*-----------------------------------------------------------------------------
    Lighting, fog and transforms: stored here and committed before a draw.
-----------------------------------------------------------------------------*/

void FOpenGLRenderInterface::SetAmbientLight(FColor Color)
{
	CurrentState->AmbientLightColor = Color;
	LightsChanged = 1;
}

void FOpenGLRenderInterface::EnableLighting(UBOOL UseDynamic, UBOOL UseStatic, UBOOL Modulate2X,
                                            FBaseTexture* /*Lightmap*/, UBOOL LightingOnly, FSphere LitSphere)
{
	CurrentState->UseDynamicLighting = UseDynamic;
	CurrentState->UseStaticLighting = UseStatic;
	CurrentState->LightingModulate2X = Modulate2X;
	CurrentState->LightingOnly = LightingOnly;
	CurrentState->Lightmap = nullptr;
	CurrentState->LitSphere = LitSphere;
	LightsChanged = 1;
}

void FOpenGLRenderInterface::SetLight(INT LightIndex, FDynamicLight* Light, FLOAT /*Scale*/)
{
	if (LightIndex < 0 || LightIndex > 7)
		return;
	CurrentState->Lights[LightIndex].Enabled = Light != nullptr;
	LightsChanged = 1;
}

void FOpenGLRenderInterface::SetDistanceFog(UBOOL Enable, FLOAT FogStart, FLOAT FogEnd, FColor Color)
{
	CurrentState->FogEnabled = Enable;
	CurrentState->FogStart = FogStart;
	CurrentState->FogEnd = FogEnd;
	CurrentState->FogColor = Color;
	if (Enable)
	{
		const GLfloat C[4] = {Color.R / 255.0f, Color.G / 255.0f, Color.B / 255.0f, Color.A / 255.0f};
		GL::glEnable(GL_FOG);
		GL::glFogf(GL_FOG_START, FogStart);
		GL::glFogf(GL_FOG_END, FogEnd);
		GL::glFogfv(GL_FOG_COLOR, C);
	}
	else
		GL::glDisable(GL_FOG);
}

void FOpenGLRenderInterface::SetGlobalColor(FColor /*Color*/) {}

void FOpenGLRenderInterface::SetTransform(ETransformType Type, const FMatrix& Matrix)
{
	switch (static_cast<INT>(Type))
	{
	case TT_LocalToWorld:
		CurrentState->LocalToWorld = Matrix;
		MatricesChanged |= 2;
		break;
	case TT_WorldToCamera:
		CurrentState->WorldToCamera = Matrix;
		MatricesChanged |= 2;
		break;
	case TT_CameraToScreen:
		CurrentState->CameraToScreen = Matrix;
		MatricesChanged |= 1;
		break;
	default:
		return;
	}
	if (CurrentState->UseDynamicLighting)
		LightsChanged = 1;
}

void FOpenGLRenderInterface::CommitMatrices()
{
	if (MatricesChanged & 1)
	{
		GL::glMatrixMode(GL_PROJECTION);
		GL::glLoadMatrixf(&CurrentState->CameraToScreen.M[0][0]);
	}
	if (MatricesChanged & 2)
	{
		const FMatrix ModelView = CurrentState->LocalToWorld * CurrentState->WorldToCamera;
		GL::glMatrixMode(GL_MODELVIEW);
		GL::glLoadMatrixf(&ModelView.M[0][0]);
	}
	MatricesChanged = 0;
}

void FOpenGLRenderInterface::CommitLights()
{
	if (CurrentState->UseDynamicLighting)
		GL::glEnable(GL_LIGHTING);
	else
		GL::glDisable(GL_LIGHTING);
	LightsChanged = 0;
}

/*-----------------------------------------------------------------------------
    Materials: every material is one untextured pass until the decoders
    are built.
-----------------------------------------------------------------------------*/

void FOpenGLRenderInterface::SetMaterial(UMaterial* /*Material*/, FString* /*ErrorString*/,
                                         UMaterial** /*ErrorMaterial*/, INT* NumPasses)
{
	if (CurrentState->RenderTargetActive)
		return;
	ReleaseMaterialStates(*CurrentState);
	CurrentState->MaterialStates[0] = AllocateMaterialState();
	CurrentState->NumMaterialStates = 1;
	CurrentState->LastMaterialState = nullptr;
	if (NumPasses)
		*NumPasses = 1;
}

void FOpenGLRenderInterface::SetMaterialBlending(FOpenGLMaterialState* MaterialState)
{
	// An untextured pass draws the vertex colours alone.
	if (MaterialState && MaterialState != CurrentState->LastMaterialState && MaterialState->StagesUsed == 0)
		GL::glDisable(GL_TEXTURE_2D);
	CurrentState->LastMaterialState = MaterialState;
}
