// Procedural sounds, sound groups, the listener effect, and the WAV
// reductions for low-quality sound.
#include "ZrAudio.h"
#include "ZrPackageFind.h"

// Gives sounds that play other sounds, and shrinks WAV data in memory. A procedural sound alters
// the pitch of its base and a group picks a member by weight; RenderSoundPlay follows such links
// down to the sound that is really played, and the other calls are then answered by that sound. A
// shared depth counter ends chains that loop. The WAV half works in two steps: a reduction
// rewrites the samples in place and sets NewDataSize, then UpdateWaveData mends the headers and
// cuts the array. Until that second step SampleDataSize still holds the old size, which a further
// reduction would take as its input length.
IMPLEMENT_CLASS(UProceduralSound)
IMPLEMENT_CLASS(USoundGroup)
IMPLEMENT_CLASS(UI3DL2Listener)

/*-----------------------------------------------------------------------------
    Nesting.
-----------------------------------------------------------------------------*/

namespace
{
// How deep the current chain of forwarding calls is. A group or
// procedural sound past MAX_SOUND_NESTING answers as an invalid sound, so
// a cycle stored in a package ends instead of recursing.
INT GSoundNesting = 0;

// Counts one level for as long as it lives, so every return path, early ones included, gives the
// level back. Copying is disabled because a copy would lower the counter without having raised it.
// The counter is shared by all sounds, so mixed chains of groups and procedural sounds add up.
struct FSoundNesting
{
	FSoundNesting() { GSoundNesting++; }
	~FSoundNesting() { GSoundNesting--; }
	FSoundNesting(const FSoundNesting&) = delete;
	FSoundNesting& operator=(const FSoundNesting&) = delete;
	UBOOL TooDeep() const { return GSoundNesting > MAX_SOUND_NESTING; }
};
} // namespace

// The answers a group or procedural sound takes from the sound it plays
// (Target), or its own empty ones while that is not a valid sound.
#define ZR_FORWARD_SOUND_DATA(Class, Target)                                                                           \
	FSoundData& Class::GetData() { return IsValid() ? Target->GetData() : Data; }                                     \
	FName Class::GetFileType() { return IsValid() ? Target->GetFileType() : FileType; }                               \
	void Class::SetFileType(FName InType)                                                                              \
	{                                                                                                                  \
		if (IsValid())                                                                                                 \
			Target->SetFileType(InType);                                                                               \
	}                                                                                                                  \
	const TCHAR* Class::GetFilename() { return IsValid() ? Target->GetFilename() : TEXT(""); }                         \
	INT Class::GetOriginalSize() { return IsValid() ? Target->GetOriginalSize() : 0; }                                 \
	void* Class::GetHandle() { return IsValid() ? Target->GetHandle() : nullptr; }                                     \
	void Class::SetHandle(void* InHandle)                                                                              \
	{                                                                                                                  \
		if (IsValid())                                                                                                 \
			Target->SetHandle(InHandle);                                                                               \
	}                                                                                                                  \
	INT Class::GetFlags() { return IsValid() ? Target->GetFlags() : 0; }                                               \
	void Class::SetDuration(FLOAT InDuration)                                                                          \
	{                                                                                                                  \
		if (IsValid())                                                                                                 \
			Target->SetDuration(InDuration);                                                                           \
	}

/*-----------------------------------------------------------------------------
    UProceduralSound.
-----------------------------------------------------------------------------*/

void UProceduralSound::Serialize(FArchive& Ar)
{
	guard(UProceduralSound::Serialize);
	// The call goes straight to UObject, so USound's own serialization is not run and no sample
	// data is stored for this object.
	UObject::Serialize(Ar);
	Ar << Weight;
	Ar << *reinterpret_cast<UObject**>(&BaseSound);
	Ar << PitchModification << VolumeModification << PitchVariance << VolumeVariance;
	if (Ar.IsLoading())
	{
		// Groups add weights into a running sum when they pick, which relies on no weight being
		// negative.
		Weight = appAudioClamp(Weight, 0.f, 1.e6f, 0.f);
		// The reference is read as a plain UObject, so an object of another class could arrive
		// here; it must be dropped before a USound method is called on it.
		if (BaseSound && !BaseSound->IsA(USound::StaticClass()))
			BaseSound = nullptr;
		PitchModification = appAudioClamp(PitchModification, -100.f, 1.e4f, 0.f);
		VolumeModification = appAudioClamp(VolumeModification, -100.f, 1.e4f, 0.f);
		PitchVariance = appAudioClamp(PitchVariance, -100.f, 1.e4f, 0.f);
		VolumeVariance = appAudioClamp(VolumeVariance, -100.f, 1.e4f, 0.f);
	}
	unguard;
}

void UProceduralSound::Destroy()
{
	// A procedural sound has no device buffer of its own.
	UObject::Destroy();
}

void UProceduralSound::PostEditChange()
{
	guard(UProceduralSound::PostEditChange);
	UObject::PostEditChange();
	for (FLOAT* P : {&PitchModification, &VolumeModification, &PitchVariance, &VolumeVariance})
		if (!(*P >= -100.f))
			*P = -100.f;
	unguard;
}

// Returns the sound at the end of the chain, or this when there is nothing to forward to. Pitch is
// multiplied at each level, so a procedural sound on top of another combines both: factors 1.2 and
// 0.5 give 0.6.
USound* UProceduralSound::RenderSoundPlay(FLOAT* Volume, FLOAT* Pitch)
{
	guard(UProceduralSound::RenderSoundPlay);
	FSoundNesting Nesting;
	// A group as the base is valid only once it has picked, which it does
	// below: the device checks the rendered sound.
	if (Nesting.TooDeep() || !BaseSound || BaseSound == this)
		return this;
	// The values are percentages: a modification of 20 with no variance gives 1.2. The result is
	// kept because GetDuration divides by it, so the duration matches the latest play.
	RenderedPitchModification = 1.f + PitchModification * 0.01f + appSRand() * PitchVariance * 0.01f;
	if (Pitch)
	{
		*Pitch *= RenderedPitchModification;
		if (!(*Pitch >= 0.f))
			*Pitch = 0.f;
	}
	return BaseSound->RenderSoundPlay(Volume, Pitch);
	unguard;
}

UBOOL UProceduralSound::IsValid()
{
	FSoundNesting Nesting;
	return !Nesting.TooDeep() && BaseSound && BaseSound != this && BaseSound->IsValid();
}

ZR_FORWARD_SOUND_DATA(UProceduralSound, BaseSound)

FLOAT UProceduralSound::GetDuration()
{
	guard(UProceduralSound::GetDuration);
	// A pitch of 0 or less never finishes: it has no duration.
	if (!IsValid() || !(RenderedPitchModification > 0.f))
		return 0.f;
	// IsValid has checked the picked members only, while a group's GetDuration follows its first
	// member, so this path needs its own level to end a loop.
	FSoundNesting Nesting;
	return BaseSound->GetDuration() / RenderedPitchModification;
	unguard;
}

FLOAT UProceduralSound::GetRadius()
{
	return IsValid() ? BaseSound->GetRadius() : 0.f;
}

FLOAT UProceduralSound::GetVelocityScale()
{
	return IsValid() ? BaseSound->GetVelocityScale() : 0.f;
}

void UProceduralSound::Load()
{
	FSoundNesting Nesting;
	if (!Nesting.TooDeep() && IsValid())
		BaseSound->Load();
}

/*-----------------------------------------------------------------------------
    USoundGroup.
-----------------------------------------------------------------------------*/

void USoundGroup::Serialize(FArchive& Ar)
{
	guard(USoundGroup::Serialize);
	UObject::Serialize(Ar);
	// Newer data stores the members themselves. Older data stores just a package name, from which
	// PostLoad rebuilds the list.
	if (Ar.LicenseeVer() > 26)
	{
		Ar << *reinterpret_cast<TArray<UObject*>*>(&Sounds);
		if (Ar.IsLoading())
		{
			// Members that are not sounds (a damaged package) are dropped.
			for (INT i = Sounds.Num() - 1; i >= 0; i--)
				if (!Sounds(i) || !Sounds(i)->IsA(USound::StaticClass()))
					Sounds.Remove(i);
			// Marks the total as not yet computed; RenderSoundPlay sums the weights again before
			// using it.
			TotalWeight = -1.f;
		}
	}
	else
		Ar << Package;
	// The picked sound is neither written to nor read from a package, but archives that just walk
	// an object's references get to see it.
	if (!Ar.IsLoading() && !Ar.IsSaving())
		Ar << *reinterpret_cast<UObject**>(&RenderedSound);
	unguard;
}

void USoundGroup::Destroy()
{
	// The handle belongs to the member being played, so there is none to release here.
	UObject::Destroy();
}

void USoundGroup::PostLoad()
{
	guard(USoundGroup::PostLoad);
	Super::PostLoad();
	if (Package.Len())
		RefreshGroup(Package);
	unguard;
}

void USoundGroup::PostEditChange()
{
	guard(USoundGroup::PostEditChange);
	UObject::PostEditChange();
	RefreshGroup(0);
	unguard;
}

// Replaces the members with the sounds in memory that lie inside the named package. The old list
// and pick are dropped first, so a failed load or an empty name leaves an empty group.
void USoundGroup::RefreshGroup(const FString& InPackage)
{
	guard(USoundGroup::RefreshGroup);
	GLog->Log(NAME_Warning, TEXT("USoundGroup::RefreshGroup() being called!"));
	Sounds.Empty();
	RenderedSound = nullptr;
	if (!InPackage.Len())
		return;
	const INT Dot = InPackage.InStr(TEXT("."));
	// Only the part before the first dot is a file: "A.B" loads the package A, and the search
	// below then looks for "A.B" inside it.
	const FString ToLoad = Dot >= 1 ? InPackage.Left(Dot) : InPackage;
	// The name comes from a package: a bare package name found on the
	// search paths only.
	TCHAR Found[1024];
	UObject* Loaded = nullptr;
	if (appFindUntrustedPackageFile(*ToLoad, nullptr, Found, ARRAY_COUNT(Found)))
		Loaded = UObject::LoadPackage(nullptr, *ToLoad, LF_NoWarning);
	if (!Loaded || !Loaded->IsA(UPackage::StaticClass()))
	{
		GWarn->Logf(NAME_Warning, TEXT("Can't load package %s"), *InPackage);
		return;
	}
	UPackage* Pkg = FindObject<UPackage>(nullptr, *InPackage);
	if (!Pkg)
	{
		GWarn->Logf(NAME_Warning, TEXT("Can't find package %s"), *InPackage);
		return;
	}
	for (TObjectIterator<USound> It; It; ++It)
		if (*It != this && It->IsIn(Pkg))
			Sounds.AddItem(*It);
	RefreshGroup(0);
	unguard;
}

// Sums the members' own weights; a nested group counts with its own Weight, not with the total of
// its members. Force also refreshes nested groups, and the depth counter stops groups that contain
// each other.
void USoundGroup::RefreshGroup(UBOOL Force)
{
	guard(USoundGroup::RefreshGroup);
	FSoundNesting Nesting;
	if (Nesting.TooDeep())
		return;
	TotalWeight = 0.f;
	for (INT i = 0; i < Sounds.Num(); i++)
		if (Sounds(i))
		{
			TotalWeight += Sounds(i)->Weight;
			if (Force)
				if (USoundGroup* Nested = Cast<USoundGroup>(Sounds(i)))
					Nested->RefreshGroup(Force);
		}
	unguard;
}

USound* USoundGroup::RenderSoundPlay(FLOAT* Volume, FLOAT* Pitch)
{
	guard(USoundGroup::RenderSoundPlay);
	FSoundNesting Nesting;
	if (!Sounds.Num())
	{
		GLog->Logf(NAME_Warning, TEXT("SoundGroup %s has no members!"), GetName());
		return this;
	}
	if (Nesting.TooDeep())
		return this;
	TotalWeight = 0.f;
	for (INT i = 0; i < Sounds.Num(); i++)
		if (Sounds(i))
			TotalWeight += Sounds(i)->Weight;
	// The member picked is the first whose running sum exceeds R. With weights 1 and 3 the total
	// is 4: a draw of 0.2 gives R = 0.8 and the first member, 0.5 gives R = 2 and the second.
	const FLOAT R = appSRand() * TotalWeight;
	// The first member is the fallback when no sum exceeds R, as when all weights are 0. If that
	// entry is null, the group returns itself.
	RenderedSound = Sounds(0);
	FLOAT Sum = 0.f;
	for (INT i = 0; i < Sounds.Num(); i++)
	{
		if (!Sounds(i))
			continue;
		Sum += Sounds(i)->Weight;
		if (R < Sum)
		{
			RenderedSound = Sounds(i);
			break;
		}
	}
	return RenderedSound ? RenderedSound->RenderSoundPlay(Volume, Pitch) : this;
	unguard;
}

UBOOL USoundGroup::IsValid()
{
	FSoundNesting Nesting;
	return !Nesting.TooDeep() && RenderedSound && RenderedSound != this && RenderedSound->IsValid();
}

ZR_FORWARD_SOUND_DATA(USoundGroup, RenderedSound)

FLOAT USoundGroup::GetDuration()
{
	guard(USoundGroup::GetDuration);
	FSoundNesting Nesting;
	// The first member stands for the whole group, whatever was picked, so an answer exists even
	// before the first play.
	if (Nesting.TooDeep() || !Sounds.Num() || !Sounds(0) || Sounds(0) == this)
		return 0.f;
	return Sounds(0)->GetDuration();
	unguard;
}

FLOAT USoundGroup::GetRadius()
{
	FSoundNesting Nesting;
	if (Nesting.TooDeep())
		return 0.f;
	// The picked sound answers when there is one; before the first pick the first member does.
	if (RenderedSound && RenderedSound != this)
		return RenderedSound->GetRadius();
	if (Sounds.Num() && Sounds(0) && Sounds(0) != this)
		return Sounds(0)->GetRadius();
	return 0.f;
}

FLOAT USoundGroup::GetVelocityScale()
{
	FSoundNesting Nesting;
	if (Nesting.TooDeep())
		return 0.f;
	if (RenderedSound && RenderedSound != this)
		return RenderedSound->GetVelocityScale();
	if (Sounds.Num() && Sounds(0) && Sounds(0) != this)
		return Sounds(0)->GetVelocityScale();
	return 0.f;
}

void USoundGroup::Load()
{
	FSoundNesting Nesting;
	if (Nesting.TooDeep())
		return;
	// Loads all members, since any later play may pick another. Skipping itself removes the
	// shortest loop; longer ones end at the depth limit.
	for (INT i = 0; i < Sounds.Num(); i++)
		if (Sounds(i) && Sounds(i) != this)
			Sounds(i)->Load();
}

/*-----------------------------------------------------------------------------
    UI3DL2Listener.
-----------------------------------------------------------------------------*/

void UI3DL2Listener::PostEditChange()
{
	UObject::PostEditChange();
	bUpdated = 1;
}

/*-----------------------------------------------------------------------------
    The WAV reductions.
-----------------------------------------------------------------------------*/

namespace
{
SWORD ReadSample16(const BYTE* P)
{
	SWORD V;
	// Copied by bytes because a sample's address in the file data need not be even.
	appMemcpy(&V, P, 2);
	return V;
}
void WriteSample16(BYTE* P, SQWORD V)
{
	const SWORD S = SWORD(V < -32768 ? -32768 : V > 32767 ? 32767 : V);
	appMemcpy(P, &S, 2);
}
DWORD RoundUpEven(DWORD V)
{
	// RIFF chunks take up an even number of bytes: 5 becomes 6, 6 stays 6.
	return V + (V & 1);
}
} // namespace

// Turns signed 16-bit samples into unsigned 8-bit ones, carrying the rounding error E into the
// next sample. Two samples of 100 give 128 and then 129, with E going from 100 to -56, so the
// average level is kept. Writing in place works because byte i is never ahead of the sample being
// read.
void FWaveModInfo::Reduce16to8()
{
	guard(FWaveModInfo::Reduce16to8);
	if (!SampleDataStart || BitsPerSample() != 16)
		return;
	const DWORD Count = SampleDataSize / 2;
	SQWORD E = 0;
	for (DWORD i = 0; i < Count; i++)
	{
		const SQWORD S = ReadSample16(SampleDataStart + 2 * i);
		SQWORD C = (E + S + 0x807F) & ~SQWORD(255);
		if (C > 0xFF00)
			C = 0xFF00;
		SampleDataStart[i] = BYTE(C >> 8);
		E = E + S - C + 0x8000;
	}
	NewDataSize = SampleDataSize / 2;
	WriteWord(pBitsPerSample, 8);
	Reduced = 1;
	unguard;
}

// Halves the rate and the depth in one pass. Each output is P + 2A + B, a smoothing over the
// previous sample and the current pair, so the sum is four times the level and 0x20000 is four
// times the 0x8000 offset. Dividing by 1024 removes the 4 and the low byte together: three samples
// of 256 give 132096 / 1024 = 129.
void FWaveModInfo::HalveReduce16to8()
{
	guard(FWaveModInfo::HalveReduce16to8);
	if (!SampleDataStart || BitsPerSample() != 16)
		return;
	const DWORD Pairs = SampleDataSize / 4;
	SQWORD E = 0;
	// There is no sample before the first, so the first one stands in for it.
	SQWORD P = SampleDataSize >= 2 ? ReadSample16(SampleDataStart) : 0;
	for (DWORD i = 0; i < Pairs; i++)
	{
		const SQWORD A = ReadSample16(SampleDataStart + 4 * i);
		const SQWORD B = ReadSample16(SampleDataStart + 4 * i + 2);
		E = E + P + 2 * A + B + 0x20000;
		SQWORD D = (E + 512) & ~SQWORD(1023);
		if (D > 0x3FC00)
			D = 0x3FC00;
		if (D < 0)
			D = 0;
		SampleDataStart[i] = BYTE(D >> 10);
		E -= D;
		P = B;
	}
	NewDataSize = SampleDataSize / 4;
	WriteWord(pBitsPerSample, 8);
	WriteDword(pSamplesPerSec, SamplesPerSec() / 2);
	Reduced = 1;
	unguard;
}

void FWaveModInfo::HalveData()
{
	guard(FWaveModInfo::HalveData);
	if (!SampleDataStart)
		return;
	const DWORD Bits = BitsPerSample();
	if (Bits == 16)
	{
		const DWORD Pairs = SampleDataSize / 4;
		SQWORD E = 0;
		SQWORD P = SampleDataSize >= 2 ? ReadSample16(SampleDataStart) : 0;
		for (DWORD i = 0; i < Pairs; i++)
		{
			const SQWORD A = ReadSample16(SampleDataStart + 4 * i);
			const SQWORD B = ReadSample16(SampleDataStart + 4 * i + 2);
			const SQWORD V = E + P + 2 * A + B + 0x20000;
			// Rounds to a multiple of 4 and keeps the rest in E. In the 8-bit branch, 100 followed
			// by 101 sums to 401, which writes 100 and carries 1.
			const SQWORD Q = (V + 2) & ~SQWORD(3);
			WriteSample16(SampleDataStart + 2 * i, Q / 4 - 0x8000);
			E = V - Q;
			P = B;
		}
		NewDataSize = (SampleDataSize / 4) * 2;
	}
	else if (Bits == 8)
	{
		const DWORD Pairs = SampleDataSize / 2;
		SQWORD E = 0;
		SQWORD P = SampleDataSize >= 1 ? SampleDataStart[0] : 0;
		for (DWORD i = 0; i < Pairs; i++)
		{
			const SQWORD A = SampleDataStart[2 * i];
			const SQWORD B = SampleDataStart[2 * i + 1];
			const SQWORD V = E + P + 2 * A + B;
			const SQWORD Q = (V + 2) & ~SQWORD(3);
			const SQWORD Out = Q / 4;
			SampleDataStart[i] = BYTE(Out < 0 ? 0 : Out > 255 ? 255 : Out);
			E = V - Q;
			P = B;
		}
		NewDataSize = SampleDataSize / 2;
	}
	else
		return;
	WriteDword(pSamplesPerSec, SamplesPerSec() / 2);
	Reduced = 1;
	unguard;
}

void FWaveModInfo::NoiseGateFilter()
{
	guard(FWaveModInfo::NoiseGateFilter);
	if (!SampleDataStart || BitsPerSample() != 8)
		return;
	// The run lengths scale with the rate in whole steps: at 22050 K is 2, so MinRun is 64 samples
	// and SilenceRun 1720.
	const DWORD K = SamplesPerSec() / 11025;
	const DWORD MinRun = K * 32, SilenceRun = K * 860;
	const DWORD Count = SampleDataSize;
	// Values from 111 to 145 count as quiet, around the 8-bit middle of 128.
	auto Loud = [&](DWORD i) { return SampleDataStart[i] >= 128 + 18 || SampleDataStart[i] <= 128 - 18; };
	DWORD i = 0;
	while (i < Count)
	{
		if (Loud(i))
		{
			i++;
			continue;
		}
		// A quiet run: it ends at a loud sample once it is long enough to
		// count one, or at the end of the data.
		const DWORD Start = i;
		// A loud sample within the first MinRun samples does not end the run, so a short click
		// near its start is silenced along with the rest.
		while (i < Count && (!Loud(i) || i - Start < MinRun))
			i++;
		if (i - Start >= SilenceRun)
			appMemset(SampleDataStart + Start, 128, i - Start);
	}
	unguard;
}

UBOOL FWaveModInfo::UpdateWaveData(TArray<BYTE>& WavData)
{
	guard(FWaveModInfo::UpdateWaveData);
	// Nothing has shrunk, so the headers still fit. This also makes a second call harmless, as the
	// first one sets SampleDataSize to NewDataSize.
	if (!SampleDataStart || NewDataSize >= SampleDataSize)
		return 1;
	BYTE* const Base = WavData.GetData();
	const DWORD OldSize = SampleDataSize;
	WriteDword(pWaveDataSize, NewDataSize);
	const SQWORD Room = WaveDataEnd - SampleDataStart;
	// The last chunk may lack its padding byte, so the old end is limited to what the array holds.
	// With sizes 1001 and 500, the ends are 1002 and 500 and 502 bytes go.
	const SQWORD OldEnd = RoundUpEven(OldSize) < Room ? RoundUpEven(OldSize) : Room;
	const SQWORD NewEnd = RoundUpEven(NewDataSize);
	const SQWORD Diff = OldEnd > NewEnd ? OldEnd - NewEnd : 0;
	WriteDword(pMasterSize, DWORD(ReadDword(pMasterSize) - DWORD(Diff)));
	// Uses the depth and rate the reduction has already written, so it must run after it.
	const DWORD Align = Channels() * BitsPerSample() / 8;
	WriteWord(pBlockAlign, Align);
	WriteDword(pAvgBytesPerSec, Align * SamplesPerSec());
	// Loop points in samples follow the new rate and depth.
	if (pSampleLoop && SampleLoopsNum > 0)
	{
		// Halving a 16-bit sound from 1000 to 500 bytes gives 1000 * 16 / 500 = 32, so a loop
		// point V becomes V * 16 / 32, half of it. With 16 bits cut to 8 at the same rate the
		// divisor is 16 and V stays. This runs before the move, while the pointers still describe
		// the old layout.
		const QWORD Divisor = NewDataSize ? QWORD(OldSize) * BitsPerSample() / NewDataSize : 0;
		for (INT L = 0; L < SampleLoopsNum; L++)
		{
			BYTE* Rec = pSampleLoop + SQWORD(L) * 24;
			if (Rec + 24 > WaveDataEnd)
				break;
			for (INT Field : {8, 12})
			{
				const QWORD V = ReadDword(Rec + Field);
				WriteDword(Rec + Field, Divisor ? DWORD(V * OldBitsPerSample / Divisor) : DWORD(-1));
			}
		}
	}
	// The chunks after the sample data move down.
	if (Diff > 0)
	{
		BYTE* From = SampleDataStart + OldEnd;
		const SQWORD Tail = WaveDataEnd - From;
		if (Tail > 0)
			appMemmove(From - Diff, From, Tail);
		// The loop records move with their chunk when they lie after the samples, so their pointer
		// drops by the same amount before it is rebased.
		if (pSampleLoop && pSampleLoop >= From)
			pSampleLoop -= Diff;
		const INT Cut = INT(Diff);
		WavData.Remove(WavData.Num() - Cut, Cut);
		// The array may have moved: every pointer follows it.
		BYTE* const NewBase = WavData.GetData();
		for (BYTE** P : {&pSamplesPerSec, &pAvgBytesPerSec, &pBlockAlign, &pBitsPerSample, &pChannels, &pWaveDataSize,
		                 &pMasterSize, &SampleDataStart, &pSampleLoop})
			if (*P)
				*P = NewBase + (*P - Base);
	}
	SampleDataSize = NewDataSize;
	SampleDataEnd = SampleDataStart + NewDataSize;
	WaveDataEnd = WavData.GetData() + WavData.Num();
	return 1;
	unguard;
}
