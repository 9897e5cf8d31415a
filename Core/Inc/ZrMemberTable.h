// Member tables: one X-macro per native class with script-visible fields,
// from which both the C++ members and the script class's properties are
// made, so that the two layouts cannot drift apart.
//
// A table is a macro taking a row macro M:
//
//   #define ZR_UENGINE_MEMBERS(M)
//       M(OBJECT, UPrimitive*, CylinderPrimitive, 1, CPF_Transient, "Primitive")
//       M(INT, INT, StatFps, 1, 0, "")
//       M(BITS, BITFIELD, _, 0, 0, "")
//       M(BOOL, BITFIELD, SoundEnabled, 1, CPF_Config, "")
//       M(BITS, BITFIELD, _, 0, 0, "")
//       ...
//
// Row: M(Kind, CppType, Name, Dim, Flags, Ref)
//   Kind    BYTE INT BOOL FLOAT NAME STR OBJECT CLASS STRUCT ARRAY POINTER
//           DELEGATE MAP, NATIVE (native data of any C++ type that script
//           never reads: its size and alignment are the C++ type's, and
//           script holds it as one transient native block), or BITS (a
//           `BITFIELD :0;` in C++, nothing in script) which opens and
//           closes every run of BOOL rows.
//   CppType the member's C++ type, one token list without commas (use a
//           typedef for a map): BYTE, INT, BITFIELD, FLOAT, FName,
//           FStringNoInit, UClass*, TArrayNoInit<FString>, void* ...
//   Name    the member's name, the same in C++ and script.
//   Dim     1, or the element count of a fixed array (BOOL: always 1).
//   Flags   the script property's flags (CPF_Config, CPF_Transient,
//           CPF_Const, CPF_Edit, CPF_Native, ...), 0 for none.
//   Ref     a string literal naming what the type refers to, "" for none:
//           OBJECT the class ("Primitive", "Core.Object"); CLASS the meta
//           class; STRUCT the struct ("Vector", "Engine.URL"); BYTE its
//           enumeration or ""; DELEGATE the signature function; ARRAY the
//           element as "kind" or "kind:Ref" ("string", "object:Actor",
//           "struct:Vector", "int"); MAP "key,value" the same way.
//   Bare names are looked up in the class's own package, then in Core.
//
// In a class body, ZR_DECLARE_MEMBERS(TABLE) declares the members; after
// the class, ZR_MEMBER_TABLE(TClass, TABLE, EVENTS) checks every offset and
// the size at compile time against the layout the script linker gives
// (`static_assert`) and publishes the rows as TMemberTable<TClass>, which
// the content builder reads to write the script class and tests read to
// compare it with the loaded one.
//
// Events: the script functions that native code calls on the class, a
// macro taking E and P:
//
//   #define ZR_AACTOR_EVENTS(E, P)
//       E(Touch, P(OBJECT, AActor*, Other, 0, "Actor"))
//       E(Tick, P(FLOAT, FLOAT, DeltaTime, 0, ""))
//       E(BeginPlay, )
//       E(SpecialCost, P(OBJECT, APawn*, Other, 0, "Pawn") P(INT, INT, ReturnValue, CPF_ReturnParm, ""))
//
// Parameter: P(Kind, CppType, Name, Flags, Ref), in order; the return value
// is last and flagged CPF_ReturnParm; out parameters carry CPF_OutParameter.
// A bool parameter is `UBOOL` (alone in its word). ZR_MEMBER_TABLE also
// defines the native parameter struct of each event, `<Class>Events::
// <Event>_Parms` (for example `AActorEvents::Touch_Parms`), which native
// code fills and hands to ProcessEvent; the content builder writes each
// event as a script function of that signature with an empty body.
#pragma once

#include "Core.h"

#include <cstddef>
#include <type_traits>

// Property flags a table may name beyond those the object system reads.
enum : DWORD
{
	CPF_Edit = 0x00000001,
	CPF_Const = 0x00000002,
	CPF_Input = 0x00000004,
	CPF_Travel = 0x00010000,
	CPF_EditConst = 0x00020000,
};

enum class EMemberKind : BYTE
{
	None,
	Byte,
	Int,
	Bool,
	Float,
	Name,
	String,
	Object,
	Class,
	Struct,
	Array,
	Pointer,
	Delegate,
	Map,
	Bits,
	Native,
};

#define ZR_MK_BYTE EMemberKind::Byte
#define ZR_MK_INT EMemberKind::Int
#define ZR_MK_BOOL EMemberKind::Bool
#define ZR_MK_FLOAT EMemberKind::Float
#define ZR_MK_NAME EMemberKind::Name
#define ZR_MK_STR EMemberKind::String
#define ZR_MK_OBJECT EMemberKind::Object
#define ZR_MK_CLASS EMemberKind::Class
#define ZR_MK_STRUCT EMemberKind::Struct
#define ZR_MK_ARRAY EMemberKind::Array
#define ZR_MK_POINTER EMemberKind::Pointer
#define ZR_MK_DELEGATE EMemberKind::Delegate
#define ZR_MK_MAP EMemberKind::Map
#define ZR_MK_BITS EMemberKind::Bits
#define ZR_MK_NATIVE EMemberKind::Native

// One row of a table, as data.
struct FMemberRow
{
	EMemberKind Kind;
	const TCHAR* Name; // null ends a parameter list
	INT ArrayDim;
	DWORD Flags;
	const TCHAR* Ref;
	INT CppSize;  // sizeof one element of the C++ type
	INT CppAlign; // alignof it
};

// One event: its name and its parameters (ended by a row without a name).
struct FMemberEvent
{
	const TCHAR* Name;
	const FMemberRow* Parms;
	INT NumParms;
	INT ParmsSize;          // sizeof the native parameter struct (0: none)
	const INT* ParmOffsets; // offsetof each parameter in it
};

// The published table of a class (specialised by ZR_MEMBER_TABLE).
template <class TClass>
struct TMemberTable;

/*-----------------------------------------------------------------------------
    The script linker's layout, at compile time.
-----------------------------------------------------------------------------*/

namespace ZrMemberLayout
{
constexpr INT AlignUp(INT Value, INT Align)
{
	return (Value + Align - 1) & ~(Align - 1);
}
// Size and alignment of one element of a row as the linker gives it.
constexpr INT ElementSize(const FMemberRow& R)
{
	switch (R.Kind)
	{
	case EMemberKind::Byte:
		return 1;
	case EMemberKind::Int:
	case EMemberKind::Bool:
	case EMemberKind::Float:
	case EMemberKind::Name:
		return 4;
	case EMemberKind::Object:
	case EMemberKind::Class:
	case EMemberKind::Pointer:
		return 8;
	case EMemberKind::String:
	case EMemberKind::Array:
	case EMemberKind::Delegate:
		return 16;
	case EMemberKind::Struct:
	case EMemberKind::Map:
	case EMemberKind::Native:
		return R.CppSize;
	default:
		return 0;
	}
}
constexpr INT ElementAlign(const FMemberRow& R)
{
	switch (R.Kind)
	{
	case EMemberKind::Byte:
		return 1;
	case EMemberKind::Int:
	case EMemberKind::Bool:
	case EMemberKind::Float:
	case EMemberKind::Name:
		return 4;
	case EMemberKind::Struct:
	case EMemberKind::Native:
		return R.CppAlign;
	case EMemberKind::Bits:
		return 1;
	default:
		return 8;
	}
}

// Walks the rows from Start the way Link lays out properties; gives the
// offset of row Stop (or the end when Stop is Count) and, through Bit, the
// bit of a boolean row.
struct FPlace
{
	INT Offset;
	INT Bit;
	INT End;
	INT Align;
};
constexpr FPlace Walk(const FMemberRow* Rows, INT Count, INT Start, INT Stop, UBOOL MergeBools = 1)
{
	INT Size = Start;
	INT Align = 1;
	INT PrevBoolOffset = -1;
	INT PrevBit = 0;
	FPlace Result{Start, 0, Start, 1};
	for (INT i = 0; i < Count; i++)
	{
		const FMemberRow& R = Rows[i];
		if (R.Kind == EMemberKind::Bits || R.Kind == EMemberKind::None)
			continue;
		INT Offset = 0, Bit = 0;
		if (R.Kind == EMemberKind::Bool)
		{
			if (MergeBools && PrevBoolOffset >= 0 && PrevBit < 31)
			{
				Offset = PrevBoolOffset;
				Bit = PrevBit + 1;
			}
			else
				Offset = AlignUp(Size, 4);
			PrevBoolOffset = Offset;
			PrevBit = Bit;
		}
		else
		{
			Offset = AlignUp(Size, ElementAlign(R));
			PrevBoolOffset = -1;
		}
		if (i == Stop)
			return FPlace{Offset, Bit, 0, 0};
		const INT End = Offset + ElementSize(R) * (R.Kind == EMemberKind::Bool ? 1 : R.ArrayDim);
		Size = End > Size ? End : Size;
		if (ElementAlign(R) > Align)
			Align = ElementAlign(R);
	}
	Result.End = AlignUp(Size, Align > 4 ? Align : 4);
	Result.Align = Align;
	return Result;
}
// A struct's alignment as the linker gives it: its members' largest, and
// at least 4 when it is larger than 3 bytes (2 when it is 2 bytes).
// How script holds a NATIVE row: Words elements of WordSize bytes (8:
// pointers, 4: integers, 1: bytes), which the linker aligns as the C++
// type.
constexpr INT NativeWordSize(const FMemberRow& R)
{
	return R.CppAlign >= 8 && R.CppSize % 8 == 0 ? 8 : R.CppAlign >= 4 && R.CppSize % 4 == 0 ? 4 : 1;
}
constexpr INT NativeWords(const FMemberRow& R)
{
	return R.CppSize / NativeWordSize(R) * R.ArrayDim;
}
constexpr INT StructAlign(const FMemberRow* Rows, INT Count)
{
	const FPlace P = Walk(Rows, Count, 0, Count);
	const INT Floor = P.End > 3 ? 4 : P.End == 2 ? 2 : 1;
	return P.Align > Floor ? P.Align : Floor;
}
constexpr INT IndexOf(const FMemberRow* Rows, INT Count, const TCHAR* Name)
{
	for (INT i = 0; i < Count; i++)
	{
		const TCHAR* A = Rows[i].Name;
		const TCHAR* B = Name;
		if (!A)
			continue;
		while (*A && *A == *B)
			A++, B++;
		if (*A == *B)
			return i;
	}
	return -1;
}
// Every run of booleans is opened and closed by a BITS row, and BITS rows
// stand only at the edges of runs: C++ then packs exactly the words the
// linker packs.
constexpr UBOOL BitRunsMarked(const FMemberRow* Rows, INT Count)
{
	EMemberKind Prev = EMemberKind::None;
	for (INT i = 0; i < Count; i++)
	{
		const EMemberKind K = Rows[i].Kind;
		if (K == EMemberKind::Bool && Prev != EMemberKind::Bool && Prev != EMemberKind::Bits)
			return 0;
		if (K != EMemberKind::Bool && K != EMemberKind::Bits && Prev == EMemberKind::Bool)
			return 0;
		if (K == EMemberKind::Bits && Prev == EMemberKind::Bits)
			return 0;
		if (K == EMemberKind::Bool && Rows[i].ArrayDim != 1)
			return 0;
		Prev = K;
	}
	return Prev != EMemberKind::Bool;
}
// A BITS row between two booleans would split a word the linker shares.
constexpr UBOOL NoSplitRuns(const FMemberRow* Rows, INT Count)
{
	for (INT i = 1; i + 1 < Count; i++)
		if (Rows[i].Kind == EMemberKind::Bits && Rows[i - 1].Kind == EMemberKind::Bool &&
		    Rows[i + 1].Kind == EMemberKind::Bool)
			return 0;
	return 1;
}

// The index of the event named Name in a list ended by a nameless entry.
constexpr INT EventIndex(const FMemberEvent* List, const TCHAR* Name)
{
	for (INT i = 0; List[i].Name; i++)
	{
		const TCHAR* A = List[i].Name;
		const TCHAR* B = Name;
		while (*A && *A == *B)
			A++, B++;
		if (*A == *B)
			return i;
	}
	return -1;
}

// The C++ type of a member of dimension Dim.
template <class T, INT Dim>
struct TStorage
{
	typedef T Type[Dim];
};
template <class T>
struct TStorage<T, 1>
{
	typedef T Type;
};
} // namespace ZrMemberLayout

/*-----------------------------------------------------------------------------
    Expansions.
-----------------------------------------------------------------------------*/

// C++ members.
#define ZR_MD_BYTE(T, N, D) ZR_MD_PLAIN(T, N, D)
#define ZR_MD_INT(T, N, D) ZR_MD_PLAIN(T, N, D)
#define ZR_MD_FLOAT(T, N, D) ZR_MD_PLAIN(T, N, D)
#define ZR_MD_NAME(T, N, D) ZR_MD_PLAIN(T, N, D)
#define ZR_MD_STR(T, N, D) ZR_MD_PLAIN(T, N, D)
#define ZR_MD_OBJECT(T, N, D) ZR_MD_PLAIN(T, N, D)
#define ZR_MD_CLASS(T, N, D) ZR_MD_PLAIN(T, N, D)
#define ZR_MD_STRUCT(T, N, D) ZR_MD_PLAIN(T, N, D)
#define ZR_MD_ARRAY(T, N, D) ZR_MD_PLAIN(T, N, D)
#define ZR_MD_POINTER(T, N, D) ZR_MD_PLAIN(T, N, D)
#define ZR_MD_DELEGATE(T, N, D) ZR_MD_PLAIN(T, N, D)
#define ZR_MD_MAP(T, N, D) ZR_MD_PLAIN(T, N, D)
#define ZR_MD_NATIVE(T, N, D) ZR_MD_PLAIN(T, N, D)
#define ZR_MD_BOOL(T, N, D) BITFIELD N : 1;
#define ZR_MD_BITS(T, N, D) BITFIELD : 0;
#define ZR_MD_PLAIN(T, N, D) typename ZrMemberLayout::TStorage<T, D>::Type N;
#define ZR_DECLARE_MEMBER(Kind, CppType, Name, Dim, Flags, Ref) ZR_MD_##Kind(CppType, Name, Dim)
// Declares the members of a table inside a class body.
#define ZR_DECLARE_MEMBERS(Table) Table(ZR_DECLARE_MEMBER)

// Rows as data.
#define ZR_MEMBER_ROW(Kind, CppType, Name, Dim, Flags, Ref)                                                          \
	FMemberRow{ZR_MK_##Kind, TEXT(#Name), Dim, DWORD(Flags), TEXT(Ref), INT(sizeof(CppType)), INT(alignof(CppType))},

// Offsets of the non-boolean rows.
#define ZR_MEMBER_OFFSET_CHECK(Kind, CppType, Name, Dim, Flags, Ref) ZR_MOC_##Kind(Name)
#define ZR_MOC_PLAIN(Name)                                                                                             \
	static_assert(offsetof(ThisTableClass, Name) ==                                                                    \
	                  size_t(ZrMemberLayout::Walk(Rows, Count, Start, ZrMemberLayout::IndexOf(Rows, Count, TEXT(#Name)))  \
	                             .Offset),                                                                             \
	              "member " #Name " is not where the script linker puts it");
#define ZR_MOC_BYTE(N) ZR_MOC_PLAIN(N)
#define ZR_MOC_INT(N) ZR_MOC_PLAIN(N)
#define ZR_MOC_FLOAT(N) ZR_MOC_PLAIN(N)
#define ZR_MOC_NAME(N) ZR_MOC_PLAIN(N)
#define ZR_MOC_STR(N) ZR_MOC_PLAIN(N)
#define ZR_MOC_OBJECT(N) ZR_MOC_PLAIN(N)
#define ZR_MOC_CLASS(N) ZR_MOC_PLAIN(N)
#define ZR_MOC_STRUCT(N) ZR_MOC_PLAIN(N)
#define ZR_MOC_ARRAY(N) ZR_MOC_PLAIN(N)
#define ZR_MOC_POINTER(N) ZR_MOC_PLAIN(N)
#define ZR_MOC_DELEGATE(N) ZR_MOC_PLAIN(N)
#define ZR_MOC_MAP(N) ZR_MOC_PLAIN(N)
#define ZR_MOC_NATIVE(N) ZR_MOC_PLAIN(N)
#define ZR_MOC_BOOL(N)
#define ZR_MOC_BITS(N)

// A boolean row's setter, so a test can find its word and bit at run time.
#define ZR_MEMBER_BOOL_SETTER(Kind, CppType, Name, Dim, Flags, Ref) ZR_MBS_##Kind(Name)
#define ZR_MBS_BOOL(N) [](void* Obj) __attribute__((no_sanitize("undefined"))) { static_cast<ThisTableClass*>(Obj)->N = 1; },
#define ZR_MBS_BYTE(N) nullptr,
#define ZR_MBS_INT(N) nullptr,
#define ZR_MBS_FLOAT(N) nullptr,
#define ZR_MBS_NAME(N) nullptr,
#define ZR_MBS_STR(N) nullptr,
#define ZR_MBS_OBJECT(N) nullptr,
#define ZR_MBS_CLASS(N) nullptr,
#define ZR_MBS_STRUCT(N) nullptr,
#define ZR_MBS_ARRAY(N) nullptr,
#define ZR_MBS_POINTER(N) nullptr,
#define ZR_MBS_DELEGATE(N) nullptr,
#define ZR_MBS_MAP(N) nullptr,
#define ZR_MBS_NATIVE(N) nullptr,
#define ZR_MBS_BITS(N) nullptr,

// Events: parameter structs, rows and offsets, inside the namespace
// TClass##Events.
#define ZR_EVENT_PARM_FIELD(Kind, CppType, Name, Flags, Ref) CppType Name;
#define ZR_EVENT_PARM_ROW(Kind, CppType, Name, Flags, Ref)                                                            \
	FMemberRow{ZR_MK_##Kind, TEXT(#Name), 1, DWORD(Flags), TEXT(Ref), INT(sizeof(CppType)), INT(alignof(CppType))},
#define ZR_EVENT_PARM_OFFSET(Kind, CppType, Name, Flags, Ref) INT(offsetof(Self, Name)),
#define ZR_EVENT_NO_PARM(Kind, CppType, Name, Flags, Ref)
#define ZR_EVENT_STRUCT(Event, Parms)                                                                                  \
	struct Event##_Parms                                                                                               \
	{                                                                                                                  \
		Parms                                                                                                          \
	};
#define ZR_EVENT_ROWS(Event, Parms)                                                                                    \
	inline constexpr FMemberRow Event##_Rows[] = {Parms FMemberRow{EMemberKind::None, nullptr, 0, 0, nullptr, 0, 0}};
#define ZR_EVENT_OFFSETS(Event, Parms)                                                                                 \
	struct Event##_Layout                                                                                              \
	{                                                                                                                  \
		typedef Event##_Parms Self;                                                                                    \
		static constexpr INT Offsets[] = {Parms 0};                                                                    \
	};
#define ZR_EVENT_ENTRY(Event, Parms)                                                                                   \
	FMemberEvent{TEXT(#Event), Event##_Rows, INT(sizeof(Event##_Rows) / sizeof(FMemberRow)) - 1,                       \
	             std::is_empty_v<Event##_Parms> ? 0 : INT(sizeof(Event##_Parms)), Event##_Layout::Offsets},

// Native callers name an event's shape by its parameter struct: the
// struct's namespace answers ZrEventShapeOf (found by argument-dependent
// lookup), the event's entry in the class's list.
#define ZR_EVENT_SHAPE(Event, Parms)                                                                                   \
	inline const FMemberEvent& ZrEventShapeOf(const Event##_Parms*)                                                    \
	{                                                                                                                  \
		constexpr INT Index = ZrMemberLayout::EventIndex(List, TEXT(#Event));                                          \
		static_assert(Index >= 0, "event " #Event " is not in its class's list");                                      \
		return List[Index];                                                                                            \
	}

// A class without events passes ZR_NO_EVENTS.
#define ZR_NO_EVENTS(E, P)

/*-----------------------------------------------------------------------------
    ZR_MEMBER_TABLE: checks and publishes a class's table and events (after
    the class, at global scope). The event parameter structs are
    TClass##Events::Event##_Parms.
-----------------------------------------------------------------------------*/

#define ZR_MEMBER_TABLE(TClass, Table, EventTable)                                                                     \
	ZR_MEMBER_TABLE_AT(TClass, Table, EventTable, ZrMemberLayout::AlignUp(INT(sizeof(TClass::Super)), 4))

// The same for a class whose own data starts later than its super class's
// end (it adds interface bases, whose tables script holds as one native
// block before the rows): Start is where the first row begins.
#define ZR_MEMBER_TABLE_AT(TClass, Table, EventTable, StartAt)                                                        \
	_Pragma("GCC diagnostic push") _Pragma("GCC diagnostic ignored \"-Winvalid-offsetof\"")                           \
	namespace TClass##Events                                                                                           \
	{                                                                                                                  \
	EventTable(ZR_EVENT_STRUCT, ZR_EVENT_PARM_FIELD)                                                                       \
	EventTable(ZR_EVENT_ROWS, ZR_EVENT_PARM_ROW)                                                                           \
	EventTable(ZR_EVENT_OFFSETS, ZR_EVENT_PARM_OFFSET)                                                                     \
	inline constexpr FMemberEvent List[] = {EventTable(ZR_EVENT_ENTRY, ZR_EVENT_NO_PARM)                                    \
	                                            FMemberEvent{nullptr, nullptr, 0, 0, nullptr}};                        \
	EventTable(ZR_EVENT_SHAPE, ZR_EVENT_NO_PARM)                                                                           \
	}                                                                                                                  \
	template <>                                                                                                        \
	struct TMemberTable<TClass>                                                                                        \
	{                                                                                                                  \
		typedef TClass ThisTableClass;                                                                                 \
		static constexpr FMemberRow Rows[] = {Table(ZR_MEMBER_ROW)                                                     \
		                                          FMemberRow{EMemberKind::None, nullptr, 0, 0, nullptr, 0, 0}};        \
		static constexpr INT Count = INT(sizeof(Rows) / sizeof(FMemberRow)) - 1;                                       \
		static constexpr INT Start = StartAt;                                                                          \
		static constexpr INT Size = INT(sizeof(TClass));                                                               \
		static_assert(ZrMemberLayout::BitRunsMarked(Rows, Count),                                                      \
		              #TClass ": open and close every run of BOOL rows with a BITS row");                             \
		static_assert(ZrMemberLayout::NoSplitRuns(Rows, Count), #TClass ": a BITS row splits a run of BOOL rows");     \
		static_assert(ZrMemberLayout::Walk(Rows, Count, Start, Count).End == Size,                                     \
		              #TClass ": the table does not cover the class (size differs)");                                 \
		static constexpr const FMemberEvent* EventList = TClass##Events::List;                                            \
		static constexpr INT NumEvents = INT(sizeof(TClass##Events::List) / sizeof(FMemberEvent)) - 1;               \
		static constexpr void (*BoolSetters[])(void*) = {Table(ZR_MEMBER_BOOL_SETTER) nullptr};                        \
	};                                                                                                                 \
	namespace ZrMemberChecks_##TClass                                                                                  \
	{                                                                                                                  \
	typedef TClass ThisTableClass;                                                                                     \
	constexpr const FMemberRow* Rows = TMemberTable<TClass>::Rows;                                                     \
	constexpr INT Count = TMemberTable<TClass>::Count;                                                                 \
	constexpr INT Start = TMemberTable<TClass>::Start;                                                                 \
	Table(ZR_MEMBER_OFFSET_CHECK)                                                                                      \
	}                                                                                                                  \
	_Pragma("GCC diagnostic pop")

// A struct's table: checks an existing struct (its members are declared
// by hand or by ZR_DECLARE_MEMBERS) against the rows, from offset 0, and
// publishes them as TMemberTable<TStruct> for the content builder, which
// writes the script struct from them.
#define ZR_STRUCT_TABLE(TStruct, Table)                                                                                \
	_Pragma("GCC diagnostic push") _Pragma("GCC diagnostic ignored \"-Winvalid-offsetof\"")                           \
	template <>                                                                                                        \
	struct TMemberTable<TStruct>                                                                                       \
	{                                                                                                                  \
		typedef TStruct ThisTableClass;                                                                                \
		static constexpr FMemberRow Rows[] = {Table(ZR_MEMBER_ROW)                                                     \
		                                          FMemberRow{EMemberKind::None, nullptr, 0, 0, nullptr, 0, 0}};        \
		static constexpr INT Count = INT(sizeof(Rows) / sizeof(FMemberRow)) - 1;                                       \
		static constexpr INT Start = 0;                                                                                \
		static constexpr INT Size = INT(sizeof(TStruct));                                                              \
		static_assert(ZrMemberLayout::BitRunsMarked(Rows, Count),                                                      \
		              #TStruct ": open and close every run of BOOL rows with a BITS row");                            \
		static_assert(ZrMemberLayout::Walk(Rows, Count, Start, Count).End == Size,                                     \
		              #TStruct ": the table does not cover the struct (size differs)");                               \
		static_assert(ZrMemberLayout::StructAlign(Rows, Count) == INT(alignof(TStruct)),                               \
		              #TStruct ": the table's alignment differs from the struct's");                                  \
		static constexpr const FMemberEvent* EventList = nullptr;                                                         \
		static constexpr INT NumEvents = 0;                                                                            \
		static constexpr void (*BoolSetters[])(void*) = {Table(ZR_MEMBER_BOOL_SETTER) nullptr};                        \
	};                                                                                                                 \
	namespace ZrMemberChecks_##TStruct                                                                                 \
	{                                                                                                                  \
	typedef TStruct ThisTableClass;                                                                                    \
	constexpr const FMemberRow* Rows = TMemberTable<TStruct>::Rows;                                                    \
	constexpr INT Count = TMemberTable<TStruct>::Count;                                                                \
	constexpr INT Start = 0;                                                                                           \
	Table(ZR_MEMBER_OFFSET_CHECK)                                                                                      \
	}                                                                                                                  \
	_Pragma("GCC diagnostic pop")

// A delegate row names the delegate; script holds it as a property with
// a two-character prefix and a ten-character suffix around that name
// ("__OnClick__Delegate"), beside the delegate's signature function, which
// has the name itself.
FString appDelegatePropertyName(const TCHAR* DelegateName);

// An ARRAY row's element, "kind" or "kind:Ref" (the kind word in any case:
// byte int bool float name string object class struct pointer): gives the
// kind, or EMemberKind::None for an unknown word, and through Ref what
// follows the colon ("" without one).
EMemberKind appElementKind(const TCHAR* Spec, const TCHAR*& Ref);

// What tests and tools need of any class's table, without the class type.
struct FMemberTableInfo
{
	const TCHAR* ClassName; // the C++ name, "UEngine"
	const FMemberRow* Rows;
	INT Count;
	INT Start; // where the class's own data begins (the super's size, aligned to 4)
	INT Size;  // sizeof the class
	void (*const* BoolSetters)(void*);
	const FMemberEvent* Events;
	INT NumEvents;
};
template <class TClass>
constexpr FMemberTableInfo appMemberTableInfo(const TCHAR* ClassName)
{
	typedef TMemberTable<TClass> T;
	return FMemberTableInfo{ClassName, T::Rows, T::Count, T::Start, T::Size, T::BoolSetters, T::EventList, T::NumEvents};
}

// The member tables of a package whose classes are linked in (ClassName the
// C++ name, "UEngine", "AActor"), registered with the package's classes.
// A script class loaded over one of these native classes must lay out
// every row where the table does, or its package fails to load.
// Several modules may register sets under one package; registering the
// same set again replaces it.
void appRegisterNativeMemberTables(const TCHAR* Package, const FMemberTableInfo* Tables, INT Count);
const FMemberTableInfo* appFindNativeMemberTable(const TCHAR* Package, const TCHAR* ClassNameCPP);

// Declares the configuration rows of a table (CPF_Config) as native
// properties of the class whose defaults object is Defaults (in its static
// constructor), at the offsets and bits the table gives, so that the class
// loads its ini section before any package gives it its script side. Ints,
// floats, bytes, booleans, strings and dynamic arrays of strings (whose
// element is named "StrProperty0"); other kinds are left to script.
void appDeclareConfigMembers(UObject* Defaults, const FMemberRow* Rows, INT Count, INT Start);
template <class TClass>
void appDeclareConfigMembers(TClass* Defaults)
{
	typedef TMemberTable<TClass> T;
	appDeclareConfigMembers(Defaults, T::Rows, T::Count, T::Start);
}

// The checked call of script functions by these events' shapes.
#include "ZrEventCall.h"
