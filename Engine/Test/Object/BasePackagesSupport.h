// Helpers of the tests of the generated base packages: running a child test
// in a fresh copy of this program, loading packages from a System folder as
// the game does, reading and tampering package bytes.
#pragma once

#include "ChildTests.h"
#include "Engine.h"
#include "EngineTestSupport.h"
#include "PackageDump.h"
#include "TestSupport.h"
#include "ZrFileManagerLinux.h"
#include "ZrPackageFind.h"

#include <gtest/gtest.h>

#include <fstream>
#include <initializer_list>
#include <iterator>
#include <stdlib.h>
#include <string.h>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

namespace ZrBaseTest
{
using ZrTest::Narrow;

// The System folder of the build's install tree.
inline std::string SystemDir()
{
	return std::string(ZR_GAME_DIR) + "/System";
}

inline INT RunChild(const char* Name, std::initializer_list<std::pair<const char*, std::string>> Env)
{
	return ZrRunChildTest(Name, Env);
}

inline const char* ChildEnv(const char* Name)
{
	return getenv(Name);
}

constexpr INT ChildPassed = ZrChildPassed;
inline void EndChild()
{
	ZrEndChild();
}

// The object system with the engine classes, a client and a server (so the
// loader reads every export), a real file manager, and the package search
// path set to the folder in ZR_BASE_DIR: what the game has when it loads
// its packages.
class FBaseLoad
{
public:
	bool Start()
	{
		const char* Dir = ChildEnv("ZR_BASE_DIR");
		if (!Dir)
			return false;
		ZrEngineTest::EnsureObjects();
		RegisterEngineClasses();
		GIsClient = GIsServer = 1;
		// Saving makes a GUID, which reads the host's name under this lock.
		static FCriticalSection HostLock;
		if (!gethostbyname_mutex)
			gethostbyname_mutex = &HostLock;
		// The game runs in its System folder, where "Packages.md5" is found
		// by name; no per-user folder.
		if (chdir(Dir) != 0)
			return false;
		FileManager.SetHomeDir(TEXT(""));
		FileManager.Init(0);
		GFileManager = &FileManager;
		GPackageSearchPaths.Paths.Empty();
		GPackageSearchPaths.Paths.AddItem(FString(appFromAnsi(Dir)) + TEXT("/*.q"));
		return true;
	}

private:
	FFileManagerLinux FileManager;
};

inline std::vector<BYTE> ReadBytes(const std::string& Path)
{
	std::ifstream F(Path, std::ios::binary);
	return std::vector<BYTE>(std::istreambuf_iterator<char>(F), std::istreambuf_iterator<char>());
}

inline FString DigestText(const BYTE Digest[16])
{
	FString Text;
	for (INT i = 0; i < 16; i++)
		Text += FString::Printf(TEXT("%02x"), INT(Digest[i]));
	return Text;
}

// The quick digest of package bytes ("" when they are damaged).
inline std::string QuickDigestOf(const std::vector<BYTE>& Bytes)
{
	FBufferReader Reader(Bytes.data(), INT(Bytes.size()));
	BYTE Digest[16];
	FGuid Guid;
	FString Error;
	if (!appQuickPackageDigest(Reader, Digest, Guid, Error))
		return std::string();
	return Narrow(*DigestText(Digest));
}

// Sets the stored array dimension of property Property of class Class (a
// top-level export) in package bytes. The property's data is its (empty)
// tagged list, its super and next fields, then the dimension.
inline bool SetPropertyDim(std::vector<BYTE>& Bytes, const char* Class, const char* Property, INT Dim)
{
	FPackageDump Dump;
	if (!Dump.Read(Bytes.data(), INT(Bytes.size())))
		return false;
	auto NameOf = [&](INT Index) { return Index >= 0 && Index < Dump.Names.Num() ? Narrow(*Dump.Names(Index).Text) : ""; };
	for (INT i = 0; i < Dump.Exports.Num(); i++)
	{
		const FDumpExport& E = Dump.Exports(i);
		if (NameOf(E.ObjectName) != Property || E.Outer <= 0 || E.Outer > Dump.Exports.Num() ||
		    NameOf(Dump.Exports(E.Outer - 1).ObjectName) != Class || Dump.Exports(E.Outer - 1).Outer != 0)
			continue;
		FBufferReader Reader(Bytes.data() + E.SerialOffset, E.SerialSize);
		INT None = 0, Super = 0, Next = 0;
		Reader << AR_INDEX(None) << AR_INDEX(Super) << AR_INDEX(Next);
		const INT At = E.SerialOffset + Reader.Tell();
		INT Old = 0;
		memcpy(&Old, Bytes.data() + At, 4);
		if (NameOf(None) != "None" || Old != 1)
			return false;
		memcpy(Bytes.data() + At, &Dim, 4);
		return true;
	}
	return false;
}

// Changes the first character of a name-table entry.
inline bool RenameFirstName(std::vector<BYTE>& Bytes, const char* Name, char NewFirst)
{
	const size_t Len = strlen(Name) + 1;
	for (size_t i = 1; i + Len <= Bytes.size(); i++)
		if (Bytes[i - 1] == BYTE(Len) && memcmp(Bytes.data() + i, Name, Len) == 0)
		{
			Bytes[i] = BYTE(NewFirst);
			return true;
		}
	return false;
}

// A temporary System folder holding a copy of the build's Core.q.
class FTempSystem
{
public:
	std::string Dir;
	bool Make()
	{
		char Template[] = "/tmp/zrbaseXXXXXX";
		if (!mkdtemp(Template))
			return false;
		Dir = Template;
		return Write("Core.q", ReadBytes(SystemDir() + "/Core.q"));
	}
	bool Write(const std::string& Name, const std::vector<BYTE>& Bytes)
	{
		std::ofstream F(Dir + "/" + Name, std::ios::binary | std::ios::trunc);
		F.write(reinterpret_cast<const char*>(Bytes.data()), std::streamsize(Bytes.size()));
		return F.good() && !Bytes.empty();
	}
	~FTempSystem()
	{
		if (Dir.rfind("/tmp/zrbase", 0) == 0)
			(void)system(("rm -rf '" + Dir + "'").c_str());
	}
};
// Starts Load and loads Core, Engine and TestGame.
inline bool LoadBase(FBaseLoad& Load)
{
	return Load.Start() && UObject::LoadPackage(nullptr, TEXT("Core"), LF_NoWarning) &&
	       UObject::LoadPackage(nullptr, TEXT("Engine"), LF_NoWarning) &&
	       UObject::LoadPackage(nullptr, TEXT("TestGame"), LF_NoWarning);
}

// The first actor of Level with the tag, or null.
inline AActor* Tagged(ULevel* Level, const TCHAR* Tag)
{
	for (INT i = 0; i < Level->Actors.Num(); i++)
		if (Level->Actors(i) && Level->Actors(i)->Tag == FName(Tag))
			return Level->Actors(i);
	return nullptr;
}
} // namespace ZrBaseTest
