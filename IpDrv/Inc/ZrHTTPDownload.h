// The HTTP download manager: fetches a package from Params + "/" + its file
// name (with ".qz2" appended when compression is on, and then inflated) over
// HTTP or HTTPS with libcurl. A multi handle is driven by the download's
// Tick, never blocking; the received bytes go through UDownload::ReceiveData,
// so the size bound, the checks and the move into the cache are the base's.
//
// Hostile servers: only http and https, also for redirects (at most
// MAX_HTTP_REDIRECTS); an address with user credentials is refused; the
// transfer stops past the download's byte limit; a connect that takes longer
// than ConnectTimeout seconds or a transfer slower than 1 byte/s for
// StallTimeout seconds fails; no signals are used.
#pragma once

#include "Engine.h"

enum : INT
{
	MAX_HTTP_REDIRECTS = 3,
};

// Multi and Easy: the libcurl handles while a transfer runs (null before and
// after). ConnectTimeout, StallTimeout: configurable seconds (the section
// [IpDrv.HTTPDownload]).
#define ZR_UHTTPDOWNLOAD_MEMBERS(M)                                                                                    \
	M(POINTER, void*, MultiHandle, 1, CPF_Native | CPF_Transient, "")                                                  \
	M(POINTER, void*, EasyHandle, 1, CPF_Native | CPF_Transient, "")                                                   \
	M(INT, INT, ConnectTimeout, 1, CPF_Config, "")                                                                     \
	M(INT, INT, StallTimeout, 1, CPF_Config, "")

class UHTTPDownload : public UDownload
{
	DECLARE_CLASS(UHTTPDownload, UDownload, CLASS_Transient | CLASS_Config, IpDrv)
public:
	ZR_DECLARE_MEMBERS(ZR_UHTTPDOWNLOAD_MEMBERS)

	UHTTPDownload() {}
	void StaticConstructor();

	UBOOL TrySkipFile() override;
	void ReceiveFile(UNetConnection* InConnection, INT InPackageIndex, const TCHAR* InParams, UBOOL InCompression,
	                 INT InAttempt) override;
	void Tick() override;
	void DownloadDone() override;
	void Destroy() override;

	// Whether URL may be fetched: http:// or https://, a host, no user
	// credentials, no control characters or spaces.
	static UBOOL IsAllowedURL(const TCHAR* URL);

private:
	void CloseTransfer();
};

ZR_MEMBER_TABLE(UHTTPDownload, ZR_UHTTPDOWNLOAD_MEMBERS, ZR_NO_EVENTS)
