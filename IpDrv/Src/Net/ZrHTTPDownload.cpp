// The HTTP download manager on libcurl: one easy handle in a multi handle,
// advanced by the download's Tick without blocking.
#include "ZrHTTPDownload.h"

#include <curl/curl.h>

IMPLEMENT_CLASS(UHTTPDownload)

namespace
{
// libcurl's global state, made once per run.
UBOOL EnsureCurl()
{
	static const UBOOL bReady = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
	return bReady;
}

// The write callback: the bytes go to the download; a download that has
// ended (an error, the size bound) stops the transfer.
size_t WriteBody(char* Data, size_t Size, size_t Count, void* User)
{
	UHTTPDownload* Download = static_cast<UHTTPDownload*>(User);
	const size_t Bytes = Size * Count;
	if (!Download || Download->bFinished || Download->Error.Len() || Bytes > size_t(0x7fffffff))
		return 0;
	Download->ReceiveData(reinterpret_cast<const BYTE*>(Data), INT(Bytes));
	return Download->bFinished || Download->Error.Len() ? 0 : Bytes;
}

FString ErrorText(const TCHAR* Key, const TCHAR* Arg)
{
	TCHAR Text[1024];
	appFormatChecked(Text, ARRAY_COUNT(Text), LocalizeError(Key, TEXT("Engine")), Arg);
	return FString(Text);
}
} // namespace

void UHTTPDownload::StaticConstructor()
{
	guard(UHTTPDownload::StaticConstructor);
	ConnectTimeout = 10;
	StallTimeout = 15;
	appDeclareConfigMembers(this);
	unguard;
}

UBOOL UHTTPDownload::IsAllowedURL(const TCHAR* URL)
{
	if (!URL)
		return 0;
	INT Skip = 0;
	if (appStrnicmp(URL, TEXT("http://"), 7) == 0)
		Skip = 7;
	else if (appStrnicmp(URL, TEXT("https://"), 8) == 0)
		Skip = 8;
	else
		return 0;
	for (const TCHAR* C = URL; *C; C++)
		if (*C <= ' ' || *C == 127 || *C > 126)
			return 0;
	// The authority runs to the first '/', '?' or '#'; a '@' in it carries
	// user credentials.
	const TCHAR* Host = URL + Skip;
	INT Len = 0;
	while (Host[Len] && Host[Len] != '/' && Host[Len] != '?' && Host[Len] != '#')
	{
		if (Host[Len] == '@' || Host[Len] == '\\')
			return 0;
		Len++;
	}
	return Len > 0;
}

UBOOL UHTTPDownload::TrySkipFile()
{
	guard(UHTTPDownload::TrySkipFile);
	if (!UDownload::TrySkipFile())
		return 0;
	if (Connection && Info)
	{
		Connection->Logf(TEXT("SKIP GUID=%s"), *Info->Guid.String());
		Connection->FlushNet();
	}
	CloseTransfer();
	DownloadDone();
	return 1;
	unguard;
}

void UHTTPDownload::ReceiveFile(UNetConnection* InConnection, INT InPackageIndex, const TCHAR* InParams,
                                UBOOL InCompression, INT InAttempt)
{
	guard(UHTTPDownload::ReceiveFile);
	UDownload::ReceiveFile(InConnection, InPackageIndex, InParams, InCompression, InAttempt);
	// The compressed form is asked for, so the bound counts its overhead
	// from the first byte.
	bCompressed = InCompression ? 1 : 0;
	if (!Info || Info->FileSize <= 0)
	{
		DownloadError(*ErrorText(TEXT("NetSize"), *PackageName()));
		DownloadDone();
		return;
	}
	const FString FileName = Info->FileName.Len() ? Info->FileName : PackageName();
	FString Base(InParams ? InParams : TEXT(""));
	while (Base.Len() && Base[Base.Len() - 1] == '/')
		Base = Base.Left(Base.Len() - 1);
	const FString URL = Base + TEXT("/") + FileName + (bCompressed ? COMPRESSED_EXTENSION : TEXT(""));
	if (!appIsNetPackageFileName(*FileName) || !IsAllowedURL(*URL))
	{
		DownloadError(*ErrorText(TEXT("InvalidUrl"), *appNetLogText(*URL, 200)));
		DownloadDone();
		return;
	}
	if (!EnsureCurl())
	{
		DownloadError(LocalizeError(TEXT("NetOpen"), TEXT("Engine")));
		DownloadDone();
		return;
	}
	GLog->Logf(NAME_DevNet, TEXT("HTTP download of '%s' from %s"), *PackageName(), *URL);
	CURL* Easy = curl_easy_init();
	CURLM* Multi = curl_multi_init();
	EasyHandle = Easy;
	MultiHandle = Multi;
	if (!Easy || !Multi)
	{
		DownloadError(LocalizeError(TEXT("NetOpen"), TEXT("Engine")));
		DownloadDone();
		return;
	}
	ANSICHAR AnsiURL[2048];
	appToAnsi(*URL, AnsiURL, ARRAY_COUNT(AnsiURL));
	curl_easy_setopt(Easy, CURLOPT_URL, AnsiURL);
	curl_easy_setopt(Easy, CURLOPT_NOSIGNAL, 1L);
	curl_easy_setopt(Easy, CURLOPT_PROTOCOLS_STR, "http,https");
	curl_easy_setopt(Easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
	curl_easy_setopt(Easy, CURLOPT_FOLLOWLOCATION, 1L);
	curl_easy_setopt(Easy, CURLOPT_MAXREDIRS, long(MAX_HTTP_REDIRECTS));
	curl_easy_setopt(Easy, CURLOPT_FAILONERROR, 1L);
	curl_easy_setopt(Easy, CURLOPT_CONNECTTIMEOUT, long(ConnectTimeout > 0 ? ConnectTimeout : 10));
	curl_easy_setopt(Easy, CURLOPT_LOW_SPEED_LIMIT, 1L);
	curl_easy_setopt(Easy, CURLOPT_LOW_SPEED_TIME, long(StallTimeout > 0 ? StallTimeout : 15));
	curl_easy_setopt(Easy, CURLOPT_MAXFILESIZE_LARGE, curl_off_t(ByteLimit()));
	curl_easy_setopt(Easy, CURLOPT_NETRC, long(CURL_NETRC_IGNORED));
	curl_easy_setopt(Easy, CURLOPT_WRITEFUNCTION, &WriteBody);
	curl_easy_setopt(Easy, CURLOPT_WRITEDATA, this);
	curl_easy_setopt(Easy, CURLOPT_USERAGENT, "Korrin");
	curl_multi_add_handle(Multi, Easy);
	unguard;
}

void UHTTPDownload::Tick()
{
	guard(UHTTPDownload::Tick);
	CURLM* Multi = static_cast<CURLM*>(MultiHandle);
	if (!Multi || bFinished)
		return;
	int Running = 0;
	curl_multi_perform(Multi, &Running);
	if (bFinished)
		return;
	int Left = 0;
	while (CURLMsg* Msg = curl_multi_info_read(Multi, &Left))
	{
		if (Msg->msg != CURLMSG_DONE)
			continue;
		const CURLcode Result = Msg->data.result;
		if (Result != CURLE_OK && !Error.Len())
		{
			TCHAR Why[256];
			appFromAnsi(curl_easy_strerror(Result), Why, ARRAY_COUNT(Why));
			GLog->Logf(NAME_DevNet, TEXT("HTTP download of '%s' failed: %s"), *PackageName(), Why);
			// A server that announces more than the package's size gets the
			// size error, as a stream that runs past it does.
			DownloadError(*ErrorText(Result == CURLE_FILESIZE_EXCEEDED ? TEXT("NetSize") : TEXT("NetRefused"),
			                         *PackageName()));
		}
		CloseTransfer();
		DownloadDone();
		return;
	}
	unguard;
}

void UHTTPDownload::CloseTransfer()
{
	guard(UHTTPDownload::CloseTransfer);
	CURLM* Multi = static_cast<CURLM*>(MultiHandle);
	CURL* Easy = static_cast<CURL*>(EasyHandle);
	if (Multi && Easy)
		curl_multi_remove_handle(Multi, Easy);
	if (Easy)
		curl_easy_cleanup(Easy);
	if (Multi)
		curl_multi_cleanup(Multi);
	EasyHandle = nullptr;
	MultiHandle = nullptr;
	unguard;
}

void UHTTPDownload::DownloadDone()
{
	guard(UHTTPDownload::DownloadDone);
	// Called from the write callback too (the size bound): the handles are
	// closed by the next Tick or by Destroy, never inside libcurl's call.
	UDownload::DownloadDone();
	unguard;
}

void UHTTPDownload::Destroy()
{
	guard(UHTTPDownload::Destroy);
	CloseTransfer();
	UDownload::Destroy();
	unguard;
}
