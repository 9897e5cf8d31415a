// The generated script package System/IpDrv.q as the game loads it, over
// the native classes, in a fresh copy of this program: every row of the
// UDP driver's and connection's tables is where the table puts it, and the
// configuration rows (the driver's own and the net driver's it inherits)
// are configuration properties of the loaded classes.
#include "ChildTests.h"
#include "ObjectTestSupport.h"
#include "IpDrvTestSupport.h"
#include "ZrPackageFind.h"

#include <gtest/gtest.h>

#include <stdlib.h>
#include <string>
#include <unistd.h>

namespace
{
using ZrObjTest::FindProperty;
using ZrObjTest::Narrow;
} // namespace

TEST(IpDrvPackage, LoadsOverTheNativeClasses)
{
	EXPECT_EQ(ZrRunChildTest("IpDrvPackageChild.LayoutsMatchTheTables", {{"ZR_IPDRV_SYSTEM", ZR_SYSTEM_DIR}}),
	          ZrChildPassed);
}

TEST(IpDrvPackageChild, LayoutsMatchTheTables)
{
	const char* Dir = getenv("ZR_IPDRV_SYSTEM");
	ASSERT_NE(Dir, nullptr);
	ZrIpTest::EnsureIpObjects();
	GIsClient = GIsServer = 1;
	ASSERT_EQ(chdir(Dir), 0);
	static FFileManagerLinux Files;
	Files.SetHomeDir(TEXT(""));
	Files.Init(0);
	GFileManager = &Files;
	GPackageSearchPaths.Paths.Empty();
	GPackageSearchPaths.Paths.AddItem(FString(appFromAnsi(Dir)) + TEXT("/*.q"));
	for (const TCHAR* Package : {TEXT("Core"), TEXT("Engine"), TEXT("IpDrv")})
		ASSERT_NE(UObject::LoadPackage(nullptr, Package, LF_NoWarning), nullptr) << Narrow(Package);

	UPackage* IpDrv = FindObject<UPackage>(nullptr, TEXT("IpDrv"));
	ASSERT_NE(IpDrv, nullptr);
	INT NumTables = 0;
	const FMemberTableInfo* Tables = appIpDrvMemberTables(NumTables);
	ASSERT_EQ(NumTables, 3);
	for (INT t = 0; t < NumTables; t++)
	{
		const FMemberTableInfo& T = Tables[t];
		const std::string What = Narrow(T.ClassName);
		UClass* C = FindObject<UClass>(IpDrv, T.ClassName + 1);
		ASSERT_NE(C, nullptr) << What;
		EXPECT_NE(C->GetLinker(), nullptr) << What << " was not loaded from the file";
		EXPECT_EQ(C->GetPropertiesSize(), T.Size) << What;
		for (INT i = 0; i < T.Count; i++)
		{
			const FMemberRow& R = T.Rows[i];
			if (R.Kind == EMemberKind::Bits)
				continue;
			UProperty* P = FindProperty(C, R.Name);
			ASSERT_NE(P, nullptr) << What << "." << Narrow(R.Name);
			EXPECT_EQ(P->GetOwnerClass(), C) << What << "." << Narrow(R.Name);
			const ZrMemberLayout::FPlace Place = ZrMemberLayout::Walk(T.Rows, T.Count, T.Start, i);
			EXPECT_EQ(P->Offset, Place.Offset) << What << "." << Narrow(R.Name);
			EXPECT_EQ((P->PropertyFlags & CPF_Config) != 0, (R.Flags & CPF_Config) != 0) << What << "." << Narrow(R.Name);
			if (R.Kind == EMemberKind::Bool)
			{
				EXPECT_EQ(static_cast<UBoolProperty*>(P)->BitMask, 1u << Place.Bit) << What << "." << Narrow(R.Name);
			}
		}
	}

	// The net driver's configuration rows reach the UDP driver through
	// Engine.q's NetDriver.
	for (const TCHAR* Name : {TEXT("ConnectionTimeout"), TEXT("MaxClientRate"), TEXT("AllowDownloads"),
	                          TEXT("DownloadManagers")})
	{
		UProperty* P = FindProperty(UTcpNetDriver::StaticClass(), Name);
		ASSERT_NE(P, nullptr) << Narrow(Name);
		EXPECT_TRUE(P->PropertyFlags & CPF_Config) << Narrow(Name);
		EXPECT_EQ(Narrow(P->GetOwnerClass()->GetName()), "NetDriver") << Narrow(Name);
		EXPECT_NE(P->GetOwnerClass()->GetLinker(), nullptr) << Narrow(Name);
	}
	ZrEndChild();
}
