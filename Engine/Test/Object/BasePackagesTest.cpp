// The generated base packages of the build's install tree (System/Core.q,
// System/Engine.q) as the game loads them, in a fresh copy of this program:
// every class and struct with a member table keeps its native size and
// places, every event its native parameter layout, the quick digests agree
// with the independent reader; a tampered Engine.q fails to load.
#include "Engine.h"
#include "BasePackagesSupport.h"
#include "ChildTests.h"
#include "PackageDump.h"
#include "ZrCoreTables.h"
#include "ZrEngineTables.h"
#include "ZrLinker.h"

#include <gtest/gtest.h>

#include <string>
#include <sys/wait.h>
#include <vector>

using namespace ZrBaseTest;

namespace
{
// The byte offset and bit a boolean setter changes in a zeroed block.
bool FindSetBit(const FMemberTableInfo& T, void (*Setter)(void*), INT& Offset, DWORD& Mask)
{
	std::vector<BYTE> Block(size_t(T.Size) + 16, 0);
	Setter(Block.data());
	for (INT i = 0; i < T.Size; i += 4)
	{
		DWORD Word = 0;
		appMemcpy(&Word, Block.data() + i, 4);
		if (Word)
		{
			Offset = i;
			Mask = Word;
			return true;
		}
	}
	return false;
}

UProperty* OwnProperty(UStruct* S, const TCHAR* Name)
{
	for (UField* F = S->Children; F; F = F->Next)
		if (F->IsA(UProperty::StaticClass()) && appStricmp(F->GetName(), Name) == 0)
			return static_cast<UProperty*>(F);
	return nullptr;
}

INT CountOwnProperties(UStruct* S)
{
	INT Count = 0;
	for (UField* F = S->Children; F; F = F->Next)
		if (F->IsA(UProperty::StaticClass()))
			Count++;
	return Count;
}

// The loaded struct or class against its table: size, every row's offset,
// size, dimension and boolean bit, and no property the table lacks.
void CompareWithTable(UStruct* S, const FMemberTableInfo& T, const std::string& What)
{
	ASSERT_NE(S, nullptr) << What;
	EXPECT_NE(S->GetLinker(), nullptr) << What << " was not loaded from the file";
	EXPECT_EQ(S->GetPropertiesSize(), T.Size) << What;
	INT Rows = 0;
	for (INT i = 0; i < T.Count; i++)
	{
		const FMemberRow& R = T.Rows[i];
		if (R.Kind == EMemberKind::Bits)
			continue;
		Rows++;
		const std::string Where = What + "." + Narrow(R.Name);
		// A delegate row is held under its property name.
		UProperty* P = R.Kind == EMemberKind::Delegate ? OwnProperty(S, *appDelegatePropertyName(R.Name))
		                                               : OwnProperty(S, R.Name);
		if (!P)
		{
			ADD_FAILURE() << Where << " is missing";
			continue;
		}
		if (R.Kind == EMemberKind::Bool)
		{
			ASSERT_TRUE(P->IsA(UBoolProperty::StaticClass())) << Where;
			INT Offset = -1;
			DWORD Mask = 0;
			ASSERT_TRUE(FindSetBit(T, T.BoolSetters[i], Offset, Mask)) << Where;
			EXPECT_EQ(P->Offset, Offset) << Where;
			EXPECT_EQ(static_cast<UBoolProperty*>(P)->BitMask, Mask) << Where;
			continue;
		}
		// The tables' offsets are offsetof (checked when the engine is
		// compiled).
		EXPECT_EQ(P->Offset, ZrMemberLayout::Walk(T.Rows, T.Count, T.Start, i).Offset) << Where;
		if (R.Kind == EMemberKind::Native)
		{
			// Held as native words, never saved.
			EXPECT_EQ(P->ArrayDim, ZrMemberLayout::NativeWords(R)) << Where;
			EXPECT_EQ(P->ElementSize * P->ArrayDim, R.CppSize * R.ArrayDim) << Where;
			EXPECT_EQ(P->PropertyFlags & (CPF_Native | CPF_Transient), DWORD(CPF_Native | CPF_Transient)) << Where;
			continue;
		}
		EXPECT_EQ(P->ArrayDim, R.ArrayDim) << Where;
		EXPECT_EQ(P->ElementSize, ZrMemberLayout::ElementSize(R)) << Where;
	}
	// A class whose rows start past its super class (interface bases) holds
	// the bases' bytes in one native block before them.
	EXPECT_EQ(CountOwnProperties(S) - (OwnProperty(S, TEXT("InterfaceData")) ? 1 : 0), Rows) << What;
}

// Each event's script function against its native parameter struct.
void CompareEvents(UClass* C, const FMemberTableInfo& T, const std::string& What)
{
	for (INT e = 0; e < T.NumEvents; e++)
	{
		const FMemberEvent& Ev = T.Events[e];
		const std::string Where = What + "." + Narrow(Ev.Name);
		UFunction* F = nullptr;
		for (UField* Field = C->Children; Field && !F; Field = Field->Next)
			if (Field->IsA(UFunction::StaticClass()) && appStricmp(Field->GetName(), Ev.Name) == 0)
				F = static_cast<UFunction*>(Field);
		if (!F)
		{
			ADD_FAILURE() << Where << " is missing";
			continue;
		}
		// The script frame ends after the last parameter; the native
		// struct may add tail padding (less than its 8-byte alignment).
		EXPECT_LE(INT(F->ParmsSize), Ev.ParmsSize) << Where;
		EXPECT_LT(Ev.ParmsSize - INT(F->ParmsSize), 8) << Where;
		INT p = 0;
		for (UField* Field = F->Children; Field; Field = Field->Next)
		{
			if (!Field->IsA(UProperty::StaticClass()) || !(static_cast<UProperty*>(Field)->PropertyFlags & CPF_Parm))
				continue;
			if (p >= Ev.NumParms)
			{
				ADD_FAILURE() << Where << ": more parameters than the native struct";
				break;
			}
			EXPECT_EQ(appStricmp(Field->GetName(), Ev.Parms[p].Name), 0) << Where << " parameter " << p;
			EXPECT_EQ(static_cast<UProperty*>(Field)->Offset, Ev.ParmOffsets[p]) << Where << " parameter " << p;
			p++;
		}
		EXPECT_EQ(p, Ev.NumParms) << Where;
	}
}

// The loader's digest, DoQuickMD5's and the independent reader's agree, and
// the reader reads every export clean.
void CompareDigests(const TCHAR* PackageName)
{
	const std::string What = Narrow(PackageName);
	ULinkerLoad* Linker = nullptr;
	for (TObjectIterator<ULinkerLoad> It; It && !Linker; ++It)
		if (It->LinkerRoot && appStricmp(It->LinkerRoot->GetName(), PackageName) == 0)
			Linker = *It;
	ASSERT_NE(Linker, nullptr) << What;
	FString Digest, Guid;
	UMasterMD5Commandlet* Digester = ConstructObject<UMasterMD5Commandlet>(UMasterMD5Commandlet::StaticClass(),
	                                                                      UObject::GetTransientPackage());
	ASSERT_TRUE(Digester->DoQuickMD5(*Linker->Filename, Digest, Guid)) << What;
	delete Digester;
	EXPECT_EQ(Narrow(*Digest), Narrow(*Linker->QuickMD5())) << What;
	const FGuid& G = Linker->Summary.Guid;
	EXPECT_EQ(Narrow(*Guid), Narrow(*FString::Printf(TEXT("%08X%08X%08X%08X"), G.A, G.B, G.C, G.D))) << What;
	FPackageDump Dump;
	ASSERT_TRUE(Dump.ReadFile(*Linker->Filename)) << What << ": " << Narrow(*Dump.Error);
	EXPECT_EQ(Narrow(*Digest), Narrow(*DigestText(Dump.QuickDigest))) << What;
	for (INT i = 0; i < Dump.Exports.Num(); i++)
		EXPECT_EQ(Narrow(*Dump.Exports(i).DataError), "") << What << " export " << i;
}
// The identity and digest texts of a loaded package.
void LoadedIdentity(const TCHAR* PackageName, FString& ID, FString& Digest)
{
	for (TObjectIterator<ULinkerLoad> It; It; ++It)
		if (It->LinkerRoot && appStricmp(It->LinkerRoot->GetName(), PackageName) == 0)
		{
			const FGuid& G = It->Summary.Guid;
			ID = FString::Printf(TEXT("%08X%08X%08X%08X"), G.A, G.B, G.C, G.D);
			Digest = It->QuickMD5();
		}
}

// The install tree's Packages.md5 holds one native record per base package
// with its identity and digest; a server's update over the loaded packages
// leaves known digests alone, appends a new one to a known identity and
// records an unknown code package as temporary (Native 0, revision 0).
void CheckInstallDatabase()
{
	FString CoreID, CoreDigest, EngineID, EngineDigest;
	LoadedIdentity(TEXT("Core"), CoreID, CoreDigest);
	LoadedIdentity(TEXT("Engine"), EngineID, EngineDigest);
	ASSERT_EQ(CoreID.Len(), 32);
	ASSERT_EQ(EngineID.Len(), 32);

	UGameEngine* E = ConstructObject<UGameEngine>(UGameEngine::StaticClass(), UObject::GetTransientPackage());
	FString Error;
	ASSERT_TRUE(E->LoadMD5Database(Error)) << Narrow(*Error);
	// Core, Engine, the GUI package, the procedural textures', the game
	// package, the vehicle mode's and the start menus, in that order.
	ASSERT_EQ(E->PackageChecks.Num(), 7);
	const FString IDs[2] = {CoreID, EngineID}, Digests[2] = {CoreDigest, EngineDigest};
	for (INT i = 0; i < 2; i++)
	{
		UPackageCheckInfo* Info = E->PackageChecks(i);
		EXPECT_EQ(Narrow(*Info->PackageID), Narrow(*IDs[i]));
		ASSERT_EQ(Info->AllowedIDs.Num(), 1);
		EXPECT_EQ(Narrow(*Info->AllowedIDs(0)), Narrow(*Digests[i]));
		EXPECT_EQ(Info->Native, 1);
		EXPECT_EQ(Info->RevisionLevel, 0);
	}
	E->ServerUpdateMD5();
	EXPECT_EQ(E->PackageChecks.Num(), 7);
	EXPECT_EQ(E->PackageChecks(0)->AllowedIDs.Num(), 1);
	EXPECT_EQ(E->PackageChecks(1)->AllowedIDs.Num(), 1);

	UGameEngine* Server = ConstructObject<UGameEngine>(UGameEngine::StaticClass(), UObject::GetTransientPackage());
	Server->MD5Package = UObject::CreatePackage(nullptr, TEXT("ServerPackages"));
	Server->AddMD5(*CoreID, TEXT("00000000000000000000000000000000"), 3);
	Server->ServerUpdateMD5();
	ASSERT_EQ(Server->PackageChecks.Num(), 2);
	UPackageCheckInfo* Core = Server->FindPackageCheck(*CoreID);
	ASSERT_NE(Core, nullptr);
	ASSERT_EQ(Core->AllowedIDs.Num(), 2);
	EXPECT_EQ(Narrow(*Core->AllowedIDs(1)), Narrow(*CoreDigest));
	EXPECT_EQ(Core->Native, 1);
	EXPECT_EQ(Core->RevisionLevel, 3);
	UPackageCheckInfo* Engine = Server->FindPackageCheck(*EngineID);
	ASSERT_NE(Engine, nullptr);
	ASSERT_EQ(Engine->AllowedIDs.Num(), 1);
	EXPECT_EQ(Narrow(*Engine->AllowedIDs(0)), Narrow(*EngineDigest));
	EXPECT_EQ(Engine->Native, 0);
	EXPECT_EQ(Engine->RevisionLevel, 0);
	EXPECT_EQ(Server->MD5RevisionLevel(), 3);
}
} // namespace

TEST(BasePackagesChild, LoadedLayoutsMatchTheTables)
{
	FBaseLoad Load;
	ASSERT_TRUE(Load.Start());
	ASSERT_NE(UObject::LoadPackage(nullptr, TEXT("Core"), LF_NoWarning), nullptr);
	{
		// This program lacks the module that serves Engine's content-cache
		// classes: their natives stay unbound, one warning per class naming
		// every one of them.
		ZrTest::FLogCapture Log;
		// Warnings pass once the system object exists, as in the game.
		const UBOOL SavedSysCreated = GSysCreated;
		GSysCreated = 1;
		ASSERT_NE(UObject::LoadPackage(nullptr, TEXT("Engine"), LF_NoWarning), nullptr);
		GSysCreated = SavedSysCreated;
		std::vector<std::string> Unbound;
		for (const std::string& L : Log.NarrowLines())
			if (L.find("left unbound") != std::string::npos)
				Unbound.push_back(L);
		INT Classes = 0;
		for (TObjectIterator<UClass> It; It; ++It)
		{
			if (It->GetOuter() != FindObject<UPackage>(nullptr, TEXT("Engine")))
				continue;
			std::vector<std::string> Names;
			for (UField* F = It->Children; F; F = F->Next)
				if (UFunction* Func = Cast<UFunction>(F))
					if ((Func->FunctionFlags & FUNC_Native) && !Func->Func)
						Names.push_back(Narrow(Func->GetName()));
			if (Names.empty())
				continue;
			Classes++;
			const std::string Head = "Warning: Class " + Narrow(*It->GetPathName()) + ": ";
			INT Lines = 0;
			for (const std::string& L : Unbound)
				if (L.rfind(Head, 0) == 0)
				{
					Lines++;
					for (const std::string& Name : Names)
						EXPECT_NE(L.find(Name), std::string::npos) << L << " lacks " << Name;
				}
			EXPECT_EQ(Lines, 1) << Head;
		}
		EXPECT_GE(Classes, 1);
		EXPECT_EQ(INT(Unbound.size()), Classes);
	}

	// Core: the object header, the math structs, Commandlet.
	EXPECT_NE(UObject::StaticClass()->GetLinker(), nullptr);
	EXPECT_EQ(UObject::StaticClass()->GetPropertiesSize(), INT(sizeof(UObject)));
#define ZR_CHECK_CORE_STRUCT(TStruct, ScriptName)                                                                      \
	CompareWithTable(FindObject<UStruct>(UObject::StaticClass(), TEXT(#ScriptName)),                                  \
	                 appMemberTableInfo<TStruct>(TEXT(#TStruct)), #ScriptName);
	ZR_CORE_STRUCT_TABLES(ZR_CHECK_CORE_STRUCT)
#undef ZR_CHECK_CORE_STRUCT
	const FMemberTableInfo Commandlet = appMemberTableInfo<UCommandlet>(TEXT("UCommandlet"));
	CompareWithTable(UCommandlet::StaticClass(), Commandlet, "Commandlet");
	CompareEvents(UCommandlet::StaticClass(), Commandlet, "Commandlet");

	// Engine: every class and struct with a table.
	UPackage* Engine = FindObject<UPackage>(nullptr, TEXT("Engine"));
	ASSERT_NE(Engine, nullptr);
	INT NumTables = 0;
	const FMemberTableInfo* Tables = appEngineMemberTables(NumTables);
	INT Classes = 0, Events = 0;
	for (INT t = 0; t < NumTables; t++)
	{
		const FMemberTableInfo& T = Tables[t];
		const TCHAR* ScriptName = T.ClassName + 1;
		if (T.ClassName[0] == 'F')
		{
			UStruct* Found = nullptr;
			for (TObjectIterator<UStruct> It; It && !Found; ++It)
				if (It->GetClass() == UStruct::StaticClass() && It->IsIn(Engine) &&
				    appStrcmp(It->GetName(), ScriptName) == 0)
					Found = *It;
			CompareWithTable(Found, T, Narrow(T.ClassName));
			continue;
		}
		UClass* C = FindObject<UClass>(Engine, ScriptName);
		ASSERT_NE(C, nullptr) << Narrow(T.ClassName);
		CompareWithTable(C, T, Narrow(T.ClassName));
		CompareEvents(C, T, Narrow(T.ClassName));
		Classes++;
		Events += T.NumEvents;
	}
	// The engine objects and every actor class.
	EXPECT_GT(Classes, 90);
	EXPECT_GT(Events, 40);
	// Objects of the loaded classes are whole native objects.
	AActor* Actor = ConstructObject<AActor>(AActor::StaticClass(), UObject::GetTransientPackage());
	ASSERT_NE(Actor, nullptr);
	EXPECT_EQ(Actor->GetClass()->GetPropertiesSize(), INT(sizeof(AActor)));
	// Actors draw at their own size by default, also those a script spawns
	// of a class that sets no scale of its own; decorations keep their
	// static-mesh draw type.
	for (const TCHAR* Name : {TEXT("Actor"), TEXT("Emitter"), TEXT("Projectile"), TEXT("DecoVolumeObject")})
	{
		UClass* C = FindObject<UClass>(Engine, Name);
		ASSERT_NE(C, nullptr) << Narrow(Name);
		AActor* A = Cast<AActor>(UObject::StaticConstructObject(C, UObject::GetTransientPackage(), NAME_None, 0,
		                                                        nullptr, UObject::GErrorDevice()));
		ASSERT_NE(A, nullptr) << Narrow(Name);
		EXPECT_EQ(A->DrawScale, 1.f) << Narrow(Name);
		EXPECT_EQ(A->DrawScale3D.X, 1.f) << Narrow(Name);
		EXPECT_EQ(A->DrawScale3D.Y, 1.f) << Narrow(Name);
		EXPECT_EQ(A->DrawScale3D.Z, 1.f) << Narrow(Name);
	}
	{
		UClass* Deco = FindObject<UClass>(Engine, TEXT("DecoVolumeObject"));
		ASSERT_NE(Deco, nullptr);
		EXPECT_EQ(static_cast<AActor*>(Deco->GetDefaultObject())->DrawType, DT_StaticMesh);
	}

	// The game's statistics switch is a configurable boolean of the game
	// info, the one the login reads.
	UClass* GameInfo = FindObject<UClass>(Engine, TEXT("GameInfo"));
	ASSERT_NE(GameInfo, nullptr);
	UBoolProperty* Stats = FindField<UBoolProperty>(GameInfo, TEXT("bPlayerStats"));
	ASSERT_NE(Stats, nullptr);
	EXPECT_TRUE(Stats->PropertyFlags & CPF_Config);
	{
		AGameInfo* Game = ConstructObject<AGameInfo>(AGameInfo::StaticClass(), UObject::GetTransientPackage());
		ASSERT_NE(Game, nullptr);
		Game->bPlayerStats = 1;
		EXPECT_NE(*reinterpret_cast<BITFIELD*>(reinterpret_cast<BYTE*>(Game) + Stats->Offset) & Stats->BitMask, 0u);
	}

	// The net driver's configuration is in the category "Client"; its
	// string arrays keep the element name of their native declaration.
	UClass* Driver = FindObject<UClass>(Engine, TEXT("NetDriver"));
	ASSERT_NE(Driver, nullptr);
	for (const TCHAR* Name : {TEXT("DownloadManagers"), TEXT("ClientRedirectURLs"), TEXT("MaxClientRate")})
	{
		UProperty* P = FindField<UProperty>(Driver, Name);
		ASSERT_NE(P, nullptr) << Narrow(Name);
		EXPECT_TRUE(P->PropertyFlags & CPF_Config) << Narrow(Name);
		EXPECT_STREQ(Narrow(*P->Category).c_str(), "Client") << Narrow(Name);
		if (UArrayProperty* Array = Cast<UArrayProperty>(P))
		{
			ASSERT_NE(Array->Inner, nullptr);
			EXPECT_STREQ(Narrow(Array->Inner->GetName()).c_str(), "StrProperty0") << Narrow(Name);
		}
	}

	CompareDigests(TEXT("Core"));
	CompareDigests(TEXT("Engine"));
	CheckInstallDatabase();
	EndChild();
}

namespace
{
// Everything of the built-in classes of Engine that a load could change, one
// line per class: flags, links, sizes, defaults, code and every field.
std::vector<std::string> BuiltInEngineClassState()
{
	std::vector<std::string> Lines;
	auto NameOf = [](UObject* Obj) { return Obj ? Narrow(*Obj->GetFullName()) : std::string("None"); };
	for (INT i = 0; i < UObject::GetObjectTableSize(); i++)
	{
		UClass* C = Cast<UClass>(UObject::GetIndexedObject(i));
		if (!C || !(C->GetFlags() & RF_Native) || appStricmp(C->GetOuter()->GetName(), TEXT("Engine")) != 0)
			continue;
		std::string L = NameOf(C) + " #" + std::to_string(C->GetIndex());
		L += " flags " + std::to_string(C->GetFlags()) + " class flags " + std::to_string(C->ClassFlags);
		L += " within " + NameOf(C->ClassWithin) + " super " + NameOf(C->GetSuperClass());
		L += " linker " + NameOf(C->GetLinker()) + " size " + std::to_string(C->GetPropertiesSize()) + "/" +
		     std::to_string(C->NativeSize) + " config " + Narrow(*C->ClassConfigName);
		L += " defaults " + std::to_string(C->Defaults.Num()) + ":" +
		     std::to_string(appMemCrc(C->Defaults.GetData(), C->Defaults.Num()));
		L += " script " + std::to_string(appMemCrc(C->Script.GetData(), C->Script.Num()));
		L += " hash " + std::to_string(appMemCrc(C->VfHash, sizeof(C->VfHash)));
		L += " constructor " + std::to_string(C->ClassConstructor != nullptr) + " text " +
		     std::to_string(C->DefaultPropText.Len());
		for (UField* F = C->Children; F; F = F->Next)
		{
			L += " | " + NameOf(F) + " flags " + std::to_string(F->GetFlags());
			if (UProperty* P = Cast<UProperty>(F))
				L += " at " + std::to_string(P->Offset) + " " + std::to_string(P->ElementSize) + "x" +
				     std::to_string(P->ArrayDim) + " " + std::to_string(P->PropertyFlags);
			if (UBoolProperty* B = Cast<UBoolProperty>(F))
				L += " mask " + std::to_string(B->BitMask);
		}
		L += " | links";
		for (UProperty* P = C->PropertyLink; P; P = P->PropertyLinkNext)
			L += " " + Narrow(P->GetName());
		L += " | constructed";
		for (UProperty* P = C->ConstructorLink; P; P = P->ConstructorLinkNext)
			L += " " + Narrow(P->GetName());
		Lines.push_back(L);
	}
	return Lines;
}
} // namespace

TEST(BasePackagesChild, TamperedEngineFailsToLoad)
{
	FBaseLoad Load;
	ASSERT_TRUE(Load.Start());
	ASSERT_NE(UObject::LoadPackage(nullptr, TEXT("Core"), LF_NoWarning), nullptr);
	const std::vector<std::string> Before = BuiltInEngineClassState();
	ASSERT_GT(Before.size(), 100u);
	const std::string Expected = ChildEnv("ZR_BASE_ERROR") ? ChildEnv("ZR_BASE_ERROR") : "?";
	// Refused twice: each refusal leaves every built-in class of Engine
	// exactly as it was.
	for (INT Try = 0; Try < 2; Try++)
	{
		FString Error;
		try
		{
			EXPECT_EQ(UObject::LoadPackage(nullptr, TEXT("Engine"), LF_Throw | LF_Quiet | LF_NoWarning), nullptr);
		}
		catch (FLoadError& E)
		{
			Error = *E;
		}
		EXPECT_NE(Narrow(*Error).find(Expected), std::string::npos) << Narrow(*Error);
		const std::vector<std::string> After = BuiltInEngineClassState();
		ASSERT_EQ(After.size(), Before.size());
		for (size_t i = 0; i < Before.size(); i++)
			EXPECT_EQ(After[i], Before[i]) << "try " << Try;
	}
	// The native classes are untouched and still make objects.
	EXPECT_EQ(UEngine::StaticClass()->GetPropertiesSize(), INT(sizeof(UEngine)));
	EXPECT_NE(UNetDriver::StaticClass()->ClassWithin, nullptr);
	UObject* Driver = UObject::StaticConstructObject(UStandInNetDriver::StaticClass(), UObject::GetTransientPackage(),
	                                                 NAME_None, 0, nullptr, UObject::GErrorDevice());
	ASSERT_NE(Driver, nullptr);
	EXPECT_TRUE(Driver->IsA(UNetDriver::StaticClass()));
	EndChild();
}

TEST(BasePackages, LoadedLayoutsMatchTheTables)
{
	EXPECT_EQ(RunChild("BasePackagesChild.LoadedLayoutsMatchTheTables", {{"ZR_BASE_DIR", SystemDir()}}),
	          ChildPassed);
}

// Tampered copies of Engine.q: the quick digest ignores object data and
// follows the name table; a changed property layout fails the load.
TEST(BasePackages, TamperedCopiesOfEngine)
{
	FTempSystem Temp;
	ASSERT_TRUE(Temp.Make());
	const std::vector<BYTE> Original = ReadBytes(SystemDir() + "/Engine.q");
	ASSERT_FALSE(Original.empty());
	const std::string OriginalDigest = QuickDigestOf(Original);
	ASSERT_EQ(OriginalDigest.size(), 32u);

	struct
	{
		const char* Class;
		const char* Property;
		INT Dim;
		const char* Error;
	} Cases[] = {
	    // Two more elements: the class grows by eight bytes (its last
	    // four bytes are the alignment's).
	    {"Engine", "StatFps", 3, "Class Engine.Engine: script size 256 differs from the native size 248"},
	    // The int before Health grows: Pawn and every class below it.
	    {"Pawn", "HealthMax", 2, "Class Engine.Pawn: script size "},
	    // The same size, but the next members move: an actor field.
	    {"Actor", "Owner", 1, nullptr},
	};
	for (auto& C : Cases)
	{
		if (!C.Error)
			continue;
		std::vector<BYTE> Bytes = Original;
		ASSERT_TRUE(SetPropertyDim(Bytes, C.Class, C.Property, C.Dim)) << C.Property;
		// Object data only: the quick digest stays.
		EXPECT_EQ(QuickDigestOf(Bytes), OriginalDigest);
		ASSERT_TRUE(Temp.Write("Engine.q", Bytes));
		EXPECT_EQ(RunChild("BasePackagesChild.TamperedEngineFailsToLoad",
		                   {{"ZR_BASE_DIR", Temp.Dir}, {"ZR_BASE_ERROR", C.Error}}),
		          ChildPassed)
		    << C.Property;
	}

	// A name's first character: the digest changes.
	std::vector<BYTE> Renamed = Original;
	ASSERT_TRUE(RenameFirstName(Renamed, "StatFps", 'X'));
	EXPECT_NE(QuickDigestOf(Renamed), OriginalDigest);
}

// The real program on a tampered Engine.q in the user's folder (read
// before the install tree's): a grown GameEngine and a Pawn whose "Health"
// moved are refused when the package loads, before any layout of it is
// used (so neither the map load's layout check nor the engine's own size
// check is ever reached with a wrong layout); the program ends through the
// fatal path before any map loads.
TEST(BasePackages, TheProgramRefusesATamperedEngine)
{
	const std::vector<BYTE> Original = ReadBytes(SystemDir() + "/Engine.q");
	ASSERT_FALSE(Original.empty());
	struct
	{
		const char* Class;
		const char* Property;
		const char* Error;
		// A member line logged before the fatal one (null: none checked).
		const char* Member;
	} Cases[] = {
	    {"GameEngine", "ClientTickCycles", "Class Engine.GameEngine: script size ", nullptr},
	    // The int before Health grows: Health moves, and Pawn with it. The
	    // refused package leaves the built-in classes it replaced in place
	    // as they were, so the program ends on the load error itself.
	    {"Pawn", "HealthMax", "Class Engine.Pawn: script size ", "Class Engine.Pawn: property Health is 4 bytes at "},
	};
	for (const auto& C : Cases)
	{
		SCOPED_TRACE(C.Class);
		std::vector<BYTE> Bytes = Original;
		ASSERT_TRUE(SetPropertyDim(Bytes, C.Class, C.Property, 2)) << C.Property;
		char Template[] = "/tmp/zrbaseXXXXXX";
		ASSERT_NE(mkdtemp(Template), nullptr);
		const std::string Root = Template;
		const std::string User = Root + "/xdg/zarnak-korrin/System";
		ASSERT_EQ(system(("mkdir -p '" + User + "' '" + Root + "/home'").c_str()), 0);
		{
			std::ofstream F(User + "/Engine.q", std::ios::binary);
			F.write(reinterpret_cast<const char*>(Bytes.data()), std::streamsize(Bytes.size()));
		}
		const int Status =
		    system(("env -u DISPLAY HOME='" + Root + "/home' XDG_DATA_HOME='" + Root + "/xdg' timeout 180 '" +
		            ZR_KORRIN_EXE "' SERVER TestMap -log >/dev/null 2>&1")
		               .c_str());
		std::ifstream LogFile(User + "/Korrin.log", std::ios::binary);
		const std::string Log((std::istreambuf_iterator<char>(LogFile)), std::istreambuf_iterator<char>());
		EXPECT_TRUE(WIFEXITED(Status) && WEXITSTATUS(Status) == 1) << Status << "\n" << Log;
		const size_t Critical = Log.find("Critical: ");
		EXPECT_NE(Critical, std::string::npos) << Log;
		if (C.Error)
		{
			// The fatal line is the loader's own refusal of the class.
			const std::string Fatal = Critical == std::string::npos
			                              ? std::string()
			                              : Log.substr(Critical, Log.find('\n', Critical) - Critical);
			EXPECT_NE(Fatal.find(C.Error), std::string::npos) << Fatal << "\n" << Log;
			EXPECT_NE(Fatal.find("differs from the native size"), std::string::npos) << Fatal;
			EXPECT_EQ(Log.find("Assertion failed"), std::string::npos) << Log;
		}
		if (C.Member)
		{
			// The member line comes first, then the fatal size line.
			const size_t Member = Log.find(C.Member);
			EXPECT_NE(Member, std::string::npos) << Log;
			EXPECT_LT(Member, Critical) << Log;
		}
		EXPECT_EQ(Log.find("Bringing Level"), std::string::npos) << Log;
		EXPECT_EQ(Log.find("Game engine initialized"), std::string::npos) << Log;
		(void)system(("rm -rf '" + Root + "'").c_str());
	}
}

namespace
{
const TCHAR* const GLoopNames[3] = {TEXT("LoopA"), TEXT("LoopB"), TEXT("LoopC")};

// The script row of an actor property (AActor's table or a super's), or null.
const FMemberRow* ActorRow(const TCHAR* Name)
{
	const FMemberTableInfo Table = appMemberTableInfo<AActor>(TEXT("AActor"));
	const INT i = ZrMemberLayout::IndexOf(Table.Rows, Table.Count, Name);
	return i >= 0 ? &Table.Rows[i] : nullptr;
}
} // namespace

// Saves three actors of the loaded Actor class whose owners form a loop
// (A -> B -> C -> A), set directly as a damaged package would hold them.
TEST(BasePackagesChild, SaveOwnerLoop)
{
	FBaseLoad Load;
	ASSERT_TRUE(Load.Start());
	ASSERT_NE(UObject::LoadPackage(nullptr, TEXT("Core"), LF_NoWarning), nullptr);
	ASSERT_NE(UObject::LoadPackage(nullptr, TEXT("Engine"), LF_NoWarning), nullptr);
	UPackage* Pkg = UObject::CreatePackage(nullptr, TEXT("OwnerLoop"));
	AActor* Actors[3];
	for (INT i = 0; i < 3; i++)
		Actors[i] = ConstructObject<AActor>(AActor::StaticClass(), Pkg, FName(GLoopNames[i]), RF_Public);
	for (INT i = 0; i < 3; i++)
		Actors[i]->Owner = Actors[(i + 1) % 3];
	Actors[0]->LightRadius = 2.5f;
	FStringOutputDevice Errors;
	EXPECT_TRUE(UObject::SavePackage(Pkg, nullptr, RF_Public, appFromAnsi(ChildEnv("ZR_BASE_OUT")), &Errors))
	    << Narrow(*Errors);
	EndChild();
}

// Loads them in a fresh process: the loop is broken (one owner cleared),
// the other owners and the saved value stay.
TEST(BasePackagesChild, LoadOwnerLoop)
{
	FBaseLoad Load;
	ASSERT_TRUE(Load.Start());
	ASSERT_NE(UObject::LoadPackage(nullptr, TEXT("Core"), LF_NoWarning), nullptr);
	ASSERT_NE(UObject::LoadPackage(nullptr, TEXT("Engine"), LF_NoWarning), nullptr);
	UObject* Pkg = UObject::LoadPackage(nullptr, appFromAnsi(ChildEnv("ZR_BASE_OUT")), LF_NoWarning);
	ASSERT_NE(Pkg, nullptr);
	AActor* Actors[3];
	for (INT i = 0; i < 3; i++)
	{
		Actors[i] = FindObject<AActor>(Pkg, GLoopNames[i]);
		ASSERT_NE(Actors[i], nullptr) << i;
	}
	INT Owned = 0;
	for (INT i = 0; i < 3; i++)
	{
		if (Actors[i]->Owner)
		{
			EXPECT_EQ(Actors[i]->Owner, Actors[(i + 1) % 3]) << i;
			Owned++;
		}
		// Every chain of owners ends.
		INT Steps = 0;
		for (AActor* A = Actors[i]; A && Steps < 10; A = A->Owner)
			Steps++;
		EXPECT_LT(Steps, 10) << i;
	}
	EXPECT_EQ(Owned, 2);
	EXPECT_EQ(Actors[0]->LightRadius, 2.5f);
	EndChild();
}

// A package of actors saved with the generated Actor class: PackageDump
// reads it clean, the owners are stored as references among the tagged
// properties, nothing transient or native is stored; loaded again the
// owner loop is broken.
TEST(BasePackages, SavedActorsAndAnOwnerLoop)
{
	FTempSystem Temp;
	ASSERT_TRUE(Temp.Make());
	const std::string File = Temp.Dir + "/OwnerLoop.krv";
	ASSERT_EQ(RunChild("BasePackagesChild.SaveOwnerLoop", {{"ZR_BASE_DIR", SystemDir()}, {"ZR_BASE_OUT", File}}),
	          ChildPassed);
	FPackageDump Dump;
	ASSERT_TRUE(Dump.ReadFile(appFromAnsi(File.c_str()))) << Narrow(*Dump.Error);
	INT Seen = 0;
	for (INT e = 0; e < Dump.Exports.Num(); e++)
	{
		const FDumpExport& E = Dump.Exports(e);
		const std::string Name = Narrow(*Dump.Names(E.ObjectName).Text);
		if (Name.rfind("Loop", 0) != 0)
			continue;
		Seen++;
		EXPECT_EQ(Narrow(*E.DataError), "") << Name;
		bool HasOwner = false;
		for (INT p = 0; p < E.Properties.Num(); p++)
		{
			const FDumpProperty& P = E.Properties(p);
			const FMemberRow* Row = ActorRow(*P.Name);
			ASSERT_NE(Row, nullptr) << Name << "." << Narrow(*P.Name);
			EXPECT_EQ(Row->Flags & (CPF_Transient | CPF_Native), 0u) << Name << "." << Narrow(*P.Name);
			if (Narrow(*P.Name) == "Owner")
			{
				HasOwner = true;
				EXPECT_NE(Narrow(*P.Value).find("OwnerLoop.Loop"), std::string::npos) << Narrow(*P.Value);
			}
		}
		EXPECT_TRUE(HasOwner) << Name;
	}
	EXPECT_EQ(Seen, 3);
	EXPECT_EQ(RunChild("BasePackagesChild.LoadOwnerLoop", {{"ZR_BASE_DIR", SystemDir()}, {"ZR_BASE_OUT", File}}),
	          ChildPassed);
}
