// Textures through the real saver and loader, with the Engine classes'
// script sides from the install tree's Engine.q (so their tagged
// properties travel): a sound chain loads with lazy data, damaged variants
// are refused at load with a message. Runs in a fresh process, since
// loading Engine.q binds the script sides for the rest of the process.
#include "Bsp/BspTestSupport.h"
#include "ChildTests.h"
#include "Engine.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdlib.h>
#include <unistd.h>

namespace
{
constexpr INT TextureChildPassed = 7;

class TexturePackageChild : public ZrBspTest::FBspFixture
{
};

// A 16x16 RGBA8 texture with its whole chain in a package of its own.
UTexture* NewChainTexture(const TCHAR* PackageName, INT Format = TEXF_RGBA8)
{
	UPackage* Pkg = UObject::CreatePackage(nullptr, PackageName);
	UTexture* T = ConstructObject<UTexture>(UTexture::StaticClass(), Pkg, FName(TEXT("Tex")), RF_Public);
	T->Format = static_cast<BYTE>(Format);
	T->USize = T->UClamp = T->VSize = T->VClamp = 16;
	T->UBits = T->VBits = 4;
	for (INT i = 0; i < 5; i++)
	{
		FMipmap* M = new (T->Mips) FMipmap(BYTE(4 - i), BYTE(4 - i));
		M->DataArray.AddZeroed(INT(appTextureMipBytes(Format, 16 >> i, 16 >> i)));
		if (M->DataArray.Num())
			M->DataArray(0) = BYTE(0x10 + i);
	}
	return T;
}
} // namespace

TEST_F(TexturePackageChild, DamagedTexturesAreRefusedAtLoad)
{
	// Core's script side first: it lays out the structs (Color) that the
	// texture's fields hold.
	ASSERT_NE(UObject::LoadPackage(nullptr, *ZrBspTest::W(ZR_SYSTEM_DIR "/Core.q"), LF_Quiet | LF_NoWarning), nullptr);
	UObject* EnginePkg = UObject::LoadPackage(nullptr, *ZrBspTest::W(ZR_SYSTEM_DIR "/Engine.q"), LF_Quiet | LF_NoWarning);
	ASSERT_NE(EnginePkg, nullptr);
	struct FVariant
	{
		const char* Name;
		INT Format;
		std::function<void(UTexture*)> Damage;
		const TCHAR* Error; // null: loads
	} Variants[] = {
	    {"Sound", TEXF_RGBA8, [](UTexture*) {}, nullptr},
	    {"ShortMip", TEXF_RGBA8, [](UTexture* T) { T->Mips(2).DataArray.Remove(0); }, TEXT("mip 2 holds 63 bytes")},
	    {"LODSet9", TEXF_RGBA8, [](UTexture* T) { T->LODSet = 9; }, TEXT("LODSet 9")},
	    {"DXTShort", TEXF_DXT1, [](UTexture* T) { T->Mips(0).DataArray.Remove(0, 8); }, TEXT("mip 0 holds 120 bytes")},
	    {"WrongBits", TEXF_RGBA8, [](UTexture* T) { T->Mips(1).UBits = 2; }, TEXT("mip 1: UBits/VBits")},
	    {"OldComp", TEXF_RGBA8, [](UTexture* T) { T->OLDbHasComp = 1; }, TEXT("compressed mip array")},
	};
	for (const FVariant& V : Variants)
	{
		SCOPED_TRACE(V.Name);
		const FString Source = FString(TEXT("TexSrc")) + ZrBspTest::W(V.Name);
		UTexture* T = NewChainTexture(*Source, V.Format);
		V.Damage(T);
		const std::string File = std::string("TexLoad") + V.Name + ".qtx";
		const FString Path = ZrBspTest::W((Dir.Root + "/" + File).c_str());
		FStringOutputDevice SaveErrors;
		ASSERT_TRUE(UObject::SavePackage(T->GetOuter(), nullptr, RF_Public, *Path, &SaveErrors)) << appToAnsi(*SaveErrors);
		Dir.Files.push_back(Dir.Root + "/" + File);
		FString Error;
		UObject* Loaded = nullptr;
		try
		{
			Loaded = UObject::LoadPackage(nullptr, *Path, LF_Quiet | LF_NoWarning | LF_Throw);
		}
		catch (FLoadError& E)
		{
			Error = *E;
		}
		if (!V.Error)
		{
			ASSERT_NE(Loaded, nullptr) << appToAnsi(*Error);
			UTexture* Back = FindObject<UTexture>(Loaded, TEXT("Tex"));
			ASSERT_NE(Back, nullptr);
			EXPECT_EQ(Back->USize, 16);
			EXPECT_EQ(Back->Format, TEXF_RGBA8);
			ASSERT_EQ(Back->Mips.Num(), 5);
			EXPECT_EQ(Back->MaxLOD, 0);
			// The data stays in the package until it is asked for.
			EXPECT_EQ(Back->Mips(1).DataArray.Num(), 0);
			const BYTE* Raw = static_cast<const BYTE*>(Back->GetRenderInterface()->GetTextureInterface()->GetRawTextureData(1));
			ASSERT_NE(Raw, nullptr);
			EXPECT_EQ(Raw[0], 0x11);
		}
		else
		{
			EXPECT_EQ(Loaded, nullptr);
			EXPECT_NE(Error.InStr(V.Error), INDEX_NONE) << appToAnsi(*Error);
		}
	}

	// The generated fixture: every texture loads through the checks.
	UObject* Fixture = nullptr;
	FString FixtureError;
	try
	{
		Fixture = UObject::LoadPackage(nullptr, *ZrBspTest::W(ZR_SYSTEM_DIR "/../Textures/Fixture.qtx"),
		                               LF_Quiet | LF_NoWarning | LF_Throw);
	}
	catch (FLoadError& E)
	{
		FixtureError = *E;
	}
	ASSERT_NE(Fixture, nullptr) << appToAnsi(*FixtureError);
	INT Textures = 0;
	for (TObjectIterator<UTexture> It; It; ++It)
		if (It->IsIn(Fixture))
		{
			Textures++;
			EXPECT_EQ(It->CheckMips().Len(), 0) << appToAnsi(It->GetName());
		}
	EXPECT_EQ(Textures, 24);
	UTexture* Checker = FindObject<UTexture>(Fixture, TEXT("Checker"));
	ASSERT_NE(Checker, nullptr);
	EXPECT_EQ(Checker->Mips.Num(), 9);
	EXPECT_EQ(Checker->MaxLOD, 3);
	UTexture* Wide = FindObject<UTexture>(Fixture, TEXT("Size512x32"));
	ASSERT_NE(Wide, nullptr);
	EXPECT_EQ(Wide->MaxLOD, 2);
	UTexture* Anim = FindObject<UTexture>(Fixture, TEXT("Anim0"));
	ASSERT_NE(Anim, nullptr);
	ASSERT_NE(Anim->AnimNext, nullptr);
	ASSERT_NE(Anim->AnimNext->AnimNext, nullptr);
	EXPECT_EQ(Anim->AnimNext->AnimNext->AnimNext, Anim);
	UTexture* Masked = FindObject<UTexture>(Fixture, TEXT("P8Masked"));
	ASSERT_NE(Masked, nullptr);
	ASSERT_NE(Masked->Palette, nullptr);
	EXPECT_EQ(Masked->Palette->Colors.Num(), 256);
	EXPECT_TRUE(Masked->bMasked);
	UCubemap* Cube = FindObject<UCubemap>(Fixture, TEXT("Cube"));
	ASSERT_NE(Cube, nullptr);
	for (INT f = 0; f < 6; f++)
		EXPECT_NE(Cube->Faces[f], nullptr);
	EXPECT_EQ(Cube->GetRenderInterface()->GetWidth(), 16);

	fflush(stdout);
	_exit(::testing::Test::HasFailure() ? 1 : TextureChildPassed);
}

TEST(TexturePackage, DamagedTexturesAreRefusedAtLoad)
{
	char Self[1024] = {};
	const ssize_t N = readlink("/proc/self/exe", Self, sizeof(Self) - 1);
	ASSERT_GT(N, 0);
	void* Proc = appCreateProc(appFromAnsi(Self), TEXT("--gtest_filter=TexturePackageChild.DamagedTexturesAreRefusedAtLoad"));
	ASSERT_NE(Proc, nullptr);
	INT Code = -1;
	ASSERT_TRUE(appWaitForProc(Proc, &Code));
	EXPECT_EQ(Code, TextureChildPassed);
}
