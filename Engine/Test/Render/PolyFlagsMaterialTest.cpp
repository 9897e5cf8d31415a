// Older polygon flags turned into generated shaders: which flag decides,
// the layers set, reuse by name, the environment-map modifier of shiny
// textures, and the outer that receives a generated object.
#include "Actor/ActorTestSupport.h"

namespace
{
// Fixture for the shader generation tests. SetUp removes map levels by name, because a loaded
// level changes which outer a generated shader gets; the two helpers make named textures and count
// live shaders.
class FPolyFlagsMaterialTest : public testing::Test
{
protected:
	void SetUp() override
	{
		// The object system must be up before the loop below can look levels up. A hundred rounds
		// bound that loop, which ends up doing nothing once no level has the name.
		ZrActorTest::StartObjects();
		// Generated shaders go into a loaded map's level: levels that
		// earlier tests of this process left are moved out of the way.
		for (INT i = 0; i < 100; i++)
			if (ULevel* Left = FindObject<ULevel>(reinterpret_cast<UObject*>(ANY_PACKAGE), TEXT("MyLevel")))
				Left->Rename();
	}
	UTexture* Texture(UObject* Outer, const TCHAR* Name)
	{
		return static_cast<UTexture*>(UObject::StaticConstructObject(UTexture::StaticClass(), Outer, FName(Name)));
	}
	static INT CountShaders()
	{
		// Walks the whole object table and skips empty slots. Shaders left by other tests are
		// counted too, so callers compare two counts and do not expect a fixed number.
		INT Count = 0;
		for (INT i = 0; i < UObject::GetObjectTableSize(); i++)
			if (UObject* Obj = UObject::GetIndexedObject(i))
				Count += Obj->IsA(UShader::StaticClass()) ? 1 : 0;
		return Count;
	}
};
} // namespace

TEST_F(FPolyFlagsMaterialTest, TheFirstDecisiveFlagNamesAndLayersTheShader)
{
	UPackage* Pkg = UObject::CreatePackage(nullptr, TEXT("PolyFlagsRocks"));
	UTexture* Rock = Texture(Pkg, TEXT("Rock"));
	const INT Before = CountShaders();
	EXPECT_EQ(UMaterial::ConvertPolyFlagsToMaterial(Rock, 0), Rock);
	// A flag that decides nothing acts like no flags at all: the texture itself comes back and the
	// shader count stays put.
	EXPECT_EQ(UMaterial::ConvertPolyFlagsToMaterial(Rock, 0x80000000u), Rock);
	EXPECT_EQ(CountShaders(), Before);

	// 0x102 is 0x100 | 0x2. The 0x2 bit decides for the masked shader, and 0x100 adds the
	// two-sided setting and the name suffix.
	UMaterial* Masked = UMaterial::ConvertPolyFlagsToMaterial(Rock, 0x102);
	ASSERT_NE(Masked, nullptr);
	ASSERT_TRUE(Masked->IsA(UShader::StaticClass()));
	UShader* S = static_cast<UShader*>(Masked);
	EXPECT_STREQ(ZrActorTest::Narrow(S->GetName()).c_str(), "Rock_MaskedTwoSided");
	EXPECT_EQ(S->Diffuse, Rock);
	EXPECT_EQ(S->Opacity, Rock);
	EXPECT_EQ(S->OutputBlending, 1);
	EXPECT_TRUE(S->TwoSided);
	EXPECT_EQ(S->GetOuter(), Pkg);
	// The mask is compared with itself so that both bits must be set; other object flags may be
	// set as well.
	EXPECT_EQ(S->GetFlags() & 0x80004u, 0x80004u);
	// The second call must return the same pointer: the generated name is found again and no twin
	// is built.
	EXPECT_EQ(UMaterial::ConvertPolyFlagsToMaterial(Rock, 0x102), Masked);

	// 0x400000 wins over 0x2, so the texture goes to self-illumination alone and the masked
	// opacity layer is not set.
	UShader* Unlit = static_cast<UShader*>(UMaterial::ConvertPolyFlagsToMaterial(Rock, 0x400000 | 0x2));
	EXPECT_STREQ(ZrActorTest::Narrow(Unlit->GetName()).c_str(), "Rock_Unlit");
	EXPECT_EQ(Unlit->SelfIllumination, Rock);
	EXPECT_EQ(Unlit->Diffuse, nullptr);
	EXPECT_EQ(Unlit->Opacity, nullptr);
	EXPECT_FALSE(Unlit->TwoSided);

	// 0x1044 is 0x1000 | 0x40 | 0x4. On their own, 0x40 gives blending 2 and 0x4 gives 3, as the
	// table below shows; 0x1000 outranks both and leaves 0.
	UShader* Alpha = static_cast<UShader*>(UMaterial::ConvertPolyFlagsToMaterial(Rock, 0x1044));
	EXPECT_STREQ(ZrActorTest::Narrow(Alpha->GetName()).c_str(), "Rock_Alpha");
	EXPECT_EQ(Alpha->Diffuse, Rock);
	EXPECT_EQ(Alpha->Opacity, Rock);
	EXPECT_EQ(Alpha->OutputBlending, 0);

	const struct
	{
		DWORD Flags;
		const char* Name;
		BYTE Blending;
	} Rest[] = {{0x40, "Rock_Modulated", 2}, {0x4, "Rock_Translucent", 3}, {0x100, "Rock_TwoSided", 0}};
	for (const auto& C : Rest)
	{
		UShader* R = static_cast<UShader*>(UMaterial::ConvertPolyFlagsToMaterial(Rock, C.Flags));
		EXPECT_STREQ(ZrActorTest::Narrow(R->GetName()).c_str(), C.Name);
		EXPECT_EQ(R->Diffuse, Rock);
		EXPECT_EQ(R->OutputBlending, C.Blending) << C.Name;
	}
}

TEST_F(FPolyFlagsMaterialTest, ShinyTexturesShareOneEnvironmentMapModifier)
{
	UPackage* Pkg = UObject::CreatePackage(nullptr, TEXT("PolyFlagsShiny"));
	UTexture* Chrome = Texture(Pkg, TEXT("Chrome"));
	UTexture* Rock = Texture(Pkg, TEXT("ShinyRock"));
	UTexture* Stone = Texture(Pkg, TEXT("ShinyStone"));
	Rock->LegacyEnvMap = Chrome;
	Stone->LegacyEnvMap = Chrome;
	// Rock's kind is set to 0 and Stone's stays as constructed. That gives the two results below:
	// a constant shine without a mask, and a shine masked by the texture itself.
	Rock->LegacyEnvMapKind = 0;
	UShader* A = static_cast<UShader*>(UMaterial::ConvertPolyFlagsToMaterial(Rock, 0x1000));
	ASSERT_NE(A, nullptr);
	EXPECT_STREQ(ZrActorTest::Narrow(A->GetName()).c_str(), "ShinyRock_ConstShiny_Alpha");
	ASSERT_NE(A->Specular, nullptr);
	ASSERT_TRUE(A->Specular->IsA(UTexEnvMap::StaticClass()));
	UTexEnvMap* Coords = static_cast<UTexEnvMap*>(A->Specular);
	EXPECT_STREQ(ZrActorTest::Narrow(Coords->GetName()).c_str(), "Chrome_EnvMapCoords");
	EXPECT_EQ(Coords->Material, Chrome);
	EXPECT_EQ(Coords->EnvMapType, 1);
	EXPECT_EQ(A->Opacity, Rock);
	EXPECT_EQ(A->Diffuse, Rock);
	EXPECT_EQ(A->SpecularityMask, nullptr);
	// The 0x4 flag still picks blending 3, as it does for a plain texture, but here the name ends
	// in the shine part alone.
	UShader* B = static_cast<UShader*>(UMaterial::ConvertPolyFlagsToMaterial(Stone, 0x4));
	EXPECT_STREQ(ZrActorTest::Narrow(B->GetName()).c_str(), "ShinyStone_Shiny");
	// Pointer equality shows that the modifier belongs to the environment map and not to the shiny
	// texture: Stone reuses the one made for Rock.
	EXPECT_EQ(B->Specular, Coords);
	EXPECT_EQ(B->SpecularityMask, Stone);
	EXPECT_EQ(B->OutputBlending, 3);
	EXPECT_FALSE(B->TwoSided);
}

TEST_F(FPolyFlagsMaterialTest, GeneratedShadersGoIntoTheMapWhenOneIsLoaded)
{
	FString NoName(TEXT("None"));
	EXPECT_EQ(RedirectOuter(nullptr, NoName), nullptr);
	UPackage* Pkg = UObject::CreatePackage(nullptr, TEXT("PolyFlagsPebbles"));
	UTexture* Pebble = Texture(Pkg, TEXT("Pebble"));
	FString Name(TEXT("Pebble_Unlit"));
	// With no map level present the result is the texture's package, not the texture passed in.
	EXPECT_EQ(RedirectOuter(Pebble, Name), Pkg);
	UPackage* Map = UObject::CreatePackage(nullptr, TEXT("PolyFlagsMap"));
	UObject* Level = UObject::StaticConstructObject(ULevel::StaticClass(), Map, FName(TEXT("MyLevel")));
	// The same arguments now give the level. Its existence alone changes the answer, which is why
	// SetUp renames levels that were left over.
	EXPECT_EQ(RedirectOuter(Pebble, Name), Level);
	UMaterial* Shader = UMaterial::ConvertPolyFlagsToMaterial(Pebble, 0x400000);
	EXPECT_EQ(Shader->GetOuter(), Level);
	// Later tests of this process see no map.
	Level->Rename(TEXT("PolyFlagsLevelDone"));
}
