// libFuzzer target over the URL parser. The first byte picks the travel
// type, the second whether a base URL is given and how the rest is read
// (one character per byte, or two bytes per character); the rest is the
// text. A text that does not parse must leave the default URL (every field
// at its default, no option); a valid one must print, look its options up
// and survive the archive form unchanged.
#include "Engine.h"

#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>

namespace
{
void Fail(const char* What)
{
	fprintf(stderr, "URL invariant broken: %s\n", What);
	abort();
}

UBOOL SameText(const FString& A, const FString& B)
{
	return appStrcmp(*A, *B) == 0;
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
	appInstallDefaultMalloc();
	FURL::DefaultProtocol = TEXT("korrin");
	FURL::DefaultName = TEXT("Player");
	FURL::DefaultMap = TEXT("Index.krv");
	FURL::DefaultHost = TEXT("");
	FURL::DefaultPortal = TEXT("");
	FURL::DefaultMapExt = TEXT("krv");
	FURL::DefaultSaveExt = TEXT("qsa");
	FURL::DefaultPort = 7777;
	return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
	if (Size < 2)
		return 0;
	const ETravelType Type = ETravelType(Data[0] % 3);
	const UBOOL bBase = (Data[1] & 1) || Type != TRAVEL_Absolute;
	const UBOOL bWide = (Data[1] & 2) != 0;
	Data += 2;
	Size -= 2;

	TArray<TCHAR> Text;
	if (bWide)
		for (size_t i = 0; i + 1 < Size; i += 2)
			Text.AddItem(TCHAR(Data[i] | (Data[i + 1] << 8)));
	else
		for (size_t i = 0; i < Size; i++)
			Text.AddItem(TCHAR(Data[i]));
	Text.AddItem(0);

	FURL Base(nullptr, TEXT("korrin://example.org:9000/MapA?Name=Bob?Team=0?LOAD?PASSWORD=x#P1"), TRAVEL_Absolute);
	if (!Base.bValid)
		Fail("the base does not parse");
	const FURL U(bBase ? &Base : nullptr, Text.GetData(), Type);

	if (!U.bValid)
	{
		const FURL Defaults;
		if (!SameText(U.Protocol, Defaults.Protocol) || !SameText(U.Host, Defaults.Host) || U.Port != Defaults.Port ||
		    !SameText(U.Map, Defaults.Map) || !SameText(U.Portal, Defaults.Portal) || U.Op.Num() != 0)
			Fail("an invalid URL is not the default URL");
		return 0;
	}
	if (U.bValid != 1)
		Fail("bValid is neither 0 nor 1");

	// Printing and looking up.
	const FString Plain = U.String(0, 0);
	(void)U.String(1, 1);
	(void)U.OptionString(0);
	(void)U.OptionString(1);
	for (INT i = 0; i < U.Op.Num(); i++)
		if (!U.HasOption(*U.Op(i)))
			Fail("an option is not found");
	(void)U.GetOption(TEXT("Name="), TEXT(""));
	if (!(U == U))
		Fail("a URL differs from itself");

	// The archive form.
	FURL Copy = U;
	FBufferArchive Writer;
	Writer << Copy;
	FBufferReader Reader(Writer.GetBytes());
	FURL In;
	Reader << In;
	if (Reader.IsError() || !(In == U) || !SameText(In.Portal, U.Portal) || In.bValid != U.bValid)
		Fail("the archive form does not round-trip");
	if (!SameText(In.String(0, 0), Plain))
		Fail("the loaded URL prints differently");
	return 0;
}
