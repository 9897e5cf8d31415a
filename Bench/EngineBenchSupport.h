// What a benchmark of the engine starts with: the object system, Engine's
// classes and names, the memory stacks, and script enabled. Repeated calls
// do nothing more.
#pragma once

#include "BenchSupport.h"
#include "Engine.h"

#include <unistd.h>

namespace ZrBench
{
inline void StartEngineObjects()
{
	StartObjects();
	RegisterEngineClasses();
	appInitEngineNames();
	if (!GMem.GetDefaultChunkSize())
		GMem.Init(65536);
	if (!GEngineMem.GetDefaultChunkSize())
		GEngineMem.Init(65536);
	GIsScriptable = 1;
}

// A new rooted level in a package of its own.
inline ULevel* NewRootedLevel(const TCHAR* PackageName)
{
	ULevel* Level = ULevel::CreateLevel(UObject::CreatePackage(nullptr, PackageName), NAME_None, nullptr, 1);
	Level->AddToRoot();
	return Level;
}

// Drops every line (test actors log what happens to them).
class FNullOutput : public FOutputDevice
{
public:
	void Serialize(const TCHAR*, EName) override {}
};

// Drops every log line while it lives; the log it replaced comes back at
// the end of the scope, early returns included.
class FSilentLog
{
public:
	FSilentLog() : Saved(GLog) { GLog = &Null; }
	~FSilentLog() { GLog = Saved; }
	FSilentLog(const FSilentLog&) = delete;
	FSilentLog& operator=(const FSilentLog&) = delete;

private:
	FNullOutput Null;
	FOutputDevice* Saved;
};

#ifdef ZR_GAME_DIR
// Core, Engine and TestGame loaded from the install tree, which becomes the
// working folder and the package search path; false when they did not load.
inline bool LoadInstalledGamePackages()
{
	StartEngineObjects();
	if (chdir(ZR_GAME_DIR "/System") != 0)
		return false;
	GPackageSearchPaths.Paths.Empty();
	const FString GameDir = appFromAnsi(ZR_GAME_DIR);
	GPackageSearchPaths.Paths.AddItem(GameDir + TEXT("/System/*.q"));
	GPackageSearchPaths.Paths.AddItem(GameDir + TEXT("/Maps/*.krv"));
	for (const TCHAR* Package : {TEXT("Core"), TEXT("Engine"), TEXT("TestGame")})
		if (!UObject::LoadPackage(nullptr, Package, LF_NoWarning))
			return false;
	return true;
}

// The generated FixtureRoom map with what it imports, loaded as a game
// with a client and a server has it (the loader reads every export) and
// rooted; null when it did not load. Loaded once.
inline ULevel* LoadFixtureRoom()
{
	static ULevel* Level = nullptr;
	static bool Tried = false;
	if (Tried)
		return Level;
	Tried = true;
	FSilentLog Silent;
	GIsClient = GIsServer = 1;
	if (!LoadInstalledGamePackages())
		return nullptr;
	const FString Game = appFromAnsi(ZR_GAME_DIR);
	for (const TCHAR* Kind : {TEXT("/Textures/*.qtx"), TEXT("/StaticMeshes/*.qsx"), TEXT("/Animations/*.qkx"),
	                          TEXT("/Sounds/*.qax")})
		GPackageSearchPaths.Paths.AddItem(Game + Kind);
	UObject* Pkg = UObject::LoadPackage(nullptr, *(Game + TEXT("/Maps/FixtureRoom.krv")), LF_NoWarning);
	Level = Pkg ? FindObject<ULevel>(Pkg, TEXT("MyLevel")) : nullptr;
	if (Level)
	{
		Level->Engine = static_cast<UEngine*>(UEngine::StaticClass()->GetDefaultObject());
		Level->AddToRoot();
	}
	return Level;
}

// A game engine for a headless server (it does not listen: no driver or
// port) with the install tree's packages loaded, made once; null when they
// did not load.
inline UGameEngine* StartHeadlessServerEngine()
{
	static UGameEngine* Engine = nullptr;
	static bool Tried = false;
	if (Tried)
		return Engine;
	Tried = true;
	StartEngineObjects();
	GIsServer = 1;
	GIsClient = 0;
	GHeadlessClient = 1;
	if (!LoadInstalledGamePackages())
		return nullptr;
	Engine = ConstructObject<UGameEngine>(UGameEngine::StaticClass(), UObject::GetTransientPackage());
	Engine->AddToRoot();
	return Engine;
}
#endif
// Passes every call to Real (the Pixo hints keep their defaults); a
// benchmark's catcher overrides the calls it keeps a copy of.
class FForwardingRenderInterface : public FRenderInterface
{
public:
	FRenderInterface* Real;

	explicit FForwardingRenderInterface(FRenderInterface* InReal) : Real(InReal) {}
	void PushState() override { Real->PushState(); }
	void PopState() override { Real->PopState(); }
	UBOOL SetRenderTarget(FRenderTarget* T) override { return Real->SetRenderTarget(T); }
	void SetViewport(INT X, INT Y, INT W, INT H) override { Real->SetViewport(X, Y, W, H); }
	void Clear(UBOOL UseColor, FColor Color, UBOOL UseDepth, FLOAT Depth, UBOOL UseStencil, DWORD Stencil) override
	{
		Real->Clear(UseColor, Color, UseDepth, Depth, UseStencil, Stencil);
	}
	void PushHit(const BYTE* Data, INT Count) override { Real->PushHit(Data, Count); }
	void PopHit(INT Count, UBOOL Force) override { Real->PopHit(Count, Force); }
	void SetCullMode(ECullMode C) override { Real->SetCullMode(C); }
	void SetAmbientLight(FColor C) override { Real->SetAmbientLight(C); }
	void EnableLighting(UBOOL UseDynamic, UBOOL UseStatic, UBOOL Modulate2X, FBaseTexture* Lightmap, UBOOL LightingOnly,
	                    FSphere LitSphere) override
	{
		Real->EnableLighting(UseDynamic, UseStatic, Modulate2X, Lightmap, LightingOnly, LitSphere);
	}
	void SetLight(INT Index, FDynamicLight* Light, FLOAT Scale) override { Real->SetLight(Index, Light, Scale); }
	void SetNPatchTesselation(FLOAT T) override { Real->SetNPatchTesselation(T); }
	void SetDistanceFog(UBOOL Enable, FLOAT Start, FLOAT End, FColor Color) override
	{
		Real->SetDistanceFog(Enable, Start, End, Color);
	}
	void SetGlobalColor(FColor C) override { Real->SetGlobalColor(C); }
	void SetTransform(ETransformType Type, const FMatrix& M) override { Real->SetTransform(Type, M); }
	void SetMaterial(UMaterial* M, FString* Error, UMaterial** ErrorMaterial, INT* NumPasses) override
	{
		Real->SetMaterial(M, Error, ErrorMaterial, NumPasses);
	}
	void SetStencilOp(ECompareFunction Test, DWORD Ref, DWORD Mask, EStencilOp Fail, EStencilOp ZFail, EStencilOp Pass,
	                  DWORD WriteMask) override
	{
		Real->SetStencilOp(Test, Ref, Mask, Fail, ZFail, Pass, WriteMask);
	}
	void SetPrecacheMode(EPrecacheMode Mode) override { Real->SetPrecacheMode(Mode); }
	void SetZBias(INT Bias) override { Real->SetZBias(Bias); }
	INT SetVertexStreams(EVertexShader Shader, FVertexStream** Streams, INT NumStreams) override
	{
		return Real->SetVertexStreams(Shader, Streams, NumStreams);
	}
	INT SetDynamicStream(EVertexShader Shader, FVertexStream* Stream) override
	{
		return Real->SetDynamicStream(Shader, Stream);
	}
	INT SetIndexBuffer(FIndexBuffer* Buffer, INT BaseVertexIndex) override
	{
		return Real->SetIndexBuffer(Buffer, BaseVertexIndex);
	}
	INT SetDynamicIndexBuffer(FIndexBuffer* Buffer, INT BaseVertexIndex) override
	{
		return Real->SetDynamicIndexBuffer(Buffer, BaseVertexIndex);
	}
	void DrawPrimitive(EPrimitiveType Type, INT FirstIndex, INT NumPrimitives, INT MinIndex, INT MaxIndex) override
	{
		Real->DrawPrimitive(Type, FirstIndex, NumPrimitives, MinIndex, MaxIndex);
	}
	INT LockDynBuffer(BYTE** OutBuffer, INT NumVertices, INT Stride, DWORD Flags) override
	{
		return Real->LockDynBuffer(OutBuffer, NumVertices, Stride, Flags);
	}
	INT UnlockDynBuffer() override { return Real->UnlockDynBuffer(); }
	void DrawDynQuads(INT NumQuads) override { Real->DrawDynQuads(NumQuads); }
	void DrawQuads(INT FirstVertex, INT NumQuads) override { Real->DrawQuads(FirstVertex, NumQuads); }
};
} // namespace ZrBench
