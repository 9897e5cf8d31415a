// The device's configuration rows: the generated ALAudio.q lays every row
// where the native table does, the ini's keys reach the device, and
// start-up bounds what they hold.
#include "ALAudioTestSupport.h"
#include "ChildTests.h"

#include <AL/al.h>

using ZrALTest::FALAudioTest;

namespace
{
// The package loads over the device class in a fresh copy of this program:
// from then on the class's defaults are the package's and the ini's, not
// the ones every other test here starts its devices with.
class FALAudioPackageChild : public ZrPkgTest::FPackageFixture
{
protected:
	void SetUp() override
	{
		FPackageFixture::SetUp();
		GSysCreated = 1;
		RegisterEngineClasses();
		RegisterALAudioClasses();
	}
};
} // namespace

TEST_F(FALAudioTest, TheGeneratedPackageLaysOutEveryRowOfTheDevice)
{
	EXPECT_EQ(ZrRunChildTest("FALAudioPackageChild.LaysOutEveryRowOfTheDevice", {}), ZrChildPassed);
}

TEST_F(FALAudioPackageChild, LaysOutEveryRowOfTheDevice)
{
	for (const char* Base : {ZR_GAME_DIR "/System/Core.q", ZR_GAME_DIR "/System/Engine.q", ZR_GAME_DIR "/System/ALAudio.q"})
		ASSERT_NE(UObject::LoadPackage(nullptr, *FString(appFromAnsi(Base)), LF_Quiet | LF_NoWarning), nullptr) << Base;
	UClass* Class = UALAudioSubsystem::StaticClass();
	INT Count = 0;
	const FMemberTableInfo* Tables = appALAudioMemberTables(Count);
	ASSERT_EQ(Count, 1);
	INT Checked = 0;
	for (INT i = 0; i < Tables[0].Count; i++)
	{
		const FMemberRow& Row = Tables[0].Rows[i];
		if (Row.Kind == EMemberKind::Native || Row.Kind == EMemberKind::Bits)
			continue;
		UProperty* P = FindField<UProperty>(Class, Row.Name);
		ASSERT_NE(P, nullptr) << ZrTest::Narrow(Row.Name);
		EXPECT_TRUE(P->PropertyFlags & CPF_Config) << ZrTest::Narrow(Row.Name);
		Checked++;
	}
	EXPECT_EQ(Checked, 17);
	// The base class's volume rows come from Engine.q.
	for (const TCHAR* Name : {TEXT("AmbientVolume"), TEXT("SoundVolume"), TEXT("VoiceVolume"), TEXT("MusicVolume"),
	                          TEXT("VolumeScaleRec"), TEXT("UseVoIP")})
	{
		UProperty* P = FindField<UProperty>(UAudioSubsystem::StaticClass(), Name);
		ASSERT_NE(P, nullptr) << ZrTest::Narrow(Name);
		EXPECT_TRUE(P->PropertyFlags & CPF_Config);
	}
	ZrEndChild();
}

TEST_F(FALAudioTest, StartUpBoundsTheConfiguration)
{
	const struct
	{
		FLOAT RollOff;
		FLOAT Expected;
	} RollOffs[] = {{0.f, 1.f}, {-3.f, 1.f}, {2.5f, 2.5f}, {std::numeric_limits<FLOAT>::quiet_NaN(), 1.f}};
	for (const auto& C : RollOffs)
	{
		UALAudioSubsystem* D = NewDevice(8);
		D->RollOff = C.RollOff;
		D->SoundVolume = 7.f;
		D->VoiceVolume = 0.f;
		ASSERT_TRUE(D->Init());
		EXPECT_FLOAT_EQ(D->RollOff, C.Expected);
		EXPECT_FLOAT_EQ(D->SoundVolume, 1.f);
		EXPECT_FLOAT_EQ(D->VoiceVolume, 1.f);
		ALfloat Factor = 0.f;
		alGetSourcef(ALuint(D->Sources(0)->SourceId), AL_ROLLOFF_FACTOR, &Factor);
		EXPECT_FLOAT_EQ(Factor, C.Expected);
		// "ROLLOFF" refuses a factor of 0 or less.
		ZrTest::FLogCapture Out;
		EXPECT_TRUE(D->Exec(TEXT("ROLLOFF 0"), Out));
		EXPECT_FLOAT_EQ(D->RollOff, C.Expected);
		EXPECT_TRUE(D->Exec(TEXT("ROLLOFF 3"), Out));
		EXPECT_FLOAT_EQ(D->RollOff, 3.f);
		DestroyDevice(D);
	}
}
