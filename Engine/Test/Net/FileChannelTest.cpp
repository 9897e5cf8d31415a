// Package downloads over a file channel on the in-memory test transport: a
// package written by the tests' package writer is served from disk by the
// server end and received into a temporary cache folder by the client end.
#include "ChildTests.h"
#include "NetTestSupport.h"
#include "PackageTestSupport.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <initializer_list>
#include <stdlib.h>
#include <string>
#include <sys/stat.h>
#include <vector>

using namespace ZrNetTest;
using namespace ZrPkgTest;

// A download manager that refuses every file at once, as an unreachable
// download server would.
class UFailingDownload : public UDownload
{
	DECLARE_CLASS(UFailingDownload, UDownload, CLASS_Transient, Engine)
public:
	UFailingDownload() {}
	void ReceiveFile(UNetConnection* InConnection, INT InPackageIndex, const TCHAR* InParams, UBOOL InCompression,
	                 INT InAttempt) override
	{
		UDownload::ReceiveFile(InConnection, InPackageIndex, InParams, InCompression, InAttempt);
		GLog->Logf(TEXT("Failing manager %s tried (attempt %i)"), InParams, InAttempt);
		DownloadError(TEXT("unreachable test manager"));
		DownloadDone();
	}
};
IMPLEMENT_CLASS(UFailingDownload)

namespace
{
// The descriptors this process has open.
INT OpenDescriptors()
{
	INT Count = 0;
	if (DIR* D = opendir("/proc/self/fd"))
	{
		while (const dirent* E = readdir(D))
			Count += E->d_name[0] != '.';
		closedir(D);
	}
	return Count;
}

// The command line of the LAN child: "-lanplay" when the parent asks.
const TCHAR* ZrNetTestLanChildSwitch()
{
	const char* Env = getenv("ZR_TEST_LANPLAY");
	return Env && *Env == '1' ? TEXT("-lanplay") : TEXT("");
}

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
	UBOOL bRequestOtherGuid = 0;     // the client asks for a GUID nobody lists
	UBOOL bServerListsOtherGuid = 0; // the server lists the file under another GUID
	INT ClientSizeDelta = 0;         // the client expects this many bytes more
	UBOOL bSkip = 0;                 // the client skips after the first bytes
	const char* Error = "";          // the key the error carries; "" for success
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
	// Every file under the test's root, one a line; with its digest when
	// asked.
	std::string Files(bool bDigests = false)
	{
		std::string Out;
		const std::string Cmd =
		    "cd '" + Dir.Root + "' && find . -type f | sort" + (bDigests ? " | xargs -r md5sum" : "");
		FILE* F = popen(Cmd.c_str(), "r");
		if (!F)
			return Out;
		char Buf[4096];
		size_t Got;
		while ((Got = fread(Buf, 1, sizeof(Buf), F)) > 0)
			Out.append(Buf, Got);
		pclose(F);
		return Out;
	}
	// The names in the cache folder.
	std::string CacheListing()
	{
		TArray<FString> Found = GFileManager->FindFiles(*(CacheDir() + TEXT("/*")), 1, 0);
		std::string Out;
		for (INT i = 0; i < Found.Num(); i++)
			Out += NarrowAscii(*Found(i)) + "\n";
		return Out;
	}
	// Runs the download of the case; the finished download (not destroyed).
	UChannelDownload* Run(const FDownloadCase& C, FPackageInfo& ServerInfo, INT* OutTicks = nullptr)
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
		INT Ticks = 0;
		for (; Ticks < 400 && !D->bFinished; Ticks++)
		{
			P->Tick(0.05f);
			if (C.bSkip && D->BytesReceived > 0 && !D->bSkipped)
			{
				EXPECT_TRUE(D->TrySkipFile());
			}
		}
		if (OutTicks)
			*OutTicks = Ticks;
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
	    {.Name = "Skipped",
	     .Exports = 400,
	     .Flags = DWORD(PKG_Downloadable) | DWORD(PKG_ClientOptional),
	     .bSkip = 1,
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
			EXPECT_NE(D->Error.InStr(FString(C.Error)), INDEX_NONE) << NarrowAscii(*D->Error) << "\n"
			                                                        << NarrowAscii(*Log.Text);
			EXPECT_LT(GFileManager->FileSize(*CacheFile), 0);
		}
		else if (C.bSkipped)
		{
			EXPECT_EQ(D->Error.Len(), 0) << NarrowAscii(*D->Error);
			EXPECT_LT(GFileManager->FileSize(*CacheFile), 0);
			EXPECT_NE(Log.Text.InStr(TEXT("Skipped download of")), INDEX_NONE) << NarrowAscii(*Log.Text);
		}
		else
		{
			EXPECT_EQ(D->Error.Len(), 0) << NarrowAscii(*D->Error) << "\n" << NarrowAscii(*Log.Text);
			EXPECT_EQ(GFileManager->FileSize(*CacheFile), ServerInfo.FileSize);
			EXPECT_TRUE(appCheckPackageFileGUID(*CacheFile, &ClientInfo.Guid));
			EXPECT_NE(Log.Text.InStr(TEXT("Receiving package 'DlClient")), INDEX_NONE) << NarrowAscii(*Log.Text);
			FString Index;
			EXPECT_TRUE(appLoadFileToString(Index, *(CacheDir() + TEXT("/cache.ini"))));
			const FString Entry = appDownloadCacheName(ClientInfo.Guid, 1) + TEXT("=") + ClientInfo.FileName;
			EXPECT_NE(Index.InStr(Entry), INDEX_NONE) << NarrowAscii(*Index);
			struct stat St;
			EXPECT_EQ(stat(NarrowAscii(*CacheFile).c_str(), &St), 0);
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
	EXPECT_EQ(D->Error.Len(), 0) << NarrowAscii(*D->Error);
	Finish(D);
	FString Index;
	ASSERT_TRUE(appLoadFileToString(Index, *(CacheDir() + TEXT("/cache.ini"))));
	EXPECT_NE(Index.InStr(TEXT("OTHERKEY=Other.q")), INDEX_NONE) << NarrowAscii(*Index);
	const FString Key = appDownloadCacheName(ServerInfo.Guid, 1) + TEXT("=");
	EXPECT_EQ(Index.InStr(Key), Index.InStr(Key, 1)) << NarrowAscii(*Index);
}

namespace
{
// The LAN switch is read once per process: these run in a fresh copy.
class FileChannelLanChild : public FileChannelTest
{
};
} // namespace

// Without the LAN switch the file goes at the connection's speed; with it
// the whole file goes at once, even when an acknowledgement already waits
// in the packet being built.
TEST_F(FileChannelLanChild, WholeFileGoesAtOnce)
{
	appStrcpy(GCmdLine, ZrNetTestLanChildSwitch());
	FDownloadCase C{.Name = "Lan", .Exports = 400};
	FPackageInfo ServerInfo;
	INT Ticks = 0;
	UChannelDownload* D = Run(C, ServerInfo, &Ticks);
	ASSERT_NE(D, nullptr);
	EXPECT_EQ(D->Error.Len(), 0) << NarrowAscii(*D->Error);
	// 4000 bytes a second and 20 ticks a second: 200 bytes a tick.
	const INT AtSpeed = ServerInfo.FileSize / 200;
	if (*ZrNetTestLanChildSwitch())
		EXPECT_LT(Ticks, AtSpeed / 4) << ServerInfo.FileSize;
	else
		EXPECT_GT(Ticks, AtSpeed / 2) << ServerInfo.FileSize;
	Finish(D);
	ZrEndChild();
}

TEST(FileChannelLan, WholeFileGoesAtOnceOnALan)
{
	EXPECT_EQ(ZrRunChildTest("FileChannelLanChild.WholeFileGoesAtOnce", {{"ZR_TEST_LANPLAY", "1"}}), ZrChildPassed);
	EXPECT_EQ(ZrRunChildTest("FileChannelLanChild.WholeFileGoesAtOnce", {}), ZrChildPassed);
}

// The names and limits the download relies on.
TEST(DownloadNames, CacheNamesAndLimits)
{
	FGuid G(0x01020304, 0xA0B0C0D0, 0, 0xFFFFFFFF);
	EXPECT_EQ(NarrowAscii(*appDownloadCacheName(G, 0)), "01020304A0B0C0D000000000FFFFFFFF");
	EXPECT_EQ(NarrowAscii(*appDownloadCacheName(G, 3)), "01020304A0B0C0D000000000FFFFFFFF-3");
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
	const std::string Before = Files(true);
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

	// A thousand opens: the server's open files stay bounded, counted by
	// the channels and by the process's real descriptors (the file the
	// server sends from is the only one that may be added).
	const INT Descriptors = OpenDescriptors();
	ASSERT_GT(Descriptors, 0);
	INT MostDescriptors = Descriptors;
	for (INT i = 0; i < 1000; i++)
	{
		Request(ServerInfo.Guid);
		Run(1);
		ASSERT_LE(UFileChannel::CountSending(P->ServerSide), 1) << i;
		const INT Now = OpenDescriptors();
		MostDescriptors = Now > MostDescriptors ? Now : MostDescriptors;
	}
	EXPECT_LE(MostDescriptors, Descriptors + 1);
	EXPECT_NE(P->ServerSide->State, USOCK_Closed);
	// The server end wrote nothing: every file under the root is as it was.
	EXPECT_EQ(Files(true), Before);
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
	EXPECT_NE(Log.Text.InStr(TEXT("User skipped download of '")), INDEX_NONE) << NarrowAscii(*Log.Text);
}

// After JOIN a SKIP no longer counts, even for an optional package: the
// file and the channel close, the package stays listed, nothing breaks and
// a later request is served again.
TEST_F(FileChannelPeerTest, SkipAfterJoinIsNotCounted)
{
	Serve(DWORD(PKG_Downloadable) | DWORD(PKG_ClientOptional));
	P->ServerSide->LoginStage = LOGIN_Joined;
	for (const UBOOL bClose : {1, 0})
	{
		UChannel* Channel = Request(ServerInfo.Guid);
		Run(2);
		ASSERT_EQ(UFileChannel::CountSending(P->ServerSide), 1) << bClose;
		ASSERT_TRUE(Channel && P->ClientSide->Channels[Channel->ChIndex] == Channel);
		FLogCapture Log;
		Say(Channel, TEXT("SKIP"), bClose);
		Run(3);
		EXPECT_EQ(UFileChannel::CountSending(P->ServerSide), 0) << bClose;
		EXPECT_EQ(P->ServerSide->PackageMap->List.Num(), 1) << bClose;
		EXPECT_EQ(Log.Text.InStr(TEXT("User skipped download of '")), INDEX_NONE) << NarrowAscii(*Log.Text);
		EXPECT_NE(P->ServerSide->State, USOCK_Closed);
	}
	Request(ServerInfo.Guid);
	Run(2);
	EXPECT_EQ(UFileChannel::CountSending(P->ServerSide), 1);
}

namespace
{
// Download runs that stop after the server's first sending tick, to see
// how the file was cut into bunches.
class FileChannelBunchTest : public FileChannelTest
{
protected:
	// The server's file channel of the connection, or null.
	UFileChannel* ServerFileChannel()
	{
		for (INT i = 0; i < P->ServerSide->OpenChannels.Num(); i++)
			if (UFileChannel* Channel = Cast<UFileChannel>(P->ServerSide->OpenChannels(i)))
				if (!Channel->OpenedLocally)
					return Channel;
		return nullptr;
	}
	// Starts the download of Bytes (saved as File) and ticks until the
	// server has sent its first bunch; that channel, or null.
	UFileChannel* StartAndSendOnce(const char* File, const TArray<BYTE>& Bytes, UChannelDownload*& OutDownload)
	{
		for (INT i = 0; i < 5; i++)
			P->Tick(0.05f);
		ULinkerLoad* Linker = Open(File, Bytes);
		EXPECT_NE(Linker, nullptr);
		if (!Linker)
			return nullptr;
		FPackageInfo ServerInfo(Linker);
		P->ServerSide->PackageMap->List.AddItem(ServerInfo);
		FPackageInfo ClientInfo;
		ClientInfo.Guid = ServerInfo.Guid;
		ClientInfo.FileSize = ClientInfo.DownloadSize = ServerInfo.FileSize;
		ClientInfo.PackageFlags = ServerInfo.PackageFlags;
		ClientInfo.RemoteGeneration = 1;
		ClientInfo.FileName = FString(File);
		ClientInfo.Package = UObject::CreatePackage(nullptr, *(FString(TEXT("Bunch")) + FString(File).LeftChop(2)));
		P->ClientSide->PackageMap->List.AddItem(ClientInfo);
		OutDownload =
		    ConstructObject<UChannelDownload>(UChannelDownload::StaticClass(), UObject::GetTransientPackage());
		P->ClientSide->Download = OutDownload;
		OutDownload->ReceiveFile(P->ClientSide, P->ClientSide->PackageMap->List.Num() - 1, TEXT(""), 0, 0);
		for (INT i = 0; i < 20; i++)
		{
			P->Tick(0.05f);
			UFileChannel* Channel = ServerFileChannel();
			if (Channel && Channel->BytesSent > 0)
				return Channel;
		}
		return nullptr;
	}
	void FinishDownload(UChannelDownload* D)
	{
		for (INT i = 0; i < 400 && !D->bFinished; i++)
			P->Tick(0.05f);
		EXPECT_TRUE(D->bFinished);
		EXPECT_EQ(D->Error.Len(), 0) << NarrowAscii(*D->Error);
		Finish(D);
	}
};
} // namespace

// A file of exactly the size one bunch may carry goes out in one closing
// bunch; one byte less too; one byte more takes a second bunch.
TEST_F(FileChannelBunchTest, FileOfTheAllowedSizeGoesInOneClosingBunch)
{
	// What one bunch carries at this point of the exchange: the first bunch
	// of a large file.
	UChannelDownload* D = nullptr;
	UFileChannel* Channel = StartAndSendOnce("DlCalibrate.q", DownloadPackage(400, PKG_Downloadable, 0xCA11), D);
	ASSERT_NE(Channel, nullptr);
	const INT Allowed = Channel->BytesSent;
	EXPECT_TRUE(Channel->SendFile != nullptr);
	FinishDownload(D);
	const TArray<BYTE> Small = DownloadPackage(1, PKG_Downloadable, 0x5EED);
	ASSERT_LT(Small.Num(), Allowed - 1);

	const struct
	{
		const char* File;
		INT Delta;
		UBOOL bOneBunch;
	} Cases[] = {{"DlExact.q", 0, 1}, {"DlExactLess.q", -1, 1}, {"DlExactMore.q", 1, 0}};
	DWORD Guid = 0xE0;
	for (const auto& C : Cases)
	{
		SCOPED_TRACE(C.File);
		// The package padded to size: the loader reads by offsets, so the
		// tail is never looked at.
		TArray<BYTE> Bytes = DownloadPackage(1, PKG_Downloadable, Guid++);
		while (Bytes.Num() < Allowed + C.Delta)
			Bytes.AddItem(0);
		Channel = StartAndSendOnce(C.File, Bytes, D);
		ASSERT_NE(Channel, nullptr);
		if (C.bOneBunch)
		{
			EXPECT_EQ(Channel->BytesSent, Bytes.Num());
			EXPECT_TRUE(Channel->Closing);
			EXPECT_EQ(Channel->SendFile, nullptr);
		}
		else
		{
			EXPECT_EQ(Channel->BytesSent, Allowed);
			EXPECT_FALSE(Channel->Closing);
			EXPECT_NE(Channel->SendFile, nullptr);
		}
		FinishDownload(D);
		const FPackageInfo& ClientInfo = P->ClientSide->PackageMap->List.Last();
		const FString CacheFile = CacheDir() + TEXT("/") + appDownloadCacheName(ClientInfo.Guid, 1) + TEXT(".qxx");
		EXPECT_EQ(GFileManager->FileSize(*CacheFile), Bytes.Num());
	}
}

namespace
{
// A scripted server end: the server's own lines (USES and WELCOME) are
// written by the test, with hostile names and sizes; the client is a real
// pending level that reads them and downloads over a file channel from the
// server end, which serves the real file.
struct FHostileServerCase
{
	const char* Name;
	std::string Uses;               // the USES line after "USES GUID=%s PKG=%s FLAGS=1 " (%S: the real size)
	INT SizeDelta = 0;              // added to the real size where the line says %S
	UBOOL bServerOtherGuid = 0;     // the server serves the file under another GUID
	const char* LineError = "";     // the pending level refuses the line with this key
	const char* DownloadError = ""; // the download ends with this key
};

class FileChannelServerTest : public FileChannelTest
{
protected:
	UGameEngine* Engine = nullptr;
	UNetPendingLevel* Pending = nullptr;

	void StartClient()
	{
		appInitEngineNames();
		Engine = ConstructObject<UGameEngine>(UGameEngine::StaticClass(), UObject::GetTransientPackage());
		Engine->AddToRoot();
		Pending = ConstructObject<UNetPendingLevel>(UNetPendingLevel::StaticClass(), UObject::GetTransientPackage());
		Pending->AddToRoot();
		Pending->Engine = Engine;
		Pending->NetDriver = P->ClientDriver;
		P->ClientDriver->Notify = Pending;
		P->ClientDriver->AllowDownloads = 1;
	}
	void StopClient()
	{
		P->ClientDriver->Notify = &P->ClientNotify;
		Pending->NetDriver = nullptr;
		Pending->RemoveFromRoot();
		appNetDestroyObject(Pending);
		Pending = nullptr;
		Engine->RemoveFromRoot();
		Engine = nullptr;
	}
};
} // namespace

// What a hostile server can send: names that are not bare package file
// names fail the connect before anything is written; sizes that do not
// match the file fail the download and leave no file; in no case is a file
// written outside the cache folder.
TEST_F(FileChannelServerTest, HostileServerEnd)
{
	const std::string Long(300, 'a');
	const FHostileServerCase Cases[] = {
	    {.Name = "Honest", .Uses = "SIZE=%S GEN=1 FNAME=HostileHonest.q"},
	    {.Name = "UpTwo", .Uses = "SIZE=%S GEN=1 FNAME=../../System/Default.ini", .LineError = "BadServerLine"},
	    {.Name = "Passwd", .Uses = "SIZE=%S GEN=1 FNAME=/etc/passwd", .LineError = "BadServerLine"},
	    {.Name = "Long", .Uses = "SIZE=%S GEN=1 FNAME=" + Long + ".q", .LineError = "BadServerLine"},
	    {.Name = "LongestName", .Uses = "SIZE=%S GEN=1 FNAME=" + std::string(63, 'b') + ".q"},
	    {.Name = "SizeZero", .Uses = "SIZE=0 GEN=1 FNAME=HostileZero.q", .DownloadError = "NetSize"},
	    {.Name = "SizeNegative", .Uses = "SIZE=-1 GEN=1 FNAME=HostileNeg.q", .LineError = "BadServerLine"},
	    {.Name = "SizeHuge", .Uses = "SIZE=2147483647 GEN=1 FNAME=HostileHuge.q", .DownloadError = "NetSize"},
	    {.Name = "OneMore", .Uses = "SIZE=%S GEN=1 FNAME=HostileMore.q", .SizeDelta = -1, .DownloadError = "NetSize"},
	    {.Name = "OtherGuid",
	     .Uses = "SIZE=%S GEN=1 FNAME=HostileGuid.q",
	     .bServerOtherGuid = 1,
	     .DownloadError = "PackageVersion"},
	};
	DWORD GuidA = 0x4057110;
	for (const FHostileServerCase& C : Cases)
	{
		SCOPED_TRACE(C.Name);
		TearDown();
		SetUp();
		StartClient();
		// The server's copy of the package, listed under its GUID (or
		// another one).
		ULinkerLoad* Linker =
		    Open((std::string("HostileServe") + C.Name + ".q").c_str(), DownloadPackage(40, PKG_Downloadable, GuidA++));
		ASSERT_NE(Linker, nullptr);
		FPackageInfo ServerInfo(Linker);
		const FGuid RealGuid = ServerInfo.Guid;
		if (C.bServerOtherGuid)
			ServerInfo.Guid.B ^= 0x1234;
		P->ServerSide->PackageMap->List.AddItem(ServerInfo);
		const std::string Before = Files();

		std::string Line = C.Uses;
		const size_t At = Line.find("%S");
		if (At != std::string::npos)
			Line.replace(At, 2, std::to_string(ServerInfo.FileSize + C.SizeDelta));
		const FGuid& G = ServerInfo.Guid;
		const FString Uses = FString::Printf(TEXT("USES GUID=%08X%08X%08X%08X PKG=Hostile%s FLAGS=1 "), G.A, G.B, G.C,
		                                     G.D, *FString(C.Name)) +
		                     FString(Line.c_str());
		FLogCapture Log;
		P->ServerSide->Logf(TEXT("%s"), *Uses);
		P->ServerSide->Logf(TEXT("WELCOME LEVEL=Hostile%s GAME= LONE=0"), *FString(C.Name));
		P->ServerSide->FlushNet();
		FString DownloadError;
		UBOOL bDownloaded = 0;
		for (INT i = 0; i < 400 && !Pending->Error.Len(); i++)
		{
			P->Tick(0.05f);
			UDownload* D = Cast<UDownload>(P->ClientSide->Download);
			if (D && D->bFinished)
			{
				bDownloaded = 1;
				DownloadError = D->Error;
				Pending->Tick(0.05f);
				break;
			}
		}
		if (*C.LineError)
		{
			EXPECT_NE(Pending->Error.InStr(FString(C.LineError)), INDEX_NONE) << NarrowAscii(*Pending->Error);
			EXPECT_FALSE(bDownloaded);
			EXPECT_FALSE(Pending->bWelcomed);
			EXPECT_EQ(P->ClientSide->State, USOCK_Closed);
		}
		else if (*C.DownloadError)
		{
			EXPECT_TRUE(bDownloaded) << NarrowAscii(*Log.Text);
			EXPECT_NE(DownloadError.InStr(FString(C.DownloadError)), INDEX_NONE) << NarrowAscii(*DownloadError) << "\n"
			                                                                     << NarrowAscii(*Log.Text);
			EXPECT_NE(Pending->Error.InStr(TEXT("DownloadFailed")), INDEX_NONE) << NarrowAscii(*Pending->Error);
		}
		else
		{
			EXPECT_TRUE(bDownloaded) << NarrowAscii(*Log.Text);
			EXPECT_EQ(DownloadError.Len(), 0) << NarrowAscii(*DownloadError);
			EXPECT_EQ(Pending->Error.Len(), 0) << NarrowAscii(*Pending->Error);
			EXPECT_EQ(Pending->PendingFiles, 0);
		}
		// Only the cache folder changed, and it holds the package only when
		// the download succeeded.
		const std::string After = Files();
		std::string Added;
		for (size_t From = 0; From < After.size();)
		{
			const size_t End = After.find('\n', From);
			const std::string Name = After.substr(From, End - From);
			if (Before.find(Name + "\n") == std::string::npos)
				Added += Name + "\n";
			From = End == std::string::npos ? After.size() : End + 1;
		}
		const std::string Key = NarrowAscii(*appDownloadCacheName(RealGuid, 1));
		if (!*C.LineError && !*C.DownloadError)
			EXPECT_EQ(Added, "./Cache/" + Key + ".qxx\n./Cache/cache.ini\n");
		else
			EXPECT_EQ(Added, "");
		EXPECT_NE(Before.find(".q\n"), std::string::npos);
		for (size_t From = 0; From < Before.size();)
		{
			const size_t End = Before.find('\n', From);
			EXPECT_NE(After.find(Before.substr(From, End - From + 1)), std::string::npos);
			From = End == std::string::npos ? Before.size() : End + 1;
		}
		EXPECT_EQ(GFileManager->FileSize(*(CacheDir() + TEXT("/../../System/Default.ini"))), -1);
		StopClient();
	}
}

// The server's download managers in order: a manager that fails hands the
// package to the next one; when the last one fails the connect ends with
// DownloadFailed.
TEST_F(FileChannelServerTest, NextManagerAfterAFailure)
{
	enum EManager
	{
		Channel,
		Failing,
		Missing, // a class this client does not have
	};
	struct FCase
	{
		const char* Name;
		std::vector<EManager> Managers;
		UBOOL bAllowDownloads; // the server's file channel sends
		INT FailingTried;
		UBOOL bDownloaded;
		const char* Error; // in the connect's error; "" for success
	};
	const FCase Cases[] = {
	    {"ChannelAlone", {Channel}, 1, 0, 1, ""},
	    {"FailThenChannel", {Failing, Channel}, 1, 1, 1, ""},
	    {"TwoFailThenChannel", {Failing, Failing, Channel}, 1, 2, 1, ""},
	    {"MissingThenChannel", {Missing, Channel}, 1, 0, 1, ""},
	    {"ChannelThenFail", {Channel, Failing}, 0, 1, 0, "unreachable test manager"},
	    {"FailAlone", {Failing}, 1, 1, 0, "unreachable test manager"},
	    {"AllFail", {Failing, Missing, Failing}, 1, 2, 0, "unreachable test manager"},
	    {"RefusedChannelAlone", {Channel}, 0, 0, 0, "NetRefused"},
	};
	DWORD GuidA = 0x6e7874;
	for (const FCase& C : Cases)
	{
		SCOPED_TRACE(C.Name);
		TearDown();
		SetUp();
		StartClient();
		P->ServerDriver->AllowDownloads = C.bAllowDownloads;
		ULinkerLoad* Linker =
		    Open((std::string("Manager") + C.Name + ".q").c_str(), DownloadPackage(40, PKG_Downloadable, GuidA++));
		ASSERT_NE(Linker, nullptr);
		FPackageInfo ServerInfo(Linker);
		P->ServerSide->PackageMap->List.AddItem(ServerInfo);
		P->ClientSide->DownloadInfo.Empty();
		INT Number = 0;
		for (const EManager M : C.Managers)
		{
			FDownloadInfo& Info = P->ClientSide->DownloadInfo(P->ClientSide->DownloadInfo.AddZeroed());
			Info.Class = M == Channel   ? UChannelDownload::StaticClass()
			             : M == Failing ? UFailingDownload::StaticClass()
			                            : nullptr;
			Info.ClassName = M == Channel   ? TEXT("Engine.ChannelDownload")
			                 : M == Failing ? TEXT("Engine.FailingDownload")
			                                : TEXT("Engine.NoSuchDownload");
			Info.Params = FString::Printf(TEXT("m%i"), Number++);
		}
		const FGuid& G = ServerInfo.Guid;
		FLogCapture Log;
		P->ServerSide->Logf(TEXT("USES GUID=%08X%08X%08X%08X PKG=Manager%s FLAGS=1 SIZE=%i GEN=1 FNAME=Manager%s.q"),
		                    G.A, G.B, G.C, G.D, *FString(C.Name), ServerInfo.FileSize, *FString(C.Name));
		P->ServerSide->Logf(TEXT("WELCOME LEVEL=Manager%s GAME= LONE=0"), *FString(C.Name));
		P->ServerSide->FlushNet();
		// The error of the last manager that finished.
		FString LastError;
		for (INT i = 0; i < 400 && !Pending->Error.Len() && !(Pending->bWelcomed && Pending->PendingFiles == 0); i++)
		{
			P->Tick(0.05f);
			UDownload* D = Cast<UDownload>(P->ClientSide->Download);
			if (D && D->bFinished)
			{
				LastError = D->Error;
				Pending->Tick(0.05f);
			}
		}
		const std::string Text = NarrowAscii(*Log.Text);
		INT Tried = 0;
		for (size_t At = Text.find("Failing manager "); At != std::string::npos;
		     At = Text.find("Failing manager ", At + 1))
			Tried++;
		EXPECT_EQ(Tried, C.FailingTried) << Text;
		const FString CacheFile = CacheDir() + TEXT("/") + appDownloadCacheName(G, 1) + TEXT(".qxx");
		if (C.bDownloaded)
		{
			EXPECT_EQ(Pending->Error.Len(), 0) << NarrowAscii(*Pending->Error) << "\n" << NarrowAscii(*Log.Text);
			EXPECT_EQ(Pending->PendingFiles, 0);
			EXPECT_EQ(GFileManager->FileSize(*CacheFile), ServerInfo.FileSize);
		}
		else
		{
			EXPECT_NE(Pending->Error.InStr(TEXT("DownloadFailed")), INDEX_NONE) << NarrowAscii(*Pending->Error);
			EXPECT_NE(LastError.InStr(FString(C.Error)), INDEX_NONE) << NarrowAscii(*LastError);
			EXPECT_EQ(Pending->PendingFiles, 1);
			EXPECT_LT(GFileManager->FileSize(*CacheFile), 0);
		}
		EXPECT_EQ(CacheListing().find(".tmp"), std::string::npos) << CacheListing();
		StopClient();
	}
}
