// What the craft tests share: a free native slot for their script natives,
// the rigid-body world of the room with the vehicle mode's classes
// registered, and a server's craft beside a client's copy of it that takes
// the server's replicated state.
#pragma once

#include "RigidBody/RigidBodyTestSupport.h"

#include "ZrVehicleMode.h"

#include <gtest/gtest.h>

namespace ZrCraftTest
{
// Registers Func in the highest native slot still free; -1 when none is.
inline INT CraftFreeNativeSlot(Native Func)
{
	for (INT i = EX_Max - 1; i >= EX_FirstNative; i--)
		if (GNatives[i] == &ZrExecUndefined || !GNatives[i])
		{
			GRegisterNative(i, Func);
			return i;
		}
	return -1;
}
// The room's rigid-body world, the script memory and the vehicle mode's
// classes.
class FCraftTest : public ZrRigidTest::FRigidTest
{
protected:
	void SetUp() override
	{
		FRigidTest::SetUp();
		if (!GMem.GetDefaultChunkSize())
			GMem.Init(65536);
		RegisterVehicleModeClasses();
	}
};

// A craft fixture TBase whose SetUp pairs a server's TCraft with a client's,
// the client a simulated proxy; Send does what replication does: the
// server's State struct arrives in the client.
template <class TBase, class TCraft, auto State> class TCraftStatePair : public TBase
{
protected:
	void Pair(TCraft* InServer, TCraft* InClient)
	{
		Server = InServer;
		Client = InClient;
		ASSERT_NE(Server, nullptr);
		ASSERT_NE(Client, nullptr);
		Client->Role = ROLE_SimulatedProxy;
	}
	void Send()
	{
		Client->*State = Server->*State;
		Client->PostNetReceive();
	}
	TCraft* Server = nullptr;
	TCraft* Client = nullptr;
};
} // namespace ZrCraftTest
