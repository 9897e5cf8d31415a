/*
 * Checks that TTransArray acts as a plain TArray while GUndo is null and otherwise reports changes
 * to the recorder set there. FUndoScope points GUndo at an FRecorder, whose SaveArray serialises
 * the reported range during the call, so a test can tell whether the report came before or after
 * the change. Additions report with Oper 1 once the array has grown; removals (-1) and
 * modifications (0) report while the old values are still there. Most tests fill their arrays
 * before the scope starts, which keeps the set-up out of the record.
 */
#include "TestSupport.h"
#include "ZrTransArray.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
using ZrTest::FBytes;
using ZrTest::ToBytes;

// SaveArray fills this by position, so the order of the members must match its initialiser list.
struct FRecordedArrayCall
{
	UObject* Object;
	FArray* Array;
	INT Index, Count, Oper, ElementSize;
	INT NumAtCall;  // the array's count when the call came
	FBytes Saved;   // the reported elements, through the serialiser
	INT LiveAtCall; // records alive when the call came
	STRUCT_AR Serializer;
	STRUCT_DTOR Destructor;
};

INT GLiveNodes = 0;

// A node-like record: an array member, a destructor that matters.
struct FTestNode
{
	INT Id = 0;
	TArray<INT> Links;
	FTestNode() { GLiveNodes++; }
	// Written out because a generated copy constructor would not count, while the destructor would
	// still count down.
	FTestNode(const FTestNode& Other) : Id(Other.Id), Links(Other.Links) { GLiveNodes++; }
	~FTestNode() { GLiveNodes--; }
	friend FArchive& operator<<(FArchive& Ar, FTestNode& N) { return Ar << N.Id << N.Links; }
};

// The undo recorder of these tests: keeps every call and what it could
// save of the reported range at that moment.
struct FRecorder : FTransactionBase
{
	std::vector<FRecordedArrayCall> Calls;
	std::vector<UObject*> Objects;
	void SaveObject(UObject* Object) override { Objects.push_back(Object); }
	void SaveArray(UObject* Object, FArray* Array, INT Index, INT Count, INT Oper, INT ElementSize,
	               STRUCT_AR Serializer, STRUCT_DTOR Destructor) override
	{
		FRecordedArrayCall Call{Object,       Array, Index,      Count,      Oper,      ElementSize,
		                        Array->Num(), {},    GLiveNodes, Serializer, Destructor};
		TArray<BYTE> Out;
		FBufferWriter W(Out);
		// FArray is untyped, so elements are found by byte offset: Index 2, Count 2 and
		// ElementSize 4 read offsets 8 and 12. The test against Num() stops a range that reaches
		// past the end.
		for (INT i = Index; i < Index + Count && i < Array->Num(); i++)
			Serializer(W, static_cast<BYTE*>(Array->GetData()) + static_cast<SIZE_T>(i) * ElementSize);
		Call.Saved = ToBytes(Out);
		Calls.push_back(Call);
	}
};

// Leaves GUndo null instead of restoring an earlier value, so scopes must not nest. Declared after
// the array, it is destroyed first, and the array then goes without a recorder; a failed ASSERT
// also resets GUndo this way.
struct FUndoScope
{
	FRecorder Recorder;
	FUndoScope() { GUndo = &Recorder; }
	~FUndoScope() { GUndo = nullptr; }
};

// Made-up addresses, used for identity alone: no object lies there, so they must not be
// dereferenced.
UObject* const Owner = reinterpret_cast<UObject*>(static_cast<PTRINT>(0x1000));
UObject* Actor(INT i)
{
	return reinterpret_cast<UObject*>(static_cast<PTRINT>(0x2000 + 16 * i));
}

struct FTransacting : FBufferWriter
{
	explicit FTransacting(TArray<BYTE>& Out) : FBufferWriter(Out) { Transacting = 1; }
};
struct FTransactingReader : FBufferReader
{
	explicit FTransactingReader(const TArray<BYTE>& In) : FBufferReader(In) { Transacting = 1; }
};
} // namespace

ZR_DECLARE_RELOCATABLE(FTestNode)

TEST(TransArrayTest, WithoutRecorderBehavesAsPlainArray)
{
	ASSERT_EQ(GUndo, nullptr);
	TTransArray<INT> T(Owner);
	TArray<INT> P;
	EXPECT_EQ(T.GetOwner(), Owner);
	for (INT i = 0; i < 20; i++)
	{
		T(T.Add()) = i;
		P(P.Add()) = i;
	}
	// This is a second 7. Remove(3, 4) takes out 3 to 6 and leaves both, so RemoveItem meets a
	// duplicate.
	T.AddItem(7);
	P.AddItem(7);
	T.Remove(3, 4);
	P.Remove(3, 4);
	T.ModifyItem(2);
	T(2) = 99;
	P(2) = 99;
	T.ModifyAllItems();
	T.RemoveItem(7);
	P.RemoveItem(7);
	ASSERT_EQ(T.Num(), P.Num());
	EXPECT_EQ(T.Max(), P.Max());
	for (INT i = 0; i < T.Num(); i++)
		EXPECT_EQ(T(i), P(i));
	T.Empty(5);
	P.Empty(5);
	EXPECT_EQ(T.Num(), 0);
	EXPECT_EQ(T.Max(), P.Max());
}

TEST(TransArrayTest, AddingToActorListReportsAfterGrowing)
{
	TTransArray<UObject*> Actors(Owner);
	for (INT i = 0; i < 5; i++)
		Actors.AddItem(Actor(i));
	FUndoScope Undo;
	Actors.AddItem(Actor(5));
	ASSERT_EQ(Undo.Recorder.Calls.size(), 1u);
	const FRecordedArrayCall& C = Undo.Recorder.Calls[0];
	EXPECT_EQ(C.Object, Owner);
	EXPECT_EQ(C.Array, static_cast<FArray*>(&Actors));
	EXPECT_EQ(C.Index, 5);
	EXPECT_EQ(C.Count, 1);
	EXPECT_EQ(C.Oper, 1);
	EXPECT_EQ(C.ElementSize, INT(sizeof(UObject*)));
	EXPECT_EQ(C.NumAtCall, 6);
	EXPECT_EQ(Actors.Num(), 6);

	// Raw additions and insertions report the new range.
	Actors.Add(2);
	Actors.Insert(1, 3);
	ASSERT_EQ(Undo.Recorder.Calls.size(), 3u);
	// Six elements were present, so the raw ones take indices 6 and 7 and the count is already 8.
	EXPECT_EQ(Undo.Recorder.Calls[1].Index, 6);
	EXPECT_EQ(Undo.Recorder.Calls[1].Count, 2);
	EXPECT_EQ(Undo.Recorder.Calls[1].NumAtCall, 8);
	EXPECT_EQ(Undo.Recorder.Calls[2].Index, 1);
	EXPECT_EQ(Undo.Recorder.Calls[2].Count, 3);
	EXPECT_EQ(Undo.Recorder.Calls[2].Oper, 1);
}

TEST(TransArrayTest, EmptyingReportsBeforeDestroying)
{
	TTransArray<FTestNode> Nodes(Owner);
	for (INT i = 0; i < 7; i++)
	{
		FTestNode* N = new (Nodes) FTestNode;
		N->Id = i;
		N->Links.AddItem(i * 10);
	}
	// Taken before emptying: an equal LiveAtCall proves that no node had been destroyed when the
	// report came.
	const INT Live = GLiveNodes;
	FUndoScope Undo;
	Nodes.Empty();
	ASSERT_EQ(Undo.Recorder.Calls.size(), 1u);
	const FRecordedArrayCall& C = Undo.Recorder.Calls[0];
	EXPECT_EQ(C.Index, 0);
	EXPECT_EQ(C.Count, 7);
	EXPECT_EQ(C.Oper, -1);
	EXPECT_EQ(C.ElementSize, INT(sizeof(FTestNode)));
	EXPECT_EQ(C.NumAtCall, 7);
	EXPECT_EQ(C.LiveAtCall, Live);
	EXPECT_EQ(GLiveNodes, Live - 7);
	// Each node was saved with its id and links: 4 + 1 + 4 bytes.
	EXPECT_EQ(C.Saved.size(), 7u * 9);
	// The second node: Id 1 in four little-endian bytes, a one-byte count of 1, then the link 10.
	EXPECT_EQ(FBytes(C.Saved.begin() + 9, C.Saved.begin() + 18), FBytes({1, 0, 0, 0, 1, 10, 0, 0, 0}));
}

TEST(TransArrayTest, RemovalAndModificationReportOldValues)
{
	TTransArray<INT> A(Owner);
	for (INT i = 0; i < 6; i++)
		A.AddItem(100 + i);
	FUndoScope Undo;
	A.Remove(2, 2);
	A.ModifyItem(1);
	A.ModifyAllItems();
	ASSERT_EQ(Undo.Recorder.Calls.size(), 3u);
	const FRecordedArrayCall& R = Undo.Recorder.Calls[0];
	EXPECT_EQ(R.Index, 2);
	EXPECT_EQ(R.Count, 2);
	EXPECT_EQ(R.Oper, -1);
	EXPECT_EQ(R.NumAtCall, 6);
	EXPECT_EQ(R.Saved, FBytes({102, 0, 0, 0, 103, 0, 0, 0}));
	EXPECT_EQ(Undo.Recorder.Calls[1].Index, 1);
	EXPECT_EQ(Undo.Recorder.Calls[1].Count, 1);
	EXPECT_EQ(Undo.Recorder.Calls[1].Oper, 0);
	EXPECT_EQ(Undo.Recorder.Calls[2].Index, 0);
	// Removing 102 and 103 left 100, 101, 104 and 105, hence four items here and 104 at index 2.
	EXPECT_EQ(Undo.Recorder.Calls[2].Count, 4);
	EXPECT_EQ(Undo.Recorder.Calls[2].Oper, 0);
	EXPECT_EQ(A.Num(), 4);
	EXPECT_EQ(A(2), 104);
}

TEST(TransArrayTest, DestructCallbackRunsTheElementDestructor)
{
	TTransArray<FTestNode> Nodes(Owner);
	FUndoScope Undo;
	Nodes.AddZeroed(1);
	::new (&Nodes(0)) FTestNode;
	// Constructing the node in place bypasses the array, so AddZeroed accounts for the single
	// report.
	ASSERT_EQ(Undo.Recorder.Calls.size(), 1u);
	const INT Live = GLiveNodes;
	// Raw storage is not destroyed on leaving the scope, so the callback makes the one destructor
	// call that Copy needs.
	alignas(FTestNode) BYTE Storage[sizeof(FTestNode)];
	FTestNode* Copy = ::new (Storage) FTestNode(Nodes(0));
	Copy->Links.AddItem(1);
	Undo.Recorder.Calls[0].Destructor(Copy);
	EXPECT_EQ(GLiveNodes, Live);
	// Trivial elements have nothing to destroy.
	TTransArray<INT>::DestructItem(nullptr);
}

TEST(TransArrayTest, TransactingArchiveLeavesTheArrayAlone)
{
	TTransArray<INT> A(Owner);
	A.AddItem(1);
	A.AddItem(2);

	TArray<BYTE> Out;
	FTransacting T(Out);
	T << A;
	EXPECT_EQ(Out.Num(), 0);

	TArray<BYTE> Stored;
	FBufferWriter W(Stored);
	W << A;
	EXPECT_EQ(ToBytes(Stored), FBytes({2, 1, 0, 0, 0, 2, 0, 0, 0}));

	TTransArray<INT> B(Owner);
	B.AddItem(9);
	FTransactingReader TR(Stored);
	TR << B;
	ASSERT_EQ(B.Num(), 1);
	EXPECT_EQ(B(0), 9);
	// Reading must skip the array just as writing does, without consuming even the count byte, or
	// the two would fall out of step.
	EXPECT_EQ(TR.Tell(), 0);

	FBufferReader R(Stored);
	R << B;
	// An ordinary reader replaces the contents: two elements, not three with the old 9 in front.
	ASSERT_EQ(B.Num(), 2);
	EXPECT_EQ(B(1), 2);
}
