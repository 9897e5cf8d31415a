// Scripted textures: a bitmap material painted at run time into an
// off-screen render target. The renderer's request for the texture (Get)
// paints it when its revision changed: the client object's script event
// "RenderTexture" draws with the natives SetSize, DrawText, TextSize,
// DrawTile and DrawPortal (a view of the level through a camera).
//
// Limits of this build: sizes are clamped to 0..SCRIPTEDTEXTURE_MAX_SIZE
// (0 never paints); a texture does not paint while it is painting (a paint
// that raises its own revision or shows itself ends); portal views nest at
// most SCRIPTEDTEXTURE_MAX_PORTAL_DEPTH deep; a portal's field of view is
// clamped to 1..179 degrees (90 when not a number) and its rectangle to the
// target.
#pragma once

#include "Core.h"
#include "ZrMaterial.h"
#include "ZrRenderDevice.h"
#include "ZrSceneNode.h"
#include "ZrTexture.h"

class UScriptedTexture;
class UFont;

enum
{
	SCRIPTEDTEXTURE_MAX_SIZE = 4096,
	SCRIPTEDTEXTURE_MAX_PORTAL_DEPTH = 2,
};

// The texture's render target: its size is the texture's, its revision the
// texture's Revision.
class FScriptedRenderTarget final : public FRenderTarget
{
public:
	UScriptedTexture* Owner;
	QWORD CacheId;

	explicit FScriptedRenderTarget(UScriptedTexture* InOwner);
	QWORD GetCacheId() override { return CacheId; }
	INT GetRevision() override;
	INT GetWidth() override;
	INT GetHeight() override;
	INT GetFirstMip() override { return 0; }
	INT GetNumMips() override { return 1; }
	INT GetFormat() override { return TEXF_RGBA8; }
	INT GetUClamp() override { return 0; }
	INT GetVClamp() override { return 0; }
};

// A camera view drawn into a scripted texture: meshes choose their detail
// as seen from the player's own view when there is one.
class FScriptedPortalSceneNode : public FCameraSceneNode
{
public:
	using FCameraSceneNode::FCameraSceneNode;
	FSceneNode* GetLodSceneNode() override;
};

#define ZR_USCRIPTEDTEXTURE_MEMBERS(M)                                                                                 \
	M(POINTER, FScriptedRenderTarget*, RenderTarget, 1, DWORD(CPF_Native) | CPF_Transient, "")                         \
	M(OBJECT, UViewport*, RenderViewport, 1, CPF_Transient, "Core.Object")                                             \
	M(OBJECT, UObject*, Client, 1, 0, "Core.Object")                                                                   \
	M(INT, INT, Revision, 1, CPF_Transient, "")                                                                        \
	M(INT, INT, OldRevision, 1, CPF_Transient, "")                                                                     \
	M(BITS, BITFIELD, _, 0, 0, "")                                                                                     \
	M(BOOL, BITFIELD, bRenderTargetFailed, 1, CPF_Transient, "")                                                       \
	M(BOOL, BITFIELD, bPainting, 1, DWORD(CPF_Native) | CPF_Transient, "")                                             \
	M(BITS, BITFIELD, _, 0, 0, "")

class UScriptedTexture : public UBitmapMaterial
{
	DECLARE_CLASS(UScriptedTexture, UBitmapMaterial, 0, Engine)
public:
	ZR_DECLARE_MEMBERS(ZR_USCRIPTEDTEXTURE_MEMBERS)

	UScriptedTexture() {}
	void Destroy() override;
	void PostEditChange() override;
	FBaseTexture* GetRenderInterface() override { return RenderTarget; }
	// Paints the target when its revision changed (or the device lost it).
	UBitmapMaterial* Get(DOUBLE CurrentTime, UViewport* Viewport) override;

	// What the natives do.
	void SetSize(INT Width, INT Height);
	void DrawText(INT StartX, INT StartY, const TCHAR* Text, UFont* Font, FColor Color);
	// False (XL and YL unchanged) without a font.
	UBOOL TextSize(const TCHAR* Text, UFont* Font, INT& XL, INT& YL);
	void DrawTile(FLOAT X, FLOAT Y, FLOAT XL, FLOAT YL, FLOAT U, FLOAT V, FLOAT UL, FLOAT VL, UMaterial* Material,
	              FColor Color);
	void DrawPortal(INT X, INT Y, INT Width, INT Height, AActor* CamActor, FVector CamLocation, FRotator CamRotation,
	                INT FOV);

	void execSetSize(FFrame& Stack, void* Result);
	void execDrawText(FFrame& Stack, void* Result);
	void execTextSize(FFrame& Stack, void* Result);
	void execDrawTile(FFrame& Stack, void* Result);
	void execDrawPortal(FFrame& Stack, void* Result);

private:
	// The render interface the natives draw with (null outside a paint).
	FRenderInterface* PaintInterface() const;
};
ZR_MEMBER_TABLE(UScriptedTexture, ZR_USCRIPTEDTEXTURE_MEMBERS, ZR_NO_EVENTS)

// The scripted texture's natives, found by name
// ("intUScriptedTextureexecSetSize" and so on).
void* appFindEngineScriptedTextureNative(const TCHAR* Name);
