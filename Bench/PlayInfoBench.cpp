// Play info and the file log: 1,000 settings added one by one to the
// registry (each placed in the default order, its duplicates looked for)
// against appending the same rows and sorting them once; and 100,000 lines
// through the file log against the same bytes written straight through the
// file manager's writer.
#include "BenchSupport.h"
#include "ScriptKit.h"
#include "ZrFile.h"
#include "ZrGameNatives.h"

#include <stdio.h>
#include <stdlib.h>
#include <string>
#include <unistd.h>

namespace
{
constexpr INT NumSettings = 1000;
constexpr INT NumLogLines = 100000;

// An info class with NumSettings configuration ints and the events that
// accept and describe them.
UClass* BenchSettingsClass()
{
	// The built class is kept here for later callers and rooted below, so garbage collection
	// cannot take it while this pointer still refers to it.
	static UClass* Made = nullptr;
	if (Made)
		return Made;
	ZrBench::StartObjects();
	RegisterEngineClasses();
	RegisterGameNativesClasses();
	FScriptClassBuilder B(TEXT("PlayInfoBenchPkg"), TEXT("BenchSettings"), AInfo::StaticClass(), CLASS_Config,
	                      TEXT("System"));
	for (INT i = 0; i < NumSettings; i++)
		B.AddProperty(*FString::Printf(TEXT("Setting%04i"), i), FSkType::Int(), CPF_Config);
	UFunction* F = B.AddFunction(TEXT("AcceptPlayInfoProperty"));
	B.AddParm(F, TEXT("PropName"), FSkType::String());
	B.AddReturn(F, FSkType::Bool());
	FScriptAssembler A;
	// The script body returns true whatever name it is passed, so no setting is turned away.
	A.Token(EX_Return).True().Token(EX_EndOfScript);
	B.SetCode(F, A);
	F = B.AddFunction(TEXT("GetDescriptionText"));
	UProperty* Name = B.AddParm(F, TEXT("PropName"), FSkType::String());
	B.AddReturn(F, FSkType::String());
	FScriptAssembler D;
	// The description handed back is the property name itself, which gives a non-empty text
	// without any table of texts.
	D.Token(EX_Return).LocalVar(Name).Token(EX_EndOfScript);
	B.SetCode(F, D);
	if (!B.Finish())
		abort();
	Made = B.GetClass();
	Made->AddToRoot();
	GIsScriptable = 1;
	return Made;
}

// The weight of setting i: spread so that rows land all over the list.
BYTE WeightOf(INT i)
{
	// 251 is prime and does not divide 37, so 251 consecutive settings get 251 different weights
	// before the pattern repeats. Setting 7 gives 259 % 251 = 8, while setting 6 gives 222. Over
	// 1,000 settings a weight is shared by three or four rows, so ties in the order do occur.
	return BYTE((i * 37) % 251);
}

void BM_PlayInfoAddSettings(benchmark::State& State)
{
	UClass* Settings = BenchSettingsClass();
	for (auto _ : State)
	{
		// A new registry per iteration makes the list grow from empty again. Constructing and
		// destroying it is part of the measured time.
		UPlayInfo* Info = ConstructObject<UPlayInfo>(UPlayInfo::StaticClass());
		Info->AddClass(Settings);
		for (INT i = 0; i < NumSettings; i++)
			Info->AddSetting(TEXT("Bench"), FString::Printf(TEXT("Setting%04i"), i), TEXT("Caption"), 0, WeightOf(i),
			                 TEXT("Text"));
		if (Info->SettingRows.Num() != NumSettings)
			State.SkipWithError("rows missing");
		Info->ConditionalDestroy();
	}
	State.SetItemsProcessed(State.iterations() * NumSettings);
}
BENCHMARK(BM_PlayInfoAddSettings)->Unit(benchmark::kMillisecond)->Apply(ZrBench::Compared);

void BM_PlayInfoAppendAndSort(benchmark::State& State)
{
	UClass* Settings = BenchSettingsClass();
	TArray<UProperty*> Props;
	for (TFieldIterator<UProperty> It(Settings); It && Props.Num() < NumSettings; ++It)
		Props.AddItem(*It);
	for (auto _ : State)
	{
		TArray<FPlayInfoData> Rows;
		for (INT i = 0; i < NumSettings; i++)
		{
			// AddZeroed supplies zeroed memory, and the placement new then runs the row's
			// constructor on it. The reference holds until the next row is added, since growing
			// the array may move its storage.
			FPlayInfoData& Row = *new (&Rows(Rows.AddZeroed())) FPlayInfoData;
			// The modulo keeps the index in range when the iterator yielded fewer properties than
			// there are rows.
			Row.Property = Props(i % Props.Num());
			Row.OwnerClass = Settings;
			Row.QualifiedName = FString::Printf(TEXT("BenchSettings.Setting%04i"), i);
			Row.Caption = TEXT("Caption");
			Row.Group = TEXT("Bench");
			Row.SortWeight = WeightOf(i);
			Row.ControlKind = PIC_Text;
			Row.ArraySize = -1;
			Row.CurrentValue = TEXT("0");
		}
		// Set on each pass, so that a value left in the global by other code does not carry into
		// this sort.
		GPlayInfoSortType = 0;
		Sort(&Rows(0), Rows.Num());
		benchmark::DoNotOptimize(Rows.GetData());
	}
	State.SetItemsProcessed(State.iterations() * NumSettings);
}
BENCHMARK(BM_PlayInfoAppendAndSort)->Unit(benchmark::kMillisecond)->Apply(ZrBench::Compared);

// A temporary System folder, the working directory while it lives; user
// logs go to its sibling UserLogs.
class FLogBenchHome
{
public:
	FLogBenchHome()
	{
		// Object startup and class building happen here, before the working directory changes
		// below.
		BenchSettingsClass();
		char Template[] = "/tmp/zrlogbenchXXXXXX";
		Root = mkdtemp(Template);
		const std::string System = Root + "/System";
		// The conditions run left to right: the folder is made, the old directory is saved, and
		// then the process moves. The destructor needs OldCwd, so the save must come before chdir.
		if (system(("mkdir -p '" + System + "'").c_str()) != 0 || !getcwd(OldCwd, sizeof(OldCwd)) ||
		    chdir(System.c_str()) != 0)
			abort();
	}
	~FLogBenchHome()
	{
		// The process leaves the temporary tree before deleting it. If going back fails, the ||
		// skips the removal. The empty body consumes both results, as a destructor has nobody to
		// report them to.
		if (chdir(OldCwd) != 0 || system(("rm -rf '" + Root + "'").c_str()) != 0)
		{
		}
	}
	std::string Root;
	char OldCwd[1024] = {};
};

FString LogLine(INT i)
{
	return FString::Printf(TEXT("Line %06i of the file log benchmark: kills=%i"), i, i % 97);
}

void BM_FileLogLines(benchmark::State& State)
{
	FLogBenchHome Home;
	// The text is formatted before the timed loop, so the loop measures opening, writing and
	// finishing the log.
	TArray<FString> Lines;
	for (INT i = 0; i < NumLogLines; i++)
		Lines.AddItem(LogLine(i));
	AFileLog* Log = ConstructObject<AFileLog>(AFileLog::StaticClass());
	for (auto _ : State)
	{
		Log->OpenLog(TEXT("Bench"), TEXT("log"), 1);
		for (INT i = 0; i < NumLogLines; i++)
			Log->WriteLine(Lines(i));
		Log->FinishLog();
	}
	Log->ConditionalDestroy();
	State.SetItemsProcessed(State.iterations() * NumLogLines);
}
BENCHMARK(BM_FileLogLines)->Unit(benchmark::kMillisecond)->Apply(ZrBench::Compared);

void BM_FileWriterLines(benchmark::State& State)
{
	FLogBenchHome Home;
	TArray<TArray<BYTE>> Bytes;
	for (INT i = 0; i < NumLogLines; i++)
	{
		const FString Line = LogLine(i) + TEXT("\r\n");
		TArray<BYTE>& B = Bytes(Bytes.AddZeroed());
		B.Add(Line.Len());
		for (INT c = 0; c < Line.Len(); c++)
			B(c) = BYTE((*Line)[c]);
	}
	for (auto _ : State)
	{
		// The path is relative to the System folder that Home made current, so the file lands
		// inside the temporary tree and goes away with it.
		FArchive* Writer = GFileManager->CreateFileWriter(TEXT("../UserLogs/Plain.log"), 0);
		if (!Writer)
		{
			State.SkipWithError("no writer");
			break;
		}
		for (INT i = 0; i < NumLogLines; i++)
			Writer->Serialize(Bytes(i).GetData(), Bytes(i).Num());
		// Deleting the writer inside the loop counts its closing in the measured time, as
		// FinishLog does for the log.
		delete Writer;
	}
	State.SetItemsProcessed(State.iterations() * NumLogLines);
}
BENCHMARK(BM_FileWriterLines)->Unit(benchmark::kMillisecond)->Apply(ZrBench::Compared);
} // namespace
