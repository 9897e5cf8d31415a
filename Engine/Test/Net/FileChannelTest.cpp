// Package downloads over a file channel on the in-memory test transport: a
// package written by the tests' package writer is served from disk by the
// server end and received into a temporary cache folder by the client end.
#include "NetTestSupport.h"
#include "PackageTestSupport.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <stdlib.h>
#include <sys/stat.h>

using namespace ZrNetTest;
using namespace ZrPkgTest;

namespace
{
// A server end that sends every file it is asked for.
class FSendingNotify : public FTestNotify
{
public:
	UBOOL NotifySendingFile(UNetConnection*, FGuid) override { return 1; }
};

// A package of Count text buffers (a plain Core class).
TArray<BYTE> DownloadPackage(INT Count, DWORD Flags, DWORD GuidA = 1)
{
	FTestPackage P;
	P.Guid.A = GuidA;
	P.PackageFlags = Flags;
	const INT Core = P.Import(TEXT("Core"), TEXT("Package"), 0, TEXT("Core"));
	const INT ObjectClass = P.Import(TEXT("Core"), TEXT("Class"), Core, TEXT("TextBuffer"));
	for (INT i = 0; i < Count; i++)
		P.Export(ObjectClass, 0, 0, *FString::Printf(TEXT("Text%i"), i), P.TextBufferData());
	return P.Write();
}

// How a case changes the client's or the server's view of the package.
struct FDownloadCase
{
	const char* Name;
	INT Exports = 4;
	DWORD Flags = PKG_Downloadable;
	UBOOL bAllowDownloads = 1;
	INT MaxDownloadSize = 0;
	UBOOL bRequestOtherGuid = 0;  // the client asks for a GUID nobody lists
	UBOOL bServerListsOtherGuid = 0; // the server lists the file under another GUID
	INT ClientSizeDelta = 0;      // the client expects this many bytes more
	UBOOL bSkip = 0;              // the client skips after the first bytes
	const char* Error = "";       // the key the error carries; "" for success
	UBOOL bSkipped = 0;
};

class FileChannelTest : public FPackageFixture
{
protected:
	// Heap objects: their text members may throw on destruction, which a
	// test fixture's destructor must not.
	FTestPair* P = nullptr;
	FSendingNotify* ServerNotify = nullptr;
	FString* SavedCachePath = nullptr;
	FString* SavedCacheExt = nullptr;
	FString* CacheDirText = nullptr;
	const FString& CacheDir() const { return *CacheDirText; }

	void SetUp() override
	{
		EnsureNetObjects();
		FPackageFixture::SetUp();
		ResetAllLoaders();
		SavedCachePath = new FString(GPackageSearchPaths.CachePath);
		SavedCacheExt = new FString(GPackageSearchPaths.CacheExt);
		CacheDirText = new FString(appFromAnsi((Dir.Root + "/Cache").c_str()));
		GPackageSearchPaths.CachePath = CacheDir();
		GPackageSearchPaths.CacheExt = TEXT(".qxx");
		P = new FTestPair;
		ServerNotify = new FSendingNotify;
		ServerNotify->bAcceptAllChannels = 1;
		P->ServerDriver->Notify = ServerNotify;
		P->ServerDriver->AllowDownloads = 1;
		P->ServerDriver->MaxDownloadSize = 0;
		// The client's first line opens the server's end of channel 0,
		// before which no other channel is taken.
		P->ClientSide->Logf(TEXT("HELLO"));
		// A modest rate, so that a large file takes many ticks.
		P->ServerSide->NetSpeed = 4000;
		for (INT i = 0; i < 5; i++)
			P->Tick(0.05f);
	}
	void TearDown() override
	{
		delete P;
		if (system(("rm -rf '" + Dir.Root + "/Cache'").c_str()) != 0)
			ADD_FAILURE() << "cannot remove the cache folder";
		delete ServerNotify;
		GPackageSearchPaths.CachePath = *SavedCachePath;
		GPackageSearchPaths.CacheExt = *SavedCacheExt;
		delete SavedCachePath;
		delete SavedCacheExt;
		delete CacheDirText;
		FPackageFixture::TearDown();
	}
	ULinkerLoad* Open(const char* File, const TArray<BYTE>& Bytes)
	{
		const FString Path = Dir.Save(File, Bytes);
		UObject::BeginLoad();
		ULinkerLoad* L = UObject::GetPackageLinker(nullptr, *Path, LF_Quiet | LF_NoWarning, nullptr, nullptr, 0);
		UObject::EndLoad();
		return L;
	}
	// The names in the cache folder.
	std::string CacheListing()
	{
		TArray<FString> Found = GFileManager->FindFiles(*(CacheDir() + TEXT("/*")), 1, 0);
		std::string Out;
		for (INT i = 0; i < Found.Num(); i++)
			Out += Narrow(*Found(i)) + "\n";
		return Out;
	}
	// Runs the download of the case; the finished download (not destroyed).
	UChannelDownload* Run(const FDownloadCase& C, FPackageInfo& ServerInfo)
	{
		// The last case's closed channels finish their handshake first.
		for (INT i = 0; i < 5; i++)
			P->Tick(0.05f);
		const std::string File = std::string("Dl") + C.Name + ".q";
		// Each case its own GUID, so each has its own cache name.
		DWORD GuidA = 0;
		for (const char* N = C.Name; *N; N++)
			GuidA = GuidA * 31 + BYTE(*N);
		ULinkerLoad* Linker = Open(File.c_str(), DownloadPackage(C.Exports, C.Flags, GuidA));
		EXPECT_NE(Linker, nullptr);
		if (!Linker)
			return nullptr;
		ServerInfo = FPackageInfo(Linker);
		if (C.bServerListsOtherGuid)
			ServerInfo.Guid.A ^= 0x5a5a5a5a;
		P->ServerSide->PackageMap->List.AddItem(ServerInfo);
		P->ServerDriver->AllowDownloads = C.bAllowDownloads;
		P->ServerDriver->MaxDownloadSize = C.MaxDownloadSize;

		FPackageInfo ClientInfo;
		ClientInfo.Guid = ServerInfo.Guid;
		if (C.bRequestOtherGuid)
			ClientInfo.Guid.B ^= 0x77;
		ClientInfo.FileSize = ClientInfo.DownloadSize = ServerInfo.FileSize + C.ClientSizeDelta;
		ClientInfo.PackageFlags = ServerInfo.PackageFlags;
		ClientInfo.RemoteGeneration = 1;
		ClientInfo.FileName = FString::Printf(TEXT("Dl%s.q"), *FString(C.Name));
		ClientInfo.Package = UObject::CreatePackage(nullptr, *FString::Printf(TEXT("DlClient%s"), *FString(C.Name)));
		P->ClientSide->PackageMap->List.AddItem(ClientInfo);

		UChannelDownload* D =
		    ConstructObject<UChannelDownload>(UChannelDownload::StaticClass(), UObject::GetTransientPackage());
		P->ClientSide->Download = D;
		D->ReceiveFile(P->ClientSide, P->ClientSide->PackageMap->List.Num() - 1, TEXT(""), 0, 0);
		for (INT i = 0; i < 400 && !D->bFinished; i++)
		{
			P->Tick(0.05f);
			if (C.bSkip && D->BytesReceived > 0 && !D->bSkipped)
			{
				EXPECT_TRUE(D->TrySkipFile());
			}
		}
		EXPECT_TRUE(D->bFinished) << C.Name;
		return D;
	}
	void Finish(UChannelDownload* D)
	{
		if (P->ClientSide->Download == D)
			P->ClientSide->Download = nullptr;
		appNetDestroyObject(D);
	}
};
} // namespace

TEST_F(FileChannelTest, DownloadCases)
{
	FDownloadCase Cases[] = {
	    {.Name = "Plain"},
	    {.Name = "Large", .Exports = 400},
	    {.Name = "Unlisted", .bRequestOtherGuid = 1, .Error = "NetRefused"},
	    {.Name = "TooLarge", .MaxDownloadSize = 16, .Error = "NetRefused"},
	    {.Name = "NotAllowed", .bAllowDownloads = 0, .Error = "NetRefused"},
	    {.Name = "Shorter", .ClientSizeDelta = 1, .Error = "NetSize"},
	    {.Name = "Longer", .ClientSizeDelta = -1, .Error = "NetSize"},
	    {.Name = "OtherGuid", .bServerListsOtherGuid = 1, .Error = "PackageVersion"},
	    {.Name = "Skipped", .Exports = 400, .Flags = DWORD(PKG_Downloadable) | DWORD(PKG_ClientOptional), .bSkip = 1,
	     .bSkipped = 1},
	};
	for (const FDownloadCase& C : Cases)
	{
		SCOPED_TRACE(C.Name);
		FLogCapture Log;
		FPackageInfo ServerInfo;
		UChannelDownload* D = Run(C, ServerInfo);
		ASSERT_NE(D, nullptr);
		const FPackageInfo& ClientInfo = P->ClientSide->PackageMap->List.Last();
		const FString CacheFile = CacheDir() + TEXT("/") + appDownloadCacheName(ClientInfo.Guid, 1) + TEXT(".qxx");
		EXPECT_EQ(D->bSkipped, C.bSkipped);
		if (*C.Error)
		{
			EXPECT_NE(D->Error.InStr(FString(C.Error)), INDEX_NONE) << Narrow(*D->Error) << "\n" << Narrow(*Log.Text);
			EXPECT_LT(GFileManager->FileSize(*CacheFile), 0);
		}
		else if (C.bSkipped)
		{
			EXPECT_EQ(D->Error.Len(), 0) << Narrow(*D->Error);
			EXPECT_LT(GFileManager->FileSize(*CacheFile), 0);
			EXPECT_NE(Log.Text.InStr(TEXT("Skipped download of")), INDEX_NONE) << Narrow(*Log.Text);
		}
		else
		{
			EXPECT_EQ(D->Error.Len(), 0) << Narrow(*D->Error) << "\n" << Narrow(*Log.Text);
			EXPECT_EQ(GFileManager->FileSize(*CacheFile), ServerInfo.FileSize);
			EXPECT_TRUE(appCheckPackageFileGUID(*CacheFile, &ClientInfo.Guid));
			EXPECT_NE(Log.Text.InStr(TEXT("Receiving package 'DlClient")), INDEX_NONE) << Narrow(*Log.Text);
			FString Index;
			EXPECT_TRUE(appLoadFileToString(Index, *(CacheDir() + TEXT("/cache.ini"))));
			const FString Entry = appDownloadCacheName(ClientInfo.Guid, 1) + TEXT("=") + ClientInfo.FileName;
			EXPECT_NE(Index.InStr(Entry), INDEX_NONE) << Narrow(*Index);
			struct stat St;
			EXPECT_EQ(stat(Narrow(*CacheFile).c_str(), &St), 0);
			EXPECT_EQ(St.st_mode & 0777, 0600u);
		}
		// No temporary file stays behind.
		EXPECT_EQ(CacheListing().find(".tmp"), std::string::npos) << CacheListing();
		Finish(D);
		// The server end has no file open any more.
		EXPECT_EQ(UFileChannel::CountSending(P->ServerSide), 0);
	}
}

// A second download of the same package replaces the cached file; cache.ini
// keeps one entry per key and entries of other keys survive.
TEST_F(FileChannelTest, ReplacesTheCachedFile)
{
	FDownloadCase C{.Name = "Again"};
	FPackageInfo ServerInfo;
	UChannelDownload* D = Run(C, ServerInfo);
	ASSERT_NE(D, nullptr);
	EXPECT_EQ(D->Error.Len(), 0);
	Finish(D);
	EXPECT_TRUE(appWriteCacheIndexEntry(*CacheDir(), TEXT("OTHERKEY"), TEXT("Other.q")));
	P->ServerSide->PackageMap->List.Empty();
	P->ClientSide->PackageMap->List.Empty();
	D = Run(C, ServerInfo);
	ASSERT_NE(D, nullptr);
	EXPECT_EQ(D->Error.Len(), 0) << Narrow(*D->Error);
	Finish(D);
	FString Index;
	ASSERT_TRUE(appLoadFileToString(Index, *(CacheDir() + TEXT("/cache.ini"))));
	EXPECT_NE(Index.InStr(TEXT("OTHERKEY=Other.q")), INDEX_NONE) << Narrow(*Index);
	const FString Key = appDownloadCacheName(ServerInfo.Guid, 1) + TEXT("=");
	EXPECT_EQ(Index.InStr(Key), Index.InStr(Key, 1)) << Narrow(*Index);
}

// The names and limits the download relies on.
TEST(DownloadNames, CacheNamesAndLimits)
{
	FGuid G(0x01020304, 0xA0B0C0D0, 0, 0xFFFFFFFF);
	EXPECT_EQ(Narrow(*appDownloadCacheName(G, 0)), "01020304A0B0C0D000000000FFFFFFFF");
	EXPECT_EQ(Narrow(*appDownloadCacheName(G, 3)), "01020304A0B0C0D000000000FFFFFFFF-3");
	EXPECT_EQ(appDownloadByteLimit(0, 0), 0);
	EXPECT_EQ(appDownloadByteLimit(-1, 1), 0);
	EXPECT_EQ(appDownloadByteLimit(100, 0), 100);
	EXPECT_EQ(appDownloadByteLimit(100, 1), COMPRESSED_CHUNK_MAX + 8);
	EXPECT_EQ(appDownloadByteLimit(COMPRESSED_CHUNK_SIZE + 1, 1), 2 * (COMPRESSED_CHUNK_MAX + 8));
	// The fixture's file name passes the rule for names a server sends.
	EXPECT_TRUE(appIsNetPackageFileName(TEXT("NetFixture.q")));
}

namespace
{
// A client end that speaks on file channels of its own.
class FileChannelPeerTest : public FileChannelTest
{
protected:
	FPackageInfo ServerInfo;
	void Serve(DWORD Flags)
	{
		ULinkerLoad* Linker = Open("DlPeer.q", DownloadPackage(400, Flags));
		ASSERT_NE(Linker, nullptr);
		ServerInfo = FPackageInfo(Linker);
		P->ServerSide->PackageMap->List.AddItem(ServerInfo);
		P->ServerSide->LoginStage = LOGIN_Welcomed;
	}
	UChannel* Request(const FGuid& Guid)
	{
		UChannel* Channel = P->ClientSide->CreateChannel(CHTYPE_File, 1);
		if (!Channel)
			return nullptr;
		FGuid G = Guid;
		FOutBunch Bunch(Channel, 0);
		Bunch << G.A << G.B << G.C << G.D;
		Bunch.bReliable = 1;
		Channel->SendBunch(&Bunch, 0);
		return Channel;
	}
	void Say(UChannel* Channel, const TCHAR* Text, UBOOL bClose)
	{
		FOutBunch Bunch(Channel, bClose);
		FString S(Text);
		Bunch << S;
		Bunch.bReliable = 1;
		Channel->SendBunch(&Bunch, 0);
	}
	void Run(INT Ticks)
	{
		for (INT i = 0; i < Ticks; i++)
			P->Tick(0.01f);
	}
};
} // namespace

// What a hostile client can do on file channels: only its own channel or
// request fails, and the server never holds more than one file open for it.
TEST_F(FileChannelPeerTest, HostileClient)
{
	Serve(PKG_Downloadable);
	// A second request while a file is sent is refused.
	UChannel* First = Request(ServerInfo.Guid);
	Run(2);
	EXPECT_EQ(UFileChannel::CountSending(P->ServerSide), 1);
	Request(ServerInfo.Guid);
	Run(2);
	EXPECT_EQ(UFileChannel::CountSending(P->ServerSide), 1);
	// Anything but SKIP while sending refuses and closes the file.
	ASSERT_TRUE(First && P->ClientSide->Channels[First->ChIndex] == First);
	Say(First, TEXT("HELLO"), 0);
	Run(3);
	EXPECT_EQ(UFileChannel::CountSending(P->ServerSide), 0);

	// SKIP of a required package, without the close flag: the file and the
	// channel close, the package stays listed.
	UChannel* Second = Request(ServerInfo.Guid);
	Run(2);
	ASSERT_EQ(UFileChannel::CountSending(P->ServerSide), 1);
	ASSERT_TRUE(Second && P->ClientSide->Channels[Second->ChIndex] == Second);
	Say(Second, TEXT("SKIP"), 0);
	Run(3);
	EXPECT_EQ(UFileChannel::CountSending(P->ServerSide), 0);
	EXPECT_EQ(P->ServerSide->PackageMap->List.Num(), 1);

	// A thousand opens: the server's open files stay bounded.
	for (INT i = 0; i < 1000; i++)
	{
		Request(ServerInfo.Guid);
		Run(1);
		ASSERT_LE(UFileChannel::CountSending(P->ServerSide), 1) << i;
	}
	EXPECT_NE(P->ServerSide->State, USOCK_Closed);
}

// SKIP of an optional package before JOIN removes it from the list.
TEST_F(FileChannelPeerTest, SkipOfAnOptionalPackage)
{
	Serve(DWORD(PKG_Downloadable) | DWORD(PKG_ClientOptional));
	UChannel* Channel = Request(ServerInfo.Guid);
	Run(2);
	ASSERT_EQ(UFileChannel::CountSending(P->ServerSide), 1);
	FLogCapture Log;
	Say(Channel, TEXT("skip"), 1);
	Run(3);
	EXPECT_EQ(UFileChannel::CountSending(P->ServerSide), 0);
	EXPECT_EQ(P->ServerSide->PackageMap->List.Num(), 0);
	EXPECT_NE(Log.Text.InStr(TEXT("User skipped download of '")), INDEX_NONE) << Narrow(*Log.Text);
}
