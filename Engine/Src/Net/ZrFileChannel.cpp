// The file channel: on the server it answers a client's request (a package
// GUID) by streaming that package's file; on the client it hands the bytes
// to its download. One file is sent per connection at a time.
#include "Engine.h"

IMPLEMENT_CLASS(UFileChannel)

namespace
{
// Whether the command line asks for LAN speed (tested once per run).
UBOOL IsLanPlay()
{
	static const UBOOL LanPlay = ParseParam(appCmdLine(), TEXT("lanplay"));
	return LanPlay;
}

// The entry of the connection's package list at Index, or null.
FPackageInfo* PackageEntry(UNetConnection* Connection, INT Index)
{
	if (!Connection || !Connection->PackageMap || Index < 0 || Index >= Connection->PackageMap->List.Num())
		return nullptr;
	return &Connection->PackageMap->List(Index);
}
} // namespace

void UFileChannel::StaticConstructor()
{
	guard(UFileChannel::StaticConstructor);
	ChannelClasses[CHTYPE_File] = GetClass();
	ChType = CHTYPE_File;
	unguard;
}

void UFileChannel::Init(UNetConnection* InConnection, INT InChIndex, UBOOL InOpenedLocally)
{
	UChannel::Init(InConnection, InChIndex, InOpenedLocally);
}

INT UFileChannel::CountSending(UNetConnection* Connection)
{
	INT Count = 0;
	if (Connection)
		for (INT i = 0; i < Connection->OpenChannels.Num(); i++)
		{
			UFileChannel* Channel = Cast<UFileChannel>(Connection->OpenChannels(i));
			if (Channel && Channel->SendFile)
				Count++;
		}
	return Count;
}

void UFileChannel::CloseSendFile()
{
	guard(UFileChannel::CloseSendFile);
	if (SendFile)
	{
		delete SendFile;
		SendFile = nullptr;
	}
	unguard;
}

void UFileChannel::Refuse()
{
	guard(UFileChannel::Refuse);
	GLog->Logf(NAME_DevNet, TEXT("%s"), LocalizeError(TEXT("NetInvalid"), TEXT("Engine")));
	// A refusal ends any file being sent; Tick sends nothing more.
	CloseSendFile();
	// The empty reliable closing bunch.
	if (!Closing)
		Close();
	unguard;
}

void UFileChannel::ReceivedBunch(FInBunch& Bunch)
{
	guard(UFileChannel::ReceivedBunch);
	check(!Closing);
	if (OpenedLocally)
	{
		// Client: the bytes belong to the download.
		const INT Count = (Bunch.GetNumBits() - Bunch.GetPosBits()) / 8;
		if (Download && Count >= 0)
		{
			TArray<BYTE> Data;
			Data.Add(Count);
			Bunch.Serialize(Data.GetData(), Count);
			if (!Bunch.IsError())
				Download->ReceiveData(Data.GetData(), Count);
		}
		return;
	}
	UNetDriver* Driver = Connection->Driver;
	if (!Driver || !Driver->AllowDownloads)
		return Refuse();
	if (!SendFile)
	{
		// The request: a package GUID. Answered once per channel.
		FGuid Guid;
		Bunch << Guid.A << Guid.B << Guid.C << Guid.D;
		if (Bunch.IsError() || SrcFilename.Len() || !Connection->PackageMap)
			return Refuse();
		// One file at a time per connection bounds the server's open files.
		if (CountSending(Connection) > 0)
			return Refuse();
		for (INT i = 0; i < Connection->PackageMap->List.Num(); i++)
		{
			FPackageInfo& Info = Connection->PackageMap->List(i);
			if (Info.Guid != Guid || !Info.FileName.Len())
				continue;
			const INT Size = GFileManager->FileSize(*Info.FileName);
			if (Driver->MaxDownloadSize > 0 && Size > Driver->MaxDownloadSize)
				return Refuse();
			SrcFilename = Info.FileName;
			if (!Driver->Notify || !Driver->Notify->NotifySendingFile(Connection, Guid) || !Info.Linker)
				return Refuse();
			SendFile = GFileManager->CreateFileReader(*SrcFilename, 0, GNull);
			if (!SendFile)
				return Refuse();
			TCHAR Text[1024];
			appFormatChecked(Text, ARRAY_COUNT(Text), LocalizeProgress(TEXT("NetSend"), TEXT("Engine")), *SrcFilename);
			GLog->Logf(NAME_DevNet, TEXT("%s"), Text);
			PackageListIndex = i;
			BytesSent = 0;
			return;
		}
		return Refuse();
	}
	// While a file is sent, the client may only skip it.
	FString Text;
	Bunch << Text;
	if (!Bunch.IsError() && Text == TEXT("SKIP"))
	{
		CloseSendFile();
		FPackageInfo* Info = PackageEntry(Connection, PackageListIndex);
		// As with the SKIP line: only an optional package, only before JOIN.
		if (Info && (Info->PackageFlags & PKG_ClientOptional) && Connection->LoginStage == LOGIN_Welcomed)
		{
			GLog->Logf(NAME_DevNet, TEXT("User skipped download of '%s'"), *SrcFilename);
			Connection->PackageMap->List.Remove(PackageListIndex);
		}
		else
			GLog->Logf(NAME_DevNet, TEXT("Client %s: SKIP of required package '%s' ignored"),
			           *Connection->LowLevelGetRemoteAddress(), *SrcFilename);
		PackageListIndex = INDEX_NONE;
		// The channel ends even when the bunch did not close it.
		if (!Bunch.bClose)
			Close();
		return;
	}
	Refuse();
	unguard;
}

void UFileChannel::Tick()
{
	guard(UFileChannel::Tick);
	UChannel::Tick();
	Connection->bTimeSensitive = 1;
	while (SendFile && !Closing && !OpenedLocally)
	{
		// On a LAN the bandwidth debt is cleared, the bytes already in the
		// packet being built included (else an acknowledgement waiting there
		// keeps the file from ever going out).
		if (IsLanPlay())
			Connection->QueuedBytes = -Connection->Out.GetNumBytes();
		if (!IsNetReady(0))
			break;
		const INT Allowed = MaxSendBytes();
		if (Allowed <= 0)
			break;
		FPackageInfo* Info = PackageEntry(Connection, PackageListIndex);
		const INT Remaining = Info ? Info->FileSize - BytesSent : 0;
		if (Remaining <= 0)
		{
			// Nothing left to send (or the entry is gone): the channel ends.
			CloseSendFile();
			Close();
			break;
		}
		FOutBunch Bunch(this, Remaining <= Allowed);
		if (Bunch.IsError())
			break;
		const INT Count = Allowed < Remaining ? Allowed : Remaining;
		TArray<BYTE> Data;
		Data.Add(Count);
		SendFile->Serialize(Data.GetData(), Count);
		if (SendFile->IsError())
		{
			// A file shorter than its entry: the client's size check fails.
			Refuse();
			break;
		}
		BytesSent += Count;
		Bunch.Serialize(Data.GetData(), Count);
		Bunch.bReliable = 1;
		check(!Bunch.IsError());
		SendBunch(&Bunch, 0);
		Connection->FlushNet();
		if (Bunch.bClose)
			CloseSendFile();
	}
	unguard;
}

void UFileChannel::Destroy()
{
	guard(UFileChannel::Destroy);
	if (RouteDestroy())
		return;
	if (Connection)
		check(Connection->Channels[ChIndex] == this);
	CloseSendFile();
	// The download ends with its channel; its owner takes it apart at the
	// next tick (the download may be the connection's current one).
	if (UDownload* Attached = Download)
	{
		Download = nullptr;
		if (UChannelDownload* ChannelDownload = Cast<UChannelDownload>(Attached))
			if (ChannelDownload->FileChannel == this)
				ChannelDownload->FileChannel = nullptr;
		Attached->DownloadDone();
	}
	UChannel::Destroy();
	unguard;
}

FString UFileChannel::Describe()
{
	guard(UFileChannel::Describe);
	FPackageInfo* Info = PackageEntry(Connection, PackageListIndex);
	const INT Size = Info ? Info->FileSize : 0;
	FString Text;
	if (!OpenedLocally)
		Text = FString::Printf(TEXT("File='%s', %s=%i/%i "), *SrcFilename, TEXT("Sent"), BytesSent, Size);
	else
		Text = FString::Printf(TEXT("File='%s', %s=%i/%i "), Download ? *Download->TempFilename : TEXT(""),
		                       TEXT("Received"), Download ? Download->BytesReceived : 0, Size);
	return Text + UChannel::Describe();
	unguard;
}
