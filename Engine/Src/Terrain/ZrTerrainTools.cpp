// The editor's terrain brushes: raise and lower, paint, smooth, noise,
// flatten, colour, texture pan, rotate and scale, rectangle selection,
// quad visibility and diagonal turns; and the tools' shared settings.
#include "ZrTerrainTools.h"
#include "ZrTerrain.h"
#include "ZrTerrainPrivate.h"

#include "ZrEngineShells.h"
#include "ZrInput.h"
#include "ZrLevel.h"
#include "ZrTexture.h"

#include <algorithm>

// The one shared instance. The brushes and the selection methods of ATerrainInfo read strength,
// layer, pointer and flatten height from here, so a change to a setting affects both.
FTerrainTools GTerrainTools;

/*-----------------------------------------------------------------------------
    The tools.
-----------------------------------------------------------------------------*/

FTerrainTools::~FTerrainTools()
{
	EmptyBrushes();
}

// The tools own their brushes. CurrentBrush points at one of them, so it is cleared along with the
// list and the getters fall back to the shared settings.
void FTerrainTools::EmptyBrushes()
{
	for (UTerrainBrush* B : Brushes)
		delete B;
	Brushes.Empty();
	CurrentBrush = nullptr;
}

void FTerrainTools::Init()
{
	guard(FTerrainTools::Init);
	InnerRadius = 256;
	OuterRadius = 1024;
	Strength = 100;
	Adjust = 32;
	PerToolSettings = 0;
	MirrorAxis = 0;
	EditorMode = 0;
	// -1 means neither the heights (0) nor a layer (1 and up), so layer edits find no slot until
	// SetCurrentTerrainInfo picks a terrain and sets 0.
	CurrentLayer = -1;
	PaintTexture = nullptr;
	// Cleared before SetCurrentBrush below, which would otherwise empty the selection of the
	// terrain used last.
	CurrentTerrain = nullptr;
	PointerLocation = FVector(0, 0, 0);
	PaintColor = FColor(255, 255, 255, 255);
	FlattenHeight = 0;
	PickFlattenHeight = 0;
	WhiteCircle = FindObject<UTexture>(ANY_PACKAGE, TEXT("S_WhiteCircle"));
	EyeBall = FindObject<UTexture>(ANY_PACKAGE, TEXT("S_Camera"));
	check(WhiteCircle);
	check(EyeBall);
	// Frees the brushes of an earlier Init, so calling it again does not leave two sets.
	EmptyBrushes();
	// The order here is not the ID order: Select comes second but has ID 8. Brushes are looked up
	// by the ID their constructor sets, never by position.
	Brushes.AddItem(new UTerrainBrushVertexEdit);
	Brushes.AddItem(new UTerrainBrushSelect);
	Brushes.AddItem(new UTerrainBrushPaint);
	Brushes.AddItem(new UTerrainBrushSmooth);
	Brushes.AddItem(new UTerrainBrushNoise);
	Brushes.AddItem(new UTerrainBrushFlatten);
	Brushes.AddItem(new UTerrainBrushVisibility);
	Brushes.AddItem(new UTerrainBrushEdgeTurn);
	Brushes.AddItem(new UTerrainBrushTexPan);
	Brushes.AddItem(new UTerrainBrushTexRotate);
	Brushes.AddItem(new UTerrainBrushTexScale);
	SetCurrentBrush(0);
	unguard;
}

// Drops the current terrain's selection first, even when the ID turns out to be unknown. In that
// case the previous brush stays current and a warning is logged.
void FTerrainTools::SetCurrentBrush(INT ID)
{
	guard(FTerrainTools::SetCurrentBrush);
	if (CurrentTerrain)
		CurrentTerrain->SelectedVertices.Empty();
	for (UTerrainBrush* B : Brushes)
		if (B->ID == ID)
		{
			CurrentBrush = B;
			return;
		}
	GLog->Logf(NAME_Warning, TEXT("Terrain tools: no brush %i"), ID);
	unguard;
}

// Choosing the same terrain again keeps the layer and paint texture. A different one, or null,
// goes back to layer 0, the heights, because the old layer and texture belonged to the previous
// choice.
void FTerrainTools::SetCurrentTerrainInfo(ATerrainInfo* Terrain)
{
	if (Terrain == CurrentTerrain)
		return;
	CurrentTerrain = Terrain;
	CurrentLayer = 0;
	PaintTexture = nullptr;
}

// Matches the display text without regard to case, so "painting" gives "PAINT". An unknown name
// gives "NONE".
FString FTerrainTools::GetExecFromBrushName(FString& Name)
{
	for (UTerrainBrush* B : Brushes)
		if (appStricmp(*B->Desc, *Name) == 0)
			return B->ExecCommand;
	return TEXT("NONE");
}

// This getter and the four below follow one rule: the current brush's own value when
// PerToolSettings is on and a brush is chosen, else the shared value. Code that reads the fields
// directly would miss the per-tool values.
INT FTerrainTools::GetInnerRadius() const
{
	return PerToolSettings && CurrentBrush ? CurrentBrush->InnerRadius : InnerRadius;
}
INT FTerrainTools::GetOuterRadius() const
{
	return PerToolSettings && CurrentBrush ? CurrentBrush->OuterRadius : OuterRadius;
}
INT FTerrainTools::GetStrength() const
{
	return PerToolSettings && CurrentBrush ? CurrentBrush->Strength : Strength;
}
INT FTerrainTools::GetAdjust() const
{
	return PerToolSettings && CurrentBrush ? CurrentBrush->Adjust : Adjust;
}
INT FTerrainTools::GetMirrorAxis() const
{
	return PerToolSettings && CurrentBrush ? CurrentBrush->MirrorAxis : MirrorAxis;
}

namespace
{
// The terrain surface under (X, Y) near Z, by a vertical check that
// includes hidden quads.
UBOOL GroundUnder(ATerrainInfo* T, const FVector& At, FVector& Out)
{
	FCheckResult Hit;
	// LineCheck returns 0 on a hit, so any other result means there is no ground here. The line
	// runs 262144 units to each side of At.Z, so the actor may stand above or below the surface.
	if (T->LineCheck(Hit, FVector(At.X, At.Y, At.Z - 262144.f), FVector(At.X, At.Y, At.Z + 262144.f),
	                 FVector(0, 0, 0), 0, 1) != 0)
		return 0;
	Out = Hit.Location;
	return 1;
}
} // namespace

// Records how high each kept actor stands over the ground, and so must run before the heights
// change. An actor at Z 500 over ground at 420 stores 80; if the ground then rises to 460,
// AdjustAlignedActors puts it at 540.
void FTerrainTools::FindActorsToAlign()
{
	guard(FTerrainTools::FindActorsToAlign);
	AlignedActors.Empty();
	ATerrainInfo* T = CurrentTerrain;
	if (!T || !T->XLevel)
		return;
	// With nothing selected the minimum stays at the largest INT, and the range test below then
	// turns down any actor near the map.
	INT MinX = 2147483647, MinY = 2147483647, MaxX = 0, MaxY = 0;
	for (const FSelectedTerrainVertex& V : T->SelectedVertices)
	{
		MinX = std::min(MinX, V.X), MinY = std::min(MinY, V.Y);
		MaxX = std::max(MaxX, V.X), MaxY = std::max(MaxY, V.Y);
	}
	for (AActor* A : T->XLevel->Actors)
	{
		if (!A || A->bDeleteMe || !A->bKeepOnTerrain)
			continue;
		// Compared in heightmap units, with a margin of one vertex, because moving a vertex also
		// tilts the quads that reach to its neighbours.
		const FVector H = A->Location.TransformPointBy(T->ToHeightmap);
		if (H.X < MinX - 1.f || H.X > MaxX + 1.f || H.Y < MinY - 1.f || H.Y > MaxY + 1.f)
			continue;
		FVector Ground;
		if (GroundUnder(T, A->Location, Ground))
		{
			FAttachedActorOffset Entry;
			Entry.Actor = A;
			Entry.ZOffset = A->Location.Z - Ground.Z;
			AlignedActors.AddItem(Entry);
		}
	}
	unguard;
}

// Second half of FindActorsToAlign. Actors deleted since, or with no ground under them now, are
// left where they are. The list is emptied at the end, so each offset is applied once.
void FTerrainTools::AdjustAlignedActors()
{
	guard(FTerrainTools::AdjustAlignedActors);
	ATerrainInfo* T = CurrentTerrain;
	for (const FAttachedActorOffset& Entry : AlignedActors)
	{
		AActor* A = Entry.Actor;
		FVector Ground;
		if (!T || !A || A->bDeleteMe || !GroundUnder(T, A->Location, Ground))
			continue;
		A->Location = FVector(A->Location.X, A->Location.Y, Ground.Z + Entry.ZOffset);
		A->PostEditChange();
	}
	AlignedActors.Empty();
	unguard;
}

/*-----------------------------------------------------------------------------
    Brushes.
-----------------------------------------------------------------------------*/

UTerrainBrush::UTerrainBrush()
    : Desc(TEXT("None")), ExecCommand(TEXT("NONE")), ID(-1), ShowVertices(0), ShowInnerCircle(1), ShowCircles(1),
      ShowRect(0), ShowMarker(1), SelectionStart(0, 0, 0), SelectionEnd(0, 0, 0), InnerRadius(256), OuterRadius(1024),
      Strength(100), Adjust(32), MirrorAxis(0)
{
}

// The empty box is the default for brushes that have no rectangle of their own.
FBox UTerrainBrush::GetRect()
{
	return FBox(0);
}

// Fills in the terrain and texture and returns 0 if either is missing. A caller that gets 1 must
// finish with EndPainting for the terrain to be refreshed and the texture marked as changed.
UBOOL UTerrainBrush::BeginPainting(UTexture** Texture, ATerrainInfo** Terrain)
{
	*Terrain = GTerrainTools.CurrentTerrain;
	if (!*Terrain)
		return 0;
	*Texture = GTerrainTools.PaintTexture;
	if (!*Texture)
		return 0;
	// Mip 0 is loaded before its texels are read or written. Parametric textures skip this.
	if (!(*Texture)->bParametric && (*Texture)->Mips.Num())
		(*Texture)->Mips(0).DataArray.Load();
	return 1;
}

// Accepts null for either argument. UTerrainBrushColor also calls it without BeginPainting, after
// loading the texture itself.
void UTerrainBrush::EndPainting(UTexture* Texture, ATerrainInfo* Terrain)
{
	if (Texture && !Texture->bParametric && Texture->Mips.Num())
		Texture->Mips(0).DataArray.Load();
	if (Terrain)
		Terrain->UpdateFromSelectedVertices();
	if (Texture)
		Texture->bRealtimeChanged = 1;
}

// Sets the keys the tools search by: ID for SetCurrentBrush, Desc for GetExecFromBrushName. It
// expands to three statements, so it must not be the body of an if without braces.
#define ZR_BRUSH(Class, Id, Text, Command)                                                                             \
	ID = Id;                                                                                                           \
	Desc = TEXT(Text);                                                                                                 \
	ExecCommand = TEXT(Command)

UTerrainBrushVertexEdit::UTerrainBrushVertexEdit()
{
	ZR_BRUSH(UTerrainBrushVertexEdit, 0, "Vertex Editing", "VERTEXEDIT");
	ShowVertices = 1;
}
UTerrainBrushPaint::UTerrainBrushPaint()
{
	ZR_BRUSH(UTerrainBrushPaint, 1, "Painting", "PAINT");
}
UTerrainBrushSmooth::UTerrainBrushSmooth()
{
	ZR_BRUSH(UTerrainBrushSmooth, 2, "Smoothing", "SMOOTH");
	ShowInnerCircle = 0;
}
UTerrainBrushNoise::UTerrainBrushNoise()
{
	ZR_BRUSH(UTerrainBrushNoise, 3, "Noise", "NOISE");
	ShowInnerCircle = 0;
}
UTerrainBrushFlatten::UTerrainBrushFlatten()
{
	ZR_BRUSH(UTerrainBrushFlatten, 4, "Flatten", "FLATTEN");
	ShowInnerCircle = 0;
}
// Tex Pan, Tex Rotate and Tex Scale change a layer slot from MouseMove and make no use of the
// selected vertices.
UTerrainBrushTexPan::UTerrainBrushTexPan()
{
	ZR_BRUSH(UTerrainBrushTexPan, 5, "Tex Pan", "TEXPAN");
	ShowInnerCircle = ShowCircles = 0;
}
UTerrainBrushTexRotate::UTerrainBrushTexRotate()
{
	ZR_BRUSH(UTerrainBrushTexRotate, 6, "Tex Rotate", "TEXROTATE");
	ShowInnerCircle = ShowCircles = 0;
}
UTerrainBrushTexScale::UTerrainBrushTexScale()
{
	ZR_BRUSH(UTerrainBrushTexScale, 7, "Tex Scale", "TEXSCALE");
	ShowInnerCircle = ShowCircles = 0;
}
UTerrainBrushSelect::UTerrainBrushSelect()
{
	ZR_BRUSH(UTerrainBrushSelect, 8, "Select", "SELECT");
	ShowInnerCircle = ShowCircles = 0;
	ShowRect = 1;
}
UTerrainBrushVisibility::UTerrainBrushVisibility()
{
	ZR_BRUSH(UTerrainBrushVisibility, 9, "Visibility", "VISIBILITY");
	ShowInnerCircle = 0;
	ShowRect = 1;
	ShowMarker = 0;
}
UTerrainBrushColor::UTerrainBrushColor()
{
	ZR_BRUSH(UTerrainBrushColor, 10, "Color", "COLOR");
	ShowInnerCircle = 0;
}
UTerrainBrushEdgeTurn::UTerrainBrushEdgeTurn()
{
	ZR_BRUSH(UTerrainBrushEdgeTurn, 11, "Edge Turn", "EDGETURN");
	ShowInnerCircle = ShowCircles = 0;
	ShowRect = 1;
	ShowMarker = 0;
}
#undef ZR_BRUSH

namespace
{
// A height edit: actors kept on the ground around the edit.
template <class F> void HeightEdit(ATerrainInfo* T, F&& Edit, UBOOL bUpdate = 1)
{
	// The order matters: offsets are measured on the old ground, the edit and update follow, and
	// only then are actors set down on the new surface. Pass bUpdate as 0 when Edit already
	// updates the terrain itself.
	GTerrainTools.FindActorsToAlign();
	Edit();
	if (bUpdate)
		T->UpdateFromSelectedVertices();
	GTerrainTools.AdjustAlignedActors();
}

UBOOL BrushInsideMap(const ATerrainInfo* T, INT X, INT Y)
{
	return X >= 0 && Y >= 0 && X < T->MapSizeX && Y < T->MapSizeY;
}

// The layer slot the tools edit (CurrentLayer 1..32 in use), else -1.
INT EditedLayer(ATerrainInfo* T)
{
	// CurrentLayer counts from 1 and slots from 0, so 3 edits slot 2. Layer 0, the heights, gives
	// -1 here.
	const INT L = GTerrainTools.CurrentLayer - 1;
	return L >= 0 && L < TERRAIN_MAX_LAYERS && T->Layers[L].InUse() ? L : -1;
}
} // namespace

// Without a paint texture this moves heights; with one it changes the layer's alpha at each
// selected vertex, and the layer must be in use.
void UTerrainBrushPaint::Execute(INT bAlternate)
{
	guard(UTerrainBrushPaint::Execute);
	ATerrainInfo* T = GTerrainTools.CurrentTerrain;
	if (!T)
		return;
	const FLOAT A = FLOAT(GTerrainTools.GetAdjust()), S = FLOAT(GTerrainTools.GetStrength());
	if (!GTerrainTools.PaintTexture)
	{
		// Adjust 32 at Strength 50 gives 16. MoveVertices takes off 8 times that at weight 1, so a
		// plain stroke lowers the stored height by 128 and the alternate one raises it by 128.
		const FLOAT d = A * S * 0.01f * (bAlternate ? -1.f : 1.f);
		// The last argument is 0 because MoveVertices already updates the terrain.
		HeightEdit(T, [&] { T->MoveVertices(d); }, 0);
		return;
	}
	UTexture* Texture = nullptr;
	if (!BeginPainting(&Texture, &T) || EditedLayer(T) < 0)
		return;
	for (const FSelectedTerrainVertex& V : T->SelectedVertices)
	{
		if (!BrushInsideMap(T, V.X, V.Y))
			continue;
		const FLOAT a = T->GetLayerAlpha(V.X, V.Y, 0, Texture);
		const FLOAT d = A * V.Weight;
		// The limits apply before the cast to BYTE: 250 plus 16 stays at 255, where an unchecked
		// cast would wrap to 10.
		const FLOAT New = bAlternate ? std::min(a + d, 255.f) : std::max(a - d, 0.f);
		T->SetLayerAlpha(FLOAT(V.X), FLOAT(V.Y), GTerrainTools.CurrentLayer - 1, BYTE(appTrunc(New)), Texture);
	}
	EndPainting(Texture, T);
	unguard;
}

// Works in two passes, for heights and for alphas alike: all new values are computed before the
// first is written. In a single pass, later vertices would average neighbours that were already
// smoothed. Strength alone sets the amount; the vertices' weights are not read.
void UTerrainBrushSmooth::Execute(INT /*bAlternate*/)
{
	guard(UTerrainBrushSmooth::Execute);
	static TArray<FLOAT> SmoothedHeights;
	static TArray<BYTE> SmoothedAlphas;
	ATerrainInfo* T = GTerrainTools.CurrentTerrain;
	if (!T)
		return;
	const FLOAT S = GTerrainTools.GetStrength() * 0.01f;
	// Neighbours past the border count as the border's own.
	auto At = [&](INT X, INT Y, auto Read)
	{
		return Read(std::clamp(X, 0, T->MapSizeX - 1), std::clamp(Y, 0, T->MapSizeY - 1));
	};
	// The 3 by 3 mean includes the vertex itself: eight neighbours at 100 around a 190 give 110.
	auto Mean = [&](INT X, INT Y, auto Read)
	{
		FLOAT Sum = 0.f;
		for (INT j = -1; j <= 1; j++)
			for (INT i = -1; i <= 1; i++)
				Sum += At(X + i, Y + j, Read);
		return Sum / 9.f;
	};
	if (GTerrainTools.CurrentLayer == 0)
	{
		auto Height = [&](INT X, INT Y) { return FLOAT(T->GetHeightmap(X, Y)); };
		HeightEdit(T, [&] {
			SmoothedHeights.Empty();
			for (const FSelectedTerrainVertex& V : T->SelectedVertices)
			{
				// A vertex off the map still adds an entry, so that SmoothedHeights(i) keeps
				// matching SelectedVertices(i) in the second pass.
				const FLOAT h = BrushInsideMap(T, V.X, V.Y) ? Height(V.X, V.Y) : 0.f;
				// Strength blends from the old value to the mean: 190 with a mean of 110 at 50
				// becomes 150.
				SmoothedHeights.AddItem(h + (Mean(V.X, V.Y, Height) - h) * S);
			}
			for (INT i = 0; i < T->SelectedVertices.Num(); i++)
			{
				const FSelectedTerrainVertex& V = T->SelectedVertices(i);
				if (BrushInsideMap(T, V.X, V.Y))
					T->SetHeightmap(V.X, V.Y, _WORD(std::clamp(appTrunc(SmoothedHeights(i)), 0, 65535)));
			}
			SmoothedHeights.Empty();
		});
		return;
	}
	UTexture* Texture = nullptr;
	if (!BeginPainting(&Texture, &T) || EditedLayer(T) < 0)
		return;
	auto Alpha = [&](INT X, INT Y) { return FLOAT(T->GetLayerAlpha(X, Y, 0, Texture)); };
	SmoothedAlphas.Empty();
	for (const FSelectedTerrainVertex& V : T->SelectedVertices)
	{
		const FLOAT a = Alpha(std::clamp(V.X, 0, T->MapSizeX - 1), std::clamp(V.Y, 0, T->MapSizeY - 1));
		SmoothedAlphas.AddItem(BYTE(std::clamp(appTrunc(a + (Mean(V.X, V.Y, Alpha) - a) * S), 0, 255)));
	}
	for (INT i = 0; i < T->SelectedVertices.Num(); i++)
	{
		const FSelectedTerrainVertex& V = T->SelectedVertices(i);
		if (BrushInsideMap(T, V.X, V.Y))
			T->SetLayerAlpha(FLOAT(V.X), FLOAT(V.Y), GTerrainTools.CurrentLayer - 1, SmoothedAlphas(i), Texture);
	}
	SmoothedAlphas.Empty();
	EndPainting(Texture, T);
	unguard;
}

void UTerrainBrushNoise::Execute(INT /*bAlternate*/)
{
	guard(UTerrainBrushNoise::Execute);
	ATerrainInfo* T = GTerrainTools.CurrentTerrain;
	if (!T)
		return;
	const INT A = GTerrainTools.GetAdjust();
	const FLOAT S = GTerrainTools.GetStrength() * 0.01f;
	if (GTerrainTools.CurrentLayer == 0)
	{
		// A step of 0 or less has no range to draw from.
		if (A <= 0)
			return;
		HeightEdit(T, [&] {
			for (const FSelectedTerrainVertex& V : T->SelectedVertices)
			{
				if (!BrushInsideMap(T, V.X, V.Y))
					continue;
				const INT r = appRand();
				// Draws from -A to A - 1, then scales by Strength: with A at 32, r = 50 gives 18,
				// and Strength 50 makes that 9. The 64-bit type keeps 2 * A from overflowing for a
				// large Adjust.
				const INT Step = appTrunc(FLOAT(INT(SQWORD(r) % (2 * SQWORD(A))) - A) * S);
				T->SetHeightmap(V.X, V.Y, _WORD(std::clamp(T->GetHeightmap(V.X, V.Y) + Step, 0, 65535)));
			}
		});
		return;
	}
	UTexture* Texture = nullptr;
	if (!BeginPainting(&Texture, &T) || EditedLayer(T) < 0)
		return;
	for (const FSelectedTerrainVertex& V : T->SelectedVertices)
	{
		if (!BrushInsideMap(T, V.X, V.Y))
			continue;
		const INT r = appRand();
		// Alpha noise does not use Adjust: the step runs up to 128 either way before Strength
		// scales it. The sum is clamped so that the cast to BYTE cannot wrap.
		const INT New = std::clamp(T->GetLayerAlpha(V.X, V.Y, 0, Texture) + appTrunc(((r % 256) - 128) * S), 0, 255);
		T->SetLayerAlpha(FLOAT(V.X), FLOAT(V.Y), GTerrainTools.CurrentLayer - 1, BYTE(New), Texture);
	}
	EndPainting(Texture, T);
	unguard;
}

// Sets each selected vertex to FlattenHeight outright, with no use of weight or Strength.
// SelectVertex fills in that height when a pick is pending. Works on layer 0 only.
void UTerrainBrushFlatten::Execute(INT /*bAlternate*/)
{
	guard(UTerrainBrushFlatten::Execute);
	ATerrainInfo* T = GTerrainTools.CurrentTerrain;
	if (!T || GTerrainTools.CurrentLayer != 0)
		return;
	HeightEdit(T, [&] {
		for (const FSelectedTerrainVertex& V : T->SelectedVertices)
			if (BrushInsideMap(T, V.X, V.Y))
				T->SetHeightmap(V.X, V.Y, _WORD(GTerrainTools.FlattenHeight & 0xFFFF));
	});
	unguard;
}

void UTerrainBrushColor::Execute(INT /*bAlternate*/)
{
	guard(UTerrainBrushColor::Execute);
	ATerrainInfo* T = GTerrainTools.CurrentTerrain;
	if (!T)
		return;
	// With no paint texture the colour goes to the heightmap texture. BeginPainting would refuse
	// that case, so the mip is loaded here instead.
	UTexture* Target = GTerrainTools.PaintTexture ? GTerrainTools.PaintTexture : T->HeightMap;
	if (!Target)
		return;
	if (!Target->bParametric && Target->Mips.Num())
		Target->Mips(0).DataArray.Load();
	for (const FSelectedTerrainVertex& V : T->SelectedVertices)
		if (BrushInsideMap(T, V.X, V.Y))
			T->SetTextureColor(V.X, V.Y, Target, GTerrainTools.PaintColor);
	EndPainting(Target, T);
	unguard;
}

namespace
{
// Unlike EditedLayer, this does not ask whether the slot is in use. The pointer leads into the
// terrain's own Layers array, so edits through it take effect directly.
FTerrainLayerSlot* EditedSlot()
{
	ATerrainInfo* T = GTerrainTools.CurrentTerrain;
	const INT L = GTerrainTools.CurrentLayer - 1;
	return T && L >= 0 && L < TERRAIN_MAX_LAYERS ? &T->Layers[L] : nullptr;
}

// Needs a current terrain; callers reach it only after EditedSlot has found one. Texture
// coordinates are recomputed before the repaint, so the current viewport draws the new mapping.
void AfterLayerEdit()
{
	GTerrainTools.CurrentTerrain->CalcLayerTexCoords();
	if (UClient* Client = GTerrainTools.CurrentTerrain->XLevel && GTerrainTools.CurrentTerrain->XLevel->Engine
	                          ? GTerrainTools.CurrentTerrain->XLevel->Engine->Client
	                          : nullptr)
		for (UViewport* V : Client->Viewports)
			if (V && V->bIsCurrent)
			{
				V->Repaint(1);
				break;
			}
}
} // namespace

void UTerrainBrushTexPan::MouseMove(FLOAT DeltaX, FLOAT DeltaY)
{
	if (FTerrainLayerSlot* L = EditedSlot())
	{
		L->TexPanU += DeltaX;
		L->TexPanV += DeltaY;
		AfterLayerEdit();
	}
}

void UTerrainBrushTexScale::MouseMove(FLOAT DeltaX, FLOAT DeltaY)
{
	if (FTerrainLayerSlot* L = EditedSlot())
	{
		L->TexScaleU += DeltaX;
		L->TexScaleV += DeltaY;
		AfterLayerEdit();
	}
}

void UTerrainBrushTexRotate::MouseMove(FLOAT /*DeltaX*/, FLOAT DeltaY)
{
	if (FTerrainLayerSlot* L = EditedSlot())
	{
		L->TexRotation += DeltaY;
		// One correction per move keeps the angle in range as long as a single move is under a
		// full turn: 65530 plus 10 becomes 4, and -5 becomes 65531.
		if (L->TexRotation > 65536.f)
			L->TexRotation -= 65536.f;
		else if (L->TexRotation < 0.f)
			L->TexRotation += 65536.f;
		AfterLayerEdit();
	}
}

void UTerrainBrushSelect::MouseButtonDown(UViewport* Viewport)
{
	// Both key states must be down to start a new rectangle. The two corners begin at the same
	// point, and MouseMove then moves only the end.
	if (Viewport && Viewport->Input && Viewport->Input->KeyDownStates[17] && Viewport->Input->KeyDownStates[1])
		SelectionStart = SelectionEnd = GTerrainTools.PointerLocation;
}

void UTerrainBrushSelect::MouseMove(FLOAT /*DeltaX*/, FLOAT /*DeltaY*/)
{
	SelectionEnd = GTerrainTools.PointerLocation;
}

// Sorts the corners so that a drag in any direction works: from (500, 100) to (200, 300) gives Min
// (200, 100) and Max (500, 300). SelectVerticesInBox finds nothing in a box whose Min lies beyond
// its Max.
FBox UTerrainBrushSelect::GetRect()
{
	return FBox(FVector(std::min(SelectionStart.X, SelectionEnd.X), std::min(SelectionStart.Y, SelectionEnd.Y),
	                    std::min(SelectionStart.Z, SelectionEnd.Z)),
	            FVector(std::max(SelectionStart.X, SelectionEnd.X), std::max(SelectionStart.Y, SelectionEnd.Y),
	                    std::max(SelectionStart.Z, SelectionEnd.Z)));
}

void UTerrainBrushSelect::Execute(INT /*bAlternate*/)
{
	if (ATerrainInfo* T = GTerrainTools.CurrentTerrain)
		T->SelectVerticesInBox(GetRect());
}

namespace
{
void SetQuadBits(TArray<DWORD>& Bitmap, ATerrainInfo* T, INT bSet)
{
	for (const FSelectedTerrainVertex& V : T->SelectedVertices)
	{
		if (!BrushInsideMap(T, V.X, V.Y))
			continue;
		// One bit per quad, named by its vertex and packed 32 to a word. On a map 256 wide, vertex
		// (10, 2) is quad 522: word 16, bit 10.
		const INT q = V.X + V.Y * T->MapSizeX;
		// A bitmap too short for this quad is left as it is, not grown.
		if ((q >> 5) >= Bitmap.Num())
			continue;
		if (bSet)
			Bitmap(q >> 5) |= 1u << (q & 31);
		else
			Bitmap(q >> 5) &= ~(1u << (q & 31));
	}
}

FBox PointerRect()
{
	const FVector& P = GTerrainTools.PointerLocation;
	ATerrainInfo* T = GTerrainTools.CurrentTerrain;
	if (!T)
		return FBox(P, P);
	// One heightmap cell from the pointer. The corners are sorted below because a negative scale
	// would put Q before P.
	const FVector Q = P + FVector(T->HeightMapScale.X, T->HeightMapScale.Y, 0);
	return FBox(FVector(std::min(P.X, Q.X), std::min(P.Y, Q.Y), P.Z), FVector(std::max(P.X, Q.X), std::max(P.Y, Q.Y), P.Z));
}
} // namespace

// A plain stroke clears the bits of the selected quads and the alternate one sets them. An empty
// selection returns early, as its bounds would be an inverted box.
void UTerrainBrushVisibility::Execute(INT bAlternate)
{
	ATerrainInfo* T = GTerrainTools.CurrentTerrain;
	if (!T || !T->SelectedVertices.Num())
		return;
	SetQuadBits(T->QuadVisibilityBitmap, T, bAlternate);
	T->UpdateFromSelectedVertices();
}

FBox UTerrainBrushVisibility::GetRect()
{
	return PointerRect();
}

// Works as the visibility brush does, with the same meaning of bAlternate, but on the bitmap of
// turned diagonals.
void UTerrainBrushEdgeTurn::Execute(INT bAlternate)
{
	ATerrainInfo* T = GTerrainTools.CurrentTerrain;
	if (!T || !T->SelectedVertices.Num())
		return;
	SetQuadBits(T->EdgeTurnBitmap, T, bAlternate);
	T->UpdateFromSelectedVertices();
}

FBox UTerrainBrushEdgeTurn::GetRect()
{
	return PointerRect();
}
