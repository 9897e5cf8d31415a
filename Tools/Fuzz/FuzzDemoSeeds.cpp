// Writes a starting corpus for ZrFuzzDemo into the folder it is given: a
// demo header with packages, then frame-0 packets holding the control
// lines a recording starts with (USES, WELCOME) and a few frames of
// markers and packets, so that the fuzzer starts past the signature sum.
#include "NetTestKit.h"

#include <stdio.h>
#include <stdlib.h>
#include <string>

namespace
{
void WriteFile(const std::string& Path, const TArray<BYTE>& Bytes)
{
	FILE* F = fopen(Path.c_str(), "wb");
	if (!F)
		abort();
	fwrite(Bytes.GetData(), 1, size_t(Bytes.Num()), F);
	fclose(F);
}

void Record(FArchive& Ar, FLOAT Time, INT Frame, const std::vector<BYTE>& Packet)
{
	INT Count = INT(Packet.size());
	Ar << Time << Frame << Count;
	if (Count)
		Ar.Serialize(const_cast<BYTE*>(Packet.data()), Count);
}
} // namespace

int main(int argc, char** argv)
{
	if (argc < 2)
		return 2;
	appInstallDefaultMalloc();
	ZrNetTest::EnsureNetObjects();
	const std::string Dir = argv[1];
	for (INT Variant = 0; Variant < 3; Variant++)
	{
		FBufferArchive Ar;
		FDemoHeader H;
		H.Map = TEXT("BoxRoom");
		H.ServerName = TEXT("Seed");
		H.TimeStamp = TEXT("2026-01-01");
		for (const TCHAR* Name : {TEXT("BoxRoom"), TEXT("Engine"), TEXT("TestGame")})
		{
			FDemoPackage P;
			P.Name = Name;
			P.Guid = FGuid(1, 2, 3, DWORD(P.Name.Len()));
			H.Packages.AddItem(P);
		}
		appWriteDemoHeader(Ar, H);
		Record(Ar, 0.f, 0,
		       ZrNetTest::FPacketBuilder(0)
		           .Lines(0, 0, 1,
		                  {TEXT("USES GUID=00000001000000020000000300000007 PKG=BoxRoom FLAGS=1 SIZE=100 GEN=1 "
		                        "FNAME=BoxRoom.krv")})
		           .Finish());
		Record(Ar, 0.f, 0,
		       ZrNetTest::FPacketBuilder(1)
		           .Lines(0, 1, 0, {TEXT("WELCOME LEVEL=BoxRoom GAME= LONE=0 SERVERDEMO TICKRATE=20")})
		           .Finish());
		for (INT f = 1; f <= 3 + Variant; f++)
		{
			Record(Ar, 0.05f, f, {});
			if (Variant > 0)
				Record(Ar, 0.05f, f, ZrNetTest::FPacketBuilder(1 + f).Finish());
		}
		WriteFile(Dir + "/seed" + std::to_string(Variant) + ".demox", Ar.GetBytes());
	}
	return 0;
}
