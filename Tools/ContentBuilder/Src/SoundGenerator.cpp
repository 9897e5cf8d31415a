// The sound fixture package: short tones made from code, as the WAV
// bytes a sound holds.
#include "ContentBuilder.h"
#include "Engine.h"

#include <math.h>
#include <string.h>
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

// Tag bytes for the music player's files.
void Append(TArray<BYTE>& Out, const void* Data, INT Count)
{
	const INT At = Out.Add(Count);
	appMemcpy(&Out(At), Data, Count);
}
void AppendText(TArray<BYTE>& Out, const ANSICHAR* Text)
{
	Append(Out, Text, INT(strlen(Text)));
}
void AppendBE32(TArray<BYTE>& Out, DWORD V)
{
	const BYTE B[4] = {BYTE(V >> 24), BYTE(V >> 16), BYTE(V >> 8), BYTE(V)};
	Append(Out, B, 4);
}
// A version-2 frame: identifier, body size, no flags, the body.
void AppendFrame(TArray<BYTE>& Out, const ANSICHAR* Id, const TArray<BYTE>& Body)
{
	AppendText(Out, Id);
	AppendBE32(Out, DWORD(Body.Num()));
	const BYTE Flags[2] = {0, 0};
	Append(Out, Flags, 2);
	Append(Out, Body.GetData(), Body.Num());
}
TArray<BYTE> TextBody(BYTE Encoding, const ANSICHAR* Text)
{
	TArray<BYTE> Body;
	Append(Body, &Encoding, 1);
	AppendText(Body, Text);
	return Body;
}
// A version-1 tag of 128 bytes.
void AppendV1(TArray<BYTE>& Out, const ANSICHAR* Title, const ANSICHAR* Artist, const ANSICHAR* Album,
              const ANSICHAR* Year, BYTE Track, BYTE Genre)
{
	BYTE Tag[128] = {};
	appMemcpy(Tag, "TAG", 3);
	auto Field = [&](INT At, INT Size, const ANSICHAR* Text)
	{ appMemcpy(Tag + At, Text, strlen(Text) < size_t(Size) ? strlen(Text) : size_t(Size)); };
	Field(3, 30, Title);
	Field(33, 30, Artist);
	Field(63, 30, Album);
	Field(93, 4, Year);
	Tag[126] = Track;
	Tag[127] = Genre;
	Append(Out, Tag, 128);
}

// The music player's fixtures: a file with a version-1 tag after its Ogg
// data, one with a version-2 tag before it (and a version-1 tail), one
// without tags, and a playlist of the three with CR LF line ends. The
// Ogg reader skips the tags.
UBOOL WriteTaggedMusic(const FContentContext& Context)
{
	const DOUBLE Tone[] = {440.0};
	TArray<BYTE> Ogg;
	if (!EncodeOggTones(Ogg, TEXT("Tagged.ogg"), Tone, 1, 44100, 2.0, 0.5))
		return 0;
	TArray<BYTE> V1File = Ogg;
	AppendV1(V1File, "SONG", "Fixture Artist", "Fixture Album", "1999", 7, 17);

	TArray<BYTE> Frames;
	AppendFrame(Frames, "TIT2", TextBody(0, "Hello"));
	{
		// UTF-16 with a byte-order mark, big-endian units.
		TArray<BYTE> Wide;
		const BYTE Body[] = {1, 0xFE, 0xFF, 0, 'W', 0, 'i', 0, 'd', 0, 'e'};
		Append(Wide, Body, sizeof(Body));
		AppendFrame(Frames, "TIT2", Wide);
	}
	AppendFrame(Frames, "TPE1", TextBody(0, "Fixture Artist"));
	AppendFrame(Frames, "TXXX", TextBody(0, "Custom"));
	AppendFrame(Frames, "COMM", TextBody(0, "engXA comment"));
	AppendFrame(Frames, "USLT", TextBody(0, "engXlyrics"));
	TArray<BYTE> Extended;
	AppendBE32(Extended, 10);
	const BYTE ExtFlags[2] = {0x80, 0x00};
	Append(Extended, ExtFlags, 2);
	AppendBE32(Extended, 64);
	AppendBE32(Extended, 0x1234ABCD);
	const INT Padding = 64;
	const DWORD Size = DWORD(Extended.Num() + Frames.Num() + Padding);
	TArray<BYTE> V2File;
	AppendText(V2File, "ID3");
	const BYTE Head[7] = {3, 0, 0x40, BYTE((Size >> 21) & 0x7F), BYTE((Size >> 14) & 0x7F), BYTE((Size >> 7) & 0x7F),
	                      BYTE(Size & 0x7F)};
	Append(V2File, Head, 7);
	Append(V2File, Extended.GetData(), Extended.Num());
	Append(V2File, Frames.GetData(), Frames.Num());
	V2File.AddZeroed(Padding);
	Append(V2File, Ogg.GetData(), Ogg.Num());
	AppendV1(V2File, "Tail", "", "", "2000", 1, 2);

	FString Playlist = TEXT("TaggedV1.ogg\r\nTaggedV2.ogg\r\nUntagged.ogg");
	return appSaveArrayToFile(V1File, *Context.Path(TEXT("Music/TaggedV1.ogg")), Context.FileManager) &&
	       appSaveArrayToFile(V2File, *Context.Path(TEXT("Music/TaggedV2.ogg")), Context.FileManager) &&
	       appSaveArrayToFile(Ogg, *Context.Path(TEXT("Music/Untagged.ogg")), Context.FileManager) &&
	       appSaveStringToFile(Playlist, *Context.Path(TEXT("Music/Fixture.playlist")), Context.FileManager);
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
	       WriteOggTones(Context, TEXT("Sounds/ThreeChannels.ogg"), Three, 3, 0.5) && WriteTaggedMusic(Context);
	unguard;
}
