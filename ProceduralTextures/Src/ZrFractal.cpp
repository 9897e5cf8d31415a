// The fractal texture base: the shared tables and random bytes, priming, the
// layout and size checks every procedural texture runs, palettes.
#include "ZrProceduralTextures.h"

#include <cmath>
#include <unordered_set>

// Builds the sine-shaped byte tables and random bytes that procedural textures share, and keeps
// the set of refused textures that decides which of them may step. Failed layout or size checks
// put a texture in that set, passing them takes it out, and CanAnimate consults it. A derived Init
// calls its base Init and then asks IsRefused before setting its own fields; a derived PostLoad
// runs its base first, so that the masks are in place. Bitmap and appFractalSourceTexels check
// format, size and byte count before handing out a texel pointer, and callers treat null as
// nothing to draw with.
BYTE UFractalTexture::PhaseTable[256];
BYTE UFractalTexture::LightPhaseTable[256];
SBYTE UFractalTexture::SignedPhaseTable[256];
BYTE UFractalTexture::SpeedRandArr[512];
INT UFractalTexture::SpeedRindex = 0;
INT UFractalTexture::StaleRindex = 0;

namespace
{
// Holds InitTables to one run. Every constructor calls it, and a second fill would replace the
// random bytes and rewind the indices that living textures share.
UBOOL GFractalTablesReady = 0;

// The textures a check refused. A texture leaves the set when it is
// destroyed or passes its checks again.
std::unordered_set<const UFractalTexture*>& RefusedTextures()
{
	static std::unordered_set<const UFractalTexture*> Set;
	return Set;
}

// The V > 0 test is needed for zero, where 0 & -1 is 0 and would pass. 64 & 63 is 0, so 64 passes;
// 96 & 95 is 64, so 96 fails; 1 passes.
UBOOL IsPowerOfTwo(INT V)
{
	return V > 0 && !(V & (V - 1));
}

UClient* FractalClient()
{
	return UTexture::__Client;
}
} // namespace

/*-----------------------------------------------------------------------------
    The shared tables.
-----------------------------------------------------------------------------*/

void UFractalTexture::InitTables()
{
	if (GFractalTablesReady)
		return;
	GFractalTablesReady = 1;
	for (INT i = 0; i < 256; i++)
	{
		// The angle in single precision, the rest in double.
		const FLOAT Angle = FLOAT(i) * (2.f * FLOAT(PI)) / 256.f;
		// One sine turn spans the 256 entries, so a BYTE phase wraps without a mask. Entry 0 gives
		// 127.95 and stores 127, entry 64 gives 255.45 and stores 255, entry 192 gives 0.45 and
		// stores 0.
		const DOUBLE Value = std::sin(DOUBLE(Angle)) * 127.5 + DOUBLE(127.45f) + 0.5;
		PhaseTable[i] = BYTE(std::clamp(appFloor(Value), 0, 255));
		// Saturates instead of wrapping: 127 becomes 159, and 223 or more becomes 255.
		LightPhaseTable[i] = BYTE(std::min(PhaseTable[i] + 32, 255));
		SignedPhaseTable[i] = SBYTE(INT(PhaseTable[i]) - 128);
	}
	for (INT i = 0; i < 512; i++)
		SpeedRandArr[i] = BYTE(appRand() & 255);
	SpeedRindex = 0;
	StaleRindex = 0;
}

// Equal seeds give equal bytes, and both indices go back to 0 so that reading starts over with
// them.
void UFractalTexture::ReseedRandomBytes(DWORD Seed)
{
	// Must come before the fill. Otherwise the first texture constructed later would run
	// InitTables and overwrite the seeded bytes.
	InitTables();
	appRandInit(Seed);
	for (INT i = 0; i < 512; i++)
		SpeedRandArr[i] = BYTE(appRand() & 255);
	SpeedRindex = 0;
	StaleRindex = 0;
}

void UFractalTexture::BlueLagunaPalette(UPalette* Palette)
{
	guard(UFractalTexture::BlueLagunaPalette);
	if (!Palette)
		return;
	struct FRun
	{
		INT R, RS, G, GS, B, BS;
	};
	// Each run starts where the one before it ends, for example red 59 + 55 = 114, so the ramp has
	// no jump at entries 64, 128 and 192.
	static const FRun Runs[4] = {
	    {0, 59, 0, 67, 0, 100},
	    {59, 55, 67, 60, 100, 97},
	    {114, 64, 127, 60, 197, 33},
	    {178, 78, 187, 69, 230, 26},
	};
	// Pads a short palette to 256 entries, because the loops below index all of them. The loops
	// leave alpha as it was.
	while (Palette->Colors.Num() < 256)
		Palette->Colors.AddItem(FColor(0, 0, 0, 255));
	for (INT k = 0; k < 4; k++)
		for (INT j = 0; j < 64; j++)
		{
			FColor& C = Palette->Colors(64 * k + j);
			// Multiplies before dividing, to keep the fraction in integers: entry 96 is k = 1, j =
			// 32, so red is 59 + 55 * 32 / 64 = 86.
			C.R = BYTE(std::min(255, Runs[k].R + Runs[k].RS * j / 64));
			C.G = BYTE(std::min(255, Runs[k].G + Runs[k].GS * j / 64));
			C.B = BYTE(std::min(255, Runs[k].B + Runs[k].BS * j / 64));
		}
	unguard;
}

/*-----------------------------------------------------------------------------
    The base object.
-----------------------------------------------------------------------------*/

UFractalTexture::UFractalTexture()
{
	bRealtime = 1;
	bParametric = 1;
	InitTables();
	TickCount = 0;
	AddPhase = 0;
	GlobalPhase = 0;
}

void UFractalTexture::Destroy()
{
	// The set is keyed by address, so an entry left behind would refuse a later texture allocated
	// at the same place.
	RefusedTextures().erase(this);
	Super::Destroy();
}

UBOOL UFractalTexture::IsRefused() const
{
	return RefusedTextures().count(this) != 0;
}

// Having no client counts as not animating, as does the client's NoFractalAnim switch. Prime lifts
// that switch for a moment to get its steps through this test.
UBOOL UFractalTexture::CanAnimate() const
{
	UClient* Client = FractalClient();
	return Client && !Client->NoFractalAnim && !IsRefused();
}

void UFractalTexture::Refuse(const TCHAR* Why)
{
	GLog->Logf(NAME_Warning, TEXT("%s: %s; the texture is refused (it keeps its bitmap and never steps)"),
	           *GetFullName(), Why);
	RefusedTextures().insert(this);
}

// Call only after the checks have passed; this is what lets a texture refused earlier step again
// once it has been corrected.
void UFractalTexture::Accept()
{
	RefusedTextures().erase(this);
}

BYTE* UFractalTexture::Bitmap()
{
	if (Format != TEXF_P8 || USize <= 0 || VSize <= 0 || !Mips.Num())
		return nullptr;
	FMipmap& M = Mips(0);
	// A lazy array with an archive but no bytes has not been read yet, so it is loaded on first
	// use.
	if (M.DataArray.SavedAr && !M.DataArray.Num())
		M.DataArray.Load();
	// The product is taken in 64 bits so that large sizes cannot overflow and slip past the test.
	if (SQWORD(M.DataArray.Num()) < SQWORD(USize) * VSize)
		return nullptr;
	return M.DataArray.GetData();
}

const BYTE* appFractalSourceTexels(UTexture* Texture)
{
	guard(appFractalSourceTexels);
	if (!Texture || Texture->Format != TEXF_P8 || Texture->USize <= 0 || Texture->VSize <= 0 || !Texture->Mips.Num())
		return nullptr;
	FMipmap& M = Texture->Mips(0);
	// A parametric source is not loaded from its archive here: it counts only if its bytes are
	// already in memory. Otherwise the size test below fails and the result is null.
	if (!Texture->bParametric && M.DataArray.SavedAr && !M.DataArray.Num())
		M.DataArray.Load();
	if (SQWORD(M.DataArray.Num()) < SQWORD(Texture->USize) * Texture->VSize)
		return nullptr;
	return M.DataArray.GetData();
	unguard;
}

UBOOL UFractalTexture::CheckScriptMember(const TCHAR* ClassName, const TCHAR* Member, INT NativeOffset)
{
	guard(UFractalTexture::CheckScriptMember);
	UClass* Script = FindObject<UClass>(GetClass()->GetOuter(), ClassName);
	if (!Script)
	{
		Refuse(*FString::Printf(TEXT("the package holds no class %s"), ClassName));
		return 0;
	}
	// Compares names without case and refuses on a different offset, since script and native code
	// would then use different memory for one field. If no property has the name, the check
	// passes.
	for (TFieldIterator<UProperty> It(Script); It; ++It)
		if (appStricmp(It->GetName(), Member) == 0 && It->Offset != NativeOffset)
		{
			GLog->Logf(NAME_Warning, TEXT("Class %s Member %s problem: Script=%i C++=%i"), ClassName, Member,
			           It->Offset, NativeOffset);
			Refuse(TEXT("its script layout differs from the native one"));
			return 0;
		}
	return 1;
	unguard;
}

UBOOL UFractalTexture::CheckClassSizes()
{
	guard(UFractalTexture::CheckClassSizes);
	struct FSizeCheck
	{
		UClass* Class;
		INT Size;
		const TCHAR* Text;
	};
	const FSizeCheck Checks[] = {
	    {UFireTexture::StaticClass(), INT(sizeof(UFireTexture)),
	     TEXT("sizeof(UFireTexture)==UFireTexture::StaticClass()->GetPropertiesSize()")},
	    {UWetTexture::StaticClass(), INT(sizeof(UWetTexture)),
	     TEXT("sizeof(UWetTexture)==UWetTexture::StaticClass()->GetPropertiesSize()")},
	    {UWaveTexture::StaticClass(), INT(sizeof(UWaveTexture)),
	     TEXT("sizeof(UWaveTexture)==UWaveTexture::StaticClass()->GetPropertiesSize()")},
	    {UFractalTexture::StaticClass(), INT(sizeof(UFractalTexture)),
	     TEXT("sizeof(UFractalTexture)==UFractalTexture::StaticClass()->GetPropertiesSize()")},
	};
	for (const FSizeCheck& C : Checks)
		if (C.Class->GetPropertiesSize() != C.Size)
		{
			GLog->Logf(NAME_Warning, TEXT("Assertion failed: %s [File:ZrFractal]"), C.Text);
			Refuse(TEXT("its script class size differs from the native one"));
			return 0;
		}
	return 1;
	unguard;
}

// Tests run from cheap to costly and the first failure gives the reason, so Bitmap, which may load
// the mip, is reached only with a valid format and size. MaxWidth 0 means no width limit. The
// caller must call Accept itself on success.
UBOOL UFractalTexture::CheckLoadedSize(INT MaxWidth)
{
	guard(UFractalTexture::CheckLoadedSize);
	FString Why;
	if (Format != TEXF_P8)
		Why = FString::Printf(TEXT("its format %i is not P8"), INT(Format));
	else if (!IsPowerOfTwo(USize) || !IsPowerOfTwo(VSize) || USize > TEXTURE_MAX_PARAMETRIC_SIZE ||
	         VSize > TEXTURE_MAX_PARAMETRIC_SIZE)
		Why = FString::Printf(TEXT("its size %ix%i is not a power of two up to %i in both directions"), USize, VSize,
		                      (INT)TEXTURE_MAX_PARAMETRIC_SIZE);
	else if (MaxWidth && USize > MaxWidth)
		Why = FString::Printf(TEXT("it is %i texels wide, more than %i"), USize, MaxWidth);
	else if (!Bitmap())
		Why = FString::Printf(TEXT("its first mip holds fewer than %ix%i bytes"), USize, VSize);
	if (Why.Len())
	{
		Refuse(*Why);
		return 0;
	}
	return 1;
	unguard;
}

void UFractalTexture::PostLoad()
{
	guard(UFractalTexture::PostLoad);
	Super::PostLoad();
	// The masks wrap coordinates by a bitwise and, which works only for power-of-two sizes: 64
	// gives 63, and 70 & 63 is 6. They are set before the size is checked, so a refused texture
	// may hold useless masks.
	UMask = USize - 1;
	VMask = VSize - 1;
	unguard;
}

void UFractalTexture::PostEditChange()
{
	guard(UFractalTexture::PostEditChange);
	Super::PostEditChange();
	// PostLoad is virtual, so an edit repeats the checks and rebuilds of the derived class too.
	// PostLoad code must therefore bear being run many times on one object.
	PostLoad();
	unguard;
}

void UFractalTexture::Init(INT InUSize, INT InVSize)
{
	guard(UFractalTexture::Init);
	if (!CheckScriptMember(TEXT("FractalTexture"), TEXT("UMask"), appFractalMemberOffset<UFractalTexture>(TEXT("UMask"))))
		return;
	if (!IsPowerOfTwo(InUSize) || !IsPowerOfTwo(InVSize) || InUSize > TEXTURE_MAX_PARAMETRIC_SIZE ||
	    InVSize > TEXTURE_MAX_PARAMETRIC_SIZE)
	{
		Refuse(*FString::Printf(TEXT("(InUSize&(InUSize-1))==0 and (InVSize&(InVSize-1))==0 do not hold for %ix%i"),
		                        InUSize, InVSize));
		return;
	}
	Format = TEXF_P8;
	UTexture::Init(InUSize, InVSize);
	UMask = USize - 1;
	VMask = VSize - 1;
	// Reached only when the layout and size tests have passed, so an earlier refusal no longer
	// applies. Derived classes read the outcome through IsRefused.
	Accept();
	unguard;
}

void UFractalTexture::TouchTexture(INT, INT, FLOAT) {}

void UFractalTexture::Prime()
{
	guard(UFractalTexture::Prime);
	// A texture that has begun priming is not primed again.
	if (PrimeCurrent != 0)
		return;
	UClient* Client = FractalClient();
	if (Client && Client->NoFractalAnim)
	{
		// ConstantTimeTick returns at once while NoFractalAnim is set, so the switch is lifted for
		// these steps and put back afterwards. The texture then stays as a still picture, with
		// bRealtime off.
		Client->NoFractalAnim = 0;
		PrimeCount = std::max<BYTE>(PrimeCount, FRACTAL_MIN_PRIME);
		while (PrimeCurrent < PrimeCount)
		{
			PrimeCurrent++;
			ConstantTimeTick();
		}
		Client->NoFractalAnim = 1;
		bRealtime = 0;
		return;
	}
	UTexture::Prime();
	unguard;
}

// Fills 256 entries from Ramp. With Laguna set, the blue palette then replaces red, green and blue
// in all of them, so only the ramp's alpha remains and entry 128, the average colour, is (114,
// 127, 197).
void UFractalTexture::MakePalette(FColor (*Ramp)(INT), UBOOL Laguna)
{
	guard(UFractalTexture::MakePalette);
	UPalette* P = static_cast<UPalette*>(
	    StaticConstructObject(UPalette::StaticClass(), GetOuter(), MakeUniqueObjectName(GetOuter(), UPalette::StaticClass())));
	P->Colors.Empty();
	for (INT i = 0; i < 256; i++)
		P->Colors.AddItem(Ramp(i));
	if (Laguna)
		BlueLagunaPalette(P);
	Palette = P;
	AverageColor = P->Colors(128);
	unguard;
}

void UFractalTexture::RehomePalette()
{
	guard(UFractalTexture::RehomePalette);
	// Nothing is copied if the palette already shares the texture's outer, or has fewer than the
	// 256 entries read below.
	if (!Palette || Palette->GetOuter() == GetOuter() || Palette->Colors.Num() < 256)
		return;
	UPalette* P = static_cast<UPalette*>(StaticConstructObject(UPalette::StaticClass(), GetOuter(), GetFName()));
	P->Colors.Empty();
	for (INT i = 0; i < 256; i++)
		P->Colors.AddItem(Palette->Colors(i));
	// ReplaceWithExisting may return a palette other than P, so the code from here on reads
	// Palette and leaves P alone.
	Palette = P->ReplaceWithExisting();
	AverageColor = Palette->Colors(128);
	GCache.Flush();
	unguard;
}
