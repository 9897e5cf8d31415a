// The sound fixture package: short tones made from code, as the WAV
// bytes a sound holds.
#include "ContentBuilder.h"
#include "Engine.h"

#include <math.h>

namespace
{
// A sound of Pkg holding Seconds of a sine of Frequency Hz at Amplitude
// (0..1) of full scale, mono, at Rate Hz with Bits 8 or 16.
USound* NewTone(UObject* Pkg, const TCHAR* Name, DOUBLE Frequency, DOUBLE Seconds, INT Rate, INT Bits, DOUBLE Amplitude)
{
	const INT Samples = INT(Seconds * Rate);
	TArray<BYTE> Pcm;
	Pcm.AddZeroed(Samples * (Bits / 8));
	for (INT i = 0; i < Samples; i++)
	{
		const DOUBLE V = Amplitude * sin(2.0 * 3.14159265358979323846 * Frequency * i / Rate);
		if (Bits == 8)
			Pcm(i) = BYTE(128 + appRound(FLOAT(V * 127.0)));
		else
		{
			const SWORD S = SWORD(appRound(FLOAT(V * 32767.0)));
			appMemcpy(&Pcm(2 * i), &S, 2);
		}
	}
	USound* Sound = ConstructObject<USound>(USound::StaticClass(), Pkg, FName(Name), RF_Public);
	appWriteWave(Sound->Data, Pcm.GetData(), Pcm.Num(), Rate, 1, Bits);
	Sound->FileType = FName(TEXT("WAV"));
	Sound->OriginalSize = Sound->Data.Num();
	return Sound;
}
} // namespace

UBOOL appGenerateSoundFixtures(const FContentContext& Context)
{
	guard(appGenerateSoundFixtures);
	if (!Context.MakeFolder(TEXT("Sounds")))
		return 0;
	UPackage* Pkg = UObject::CreatePackage(nullptr, TEXT("SoundFixture"));
	NewTone(Pkg, TEXT("Tone440"), 440.0, 0.5, 22050, 16, 0.5);
	NewTone(Pkg, TEXT("Tone880Low"), 880.0, 0.25, 11025, 8, 0.5);
	return appSaveGeneratedPackage(Context, Pkg, TEXT("Sounds/SoundFixture.qax"), RF_Public);
	unguard;
}
