// The 2-D batcher and the vertex pools.
#include "ZrCanvasUtil.h"
#include "ZrLineMaterial.h"
#include "ZrEngineShells.h"
#include "ZrFont.h"
#include "ZrMaterial.h"
#include "ZrModifier.h"
#include "ZrRenderResource.h"

/*-----------------------------------------------------------------------------
    FCanvasUtil.
-----------------------------------------------------------------------------*/

FCanvasUtil::FCanvasUtil()
    : CurrentType(PT_LineList), CurrentMaterial(nullptr), NumPrimitives(0), RenderInterface(nullptr),
      CanvasToScreen(FMatrix::Identity), ScreenToCanvas(FMatrix::Identity), CacheId(MakeCacheID(CID_VertexStream))
{
}

// With no render target both matrices stay identity, and coordinates then reach the device
// unscaled until SetSize is called.
FCanvasUtil::FCanvasUtil(FRenderTarget* RenderTarget, FRenderInterface* InRenderInterface)
    : CurrentType(PT_LineList), CurrentMaterial(nullptr), NumPrimitives(0), RenderInterface(InRenderInterface),
      CanvasToScreen(FMatrix::Identity), ScreenToCanvas(FMatrix::Identity), CacheId(MakeCacheID(CID_VertexStream))
{
	if (RenderTarget)
		SetSize(RenderTarget->GetWidth(), RenderTarget->GetHeight());
}

// Whatever is still queued is drawn here, so a canvas must go out of scope while its render
// interface is alive and its intended target is still bound.
FCanvasUtil::~FCanvasUtil()
{
	Flush();
	Vertices.Empty();
}

// Maps canvas pixels to the device's -1..1 range, with the translation in the last row. At 640 by
// 480 without OpenGL, x = 0.5 lands on -1 and x = 640.5 on 1, while y = 0.5 lands on 1, the top. A
// zero dimension gets a scale of 0 instead of a division by zero.
FMatrix FCanvasUtil::MakeScreenToCanvas(INT Width, INT Height)
{
	// Translate the centre to the origin, then scale to -1..1 with y up.
	// Other devices sample pixel centres half a pixel further in.
	const FLOAT W = FLOAT(Width), H = FLOAT(Height);
	const FLOAT Half = GIsOpenGL ? 0.f : 0.5f;
	const FLOAT SX = W != 0.f ? 2.f / W : 0.f;
	const FLOAT SY = H != 0.f ? -2.f / H : 0.f;
	FMatrix M = FMatrix::Identity;
	M.M[0][0] = SX;
	M.M[1][1] = SY;
	M.M[3][0] = -(W / 2.f + Half) * SX;
	M.M[3][1] = -(H / 2.f + Half) * SY;
	return M;
}

void FCanvasUtil::SetSize(INT Width, INT Height)
{
	ScreenToCanvas = MakeScreenToCanvas(Width, Height);
	CanvasToScreen = ScreenToCanvas.Inverse();
}

// The order and types have to match FCanvasVertex, because GetStreamData copies the vertices out
// as raw bytes.
INT FCanvasUtil::GetComponents(FVertexComponent* Components)
{
	Components[0] = FVertexComponent(CT_Float3, FVF_Position);
	Components[1] = FVertexComponent(CT_Color, FVF_Diffuse);
	Components[2] = FVertexComponent(CT_Float2, FVF_TexCoord0);
	return 3;
}

void FCanvasUtil::GetStreamData(void* Dest)
{
	if (Vertices.Num())
		appMemcpy(Dest, Vertices.GetData(), SIZE_T(Vertices.Num()) * sizeof(FCanvasVertex));
}

// Hands out a pointer into the live array, good only until the next AddVertex or Flush; an index
// out of range gives null.
void FCanvasUtil::GetRawStreamData(void** Dest, INT FirstVertex)
{
	*Dest = FirstVertex >= 0 && FirstVertex < Vertices.Num() ? &Vertices(FirstVertex) : nullptr;
}

// Tiles that share a type and material pile up into one draw. The flush must precede the
// assignments, since Flush draws with the current type and material.
void FCanvasUtil::BeginPrimitive(EPrimitiveType Type, UMaterial* Material)
{
	if (Type != CurrentType || Material != CurrentMaterial)
	{
		Flush();
		CurrentType = Type;
		CurrentMaterial = Material;
	}
}

void FCanvasUtil::Flush()
{
	guard(FCanvasUtil::Flush);
	if (NumPrimitives == 0)
		return;
	// Without a device the queue is dropped, so it cannot grow without end.
	if (!RenderInterface)
	{
		Vertices.Empty();
		NumPrimitives = 0;
		return;
	}
	FRenderInterface* RI = RenderInterface;
	RI->PushState();
	RI->SetDistanceFog(0, 0.f, 0.f, FColor(0, 0, 0, 255));
	RI->SetTransform(TT_LocalToWorld, FMatrix::Identity);
	RI->SetTransform(TT_WorldToCamera, FMatrix::Identity);
	RI->SetTransform(TT_CameraToScreen, ScreenToCanvas);
	// The canvas is itself the vertex stream, so the vertices must stay in place until the draw
	// below is done.
	const INT BaseIndex = RI->SetDynamicStream(VS_FixedFunction, this);
	RI->EnableLighting(0, 1, 0, nullptr, 0, FSphere(FVector(0, 0, 0), 0.f));
	RI->SetMaterial(CurrentMaterial, nullptr, nullptr, nullptr);
	RI->SetIndexBuffer(nullptr, 0);
	RI->SetCullMode(CM_None);
	RI->DrawPrimitive(CurrentType, BaseIndex, NumPrimitives, 0, Vertices.Num() - 1);
	RI->PopState();
	// Keeps room for as many vertices as were just drawn, which spares the next batch from growing
	// the array anew.
	Vertices.Empty(Vertices.Num());
	NumPrimitives = 0;
	unguard;
}

void FCanvasUtil::AddVertex(FLOAT X, FLOAT Y, FLOAT Z, FLOAT U, FLOAT V, DWORD Color)
{
	FCanvasVertex& Vert = Vertices(Vertices.Add(1));
	Vert.X = X;
	Vert.Y = Y;
	Vert.Z = Z;
	Vert.Color = Color;
	Vert.U = U;
	Vert.V = V;
}

void FCanvasUtil::DrawTile(FLOAT X1, FLOAT Y1, FLOAT X2, FLOAT Y2, FLOAT U1, FLOAT V1, FLOAT U2, FLOAT V2, FLOAT Z,
                           UMaterial* Material, FColor Color)
{
	// Has to run before any AddVertex: a change of material flushes, and vertices already added
	// would go out with the old batch.
	BeginPrimitive(PT_TriangleList, Material);
	FLOAT Us = 1.f, Vs = 1.f;
	if (Material)
	{
		Us = FLOAT(Material->MaterialUSize());
		Vs = FLOAT(Material->MaterialVSize());
		// A material without a size (a bare shader) keeps its texel
		// coordinates as they are rather than dividing by zero.
		if (Us == 0.f)
			Us = 1.f;
		if (Vs == 0.f)
			Vs = 1.f;
	}
	const DWORD C = appPackVertexColor(appDeviceOrderColor(Color));
	// Two triangles share the diagonal from the first corner to the opposite one, written out as
	// six vertices because Flush draws without an index buffer. Texels become fractions here: U2 =
	// 128 on a material 256 wide gives 0.5.
	AddVertex(X1, Y1, Z, U1 / Us, V1 / Vs, C);
	AddVertex(X2, Y1, Z, U2 / Us, V1 / Vs, C);
	AddVertex(X2, Y2, Z, U2 / Us, V2 / Vs, C);
	AddVertex(X1, Y1, Z, U1 / Us, V1 / Vs, C);
	AddVertex(X2, Y2, Z, U2 / Us, V2 / Vs, C);
	AddVertex(X1, Y2, Z, U1 / Us, V2 / Vs, C);
	NumPrimitives += 2;
}

void FCanvasUtil::DrawLine(FLOAT X1, FLOAT Y1, FLOAT X2, FLOAT Y2, FColor Color)
{
	static FRenderLineMaterial Lines;
	BeginPrimitive(PT_LineList, Lines.Get(TEXT("CanvasLineMaterial")));
	const DWORD C = appPackVertexColor(appDeviceOrderColor(Color));
	AddVertex(X1, Y1, 0.f, 0.f, 0.f, C);
	AddVertex(X2, Y2, 0.f, 0.f, 0.f, C);
	NumPrimitives += 1;
}

// Draws the outline of a rectangle, not a filled one: four lines, with the mask in the second
// vertex wrapping corner 3 back to corner 0.
void FCanvasUtil::DrawPoint(FLOAT X1, FLOAT Y1, FLOAT X2, FLOAT Y2, FLOAT Z, FColor Color)
{
	static FRenderLineMaterial Points;
	BeginPrimitive(PT_LineList, Points.Get(TEXT("CanvasPointMaterial")));
	const DWORD C = appPackVertexColor(appDeviceOrderColor(Color));
	const FLOAT P[4][2] = {{X1, Y1}, {X2, Y1}, {X2, Y2}, {X1, Y2}};
	for (INT i = 0; i < 4; i++)
	{
		AddVertex(P[i][0], P[i][1], Z, 0.f, 0.f, C);
		AddVertex(P[(i + 1) & 3][0], P[(i + 1) & 3][1], Z, 0.f, 0.f, C);
	}
	NumPrimitives += 4;
}

// Returns the width advanced. An ampersand underlines the next character, a doubled one prints
// itself and a trailing one ends the text. With glyphs 8 wide, "A&Bc" draws A at 0 and B at 8
// without advancing; the pass over B itself then draws the underscore at 8 and moves to 16, where
// c goes, and the result is 24.
INT FCanvasUtil::DrawString(INT X, INT Y, const TCHAR* Text, UFont* Font, FColor Color)
{
	guard(FCanvasUtil::DrawString);
	if (!Text || !Font)
		return 0;
	INT Pen = 0;
	UBOOL PendingUnderline = 0;
	INT SavedWidth = 0;
	for (INT i = 0; Text[i]; i++)
	{
		TCHAR Glyph = Font->RemapChar(PendingUnderline ? TCHAR('_') : Text[i]);
		UBOOL NextMarked = 0;
		if (Text[i] == '&')
		{
			if (!Text[i + 1])
				break;
			if (Text[i + 1] == '&')
				i++;
			else
			{
				NextMarked = 1;
				Glyph = Font->RemapChar(Text[i + 1]);
			}
		}
		if (Glyph >= Font->Characters.Num())
			continue;
		const FFontCharacter& G = Font->Characters(Glyph);
		if (G.TextureIndex >= Font->Textures.Num() || !Font->Textures(G.TextureIndex))
			continue;
		// An underscore wider than its letter is cropped, on screen and in the texture alike; a
		// narrower one keeps its width, though the pen still moves by the letter's.
		const INT Width = PendingUnderline ? (G.USize < SavedWidth ? G.USize : SavedWidth) : G.USize;
		DrawTile(FLOAT(X + Pen), FLOAT(Y), FLOAT(X + Pen + Width), FLOAT(Y + G.VSize), FLOAT(G.StartU),
		         FLOAT(G.StartV), FLOAT(G.StartU + Width), FLOAT(G.StartV + G.VSize), 0.f,
		         Font->Textures(G.TextureIndex), Color);
		if (NextMarked)
			SavedWidth = G.USize;
		else
			Pen += PendingUnderline ? SavedWidth : Width;
		PendingUnderline = NextMarked;
	}
	return Pen;
	unguard;
}

/*-----------------------------------------------------------------------------
    Vertex pools.
-----------------------------------------------------------------------------*/

FVertexPool* VertexPools = nullptr;

// FramesLeft starts at 0, so the next UpdateVertexPools deletes the pool unless it has been raised
// to at least 2 by then.
FVertexPool::FVertexPool(INT InSize)
    : CacheId(MakeCacheID(CID_VertexStream)), Size(InSize), RevisionOffset(0), Revision(0), Client(nullptr),
      Next(nullptr), FramesLeft(0)
{
}

// Deletes every pool linked after this one as well, so a single pool must have its Next cleared
// before it is deleted.
FVertexPool::~FVertexPool()
{
	// Iteratively, so that a long chain cannot exhaust the stack.
	FVertexPool* P = Next;
	Next = nullptr;
	while (P)
	{
		FVertexPool* After = P->Next;
		P->Next = nullptr;
		delete P;
		P = After;
	}
}

void FVertexPool::SetClient(FVertexStream* InClient)
{
	Client = InClient;
	if (InClient)
	{
		// Keeps revisions rising across clients that share this CacheId: if 7 was last reported, a
		// new client at revision 0 reports 8 and is not mistaken for the old contents.
		RevisionOffset = Revision + 1;
		Revision = Revision + 1;
	}
}

INT FVertexPool::GetRevision()
{
	check(Client);
	Revision = Client->GetRevision() + RevisionOffset;
	return Revision;
}

INT FVertexPool::GetStride()
{
	check(Client);
	return Client->GetStride();
}

INT FVertexPool::GetComponents(FVertexComponent* Components)
{
	check(Client);
	return Client->GetComponents(Components);
}

void FVertexPool::GetStreamData(void* Dest)
{
	check(Client);
	Client->GetStreamData(Dest);
}

void FVertexPool::GetRawStreamData(void** Dest, INT FirstVertex)
{
	check(Client);
	Client->GetRawStreamData(Dest, FirstVertex);
}

// Prefers a pool already serving this stream, then the tightest free fit: a need of 100 takes a
// free 150 over a free 400. The pool comes back without its client set, so the caller must call
// SetClient or the same free pool may be given out again.
FVertexPool* GetVertexPool(FVertexStream* Stream)
{
	guard(GetVertexPool);
	const INT Need = Stream->GetSize();
	FVertexPool* Best = nullptr;
	for (FVertexPool* P = VertexPools; P; P = P->Next)
	{
		if (P->Size < Need)
			continue;
		if (P->Client == Stream)
			return P;
		if (!P->Client && (!Best || P->Size - Need < Best->Size - Need))
			Best = P;
	}
	if (Best)
		return Best;
	FVertexPool* Pool = new FVertexPool(Need);
	Pool->Next = VertexPools;
	VertexPools = Pool;
	return Pool;
	unguard;
}

// Each call unbinds every pool from its client and uses up one of its frames, so a pool has to be
// fetched and bound again afterwards.
void UpdateVertexPools(UViewport* Viewport)
{
	guard(UpdateVertexPools);
	FVertexPool** Link = &VertexPools;
	while (FVertexPool* P = *Link)
	{
		P->SetClient(nullptr);
		P->FramesLeft--;
		if (P->FramesLeft <= 0)
		{
			*Link = P->Next;
			// Without this the destructor would take the rest of the list with it.
			P->Next = nullptr;
			// The device is told to drop the resource while the pool and its CacheId still exist.
			if (Viewport && Viewport->RenDev)
				Viewport->RenDev->FlushResource(P->CacheId);
			delete P;
			continue;
		}
		// Advances only past a kept pool; after a removal Link already leads to the successor.
		Link = &P->Next;
	}
	unguard;
}

void appFreeVertexPools()
{
	// One delete frees the whole chain through the destructor, and the null head lets
	// GetVertexPool start a new list later.
	delete VertexPools;
	VertexPools = nullptr;
}
