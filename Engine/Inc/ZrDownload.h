// Package downloads: a client that lacks a package the server uses fetches
// it into the download cache before the map loads. UDownload is the common
// base (temporary file, checks, move into the cache, cache.ini record);
// UChannelDownload fetches over a file channel of the game connection; the
// HTTP download of IpDrv derives from the same base. UFileChannel carries
// one file: the server streams the package file on it, the client hands
// the bytes to its download.
//
// Wire form of a file channel:
//   client -> server, opening reliable bunch: the package GUID (four DWORDs);
//   server -> client, reliable bunches: the raw file bytes, the last one
//     closing the channel; an empty closing bunch is a refusal;
//   client -> server, reliable closing bunch: the string "SKIP".
//
// Cache layout: CachePath/<GUID>[-<GEN>]<CacheExt> (the name the package
// lookup looks for: "-GEN" only when the generation is above 0), recorded in
// CachePath/cache.ini, section [Cache], key <GUID>[-<GEN>], value the
// package's file name (else its name).
#pragma once

#include "ZrNet.h"

class UFileChannel;

// Package flag: the client may do without the package (it may skip it).
enum : DWORD
{
	PKG_ClientOptional = 0x0002,
};

// The file name a download of Guid at generation Gen is stored under in
// the cache (no folder, no extension), also its cache.ini key.
FString appDownloadCacheName(const FGuid& Guid, INT Gen);
// The most bytes a download of a file of FileSize bytes may bring: the size
// itself, or with bCompressed the compressed form's worst case (every chunk
// header plus zlib's largest chunk). 0 for a size that is not positive.
SQWORD appDownloadByteLimit(INT FileSize, UBOOL bCompressed);
// Records a cached download in CacheFolder/cache.ini through a private
// configuration object read fresh from disk and replaced atomically (mode
// 0600); never through GConfig. False when the file could not be written.
UBOOL appWriteCacheIndexEntry(const TCHAR* CacheFolder, const TCHAR* Key, const TCHAR* Value);

/*-----------------------------------------------------------------------------
    UDownload.
-----------------------------------------------------------------------------*/

// Connection: the connection whose package list holds the package.
// PackageIndex/Info: the entry in that list. DownloadParams/UseCompression:
// what the server announces in DLMGR (configurable). TempFile/TempFilename:
// the temporary file in the cache folder. Error: the last error (empty:
// none). BytesReceived, bSkipped, bCompressed (the compressed form is being
// received), ManagerAttempt (the manager's number, handed back). bFinished:
// DownloadDone has run; the owner reads the result at its next tick and
// destroys the download (never inside the download's own calls).
#define ZR_UDOWNLOAD_MEMBERS(M)                                                                                        \
	M(OBJECT, UNetConnection*, Connection, 1, CPF_Transient, "NetConnection")                                          \
	M(INT, INT, PackageIndex, 1, CPF_Transient, "")                                                                    \
	M(NATIVE, FPackageInfo*, Info, 1, 0, "")                                                                            \
	M(STR, FStringNoInit, DownloadParams, 1, CPF_Config, "")                                                           \
	M(BITS, BITFIELD, _, 0, 0, "")                                                                                     \
	M(BOOL, BITFIELD, UseCompression, 1, CPF_Config, "")                                                               \
	M(BITS, BITFIELD, _, 0, 0, "")                                                                                     \
	M(NATIVE, FArchive*, TempFile, 1, 0, "")                                                                            \
	M(STR, FStringNoInit, TempFilename, 1, CPF_Transient, "")                                                          \
	M(STR, FStringNoInit, Error, 1, CPF_Transient, "")                                                                 \
	M(INT, INT, BytesReceived, 1, CPF_Transient, "")                                                                   \
	M(INT, UBOOL, bSkipped, 1, CPF_Transient, "")                                                                      \
	M(INT, UBOOL, bCompressed, 1, CPF_Transient, "")                                                                   \
	M(INT, INT, ManagerAttempt, 1, CPF_Transient, "")                                                                  \
	M(INT, UBOOL, bFinished, 1, CPF_Transient, "")

class UDownload : public UObject
{
	DECLARE_CLASS(UDownload, UObject, CLASS_Abstract | CLASS_Transient | CLASS_Config, Engine)
public:
	ZR_DECLARE_MEMBERS(ZR_UDOWNLOAD_MEMBERS)

	UDownload() {}
	void StaticConstructor();

	// Skips an optional package while its file is open; true when skipped.
	virtual UBOOL TrySkipFile();
	// Starts receiving package InPackageIndex of the connection's list.
	virtual void ReceiveFile(UNetConnection* InConnection, INT InPackageIndex, const TCHAR* InParams,
	                         UBOOL InCompression, INT InAttempt);
	// Appends data to the temporary file (opened with the first bytes).
	virtual void ReceiveData(const BYTE* Data, INT Count);
	// Driven by the connection's tick while the download is in progress.
	virtual void Tick() {}
	// Keeps Text as the error (the last one given wins).
	virtual void DownloadError(const TCHAR* Text);
	// Checks the file, moves it into the cache or deletes it, marks the
	// download finished. Runs once; later calls do nothing.
	virtual void DownloadDone();
	void Destroy() override;
	void Serialize(FArchive& Ar) override;

	// The package's name (empty without an entry).
	FString PackageName() const;
	// The most bytes this download takes (appDownloadByteLimit).
	SQWORD ByteLimit() const;
};

/*-----------------------------------------------------------------------------
    UChannelDownload.
-----------------------------------------------------------------------------*/

#define ZR_UCHANNELDOWNLOAD_MEMBERS(M) M(OBJECT, UFileChannel*, FileChannel, 1, CPF_Transient, "Core.Object")

class UChannelDownload : public UDownload
{
	DECLARE_CLASS(UChannelDownload, UDownload, CLASS_Transient | CLASS_Config, Engine)
public:
	ZR_DECLARE_MEMBERS(ZR_UCHANNELDOWNLOAD_MEMBERS)

	UChannelDownload() {}

	UBOOL TrySkipFile() override;
	void ReceiveFile(UNetConnection* InConnection, INT InPackageIndex, const TCHAR* InParams, UBOOL InCompression,
	                 INT InAttempt) override;
	void Destroy() override;
	void Serialize(FArchive& Ar) override;
};

/*-----------------------------------------------------------------------------
    UFileChannel.
-----------------------------------------------------------------------------*/

class UFileChannel : public UChannel
{
	DECLARE_CLASS(UFileChannel, UChannel, CLASS_Transient, Engine)
public:
	// Client: the download that receives the data (null on the server).
	UDownload* Download;
	// Server: the reader of the package file being sent, null when none.
	FArchive* SendFile;
	// Server: the file name being sent.
	FStringNoInit SrcFilename;
	// The package's index in the connection's package list.
	INT PackageListIndex;
	// Server: bytes sent so far.
	INT BytesSent;

	UFileChannel() {}
	void StaticConstructor();

	// UChannel, in slot order.
	void Destroy() override;
	void Init(UNetConnection* InConnection, INT InChIndex, UBOOL InOpenedLocally) override;
	FString Describe() override;
	void ReceivedBunch(FInBunch& Bunch) override;
	void Tick() override;

	// Server: closes the file being sent, if any.
	void CloseSendFile();
	// Server: refuses the request with an empty closing bunch.
	void Refuse();
	// The open file channels of Connection that send a file (server).
	static INT CountSending(UNetConnection* Connection);
};

ZR_MEMBER_TABLE(UDownload, ZR_UDOWNLOAD_MEMBERS, ZR_NO_EVENTS)
ZR_MEMBER_TABLE(UChannelDownload, ZR_UCHANNELDOWNLOAD_MEMBERS, ZR_NO_EVENTS)
