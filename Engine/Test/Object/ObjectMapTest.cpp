// Maps keyed by objects, as the level and network code declares them.
#include "Engine.h"

#include <gtest/gtest.h>

#include <unistd.h>

TEST(ObjectMapDeathTest, ObjectIndexMapFindsLiveObjects)
{
	// The object system starts in the child only: Engine tests run without it.
	EXPECT_EXIT(
	    {
		    FName::StaticInit();
		    RegisterCoreClasses();
		    UObject::StaticInit();
		    UPackage* Pkg = UObject::CreatePackage(nullptr, TEXT("EngineMapPkg"));
		    FObjectIndexMap Map;
		    TArray<UObject*> Objects;
		    for (INT i = 0; i < 100; i++)
		    {
			    UObject* Obj = ConstructObject<UTextBuffer>(UTextBuffer::StaticClass(), Pkg);
			    Objects.AddItem(Obj);
			    Map.Set(Obj, i);
		    }
		    if (Map.Num() != 100)
			    _exit(2);
		    for (INT i = 0; i < Objects.Num(); i++)
			    if (!Map.Find(Objects(i)) || *Map.Find(Objects(i)) != i)
				    _exit(3);
		    if (Map.Find(Pkg) || GetTypeHash(Objects(7)) != static_cast<DWORD>(Objects(7)->GetIndex()))
			    _exit(4);
		    FClassNetCacheMap Caches;
		    Caches.Set(UTextBuffer::StaticClass(), nullptr);
		    if (!Caches.Find(UTextBuffer::StaticClass()) || Caches.Find(UPackage::StaticClass()))
			    _exit(5);
		    _exit(0);
	    },
	    testing::ExitedWithCode(0), "");
}
