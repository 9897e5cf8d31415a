// A small package writer for tests: names, imports, exports and hand-made
// object data, written in the file format directly (not through the
// engine's saver), so that the loader is checked against the format.
#pragma once

#include "Core.h"
#include "ObjectTestSupport.h"
#include "TestTempDirs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <dirent.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace ZrPkgTest
{
// Load flags of a load that neither logs nor warns.
inline const DWORD Quiet = LF_Quiet | LF_NoWarning;

// Bytes of one compact index.
inline TArray<BYTE> Compact(INT V)
{
	TArray<BYTE> Out;
	FBufferWriter W(Out);
	W << AR_INDEX(V);
	return Out;
}

class FTestPackage
{
public:
	struct FImp
	{
		INT ClassPackage, ClassName, Outer, Name;
	};
	struct FExp
	{
		INT Class, Super, Outer, Name;
		DWORD Flags;
		TArray<BYTE> Data;
	};

	TArray<FString> Names;
	TArray<DWORD> NameFlags;
	TArray<FImp> Imports;
	TArray<FExp> Exports;
	INT Version = 127, Licensee = 29;
	FGuid Guid{1, 2, 3, 4};
	DWORD PackageFlags = PKG_Downloadable;
	// Generations before the current one (export and name counts).
	TArray<FGenerationInfo> OlderGenerations;

	FTestPackage() { Name(TEXT("None")); }

	INT Name(const TCHAR* Text, DWORD Flags = RF_LoadContextFlags)
	{
		for (INT i = 0; i < Names.Num(); i++)
			if (appStricmp(*Names(i), Text) == 0)
				return i;
		Names.AddItem(FString(Text));
		NameFlags.AddItem(Flags);
		return Names.Num() - 1;
	}
	// An object reference to the new import.
	INT Import(const TCHAR* ClassPackage, const TCHAR* ClassName, INT Outer, const TCHAR* ObjName)
	{
		Imports.AddItem(FImp{Name(ClassPackage), Name(ClassName), Outer, Name(ObjName)});
		return -Imports.Num();
	}
	// An object reference to the new export.
	INT Export(INT Class, INT Super, INT Outer, const TCHAR* ObjName, const TArray<BYTE>& Data,
	           DWORD Flags = DWORD(RF_Public) | RF_LoadContextFlags)
	{
		FExp E{Class, Super, Outer, Name(ObjName), Flags, Data};
		Exports.AddItem(E);
		return Exports.Num();
	}

	// The object data of a plain object: no state frame, an empty property
	// list (the name None).
	TArray<BYTE> PlainData() { return Compact(Name(TEXT("None"))); }
	// The object data of a text buffer: the plain part, then its editing
	// positions and its text.
	TArray<BYTE> TextBufferData(const TCHAR* Text = TEXT(""))
	{
		TArray<BYTE> D = PlainData();
		FBufferWriter W(D);
		W.Seek(D.Num());
		INT Pos = 0, Top = 0;
		FString S(Text);
		W << Pos << Top << S;
		return D;
	}

	TArray<BYTE> Write()
	{
		TArray<BYTE> Bytes;
		FBufferWriter W(Bytes);
		FPackageFileSummary Sum;
		Sum.Tag = PACKAGE_FILE_TAG;
		Sum.SetFileVersions(Version, Licensee);
		Sum.PackageFlags = PackageFlags;
		Sum.Guid = Guid;
		Sum.Generations = OlderGenerations;
		Sum.Generations.AddItem(FGenerationInfo(Exports.Num(), Names.Num()));
		W << Sum;
		Sum.NameCount = Names.Num();
		Sum.NameOffset = W.Tell();
		for (INT i = 0; i < Names.Num(); i++)
		{
			if (Version <= 63)
			{
				// Packages up to version 63 store names as bytes ended by 0.
				for (const TCHAR* C = *Names(i); *C; C++)
				{
					BYTE B = static_cast<BYTE>(*C);
					W << B;
				}
				BYTE End = 0;
				W << End << NameFlags(i);
				continue;
			}
			FString T = Names(i);
			W << T << NameFlags(i);
		}
		TArray<INT> Offsets;
		for (INT i = 0; i < Exports.Num(); i++)
		{
			Offsets.AddItem(W.Tell());
			if (Exports(i).Data.Num())
				W.Serialize(Exports(i).Data.GetData(), Exports(i).Data.Num());
		}
		Sum.ImportCount = Imports.Num();
		Sum.ImportOffset = W.Tell();
		for (INT i = 0; i < Imports.Num(); i++)
		{
			FImp& I = Imports(i);
			W << AR_INDEX(I.ClassPackage) << AR_INDEX(I.ClassName) << I.Outer << AR_INDEX(I.Name);
		}
		Sum.ExportCount = Exports.Num();
		Sum.ExportOffset = W.Tell();
		for (INT i = 0; i < Exports.Num(); i++)
		{
			FExp& E = Exports(i);
			INT Size = E.Data.Num();
			W << AR_INDEX(E.Class) << AR_INDEX(E.Super) << E.Outer << AR_INDEX(E.Name) << E.Flags;
			W << AR_INDEX(Size);
			if (Size)
				W << AR_INDEX(Offsets(i));
		}
		W.Seek(0);
		W << Sum;
		return Bytes;
	}
};
} // namespace ZrPkgTest
ZR_DECLARE_RELOCATABLE(ZrPkgTest::FTestPackage::FExp)
namespace ZrPkgTest
{
// Writes the objects of a package in memory through their own Serialize
// into an FTestPackage: every object inside Root becomes an export (in
// object-table order), every other object it refers to an import (with
// imports for its outers). Names and objects go out as the compact
// references of the format.
class FTestObjectSaver : public FBufferWriter
{
public:
	FTestObjectSaver(UObject* InRoot, FTestPackage& InPkg) : FBufferWriter(Scratch), Root(InRoot), Pkg(InPkg)
	{
		Persistent = 1;
	}

	void SaveAll()
	{
		for (INT i = 0; i < UObject::GetObjectTableSize(); i++)
		{
			UObject* Obj = UObject::GetIndexedObject(i);
			if (Obj && Obj != Root && Obj->IsIn(Root))
				ExportObjs.AddItem(Obj);
		}
		for (INT i = 0; i < ExportObjs.Num(); i++)
			Pkg.Export(0, 0, 0, ExportObjs(i)->GetName(), TArray<BYTE>(),
			           (ExportObjs(i)->GetFlags() & RF_LoadMask) | RF_Public | RF_LoadContextFlags);
		for (INT i = 0; i < ExportObjs.Num(); i++)
		{
			UObject* Obj = ExportObjs(i);
			FTestPackage::FExp& E = Pkg.Exports(i);
			E.Class = Obj->GetClass() == UClass::StaticClass() ? 0 : MapRef(Obj->GetClass());
			E.Super = Obj->IsA(UStruct::StaticClass()) ? MapRef(static_cast<UStruct*>(Obj)->SuperField) : 0;
			E.Outer = Obj->GetOuter() == Root ? 0 : MapRef(Obj->GetOuter());
			TArray<BYTE> Data;
			Bytes = &Data;
			Pos = 0;
			Obj->Serialize(*this);
			Pkg.Exports(i).Data = Data;
			Bytes = &Scratch;
		}
	}

	FArchive& operator<<(FName& N) override
	{
		INT I = Pkg.Name(*N);
		FArchive& Ar = *this;
		Ar << AR_INDEX(I);
		return *this;
	}
	FArchive& operator<<(UObject*& Obj) override
	{
		INT R = MapRef(Obj);
		FArchive& Ar = *this;
		Ar << AR_INDEX(R);
		return *this;
	}

	INT MapRef(UObject* Obj)
	{
		if (!Obj || Obj == Root)
			return 0;
		const INT E = ExportObjs.FindItemIndex(Obj);
		if (E != INDEX_NONE)
			return E + 1;
		const INT I = ImportObjs.FindItemIndex(Obj);
		if (I != INDEX_NONE)
			return -I - 1;
		const INT Outer = Obj->GetOuter() ? MapRef(Obj->GetOuter()) : 0;
		UObject* ClassOuter = Obj->GetClass()->GetOuter();
		const INT Ref = Pkg.Import(ClassOuter ? ClassOuter->GetName() : TEXT("Core"), Obj->GetClass()->GetName(), Outer,
		                           Obj->GetName());
		ImportObjs.AddItem(Obj);
		return Ref;
	}

	TArray<BYTE> Scratch;
	UObject* Root;
	FTestPackage& Pkg;
	TArray<UObject*> ExportObjs;
	TArray<UObject*> ImportObjs;
};

// The names in a folder, sorted.
inline std::vector<std::string> ListDir(const std::string& Dir)
{
	std::vector<std::string> Names;
	if (DIR* D = opendir(Dir.c_str()))
	{
		while (dirent* E = readdir(D))
			if (strcmp(E->d_name, ".") && strcmp(E->d_name, ".."))
				Names.push_back(E->d_name);
		closedir(D);
	}
	std::sort(Names.begin(), Names.end());
	return Names;
}

// A temporary folder for package files (zrpkgXXXXXX in the run's folder),
// removed with everything in it.
class FPackageDir
{
public:
	FPackageDir() : Root(ZrTestMakeTempDir("zrpkg")) {}
	// Removes everything written into it, also by the code under test
	// (folders too, and read-only ones).
	~FPackageDir() { ZrTestRemoveTree(Root); }
	FPackageDir(const FPackageDir&) = delete;
	FPackageDir& operator=(const FPackageDir&) = delete;
	std::string Path(const std::string& Name) const { return Root + "/" + Name; }

	// Writes Bytes as Name (with its extension); the path as a text.
	FString Save(const char* Name, const TArray<BYTE>& Bytes)
	{
		const std::string Path = Root + "/" + Name;
		Files.push_back(Path);
		FILE* F = fopen(Path.c_str(), "wb");
		if (F)
		{
			if (Bytes.Num())
				fwrite(Bytes.GetData(), 1, Bytes.Num(), F);
			fclose(F);
		}
		return FString(appFromAnsi(Path.c_str()));
	}

	std::string Root;
	std::vector<std::string> Files;
};

// Closes every loader and forgets what the loads made.
inline void ResetAllLoaders()
{
	UObject::ResetLoaders(nullptr, 0, 1);
}

// A test that loads packages from a temporary folder: loaders see a client
// and a server (so every name and export is read), files go through a
// real file manager, and every loader is closed when the test ends.
class FPackageFixture : public ::testing::Test
{
protected:
	void SetUp() override
	{
		ZrObjTest::EnsureObjects();
		OldClient = GIsClient;
		OldServer = GIsServer;
		GIsClient = GIsServer = 1;
		FM.Init(0);
		OldManager = GFileManager;
		GFileManager = &FM;
	}
	void TearDown() override
	{
		ResetAllLoaders();
		GFileManager = OldManager;
		GIsClient = OldClient;
		GIsServer = OldServer;
	}

	FPackageDir Dir;
	FFileManagerLinux FM;
	FFileManager* OldManager = nullptr;
	UBOOL OldClient = 0, OldServer = 0;
};
} // namespace ZrPkgTest
