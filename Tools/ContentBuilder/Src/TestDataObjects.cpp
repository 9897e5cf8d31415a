// The test game's data objects: the record TestRecord and TestSaver, which
// saves and loads it in the data package "Fixture".
#include "TestGameWriting.h"

namespace ZrTestGame
{
// TestRecord: a data object with an int Score. TestSaver: a server actor
// whose PostBeginPlay, by its SaveMode (config), creates the record "Best"
// of the data package "Fixture" with Score 7 and saves the package (1) or
// loads the record (2), and logs what it did.
UBOOL MakeDataObjectClasses(const TCHAR* Pkg, FString& Error)
{
	guard(MakeDataObjectClasses);
	UClass* Record = nullptr;
	{
		FScriptClassBuilder B(Pkg, TEXT("TestRecord"), UObject::StaticClass());
		B.AddProperty(TEXT("Score"), FSkType::Int());
		if (!appFinishScriptClass(B, Error))
			return 0;
		Record = B.GetClass();
	}
	UProperty* Score = FindField<UProperty>(Record, TEXT("Score"));
	UProperty* LevelProp = FindField<UProperty>(AActor::StaticClass(), TEXT("Level"));
	UProperty* GameProp = FindField<UProperty>(ALevelInfo::StaticClass(), TEXT("Game"));
	UFunction* Create = FindField<UFunction>(AGameInfo::StaticClass(), TEXT("CreateDataObject"));
	UFunction* Load = FindField<UFunction>(AGameInfo::StaticClass(), TEXT("LoadDataObject"));
	UFunction* Save = FindField<UFunction>(AGameInfo::StaticClass(), TEXT("SavePackage"));
	if (!Score || !LevelProp || !GameProp || !Create || !Load || !Save)
	{
		Error = TEXT("TestSaver: the data-object natives are not declared");
		return 0;
	}
	FScriptClassBuilder B(Pkg, TEXT("TestSaver"), AActor::StaticClass());
	UProperty* Mode = B.AddProperty(TEXT("SaveMode"), FSkType::Int(), CPF_Config);
	UFunction* F = B.AddFunction(TEXT("PostBeginPlay"));
	UProperty* R = B.AddLocal(F, TEXT("R"), FSkType::Object(Record));
	const BYTE PtrSize = BYTE(sizeof(void*));
	FScriptAssembler A;
	// Level.Game.<Func>(...) with Parms writing the arguments.
	auto GameCall = [&](UFunction* Func, BYTE ResultSize, auto Parms)
	{
		A.Token(EX_Context).Token(EX_Context).InstanceVar(LevelProp).ContextMember(PtrSize).InstanceVar(GameProp);
		A.EndSkip().ContextMember(ResultSize).FinalFunction(Func);
		Parms();
		A.EndParms().EndSkip();
	};
	const FSkLabel NotSaving = A.NewLabel();
	A.JumpIfNot(NotSaving).Native(154).InstanceVar(Mode).IntConst(1).EndParms();
	A.Token(EX_Let).LocalVar(R).Token(EX_DynamicCast).Object(Record);
	GameCall(Create, PtrSize,
	         [&] { A.ObjectConst(Record).StringConst(TEXT("Best")).StringConst(TEXT("Fixture")); });
	A.Token(EX_Let).Token(EX_Context).LocalVar(R).ContextMember(4).InstanceVar(Score).EndSkip().IntConst(7);
	GameCall(Save, 4, [&] { A.StringConst(TEXT("Fixture")); });
	EmitLog(A, [&](FScriptAssembler& X) { X.StringConst(TEXT("TestSaver saved Score=7")); });
	A.Bind(NotSaving);
	const FSkLabel Done = A.NewLabel();
	const FSkLabel NotFound = A.NewLabel();
	A.JumpIfNot(Done).Native(154).InstanceVar(Mode).IntConst(2).EndParms();
	A.Token(EX_Let).LocalVar(R).Token(EX_DynamicCast).Object(Record);
	GameCall(Load, PtrSize,
	         [&] { A.ObjectConst(Record).StringConst(TEXT("Best")).StringConst(TEXT("Fixture")); });
	A.JumpIfNot(NotFound).Native(119).LocalVar(R).NoObject().EndParms();
	EmitLog(A, [&](FScriptAssembler& X)
	        {
		        X.Native(112).StringConst(TEXT("TestSaver loaded Score="));
		        X.Token(EX_PrimitiveCast).Byte(CST_IntToString);
		        X.Token(EX_Context).LocalVar(R).ContextMember(4).InstanceVar(Score).EndSkip().EndParms();
	        });
	A.Jump(Done);
	A.Bind(NotFound);
	EmitLog(A, [&](FScriptAssembler& X) { X.StringConst(TEXT("TestSaver found no record")); });
	A.Bind(Done);
	A.Token(EX_Return).Nothing().Token(EX_EndOfScript);
	B.SetCode(F, A);
	return appFinishScriptClass(B, Error);
	unguard;
}
} // namespace ZrTestGame
