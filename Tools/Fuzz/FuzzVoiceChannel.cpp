// libFuzzer target over voice-channel bunches, into a client's side (its own
// talker record from a 128 first, when the mode asks) and a server's side
// (a talker record at the channel's index). Nothing may assert, read out of
// bounds or end the program; a bunch that breaks the protocol only drops
// the rest of itself.
//
// Input: byte 0 = mode (bit 0: the server's side; bit 1: a talker record
// first; bit 2: codec 2 instead of 1), then records: a length byte and
// that many bytes, each one bunch.
#include "NetTestKit.h"

#include <stdint.h>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
	appInstallDefaultMalloc();
	ZrNetTest::EnsureNetObjects();
	appInitEngineNames();
	GSysCreated = 0;
	return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
	if (Size < 1 || Size > 65536)
		return 0;
	ZrNetTest::FTestClock Clock;
	const BYTE Mode = Data[0];
	const UBOOL bServer = Mode & 1;
	const INT Codec = (Mode & 4) ? CODEC_96WB : CODEC_48NB;
	ZrNetTest::FTestWire Wire;
	ZrNetTest::FTestNotify Notify;
	Notify.bAcceptAllChannels = 1;
	UTestNetConnection* Connection = nullptr;
	UTestNetDriver* Driver = ZrNetTest::MakeLoneDriver(Wire, &Notify, bServer, Connection);
	UVoiceChannel* Channel = Cast<UVoiceChannel>(Connection->CreateChannel(CHTYPE_Voice, bServer, 1));
	if (Channel && (Mode & 2))
	{
		const INT PacketSize = UAudioSubsystem::CodecPacketSize[CODEC_TO_INDEX(Codec)];
		if (bServer)
		{
			Driver->VoiceInfos[3] = FVoiceInfo::Make(Codec, 9, PacketSize, 0, 3);
			Channel->VoiceIndex = 3;
			Connection->VoiceChannel = Channel;
		}
		else
		{
			FVoiceInfo Own;
			Own.Codec = Codec;
			Own.PlayerID = 9;
			Own.PacketSize = PacketSize;
			Own.VoiceIndex = 3;
			Channel->ReceivedStatusPacket(Own, VOICEPACKET_ServerIndex);
		}
	}
	for (size_t At = 1; Channel && At < Size;)
	{
		const size_t Count = Data[At] < Size - At - 1 ? Data[At] : Size - At - 1;
		FBitReader Reader(Data + At + 1, INT(Count) * 8);
		FInBunch Bunch(Connection);
		Bunch.SetData(Reader, INT(Count) * 8);
		Bunch.ChIndex = Channel->ChIndex;
		Bunch.ChType = CHTYPE_Voice;
		Channel->ReceivedBunch(Bunch);
		At += Count + 1;
		if (Connection->Channels[1] != Channel)
			Channel = nullptr;
	}
	appNetDestroyObject(Driver);
	return 0;
}
