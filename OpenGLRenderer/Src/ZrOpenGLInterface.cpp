// The OpenGL render interface: the saved-state stack, viewport, clears,
// culling, depth bias, and the lazily committed matrices and lights.
#include "OpenGLDrv.h"
#include "ZrActorRecords.h"

#include <algorithm>
#include <math.h>

namespace
{
typedef UOpenGLRenderDevice GL;

// Gives 0 when no viewport is locked or the size hook is not set. SetViewport uses the height to
// turn a Y counted from the top into GL's Y counted from the bottom.
INT LockedHeight(UOpenGLRenderDevice* RenDev)
{
	if (!RenDev->LockedViewport || !GRenderViewportHooks.GetSizeY)
		return 0;
	return GRenderViewportHooks.GetSizeY(RenDev->LockedViewport);
}
} // namespace

// CurrentState points into this object's own SavedStates array, so a memberwise copy of the
// interface would go on using the source's stack.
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
	// PushState copies material pointers from level to level, so one state can sit on several
	// levels at once. AddUniqueItem keeps it from being deleted twice.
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
	// The new level starts as a full copy: transforms, lights, fog and the material pointers are
	// inherited until a setter changes them.
	SavedStates[SavedStateIndex + 1] = SavedStates[SavedStateIndex];
	SavedStateIndex++;
	CurrentState = &SavedStates[SavedStateIndex];
	// The copy above duplicated the pointers, so each shared state gains a reference. A pass at
	// count 1 goes to 2 here and back to 1 in PopState; without this the pop would put a pass in
	// the pool that the lower level still uses.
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
	// The reference stays valid after the index drops, since the slot is only left and not
	// cleared. The comparisons below need its values to tell what GL holds now.
	FOpenGLSavedState& Popped = SavedStates[SavedStateIndex];
	SavedStateIndex--;
	CurrentState = &SavedStates[SavedStateIndex];
	FOpenGLSavedState& Now = *CurrentState;

	const UBOOL bTargetChanged = Now.RenderTarget != Popped.RenderTarget;
	if (bTargetChanged)
		BindRenderTarget(Now.RenderTarget);
	// The transforms go through SetTransform without a comparison, which sets both MatricesChanged
	// bits. The projection has to be reloaded after a target change too, because CommitMatrices
	// flips it only for targets.
	SetTransform(TT_LocalToWorld, Now.LocalToWorld);
	SetTransform(TT_WorldToCamera, Now.WorldToCamera);
	SetTransform(TT_CameraToScreen, Now.CameraToScreen);
	// SendZBias is enough here, because the lower level already stores the right bias.
	if (Now.ZBias != Popped.ZBias)
		SendZBias(Now.ZBias);
	if (Now.CullMode != Popped.CullMode)
		SetCullMode(Now.CullMode);
	// A target change forces the viewport out even when the numbers agree, because the same Y
	// gives a different GL rectangle on the screen and in a target.
	if (bTargetChanged || Now.ViewportX != Popped.ViewportX || Now.ViewportY != Popped.ViewportY ||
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
	// With the test off the function becomes GL_ALWAYS and GL_DEPTH_TEST is left alone. GL writes
	// no depth while that test is disabled, so a pass with ZWrite but no ZTest would lose its
	// writes.
	if (Now.ZTest != Popped.ZTest)
		GL::glDepthFunc(Now.ZTest ? GL_LEQUAL : GL_ALWAYS);
	if (Now.ZWrite != Popped.ZWrite)
		GL::glDepthMask(Now.ZWrite ? GL_TRUE : GL_FALSE);
	// Released last, once nothing more is read from the popped level.
	ReleaseMaterialStates(Popped);
	// Blend modes, texture units and combiners were not restored above. Forgetting the last pass
	// makes the next SetMaterialBlending send everything again.
	Now.LastMaterialState = nullptr;
	LightsChanged = 1;
	unguardSlow;
}

// Takes a state from the end of the pool, or a new one from the heap when the pool is empty. The
// caller owns the one reference it comes with and gives it back through ReleaseMaterialState.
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
	// Set after the default values are copied in, because that copy also overwrites the count.
	State->RefCount = 1;
	return State;
}

void FOpenGLRenderInterface::ReleaseMaterialState(FOpenGLMaterialState* State)
{
	// A state nobody refers to is kept for reuse and not deleted; the destructor frees the pool.
	// State must not be null.
	if (--State->RefCount == 0)
		MaterialStatePool.AddItem(State);
}

void FOpenGLRenderInterface::ReleaseMaterialStates(FOpenGLSavedState& State)
{
	// The walk stops at the first null slot, so passes have to be packed from slot 0 without gaps.
	// Clearing each slot keeps a second call from dropping the same reference again.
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
	// Level 0 stays as the base and the frame works on level 1, which starts as a copy of it.
	// Unlocked pops this level again.
	PushState();
	// Only the stored rectangle changes here; no viewport call is sent to GL. A missing size hook
	// gives a width or height of 0.
	CurrentState->ViewportX = 0;
	CurrentState->ViewportY = 0;
	CurrentState->ViewportWidth = GRenderViewportHooks.GetSizeX ? GRenderViewportHooks.GetSizeX(Viewport) : 0;
	CurrentState->ViewportHeight = GRenderViewportHooks.GetSizeY ? GRenderViewportHooks.GetSizeY(Viewport) : 0;
	unguard;
}

void FOpenGLRenderInterface::Unlocked()
{
	guard(FOpenGLRenderInterface::Unlocked);
	// A frame that ends still drawing into a target is read back from it
	// (the lighting viewport's area); any other frame from the screen.
	ReadTarget = CurrentState->RenderTarget;
	// Both read-back fields are taken before LockedViewport is cleared and before PopState moves
	// CurrentState to the base level, whose target may be another one.
	ReadTargetViewport = ReadTarget ? LockedViewport : nullptr;
	LockedViewport = nullptr;
	PopState();
	// Every push made during the frame needs its pop before this point. One left over would mean
	// entering at index 2 and ending at 1, which stops here.
	if (SavedStateIndex != 0)
		appFailAssert("SavedStateIndex == 0", __FILE__, __LINE__);
	unguard;
}

/*-----------------------------------------------------------------------------
    Cheap state.
-----------------------------------------------------------------------------*/

void FOpenGLRenderInterface::SetViewport(INT X, INT Y, INT Width, INT Height)
{
	// A render target is drawn upside down (see BindRenderTarget): its rows
	// count from the top already.
	const INT Bottom =
	    RenDev->LockedViewport && !CurrentState->RenderTarget ? LockedHeight(RenDev) - Y - Height : Y;
	// On a locked screen 480 high, Y 10 with Height 100 gives 480 - 10 - 100 = 370. With a render
	// target, or with no locked viewport on the device, Y goes through as it is.
	GL::glViewport(X, Bottom, Width, Height);
	// glClear is bounded by the scissor box and not by the viewport, so the two are kept equal to
	// confine Clear to the same area while the scissor test is on.
	GL::glScissor(X, Bottom, Width, Height);
	CurrentState->ViewportX = X;
	// The Y from the top is stored, not Bottom, so that PopState can pass it back through this
	// method and have it converted afresh.
	CurrentState->ViewportY = Y;
	CurrentState->ViewportWidth = Width;
	CurrentState->ViewportHeight = Height;
}

void FOpenGLRenderInterface::Clear(UBOOL UseColor, FColor Color, UBOOL UseDepth, FLOAT Depth, UBOOL UseStencil,
                                   DWORD Stencil)
{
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
	// A stencil clear is dropped without notice when the device does not use stencil, except in
	// the editor.
	if (UseStencil && (RenDev->UseStencil || GIsEditor))
	{
		GL::glClearStencil(static_cast<GLint>(Stencil));
		Mask |= GL_STENCIL_BUFFER_BIT;
	}
	// A clear obeys the depth write mask: a material drawn without depth
	// writes (a decal, a translucent pass) would leave the depth as it was.
	if (UseDepth)
		GL::glDepthMask(GL_TRUE);
	GL::glClear(Mask);
	// Puts back the mask the current state records; SetMaterialBlending and PopState keep that
	// record in step with GL.
	if (UseDepth)
		GL::glDepthMask(CurrentState->ZWrite ? GL_TRUE : GL_FALSE);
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
	// An unknown mode is stored but leaves GL's culling as it was.
	default:
		break;
	}
}

void FOpenGLRenderInterface::SendZBias(INT ZBias)
{
	// Sends the offset without storing it; SetZBias does both. A bias of 3 gives factor -3 and
	// units -3, which pulls the surface towards the viewer. With OldRadeonZBias any bias other
	// than 0 uses -255 units and keeps its own factor.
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
                                            FBaseTexture* Lightmap, UBOOL LightingOnly, FSphere LitSphere)
{
	CurrentState->UseDynamicLighting = UseDynamic;
	CurrentState->UseStaticLighting = UseStatic;
	CurrentState->LightingModulate2X = Modulate2X;
	CurrentState->LightingOnly = LightingOnly;
	CurrentState->Lightmap = Lightmap ? CacheTexture(Lightmap) : nullptr;
	// SetLight fits its attenuation to this sphere, so EnableLighting has to come before the
	// SetLight calls for the same object. A W of -1 selects the plain quadratic falloff there.
	CurrentState->LitSphere = LitSphere;
	LightsChanged = 1;
}

FVector HackVector(const FVector& V)
{
	// Divides by the squared length, so the result has length 1 / |V|: (0, 0, 4) becomes (0, 0,
	// 0.25). V must not be the zero vector.
	return V * (1.0f / (V | V));
}

namespace
{
// The falloff the fitted attenuation matches: 2 (1 - 3t^2 + 2t^3), t = x / R.
FLOAT LightFalloff(FLOAT X, FLOAT Radius)
{
	const FLOAT T = X / Radius;
	// The curve runs from 2 at the light through 1 at half the radius to 0 at the radius. Past
	// that the polynomial would rise again, so it is cut off.
	if (T > 1.0f)
		return 0.0f;
	return 2.0f * (1.0f - 3.0f * T * T + 2.0f * T * T * T);
}

FLOAT Clamp(FLOAT V, FLOAT Lo, FLOAT Hi)
{
	return V < Lo ? Lo : V > Hi ? Hi : V;
}
} // namespace

void FOpenGLRenderInterface::SetLight(INT LightIndex, FDynamicLight* Light, FLOAT Scale)
{
	guardSlow(FOpenGLRenderInterface::SetLight);
	LightsChanged = 1;
	// Only slots 0 to 7 exist; CommitLights walks the same eight. A light beyond them is ignored.
	if (LightIndex < 0 || LightIndex > 7)
		return;
	FOpenGLLightState& L = CurrentState->Lights[LightIndex];
	if (!Light)
	{
		L.Enabled = 0;
		return;
	}
	const FLOAT Brightness = Light->Alpha * Scale;
	const FLOAT C[3] = {Light->Color.X * Brightness, Light->Color.Y * Brightness, Light->Color.Z * Brightness};
	const BYTE Effect = Light->Actor ? Light->Actor->LightEffect : 0;
	const FSphere& Sphere = CurrentState->LitSphere;
	L.Enabled = 1;
	L.IsSpot = 0;
	L.SpotCutoff = 180.0f;
	L.SpotExponent = 0.0f;
	auto SetDiffuse = [&](FLOAT Factor)
	{
		for (INT i = 0; i < 3; i++)
			L.Diffuse[i] = C[i] * Factor;
		L.Diffuse[3] = 1.0f;
	};
	auto SetPosition = [&](FLOAT* Out, const FVector& V, FLOAT W)
	{
		Out[0] = V.X;
		Out[1] = V.Y;
		Out[2] = V.Z;
		Out[3] = W;
	};
	// A radius from content below 1 counts as 1, so that the terms stay
	// finite.
	const FLOAT Radius = Light->Radius >= 1.0f ? Light->Radius : 1.0f;
	if (Light->Actor && Effect == 20)
	{
		// A W of 0 makes the position a direction in GL, so the light has no distance and the
		// attenuation stays constant at 1.
		SetPosition(L.Position, -Light->Direction, 0.0f);
		L.ConstantAttenuation = 1.0f;
		L.LinearAttenuation = L.QuadraticAttenuation = 0.0f;
		SetDiffuse(2.25f);
	}
	else if ((Light->Actor && Effect == 21) || Sphere.W == -1.0f)
	{
		SetPosition(L.Position, Light->Position, 1.0f);
		L.ConstantAttenuation = L.LinearAttenuation = 0.0f;
		// Intensity is 1 / (8 d^2 / R^2): with a radius of 100, a point 50 away gets 1 / 2 and one
		// at the radius 1 / 8.
		L.QuadraticAttenuation = 8.0f / (Radius * Radius);
		SetDiffuse(1.0f);
	}
	else
	{
		SetDiffuse(1.25f);
		SetPosition(L.Position, Light->Position, 1.0f);
		if (Light->Actor && (Effect == 8 || Effect == 12))
		{
			L.IsSpot = 1;
			SetPosition(L.SpotDirection, -Light->Direction, 0.0f);
			// The factor is 90 / 256, so a LightCone of 128 becomes a cutoff of 45 degrees.
			L.SpotCutoff = Light->Actor->LightCone * 0.3515625f;
			L.SpotExponent = 2.0f;
		}
		FLOAT D = (Light->Position - FVector(Sphere.X, Sphere.Y, Sphere.Z)).Size();
		// Written as a negated comparison so that a NaN distance also becomes 0.1.
		if (!(D >= 0.1f))
			D = 0.1f;
		const FLOAT R = Sphere.W;
		// Far and Near are the sphere's far and near distances from the light, held inside the
		// radius. The upper limits of 0.9 and 0.95 keep LightFalloff above 0, so that the
		// reciprocals below stay finite.
		const FLOAT Far = Clamp(D + R, 0.05f * Radius, 0.9f * Radius);
		const FLOAT Near = Clamp(D - R, 0.1f * Radius, 0.95f * Radius);
		const FLOAT AN = 1.0f / LightFalloff(Near, Radius);
		const FLOAT AF = 1.0f / LightFalloff(Far, Radius);
		// Equal distances give equal values and end up here, which keeps the slope below from
		// dividing by zero.
		if (fabsf(AN - AF) < 1e-8f)
		{
			L.ConstantAttenuation = AN;
			L.LinearAttenuation = 0.0f;
		}
		else
		{
			// Fits 1 / (c + l d) to the falloff at both distances. With radius 100, D 50 and R 10,
			// Near 40 gives AN 0.772 and Far 60 gives AF 1.42, so the slope is 0.0324 and the
			// constant -0.53, which is raised to 0.01.
			const FLOAT Slope = (AF - AN) / (Far - Near);
			L.ConstantAttenuation = AN - Slope * Near;
			if (!(L.ConstantAttenuation >= 0.01f))
				L.ConstantAttenuation = 0.01f;
			// Worked out again from the constant after its limit, so the fit stays exact at Near
			// and any error falls on Far. In the example above it is (0.772 - 0.01) / 40 = 0.019.
			L.LinearAttenuation = (AN - L.ConstantAttenuation) / Near;
			if (!(L.LinearAttenuation >= 0.0f))
				L.LinearAttenuation = 0.0f;
		}
		L.QuadraticAttenuation = 0.0f;
		// A negative diffuse colour takes light away from the surface. Alpha stays at 1.
		if (Light->Actor && Effect == 19)
			for (INT i = 0; i < 3; i++)
				L.Diffuse[i] = -L.Diffuse[i];
	}
	// Nothing non-finite reaches GL.
	FLOAT* Values[] = {&L.ConstantAttenuation, &L.LinearAttenuation, &L.QuadraticAttenuation, &L.SpotCutoff};
	for (FLOAT* V : Values)
		if (!isfinite(*V))
			*V = 0.0f;
	for (INT i = 0; i < 4; i++)
		if (!isfinite(L.Diffuse[i]) || !isfinite(L.Position[i]) || !isfinite(L.SpotDirection[i]))
		{
			L.Enabled = 0;
			break;
		}
	unguardSlow;
}

void FOpenGLRenderInterface::SetDistanceFog(UBOOL Enable, FLOAT FogStart, FLOAT FogEnd, FColor Color)
{
	// Linear fog divides by end minus start, so a gap under 1 is widened: 500 to 500 becomes 499
	// to 500. The adjusted start is also what gets stored.
	if (fabsf(FogStart - FogEnd) < 1.0f)
	{
		FogStart = FogEnd - 1.0f;
		if (FogStart < 0.0f)
			FogStart = 0.0f;
	}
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
	CurrentState->FogEnabled = Enable;
	CurrentState->FogStart = FogStart;
	CurrentState->FogEnd = FogEnd;
	CurrentState->FogColor = Color;
}

void FOpenGLRenderInterface::SetGlobalColor(FColor Color)
{
	if (CurrentState->NumMaterialStates <= 0 || CurrentState->NumMaterialStates > MAX_MATERIAL_PASSES)
		return;
	// Only the last pass takes the colour.
	FOpenGLMaterialState* Pass = CurrentState->MaterialStates[CurrentState->NumMaterialStates - 1];
	if (!Pass)
		return;
	Pass->ConstantColor = Color;
	const GLfloat C[4] = {Color.R / 255.0f, Color.G / 255.0f, Color.B / 255.0f, Color.A / 255.0f};
	if (!GL::glActiveTextureARB)
		return;
	for (INT i = 0; i < Pass->StagesUsed && i < MAX_TEXTURE_STAGES; i++)
	{
		// Sent at once, because SetMaterialBlending skips a pass it has already sent and would
		// miss the new colour.
		GL::glActiveTextureARB(GL_TEXTURE0_ARB + i);
		GL::glTexEnvfv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_COLOR, C);
	}
}

void FOpenGLRenderInterface::SetTransform(ETransformType Type, const FMatrix& Matrix)
{
	switch (static_cast<INT>(Type))
	{
	case TT_LocalToWorld:
		CurrentState->LocalToWorld = Matrix;
		// Bit 2 stands for the model-view matrix, which GL holds as one product, so either factor
		// marks it. Bit 1 is the projection.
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
	// Lights are sent in eye space.
	if (Type == TT_WorldToCamera && CurrentState->UseDynamicLighting)
		LightsChanged = 1;
}

void FOpenGLRenderInterface::CommitMatrices()
{
	if (MatricesChanged & 1)
	{
		GL::glMatrixMode(GL_PROJECTION);
		if (CurrentState->RenderTarget)
		{
			// Into a target the screen's y is turned over, so that its top
			// row lands in the texture's row 0 (V 0).
			FMatrix Flipped = CurrentState->CameraToScreen;
			// Column 1 yields the clip-space y for row vectors, so negating it turns the picture
			// over. The stored matrix stays unflipped.
			for (INT i = 0; i < 4; i++)
				Flipped.M[i][1] = -Flipped.M[i][1];
			GL::glLoadMatrixf(&Flipped.M[0][0]);
		}
		else
			GL::glLoadMatrixf(&CurrentState->CameraToScreen.M[0][0]);
	}
	if (MatricesChanged & 2)
	{
		// Vectors are rows here, so the local transform comes first. GL reads the rows as its
		// columns, which supplies the transpose it needs.
		const FMatrix ModelView = CurrentState->LocalToWorld * CurrentState->WorldToCamera;
		GL::glMatrixMode(GL_MODELVIEW);
		GL::glLoadMatrixf(&ModelView.M[0][0]);
	}
	MatricesChanged = 0;
}

void FOpenGLRenderInterface::CommitLights()
{
	guardSlow(FOpenGLRenderInterface::CommitLights);
	FOpenGLSavedState& S = *CurrentState;
	if (!S.UseDynamicLighting)
	{
		GL::glDisable(GL_LIGHTING);
		LightsChanged = 0;
		return;
	}
	GL::glMatrixMode(GL_MODELVIEW);
	GL::glPushMatrix();
	// GL multiplies light positions by the model-view matrix current at the call. They are already
	// put in eye space by Transform, so an identity is loaded for the duration and the matrix from
	// CommitMatrices is put back at the end.
	GL::glLoadIdentity();
	auto Transform = [&](const FLOAT* In, GLfloat* Out)
	{
		// In[3] weights the translation row: 1 for a position, 0 for a direction, which is then
		// only rotated.
		for (INT c = 0; c < 4; c++)
			Out[c] = In[0] * S.WorldToCamera.M[0][c] + In[1] * S.WorldToCamera.M[1][c] +
			         In[2] * S.WorldToCamera.M[2][c] + In[3] * S.WorldToCamera.M[3][c];
	};
	for (INT i = 0; i < 8; i++)
	{
		const FOpenGLLightState& L = S.Lights[i];
		const GLenum Light = GL_LIGHT0 + i;
		if (!L.Enabled)
		{
			GL::glDisable(Light);
			continue;
		}
		GLfloat V[4];
		Transform(L.Position, V);
		GL::glLightfv(Light, GL_POSITION, V);
		// Other lights have a cutoff of 180, for which GL ignores the direction, so an old one
		// left in the unit does no harm.
		if (L.IsSpot)
		{
			Transform(L.SpotDirection, V);
			GL::glLightfv(Light, GL_SPOT_DIRECTION, V);
		}
		GL::glLightf(Light, GL_SPOT_CUTOFF, L.SpotCutoff);
		GL::glLightf(Light, GL_SPOT_EXPONENT, L.SpotExponent);
		GL::glLightf(Light, GL_CONSTANT_ATTENUATION, L.ConstantAttenuation);
		GL::glLightf(Light, GL_LINEAR_ATTENUATION, L.LinearAttenuation);
		GL::glLightf(Light, GL_QUADRATIC_ATTENUATION, L.QuadraticAttenuation);
		GL::glLightfv(Light, GL_DIFFUSE, L.Diffuse);
		GL::glEnable(Light);
	}
	const FColor& A = S.AmbientLightColor;
	const GLfloat Ambient[4] = {A.R / 255.0f, A.G / 255.0f, A.B / 255.0f, A.A / 255.0f};
	GL::glLightModelfv(GL_LIGHT_MODEL_AMBIENT, Ambient);
	GL::glEnable(GL_LIGHTING);
	GL::glPopMatrix();
	LightsChanged = 0;
	unguardSlow;
}
