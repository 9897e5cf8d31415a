// Helpers of the cinematics tests: scenes built in memory from actions of
// given durations and interpolation points at given places, and a capture
// of the log and of map-check entries.
#pragma once

#include "Actor/ActorTestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace ZrCineTest
{
using ZrActorTest::Make;
using ZrActorTest::Narrow;

// Keeps the log's lines and the map-check entries while it lives.
class FCineCapture : public FFeedbackContext
{
public:
	struct FEntry
	{
		INT Type;
		void* Object;
		std::string Text;
	};
	std::vector<std::string> Lines;
	std::vector<FEntry> MapChecks;
	// Also writes each line to the standard error (for a child process
	// whose lines a death test reads).
	bool bEcho = false;

	FCineCapture() : SavedLog(GLog), SavedWarn(GWarn), SavedSysCreated(GSysCreated)
	{
		GLog = this;
		GWarn = this;
		GSysCreated = 1;
	}
	~FCineCapture()
	{
		GLog = SavedLog;
		GWarn = SavedWarn;
		GSysCreated = SavedSysCreated;
	}
	void Serialize(const TCHAR* V, EName Event) override
	{
		Lines.push_back((Event == NAME_Warning ? std::string("Warning: ") : std::string()) + Narrow(V));
		if (bEcho)
			fprintf(stderr, "%s\n", Lines.back().c_str());
	}
	UBOOL YesNo(const TCHAR*) override { return 1; }
	void BeginSlowTask(const TCHAR*, UBOOL) override {}
	void EndSlowTask() override {}
	UBOOL StatusUpdate(INT, INT, const TCHAR*) override { return 1; }
	void SetContext(FContextSupplier*) override {}
	void MapCheck_Add(INT Type, void* Object, const TCHAR* Text) override
	{
		MapChecks.push_back({Type, Object, Narrow(Text)});
	}
	INT Count(const std::string& Text) const
	{
		INT N = 0;
		for (const std::string& L : Lines)
			N += L.find(Text) != std::string::npos;
		return N;
	}

private:
	FOutputDevice* SavedLog;
	FFeedbackContext* SavedWarn;
	UBOOL SavedSysCreated;
};

// An interpolation point at a place, turned by a rotation.
inline AInterpolationPoint* MakePoint(const FVector& Where, const FRotator& Rotation = FRotator(0, 0, 0))
{
	AInterpolationPoint* P = Make<AInterpolationPoint>();
	P->Location = Where;
	P->Rotation = Rotation;
	return P;
}

// An action of a class that lasts Duration seconds and moves to Point.
template <class T = UActionMoveCamera> T* MakeAction(FLOAT Duration, AInterpolationPoint* Point = nullptr)
{
	T* A = Make<T>();
	A->Duration = Duration;
	A->InterpolationPoint = Point;
	return A;
}

// A sub-action of a class with its window in seconds.
template <class T = UMatSubAction> T* MakeSubAction(FLOAT Delay, FLOAT Duration)
{
	T* S = Make<T>();
	S->Delay = Delay;
	S->Duration = Duration;
	return S;
}

// A scene tagged Tag with the actions in order.
inline ASceneManager* MakeScene(std::initializer_list<UMatAction*> Actions, const TCHAR* Tag = TEXT("TestScene"))
{
	ASceneManager* Scene = Make<ASceneManager>();
	Scene->Tag = FName(Tag);
	for (UMatAction* A : Actions)
		Scene->SceneActions.AddItem(A);
	return Scene;
}

class FCineTest : public ::testing::Test
{
protected:
	void SetUp() override
	{
		ZrActorTest::StartObjects();
		SavedEditor = GIsEditor;
		GIsEditor = 0;
	}
	void TearDown() override
	{
		GIsEditor = SavedEditor;
		GMatineeTools.SelectedScene = nullptr;
		GMatineeTools.SelectedAction = nullptr;
		GMatineeTools.SelectedSubAction = nullptr;
	}
	UBOOL SavedEditor = 0;
};
} // namespace ZrCineTest
