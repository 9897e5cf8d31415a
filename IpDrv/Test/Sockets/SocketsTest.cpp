// The socket layer: address text, comparison, error names, binding with
// retries, the sender filter and the host-name lookup thread.
#include "IpDrvTestSupport.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <thread>

using namespace ZrIpTest;
using ZrTest::Narrow;

namespace
{
// Takes the octets in reading order and the port in host order, so test tables can hold plain
// numbers. The empty braces zero the whole structure first, which leaves no padding byte
// undefined.
sockaddr_in Addr(BYTE A, BYTE B, BYTE C, BYTE D, INT Port)
{
	sockaddr_in R{};
	R.sin_family = AF_INET;
	IpSetBytes(R.sin_addr, A, B, C, D);
	R.sin_port = htons(_WORD(Port));
	return R;
}

// Waits (bounded) until the lookup thread has let go of Busy.
bool WaitResolved(FResolveInfo* Info, int Seconds = 30)
{
	// Each round sleeps 10 ms, so Seconds * 100 rounds make up the limit: the default 30 gives
	// 3000 rounds, or about 30 seconds.
	for (int i = 0; i < Seconds * 100 && Info->Busy.load(); i++)
		std::this_thread::sleep_for(std::chrono::milliseconds(10));
	// Busy is read once more instead of judging by the loop counter, so a lookup that ends during
	// the last sleep still counts as resolved.
	return !Info->Busy.load();
}
} // namespace

// Port 0 stands for "no port" and must leave out the colon as well as the number; 65535 covers the
// longest port text.
TEST(Sockets, IpStringWithAndWithoutPort)
{
	struct
	{
		BYTE A, B, C, D;
		INT Port;
		const char* Expected;
	} const Cases[] = {
	    {127, 0, 0, 1, 0, "127.0.0.1"},
	    {127, 0, 0, 1, 7777, "127.0.0.1:7777"},
	    {10, 0, 0, 5, 65535, "10.0.0.5:65535"},
	    {255, 255, 255, 255, 1, "255.255.255.255:1"},
	    {0, 0, 0, 0, 0, "0.0.0.0"},
	};
	for (const auto& C : Cases)
	{
		// The socket address is built with port 0 because only its sin_addr is used; the port
		// under test goes to IpString separately.
		const sockaddr_in A = Addr(C.A, C.B, C.C, C.D, 0);
		EXPECT_EQ(Narrow(*IpString(A.sin_addr, C.Port)), C.Expected);
	}
}

TEST(Sockets, IpSetBytesIsMostSignificantFirst)
{
	in_addr A;
	IpSetBytes(A, 192, 168, 1, 20);
	// 192, 168, 1 and 20 are C0, A8, 01 and 14 in hex, so the first octet lands in the top byte.
	EXPECT_EQ(IpGetInt(A), 0xC0A80114u);
	// s_addr is kept in network order, so the first octet is also the first byte in memory,
	// whatever the host's byte order.
	const BYTE* Bytes = reinterpret_cast<const BYTE*>(&A.s_addr);
	EXPECT_EQ(Bytes[0], 192);
	EXPECT_EQ(Bytes[3], 20);
	in_addr B;
	IpSetInt(B, 0x7F000001);
	EXPECT_EQ(Narrow(*IpString(B)), "127.0.0.1");
}

TEST(Sockets, MatchesCompareAddressFamilyAndPort)
{
	const sockaddr_in A = Addr(127, 0, 0, 1, 5000);
	sockaddr_in OtherPort = Addr(127, 0, 0, 1, 5001);
	sockaddr_in OtherAddr = Addr(127, 0, 0, 2, 5000);
	sockaddr_in OtherFamily = A;
	// Only the family differs from A here, so a comparison that looked at address and port alone
	// would wrongly match.
	OtherFamily.sin_family = AF_UNIX;
	EXPECT_TRUE(IpMatches(A, A));
	EXPECT_FALSE(IpMatches(A, OtherPort));
	EXPECT_FALSE(IpMatches(A, OtherAddr));
	EXPECT_FALSE(IpMatches(A, OtherFamily));
	EXPECT_TRUE(IpAddressMatches(A, OtherPort));
	EXPECT_FALSE(IpAddressMatches(A, OtherAddr));
}

TEST(Sockets, SocketErrorNames)
{
	EXPECT_EQ(Narrow(SocketError(EADDRINUSE)), "EADDRINUSE");
	EXPECT_EQ(Narrow(SocketError(EWOULDBLOCK)), "EWOULDBLOCK");
	EXPECT_EQ(Narrow(SocketError(0)), "NO_ERROR");
	EXPECT_EQ(Narrow(SocketError(123456)), "Unknown");
	// An argument of -1 means "name the current errno", so errno has to be set directly before the
	// call.
	errno = ECONNREFUSED;
	EXPECT_EQ(Narrow(SocketError(-1)), "ECONNREFUSED");
	EXPECT_TRUE(SetSocketRecvErr(0));
	FString Error;
	EXPECT_TRUE(InitSockets(Error));
}

TEST(Sockets, BindNextPortMovesPastTakenPorts)
{
	// Taken must stay in scope for the whole test: both blocks that start at Port count on that
	// port being occupied.
	FBareSocket Taken;
	ASSERT_GE(Taken.Fd, 0);
	const INT Port = Taken.Port();

	// One attempt at a taken port fails; several move on.
	{
		const int S = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
		sockaddr_in A = Addr(127, 0, 0, 1, Port);
		// The last two arguments are the number of attempts and the step between ports; a result
		// of 0 means failure. errno is checked before close, which could change it.
		EXPECT_EQ(bindnextport(S, &A, 1, 1), 0);
		EXPECT_EQ(errno, EADDRINUSE);
		close(S);
	}
	{
		const int S = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
		sockaddr_in A = Addr(127, 0, 0, 1, Port);
		const INT Bound = bindnextport(S, &A, 20, 1);
		EXPECT_GT(Bound, Port);
		// Twenty attempts one port apart reach from Port to Port + 19, and the first of them is
		// taken.
		EXPECT_LE(Bound, Port + 19);
		close(S);
	}
	// Port 0: the socket's own choice, asked back.
	{
		const int S = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
		sockaddr_in A = Addr(127, 0, 0, 1, 0);
		EXPECT_GT(bindnextport(S, &A, 1, 1), 0);
		close(S);
	}
}

// The refused rows cover port 0, a first octet of 0, the broadcast address, multicast (224 to 239)
// and the range from 240 up.
TEST(Sockets, SenderFilter)
{
	struct
	{
		BYTE A, B, C, D;
		INT Port;
		bool Accepted;
	} const Cases[] = {
	    {127, 0, 0, 1, 7777, true},   {10, 0, 0, 5, 1, true},      {192, 168, 1, 20, 40000, true},
	    {127, 0, 0, 1, 0, false},     {0, 0, 0, 0, 7777, false},   {0, 1, 2, 3, 7777, false},
	    {255, 255, 255, 255, 7777, false}, {224, 0, 0, 1, 7777, false}, {239, 255, 255, 250, 1900, false},
	    {240, 0, 0, 1, 7777, false},
	};
	// The octets are cast to int for the failure message, since a stream would print a BYTE as a
	// character.
	for (const auto& C : Cases)
		EXPECT_EQ(bool(appIpSourceAcceptable(Addr(C.A, C.B, C.C, C.D, C.Port))), C.Accepted)
		    << int(C.A) << "." << int(C.B) << "." << int(C.C) << "." << int(C.D) << ":" << C.Port;
}

TEST(Sockets, LookupThreadFindsLocalhostAndFailsInvalid)
{
	EnsureIpObjects();
	FResolveInfo* Good = FResolveInfo::Create(TEXT("localhost"));
	ASSERT_TRUE(Good->Start());
	ASSERT_TRUE(WaitResolved(Good));
	// Error and Addr are read only after Busy has cleared, because until then the lookup thread
	// may still be writing them.
	EXPECT_EQ(Good->Error[0], 0);
	EXPECT_EQ(Narrow(*IpString(Good->Addr)), "127.0.0.1");
	Good->Release();

	// The top-level name "invalid" is reserved and never resolves. The wait is doubled to 60
	// seconds because a failing lookup can sit through resolver timeouts.
	FResolveInfo* Bad = FResolveInfo::Create(TEXT("no-such-host.invalid"));
	ASSERT_TRUE(Bad->Start());
	ASSERT_TRUE(WaitResolved(Bad, 60));
	EXPECT_NE(Bad->Error[0], 0);
	Bad->Release();
}

TEST(Sockets, LookupRecordOutlivesItsFirstOwner)
{
	EnsureIpObjects();
	// The owner lets go at once; the thread still writes into a live record
	// and frees it (ASan reports a write after free otherwise).
	for (int i = 0; i < 4; i++)
	{
		FResolveInfo* Info = FResolveInfo::Create(TEXT("localhost"));
		ASSERT_TRUE(Info->Start());
		Info->Release();
	}
	// Nothing joins the lookup threads, so this pause gives them time to finish while the process
	// is still there to report a bad write.
	std::this_thread::sleep_for(std::chrono::milliseconds(200));
}

// Exactly four non-empty numeric parts are needed. "1.2.3." and "1..2.3" both have three dots, so
// counting dots would not be enough.
TEST(Sockets, DottedAddressRule)
{
	struct
	{
		const TCHAR* Host;
		bool Dotted;
	} const Cases[] = {
	    {TEXT("10.0.0.5"), true},   {TEXT("127.0.0.1"), true}, {TEXT("1.2.3"), false},   {TEXT("localhost"), false},
	    {TEXT("1.2.3."), false},    {TEXT("1..2.3"), false},   {TEXT(".1.2.3"), false},  {TEXT("1.2.3.4.5"), false},
	    {TEXT(""), false},          {TEXT("a.1.2.3"), false},
	};
	for (const auto& C : Cases)
		EXPECT_EQ(bool(UTcpipConnection::IsDottedAddress(C.Host)), C.Dotted) << Narrow(C.Host);
}
