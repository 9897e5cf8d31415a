// What the particle draw benchmarks share: the orange half-transparent 8x8
// texture their emitters draw with, and the raw GL loops' texture and
// per-frame state (additive blending, no depth writes, the three arrays).
#pragma once

#include "ContentBuilder.h"
#include "GLBenchSupport.h"
#include "ZrTexture.h"

#include <vector>

namespace ZrBench
{
// A rooted 8x8 RGBA texture of one colour, (255, 160, 64, 128).
inline UTexture* NewParticleBenchTexture(const TCHAR* Name)
{
	UTexture* Texture = appNewGeneratedTexture(UObject::GetTransientPackage(), Name, TEXF_RGBA8, 8, 8, 1);
	Texture->AddToRoot();
	for (INT t = 0; t < 64; t++)
	{
		const FColor C(255, 160, 64, 128);
		appMemcpy(&Texture->Mips(0).DataArray(t * 4), &C, 4);
	}
	return Texture;
}

// A GL texture of the given 8x8 RGBA texels, linear both ways, uploaded
// after one device frame (so the device's state is in place) and with no
// buffer object bound; its name.
inline GLuint UploadRawParticleTexture(UOpenGLRenderDevice* Device, const std::vector<BYTE>& Texels)
{
	typedef UOpenGLRenderDevice GL;
	{
		FRenderInterface* RI = Device->Lock(GLViewport(), nullptr, nullptr);
		Device->Unlock(RI);
	}
	GLuint Name = 0;
	GL::glGenTextures(1, &Name);
	GL::glBindTexture(GL_TEXTURE_2D, Name);
	GL::glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 8, 8, 0, GL_RGBA, GL_UNSIGNED_BYTE, Texels.data());
	GL::glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
	GL::glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
	if (GL::glBindBufferARB)
	{
		GL::glBindBufferARB(GL_ARRAY_BUFFER_ARB, 0);
		GL::glBindBufferARB(GL_ELEMENT_ARRAY_BUFFER_ARB, 0);
	}
	return Name;
}

// The start of a raw frame: the whole 640x480 view, none of the state the
// unlocked device leaves (its scissor box is empty, which would clip every
// triangle away; its other texture units, fog, alpha test and depth test),
// cleared, the projection and model-view matrices loaded, the texture
// bound and modulated on unit 0, additive blending, no culling or depth
// writes, and the vertex, colour and texture arrays on.
inline void BeginRawParticleFrame(const FMatrix& ViewToScreen, const FMatrix* WorldToView, GLuint Texture)
{
	typedef UOpenGLRenderDevice GL;
	GL::glViewport(0, 0, 640, 480);
	GL::glDisable(GL_SCISSOR_TEST);
	GL::glDisable(GL_STENCIL_TEST);
	GL::glDisable(GL_FOG);
	GL::glDisable(GL_ALPHA_TEST);
	GL::glDisable(GL_LIGHTING);
	GL::glDisable(GL_DEPTH_TEST);
	GL::glDisable(GL_POLYGON_OFFSET_FILL);
	if (GL::glActiveTextureARB)
	{
		for (INT Unit = 7; Unit >= 0; Unit--)
		{
			GL::glActiveTextureARB(GL_TEXTURE0_ARB + Unit);
			GL::glMatrixMode(GL_TEXTURE);
			GL::glLoadIdentity();
			for (GLenum Gen : {GL_TEXTURE_GEN_S, GL_TEXTURE_GEN_T, GL_TEXTURE_GEN_R, GL_TEXTURE_GEN_Q})
				GL::glDisable(Gen);
			GL::glDisable(GL_TEXTURE_CUBE_MAP_ARB);
			GL::glDisable(GL_TEXTURE_2D);
		}
		if (GL::glClientActiveTextureARB)
			GL::glClientActiveTextureARB(GL_TEXTURE0_ARB);
	}
	GL::glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
	GL::glDepthMask(GL_TRUE);
	GL::glClearColor(0.f, 0.f, 0.f, 0.f);
	GL::glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
	GL::glMatrixMode(GL_PROJECTION);
	GL::glLoadMatrixf(&ViewToScreen.M[0][0]);
	GL::glMatrixMode(GL_MODELVIEW);
	if (WorldToView)
		GL::glLoadMatrixf(&WorldToView->M[0][0]);
	else
		GL::glLoadIdentity();
	GL::glEnable(GL_TEXTURE_2D);
	GL::glBindTexture(GL_TEXTURE_2D, Texture);
	GL::glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
	GL::glEnable(GL_BLEND);
	GL::glBlendFunc(GL_ONE, GL_ONE);
	GL::glDisable(GL_CULL_FACE);
	GL::glDepthMask(GL_FALSE);
	GL::glEnableClientState(GL_VERTEX_ARRAY);
	GL::glEnableClientState(GL_COLOR_ARRAY);
	GL::glEnableClientState(GL_TEXTURE_COORD_ARRAY);
}

// The state the raw frames set, put back, and their texture deleted.
inline void EndRawParticleFrames(GLuint Texture)
{
	typedef UOpenGLRenderDevice GL;
	GL::glDisableClientState(GL_TEXTURE_COORD_ARRAY);
	GL::glDisableClientState(GL_COLOR_ARRAY);
	GL::glDisable(GL_BLEND);
	GL::glDepthMask(GL_TRUE);
	GL::glDeleteTextures(1, &Texture);
}
} // namespace ZrBench
