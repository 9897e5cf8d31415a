// A brush's model drawn as a coloured wireframe: its polygons' edges in the
// brush's wire colour, and, for a selected brush (or the builder brush in
// the editor), a marker on every vertex and its pre-pivot, with hit proxies
// while the viewport hit-tests.
#include "Engine.h"

#include <algorithm>

namespace
{
// Each channel scaled (c / 255 * Scale * 255, rounded down, clamped).
FColor ScaleColor(FColor C, FLOAT Scale)
{
	auto One = [Scale](BYTE V) { return BYTE(std::clamp(appFloor(V / 255.f * Scale * 255.f), 0, 255)); };
	return FColor(One(C.R), One(C.G), One(C.B), One(C.A));
}

// A brush that draws like world geometry: static, with a model, not a
// volume.
UBOOL IsWorldBrush(ABrush* Brush)
{
	return Brush->Brush && Brush->IsABrush() && Brush->bStatic && !Brush->IsAVolume();
}

FColor WireColor(ABrush* Brush, UEngine* Engine, UBOOL bBuilder)
{
	if (!Engine)
		return FColor(255, 255, 255, 255);
	if (bBuilder)
		return Engine->C_BrushWire;
	if (IsWorldBrush(Brush))
	{
		if (Brush->bColored)
			return Brush->BrushColor;
		if (Brush->CsgOper == 2)
			return Engine->C_SubtractWire;
		if (Brush->CsgOper != 1)
			return Engine->C_OtherWire;
		if (Brush->PolyFlags & 0x04000000)
			return Engine->C_PortalWire;
		if (Brush->PolyFlags & 0x8)
			return Engine->C_NonSolidWire;
		if (Brush->PolyFlags & 0x20)
			return Engine->C_SemiSolidWire;
		return Engine->C_AddWire;
	}
	if (Brush->IsAVolume() && Brush->Brush)
		return Engine->C_Volume;
	return Engine->C_AddWire;
}
} // namespace

void UModel::Render(FDynamicActor* Owner, FLevelSceneNode* SceneNode, FRenderInterface* RI)
{
	guard(UModel::Render);
	ABrush* Brush = Owner ? Cast<ABrush>(Owner->Actor) : nullptr;
	if (!Brush || !SceneNode || !RI)
		return;
	UViewport* Viewport = SceneNode->Viewport;
	APlayerController* Viewer = Viewport ? Viewport->Actor : nullptr;
	const DWORD ShowFlags = Viewer ? Viewer->ShowFlags : 0;
	ULevel* Level = Brush->XLevel;
	const UBOOL bBuilder = GIsEditor && Level && Brush == Level->Brush();
	// 2. What is not drawn.
	if (bBuilder && !(ShowFlags & 0x40))
		return;
	if (!bBuilder && IsWorldBrush(Brush) && !Brush->bSelected && !(Viewport && Viewport->IsWire()))
		return;
	// 3, 4. The colours.
	FColor Wire = WireColor(Brush, Level ? Level->Engine : nullptr, bBuilder);
	if (!(Brush->bSelected && (ShowFlags & 0x20000)))
		Wire = ScaleColor(Wire, 0.5f);
	const FColor VertexColor = ScaleColor(Wire, 1.2f);

	// 5. The render state.
	RI->SetTransform(TT_LocalToWorld, Owner->LocalToWorld);
	RI->EnableLighting(0, 1, 0, nullptr, 0, FSphere(0));
	static UShader* WireShader = nullptr;
	RI->SetMaterial(appSharedTempObject(WireShader, TEXT("BrushWireShader")), nullptr, nullptr, nullptr);

	// 6. The edges.
	const UBOOL bHits = Viewport && Viewport->bHitTestFrame;
	HActor ActorHit(Brush);
	if (bHits)
		Viewport->PushHit(reinterpret_cast<BYTE*>(&ActorHit), sizeof(ActorHit));
	if (Polys)
	{
		FLineBatcher Lines(RI, 1);
		for (const FPoly& P : Polys->Element)
			for (INT v = 0; v < P.NumVertices; v++)
				Lines.DrawLine(P.Vertices[v], P.Vertices[(v + 1) % P.NumVertices], Wire);
		Lines.Flush();
	}
	if (bHits)
		Viewport->PopHit(0);

	// 7. The vertex markers.
	if (!(bBuilder || Brush->bSelected) || !Polys)
		return;
	static UFinalBlend* VertexBlend = nullptr;
	appSharedTempObject(VertexBlend, TEXT("BrushVertexBlend"));
	if (!VertexBlend->Material)
		VertexBlend->Material =
		    Cast<UMaterial>(UObject::StaticLoadObject(UMaterial::StaticClass(), nullptr, TEXT("Engine.LargeVertex"),
		                                              nullptr, LF_NoWarning | LF_Quiet, nullptr));
	if (!VertexBlend->Material)
	{
		// The markers' material comes from the Engine package; one that
		// lacks it draws the edges only.
		appFaultf(nullptr, TEXT("No Engine.LargeVertex: brush vertices are not marked"));
		return;
	}
	VertexBlend->ZWrite = 0;
	VertexBlend->AlphaTest = 0;
	FCanvasUtil Canvas(SceneNode->RenderTarget, RI);
	auto Marker = [&](const FVector& Local, FColor Color)
	{
		const FVector World = Owner->LocalToWorld.TransformFVector(Local);
		const FPlane Screen = SceneNode->Project(World);
		const FVector At = Canvas.ProjectedToCanvas(Screen);
		HBrushVertex VertexHit(Brush, World);
		if (bHits)
			Viewport->PushHit(reinterpret_cast<BYTE*>(&VertexHit), sizeof(VertexHit));
		Canvas.DrawPoint(At.X - 1.f, At.Y - 1.f, At.X + 1.f, At.Y + 1.f, At.Z, Color);
		if (bHits)
		{
			Canvas.Flush();
			Viewport->PopHit(0);
		}
	};
	for (const FPoly& P : Polys->Element)
		for (INT v = 0; v < P.NumVertices; v++)
			Marker(P.Vertices[v], VertexColor);
	Canvas.Flush();
	Marker(Brush->PrePivot, Wire);
	Canvas.Flush();
	unguard;
}
