// The core console-command handler installed as GExec.
#include "ObjectRefsTestSupport.h"
#include "ZrCache.h"
#include "ZrCoreExec.h"
#include "ZrLaunchGlobals.h"
#include "ZrObject.h"
#include "ZrSystem.h"

#include <gtest/gtest.h>

#include <string>

using namespace ZrRefsTest;

namespace
{
// Installs the core handler as GExec for one test and puts back what was
// there before.
class CoreExecTest : public testing::Test
{
protected:
	void SetUp() override
	{
		Saved = GExec;
		appInstallCoreExec();
	}
	void TearDown() override { GExec = Saved; }
	FExec* Saved = nullptr;
};

std::string LinesText(const FLines& Out)
{
	return Out.Text();
}
} // namespace

TEST_F(CoreExecTest, InstalledHandlerIsTheOneCoreHandler)
{
	EXPECT_EQ(GExec, appCoreExec());
	EXPECT_EQ(appCoreExec(), appCoreExec());
	EXPECT_FALSE(appCoreExec()->IsBusy());
}

// Each core handler answers through GExec; anything else is passed on.
TEST_F(CoreExecTest, RoutesOnlyTheCoreHandlers)
{
	const struct
	{
		const TCHAR* Cmd;
		bool Handled;
		const char* Expect; // a text the output holds, or null
	} Cases[] = {
	    {TEXT("OBJ LIST"), true, "Objects"},      // the object system
	    {TEXT("DUMPCACHE"), true, nullptr},       // the memory cache
	    {TEXT("NOSUCHCOMMAND"), false, nullptr},  // nobody's
	    {TEXT(""), false, nullptr},
	};
	for (const auto& Case : Cases)
	{
		FLines Out;
		EXPECT_EQ(GExec->Exec(Case.Cmd, Out) != 0, Case.Handled) << Narrow(Case.Cmd);
		if (Case.Expect)
		{
			EXPECT_NE(LinesText(Out).find(Case.Expect), std::string::npos) << LinesText(Out);
		}
		EXPECT_FALSE(appCoreExec()->IsBusy());
	}
}

TEST_F(CoreExecTest, SystemObjectCommandsWhenItExists)
{
	FLines Before;
	USystem* SavedSys = GSys;
	GSys = nullptr;
	EXPECT_FALSE(GExec->Exec(TEXT("MEMSTAT"), Before));
	USystem* Sys = ConstructObject<USystem>(USystem::StaticClass(), UObject::GetTransientPackage());
	ASSERT_NE(Sys, nullptr);
	GSys = Sys;
	FLines Out;
	EXPECT_TRUE(GExec->Exec(TEXT("MEMSTAT"), Out));
	GSys = SavedSys;
	Sys->ConditionalDestroy();
	EXPECT_NE(LinesText(Out).find("MEMSTAT"), std::string::npos) << LinesText(Out);
}

// An output device that hands every line it gets back to GExec, as a
// careless console might: the nested call is refused, not walked again.
TEST_F(CoreExecTest, NoReentry)
{
	struct FEcho : public FOutputDevice
	{
		INT Lines = 0;
		INT Nested = 0;
		INT NestedHandled = 0;
		void Serialize(const TCHAR*, EName) override
		{
			Lines++;
			Nested++;
			EXPECT_TRUE(appCoreExec()->IsBusy());
			if (GExec->Exec(TEXT("OBJ LIST"), *this))
				NestedHandled++;
		}
	} Echo;
	EXPECT_TRUE(GExec->Exec(TEXT("OBJ LIST"), Echo));
	EXPECT_GT(Echo.Lines, 0);
	EXPECT_EQ(Echo.NestedHandled, 0);
	EXPECT_FALSE(appCoreExec()->IsBusy());
	// Once the walk is over, the handler answers again.
	FLines Out;
	EXPECT_TRUE(GExec->Exec(TEXT("OBJ LIST"), Out));
}
