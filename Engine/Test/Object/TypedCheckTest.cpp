// The typed pass of the code check over the loaded base packages: every
// kind of statement and expression with one valid form and its damaged
// forms, each refused with its reason; overrides that take other
// parameters than the function they override; and every generated package
// loading through the checked loader. Each runs in a fresh process that
// loads Core and Engine (their structs and classes are what the code
// names).
#include "Object/BasePackagesSupport.h"
#include "ScriptKit.h"

#include <dirent.h>

#include <functional>

using namespace ZrBaseTest;

namespace
{
// A class over Actor with a variable of each kind and the functions the
// cases call.
struct FTypedFixture
{
	// The builder comes first because every pointer below is filled from what it creates. Its
	// package and class names, TypedCheck and TypedHolder, are part of the contract: the Cases
	// test looks for "TypedCheck.TypedHolder." in each refusal.
	FScriptClassBuilder B{TEXT("TypedCheck"), TEXT("TypedHolder"), AActor::StaticClass()};
	UStruct* Pair = nullptr; // a struct of another size than Vector
	UClass* PawnClass = nullptr;
	UProperty *Int = nullptr, *Flt = nullptr, *Str = nullptr, *Vec = nullptr, *Rot = nullptr, *Obj = nullptr,
	          *ActorVar = nullptr, *PawnVar = nullptr, *ActorClass = nullptr, *Ints = nullptr, *Fixed = nullptr,
	          *Flag = nullptr, *Name = nullptr, *PairVar = nullptr, *Handler = nullptr, *OtherHandler = nullptr;
	UFunction* Takes = nullptr;  // Takes(int X, out string S, optional float F): int
	UFunction* Other = nullptr;  // Other(string S)
	UFunction* Main = nullptr;   // the code under test, returns an int
	UFunction* Quiet = nullptr;  // returns nothing
	UProperty* TakesS = nullptr;

	// Needs Core and Engine loaded, since Vector, Rotator and Pawn are looked up by name and a
	// missing one makes it return false before anything is built. Otherwise the result is that of
	// the builder's Finish, which runs last, after all properties and functions are declared and
	// have code.
	bool Build()
	{
		UStruct* Vector = FindObject<UStruct>(UObject::StaticClass(), TEXT("Vector"));
		UStruct* Rotator = FindObject<UStruct>(UObject::StaticClass(), TEXT("Rotator"));
		UClass* Pawn = FindObject<UClass>(ANY_PACKAGE, TEXT("Pawn"));
		if (!Vector || !Rotator || !Pawn)
			return false;
		PawnClass = Pawn;
		// Two floats make 8 bytes against the 12 of Vector. The cases rely on both sizes, as the
		// expected reasons quote them: "a struct Vector of 12 bytes" and "a struct Pair of 8
		// bytes". Adding a third float here would break them.
		Pair = B.AddStruct(TEXT("Pair"));
		B.AddProperty(Pair, TEXT("A"), FSkType::Float());
		B.AddProperty(Pair, TEXT("B"), FSkType::Float());
		Int = B.AddProperty(TEXT("TInt"), FSkType::Int());
		Flt = B.AddProperty(TEXT("TFloat"), FSkType::Float());
		Str = B.AddProperty(TEXT("TString"), FSkType::String());
		Vec = B.AddProperty(TEXT("TVector"), FSkType::StructOf(Vector));
		Rot = B.AddProperty(TEXT("TRotator"), FSkType::StructOf(Rotator));
		Obj = B.AddProperty(TEXT("TObject"), FSkType::Object(UObject::StaticClass()));
		ActorVar = B.AddProperty(TEXT("TActor"), FSkType::Object(AActor::StaticClass()));
		PawnVar = B.AddProperty(TEXT("TPawn"), FSkType::Object(Pawn));
		ActorClass = B.AddProperty(TEXT("TActorClass"), FSkType::Class(AActor::StaticClass()));
		const FSkType IntType = FSkType::Int();
		Ints = B.AddProperty(TEXT("TInts"), FSkType::Array(IntType));
		// The last argument is the element count, so this is an int [3] and not a dynamic array
		// like TInts. One case assigns to it whole and another indexes it with the dynamic array
		// token, and both must be refused.
		Fixed = B.AddProperty(TEXT("TFixed"), FSkType::Int(), 0, 3);
		Flag = B.AddProperty(TEXT("bTFlag"), FSkType::Bool());
		Name = B.AddProperty(TEXT("TName"), FSkType::Name());
		PairVar = B.AddProperty(TEXT("TPair"), FSkType::StructOf(Pair));
		// One parameter of each kind that a call is checked for: a plain one, an out one that must
		// be given a variable, and an optional one that may be left out. Parameters are numbered
		// from 1 in the reasons, so "out parameter 2" is S.
		Takes = B.AddFunction(TEXT("Takes"));
		B.AddParm(Takes, TEXT("X"), FSkType::Int());
		TakesS = B.AddParm(Takes, TEXT("S"), FSkType::String(), SK_CPF_OutParm);
		B.AddParm(Takes, TEXT("F"), FSkType::Float(), SK_CPF_OptionalParm);
		B.AddReturn(Takes, FSkType::Int());
		Other = B.AddFunction(TEXT("Other"));
		B.AddParm(Other, TEXT("S"), FSkType::String());
		// A delegate property takes its signature from a function, so Takes and Other must be
		// declared before these two. Their parameter lists differ on purpose: binding Other to
		// THandler, or calling TOtherHandler under the name Takes, has to fail.
		Handler = B.AddProperty(TEXT("THandler"), FSkType::Delegate(Takes));
		OtherHandler = B.AddProperty(TEXT("TOtherHandler"), FSkType::Delegate(Other));
		Main = B.AddFunction(TEXT("Main"));
		B.AddReturn(Main, FSkType::Int());
		Quiet = B.AddFunction(TEXT("Quiet"));
		// Gives all four functions a minimal body before Finish. For Main and Quiet it is only a
		// placeholder that the cases overwrite. Returning nothing is accepted even where an int is
		// declared, which lets the runner end each case the same way.
		for (UFunction* F : {Takes, Other, Main, Quiet})
		{
			FScriptAssembler A;
			A.Token(EX_Return).Nothing().Token(EX_EndOfScript);
			B.SetCode(F, A);
		}
		return B.Finish();
	}
};

struct FTypedCase
{
	const char* Name;
	// Appends only the statements under test. It must not write the closing return or the end of
	// script, which the runner adds, and it takes its properties and functions from the fixture,
	// so the fixture has to be built first.
	std::function<void(FScriptAssembler&, FTypedFixture&)> Write;
	// Empty: the code passes; else a part of the refusal's reason.
	const TCHAR* Why;
	// Left out of a row it is 0, and the code goes into Main, which returns an int. The row that
	// returns a value from code returning nothing sets it to 1, because in Main the same statement
	// would be valid.
	UBOOL InQuiet = 0; // the code is Quiet's (returns nothing)
};

// The cases, grouped by the statement or expression they are about. Each
// writes statements; the runner ends them with a return of nothing.
std::vector<FTypedCase> TypedCases()
{
	using A_ = FScriptAssembler;
	using F_ = FTypedFixture;
	// Code is written in prefix order: the token, then its operands. EX_Let is followed by the
	// destination and then the value, so EX_Let, TInt, IntConst(3) stands for TInt = 3. A damaged
	// row should differ from a valid one in a single point, so that its reason can only come from
	// that point.
	return {
	    // Assignments: both sides.
	    {"int from an int", [](A_& A, F_& F) { A.Token(EX_Let).InstanceVar(F.Int).IntConst(3); }, TEXT("")},
	    {"float from a string", [](A_& A, F_& F) { A.Token(EX_Let).InstanceVar(F.Flt).StringConst(TEXT("x")); },
	     TEXT("the value assigned is a string where a float is expected")},
	    {"int from a vector", [](A_& A, F_& F) { A.Token(EX_Let).InstanceVar(F.Int).InstanceVar(F.Vec); },
	     TEXT("where an int is expected")},
	    // The fuzz target's find: an object stored in a string variable,
	    // whose destruction then freed the object pointer as text.
	    {"string from self", [](A_& A, F_& F) { A.Token(EX_Let).InstanceVar(F.Str).Self(); },
	     TEXT("where a string is expected")},
	    {"actor from a pawn", [](A_& A, F_& F) { A.Token(EX_Let).InstanceVar(F.ActorVar).InstanceVar(F.PawnVar); },
	     TEXT("")},
	    {"pawn from an actor", [](A_& A, F_& F) { A.Token(EX_Let).InstanceVar(F.PawnVar).InstanceVar(F.ActorVar); },
	     TEXT("where an object of Pawn is expected")},
	    {"pawn from a cast actor",
	     [](A_& A, F_& F)
	     {
		     // The cast names its target class before the expression it converts, and its result
		     // counts as a Pawn. That is what makes this pass where the row above, which assigns
		     // the same actor variable without a cast, is refused.
		     A.Token(EX_Let).InstanceVar(F.PawnVar).Token(EX_DynamicCast).Object(F.PawnClass).InstanceVar(F.ActorVar);
	     },
	     TEXT("")},
	    {"vector from a struct of another size", [](A_& A, F_& F) { A.Token(EX_Let).InstanceVar(F.Vec).InstanceVar(F.PairVar); },
	     TEXT("where a struct Vector of 12 bytes is expected")},
	    {"vector from a rotator", [](A_& A, F_& F) { A.Token(EX_Let).InstanceVar(F.Vec).InstanceVar(F.Rot); },
	     TEXT("where a struct Vector")},
	    {"vector from a constant", [](A_& A, F_& F) { A.Token(EX_Let).InstanceVar(F.Vec).VectorConst(1, 2, 3); }, TEXT("")},
	    {"object from none", [](A_& A, F_& F) { A.Token(EX_Let).InstanceVar(F.Obj).NoObject(); }, TEXT("")},
	    {"whole fixed array from an int", [](A_& A, F_& F) { A.Token(EX_Let).InstanceVar(F.Fixed).IntOne(); },
	     TEXT("where an int [3] is expected")},
	    {"bool assignment", [](A_& A, F_& F) { A.Token(EX_LetBool).BoolVar(EX_InstanceVariable, F.Flag).True(); }, TEXT("")},
	    {"bool assignment of an int", [](A_& A, F_& F) { A.Token(EX_LetBool).BoolVar(EX_InstanceVariable, F.Flag).IntOne(); },
	     TEXT("where a bool is expected")},
	    {"bool assignment to an int", [](A_& A, F_& F) { A.Token(EX_LetBool).InstanceVar(F.Int).True(); },
	     TEXT("bool assignment to an int")},
	    // Conditions.
	    {"condition of a bool", [](A_& A, F_& F) { A.Token(EX_Assert).Word(1).BoolVar(EX_InstanceVariable, F.Flag); }, TEXT("")},
	    {"condition of a string", [](A_& A, F_& F) { A.Token(EX_Assert).Word(1).InstanceVar(F.Str); },
	     TEXT("the condition is a string where a bool is expected")},
	    // Returns.
	    {"return of an int", [](A_& A, F_& F) { A.Token(EX_Return).InstanceVar(F.Int); }, TEXT("")},
	    {"return of a string where an int is returned", [](A_& A, F_& F) { A.Token(EX_Return).InstanceVar(F.Str); },
	     TEXT("return of a string where an int is expected")},
	    {"return of a value from a function that returns nothing", [](A_& A, F_&) { A.Token(EX_Return).IntOne(); },
	     TEXT("return of a value from code that returns nothing"), 1},
	    // Natives by number.
	    {"native of ints", [](A_& A, F_& F) { A.Token(EX_Let).InstanceVar(F.Int).Native(146).InstanceVar(F.Int).IntOne().EndParms(); },
	     TEXT("")},
	    {"vector as a native's int operand",
	     [](A_& A, F_& F) { A.Token(EX_Let).InstanceVar(F.Int).Native(146).InstanceVar(F.Vec).IntOne().EndParms(); },
	     TEXT("parameter 1 is a struct Vector of 12 bytes where an int is expected")},
	    {"native's result where another kind is stored",
	     [](A_& A, F_& F) { A.Token(EX_Let).InstanceVar(F.Str).Native(146).IntOne().IntOne().EndParms(); },
	     TEXT("the value assigned is an int where a string is expected")},
	    {"native's out operand given a constant",
	     [](A_& A, F_&) { A.Native(161).IntOne().IntOne().EndParms(); },
	     TEXT("out parameter 1 is given something that is not a variable")},
	    {"native with too few operands", [](A_& A, F_&) { A.Native(146).IntOne().EndParms(); },
	     TEXT("call without its parameter 2")},
	    {"native with too many operands", [](A_& A, F_&) { A.Native(125).StringConst(TEXT("a")).IntOne().EndParms(); },
	     TEXT("more arguments than the function has parameters")},
	    {"native's optional operand left out",
	     [](A_& A, F_& F) { A.Native(127).InstanceVar(F.Str).IntOne().Nothing().EndParms(); }, TEXT("")},
	    {"native's required operand left out", [](A_& A, F_& F) { A.Native(127).InstanceVar(F.Str).Nothing().EndParms(); },
	     TEXT("parameter 2 is left out but is not optional")},
	    {"native without a declaration", [](A_& A, F_&) { A.Native(305).ObjectConst(AActor::StaticClass()).NoObject().EndParms(); },
	     TEXT("whose parameters are not declared")},
	    // Iterators.
	    {"iterator native as an iterator's head",
	     [](A_& A, F_& F)
	     {
		     // End is created first because IteratorEnd refers to it before Bind fixes its
		     // position. The loop body is just EX_IteratorNext, and End lands on the
		     // EX_IteratorPop that follows. The class operand and the out variable are both Pawn
		     // here, and the third operand is optional and left out with Nothing.
		     const FSkLabel End = A.NewLabel();
		     A.Iterator().Native(304).ObjectConst(F.PawnClass).InstanceVar(F.PawnVar).Nothing().EndParms();
		     A.IteratorEnd(End).Token(EX_IteratorNext);
		     A.Bind(End).Token(EX_IteratorPop);
	     },
	     TEXT("")},
	    {"iterator of actors into a pawn variable",
	     [](A_& A, F_& F)
	     {
		     // Same loop and same out variable as in the valid row, but the class operand is
		     // Actor. The iterator could then hand an actor that is no pawn to a variable typed as
		     // Pawn, so the class constant has to be weighed against the variable's class.
		     const FSkLabel End = A.NewLabel();
		     A.Iterator().Native(304).ObjectConst(AActor::StaticClass()).InstanceVar(F.PawnVar).Nothing().EndParms();
		     A.IteratorEnd(End).Token(EX_IteratorNext);
		     A.Bind(End).Token(EX_IteratorPop);
	     },
	     TEXT("out parameter 2 is an object of Pawn")},
	    {"iterator native outside an iterator",
	     [](A_& A, F_& F) { A.Native(304).ObjectConst(AActor::StaticClass()).InstanceVar(F.ActorVar).Nothing().EndParms(); },
	     TEXT("iterator native outside an iterator statement")},
	    {"iterator of something that is not an iterator",
	     [](A_& A, F_&)
	     {
		     // Native 146 with two ints is a valid call in an earlier row, and the loop around it
		     // is well formed. The refusal can therefore only be about the head not being an
		     // iterator.
		     const FSkLabel End = A.NewLabel();
		     A.Iterator().Native(146).IntOne().IntOne().EndParms().IteratorEnd(End).Token(EX_IteratorNext);
		     A.Bind(End).Token(EX_IteratorPop);
	     },
	     TEXT("head is not an iterator")},
	    {"iterator's out operand of a class outside the base",
	     [](A_& A, F_& F)
	     {
		     // An Actor would fit into an Object variable in a plain assignment, as the row
		     // storing None and the new of an actor class show for TObject as a destination. As
		     // the iterator's out operand it is still refused, because Object lies above the Actor
		     // base class.
		     const FSkLabel End = A.NewLabel();
		     A.Iterator().Native(304).ObjectConst(AActor::StaticClass()).InstanceVar(F.Obj).Nothing().EndParms();
		     A.IteratorEnd(End).Token(EX_IteratorNext);
		     A.Bind(End).Token(EX_IteratorPop);
	     },
	     TEXT("out parameter 2 is an object of Object")},
	    // Script calls.
	    {"call with an out variable",
	     [](A_& A, F_& F) { A.FinalFunction(F.Takes).IntOne().InstanceVar(F.Str).Nothing().EndParms(); }, TEXT("")},
	    {"call with an out parameter given a constant",
	     [](A_& A, F_& F) { A.FinalFunction(F.Takes).IntOne().StringConst(TEXT("c")).EndParms(); },
	     TEXT("out parameter 2 is given something that is not a variable")},
	    {"call with an out parameter of another kind",
	     [](A_& A, F_& F) { A.FinalFunction(F.Takes).IntOne().InstanceVar(F.Name).EndParms(); },
	     TEXT("out parameter 2 is a name where a string is expected")},
	    {"call by name with a float for an int",
	     [](A_& A, F_& F) { A.VirtualFunction(FName(TEXT("Takes"))).FloatConst(1).InstanceVar(F.Str).EndParms(); },
	     TEXT("parameter 1 is a float where an int is expected")},
	    {"call by name the class does not have", [](A_& A, F_&) { A.VirtualFunction(FName(TEXT("NoSuchFunction"))).EndParms(); },
	     TEXT("which the class TypedHolder does not have")},
	    // Contexts.
	    {"member of the context's class",
	     [](A_& A, F_& F)
	     {
		     // A context holds the object expression, then the size of the result, then the member
		     // expression closed by EndSkip. The size has to be that of the member read: Tag is a
		     // name, hence sizeof(FName), and the destination is a name as well.
		     A.Token(EX_Let).InstanceVar(F.Name).Token(EX_Context).InstanceVar(F.ActorVar).ContextMember(sizeof(FName));
		     A.InstanceVar(FindField<UProperty>(AActor::StaticClass(), TEXT("Tag"))).EndSkip();
	     },
	     TEXT("")},
	    {"member of a subclass through a context",
	     [](A_& A, F_& F)
	     {
		     // TInt belongs to TypedHolder while the context is only known to be an Object. The
		     // declared class decides, whatever object the variable might hold when run. The size
		     // of 4 is right for an int, so the class is the only fault.
		     A.Token(EX_Let).InstanceVar(F.Int).Token(EX_Context).InstanceVar(F.Obj).ContextMember(4);
		     A.InstanceVar(F.Int).EndSkip();
	     },
	     TEXT("instance variable of another class")},
	    {"context's result size larger than its member",
	     [](A_& A, F_& F)
	     {
		     // Self is a TypedHolder, so TInt is a valid member here and its type matches the
		     // destination. Only the stated size is wrong: 16 where an int has 4.
		     A.Token(EX_Let).InstanceVar(F.Int).Token(EX_Context).Self().ContextMember(16).InstanceVar(F.Int).EndSkip();
	     },
	     TEXT("context result size 16 for an int")},
	    {"context of an int", [](A_& A, F_&) { A.Token(EX_Context).IntOne().ContextMember(0).Token(EX_Nothing).EndSkip(); },
	     TEXT("context of an int")},
	    // Struct members and comparisons.
	    {"member of a vector",
	     [](A_& A, F_& F)
	     {
		     // The member property comes before the struct it is read from, and the result has the
		     // member's type, a float, which TFloat accepts.
		     UStruct* V = FindObject<UStruct>(UObject::StaticClass(), TEXT("Vector"));
		     A.Token(EX_Let).InstanceVar(F.Flt).Token(EX_StructMember).Object(FindField<UProperty>(V, TEXT("X")));
		     A.InstanceVar(F.Vec);
	     },
	     TEXT("")},
	    {"member of a vector read from another struct",
	     [](A_& A, F_& F)
	     {
		     // Identical to the row above except for the operand, a Pair. The check compares the
		     // struct that owns X with the struct being read, so it refuses even though a float at
		     // the start of a Pair would lie within its 8 bytes.
		     UStruct* V = FindObject<UStruct>(UObject::StaticClass(), TEXT("Vector"));
		     A.Token(EX_Let).InstanceVar(F.Flt).Token(EX_StructMember).Object(FindField<UProperty>(V, TEXT("X")));
		     A.InstanceVar(F.PairVar);
	     },
	     TEXT("member of Vector read from a struct Pair")},
	    {"struct comparison of a struct of another size",
	     [](A_& A, F_& F)
	     {
		     // The compared struct type is named once, ahead of both sides, and each side is
		     // checked against it. The left side is a Vector and fits, so the reason has to name
		     // the right side.
		     A.Token(EX_Let).BoolVar(EX_InstanceVariable, F.Flag);
		     A.Token(EX_StructCmpEq).Object(FindObject<UStruct>(UObject::StaticClass(), TEXT("Vector")));
		     A.InstanceVar(F.Vec).InstanceVar(F.PairVar);
	     },
	     TEXT("the right side is a struct Pair of 8 bytes")},
	    // Arrays.
	    {"element of an int array",
	     [](A_& A, F_& F) { A.Token(EX_Let).InstanceVar(F.Int).Token(EX_DynArrayElement).IntZero().InstanceVar(F.Ints); }, TEXT("")},
	    {"element of an int array stored in a string",
	     [](A_& A, F_& F) { A.Token(EX_Let).InstanceVar(F.Str).Token(EX_DynArrayElement).IntZero().InstanceVar(F.Ints); },
	     TEXT("the value assigned is an int where a string is expected")},
	    {"element index of a string",
	     [](A_& A, F_& F)
	     { A.Token(EX_Let).InstanceVar(F.Int).Token(EX_DynArrayElement).InstanceVar(F.Str).InstanceVar(F.Ints); },
	     TEXT("the index is a string where an int is expected")},
	    {"dynamic element of a fixed array",
	     [](A_& A, F_& F) { A.Token(EX_Let).InstanceVar(F.Int).Token(EX_DynArrayElement).IntZero().InstanceVar(F.Fixed); },
	     TEXT("which is not a dynamic array")},
	    {"length of an array", [](A_& A, F_& F) { A.Token(EX_Let).InstanceVar(F.Int).Token(EX_DynArrayLength).InstanceVar(F.Ints); },
	     TEXT("")},
	    {"length of a string", [](A_& A, F_& F) { A.Token(EX_Let).InstanceVar(F.Int).Token(EX_DynArrayLength).InstanceVar(F.Str); },
	     TEXT("array length of a string")},
	    {"insert into a string", [](A_& A, F_& F) { A.Token(EX_DynArrayInsert).InstanceVar(F.Str).IntZero().IntOne(); },
	     TEXT("array operation on a string")},
	    {"remove with a float count",
	     [](A_& A, F_& F) { A.Token(EX_DynArrayRemove).InstanceVar(F.Ints).IntZero().FloatConst(1); },
	     TEXT("the count is a float where an int is expected")},
	    // Switch and case.
	    {"switch on an int",
	     [](A_& A, F_& F)
	     {
		     // The byte after EX_Switch is the size of the switched value, 4 for an int. Each case
		     // carries the position of the next one, hence the label bound further down. The last
		     // case has 0xFFFF in place of a position and no value after it.
		     const FSkLabel Next = A.NewLabel();
		     A.Token(EX_Switch).Byte(4).InstanceVar(F.Int);
		     A.Token(EX_Case).WordRef(Next).IntOne();
		     A.Bind(Next).Token(EX_Case).Word(0xFFFF);
	     },
	     TEXT("")},
	    {"switch size of another kind",
	     [](A_& A, F_& F)
	     {
		     const FSkLabel Next = A.NewLabel();
		     A.Token(EX_Switch).Byte(16).InstanceVar(F.Int);
		     A.Token(EX_Case).WordRef(Next).IntOne();
		     A.Bind(Next).Token(EX_Case).Word(0xFFFF);
	     },
	     TEXT("switch size 16 for an int")},
	    {"case of a string in a switch on an int",
	     [](A_& A, F_& F)
	     {
		     // The switch itself is right, with size 4 for an int, so what fails is the type of
		     // the case value. Each case value is held against the type of the switch expression.
		     const FSkLabel Next = A.NewLabel();
		     A.Token(EX_Switch).Byte(4).InstanceVar(F.Int);
		     A.Token(EX_Case).WordRef(Next).StringConst(TEXT("one"));
		     A.Bind(Next).Token(EX_Case).Word(0xFFFF);
	     },
	     TEXT("case of a string in a switch on an int")},
	    // Casts and conversions.
	    {"int to string", [](A_& A, F_& F) { A.Token(EX_Let).InstanceVar(F.Str).Token(EX_PrimitiveCast).Byte(CST_IntToString).IntOne(); },
	     TEXT("")},
	    {"int-to-float conversion stored in a string",
	     [](A_& A, F_& F) { A.Token(EX_Let).InstanceVar(F.Str).Token(EX_PrimitiveCast).Byte(CST_IntToFloat).IntOne(); },
	     TEXT("the value assigned is a float where a string is expected")},
	    {"string-to-vector conversion of an int",
	     [](A_& A, F_& F) { A.Token(EX_Let).InstanceVar(F.Vec).Token(EX_PrimitiveCast).Byte(CST_StringToVector).IntOne(); },
	     TEXT("of an int where a string is expected")},
	    {"object-to-string conversion of a string",
	     [](A_& A, F_& F)
	     { A.Token(EX_Let).InstanceVar(F.Str).Token(EX_PrimitiveCast).Byte(CST_ObjectToString).InstanceVar(F.Str); },
	     TEXT("of a string where an object of Object is expected")},
	    {"class cast of an int", [](A_& A, F_& F) { A.Token(EX_Let).InstanceVar(F.ActorClass).Token(EX_MetaCast).Object(AActor::StaticClass()).IntOne(); },
	     TEXT("cast of an int to a class")},
	    // Delegates.
	    {"delegate of its signature",
	     [](A_& A, F_& F) { A.Token(EX_LetDelegate).InstanceVar(F.Handler).Token(EX_DelegateProperty).Int(FName(TEXT("Takes")).GetIndex()); },
	     TEXT("")},
	    {"delegate of a function with other parameters",
	     [](A_& A, F_& F) { A.Token(EX_LetDelegate).InstanceVar(F.Handler).Token(EX_DelegateProperty).Int(FName(TEXT("Other")).GetIndex()); },
	     TEXT("parameters differ from the delegate's")},
	    {"delegate call with its signature's arguments",
	     [](A_& A, F_& F) { A.DelegateFunction(F.Handler, FName(TEXT("Takes"))).IntOne().InstanceVar(F.Str).EndParms(); }, TEXT("")},
	    {"delegate call with a string for an int",
	     [](A_& A, F_& F) { A.DelegateFunction(F.Handler, FName(TEXT("Takes"))).InstanceVar(F.Str).InstanceVar(F.Str).EndParms(); },
	     TEXT("parameter 1 is a string where an int is expected")},
	    {"delegate call by the name of a function with other parameters",
	     [](A_& A, F_& F) { A.DelegateFunction(F.OtherHandler, FName(TEXT("Takes"))).StringConst(TEXT("s")).EndParms(); },
	     TEXT("takes other parameters than its signature")},
	    // New.
	    {"new of a class", [](A_& A, F_& F) { A.Token(EX_Let).InstanceVar(F.Obj).Token(EX_New).Nothing().Nothing().Nothing().InstanceVar(F.ActorClass); },
	     TEXT("")},
	    {"new of an object", [](A_& A, F_& F) { A.Token(EX_Let).InstanceVar(F.Obj).Token(EX_New).Nothing().Nothing().Nothing().InstanceVar(F.Obj); },
	     TEXT("new of an object of Object, which is not a class")},
	    {"new with a name that is an int",
	     [](A_& A, F_& F) { A.Token(EX_Let).InstanceVar(F.Obj).Token(EX_New).Nothing().IntOne().Nothing().InstanceVar(F.ActorClass); },
	     TEXT("the name of new is an int where a string is expected")},
	    // Strings eaten and labels.
	    {"string eaten", [](A_& A, F_& F) { A.Token(EX_EatString).InstanceVar(F.Str); }, TEXT("")},
	    {"int eaten as a string", [](A_& A, F_& F) { A.Token(EX_EatString).InstanceVar(F.Int); },
	     TEXT("the value is an int where a string is expected")},
	};
}
} // namespace

TEST(TypedCheckChild, Cases)
{
	// The base packages have to be loaded before the fixture is built, because Build looks up
	// their structs and classes. The order is start, Core, Engine, fixture.
	FBaseLoad Load;
	ASSERT_TRUE(Load.Start());
	ASSERT_NE(UObject::LoadPackage(nullptr, TEXT("Core"), LF_NoWarning), nullptr);
	ASSERT_NE(UObject::LoadPackage(nullptr, TEXT("Engine"), LF_NoWarning), nullptr);
	FTypedFixture F;
	ASSERT_TRUE(F.Build()) << Narrow(F.B.GetError());
	for (const FTypedCase& Case : TypedCases())
	{
		// A new assembler for each case, whose Finish puts the code into the same Main or Quiet
		// again, so no case sees the statements of the one before. The code is handed to the
		// checker and never called here, which is why damaged statements can be placed in a real
		// function.
		FScriptAssembler A;
		Case.Write(A, F);
		A.Token(EX_Return).Nothing().Token(EX_EndOfScript);
		UFunction* Target = Case.InQuiet ? F.Quiet : F.Main;
		ASSERT_TRUE(A.Finish(Target)) << Case.Name;
		// Declared inside the loop so that a reason left by an earlier case cannot satisfy the
		// search in a later one.
		FString Error;
		const UBOOL Passed = VerifyScript(Target, &Error);
		// An empty Why means the code must pass. Otherwise a refusal alone is not enough: the
		// reason must contain Why as a substring. For "vector from a rotator" that is "where a
		// struct Vector", so the rest of the line may change without breaking the row.
		if (!*Case.Why)
			EXPECT_TRUE(Passed) << Case.Name << ": " << Narrow(Error);
		else
		{
			EXPECT_FALSE(Passed) << Case.Name;
			EXPECT_NE(Error.InStr(Case.Why), INDEX_NONE) << Case.Name << ": " << Narrow(Error);
			// One line naming the function's path and the code offset.
			EXPECT_NE(Error.InStr(TEXT("TypedCheck.TypedHolder.")), INDEX_NONE) << Narrow(Error);
			EXPECT_NE(Error.InStr(TEXT(" at ")), INDEX_NONE) << Narrow(Error);
			EXPECT_EQ(Error.InStr(TEXT("\n")), INDEX_NONE) << Narrow(Error);
		}
	}
	EndChild();
}

TEST(TypedCheck, StatementsAndExpressionsByKind)
{
	// The child does the work, so the loaded packages and the class built over them stay out of
	// this process and cannot affect other tests. The child's own expectations reach this test
	// only through the result compared here.
	EXPECT_EQ(RunChild("TypedCheckChild.Cases", {{"ZR_BASE_DIR", SystemDir()}}), ChildPassed);
}

// Saves a package whose class overrides an engine event with eight int
// parameters (ZR_TYPED_EVENT: Trigger on an Actor subclass, ClientMessage
// on a PlayerController subclass).
TEST(TypedCheckChild, SaveOverride)
{
	FBaseLoad Load;
	ASSERT_TRUE(Load.Start());
	ASSERT_NE(UObject::LoadPackage(nullptr, TEXT("Core"), LF_NoWarning), nullptr);
	ASSERT_NE(UObject::LoadPackage(nullptr, TEXT("Engine"), LF_NoWarning), nullptr);
	// The engine class that declares the event.
	const FString Event = appFromAnsi(ChildEnv("ZR_TYPED_EVENT"));
	UClass* Super = nullptr;
	// Takes the first function whose name matches without regard to case, whose outer is a class
	// and whose class lies in the package Engine. The IsA test excludes functions nested in
	// something other than a class and is what makes the static_cast below valid. Super stays null
	// when nothing matches, and the assertion then names the event.
	for (TObjectIterator<UFunction> It; It && !Super; ++It)
		if (appStricmp(It->GetName(), *Event) == 0 && It->GetOuter()->IsA(UClass::StaticClass()) &&
		    It->GetOuter()->GetOuter() && appStricmp(It->GetOuter()->GetOuter()->GetName(), TEXT("Engine")) == 0)
			Super = static_cast<UClass*>(It->GetOuter());
	ASSERT_NE(Super, nullptr) << Narrow(*Event);
	FScriptClassBuilder B(TEXT("TypedOverride"), TEXT("WideOverride"), Super);
	UFunction* F = B.AddFunction(*Event, 0x00000800);
	// Declares P0 to P7, all ints. The code, the class and the save are each expected to succeed
	// in spite of the mismatch with the overridden event, so the refusal is left to the load in
	// the other child.
	for (INT i = 0; i < 8; i++)
		B.AddParm(F, *FString::Printf(TEXT("P%i"), i), FSkType::Int());
	FScriptAssembler A;
	A.Token(EX_Return).Nothing().Token(EX_EndOfScript);
	ASSERT_TRUE(B.SetCode(F, A)) << Narrow(B.GetError());
	ASSERT_TRUE(B.Finish()) << Narrow(B.GetError());
	FStringOutputDevice Errors;
	EXPECT_TRUE(UObject::SavePackage(B.GetPackage(), nullptr, RF_Public, appFromAnsi(ChildEnv("ZR_BASE_OUT")), &Errors))
	    << Narrow(*Errors);
	EndChild();
}

// Loads it in a fresh process: refused, with the reason.
TEST(TypedCheckChild, LoadOverride)
{
	// Engine has to be present before the saved package is read, since the superclass of
	// WideOverride is one of its classes. Without it the load could fail for a reason that has
	// nothing to do with the parameters.
	FBaseLoad Load;
	ASSERT_TRUE(Load.Start());
	ASSERT_NE(UObject::LoadPackage(nullptr, TEXT("Core"), LF_NoWarning), nullptr);
	ASSERT_NE(UObject::LoadPackage(nullptr, TEXT("Engine"), LF_NoWarning), nullptr);
	// Lives outside the try block so that the text survives the catch. If the load returned null
	// without throwing, this would stay empty and the searches below would fail, so a silent
	// refusal does not pass.
	FString Why;
	try
	{
		EXPECT_EQ(UObject::LoadPackage(nullptr, appFromAnsi(ChildEnv("ZR_BASE_OUT")), LF_NoWarning | LF_Throw), nullptr);
	}
	catch (FLoadError& E)
	{
		Why = *E;
	}
	const FString Event = appFromAnsi(ChildEnv("ZR_TYPED_EVENT"));
	// The reason must name the class and the function, for example "WideOverride.Trigger overrides
	// ". This ties the failure to the override and not to some other trouble with the file.
	EXPECT_NE(Why.InStr(*FString::Printf(TEXT("WideOverride.%s overrides "), *Event)), INDEX_NONE) << Narrow(*Why);
	EXPECT_NE(Why.InStr(TEXT("with other parameters")), INDEX_NONE) << Narrow(*Why);
	// A refused package must not leave its class behind, where a later lookup by name would find
	// it.
	EXPECT_EQ(FindObject<UClass>(ANY_PACKAGE, TEXT("WideOverride")), nullptr);
	EndChild();
}

TEST(TypedCheck, AnOverrideWithEightParametersIsRefused)
{
	for (const char* Event : {"Trigger", "ClientMessage"})
	{
		// A folder for each event, so the second round cannot pick up the file of the first. It is
		// declared in the loop body and so outlives both children of its round.
		FTempSystem Temp;
		ASSERT_TRUE(Temp.Make());
		const std::string File = Temp.Dir + "/TypedOverride.q";
		// Saving and loading run in separate processes, so that the loader reads the class from
		// the file and does not meet the one built in memory. This is an ASSERT because without a
		// saved file the load below would prove nothing.
		ASSERT_EQ(RunChild("TypedCheckChild.SaveOverride",
		                   {{"ZR_BASE_DIR", SystemDir()}, {"ZR_BASE_OUT", File}, {"ZR_TYPED_EVENT", Event}}),
		          ChildPassed)
		    << Event;
		EXPECT_EQ(RunChild("TypedCheckChild.LoadOverride",
		                   {{"ZR_BASE_DIR", SystemDir()}, {"ZR_BASE_OUT", File}, {"ZR_TYPED_EVENT", Event}}),
		          ChildPassed)
		    << Event;
	}
}

// Every package and map the build wrote loads through the checked loader.
TEST(TypedCheckChild, EveryGeneratedPackageLoads)
{
	FBaseLoad Load;
	ASSERT_TRUE(Load.Start());
	const std::string Root = std::string(ZR_GAME_DIR);
	// The package folders of the install tree, as the game's ini names them.
	for (const TCHAR* Path : {TEXT("/Maps/*.krv"), TEXT("/Textures/*.qtx"), TEXT("/Sounds/*.qax"),
	                          TEXT("/StaticMeshes/*.qsx"), TEXT("/Animations/*.qkx")})
		GPackageSearchPaths.Paths.AddItem(FString(appFromAnsi(Root.c_str())) + Path);
	// Lists only the packages in System and the maps. The other folders are merely added to the
	// search paths above, for packages that these refer to. A folder that cannot be opened is
	// skipped here, which the count check below would notice if little or nothing was found.
	std::vector<std::string> Files;
	for (const char* Folder : {"/System", "/Maps"})
		if (DIR* D = opendir((Root + Folder).c_str()))
		{
			while (dirent* E = readdir(D))
			{
				const std::string Name = E->d_name;
				// The extension runs from the last dot, so "a.b.krv" gives ".krv". A name without
				// a dot gives an empty text, and the entries "." and ".." give ".", so none of
				// these are listed. The comparison is case-sensitive.
				const size_t Dot = Name.rfind('.');
				const std::string Ext = Dot == std::string::npos ? "" : Name.substr(Dot);
				if (Ext == ".q" || Ext == ".krv")
					Files.push_back(Root + Folder + "/" + Name);
			}
			closedir(D);
		}
	// readdir returns entries in no defined order. Sorting makes the packages load in the same
	// order on each run, so that a failure can be repeated.
	std::sort(Files.begin(), Files.end());
	// Keeps the test from passing on an empty or nearly empty tree, where the loop below would
	// have little to check.
	ASSERT_GT(Files.size(), 10u);
	// A package whose classes belong to a module this program does not
	// start (the procedural textures) fails for that reason alone; none may
	// fail the code check.
	INT Loaded = 0;
	for (const std::string& File : Files)
	{
		try
		{
			// Adds 1 for a package that was returned and 0 for a null. A throw skips the addition,
			// so a failed file is not counted either way.
			Loaded += UObject::LoadPackage(nullptr, appFromAnsi(File.c_str()), LF_NoWarning | LF_Throw) != nullptr;
		}
		catch (FLoadError& E)
		{
			const FString Why = *E;
			// Any other reason for a failed load is tolerated at this point and only shows up as a
			// lower count. A refusal by the code check fails the test at once and names the file.
			EXPECT_EQ(Why.InStr(TEXT("bad script code")), INDEX_NONE) << File << ": " << Narrow(*Why);
		}
	}
	// At most two files may fail to load, whatever the reason: of 12 files at least 10 must
	// succeed. The size is cast to INT before the subtraction so that both sides of the comparison
	// are signed.
	EXPECT_GE(Loaded, INT(Files.size()) - 2);
	EndChild();
}

TEST(TypedCheck, EveryGeneratedPackageLoads)
{
	EXPECT_EQ(RunChild("TypedCheckChild.EveryGeneratedPackageLoads", {{"ZR_BASE_DIR", SystemDir()}}), ChildPassed);
}
