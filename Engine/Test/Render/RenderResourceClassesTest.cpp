// The script-visible render resource classes: class defaults, data sizes,
// the package forms with their version gates, and damaged streams.
#include "Bsp/BspTestSupport.h"
#include "Engine.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{
// Takes the directory for saved packages and the save-and-load helper from the BSP fixture, and
// adds a loader for packages written by hand.
class RenderResourceClassesTest : public ZrBspTest::FBspFixture
{
protected:
	// A package of one export of the Engine class ClassName whose data
	// follows the plain object data, at package version Version.
	UObject* LoadOne(const TCHAR* ClassName, INT Version, const std::function<void(FArchive&)>& Write, FString& Error)
	{
		ZrPkgTest::FTestPackage P;
		P.Version = Version;
		// The inner import goes first, since the class import needs the index of the Engine
		// package as its outer.
		const INT Class = P.Import(TEXT("Core"), TEXT("Class"),
		                           P.Import(TEXT("Core"), TEXT("Package"), 0, TEXT("Engine")), ClassName);
		TArray<BYTE> Data = P.PlainData();
		FBufferWriter W(Data);
		// The writer would otherwise start at the beginning and overwrite the plain object data
		// that must come before the class's own.
		W.Seek(Data.Num());
		Write(W);
		P.Export(Class, 0, 0, TEXT("Res"), Data);
		// Class and version go into the name, so the loads of one test use different files and
		// packages.
		const FString Name = FString::Printf(TEXT("Res%s%i.q"), ClassName, Version);
		const FString Path = Dir.Save(appToAnsi(*Name), P.Write());
		// LF_Throw makes a failed load throw. The message then goes to Error and the result is
		// null, so callers check the pointer first and print Error if it is null.
		try
		{
			UObject* Pkg = UObject::LoadPackage(nullptr, *Path, LF_Quiet | LF_NoWarning | LF_Throw);
			return Pkg ? UObject::StaticFindObject(UObject::StaticClass(), Pkg, TEXT("Res")) : nullptr;
		}
		catch (FLoadError& E)
		{
			Error = *E;
		}
		return nullptr;
	}
};

// One untransformed vertex whose values count up from Base.
void WriteVertex(FArchive& Ar, FLOAT Base)
{
	for (INT i = 0; i < 6; i++)
	{
		FLOAT F = Base + FLOAT(i);
		Ar << F;
	}
	DWORD Color = 0xAABBCCDD;
	Ar << Color;
	for (INT i = 0; i < 4; i++)
	{
		FLOAT F = Base + 10.f + FLOAT(i);
		Ar << F;
	}
}
} // namespace

TEST_F(RenderResourceClassesTest, StreamDefaultsAndSizes)
{
	// The item size is what one entry takes in the file and in memory: 12 for three floats, 8 for
	// a UV pair. The 44 of the vertex buffer is the vertex that WriteVertex writes.
	const struct
	{
		UClass* Class;
		INT ItemSize;
		DWORD StreamType;
	} Cases[] = {{UVertexStreamVECTOR::StaticClass(), 12, 1},
	             {UVertexStreamCOLOR::StaticClass(), 4, 2},
	             {UVertexStreamUV::StaticClass(), 8, 3},
	             {UVertexBuffer::StaticClass(), 44, 4},
	             {UVertexStreamPosNormTex::StaticClass(), 40, 5}};
	for (const auto& C : Cases)
	{
		SCOPED_TRACE(appToAnsi(C.Class->GetName()));
		UVertexStreamBase* S =
		    static_cast<UVertexStreamBase*>(UObject::StaticConstructObject(C.Class, UObject::GetTransientPackage()));
		EXPECT_EQ(S->ItemSize, C.ItemSize);
		EXPECT_EQ(S->StreamType, C.StreamType);
		EXPECT_EQ(S->StreamFlags, 0u);
		EXPECT_EQ(S->Revision, 0);
		EXPECT_EQ(S->GetDataSize(), 0);
	}
	UVertexStreamUV* UV =
	    ConstructObject<UVertexStreamUV>(UVertexStreamUV::StaticClass(), UObject::GetTransientPackage());
	// Three entries of 8 bytes give the 24 expected below.
	UV->Data.AddZeroed(3);
	EXPECT_EQ(UV->GetDataSize(), 24);
	EXPECT_EQ(UV->GetData(), UV->Data.GetData());
	EXPECT_TRUE(URenderResource::StaticClass()->ClassFlags & CLASS_Abstract);
	EXPECT_TRUE(UVertexStreamBase::StaticClass()->ClassFlags & CLASS_Abstract);
	EXPECT_FALSE(UIndexBuffer::StaticClass()->ClassFlags & CLASS_Abstract);
}

// The vertex buffer's stream flags: none below version 73, after the data
// in 73 and 74, with the stream facts before the data from 75.
TEST_F(RenderResourceClassesTest, VertexBufferVersionGates)
{
	// The flags are 9 where they follow the data and 7 where they precede it, so a value read from
	// the wrong place shows.
	const struct
	{
		INT Version;
		DWORD Flags;
	} Cases[] = {{72, 0}, {73, 9}, {74, 9}, {75, 7}, {127, 7}};
	for (const auto& C : Cases)
	{
		SCOPED_TRACE(C.Version);
		FString Error;
		UObject* Obj = LoadOne(
		    TEXT("VertexBuffer"), C.Version,
		    [&](FArchive& Ar)
		    {
			    INT Revision = 3;
			    Ar << Revision;
			    // These facts stand between the revision and the count. Reading them at a lower
			    // version would take the count and vertex data for a header.
			    if (C.Version >= 75)
			    {
				    INT ItemSize = 44;
				    DWORD Flags = 7, Type = 4;
				    Ar << ItemSize << Flags << Type;
			    }
			    INT Count = 2;
			    Ar << AR_INDEX(Count);
			    WriteVertex(Ar, 1.f);
			    WriteVertex(Ar, 100.f);
			    if (C.Version == 73 || C.Version == 74)
			    {
				    DWORD Flags = 9;
				    Ar << Flags;
			    }
		    },
		    Error);
		ASSERT_NE(Obj, nullptr) << appToAnsi(*Error);
		UVertexBuffer* VB = Cast<UVertexBuffer>(Obj);
		ASSERT_NE(VB, nullptr);
		EXPECT_EQ(VB->Revision, 3);
		EXPECT_EQ(VB->StreamFlags, C.Flags);
		ASSERT_EQ(VB->Data.Num(), 2);
		// The second vertex is checked because any slip in the header or the first vertex would
		// shift it. Its last float is 100 + 13 = 113.
		EXPECT_EQ(VB->Data(1).Position.X, 100.f);
		EXPECT_EQ(VB->Data(1).Color, 0xAABBCCDDu);
		EXPECT_EQ(VB->Data(1).V2, 113.f);
		EXPECT_EQ(VB->GetDataSize(), 88);
	}
}

// Damaged streams are refused with a message.
TEST_F(RenderResourceClassesTest, DamagedStreamsAreRefused)
{
	// The UV case has the right item size but claims 1000 entries, or 8000 bytes, where 12 follow.
	// Its null text means that any message will do.
	const struct
	{
		const TCHAR* Class;
		INT ItemSize, Count;
		const TCHAR* Error;
	} Cases[] = {{TEXT("VertexStreamVECTOR"), 40, 1, TEXT("item size 40")},
	             {TEXT("VertexStreamUV"), 8, 1000, nullptr},
	             {TEXT("VertexStreamCOLOR"), 0, 1, TEXT("item size 0")}};
	for (const auto& C : Cases)
	{
		SCOPED_TRACE(appToAnsi(C.Class));
		FString Error;
		UObject* Obj = LoadOne(
		    C.Class, 127,
		    [&](FArchive& Ar)
		    {
			    INT Revision = 1, ItemSize = C.ItemSize;
			    DWORD Flags = 0, Type = 1;
			    Ar << Revision << ItemSize << Flags << Type;
			    INT Count = C.Count;
			    Ar << AR_INDEX(Count);
			    // Three floats, 12 bytes, are all the data there is, whatever the count says.
			    for (INT i = 0; i < 3; i++)
			    {
				    FLOAT F = 1.f;
				    Ar << F;
			    }
		    },
		    Error);
		EXPECT_EQ(Obj, nullptr);
		if (C.Error)
		{
			EXPECT_NE(Error.InStr(C.Error), INDEX_NONE) << appToAnsi(*Error);
		}
		else
		{
			EXPECT_GT(Error.Len(), 0); // a count past the bytes
		}
	}
}

// Saved and loaded again: every class keeps its revision and its data.
TEST_F(RenderResourceClassesTest, RoundTrips)
{
	UPackage* Pkg = UObject::CreatePackage(nullptr, TEXT("ResRound"));
	UIndexBuffer* IB = ConstructObject<UIndexBuffer>(UIndexBuffer::StaticClass(), Pkg, FName(TEXT("IB")), RF_Public);
	IB->Revision = 5;
	// 65535 is the highest 16-bit index and would come back as -1 if it were read as signed.
	for (_WORD i : {0, 1, 2, 65535})
		IB->Indices.AddItem(i);
	USkinVertexBuffer* SB =
	    ConstructObject<USkinVertexBuffer>(USkinVertexBuffer::StaticClass(), Pkg, FName(TEXT("SB")), RF_Public);
	SB->Vertices.AddZeroed(2);
	// Only the last value of the last vertex is set, so it survives only if both vertices are
	// stored at full length.
	SB->Vertices(1).Values[15] = 2.5f;
	UVertexStreamCOLOR* CS =
	    ConstructObject<UVertexStreamCOLOR>(UVertexStreamCOLOR::StaticClass(), Pkg, FName(TEXT("CS")), RF_Public);
	CS->StreamFlags = 0x40;
	FColorHack H = {{1, 2, 3, 4}};
	CS->Data.AddItem(H);
	FString Error;
	// Version 127 is above 75, so the stream flags set above have a place in the file.
	UObject* Loaded = SaveAndLoad(Pkg, "ResRound.q", 127, Error);
	ASSERT_NE(Loaded, nullptr) << appToAnsi(*Error);
	UIndexBuffer* IB2 = FindObject<UIndexBuffer>(Loaded, TEXT("IB"));
	ASSERT_NE(IB2, nullptr);
	EXPECT_EQ(IB2->Revision, 5);
	ASSERT_EQ(IB2->Indices.Num(), 4);
	EXPECT_EQ(IB2->Indices(3), 65535);
	USkinVertexBuffer* SB2 = FindObject<USkinVertexBuffer>(Loaded, TEXT("SB"));
	ASSERT_NE(SB2, nullptr);
	ASSERT_EQ(SB2->Vertices.Num(), 2);
	EXPECT_EQ(SB2->Vertices(1).Values[15], 2.5f);
	UVertexStreamCOLOR* CS2 = FindObject<UVertexStreamCOLOR>(Loaded, TEXT("CS"));
	ASSERT_NE(CS2, nullptr);
	EXPECT_EQ(CS2->StreamFlags, 0x40u);
	ASSERT_EQ(CS2->Data.Num(), 1);
	// The first and last bytes together show that the colour kept its byte order.
	EXPECT_EQ(CS2->Data(0).Bytes[0], 1);
	EXPECT_EQ(CS2->Data(0).Bytes[3], 4);
}
