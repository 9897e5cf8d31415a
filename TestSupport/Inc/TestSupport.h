// Helpers shared by the Core tests.
#pragma once

#include "ZrArchive.h"
#include "ZrChar.h"
#include "ZrLogHook.h"
#include "ZrMalloc.h"
#include "ZrName.h"
#include "ZrOutputDevice.h"
#include "ZrString.h"
#include "ZrTemplate.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

namespace ZrTest
{
typedef std::u16string FText;
typedef std::vector<BYTE> FBytes;

inline const FLOAT NaN = std::numeric_limits<FLOAT>::quiet_NaN();
inline const FLOAT Inf = std::numeric_limits<FLOAT>::infinity();

// Floats compared bit for bit (so -0 and 0 differ, NaN equals NaN).
inline DWORD Bits(FLOAT F)
{
	DWORD D;
	std::memcpy(&D, &F, 4);
	return D;
}

// True when Part occurs in Text.
inline bool Contains(const std::string& Text, const std::string& Part)
{
	return Text.find(Part) != std::string::npos;
}

// Stem with a number no earlier call gave, for names that must not meet.
inline std::string UniqueName(const char* Stem)
{
	static int Counter = 0;
	return std::string(Stem) + std::to_string(++Counter);
}

// The names of a list as 8-bit texts (appToAnsi), in order.
inline std::vector<std::string> AnsiNames(const TArray<FString>& List)
{
	std::vector<std::string> Out;
	for (INT i = 0; i < List.Num(); i++)
		Out.push_back(appToAnsi(*List(i)));
	return Out;
}

// True when Lines holds Line.
inline bool HasLine(const std::vector<std::string>& Lines, const std::string& Line)
{
	for (const std::string& L : Lines)
		if (L == Line)
			return true;
	return false;
}

// A file's bytes (empty when it cannot be read).
inline std::string ReadFile(const std::string& Path)
{
	std::ifstream In(Path, std::ios::binary);
	std::stringstream S;
	S << In.rdbuf();
	return S.str();
}

inline FBytes ToBytes(const TArray<BYTE>& A)
{
	return FBytes(A.GetData(), A.GetData() + A.Num());
}

// An archive that reads from memory but cannot tell its position or size,
// like a stream: the loaders get no bound from it. A read past the end
// fails and leaves zeros.
struct FSizelessReader : FArchive
{
	FBytes Bytes;
	size_t Pos = 0;
	explicit FSizelessReader(FBytes In) : Bytes(std::move(In)) { Loading = 1; }
	void Serialize(void* V, INT Length) override
	{
		if (Length < 0 || Pos + size_t(Length) > Bytes.size())
		{
			if (Length > 0)
				memset(V, 0, size_t(Length));
			SetError();
			Pos = Bytes.size();
			return;
		}
		if (Length)
			memcpy(V, Bytes.data() + Pos, size_t(Length));
		Pos += size_t(Length);
	}
};

// Lets named log lines (warnings) through while it lives, as in the
// running program.
struct FNamedLinesPass
{
	UBOOL Old = GSysCreated;
	FNamedLinesPass() { GSysCreated = 1; }
	~FNamedLinesPass() { GSysCreated = Old; }
};

// Huge requests must come back as null from the C heap (the sanitizer's
// allocator aborts on them unless told otherwise); death tests re-execute
// the binary, which picks this up.
inline void AllowNullFromHeap()
{
	setenv("ASAN_OPTIONS", "allocator_may_return_null=1", 1);
}

// The lines a log hook (GMallocLogHook, GMemStackLogHook) was given, as
// "Event: Text".
inline std::vector<std::u16string> HookLogLines;
inline void RecordHookLog(const TCHAR* Event, const TCHAR* Text)
{
	HookLogLines.push_back(std::u16string(Event) + u": " + Text);
}

// The low bytes of a 2-byte text, for readable assertion messages.
inline std::string Narrow(const TCHAR* S)
{
	std::string Out;
	for (; S && *S; S++)
		Out += char(*S & 0xff);
	return Out;
}
inline std::string Narrow(const FString& S)
{
	return Narrow(*S);
}
// A text as a standard string (null as the empty text).
inline std::u16string TextOrEmpty(const TCHAR* S)
{
	return std::u16string(S ? S : u"");
}

// The bytes of an 8-bit text as 2-byte characters.
inline std::u16string Wide(const std::string& S)
{
	std::u16string Out;
	for (char C : S)
		Out += char16_t(BYTE(C));
	return Out;
}
inline FString ToFString(const std::string& S)
{
	return FString(appFromAnsi(S.c_str()));
}
// The same with '?' for every character outside ASCII.
inline std::string NarrowAscii(const TCHAR* S)
{
	std::string Out;
	for (; S && *S; S++)
		Out += *S < 128 ? char(*S) : '?';
	return Out;
}
inline std::string NarrowAscii(const FString& S)
{
	return NarrowAscii(*S);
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
