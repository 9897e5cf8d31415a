// libFuzzer target over the wire forms of names and object references: a
// connection's package map, copied from a master map of the generated base
// packages (Core.q, Engine.q), reads names and objects from each input as a
// client or server would from a bunch. Whatever arrives, a read gives a
// name, an object of the expected class or None; nothing may assert, read
// out of bounds or end the program.
//
// The packages are read from $ZR_FUZZ_PACKAGES (a System folder), else from
// build/ci/Game/System (CI runs from the repository root); without them the
// map is empty and only the empty-map forms are fuzzed.
//
// Input: byte 0 picks the expected classes; then bits, read in a loop: a 1
// bit reads a name, a 0 bit an object of the next expected class, until the
// input ends or the reader reports an error.
#include "FuzzSupport.h"
#include "NetTestKit.h"

#include <stdint.h>
#include <string>

namespace
{
FFileManagerLinux GFuzzFiles;
UTestNetDriver* GDriver = nullptr;
UTestNetConnection* GConnection = nullptr;
ZrNetTest::FTestWire GWire;
ZrNetTest::FTestNotify GNotify;
UPackageMap* GMaster = nullptr;

void LoadBasePackages()
{
	const char* Env = getenv("ZR_FUZZ_PACKAGES");
	const std::string Dir = Env && *Env ? Env : "build/ci/Game/System";
	for (const char* Name : {"Core.q", "Engine.q"})
	{
		TCHAR Path[1024];
		appFromAnsi((Dir + "/" + Name).c_str(), Path, ARRAY_COUNT(Path));
		UObject::BeginLoad();
		ULinkerLoad* Linker = nullptr;
		try
		{
			Linker = UObject::GetPackageLinker(nullptr, Path, LF_Quiet | LF_NoWarning, nullptr, nullptr);
		}
		catch (FLoadError&)
		{
			Linker = nullptr;
		}
		UObject::EndLoad();
		if (Linker)
			GMaster->AddLinker(Linker);
	}
	GMaster->Compute();
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
	appInstallDefaultMalloc();
	ZrNetTest::EnsureNetObjects();
	GIsClient = GIsServer = 1;
	GFuzzFiles.Init(0);
	GFileManager = &GFuzzFiles;
	GMaster = ConstructObject<UPackageMap>(UPackageMap::StaticClass());
	GMaster->AddToRoot();
	LoadBasePackages();
	GDriver = ZrNetTest::MakeLoneDriver(GWire, &GNotify, 1, GConnection);
	GDriver->AddToRoot();
	GConnection->PackageMap->Copy(GMaster);
	fprintf(stderr, "package map: %i packages, %i objects, %i names\n", GMaster->List.Num(), GMaster->MaxObjectIndex,
	        GMaster->MaxNameIndex);
	return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
	if (Size < 1 || Size > 65536)
		return 0;
	UClass* const Classes[] = {UObject::StaticClass(), UClass::StaticClass(), UProperty::StaticClass(),
	                           UPackage::StaticClass(), nullptr};
	const BYTE Pick = Data[0];
	FBitReader Reader(Data + 1, INT(Size - 1) * 8);
	UPackageMapLevel* Map = GConnection->PackageMap;
	for (INT Step = 0; !Reader.AtEnd() && !Reader.IsError() && Step < 4096; Step++)
	{
		if (Reader.ReadBit())
		{
			FName Name;
			Map->SerializeName(Reader, Name);
			if (Name.GetIndex() < 0 || Name.GetIndex() >= FName::GetMaxNames())
				abort();
		}
		else
		{
			UClass* Expected = Classes[(Pick + Step) % ARRAY_COUNT(Classes)];
			UObject* Obj = nullptr;
			Map->SerializeObject(Reader, Expected, Obj);
			if (Obj && Expected && !Obj->IsA(Expected))
				abort();
		}
	}
	return 0;
}
