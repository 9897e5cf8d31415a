// The player controller's travel and address natives and the level info's
// URL and state natives, against a game engine with a headless client.
#include "NativesTestSupport.h"
#include "NetTestKit.h"
#include "Object/HeadlessClient.h"

using namespace ZrNativesTest;

namespace
{
// A player controller whose PreClientTravel logs.
UClass* TravellerClass()
{
	// The class is built once per process and found by name afterwards, so a second test or a
	// repeated run does not define NtTraveller twice. The AddToRoot below is what keeps it alive
	// between those uses.
	if (UClass* Existing = FindObject<UClass>(ANY_PACKAGE, TEXT("NtTraveller")))
		return Existing;
	FScriptClassBuilder B(TEXT("NativesTestScripts"), TEXT("NtTraveller"), APlayerController::StaticClass());
	UFunction* F = B.AddFunction(TEXT("PreClientTravel"));
	FScriptAssembler A;
	// The event's body is one call of native 231 with a text and the name ScriptLog. The captured
	// log shows it as "ScriptLog: NtTraveller PreClientTravel", which is the form ScriptLines
	// looks for.
	A.Native(231).StringConst(TEXT("NtTraveller PreClientTravel")).NameConst(FName(TEXT("ScriptLog"))).EndParms();
	A.Token(EX_Return).Nothing().Token(EX_EndOfScript);
	B.SetCode(F, A);
	EXPECT_TRUE(B.Finish()) << Narrow(*B.GetError());
	B.GetClass()->AddToRoot();
	return B.GetClass();
}

// Adds an engine, a headless client and a viewport to the base fixture's level. The natives start
// from an actor and reach the engine through Level->Engine, so a test changes their answers by
// changing these links.
class TravelNativesTest : public FNativesTest
{
protected:
	UGameEngine* Engine = nullptr;
	UClient* Client = nullptr;
	UViewport* Viewport = nullptr;

	void SetUp() override
	{
		FNativesTest::SetUp();
		ZrNetTest::EnsureNetObjects();
		Engine = ConstructObject<UGameEngine>(UGameEngine::StaticClass(), UObject::GetTransientPackage());
		Engine->AddToRoot();
		Client = ConstructObject<UHeadlessClient>(UHeadlessClient::StaticClass(), UObject::GetTransientPackage());
		Viewport = ConstructObject<UViewport>(UViewport::StaticClass(), Client);
		Engine->Client = Client;
		Level->Engine = Engine;
	}
	void TearDown() override
	{
		// The links between level, engine and client are cut before the base class tears down,
		// because LevelInfoAnswersItsURLAndState also points GLevel and GEntry at the fixture's
		// level.
		Level->Engine = nullptr;
		Engine->Client = nullptr;
		Engine->GLevel = Engine->GEntry = nullptr;
		Engine->RemoveFromRoot();
		FNativesTest::TearDown();
	}
	std::vector<std::string> ScriptLines() const
	{
		std::vector<std::string> Out;
		// Only lines that begin with the prefix count, so warnings are left out. The prefix
		// "ScriptLog: " is 11 characters long, hence the substr(11) that leaves the bare message.
		for (const std::string& L : Log->Lines)
			if (L.rfind("ScriptLog: ", 0) == 0)
				Out.push_back(L.substr(11));
		return Out;
	}
	FString CallString(AActor* On, const TCHAR* Row, void* (*Lookup)(const TCHAR*))
	{
		// A marker the native has to overwrite: several callers expect an empty string, which an
		// untouched result would otherwise satisfy.
		FString Out = TEXT("unset");
		EXPECT_TRUE(CallNative(On, On, NativeOf(Row, Lookup), [](FScriptAssembler&) {}, &Out)) << Narrow(Row);
		return Out;
	}
	UBOOL CallBool(AActor* On, const TCHAR* Row)
	{
		// Starts nonzero so that an EXPECT_FALSE on the answer fails if the native never wrote its
		// result.
		UBOOL Out = 7;
		EXPECT_TRUE(CallNative(On, On, NativeOf(Row, &appFindEngineLevelInfoNative), [](FScriptAssembler&) {}, &Out));
		return Out;
	}
};
} // namespace

TEST_F(TravelNativesTest, ClientTravelRecordsTheTravelOfALocalPlayer)
{
	APlayerController* PC = Place<APlayerController>(TravellerClass(), FVector(0, 0, 0), 0);
	ASSERT_NE(PC, nullptr);
	const Native Travel = NativeOf(TEXT("intAPlayerControllerexecClientTravel"), &appFindEnginePlayerControllerNative);
	// "Listen" is put into the last URL only so that its removal can be seen after the first
	// accepted travel.
	Engine->LastURL = FURL(nullptr, TEXT("MapA?Name=Bob?Listen"), TRAVEL_Absolute);
	// Without a player nothing happens, not even the event.
	EXPECT_TRUE(CallNative(PC, PC, Travel, [](FScriptAssembler& S) { S.StringConst(TEXT("MapB")).ByteConst(1).True(); },
	                       nullptr));
	EXPECT_TRUE(ScriptLines().empty());
	EXPECT_EQ(Viewport->PendingTravelURL.Len(), 0);
	// A local player: the event, then the viewport's pending travel; the
	// last URL loses "Listen".
	PC->Player = Viewport;
	EXPECT_TRUE(CallNative(PC, PC, Travel, [](FScriptAssembler& S) { S.StringConst(TEXT("MapB")).ByteConst(1).True(); },
	                       nullptr));
	// The log was not cleared after the call without a player, so exactly one line here also
	// confirms that the earlier call raised no event.
	EXPECT_EQ(ScriptLines(), std::vector<std::string>{"NtTraveller PreClientTravel"});
	EXPECT_EQ(Narrow(*Viewport->PendingTravelURL), "MapB");
	// The byte argument 1 arrives as TRAVEL_Partial, and the True after it as the items flag.
	EXPECT_EQ(Viewport->PendingTravelType, TRAVEL_Partial);
	EXPECT_TRUE(Viewport->bPendingTravelItems);
	EXPECT_FALSE(Engine->LastURL.HasOption(TEXT("Listen")));
	// The optional arguments default to an absolute travel without items;
	// an address holding a control character is refused.
	EXPECT_TRUE(CallNative(PC, PC, Travel, [](FScriptAssembler& S) { S.StringConst(TEXT("MapC")); }, nullptr));
	// The previous call left a partial travel with items behind, so these two checks show that
	// omitted arguments overwrite the old values with the defaults.
	EXPECT_EQ(Viewport->PendingTravelType, TRAVEL_Absolute);
	EXPECT_FALSE(Viewport->bPendingTravelItems);
	// MapC is still pending and its event is still logged. Both are cleared, or a refusal could
	// not be told from leftovers.
	Viewport->PendingTravelURL = TEXT("");
	Log->Clear();
	EXPECT_TRUE(CallNative(PC, PC, Travel, [](FScriptAssembler& S) { S.StringConst(TEXT("Map\nD")); }, nullptr));
	EXPECT_EQ(Viewport->PendingTravelURL.Len(), 0);
	EXPECT_TRUE(ScriptLines().empty());
	// A remote player's controller on the server travels nothing.
	ZrNetTest::FTestPair P;
	// A network connection is a player too, but not a viewport. The native must tell the two apart
	// and not merely test Player for null.
	PC->Player = P.ServerSide;
	Log->Clear();
	EXPECT_TRUE(CallNative(PC, PC, Travel, [](FScriptAssembler& S) { S.StringConst(TEXT("MapE")); }, nullptr));
	EXPECT_TRUE(ScriptLines().empty());
	// Looked up in the whole log, since ScriptLines would drop a line with the Warning prefix.
	EXPECT_TRUE(Log->Has("Warning: ClientTravel: " + Narrow(PC->GetName()) + " is not a local player, travel ignored"));
	// Its address is the connection's, with the port; a local player has none.
	const FString Remote =
	    CallString(PC, TEXT("intAPlayerControllerexecGetPlayerNetworkAddress"), &appFindEnginePlayerControllerNative);
	EXPECT_EQ(Narrow(*Remote), Narrow(*P.ServerSide->LowLevelGetRemoteAddress()));
	// Equality alone would also pass if both sides lacked the port, so the colon is checked
	// separately.
	EXPECT_NE(Narrow(*Remote).find(':'), std::string::npos) << Narrow(*Remote);
	PC->Player = Viewport;
	EXPECT_EQ(Narrow(*CallString(PC, TEXT("intAPlayerControllerexecGetPlayerNetworkAddress"),
	                             &appFindEnginePlayerControllerNative)),
	          "");
	// Standalone: no server address.
	EXPECT_EQ(Narrow(*CallString(PC, TEXT("intAPlayerControllerexecGetServerNetworkAddress"),
	                             &appFindEnginePlayerControllerNative)),
	          "");
	PC->Player = nullptr;
}

// How a client travel's text combines with the last URL.
TEST(ClientTravelURL, TypesAndPasswords)
{
	// Host, port, map, options, password and portal are all present, so each case below shows
	// which parts survive the travel.
	const FURL Last(nullptr, TEXT("127.0.0.1:7000/MapA?Name=Bob?Password=secret#Gate"), TRAVEL_Absolute);
	struct FCase
	{
		const char* Name;
		const TCHAR* Text;
		ETravelType Type;
		const char* Host;
		INT Port;
		const char* Map;
		const char* Options;
		const char* Portal;
	};
	const FCase Cases[] = {
	    {"partial keeps the options", TEXT("MapB?Team=1"), TRAVEL_Partial, "", 0, "MapB", "Name=Bob?Password=secret?Team=1",
	     ""},
	    {"relative keeps the address too", TEXT("?Team=1"), TRAVEL_Relative, "127.0.0.1", 7000, "MapA",
	     "Name=Bob?Password=secret?Team=1", "Gate"},
	    {"another host gets no password", TEXT("127.0.0.2/MapB"), TRAVEL_Partial, "127.0.0.2", -1, "MapB", "Name=Bob",
	     ""},
	    {"the same host keeps it", TEXT("127.0.0.1/MapB"), TRAVEL_Partial, "127.0.0.1", -1, "MapB",
	     "Name=Bob?Password=secret", ""},
	};
	for (const FCase& C : Cases)
	{
		SCOPED_TRACE(C.Name);
		const FURL U = appClientTravelURL(Last, C.Text, C.Type);
		EXPECT_EQ(Narrow(*U.Host), C.Host);
		// A Port of -1 marks the cases whose text names a host without a port; there the resulting
		// port is left unchecked.
		if (C.Port >= 0)
		{
			EXPECT_EQ(U.Port, C.Port);
		}
		EXPECT_EQ(Narrow(*U.Map), C.Map);
		std::string Options;
		// Joins the options with "?" in array order, so the comparison covers their order as well
		// as their content: new options come after the kept ones.
		for (INT i = 0; i < U.Op.Num(); i++)
			Options += (i ? "?" : "") + Narrow(*U.Op(i));
		EXPECT_EQ(Options, C.Options);
		EXPECT_EQ(Narrow(*U.Portal), C.Portal);
	}
}

TEST_F(TravelNativesTest, LevelInfoAnswersItsURLAndState)
{
	Level->URL = FURL(nullptr, TEXT("MapA?Name=Bob"), TRAVEL_Absolute);
	// Host and port are set by hand, so the expected text does not depend on what the FURL
	// constructor fills in. With an empty host the colon and port remain.
	Level->URL.Host = TEXT("");
	Level->URL.Port = 7777;
	EXPECT_EQ(Narrow(*CallString(Info, TEXT("intALevelInfoexecGetAddressURL"), &appFindEngineLevelInfoNative)), ":7777");
	Level->URL.Host = TEXT("127.0.0.1");
	EXPECT_EQ(Narrow(*CallString(Info, TEXT("intALevelInfoexecGetAddressURL"), &appFindEngineLevelInfoNative)),
	          "127.0.0.1:7777");
	EXPECT_EQ(Narrow(*CallString(Info, TEXT("intALevelInfoexecGetLocalURL"), &appFindEngineLevelInfoNative)),
	          Narrow(*Level->URL.String()));
	EXPECT_FALSE(CallBool(Info, TEXT("intALevelInfoexecIsDemoBuild")));
	// The entry level is the current one only while the engine says so.
	Engine->GLevel = Engine->GEntry = Level;
	EXPECT_TRUE(CallBool(Info, TEXT("intALevelInfoexecIsEntry")));
	// GLevel still points at the level, so clearing GEntry alone has to turn the answer to false.
	Engine->GEntry = nullptr;
	EXPECT_FALSE(CallBool(Info, TEXT("intALevelInfoexecIsEntry")));
	EXPECT_FALSE(CallBool(Info, TEXT("intALevelInfoexecIsPendingConnection")));
	// Another kind of engine: neither.
	Level->Engine = nullptr;
	EXPECT_FALSE(CallBool(Info, TEXT("intALevelInfoexecIsEntry")));
	EXPECT_FALSE(CallBool(Info, TEXT("intALevelInfoexecIsPendingConnection")));
	Level->Engine = Engine;
	// ForceLoadTexture with none, or with a texture that makes its own mips,
	// loads nothing.
	const Native Force = NativeOf(TEXT("intALevelInfoexecForceLoadTexture"), &appFindEngineLevelInfoNative);
	EXPECT_TRUE(CallNative(Info, Info, Force, [](FScriptAssembler& S) { S.NoObject(); }, nullptr));
	UTexture* Realtime = ConstructObject<UTexture>(UTexture::StaticClass(), UObject::GetTransientPackage());
	Realtime->bRealtime = 1;
	// These direct calls have no result to compare; the test only requires that they return for a
	// realtime texture and for null.
	appForceLoadTexture(Realtime);
	appForceLoadTexture(nullptr);
}
