// The cinematic classes: their layouts as the script packages see them, a
// new scene manager's defaults, the load and map-check hooks, the status
// step every sub-action begins with, and the layout check of a map load.
#include "CinematicsTestSupport.h"
#include "ZrEngineTables.h"

#include <vector>

using namespace ZrCineTest;

namespace
{
// A field's place, from the start of the class's own data, and its bit
// for a boolean (-1 for the others).
struct FExpectedField
{
	// Compared as text with the table row's name, so a renamed or swapped row fails here even when
	// its offset still fits.
	const TCHAR* Name;
	// Relative to the table's Start, not to the object, so a change in the size of a super class
	// does not alter the expected numbers.
	INT Offset;
	// With -1 the bit is not compared at all, so such an entry checks only the name and the
	// offset.
	INT Bit;
};

// Every row of a table but the word markers, in order, at the places the
// widths of the declared fields give (worked out by hand: 4-byte values,
// 8-byte references, 16-byte strings and arrays, 12-byte vectors and
// rotators, 72-byte orientation records).
template <class T> void ExpectLayout(const char* Class, std::initializer_list<FExpectedField> Expected)
{
	// The rows are declared per class: inherited fields have no place in the expected lists, and
	// each class in a chain gets its own call.
	const FMemberRow* Rows = TMemberTable<T>::Rows;
	const INT Count = TMemberTable<T>::Count;
	const INT Start = TMemberTable<T>::Start;
	std::vector<INT> Own;
	// Indices are kept rather than rows, because the walk needs a row's position in the full
	// table. If row 3 were a marker, Own would hold 0, 1, 2, 4 and the fourth expected field would
	// be looked up as row 4.
	for (INT i = 0; i < Count; i++)
		if (Rows[i].Kind != EMemberKind::Bits)
			Own.push_back(i);
	// This must stop the helper, since the loop below indexes Own once for each expected field and
	// would run past its end if the table were shorter. It returns from this helper only; the
	// calling test goes on with the next class.
	ASSERT_EQ(Own.size(), Expected.size()) << Class;
	INT k = 0;
	for (const FExpectedField& E : Expected)
	{
		// k advances with the expected list, so both sequences are compared strictly in order.
		const INT Row = Own[size_t(k++)];
		EXPECT_EQ(Narrow(Rows[Row].Name), Narrow(E.Name)) << Class;
		// The walk gets the whole table with its markers and full count, not the filtered list,
		// because Row is an index into the unfiltered rows.
		const ZrMemberLayout::FPlace Place = ZrMemberLayout::Walk(Rows, Count, Start, Row);
		// The walk's offsets include Start, which is taken off here: a field placed at Start + 24
		// is compared as 24.
		EXPECT_EQ(Place.Offset - Start, E.Offset) << Class << "." << Narrow(E.Name);
		if (E.Bit >= 0)
		{
			// Booleans that share a word have the same offset, so only the bit tells them apart;
			// bRetriggerAtEnd and bViewportCinematics are both at 24, with bits 0 and 1.
			EXPECT_EQ(Place.Bit, E.Bit) << Class << "." << Narrow(E.Name);
		}
	}
}

// True for a record that faces the path, has no actors and no source, and eases in no time. The
// three ease percentages and EaseFromRotation are not looked at, so a wrong default in those
// passes unnoticed.
UBOOL IsDefaultSceneOrientation(const FOrientation& O)
{
	// The mode is tested for CAMORIENT_FacePath by name, so a record that was merely cleared
	// passes only if that constant is zero.
	return O.Mode == CAMORIENT_FacePath && !O.LookAtActor && !O.DollyActor && O.EaseInTime == 0.f &&
	       !O.bOtherWayPitch && !O.bOtherWayYaw && !O.bOtherWayRoll && !O.SourceSubAction;
}
} // namespace

// A plain TEST without the fixture: it reads only static tables and sizes and makes no objects.
TEST(CinematicClasses, LayoutsFollowTheDeclaredFieldsAndWidths)
{
	// Mode needs little room, but LookAtActor is an 8-byte reference and moves up to the next
	// multiple of 8, leaving a gap that has no row. SourceSubAction needs no gap, since 36 + 4 =
	// 40 is already a multiple of 8.
	ExpectLayout<FOrientation>("FOrientation", {{TEXT("Mode"), 0, -1},
	                                            {TEXT("LookAtActor"), 8, -1},
	                                            {TEXT("DollyActor"), 16, -1},
	                                            {TEXT("EaseInTime"), 24, -1},
	                                            {TEXT("bOtherWayPitch"), 28, -1},
	                                            {TEXT("bOtherWayYaw"), 32, -1},
	                                            {TEXT("bOtherWayRoll"), 36, -1},
	                                            {TEXT("SourceSubAction"), 40, -1},
	                                            {TEXT("EaseStartPct"), 48, -1},
	                                            {TEXT("EaseEndPct"), 52, -1},
	                                            {TEXT("EaseSpanPct"), 56, -1},
	                                            {TEXT("EaseFromRotation"), 60, -1}});
	// The last field ends at 60 + 12 = 72, which is a multiple of 8, so nothing is added at the
	// end. The scene manager's list relies on this size: its two records are at 128 and 200, and
	// the next field is at 272.
	EXPECT_EQ(sizeof(FOrientation), 72u);
	// Neighbouring booleans share one 4-byte word, and a field of another kind between them starts
	// a new one: bPlaying and bStarted share 88, while bAborted has 320 to itself. References and
	// arrays round up to 8, so ActiveAction is at 56 although PctComplete ends at 52. Inserting,
	// removing or reordering a field shifts the later offsets unless a gap absorbs it.
	ExpectLayout<ASceneManager>("ASceneManager", {{TEXT("SceneActions"), 0, -1},
	                                              {TEXT("ScriptData0"), 16, -1},
	                                              {TEXT("ScriptData1"), 20, -1},
	                                              {TEXT("bRetriggerAtEnd"), 24, 0},
	                                              {TEXT("bViewportCinematics"), 24, 1},
	                                              {TEXT("ScriptData2"), 28, -1},
	                                              {TEXT("EndEventName"), 32, -1},
	                                              {TEXT("StartEventName"), 36, -1},
	                                              {TEXT("ScriptData3"), 40, -1},
	                                              {TEXT("ScriptData4"), 44, -1},
	                                              {TEXT("PctComplete"), 48, -1},
	                                              {TEXT("ActiveAction"), 56, -1},
	                                              {TEXT("PlaySpeed"), 64, -1},
	                                              {TEXT("TotalTime"), 68, -1},
	                                              {TEXT("Viewer"), 72, -1},
	                                              {TEXT("InstigatorPawn"), 80, -1},
	                                              {TEXT("bPlaying"), 88, 0},
	                                              {TEXT("bStarted"), 88, 1},
	                                              {TEXT("ElapsedTime"), 92, -1},
	                                              {TEXT("ScenePathSamples"), 96, -1},
	                                              {TEXT("SceneSubActions"), 112, -1},
	                                              {TEXT("ViewOrientation"), 128, -1},
	                                              {TEXT("EditorOrientation"), 200, -1},
	                                              {TEXT("bEaseDone"), 272, -1},
	                                              {TEXT("EaseBlend"), 276, -1},
	                                              {TEXT("EaseTimeLeft"), 280, -1},
	                                              {TEXT("EaseTotalTime"), 284, -1},
	                                              {TEXT("EaseSpeed"), 288, -1},
	                                              {TEXT("EaseAccel"), 292, -1},
	                                              {TEXT("ShakeRotation"), 296, -1},
	                                              {TEXT("DollyDelta"), 308, -1},
	                                              {TEXT("bAborted"), 320, 0}});
	// Vectors need only 4-byte alignment, so OutHandle can start at 52 and InHandle at 64, whereas
	// SubActionList skips from 28 to 32. The single boolean at 76 still takes a whole word, which
	// puts MoveSpeed at 80.
	ExpectLayout<UMatAction>("UMatAction", {{TEXT("InterpolationPoint"), 0, -1},
	                                        {TEXT("ScriptNote"), 8, -1},
	                                        {TEXT("Duration"), 24, -1},
	                                        {TEXT("SubActionList"), 32, -1},
	                                        {TEXT("ScriptData"), 48, -1},
	                                        {TEXT("OutHandle"), 52, -1},
	                                        {TEXT("InHandle"), 64, -1},
	                                        {TEXT("bDurationFromSpeed"), 76, 0},
	                                        {TEXT("MoveSpeed"), 80, -1},
	                                        {TEXT("PathDistance"), 84, -1},
	                                        {TEXT("PathSamples"), 88, -1},
	                                        {TEXT("StartPct"), 104, -1},
	                                        {TEXT("EndPct"), 108, -1},
	                                        {TEXT("SpanPct"), 112, -1},
	                                        {TEXT("MatActionTail"), 116, -1}});
	// Offsets begin again at 0 although the class extends UMatAction. The tail at 1 shows that
	// PathStyle takes a single byte.
	ExpectLayout<UActionMoveCamera>("UActionMoveCamera", {{TEXT("PathStyle"), 0, -1}, {TEXT("MoveCameraTail"), 1, -1}});
	// The 16-byte label runs from 16 to 32, and the three window values follow it without a gap.
	ExpectLayout<UMatSubAction>("UMatSubAction", {{TEXT("Delay"), 0, -1},
	                                              {TEXT("Duration"), 4, -1},
	                                              {TEXT("ScriptData"), 8, -1},
	                                              {TEXT("Status"), 12, -1},
	                                              {TEXT("TypeLabel"), 16, -1},
	                                              {TEXT("StartPct"), 32, -1},
	                                              {TEXT("EndPct"), 36, -1},
	                                              {TEXT("SpanPct"), 40, -1},
	                                              {TEXT("MatSubActionTail"), 44, -1}});
	// The colour is packed into 4 bytes, so the boolean's word begins at 4.
	ExpectLayout<USubActionFade>("USubActionFade", {{TEXT("Color"), 0, -1}, {TEXT("bToColor"), 4, 0}});
	ExpectLayout<USubActionTrigger>("USubActionTrigger", {{TEXT("Event"), 0, -1}, {TEXT("TriggerTail"), 4, -1}});
	ExpectLayout<USubActionFOV>("USubActionFOV", {{TEXT("Start"), 0, -1}, {TEXT("End"), 4, -1}});
	ExpectLayout<USubActionGameSpeed>("USubActionGameSpeed", {{TEXT("Start"), 0, -1}, {TEXT("End"), 4, -1}});
	ExpectLayout<USubActionSceneSpeed>("USubActionSceneSpeed", {{TEXT("Start"), 0, -1}, {TEXT("End"), 4, -1}});
	ExpectLayout<USubActionCameraShake>("USubActionCameraShake", {{TEXT("PitchLow"), 0, -1},
	                                                              {TEXT("PitchHigh"), 4, -1},
	                                                              {TEXT("YawLow"), 8, -1},
	                                                              {TEXT("YawHigh"), 12, -1},
	                                                              {TEXT("RollLow"), 16, -1},
	                                                              {TEXT("RollHigh"), 20, -1}});
	// The record counts as one row here; its inner fields are covered by the FOrientation list
	// above.
	ExpectLayout<USubActionOrientation>("USubActionOrientation", {{TEXT("Orientation"), 0, -1}});
	ExpectLayout<USubActionSubTitle>("USubActionSubTitle",
	                                 {{TEXT("SubTitleMode"), 0, -1}, {TEXT("SubTitleTail"), 1, -1}});
	ExpectLayout<ASceneSubtitles>("ASceneSubtitles", {{TEXT("Lines"), 0, -1}, {TEXT("LineIndex"), 16, -1}});
	// Eight 12-byte rows fill 0 to 96. DeltaHistory takes 20 bytes, from 112 to 132, as a single
	// row. The two booleans are not neighbours, so each has bit 0 of its own word, at 104 and 140.
	ExpectLayout<USpline>("USpline", {{TEXT("PosA"), 0, -1},
	                                  {TEXT("PosB"), 12, -1},
	                                  {TEXT("PosC"), 24, -1},
	                                  {TEXT("PosD"), 36, -1},
	                                  {TEXT("RotA"), 48, -1},
	                                  {TEXT("RotB"), 60, -1},
	                                  {TEXT("RotC"), 72, -1},
	                                  {TEXT("RotD"), 84, -1},
	                                  {TEXT("StartTime"), 96, -1},
	                                  {TEXT("EndTime"), 100, -1},
	                                  {TEXT("bInitialized"), 104, 0},
	                                  {TEXT("CurrentTime"), 108, -1},
	                                  {TEXT("DeltaHistory"), 112, -1},
	                                  {TEXT("DeltaIndex"), 132, -1},
	                                  {TEXT("DeltaSum"), 136, -1},
	                                  {TEXT("bRotationSpline"), 140, 0},
	                                  {TEXT("DeltaCount"), 144, -1},
	                                  {TEXT("SplineTail"), 148, -1}});
	// The marker classes add nothing.
	EXPECT_EQ(sizeof(UMatObject), sizeof(UObject));
	// Equal sizes matter to derived classes as well: a field added to one of these would move the
	// data of whatever extends it.
	EXPECT_EQ(sizeof(UMeshObject), sizeof(UObject));
	EXPECT_EQ(sizeof(UActionPause), sizeof(UMatAction));
	EXPECT_EQ(sizeof(AMatDemoActor), sizeof(AActor));
	EXPECT_EQ(sizeof(ALookTarget), sizeof(AKeypoint));
}

// Checks four things for each class: it can be found by name, its super, whether it is a config
// class, and that it is native.
TEST_F(FCineTest, ClassesAreRegisteredWithTheirSupersAndFlags)
{
	const struct
	{
		UClass* Class;
		// The registered name has no prefix letter: ASceneManager is found as SceneManager.
		const TCHAR* Name;
		UClass* Super;
		// Holds only the expected state of the config flag; 0 means that flag must be clear, not
		// that the class has no flags.
		DWORD Flags;
	} Cases[] = {
	    {ASceneManager::StaticClass(), TEXT("SceneManager"), AInfo::StaticClass(), CLASS_Config},
	    {UMatObject::StaticClass(), TEXT("MatObject"), UObject::StaticClass(), 0},
	    {UMeshObject::StaticClass(), TEXT("MeshObject"), UObject::StaticClass(), 0},
	    {UMatAction::StaticClass(), TEXT("MatAction"), UMatObject::StaticClass(), 0},
	    {UActionMoveCamera::StaticClass(), TEXT("ActionMoveCamera"), UMatAction::StaticClass(), CLASS_Config},
	    {UActionPause::StaticClass(), TEXT("ActionPause"), UMatAction::StaticClass(), 0},
	    {AMatDemoActor::StaticClass(), TEXT("MatDemoActor"), AActor::StaticClass(), 0},
	    {UMatSubAction::StaticClass(), TEXT("MatSubAction"), UMatObject::StaticClass(), 0},
	    {USubActionFade::StaticClass(), TEXT("SubActionFade"), UMatSubAction::StaticClass(), 0},
	    {USubActionTrigger::StaticClass(), TEXT("SubActionTrigger"), UMatSubAction::StaticClass(), 0},
	    {USubActionFOV::StaticClass(), TEXT("SubActionFOV"), UMatSubAction::StaticClass(), 0},
	    {USubActionCameraShake::StaticClass(), TEXT("SubActionCameraShake"), UMatSubAction::StaticClass(), 0},
	    {USubActionOrientation::StaticClass(), TEXT("SubActionOrientation"), UMatSubAction::StaticClass(), 0},
	    {USubActionGameSpeed::StaticClass(), TEXT("SubActionGameSpeed"), UMatSubAction::StaticClass(), 0},
	    {USubActionSceneSpeed::StaticClass(), TEXT("SubActionSceneSpeed"), UMatSubAction::StaticClass(), 0},
	    {USubActionSubTitle::StaticClass(), TEXT("SubActionSubTitle"), UMatSubAction::StaticClass(), 0},
	    {ALookTarget::StaticClass(), TEXT("LookTarget"), AKeypoint::StaticClass(), 0},
	    {ASceneSubtitles::StaticClass(), TEXT("SceneSubtitles"), AInfo::StaticClass(), 0},
	    {USpline::StaticClass(), TEXT("Spline"), UObject::StaticClass(), 0},
	};
	// The lookups below search inside this package, so the test stops here if it is not found.
	UPackage* Engine = FindObject<UPackage>(nullptr, TEXT("Engine"));
	ASSERT_NE(Engine, nullptr);
	for (const auto& C : Cases)
	{
		// Compares pointers, so a second class object of the same name would not pass for the
		// native one.
		EXPECT_EQ(FindObject<UClass>(Engine, C.Name), C.Class) << Narrow(C.Name);
		EXPECT_EQ(C.Class->GetSuperClass(), C.Super) << Narrow(C.Name);
		// The mask leaves out the other flags, which would otherwise make the comparison with 0 or
		// CLASS_Config fail; the native flag is checked on its own next.
		EXPECT_EQ(C.Class->ClassFlags & CLASS_Config, C.Flags) << Narrow(C.Name);
		EXPECT_TRUE(C.Class->ClassFlags & CLASS_Native) << Narrow(C.Name);
	}
}

TEST_F(FCineTest, ANewSceneManagerFacesThePathWithTheEaseDone)
{
	ASceneManager* Scene = Make<ASceneManager>();
	EXPECT_TRUE(IsDefaultSceneOrientation(Scene->ViewOrientation));
	EXPECT_TRUE(IsDefaultSceneOrientation(Scene->EditorOrientation));
	// The flag and the blend belong together: a finished ease has a blend of 1, so a new scene
	// does not start partway through one.
	EXPECT_EQ(Scene->bEaseDone, 1);
	EXPECT_EQ(Scene->EaseBlend, 1.f);
	// A record made by code is the same default.
	EXPECT_TRUE(IsDefaultSceneOrientation(FOrientation()));
}

TEST_F(FCineTest, LoadingLetsGoOfActorsBeingDestroyed)
{
	// Both points are at the same location, so bDeleteMe is the only difference the load hook can
	// act on.
	AInterpolationPoint* Gone = MakePoint(FVector(0, 0, 0));
	Gone->bDeleteMe = 1;
	AInterpolationPoint* Kept = MakePoint(FVector(0, 0, 0));
	UMatAction* ToGone = MakeAction(1.f, Gone);
	UMatAction* ToKept = MakeAction(1.f, Kept);
	// The hook is called directly, without loading a package. It clears only the reference; the
	// actor itself is still there and is used again below.
	ToGone->PostLoad();
	ToKept->PostLoad();
	EXPECT_EQ(ToGone->InterpolationPoint, nullptr);
	EXPECT_EQ(ToKept->InterpolationPoint, Kept);

	// The look-at actor of an orientation sub-action follows the same rule through its own
	// PostLoad.
	USubActionOrientation* LookGone = Make<USubActionOrientation>();
	LookGone->Orientation.LookAtActor = Gone;
	USubActionOrientation* LookKept = Make<USubActionOrientation>();
	LookKept->Orientation.LookAtActor = Kept;
	LookGone->PostLoad();
	LookKept->PostLoad();
	EXPECT_EQ(LookGone->Orientation.LookAtActor, nullptr);
	EXPECT_EQ(LookKept->Orientation.LookAtActor, Kept);
}

TEST_F(FCineTest, MapCheckNamesEachActionWithoutAPoint)
{
	// Four entries but two reports: the first and last actions have no point, the second has one,
	// and the null entry is skipped without a report of its own.
	ASceneManager* Scene =
	    MakeScene({MakeAction(1.f), MakeAction(1.f, MakePoint(FVector(1, 0, 0))), nullptr, MakeAction(1.f)});
	FCineCapture Capture;
	Scene->CheckForErrors();
	ASSERT_EQ(Capture.MapChecks.size(), 2u);
	// Both entries name the scene manager as their object, not the action, so they are identical
	// and do not tell which action lacks its point.
	for (const FCineCapture::FEntry& E : Capture.MapChecks)
	{
		EXPECT_EQ(E.Type, 0);
		EXPECT_EQ(E.Object, Scene);
		EXPECT_EQ(E.Text, "Action found with NULL InterpolationPoint");
	}
	// The scene manager runs no actor checks; a sound plain actor has
	// nothing to say.
	FCineCapture Plain;
	// The second capture starts empty, so the two reports above do not count against this actor.
	AActor* Sound = Make<AActor>();
	Sound->Mass = 100.f;
	Sound->CheckForErrors();
	EXPECT_TRUE(Plain.MapChecks.empty());
}

// The status step over a window of 0.25 to 0.5 of the scene.
TEST_F(FCineTest, TheStatusStepWalksWaitingRunningEndingExpired)
{
	// The rows must stay in this order, because one object carries its status from each row to the
	// next. The start is exclusive and the end inclusive: 0.25 still waits and 0.5 still runs.
	// Past the end there is one update of ending, at 0.625, and the update after it expires.
	const struct
	{
		FLOAT Pct;
		BYTE Status;
		// Only the expired step returns 0; waiting and ending still return 1, so the result does
		// not say whether the sub-action is active.
		UBOOL Result;
	} Steps[] = {
	    {0.125f, SASTATUS_Waiting, 1}, {0.25f, SASTATUS_Waiting, 1}, {0.375f, SASTATUS_Running, 1},
	    {0.5f, SASTATUS_Running, 1},   {0.625f, SASTATUS_Ending, 1}, {0.75f, SASTATUS_Expired, 0},
	};
	// Delay and duration are both zero: the step goes by the window percentages set below, not by
	// these times.
	UMatSubAction* S = MakeSubAction(0.f, 0.f);
	S->StartPct = 0.25f;
	S->EndPct = 0.5f;
	S->SpanPct = 0.25f;
	for (const auto& Step : Steps)
	{
		// The base step takes no scene, so null is enough here.
		EXPECT_EQ(S->Update(Step.Pct, nullptr), Step.Result) << Step.Pct;
		EXPECT_EQ(S->Status, Step.Status) << Step.Pct;
	}
	// A waiting sub-action whose whole window is behind goes straight to
	// ending.
	S->Status = SASTATUS_Waiting;
	// The status decides as well as the position: at 0.9 an ending sub-action would expire, but a
	// waiting one gets its ending update first, so its final value can still be applied when a
	// long frame jumps over the window.
	EXPECT_TRUE(S->Update(0.9f, nullptr));
	EXPECT_EQ(S->Status, SASTATUS_Ending);
}

TEST_F(FCineTest, StatusTextsAndRunning)
{
	// 1.25 is exact in binary and lies halfway between two one-decimal texts. The lines below
	// expect 1.2, the even digit; a formatter that rounds halves up would print 1.3.
	UMatSubAction* S = MakeSubAction(1.25f, 2.5f);
	const struct
	{
		// Plain numbers rather than the constants, so the test also pins which value carries which
		// text; 7 is outside the known states and must give a text, not a failure.
		BYTE Status;
		const char* Text;
		// Ending counts as running, since that update still has an effect to apply.
		UBOOL Running;
	} Cases[] = {{0, "SASTATUS_Waiting", 0},
	             {1, "SASTATUS_Running", 1},
	             {2, "SASTATUS_Ending", 1},
	             {3, "SASTATUS_Expired", 0},
	             {7, "Unknown", 0}};
	for (const auto& C : Cases)
	{
		S->Status = C.Status;
		EXPECT_EQ(Narrow(*S->GetStatusDesc()), C.Text);
		EXPECT_EQ(S->IsRunning(), C.Running) << C.Text;
	}
	S->Status = SASTATUS_Running;
	// The base line has no line feed; the derived kinds add their own fields after it and end the
	// line themselves.
	EXPECT_EQ(Narrow(*S->GetStatString()), "TYPE : , Status : SASTATUS_Running, Delay : 1.2, Duration : 2.5");
	S->TypeLabel = TEXT("Shake");
	EXPECT_EQ(Narrow(*S->GetStatString()), "TYPE : Shake, Status : SASTATUS_Running, Delay : 1.2, Duration : 2.5");

	// An orientation sub-action never runs in the editor.
	USubActionOrientation* O = Make<USubActionOrientation>();
	// The status stays at running through both checks, so the change of answer comes from the
	// editor flag alone, which is read at the time of the call.
	O->Status = SASTATUS_Running;
	EXPECT_TRUE(O->IsRunning());
	GIsEditor = 1;
	EXPECT_FALSE(O->IsRunning());
}

// A map load's layout check names a scene manager whose script size
// differs, and ends the program.
TEST_F(FCineTest, AScriptSceneManagerOfAnotherSizeIsReported)
{
	// The block runs in a child process, so the enlarged class size does not reach other tests.
	// The script size is the native size plus 8, and the message must show both numbers. The text
	// is matched against the child's error output, which is why the capture echoes. If the check
	// returned, exit(0) would end the child with the wrong code and fail the test. The plus signs
	// are escaped because the expected text is a regular expression.
	EXPECT_EXIT(
	    {
		    UGameEngine* Engine =
		        ConstructObject<UGameEngine>(UGameEngine::StaticClass(), UObject::GetTransientPackage());
		    UClass* Class = ASceneManager::StaticClass();
		    const INT Native = Class->NativeSize;
		    Class->SetPropertiesSize(Native + 8);
		    FCineCapture Capture;
		    Capture.bEcho = true;
		    Engine->VerifyClasses();
		    exit(0);
	    },
	    ::testing::ExitedWithCode(1),
	    "VERIFY: Class ASceneManager size problem; Script=" + std::to_string(sizeof(ASceneManager) + 8) +
	        " C\\+\\+=" + std::to_string(sizeof(ASceneManager)));
}
