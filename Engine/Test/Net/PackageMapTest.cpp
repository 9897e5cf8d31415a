// The package map on packages written by the tests' package writer: the
// order of packages, object and name indices, older generations, the wire
// forms of names and objects (through a connection's map), forged objects.
#include "NetTestSupport.h"
#include "PackageTestSupport.h"
#include "ScriptKit.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

using namespace ZrNetTest;
using namespace ZrPkgTest;

namespace
{
// Tests fill this by position, so the member order is part of its use: objects, names, imported
// packages, flags, older generations. The lists only view arrays made by the caller's braces,
// which last until the end of the full expression; pass a spec straight to PlainPackage and don't
// keep one.
struct FPkgSpec
{
	std::initializer_list<const TCHAR*> Objects;
	std::initializer_list<const TCHAR*> Names = {};
	std::initializer_list<const TCHAR*> ImportedPackages = {};
	DWORD Flags = PKG_Downloadable;
	// Generations before the current one, oldest first. The current one is not listed: two entries
	// here give a package whose LocalGeneration is 3, none gives 1.
	std::initializer_list<FGenerationInfo> Older = {};
};

// A package of text buffers (a plain Core class).
TArray<BYTE> PlainPackage(const FPkgSpec& S)
{
	FTestPackage P;
	P.PackageFlags = S.Flags;
	for (const FGenerationInfo& G : S.Older)
		P.OlderGenerations.AddItem(G);
	// Comes first because its result is the outer of the class import below it.
	const INT Core = P.Import(TEXT("Core"), TEXT("Package"), 0, TEXT("Core"));
	const INT ObjectClass = P.Import(TEXT("Core"), TEXT("Class"), Core, TEXT("TextBuffer"));
	// Names the package only, with no object in it. That is enough for AddLinker to follow the
	// import.
	for (const TCHAR* Pkg : S.ImportedPackages)
		P.Import(TEXT("Core"), TEXT("Package"), 0, Pkg);
	// The writer's table holds other names too, so a test finds a name's position with NameIndexIn
	// and doesn't assume it.
	for (const TCHAR* N : S.Names)
		P.Name(N);
	// Export order is list order, and the tests' object indices count on it: the second entry of
	// Objects is export 1.
	for (const TCHAR* O : S.Objects)
		P.Export(ObjectClass, 0, 0, O, P.TextBufferData());
	return P.Write();
}

// Gives each test an empty map of its own. After AddLinker, or after changing an entry of List, a
// test calls Compute before it relies on any index or count.
class PackageMapTest : public FPackageFixture
{
protected:
	void SetUp() override
	{
		EnsureNetObjects();
		FPackageFixture::SetUp();
		ResetAllLoaders();
		Map = ConstructObject<UPackageMap>(UPackageMap::StaticClass());
	}
	void TearDown() override
	{
		appNetDestroyObject(Map);
		FPackageFixture::TearDown();
	}
	// Writes the bytes to the fixture's folder and opens a linker on that file without making its
	// exports. The callers check the result for null before using it.
	ULinkerLoad* Open(const char* File, const TArray<BYTE>& Bytes)
	{
		const FString Path = Dir.Save(File, Bytes);
		UObject::BeginLoad();
		ULinkerLoad* L = UObject::GetPackageLinker(nullptr, *Path, LF_Quiet | LF_NoWarning, nullptr, nullptr, 0);
		UObject::EndLoad();
		return L;
	}
	// The position in this package's own name table, or INDEX_NONE. A wire index also needs the
	// name counts of the packages listed before it.
	INT NameIndexIn(ULinkerLoad* L, const TCHAR* Name)
	{
		for (INT i = 0; i < L->NameMap.Num(); i++)
			if (L->NameMap(i) == FName(Name))
				return i;
		return INDEX_NONE;
	}
	UPackageMap* Map = nullptr;
};
} // namespace

TEST_F(PackageMapTest, PackagesAndTheirImportsNumberObjectsAndNamesInOrder)
{
	// MapB is opened before A so that its loader exists when A's imports are followed. Opening
	// order doesn't decide list order: A still comes first.
	ULinkerLoad* B = Open("MapB.q", PlainPackage({{TEXT("B0"), TEXT("B1")}, {TEXT("Shared"), TEXT("OnlyB")}}));
	ULinkerLoad* A = Open("MapA.q", PlainPackage({{TEXT("A0"), TEXT("A1"), TEXT("A2")}, {TEXT("Shared")}, {TEXT("MapB")}}));
	ASSERT_TRUE(A && B);
	EXPECT_EQ(Map->AddLinker(A), 0);
	// A imports MapB, whose loader is open: it follows A.
	ASSERT_EQ(Map->List.Num(), 2);
	EXPECT_EQ(Map->List(1).Linker, B);
	// Adding a package that is already listed returns its place and makes no second entry. Core,
	// which both packages import, takes no place either.
	EXPECT_EQ(Map->AddLinker(B), 1);
	// Bases stay INDEX_NONE until Compute assigns them.
	EXPECT_EQ(Map->List(0).ObjectBase, INDEX_NONE);
	Map->Compute();
	// A's three exports take 0 to 2 and B's two take 3 and 4, so the maximum is a count, one past
	// the last index.
	EXPECT_EQ(Map->MaxObjectIndex, 5);
	EXPECT_EQ(Map->GetMaxObjectIndex(), 5);
	// Whole name tables are added up, so "Shared" is counted in both packages although only A's
	// entry is ever sent.
	EXPECT_EQ(Map->MaxNameIndex, A->NameMap.Num() + B->NameMap.Num());
	EXPECT_EQ(Map->List(1).ObjectBase, 3);
	EXPECT_EQ(Map->List(1).NameBase, A->NameMap.Num());
	EXPECT_EQ(Map->List(0).LocalGeneration, 1);
	// With no word from the other side, the remote generation starts equal to the local one.
	EXPECT_EQ(Map->List(0).RemoteGeneration, 1);
	EXPECT_EQ(Map->List(0).FileSize, A->TotalSize());
	EXPECT_EQ(Map->List(0).DownloadSize, A->TotalSize());
	EXPECT_NE(Map->List(0).FileName.Len(), 0);
	EXPECT_TRUE(Map->SupportsPackage(A->LinkerRoot));
	EXPECT_FALSE(Map->SupportsPackage(UObject::GetTransientPackage()));

	// The first package holding a name gives its wire index.
	EXPECT_EQ(Map->NameToWire(FName(TEXT("Shared")).GetIndex()), NameIndexIn(A, TEXT("Shared")));
	EXPECT_EQ(Map->NameToWire(FName(TEXT("OnlyB")).GetIndex()), A->NameMap.Num() + NameIndexIn(B, TEXT("OnlyB")));

	// Objects by index, loaded on demand, and back.
	EXPECT_EQ(Map->IndexToObject(4, 0), nullptr);
	// Index 4 is B's base 3 plus export 1. The second argument asks for loading; with 0 the same
	// index gave null because B1 did not exist yet.
	UObject* B1 = Map->IndexToObject(4, 1);
	ASSERT_TRUE(B1);
	EXPECT_EQ(ZrNetTest::NarrowAscii(B1->GetName()), "B1");
	EXPECT_EQ(Map->ObjectToIndex(B1), 4);
	EXPECT_EQ(Map->IndexToObject(5, 1), nullptr);
	EXPECT_EQ(Map->IndexToObject(-1, 1), nullptr);
	EXPECT_EQ(Map->ObjectToIndex(nullptr), INDEX_NONE);
	EXPECT_EQ(Map->ObjectToIndex(UObject::GetTransientPackage()), INDEX_NONE);
}

TEST_F(PackageMapTest, ServerSideOnlyPackageIsNeverListed)
{
	ULinkerLoad* S = Open("ServerOnly.q", PlainPackage({{TEXT("S0")}, {}, {}, PKG_NoPackageMap}));
	ASSERT_TRUE(S);
	// A refusal leaves no gap: the next package added gets place 0.
	EXPECT_EQ(Map->AddLinker(S), INDEX_NONE);
	EXPECT_EQ(Map->List.Num(), 0);
	// Not downloadable: no file name.
	ULinkerLoad* N = Open("NoDownload.q", PlainPackage({{TEXT("N0")}, {}, {}, 0}));
	EXPECT_EQ(Map->AddLinker(N), 0);
	EXPECT_EQ(Map->List(0).FileName.Len(), 0);
}

TEST_F(PackageMapTest, OlderRemoteGenerationSeesOnlyItsObjectsAndNames)
{
	// Generation 1: 1 export, 3 names; 2: 2 exports, 5 names; now 3 exports.
	ULinkerLoad* G = Open("Gens.q", PlainPackage({{TEXT("G0"), TEXT("G1"), TEXT("G2")},
	                                             {},
	                                             {},
	                                             PKG_Downloadable,
	                                             {FGenerationInfo(1, 3), FGenerationInfo(2, 5)}}));
	ASSERT_TRUE(G);
	ASSERT_EQ(Map->AddLinker(G), 0);
	// Remote 1 and 2 give the counts stored for those generations, and 3 is the current one. 0 and
	// -7 name no generation and fall back to the current counts.
	struct
	{
		INT Remote;
		INT Objects;
		INT Names;
	} const Cases[] = {
	    {1, 1, 3}, {2, 2, 5}, {3, 3, G->NameMap.Num()}, {0, 3, G->NameMap.Num()}, {-7, 3, G->NameMap.Num()},
	};
	for (const auto& C : Cases)
	{
		Map->List(0).RemoteGeneration = C.Remote;
		Map->Compute();
		EXPECT_EQ(Map->List(0).LocalGeneration, 3);
		EXPECT_EQ(Map->List(0).ObjectCount, C.Objects) << C.Remote;
		EXPECT_EQ(Map->List(0).NameCount, C.Names) << C.Remote;
		EXPECT_EQ(Map->MaxObjectIndex, C.Objects);
	}
	// The loop ended with -7, which maps everything, so the oldest generation is set again.
	Map->List(0).RemoteGeneration = 1;
	Map->Compute();
	UObject::BeginLoad();
	// Made through the linker, since the map won't hand out export 2 at this generation. The
	// object then exists, yet has no index because the remote side knows only export 0.
	UObject* G2 = G->CreateExport(2);
	UObject::EndLoad();
	ASSERT_TRUE(G2);
	EXPECT_EQ(Map->ObjectToIndex(G2), INDEX_NONE);
	EXPECT_EQ(Map->IndexToObject(1, 1), nullptr);
}

TEST_F(PackageMapTest, EmptyConnectionMapSendsNoBitsForNamesAndNoneForObjects)
{
	FTestPair P;
	UPackageMapLevel* M = P.ServerSide->PackageMap;
	ASSERT_TRUE(M);
	EXPECT_EQ(M->MaxObjectIndex, 0);
	EXPECT_EQ(M->MaxNameIndex, 0);
	FBitWriter W(256);
	FName Name(TEXT("Shared"));
	EXPECT_FALSE(M->SerializeName(W, Name));
	EXPECT_EQ(W.GetNumBits(), 0);
	UObject* Obj = UObject::GetTransientPackage();
	EXPECT_TRUE(M->SerializeObject(W, UObject::StaticClass(), Obj));
	// The object has no index, so it goes as a flag bit and a 10-bit channel number, the form that
	// the channel reference test writes by hand.
	EXPECT_EQ(W.GetNumBits(), 1 + 10);
	FBitReader R(W.GetData(), W.GetNumBits());
	// Starts as another name, so that reading None proves the value was overwritten. ReadObj below
	// starts non-null for the same reason.
	FName Read(TEXT("Shared"));
	// Takes no bits, matching the write, so the object that follows is read from the right place.
	EXPECT_TRUE(M->SerializeName(R, Read));
	EXPECT_EQ(Read, FName(NAME_None));
	UObject* ReadObj = Obj;
	EXPECT_TRUE(M->SerializeObject(R, UObject::StaticClass(), ReadObj));
	EXPECT_EQ(ReadObj, nullptr);
	EXPECT_FALSE(R.IsError());
}

TEST_F(PackageMapTest, ConnectionMapRoundTripsNamesAndObjectsAndRefusesForgedOnes)
{
	ULinkerLoad* A = Open("WireA.q", PlainPackage({{TEXT("W0"), TEXT("W1")}, {TEXT("Shared")}}));
	ASSERT_TRUE(A);
	UPackageMap* Master = Map;
	Master->AddLinker(A);
	Master->Compute();
	FTestPair P;
	UPackageMapLevel* M = P.ServerSide->PackageMap;
	// The master is computed first, because the connection's map takes over its numbering.
	M->Copy(Master);
	EXPECT_EQ(M->MaxObjectIndex, 2);
	UObject* W1 = M->IndexToObject(1, 1);
	ASSERT_TRUE(W1);

	FBitWriter W(1024);
	FName Shared(TEXT("Shared"));
	FName Unmapped(TEXT("NameNoPackageHolds"));
	EXPECT_TRUE(M->SerializeName(W, Shared));
	// False means the name could not be mapped, but its place in the stream is still filled: it
	// reads back as None and the objects after it stay aligned.
	EXPECT_FALSE(M->SerializeName(W, Unmapped));
	UObject* Obj = W1;
	EXPECT_TRUE(M->SerializeObject(W, UObject::StaticClass(), Obj));
	Obj = W1;
	// Written twice on purpose: one copy is read as any object, the other where a class is
	// demanded.
	EXPECT_TRUE(M->SerializeObject(W, UObject::StaticClass(), Obj));
	// A run-time actor: none here, so the transient package goes as None.
	Obj = UObject::GetTransientPackage();
	EXPECT_TRUE(M->SerializeObject(W, UObject::StaticClass(), Obj));

	// Reads must repeat the order of the writes: two names, then three objects.
	FBitReader R(W.GetData(), W.GetNumBits());
	FName N1, N2;
	M->SerializeName(R, N1);
	M->SerializeName(R, N2);
	EXPECT_EQ(N1, Shared);
	EXPECT_EQ(N2, FName(NAME_None));
	UObject* Got = nullptr;
	M->SerializeObject(R, UObject::StaticClass(), Got);
	EXPECT_EQ(Got, W1);
	{
		FLogCapture Log;
		Got = nullptr;
		// The index is valid but W1 is a TextBuffer, not a class, so the result is null and a line
		// is logged. The bits are consumed all the same, and the reader is not put in error.
		M->SerializeObject(R, UClass::StaticClass(), Got);
		EXPECT_EQ(Got, nullptr);
		EXPECT_NE(Log.Text.InStr(TEXT("Forged object: got TextBuffer WireA.W1, expecting Class Core.Class")), -1)
		    << ZrNetTest::NarrowAscii(*Log.Text);
	}
	Got = W1;
	M->SerializeObject(R, UObject::StaticClass(), Got);
	EXPECT_EQ(Got, nullptr);
	EXPECT_FALSE(R.IsError());
	EXPECT_TRUE(M->CanSerializeObject(W1));
}

TEST_F(PackageMapTest, ExportThatCannotBeMadeReadsAsNone)
{
	// An export of an abstract class: making it fails; the map answers None.
	FTestPackage Pkg;
	const INT Core = Pkg.Import(TEXT("Core"), TEXT("Package"), 0, TEXT("Core"));
	const INT Abstract = Pkg.Import(TEXT("Core"), TEXT("Class"), Core, TEXT("Object"));
	Pkg.Export(Abstract, 0, 0, TEXT("Nope"), Pkg.PlainData());
	ULinkerLoad* L = Open("Abstract.q", Pkg.Write());
	ASSERT_TRUE(L);
	Map->AddLinker(L);
	Map->Compute();
	FLogCapture Log;
	// The map is asked to load export 0, its only one. The failure ends in a log line and null and
	// doesn't reach the caller as an exception.
	EXPECT_EQ(Map->IndexToObject(0, 1), nullptr);
	EXPECT_NE(Log.Text.InStr(TEXT("Package map: ")), -1);
}

TEST_F(PackageMapTest, ChannelReferenceToANonActorChannelReadsNone)
{
	FTestPair P;
	UPackageMapLevel* M = P.ServerSide->PackageMap;
	// Channel 0 is the control channel; 5 has no channel.
	for (DWORD Index : {0u, 5u, 1022u})
	{
		FBitWriter W(64);
		// A set bit selects the channel form instead of a package map index.
		W.WriteBit(1);
		// The bound decides how many bits are written, so it has to be the one the reader uses.
		W.WriteInt(Index, MAX_CHANNELS);
		FBitReader R(W.GetData(), W.GetNumBits());
		UObject* Got = UObject::GetTransientPackage();
		EXPECT_TRUE(M->SerializeObject(R, UObject::StaticClass(), Got));
		EXPECT_EQ(Got, nullptr) << Index;
	}
}

TEST(PackageMapDeath, BaseMapCannotSendObjects)
{
	EnsureNetObjects();
	UPackageMap* Base = ConstructObject<UPackageMap>(UPackageMap::StaticClass());
	UObject* Obj = nullptr;
	FBitWriter W(64);
	// The statement runs in a child process, so Base is intact here and still has to be destroyed
	// below.
	EXPECT_DEATH(Base->SerializeObject(W, nullptr, Obj), "Unexpected UPackageMap::SerializeObject");
	EXPECT_DEATH(Base->CanSerializeObject(Obj), "Unexpected UPackageMap::CanSerializeObject");
	appNetDestroyObject(Base);
}

// Classes made in memory and given export slots of a listed package, so
// that the map can name them and their fields.
TEST_F(PackageMapTest, ClassNumberingFollowsTheSuperClassAndSkipsUnmappedFields)
{
	// The ten objects only provide export slots to borrow; the first eight are used.
	ULinkerLoad* L = Open("Classes.q", PlainPackage({{TEXT("S0"), TEXT("S1"), TEXT("S2"), TEXT("S3"), TEXT("S4"),
	                                                  TEXT("S5"), TEXT("S6"), TEXT("S7"), TEXT("S8"), TEXT("S9")}}));
	ASSERT_TRUE(L);
	Map->AddLinker(L);
	Map->Compute();

	FScriptClassBuilder SuperB(TEXT("PackageMapTestScripts"), TEXT("NetSuper"), UObject::StaticClass());
	UProperty* P1 = SuperB.AddProperty(TEXT("P1"), FSkType::Int());
	UProperty* P2 = SuperB.AddProperty(TEXT("P2"), FSkType::Int());
	UProperty* P3 = SuperB.AddProperty(TEXT("P3"), FSkType::Int());
	ASSERT_TRUE(SuperB.Finish()) << ZrNetTest::NarrowAscii(*SuperB.GetError());
	UClass* Super = SuperB.GetClass();
	FScriptClassBuilder ChildB(TEXT("PackageMapTestScripts"), TEXT("NetChild"), Super);
	UProperty* Q1 = ChildB.AddProperty(TEXT("Q1"), FSkType::Int());
	UProperty* Qx = ChildB.AddProperty(TEXT("Qx"), FSkType::Int());
	UProperty* Q2 = ChildB.AddProperty(TEXT("Q2"), FSkType::Int());
	UProperty* Q3 = ChildB.AddProperty(TEXT("Q3"), FSkType::Int());
	ASSERT_TRUE(ChildB.Finish()) << ZrNetTest::NarrowAscii(*ChildB.GetError());
	UClass* Child = ChildB.GetClass();

	// P2 shares P1's condition; Q2's condition owner is not in the map; Q3
	// shares P3's (in the super class); Qx is not in the map at all.
	P1->RepOwner = P1;
	// Fields with the same RepOwner share one condition slot. The owners are set by hand to cover
	// each case.
	P2->RepOwner = P1;
	P3->RepOwner = P3;
	Q1->RepOwner = Q1;
	Qx->RepOwner = Qx;
	Q2->RepOwner = Qx;
	Q3->RepOwner = P3;
	// Numbering follows the order of NetFields, so both lists are rebuilt explicitly.
	Super->NetFields.Empty();
	Super->NetFields.AddItem(P1);
	Super->NetFields.AddItem(P2);
	Super->NetFields.AddItem(P3);
	Child->NetFields.Empty();
	Child->NetFields.AddItem(Q1);
	Child->NetFields.AddItem(Qx);
	Child->NetFields.AddItem(Q2);
	Child->NetFields.AddItem(Q3);
	// The position here becomes the export slot. Qx is left out, which is what makes it unmapped.
	UObject* Mapped[] = {Super, P1, P2, P3, Child, Q1, Q2, Q3};
	for (INT i = 0; i < INT(ARRAY_COUNT(Mapped)); i++)
		Mapped[i]->SetLinker(L, i);

	// Super's fields take 0 to 2 with two conditions, P1's and P3's. Child goes on at 3: Q1 is 3,
	// Q2 is 4 and Q3 is 5, with Qx skipped. Q1 opens condition slot 2; Q2 opens slot 3 for Qx,
	// although Qx itself has no number; Q3 reuses P3's slot. That makes four conditions for six
	// fields.
	FClassNetCache* C = Map->GetClassNetCache(Child);
	ASSERT_TRUE(C);
	ASSERT_TRUE(C->SuperCache);
	// The second request returns the same cache, so a numbering is built once per map and class.
	EXPECT_EQ(Map->GetClassNetCache(Child), C);
	EXPECT_EQ(C->SuperCache->FirstIndex, 0);
	EXPECT_EQ(C->SuperCache->ConditionCount, 2);
	EXPECT_EQ(C->FirstIndex, 3);
	ASSERT_EQ(C->Fields.Num(), 3);
	EXPECT_EQ(C->Fields(0).Field, Q1);
	EXPECT_EQ(C->Fields(0).NetIndex, 3);
	EXPECT_EQ(C->Fields(0).ConditionSlot, 2);
	EXPECT_EQ(C->Fields(1).Field, Q2);
	EXPECT_EQ(C->Fields(1).NetIndex, 4);
	EXPECT_EQ(C->Fields(1).ConditionSlot, 3);
	EXPECT_EQ(C->Fields(2).Field, Q3);
	EXPECT_EQ(C->Fields(2).ConditionSlot, C->SuperCache->GetFromField(P3)->ConditionSlot);
	EXPECT_EQ(C->ConditionCount, 4);
	EXPECT_EQ(C->GetMaxIndex(), 6);
	EXPECT_EQ(C->ScriptRepFields.Num(), 6);
	// Lookups on the child's cache also cover inherited fields: index 1 is found in the super
	// class.
	EXPECT_EQ(C->GetFromIndex(1)->Field, P2);
	EXPECT_EQ(C->GetFromIndex(1)->ConditionSlot, C->GetFromIndex(0)->ConditionSlot);
	EXPECT_EQ(C->GetFromIndex(4)->Field, Q2);
	EXPECT_EQ(C->GetFromIndex(6), nullptr);
	EXPECT_EQ(C->GetFromField(Qx), nullptr);

	// A class the map cannot name has no numbering.
	Child->SetLinker(nullptr, INDEX_NONE);
	// A new map is needed because the first one already keeps a numbering for Child.
	UPackageMap* Other = ConstructObject<UPackageMap>(UPackageMap::StaticClass());
	Other->AddLinker(L);
	Other->Compute();
	EXPECT_EQ(Other->GetClassNetCache(Child), nullptr);
	appNetDestroyObject(Other);
	// Gives back the borrowed slots, so the classes made in memory no longer refer to this test's
	// linker.
	for (UObject* Obj : Mapped)
		Obj->SetLinker(nullptr, INDEX_NONE);
}
