// libFuzzer target over file-channel bunch sequences, into the server's
// side (requests, SKIP, anything else, then the sending ticks) and the
// client's side (the bytes of a download into a temporary cache folder, then
// its checks). Nothing may assert, read out of bounds or end the program;
// a bunch may only refuse, close its channel or fail its download.
//
// Input: byte 0 = mode (bit 0: the server's side; bit 1: a download size
// limit on the server; bits 2-3: the client's expected size is the real
// one, one less, one more or 0), then records: a flags byte (bit 0: the
// bunch closes the channel; bit 1: the bunch is the real package's GUID
// request; bit 2: tick the channel afterwards), a length byte and that many
// bytes.
#include "NetTestKit.h"
#include "ZrFileManagerLinux.h"
#include "PackageTestSupport.h"

#include <stdint.h>
#include <stdlib.h>
#include <string>

namespace
{
FPackageInfo* GServerInfo = nullptr;

class FSendingNotify : public ZrNetTest::FTestNotify
{
public:
	UBOOL NotifySendingFile(UNetConnection*, FGuid) override { return 1; }
};
FSendingNotify* GNotify = nullptr;

// The bunch of one record on Channel's connection.
void Deliver(UChannel*& Channel, const BYTE* Data, INT Count, BYTE Flags)
{
	if (!Channel || Channel->Closing)
		return;
	TArray<BYTE> Bytes;
	if (Flags & 2)
	{
		const FGuid& G = GServerInfo->Guid;
		for (DWORD V : {G.A, G.B, G.C, G.D})
			for (INT i = 0; i < 4; i++)
				Bytes.AddItem(BYTE(V >> (8 * i)));
	}
	else
		for (INT i = 0; i < Count; i++)
			Bytes.AddItem(Data[i]);
	FBitReader Reader(Bytes.GetData(), Bytes.Num() * 8);
	FInBunch Bunch(Channel->Connection);
	Bunch.SetData(Reader, Bytes.Num() * 8);
	Bunch.ChIndex = Channel->ChIndex;
	Bunch.ChType = Channel->ChType;
	Bunch.bReliable = 1;
	Bunch.bClose = (Flags & 1) ? 1 : 0;
	const INT Index = Channel->ChIndex;
	UNetConnection* Connection = Channel->Connection;
	Channel->ReceivedBunch(Bunch);
	if (Connection->Channels[Index] != Channel)
	{
		Channel = nullptr;
		return;
	}
	if (Bunch.bClose)
	{
		Channel->ConditionalDestroy();
		Channel = nullptr;
		return;
	}
	if (Flags & 4)
		for (INT i = 0; i < 4 && Channel && !Channel->Closing; i++)
			Channel->Tick();
}
} // namespace

// The real file manager: the cache and the served package are files.
static FFileManagerLinux GFileChannelFiles;

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
	appInstallDefaultMalloc();
	ZrNetTest::EnsureNetObjects();
	appInitEngineNames();
	GSysCreated = 1;
	GFileChannelFiles.Init(0);
	GFileManager = &GFileChannelFiles;
	char Template[] = "/tmp/zrfuzzfcXXXXXX";
	if (!mkdtemp(Template))
		abort();
	const std::string Root = Template;
	GPackageSearchPaths.CachePath = FString(appFromAnsi((Root + "/Cache").c_str()));
	GPackageSearchPaths.CacheExt = TEXT(".qxx");
	ZrPkgTest::FTestPackage P;
	P.PackageFlags = PKG_Downloadable;
	const INT Core = P.Import(TEXT("Core"), TEXT("Package"), 0, TEXT("Core"));
	const INT TextClass = P.Import(TEXT("Core"), TEXT("Class"), Core, TEXT("TextBuffer"));
	for (INT i = 0; i < 60; i++)
		P.Export(TextClass, 0, 0, *FString::Printf(TEXT("T%i"), i), P.TextBufferData());
	const TArray<BYTE> Bytes = P.Write();
	const FString Path(appFromAnsi((Root + "/FuzzDl.q").c_str()));
	FArchive* W = GFileManager->CreateFileWriter(*Path);
	if (!W)
		abort();
	W->Serialize(const_cast<BYTE*>(Bytes.GetData()), Bytes.Num());
	W->Close();
	delete W;
	UObject::BeginLoad();
	ULinkerLoad* Linker = UObject::GetPackageLinker(nullptr, *Path, LF_Quiet | LF_NoWarning, nullptr, nullptr, 0);
	UObject::EndLoad();
	if (!Linker)
		abort();
	GServerInfo = new FPackageInfo(Linker);
	GNotify = new FSendingNotify;
	GNotify->bAcceptAllChannels = 1;
	return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
	if (Size < 1 || Size > 65536)
		return 0;
	ZrNetTest::FTestClock Clock;
	const BYTE Mode = Data[0];
	const UBOOL bServer = Mode & 1;
	ZrNetTest::FTestWire Wire;
	UTestNetConnection* Connection = nullptr;
	UTestNetDriver* Driver = ZrNetTest::MakeLoneDriver(Wire, GNotify, bServer, Connection);
	Driver->AllowDownloads = 1;
	Driver->MaxDownloadSize = (Mode & 2) ? 64 : 0;
	UChannelDownload* Download = nullptr;
	UChannel* Channel = nullptr;
	if (bServer)
	{
		Connection->PackageMap->List.AddItem(*GServerInfo);
		Connection->LoginStage = LOGIN_Welcomed;
		Channel = Connection->CreateChannel(CHTYPE_File, 0, 1);
	}
	else
	{
		FPackageInfo Info;
		Info.Guid = GServerInfo->Guid;
		const INT Sizes[4] = {GServerInfo->FileSize, GServerInfo->FileSize - 1, GServerInfo->FileSize + 1, 0};
		Info.FileSize = Info.DownloadSize = Sizes[(Mode >> 2) & 3];
		Info.PackageFlags = DWORD(PKG_Downloadable) | DWORD(PKG_ClientOptional);
		Info.FileName = TEXT("FuzzDl.q");
		Info.Package = UObject::CreatePackage(nullptr, TEXT("FuzzDlClient"));
		Connection->PackageMap->List.AddItem(Info);
		Download = ConstructObject<UChannelDownload>(UChannelDownload::StaticClass(), UObject::GetTransientPackage());
		Connection->Download = Download;
		Download->ReceiveFile(Connection, 0, TEXT(""), 0, 0);
		Channel = Download->FileChannel;
	}
	size_t At = 1;
	INT Channels = 0;
	while (At + 2 <= Size)
	{
		const BYTE Flags = Data[At];
		const INT Count = Data[At + 1];
		At += 2;
		const INT Have = INT(Size - At) < Count ? INT(Size - At) : Count;
		// A server end takes a new request after its channel closed.
		if (!Channel && bServer && ++Channels < 16)
			Channel = Connection->CreateChannel(CHTYPE_File, 0, 1 + Channels);
		Deliver(Channel, Data + At, Have, Flags);
		if (!bServer && Download && (Flags & 8))
			Download->TrySkipFile();
		At += Have;
	}
	if (Channel)
		Channel->ConditionalDestroy();
	if (Download)
	{
		Download->DownloadDone();
		if (Connection->Download == Download)
			Connection->Download = nullptr;
		appNetDestroyObject(Download);
	}
	appNetDestroyObject(Driver);
	Wire.Queue.clear();
	static INT Runs = 0;
	if (++Runs % 1000 == 0)
		UObject::CollectGarbage(RF_Native);
	return 0;
}
