// Set-up the render display tests share (beside DisplayTestSupport.h's
// display and home): a windowless viewport whose window the display's hooks
// answer for, the device opened on the test window, the screen as a render
// target, and a canvas over the viewport.
#pragma once

#include "Engine.h"
#include "Kit/RenderTestKit.h"
#include "ZrFont.h"

#include <cstdlib>

// A viewport manager without windows, and its viewport.
class UDisplayTestClient : public UClient
{
	DECLARE_CLASS(UDisplayTestClient, UClient, CLASS_Transient, OpenGLDisplayTest)
public:
	UDisplayTestClient() {}
};

class UDisplayTestViewport : public UViewport
{
	DECLARE_CLASS(UDisplayTestViewport, UViewport, CLASS_Transient, OpenGLDisplayTest)
public:
	UDisplayTestViewport() {}
	void ReadInput(FLOAT) override {}
};

namespace ZrRenderTest
{
// The test window (DisplaySize::W x H) as a render target.
class FDisplayTarget : public FRenderTarget
{
public:
	QWORD GetCacheId() override { return 0; }
	INT GetRevision() override { return 1; }
	INT GetWidth() override { return DisplaySize::W; }
	INT GetHeight() override { return DisplaySize::H; }
	INT GetFirstMip() override { return 0; }
	INT GetNumMips() override { return 1; }
	INT GetFormat() override { return TEXF_RGBA8; }
	INT GetUClamp() override { return 1; }
	INT GetVClamp() override { return 1; }
};

// A windowless viewport (and its client) in the transient package, the
// render objects brought up first. Making it installs the engine's
// viewport hooks; the display's go back.
UViewport* NewDisplayViewport();

// A rooted level in a new package of that name; null when none was made.
ULevel* NewDisplayLevel(const TCHAR* PackageName);

// A device of 8 texture units and anisotropy 1 (compressed light maps as
// asked), opened on the test window at DisplaySize; null when it does not
// start or set its resolution.
UOpenGLRenderDevice* OpenDisplayDevice(UViewport* Window, UBOOL UseCompressedLightmaps = 0);

// A canvas over the whole viewport, which V views through, writing in Font.
UCanvas* AttachDisplayCanvas(UViewport* Viewport, APlayerController* V, UFont* Font);

// A font of 256 glyphs, each a solid white GlyphW x GlyphH cell.
UFont* SolidGlyphFont(INT GlyphW, INT GlyphH);

// Whether each channel of Got is within Tolerance of (R, G, B).
inline bool NearColor(const FColor& Got, INT R, INT G, INT B, INT Tolerance = 2)
{
	return std::abs(Got.R - R) <= Tolerance && std::abs(Got.G - G) <= Tolerance && std::abs(Got.B - B) <= Tolerance;
}
} // namespace ZrRenderTest
