// The HTTP download manager against a real HTTP server on 127.0.0.1
// (HttpFixtureServer.py, Python's http.server): plain and compressed
// fetches into a temporary cache folder, and the hostile-server table.
#include "IpDrvTestSupport.h"
#include "PackageTestSupport.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <fstream>
#include <signal.h>
#include <spawn.h>
#include <sstream>
#include <stdlib.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

using namespace ZrIpTest;
using namespace ZrNetTest;
using namespace ZrPkgTest;

namespace
{
using ZrTest::NarrowAscii;

// A package of Count text buffers (a plain Core class).
TArray<BYTE> TextPackage(INT Count, DWORD GuidA = 1)
{
	FTestPackage P;
	P.Guid.A = GuidA;
	P.PackageFlags = PKG_Downloadable;
	const INT Core = P.Import(TEXT("Core"), TEXT("Package"), 0, TEXT("Core"));
	const INT ObjectClass = P.Import(TEXT("Core"), TEXT("Class"), Core, TEXT("TextBuffer"));
	for (INT i = 0; i < Count; i++)
		P.Export(ObjectClass, 0, 0, *FString::Printf(TEXT("Text%i"), i), P.TextBufferData());
	return P.Write();
}

void CopyFile(const std::string& From, const std::string& To)
{
	std::ifstream In(From, std::ios::binary);
	std::ofstream Out(To, std::ios::binary);
	Out << In.rdbuf();
}

// One case: the file the client asks for, where, and what it expects.
struct FHttpCase
{
	const char* Name;
	const char* FileName = "Pkg.q"; // the package's file name on the server
	const char* Path = "";          // the URL path before the file name
	UBOOL bCompression = 0;
	INT ClientSizeDelta = 0;
	const char* Params = nullptr; // instead of the server's address
	INT StallTimeout = 0;
	const char* Error = ""; // the key of the expected error; "" for success
};

class HTTPDownloadTest : public FPackageFixture
{
protected:
	pid_t ServerPid = -1;
	std::string BaseURL;
	FTestPair* P = nullptr;
	FString* SavedCachePath = nullptr;
	FString* SavedCacheExt = nullptr;
	FGuid PkgGuid;
	INT PkgSize = 0;

	void SetUp() override
	{
		EnsureIpObjects();
		FPackageFixture::SetUp();
		ResetAllLoaders();
		SavedCachePath = new FString(GPackageSearchPaths.CachePath);
		SavedCacheExt = new FString(GPackageSearchPaths.CacheExt);
		GPackageSearchPaths.CachePath = FString(appFromAnsi((Dir.Root + "/Cache").c_str()));
		GPackageSearchPaths.CacheExt = TEXT(".qxx");
		P = new FTestPair;

		// Served: Pkg.q and its compressed form, Other.q (another GUID) as
		// Wrong.q, and Bomb.q.qz2 (a large package's compressed form).
		const FString PkgPath = Dir.Save("Pkg.q", TextPackage(40));
		Dir.Save("Wrong.q", TextPackage(40, 77));
		const FString BigPath = Dir.Save("Big.q", TextPackage(3000));
		FPackageFileSummary Summary;
		ASSERT_EQ(appReadPackageFileSummary(*PkgPath, Summary), PACKAGESUMMARY_Package);
		PkgGuid = Summary.Guid;
		PkgSize = GFileManager->FileSize(*PkgPath);
		ASSERT_EQ(GFileManager->Copy(*PkgPath, *PkgPath, 1, 0, 0, FILECOPY_Compress), DWORD(COPY_OK));
		ASSERT_EQ(GFileManager->Copy(*BigPath, *BigPath, 1, 0, 0, FILECOPY_Compress), DWORD(COPY_OK));
		CopyFile(Dir.Root + "/Big.q.qz2", Dir.Root + "/Bomb.q.qz2");

		const std::string PortFile = Dir.Root + "/port";
		std::string Script = std::string(ZR_IPDRV_TEST_DIR) + "/Net/HttpFixtureServer.py";
		std::vector<std::string> Words = {"/usr/bin/python3", Script, Dir.Root, PortFile};
		std::vector<char*> Argv;
		for (std::string& W : Words)
			Argv.push_back(W.data());
		Argv.push_back(nullptr);
		ASSERT_EQ(posix_spawn(&ServerPid, Argv[0], nullptr, nullptr, Argv.data(), environ), 0);
		std::string Port;
		for (int i = 0; i < 200 && Port.empty(); i++)
		{
			std::ifstream F(PortFile);
			std::getline(F, Port);
			if (Port.empty())
				usleep(50000);
		}
		ASSERT_FALSE(Port.empty());
		BaseURL = "http://127.0.0.1:" + Port;
	}
	void TearDown() override
	{
		if (ServerPid > 0)
		{
			kill(ServerPid, SIGTERM);
			int Status = 0;
			waitpid(ServerPid, &Status, 0);
		}
		delete P;
		if (system(("rm -rf '" + Dir.Root + "/Cache'").c_str()) != 0)
			ADD_FAILURE() << "cannot remove the cache folder";
		GPackageSearchPaths.CachePath = *SavedCachePath;
		GPackageSearchPaths.CacheExt = *SavedCacheExt;
		delete SavedCachePath;
		delete SavedCacheExt;
		FPackageFixture::TearDown();
	}
	UHTTPDownload* Run(const FHttpCase& C)
	{
		FPackageInfo Info;
		Info.Guid = PkgGuid;
		Info.FileSize = Info.DownloadSize = PkgSize + C.ClientSizeDelta;
		Info.PackageFlags = PKG_Downloadable;
		Info.FileName = FString(appFromAnsi(C.FileName));
		Info.Package = UObject::CreatePackage(nullptr, TEXT("HttpPkg"));
		P->ClientSide->PackageMap->List.Empty();
		P->ClientSide->PackageMap->List.AddItem(Info);
		UHTTPDownload* D = ConstructObject<UHTTPDownload>(UHTTPDownload::StaticClass(), UObject::GetTransientPackage());
		if (C.StallTimeout)
			D->StallTimeout = C.StallTimeout;
		P->ClientSide->Download = D;
		const std::string Params = C.Params ? std::string(C.Params) : BaseURL + C.Path;
		D->ReceiveFile(P->ClientSide, 0, appFromAnsi(Params.c_str()), C.bCompression, 0);
		for (int i = 0; i < 1000 && !D->bFinished; i++)
		{
			D->Tick();
			usleep(10000);
		}
		EXPECT_TRUE(D->bFinished);
		return D;
	}
	void Finish(UHTTPDownload* D)
	{
		if (P->ClientSide->Download == D)
			P->ClientSide->Download = nullptr;
		appNetDestroyObject(D);
	}
	FString CacheFile() const
	{
		return GPackageSearchPaths.CachePath + TEXT("/") + appDownloadCacheName(PkgGuid, 0) + TEXT(".qxx");
	}
};
} // namespace

TEST_F(HTTPDownloadTest, FetchesAndRefuses)
{
	const FHttpCase Cases[] = {
	    {.Name = "Plain"},
	    {.Name = "Compressed", .bCompression = 1},
	    {.Name = "Redirected", .Path = "/redirect-ok", .bCompression = 1},
	    {.Name = "Missing", .FileName = "Absent.q", .Error = "NetRefused"},
	    {.Name = "Shorter", .ClientSizeDelta = 1, .Error = "NetSize"},
	    {.Name = "Longer", .ClientSizeDelta = -1, .Error = "NetSize"},
	    {.Name = "OtherGuid", .FileName = "Wrong.q", .Error = "PackageVersion"},
	    {.Name = "Bomb", .FileName = "Bomb.q", .bCompression = 1, .Error = "NetSize"},
	    {.Name = "ToFile", .Path = "/redirect-file", .Error = "NetRefused"},
	    {.Name = "ToFtp", .Path = "/redirect-ftp", .Error = "NetRefused"},
	    {.Name = "Loop", .Path = "/redirect-loop", .Error = "NetRefused"},
	    {.Name = "Stalled", .Path = "/stall", .StallTimeout = 1, .Error = "NetRefused"},
	    {.Name = "FtpParams", .Params = "ftp://127.0.0.1", .Error = "InvalidUrl"},
	    {.Name = "FileParams", .Params = "file:///etc", .Error = "InvalidUrl"},
	    {.Name = "Credentials", .Params = "http://user:secret@127.0.0.1:1", .Error = "InvalidUrl"},
	};
	for (const FHttpCase& C : Cases)
	{
		SCOPED_TRACE(C.Name);
		UHTTPDownload* D = Run(C);
		EXPECT_EQ(D->bCompressed, C.bCompression);
		if (*C.Error)
		{
			EXPECT_NE(D->Error.InStr(FString(appFromAnsi(C.Error))), INDEX_NONE) << NarrowAscii(*D->Error);
			EXPECT_LT(GFileManager->FileSize(*CacheFile()), 0);
		}
		else
		{
			EXPECT_EQ(D->Error.Len(), 0) << NarrowAscii(*D->Error);
			EXPECT_EQ(GFileManager->FileSize(*CacheFile()), PkgSize);
			EXPECT_TRUE(appCheckPackageFileGUID(*CacheFile(), &PkgGuid));
			GFileManager->Delete(*CacheFile(), 0, 0);
		}
		EXPECT_EQ(D->EasyHandle, nullptr);
		Finish(D);
	}
}

TEST(HTTPDownloadURL, AllowedAddresses)
{
	const struct
	{
		const TCHAR* URL;
		UBOOL bAllowed;
	} Cases[] = {
	    {TEXT("http://127.0.0.1:80/a/b.q"), 1},
	    {TEXT("HTTPS://example.invalid/x.q"), 1},
	    {TEXT("ftp://example.invalid/x.q"), 0},
	    {TEXT("file:///etc/passwd"), 0},
	    {TEXT("http://user@host/x.q"), 0},
	    {TEXT("http://user:pw@host/x.q"), 0},
	    {TEXT("http:///x.q"), 0},
	    {TEXT("http://host/a b.q"), 0},
	    {TEXT("http://host/x.q?next=@y"), 1},
	    {TEXT(""), 0},
	};
	for (const auto& C : Cases)
		EXPECT_EQ(UHTTPDownload::IsAllowedURL(C.URL), C.bAllowed) << NarrowAscii(C.URL);
}
