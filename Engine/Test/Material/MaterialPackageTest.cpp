// The generated material package through the real loader, with the Engine
// classes' script sides: every kind comes back with its fields, and the
// cyclic content answers its queries without hanging. Runs in a fresh
// process (loading Engine.q binds the script sides for the process).
#include "Bsp/BspTestSupport.h"
#include "ChildTests.h"
#include "Engine.h"
#include "TestInterfaceLayout.h"

#include <gtest/gtest.h>

namespace
{
// Adds nothing to the base fixture; it gives the child test a suite name of its own for the parent
// to ask for.
class MaterialPackageChild : public ZrBspTest::FBspFixture
{
};
} // namespace

// The body meant for the child process. Packages load in order of dependence, Core, Engine, then
// the materials, and the checks go from plain fields to texels to cyclic references.
TEST_F(MaterialPackageChild, FixtureLoadsEveryKind)
{
	// Set before the first load and left set, as the process ends with this test.
	GIsClient = GIsServer = 1;
	ASSERT_NE(UObject::LoadPackage(nullptr, *ZrBspTest::W(ZR_SYSTEM_DIR "/Core.q"), LF_Quiet | LF_NoWarning), nullptr);
	ASSERT_NE(UObject::LoadPackage(nullptr, *ZrBspTest::W(ZR_SYSTEM_DIR "/Engine.q"), LF_Quiet | LF_NoWarning), nullptr);
	UObject* Pkg =
	    UObject::LoadPackage(nullptr, *ZrBspTest::W(ZR_SYSTEM_DIR "/../Textures/Materials.qtx"), LF_Quiet | LF_NoWarning);
	ASSERT_NE(Pkg, nullptr);

	// Object names are built from the enum's number, so renumbering or extending the blend modes
	// also changes which objects the package must hold. The same goes for the combiner and final
	// blend loops.
	for (INT b = OB_Normal; b <= OB_Darken; b++)
	{
		UShader* Plain = FindObject<UShader>(Pkg, *FString::Printf(TEXT("Shader%i"), b));
		UShader* Opaque = FindObject<UShader>(Pkg, *FString::Printf(TEXT("Shader%iOpacity"), b));
		ASSERT_TRUE(Plain && Opaque) << b;
		EXPECT_EQ(Plain->OutputBlending, b);
		EXPECT_NE(Opaque->Opacity, nullptr);
		EXPECT_EQ(Plain->MaterialUSize(), 4);
	}
	for (INT Op = 0; Op <= CO_Add_With_Mask_Modulation; Op++)
	{
		UCombiner* C = FindObject<UCombiner>(Pkg, *FString::Printf(TEXT("Combiner%i"), Op));
		ASSERT_NE(C, nullptr) << Op;
		EXPECT_EQ(C->CombineOperation, Op);
		EXPECT_NE(C->Mask, nullptr);
	}
	for (INT Mode = 0; Mode <= FB_Invisible; Mode++)
	{
		UFinalBlend* F = FindObject<UFinalBlend>(Pkg, *FString::Printf(TEXT("FinalBlend%i"), Mode));
		ASSERT_NE(F, nullptr) << Mode;
		// Sorting is expected for modes 1 to 6 only: mode 0 and those from 7 up must answer false.
		EXPECT_EQ(F->RequiresSorting(), Mode >= 1 && Mode <= 6);
		EXPECT_TRUE(F->ZTest);
	}
	UColorModifier* Tint = FindObject<UColorModifier>(Pkg, TEXT("ColorModifier"));
	ASSERT_NE(Tint, nullptr);
	EXPECT_EQ(Tint->Color, FColor(128, 255, 255, 255));
	UOpacityModifier* Opacity = FindObject<UOpacityModifier>(Pkg, TEXT("OpacityModifier"));
	ASSERT_NE(Opacity, nullptr);
	EXPECT_NE(Opacity->Opacity, nullptr);
	UMaterialSwitch* Switch = FindObject<UMaterialSwitch>(Pkg, TEXT("Switch"));
	ASSERT_NE(Switch, nullptr);
	EXPECT_EQ(Switch->Materials.Num(), 2);
	UMaterialSequence* Sequence = FindObject<UMaterialSequence>(Pkg, TEXT("Sequence"));
	ASSERT_NE(Sequence, nullptr);
	ASSERT_EQ(Sequence->SequenceItems.Num(), 2);
	EXPECT_EQ(Sequence->SequenceItems(1).Action, 1);
	EXPECT_FLOAT_EQ(Sequence->SequenceItems(1).Time, 1.0f);
	EXPECT_TRUE(Sequence->Loop);
	UTexRotator* Rotator = FindObject<UTexRotator>(Pkg, TEXT("Rotator"));
	ASSERT_NE(Rotator, nullptr);
	EXPECT_EQ(Rotator->Rotation.Yaw, 8192);
	// Looked up through the base class, so this proves that each object exists and is some texture
	// modifier, not its exact kind.
	for (const TCHAR* Name : {TEXT("Panner"), TEXT("Scaler"), TEXT("Oscillator"), TEXT("EnvMap")})
		EXPECT_NE(FindObject<UTexModifier>(Pkg, Name), nullptr) << appToAnsi(Name);

	// The projector fixtures: clamped, the decal's border clear, the blob
	// darker inside than at its corners.
	UTexture* Decal = FindObject<UTexture>(Pkg, TEXT("DecalSquare"));
	UTexture* Blob = FindObject<UTexture>(Pkg, TEXT("BlobShadow"));
	ASSERT_TRUE(Decal && Blob);
	for (UTexture* T : {Decal, Blob})
	{
		EXPECT_EQ(T->UClampMode, 1);
		EXPECT_EQ(T->VClampMode, 1);
	}
	ASSERT_EQ(Decal->USize, FIXTURE_DECAL_SIZE);
	// Mip data is a lazy array, so it must be loaded before its count or bytes are read.
	Decal->Mips(0).DataArray.Load();
	Blob->Mips(0).DataArray.Load();
	ASSERT_EQ(Decal->Mips(0).DataArray.Num(), FIXTURE_DECAL_SIZE * FIXTURE_DECAL_SIZE * 4);
	// Texels lie row by row at four bytes each, so the byte offset is (v * width + u) * 4.
	auto DecalTexel = [&](INT u, INT v)
	{ return *reinterpret_cast<const FColor*>(&Decal->Mips(0).DataArray((v * FIXTURE_DECAL_SIZE + u) * 4)); };
	const FFixtureTexel& Inner = FIXTURE_DECAL_TEXEL;
	// (1, 1) is the first texel inside the one-texel border and width - 2 the last column inside
	// it. The loop below samples the left column and the bottom row, corners included.
	EXPECT_EQ(DecalTexel(1, 1), FColor(Inner.R, Inner.G, Inner.B, Inner.A));
	EXPECT_EQ(DecalTexel(FIXTURE_DECAL_SIZE - 2, 30), FColor(Inner.R, Inner.G, Inner.B, Inner.A));
	for (INT k : {0, 17, FIXTURE_DECAL_SIZE - 1})
	{
		EXPECT_EQ(DecalTexel(0, k).A, 0) << k;
		EXPECT_EQ(DecalTexel(k, FIXTURE_DECAL_SIZE - 1).A, 0) << k;
	}
	ASSERT_EQ(Blob->Mips(0).DataArray.Num(), FIXTURE_BLOB_SIZE * FIXTURE_BLOB_SIZE * 4);
	// Byte offset of the middle texel's first channel; a width of 64 would give (32 * 64 + 32) * 4
	// = 8320. Offset 0 is the first corner.
	const INT Centre = (FIXTURE_BLOB_SIZE / 2 * FIXTURE_BLOB_SIZE + FIXTURE_BLOB_SIZE / 2) * 4;
	EXPECT_EQ(Blob->Mips(0).DataArray(Centre), FIXTURE_BLOB_TEXEL.R);
	EXPECT_EQ(Blob->Mips(0).DataArray(0), 255);

	// The cyclic content.
	UCombiner* Self = FindObject<UCombiner>(Pkg, TEXT("SelfReference"));
	ASSERT_NE(Self, nullptr);
	EXPECT_EQ(Self->Material1, Self);
	TArray<UMaterial*> History;
	// False is the answer for a material that reaches itself. The size query must still end and
	// return 4, although Material1 leads straight back here.
	EXPECT_FALSE(Self->CheckCircularReferences(History));
	EXPECT_EQ(Self->MaterialUSize(), 4);
	UTexModifier* LoopA = FindObject<UTexModifier>(Pkg, TEXT("CircularFallbackA"));
	ASSERT_NE(LoopA, nullptr);
	// Fallback is switched on at both ends, so that CheckFallback has a chain to follow; it must
	// come back with a material instead of circling.
	LoopA->UseFallback = 1;
	static_cast<UMaterial*>(LoopA->FallbackMaterial)->UseFallback = 1;
	EXPECT_NE(LoopA->CheckFallback(), nullptr);
	// The history is passed to both circular checks, so entries left from the combiner must not
	// count as visited here.
	History.Empty();
	EXPECT_FALSE(LoopA->CheckCircularReferences(History));

	// Stays last: a failed ASSERT returns from the body before reaching this call.
	ZrEndChild();
}

TEST(MaterialPackage, FixtureLoadsEveryKind)
{
	// The string must match the suite and test name above, so renaming either means changing it
	// here too.
	EXPECT_EQ(ZrRunChildTest("MaterialPackageChild.FixtureLoadsEveryKind", {}), ZrChildPassed);
}
