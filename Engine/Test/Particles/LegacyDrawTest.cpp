// The legacy particles' drawing against a recording render interface: fade
// factors, colours and sub-images, the quad stream's fills, projector
// passes, the stream ribbon, discs, mesh sections, beams and branches, and
// the weather's batch.
#include "MeshRenderRecorder.h"
#include "Particles/ParticleTestSupport.h"
#include "BspKit.h"
#include "ZrSceneNode.h"

#include <cstring>
#include <string>
#include <vector>

using namespace ZrParticleTest;

namespace
{
// The recorder with dynamic quads: a buffer for every lock, the quads of
// every DrawDynQuads with the vertices they drew.
class FLegacyRecorder : public ZrMeshTest::FMeshRenderRecorder
{
public:
	// Refilled by each lock, so a pointer handed out earlier is dead after the next one. Drawn
	// instead grows over the draws until a test clears it.
	std::vector<DynamicVertex> Buffer;
	std::vector<DynamicVertex> Drawn;
	std::vector<INT> DynQuads, Quads;
	// The most vertices one lock gives out. The default is more than these tests ask for; a low
	// value makes the drawing code split its work over several locks.
	INT Grant = 1 << 20;
	INT LockDynBuffer(BYTE** Out, INT NumVertices, INT, DWORD) override
	{
		const INT N = NumVertices < Grant ? NumVertices : Grant;
		// The extra element keeps the vector non-empty even for a grant of 0. Every lock starts
		// from zeroed vertices, so one that the caller skipped shows up as zeros and not as
		// leftovers of the previous draw.
		Buffer.assign(size_t(N > 0 ? N : 0) + 1, DynamicVertex{});
		*Out = N > 0 ? reinterpret_cast<BYTE*>(Buffer.data()) : nullptr;
		return N > 0 ? N : 0;
	}
	void DrawDynQuads(INT N) override
	{
		DynQuads.push_back(N);
		// Quads are taken from the start of the current buffer, four vertices each, so the last
		// lock must have granted at least N * 4 vertices.
		Drawn.insert(Drawn.end(), Buffer.begin(), Buffer.begin() + N * 4);
	}
	void DrawQuads(INT, INT N) override { Quads.push_back(N); }
	// Reads the newest recorded stream back as vertices. A stream must have been recorded first,
	// since back() on an empty list is undefined. The stream's size is in bytes, hence the
	// division and the byte copy.
	std::vector<DynamicVertex> Streamed() const
	{
		std::vector<DynamicVertex> V(DynamicStreams.back().size() / sizeof(DynamicVertex));
		if (!V.empty())
			std::memcpy(V.data(), DynamicStreams.back().data(), V.size() * sizeof(DynamicVertex));
		return V;
	}
};

// Byte 0 is the lowest eight bits. With the OpenGL order the fixture sets, 0 is red and 3 is
// alpha.
BYTE Channel(DWORD Word, INT Byte)
{
	return BYTE((Word >> (8 * Byte)) & 0xFF);
}

// Runs each test in a fresh world with its own recorder as the particle render interface. Seed and
// colour order are fixed, so the exact numbers expected below can be repeated.
class LegacyDraw : public ZrWorldTest::FWorldTest
{
protected:
	FLegacyRecorder RI;
	UBOOL SavedOpenGL = 0;
	void SetUp() override
	{
		FWorldTest::SetUp();
		qRandSeed = 4242;
		SavedOpenGL = GIsOpenGL;
		// The channel checks read red from byte 0, which holds for the OpenGL packing. The flag is
		// global, so TearDown puts the old value back.
		GIsOpenGL = 1;
		appSetPclRenderInterface(&RI);
	}
	void TearDown() override
	{
		// The recorder is a member of this fixture. The global pointer to it has to go before the
		// fixture does.
		appSetPclRenderInterface(nullptr);
		GIsOpenGL = SavedOpenGL;
		FWorldTest::TearDown();
	}
	// An emitter of Slots live particles (world space, at rest, white, size
	// 1, half their life gone) in draw style Style.
	AxEmitter* Make(BYTE Style, INT Slots)
	{
		AxEmitter* E = static_cast<AxEmitter*>(Level->SpawnActor(AxEmitter::StaticClass()));
		EXPECT_NE(E, nullptr);
		E->bContinuous = 1;
		E->DrawStyle = Style;
		E->MaxParticles = Slots;
		E->USubdivisions = E->VSubdivisions = 1;
		E->ScaleGlow = 1.f;
		E->DrawScale = 1.f;
		E->Location = FVector(0, 0, 0);
		// The settings above come before Reset and PreCalc, and the slots are filled after them:
		// the loop needs a particle array that already has Slots entries.
		E->Reset();
		E->PreCalc();
		for (INT i = 0; i < Slots; i++)
		{
			ParticleT& P = (*E->GetParticles())(i);
			P.Life = 0.5f;
			P.InvLifeSpan = 1.f;
			P.Size = 1.f;
			P.Color = FColor(255, 255, 255, 255);
			// Links each slot to the one spawned before it. Three slots get -1, 0 and 1, where -1
			// ends the chain; LastSpawned below names its newest end.
			P.PrevIndex = SWORD(i - 1);
		}
		E->LiveParticles = Slots;
		E->LastSpawned = Slots - 1;
		// Counted in vertices, not particles: the iterator of the style says how many one particle
		// takes.
		E->DrawCount = Slots * appPclIterator(Style)->GetVertexCount(E, nullptr);
		E->Skins.AddItem(ConstructObject<UTexture>(UTexture::StaticClass(), Pkg));
		return E;
	}
	static ParticleT& Slot(AxEmitter* E, INT i) { return (*E->GetParticles())(i); }
};
} // namespace

TEST_F(LegacyDraw, FadeStylesFollowTheElapsedLife)
{
	// Triangle peaks at Min: 0.125 / 0.25 gives 0.5 on the way up, and (1 - 0.625) / (1 - 0.25)
	// gives 0.5 on the way down. Quadratic is not clamped: with 0.3 and 0.9 the expected sizes are
	// 0.3 / 0.9, 0.2 / 0.4 and 0.1 / 0.7, the first of them negative. Style 9 stands for a value
	// without a fade of its own and gives full strength.
	const struct
	{
		BYTE Style;
		FLOAT Min, Max, T, Want;
	} Cases[] = {
	    {PFS_Smooth, 0, 0, 0.f, 0.f},           {PFS_Smooth, 0, 0, 0.5f, 1.f},
	    {PFS_Smooth, 0, 0, 1.f, 0.f},           {PFS_Triangle, 0.25f, 0, 0.125f, 0.5f},
	    {PFS_Triangle, 0.25f, 0, 0.25f, 1.f},   {PFS_Triangle, 0.25f, 0, 0.625f, 0.5f},
	    {PFS_Quadratic, 0.3f, 0.9f, 0.f, -1.f / 3.f}, {PFS_Quadratic, 0.3f, 0.9f, 0.5f, 0.5f},
	    {PFS_Quadratic, 0.3f, 0.9f, 1.f, 1.f / 7.f},  {PFS_InOut, 0.005f, 0.995f, 0.001f, 1.f},
	    {PFS_None, 0, 0, 0.3f, 1.f},            {9, 0, 0, 0.3f, 1.f},
	};
	for (const auto& C : Cases)
		EXPECT_NEAR(appPclFadeFactor(C.Style, C.T, C.Min, C.Max), C.Want, 1e-5f)
		    << INT(C.Style) << " at " << C.T;
}

TEST_F(LegacyDraw, ColoursGlowAndFrames)
{
	// MakeColor on OpenGL: R, G, B, A in memory.
	const DWORD W = MakeColor(FPlane(1.f, 0.5f, 0.f, 1.f));
	EXPECT_EQ(Channel(W, 0), 255);
	// 0.5 * 255 is 127.5, and the fraction is cut off rather than rounded.
	EXPECT_EQ(Channel(W, 1), 127);
	EXPECT_EQ(Channel(W, 2), 0);
	EXPECT_EQ(Channel(W, 3), 255);
	EXPECT_EQ(Channel(MakeColor(FPlane(2.f, -1.f, 0.f, 1.f)), 1), 0) << "clamped";

	// Flicker without bAging: the style becomes None and draws nothing.
	AxEmitter* E = Make(PDS_Sprite, 1);
	E->FadeStyle = PFS_Flicker;
	E->bAging = 0;
	// "Draws nothing" is about random numbers: an unchanged seed after the call shows that none
	// was taken.
	const DWORD Seed = qRandSeed;
	FPlane C(1, 1, 1, 1);
	// Starts at 0 so that the 1 checked below must have been written by the call.
	FLOAT Fade = 0.f;
	CalcAttenColor(&Slot(E, 0), E, Fade, C, FPlane(1, 1, 1, 1));
	EXPECT_EQ(E->FadeStyle, PFS_None);
	EXPECT_EQ(qRandSeed, Seed);
	EXPECT_EQ(Fade, 1.f);

	// ScaleGlow is clamped by a sprite draw.
	for (const FLOAT Glow : {1.5f, -0.2f})
	{
		// The clamped value is written back into the emitter itself, so each round has to set it
		// again.
		E->ScaleGlow = Glow;
		PrepareQuadStream(E, nullptr);
		EXPECT_EQ(E->ScaleGlow, Glow > 1.f ? 1.f : 0.f);
	}

	// Frame blending: LastFrame 7 at half life.
	E->bBlendFrames = 1;
	// Half of LastFrame 7 is 3.5: frame 3, blended half and half with frame 4. In a grid of 4
	// columns, frame 3 is column 3 of row 0, so U is 3 * 0.25 = 0.75. Frame 4 wraps to column 0 of
	// row 1, which is what NextRow and NextColumn report.
	E->USubdivisions = 4;
	E->VSubdivisions = 2;
	E->LastFrame = 7.f;
	FPlane C1, C2;
	FLOAT U = 0, V = 0, NextRow = 0, NextColumn = 0;
	INT Blended = 0;
	CalcParticleUV(&Slot(E, 0), C1, C2, 1.f, U, V, E, Blended, NextRow, NextColumn, 0.25f, 0.5f);
	EXPECT_EQ(Slot(E, 0).Frame, 3);
	EXPECT_EQ(Blended, 1);
	EXPECT_FLOAT_EQ(U, 0.75f);
	EXPECT_FLOAT_EQ(NextRow, 1.f);
	EXPECT_FLOAT_EQ(NextColumn, 0.f);
	EXPECT_NEAR(C1.X, 0.5f, 1e-5f);
	EXPECT_NEAR(C2.X, 0.5f, 1e-5f);

	// The life map: 64 x 32, the emitter at its default life span, a
	// particle at half life: column 63, row 16.
	std::vector<BYTE> Data(64 * 32, 0);
	// Texels lie row by row, so the index is column + row * 64. This is the one texel that is not
	// 0, and palette entry 0 is black with no alpha, so a read one column or row off fails the
	// check.
	Data[63 + 16 * 64] = 7;
	std::vector<FColor> Palette(256, FColor(0, 0, 0, 0));
	Palette[7] = FColor(255, 0, 0, 255);
	const FPlane Tint = appPclLifeMapTint(Data.data(), Palette.data(), 64, 32, appPclLifeColumn(3.f, 3.f), 0.5f);
	EXPECT_EQ(Tint, FPlane(1, 0, 0, 1));
	// A zero second argument must not end in a division by zero: 0 over 0 gives 0, and 2 over 0
	// gives the last column, 1.
	EXPECT_EQ(appPclLifeColumn(0.f, 0.f), 0.f);
	EXPECT_EQ(appPclLifeColumn(2.f, 0.f), 1.f);
}

TEST_F(LegacyDraw, SpriteFillWithProjectorPasses)
{
	AxEmitter* E = Make(PDS_Sprite, 2);
	FProjectorRenderInfo* Expired = new FProjectorRenderInfo;
	Expired->AddReference();
	// Long past at level time 10, while the 0 of Kept means that it does not expire.
	Expired->ExpiryTime = 0.5;
	Expired->Material = ConstructObject<UTexture>(UTexture::StaticClass(), Pkg);
	FProjectorRenderInfo* Kept = new FProjectorRenderInfo;
	Kept->AddReference();
	Kept->ExpiryTime = 0.0;
	Kept->Material = ConstructObject<UTexture>(UTexture::StaticClass(), Pkg);
	E->Projectors.AddItem(Expired);
	E->Projectors.AddItem(Kept);
	Info->TimeSeconds = 10.f;
	E->Iterator->Draw(E, nullptr);
	ASSERT_EQ(E->Projectors.Num(), 1);
	EXPECT_EQ(E->Projectors(0), Kept);
	// One draw of both sprites and one material: the remaining projector gives a single pass. Its
	// material is a final blend around a combiner, whose second input is the projector's texture
	// behind a texture matrix.
	EXPECT_EQ(RI.Quads, (std::vector<INT>{2}));
	ASSERT_EQ(RI.Materials.size(), size_t(1));
	UFinalBlend* Blend = Cast<UFinalBlend>(RI.Materials[0]);
	ASSERT_NE(Blend, nullptr);
	UCombiner* Comb = Cast<UCombiner>(Blend->Material);
	ASSERT_NE(Comb, nullptr);
	EXPECT_EQ(Cast<UTexMatrix>(Comb->Material2)->Material, Kept->Material);
	EXPECT_EQ(Kept->LastSeenTime, 10.0);
	// The fill: two diamonds, their corners Size away, colour white.
	const std::vector<DynamicVertex> V = RI.Streamed();
	ASSERT_EQ(V.size(), size_t(8));
	// Without a scene node the corners lie on the world axes, one Size from the particle at the
	// origin.
	EXPECT_EQ(V[0].Position, FVector(0, -1, 0));
	EXPECT_EQ(V[1].Position, FVector(1, 0, 0));
	EXPECT_EQ(V[0].U, 1.f);
	// The list goes first, so the emitter holds no pointer to Kept when the test gives up its
	// reference.
	E->Projectors.Empty();
	Kept->RemoveReference();
}

TEST_F(LegacyDraw, ExpiringProjectorsKeepTheirLastSecond)
{
	AxEmitter* E = Make(PDS_Sprite, 1);
	Info->TimeSeconds = 10.f;
	// Expiry 0 is always kept; expiring ones go without a drawable client.
	FProjectorRenderInfo* Never = new FProjectorRenderInfo;
	Never->AddReference();
	// Nine seconds unseen at time 10, which would matter for a projector with an expiry.
	Never->LastSeenTime = 1.0;
	E->Projectors.AddItem(Never);
	E->Iterator->Draw(E, nullptr);
	EXPECT_EQ(E->Projectors.Num(), 1);
	EXPECT_EQ(RI.Quads.size(), size_t(1));
	E->Projectors.Empty();
	Never->RemoveReference();
	// All dropped in one frame: nothing drawn.
	RI.Quads.clear();
	FProjectorRenderInfo* Gone = new FProjectorRenderInfo;
	Gone->AddReference();
	// The expiry is still 90 seconds ahead, so passing it is not what removes this projector. When
	// the last one goes during a draw, the emitter skips that frame and does not fall back to its
	// own skin.
	Gone->ExpiryTime = 100.0;
	Gone->LastSeenTime = 8.5;
	E->Projectors.AddItem(Gone);
	E->Iterator->Draw(E, nullptr);
	EXPECT_EQ(E->Projectors.Num(), 0);
	EXPECT_TRUE(RI.Quads.empty());
}

TEST_F(LegacyDraw, StreamOfOneParticleAndAOneBurstAtQuarterBrightness)
{
	AxEmitter* E = Make(PDS_Stream, 1);
	Slot(E, 0).Location = FVector(50, 0, 0);
	E->Iterator->Draw(E, nullptr);
	ASSERT_EQ(RI.DynQuads, (std::vector<INT>{3}));
	EXPECT_EQ(RI.Drawn[0].U, 2.f);
	EXPECT_EQ(RI.Drawn[1].U, 1.f);
	EXPECT_EQ(RI.Drawn[0].Color, RI.Drawn[1].Color);
	EXPECT_EQ(RI.Drawn[0].Position, FVector(50, 1, 0));

	// 10 live of 40 one-burst slots.
	RI.Drawn.clear();
	RI.DynQuads.clear();
	AxEmitter* B = Make(PDS_Stream, 40);
	// A one-burst emitter dims by its live share: 10 / 40 is 0.25, and 255 * 0.25 = 63.75 is cut
	// to 63. Alpha stays at 255.
	B->bContinuous = 0;
	for (INT i = 10; i < 40; i++)
		Slot(B, i).Life = 0.f;
	// The counters have to agree with the slots killed above: 0 to 9 live, 9 the newest.
	B->LiveParticles = 10;
	B->LastSpawned = 9;
	B->Iterator->Draw(B, nullptr);
	ASSERT_FALSE(RI.Drawn.empty());
	EXPECT_EQ(Channel(RI.Drawn[0].Color, 0), 63);
	const DynamicVertex& Sprite = RI.Drawn.back();
	EXPECT_EQ(Channel(Sprite.Color, 0), 63);
	EXPECT_EQ(Channel(Sprite.Color, 3), 255);
}

TEST_F(LegacyDraw, DiscsFaceTheirTarget)
{
	AxEmitter* E = Make(PDS_Disc, 1);
	// The particle sits at the origin, so the disc's normal is (0, 0, 1). The cross product with
	// (0, 1, 0) is (-1, 0, 0), which puts corner 1 at X = -1 and the whole disc in the plane Z =
	// 0.
	E->TargetPoint = FVector(0, 0, 5);
	E->Iterator->Draw(E, nullptr);
	ASSERT_EQ(RI.Drawn.size(), size_t(4));
	// Corner 1 is C + s·A, A = normalise((0, 0, 1) x (0, 1, 0)).
	EXPECT_NEAR(RI.Drawn[1].Position.X, -1.f, 1e-5f);
	EXPECT_NEAR(RI.Drawn[1].Position.Y, 0.f, 1e-5f);
	for (const DynamicVertex& V : RI.Drawn)
		EXPECT_NEAR(V.Position.Z, 0.f, 1e-5f);
}

TEST_F(LegacyDraw, MeshSectionTakesItsSubImageOffsets)
{
	AxEmitter* E = Make(PDS_Mesh, 1);
	E->USubdivisions = E->VSubdivisions = 2;
	E->LastFrame = 3.f;
	UStaticMesh* Mesh = ConstructObject<UStaticMesh>(UStaticMesh::StaticClass(), Pkg);
	FStaticMeshSection Section;
	Section.NumPrimitives = 1;
	Section.MaxVertexIndex = 2;
	Mesh->Sections.AddItem(Section);
	UTexture* Skin = ConstructObject<UTexture>(UTexture::StaticClass(), Pkg);
	// In a 2 x 2 grid each cell is 32 x 16 texels. Sub-image 3 is column 1 of row 1, so the
	// offsets are 32 and 16, in texels and not as fractions.
	Skin->USize = 64;
	Skin->VSize = 32;
	DrawStaticMeshSection(&RI, Mesh, E, 0, Skin, 3);
	ASSERT_EQ(RI.Materials.size(), size_t(1));
	UTexScaler* T = Cast<UTexScaler>(RI.Materials[0]);
	ASSERT_NE(T, nullptr);
	EXPECT_EQ(T->Material, Skin);
	EXPECT_EQ(T->UOffset, 32.f);
	EXPECT_EQ(T->VOffset, 16.f);
	EXPECT_EQ(RI.Count("Draw 0 0 1 0 2"), 1);
}

TEST_F(LegacyDraw, BeamSegmentsStrandsAndAging)
{
	// A strand takes floor(Length / 30) + 1 quads. Length 100 gives three full segments and a last
	// one of a third; length 90 still gives four, the last with a fraction of 0. Strands stop at
	// 8, so 20 of them make 8 * 4 = 32 quads.
	const struct
	{
		FLOAT Length;
		INT Strands, WantQuads;
		FLOAT LastV1;
	} Cases[] = {{100.f, 1, 4, 1.f / 3.f}, {90.f, 1, 4, 0.f}, {100.f, 20, 32, 1.f / 3.f}};
	for (const auto& C : Cases)
	{
		RI.Drawn.clear();
		RI.DynQuads.clear();
		AxEmitter* E = Make(PDS_Beam, 1);
		// For a beam this is the number of strands. It is changed after Make, so the particle
		// array keeps its single slot.
		E->MaxParticles = C.Strands;
		E->MinSpawnDistance = 30.f;
		E->TargetPoint = FVector(C.Length, 0, 0);
		E->ParticleSize = FRange(2.f, 2.f);
		E->ParticleColor[0] = FColor(200, 200, 200, 200);
		E->Iterator->Draw(E, nullptr);
		ASSERT_EQ(RI.DynQuads, (std::vector<INT>{C.WantQuads})) << C.Length << " " << C.Strands;
		// The last quad of strand 0 ends at the target, V1 = f.
		const INT Strands = C.Strands < 8 ? C.Strands : 8;
		// Quads are ordered by segment and then by strand. With 8 strands the last segment starts
		// at quad 32 - 8 = 24, and its first quad belongs to strand 0.
		const DynamicVertex* Last = &RI.Drawn[size_t(C.WantQuads - Strands) * 4];
		EXPECT_NEAR(Last[1].V, C.LastV1, 1e-5f) << C.Length;
		EXPECT_NEAR(Last[1].Position.X, C.Length, 1e-3f) << C.Length;
	}
	// Aging at half life: width first + (second − first)/4, colour x 1/4.
	RI.Drawn.clear();
	RI.DynQuads.clear();
	AxEmitter* E = Make(PDS_Beam, 1);
	E->MinSpawnDistance = 30.f;
	E->TargetPoint = FVector(100, 0, 0);
	E->bAging = 1;
	E->ParticleLife = FRange(2.f, 1.f);
	E->ParticleSize = FRange(2.f, 6.f);
	E->ParticleColor[0] = FColor(200, 200, 200, 200);
	E->Iterator->Draw(E, nullptr);
	ASSERT_FALSE(RI.Drawn.empty());
	// The aged size is 2 + (6 - 2) / 4 = 3. Size reaches from the centre line to one edge, so the
	// edges are 6 apart.
	EXPECT_NEAR((RI.Drawn[0].Position - RI.Drawn[3].Position).Size(), 2.f * 3.f, 1e-3f);
	EXPECT_NEAR(Channel(RI.Drawn[1].Color, 0), 50, 1);
	// Start and end at one point: nothing.
	RI.DynQuads.clear();
	E->TargetPoint = E->Location;
	E->Iterator->Draw(E, nullptr);
	EXPECT_TRUE(RI.DynQuads.empty());
}

TEST_F(LegacyDraw, BranchChainOfThree)
{
	AxEmitter* E = Make(PDS_Branch, 3);
	Slot(E, 0).AxisSpin[0] = 1;
	// Replaces the links that Make set: the chain now runs 0, 1, 2 and ends.
	Slot(E, 0).PrevIndex = 1;
	Slot(E, 1).PrevIndex = 2;
	Slot(E, 2).PrevIndex = -1;
	Slot(E, 1).Location = FVector(10, 0, 0);
	Slot(E, 2).Location = FVector(20, 0, 0);
	E->Iterator->Draw(E, nullptr);
	ASSERT_EQ(RI.DynQuads, (std::vector<INT>{6}));
	// Quad 0 spans U 1.0 to 1.1 and quad 2, from vertex 8 on, 1.1 to 1.2: the texture runs on
	// without a jump at the joint.
	EXPECT_FLOAT_EQ(RI.Drawn[0].U, 1.1f);
	EXPECT_FLOAT_EQ(RI.Drawn[1].U, 1.f);
	EXPECT_FLOAT_EQ(RI.Drawn[8].U, 1.2f);
	EXPECT_FLOAT_EQ(RI.Drawn[9].U, 1.1f);
	// The sprites use the lower half of the texture.
	EXPECT_FLOAT_EQ(RI.Drawn[16 + 2].V, 0.5f);
}

TEST_F(LegacyDraw, LinesAndStingyGrants)
{
	AxEmitter* E = Make(PDS_Line, 3);
	E->Iterator->Draw(E, nullptr);
	// Three quads for each of the three particles, all in one call.
	EXPECT_EQ(RI.Quads, (std::vector<INT>{9}));
	// A disc style granted 6 vertices at a time still writes whole quads.
	RI.DynQuads.clear();
	// Six vertices hold one whole quad and two spare vertices. The spare ones must stay unused, so
	// three discs need three locks with one quad each.
	RI.Grant = 6;
	AxEmitter* D = Make(PDS_Disc, 3);
	D->Iterator->Draw(D, nullptr);
	EXPECT_EQ(RI.DynQuads, (std::vector<INT>{1, 1, 1}));
}

/*-----------------------------------------------------------------------------
    The weather.
-----------------------------------------------------------------------------*/

namespace
{
// Adds weather effects to the drawing fixture. The fall of 100 units a second and the life of one
// second keep the expected positions easy to work out.
class LegacyWeather : public LegacyDraw
{
protected:
	AxWeatherEffect* MakeWeather(INT Count)
	{
		AxWeatherEffect* W = static_cast<AxWeatherEffect*>(Level->SpawnActor(AxWeatherEffect::StaticClass()));
		EXPECT_NE(W, nullptr);
		W->NumParticles = Count;
		W->NumCols = W->NumRows = 1.f;
		W->ScaleGlow = 1.f;
		W->ParticleLife = FRange(1.f, 1.f);
		W->ParticleSize = FRange(2.f, 2.f);
		W->ParticleSpeed = FRange(1.f, 1.f);
		W->FallDirection = FVector(0, 0, -100);
		Info->DetailMode = 2;
		// Has to follow the settings above. The tests rely on it to leave Count slots in
		// Particles.
		W->PreCalc();
		return W;
	}
};
} // namespace

TEST_F(LegacyWeather, AtMost5400QuadsAndTheSubImageGrid)
{
	AxWeatherEffect* W = MakeWeather(6000);
	ASSERT_EQ(W->Particles.Num(), 6000);
	for (INT i = 0; i < 6000; i++)
	{
		FWeatherPcl& P = W->Particles(i);
		P.Life = 0.5f;
		P.Location = FVector(FLOAT(i % 100), 0, 100.f);
		P.Size = 2.f;
		P.DistanceFade = 1.f;
	}
	W->Skins.AddItem(ConstructObject<UTexture>(UTexture::StaticClass(), Pkg));
	FLevelSceneNode Node(nullptr, nullptr);
	Node.ViewLocation = FVector(0, 0, 0);
	Node.ViewToWorld = Node.WorldToView = FMatrix::Identity;
	W->Render(&Node, &RI);
	EXPECT_EQ(RI.Quads, (std::vector<INT>{PCL_MAX_WEATHER_QUADS}));
	ASSERT_EQ(RI.DynamicStreams.size(), size_t(1));
	// Four vertices of 24 bytes for each quad, in a single stream; the particles over the cap are
	// left out.
	EXPECT_EQ(RI.DynamicStreams[0].size(), size_t(PCL_MAX_WEATHER_QUADS) * 4 * 24);

	// 2 columns, 4 rows: frame 5 is column 1, row 2.
	W->NumCols = 2.f;
	W->NumRows = 4.f;
	// The grid has changed, so PreCalc runs again before the next render.
	W->PreCalc();
	for (INT i = 0; i < W->Particles.Num(); i++)
	{
		// One live particle leaves exactly four vertices in the stream. Frame 5 in 2 columns is
		// column 5 % 2 = 1 and row 5 / 2 = 2, so U runs from 0.5 to 1 and V from 0.5 to 0.75.
		W->Particles(i).Life = i == 0 ? 0.5f : 0.f;
		W->Particles(i).Frame = 5;
		W->Particles(i).Location = FVector(0, 0, 100.f);
	}
	RI.DynamicStreams.clear();
	W->Render(&Node, &RI);
	const std::vector<DynamicVertex> V = RI.Streamed();
	ASSERT_EQ(V.size(), size_t(4));
	// The streak's first vertex takes (U1, V0).
	EXPECT_FLOAT_EQ(V[0].U, 1.f);
	EXPECT_FLOAT_EQ(V[0].V, 0.5f);
	EXPECT_FLOAT_EQ(V[1].U, 0.5f);
	EXPECT_FLOAT_EQ(V[2].V, 0.75f);
}

TEST_F(LegacyWeather, RoofsStopParticlesHalfway)
{
	FString Error;
	TArray<FPlane> Planes;
	// The planes face outwards: the first keeps Z <= 50, the second Z >= 40, the others X and Y
	// within 100. The roof is a slab 10 thick.
	Planes.AddItem(FPlane(0, 0, 1, 50));
	Planes.AddItem(FPlane(0, 0, -1, -40));
	Planes.AddItem(FPlane(1, 0, 0, 100));
	Planes.AddItem(FPlane(-1, 0, 0, 100));
	Planes.AddItem(FPlane(0, 1, 0, 100));
	Planes.AddItem(FPlane(0, -1, 0, 100));
	UModel* Roof = appBspKitBuildConvex(Pkg, TEXT("WeatherRoof"), Planes, 0, 0, Error);
	ASSERT_NE(Roof, nullptr);
	AVolume* V = Place<AVolume>(AVolume::StaticClass(), FVector(0, 0, 0), 0, 0.f, 0.f);
	ASSERT_NE(V, nullptr);
	V->Brush = Roof;
	V->Tag = FName(TEXT("Rainy"));
	AxWeatherEffect* W = MakeWeather(2);
	W->Tag = FName(TEXT("Rainy"));
	// Both tags are set before this call, because the effect finds its blocking volumes by the tag
	// they share.
	W->CacheBlockers();
	ASSERT_EQ(W->Blockers.Num(), 1);
	// From 100 over the roof at 100 a second for a second: the top face at
	// 50 is met halfway. Beside the roof nothing stops it.
	W->SpawnOrigin = FVector(0, 0, 100);
	// A spawn box without size starts the particle exactly at SpawnOrigin.
	W->SpawnBoxX = W->SpawnBoxY = W->SpawnBoxZ = FRange(0.f, 0.f);
	W->InitParticle(W->Particles(0));
	EXPECT_NEAR(W->Particles(0).HitLife, 0.5f, 0.01f);
	W->SpawnOrigin = FVector(300, 0, 100);
	W->InitParticle(W->Particles(1));
	// HitLife is the life left when the roof is met. X = 300 is outside the slab, and 0 means that
	// no roof stops the particle.
	EXPECT_EQ(W->Particles(1).HitLife, 0.f);
	// A particle that reached its roof rests and is not drawn.
	FWeatherPcl& P = W->Particles(0);
	// Below the HitLife of about 0.5, so the particle has already landed.
	P.Life = 0.4f;
	const FVector At = P.Location;
	W->FadeRadius = 0.f;
	W->Tick(0.01f, LEVELTICK_All);
	EXPECT_EQ(P.Location, At);
}

TEST_F(LegacyWeather, TheSpawnBoxLeadsAMovingViewer)
{
	AxWeatherEffect* W = MakeWeather(1);
	FLevelSceneNode Node(nullptr, nullptr);
	Node.ViewToWorld = Node.WorldToView = FMatrix::Identity;
	Info->TimeSeconds = 5.f;
	W->LastDrawnTime = 4.f;
	W->LastViewLocation = FVector(0, 0, 0);
	// 600 units in the second since the last draw would lead by 600, but the lead is capped at
	// 300: 600 + 300 = 900.
	Node.ViewLocation = FVector(600, 0, 0);
	W->UpdateViewer(&Node);
	EXPECT_NEAR(W->SpawnOrigin.X, 900.f, 1e-3f);
	// Standing still: centred on the view.
	Info->TimeSeconds = 6.f;
	// The first call has remembered its view location, so the same location again counts as no
	// movement.
	W->UpdateViewer(&Node);
	EXPECT_EQ(W->SpawnOrigin, FVector(600, 0, 0));
	EXPECT_EQ(W->ViewerMoveDist, 0.f);
	// A hidden effect neither moves its particles.
	W->Particles(0).Life = 0.5f;
	W->Particles(0).InvLifeSpan = 1.f;
	W->Particles(0).Location = FVector(1, 2, 3);
	W->Particles(0).Velocity = FVector(0, 0, -100);
	W->bHidden = 1;
	W->Tick(0.1f, LEVELTICK_All);
	EXPECT_EQ(W->Particles(0).Location, FVector(1, 2, 3));
	W->bHidden = 0;
	W->FadeRadius = 0.f;
	// The same tick now moves it: 3 - 100 * 0.1 = -7.
	W->Tick(0.1f, LEVELTICK_All);
	EXPECT_NEAR(W->Particles(0).Location.Z, -7.f, 1e-3f);
	EXPECT_EQ(W->Particles(0).DistanceFade, 1.f) << "a fade radius of 0 fades nothing";
}

namespace
{
// Gives the test a client object to put into UTexture::__Client; it adds nothing to UClient.
class ULegacyWeatherTestClient : public UClient
{
	DECLARE_CLASS(ULegacyWeatherTestClient, UClient, CLASS_Transient, EngineTest)
public:
	ULegacyWeatherTestClient() {}
};
} // namespace
IMPLEMENT_CLASS(ULegacyWeatherTestClient)

// The client's WeatherEffects switch: off, the particles neither move nor
// draw; on, both.
TEST_F(LegacyWeather, TheClientsSwitchStopsMotionAndDrawing)
{
	UClient* Client =
	    ConstructObject<UClient>(ULegacyWeatherTestClient::StaticClass(), UObject::GetTransientPackage());
	// The client pointer is global and restored on the last line. Keep ASSERT macros out of this
	// test: one that fails returns early and leaves the test's client in place for later tests.
	UClient* const Saved = UTexture::__Client;
	UTexture::__Client = Client;
	AxWeatherEffect* W = MakeWeather(1);
	W->FadeRadius = 0.f;
	W->Skins.AddItem(ConstructObject<UTexture>(UTexture::StaticClass(), Pkg));
	FLevelSceneNode Node(nullptr, nullptr);
	Node.ViewLocation = FVector(0, 0, 0);
	Node.ViewToWorld = Node.WorldToView = FMatrix::Identity;
	for (const UBOOL bOn : {0, 1})
	{
		SCOPED_TRACE(bOn);
		Client->WeatherEffects = bOn;
		// Written anew each round, so both start from the same state. With the switch on, Z goes
		// from 100 to 100 - 100 * 0.1 = 90.
		FWeatherPcl& P = W->Particles(0);
		P.Life = 0.5f;
		P.InvLifeSpan = 1.f;
		P.HitLife = 0.f;
		P.Size = 2.f;
		P.Location = FVector(0, 0, 100);
		P.Velocity = FVector(0, 0, -100);
		W->Tick(0.1f, LEVELTICK_All);
		EXPECT_NEAR(W->Particles(0).Location.Z, bOn ? 90.f : 100.f, 1e-3f);
		RI.Quads.clear();
		W->Render(&Node, &RI);
		EXPECT_EQ(RI.Quads, bOn ? std::vector<INT>{1} : std::vector<INT>{});
	}
	UTexture::__Client = Saved;
}

// Drawn through the actor renderer, the spawn box still leads by the
// viewer's speed: 100 units in the second since the last render put it 100
// ahead (not the 300 of a zero interval).
TEST_F(LegacyWeather, TheActorRendererKeepsTheIntervalSinceTheLastRender)
{
	AxWeatherEffect* W = MakeWeather(1);
	W->DrawType = DT_Particle;
	W->Skins.AddItem(ConstructObject<UTexture>(UTexture::StaticClass(), Pkg));
	FLevelSceneNode Node(nullptr, nullptr);
	Node.ViewToWorld = Node.WorldToView = FMatrix::Identity;
	Info->TimeSeconds = 5.f;
	W->LastDrawnTime = 4.f;
	W->LastViewLocation = FVector(0, 0, 0);
	Node.ViewLocation = FVector(100, 0, 0);
	FDynamicActor Record(W);
	Record.Update();
	Record.Render(&Node, nullptr, nullptr, &RI);
	// 100 for the view plus a lead of 100. If the renderer stamped LastDrawnTime before the effect
	// read it, the interval would be 0 and the result 400. The stamp therefore has to come
	// afterwards, as the next check shows.
	EXPECT_NEAR(W->SpawnOrigin.X, 200.f, 1e-3f);
	EXPECT_EQ(W->LastDrawnTime, 5.f);
}
