// The fire texture: its defaults, the heat table and both automata, the
// spark pool's sizing and package form, and the mouse painter.
#include "ZrProceduralTextures.h"

#include <cstdlib>

// Runs a fire on an 8-bit texture: each tick draws the live sparks into the bitmap, replaces every
// texel by a heat table entry chosen by the sum of four texels, then lays the stamps on top. The
// sparks sit in a pool kept at MaxSparks entries, of which the first SparkCount are alive; sizing
// and loading restore that shape. Mouse input reaches the pool through FirePaint. The statics here
// hold the bolt pin and the last mouse state between calls and are shared by all fire textures.
INT UFireTexture::LightPinX = 0;
INT UFireTexture::LightPinY = 0;
INT UFireTexture::LastMouseX = 0;
INT UFireTexture::LastMouseY = 0;
INT UFireTexture::LastLeftButton = 0;
INT UFireTexture::LastRightButton = 0;

namespace
{
FColor FireRamp(INT i)
{
	return FColor(BYTE(i), BYTE(i), 0, 255);
}

INT ClampPoolSize(INT MaxSparks)
{
	return MaxSparks > FIRE_MAX_SPARKS ? FIRE_MAX_SPARKS : MaxSparks < FIRE_MIN_SPARKS ? FIRE_MIN_SPARKS : MaxSparks;
}
} // namespace

/*-----------------------------------------------------------------------------
    The automata.
-----------------------------------------------------------------------------*/

void CalcSlowFire(BYTE* Bitmap, const BYTE* Table, INT USize, INT VSize)
{
	if (!Bitmap || USize < 2 || VSize < 2 || USize > FIRE_MAX_WIDTH)
		return;
	BYTE FirstRow[FIRE_MAX_WIDTH];
	// Rows are rewritten in place from the top, so row 0 is already new when the bottom row needs
	// it as its row below; this copy keeps the old texels.
	appMemcpy(FirstRow, Bitmap, USize);
	const INT Last = USize - 1;
	for (INT y = 0; y < VSize; y++)
	{
		BYTE* Row = Bitmap + y * USize;
		const BYTE* Below = y + 1 < VSize ? Row + USize : FirstRow;
		// x = 0 reads the old last texel; the last texel reads the new first.
		Row[0] = Table[Row[0] + Row[Last] + Row[1] + Below[0]];
		// Row[x - 1] is already new here, Row[x + 1] still old. Four bytes sum to at most 1020,
		// inside the table's 1024 entries.
		for (INT x = 1; x < Last; x++)
			Row[x] = Table[Row[x] + Row[x - 1] + Row[x + 1] + Below[x]];
		Row[Last] = Table[Row[Last] + Row[Last - 1] + Row[0] + Below[Last]];
	}
}

void CalcWrapFire(BYTE* Bitmap, const BYTE* Table, INT USize, INT VSize)
{
	if (!Bitmap || USize < 2 || VSize < 2)
		return;
	// The masks wrap only for power-of-two sizes: with 64 texels, x = 63 reads column 64 & 63 = 0.
	const INT UMask = USize - 1;
	const INT VMask = VSize - 1;
	for (INT y = 0; y < VSize; y++)
	{
		BYTE* Row = Bitmap + y * USize;
		const BYTE* Below = Bitmap + ((y + 1) & VMask) * USize;
		const BYTE* Below2 = Bitmap + ((y + 2) & VMask) * USize;
		for (INT x = 0; x < USize; x++)
			Row[x] = Table[Below[x] + Below[(x - 1) & UMask] + Below[(x + 1) & UMask] + Below2[x]];
	}
}

/*-----------------------------------------------------------------------------
    The object.
-----------------------------------------------------------------------------*/

UFireTexture::UFireTexture()
{
	bStampSparks = 1;
	// No heat from 0 to 255 equals -1, so PostLoad builds the table for an object that has none
	// yet.
	TableHeat = -1;
}

void UFireTexture::Destroy()
{
	Sparks.Empty();
	Super::Destroy();
}

void UFireTexture::BuildHeatTable()
{
	for (INT i = 0; i < 1024; i++)
	{
		// The average of the four texels plus 1, less a sixteenth for each step of BurnHeat below
		// 255. At 220 a sum of 400 gives 100 + 1 - 2.1875 = 98.8125, stored as 98.
		const DOUBLE V = DOUBLE(i) * 0.25 + 1.0 - DOUBLE(255 - BurnHeat) * 0.0625;
		HeatTable[i] = BYTE(std::clamp(appTrunc(V), 0, 255));
	}
	TableHeat = BurnHeat;
}

void UFireTexture::Init(INT InUSize, INT InVSize)
{
	guard(UFireTexture::Init);
	if (!CheckScriptMember(TEXT("FireTexture"), TEXT("SparkType"), appFractalMemberOffset<UFireTexture>(TEXT("SparkType"))))
		return;
	if (InUSize > FIRE_MAX_WIDTH)
	{
		Refuse(*FString::Printf(TEXT("a fire texture of %i texels is wider than %i"), InUSize, (INT)FIRE_MAX_WIDTH));
		return;
	}
	UFractalTexture::Init(InUSize, InVSize);
	if (IsRefused())
		return;
	MakePalette(&FireRamp, 1);
	SparkType = SPK_Burst;
	BurnHeat = 220;
	SparkHeat = 255;
	SparkSize = 96;
	SparkArea = 24;
	SparkFrequency = 16;
	SparkPhase = 16;
	// Speeds carry a bias: AddSpark turns 130 into 130 - 128 = 2 and, for streams, 142 into 127 -
	// 142 = -15, which is upward.
	SparkHorizSpeed = 130;
	SparkVertSpeed = 142;
	MaxSparks = 1024;
	SparkCount = 0;
	Sparks.Empty();
	Sparks.AddZeroed(MaxSparks);
	BuildHeatTable();
	unguard;
}

void UFireTexture::Clear(DWORD ClearFlags)
{
	UTexture::Clear(ClearFlags);
	if (ClearFlags & TCLEAR_Temporal)
	{
		// The pool entries stay, but with a count of 0 none is stepped. AddSpark raises the flag
		// again with the next stamp.
		bStampSparks = 0;
		SparkCount = 0;
	}
}

void UFireTexture::ResizePool()
{
	guard(UFireTexture::ResizePool);
	MaxSparks = ClampPoolSize(MaxSparks);
	SparkCount = std::clamp(SparkCount, 0, Sparks.Num());
	if (Sparks.Num() != MaxSparks)
	{
		// Shrinking below the live sparks: children go first, newest first.
		for (INT i = SparkCount - 1; i >= 0 && SparkCount > MaxSparks; i--)
			if (Sparks(i).Type > SPK_OrbitY)
				Sparks(i) = Sparks(--SparkCount);
		// When the parents alone exceed the new size, those at the end of the pool are cut.
		SparkCount = std::min(SparkCount, MaxSparks);
		if (Sparks.Num() > MaxSparks)
			Sparks.Remove(MaxSparks, Sparks.Num() - MaxSparks);
		else
			Sparks.AddZeroed(MaxSparks - Sparks.Num());
	}
	SparkCount = std::clamp(SparkCount, 0, MaxSparks);
	unguard;
}

void UFireTexture::PostLoad()
{
	guard(UFireTexture::PostLoad);
	const UBOOL LayoutOk = CheckClassSizes();
	UFractalTexture::PostLoad();
	bMasked = 0;
	if (LayoutOk)
	{
		if (CheckLoadedSize(FIRE_MAX_WIDTH))
			Accept();
	}
	RehomePalette();
	// The table depends on BurnHeat alone, so it is rebuilt only when that differs from the heat
	// it was built for.
	if (BurnHeat != TableHeat)
		BuildHeatTable();
	ResizePool();
	unguard;
}

void UFireTexture::Serialize(FArchive& Ar)
{
	guard(UFireTexture::Serialize);
	UTexture::Serialize(Ar);
	if (Ar.IsSaving() && Ar.IsPersistent())
	{
		// Children are not stored: each freed slot takes the last live
		// spark. A count outside the pool stays as it is (the load clamps
		// it); only the sparks inside the pool are written.
		INT Live = std::clamp(SparkCount, 0, Sparks.Num());
		const INT Before = Live;
		// Going downwards, the spark moved into a freed slot has already been checked, so no child
		// slips through.
		for (INT i = Live - 1; i >= 0; i--)
			if (Sparks(i).Type > SPK_OrbitY)
				Sparks(i) = Sparks(--Live);
		if (Live != Before)
			SparkCount = Live;
		if (Sparks.Num() > Live)
			Sparks.Remove(Live, Sparks.Num() - Live);
	}
	Ar << Sparks;
	if (Ar.IsLoading() && (MaxSparks != ClampPoolSize(MaxSparks) || SparkCount < 0 ||
	                       SparkCount > ClampPoolSize(MaxSparks)))
		GLog->Logf(NAME_Warning, TEXT("%s: MaxSparks %i and SparkCount %i are clamped to %i..%i and 0..MaxSparks"),
		           *GetFullName(), MaxSparks, SparkCount, (INT)FIRE_MIN_SPARKS, (INT)FIRE_MAX_SPARKS);
	// After a save the tail cut above comes back as zeroed entries, so the texture can go on
	// running; the dropped children are gone from it as well.
	if (Ar.IsLoading() || (Ar.IsSaving() && Ar.IsPersistent()))
	{
		// The stored count and pool size are clamped before they size anything.
		const INT Pool = ClampPoolSize(MaxSparks);
		if (Sparks.Num() > Pool)
			Sparks.Remove(Pool, Sparks.Num() - Pool);
		if (Sparks.Num() < Pool)
			Sparks.AddZeroed(Pool - Sparks.Num());
		if (Ar.IsLoading())
			SparkCount = std::clamp(SparkCount, 0, Pool);
	}
	unguard;
}

void UFireTexture::ConstantTimeTick()
{
	guardSlow(UFireTexture::ConstantTimeTick);
	if (!CanAnimate() || USize <= 7 || VSize <= 7 || USize > FIRE_MAX_WIDTH)
		return;
	BYTE* T = Bitmap();
	if (!T || UMask != USize - 1 || VMask != VSize - 1)
		return;
	// The automaton spreads what the sparks draw, and the stamp pass needs the automaton's result,
	// so the three steps keep this order.
	RedrawSparks();
	if (bWrapEdges)
		CalcWrapFire(T, HeatTable, USize, VSize);
	else
		CalcSlowFire(T, HeatTable, USize, VSize);
	PostDrawSparks();
	bRealtimeChanged = 1;
	unguardSlow;
}

/*-----------------------------------------------------------------------------
    Painting.
-----------------------------------------------------------------------------*/

void UFireTexture::TempDrawSpark(INT X, INT Y, INT Heat)
{
	// Coordinates wrap instead of being clipped. The second mask keeps the index inside the bitmap
	// even if UMask or VMask does not match the size.
	if (BYTE* T = Bitmap())
		T[(X & UMask & (USize - 1)) + (Y & VMask & (VSize - 1)) * USize] = BYTE(Heat);
}

void UFireTexture::TouchTexture(INT U, INT V, FLOAT Value)
{
	BYTE* T = Bitmap();
	if (T && U >= 0 && U < USize && V >= 0 && V < VSize)
		T[U + V * USize] = BYTE(appTrunc(Value));
}

void UFireTexture::DeleteSparks(INT X, INT Y, INT Radius)
{
	SparkCount = std::clamp(SparkCount, 0, Sparks.Num());
	// Distance is |dx| + |dy|, a diamond: with radius 12 an offset of (7, 5) is in reach and (7,
	// 6) is not.
	for (INT i = 0; i < SparkCount; i++)
		if (std::abs(X - INT(Sparks(i).X)) + std::abs(Y - INT(Sparks(i).Y)) <= Radius)
			Sparks(i) = Sparks(--SparkCount);
}

void UFireTexture::DrawSparkLine(INT X0, INT Y0, INT X1, INT Y1, INT)
{
	if (X0 == X1 && Y0 == Y1)
		return;
	const INT DX = std::abs(X1 - X0), DY = std::abs(Y1 - Y0);
	const INT SX = X1 > X0 ? 1 : X1 < X0 ? -1 : 0;
	const INT SY = Y1 > Y0 ? 1 : Y1 < Y0 ? -1 : 0;
	INT X = X0, Y = Y0;
	if (DX >= DY)
	{
		// Integer line stepping, with E deciding when the minor axis moves. From (0,0) to (4,2) it
		// places (0,0), (1,1), (2,1) and (3,2); the end point is left for the next segment to
		// start on.
		INT E = 2 * DY - DX;
		for (INT i = 0; i < DX; i++)
		{
			AddSpark(X, Y);
			if (E >= 0)
			{
				Y += SY;
				E += 2 * DY - 2 * DX;
			}
			else
				E += 2 * DY;
			X += SX;
		}
	}
	else
	{
		INT E = 2 * DX - DY;
		for (INT i = 0; i < DY; i++)
		{
			AddSpark(X, Y);
			if (E >= 0)
			{
				X += SX;
				E += 2 * DX - 2 * DY;
			}
			else
				E += 2 * DX;
			Y += SY;
		}
	}
}

void UFireTexture::FirePaint(INT X, INT Y, DWORD Buttons)
{
	guard(UFireTexture::FirePaint);
	const INT Left = (Buttons & 1) ? 1 : 0;
	const INT Right = (Buttons & 2) ? 1 : 0;
	const UBOOL Moved = X != LastMouseX || Y != LastMouseY;
	const UBOOL LeftChanged = Left != LastLeftButton;
	const UBOOL RightChanged = Right != LastRightButton;
	// Set before any spark is added, because SetupOscillator mirrors around the anchor; 0 means no
	// anchor.
	if (LeftChanged)
	{
		AnchorX = Left ? BYTE(X) : 0;
		AnchorY = Left ? BYTE(Y) : 0;
	}
	if (Left)
	{
		if (LeftChanged)
			AddSpark(X, Y);
		else if (Moved)
		{
			// Kinds up to SPK_Blink fill the whole path of a drag; the others get one spark per
			// mouse move.
			if (SparkType <= SPK_Blink)
				DrawSparkLine(LastMouseX, LastMouseY, X, Y, 1);
			else
				AddSpark(X, Y);
		}
		else
			CloseSpark(X, Y);
	}
	else if (LeftChanged || Moved)
		CloseSpark(X, Y);
	if (Right && (Moved || RightChanged))
		DeleteSparks(X, Y, 12);
	// Stored last, since the line above starts from the previous position.
	LastMouseX = X;
	LastMouseY = Y;
	LastLeftButton = Left;
	LastRightButton = Right;
	unguard;
}

void UFireTexture::MousePosition(DWORD Buttons, FLOAT U, FLOAT V)
{
	FirePaint(appFloor(U + 0.5f), appFloor(V + 0.5f), Buttons);
	TempDrawSpark(appTrunc(U), appTrunc(V), 255);
	TempDrawSpark(appTrunc(U + 1.f), appTrunc(V), 255);
	TempDrawSpark(appTrunc(U - 1.f), appTrunc(V), 255);
}

void UFireTexture::Click(DWORD Buttons, FLOAT U, FLOAT V)
{
	FirePaint(appFloor(U + 0.5f), appFloor(V + 0.5f), Buttons);
	TouchTexture(appTrunc(U), appTrunc(V), 255.f);
}
