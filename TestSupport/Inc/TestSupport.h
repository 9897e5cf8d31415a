// Helpers shared by the Core tests.
#pragma once

#include "ZrMalloc.h"
#include "ZrLogHook.h"
#include "ZrName.h"
#include "ZrOutputDevice.h"

#include <cstdio>
#include <string>
#include <vector>

namespace ZrTest
{
typedef std::u16string FText;

// The low bytes of a 2-byte text, for readable assertion messages.
inline std::string Narrow(const TCHAR* S)
{
	std::string Out;
	for (; S && *S; S++)
		Out += char(*S & 0xff);
	return Out;
}

// The text of an event name, also before the name table starts.
inline const TCHAR* EventText(EName Event)
{
	if (FName::GetInitialized())
		return FName::SafeString(Event);
	static const TCHAR* const Known[] = {TEXT("Log"), TEXT("Init"), TEXT("Exit"), TEXT("Critical"),
	                                     TEXT("Warning"), TEXT("Title"), TEXT("Error")};
	for (const TCHAR* K : Known)
		if (FName::FindHardcoded(K) == Event)
			return K;
	return TEXT("Uninitialized");
}

// Captures every log line, from GLog and from the early log, as
// "Event: Text" while it lives, and puts the previous sinks back after.
class FLogCapture : public FOutputDevice
{
public:
	FLogCapture() : SavedLog(GLog), SavedEarly(GEarlyLogFunc)
	{
		Current() = this;
		GLog = this;
		GEarlyLogFunc = [](const TCHAR* Event, const TCHAR* Text) { Current()->Add(FText(Event), Text); };
	}
	virtual ~FLogCapture()
	{
		GLog = SavedLog;
		GEarlyLogFunc = SavedEarly;
		Current() = nullptr;
	}
	void Serialize(const TCHAR* V, EName Event) override { Add(FText(EventText(Event)), V); }

	const std::vector<FText>& Lines() const { return Captured; }
	void Clear() { Captured.clear(); }
	std::vector<std::string> NarrowLines() const
	{
		std::vector<std::string> Out;
		for (const FText& L : Captured)
			Out.push_back(Narrow(L.c_str()));
		return Out;
	}
	bool Has(const std::string& Line) const
	{
		for (const std::string& L : NarrowLines())
			if (L == Line)
				return true;
		return false;
	}
	bool HasPrefix(const std::string& Prefix) const
	{
		for (const std::string& L : NarrowLines())
			if (L.rfind(Prefix, 0) == 0)
				return true;
		return false;
	}

private:
	static FLogCapture*& Current()
	{
		static FLogCapture* C = nullptr;
		return C;
	}
	void Add(const FText& Event, const TCHAR* Text) { Captured.push_back(Event + u": " + (Text ? Text : u"")); }

	FOutputDevice* SavedLog;
	void (*SavedEarly)(const TCHAR*, const TCHAR*);
	std::vector<FText> Captured;
};
// Writes log lines to standard error as "Event: Text", for death tests
// whose expectations read what the child printed.
class FStderrLog : public FOutputDevice
{
public:
	void Serialize(const TCHAR* V, EName Event) override
	{
		fprintf(stderr, "%s: %s\n", Narrow(EventText(Event)).c_str(), Narrow(V).c_str());
	}
};
// Wraps the allocator and records the largest single request.
struct FPeakMalloc final : FMalloc
{
	FMalloc* Inner = nullptr;
	SIZE_T Peak = 0;
	void* Malloc(SIZE_T Count, const TCHAR* Tag) override
	{
		Peak = Count > Peak ? Count : Peak;
		return Inner->Malloc(Count, Tag);
	}
	void* Realloc(void* Original, SIZE_T Count, const TCHAR* Tag) override
	{
		Peak = Count > Peak ? Count : Peak;
		return Inner->Realloc(Original, Count, Tag);
	}
	void Free(void* Original) override { Inner->Free(Original); }
	void DumpAllocs() override {}
	void HeapCheck() override {}
	void Init() override {}
	void Exit() override {}
};
struct FPeakScope
{
	FPeakMalloc Peak;
	FPeakScope()
	{
		Peak.Inner = GMalloc;
		GMalloc = &Peak;
	}
	~FPeakScope() { GMalloc = Peak.Inner; }
};
} // namespace ZrTest
