// What the procedural texture tests share: the Engine and Fire classes with
// their script sides loaded from the install tree (Core.q, Engine.q,
// Fire.q), a client whose NoFractalAnim the tests switch, seeded random
// bytes, textures made with Init, and the bridges between a texture and the
// reference model.
#pragma once

#include "ObjectTestSupport.h"
#include "PackageTestSupport.h"
#include "ReferenceStepper.h"
#include "TestSupport.h"
#include "ZrPackageFind.h"
#include "ZrProceduralTextures.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace ZrFireTest
{
using ZrObjTest::Narrow;

class UFireTestClient : public UClient
{
	DECLARE_CLASS(UFireTestClient, UClient, CLASS_Transient, FireTest)
public:
	UFireTestClient() {}
};

// Loads the script sides once per process; false when a package is missing.
inline UBOOL LoadFireScripts()
{
	static UBOOL Loaded = 0;
	if (Loaded)
		return 1;
	for (const char* Base : {ZR_GAME_DIR "/System/Core.q", ZR_GAME_DIR "/System/Engine.q", ZR_GAME_DIR "/System/Fire.q"})
		if (!UObject::LoadPackage(nullptr, *FString(appFromAnsi(Base)), LF_Quiet | LF_NoWarning))
			return 0;
	Loaded = 1;
	return 1;
}

// The module's random bytes as the reference's.
inline RefFractal::Random ReferenceRandom()
{
	RefFractal::Random R;
	for (INT i = 0; i < 512; i++)
		R.Bytes[i] = UFractalTexture::SpeedRandArr[i];
	R.Index = UFractalTexture::SpeedRindex;
	return R;
}

inline std::vector<BYTE> BitmapOf(UFractalTexture* T)
{
	const BYTE* B = T->Bitmap();
	return B ? std::vector<BYTE>(B, B + T->USize * T->VSize) : std::vector<BYTE>();
}

inline RefFractal::Fire ReferenceOf(UFireTexture* F)
{
	RefFractal::Fire R;
	R.W = F->USize;
	R.H = F->VSize;
	R.Pix = BitmapOf(F);
	for (INT i = 0; i < F->Sparks.Num(); i++)
	{
		const FSpark& S = F->Sparks(i);
		R.Pool.push_back(RefFractal::Spark{S.Type, S.Heat, S.X, S.Y, S.ParamA, S.ParamB, S.ParamC, S.ParamD});
	}
	R.Count = F->SparkCount;
	R.SparkType = F->SparkType;
	R.BurnHeat = F->BurnHeat;
	R.SparkHeat = F->SparkHeat;
	R.SparkSize = F->SparkSize;
	R.SparkAuxSize = F->SparkAuxSize;
	R.SparkArea = F->SparkArea;
	R.SparkFrequency = F->SparkFrequency;
	R.SparkPhase = F->SparkPhase;
	R.SparkHorizSpeed = F->SparkHorizSpeed;
	R.SparkVertSpeed = F->SparkVertSpeed;
	R.SymmetryMode = F->SymmetryMode;
	R.WrapEdges = F->bWrapEdges;
	R.AnchorX = F->AnchorX;
	R.AnchorY = F->AnchorY;
	R.StampSparks = F->bStampSparks != 0;
	R.TickCount = F->TickCount;
	R.AddPhase = F->AddPhase;
	R.GlobalPhase = F->GlobalPhase;
	R.PinX = UFireTexture::LightPinX;
	R.PinY = UFireTexture::LightPinY;
	return R;
}

// The texture and the model agree: bitmap, live sparks, counters.
inline void ExpectSameFire(UFireTexture* F, const RefFractal::Fire& R, const std::string& What)
{
	ASSERT_EQ(F->SparkCount, R.Count) << What;
	EXPECT_EQ(F->TickCount, R.TickCount) << What;
	EXPECT_EQ(F->GlobalPhase, R.GlobalPhase) << What;
	EXPECT_EQ(F->AddPhase, R.AddPhase) << What;
	for (INT i = 0; i < R.Count; i++)
	{
		const FSpark& S = F->Sparks(i);
		const RefFractal::Spark Mine{S.Type, S.Heat, S.X, S.Y, S.ParamA, S.ParamB, S.ParamC, S.ParamD};
		EXPECT_TRUE(Mine == R.Pool[i]) << What << " spark " << i << " kind " << INT(S.Type);
	}
	const std::vector<BYTE> B = BitmapOf(F);
	ASSERT_EQ(B.size(), R.Pix.size()) << What;
	INT Differ = 0;
	for (size_t i = 0; i < B.size(); i++)
		Differ += B[i] != R.Pix[i];
	EXPECT_EQ(Differ, 0) << What << ": texels that differ";
}

inline RefFractal::Water ReferenceOf(UWaterTexture* W, RefFractal::WaterKind Kind)
{
	RefFractal::Water R;
	R.Kind = Kind;
	R.W = W->USize;
	R.H = W->VSize;
	R.Pix = BitmapOf(W);
	R.Heights.assign(W->WaveState, W->WaveState + W->WaveStateBytes());
	for (INT i = 0; i < WATER_MAX_DROPS; i++)
	{
		const FWaterDrop& D = W->Drops[i];
		R.Drops[i] = RefFractal::Drop{D.Type, D.Depth, D.X, D.Y, D.ParamA, D.ParamB, D.ParamC, D.ParamD};
	}
	R.Count = W->DropCount;
	R.TickCount = W->TickCount;
	R.AddPhase = W->AddPhase;
	R.Toggle = W->PhaseToggle;
	for (INT i = 0; i < 1028; i++)
		R.Shade[i] = W->ShadeTable[i];
	R.DropType = W->DropType;
	R.DropFrequency = W->DropFrequency;
	R.DropPhase = W->DropPhase;
	R.DropSize = W->DropSize;
	R.DropDepth = W->DropDepth;
	return R;
}

inline void ExpectSameWater(UWaterTexture* W, const RefFractal::Water& R, const std::string& What)
{
	ASSERT_EQ(W->DropCount, R.Count) << What;
	EXPECT_EQ(W->TickCount, R.TickCount) << What;
	for (INT i = 0; i < R.Count; i++)
	{
		const FWaterDrop& D = W->Drops[i];
		const RefFractal::Drop& E = R.Drops[i];
		EXPECT_TRUE(D.Type == E.Type && D.Depth == E.Depth && D.X == E.X && D.Y == E.Y && D.ParamA == E.A &&
		            D.ParamB == E.B && D.ParamC == E.C && D.ParamD == E.D)
		    << What << " drop " << i;
	}
	ASSERT_EQ(W->WaveStateBytes(), INT(R.Heights.size())) << What;
	INT HeightsDiffer = 0;
	for (size_t i = 0; i < R.Heights.size(); i++)
		HeightsDiffer += W->WaveState[i] != R.Heights[i];
	EXPECT_EQ(HeightsDiffer, 0) << What << ": heights that differ";
	const std::vector<BYTE> B = BitmapOf(W);
	ASSERT_EQ(B.size(), R.Pix.size()) << What;
	INT Differ = 0;
	for (size_t i = 0; i < B.size(); i++)
		Differ += B[i] != R.Pix[i];
	EXPECT_EQ(Differ, 0) << What << ": texels that differ";
}

// A plain P8 picture of a size with a pattern of its own.
inline UTexture* MakePicture(INT U, INT V, INT Seed, const TCHAR* Name = nullptr)
{
	UTexture* T = static_cast<UTexture*>(UObject::StaticConstructObject(
	    UTexture::StaticClass(), UObject::GetTransientPackage(), Name ? FName(Name) : FName(NAME_None)));
	T->Format = TEXF_P8;
	T->Init(U, V);
	BYTE* P = T->Mips(0).DataArray.GetData();
	for (INT y = 0; y < V; y++)
		for (INT x = 0; x < U; x++)
			P[x + y * U] = BYTE((x * 7 + y * 13 + Seed * 31 + ((x ^ y) & 5) * 17) & 255);
	T->Palette = static_cast<UPalette*>(UObject::StaticConstructObject(UPalette::StaticClass(), UObject::GetTransientPackage()));
	for (INT i = 0; i < 256; i++)
		T->Palette->Colors.AddItem(FColor(BYTE(i), BYTE(255 - i), BYTE(i / 2), 255));
	return T;
}

class FFireTest : public ZrPkgTest::FPackageFixture
{
protected:
	void SetUp() override
	{
		FPackageFixture::SetUp();
		// Saving makes a GUID, which reads the host's name under this lock.
		static FCriticalSection HostLock;
		if (!gethostbyname_mutex)
			gethostbyname_mutex = &HostLock;
		OldSysCreated = GSysCreated;
		GSysCreated = 1;
		RegisterEngineClasses();
		RegisterProceduralTexturesClasses();
		// Packages are found by name again once a test has let go of their
		// loaders (a saved texture imports Engine and Fire).
		GPackageSearchPaths.Paths.AddUniqueItem(FString(appFromAnsi(ZR_GAME_DIR "/System/*.q")));
		ASSERT_TRUE(LoadFireScripts());
		Client = static_cast<UFireTestClient*>(
		    UObject::StaticConstructObject(UFireTestClient::StaticClass(), UObject::GetTransientPackage()));
		Client->AddToRoot();
		Client->NoFractalAnim = 0;
		OldClient = UTexture::__Client;
		UTexture::__Client = Client;
		UFractalTexture::ReseedRandomBytes(20261228);
		UFireTexture::LightPinX = UFireTexture::LightPinY = 0;
		UFireTexture::LastMouseX = UFireTexture::LastMouseY = 0;
		UFireTexture::LastLeftButton = UFireTexture::LastRightButton = 0;
		UWaterTexture::LastMouseX = UWaterTexture::LastMouseY = UWaterTexture::LastLeftButton = 0;
		UIceTexture::MouseLastU = UIceTexture::MouseLastV = 0.f;
	}
	void TearDown() override
	{
		Log.reset();
		UTexture::__Client = OldClient;
		Client->RemoveFromRoot();
		GSysCreated = OldSysCreated;
		FPackageFixture::TearDown();
	}

	template <class T> T* Make(INT U, INT V)
	{
		T* Tex = static_cast<T*>(UObject::StaticConstructObject(T::StaticClass(), UObject::GetTransientPackage()));
		Tex->Init(U, V);
		return Tex;
	}
	// A texture of class T in a package of its own (so that it can be saved).
	template <class T> T* MakeIn(const TCHAR* Package, INT U, INT V, const TCHAR* Name = TEXT("Tex"))
	{
		UPackage* Pkg = UObject::CreatePackage(nullptr, Package);
		T* Tex = static_cast<T*>(UObject::StaticConstructObject(T::StaticClass(), Pkg, FName(Name), RF_Public));
		Tex->Init(U, V);
		return Tex;
	}
	// Saves the texture's package as File and loads it back (the load's
	// error in Error); the loaded texture of the same name, or null.
	template <class T> T* SaveAndLoad(T* Tex, const char* File, FString* Error = nullptr)
	{
		const FString Path = FString(appFromAnsi(Dir.Path(File).c_str()));
		FStringOutputDevice SaveErrors;
		if (!UObject::SavePackage(Tex->GetOuter(), nullptr, RF_Public, *Path, &SaveErrors))
		{
			if (Error)
				*Error = FString(TEXT("save: ")) + *SaveErrors;
			return nullptr;
		}
		Dir.Files.push_back(Dir.Path(File));
		UObject* Loaded = nullptr;
		try
		{
			Loaded = UObject::LoadPackage(nullptr, *Path, LF_Quiet | LF_NoWarning | LF_Throw);
		}
		catch (FLoadError& E)
		{
			if (Error)
				*Error = *E;
		}
		return Loaded ? FindObject<T>(Loaded, Tex->GetName()) : nullptr;
	}
	// The warnings captured since Capture().
	void Capture() { Log.emplace(); }
	INT Warnings() const
	{
		INT N = 0;
		for (const std::string& L : Log->NarrowLines())
			N += L.rfind("Warning: ", 0) == 0;
		return N;
	}
	std::string LogText() const
	{
		std::string All;
		for (const std::string& L : Log->NarrowLines())
			All += L + "\n";
		return All;
	}

	UFireTestClient* Client = nullptr;
	UClient* OldClient = nullptr;
	UBOOL OldSysCreated = 0;
	std::optional<ZrTest::FLogCapture> Log;
};
} // namespace ZrFireTest
