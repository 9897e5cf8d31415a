// What the OpenAL device tests share: OpenAL Soft's "wave" backend writing
// into a file of this process's own, the object system with the Engine and
// ALAudio classes, the generated sound fixture, and a reader of the WAV
// file the backend wrote.
#pragma once

#include "ALAudio.h"
#include "PackageTestSupport.h"
#include "TestSupport.h"
#include "WaveAnalysis.h"

#include <gtest/gtest.h>

#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace ZrALTest
{
// The WAV file the backend writes. OpenAL Soft reads its configuration
// once per process, at its first call, so the file is fixed per process:
// a folder of its own under the temporary directory, removed at exit.
inline const std::string& WaveFile()
{
	static const std::string File = []()
	{
		const char* Tmp = getenv("TMPDIR");
		std::string Pattern = std::string(Tmp && *Tmp ? Tmp : "/tmp") + "/zr-alsoft-XXXXXX";
		std::vector<char> Buf(Pattern.begin(), Pattern.end());
		Buf.push_back(0);
		const char* Dir = mkdtemp(Buf.data());
		if (!Dir)
			return std::string();
		static std::string Folder;
		Folder = Dir;
		const std::string Conf = Folder + "/alsoft.conf";
		const std::string Out = Folder + "/out.wav";
		if (FILE* F = fopen(Conf.c_str(), "w"))
		{
			fprintf(F,
			        "[general]\ndrivers=wave\nchannels=mono\nsample-type=int16\nfrequency=44100\n"
			        "[wave]\nfile=%s\n",
			        Out.c_str());
			fclose(F);
		}
		setenv("ALSOFT_CONF", Conf.c_str(), 1);
		setenv("ALSOFT_DRIVERS", "wave", 1);
		atexit(
		    []()
		    {
			    unlink((Folder + "/out.wav").c_str());
			    unlink((Folder + "/alsoft.conf").c_str());
			    rmdir(Folder.c_str());
		    });
		return Out;
	}();
	return File;
}

// The mono 16-bit samples of the backend's file (its header is the
// extensible form), empty when it cannot be read.
struct FWrittenWave
{
	DWORD Rate = 0;
	DWORD Channels = 0;
	DWORD Bits = 0;
	std::vector<SWORD> Samples;
};

inline FWrittenWave ReadWrittenWave()
{
	FWrittenWave Out;
	FILE* F = fopen(WaveFile().c_str(), "rb");
	if (!F)
		return Out;
	TArray<BYTE> Bytes;
	BYTE Chunk[4096];
	for (size_t N; (N = fread(Chunk, 1, sizeof(Chunk), F)) > 0;)
	{
		const INT At = Bytes.Num();
		Bytes.Add(INT(N));
		appMemcpy(&Bytes(At), Chunk, N);
	}
	fclose(F);
	FWaveModInfo Info;
	// The reader plays PCM only; the layout is read all the same.
	if (!Info.ReadWaveInfo(Bytes) && Info.FormatTag != 0xfffe)
		return Out;
	Out.Rate = Info.SamplesPerSec();
	Out.Channels = Info.Channels();
	Out.Bits = Info.BitsPerSample();
	if (Out.Bits != 16 || !Info.SampleDataStart)
		return Out;
	Out.Samples.resize(Info.SampleDataSize / 2);
	appMemcpy(Out.Samples.data(), Info.SampleDataStart, Out.Samples.size() * 2);
	return Out;
}

using ZrWave::ToneAmplitude;

// How many consecutive windows of Window seconds hold Frequency above
// Threshold, at most; and where the first such window starts.
inline int LongestToneRun(const FWrittenWave& W, size_t Channel, double Frequency, double Window, double Threshold,
                          int* FirstWindow = nullptr)
{
	const size_t Frames = W.Channels ? W.Samples.size() / W.Channels : 0;
	const size_t Step = size_t(Window * W.Rate);
	int Best = 0, Run = 0, First = -1;
	for (size_t Start = 0, Index = 0; Step && Start + Step <= Frames; Start += Step, Index++)
	{
		if (ToneAmplitude(W.Samples, W.Channels, Channel, Start, Step, Frequency, W.Rate) > Threshold)
		{
			if (First < 0)
				First = int(Index);
			Run++;
			Best = Run > Best ? Run : Best;
		}
		else
			Run = 0;
	}
	if (FirstWindow)
		*FirstWindow = First;
	return Best;
}

class FALAudioTest : public ZrPkgTest::FPackageFixture
{
protected:
	void SetUp() override
	{
		ASSERT_FALSE(WaveFile().empty());
		FPackageFixture::SetUp();
		// Named log lines (warnings) pass, as in the running program.
		OldSysCreated = GSysCreated;
		GSysCreated = 1;
		RegisterEngineClasses();
		RegisterALAudioClasses();
	}
	void TearDown() override
	{
		for (UALAudioSubsystem* D : Devices)
			appNetDestroyObject(D);
		Devices.clear();
		GSysCreated = OldSysCreated;
		FPackageFixture::TearDown();
	}

	// A device (not started) with Channels sources.
	UALAudioSubsystem* NewDevice(INT Channels = 8)
	{
		UALAudioSubsystem* D =
		    ConstructObject<UALAudioSubsystem>(UALAudioSubsystem::StaticClass(), UObject::GetTransientPackage());
		D->Channels = Channels;
		Devices.push_back(D);
		return D;
	}
	// Stops and frees a device now (its file is complete after this).
	void DestroyDevice(UALAudioSubsystem* D)
	{
		for (size_t i = 0; i < Devices.size(); i++)
			if (Devices[i] == D)
				Devices.erase(Devices.begin() + i);
		appNetDestroyObject(D);
	}

	// A sound of the generated fixture, its data loaded.
	USound* FixtureSound(const TCHAR* Name)
	{
		for (const char* Base : {ZR_GAME_DIR "/System/Core.q", ZR_GAME_DIR "/System/Engine.q"})
			if (!UObject::LoadPackage(nullptr, *FString(appFromAnsi(Base)), LF_Quiet | LF_NoWarning))
				return nullptr;
		UObject* Pkg = UObject::LoadPackage(nullptr, *FString(appFromAnsi(ZR_GAME_DIR "/Sounds/SoundFixture.qax")),
		                                    LF_Quiet | LF_NoWarning);
		USound* S = Pkg ? FindObject<USound>(Pkg, Name) : nullptr;
		if (S)
			S->Load();
		return S;
	}

	// An in-memory sound holding a WAV of the given samples.
	USound* MemorySound(const TCHAR* Name, const std::vector<BYTE>& Pcm, INT Rate, INT Channels, INT Bits)
	{
		USound* S = ConstructObject<USound>(USound::StaticClass(), UObject::GetTransientPackage(), FName(Name));
		appWriteWave(S->Data, Pcm.data(), INT(Pcm.size()), Rate, Channels, Bits);
		return S;
	}

	// Runs frames of Step seconds until no source plays or Seconds of wall
	// time have passed; the frames run.
	INT RunUntilSilent(UALAudioSubsystem* D, DOUBLE Seconds, FLOAT Step = 0.01f)
	{
		const DOUBLE End = appSeconds() + Seconds;
		INT Frames = 0;
		while (appSeconds() < End)
		{
			D->Schedule(Step);
			D->UploadListener();
			D->ProcessContext(appSeconds());
			Frames++;
			INT Playing = 0;
			for (INT i = 0; i < D->GetNumSources(); i++)
				Playing += D->GetSource(i)->IsPlaying();
			if (!Playing)
				break;
			usleep(10000);
		}
		return Frames;
	}

	std::vector<UALAudioSubsystem*> Devices;
	UBOOL OldSysCreated = 0;
};
} // namespace ZrALTest
