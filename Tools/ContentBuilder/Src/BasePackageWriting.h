// The base packages' writers: script classes made from the member tables
// of the native classes (rows, events, interface pads), the classes of a
// script package's list, and the builders of the base packages, which
// BasePackages.cpp (Core, Engine), DriverPackages.cpp (IpDrv and the
// devices) and ModulePackages.cpp (the modules' script packages) hold.
#pragma once

#include "ContentBuilder.h"
#include "ScriptKit.h"
#include "ScriptWriting.h"
#include "ZrMemberTable.h"

#include <deque>

namespace ZrBasePackages
{
enum : DWORD
{
	// A script function that native code calls by name.
	FUNC_Event = 0x00000800,
};

// Resolves a row's type into a ScriptKit type; inner types live in Store.
class FTypeResolver
{
public:
	explicit FTypeResolver(UPackage* InPackage) : Package(InPackage) {}

	FString Error;

	UClass* FindClassRef(const TCHAR* Ref)
	{
		if (const TCHAR* Dot = appStrchr(Ref, '.'))
		{
			const FString Pkg = FString(Ref).Left(INT(Dot - Ref));
			UPackage* P = FindObject<UPackage>(nullptr, *Pkg);
			return P ? FindObject<UClass>(P, Dot + 1) : nullptr;
		}
		if (UClass* C = FindObject<UClass>(Package, Ref))
			return C;
		UPackage* Core = FindObject<UPackage>(nullptr, TEXT("Core"));
		if (UClass* C = Core ? FindObject<UClass>(Core, Ref) : nullptr)
			return C;
		// A package over Engine's classes names them bare too.
		UPackage* Engine = FindObject<UPackage>(nullptr, TEXT("Engine"));
		return Engine && Engine != Package ? FindObject<UClass>(Engine, Ref) : nullptr;
	}
	// "Name" is looked up in the package being built, then in Core;
	// "Package.Name" in that package (built before this one), then the same.
	UStruct* FindStructRef(const TCHAR* Ref)
	{
		const TCHAR* Dot = appStrchr(Ref, '.');
		const TCHAR* Name = Dot ? Dot + 1 : Ref;
		const FString Named = Dot ? FString(Ref).Left(INT(Dot - Ref)) : FString();
		UStruct* Fallback = nullptr;
		UStruct* EngineFallback = nullptr;
		for (TObjectIterator<UStruct> It; It; ++It)
		{
			if (It->GetClass() != UStruct::StaticClass() || appStricmp(It->GetName(), Name) != 0)
				continue;
			UObject* Top = *It;
			while (Top->GetOuter())
				Top = Top->GetOuter();
			if (Named.Len() && appStricmp(Top->GetName(), *Named) == 0)
				return *It;
			if (Top == Package && !Named.Len())
				return *It;
			if (Top == Package || appStricmp(Top->GetName(), TEXT("Core")) == 0)
				Fallback = *It;
			else if (!Fallback && appStricmp(Top->GetName(), TEXT("Engine")) == 0)
				EngineFallback = *It;
		}
		return Fallback ? Fallback : EngineFallback;
	}

	// Kind and Ref as a ScriptKit type; false with Error set when a
	// reference is missing.
	UBOOL Resolve(EMemberKind Kind, const TCHAR* Ref, FSkType& Out)
	{
		switch (Kind)
		{
		case EMemberKind::Byte:
			Out = FSkType::Byte(*Ref ? FindObject<UEnum>(ANY_PACKAGE, Ref) : nullptr);
			if (*Ref && !Out.Enum)
				return Fail(TEXT("enumeration"), Ref);
			return 1;
		case EMemberKind::Int:
			Out = FSkType::Int();
			return 1;
		case EMemberKind::Bool:
			Out = FSkType::Bool();
			return 1;
		case EMemberKind::Float:
			Out = FSkType::Float();
			return 1;
		case EMemberKind::Name:
			Out = FSkType::Name();
			return 1;
		case EMemberKind::String:
			Out = FSkType::String();
			return 1;
		case EMemberKind::Pointer:
			Out = FSkType::Pointer();
			return 1;
		case EMemberKind::Object:
			Out = FSkType::Object(FindClassRef(Ref));
			return Out.PropertyClass ? 1 : Fail(TEXT("class"), Ref);
		case EMemberKind::Class:
			Out = FSkType::Class(FindClassRef(*Ref ? Ref : TEXT("Core.Object")));
			return Out.MetaClass ? 1 : Fail(TEXT("class"), Ref);
		case EMemberKind::Struct:
			Out = FSkType::StructOf(FindStructRef(Ref));
			return Out.Struct ? 1 : Fail(TEXT("struct"), Ref);
		case EMemberKind::Array:
		{
			FSkType& Inner = Store.emplace_back();
			if (!ResolveSpec(Ref, Inner))
				return 0;
			Out = FSkType::Array(Inner);
			return 1;
		}
		case EMemberKind::Map:
		{
			const TCHAR* Comma = appStrchr(Ref, ',');
			if (!Comma)
				return Fail(TEXT("map key and value"), Ref);
			FSkType& Key = Store.emplace_back();
			FSkType& Value = Store.emplace_back();
			if (!ResolveSpec(*FString(Ref).Left(INT(Comma - Ref)), Key) || !ResolveSpec(Comma + 1, Value))
				return 0;
			Out = FSkType::Map(Key, Value);
			return 1;
		}
		default:
			return Fail(TEXT("kind"), Ref);
		}
	}

private:
	UPackage* Package;
	std::deque<FSkType> Store;

	UBOOL Fail(const TCHAR* What, const TCHAR* Ref)
	{
		if (!Error.Len())
			Error = FString::Printf(TEXT("no %s '%s'"), What, Ref);
		return 0;
	}
	// "kind" or "kind:Ref".
	UBOOL ResolveSpec(const TCHAR* Spec, FSkType& Out)
	{
		const TCHAR* Ref = TEXT("");
		const EMemberKind Kind = appElementKind(Spec, Ref);
		if (Kind != EMemberKind::None)
			return Resolve(Kind, Ref, Out);
		return Fail(TEXT("element kind"), Spec);
	}
};

// The configuration rows of the network drivers and the render device are
// in the category "Client"; a configured string array's element is
// "StrProperty0", the name its native declaration gives it, so loading the
// script side keeps the name.
inline void NameConfigRow(UStruct* Owner, UProperty* P)
{
	if (!(P->PropertyFlags & CPF_Config))
		return;
	static const TCHAR* const ClientClasses[] = {TEXT("NetDriver"), TEXT("TcpNetDriver"), TEXT("RenderDevice")};
	for (const TCHAR* Name : ClientClasses)
		if (appStricmp(Owner->GetName(), Name) == 0)
			P->Category = FName(TEXT("Client"));
	UArrayProperty* Array = Cast<UArrayProperty>(P);
	if (Array && Array->Inner && Array->Inner->IsA(UStrProperty::StaticClass()))
		Array->Inner->Rename(TEXT("StrProperty0"));
}

// Adds a table's rows to a class or struct of the builder.
inline UBOOL AddRows(FScriptClassBuilder& B, UStruct* Owner, FTypeResolver& Types, const FMemberRow* Rows, INT Count,
              FString& Error)
{
	for (INT i = 0; i < Count; i++)
	{
		const FMemberRow& R = Rows[i];
		if (R.Kind == EMemberKind::Bits)
			continue;
		FSkType Type;
		INT Dim = R.ArrayDim;
		DWORD Flags = R.Flags;
		if (R.Kind == EMemberKind::Native)
		{
			// Native data script never reads: words of the C++ type's
			// alignment covering it, one transient native block.
			const INT Word = ZrMemberLayout::NativeWordSize(R);
			Type = Word == 8 ? FSkType::Pointer() : Word == 4 ? FSkType::Int() : FSkType::Byte(nullptr);
			Dim = ZrMemberLayout::NativeWords(R);
			Flags |= CPF_Native | CPF_Transient;
		}
		else if (R.Kind == EMemberKind::Delegate)
		{
			// The signature is the class's function of the delegate's name,
			// added (with its default body) before the rows.
			UFunction* Signature = FindField<UFunction>(B.GetClass(), R.Ref);
			if (!Signature)
			{
				Error = FString::Printf(TEXT("%s: no signature function %s"), R.Name, R.Ref);
				return 0;
			}
			UProperty* P = B.AddProperty(Owner, *appDelegatePropertyName(R.Name), FSkType::Delegate(Signature), Flags, Dim);
			if (!P)
			{
				Error = B.GetError();
				return 0;
			}
			continue;
		}
		else if (!Types.Resolve(R.Kind, R.Ref, Type))
		{
			Error = FString::Printf(TEXT("%s: %s"), R.Name, *Types.Error);
			return 0;
		}
		UProperty* P = B.AddProperty(Owner, R.Name, Type, Flags, Dim);
		if (!P)
		{
			Error = B.GetError();
			return 0;
		}
		NameConfigRow(Owner ? Owner : static_cast<UStruct*>(B.GetClass()), P);
	}
	return 1;
}

// A class whose rows start past its super class's end (its C++ class adds
// interface bases) holds the bases' bytes as one transient native block of
// pointers, "InterfaceData", before its rows.
inline UBOOL AddInterfacePad(FScriptClassBuilder& B, const FMemberTableInfo& Table, FTypeResolver& Types,
                             FString& Error)
{
	UClass* Super = B.GetClass()->GetSuperClass();
	const INT Used = Super ? (Super->GetPropertiesSize() + 3) & ~3 : 0;
	if (Table.Start <= Used)
		return 1;
	if (Used % 8 || Table.Start % 8)
	{
		Error = FString::Printf(TEXT("its rows start at %i, after %i: not whole pointers"), Table.Start, Used);
		return 0;
	}
	const FMemberRow Pad = {EMemberKind::Pointer, TEXT("InterfaceData"), (Table.Start - Used) / 8,
	                        CPF_Native | CPF_Transient, TEXT(""), 8, 8};
	return AddRows(B, nullptr, Types, &Pad, 1, Error);
}

// The parameters of a function from event rows (the return value last).
inline UBOOL AddParms(FScriptClassBuilder& B, FTypeResolver& Types, UFunction* F, const TCHAR* FuncName,
               const FMemberRow* Parms, INT NumParms, FString& Error)
{
	for (INT p = 0; p < NumParms; p++)
	{
		const FMemberRow& R = Parms[p];
		FSkType Type;
		if (!Types.Resolve(R.Kind, R.Ref, Type))
		{
			Error = FString::Printf(TEXT("%s.%s: %s"), FuncName, R.Name, *Types.Error);
			return 0;
		}
		if (R.Flags & CPF_ReturnParm)
			B.AddReturn(F, Type);
		else
			B.AddParm(F, R.Name, Type, R.Flags & ~DWORD(CPF_Parm));
	}
	return 1;
}

// Events that are natives too: native code calls them by name, so that a
// script subclass can answer instead (bound by name, no body).
const TCHAR* const GNativeEvents[] = {TEXT("GetFont"), TEXT("GetStyle"), TEXT("GetMenuFont")};
inline UBOOL IsNativeEvent(const TCHAR* Name)
{
	for (const TCHAR* N : GNativeEvents)
		if (appStrcmp(N, Name) == 0)
			return 1;
	return 0;
}

// Events that the class's own script step declares (natives that native
// code also sends as events): the table gives native callers their shape,
// the script step writes the function.
const TCHAR* const GScriptDeclaredEvents[] = {TEXT("DemoPlaySound"), TEXT("ClientHearSound")};
inline UBOOL IsScriptDeclaredEvent(const TCHAR* Name)
{
	for (const TCHAR* N : GScriptDeclaredEvents)
		if (appStrcmp(N, Name) == 0)
			return 1;
	return 0;
}

// Adds the events as script functions with empty bodies (a result of zero:
// false, none).
inline UBOOL AddEvents(FScriptClassBuilder& B, FTypeResolver& Types, const FMemberEvent* Events, INT NumEvents,
                FString& Error)
{
	for (INT e = 0; e < NumEvents; e++)
	{
		const FMemberEvent& Ev = Events[e];
		if (IsScriptDeclaredEvent(Ev.Name))
			continue;
		const UBOOL bNative = IsNativeEvent(Ev.Name);
		UFunction* F = B.AddFunction(Ev.Name, bNative ? (DWORD(FUNC_Event) | FUNC_Native) : DWORD(FUNC_Event));
		if (!F)
		{
			Error = B.GetError();
			return 0;
		}
		if (!AddParms(B, Types, F, Ev.Name, Ev.Parms, Ev.NumParms, Error))
			return 0;
		if (bNative)
			continue;
		FScriptAssembler Asm;
		Asm.Token(EX_Return).Nothing().Token(EX_EndOfScript);
		if (!B.SetCode(F, Asm))
		{
			Error = B.GetError();
			return 0;
		}
	}
	return 1;
}

inline UBOOL HasDelegateRow(const FMemberTableInfo& Table)
{
	for (INT i = 0; i < Table.Count; i++)
		if (Table.Rows[i].Kind == EMemberKind::Delegate)
			return 1;
	return 0;
}

// Covers the rest of a native class that has no table with one byte array
// of its own data, so that the loaded class keeps its native size. Fields
// the class declared natively must already lie where the linker puts them.
[[maybe_unused]] inline UBOOL CoverNativeClass(UClass* Class, INT NativeSize, FString& Error)
{
	guard(CoverNativeClass);
	FArchive Ar;
	Class->Link(Ar, 1);
	INT End = Class->GetSuperClass() ? (Class->GetSuperClass()->GetPropertiesSize() + 3) & ~3 : 0;
	UField** Tail = &Class->Children;
	for (UField* F = Class->Children; F; F = F->Next)
	{
		if (UProperty* P = FlagCast<UProperty, CLASS_IsAUProperty>(F))
			End = P->Offset + P->GetSize();
		Tail = &F->Next;
	}
	if (Class->GetPropertiesSize() == NativeSize)
		return 1;
	if (End > NativeSize)
	{
		Error = FString::Printf(TEXT("%s: its fields end at %i, past its native size %i"), Class->GetName(), End,
		                        NativeSize);
		return 0;
	}
	FString Name = FString(TEXT("NativeData")) + Class->GetName();
	UByteProperty* P = static_cast<UByteProperty*>(
	    UObject::StaticConstructObject(UByteProperty::StaticClass(), Class, FName(*Name), RF_Public));
	P->ArrayDim = NativeSize - End;
	P->PropertyFlags = CPF_Native | CPF_Transient;
	P->Next = nullptr;
	*Tail = P;
	Class->Link(Ar, 1);
	if (Class->GetPropertiesSize() != NativeSize)
	{
		Error = FString::Printf(TEXT("%s: covered to %i, native size %i"), Class->GetName(),
		                        Class->GetPropertiesSize(), NativeSize);
		return 0;
	}
	return 1;
	unguard;
}

inline UBOOL StampStableGuid(const FContentContext& Context, const TCHAR* Relative, const TCHAR* PackageName)
{
	return appStampStableGuid(*Context.Path(Relative), PackageName, Context.FileManager);
}

inline UBOOL SaveBase(const FContentContext& Context, UPackage* Package, const TCHAR* Relative, DWORD TopLevelFlags,
              UObject* Base = nullptr)
{
	guard(SaveBase);
	FStringOutputDevice Errors;
	if (!UObject::SavePackage(Package, Base, TopLevelFlags, *Context.Path(Relative), &Errors))
	{
		Context.Report->Logf(TEXT("Could not save %s: %s"), Relative, *Errors);
		return 0;
	}
	if (!StampStableGuid(Context, Relative, Package->GetName()))
	{
		Context.Report->Logf(TEXT("Could not stamp %s"), Relative);
		return 0;
	}
	Context.Report->Logf(TEXT("Wrote %s"), Relative);
	return 1;
	unguard;
}

/*-----------------------------------------------------------------------------
    The classes of a script package's list.
-----------------------------------------------------------------------------*/

struct FEngineClass
{
	const TCHAR* Name;  // the C++ name
	const TCHAR* Super; // the super class's C++ name
	DWORD Flags;
	INT Size;
	const FMemberTableInfo* Table; // null for a class without script fields
};

template <class T>
concept HasMemberTable = requires { TMemberTable<T>::Count; };

template <class T>
const FMemberTableInfo* TableOf()
{
	if constexpr (HasMemberTable<T>)
	{
		static const FMemberTableInfo Info = appMemberTableInfo<T>(TEXT(""));
		return &Info;
	}
	else
		return nullptr;
}

// One class of a script package's list X(Class, SuperClass).
#define ZR_SCRIPT_CLASS_ENTRY(TClass, TSuper)                                                                          \
	FEngineClass{TEXT(#TClass), TEXT(#TSuper), DWORD(TClass::StaticClassFlags), INT(sizeof(TClass)), TableOf<TClass>()},

// A package made earlier in this process, saved again.
inline UBOOL SaveMadePackage(const FContentContext& Context, const TCHAR* Name, const TCHAR* Relative)
{
	UPackage* Existing = FindObject<UPackage>(nullptr, Name);
	return Existing && SaveBase(Context, Existing, Relative, RF_Public);
}

// A class's super class: in its own package, else in Engine (when there is
// one); null when neither has it.
inline UClass* FindSuperClass(UPackage* Package, UPackage* Engine, const FEngineClass& C)
{
	UClass* Super = FindObject<UClass>(Package, C.Super + 1);
	if (!Super && Engine)
		Super = FindObject<UClass>(Engine, C.Super + 1);
	return Super;
}

// Whether the finished script class of C is as large as the native class.
inline UBOOL ScriptSizeMatches(FScriptClassBuilder& B, const FEngineClass& C, FString& Error)
{
	if (B.GetClass()->GetPropertiesSize() == C.Size)
		return 1;
	Error =
	    FString::Printf(TEXT("%s: script size %i, native size %i"), C.Name, B.GetClass()->GetPropertiesSize(), C.Size);
	return 0;
}

// The cache manager's standard content: the earlier edition and the bonus
// pack list nothing; this product's edition lists the generated content.
// The package builders, one a package; Made says whether the package was
// made earlier in this process (then it is saved again).
UBOOL BuildCore(const FContentContext& Context, UBOOL& Made, FString& Error);
UBOOL BuildEngine(const FContentContext& Context, UBOOL& Made, FString& Error);
UBOOL BuildIpDrv(const FContentContext& Context, UBOOL& Made, FString& Error);
UBOOL BuildDriverPackage(const FContentContext& Context, const TCHAR* PackageName, const FEngineClass* Classes,
                         INT NumClasses, FString& Error);
UBOOL BuildGUIPackage(const FContentContext& Context, FString& Error);
UBOOL BuildFirePackage(const FContentContext& Context, FString& Error);
UBOOL BuildVAzarPackage(const FContentContext& Context, FString& Error);
UBOOL BuildSkirvanePackage(const FContentContext& Context, FString& Error);

// The body of LevelInfo's ServerTravel, which the GUI package's classes
// share.
UBOOL SetServerTravelBody(FScriptClassBuilder& B, FString& Error);

// The script sides are made once per process; a later run saves them
// again.
extern UBOOL GCoreMade, GEngineMade, GIpDrvMade;
} // namespace ZrBasePackages
