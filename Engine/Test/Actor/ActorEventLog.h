// Script actor classes that record the attachment and touching events they
// receive (how often, when in a sequence shared by the class's instances,
// and the actor passed).
#pragma once

#include "ActorTestSupport.h"

#include <map>
#include <string>
#include <vector>

namespace ZrActorTest
{
// One log describes one generated class and holds no results itself. The counts live in script
// properties on each actor, and the log reads them through the property offsets.
class FActorEventLog
{
public:
	UClass* Class = nullptr;

	// The recorder derived from Super (AActor, APawn...), made once.
	static const FActorEventLog& Get(UClass* Super)
	{
		// Adding to a std::map doesn't move its elements, so a reference handed out earlier stays
		// valid when a log for another super class is built.
		static std::map<UClass*, FActorEventLog> Logs;
		FActorEventLog& Log = Logs[Super];
		if (!Log.Class)
			Log.Build(Super);
		return Log;
	}

	INT Count(UObject* Obj, FName Event) const { return Int(Obj, Find(Event).Count); }
	// The sequence is shared and isn't reset between tests, so compare two results with each other
	// and don't expect fixed numbers.
	INT At(UObject* Obj, FName Event) const { return Int(Obj, Find(Event).At); }
	UObject* Other(UObject* Obj, FName Event) const
	{
		const FRecorder& R = Find(Event);
		// BaseChange carries no actor and has no such property, so the answer for it is null.
		return R.Other ? *reinterpret_cast<UObject**>(reinterpret_cast<BYTE*>(Obj) + R.Other->Offset) : nullptr;
	}

private:
	struct FRecorder
	{
		FName Event;
		UProperty* Count = nullptr;
		UProperty* At = nullptr;
		UProperty* Other = nullptr;
	};
	std::vector<FRecorder> Recorders;
	UProperty* Seq = nullptr;

	static INT Int(UObject* Obj, UProperty* P)
	{
		return *reinterpret_cast<INT*>(reinterpret_cast<BYTE*>(Obj) + P->Offset);
	}
	const FRecorder& Find(FName Event) const
	{
		for (const FRecorder& R : Recorders)
			if (R.Event == Event)
				return R;
		ADD_FAILURE() << "no recorder for " << Narrow(*Event);
		// After the failure is reported, the first recorder keeps the test running. Build has
		// always added some by then.
		return Recorders[0];
	}

	void Build(UClass* Super)
	{
		const FString Name = FString(TEXT("EventLog")) + Super->GetName();
		FScriptClassBuilder B(TEXT("ActorTestScripts"), *Name, Super);
		// Must come before the recorders, whose script code refers to this property.
		Seq = B.AddProperty(TEXT("Seq"), FSkType::Int());
		AddRecorder(B, NAME_Attach, true);
		AddRecorder(B, NAME_Detach, true);
		AddRecorder(B, NAME_BaseChange, false);
		AddRecorder(B, NAME_Touch, true);
		AddRecorder(B, NAME_UnTouch, true);
		AddRecorder(B, NAME_LostChild, true);
		EXPECT_TRUE(B.Finish()) << Narrow(*B.GetError());
		Class = B.GetClass();
		Class->AddToRoot();
	}
	void AddRecorder(FScriptClassBuilder& B, FName Event, bool HasOther)
	{
		FRecorder R;
		R.Event = Event;
		const FString Base(*Event);
		R.Count = B.AddProperty(*(Base + TEXT("Count")), FSkType::Int());
		R.At = B.AddProperty(*(Base + TEXT("At")), FSkType::Int());
		if (HasOther)
			R.Other = B.AddProperty(*(Base + TEXT("Other")), FSkType::Object(AActor::StaticClass()));
		UFunction* F = B.AddFunction(*Event);
		// The parameter is declared only for events that pass an actor, so that the recorder
		// matches how the event is called.
		UProperty* Parm = HasOther ? B.AddParm(F, TEXT("Other"), FSkType::Object(AActor::StaticClass())) : nullptr;
		FScriptAssembler A;
		A.Token(EX_Let).InstanceVar(R.Count).Native(146).InstanceVar(R.Count).IntOne().EndParms();
		// The sequence lives in the class defaults, shared by every instance.
		A.Token(EX_Let).DefaultVar(Seq).Native(146).DefaultVar(Seq).IntOne().EndParms();
		// Copied after the sequence has been advanced, so each event that any instance receives
		// gets a higher number than the one before.
		A.Token(EX_Let).InstanceVar(R.At).DefaultVar(Seq);
		if (Parm)
			A.Token(EX_Let).InstanceVar(R.Other).LocalVar(Parm);
		A.Token(EX_Return).Nothing();
		A.Token(EX_EndOfScript);
		B.SetCode(F, A);
		Recorders.push_back(R);
	}
};
} // namespace ZrActorTest
