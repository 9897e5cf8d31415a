// Damaged procedural textures from a package, each in a child process with a
// time limit: the load and a few steps give exactly one warning, no crash,
// no hang and no sanitizer report, and a refused texture keeps its bitmap.
#include "ChildTests.h"
#include "FireTestSupport.h"

#include <functional>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

using namespace ZrFireTest;

namespace
{
using FireHostileChild = FFireTest;

// Moves the picture and its palette into Outer, the package being saved, so that the damaged
// texture's reference to it is stored in the same file.
UTexture* PictureIn(UObject* Outer, const TCHAR* Name, INT U, INT V)
{
	UTexture* T = MakePicture(U, V, 1);
	T->Rename(Name, Outer);
	T->SetFlags(RF_Public);
	if (T->Palette)
		T->Palette->Rename(nullptr, Outer);
	return T;
}

// Sets a texture's size as a damaged package would store it (its mip and
// exponents agreeing, so that the texture loader lets it through).
void StoreSize(UTexture* T, INT U, INT V)
{
	// Only the sizes change; the mip's data keeps the length Init gave it. A 256x8 texture stored
	// as 512x8 claims 4096 texels over data made for 2048.
	T->USize = T->UClamp = U;
	T->VSize = T->VClamp = V;
	// Rounds up: a width of 48 gives 6, the exponent of 64, so size and exponent disagree for a
	// width that is no power of two.
	T->UBits = BYTE(appCeilLogTwo(DWORD(U)));
	T->VBits = BYTE(appCeilLogTwo(DWORD(V)));
	T->Mips(0).USize = U;
	T->Mips(0).VSize = V;
	T->Mips(0).UBits = T->UBits;
	T->Mips(0).VBits = T->VBits;
}

struct FHostileCase
{
	// Also passed to the child through the environment and used in its package and file names, so
	// it must be unique and fit for a file name.
	const char* Name;
	// Makes the damaged texture in Package; the texture to load back.
	std::function<UFractalTexture*(FFireTest&, const TCHAR* Package)> Make;
	// After the load: a change script might make before the steps.
	std::function<void(UFractalTexture*)> Later;
};

// Returns a texture that Init has made whole, so what a case changes afterwards is its only
// damage.
template <class T> T* Fresh(const TCHAR* Package, INT U, INT V)
{
	UPackage* Pkg = UObject::CreatePackage(nullptr, Package);
	T* Tex = static_cast<T*>(UObject::StaticConstructObject(T::StaticClass(), Pkg, FName(TEXT("Tex")), RF_Public));
	Tex->Init(U, V);
	return Tex;
}

const FHostileCase GHostileCases[] = {
    {"NotPowerOfTwo",
     [](FFireTest&, const TCHAR* P) -> UFractalTexture*
     {
	     UFireTexture* F = Fresh<UFireTexture>(P, 64, 32);
	     StoreSize(F, 48, 32);
	     return F;
     },
     nullptr},
    {"WideFire",
     [](FFireTest&, const TCHAR* P) -> UFractalTexture*
     {
	     UFireTexture* F = Fresh<UFireTexture>(P, 256, 8);
	     StoreSize(F, 512, 8);
	     return F;
     },
     nullptr},
    {"ShortMip",
     [](FFireTest&, const TCHAR* P) -> UFractalTexture*
     {
	     UWaveTexture* W = Fresh<UWaveTexture>(P, 32, 32);
	     // The texture still says 32x32 but has no mip left to hold the texels.
	     W->Mips.Empty();
	     return W;
     },
     nullptr},
    {"NotP8",
     [](FFireTest&, const TCHAR* P) -> UFractalTexture*
     {
	     UIceTexture* I = Fresh<UIceTexture>(P, 32, 32);
	     // This format takes four bytes a texel where the steppers work on one-byte palette
	     // indices.
	     I->Format = TEXF_RGBA8;
	     I->Palette = nullptr;
	     return I;
     },
     nullptr},
    {"HugeMaxSparks",
     [](FFireTest&, const TCHAR* P) -> UFractalTexture*
     {
	     UFireTexture* F = Fresh<UFireTexture>(P, 32, 32);
	     // The largest INT: adding one to it or multiplying it by an element size overflows 32
	     // bits.
	     F->MaxSparks = 0x7FFFFFFF;
	     return F;
     },
     nullptr},
    {"NegativeSparkCount",
     [](FFireTest&, const TCHAR* P) -> UFractalTexture*
     {
	     UFireTexture* F = Fresh<UFireTexture>(P, 32, 32);
	     // Negative, so a check against an upper limit alone would let it through.
	     F->SparkCount = -5;
	     return F;
     },
     nullptr},
    {"HugeSparkCount",
     [](FFireTest&, const TCHAR* P) -> UFractalTexture*
     {
	     UFireTexture* F = Fresh<UFireTexture>(P, 32, 32);
	     F->SparkCount = 1000000;
	     return F;
     },
     nullptr},
    {"HugeDropCount",
     [](FFireTest&, const TCHAR* P) -> UFractalTexture*
     {
	     UFluidTexture* W = Fresh<UFluidTexture>(P, 32, 32);
	     W->DropCount = 1000;
	     return W;
     },
     nullptr},
    {"LargerWetSource",
     [](FFireTest&, const TCHAR* P) -> UFractalTexture*
     {
	     UWetTexture* W = Fresh<UWetTexture>(P, 32, 32);
	     // The source has 4096 texels for a texture of 1024, so the two cannot be matched one to
	     // one.
	     W->SourceTexture = PictureIn(W->GetOuter(), TEXT("Big"), 64, 64);
	     return W;
     },
     nullptr},
    {"ShortWetSource",
     [](FFireTest&, const TCHAR* P) -> UFractalTexture*
     {
	     UWetTexture* W = Fresh<UWetTexture>(P, 32, 32);
	     UTexture* Source = PictureIn(W->GetOuter(), TEXT("Short"), 32, 32);
	     // The sizes of the source still agree with the texture; only its texels are gone.
	     Source->Mips.Empty();
	     W->SourceTexture = Source;
	     return W;
     },
     nullptr},
    {"ScriptSetGlass",
     [](FFireTest&, const TCHAR* P) -> UFractalTexture*
     {
	     // This case is saved and loaded whole. The damage comes in Later, where a 16x16 glass
	     // with 256 texels replaces one of 1024, so a check made only at load would miss it.
	     UIceTexture* I = Fresh<UIceTexture>(P, 32, 32);
	     I->GlassTexture = PictureIn(I->GetOuter(), TEXT("Glass"), 32, 32);
	     I->SourceTexture = PictureIn(I->GetOuter(), TEXT("Picture"), 32, 32);
	     return I;
     },
     [](UFractalTexture* T)
     {
	     UIceTexture* I = static_cast<UIceTexture*>(T);
	     I->GlassTexture = PictureIn(I->GetOuter(), TEXT("OtherGlass"), 16, 16);
	     I->bForceRedraw = 1;
     }},
};
} // namespace

TEST(FireHostileTest, EveryDamagedTextureWarnsOnce)
{
	// EXPECT lets the remaining cases run after one has failed, and a crash ends only that case's
	// child.
	for (const FHostileCase& C : GHostileCases)
		EXPECT_EQ(ZrRunChildTest("FireHostileChild.OneCase", {{"ZR_FIRE_HOSTILE", C.Name}}), ZrChildPassed) << C.Name;
}

TEST_F(FireHostileChild, OneCase)
{
	const char* Name = getenv("ZR_FIRE_HOSTILE");
	if (!Name)
		GTEST_SKIP() << "started by FireHostileTest.EveryDamagedTextureWarnsOnce";
	// A hang ends the child (and fails the parent).
	alarm(60);
	const FHostileCase* Case = nullptr;
	for (const FHostileCase& C : GHostileCases)
		if (!strcmp(C.Name, Name))
			Case = &C;
	ASSERT_NE(Case, nullptr) << Name;
	const FString Source = FString(TEXT("HostileSrc")) + appFromAnsi(Name);
	UFractalTexture* Made = Case->Make(*this, *Source);
	ASSERT_NE(Made, nullptr);
	// Starts after Make, so that only warnings from the load and the steps are counted.
	Capture();
	FString Error;
	UFractalTexture* Back = SaveAndLoad(Made, (std::string("Hostile") + Name + ".qtx").c_str(), &Error);
	ASSERT_NE(Back, nullptr) << Narrow(*Error);
	// Taken before Later and the steps, as the state that a refused texture has to keep.
	const std::vector<BYTE> Before = BitmapOf(Back);
	if (Case->Later)
		Case->Later(Back);
	for (INT i = 0; i < 5; i++)
	{
		// Goes both through Update, with the time moved on by 0.1, and straight to the tick. Five
		// rounds would show a warning that is repeated at each step as a count above 1.
		Back->Update(Back->LastUpdateTime + 0.1);
		Back->ConstantTimeTick();
	}
	// Being refused is not demanded of a case; the bitmap is compared only when it happens.
	if (Back->IsRefused())
	{
		EXPECT_EQ(BitmapOf(Back), Before);
	}
	// gtest evaluates the streamed text only on failure, so the log lines are joined only then.
	EXPECT_EQ(Warnings(), 1) << [&]()
	{
		std::string All;
		for (const std::string& L : Log->NarrowLines())
			All += L + "\n";
		return All;
	}();
	Log.reset();
	ZrEndChild();
}
