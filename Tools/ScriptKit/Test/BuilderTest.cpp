/*
 * Checks a builder that makes script classes in memory, a disassembler and a text assembler. A
 * build declares types and members, attaches code written with an FScriptAssembler, sets defaults
 * and ends with Finish; the tests read layout, masks and default bytes only after that. Errors are
 * returned, not thrown: the builder keeps its message for GetError, while the two text functions
 * return false and fill a string. The failure tests are tables of cases, each matched by a
 * fragment of the message, so the rest of its wording is free to change.
 */
#include "ScriptKit.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
using ZrTest::Narrow;
} // namespace

TEST(SkClassBuilder, ClassWithEveryKindFunctionsAndStates)
{
	// The null superclass makes UObject the parent, and the last argument becomes the class's
	// config name; both are checked right after Finish.
	FScriptClassBuilder B(TEXT("SkBuild"), TEXT("Everything"), nullptr, 0, TEXT("SkIni"));
	UEnum* Mode = B.AddEnum(TEXT("EMode"), {TEXT("MODE_Off"), TEXT("MODE_On"), TEXT("MODE_Auto")});
	UStruct* Pair = B.AddStruct(TEXT("Pair"));
	B.AddProperty(Pair, TEXT("A"), FSkType::Int());
	B.AddProperty(Pair, TEXT("B"), FSkType::Float());
	UStruct* Vec = B.AddStruct(TEXT("Vec"));
	for (const TCHAR* Axis : {TEXT("X"), TEXT("Y"), TEXT("Z")})
		B.AddProperty(Vec, Axis, FSkType::Float());
	// The delegate type takes this function as its signature, so it has to exist before Handler is
	// added. It gets no return value, which the 0xFFFF check below relies on.
	UFunction* Sig = B.AddFunction(TEXT("OnEvent"));
	UProperty* PByte = B.AddProperty(TEXT("Mode"), FSkType::Byte(Mode));
	// The trailing arguments are flags and element count. Three INTs of 4 bytes give the size of
	// 12 expected below.
	UProperty* PInt = B.AddProperty(TEXT("Count"), FSkType::Int(), 0, 3);
	UProperty* PBool1 = B.AddProperty(TEXT("bOne"), FSkType::Bool());
	UProperty* PBool2 = B.AddProperty(TEXT("bTwo"), FSkType::Bool());
	UProperty* PFloat = B.AddProperty(TEXT("Speed"), FSkType::Float(), CPF_Config);
	UProperty* PObj = B.AddProperty(TEXT("Target"), FSkType::Object(UObject::StaticClass()));
	UProperty* PClass = B.AddProperty(TEXT("Kind"), FSkType::Class(UObject::StaticClass()));
	UProperty* PName = B.AddProperty(TEXT("Tag"), FSkType::Name());
	UProperty* PStr = B.AddProperty(TEXT("Title"), FSkType::String());
	B.AddProperty(TEXT("Both"), FSkType::StructOf(Pair));
	UProperty* PVec = B.AddProperty(TEXT("Where"), FSkType::StructOf(Vec), 0, 2);
	UProperty* PArr = B.AddProperty(TEXT("List"), FSkType::Array(FSkType::Int()));
	B.AddProperty(TEXT("Lookup"), FSkType::Map(FSkType::Name(), FSkType::Int()));
	B.AddProperty(TEXT("Fixed"), FSkType::FixedArray(FSkType::Float(), 4));
	B.AddProperty(TEXT("Handle"), FSkType::Pointer());
	UProperty* PDel = B.AddProperty(TEXT("Handler"), FSkType::Delegate(Sig));
	B.AddConst(TEXT("MaxCount"), TEXT("10"));

	UFunction* Add = B.AddFunction(TEXT("Add"));
	UProperty* X = B.AddParm(Add, TEXT("X"), FSkType::Int());
	UProperty* Flag = B.AddParm(Add, TEXT("bFlag"), FSkType::Bool(), SK_CPF_OptionalParm);
	UProperty* Ret = B.AddReturn(Add, FSkType::Int());
	// Locals come last, since a parameter added after one is an error (see ParmAfterLocal). Tmp
	// therefore starts at 12, just past the parameter block, and does not count towards ParmsSize.
	UProperty* Tmp = B.AddLocal(Add, TEXT("Tmp"), FSkType::Bool());
	{
		FScriptAssembler A;
		A.Token(EX_Return).LocalVar(X);
		ASSERT_TRUE(B.SetCode(Add, A)) << Narrow(B.GetError());
	}
	UFunction* Timer = B.AddFunction(TEXT("Timer"));
	UState* Idle = B.AddState(TEXT("Idle"));
	UFunction* IdleTouch = B.AddFunction(TEXT("Touch"), 0, Idle);
	// The class already has an Add, but a state is a scope of its own, so this is an override and
	// not a duplicate. Its super function must be the class's Add.
	UFunction* IdleAdd = B.AddFunction(TEXT("Add"), 0, Idle);
	B.IgnoreProbe(Idle, FName(TEXT("Timer")));
	{
		FScriptAssembler A;
		const FSkLabel Begin = A.NewLabel(TEXT("Begin"));
		const FSkLabel Loop = A.NewLabel(TEXT("Loop"));
		A.Bind(Begin).Nothing();
		A.Bind(Loop).Jump(Loop);
		A.Token(EX_Stop);
		TArray<FSkLabel> Labels;
		Labels.AddItem(Begin);
		Labels.AddItem(Loop);
		// Nothing fills byte 0, Jump bytes 1 to 3 (token and 16-bit target) and Stop byte 4. The
		// table must be 4-byte aligned, so it lands at 8, the offset the state has to keep in
		// LabelTableOffset.
		const INT Table = A.LabelTable(Labels);
		ASSERT_TRUE(B.SetStateCode(Idle, A, Table)) << Narrow(B.GetError());
	}
	// The last argument is the element index, so this sets the third Count and leaves the others
	// zero.
	B.SetDefaultInt(TEXT("Count"), 7, 2);
	B.SetDefaultBool(TEXT("bTwo"), 1);
	B.SetDefaultFloat(TEXT("Speed"), 2.5f);
	B.SetDefaultByte(TEXT("Mode"), 2);
	B.SetDefaultName(TEXT("Tag"), FName(TEXT("Hello")));
	B.SetDefaultObject(TEXT("Kind"), UObject::StaticClass());
	B.SetDefaultString(TEXT("Title"), TEXT("Chief"));
	B.SetDefaultVector(TEXT("Where"), FVector(1.f, 2.f, 3.f), 1);
	ASSERT_TRUE(B.Finish()) << Narrow(B.GetError());

	UClass* C = B.GetClass();
	EXPECT_EQ(C->GetSuperClass(), UObject::StaticClass());
	EXPECT_EQ(Narrow(*C->ClassConfigName), "SkIni");
	// The defaults are a full image of one object, inherited part included, so a property's Offset
	// can index them directly.
	EXPECT_EQ(C->Defaults.Num(), C->GetPropertiesSize());
	EXPECT_NE(C->ClassConstructor, nullptr);
	// Layout: declaration order after the object header, bools sharing a word.
	const INT Base = UObject::StaticClass()->GetPropertiesSize();
	EXPECT_EQ(PByte->Offset, Base);
	EXPECT_GT(PInt->Offset, PByte->Offset);
	EXPECT_EQ(PInt->GetSize(), 12);
	EXPECT_EQ(PBool1->Offset, PBool2->Offset);
	EXPECT_NE(static_cast<UBoolProperty*>(PBool1)->BitMask, static_cast<UBoolProperty*>(PBool2)->BitMask);
	// The two bools fill one 4-byte word, so whatever is declared after them can start no earlier
	// than 4 bytes past it.
	for (UProperty* P : {PFloat, PObj, PClass, PName, PStr, PArr, PDel})
		EXPECT_GE(P->Offset, PBool1->Offset + 4) << Narrow(P->GetName());
	EXPECT_EQ(static_cast<UByteProperty*>(PByte)->Enum, Mode);
	EXPECT_EQ(static_cast<UClassProperty*>(PClass)->MetaClass, UObject::StaticClass());
	EXPECT_EQ(static_cast<UDelegateProperty*>(PDel)->SignatureFunction, Sig);
	// Fatal, because the next check reads through Inner.
	ASSERT_NE(static_cast<UArrayProperty*>(PArr)->Inner, nullptr);
	EXPECT_EQ(static_cast<UArrayProperty*>(PArr)->Inner->GetOuter(), PArr);
	// Speed is the only property declared with CPF_Config, so it must head the config list.
	EXPECT_EQ(C->ConfigLink, PFloat);

	// Defaults.
	BYTE* D = C->Defaults.GetData();
	EXPECT_EQ(*reinterpret_cast<INT*>(D + PInt->Offset + 2 * 4), 7);
	EXPECT_EQ(*reinterpret_cast<INT*>(D + PInt->Offset), 0);
	// Compares the whole shared word, which also proves that bOne's bit stayed clear.
	EXPECT_EQ(*reinterpret_cast<BITFIELD*>(D + PBool2->Offset), static_cast<UBoolProperty*>(PBool2)->BitMask);
	EXPECT_EQ(*reinterpret_cast<FLOAT*>(D + PFloat->Offset), 2.5f);
	EXPECT_EQ(D[PByte->Offset], 2);
	EXPECT_EQ(*reinterpret_cast<FName*>(D + PName->Offset), FName(TEXT("Hello")));
	EXPECT_EQ(*reinterpret_cast<UClass**>(D + PClass->Offset), UObject::StaticClass());
	EXPECT_EQ(Narrow(*reinterpret_cast<FString*>(D + PStr->Offset)), "Chief");
	{
		const FLOAT* Where = reinterpret_cast<const FLOAT*>(D + PVec->Offset);
		// Where holds two vectors of three floats back to back. Only element 1 was given a
		// default, so the first three floats stay zero.
		const FLOAT Want[] = {0.f, 0.f, 0.f, 1.f, 2.f, 3.f};
		for (INT i = 0; i < 6; i++)
			EXPECT_EQ(Where[i], Want[i]) << i;
	}

	// Functions: parameters first, each bool in its own word; figures.
	EXPECT_EQ(Add->NumParms, 3);
	// Each slot is 4 bytes: X at 0, bFlag at 4, the return value at 8. The return value counts as
	// a parameter, hence NumParms 3 and ParmsSize 12.
	EXPECT_EQ(X->Offset, 0);
	EXPECT_EQ(Flag->Offset, 4);
	EXPECT_EQ(Ret->Offset, 8);
	EXPECT_EQ(Tmp->Offset, 12);
	EXPECT_EQ(Add->ParmsSize, 12);
	EXPECT_EQ(Add->ReturnValueOffset, 8);
	EXPECT_EQ(Add->GetReturnProperty(), Ret);
	// Bools here don't share a word, so both use the same bit; packed as in the class, their masks
	// would differ.
	EXPECT_EQ(static_cast<UBoolProperty*>(Tmp)->BitMask, static_cast<UBoolProperty*>(Flag)->BitMask);
	EXPECT_EQ(Sig->ReturnValueOffset, 0xFFFF);
	EXPECT_EQ(IdleAdd->GetSuperFunction(), Add);

	// States: lookup, probe masks, label table.
	UField* Found = C->VfHash[Idle->GetFName().GetIndex() & 255];
	// A bucket is picked by the low 8 bits of the name index, so unrelated names can share one.
	// The chain has to be walked until the name itself matches.
	while (Found && Found->GetFName() != Idle->GetFName())
		Found = Found->HashNext;
	EXPECT_EQ(Found, Idle);
	// A probe function's bit is its name index minus 300. Timer is defined in the class and Touch
	// in Idle, so each ProbeMask holds just its own scope's bit.
	const QWORD TimerBit = QWORD(1) << (FName(TEXT("Timer")).GetIndex() - 300);
	const QWORD TouchBit = QWORD(1) << (FName(TEXT("Touch")).GetIndex() - 300);
	EXPECT_EQ(C->ProbeMask, TimerBit);
	EXPECT_EQ(Idle->ProbeMask, TouchBit);
	// A clear bit means ignored: IgnoreProbe removed Timer's and left the rest set.
	EXPECT_EQ(Idle->IgnoreMask, ~TimerBit);
	EXPECT_EQ(Idle->LabelTableOffset, 8);
	EXPECT_EQ(C->LabelTableOffset, 0xFFFF);
	EXPECT_EQ(Idle->VfHash[IdleTouch->GetFName().GetIndex() & 255], IdleTouch);
	(void)Timer;
	FString Text;
	// Disassembling the finished script shows that the labels kept their offsets, Begin at 0 and
	// Loop at 1, after the one-byte Nothing.
	ASSERT_TRUE(SkDisassemble(Idle->Script, Text));
	EXPECT_NE(Narrow(Text).find("LabelTable Begin=@0000 Loop=@0001"), std::string::npos) << Narrow(Text);
}

// The element property of a dynamic array takes over CPF_AutoInstance from the array but not
// CPF_Config, so flags are passed on selectively.
TEST(SkClassBuilder, AnAutomatedListsElementsAreAutomated)
{
	FScriptClassBuilder B(TEXT("SkBuild"), TEXT("AutomatedList"));
	const FSkType Obj = FSkType::Object(UObject::StaticClass());
	UArrayProperty* Auto = Cast<UArrayProperty>(B.AddProperty(TEXT("Parts"), FSkType::Array(Obj), CPF_AutoInstance));
	UArrayProperty* Plain = Cast<UArrayProperty>(B.AddProperty(TEXT("Refs"), FSkType::Array(Obj), CPF_Config));
	ASSERT_TRUE(B.Finish()) << Narrow(B.GetError());
	// Cast gives null for a failed or wrongly typed property, so both arrays and their elements
	// are checked before the flags are read.
	ASSERT_TRUE(Auto && Auto->Inner && Plain && Plain->Inner);
	EXPECT_TRUE(Auto->Inner->PropertyFlags & CPF_AutoInstance);
	EXPECT_TRUE(Auto->Inner->PropertyFlags & CPF_NeedCtorLink);
	EXPECT_FALSE(Plain->Inner->PropertyFlags & (DWORD(CPF_AutoInstance) | CPF_Config));
}

TEST(SkClassBuilder, ValidationErrorsAreClear)
{
	struct FCase
	{
		const char* Class;
		// A plain function pointer, so the lambdas in the table cannot capture anything; each
		// works only through the builder it is given.
		void (*Build)(FScriptClassBuilder&);
		const char* Expect;
	} Cases[] = {
	    {"DupProp",
	     [](FScriptClassBuilder& B)
	     {
		     B.AddProperty(TEXT("Health"), FSkType::Int());
		     // The type differs on purpose: the name alone makes the duplicate.
		     B.AddProperty(TEXT("Health"), FSkType::Float());
	     },
	     "Duplicate name: property 'Health' already exists"},
	    {"DupFunc",
	     [](FScriptClassBuilder& B)
	     {
		     B.AddFunction(TEXT("Go"));
		     // Functions and states of a class share one set of names, so a state clashes with a
		     // function.
		     B.AddState(TEXT("Go"));
	     },
	     "Duplicate name: state 'Go'"},
	    {"DupEnumValue", [](FScriptClassBuilder& B) { B.AddEnum(TEXT("EX"), {TEXT("A"), TEXT("a")}); },
	     "value 'a' appears twice"},
	    {"BadName", [](FScriptClassBuilder& B) { B.AddProperty(TEXT("1st"), FSkType::Int()); },
	     "'1st' is not a valid property name"},
	    {"ObjNoClass", [](FScriptClassBuilder& B) { B.AddProperty(TEXT("O"), FSkType::Object(nullptr)); },
	     "Bad object type"},
	    {"StructIsFunc",
	     [](FScriptClassBuilder& B)
	     { B.AddProperty(TEXT("S"), FSkType::StructOf(B.AddFunction(TEXT("F")))); },
	     "needs a script struct"},
	    {"ArrayOfArray",
	     [](FScriptClassBuilder& B) { B.AddProperty(TEXT("A"), FSkType::Array(FSkType::Array(FSkType::Int()))); },
	     "cannot be arrays"},
	    {"ArrayOfBool", [](FScriptClassBuilder& B) { B.AddProperty(TEXT("A"), FSkType::Array(FSkType::Bool())); },
	     "cannot be bools"},
	    {"BoolArrayDim", [](FScriptClassBuilder& B) { B.AddProperty(TEXT("A"), FSkType::Bool(), 0, 2); },
	     "cannot be static arrays"},
	    {"ZeroDim", [](FScriptClassBuilder& B) { B.AddProperty(TEXT("A"), FSkType::Int(), 0, 0); },
	     "array size 0"},
	    {"ParmAfterLocal",
	     [](FScriptClassBuilder& B)
	     {
		     UFunction* F = B.AddFunction(TEXT("F"));
		     B.AddLocal(F, TEXT("L"), FSkType::Int());
		     B.AddParm(F, TEXT("P"), FSkType::Int());
	     },
	     "comes after the local 'L'"},
	    {"ParmInClass", [](FScriptClassBuilder& B) { B.AddProperty(TEXT("P"), FSkType::Int(), CPF_Parameter); },
	     "only functions have parameters"},
	    {"NativeMissing", [](FScriptClassBuilder& B) { B.AddFunction(TEXT("N"), FUNC_Native, nullptr, 4000); },
	     "native 4000 is not registered"},
	    {"BadDefault", [](FScriptClassBuilder& B) { B.SetDefaultInt(TEXT("Nope"), 1); }, "has no property 'Nope'"},
	    {"DefaultKind",
	     [](FScriptClassBuilder& B)
	     {
		     B.AddProperty(TEXT("F"), FSkType::Float());
		     B.SetDefaultInt(TEXT("F"), 1);
	     },
	     "is a FloatProperty, not a IntProperty"},
	    {"DefaultIndex",
	     [](FScriptClassBuilder& B)
	     {
		     B.AddProperty(TEXT("I"), FSkType::Int(), 0, 2);
		     // With two elements the valid indexes are 0 and 1, so 2 is the first one out of
		     // range.
		     B.SetDefaultInt(TEXT("I"), 1, 2);
	     },
	     "index 2 is outside 0..1"},
	    {"DefaultVectorOfPair",
	     [](FScriptClassBuilder& B)
	     {
		     // Three 4-byte members make this struct as large as an FVector, so a size check alone
		     // would accept it. The INT member is what must be refused.
		     UStruct* Pair = B.AddStruct(TEXT("Pair"));
		     B.AddProperty(Pair, TEXT("A"), FSkType::Int());
		     B.AddProperty(Pair, TEXT("B"), FSkType::Float());
		     B.AddProperty(Pair, TEXT("C"), FSkType::Float());
		     B.AddProperty(TEXT("P"), FSkType::StructOf(Pair));
		     B.SetDefaultVector(TEXT("P"), FVector(1.f, 1.f, 1.f));
	     },
	     "the struct is not three floats"},
	    {"DefaultVectorOfFloat",
	     [](FScriptClassBuilder& B)
	     {
		     B.AddProperty(TEXT("F"), FSkType::Float());
		     B.SetDefaultVector(TEXT("F"), FVector(1.f, 1.f, 1.f));
	     },
	     "is a FloatProperty, not a StructProperty"},
	    {"BadCode",
	     [](FScriptClassBuilder& B)
	     {
		     FScriptAssembler A;
		     // The label is never bound. The message says 0001 because the jump's target follows
		     // its one-byte token at 0000.
		     A.Jump(A.NewLabel(TEXT("Lost")));
		     B.SetCode(B.GetClass(), A);
	     },
	     "Label 'Lost' is used at 0001 but never bound"},
	};
	for (const FCase& C : Cases)
	{
		FString Name;
		for (const char* P = C.Class; *P; P++)
			Name += TCHAR(*P);
		// The case name goes into the class name, so each case builds a class of its own in the
		// shared package.
		FScriptClassBuilder B(TEXT("SkErrors"), *(FString(TEXT("Err")) + Name));
		C.Build(B);
		// The results of the calls inside Build are ignored, so this also checks that an earlier
		// error is remembered until Finish.
		EXPECT_FALSE(B.Finish()) << C.Class;
		EXPECT_NE(Narrow(B.GetError()).find(C.Expect), std::string::npos) << C.Class << ": " << Narrow(B.GetError());
	}
}

TEST(SkText, DamagedCodeIsReportedWithoutReadingPastTheEnd)
{
	struct FCase
	{
		// Raw script bytes, multi-byte operands low byte first. EX_IntConst with 2 of its 4
		// operand bytes ends too early; EX_Skip with 9, 0 claims 9 bytes although EX_IntZero takes
		// 1; an EX_LabelTable token at offset 1 puts its table at 2, off the 4-byte boundary.
		std::initializer_list<BYTE> Code;
		const char* Expect;
	} Cases[] = {
	    {{0x03}, "bad token 03 at 0000"},
	    {{EX_IntConst, 1, 2}, "code ends inside the operands"},
	    {{EX_Let, EX_IntZero}, "code ends inside the operands"},
	    {{EX_Skip, 9, 0, EX_IntZero}, "says 9 bytes, the expression has 1"},
	    {{EX_StringConst, 'a', 'b'}, "code ends inside"},
	    {{EX_Nothing, EX_LabelTable, 0, 0, 0, 0}, "not 4-byte aligned"},
	    {{EX_ObjectConst, 0xFF, 0xFF, 0xFF, 0x7F}, "refers to no object"},
	};
	for (const FCase& C : Cases)
	{
		TArray<BYTE> Code;
		for (BYTE B : C.Code)
			Code.AddItem(B);
		FString Text, Error;
		EXPECT_FALSE(SkDisassemble(Code, Text, &Error)) << C.Expect;
		EXPECT_NE(Narrow(Error).find(C.Expect), std::string::npos) << Narrow(Error);
	}
	// Nesting deeper than any real code is refused, not recursed into.
	TArray<BYTE> Deep;
	// EX_Return takes an expression as its operand, so each byte nests inside the one before it:
	// 100000 levels, enough to exhaust the stack if each cost a recursive call.
	for (INT i = 0; i < 100000; i++)
		Deep.AddItem(EX_Return);
	FString Text, Error;
	EXPECT_FALSE(SkDisassemble(Deep, Text, &Error));
	EXPECT_NE(Narrow(Error).find("nest deeper"), std::string::npos);
}

TEST(SkText, TextErrorsNameTheLine)
{
	struct FCase
	{
		const TCHAR* Text;
		const char* Expect;
	} Cases[] = {
	    {TEXT("Nothing\nFrobnicate"), "line 2: unknown token Frobnicate"},
	    {TEXT("IntConst x"), "line 1: 'x' is not a number"},
	    {TEXT("ByteConst 256"), "256 is outside 0..255"},
	    {TEXT("Jump @0099"), "never bound"},
	    {TEXT("Let\n  IntZero"), "ends inside an expression"},
	    {TEXT("StringConst \"abc"), "closing quote"},
	    {TEXT("IntZero 5"), "unexpected operand '5'"},
	    {TEXT("ObjectConst No.Such.Thing"), "no object named No.Such.Thing"},
	    {TEXT("0000 Nothing\n0000 Nothing"), "offset @0000 appears twice"},
	};
	for (const FCase& C : Cases)
	{
		// Fresh for each case, so no bytes or message from an earlier one can satisfy the checks.
		TArray<BYTE> Code;
		FString Error;
		EXPECT_FALSE(SkAssembleText(C.Text, Code, Error)) << C.Expect;
		EXPECT_NE(Narrow(Error).find(C.Expect), std::string::npos) << Narrow(Error);
	}
	// Hand-written text without offset columns assembles too.
	TArray<BYTE> Code;
	FString Error;
	ASSERT_TRUE(SkAssembleText(TEXT("Let ; x = 1.25\n  LocalVariable None\n  FloatConst 1.25\n"), Code, Error))
	    << Narrow(Error);
	// Let is a lone token; LocalVariable and FloatConst are a token and 4 operand bytes each, 11
	// in all. The text after the semicolon adds nothing, and None still takes a full object
	// operand.
	EXPECT_EQ(Code.Num(), 1 + 5 + 5);
}
