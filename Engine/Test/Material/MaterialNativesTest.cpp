// The material class's script natives: bound by name through the Engine
// package's lookup, they read the end of the parameters and answer the
// material's size in texels.
#include "Bsp/BspTestSupport.h"
#include "Engine.h"
#include "ZrNativeCatalogue.h"

#include <gtest/gtest.h>

namespace
{
class MaterialNativesTest : public ZrBspTest::FBspFixture
{
protected:
	// Runs the native of that row on Object with a body that holds only the
	// end of the parameters; the INT result.
	INT Call(const TCHAR* Row, UObject* Object, bool bReadsEnd = true)
	{
		Native* Func = static_cast<Native*>(appFindEngineMaterialNative(Row));
		EXPECT_NE(Func, nullptr);
		if (!Func)
			return -1;
		// A function lives inside a class: one of this test's own, kept for
		// the process.
		static UClass* Owner = nullptr;
		if (!Owner)
		{
			Owner =
			    ConstructObject<UClass>(UClass::StaticClass(), UObject::CreatePackage(nullptr, TEXT("MatNativesPkg")),
			                            FName(TEXT("MatNativesOwner")));
			Owner->SuperField = nullptr;
			Owner->AddToRoot();
		}
		UFunction* Node = ConstructObject<UFunction>(UFunction::StaticClass(), Owner);
		Node->Script.AddItem(EX_EndFunctionParms);
		Node->Script.AddItem(EX_Nothing);
		FFrame Stack(Object, Node, 0, nullptr);
		INT Result = -1;
		(*Func)(Object, Stack, &Result);
		if (bReadsEnd)
		{
			EXPECT_EQ(Stack.Code, &Node->Script(1)); // the end token was read
		}
		Node->Script.Empty();
		return Result;
	}
};
} // namespace

TEST_F(MaterialNativesTest, SizesOfMaterials)
{
	UTexture* T = ConstructObject<UTexture>(UTexture::StaticClass(), UObject::GetTransientPackage());
	T->USize = 256;
	T->VSize = 64;
	UTexCoordMaterial* Empty =
	    ConstructObject<UTexCoordMaterial>(UTexCoordMaterial::StaticClass(), UObject::GetTransientPackage());
	UTexCoordMaterial* Over =
	    ConstructObject<UTexCoordMaterial>(UTexCoordMaterial::StaticClass(), UObject::GetTransientPackage());
	Over->Texture = T;
	UConstantColor* Flat =
	    ConstructObject<UConstantColor>(UConstantColor::StaticClass(), UObject::GetTransientPackage());
	const struct
	{
		const char* Name;
		UObject* Object;
		INT U, V;
	} Cases[] = {{"texture", T, 256, 64},
	             {"texcoord, no texture", Empty, 0, 0},
	             {"texcoord over the texture", Over, 256, 64},
	             {"constant colour", Flat, 0, 0}};
	for (const auto& C : Cases)
	{
		SCOPED_TRACE(C.Name);
		EXPECT_EQ(Call(TEXT("intUMaterialexecMaterialUSize"), C.Object), C.U);
		EXPECT_EQ(Call(TEXT("intUMaterialexecMaterialVSize"), C.Object), C.V);
	}
}

TEST_F(MaterialNativesTest, BoundByExactNameOnly)
{
	EXPECT_EQ(appFindEngineMaterialNative(TEXT("intUMaterialexecmaterialusize")), nullptr);
	EXPECT_EQ(appFindEngineMaterialNative(TEXT("intUTextureexecMaterialUSize")), nullptr);
	EXPECT_EQ(appFindEngineMaterialNative(TEXT("")), nullptr);
	// The catalogue's rows of the class are in place once the Engine
	// classes are registered.
	INT Count = 0;
	const FNativeCatalogueRow* Rows = appNativeFunctionCatalogue(Count);
	INT Found = 0;
	for (INT i = 0; i < Count; i++)
		if (appStrcmp(Rows[i].Class, TEXT("UMaterial")) == 0)
		{
			Found++;
			EXPECT_TRUE(appIsNativeRegistered(Rows[i])) << appToAnsi(Rows[i].Function);
		}
	EXPECT_EQ(Found, 2);
}

TEST_F(MaterialNativesTest, OnAnotherClassNothingIsAnswered)
{
	// The context check of the by-name natives: a palette is no material.
	UPalette* Pal = ConstructObject<UPalette>(UPalette::StaticClass(), UObject::GetTransientPackage());
	EXPECT_EQ(Call(TEXT("intUMaterialexecMaterialUSize"), Pal, false), -1);
}
