// libFuzzer target over the ".qmod" archive reader: each input is written
// as an archive and opened with and without the CRC check. An archive that
// opens holds entries with bare relative names inside the data before its
// directory, none sharing a byte; every entry reads back, by its name, the
// bytes of the entry its name finds; reads past an entry's end are errors;
// the listing names each entry once. A refused archive lists nothing.
#include "FuzzSupport.h"
#include "ZrFileManagerArc.h"

#include <stdint.h>
#include <vector>

namespace
{
FFileManagerLinux GFuzzFiles;
ZrFuzz::FFuzzFile GFuzzFile;

void Fail(const char* What)
{
	fprintf(stderr, "mod archive invariant broken: %s\n", What);
	abort();
}

void CheckOpen(FFileManagerArc& Arc, const uint8_t* Data, size_t Size)
{
	const TArray<FArchiveItem>& Items = Arc.GetItems();
	std::vector<bool> Used(Size, false);
	for (INT i = 0; i < Items.Num(); i++)
	{
		const FArchiveItem& Item = Items(i);
		if (!appIsSafeRelativePath(*Item.Filename))
			Fail("an entry name leaves the installation");
		if (QWORD(Item.Offset) + Item.Size > Arc.DirectoryOffset || Arc.DirectoryOffset >= Size)
			Fail("an entry outside the data");
		for (DWORD b = 0; b < Item.Size; b++)
		{
			if (Used[Item.Offset + b])
				Fail("two entries share a byte");
			Used[Item.Offset + b] = true;
		}
	}
	for (INT i = 0; i < Items.Num() && i < 64; i++)
	{
		// The name the system asks by, and the entry it finds (the first
		// whose name matches).
		const FString Asked = FFileManagerArc::FromArcFilename(*Items(i).Filename);
		const FString Pattern = FFileManagerArc::ToArcFilename(*Asked);
		INT Found = INDEX_NONE;
		for (INT j = 0; j < Items.Num() && Found == INDEX_NONE; j++)
			if (FFileManagerArc::WildcardMatch(*Pattern, *Items(j).Filename))
				Found = j;
		FArchive* Reader = Arc.CreateFileReader(*Asked);
		if (Found == INDEX_NONE)
		{
			delete Reader;
			continue;
		}
		if (!Reader)
			Fail("an entry cannot be opened by its name");
		const FArchiveItem& Item = Items(Found);
		if (DWORD(Reader->TotalSize()) != Item.Size || Arc.FileSize(*Asked) != INT(Item.Size))
			Fail("an entry's size is not its directory size");
		TArray<BYTE> Bytes;
		Bytes.Add(INT(Item.Size) + 1);
		Reader->Serialize(Bytes.GetData(), INT(Item.Size));
		if (Reader->IsError() || (Item.Size && appMemcmp(Bytes.GetData(), Data + Item.Offset, Item.Size) != 0))
			Fail("an entry reads other bytes than its own");
		Reader->Serialize(Bytes.GetData(), 1);
		if (!Reader->IsError())
			Fail("a read past an entry's end is no error");
		delete Reader;
	}
	const TArray<FString> Listed = Arc.FindFiles(TEXT("*"), 1, 0);
	for (INT i = 0; i < Listed.Num(); i++)
		for (INT j = 0; j < i; j++)
			if (appStricmp(*Listed(i), *Listed(j)) == 0)
				Fail("a name listed twice");
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
	ZrFuzz::StartObjects(GFuzzFiles, GFuzzFile, "zrfuzzqmod", "Fuzz.qmod");
	GLog = GNull;
	// The folder of the archive is the working folder, where the listing
	// looks; nothing else lies there.
	if (chdir(GFuzzFile.Dir.c_str()) != 0)
		abort();
	return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
	GFuzzFile.Write(Data, Size);
	for (UBOOL CheckCRC : {0, 1})
	{
		FFileManagerArc Arc(&GFuzzFiles, GFuzzFile.WidePath, CheckCRC, GNull);
		Arc.Init(0);
		if (Arc.IsOpen())
			CheckOpen(Arc, Data, Size);
		else if (Arc.GetItems().Num() != 0 || Arc.GetErrorText().Len() == 0)
			Fail("a refused archive keeps entries or gives no reason");
	}
	return 0;
}
