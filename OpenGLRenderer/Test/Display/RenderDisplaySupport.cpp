/*
 * Builds the engine objects that a display test needs before it can draw: a viewport under its own
 * client, a level, a device at the display size, a canvas and a font. Viewport and device are made
 * apart, so a test links them itself or locks the device with another window. The canvas step also
 * gives the viewport its size and viewer.
 */
#include "RenderDisplaySupport.h"

IMPLEMENT_CLASS(UDisplayTestClient)
IMPLEMENT_CLASS(UDisplayTestViewport)

namespace ZrRenderTest
{
UViewport* NewDisplayViewport()
{
	EnsureRenderObjects();
	// Copied once the render objects are up and before client or viewport exists; the copy is
	// written back after both are made.
	const FRenderViewportHooks WindowHooks = GRenderViewportHooks;
	UClient* Client =
	    ConstructObject<UDisplayTestClient>(UDisplayTestClient::StaticClass(), UObject::GetTransientPackage());
	UViewport* Viewport = ConstructObject<UDisplayTestViewport>(UDisplayTestViewport::StaticClass(), Client);
	GRenderViewportHooks = WindowHooks;
	return Viewport;
}

ULevel* NewDisplayLevel(const TCHAR* PackageName)
{
	ULevel* Level = ULevel::CreateLevel(UObject::CreatePackage(nullptr, PackageName), NAME_None, nullptr, 1);
	if (Level)
		Level->AddToRoot();
	return Level;
}

UOpenGLRenderDevice* OpenDisplayDevice(UViewport* Window, UBOOL UseCompressedLightmaps)
{
	UOpenGLRenderDevice* Device = NewDevice();
	Device->MaxTextureUnits = 8;
	Device->LevelOfAnisotropy = 1;
	Device->UseCompressedLightmaps = UseCompressedLightmaps;
	if (!Device->Init() || !Device->SetRes(Window, DisplaySize::W, DisplaySize::H, 0, 4))
		return nullptr;
	return Device;
}

UCanvas* AttachDisplayCanvas(UViewport* Viewport, APlayerController* V, UFont* Font)
{
	UCanvas* Canvas = ConstructObject<UCanvas>(UCanvas::StaticClass(), Viewport);
	Viewport->Canvas = Canvas;
	Viewport->Actor = V;
	Viewport->SizeX = DisplaySize::W;
	Viewport->SizeY = DisplaySize::H;
	Canvas->Viewport = Viewport;
	Canvas->ClipWidth = FLOAT(DisplaySize::W);
	Canvas->ClipHeight = FLOAT(DisplaySize::H);
	Canvas->ColorScale = FPlane(1, 1, 1, 1);
	Canvas->TextFont = Font;
	return Canvas;
}

UFont* SolidGlyphFont(INT GlyphW, INT GlyphH)
{
	UFont* Font = ConstructObject<UFont>(UFont::StaticClass(), UObject::GetTransientPackage());
	Font->Textures.AddItem(SolidKitTexture(GlyphW, GlyphH, FColor(255, 255, 255, 255)));
	// Every code shares the cell at the page's origin, because G starts zeroed and only its size
	// is set.
	for (INT c = 0; c < 256; c++)
	{
		FFontCharacter G{};
		G.USize = GlyphW;
		G.VSize = GlyphH;
		Font->Characters.AddItem(G);
	}
	return Font;
}
} // namespace ZrRenderTest
