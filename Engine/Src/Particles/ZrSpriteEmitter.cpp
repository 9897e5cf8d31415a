// The sprite emitter: its box growth, the drawing set-up and the quads it
// writes into the device's buffer; and what every emitter kind's drawing
// shares (the vertex components, the owner's frame, the particle material).
#include "ZrParticlesPrivate.h"

// Turns active particles into camera-facing, motion-aligned or fixed-plane quads, and holds the
// drawing helpers that the spark and trail emitters also call. RenderParticles sets the transform,
// fills the owner's material and submits a stream; the stream's GetStreamData calls
// FillVertexBuffer, which builds four vertices a particle in the frame that transform expects.
// FacingNormalUnit is worked out in Initialize, so that has to run before drawing and again after
// an edit.
IMPLEMENT_CLASS(USpriteEmitter)

/*-----------------------------------------------------------------------------
    Shared drawing helpers.
-----------------------------------------------------------------------------*/

INT FSpriteParticleVertex::GetComponents(FVertexComponent* Out)
{
	Out[0] = FVertexComponent(CT_Float3, FVF_Position);
	Out[1] = FVertexComponent(CT_Color, FVF_Diffuse);
	Out[2] = FVertexComponent(CT_Float2, FVF_TexCoord0);
	// The second coordinate pair carries the next sub-image, which FillVertexBuffer sets when one
	// image fades into another.
	Out[3] = FVertexComponent(CT_Float2, FVF_TexCoord0 + 1);
	return 4;
}

namespace
{
// One table serves the spark, trail and beam vertices, so those three structures must keep the
// same layout; a field added to one of them needs a table of its own.
INT LineVertexComponents(FVertexComponent* Out)
{
	Out[0] = FVertexComponent(CT_Float3, FVF_Position);
	Out[1] = FVertexComponent(CT_Color, FVF_Diffuse);
	Out[2] = FVertexComponent(CT_Float2, FVF_TexCoord0);
	return 3;
}
} // namespace

INT FSparkVertex::GetComponents(FVertexComponent* Out)
{
	return LineVertexComponents(Out);
}
INT FTrailVertex::GetComponents(FVertexComponent* Out)
{
	return LineVertexComponents(Out);
}
INT FBeamVertex::GetComponents(FVertexComponent* Out)
{
	return LineVertexComponents(Out);
}

FMatrix appParticleOwnerMatrix(const AActor* A)
{
	// The rotated unit axes become the rows and the location the fourth row, which is the layout
	// for row vectors multiplied from the left.
	const FVector Axes[3] = {appParticleRotate(FVector(1, 0, 0), A->Rotation),
	                         appParticleRotate(FVector(0, 1, 0), A->Rotation),
	                         appParticleRotate(FVector(0, 0, 1), A->Rotation)};
	FMatrix M;
	for (INT r = 0; r < 3; r++)
	{
		M.M[r][0] = Axes[r].X;
		M.M[r][1] = Axes[r].Y;
		M.M[r][2] = Axes[r].Z;
		M.M[r][3] = 0.f;
	}
	M.M[3][0] = A->Location.X;
	M.M[3][1] = A->Location.Y;
	M.M[3][2] = A->Location.Z;
	M.M[3][3] = 1.f;
	return M;
}

// Dotting with the three rotated axes applies the transpose of the rotation, which is its inverse.
// It suits directions as they are; a position needs the owner's location subtracted first.
FVector appParticleUnrotate(const FVector& V, const FRotator& R)
{
	return FVector(V | appParticleRotate(FVector(1, 0, 0), R), V | appParticleRotate(FVector(0, 1, 0), R),
	               V | appParticleRotate(FVector(0, 0, 1), R));
}

// Rodrigues' formula, with 65536 units to a turn. Axis must have unit length or the result is
// scaled. At 16384 the cosine is 0 and the sine 1, so a V at right angles to Axis becomes Axis ^
// V.
FVector appParticleRotateAbout(const FVector& V, const FVector& Axis, INT Angle)
{
	const FLOAT C = GMath.CosTab(Angle), S = GMath.SinTab(Angle);
	return V * C + (Axis ^ V) * S + Axis * ((Axis | V) * (1.f - C));
}

UBOOL appParticleUntextured(FLevelSceneNode* SceneNode)
{
	UViewport* Viewport = SceneNode ? SceneNode->Viewport : nullptr;
	return Viewport && Viewport->Actor && Viewport->Actor->RendMap == 7;
}

UBOOL appParticleWireframe(FLevelSceneNode* SceneNode)
{
	UViewport* Viewport = SceneNode ? SceneNode->Viewport : nullptr;
	return Viewport && Viewport->IsWire();
}

// The material belongs to the owner, so emitters with the same owner write to the same one. Call
// this for each draw, before SetMaterial; on a zero return nothing has been written and there is
// no material to set.
UBOOL appFillParticleMaterial(UParticleEmitter* E, FLevelSceneNode* SceneNode, UBOOL bBlendSubImages)
{
	UParticleMaterial* M = E->Owner ? E->Owner->ParticleMaterial : nullptr;
	if (!M)
		return 0;
	M->BlendMode = E->DrawStyle;
	// Only the material loses its texture in an untextured view; the emitter's own Texture stays,
	// and RenderParticles tests that one.
	M->Texture = appParticleUntextured(SceneNode) ? nullptr : E->Texture;
	M->bBlendSubImages = bBlendSubImages ? 1 : 0;
	M->bTwoSided = 1;
	M->bUseConstantColor = 0;
	M->bAlphaTest = E->bAlphaTest ? 1 : 0;
	M->AlphaRef = E->AlphaRef;
	M->bAcceptsProjectors = E->bAcceptsProjectors ? 1 : 0;
	M->bZTest = E->bZTest ? 1 : 0;
	M->bZWrite = E->bZWrite ? 1 : 0;
	M->bWireframe = appParticleWireframe(SceneNode) ? 1 : 0;
	return 1;
}

/*-----------------------------------------------------------------------------
    USpriteEmitter.
-----------------------------------------------------------------------------*/

void USpriteEmitter::Initialize(INT MaxParticles)
{
	guard(USpriteEmitter::Initialize);
	UParticleEmitter::Initialize(MaxParticles);
	// A FacingNormal near zero becomes a zero vector, and the quads of modes 4, 5 and 6 then
	// collapse.
	FacingNormalUnit = appParticleSafeUnit(FacingNormal);
	// Mode 0 takes both half-sizes from Size.X, so the Y range must not count when UpdateParticles
	// grows the box.
	if (FacingMode == 0)
		bUniformSize = 1;
	unguard;
}

void USpriteEmitter::PostEditChange()
{
	guard(USpriteEmitter::PostEditChange);
	UParticleEmitter::PostEditChange();
	CleanUp();
	Initialize(MaxParticles);
	unguard;
}

void USpriteEmitter::CleanUp()
{
	UParticleEmitter::CleanUp();
}

INT USpriteEmitter::UpdateParticles(FLOAT DeltaTime)
{
	guard(USpriteEmitter::UpdateParticles);
	const INT Live = UParticleEmitter::UpdateParticles(DeltaTime);
	if (BoundingBox.IsValid)
	{
		// With X up to 10, Y up to 30 and a PeakSizeFactor of 2 the box grows by 60, or by 20 when
		// the size is uniform. A growth that is not finite is dropped, since it would spoil the
		// box for good.
		FLOAT M = PMax(InitialSizeRange.X.Min, InitialSizeRange.X.Max);
		if (!bUniformSize)
			M = PMax(M, PMax(InitialSizeRange.Y.Min, InitialSizeRange.Y.Max));
		const FLOAT S = PeakSizeFactor * M;
		if (appIsFinite(S))
			BoundingBox = BoundingBox.ExpandBy(S);
	}
	return Live;
	unguard;
}

INT USpriteEmitter::RenderParticles(FDynamicActor* DynActor, FLevelSceneNode* SceneNode, TList<FDynamicLight*>* Lights,
                                    FRenderInterface* RI)
{
	guard(USpriteEmitter::RenderParticles);
	UParticleEmitter::RenderParticles(DynActor, SceneNode, Lights, RI);
	if (!Texture)
		return 0;
	if (UsedSlots <= 0)
		return LiveParticleCount;
	// The last update's count; script may have changed it, and the stream
	// never holds more quads than the emitter has slots.
	const INT Count = PClamp(LiveParticleCount, 0, Particles.Num());
	if (Count == 0 || !Owner || !RI)
		return 0;
	FSpriteParticleVertexStream Stream;
	Stream.Emitter = this;
	Stream.NumParticles = Count;
	Stream.SceneNode = SceneNode;
	RI->SetTransform(TT_LocalToWorld, CoordinateSystem == PTCS_Relative ? appParticleOwnerMatrix(Owner) : FMatrix::Identity);
	// Fading between sub-images is switched off in the material when each particle is to keep a
	// random one.
	if (!appFillParticleMaterial(this, SceneNode, bBlendSubImages && !bRandomSubImage))
		return 0;
	RI->EnableLighting(0, 1, 0, nullptr, 0, FSphere(FVector(0, 0, 0), 0.f));
	RI->SetMaterial(Owner->ParticleMaterial, nullptr, nullptr, nullptr);
	const INT First = RI->SetDynamicStream(VS_FixedFunction, &Stream);
	// The device's quad list takes PARTICLE_QUADS_PER_DRAW at a time.
	for (INT Done = 0; Done < Count; Done += PARTICLE_QUADS_PER_DRAW)
		RI->DrawQuads(First + Done * 4, PMin(INT(PARTICLE_QUADS_PER_DRAW), Count - Done));
	return Count;
	unguard;
}

void FSpriteParticleVertexStream::GetStreamData(void* Dest)
{
	const DWORD Start = appCycles();
	if (Emitter)
		Emitter->FillVertexBuffer(static_cast<FSpriteParticleVertex*>(Dest), SceneNode, NumParticles);
	GStats.AddDword(GEngineStats.STATS_Particle_SpriteSetup, appCycles() - Start);
}

namespace
{
// Sub-image K's rectangle of a grid of Nu x Nv (both positive); upper
// bounds capped at 1 when Cap is set.
void SubImageRect(QWORD K, INT Nu, INT Nv, UBOOL Cap, FLOAT& U0, FLOAT& V0, FLOAT& U1, FLOAT& V1)
{
	// Sub-images are numbered down the columns, not along the rows. In a grid of 4 x 2, K = 5 is
	// column 2, row 1: U from 0.5 to 0.75 and V from 0.5 to 1.
	U0 = FLOAT(DOUBLE(K / QWORD(Nv)) / DOUBLE(Nu));
	V0 = FLOAT(DOUBLE(K % QWORD(Nv)) / DOUBLE(Nv));
	U1 = U0 + 1.f / FLOAT(Nu);
	V1 = V0 + 1.f / FLOAT(Nv);
	if (Cap)
	{
		U1 = PMin(U1, 1.f);
		V1 = PMin(V1, 1.f);
	}
}

// The reference axis modes 3 and 4 cross their direction with.
FVector FacingReference(const FVector& D)
{
	// A unit vector has at least one component of 0.577 or more, so a threshold just under that
	// always finds an axis that is not parallel to D, and the cross product with it cannot vanish.
	if (PAbs(D.X) > 0.57f)
		return FVector(0, 1, 0);
	if (PAbs(D.Y) > 0.57f)
		return FVector(0, 0, 1);
	return FVector(1, 0, 0);
}

// Unlike appParticleSafeUnit, a vector too short or not finite comes back unchanged instead of as
// zero.
FVector NormalOrSame(const FVector& V)
{
	const FLOAT SizeSq = V.SizeSquared();
	return SizeSq >= 1e-8f && std::isfinite(SizeSq) ? V * (1.f / appSqrt(SizeSq)) : V;
}
} // namespace

INT USpriteEmitter::FillVertexBuffer(FSpriteParticleVertex* Dest, FLevelSceneNode* SceneNode, INT NumParticles)
{
	guard(USpriteEmitter::FillVertexBuffer);
	if (!Dest || NumParticles <= 0)
		return 0;
	FVector ViewOrigin(0, 0, 0), CameraUp(0, 0, 1), CameraRight(0, 1, 0);
	if (SceneNode)
	{
		ViewOrigin = SceneNode->ViewLocation;
		// Three screen points are taken back to world space, and subtracting the centre leaves
		// directions. Up uses a negative Y because screen Y grows downward.
		const FVector P0 = SceneNode->Deproject(FPlane(0, 0, 0, 1));
		CameraUp = SceneNode->Deproject(FPlane(0, -1000, 0, 1)) - P0;
		CameraRight = SceneNode->Deproject(FPlane(1000, 0, 0, 1)) - P0;
	}
	FVector ViewDirection = CameraRight ^ CameraUp;
	const UBOOL bRelative = CoordinateSystem == PTCS_Relative && Owner;
	// Relative particles lie in the owner's frame and the transform turns the finished quads into
	// the world. The camera has to be brought into that frame first, or camera-facing quads would
	// turn with the owner. ViewOrigin is a position and so is also shifted; the others are
	// directions.
	if (bRelative)
	{
		ViewOrigin = appParticleUnrotate(ViewOrigin - Owner->Location, Owner->Rotation);
		CameraUp = appParticleUnrotate(CameraUp, Owner->Rotation);
		CameraRight = appParticleUnrotate(CameraRight, Owner->Rotation);
		ViewDirection = appParticleUnrotate(ViewDirection, Owner->Rotation);
	}
	const FVector N4 = RotationSource == PTRS_Actor && Owner ? appParticleRotate(FacingNormalUnit, Owner->Rotation)
	                                                          : FacingNormalUnit;
	CameraUp = NormalOrSame(CameraUp);
	CameraRight = NormalOrSame(CameraRight);
	ViewDirection = NormalOrSame(ViewDirection);

	// The grid of sub-images: only when both counts are positive.
	const UBOOL bGrid = SubImagesU > 0 && SubImagesV > 0;
	const QWORD Cells = bGrid ? QWORD(SubImagesU) * QWORD(SubImagesV) : 1;
	const UBOOL bRange = !bSubImageTiming && SubImageLast != 0;
	// With First 4 and Last 8 the life is split over 4 images, so R = 0.5 gives trunc(2) + 4 = 6.
	// The 64-bit difference cannot overflow, and the floor of 1 covers a Last at or below First.
	const SQWORD Count = bRange ? PMax<SQWORD>(1, SQWORD(SubImageLast) - SQWORD(SubImageFirst)) : SQWORD(Cells);
	const UBOOL bBlend = bBlendSubImages && (!bSubImageTiming || SQWORD(SubImageTiming.Num()) <= Count);

	INT Written = 0;
	const INT Used = PMin(UsedSlots, Particles.Num());
	for (INT i = 0; i < Used && Written < NumParticles; i++)
	{
		const FParticle& P = Particles(i);
		if (!(P.Flags & PF_Active))
			continue;
		// A zero lifetime would divide by zero, so it counts as age 0.
		const FLOAT R = P.Lifetime != 0.f ? PClamp(P.Time / P.Lifetime, 0.f, 1.f) : 0.f;
		// The direction of the last movement. For a particle that has hardly moved it is zero, and
		// the quads of modes 1, 2, 3, 5 and 6 then shrink to a point.
		FVector M = P.Location - P.OldLocation;
		M = M.SizeSquared() >= 1e-8f ? appParticleSafeUnit(M) : FVector(0, 0, 0);
		// A and B are half-extents: a Size.X of 5 makes a quad 10 wide. They stay zero for an
		// unknown mode. Axis is what spin turns about, and modes 3 and 4 replace it with their
		// plane's normal.
		FVector A(0, 0, 0), B(0, 0, 0), Axis = ViewDirection;
		switch (FacingMode)
		{
		case 0:
			A = CameraUp * P.Size.X;
			B = CameraRight * P.Size.X;
			break;
		// One side follows the motion and the other is perpendicular to both the motion and the
		// line of sight, so the quad swings about its path to face the camera. Mode 2 exchanges
		// the two sides.
		case 1:
			A = M * P.Size.Y;
			B = appParticleSafeUnit(M ^ (P.Location - ViewOrigin)) * P.Size.X;
			break;
		case 2:
			A = appParticleSafeUnit(M ^ (P.Location - ViewOrigin)) * P.Size.Y;
			B = M * P.Size.X;
			break;
		case 3:
			A = (M ^ FacingReference(M)) * P.Size.Y;
			B = appParticleSafeUnit(M ^ A) * P.Size.X;
			Axis = M;
			break;
		case 4:
			A = (N4 ^ FacingReference(N4)) * P.Size.Y;
			B = appParticleSafeUnit(N4 ^ A) * P.Size.X;
			Axis = N4;
			break;
		case 5:
			A = M * P.Size.Y;
			B = (M ^ FacingNormalUnit) * P.Size.X;
			break;
		case 6:
			A = (M ^ FacingNormalUnit) * P.Size.Y;
			B = M * P.Size.X;
			break;
		case 7:
			A = CameraUp * P.Size.Y;
			B = CameraRight * P.Size.X;
			break;
		default:
			break;
		}
		if (bSpin)
		{
			INT Theta;
			if (P.SpinSpeed.X >= 0.f)
				Theta = appTrunc(P.Time * P.SpinSpeed.X + P.InitialSpin.X);
			else
				Theta = ~appTrunc(P.InitialSpin.X - P.SpinSpeed.X * P.Time);
			// Wraps the angle into one turn, negative ones included. A speed of -100 at time 2
			// with no initial spin gives ~200 = -201, which becomes 65335.
			Theta &= 65535;
			const FVector Unit = appParticleSafeUnit(Axis);
			A = appParticleRotateAbout(A, Unit, Theta);
			B = appParticleRotateAbout(B, Unit, Theta);
		}
		FLOAT U0 = 0.f, V0 = 0.f, U1 = 1.f, V1 = 1.f;
		FLOAT SU0 = 0.f, SV0 = 0.f, SU1 = 1.f, SV1 = 1.f;
		FColor Color = P.Color;
		// A Subdivision other than -1 pins the particle to one sub-image and takes precedence over
		// the choice by age.
		if (bGrid && P.Subdivision != -1)
		{
			const QWORD K = QWORD(PClamp<SQWORD>(P.Subdivision, 0, SQWORD(Cells) - 1));
			SubImageRect(K, SubImagesU, SubImagesV, 1, U0, V0, U1, V1);
		}
		else if (bGrid && P.Lifetime != 0.f)
		{
			SQWORD K;
			if (bSubImageTiming)
			{
				// Finds the first entry that R has not passed. Entries 0.25, 0.5 and 1 with R =
				// 0.3 give 1; past the last entry K stays at the entry count until the clamp
				// below.
				K = SubImageTiming.Num();
				for (INT e = 0; e < SubImageTiming.Num(); e++)
					if (!(SubImageTiming(e) < R))
					{
						K = e;
						break;
					}
			}
			else
				K = SQWORD(appTrunc(DOUBLE(R) * DOUBLE(Count))) + (SubImageLast != 0 ? SubImageFirst : 0);
			K = PClamp<SQWORD>(K, 0, SQWORD(Cells) - 1);
			SubImageRect(QWORD(K), SubImagesU, SubImagesV, 1, U0, V0, U1, V1);
			// A negative F means no fade: colour and second coordinate set keep their defaults.
			FLOAT F = -1.f;
			if (bBlend)
			{
				// The whole part of the scaled age chose the image and the fraction is the fade.
				// Four images at R = 0.6 scale to 2.4: image 2, faded 0.4 of the way to image 3,
				// an alpha of about 102.
				const DOUBLE Scaled = DOUBLE(R) * DOUBLE(Count);
				F = FLOAT(Scaled - DOUBLE(appTrunc(Scaled)));
			}
			else if (bBlendSubImages && bSubImageTiming && K < SubImageTiming.Num())
			{
				// More timing entries than sub-images: the fade runs between
				// the entries that bound R.
				const FLOAT Lo = K > 0 ? SubImageTiming(INT(K) - 1) : 0.f, Hi = SubImageTiming(INT(K));
				F = Hi > Lo ? PClamp((R - Lo) / (Hi - Lo), 0.f, 1.f) : 0.f;
			}
			if (F >= 0.f)
			{
				// The fade takes the place of the particle's own alpha in the vertex colour.
				Color.A = appTruncByte(F * 255.f);
				const SQWORD Next = K + 1 == Count ? K : PMin<SQWORD>(K + 1, SQWORD(Cells) - 1);
				SubImageRect(QWORD(Next), SubImagesU, SubImagesV, 0, SU0, SV0, SU1, SV1);
			}
		}
		const FColor C = appDeviceOrderColor(Color);
		FSpriteParticleVertex* V = Dest + Written * 4;
		// The corners go round the perimeter, with U growing along B and V growing against A. The
		// coordinate arrays below follow the same order and must change with it.
		const FVector Corner[4] = {P.Location + A - B, P.Location + A + B, P.Location - A + B, P.Location - A - B};
		const FLOAT Us[4] = {U0, U1, U1, U0}, Vs[4] = {V0, V0, V1, V1};
		const FLOAT SUs[4] = {SU0, SU1, SU1, SU0}, SVs[4] = {SV0, SV0, SV1, SV1};
		for (INT c = 0; c < 4; c++)
		{
			V[c].Position = Corner[c];
			V[c].Color = C;
			V[c].U = Us[c];
			V[c].V = Vs[c];
			V[c].U2 = SUs[c];
			V[c].V2 = SVs[c];
		}
		Written++;
	}
	// Fewer active slots than the stream holds (a spawn since the update):
	// the rest are empty quads at the origin.
	if (Written < NumParticles)
		appMemzero(Dest + Written * 4, size_t(NumParticles - Written) * 4 * sizeof(FSpriteParticleVertex));
	return 0;
	unguard;
}
