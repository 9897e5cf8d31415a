// What the package fuzz targets share: a temporary package file that each
// input is written to, and the purge of everything a load made.
#pragma once

#include "Core.h"
#include "ZrFileManagerLinux.h"
#include "ZrLinker.h"

#include <stdio.h>
#include <stdlib.h>
#include <string>
#include <unistd.h>

namespace ZrFuzz
{
// A file in a fresh temporary folder, removed at exit.
class FFuzzFile
{
public:
	// Makes the folder; File is the file's name in it (its extension names
	// the package kind).
	void Init(const char* Prefix, const char* File)
	{
		std::string Template = std::string("/tmp/") + Prefix + "XXXXXX";
		if (!mkdtemp(Template.data()))
		{
			perror("mkdtemp");
			abort();
		}
		Dir = Template;
		Path = Dir + "/" + File;
		appFromAnsi(Path.c_str(), WidePath, ARRAY_COUNT(WidePath));
	}
	~FFuzzFile()
	{
		if (!Path.empty())
		{
			unlink(Path.c_str());
			rmdir(Dir.c_str());
		}
	}
	// Writes the input as the file.
	void Write(const uint8_t* Data, size_t Size) const
	{
		FILE* F = fopen(Path.c_str(), "wb");
		if (!F)
			abort();
		if (Size && fwrite(Data, 1, Size, F) != Size)
			abort();
		fclose(F);
	}

	std::string Dir;
	std::string Path;
	TCHAR WidePath[1024] = {};
};

// The objects that exist before any input, by their index.
inline TArray<UObject*>& KeptObjects()
{
	static TArray<UObject*> Keep;
	return Keep;
}
// Keeps every object that exists now; a target that makes objects of its
// own after StartObjects (a manager that lives across inputs) calls it again
// so the purge after each input leaves them alone.
inline void KeepExistingObjects()
{
	KeptObjects().Empty();
	for (INT i = 0; i < UObject::GetObjectTableSize(); i++)
		KeptObjects().AddItem(UObject::GetIndexedObject(i));
}

// Starts what a package-loading target needs: the allocator, names, the
// object system with Core's classes (and any more RegisterMore registers),
// a real file manager, and the file each input is written to; then keeps
// every object that exists so far.
inline void StartObjects(FFileManagerLinux& Files, FFuzzFile& File, const char* Folder, const char* Name,
                         void (*RegisterMore)() = nullptr)
{
	appInstallDefaultMalloc();
	FName::StaticInit();
	RegisterCoreClasses();
	UObject::StaticInit();
	if (RegisterMore)
		RegisterMore();
	GIsClient = GIsServer = 1;
	Files.Init(0);
	GFileManager = &Files;
	File.Init(Folder, Name);
	KeepExistingObjects();
}

// Closes the loaders and purges every object made since KeepExistingObjects.
inline void PurgeLoadedObjects()
{
	UObject::ResetLoaders(nullptr, 0, 1);
	TArray<UObject*>& Keep = KeptObjects();
	// For triage: ZR_FUZZ_CHECK_OUTERS=1 stops at the first input after which
	// an object outlives its outer (a load that left something half-made).
	if (getenv("ZR_FUZZ_CHECK_OUTERS"))
	{
		TArray<UObject*> Live;
		for (INT i = 0; i < UObject::GetObjectTableSize(); i++)
			if (UObject* Obj = UObject::GetIndexedObject(i))
				Live.AddItem(Obj);
		for (INT i = 0; i < Live.Num(); i++)
			if (Live(i)->GetOuter() && Live.FindItemIndex(Live(i)->GetOuter()) == INDEX_NONE)
			{
				fprintf(stderr, "object %i outlived its outer\n", Live(i)->GetIndex());
				abort();
			}
	}
	UBOOL Any = 0;
	for (INT i = 0; i < UObject::GetObjectTableSize(); i++)
	{
		UObject* Obj = UObject::GetIndexedObject(i);
		if (!Obj || (i < Keep.Num() && Keep(i) == Obj))
			continue;
		// A package may give its exports the native flag; only the program's
		// own objects are really native, and they are all kept.
		Obj->ClearFlags(RF_Native);
		Obj->SetFlags(RF_Unreached);
		Any = 1;
	}
	if (Any)
		UObject::PurgeGarbage();
}
// One input of a package target: written as the file and loaded quietly
// under the guard; Each gets every object of the loaded package, then
// everything the load made is purged and After runs (PackageDump reading the
// same bytes, where the target has it). True when the input reached the
// fatal road.
template <typename FEach, typename FAfter>
UBOOL LoadPackageInput(const FFuzzFile& File, const uint8_t* Data, size_t Size, FEach Each, FAfter After)
{
	File.Write(Data, Size);
	return appRunGuarded(
	           [&]
	           {
		           if (UObject* Pkg = UObject::LoadPackage(nullptr, File.WidePath, LF_Quiet | LF_NoWarning))
			           for (INT i = 0; i < UObject::GetObjectTableSize(); i++)
				           if (UObject* Obj = UObject::GetIndexedObject(i))
					           if (Obj->IsIn(Pkg))
						           Each(Obj);
		           PurgeLoadedObjects();
		           After();
	           }) != 0;
}
} // namespace ZrFuzz
