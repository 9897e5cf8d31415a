// The emitters' drawing against a recording render interface: the particle
// material each emitter fills, the sprite quads (facing, spin, sub-images,
// the stream's size and the chunked quad draws), the spark segments, the
// trail points and strips in runs that 16-bit indices reach.
#include "MeshRenderRecorder.h"
#include "Particles/ParticleTestSupport.h"

#include <cstring>
#include <set>
#include <string>
#include <tuple>
#include <vector>

using namespace ZrParticleTest;

namespace
{
// The mesh recorder with the quad draws and what the particle material
// held at each SetMaterial.
class FParticleRecorder : public ZrMeshTest::FMeshRenderRecorder
{
public:
	// The size of each quad draw in call order, so a test can compare the whole split at once.
	std::vector<INT> QuadDraws;
	// Copied out at each SetMaterial because the emitters of an actor share one particle material,
	// and the next emitter overwrites what this one set.
	std::vector<INT> BlendModes;
	std::vector<INT> PrimitiveCounts;
	// Doesn't forward to the base recorder. The text added to Calls is what Matching("DrawQuads")
	// finds.
	void DrawQuads(INT First, INT NumQuads) override
	{
		Calls.push_back("DrawQuads " + std::to_string(First) + " " + std::to_string(NumQuads));
		QuadDraws.push_back(NumQuads);
	}
	void SetMaterial(UMaterial* Material, FString* E, UMaterial** M, INT* N) override
	{
		// The base records the call first. A material of another class then leaves no entry in
		// BlendModes, so that list holds one entry per particle material set, not one per call.
		FMeshRenderRecorder::SetMaterial(Material, E, M, N);
		if (UParticleMaterial* P = Cast<UParticleMaterial>(Material))
			BlendModes.push_back(P->BlendMode);
	}
	void DrawPrimitive(EPrimitiveType Type, INT First, INT Count, INT Min, INT Max) override
	{
		FMeshRenderRecorder::DrawPrimitive(Type, First, Count, Min, Max);
		PrimitiveCounts.push_back(Count);
	}
};

// Reads a recorded stream back as vertices of type T by copying, since a byte vector is not an
// array of T. T must be the type the stream was written with. Bytes short of a whole vertex are
// dropped, and an empty stream skips the copy, so memcpy never gets a null pointer.
template <class T> std::vector<T> AsVertices(const std::vector<BYTE>& Bytes)
{
	std::vector<T> Out(Bytes.size() / sizeof(T));
	if (!Out.empty())
		std::memcpy(Out.data(), Bytes.data(), Out.size() * sizeof(T));
	return Out;
}

void ExpectNear(const FVector& Got, const FVector& Want, const std::string& What, FLOAT Tol = 1e-3f)
{
	EXPECT_NEAR(Got.X, Want.X, Tol) << What;
	EXPECT_NEAR(Got.Y, Want.Y, Tol) << What;
	EXPECT_NEAR(Got.Z, Want.Z, Tol) << What;
}
} // namespace

class ParticleDraw : public FParticleTest
{
protected:
	// The four vertices FillVertexBuffer writes for one particle (no scene
	// node: camera up +Z, camera right +Y).
	static std::vector<FSpriteParticleVertex> Quads(USpriteEmitter* E, INT Count)
	{
		std::vector<FSpriteParticleVertex> V(size_t(Count) * 4);
		E->FillVertexBuffer(V.data(), nullptr, Count);
		return V;
	}
};

TEST_F(ParticleDraw, EmittersOfOneActorSendTheirOwnBlending)
{
	USpriteEmitter* A = NewKind<USpriteEmitter>(2, [](USpriteEmitter* E) { E->DrawStyle = PTDS_AlphaBlend; });
	USpriteEmitter* B = NewKind<USpriteEmitter>(2, [](USpriteEmitter* E) { E->DrawStyle = PTDS_Translucent; });
	for (USpriteEmitter* E : {A, B})
	{
		Live(E, 0, FVector(0, 0, 0), FVector(0, 0, 0));
		// No update runs in this test, so the count that RenderParticles draws by is set by hand.
		E->LiveParticleCount = 1;
	}
	FParticleRecorder RI;
	A->RenderParticles(nullptr, nullptr, nullptr, &RI);
	B->RenderParticles(nullptr, nullptr, nullptr, &RI);
	// The modes were noted at the time of each SetMaterial, so this shows that each emitter fills
	// the shared material before its own draw. Reading the material afterwards would show only the
	// second mode.
	EXPECT_EQ(RI.BlendModes, (std::vector<INT>{PTDS_AlphaBlend, PTDS_Translucent}));
	UParticleMaterial* M = Actor->ParticleMaterial;
	ASSERT_NE(M, nullptr);
	// B drew last, so the shared material still holds B's values.
	EXPECT_EQ(M->Texture, B->Texture);
	EXPECT_EQ(M->bTwoSided, 1);
	EXPECT_EQ(M->bUseConstantColor, 0);
}

namespace
{
// A collision structure whose point checks answer a fixed list of actors.
class FFixedPointHash : public FBruteForceCollisionHash
{
public:
	std::vector<AActor*> Answer;
	// Ignores the place and the extent asked for, so every point check finds all the actors in
	// Answer, wherever they were spawned.
	FCheckResult* ActorPointCheck(FMemStack& Mem, const FVector&, const FVector&, DWORD, DWORD, UBOOL) override
	{
		// Each new node goes in front of the list, so the answers are walked backwards. With five
		// actors the fifth is linked first and the first ends at the head, which gives the caller
		// the order of Answer. The nodes live in the caller's memory stack.
		FCheckResult* List = nullptr;
		for (auto It = Answer.rbegin(); It != Answer.rend(); ++It)
		{
			FCheckResult* R = FCheckResult::New(Mem, List);
			R->Actor = *It;
			List = R;
		}
		return List;
	}
};
} // namespace

TEST_F(ParticleDraw, FiveProjectorsFillTheirRecordsAndFourApply)
{
	NewKind<USpriteEmitter>(1, [](USpriteEmitter* E) { E->bAcceptsProjectors = 1; });
	Actor->BoundingBox = FBox(FVector(-10, -10, -10), FVector(10, 10, 10));
	FFixedPointHash Hash;
	for (INT i = 0; i < 5; i++)
	{
		AProjector* P = static_cast<AProjector*>(Level->SpawnActor(AProjector::StaticClass()));
		ASSERT_NE(P, nullptr);
		P->bAttachParticles = 1;
		P->ProjectedMaterial = ConstructObject<UTexture>(UTexture::StaticClass(), Pkg);
		// Odd projectors get a field of view and even ones none, which is what bProjected must
		// tell apart below. The blend value equals the index, so a record in the wrong place
		// shows.
		P->FieldOfView = i % 2 ? 30 : 0;
		P->FrameBufferBlend = BYTE(i);
		Hash.Answer.push_back(P);
	}
	// The hash is a local of this test, so the level gets its own back before any ASSERT can leave
	// the function. Otherwise the level would keep a pointer to a dead object.
	FCollisionHashBase* Saved = Level->CollisionHash;
	Level->CollisionHash = &Hash;
	const INT Count = Actor->CheckForProjectors();
	Level->CollisionHash = Saved;
	EXPECT_EQ(Count, 4);
	UParticleMaterial* M = Actor->ParticleMaterial;
	EXPECT_EQ(M->NumProjectors, 4);
	// Runs to five although only four are counted: the fifth record is filled as well, and the
	// sixth stays empty.
	for (INT i = 0; i < 5; i++)
	{
		EXPECT_EQ(M->Projectors[i].Texture, static_cast<AProjector*>(Hash.Answer[i])->ProjectedMaterial) << i;
		EXPECT_EQ(M->Projectors[i].BlendingOp, i) << i;
		EXPECT_EQ(M->Projectors[i].bProjected, i % 2) << i;
	}
	EXPECT_EQ(M->Projectors[5].Texture, nullptr);
}

TEST_F(ParticleDraw, FacingModesSizesAndCollapsedQuads)
{
	USpriteEmitter* E = NewKind<USpriteEmitter>(1);
	// Three different sizes, so the corner positions show which component a mode reads.
	Live(E, 0, FVector(100, 0, 0), FVector(100, 0, 0), FVector(10, 20, 30));
	// Mode 0 is square from Size.X; mode 7 takes its height from Size.Y.
	E->FacingMode = 0;
	std::vector<FSpriteParticleVertex> V = Quads(E, 1);
	// Corner 0 is the location minus right plus up: Y is 0 - 10 and Z is 0 + 10. Corner 2 lies
	// diagonally opposite.
	ExpectNear(V[0].Position, FVector(100, -10, 10), "mode 0 corner 0");
	ExpectNear(V[2].Position, FVector(100, 10, -10), "mode 0 corner 2");
	E->FacingMode = 7;
	V = Quads(E, 1);
	// The half width is still Size.X = 10, while the half height is now Size.Y = 20.
	ExpectNear(V[0].Position, FVector(100, -10, 20), "mode 7 corner 0");
	// A particle that did not move collapses in the motion modes.
	for (BYTE Mode : {1, 2, 3, 5, 6})
	{
		E->FacingMode = Mode;
		E->FacingNormalUnit = FVector(0, 0, 1);
		V = Quads(E, 1);
		for (INT c = 0; c < 4; c++)
			ExpectNear(V[c].Position, FVector(100, 0, 0), "mode " + std::to_string(Mode));
	}
}

TEST_F(ParticleDraw, SubImagesBlendingAndSpin)
{
	USpriteEmitter* E = NewKind<USpriteEmitter>(1);
	// In a 2 by 2 grid the sub-images run down a column before moving right. Number 1 is column 1
	// / 2 = 0, row 1 % 2 = 1, so U spans 0 to 0.5 and V 0.5 to 1. Number 2 is column 1, row 0.
	E->SubImagesU = E->SubImagesV = 2;
	FParticle& P = Live(E, 0, FVector(0, 0, 0), FVector(0, 0, 0));
	const struct
	{
		INT K;
		FLOAT U0, U1, V0, V1;
	} Cells[] = {{1, 0.f, 0.5f, 0.5f, 1.f}, {2, 0.5f, 1.f, 0.f, 0.5f}};
	for (const auto& C : Cells)
	{
		P.Subdivision = C.K;
		const std::vector<FSpriteParticleVertex> V = Quads(E, 1);
		EXPECT_FLOAT_EQ(V[0].U, C.U0) << C.K;
		EXPECT_FLOAT_EQ(V[1].U, C.U1) << C.K;
		EXPECT_FLOAT_EQ(V[0].V, C.V0) << C.K;
		EXPECT_FLOAT_EQ(V[2].V, C.V1) << C.K;
		// A fixed sub-image leaves the second set whole.
		EXPECT_FLOAT_EQ(V[2].U2, 1.f);
	}
	// Blending on the last sub-image names it in both sets.
	P.Subdivision = -1;
	// With no fixed sub-image the age picks one: 0.99 * 4 = 3.96 gives number 3, the last, whose
	// corner is at 0.5, 0.5. There is no number 4 to blend towards, so both sets name number 3.
	P.Time = 0.99f;
	E->bBlendSubImages = 1;
	std::vector<FSpriteParticleVertex> V = Quads(E, 1);
	EXPECT_FLOAT_EQ(V[0].U, V[0].U2);
	EXPECT_FLOAT_EQ(V[0].V, V[0].V2);
	EXPECT_FLOAT_EQ(V[0].U, 0.5f);
	EXPECT_FLOAT_EQ(V[0].V, 0.5f);
	// Alpha carries the blend fraction: 3.96 - 3 = 0.96, times 255 is about 244.8, cut to 244.
	EXPECT_EQ(V[0].Color.A, appTruncByte((0.99f * 4.f - 3.f) * 255.f));
	// A grid needs both counts positive.
	E->SubImagesV = -2;
	// The quad falls back to the whole texture, 0 to 1 on both axes.
	V = Quads(E, 1);
	EXPECT_FLOAT_EQ(V[0].U, 0.f);
	EXPECT_FLOAT_EQ(V[2].V, 1.f);

	// A spin rate of -1 from 0 turns by -1 (65535) at time 0.
	E->SubImagesV = 2;
	E->bBlendSubImages = 0;
	E->bSpin = 1;
	P.Time = 0.f;
	P.SpinSpeed = FVector(-1, 0, 0);
	P.InitialSpin = FVector(0, 0, 0);
	V = Quads(E, 1);
	// Camera right crossed with camera up gives the axis the sprite turns about, here +X.
	const FVector Axis = FVector(0, 1, 0) ^ FVector(0, 0, 1);
	const FVector A = appParticleRotateAbout(FVector(0, 0, 10), Axis, 65535);
	const FVector B = appParticleRotateAbout(FVector(0, 10, 0), Axis, 65535);
	// Corner 0 is the turned up vector minus the turned right vector. One unit of 65536 moves a 10
	// unit arm by only about 0.00096, which the default tolerance of 0.001 would let pass as no
	// turn at all, hence the tighter one.
	ExpectNear(V[0].Position, A - B, "spun corner", 1e-5f);
}

TEST_F(ParticleDraw, SixteenThousandSpritesGoInChunksOfTheQuadList)
{
	USpriteEmitter* E = NewKind<USpriteEmitter>(16000);
	for (INT i = 0; i < 16000; i++)
		Live(E, i, FVector(FLOAT(i), 0, 0), FVector(FLOAT(i), 0, 0));
	E->LiveParticleCount = 16000;
	FParticleRecorder RI;
	EXPECT_EQ(E->RenderParticles(nullptr, nullptr, nullptr, &RI), 16000);
	ASSERT_EQ(RI.DynamicStreams.size(), 1u);
	// 16000 sprites of 4 vertices, 32 bytes each, all in one stream: only the draws are split, not
	// the buffer.
	EXPECT_EQ(RI.DynamicStreams[0].size(), 2048000u);
	EXPECT_EQ(RI.DynamicStrides[0], 32);
	// Two full chunks of 5461 take 10922 sprites and leave 5078 for the last.
	EXPECT_EQ(RI.QuadDraws, (std::vector<INT>{5461, 5461, 5078}));
	// The first number counts vertices, not quads, so each chunk starts 5461 * 4 = 21844 further
	// on: 7, 21851, 43695.
	EXPECT_EQ(RI.Matching("DrawQuads"),
	          (std::vector<std::string>{"DrawQuads 7 5461", "DrawQuads 21851 5461", "DrawQuads 43695 5078"}));
}

TEST_F(ParticleDraw, ASpawnAfterTheUpdateWritesOnlyTheCountedQuads)
{
	USpriteEmitter* E = NewKind<USpriteEmitter>(8);
	// Placed from X = 1 upwards so that no live particle sits at the origin. A zero position in
	// the stream can then only mean a quad that no particle filled.
	for (INT i = 0; i < 5; i++)
		Live(E, i, FVector(FLOAT(i + 1), 0, 0), FVector(0, 0, 0));
	// The last update counted three; two more were spawned since.
	E->LiveParticleCount = 3;
	FParticleRecorder RI;
	EXPECT_EQ(E->RenderParticles(nullptr, nullptr, nullptr, &RI), 3);
	ASSERT_EQ(RI.DynamicStreams.size(), 1u);
	// Room for three quads only. Writing all five active particles would run past the end of the
	// stream.
	EXPECT_EQ(RI.DynamicStreams[0].size(), 3u * 4 * 32);
	EXPECT_EQ(RI.QuadDraws, (std::vector<INT>{3}));
	// More counted than are active: the missing quads are zero.
	E->LiveParticleCount = 7;
	// Clears the first draw's records, so index 0 below is the stream of the second draw.
	RI.Reset();
	EXPECT_EQ(E->RenderParticles(nullptr, nullptr, nullptr, &RI), 7);
	const auto V = AsVertices<FSpriteParticleVertex>(RI.DynamicStreams[0]);
	ASSERT_EQ(V.size(), 28u);
	// Five active particles fill vertices 0 to 19, and the two missing quads are 20 to 27. The
	// last vertex of each part is checked.
	EXPECT_EQ(V[27].Position, FVector(0, 0, 0));
	EXPECT_NE(V[19].Position, FVector(0, 0, 0));
}

TEST_F(ParticleDraw, ASpriteEmitterWithNothingLiveDrawsNothing)
{
	// What RenderParticles answers, and that it sends the device nothing:
	// no texture; no slot used since a reset (the last update's count is
	// returned as it is); no live particle, with slots used or not.
	const struct
	{
		const char* Name;
		bool bTexture;
		INT UsedSlots, Active, LiveCount, Answer;
	} Cases[] = {
	    {"no texture", false, 3, 3, 3, 0},
	    {"reset since the update", true, 0, 0, 4, 4},
	    {"every slot dead", true, 3, 0, 0, 0},
	    {"live ones not counted", true, 3, 3, 0, 0},
	    {"nothing ever spawned", true, 0, 0, 0, 0},
	};
	for (const auto& C : Cases)
	{
		USpriteEmitter* E = NewKind<USpriteEmitter>(4);
		for (INT i = 0; i < C.Active; i++)
			Live(E, i, FVector(FLOAT(i), 0, 0), FVector(0, 0, 0));
		// Slots beyond the active ones are cleared, so the number of live particles is exactly the
		// table's.
		for (INT i = 0; i < E->Particles.Num(); i++)
			if (i >= C.Active)
				E->Particles(i).Flags = 0;
		// Written after Live, so the table's values stand whatever that helper left in these
		// fields.
		E->UsedSlots = C.UsedSlots;
		E->LiveParticleCount = C.LiveCount;
		if (!C.bTexture)
			E->Texture = nullptr;
		FParticleRecorder RI;
		// The answer alone doesn't show that nothing was drawn: the reset case answers 4. The
		// recorder's lists have to be checked too.
		EXPECT_EQ(E->RenderParticles(nullptr, nullptr, nullptr, &RI), C.Answer) << C.Name;
		EXPECT_TRUE(RI.Calls.empty()) << C.Name;
		EXPECT_TRUE(RI.DynamicStreams.empty()) << C.Name;
		// Takes the emitter off the actor again, so each case starts with the same emitter list.
		Actor->Emitters.RemoveItem(E);
	}
}

TEST_F(ParticleDraw, SparkSegmentsFollowTheSpawnPath)
{
	// The count is cut to a whole number and held between 2 and 1024: 0 becomes 2, 3.7 becomes 3
	// and 5000 becomes 1024. In the last two the first value of the range is above the second.
	const struct
	{
		FLOAT Min, Max;
		INT Want;
	} Counts[] = {{0.f, 0.f, 2}, {3.7f, 1.f, 3}, {5000.f, 1.f, 1024}};
	for (const auto& C : Counts)
	{
		USparkEmitter* S = NewKind<USparkEmitter>(1, [&](USparkEmitter* E) { E->SegmentCountRange = FRange(C.Min, C.Max); });
		EXPECT_EQ(S->NumSegments, C.Want) << C.Min;
	}
	USparkEmitter* E = NewKind<USparkEmitter>(2, [](USparkEmitter* X) {
		X->SegmentCountRange = FRange(3.f);
		X->SegmentIntervalRange = FRange(0.1f);
		X->InitialVelocityRange = FRangeVector(FVector(100, 0, 0));
	});
	E->Acceleration = FVector(0, 0, -10);
	E->SpawnParticle(0, 0.f, 0, 0, FVector(0, 0, 0));
	ASSERT_TRUE(E->Particles(0).Flags & PF_Active);
	E->UsedSlots = 1;
	// Copied before the bounce below changes the particle, since the expected streak is built from
	// the spawn values.
	const FVector Start = E->SparkData(0).StartLocation, Velocity = E->SparkData(0).StartVelocity;
	EXPECT_EQ(Velocity, E->Particles(0).Velocity);
	// It bounced: a new velocity, the streak stays on the spawn path.
	E->Particles(0).Velocity = FVector(-50, 30, 0);
	E->Particles(0).Time = 0.25f;
	FParticleRecorder RI;
	EXPECT_EQ(E->RenderParticles(nullptr, nullptr, nullptr, &RI), 1);
	ASSERT_EQ(RI.DynamicStreams.size(), 1u);
	const auto V = AsVertices<FSparkVertex>(RI.DynamicStreams[0]);
	ASSERT_EQ(V.size(), 6u);
	// The spawn path at age T. The acceleration term is the full T * T, without the usual half, so
	// the expected points must leave the half out as well.
	auto At = [&](FLOAT T) { return Start + Velocity * T + FVector(0, 0, -10) * (T * T); };
	// The head is at the age 0.25 and each segment reaches 0.1 further back. The third would end
	// at -0.05 and stops at 0, the spawn point. Every segment has its own two vertices, so the
	// inner times appear twice.
	const FLOAT Times[6] = {0.25f, 0.15f, 0.15f, 0.05f, 0.05f, 0.f};
	for (INT i = 0; i < 6; i++)
		ExpectNear(V[i].Position, At(Times[i]), "vertex " + std::to_string(i));
	EXPECT_FLOAT_EQ(V[3].V, 1.f / 3.f);
	EXPECT_FLOAT_EQ(V[3].U, 1.f);
	// Three primitives, one for each segment.
	EXPECT_EQ(RI.Matching("Draw "), (std::vector<std::string>{"Draw 4 7 3 -1 -1"}));
}

TEST_F(ParticleDraw, TrailPointsDropAtTheSpacing)
{
	UTrailEmitter* E = NewKind<UTrailEmitter>(1, [](UTrailEmitter* X) {
		X->TrailPointLimit = 10;
		X->PointSpacing = 10.f;
	});
	E->SpawnParticle(0, 0.f, 0, 0, FVector(0, 0, 0));
	E->UsedSlots = 1;
	FParticle& P = E->Particles(0);
	P.Location = FVector(0, 0, 0);
	// Spacing is measured from the last fixed point, so it is put at the start of the move.
	E->TrailInfo(0).LastLocation = P.Location;
	P.Location = FVector(25, 0, 0);
	// A move of 25 at a spacing of 10 drops points at 10 and 20. The remaining 5 stay between the
	// last fixed point and the head, and count towards the next drop.
	E->UpdateParticle(0.1f, 0);
	const FParticleTrailInfo& Info = E->TrailInfo(0);
	ExpectNear(Info.LastLocation, FVector(20, 0, 0), "last fixed point");
	// The head at 25, the drops at 20 and 10, and one older point.
	ASSERT_EQ(Info.NumPoints, 4);
	const INT M = E->RingSize(), H = Info.TrailIndex;
	// Point k counts back from the head through the ring. In C++ the remainder of a negative
	// number is negative, so M is added before the second remainder: in a ring of 10 with H = 1
	// and k = 3, -2 becomes slot 8.
	auto Point = [&](INT k) { return E->TrailData(((H - k) % M + M) % M).Location; };
	ExpectNear(Point(0), FVector(25, 0, 0), "head");
	ExpectNear(Point(1), FVector(20, 0, 0), "second");
	ExpectNear(Point(2), FVector(10, 0, 0), "third");

	// A spacing script set to 0 drops at most the ring's points an update.
	E->PointSpacing = 0.f;
	// Dividing this move by the zero spacing would give no finite number of drops, and stepping by
	// it would never arrive. The ring just ends up full.
	P.Location = FVector(1000, 0, 0);
	E->UpdateParticle(0.1f, 0);
	EXPECT_EQ(E->TrailInfo(0).NumPoints, M);
	// A distance that is not finite drops nothing.
	P.Location = FVector(std::numeric_limits<FLOAT>::infinity(), 0, 0);
	E->PointSpacing = 10.f;
	E->UpdateParticle(0.1f, 0);
	EXPECT_EQ(E->TrailInfo(0).NumPoints, M);
}

TEST_F(ParticleDraw, TrailShadingAndLoadClamps)
{
	UTrailEmitter* E = NewKind<UTrailEmitter>(1, [](UTrailEmitter* X) {
		// Each value lies below its lower limit, and the checks show where it is raised to: 1 to 3
		// points, -4 to a spacing of 2, -1 to a life of 0.
		X->TrailPointLimit = 1;
		X->PointSpacing = -4.f;
		X->PointLife = -1.f;
	});
	// A package's counts are held as an edit holds them.
	EXPECT_EQ(E->TrailPointLimit, 3);
	EXPECT_EQ(E->RingSize(), 3);
	EXPECT_FLOAT_EQ(E->PointSpacing, 2.f);
	EXPECT_FLOAT_EQ(E->PointLife, 0.f);

	UTrailEmitter* S = NewKind<UTrailEmitter>(1, [](UTrailEmitter* X) {
		X->TrailPointLimit = 8;
		X->PointSpacing = 10.f;
		X->ShadeMode = 3;
		X->DrawStyle = PTDS_Translucent;
	});
	S->SpawnParticle(0, 0.f, 0, 0, FVector(0, 0, 0));
	S->UsedSlots = 1;
	FParticle& P = S->Particles(0);
	P.Color = FColor(200, 200, 200, 255);
	S->TrailInfo(0).LastLocation = P.Location;
	const FVector Start = P.Location;
	// The same 25 unit move at a spacing of 10 as in the spacing test, so the trail again has four
	// points to shade.
	P.Location = Start + FVector(25, 0, 0);
	S->UpdateParticle(0.1f, 0);
	ASSERT_EQ(S->TrailInfo(0).NumPoints, 4);
	const INT M = S->RingSize(), H = S->TrailInfo(0).TrailIndex;
	// With four points each step back from the head takes a quarter off: red 200 becomes 200, 150,
	// 100 and 50.
	const FLOAT Factors[4] = {1.f, 0.75f, 0.5f, 0.25f};
	for (INT k = 0; k < 4; k++)
		EXPECT_EQ(S->TrailData(((H - k) % M + M) % M).Color.R, appTruncByte(200.f * Factors[k])) << k;
}

TEST_F(ParticleDraw, CrossedTrailsDoubleAndRunWithinSixteenBitIndices)
{
	for (UBOOL bCrossed : {0, 1})
	{
		UTrailEmitter* E = NewKind<UTrailEmitter>(2, [&](UTrailEmitter* X) {
			X->TrailPointLimit = 5;
			X->bCrossedStrips = bCrossed;
		});
		for (INT i = 0; i < 2; i++)
		{
			Live(E, i, FVector(0, FLOAT(i) * 100, 0), FVector(0, 0, 0));
			// The trail is written by hand: three points with the head in slot 2 use slots 2, 1
			// and 0. Slots 3 and 4 get positions too but lie outside the count and must not be
			// drawn.
			E->TrailInfo(i).NumPoints = 3;
			E->TrailInfo(i).TrailIndex = 2;
			for (INT k = 0; k < 5; k++)
			{
				// Particle i owns the five slots from i * 5 on, as many as its point limit.
				E->TrailData(i * 5 + k).Location = FVector(FLOAT(k) * 10, FLOAT(i) * 100, 0);
				E->TrailData(i * 5 + k).Size = 2.f;
			}
		}
		FParticleRecorder RI;
		EXPECT_EQ(E->RenderParticles(nullptr, nullptr, nullptr, &RI), 2);
		const INT Sheets = bCrossed ? 2 : 1;
		ASSERT_EQ(RI.DynamicStreams.size(), 1u);
		// Each sheet has two vertices of 24 bytes for each of the three points: 2 trails * 6 * 24
		// = 288 bytes, and 576 when crossed.
		EXPECT_EQ(RI.DynamicStreams[0].size(), size_t(2 * 6 * Sheets * 24));
		ASSERT_EQ(RI.IndexLists.size(), 1u);
		// Three points make two segments of two triangles each, which is 12 indices for a sheet.
		EXPECT_EQ(RI.IndexLists[0].size(), size_t(2 * 12 * Sheets));
		EXPECT_EQ(RI.PrimitiveCounts, (std::vector<INT>{2 * 4 * Sheets}));
	}
	// 400 trails of 100 points, crossed: 160,000 vertices in runs, each
	// index below 65,536 and every triangle drawn once.
	UTrailEmitter* E = NewKind<UTrailEmitter>(400, [](UTrailEmitter* X) {
		X->TrailPointLimit = 100;
		X->bCrossedStrips = 1;
	});
	for (INT i = 0; i < 400; i++)
	{
		Live(E, i, FVector(0, 0, 0), FVector(0, 0, 0));
		E->TrailInfo(i).NumPoints = 100;
		E->TrailInfo(i).TrailIndex = 99;
		for (INT k = 0; k < 100; k++)
		{
			// The position names both the point and the trail, and the small size keeps
			// neighbouring trails from touching, so no two triangles of the whole draw share all
			// their corners.
			E->TrailData(i * 100 + k).Location = FVector(FLOAT(k), FLOAT(i), 0);
			E->TrailData(i * 100 + k).Size = 0.25f;
		}
	}
	FParticleRecorder RI;
	EXPECT_EQ(E->RenderParticles(nullptr, nullptr, nullptr, &RI), 400);
	ASSERT_EQ(RI.DynamicStreams.size(), RI.IndexLists.size());
	// A crossed trail has 100 * 2 * 2 = 400 vertices. At most 163 whole trails fit below 65,536,
	// so 400 trails need three runs.
	EXPECT_EQ(RI.DynamicStreams.size(), 3u);
	std::set<std::tuple<FLOAT, FLOAT, FLOAT, FLOAT, FLOAT, FLOAT, FLOAT, FLOAT, FLOAT>> Triangles;
	size_t Total = 0;
	for (size_t r = 0; r < RI.IndexLists.size(); r++)
	{
		// Indices count from the start of their own run, so each list is read against the stream
		// with the same number.
		const auto V = AsVertices<FTrailVertex>(RI.DynamicStreams[r]);
		ASSERT_LE(V.size(), 65536u);
		const auto& I = RI.IndexLists[r];
		for (size_t t = 0; t + 2 < I.size(); t += 3)
		{
			ASSERT_LT(size_t(I[t + 2]), V.size());
			const FVector &A = V[I[t]].Position, &B = V[I[t + 1]].Position, &C = V[I[t + 2]].Position;
			Triangles.insert({A.X, A.Y, A.Z, B.X, B.Y, B.Z, C.X, C.Y, C.Z});
			Total++;
		}
	}
	EXPECT_EQ(Total, size_t(400 * 2 * 2 * 99));
	// The total alone would also fit one triangle drawn twice and another left out. A set as large
	// as the total rules out repeats.
	EXPECT_EQ(Triangles.size(), Total);
}

TEST_F(ParticleDraw, ResetTrailEndsEveryParticle)
{
	UTrailEmitter* E = NewKind<UTrailEmitter>(3);
	for (INT i = 0; i < 3; i++)
		Live(E, i, FVector(0, 0, 0), FVector(0, 0, 0));
	// Set beforehand so that the check below proves the reset clears it.
	E->bFinished = 1;
	E->ResetTrail();
	EXPECT_EQ(E->UsedSlots, 0);
	EXPECT_FALSE(E->bFinished);
	for (INT i = 0; i < 3; i++)
		EXPECT_FALSE(E->Particles(i).Flags & PF_Active);
	EXPECT_NE(appFindEngineTrailEmitterNative(TEXT("intUTrailEmitterexecResetTrail")), nullptr);
}
