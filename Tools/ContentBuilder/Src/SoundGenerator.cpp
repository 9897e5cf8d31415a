// The sound fixture package: short tones made from code, as the WAV
// bytes a sound holds.
#include "ContentBuilder.h"
#include "Engine.h"

#include <math.h>
#include <utility>
#include <vorbis/vorbisenc.h>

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


// Encodes Seconds of sines (one frequency per channel, at Amplitude of
// full scale) as Ogg Vorbis at Rate Hz. The quality is fixed and the
// stream's serial number comes from the file name, so the bytes are the
// same on every build.
UBOOL EncodeOggTones(TArray<BYTE>& Out, const TCHAR* Name, const DOUBLE* Frequencies, INT Channels, INT Rate,
                     DOUBLE Seconds, DOUBLE Amplitude)
{
	vorbis_info Info;
	vorbis_info_init(&Info);
	if (vorbis_encode_init_vbr(&Info, Channels, Rate, 0.4f) != 0)
	{
		vorbis_info_clear(&Info);
		return 0;
	}
	vorbis_comment Comment;
	vorbis_comment_init(&Comment);
	vorbis_dsp_state Dsp;
	vorbis_block Block;
	vorbis_analysis_init(&Dsp, &Info);
	vorbis_block_init(&Dsp, &Block);
	ogg_stream_state Stream;
	ogg_stream_init(&Stream, INT(appStrCrc(Name) & 0x7fffffff));
	auto Append = [&](const ogg_page& Page)
	{
		for (const auto& Part : {std::make_pair(Page.header, Page.header_len), std::make_pair(Page.body, Page.body_len)})
		{
			const INT At = Out.Num();
			Out.Add(INT(Part.second));
			appMemcpy(&Out(At), Part.first, size_t(Part.second));
		}
	};
	ogg_packet Header, HeaderComment, HeaderCode;
	vorbis_analysis_headerout(&Dsp, &Comment, &Header, &HeaderComment, &HeaderCode);
	ogg_stream_packetin(&Stream, &Header);
	ogg_stream_packetin(&Stream, &HeaderComment);
	ogg_stream_packetin(&Stream, &HeaderCode);
	ogg_page Page;
	while (ogg_stream_flush(&Stream, &Page))
		Append(Page);

	const INT Total = INT(Seconds * Rate);
	const INT Step = 1024;
	for (INT Done = 0; Done <= Total;)
	{
		const INT Count = Total - Done < Step ? Total - Done : Step;
		if (Count > 0)
		{
			float** Buffer = vorbis_analysis_buffer(&Dsp, Count);
			for (INT c = 0; c < Channels; c++)
				for (INT i = 0; i < Count; i++)
					Buffer[c][i] = float(Amplitude * sin(2.0 * 3.14159265358979323846 * Frequencies[c] * (Done + i) / Rate));
		}
		vorbis_analysis_wrote(&Dsp, Count);
		Done += Count > 0 ? Count : 1;
		while (vorbis_analysis_blockout(&Dsp, &Block) == 1)
		{
			vorbis_analysis(&Block, nullptr);
			vorbis_bitrate_addblock(&Block);
			ogg_packet Packet;
			while (vorbis_bitrate_flushpacket(&Dsp, &Packet))
			{
				ogg_stream_packetin(&Stream, &Packet);
				while (ogg_stream_pageout(&Stream, &Page))
					Append(Page);
			}
		}
	}
	while (ogg_stream_flush(&Stream, &Page))
		Append(Page);
	ogg_stream_clear(&Stream);
	vorbis_block_clear(&Block);
	vorbis_dsp_clear(&Dsp);
	vorbis_comment_clear(&Comment);
	vorbis_info_clear(&Info);
	return Out.Num() > 0;
}

UBOOL WriteOggTones(const FContentContext& Context, const TCHAR* Relative, const DOUBLE* Frequencies, INT Channels,
                    DOUBLE Seconds)
{
	TArray<BYTE> Bytes;
	const TCHAR* Name = Relative;
	for (const TCHAR* P = Relative; *P; P++)
		if (*P == '/')
			Name = P + 1;
	if (!EncodeOggTones(Bytes, Name, Frequencies, Channels, 44100, Seconds, 0.5))
	{
		Context.Report->Logf(TEXT("Could not encode %s"), Relative);
		return 0;
	}
	return appSaveArrayToFile(Bytes, *Context.Path(Relative), Context.FileManager);
}
} // namespace

UBOOL appGenerateSoundFixtures(const FContentContext& Context)
{
	guard(appGenerateSoundFixtures);
	if (!Context.MakeFolder(TEXT("Sounds")) || !Context.MakeFolder(TEXT("Music")))
		return 0;
	UPackage* Pkg = UObject::CreatePackage(nullptr, TEXT("SoundFixture"));
	USound* Tone440 = NewTone(Pkg, TEXT("Tone440"), 440.0, 0.5, 22050, 16, 0.5);
	USound* Tone880 = NewTone(Pkg, TEXT("Tone880Low"), 880.0, 0.25, 11025, 8, 0.5);
	NewTone(Pkg, TEXT("Tone1k"), 1000.0, 1.0, 22050, 16, 0.5);
	// A group of the two short tones, and a procedural sound playing the
	// group an octave down.
	USoundGroup* Group = ConstructObject<USoundGroup>(USoundGroup::StaticClass(), Pkg, FName(TEXT("ToneGroup")), RF_Public);
	Group->Sounds.AddItem(Tone440);
	Group->Sounds.AddItem(Tone880);
	UProceduralSound* Low =
	    ConstructObject<UProceduralSound>(UProceduralSound::StaticClass(), Pkg, FName(TEXT("ToneGroupLow")), RF_Public);
	Low->BaseSound = Group;
	Low->PitchModification = -50.f;
	if (!appSaveGeneratedPackage(Context, Pkg, TEXT("Sounds/SoundFixture.qax"), RF_Public))
		return 0;
	// Music and a streamed sound, played by name from the Music folder.
	const DOUBLE Stereo[] = {330.0, 550.0};
	const DOUBLE Mono[] = {660.0};
	// A three-channel file, which a stream refuses (the tests open it).
	const DOUBLE Three[] = {220.0, 330.0, 440.0};
	return WriteOggTones(Context, TEXT("Music/SoundFixture.ogg"), Stereo, 2, 4.0) &&
	       WriteOggTones(Context, TEXT("Music/Stream3s.ogg"), Mono, 1, 3.0) &&
	       WriteOggTones(Context, TEXT("Sounds/ThreeChannels.ogg"), Three, 3, 0.5);
	unguard;
}
