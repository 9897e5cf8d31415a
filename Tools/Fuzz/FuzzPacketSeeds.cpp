// Writes the seed corpus of ZrFuzzPacket into the folder given: the fixed
// packet vectors, and transcripts of test-transport exchanges (a login's
// first lines, many lines under loss and reordering) as each end received
// them, in both modes.
#include "NetTestKit.h"
#include "FuzzPacketFormat.h"

#include <stdio.h>
#include <string>
#include <vector>

namespace
{
void WriteSeed(const char* Dir, const std::string& Name, const std::vector<BYTE>& Bytes)
{
	const std::string Path = std::string(Dir) + "/" + Name;
	FILE* F = fopen(Path.c_str(), "wb");
	if (!F)
	{
		perror(Path.c_str());
		return;
	}
	if (!Bytes.empty())
		fwrite(Bytes.data(), 1, Bytes.size(), F);
	fclose(F);
}

// Runs an exchange on a test pair and returns what each end received, as
// fuzz inputs (mode byte first) for that end.
void Transcript(const char* Dir, const char* Name, INT PktLoss, INT PktOrder, INT Lines)
{
	ZrNetTest::FTestClock Clock;
	appRandInit(7);
	ZrNetTest::FTestPair P;
	P.Wire.bRecordDelivered = 1;
	P.ClientSide->PktLoss = PktLoss;
	P.ClientSide->PktOrder = PktOrder;
	P.ClientSide->Logf(TEXT("HELLO REVISION=0 MINVER=%i VER=%i"), 3140, 3183);
	std::vector<BYTE> ToServer = {1 | 2}, ToClient = {0};
	INT Sent = 0;
	for (INT Tick = 0; Tick < 400; Tick++)
	{
		if (Tick == 2)
			P.ServerSide->Logf(TEXT("CHALLENGE VER=%i CHALLENGE=%i STATS=%i SEC=%i GZ=%i"), 3183, 12345, 0, 0, 42);
		for (INT n = 0; n < 3 && Sent < Lines && P.ClientSide->Channels[0] && P.ClientSide->Channels[0]->IsNetReady(0); n++)
			P.ClientSide->Logf(TEXT("LINE %i"), Sent++);
		const size_t Before = P.Wire.Delivered.size();
		P.Tick(0.05f);
		for (size_t i = Before; i < P.Wire.Delivered.size(); i++)
		{
			const ZrNetTest::FDatagram& D = P.Wire.Delivered[i];
			ZrFuzzPacket::AppendDatagram(D.To == P.ServerSide ? ToServer : ToClient, D.Data.data(), D.Data.size());
		}
		ZrFuzzPacket::AppendStep(ToServer, 5);
		ZrFuzzPacket::AppendStep(ToClient, 5);
		if (ToServer.size() > 60000 || ToClient.size() > 60000)
			break;
	}
	WriteSeed(Dir, std::string(Name) + "-server", ToServer);
	WriteSeed(Dir, std::string(Name) + "-client", ToClient);
}
} // namespace

int main(int Argc, char** Argv)
{
	if (Argc != 2)
	{
		fprintf(stderr, "usage: ZrFuzzPacketSeeds <folder>\n");
		return 2;
	}
	appInstallDefaultMalloc();
	ZrNetTest::EnsureNetObjects();
	const char* Dir = Argv[1];
	// The fixed vectors: keep-alives, an acknowledgement, the HELLO bunch.
	const std::vector<std::vector<BYTE>> Vectors = {
	    {0x00, 0x40},
	    {0x05, 0x40},
	    {0x07, 0xC0, 0x01, 0x20},
	    {0x00, 0x80, 0x05, 0x20, 0x80, 0xE0, 0x84, 0x09, 0x52, 0x11, 0x13, 0xD3, 0x13, 0x88, 0x54, 0x91,
	     0x55, 0xD2, 0x54, 0xD2, 0x93, 0x53, 0x0F, 0x0C, 0x48, 0x53, 0x92, 0x93, 0x55, 0x91, 0x54, 0xCF,
	     0x4C, 0x0C, 0x0D, 0x0C, 0x88, 0x55, 0x91, 0x54, 0xCF, 0x4C, 0x0C, 0xCE, 0x0C, 0x40},
	};
	for (size_t i = 0; i < Vectors.size(); i++)
		for (BYTE Mode : {BYTE(0), BYTE(1), BYTE(3)})
		{
			std::vector<BYTE> Seed = {Mode};
			ZrFuzzPacket::AppendDatagram(Seed, Vectors[i].data(), Vectors[i].size());
			ZrFuzzPacket::AppendStep(Seed, 10);
			WriteSeed(Dir, "vector" + std::to_string(i) + "-mode" + std::to_string(Mode), Seed);
		}
	Transcript(Dir, "login", 0, 0, 5);
	Transcript(Dir, "lossy", 30, 1, 60);
	return 0;
}
