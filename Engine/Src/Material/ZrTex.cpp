// Palettes, textures and cube maps: the package form and its load check,
// loading fix-ups, frame animation, level of detail, mip generation, texel
// arithmetic, and the render resources that hand mips to the device.
#include "Engine.h"
#include "ZrLaunchGlobals.h"

#include <algorithm>

IMPLEMENT_CLASS(UPalette)
IMPLEMENT_CLASS(UTexture)
IMPLEMENT_CLASS(UCubemap)

UClient* UTexture::__Client = nullptr;
// DefaultLOD calls this hook only when both it and __Client are set. With either one null the bias
// is left out of the sum.
INT (*UTexture::GetTextureLODBias)(UClient* Client, INT LODSet) = nullptr;

/*-----------------------------------------------------------------------------
    Sizes and the load check.
-----------------------------------------------------------------------------*/

INT appTextureRowBytes(INT Format, INT Width)
{
	// The result is for one row of texels, not one row of blocks. DXT1 packs 4x4 texels into 8
	// bytes, half a byte each, so a width of 256 gives 128, and a row of 64 blocks takes four
	// times that, 512 bytes.
	switch (Format)
	{
	case TEXF_P8:
	case TEXF_L8:
	case TEXF_DXT3:
	case TEXF_DXT5:
		return Width;
	case TEXF_RAW32:
	case TEXF_RGBA8:
		return Width * 4;
	case TEXF_RAW16:
	case TEXF_G16:
		return Width * 2;
	case TEXF_DXT1:
		return Width / 2;
	case TEXF_RAW24:
		return Width * 3;
	default:
		return 0;
	}
}

SQWORD appTextureMipBytes(INT Format, INT Width, INT Height)
{
	// Block formats are sized in whole blocks, so they can't use the plain width times height
	// below. A format without a case in the switch gives 0.
	if (appIsDXTFormat(Format))
		return appDXTBytes(Format, Width, Height);
	switch (Format)
	{
	case TEXF_P8:
	case TEXF_L8:
		return SQWORD(Width) * Height;
	case TEXF_RAW32:
	case TEXF_RGBA8:
		return SQWORD(Width) * Height * 4;
	case TEXF_RAW16:
	case TEXF_G16:
		return SQWORD(Width) * Height * 2;
	case TEXF_RAW24:
	case TEXF_RAW24B:
		return SQWORD(Width) * Height * 3;
	default:
		return 0;
	}
}

FString appCheckTextureMips(const FTextureFacts& F)
{
	// Returns an empty string when the facts agree, otherwise a text for the first mismatch found.
	// The order matters: the size range is settled before any line takes a logarithm or shifts by
	// a mip number, and the mip count before the loop walks the chain.
	guard(appCheckTextureMips);
	if (F.Format < 0 || F.Format >= TEXF_MAX)
		return FString::Printf(TEXT("unknown format %i"), F.Format);
	if (F.LODSet < 0 || F.LODSet >= LODSET_MAX)
		return FString::Printf(TEXT("LODSet %i is not below %i"), F.LODSet, (INT)LODSET_MAX);
	// A negative colour count means that the caller doesn't know it, and skips this test.
	// CheckMips passes -1.
	if (F.Format == TEXF_P8 && F.PaletteColors >= 0 && F.PaletteColors != 256)
		return FString::Printf(TEXT("its palette has %i colours, not 256"), F.PaletteColors);
	// A texture without mips passes here, before its sizes are looked at.
	if (F.NumMips == 0)
		return FString();
	const INT Limit = F.Parametric ? TEXTURE_MAX_PARAMETRIC_SIZE : (1 << TEXTURE_MAX_BITS);
	if (F.USize < 1 || F.VSize < 1 || F.USize > Limit || F.VSize > Limit)
		return FString::Printf(TEXT("size %ix%i is outside 1..%i"), F.USize, F.VSize, Limit);
	if (F.Mips[0].USize != F.USize || F.Mips[0].VSize != F.VSize)
		return FString::Printf(TEXT("mip 0 is %ix%i, the texture %ix%i"), F.Mips[0].USize, F.Mips[0].VSize, F.USize,
		                       F.VSize);
	// A 256x64 texture has 256 as its longer side, exponent 8, so it may hold up to 9 mips, the
	// last being 1x1. A shorter chain is accepted.
	const INT Largest = std::max(F.USize, F.VSize);
	const INT MaxMips = appCeilLogTwo(DWORD(Largest)) + 1;
	if (F.NumMips > MaxMips)
		return FString::Printf(TEXT("%i mips, a %ix%i texture allows %i"), F.NumMips, F.USize, F.VSize, MaxMips);
	if (F.UBits != appCeilLogTwo(DWORD(F.USize)) || F.VBits != appCeilLogTwo(DWORD(F.VSize)))
		return FString::Printf(TEXT("UBits/VBits %i/%i do not match %ix%i"), F.UBits, F.VBits, F.USize, F.VSize);
	for (INT i = 0; i < F.NumMips; i++)
	{
		const FTextureMipFacts& M = F.Mips[i];
		// Each side halves on its own and stops at 1: mip 4 of a 64x8 texture is 4x1.
		const INT W = std::max(1, F.USize >> i), H = std::max(1, F.VSize >> i);
		if (M.USize != W || M.VSize != H)
			return FString::Printf(TEXT("mip %i is %ix%i, not %ix%i"), i, M.USize, M.VSize, W, H);
		if (M.UBits != appCeilLogTwo(DWORD(W)) || M.VBits != appCeilLogTwo(DWORD(H)))
			return FString::Printf(TEXT("mip %i: UBits/VBits %i/%i do not match %ix%i"), i, M.UBits, M.VBits, W, H);
		// Parametric texels aren't kept in the package, since Serialize replaces them with zeroes,
		// so there is no stored size to compare.
		if (F.Parametric)
			continue;
		const SQWORD Need = appTextureMipBytes(F.Format, W, H);
		// The match is exact, so surplus bytes are refused as well as missing ones. TEXF_NODATA
		// and TEXF_RAW24B are exempt from it.
		if (M.DataBytes != Need && !(F.Format == TEXF_NODATA || F.Format == TEXF_RAW24B))
			return FString::Printf(TEXT("mip %i holds %i bytes, its %ix%i texels need %i"), i, (INT)M.DataBytes, W,
			                       H, (INT)Need);
	}
	return FString();
	unguard;
}

/*-----------------------------------------------------------------------------
    Mips.
-----------------------------------------------------------------------------*/

INT FMipmap::DataBytes() const
{
	// Texels in memory count first. Failing those, the count that operator<< read ahead is used,
	// so asking for the size doesn't load the data. A StoredBytes of -1 means that no such count
	// is known.
	return (DataArray.Num() || StoredBytes < 0) ? DataArray.Num() : StoredBytes;
}

void FMipmap::Detach()
{
	// The archive is told first, while SavedAr still names it. It keeps the address of this array,
	// which would dangle once the mip is freed or moved.
	if (DataArray.SavedAr)
		DataArray.SavedAr->DetachLazyLoader(&DataArray);
	DataArray.SavedAr = nullptr;
	DataArray.SavedPos = 0;
}

void FMipmap::SetData(const BYTE* Data, SQWORD Bytes)
{
	guard(FMipmap::SetData);
	// Detaching comes first, so that a later load can't replace the new texels with the package's.
	// Data must not point into this mip's own array, because that is emptied before the copy. Data
	// may be null when Bytes is 0, and Bytes has to fit an INT.
	Detach();
	DataArray.Empty();
	DataArray.Add(static_cast<INT>(Bytes));
	if (Bytes > 0)
		appMemcpy(DataArray.GetData(), Data, static_cast<SIZE_T>(Bytes));
	StoredBytes = -1;
	unguard;
}

FArchive& operator<<(FArchive& Ar, FMipmap& M)
{
	guard(FMipmap<<);
	if (Ar.IsLoading())
	{
		// Remembers where the array form starts, so that its element count can be found again
		// after the lazy read has moved on.
		const INT Pos = Ar.Tell();
		// The texel data stays in the package until it is asked for.
		const UBOOL SavedLazy = GLazyLoad;
		// The flag is global, so the old value is put back straight after the one read that needs
		// it.
		GLazyLoad = 1;
		Ar << M.DataArray;
		GLazyLoad = SavedLazy;
		M.StoredBytes = -1;
		if (!Ar.IsError() && Pos != INDEX_NONE)
		{
			// The load check needs the data's size: read its count ahead.
			const INT Here = Ar.Tell();
			// From this version on, a 4-byte end offset stands before the element count. Older
			// packages begin with the count itself.
			Ar.Seek(Ar.Ver() >= VER_LAZY_ARRAY_END_OFFSET ? Pos + 4 : Pos);
			INT Count = 0;
			Ar << AR_INDEX(Count);
			// Returns to the end of the array form, where the mip's sizes and exponents follow.
			Ar.Seek(Here);
			M.StoredBytes = Count;
		}
	}
	else
		Ar << M.DataArray;
	return Ar << M.USize << M.VSize << M.UBits << M.VBits;
	unguard;
}

namespace
{
// Smallest stored mip: the end offset, a one-byte count, two sizes and two
// exponents.
constexpr INT MIN_STORED_MIP = 4 + 1 + 4 + 4 + 1 + 1;

// The mip array form. Loading builds every element before reading any, so
// that no attached element moves afterwards.
void SerializeMips(FArchive& Ar, TArray<FMipmap>& Mips)
{
	guard(SerializeMips);
	if (Ar.IsLoading())
	{
		INT Count = 0;
		Ar << AR_INDEX(Count);
		// An archive that can't tell its total size gets no limit from the bytes left, only the
		// fixed one below.
		const INT Left = Ar.TotalSize() == INDEX_NONE ? MAXINT : Ar.TotalSize() - Ar.Tell();
		// The count is tested before anything is allocated for it. A stored mip takes at least 15
		// bytes, so with 100 bytes left a count above 6 can't be true.
		if (Ar.IsError() || Count < 0 || Count > 2 * (TEXTURE_MAX_BITS + 1) || Count > Left / MIN_STORED_MIP)
		{
			Ar.SetError();
			Mips.Empty();
			appThrowf(TEXT("damaged mip count %i"), Count);
		}
		Mips.Empty(Count);
		for (INT i = 0; i < Count; i++)
			new (Mips) FMipmap();
		for (INT i = 0; i < Count && !Ar.IsError(); i++)
			Ar << Mips(i);
	}
	else
	{
		INT Count = Mips.Num();
		Ar << AR_INDEX(Count);
		for (INT i = 0; i < Mips.Num(); i++)
			Ar << Mips(i);
	}
	Ar.CountBytes(SIZE_T(Mips.Num()) * sizeof(FMipmap), SIZE_T(Mips.Max()) * sizeof(FMipmap));
	unguard;
}
} // namespace

/*-----------------------------------------------------------------------------
    Palettes.
-----------------------------------------------------------------------------*/

BYTE UPalette::BestMatch(FColor Color, INT First)
{
	// Finds the colour with the smallest weighted squared distance, where green weighs 8, red 4
	// and blue 1. Only a smaller distance replaces the best so far, so the lowest index wins a
	// tie. First lets a caller keep the leading entries out of the search, as CreateMips does with
	// index 0 of masked textures.
	guardSlow(UPalette::BestMatch);
	if (First > 255)
		return static_cast<BYTE>(First);
	INT Best = First;
	INT BestDelta = MAXINT, GreenLimit = MAXINT;
	const INT Last = std::min(Colors.Num(), 256);
	for (INT i = std::max(First, 0); i < Last; i++)
	{
		const FColor& C = Colors(i);
		const INT DR = C.R - Color.R, DG = C.G - Color.G, DB = C.B - Color.B;
		// The green term alone already reaches the best distance, so this entry can't win. With a
		// best of 100 the limit is 13: a green difference of 4 squares to 16 and is skipped, since
		// 8 * 16 is 128.
		if (DG * DG >= GreenLimit)
			continue;
		const INT Delta = 8 * DG * DG + 4 * DR * DR + DB * DB;
		if (Delta < BestDelta)
		{
			BestDelta = Delta;
			GreenLimit = (Delta + 7) / 8;
			Best = i;
		}
	}
	return static_cast<BYTE>(Best);
	unguardSlow;
}

UPalette* UPalette::ReplaceWithExisting()
{
	// Looks for another palette under the same outer whose first 256 colours are the same byte for
	// byte, alpha included. It changes no references itself: the caller has to store the returned
	// palette, which is this one when no twin exists.
	guard(UPalette::ReplaceWithExisting);
	if (Colors.Num() < 256)
		return this;
	for (TObjectIterator<UPalette> It; It; ++It)
	{
		UPalette* P = *It;
		if (P == this || P->GetOuter() != GetOuter() || P->Colors.Num() < 256)
			continue;
		if (appMemcmp(P->Colors.GetData(), Colors.GetData(), 256 * sizeof(FColor)) != 0)
			continue;
		GLog->Logf(NAME_Log, TEXT("Replaced palette %s with %s"), GetName(), P->GetName());
		// Its users still point at it until they take the replacement: the
		// next collection frees it once nothing does.
		ClearFlags(RF_Public | RF_KeepUnreferenced);
		return P;
	}
	return this;
	unguard;
}

void UPalette::FixPalette()
{
	// Interleaves eight ramps of 32 colours, keeping 28 shades of each, so that shade j of ramp r
	// lands at 16 + 8 * j + r. Shade 3 of ramp 2 moves from index 67 to 42. Entries 0 to 15 and
	// 240 to 255 keep their colours.
	guard(UPalette::FixPalette);
	if (Colors.Num() < 256)
		return;
	// The new order is built in a copy, because Colors is still being read while the entries move.
	FColor T[256];
	appMemcpy(T, Colors.GetData(), sizeof(T));
	for (INT r = 0; r < 8; r++)
	{
		// Ramp 0 starts at 1, which leaves the colour at index 0 out of the ramps.
		const INT Start = r == 0 ? 1 : 32 * r;
		for (INT j = 0; j < 28; j++)
			T[16 + 8 * j + r] = Colors(Start + j);
	}
	for (INT i = 0; i < 256; i++)
	{
		Colors(i) = T[i];
		// Alpha becomes the index plus 16, wrapped to a byte: entry 239 gets 255 and entry 240
		// gets 0. Entry 0 would get 16, so it is set to 0 after the loop.
		Colors(i).A = static_cast<BYTE>((i + 16) & 255);
	}
	Colors(0).A = 0;
	unguard;
}

void UPalette::Serialize(FArchive& Ar)
{
	guard(UPalette::Serialize);
	Super::Serialize(Ar);
	Ar << Colors;
	if (Ar.IsLoading())
	{
		if (Ar.Ver() < VER_PALETTE_STORED_ALPHA)
			for (INT i = 0; i < Colors.Num(); i++)
				Colors(i).A = 255;
		// Texels are bytes that index the palette directly, so any value up to 255 must have a
		// colour. The array is emptied before the throw, so that no palette of the wrong length
		// stays behind.
		if (Colors.Num() != 256 && !Ar.IsError())
		{
			const INT Num = Colors.Num();
			Colors.Empty();
			appThrowf(TEXT("%s: a palette of %i colours, not 256"), *GetFullName(), Num);
		}
	}
	unguard;
}

/*-----------------------------------------------------------------------------
    UTexture: construction, package form, loading.
-----------------------------------------------------------------------------*/

UTexture::UTexture()
{
	guard(UTexture::UTexture);
	// The texture owns this resource from construction on, and Destroy deletes it.
	RenderInterface = new FStaticTexture(this);
	AverageColor = FColor(64, 128, 64, 0);
	MaxColor = FColor(255, 255, 255, 255);
	Format = TEXF_P8;
	Palette = nullptr;
	UBits = VBits = 0;
	USize = VSize = 0;
	CreationTime = GCurrentTime;
	ReservedScale = 1.f;
	unguard;
}

void UTexture::Destroy()
{
	guard(UTexture::Destroy);
	delete RenderInterface;
	RenderInterface = nullptr;
	// The mips detach their data from the package before the property
	// system frees the array.
	Mips.Empty();
	Super::Destroy();
	unguard;
}

FString UTexture::CheckMips()
{
	// Copies each mip's sizes and byte count into plain facts and hands them to
	// appCheckTextureMips. Lazy texels stay in the package, because DataBytes doesn't load them.
	guard(UTexture::CheckMips);
	TArray<FTextureMipFacts> Facts;
	for (INT i = 0; i < Mips.Num(); i++)
		Facts.AddItem(FTextureMipFacts{Mips(i).USize, Mips(i).VSize, Mips(i).UBits, Mips(i).VBits,
		                               SQWORD(Mips(i).DataBytes())});
	FTextureFacts F;
	F.Format = Format;
	F.USize = USize;
	F.VSize = VSize;
	F.UBits = UBits;
	F.VBits = VBits;
	F.LODSet = LODSet;
	F.Parametric = bParametric;
	F.PaletteColors = -1;
	// F only points at the array, so Facts has to outlive the check.
	F.Mips = Facts.GetData();
	F.NumMips = Facts.Num();
	return appCheckTextureMips(F);
	unguard;
}

void UTexture::Serialize(FArchive& Ar)
{
	guard(UTexture::Serialize);
	Super::Serialize(Ar);
	const UBOOL LoadSave = Ar.IsLoading() || Ar.IsSaving();
	// The texels are dropped before the mips reach the archive, so a save writes their sizes with
	// empty data. The end of this function gives the mips zeroed texels again.
	if (LoadSave && bParametric)
		for (INT i = 0; i < Mips.Num(); i++)
			Mips(i).SetData(nullptr, 0);
	if (Ar.IsLoading() && OLDbHasComp && Ar.Ver() >= VER_TEXTURE_NO_OLD_COMP)
	{
		Mips.Empty();
		appThrowf(TEXT("%s: a compressed mip array in a package of version %i"), *GetFullName(), Ar.Ver());
	}
	if (Ar.IsLoading() && OLDbHasComp)
	{
		// The package holds two mip arrays, one after the other. The first is read only to get
		// past it. The second is kept, and its own format has to replace Format before CheckMips
		// compares byte counts.
		TArray<FMipmap> Discard;
		SerializeMips(Ar, Discard);
		SerializeMips(Ar, Mips);
		Format = OldCompFormat;
		OLDbHasComp = 0;
	}
	else
		SerializeMips(Ar, Mips);
	if (Ar.IsLoading() && !Ar.IsError())
	{
		const FString Error = CheckMips();
		if (Error.Len())
		{
			// The mips go before the throw, so that nothing can later use a chain that failed the
			// check.
			Mips.Empty();
			appThrowf(TEXT("%s: %s"), *GetFullName(), *Error);
		}
	}
	// Gives each mip one zero byte per texel, so 256x128 gets 32768. Saving runs no check first,
	// so the clamp is what keeps the product within an INT there.
	if (LoadSave && bParametric)
		for (INT i = 0; i < Mips.Num(); i++)
		{
			// Checked above when loading: at most 8192 x 8192.
			const SQWORD Bytes = SQWORD(std::clamp(Mips(i).USize, 0, (INT)TEXTURE_MAX_PARAMETRIC_SIZE)) *
			                     std::clamp(Mips(i).VSize, 0, (INT)TEXTURE_MAX_PARAMETRIC_SIZE);
			Mips(i).SetData(nullptr, 0);
			Mips(i).DataArray.AddZeroed(static_cast<INT>(Bytes));
		}
	unguard;
}

void UTexture::PostLoad()
{
	guard(UTexture::PostLoad);
	Super::PostLoad();
	// A palettised texture can't be drawn or filtered without colours, so a missing palette
	// becomes a grey ramp in which index 100 is grey 100, with alpha 0.
	if (Format == TEXF_P8 && !Palette)
	{
		Palette = static_cast<UPalette*>(StaticConstructObject(UPalette::StaticClass(), GetOuter()));
		for (INT i = 0; i < 256; i++)
			Palette->Colors.AddItem(FColor(BYTE(i), BYTE(i), BYTE(i), 0));
	}
	if (Format != TEXF_P8 && Palette)
		Palette = nullptr;
	// Brings the clamp sizes into 0 to the texture's own size.
	UClamp = UClamp < 0 ? 0 : std::min(UClamp, USize);
	VClamp = VClamp < 0 ? 0 : std::min(VClamp, VSize);
	// MaxLOD is the first mip small enough that dropping further isn't allowed. For 256x256 it is
	// mip 3, 32x32; for 256x32 it is mip 1, 128x16. If no mip qualifies the last one is used, and
	// a texture without mips gets -1.
	MaxLOD = Mips.Num() - 1;
	for (INT i = 0; i < Mips.Num(); i++)
		if (Mips(i).USize <= 63 || (Mips(i).VSize <= 63 && Mips(i).USize <= 255))
		{
			MaxLOD = i;
			break;
		}
	// The animation clock starts now, so time that passed before loading isn't played back as
	// frames.
	Accumulator = 0.f;
	LastUpdateTime = GCurrentTime;
	unguard;
}

void UTexture::PostEditChange()
{
	Super::PostEditChange();
	bRealtimeChanged = 1;
}

FBaseTexture* UTexture::GetRenderInterface()
{
	return RenderInterface;
}

/*-----------------------------------------------------------------------------
    Frame animation.
-----------------------------------------------------------------------------*/

UBitmapMaterial* UTexture::Get(DOUBLE CurrentTime, UViewport* /*Viewport*/)
{
	// The update comes first, so that the frame returned belongs to CurrentTime. Until a step has
	// been made AnimCurrent is null and the texture stands for itself.
	Update(CurrentTime);
	return AnimCurrent ? static_cast<UBitmapMaterial*>(AnimCurrent) : this;
}

void UTexture::Update(DOUBLE CurrentTime)
{
	guardSlow(UTexture::Update);
	// Several calls with the same time tick once. A time that runs backwards doesn't tick, but
	// still becomes the new base, so the animation goes on from there.
	if (CurrentTime > LastUpdateTime)
	{
		if (bRealtime)
			bRealtimeChanged = 1;
		Tick(static_cast<FLOAT>(CurrentTime - LastUpdateTime));
	}
	LastUpdateTime = CurrentTime;
	unguardSlow;
}

void UTexture::Tick(FLOAT DeltaSeconds)
{
	// After priming, one tick moves the animation by one frame at most, however much time has
	// passed.
	guardSlow(UTexture::Tick);
	Prime();
	// A maximum rate of zero means no timing: each tick is one step.
	if (MaxFrameRate == 0.f)
	{
		ConstantTimeTick();
		return;
	}
	// Rates from data: NaN counts as the lowest rate; steps are finite.
	auto Clamp = [](FLOAT Rate) { return Rate >= 0.1f ? (Rate <= 100.f ? Rate : 100.f) : 0.1f; };
	// With a maximum rate of 10 and a minimum of 5, steps come no closer than 0.1 seconds and the
	// upper time is 0.2. A minimum rate of 0 counts as 0.1, which makes the upper time 10 seconds.
	const FLOAT MinTime = 1.f / Clamp(MaxFrameRate);
	const FLOAT MaxTime = 1.f / Clamp(MinFrameRate);
	// Only NaN differs from itself, so such a step is left out rather than spoiling the sum for
	// good.
	if (DeltaSeconds == DeltaSeconds)
		Accumulator += DeltaSeconds;
	if (!(Accumulator == Accumulator))
		Accumulator = 0.f;
	if (Accumulator < MinTime)
		return;
	if (Accumulator < MaxTime)
	{
		// Between the two times the remainder is dropped: 0.15 seconds at rates 10 and 5 gives one
		// step and starts again from 0.
		ConstantTimeTick();
		Accumulator = 0.f;
	}
	else
	{
		ConstantTimeTick();
		// When ticks come too slowly the remainder is kept, but no more than one MaxTime of it. At
		// rates 10 and 5 a stall of 0.5 seconds steps once, leaves 0.3 and is cut to 0.2, so the
		// next tick steps at once.
		Accumulator -= MaxTime;
		if (Accumulator > MaxTime)
			Accumulator = MaxTime;
	}
	unguardSlow;
}

void UTexture::Prime()
{
	// Runs the steps still owed up to PrimeCount before the first timed one. Afterwards it costs
	// one comparison a tick.
	while (PrimeCurrent < PrimeCount)
	{
		PrimeCurrent++;
		ConstantTimeTick();
	}
}

void UTexture::ConstantTimeTick()
{
	// A null AnimCurrent stands for this texture, the head of the chain. Stepping past the end
	// comes back to the head, so three linked frames play 1, 2, 3, 1.
	if (!AnimCurrent)
		AnimCurrent = this;
	AnimCurrent = AnimCurrent->AnimNext;
	if (!AnimCurrent)
		AnimCurrent = this;
}

ALevelInfo* UTexture::ClientViewLevelInfo(UBOOL AnyViewport)
{
	// Returns the level of the first viewport that has a player in one. With AnyViewport zero only
	// viewport 0 is looked at, and the answer is null if it has no such player.
	if (!__Client)
		return nullptr;
	for (INT i = 0; i < __Client->Viewports.Num(); i++)
	{
		UViewport* Viewport = __Client->Viewports(i);
		APlayerController* Actor = Viewport ? Viewport->Actor : nullptr;
		if (Actor && Actor->XLevel)
			return Actor->XLevel->GetLevelInfo();
		if (!AnyViewport)
			break;
	}
	return nullptr;
}

UBOOL UTexture::EngineColorsLODSet(INT LODSet)
{
	UGameEngine* GameEngine = __Client ? Cast<UGameEngine>(__Client->Engine) : nullptr;
	if (!GameEngine)
		return 0;
	const ALevelInfo* Info = ClientViewLevelInfo(0);
	// The colouring flags count only in a standalone game. Without a level to ask, the answer is
	// no.
	if (!Info || Info->NetMode != NM_Standalone)
		return 0;
	switch (LODSet)
	{
	case LODSET_World:
		return GameEngine->bColorWorldTextures;
	case LODSET_PlayerSkin:
	case LODSET_WeaponSkin:
		return GameEngine->bColorSkinTextures;
	case LODSET_Interface:
		return GameEngine->bColorInterfaceTextures;
	default:
		return 0;
	}
}

INT UTexture::DefaultLOD()
{
	// Summed wide: the offset comes from a map and the bias from the ini.
	SQWORD LOD = BaseLOD;
	if (__Client && GetTextureLODBias)
		LOD += GetTextureLODBias(__Client, LODSet);
	// The offset counts by its size alone, so -2 drops two mips just as 2 does. It is widened
	// before the sign changes, because the lowest INT has no positive counterpart.
	if (__Client && !GIsEditor && LODSet == LODSET_World)
		if (const ALevelInfo* Info = ClientViewLevelInfo(1))
			LOD += Info->WorldTextureLODOffset < 0 ? -SQWORD(Info->WorldTextureLODOffset)
			                                       : SQWORD(Info->WorldTextureLODOffset);
	// With BaseLOD 0, a bias of 1 and an offset of -2 the sum is 3, and a MaxLOD of 2 brings it
	// back to 2.
	if (LOD < MinLOD)
		LOD = MinLOD;
	else if (LOD >= MaxLOD)
		LOD = MaxLOD;
	return INT(LOD);
}

/*-----------------------------------------------------------------------------
    Initialising, clearing and texel arithmetic.
-----------------------------------------------------------------------------*/

void UTexture::Init(INT InUSize, INT InVSize)
{
	guard(UTexture::Init);
	// Zero passes this test, which lets a new texture with sizes of 0 be initialised. The
	// requested sizes are held to at least 1 separately.
	auto PowerOfTwo = [](INT V) { return V >= 0 && !(V & (V - 1)); };
	if (!PowerOfTwo(USize) || !PowerOfTwo(VSize) || !PowerOfTwo(InUSize) || !PowerOfTwo(InVSize) || InUSize < 1 ||
	    InVSize < 1 || InUSize > TEXTURE_MAX_PARAMETRIC_SIZE || InVSize > TEXTURE_MAX_PARAMETRIC_SIZE)
	{
		GLog->Logf(NAME_Warning, TEXT("%s: cannot initialise %ix%i (sizes are powers of two up to %i)"),
		           *GetFullName(), InUSize, InVSize, (INT)TEXTURE_MAX_PARAMETRIC_SIZE);
		return;
	}
	USize = UClamp = InUSize;
	VSize = VClamp = InVSize;
	UBits = static_cast<BYTE>(appCeilLogTwo(DWORD(USize)));
	VBits = static_cast<BYTE>(appCeilLogTwo(DWORD(VSize)));
	// Both sides are powers of two, so the exponents add up to the exact texel count: 256x64 gives
	// 1 << 14, or 16384.
	const SQWORD Texels = SQWORD(1) << (UBits + VBits);
	const SQWORD Bytes = Format == TEXF_RGBA8 ? Texels * 4 : Format == TEXF_G16 ? Texels * 2 : Texels;
	// The old chain goes, and only mip 0 is made, filled with zeroes. CreateMips can add the
	// smaller ones.
	Mips.Empty();
	FMipmap* M = new (Mips) FMipmap(UBits, VBits);
	M->DataArray.AddZeroed(static_cast<INT>(Bytes));
	unguard;
}

void UTexture::Clear(DWORD ClearFlags)
{
	if (ClearFlags & TCLEAR_Bitmap)
		for (INT i = 0; i < Mips.Num(); i++)
			if (Mips(i).DataArray.Num())
				appMemzero(Mips(i).DataArray.GetData(), Mips(i).DataArray.Num());
}

void UTexture::Clear(FColor Color)
{
	guard(UTexture::Clear);
	if (Format != TEXF_RGBA8 || !Mips.Num())
		return;
	// The texels may still be in the package, so they are loaded before being counted. Only mip 0
	// is filled; smaller mips keep their old content.
	Mips(0).DataArray.Load();
	const SQWORD Texels = std::min(SQWORD(USize) * VSize, SQWORD(Mips(0).DataArray.Num() / 4));
	FColor* T = reinterpret_cast<FColor*>(Mips(0).DataArray.GetData());
	for (SQWORD i = 0; i < Texels; i++)
		T[i] = Color;
	unguard;
}

void UTexture::ArithOp(UTexture* Source, ETextureArithOp Op)
{
	guard(UTexture::ArithOp);
	if (!Source || Format != TEXF_RGBA8 || !Mips.Num() || USize <= 0 || VSize <= 0)
		return;
	// Both textures' texels are loaded and measured before a pointer to them is taken, since
	// loading can move the data.
	Mips(0).DataArray.Load();
	if (Mips(0).DataArray.Num() < USize * VSize * 4)
		return;
	// A source that has no mips, isn't RGBA8 or holds too little data leaves this null and counts
	// as all zeroes. TAO_Assign then blanks the texture, while TAO_Add leaves it as it was.
	const FColor* Src = nullptr;
	INT SU = 0, SV = 0;
	if (Source->Mips.Num() && Source->Format == TEXF_RGBA8)
	{
		Source->Mips(0).DataArray.Load();
		SU = Source->USize;
		SV = Source->VSize;
		if (SU > 0 && SV > 0 && Source->Mips(0).DataArray.Num() >= SU * SV * 4)
			Src = reinterpret_cast<const FColor*>(Source->Mips(0).DataArray.GetData());
	}
	FColor* Dst = reinterpret_cast<FColor*>(Mips(0).DataArray.GetData());
	const FLOAT ScaleU = Src ? FLOAT(SU) / USize : 0.f, ScaleV = Src ? FLOAT(SV) / VSize : 0.f;
	for (INT y = 0; y < VSize; y++)
		for (INT x = 0; x < USize; x++)
		{
			FColor S(0, 0, 0, 0);
			if (Src)
			{
				// Takes the nearest source texel without blending: a source 8 wide read into 4
				// texels uses columns 0, 2, 4 and 6. The clamp keeps rounding from stepping past
				// the last column.
				const INT sx = std::clamp(appTrunc(x * ScaleU), 0, SU - 1);
				const INT sy = std::clamp(appTrunc(y * ScaleV), 0, SV - 1);
				S = Src[sy * SU + sx];
			}
			FColor& D = Dst[y * USize + x];
			switch (Op)
			{
			case TAO_Assign:
				D = S;
				break;
			case TAO_Add:
				// Bytes add as INTs, so 200 + 100 is 300 and is cut to 255 instead of wrapping.
				D = FColor(BYTE(std::min(D.R + S.R, 255)), BYTE(std::min(D.G + S.G, 255)),
				           BYTE(std::min(D.B + S.B, 255)), BYTE(std::min(D.A + S.A, 255)));
				break;
			case TAO_Subtract:
				D = FColor(BYTE(std::max(D.R - S.R, 0)), BYTE(std::max(D.G - S.G, 0)), BYTE(std::max(D.B - S.B, 0)),
				           BYTE(std::max(D.A - S.A, 0)));
				break;
			case TAO_Multiply:
				D = FColor(BYTE(D.R * S.R / 255), BYTE(D.G * S.G / 255), BYTE(D.B * S.B / 255), BYTE(D.A * S.A / 255));
				break;
			case TAO_AssignAlphaAsGrey:
				D = FColor(S.A, S.A, S.A, 255);
				break;
			case TAO_DarkenByAlpha:
				// A source alpha of 51 keeps 204/255 of the colour, so 200 becomes 160. The result
				// is made opaque.
				D = FColor(BYTE(D.R * (255 - S.A) / 255), BYTE(D.G * (255 - S.A) / 255),
				           BYTE(D.B * (255 - S.A) / 255), 255);
				break;
			case TAO_RedToRed:
				D.R = S.R;
				break;
			case TAO_RedToGreen:
				D.G = S.R;
				break;
			case TAO_RedToBlue:
				D.B = S.R;
				break;
			case TAO_RedToAlpha:
				D.A = S.R;
				break;
			default:
				break;
			}
		}
	unguard;
}

/*-----------------------------------------------------------------------------
    Mip generation.
-----------------------------------------------------------------------------*/

namespace
{
// A colour as four floats 0..1.
struct FColorF
{
	FLOAT X = 0, Y = 0, Z = 0, W = 0;
	FColorF() = default;
	FColorF(FLOAT InX, FLOAT InY, FLOAT InZ, FLOAT InW) : X(InX), Y(InY), Z(InZ), W(InW) {}
	FColorF operator+(const FColorF& O) const { return FColorF(X + O.X, Y + O.Y, Z + O.Z, W + O.W); }
	FColorF operator*(FLOAT S) const { return FColorF(X * S, Y * S, Z * S, W * S); }
	FColorF operator/(FLOAT S) const { return FColorF(X / S, Y / S, Z / S, W / S); }
};
FColor ToColor(const FColorF& P)
{
	auto C = [](FLOAT V)
	{
		// Rounds down, so 0.5 becomes 127. Values outside 0..1 are cut to the ends of the byte
		// range.
		const INT I = appFloor(V * 255.f);
		return BYTE(I < 0 ? 0 : I > 255 ? 255 : I);
	};
	return FColor(C(P.X), C(P.Y), C(P.Z), C(P.W));
}
FColorF ToPlane(FColor C)
{
	const FLOAT Inv = 1.f / 255.f;
	return FColorF(C.R * Inv, C.G * Inv, C.B * Inv, C.A * Inv);
}
} // namespace

void UTexture::CreateMips(UBOOL FullMips, UBOOL Downsample, UBOOL UseBorderColor, FColor BorderColor)
{
	// Checks the format and data, takes the average colour of mip 0, drops the old chain,
	// allocates a new one and filters each mip from the one above. The early returns before the
	// removal leave the existing mips alone.
	guard(UTexture::CreateMips);
	if (UseBorderColor && Format != TEXF_RGBA8)
		appFailAssert("Format == TEXF_RGBA8", __FILE__, __LINE__);
	if (UseBorderColor && !Downsample)
		appFailAssert("Downsample", __FILE__, __LINE__);
	if (!Mips.Num() || UBits > TEXTURE_MAX_BITS || VBits > TEXTURE_MAX_BITS)
		return;
	FMipmap& Top = Mips(0);
	Top.DataArray.Load();
	const INT W0 = Top.USize, H0 = Top.VSize;
	const SQWORD Texels0 = SQWORD(W0) * H0;
	const UBOOL Palettised = Format == TEXF_P8;
	if (Palettised && (!Palette || Palette->Colors.Num() < 256))
	{
		// A package's palettised texture without a full palette keeps its
		// mips.
		appFaultf(this, TEXT("%s: no palette of 256 colours; no mips made"), *GetFullName());
		return;
	}
	const BYTE* Data0 = Top.DataArray.GetData();
	const SQWORD Have = Top.DataArray.Num();
	switch (Format)
	{
	case TEXF_P8:
	case TEXF_L8:
	case TEXF_RGBA8:
		if (W0 <= 0 || H0 <= 0 || Have < appTextureMipBytes(Format, W0, H0))
			return;
		break;
	case TEXF_DXT1:
	case TEXF_DXT3:
	case TEXF_DXT5:
	case TEXF_G16:
		return;
	default:
		GLog->Logf(TEXT("Can't create mips for texture format %d"), (INT)Format);
		return;
	}
	// The average colour of mip 0.
	FColorF Sum(0, 0, 0, 0);
	// With a border colour the average is that colour, and the texels aren't read for it.
	if (Format == TEXF_RGBA8 && UseBorderColor)
		AverageColor = BorderColor;
	else
	{
		for (SQWORD i = 0; i < Texels0; i++)
		{
			FColorF C;
			if (Format == TEXF_P8)
				C = ToPlane(Palette->Colors(Data0[i]));
			else if (Format == TEXF_L8)
				C = ToPlane(FColor(Data0[i], Data0[i], Data0[i], Data0[i]));
			else
				C = ToPlane(reinterpret_cast<const FColor*>(Data0)[i]);
			Sum = Sum + C;
		}
		AverageColor = ToColor(Sum / static_cast<FLOAT>(Texels0));
	}
	// Masking is judged by palette index 0 below, so it has no meaning in a format without a
	// palette.
	if (Format != TEXF_P8)
		bMasked = 0;
	// Top and Data0 must not be used from here on: adding mips can reallocate the array and move
	// its elements.
	while (Mips.Num() > 1)
		Mips.Remove(Mips.Num() - 1);
	if (FullMips)
	{
		const INT BytesPerTexel = Format == TEXF_RGBA8 ? 4 : 1;
		// Goes on until both exponents have reached 0. An 8x2 texture has exponents 3 and 1 and
		// gets 4x1, 2x1 and 1x1.
		for (INT n = 1; UBits - n >= 0 || VBits - n >= 0; n++)
		{
			const INT U = std::max(UBits - n, 0), V = std::max(VBits - n, 0);
			new (Mips) FMipmap(BYTE(U), BYTE(V), (1 << (U + V)) * BytesPerTexel);
		}
	}
	// Without Downsample the mips have their sizes, but nothing is filtered into them.
	if (!Downsample || Mips.Num() < 2)
		return;
	// Holds the previous level's colours as floats. Filtering from these rather than from the
	// stored texels keeps rounding and palette matching from adding up down the chain.
	TArray<FColorF> Prev;
	for (INT Level = 1; Level < Mips.Num(); Level++)
	{
		FMipmap& S = Mips(Level - 1);
		FMipmap& D = Mips(Level);
		const INT W = S.USize, H = S.VSize, DW = D.USize, DH = D.VSize;
		const BYTE* SData = S.DataArray.GetData();
		BYTE* DData = D.DataArray.GetData();
		auto SourceColor = [&](INT X, INT Y) -> FColorF
		{
			const INT i = Y * W + X;
			if (Level > 1)
				return Prev(i);
			if (Format == TEXF_P8)
				return ToPlane(Palette->Colors(SData[i]));
			if (Format == TEXF_L8)
				return ToPlane(FColor(SData[i], SData[i], SData[i], SData[i]));
			return ToPlane(reinterpret_cast<const FColor*>(SData)[i]);
		};
		TArray<FColorF> Next;
		Next.AddZeroed(DW * DH);
		for (INT y = 0; y < DH; y++)
			for (INT x = 0; x < DW; x++)
			{
				// Each texel averages a 2x2 square of the level above. When that level is one
				// texel wide or high, the same texel is taken twice, so dividing by four still
				// gives the true average.
				const INT X0 = std::min(2 * x, W - 1), X1 = std::min(W == 1 ? 2 * x : 2 * x + 1, W - 1);
				const INT Y0 = std::min(2 * y, H - 1), Y1 = std::min(H == 1 ? 2 * y : 2 * y + 1, H - 1);
				const INT Xs[4] = {X0, X1, X0, X1}, Ys[4] = {Y0, Y0, Y1, Y1};
				const INT Out = y * DW + x;
				FColorF Color(0, 0, 0, 0);
				if (bMasked && Format == TEXF_P8)
				{
					// Index 0 is the transparent one. Only the other samples count, so the colour
					// behind the mask doesn't bleed into the edges.
					INT Counted = 0;
					for (INT k = 0; k < 4; k++)
						if (SData[Ys[k] * W + Xs[k]] != 0)
						{
							Color = Color + SourceColor(Xs[k], Ys[k]);
							Counted++;
						}
					// Fewer than two solid samples make the result transparent: indices 0, 0, 0, 7
					// give 0, while 0, 0, 5, 7 give the average of the last two colours.
					if (Counted < 2)
					{
						DData[Out] = 0;
						Next(Out) = FColorF(0, 0, 0, 1);
					}
					else
					{
						Color = Color / static_cast<FLOAT>(Counted);
						Next(Out) = Color;
						// The search starts at 1, so that a solid texel can't turn into the
						// transparent index.
						DData[Out] = Palette->BestMatch(ToColor(Color), 1);
					}
					continue;
				}
				// The outer ring of every mip made here takes the border colour, so mips up to two
				// texels wide or high consist of nothing else.
				if (UseBorderColor && (x == 0 || y == 0 || x == DW - 1 || y == DH - 1))
					Color = ToPlane(BorderColor);
				else
				{
					for (INT k = 0; k < 4; k++)
						Color = Color + SourceColor(Xs[k], Ys[k]);
					Color = Color * 0.25f;
				}
				Next(Out) = Color;
				// L8 colours carry the same grey in all their channels, so red alone is enough for
				// the last case.
				if (Format == TEXF_P8)
					DData[Out] = Palette->BestMatch(ToColor(Color), 0);
				else if (Format == TEXF_RGBA8)
					reinterpret_cast<FColor*>(DData)[Out] = ToColor(Color);
				else
					DData[Out] = ToColor(Color).R;
			}
		Prev = Next;
	}
	unguard;
}

void UTexture::CreateColorRange()
{
	guard(UTexture::CreateColorRange);
	// Without a full palette there is nothing to look up, so the maximum is taken to be white.
	if (!Palette || Palette->Colors.Num() < 256)
	{
		MaxColor = FColor(255, 255, 255, 255);
		return;
	}
	MaxColor = FColor(0, 0, 0, 0);
	for (INT m = 0; m < Mips.Num(); m++)
	{
		Mips(m).DataArray.Load();
		for (INT i = 0; i < Mips(m).DataArray.Num(); i++)
		{
			const FColor C = Palette->Colors(Mips(m).DataArray(i));
			// Each channel keeps its own maximum over all mips, so MaxColor needn't be a colour
			// the texture contains: pure red and pure blue give 255, 0, 255.
			MaxColor = FColor(std::max(MaxColor.R, C.R), std::max(MaxColor.G, C.G), std::max(MaxColor.B, C.B),
			                  std::max(MaxColor.A, C.A));
		}
	}
	unguard;
}

/*-----------------------------------------------------------------------------
    Cube maps.
-----------------------------------------------------------------------------*/

UCubemap::UCubemap()
{
	// The cube map owns this resource, and its Destroy deletes it before the base class cleans up.
	CubemapInterface = new FStaticCubemap(this);
}

void UCubemap::Destroy()
{
	guard(UCubemap::Destroy);
	delete CubemapInterface;
	CubemapInterface = nullptr;
	Super::Destroy();
	unguard;
}

FBaseTexture* UCubemap::GetRenderInterface()
{
	return CubemapInterface;
}
