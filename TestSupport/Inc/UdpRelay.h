// A UDP relay for network tests: it sits between clients and a server on
// the loopback network and drops, delays (with jitter), repeats and
// reorders datagrams by seeded rules, so a lossy, slow link can be repeated
// exactly. Clients send to the relay's port; each client address gets an
// upstream socket of its own towards the server, so the server sees one
// peer per client and answers go back to the client they belong to.
//
// Rules, as text: "drop:10,delay:150,jitter:50,dup:2,reorder:5,cut:3,seed:7"
//   drop:P     P percent of the datagrams are lost
//   delay:MS   every datagram is held MS milliseconds
//   jitter:MS  plus or minus up to MS milliseconds more, drawn per datagram
//   dup:P      P percent arrive twice
//   reorder:P  P percent are held back until the next datagram of the same
//              direction has gone (at most 50 ms)
//   cut:S      S seconds after Arm(), every datagram is lost
//   seed:N     the generator's seed (1 by default)
//
// Bounded: at most MAX_PEERS clients, MAX_PENDING datagrams waiting (more
// are dropped and counted), datagrams up to 65535 bytes. The relay's one
// thread touches only the relay's own records and blocks every signal; it
// ends with Stop() or the destructor. Addresses are IPv4 loopback only.
#pragma once

#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <netinet/in.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace ZrTest
{
struct FRelayRules
{
	int DropPercent = 0;
	int DelayMs = 0;
	int JitterMs = 0;
	int DupPercent = 0;
	int ReorderPercent = 0;
	double CutSeconds = -1.0; // below 0: never
	uint64_t Seed = 1;

	// Reads the text form; false (with Error) for an unknown key or a value
	// out of range (percentages 0..100, times 0..10000 ms, cut 0..3600 s).
	static bool Parse(const std::string& Spec, FRelayRules& Out, std::string& Error)
	{
		FRelayRules R;
		size_t Pos = 0;
		while (Pos < Spec.size())
		{
			size_t End = Spec.find(',', Pos);
			if (End == std::string::npos)
				End = Spec.size();
			const std::string Item = Spec.substr(Pos, End - Pos);
			Pos = End + 1;
			if (Item.empty())
				continue;
			const size_t Colon = Item.find(':');
			if (Colon == std::string::npos || Colon + 1 >= Item.size())
			{
				Error = "relay rule without a value: " + Item;
				return false;
			}
			const std::string Key = Item.substr(0, Colon);
			const char* Text = Item.c_str() + Colon + 1;
			char* Rest = nullptr;
			const double V = strtod(Text, &Rest);
			if (!Rest || *Rest || !(V >= 0.0))
			{
				Error = "relay rule with a bad value: " + Item;
				return false;
			}
			auto Percent = [&](int& Field)
			{
				if (V > 100.0)
					return false;
				Field = int(V);
				return true;
			};
			auto Millis = [&](int& Field)
			{
				if (V > 10000.0)
					return false;
				Field = int(V);
				return true;
			};
			bool Ok = true;
			if (Key == "drop")
				Ok = Percent(R.DropPercent);
			else if (Key == "dup")
				Ok = Percent(R.DupPercent);
			else if (Key == "reorder")
				Ok = Percent(R.ReorderPercent);
			else if (Key == "delay")
				Ok = Millis(R.DelayMs);
			else if (Key == "jitter")
				Ok = Millis(R.JitterMs);
			else if (Key == "cut")
			{
				Ok = V <= 3600.0;
				R.CutSeconds = V;
			}
			else if (Key == "seed")
			{
				Ok = V < 1e18;
				R.Seed = uint64_t(V);
			}
			else
			{
				Error = "unknown relay rule: " + Key;
				return false;
			}
			if (!Ok)
			{
				Error = "relay rule out of range: " + Item;
				return false;
			}
		}
		Out = R;
		return true;
	}

	std::string Describe() const
	{
		return "drop " + std::to_string(DropPercent) + "%, delay " + std::to_string(DelayMs) + " ms, jitter " +
		       std::to_string(JitterMs) + " ms, dup " + std::to_string(DupPercent) + "%, reorder " +
		       std::to_string(ReorderPercent) + "%" +
		       (CutSeconds >= 0.0 ? ", cut after " + std::to_string(CutSeconds) + " s" : std::string()) +
		       ", seed " + std::to_string(Seed);
	}
};

// A UDP socket bound to a free port of 127.0.0.1, for the relay's tests and
// benchmark.
struct FLoopbackSocket
{
	int Fd = -1;
	int Port = 0;
	FLoopbackSocket()
	{
		Fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
		sockaddr_in A = {};
		A.sin_family = AF_INET;
		A.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
		socklen_t Len = sizeof(A);
		if (Fd >= 0 && bind(Fd, reinterpret_cast<sockaddr*>(&A), sizeof(A)) == 0 &&
		    getsockname(Fd, reinterpret_cast<sockaddr*>(&A), &Len) == 0)
			Port = ntohs(A.sin_port);
	}
	~FLoopbackSocket()
	{
		if (Fd >= 0)
			close(Fd);
	}
	FLoopbackSocket(const FLoopbackSocket&) = delete;
	FLoopbackSocket& operator=(const FLoopbackSocket&) = delete;
	void SendTo(int ToPort, const void* Data, size_t Size) const
	{
		sockaddr_in A = {};
		A.sin_family = AF_INET;
		A.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
		A.sin_port = htons(uint16_t(ToPort));
		sendto(Fd, Data, Size, 0, reinterpret_cast<sockaddr*>(&A), sizeof(A));
	}
	void SendTo(int ToPort, const std::string& Bytes) const { SendTo(ToPort, Bytes.data(), Bytes.size()); }
	// One datagram within WaitMs; its size, or -1 when none came. The
	// sender's port in *From.
	long Receive(void* Buffer, size_t Size, int WaitMs, int* From = nullptr) const
	{
		pollfd P = {Fd, POLLIN, 0};
		if (poll(&P, 1, WaitMs) <= 0)
			return -1;
		sockaddr_in A;
		socklen_t Len = sizeof(A);
		const ssize_t N = recvfrom(Fd, Buffer, Size, 0, reinterpret_cast<sockaddr*>(&A), &Len);
		if (N >= 0 && From)
			*From = ntohs(A.sin_port);
		return long(N);
	}
};

class FUdpRelay
{
public:
	enum
	{
		MAX_PEERS = 64,
		MAX_PENDING = 4096,
		MAX_DATAGRAM = 65535,
		// The longest a held-back datagram waits for its successor.
		REORDER_WAIT_MS = 50,
		MAX_CAPTURED = 64,
	};

	struct FStats
	{
		uint64_t Received = 0;   // datagrams read from either side
		uint64_t Sent = 0;       // datagrams written, repeats included
		uint64_t Dropped = 0;    // lost by the rules, the cut or a full queue
		uint64_t Duplicated = 0; // sent a second time
		uint64_t Reordered = 0;  // held back behind a later one
	};

	FUdpRelay() = default;
	FUdpRelay(const FUdpRelay&) = delete;
	FUdpRelay& operator=(const FUdpRelay&) = delete;
	~FUdpRelay() { Stop(); }

	// Listens on 127.0.0.1:ListenPort (0: a free port) and forwards to
	// Target (a 127.0.0.0/8 address, host order) and TargetPort.
	bool Start(const FRelayRules& InRules, uint32_t Target, int TargetPort, std::string& Error, int ListenPort = 0)
	{
		if ((Target >> 24) != 127 || TargetPort <= 0 || TargetPort > 65535)
		{
			Error = "the relay forwards to 127.0.0.0/8 only";
			return false;
		}
		Rules = InRules;
		RandState = Rules.Seed * 0x9E3779B97F4A7C15ull + 1;
		TargetAddr = MakeAddr(Target, TargetPort);
		Front = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
		sockaddr_in Local = MakeAddr(INADDR_LOOPBACK, ListenPort);
		socklen_t Len = sizeof(Local);
		if (Front < 0 || bind(Front, reinterpret_cast<sockaddr*>(&Local), sizeof(Local)) != 0 ||
		    getsockname(Front, reinterpret_cast<sockaddr*>(&Local), &Len) != 0)
		{
			Error = std::string("the relay cannot listen: ") + strerror(errno);
			CloseAll();
			return false;
		}
		ListenPortBound = ntohs(Local.sin_port);
		Running = true;
		Worker = std::thread([this] { Run(); });
		return true;
	}

	int Port() const { return ListenPortBound; }

	// Starts the cut's clock.
	void Arm()
	{
		const std::lock_guard<std::mutex> Lock(Mutex);
		ArmedAt = Clock::now();
		bArmed = true;
	}

	FStats Stats() const
	{
		const std::lock_guard<std::mutex> Lock(Mutex);
		return Counts;
	}

	// The first MAX_CAPTURED datagrams clients sent (before any rule), for
	// tests that replay or damage real traffic.
	std::vector<std::string> Captured() const
	{
		const std::lock_guard<std::mutex> Lock(Mutex);
		return Capture;
	}

	void Stop()
	{
		Running = false;
		if (Worker.joinable())
			Worker.join();
		CloseAll();
	}

private:
	using Clock = std::chrono::steady_clock;

	struct FPeer
	{
		sockaddr_in Client;
		int Upstream; // connected to the target
	};
	struct FPending
	{
		Clock::time_point Due;
		uint64_t Order;
		int Fd;
		sockaddr_in To;
		std::vector<char> Bytes;
	};
	// A datagram held back behind the next one of its direction.
	struct FHeld
	{
		bool bHeld = false;
		FPending Item;
		Clock::time_point Since;
	};

	static sockaddr_in MakeAddr(uint32_t HostOrder, int Port)
	{
		sockaddr_in A = {};
		A.sin_family = AF_INET;
		A.sin_addr.s_addr = htonl(HostOrder);
		A.sin_port = htons(uint16_t(Port));
		return A;
	}
	static bool SameAddr(const sockaddr_in& A, const sockaddr_in& B)
	{
		return A.sin_addr.s_addr == B.sin_addr.s_addr && A.sin_port == B.sin_port;
	}

	uint64_t Next()
	{
		RandState ^= RandState << 13;
		RandState ^= RandState >> 7;
		RandState ^= RandState << 17;
		return RandState;
	}
	bool Chance(int Percent) { return Percent > 0 && int(Next() % 100) < Percent; }

	Clock::time_point DueFrom(Clock::time_point Now)
	{
		long Ms = Rules.DelayMs;
		if (Rules.JitterMs > 0)
			Ms += long(Next() % uint64_t(2 * Rules.JitterMs + 1)) - Rules.JitterMs;
		return Now + std::chrono::milliseconds(Ms < 0 ? 0 : Ms);
	}

	void Queue(FPending&& P)
	{
		if (Pending.size() >= MAX_PENDING)
		{
			Counts.Dropped++;
			return;
		}
		Pending.push_back(std::move(P));
	}

	// One datagram read, towards Fd/To, in direction Dir (0 up, 1 down).
	void Route(int Dir, int Fd, const sockaddr_in& To, const char* Data, size_t Size, Clock::time_point Now)
	{
		const std::lock_guard<std::mutex> Lock(Mutex);
		Counts.Received++;
		if (Dir == 0 && Capture.size() < MAX_CAPTURED)
			Capture.emplace_back(Data, Size);
		const bool bCut = bArmed && Rules.CutSeconds >= 0.0 &&
		                  std::chrono::duration<double>(Now - ArmedAt).count() >= Rules.CutSeconds;
		if (bCut || Chance(Rules.DropPercent))
		{
			Counts.Dropped++;
			return;
		}
		FPending P{DueFrom(Now), OrderCount++, Fd, To, std::vector<char>(Data, Data + Size)};
		const bool bDup = Chance(Rules.DupPercent);
		FHeld& H = Held[Dir];
		if (!H.bHeld && Chance(Rules.ReorderPercent))
		{
			H.bHeld = true;
			H.Item = std::move(P);
			H.Since = Now;
			Counts.Reordered++;
		}
		else
		{
			const Clock::time_point Due = P.Due;
			if (bDup)
			{
				FPending Copy{DueFrom(Now), OrderCount++, Fd, To, P.Bytes};
				Queue(std::move(Copy));
				Counts.Duplicated++;
			}
			Queue(std::move(P));
			if (H.bHeld)
			{
				// The held one goes right after this one.
				H.Item.Due = Due > H.Item.Due ? Due : H.Item.Due;
				H.Item.Order = OrderCount++;
				Queue(std::move(H.Item));
				H.bHeld = false;
			}
		}
	}

	// Sends what is due; the time until the next one, in milliseconds (at
	// most 10).
	int Flush(Clock::time_point Now)
	{
		const std::lock_guard<std::mutex> Lock(Mutex);
		for (FHeld& H : Held)
			if (H.bHeld && Now - H.Since >= std::chrono::milliseconds(REORDER_WAIT_MS))
			{
				Queue(std::move(H.Item));
				H.bHeld = false;
			}
		int Wait = 10;
		// Due ones in due order (ties in arrival order).
		for (;;)
		{
			size_t Best = Pending.size();
			for (size_t i = 0; i < Pending.size(); i++)
				if (Pending[i].Due <= Now &&
				    (Best == Pending.size() || Pending[i].Due < Pending[Best].Due ||
				     (Pending[i].Due == Pending[Best].Due && Pending[i].Order < Pending[Best].Order)))
					Best = i;
			if (Best == Pending.size())
				break;
			FPending& P = Pending[Best];
			if (sendto(P.Fd, P.Bytes.data(), P.Bytes.size(), 0, reinterpret_cast<const sockaddr*>(&P.To),
			           sizeof(P.To)) >= 0)
				Counts.Sent++;
			else
				Counts.Dropped++;
			Pending[Best] = std::move(Pending.back());
			Pending.pop_back();
		}
		for (const FPending& P : Pending)
		{
			const long Ms = long(std::chrono::duration_cast<std::chrono::milliseconds>(P.Due - Now).count()) + 1;
			if (Ms < Wait)
				Wait = int(Ms < 0 ? 0 : Ms);
		}
		return Wait;
	}

	void Run()
	{
		sigset_t All;
		sigfillset(&All);
		pthread_sigmask(SIG_BLOCK, &All, nullptr);
		std::vector<char> Buffer(MAX_DATAGRAM);
		int Wait = 10;
		while (Running)
		{
			std::vector<pollfd> Fds;
			Fds.push_back({Front, POLLIN, 0});
			for (const FPeer& P : Peers)
				Fds.push_back({P.Upstream, POLLIN, 0});
			poll(Fds.data(), Fds.size(), Wait);
			const Clock::time_point Now = Clock::now();
			// From clients: up, through the client's own socket. A bounded
			// number of reads per turn keeps the queue moving under a flood.
			for (int Reads = 0; Reads < 256; Reads++)
			{
				sockaddr_in From;
				socklen_t Len = sizeof(From);
				const ssize_t Got = recvfrom(Front, Buffer.data(), Buffer.size(), 0,
				                             reinterpret_cast<sockaddr*>(&From), &Len);
				if (Got < 0)
					break;
				const FPeer* Peer = FindPeer(From);
				if (!Peer)
				{
					const std::lock_guard<std::mutex> Lock(Mutex);
					Counts.Received++;
					Counts.Dropped++;
					continue;
				}
				Route(0, Peer->Upstream, TargetAddr, Buffer.data(), size_t(Got), Now);
			}
			// From the server: down, to the client of that socket.
			for (size_t p = 0; p < Peers.size(); p++)
				for (int Reads = 0; Reads < 256; Reads++)
				{
					const ssize_t Got = recv(Peers[p].Upstream, Buffer.data(), Buffer.size(), 0);
					if (Got < 0)
						break;
					Route(1, Front, Peers[p].Client, Buffer.data(), size_t(Got), Now);
				}
			Wait = Flush(Clock::now());
		}
	}

	// The peer of a client address, made on its first datagram (null when
	// the table is full or no socket can be made). Its upstream socket has
	// the client's own loopback address, so the server's limits per source
	// address meet relayed clients as they would meet them directly.
	const FPeer* FindPeer(const sockaddr_in& From)
	{
		for (const FPeer& P : Peers)
			if (SameAddr(P.Client, From))
				return &P;
		if (Peers.size() >= MAX_PEERS)
			return nullptr;
		const int Fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
		const uint32_t ClientHost = ntohl(From.sin_addr.s_addr);
		sockaddr_in Local = MakeAddr((ClientHost >> 24) == 127 ? ClientHost : uint32_t(INADDR_LOOPBACK), 0);
		if (Fd < 0 || bind(Fd, reinterpret_cast<sockaddr*>(&Local), sizeof(Local)) != 0 ||
		    connect(Fd, reinterpret_cast<const sockaddr*>(&TargetAddr), sizeof(TargetAddr)) != 0)
		{
			if (Fd >= 0)
				close(Fd);
			return nullptr;
		}
		Peers.push_back({From, Fd});
		return &Peers.back();
	}

	void CloseAll()
	{
		for (const FPeer& P : Peers)
			close(P.Upstream);
		Peers.clear();
		if (Front >= 0)
			close(Front);
		Front = -1;
	}

	FRelayRules Rules;
	sockaddr_in TargetAddr = {};
	int Front = -1;
	int ListenPortBound = 0;
	std::vector<FPeer> Peers; // the worker's alone
	std::atomic<bool> Running{false};
	std::thread Worker;

	// Guarded by Mutex: the generator, the queue, the held datagrams, the
	// counts and the cut.
	mutable std::mutex Mutex;
	uint64_t RandState = 1;
	uint64_t OrderCount = 0;
	std::vector<FPending> Pending;
	FHeld Held[2];
	FStats Counts;
	std::vector<std::string> Capture;
	bool bArmed = false;
	Clock::time_point ArmedAt;
};
} // namespace ZrTest
