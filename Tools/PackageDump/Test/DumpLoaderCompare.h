// Checks shared by the PackageDump tests.
#pragma once

#include "PackageDump.h"
#include "PackageTestSupport.h"

#include <gtest/gtest.h>

namespace ZrDumpTest
{
using ZrObjTest::Narrow;

// Every table entry the dump read is the loader's.
inline void ExpectDumpMatchesLoader(const FPackageDump& D, ULinkerLoad* L)
{
	// A failed ASSERT leaves only this function, so the calling test carries on after it.
	ASSERT_NE(L, nullptr);
	const FPackageFileSummary& S = L->Summary;
	EXPECT_EQ(D.Tag, S.Tag);
	EXPECT_EQ(D.FileVersion, S.FileVersion);
	EXPECT_EQ(D.PackageFlags, S.PackageFlags);
	EXPECT_EQ(D.NameCount, S.NameCount);
	EXPECT_EQ(D.NameOffset, S.NameOffset);
	EXPECT_EQ(D.ImportCount, S.ImportCount);
	EXPECT_EQ(D.ImportOffset, S.ImportOffset);
	EXPECT_EQ(D.ExportCount, S.ExportCount);
	EXPECT_EQ(D.ExportOffset, S.ExportOffset);
	EXPECT_EQ(D.Guid, S.Guid);
	// The counts must agree before the loop, which indexes the loader's array by the dump's count.
	// The same holds for the three tables below.
	ASSERT_EQ(D.GenerationExports.Num(), S.Generations.Num());
	for (INT i = 0; i < D.GenerationExports.Num(); i++)
	{
		EXPECT_EQ(D.GenerationExports(i), S.Generations(i).ExportCount);
		EXPECT_EQ(D.GenerationNames(i), S.Generations(i).NameCount);
	}
	// Both sides compute the digest themselves, so this compares the two calculations as well as
	// the data.
	EXPECT_EQ(Narrow(D.QuickMD5()), Narrow(L->QuickMD5()));

	ASSERT_EQ(D.Names.Num(), L->NameMap.Num());
	for (INT i = 0; i < D.Names.Num(); i++)
		EXPECT_EQ(Narrow(D.Names(i).Text), Narrow(*L->NameMap(i))) << "name " << i;

	ASSERT_EQ(D.Imports.Num(), L->ImportMap.Num());
	for (INT i = 0; i < D.Imports.Num(); i++)
	{
		// Adds the table index to any failure message inside the loop.
		SCOPED_TRACE(i);
		const FObjectImport& I = L->ImportMap(i);
		EXPECT_EQ(Narrow(D.NameText(D.Imports(i).ClassPackage)), Narrow(*I.ClassPackage));
		EXPECT_EQ(Narrow(D.NameText(D.Imports(i).ClassName)), Narrow(*I.ClassName));
		EXPECT_EQ(Narrow(D.NameText(D.Imports(i).ObjectName)), Narrow(*I.ObjectName));
		// Outers are compared as raw table indices; the full name below then checks the whole
		// chain they form.
		EXPECT_EQ(D.Imports(i).Outer, I.PackageIndex);
		EXPECT_EQ(Narrow(D.ImportFullName(i)), Narrow(L->GetImportFullName(i)));
	}

	ASSERT_EQ(D.Exports.Num(), L->ExportMap.Num());
	for (INT i = 0; i < D.Exports.Num(); i++)
	{
		SCOPED_TRACE(i);
		const FObjectExport& E = L->ExportMap(i);
		const FDumpExport& X = D.Exports(i);
		EXPECT_EQ(X.Class, E.ClassIndex);
		EXPECT_EQ(X.Super, E.SuperIndex);
		EXPECT_EQ(X.Outer, E.PackageIndex);
		EXPECT_EQ(Narrow(D.NameText(X.ObjectName)), Narrow(*E.ObjectName));
		// The dump keeps flag bits outside RF_LoadMask, which the loader's object flags lack, so
		// they are masked off before comparing.
		EXPECT_EQ(X.Flags & RF_LoadMask, E.ObjectFlags);
		EXPECT_EQ(X.SerialSize, E.SerialSize);
		EXPECT_EQ(X.SerialOffset, E.SerialOffset);
		// The loader is given the dump's package name as the root, so both full names start alike.
		EXPECT_EQ(Narrow(D.ExportFullName(i)), Narrow(L->GetExportFullName(i, *D.PackageName)));
	}
}
} // namespace ZrDumpTest
