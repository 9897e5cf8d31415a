// The Engine package's registration.
#include "Engine.h"

#include <gtest/gtest.h>

namespace
{
void EnsureObjects()
{
	// Names come before objects, and both guards let any test call this in any order, since each
	// start-up runs once per process.
	if (!FName::GetInitialized())
		FName::StaticInit();
	if (!UObject::GetInitialized())
	{
		// The core classes are registered before StaticInit brings the object system up.
		RegisterCoreClasses();
		UObject::StaticInit();
	}
}
INT CountClassesNamed(const TCHAR* Name)
{
	INT Count = 0;
	for (INT i = 0; i < UObject::GetObjectTableSize(); i++)
	{
		UObject* Obj = UObject::GetIndexedObject(i);
		// Table slots can be null. Only objects whose class is exactly UClass count, so a package
		// or instance of the same name does not.
		if (Obj && Obj->GetClass() == UClass::StaticClass() && appStrcmp(Obj->GetName(), Name) == 0)
			Count++;
	}
	return Count;
}
} // namespace

TEST(EngineRegistration, RegistersEachClassOnceInTheEnginePackage)
{
	EnsureObjects();
	RegisterEngineClasses();
	// The repeat is deliberate: a count of 1 below shows that registering again adds no second
	// class object.
	RegisterEngineClasses();
	const FNativePackageInfo& Info = appEnginePackageInfo();
	ASSERT_GT(Info.NumClasses, 0);
	for (INT i = 0; i < Info.NumClasses; i++)
	{
		UClass* Class = *Info.Classes[i].Slot;
		ASSERT_NE(Class, nullptr);
		EXPECT_EQ(CountClassesNamed(Class->GetName()), 1) << i;
		EXPECT_EQ(appStrcmp(Class->GetOuter()->GetName(), TEXT("Engine")), 0);
		EXPECT_EQ(Info.FindClass(Info.Classes[i].NameCPP), &Info.Classes[i]);
	}
	EXPECT_EQ(Info.FindClass(TEXT("UNoSuchClass")), nullptr);
	EXPECT_TRUE(UEngine::StaticClass()->IsChildOf(USubsystem::StaticClass()));
}
