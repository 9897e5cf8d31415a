// The Engine package is linked into the program: its package is bound to
// the program as it is made, and its classes load by name without a file.
#include "Engine.h"
#include "ZrFileManagerLinux.h"
#include "ZrLinker.h"

#include <gtest/gtest.h>

#include <stdlib.h>

namespace
{
void StartObjects()
{
	if (!FName::GetInitialized())
		FName::StaticInit();
	if (!UObject::GetInitialized())
	{
		RegisterCoreClasses();
		UObject::StaticInit();
	}
}
} // namespace

TEST(EngineLinkedPackage, RegistrationMarksTheEnginePackageLinked)
{
	StartObjects();
	RegisterEngineClasses();
	EXPECT_TRUE(appIsLinkedPackage(FName(TEXT("Engine"))));
	EXPECT_TRUE(appIsLinkedPackage(FName(TEXT("Core"))));
	EXPECT_FALSE(appIsLinkedPackage(FName(TEXT("NotLinkedAnywhere"))));
	UPackage* Pkg = Cast<UPackage>(UEngine::StaticClass()->GetOuter());
	ASSERT_NE(Pkg, nullptr);
	EXPECT_EQ(appStrcmp(Pkg->GetName(), TEXT("Engine")), 0);
	EXPECT_NE(Pkg->DllHandle, nullptr);
	// Another package made later is not bound.
	UPackage* Other = UObject::CreatePackage(nullptr, TEXT("NotLinkedAnywhere"));
	ASSERT_NE(Other, nullptr);
	EXPECT_EQ(Other->DllHandle, nullptr);
}

// A package object made before the registration (by a load that came
// first) is bound when the registration runs. Run in a fresh process so
// that nothing registered the package before.
TEST(EngineLinkedPackage, PackageMadeBeforeRegistrationIsBoundByIt)
{
	EXPECT_EXIT(
	    {
		    StartObjects();
		    UPackage* Early = UObject::CreatePackage(nullptr, TEXT("Engine"));
		    if (!Early || Early->DllHandle || appIsLinkedPackage(FName(TEXT("Engine"))))
			    exit(3);
		    RegisterEngineClasses();
		    if (UEngine::StaticClass()->GetOuter() != Early)
			    exit(4);
		    exit(Early->DllHandle ? 0 : 5);
	    },
	    ::testing::ExitedWithCode(0), "");
}

// An Engine class loads by its name although no Engine package file exists:
// the loader finds it in memory.
TEST(EngineLinkedPackage, EngineClassLoadsWithoutAPackageFile)
{
	StartObjects();
	RegisterEngineClasses();
	FFileManagerLinux FM;
	FM.Init(0);
	FFileManager* OldManager = GFileManager;
	GFileManager = &FM;
	UClass* Loaded = UObject::StaticLoadClass(USubsystem::StaticClass(), nullptr, TEXT("Engine.Engine"), nullptr,
	                                          LF_Quiet | LF_NoWarning, nullptr);
	GFileManager = OldManager;
	EXPECT_EQ(Loaded, UEngine::StaticClass());
}
