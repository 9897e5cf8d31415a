// The editor's terrain brushes and their shared settings (GTerrainTools).
//
// Only the editor calls FTerrainTools::Init; in the game the tools stay
// empty. The brushes are owned by the tools (held by pointer, so that each
// keeps its own kind). A brush edits the current terrain's selected
// vertices through the terrain's accessors and then updates the
// selection's rectangle; height edits keep the actors that ask for it on
// the ground.
#pragma once

#include "Core.h"

class ATerrainInfo;
class AActor;
class UTexture;
class UViewport;

// An actor kept on the ground during a height edit.
struct FAttachedActorOffset
{
	AActor* Actor = nullptr;
	FLOAT ZOffset = 0.f;
};

// A terrain brush. The base draws the circles and the marker and does
// nothing when used.
class UTerrainBrush
{
public:
	FString Desc;
	FString ExecCommand;
	INT ID;
	INT ShowVertices;
	INT ShowInnerCircle;
	INT ShowCircles;
	INT ShowRect;
	INT ShowMarker;
	FVector SelectionStart;
	FVector SelectionEnd;
	INT InnerRadius;
	INT OuterRadius;
	INT Strength;
	INT Adjust;
	INT MirrorAxis;

	UTerrainBrush();
	virtual ~UTerrainBrush() {}
	virtual void Execute(INT /*bAlternate*/) {}
	virtual void MouseMove(FLOAT /*DeltaX*/, FLOAT /*DeltaY*/) {}
	virtual void MouseButtonDown(UViewport* /*Viewport*/) {}
	virtual void MouseButtonUp(UViewport* /*Viewport*/) {}
	// An all-zero box that is not valid.
	virtual FBox GetRect();

	// The current terrain and paint texture; false without either. Loads
	// the texture's data unless it is kept resident.
	UBOOL BeginPainting(UTexture** Texture, ATerrainInfo** Terrain);
	// Updates the selection's rectangle and marks the texture changed.
	void EndPainting(UTexture* Texture, ATerrainInfo* Terrain);
};

class UTerrainBrushVertexEdit : public UTerrainBrush
{
public:
	UTerrainBrushVertexEdit();
};
class UTerrainBrushPaint : public UTerrainBrush
{
public:
	UTerrainBrushPaint();
	void Execute(INT bAlternate) override;
};
class UTerrainBrushSmooth : public UTerrainBrush
{
public:
	UTerrainBrushSmooth();
	void Execute(INT bAlternate) override;
};
class UTerrainBrushNoise : public UTerrainBrush
{
public:
	UTerrainBrushNoise();
	void Execute(INT bAlternate) override;
};
class UTerrainBrushFlatten : public UTerrainBrush
{
public:
	UTerrainBrushFlatten();
	void Execute(INT bAlternate) override;
};
class UTerrainBrushTexPan : public UTerrainBrush
{
public:
	UTerrainBrushTexPan();
	void MouseMove(FLOAT DeltaX, FLOAT DeltaY) override;
};
class UTerrainBrushTexRotate : public UTerrainBrush
{
public:
	UTerrainBrushTexRotate();
	void MouseMove(FLOAT DeltaX, FLOAT DeltaY) override;
};
class UTerrainBrushTexScale : public UTerrainBrush
{
public:
	UTerrainBrushTexScale();
	void MouseMove(FLOAT DeltaX, FLOAT DeltaY) override;
};
class UTerrainBrushSelect : public UTerrainBrush
{
public:
	UTerrainBrushSelect();
	void Execute(INT bAlternate) override;
	void MouseMove(FLOAT DeltaX, FLOAT DeltaY) override;
	void MouseButtonDown(UViewport* Viewport) override;
	FBox GetRect() override;
};
class UTerrainBrushVisibility : public UTerrainBrush
{
public:
	UTerrainBrushVisibility();
	void Execute(INT bAlternate) override;
	FBox GetRect() override;
};
class UTerrainBrushColor : public UTerrainBrush
{
public:
	UTerrainBrushColor();
	void Execute(INT bAlternate) override;
};
class UTerrainBrushEdgeTurn : public UTerrainBrush
{
public:
	UTerrainBrushEdgeTurn();
	void Execute(INT bAlternate) override;
	FBox GetRect() override;
};

class FTerrainTools
{
public:
	INT PerToolSettings = 0;
	INT PickFlattenHeight = 0;
	INT FlattenHeight = 0;
	FVector PointerLocation = FVector(0, 0, 0);
	UTexture* WhiteCircle = nullptr;
	UTexture* EyeBall = nullptr;
	INT EditorMode = 0;
	FColor PaintColor = FColor(255, 255, 255, 255);
	// Owned.
	TArray<UTerrainBrush*> Brushes;
	UTerrainBrush* CurrentBrush = nullptr;
	TArray<FAttachedActorOffset> AlignedActors;
	INT CurrentLayer = 0;
	UTexture* PaintTexture = nullptr;
	ATerrainInfo* CurrentTerrain = nullptr;
	INT InnerRadius = 0;
	INT OuterRadius = 0;
	INT Strength = 0;
	INT Adjust = 0;
	INT MirrorAxis = 0;

	FTerrainTools() {}
	virtual ~FTerrainTools();
	FTerrainTools(const FTerrainTools&) = delete;
	FTerrainTools& operator=(const FTerrainTools&) = delete;

	// The editor's start: settings, the two sprites, the brushes.
	void Init();
	// An ID no brush has keeps the current brush (with a warning).
	void SetCurrentBrush(INT ID);
	void SetCurrentTerrainInfo(ATerrainInfo* Terrain);
	FString GetExecFromBrushName(FString& Name);
	void FindActorsToAlign();
	void AdjustAlignedActors();
	// Frees the brushes.
	void EmptyBrushes();

	// The effective settings: the current brush's with PerToolSettings.
	INT GetInnerRadius() const;
	INT GetOuterRadius() const;
	INT GetStrength() const;
	INT GetAdjust() const;
	INT GetMirrorAxis() const;
};

extern FTerrainTools GTerrainTools;

// The editor's terrain mode, in which the overlays are drawn.
enum
{
	EM_TerrainEdit = 28,
};
