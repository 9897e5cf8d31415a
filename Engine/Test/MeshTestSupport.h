// Helpers of the mesh and skeletal-mesh tests: objects saved and loaded
// through the record archives (names and objects as compact indices, lazy
// arrays attached as a package loader attaches them), and a load that
// reports the loader's refusal.
#pragma once

#include "Engine.h"
#include "EngineTestSupport.h"
#include "RecordTestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace ZrMeshTest
{
using ZrRecordTest::FBytes;

// The object's own data (its Serialize) through a package-like writer.
inline FBytes SaveObject(UObject* Obj, INT Version = FArchive::DEFAULT_PACKAGE_VERSION, UBOOL Persistent = 1);

// Loads Obj from Bytes, then runs its post-load step while the reader still
// holds the lazy arrays. Empty on success, else the load error's text (or
// "archive error" / "bytes left over").
inline std::string LoadObject(const FBytes& Bytes, UObject* Obj, INT Version = FArchive::DEFAULT_PACKAGE_VERSION,
                              UBOOL bPostLoad = 1);

// The object system with the Engine classes, once per process.
inline void EnsureMeshObjects()
{
	ZrEngineTest::EnsureObjects();
	RegisterEngineClasses();
}

// The tests of these folders start the objects first.
class FMeshTest : public testing::Test
{
protected:
	void SetUp() override { EnsureMeshObjects(); }
};

template <typename T> T* NewObject(const TCHAR* Name = nullptr)
{
	EnsureMeshObjects();
	return ConstructObject<T>(T::StaticClass(), UObject::GetTransientPackage(), Name ? FName(Name) : NAME_None);
}
} // namespace ZrMeshTest

namespace ZrMeshTest
{
// Record archives whose object references are indices into a table of real
// objects (index 0 none, k the (k-1)-th object), so that loaders may look at
// what they load.
struct FObjectTable
{
	std::vector<UObject*> Objects;
	INT IndexOf(UObject* O) const
	{
		for (size_t i = 0; i < Objects.size(); i++)
			if (Objects[i] == O)
				return INT(i) + 1;
		return 0;
	}
};
// Names travel as their index in the live name table.
class FTableWriter : public ZrRecordTest::FRecordWriter
{
public:
	FTableWriter(const FObjectTable& InTable, INT Version, UBOOL Persistent = 1)
	    : FRecordWriter(Version, Persistent), Table(InTable)
	{
	}
	FArchive& operator<<(FName& N) override
	{
		INT Index = N.GetIndex();
		FArchive& Ar = *this;
		return Ar << AR_INDEX(Index);
	}
	FArchive& operator<<(UObject*& O) override
	{
		INT Index = Table.IndexOf(O);
		FArchive& Ar = *this;
		return Ar << AR_INDEX(Index);
	}
	using FRecordWriter::operator<<;
	const FObjectTable& Table;
};
class FTableReader : public ZrRecordTest::FRecordReader
{
public:
	FTableReader(const FBytes& In, const FObjectTable& InTable, INT Version) : FRecordReader(In, Version), Table(InTable) {}
	FArchive& operator<<(FName& N) override
	{
		INT Index = 0;
		FArchive& Ar = *this;
		Ar << AR_INDEX(Index);
		FNameEntry* Entry = FName::GetEntry(Index);
		N = Entry ? FName(Entry->Name) : FName();
		return *this;
	}
	FArchive& operator<<(UObject*& O) override
	{
		INT Index = 0;
		FArchive& Ar = *this;
		Ar << AR_INDEX(Index);
		O = Index > 0 && Index <= INT(Table.Objects.size()) ? Table.Objects[Index - 1] : nullptr;
		return *this;
	}
	using FRecordReader::operator<<;
	const FObjectTable& Table;
};

inline FBytes SaveWithTable(UObject* Obj, const FObjectTable& Table, INT Version = FArchive::DEFAULT_PACKAGE_VERSION,
                            UBOOL Persistent = 1)
{
	FTableWriter W(Table, Version, Persistent);
	Obj->Serialize(W);
	EXPECT_FALSE(W.IsError());
	return W.Bytes();
}
inline std::string LoadWithTable(const FBytes& Bytes, UObject* Obj, const FObjectTable& Table,
                                 INT Version = FArchive::DEFAULT_PACKAGE_VERSION, UBOOL bPostLoad = 1)
{
	FTableReader R(Bytes, Table, Version);
	try
	{
		Obj->Serialize(R);
		if (R.IsError())
			return "archive error";
		if (R.Tell() != static_cast<INT>(Bytes.size()))
			return "bytes left over";
		if (bPostLoad)
			Obj->PostLoad();
	}
	catch (FLoadError& E)
	{
		return appToAnsi(*E);
	}
	return std::string();
}
} // namespace ZrMeshTest

namespace ZrMeshTest
{
inline FBytes SaveObject(UObject* Obj, INT Version, UBOOL Persistent)
{
	return SaveWithTable(Obj, FObjectTable(), Version, Persistent);
}
inline std::string LoadObject(const FBytes& Bytes, UObject* Obj, INT Version, UBOOL bPostLoad)
{
	return LoadWithTable(Bytes, Obj, FObjectTable(), Version, bPostLoad);
}
} // namespace ZrMeshTest
