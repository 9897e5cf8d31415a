// What the GUI tests share: the Engine and GUI classes with their script
// sides loaded from the install tree (Core.q, Engine.q, VAzar.q, RIraradede.q), a
// controller at a given screen size, components made and wired in code,
// script subclasses built with ScriptKit, every log line captured, a canvas
// that records the operations it is asked for, and a fake interaction
// master, client, viewport, input and console for the controller's passes.
#pragma once

#include "ObjectTestSupport.h"
#include "PackageTestSupport.h"
#include "ScriptKit.h"
#include "TestSupport.h"
#include "ZrGameInterface.h"
#include "ZrGameNatives.h"
#include "ZrInput.h"

#include <gtest/gtest.h>

#include <optional>

#include <string>
#include <vector>

namespace ZrGUITest
{
using ZrObjTest::Narrow;

// Native numbers of the Object library functions the test scripts call.
enum
{
	N_Add_IntInt = 146,
};

// Loads the script sides once per process; false when a package is missing.
// Opens the game's script packages by their files. After the fixture has
// closed every loader (each test's end) the packages stay in memory but
// their objects can no longer be imported from, and the search path does
// not hold the game's folder: a package loaded later that imports from
// them (a texture package) opens them again first.
inline UBOOL OpenGUIScripts()
{
	for (const char* Base : {ZR_GAME_DIR "/System/Core.q", ZR_GAME_DIR "/System/Engine.q",
	                         ZR_GAME_DIR "/System/VAzar.q", ZR_GAME_DIR "/System/RIraradede.q"})
		if (!UObject::LoadPackage(nullptr, *FString(appFromAnsi(Base)), LF_Quiet | LF_NoWarning))
			return 0;
	return 1;
}

// The scripts, once per process.
inline UBOOL LoadGUIScripts()
{
	static UBOOL Loaded = 0;
	if (!Loaded)
		Loaded = OpenGUIScripts();
	return Loaded;
}

template <class T> T* New(UClass* Class = T::StaticClass(), const TCHAR* Name = nullptr)
{
	return static_cast<T*>(UObject::StaticConstructObject(Class, UObject::GetTransientPackage(),
	                                                      Name ? FName(Name) : FName(NAME_None)));
}

class FGUITest : public ZrPkgTest::FPackageFixture
{
protected:
	void SetUp() override
	{
		FPackageFixture::SetUp();
		OldSysCreated = GSysCreated;
		GSysCreated = 1;
		OldScriptable = GIsScriptable;
		GIsScriptable = 1;
		GInitRunaway();
		RegisterEngineClasses();
		RegisterGameInterfaceClasses();
		// The content cache and play info the menus' lists read, before
		// Engine.q loads over their classes.
		RegisterGameNativesClasses();
		// The engine's names (its Init makes them in the game).
		if (ENGINE_CloseMenu == NAME_None)
			appInitEngineNames();
		ASSERT_TRUE(LoadGUIScripts());
		Controller = New<UGUIController>();
		Controller->AddToRoot();
		Controller->ResX = 640;
		Controller->ResY = 480;
		Log.emplace();
	}
	void TearDown() override
	{
		Log.reset();
		GGUISoundObserver = nullptr;
		Controller->RemoveFromRoot();
		GIsScriptable = OldScriptable;
		GSysCreated = OldSysCreated;
		FPackageFixture::TearDown();
	}

	// A page under the controller.
	UGUIPage* NewPage(const TCHAR* Name = nullptr)
	{
		UGUIPage* P = New<UGUIPage>(UGUIPage::StaticClass(), Name);
		P->Controller = Controller;
		return P;
	}
	// A component of Class inside Owner (and Owner's page).
	template <class T = UGUIComponent>
	T* NewChild(UGUIComponent* Owner, UClass* Class = T::StaticClass(), const TCHAR* Name = nullptr)
	{
		T* C = New<T>(Class, Name);
		C->Controller = Controller;
		C->MenuOwner = Owner;
		C->ParentPage = Owner ? (Owner->IsA(UGUIPage::StaticClass()) ? static_cast<UGUIPage*>(Owner) : Owner->ParentPage)
		                      : nullptr;
		if (UGUIMultiComponent* M = Cast<UGUIMultiComponent>(Owner))
			M->Controls.AddItem(C);
		return C;
	}

	UGUIController* Controller = nullptr;
	std::optional<ZrTest::FLogCapture> Log;
	UBOOL OldSysCreated = 0, OldScriptable = 0;
};

// A unique name per built class.
inline FString Unique(const TCHAR* Base)
{
	static INT Counter = 0;
	return FString::Printf(TEXT("%s%i"), Base, ++Counter);
}

// Count = Count + Delta as a statement.
inline void AddToCount(FScriptAssembler& A, UProperty* Count, INT Delta)
{
	A.Token(EX_Let).InstanceVar(Count).Native(N_Add_IntInt).InstanceVar(Count).IntConst(Delta).EndParms();
}

// The script type of an event table's parameter row (the kinds these
// tests' events pass).
inline FSkType ParmType(const FMemberRow& R)
{
	switch (R.Kind)
	{
	case EMemberKind::Byte:
		return FSkType::Byte();
	case EMemberKind::Int:
		return FSkType::Int();
	case EMemberKind::Bool:
		return FSkType::Bool();
	case EMemberKind::Float:
		return FSkType::Float();
	case EMemberKind::String:
		return FSkType::String();
	case EMemberKind::Object:
		return FSkType::Object(FindObject<UClass>(ANY_PACKAGE, R.Ref));
	default:
		ADD_FAILURE() << "no script type for " << Narrow(R.Name);
		return FSkType::Int();
	}
}

// The shape of an event by its parameter struct: UGUIComponentEvents::
// OnKeyEvent_Parms gives EventShape<UGUIComponentEvents::OnKeyEvent_Parms>().
template <class TParms>
const FMemberEvent& EventShape()
{
	return ZrEventShapeOf(static_cast<const TParms*>(nullptr));
}

// One counting function: its name, what it adds, and the event whose
// parameters it takes (none: a component Sender and a true answer when the
// class is made with bSenderBool, else nothing).
struct FCountingFunction
{
	const TCHAR* Name;
	INT Delta;
	const FMemberEvent* Shape = nullptr;
};

// A script subclass of Super with a Count and functions that add to it:
// each takes its event's parameters and answers true when the event has an
// answer.
struct FCountingClass
{
	UClass* Class = nullptr;
	UProperty* Count = nullptr;

	FCountingClass(UClass* Super, std::initializer_list<FCountingFunction> Funcs, UBOOL bSenderBool = 0)
	{
		FScriptClassBuilder B(TEXT("GUIScriptTest"), *Unique(TEXT("Counting")), Super);
		Count = B.AddProperty(TEXT("Count"), FSkType::Int());
		for (const FCountingFunction& Func : Funcs)
		{
			UFunction* F = B.AddFunction(Func.Name);
			UBOOL bAnswers = 0;
			if (Func.Shape)
			{
				for (INT i = 0; i < Func.Shape->NumParms; i++)
				{
					const FMemberRow& R = Func.Shape->Parms[i];
					if (R.Flags & CPF_ReturnParm)
					{
						B.AddReturn(F, ParmType(R));
						bAnswers = 1;
					}
					else
						B.AddParm(F, R.Name, ParmType(R),
						          ((R.Flags & CPF_OutParameter) ? DWORD(SK_CPF_OutParm) : 0) |
						              ((R.Flags & CPF_OptionalParameter) ? DWORD(SK_CPF_OptionalParm) : 0));
				}
			}
			else if (bSenderBool)
			{
				B.AddParm(F, TEXT("Sender"), FSkType::Object(UGUIComponent::StaticClass()));
				B.AddReturn(F, FSkType::Bool());
				bAnswers = 1;
			}
			FScriptAssembler A;
			AddToCount(A, Count, Func.Delta);
			if (bAnswers)
				A.Token(EX_Return).Token(EX_True);
			else
				A.Token(EX_Return).Nothing();
			EXPECT_TRUE(B.SetCode(F, A)) << Narrow(B.GetError());
		}
		EXPECT_TRUE(B.Finish()) << Narrow(B.GetError());
		Class = B.GetClass();
	}
	INT Of(UObject* Obj) const { return *reinterpret_cast<INT*>(reinterpret_cast<BYTE*>(Obj) + Count->Offset); }
};

/*-----------------------------------------------------------------------------
    The recording canvas and the fake engine objects (GUITestSupport.cpp).
-----------------------------------------------------------------------------*/

// One canvas operation as the canvas was asked for it.
struct FCanvasCall
{
	std::string Op;
	FLOAT X, Y, XL, YL, U, V, UL, VL;
	FColor Color;      // the pen colour at the call
	FPlane Modulation; // the colour modulation at the call
	BYTE Style;        // the render style at the call
	std::string Text;
	FPlane TileColor = FPlane(0, 0, 0, 0); // DrawTile's colour plane
	UMaterial* Material = nullptr;
	INT bOverrideAlpha = 0;
	FLOAT OverrideAlpha = 0.f;
};
std::vector<FCanvasCall>& Calls();

// A canvas that writes down the operations and measures text 7 pixels a
// character and 12 high.
class UGUIRecordingCanvas : public UCanvas
{
	DECLARE_CLASS(UGUIRecordingCanvas, UCanvas, CLASS_Transient, GUITest)
public:
	UGUIRecordingCanvas() {}
	// Pixels a character measures (tests may change it; 7 by default).
	static inline FLOAT CharWidth = 7.f;
	void Note(const char* Op, FLOAT X, FLOAT Y, FLOAT XL, FLOAT YL, FLOAT U = 0, FLOAT V = 0, FLOAT UL = 0,
	          FLOAT VL = 0, const TCHAR* Text = nullptr, UMaterial* M = nullptr, FPlane Tile = FPlane(0, 0, 0, 0))
	{
		FCanvasCall C{Op, X, Y, XL, YL, U, V, UL, VL, PenColor, ColorScale, RenderStyle,
		              Text ? ZrObjTest::Narrow(Text) : std::string()};
		C.TileColor = Tile;
		C.Material = M;
		C.bOverrideAlpha = bOverrideAlpha;
		C.OverrideAlpha = OverrideAlpha;
		Calls().push_back(C);
	}
	void DrawTile(UMaterial* M, FLOAT X, FLOAT Y, FLOAT XL, FLOAT YL, FLOAT U, FLOAT V, FLOAT UL, FLOAT VL, FLOAT,
	              FPlane Color, FPlane) override
	{
		Note("DrawTile", X, Y, XL, YL, U, V, UL, VL, nullptr, M, Color);
	}
	void DrawTileStretched(UMaterial* M, FLOAT L, FLOAT T, FLOAT W, FLOAT H) override
	{
		Note("DrawTileStretched", L, T, W, H, 0, 0, 0, 0, nullptr, M);
	}
	void DrawTileScaleBound(UMaterial* M, FLOAT L, FLOAT T, FLOAT W, FLOAT H) override
	{
		Note("DrawTileScaleBound", L, T, W, H, 0, 0, 0, 0, nullptr, M);
	}
	void DrawTileBound(UMaterial* M, FLOAT L, FLOAT T, FLOAT W, FLOAT H) override
	{
		Note("DrawTileBound", L, T, W, H, 0, 0, 0, 0, nullptr, M);
	}
	void DrawTileJustified(UMaterial*, FLOAT L, FLOAT T, FLOAT W, FLOAT H, BYTE J) override
	{
		Note("DrawTileJustified", L, T, W, H, FLOAT(J));
	}
	void DrawTileStretchedOrScaled(UMaterial* M, FLOAT L, FLOAT T, FLOAT W, FLOAT H, FLOAT SX, FLOAT SY) override
	{
		Note("DrawTileStretchedOrScaled", L, T, W, H, SX, SY, 0, 0, nullptr, M);
	}
	void DrawTextJustifiedText(BYTE J, FLOAT X1, FLOAT Y1, FLOAT X2, FLOAT Y2, const TCHAR* Text) override
	{
		Note("DrawTextJustified", X1, Y1, X2, Y2, FLOAT(J), 0, 0, 0, Text);
	}
	void ClippedStrLen(UFont*, FLOAT, FLOAT, FLOAT& XL, FLOAT& YL, const TCHAR* Text) override
	{
		XL = CharWidth * FLOAT(appStrlen(Text));
		YL = 12.f;
		Note("ClippedStrLen", XL, YL, 0, 0, 0, 0, 0, 0, Text);
	}
	void ClippedPrint(UFont*, FLOAT, FLOAT, UBOOL, const TCHAR* Text) override
	{
		Note("ClippedPrint", PenX, PenY, 0, 0, 0, 0, 0, 0, Text);
	}
	void WrapStringToArray(const TCHAR* Text, TArray<FString>* Out, FLOAT, UFont*, TCHAR) override
	{
		if (Text && *Text && Out)
			Out->AddItem(FString(Text));
	}
};

// The operations of one kind, in order.
inline std::vector<FCanvasCall> CallsOf(const char* Op)
{
	std::vector<FCanvasCall> Out;
	for (const FCanvasCall& C : Calls())
		if (C.Op == Op)
			Out.push_back(C);
	return Out;
}

class UGUITestClient : public UClient
{
	DECLARE_CLASS(UGUITestClient, UClient, CLASS_Transient, GUITest)
public:
	UGUITestClient() {}
};

// A viewport whose screen mode and window pointer the test sets.
class UGUITestViewport : public UViewport
{
	DECLARE_CLASS(UGUITestViewport, UViewport, CLASS_Transient, GUITest)
public:
	UGUITestViewport() {}
	UBOOL bTestFullscreen = 0;
	FLOAT WindowX = 0.f, WindowY = 0.f;
	std::vector<std::string> Commands;
	UBOOL IsFullscreen() override { return bTestFullscreen; }
	// Screen-mode toggles are written down; every other command runs.
	UBOOL Exec(const TCHAR* Cmd, FOutputDevice& Ar) override
	{
		if (appStricmp(Cmd, TEXT("togglefullscreen")) != 0)
			return UViewport::Exec(Cmd, Ar);
		Commands.push_back(ZrObjTest::Narrow(Cmd));
		return 1;
	}
	void UpdateMousePosition() override
	{
		WindowsMouseX = WindowX;
		WindowsMouseY = WindowY;
	}
};

// Input whose bindings the test names (one key per command) and whose
// commands are written down.
class UGUITestInput : public UInput
{
	DECLARE_CLASS(UGUITestInput, UInput, CLASS_Transient, GUITest)
public:
	UGUITestInput() {}
	BYTE ShotKey = 0;
	std::vector<std::string> Commands;
	UBOOL IsBoundTo(const TCHAR* Cmd, BYTE Key) const override
	{
		return Key && Key == ShotKey && appStricmp(Cmd, TEXT("SHOT")) == 0;
	}
	UBOOL Exec(const TCHAR* Cmd, FOutputDevice&) override
	{
		Commands.push_back(ZrObjTest::Narrow(Cmd));
		return 1;
	}
};

// A page that writes down the key events, typed characters, presses and
// releases it is offered and answers as told.
class UGUITestPage : public UGUIPage
{
	DECLARE_CLASS(UGUITestPage, UGUIPage, CLASS_Transient, GUITest)
public:
	UGUITestPage() {}
	UBOOL bAnswer = 0;
	std::vector<std::string>* Seen = nullptr;
	void Note(const std::string& S)
	{
		if (Seen)
			Seen->push_back(std::string(ZrObjTest::Narrow(GetName())) + " " + S);
	}
	UBOOL NativeKeyEvent(BYTE& Key, BYTE& State, FLOAT Delta) override
	{
		Note("Key " + std::to_string(Key) + " " + std::to_string(State) + " " + std::to_string(Delta));
		return bAnswer;
	}
	UBOOL NativeKeyType(BYTE& Key, TCHAR Unicode) override
	{
		Note("Type " + std::to_string(Key) + " " + std::to_string(INT(Unicode)));
		return bAnswer;
	}
	UBOOL MousePressed(UBOOL bRepeat) override
	{
		Note(bRepeat ? "Hold" : "Press");
		return bAnswer;
	}
	UBOOL MouseReleased() override
	{
		Note("Release");
		return bAnswer;
	}
};

// The controller inside a client with one 640 x 480 viewport: its canvas
// records, its input and console are fakes, its player controller has a
// level info (time dilation 1).
class FGUIControllerTest : public FGUITest
{
protected:
	void SetUp() override
	{
		FGUITest::SetUp();
		Calls().clear();
		UGUIRecordingCanvas::CharWidth = 7.f;
		Client = New<UGUITestClient>();
		Client->AddToRoot();
		Viewport = ConstructObject<UGUITestViewport>(UGUITestViewport::StaticClass(), Client);
		Client->Viewports.AddItem(Viewport);
		Viewport->SizeX = 640;
		Viewport->SizeY = 480;
		Canvas = New<UGUIRecordingCanvas>();
		Canvas->ScreenWidth = 640;
		Canvas->ScreenHeight = 480;
		Canvas->ClipWidth = 640.f;
		Canvas->ClipHeight = 480.f;
		Canvas->ColorScale = FPlane(1, 1, 1, 1);
		Viewport->Canvas = Canvas;
		Input = New<UGUITestInput>();
		Viewport->Input = Input;
		Master = New<UInteractionMaster>();
		Master->Client = Client;
		Client->InteractionMaster = Master;
		Player = New<APlayerController>();
		Info = New<ALevelInfo>();
		Info->TimeDilation = 1.f;
		Player->Level = Info;
		Viewport->Actor = Player;
		Controller->OwnerViewport = Viewport;
		Controller->OwnerMaster = Master;
		Controller->RepeatInterval = 0.1f;
		Controller->PointerSpeed = 1.f;
		Controller->bMouseEnabled = 1;
	}
	void TearDown() override
	{
		Viewport->Canvas = nullptr;
		Viewport->Input = nullptr;
		Viewport->Actor = nullptr;
		Controller->OwnerViewport = nullptr;
		Controller->OwnerMaster = nullptr;
		Client->RemoveFromRoot();
		FGUITest::TearDown();
	}
	// A test page on the stack (made active with bActive).
	UGUITestPage* PushPage(const TCHAR* Name, UBOOL bActive = 1)
	{
		UGUITestPage* P = New<UGUITestPage>(UGUITestPage::StaticClass(), Name);
		P->Controller = Controller;
		P->Seen = &Seen;
		Controller->MenuStack.AddItem(P);
		if (bActive)
			Controller->ActivePage = P;
		return P;
	}
	// A style whose every entry draws with one GUI font naming one engine
	// font, its images, colours and insets plain.
	UGUIStyles* NewStyle(INT InsetLeft = 0, INT InsetRight = 0)
	{
		if (!FontPackage)
		{
			FontPackage = UObject::CreatePackage(nullptr, *Unique(TEXT("GUIFonts")));
			ConstructObject<UFont>(UFont::StaticClass(), FontPackage, FName(TEXT("F0")));
		}
		UGUIFont* Font = New<UGUIFont>();
		Font->FontNames.AddItem(FString(FontPackage->GetName()) + TEXT(".F0"));
		UGUIStyles* S = New<UGUIStyles>();
		for (INT i = 0; i < 15; i++)
			S->Fonts[i] = Font;
		for (INT s = 0; s < MS_MAX; s++)
		{
			S->TextColors[s] = FColor(255, 255, 255, 255);
			S->RenderStyles[s] = 1;
		}
		S->BorderInsets[0] = InsetLeft;
		S->BorderInsets[2] = InsetRight;
		return S;
	}
	// A component of Class in Owner at a pixel rectangle.
	template <class T = UGUIComponent>
	T* Place(UGUIComponent* Owner, UClass* Class, FLOAT L, FLOAT T0, FLOAT W, FLOAT H, const TCHAR* Name = nullptr)
	{
		T* C = NewChild<T>(Owner, Class, Name);
		C->bPixelDims = 1;
		C->bAcceptsInput = 1;
		C->SetDims(W, H, L, T0);
		C->UpdateBounds();
		return C;
	}

	UBOOL Key(BYTE K, BYTE Action, FLOAT Delta = 0.f)
	{
		return Controller->NativeKeyEvent(K, Action, Delta);
	}

	UGUITestClient* Client = nullptr;
	UGUITestViewport* Viewport = nullptr;
	UGUIRecordingCanvas* Canvas = nullptr;
	UGUITestInput* Input = nullptr;
	UInteractionMaster* Master = nullptr;
	APlayerController* Player = nullptr;
	ALevelInfo* Info = nullptr;
	UPackage* FontPackage = nullptr;
	std::vector<std::string> Seen;
};
} // namespace ZrGUITest
