// Render targets: an RGBA8 texture with a framebuffer object and a
// depth-stencil buffer, found again by the target's cache id. Drawing into
// one is turned upside down in one place (the projection, with the front
// face), so that its top row is the texture's row 0: a bound target samples
// with row 0 at V 0, as every other texture does.
#include "OpenGLDrv.h"

typedef UOpenGLRenderDevice GL;

UBOOL FOpenGLRenderInterface::SetRenderTarget(FRenderTarget* Target)
{
	guard(FOpenGLRenderInterface::SetRenderTarget);
	// The viewport's own back buffer is the screen. It is known by the
	// viewport it names, so that the device never reaches into the viewport
	// object itself (its hooks do that).
	const FViewportRenderTarget* BackBuffer = dynamic_cast<FViewportRenderTarget*>(Target);
	if (!Target || (LockedViewport && BackBuffer && BackBuffer->Viewport == LockedViewport))
	{
		BindRenderTarget(nullptr);
		return 1;
	}
	FOpenGLTexture* Cached = CacheRenderTarget(Target);
	if (!Cached)
		return 0;
	BindRenderTarget(Cached);
	SetViewport(0, 0, Cached->CachedWidth, Cached->CachedHeight);
	return 1;
	unguard;
}

void FOpenGLRenderInterface::BindRenderTarget(FOpenGLTexture* Target)
{
	if (GL::SUPPORTS_GL_EXT_framebuffer_object)
		GL::glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, Target ? Target->FramebufferName : 0);
	// The turned-over projection turns the windings over too.
	GL::glFrontFace(Target ? GL_CW : GL_CCW);
	CurrentState->RenderTarget = Target;
	MatricesChanged |= 1;
}

FOpenGLTexture* FOpenGLRenderInterface::CacheRenderTarget(FRenderTarget* Target)
{
	guard(FOpenGLRenderInterface::CacheRenderTarget);
	if (!GL::SUPPORTS_GL_EXT_framebuffer_object)
		return nullptr;
	const INT W = Target->GetWidth(), H = Target->GetHeight();
	GLint MaxSize = 0;
	GL::glGetIntegerv(GL_MAX_TEXTURE_SIZE, &MaxSize);
	if (W < 1 || H < 1 || W > MaxSize || H > MaxSize)
		return nullptr;
	const QWORD Id = Target->GetCacheId();
	FOpenGLResource* Resource = RenDev->GetCachedResource(Id);
	FOpenGLTexture* Cached = Resource ? Resource->GetTexture() : nullptr;
	if (Resource && !Cached)
	{
		delete Resource;
		Resource = nullptr;
	}
	const INT Revision = Target->GetRevision();
	if (Cached && Cached->FramebufferName && Cached->CachedWidth == W && Cached->CachedHeight == H &&
	    Cached->CachedRevision == Revision)
	{
		Cached->LastFrameUsed = RenDev->FrameCounter;
		return Cached;
	}
	// Made afresh: the old objects go with the old entry.
	if (Cached)
	{
		if (ReadTarget == Cached)
			ReadTarget = nullptr;
		delete Cached;
	}
	Cached = new FOpenGLTexture(RenDev, Id);
	GL::glGenTextures(1, &Cached->TextureName);
	GL::glBindTexture(GL_TEXTURE_2D, Cached->TextureName);
	GL::glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
	GL::glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
	GL::glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
	GL::glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
	GL::glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
	GL::glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, W, H, 0, GL_BGRA, GL_UNSIGNED_BYTE, nullptr);
	GL::glBindTexture(GL_TEXTURE_2D, RenDev->BlankTexture);

	GL::glGenFramebuffersEXT(1, &Cached->FramebufferName);
	GL::glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, Cached->FramebufferName);
	GL::glFramebufferTexture2DEXT(GL_FRAMEBUFFER_EXT, GL_COLOR_ATTACHMENT0_EXT, GL_TEXTURE_2D, Cached->TextureName, 0);
	GL::glGenRenderbuffersEXT(1, &Cached->DepthStencilName);
	GL::glBindRenderbufferEXT(GL_RENDERBUFFER_EXT, Cached->DepthStencilName);
	const UBOOL bPacked = GL::SUPPORTS_GL_EXT_packed_depth_stencil;
	GL::glRenderbufferStorageEXT(GL_RENDERBUFFER_EXT, bPacked ? GL_DEPTH24_STENCIL8_EXT : GL_DEPTH_COMPONENT24, W, H);
	GL::glFramebufferRenderbufferEXT(GL_FRAMEBUFFER_EXT, GL_DEPTH_ATTACHMENT_EXT, GL_RENDERBUFFER_EXT,
	                                 Cached->DepthStencilName);
	if (bPacked)
		GL::glFramebufferRenderbufferEXT(GL_FRAMEBUFFER_EXT, GL_STENCIL_ATTACHMENT_EXT, GL_RENDERBUFFER_EXT,
		                                 Cached->DepthStencilName);
	GL::glBindRenderbufferEXT(GL_RENDERBUFFER_EXT, 0);
	const GLenum Status = GL::glCheckFramebufferStatusEXT(GL_FRAMEBUFFER_EXT);
	GL::glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, CurrentState->RenderTarget ? CurrentState->RenderTarget->FramebufferName : 0);
	if (Status != GL_FRAMEBUFFER_COMPLETE_EXT)
	{
		GLog->Logf(NAME_Warning, TEXT("OpenGL: render target of %ix%i incomplete (0x%X); drawing on the screen"), W,
		           H, DWORD(Status));
		delete Cached;
		return nullptr;
	}
	Cached->IsRenderTarget = 1;
	Cached->CachedWidth = W;
	Cached->CachedHeight = H;
	Cached->CachedFirstMip = 0;
	Cached->CachedNumMips = 1;
	Cached->CachedFormat = TEXF_RGBA8;
	Cached->CachedRevision = Revision;
	Cached->LastFrameUsed = RenDev->FrameCounter;
	return Cached;
	unguard;
}
