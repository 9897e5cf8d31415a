// The base packages: Core's and Engine's script sides, written from the
// member tables of the native classes so that every script class's layout is
// its C++ class's. Core's classes exist in this process (native); their
// script properties are added to them before the package is saved. Engine's
// native code is not registered here: its script classes are made fresh,
// under the native classes' names, and bind to them when the game loads them.
#include "ALAudio.h"
#include "ContentBuilder.h"
#include "IpDrv.h"
#include "NullDrv.h"
#include "OpenGLDrv.h"
#include "SDLDrv.h"
#include "ScriptKit.h"
#include "ScriptWriting.h"
#include "ZrCoreTables.h"
#include "ZrPackageMap.h"
#include "ZrEngineTables.h"
#include "ZrGameInterface.h"
#include "ZrGameNatives.h"
#include "ZrProceduralTextures.h"
#include "ZrVehicleMode.h"

#include <deque>
#include <string.h>

namespace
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
		static const struct
		{
			const TCHAR* Word;
			EMemberKind Kind;
		} Kinds[] = {
		    {TEXT("byte"), EMemberKind::Byte},     {TEXT("int"), EMemberKind::Int},
		    {TEXT("bool"), EMemberKind::Bool},     {TEXT("float"), EMemberKind::Float},
		    {TEXT("name"), EMemberKind::Name},     {TEXT("string"), EMemberKind::String},
		    {TEXT("object"), EMemberKind::Object}, {TEXT("class"), EMemberKind::Class},
		    {TEXT("struct"), EMemberKind::Struct}, {TEXT("pointer"), EMemberKind::Pointer},
		};
		const TCHAR* Colon = appStrchr(Spec, ':');
		const FString Word = Colon ? FString(Spec).Left(INT(Colon - Spec)) : FString(Spec);
		for (const auto& K : Kinds)
			if (appStricmp(*Word, K.Word) == 0)
				return Resolve(K.Kind, Colon ? Colon + 1 : TEXT(""), Out);
		return Fail(TEXT("element kind"), Spec);
	}
};

// The configuration rows of the network drivers and the render device are
// in the category "Client"; a configured string array's element is
// "StrProperty0", the name its native declaration gives it, so loading the
// script side keeps the name.
void NameConfigRow(UStruct* Owner, UProperty* P)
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
UBOOL AddRows(FScriptClassBuilder& B, UStruct* Owner, FTypeResolver& Types, const FMemberRow* Rows, INT Count,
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
UBOOL AddInterfacePad(FScriptClassBuilder& B, const FMemberTableInfo& Table, FTypeResolver& Types, FString& Error)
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
UBOOL AddParms(FScriptClassBuilder& B, FTypeResolver& Types, UFunction* F, const TCHAR* FuncName,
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
UBOOL IsNativeEvent(const TCHAR* Name)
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
UBOOL IsScriptDeclaredEvent(const TCHAR* Name)
{
	for (const TCHAR* N : GScriptDeclaredEvents)
		if (appStrcmp(N, Name) == 0)
			return 1;
	return 0;
}

// Adds the events as script functions with empty bodies (a result of zero:
// false, none).
UBOOL AddEvents(FScriptClassBuilder& B, FTypeResolver& Types, const FMemberEvent* Events, INT NumEvents,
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

UBOOL HasDelegateRow(const FMemberTableInfo& Table)
{
	for (INT i = 0; i < Table.Count; i++)
		if (Table.Rows[i].Kind == EMemberKind::Delegate)
			return 1;
	return 0;
}

// Covers the rest of a native class that has no table with one byte array
// of its own data, so that the loaded class keeps its native size. Fields
// the class declared natively must already lie where the linker puts them.
[[maybe_unused]] UBOOL CoverNativeClass(UClass* Class, INT NativeSize, FString& Error)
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

UBOOL StampStableGuid(const FContentContext& Context, const TCHAR* Relative, const TCHAR* PackageName)
{
	return appStampStableGuid(*Context.Path(Relative), PackageName, Context.FileManager);
}

UBOOL SaveBase(const FContentContext& Context, UPackage* Package, const TCHAR* Relative, DWORD TopLevelFlags,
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
    Core.
-----------------------------------------------------------------------------*/

UBOOL BuildCore(const FContentContext& Context, UBOOL& Made, FString& Error)
{
	guard(BuildCore);
	UPackage* Core = FindObject<UPackage>(nullptr, TEXT("Core"));
	if (!Core)
	{
		Error = TEXT("no Core package");
		return 0;
	}
	// Every native class of Core with its native size, before anything is
	// added.
	TArray<UClass*> Classes;
	TArray<INT> Sizes;
	for (TObjectIterator<UClass> It; It; ++It)
		if (It->GetOuter() == Core && (It->GetFlags() & RF_Native))
		{
			Classes.AddItem(*It);
			Sizes.AddItem(It->GetPropertiesSize());
		}

	FTypeResolver Types(Core);
	if (!Made)
	{
	{
		// Object: its header, which script never touches.
		FScriptClassBuilder B(UObject::StaticClass());
		static_assert(sizeof(UObject) % 8 == 0, "the object header is covered by pointers");
		B.AddProperty(TEXT("ObjectInternal"), FSkType::Pointer(), CPF_Native | CPF_Transient,
		              INT(sizeof(UObject) / 8));
		// The math structs.
#define ZR_CORE_STRUCT(TStruct, ScriptName)                                                                            \
	if (UStruct* S = B.AddStruct(TEXT(#ScriptName)))                                                                  \
	{                                                                                                                  \
		if (!AddRows(B, S, Types, TMemberTable<TStruct>::Rows, TMemberTable<TStruct>::Count, Error))                   \
			return 0;                                                                                                  \
		FArchive LinkAr;                                                                                               \
		S->Link(LinkAr, 1);                                                                                            \
		if (S->GetPropertiesSize() != INT(sizeof(TStruct)))                                                           \
		{                                                                                                              \
			Error = FString::Printf(TEXT("struct %s is %i bytes, not %i"), TEXT(#ScriptName), S->GetPropertiesSize(), \
			                        INT(sizeof(TStruct)));                                                             \
			return 0;                                                                                                  \
		}                                                                                                              \
	}
		ZR_CORE_STRUCT_TABLES(ZR_CORE_STRUCT)
#undef ZR_CORE_STRUCT
		// The library natives the generated script calls.
		if (!appAddCoreLibraryScript(B, Error))
			return 0;
		if (!B.Finish())
		{
			Error = FString(TEXT("Object: ")) + B.GetError();
			return 0;
		}
	}
	{
		// Subsystem: the command executor's table pointer.
		FScriptClassBuilder B(USubsystem::StaticClass());
		B.AddProperty(TEXT("ExecVtbl"), FSkType::Pointer(), CPF_Native | CPF_Transient);
		if (!B.Finish())
		{
			Error = FString(TEXT("Subsystem: ")) + B.GetError();
			return 0;
		}
	}
	{
		typedef TMemberTable<UCommandlet> T;
		FScriptClassBuilder B(UCommandlet::StaticClass());
		if (!AddRows(B, nullptr, Types, T::Rows, T::Count, Error) || !AddEvents(B, Types, T::EventList, T::NumEvents, Error))
			return 0;
		if (!B.Finish())
		{
			Error = FString(TEXT("Commandlet: ")) + B.GetError();
			return 0;
		}
	}
	{
		// PackageMap: its native data only, which script never reads.
		FScriptClassBuilder B(UPackageMap::StaticClass());
		static_assert(sizeof(UPackageMap) % 8 == 0 && sizeof(UObject) % 8 == 0, "covered by pointers");
		B.AddProperty(TEXT("NativeData"), FSkType::Pointer(), CPF_Native | CPF_Transient,
		              INT((sizeof(UPackageMap) - sizeof(UObject)) / 8));
		if (!B.Finish())
		{
			Error = FString(TEXT("PackageMap: ")) + B.GetError();
			return 0;
		}
	}
	Made = 1;
	}
	// The classes with a script side are saved; the others stay in memory
	// and are imported from there.
	// Marked for the save only (the mark is never stored).
	for (UClass* C : {UObject::StaticClass(), USubsystem::StaticClass(), UCommandlet::StaticClass(),
	                  UPackageMap::StaticClass()})
	{
		C->ClearFlags(RF_Temporary);
		C->SetFlags(RF_CmdMarked);
	}
	(void)Sizes;
	const UBOOL Saved = SaveBase(Context, Core, TEXT("System/Core.q"), RF_CmdMarked);
	for (UClass* C : {UObject::StaticClass(), USubsystem::StaticClass(), UCommandlet::StaticClass(),
	                  UPackageMap::StaticClass()})
		C->ClearFlags(RF_CmdMarked);
	return Saved;
	unguard;
}

/*-----------------------------------------------------------------------------
    Engine.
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
UBOOL SaveMadePackage(const FContentContext& Context, const TCHAR* Name, const TCHAR* Relative)
{
	UPackage* Existing = FindObject<UPackage>(nullptr, Name);
	return Existing && SaveBase(Context, Existing, Relative, RF_Public);
}

// The cache manager's standard content: the earlier edition and the bonus
// pack list nothing; this product's edition lists the generated content.
UBOOL SetCacheStandardContent(UClass* CacheManager)
{
	if (CacheManager->GetPropertiesSize() != INT(sizeof(UCacheManager)))
		return 0;
	TArray<FStandard>* Editions = appDefaultOf<TArray<FStandard>>(CacheManager, TEXT("DefaultContent"));
	if (!Editions)
		return 0;
	Editions->Empty();
	Editions->AddZeroed(3);
	(*Editions)(2).Maps.AddItem(TEXT("TG-CacheRoom"));
	(*Editions)(2).Packages.AddItem(TEXT("TestGame"));
	return 1;
}

UBOOL SetServerTravelBody(FScriptClassBuilder& B, FString& Error);

UBOOL BuildEngine(const FContentContext& Context, UBOOL& Made, FString& Error)
{
	guard(BuildEngine);
	if (Made)
		return SaveMadePackage(Context, TEXT("Engine"), TEXT("System/Engine.q"));
	// The content cache's classes (module GameNatives) belong to Engine too.
	const FEngineClass Classes[] = {ZR_ENGINE_SCRIPT_CLASSES(ZR_SCRIPT_CLASS_ENTRY)
	                                    ZR_GAMENATIVES_SCRIPT_CLASSES(ZR_SCRIPT_CLASS_ENTRY)};

	UPackage* Engine = UObject::CreatePackage(nullptr, TEXT("Engine"));
	FTypeResolver Types(Engine);
	TArray<FScriptClassBuilder*> Builders;
	struct FCleanup
	{
		TArray<FScriptClassBuilder*>& B;
		~FCleanup()
		{
			for (FScriptClassBuilder* X : B)
				delete X;
		}
	} Cleanup{Builders};

	// The classes first, so that every reference finds its class.
	for (const FEngineClass& C : Classes)
	{
		UClass* Super = nullptr;
		for (INT i = 0; i < Builders.Num() && !Super; i++)
			if (appStrcmp(Classes[i].Name, C.Super) == 0)
				Super = Builders(i)->GetClass();
		if (!Super)
			Super = Types.FindClassRef(C.Super + 1);
		if (!Super)
		{
			Error = FString::Printf(TEXT("%s: no super class %s"), C.Name, C.Super);
			return 0;
		}
		Builders.AddItem(new FScriptClassBuilder(TEXT("Engine"), C.Name + 1, Super, C.Flags & ~DWORD(CLASS_Native),
		                                         TEXT("System")));
		if (Builders.Last()->HasError())
		{
			Error = Builders.Last()->GetError();
			return 0;
		}
	}
	// The key codes' names, declared by the interactions' class.
	for (INT i = 0; i < Builders.Num(); i++)
		if (appStrcmp(Classes[i].Name, TEXT("UInteractions")) == 0)
		{
			const TCHAR* const* KeyNames = appInputKeyNames();
			UEnum* Keys = Builders(i)->AddEnum(TEXT("EInputKey"), {KeyNames[0]});
			if (!Keys)
			{
				Error = Builders(i)->GetError();
				return 0;
			}
			for (INT k = 1; k < IK_MAX; k++)
				Keys->Names.AddItem(FName(KeyNames[k]));
		}
	// The texture groups' detail settings, declared by the client's class.
	for (INT i = 0; i < Builders.Num(); i++)
		if (appStrcmp(Classes[i].Name, TEXT("UClient")) == 0 &&
		    !Builders(i)->AddEnum(TEXT("ETextureDetail"),
		                          {TEXT("UltraHigh"), TEXT("VeryHigh"), TEXT("High"), TEXT("Higher"), TEXT("Normal"),
		                           TEXT("Lower"), TEXT("Low"), TEXT("VeryLow"), TEXT("UltraLow")}))
		{
			Error = Builders(i)->GetError();
			return 0;
		}
	// The particle emitter's enumerations.
	for (INT i = 0; i < Builders.Num(); i++)
		if (!appAddParticleEnums(*Builders(i), Classes[i].Name + 1, Error))
			return 0;
	// The structs, inside the class the list names.
#define ZR_ENGINE_STRUCT_ENTRY(TStruct, TOwner)                                                                        \
	{                                                                                                                  \
		FScriptClassBuilder* Owner = nullptr;                                                                          \
		for (INT i = 0; i < Builders.Num(); i++)                                                                       \
			if (appStrcmp(Classes[i].Name, TEXT(#TOwner)) == 0)                                                        \
				Owner = Builders(i);                                                                                   \
		UStruct* S = Owner ? Owner->AddStruct(&TEXT(#TStruct)[1]) : nullptr;                                           \
		if (!S || !AddRows(*Owner, S, Types, TMemberTable<TStruct>::Rows, TMemberTable<TStruct>::Count, Error))        \
		{                                                                                                              \
			if (!Error.Len())                                                                                          \
				Error = FString::Printf(TEXT("struct %s"), TEXT(#TStruct));                                           \
			return 0;                                                                                                  \
		}                                                                                                              \
		FArchive LinkAr;                                                                                               \
		S->Link(LinkAr, 1);                                                                                            \
	}
	ZR_ENGINE_STRUCT_TABLES(ZR_ENGINE_STRUCT_ENTRY)
	ZR_GAMENATIVES_STRUCT_TABLES(ZR_ENGINE_STRUCT_ENTRY)
#undef ZR_ENGINE_STRUCT_ENTRY
	// Then each class's fields and events, and the class is finished in
	// order (super classes first).
	for (INT i = 0; i < Builders.Num(); i++)
	{
		FScriptClassBuilder& B = *Builders(i);
		const FEngineClass& C = Classes[i];
		if (C.Table && !AddInterfacePad(B, *C.Table, Types, Error))
		{
			Error = FString::Printf(TEXT("%s: %s"), C.Name, *Error);
			return 0;
		}
		// A delegate's signature is one of the class's events: those come
		// first in a class with delegates.
		const UBOOL bEventsFirst = C.Table && HasDelegateRow(*C.Table);
		if (C.Table && bEventsFirst && !AddEvents(B, Types, C.Table->Events, C.Table->NumEvents, Error))
		{
			Error = FString::Printf(TEXT("%s: %s"), C.Name, *Error);
			return 0;
		}
		if (C.Table && (!AddRows(B, nullptr, Types, C.Table->Rows, C.Table->Count, Error) ||
		                (!bEventsFirst && !AddEvents(B, Types, C.Table->Events, C.Table->NumEvents, Error))))
		{
			Error = FString::Printf(TEXT("%s: %s"), C.Name, *Error);
			return 0;
		}
		if (!C.Table)
		{
			// A class without a table keeps its native data to itself: the
			// script class reserves the same bytes as one transient native
			// block, so that its subclasses lay out where C++ puts them.
			UClass* Super = B.GetClass()->GetSuperClass();
			const INT Used = Super ? (Super->GetPropertiesSize() + 3) & ~3 : 0;
			// A property holds at most 2048 elements: large blocks take
			// several ("NativeData", "NativeData1", ...).
			for (INT Done = Used, Part = 0; Done < C.Size; Part++)
			{
				const INT Piece = C.Size - Done < 2048 ? C.Size - Done : 2048;
				const FString PadName = Part ? FString::Printf(TEXT("NativeData%i"), Part) : FString(TEXT("NativeData"));
				const FMemberRow Pad = {EMemberKind::Byte, *PadName, Piece, CPF_Native | CPF_Transient, TEXT(""), 1, 1};
				if (!AddRows(B, nullptr, Types, &Pad, 1, Error))
				{
					Error = FString::Printf(TEXT("%s: %s"), C.Name, Part >= 4 ? TEXT("native data too large") : *Error);
					return 0;
				}
				Done += Piece;
			}
		}
		// The canvas's natives, Reset and defaults.
		if (appStrcmp(C.Name, TEXT("UCanvas")) == 0 && !appAddCanvasScript(B, Error))
			return 0;
		// The interactions' natives, events and the master's dispatch.
		if (!appAddInteractionScript(B, C.Name + 1, Error))
			return 0;
		// The controller natives bound by name, declared for script.
		if (!appAddControllerScript(B, C.Name + 1, Error))
			return 0;
		// The sound natives of actors and the players' hearing call.
		if (!appAddSoundScript(B, C.Name + 1, Error))
			return 0;
		// The collision, drawing, console, timing and force-feedback
		// natives, the volume test, warp zones, game info and weapon.
		if (!appAddActorNativesScript(B, C.Name + 1, Error))
			return 0;
		// The content cache's lists and records, for script.
		if (!appAddCacheManagerScript(B, C.Name + 1, Error))
			return 0;
		// Play info, the file log and the game statistics.
		if (!appAddGameNativesScript(B, C.Name + 1, Error))
			return 0;
		// ServerTravel(URL, bItems) records the travel for the engine's tick.
		if (appStrcmp(C.Name, TEXT("ALevelInfo")) == 0 && !SetServerTravelBody(B, Error))
			return 0;
		// Pawns and their inventory go along when a player travels.
		if (appStrcmp(C.Name, TEXT("APawn")) == 0 || appStrcmp(C.Name, TEXT("AInventory")) == 0)
			B.SetDefaultBool(TEXT("bTravel"), 1);
		// The animation and bone natives of actors and pawns.
		if (!appAddAnimScript(B, C.Name + 1, Error))
			return 0;
		// The cinematic natives bound by name, declared for script.
		if (!appAddCinematicsScript(B, C.Name + 1, Error))
			return 0;
		// The music player's natives bound by name.
		if (!appAddStreamScript(B, C.Name + 1, Error))
			return 0;
		// The vehicles' statistics lines and per-step code.
		if (!appAddVehicleScript(B, C.Name + 1, Error))
			return 0;
		// The particle natives bound by name and the emitter list.
		if (!appAddParticleScript(B, C.Name + 1, Error))
			return 0;
		// A player's view: 90 degrees wide.
		if (appStrcmp(C.Name, TEXT("APlayerController")) == 0)
			B.SetDefaultFloat(TEXT("FovAngle"), 90.f);
		if (!appAddProcMeshScript(B, C.Name + 1, Error))
			return 0;
		if (!appAddScriptedTextureScript(B, C.Name + 1, Error))
			return 0;
		if (!appAddTerrainScript(B, C.Name + 1, Error))
			return 0;
		if (!appAddProjectorScript(B, C.Name + 1, Error))
			return 0;
		// Static meshes collide with their simple hulls in box checks and in
		// the rigid-body layer unless they say otherwise.
		if (appStrcmp(C.Name, TEXT("UStaticMesh")) == 0)
		{
			B.SetDefaultBool(TEXT("UseSimpleBoxCollision"), 1);
			B.SetDefaultBool(TEXT("UseSimpleKarmaCollision"), 1);
		}
		// A static-mesh actor is solid world geometry: it is filed in the
		// collision hash, blocks what collides with the world and stops line
		// and box traces with its mesh.
		if (appStrcmp(C.Name, TEXT("AStaticMeshActor")) == 0)
			for (const TCHAR* Flag : {TEXT("bCollideActors"), TEXT("bBlockActors"), TEXT("bBlockLineTraces"),
			                          TEXT("bBlockExtentChecks"), TEXT("bWorldGeometry")})
				B.SetDefaultBool(Flag, 1);
		// Actors start under this machine's authority (the native defaults
		// say the same).
		if (appStrcmp(C.Name, TEXT("AActor")) == 0)
			B.SetDefaultByte(TEXT("Role"), ROLE_Authority);
		// Actors may be moved during play unless they are static or a class
		// or map says otherwise.
		if (appStrcmp(C.Name, TEXT("AActor")) == 0)
			B.SetDefaultBool(TEXT("bCanMove"), 1);
		// One-shot sounds play at full volume over a room's width unless a
		// call says otherwise; pawns hear their own sounds undamped; a
		// level plays music at the configured volume (a negative value).
		if (appStrcmp(C.Name, TEXT("AActor")) == 0)
		{
			B.SetDefaultFloat(TEXT("OneShotSoundVolume"), 1.f);
			B.SetDefaultFloat(TEXT("OneShotSoundRadius"), 300.f);
		}
		if (appStrcmp(C.Name, TEXT("APawn")) == 0)
			B.SetDefaultFloat(TEXT("SoundDampingFactor"), 1.f);
		if (appStrcmp(C.Name, TEXT("ALevelInfo")) == 0)
			B.SetDefaultFloat(TEXT("LevelMusicVolume"), -1.f);
		// A HUD's widgets draw at their own size over the whole screen.
		if (appStrcmp(C.Name, TEXT("AHUD")) == 0)
			for (const TCHAR* Scale : {TEXT("WidgetScale"), TEXT("WidgetScreenShare"), TEXT("ResolutionScaleX"),
			                           TEXT("ResolutionScaleY")})
				B.SetDefaultFloat(Scale, 1.f);
		// Full volumes unless the ini says otherwise.
		if (appStrcmp(C.Name, TEXT("UAudioSubsystem")) == 0)
			for (const TCHAR* Volume : {TEXT("AmbientVolume"), TEXT("SoundVolume"), TEXT("VoiceVolume"),
			                            TEXT("MusicVolume"), TEXT("VolumeScaleRec")})
				B.SetDefaultFloat(Volume, 1.f);
		// Physics values that must not be zero: zones kill far below the
		// world, volumes have friction and a speed limit, pawns can move.
		if (appStrcmp(C.Name, TEXT("AZoneInfo")) == 0)
			B.SetDefaultFloat(TEXT("KillZ"), -1000000.f);
		// Static lights of fudged actors keep their strength; actors take
		// up to eight lights; coronas grow as large as they are asked to.
		if (appStrcmp(C.Name, TEXT("AZoneInfo")) == 0)
			B.SetDefaultFloat(TEXT("StaticLightScale"), 1.f);
		if (appStrcmp(C.Name, TEXT("AActor")) == 0)
			B.SetDefaultByte(TEXT("MaxLights"), 8);
		// Actors glow at their own brightness: baked light, particle
		// colours and sprites are scaled by it.
		if (appStrcmp(C.Name, TEXT("AActor")) == 0)
			B.SetDefaultFloat(TEXT("ScaleGlow"), 1.f);
		// Actors draw at their own size: whatever a script spawns (sprites,
		// meshes, emitters, projectiles) shows unscaled unless it says
		// otherwise.
		if (appStrcmp(C.Name, TEXT("AActor")) == 0)
		{
			B.SetDefaultFloat(TEXT("DrawScale"), 1.f);
			B.SetDefaultVector(TEXT("DrawScale3D"), FVector(1.f, 1.f, 1.f));
		}
		// Meshes choose their level of detail as they ask, seen as they are.
		if (appStrcmp(C.Name, TEXT("AActor")) == 0)
		{
			B.SetDefaultFloat(TEXT("MeshLODBias"), 1.f);
			B.SetDefaultFloat(TEXT("MeshLODScale"), 1.f);
		}
		if (appStrcmp(C.Name, TEXT("APlayerController")) == 0)
			B.SetDefaultFloat(TEXT("LODDistanceFactor"), 1.f);
		if (appStrcmp(C.Name, TEXT("ALight")) == 0)
			B.SetDefaultFloat(TEXT("MaxCoronaSize"), 1000.f);
		if (appStrcmp(C.Name, TEXT("APhysicsVolume")) == 0)
		{
			B.SetDefaultFloat(TEXT("GroundFriction"), 8.f);
			B.SetDefaultFloat(TEXT("FluidFriction"), 0.3f);
			B.SetDefaultFloat(TEXT("TerminalVelocity"), 2500.f);
		}
		if (appStrcmp(C.Name, TEXT("APawn")) == 0)
		{
			const struct
			{
				const TCHAR* Name;
				FLOAT Value;
			} PawnDefaults[] = {{TEXT("Mass"), 100.f},       {TEXT("AccelRate"), 2048.f},
			                    {TEXT("GroundSpeed"), 440.f}, {TEXT("WaterSpeed"), 300.f},
			                    {TEXT("AirSpeed"), 440.f},    {TEXT("JumpZ"), 420.f},
			                    {TEXT("AirControl"), 0.05f},  {TEXT("WalkingSpeedFraction"), 0.5f},
			                    {TEXT("DesiredSpeedFraction"), 1.f}, {TEXT("MaxDesiredSpeedFraction"), 1.f},
			                    {TEXT("CrouchHeight"), 34.f}, {TEXT("CrouchRadius"), 22.f}};
			for (const auto& D : PawnDefaults)
				B.SetDefaultFloat(D.Name, D.Value);
		}
		if (appStrcmp(C.Name, TEXT("AController")) == 0)
			B.SetDefaultFloat(TEXT("MinHitWall"), -0.5f);
		// A scattered decoration shows its static mesh.
		if (appStrcmp(C.Name, TEXT("ADecoVolumeObject")) == 0)
			B.SetDefaultByte(TEXT("DrawType"), DT_StaticMesh);
		// The path nodes the path builder places stand as high as the
		// scout that walks for them.
		if (appStrcmp(C.Name, TEXT("APathNode")) == 0)
		{
			B.SetDefaultFloat(TEXT("CollisionRadius"), 40.f);
			B.SetDefaultFloat(TEXT("CollisionHeight"), 80.f);
		}
		// The path builder's scout: its standing size is the height its
		// arrival measures against, so the largest path sizes still arrive.
		if (appStrcmp(C.Name, TEXT("AScout")) == 0)
		{
			B.SetDefaultFloat(TEXT("CollisionRadius"), 72.f);
			B.SetDefaultFloat(TEXT("CollisionHeight"), 80.f);
		}
		// A level's time runs at the real pace: BeginPlay resets the level
		// info's dilation to this default.
		if (appStrcmp(C.Name, TEXT("ALevelInfo")) == 0)
			B.SetDefaultFloat(TEXT("TimeDilation"), 1.f);
		// Levels and physics volumes pull down: a volume's class default is
		// also the normal gravity that weaker gravity is measured against.
		if (appStrcmp(C.Name, TEXT("ALevelInfo")) == 0)
			B.SetDefaultFloat(TEXT("DefaultGravity"), -950.f);
		// Meshes keep their full detail until a slow frame lowers it.
		if (appStrcmp(C.Name, TEXT("ALevelInfo")) == 0)
			B.SetDefaultFloat(TEXT("MeshLODFactor"), 1.f);
		// Lights shine at their own brightness until a map scales them.
		if (appStrcmp(C.Name, TEXT("ALevelInfo")) == 0)
			B.SetDefaultFloat(TEXT("LightBrightnessScale"), 1.f);
		// Rigid bodies run at the level's pace under its gravity; a body
		// weighs a kilogram with everyday friction until its map says
		// otherwise, and a repulsor reaches a metre.
		if (appStrcmp(C.Name, TEXT("ALevelInfo")) == 0)
			for (const TCHAR* Scale : {TEXT("KarmaTimeScale"), TEXT("RagdollTimeScale"), TEXT("KarmaGravScale")})
				B.SetDefaultFloat(Scale, 1.f);
		if (appStrcmp(C.Name, TEXT("UKarmaParamsCollision")) == 0)
			B.SetDefaultFloat(TEXT("Friction"), 0.6f);
		if (appStrcmp(C.Name, TEXT("UKarmaParams")) == 0)
		{
			B.SetDefaultFloat(TEXT("Mass"), 1.f);
			B.SetDefaultFloat(TEXT("GravityScale"), 1.f);
		}
		if (appStrcmp(C.Name, TEXT("AKRepulsor")) == 0)
		{
			B.SetDefaultFloat(TEXT("Reach"), 50.f);
			B.SetDefaultFloat(TEXT("Stiffness"), 100.f);
			B.SetDefaultFloat(TEXT("Damping"), 10.f);
			B.SetDefaultBool(TEXT("bRepulsorActive"), 1);
		}
		// The commandlets' tool flags, as their static constructors set them.
		for (const FCommandletToolFlags& Row : GCommandletToolFlags)
			if (appStrcmp(C.Name, Row.ClassName) == 0)
				for (INT f = 0; f < 6; f++)
					if (Row.Flags[f] >= 0)
						B.SetDefaultBool(*FString::Printf(TEXT("ToolFlag%i"), f + 1), Row.Flags[f]);
		if (!B.Finish())
		{
			Error = FString::Printf(TEXT("%s: %s"), C.Name, *B.GetError());
			return 0;
		}
		if (appStrcmp(C.Name, TEXT("UCanvas")) == 0 && !appFinishCanvasDefaults(B.GetClass(), Error))
			return 0;
		appFinishTerrainDefaults(B.GetClass());
		// No path building writes a node's largest pawn size yet: every
		// node takes the largest size the network knows, so pawns fit.
		if (appStrcmp(C.Name, TEXT("ANavigationPoint")) == 0)
			if (FVector* Value = appDefaultOf<FVector>(B.GetClass(), TEXT("MaxPathSize")))
				*Value = FVector(260, 0, 120);
		if (appStrcmp(C.Name, TEXT("APhysicsVolume")) == 0)
			if (FVector* Value = appDefaultOf<FVector>(B.GetClass(), TEXT("Gravity")))
				*Value = FVector(0, 0, -950.f);
		// No screen flash: a scale of 1.
		if (appStrcmp(C.Name, TEXT("APlayerController")) == 0)
			if (FVector* Value = appDefaultOf<FVector>(B.GetClass(), TEXT("FlashScale")))
				*Value = FVector(1, 1, 1);
		// The standard content of the three editions: the earlier edition,
		// the bonus pack, this product's own.
		if (appStrcmp(C.Name, TEXT("UCacheManager")) == 0 && !SetCacheStandardContent(B.GetClass()))
		{
			Error = TEXT("UCacheManager: no standard content");
			return 0;
		}
		if (B.GetClass()->GetPropertiesSize() != C.Size)
		{
			Error = FString::Printf(TEXT("%s: script size %i, native size %i"), C.Name,
			                        B.GetClass()->GetPropertiesSize(), C.Size);
			return 0;
		}
	}
	Made = 1;
	return SaveBase(Context, Engine, TEXT("System/Engine.q"), RF_Public);
	unguard;
}
/*-----------------------------------------------------------------------------
    IpDrv: the UDP driver's classes over Engine's script classes.
-----------------------------------------------------------------------------*/

UBOOL BuildIpDrv(const FContentContext& Context, UBOOL& Made, FString& Error)
{
	guard(BuildIpDrv);
	if (Made)
		return SaveMadePackage(Context, TEXT("IpDrv"), TEXT("System/IpDrv.q"));
	const FEngineClass Classes[] = {ZR_IPDRV_SCRIPT_CLASSES(ZR_SCRIPT_CLASS_ENTRY)};
	UPackage* Engine = FindObject<UPackage>(nullptr, TEXT("Engine"));
	UPackage* IpDrv = UObject::CreatePackage(nullptr, TEXT("IpDrv"));
	FTypeResolver Types(IpDrv);
	for (const FEngineClass& C : Classes)
	{
		UClass* Super = FindObject<UClass>(IpDrv, C.Super + 1);
		if (!Super && Engine)
			Super = FindObject<UClass>(Engine, C.Super + 1);
		if (!Super || !C.Table)
		{
			Error = FString::Printf(TEXT("%s: no super class %s or no table"), C.Name, C.Super);
			return 0;
		}
		// Connections keep their settings in the user ini, drivers in the
		// main one.
		const TCHAR* Config = appStrcmp(C.Super, TEXT("UNetConnection")) == 0 ? TEXT("User") : TEXT("System");
		FScriptClassBuilder B(TEXT("IpDrv"), C.Name + 1, Super, C.Flags & ~DWORD(CLASS_Native), Config);
		if (B.HasError() || !AddRows(B, nullptr, Types, C.Table->Rows, C.Table->Count, Error) ||
		    !AddEvents(B, Types, C.Table->Events, C.Table->NumEvents, Error) || !B.Finish())
		{
			Error = FString::Printf(TEXT("%s: %s"), C.Name, Error.Len() ? *Error : *B.GetError());
			return 0;
		}
		if (B.GetClass()->GetPropertiesSize() != C.Size)
		{
			Error = FString::Printf(TEXT("%s: script size %i, native size %i"), C.Name,
			                        B.GetClass()->GetPropertiesSize(), C.Size);
			return 0;
		}
	}
	Made = 1;
	return SaveBase(Context, IpDrv, TEXT("System/IpDrv.q"), RF_Public);
	unguard;
}
/*-----------------------------------------------------------------------------
    The device packages: SDLDrv, OpenGLDrv and NullDrv over Engine's script
    classes.
-----------------------------------------------------------------------------*/

// A class whose objects live in an outer of another class than its super
// class's (C++ name, then the within class's C++ name).
struct FWithinEntry
{
	const TCHAR* Class;
	const TCHAR* Within;
};
const FWithinEntry GDriverWithins[] = {{TEXT("USDLViewport"), TEXT("USDLClient")}};

UBOOL BuildDriverPackage(const FContentContext& Context, const TCHAR* PackageName, const FEngineClass* Classes,
                         INT NumClasses, FString& Error)
{
	guard(BuildDriverPackage);
	const FString Relative = FString::Printf(TEXT("System/%s.q"), PackageName);
	if (UPackage* Existing = FindObject<UPackage>(nullptr, PackageName))
		return SaveBase(Context, Existing, *Relative, RF_Public);
	UPackage* Engine = FindObject<UPackage>(nullptr, TEXT("Engine"));
	UPackage* Package = UObject::CreatePackage(nullptr, PackageName);
	FTypeResolver Types(Package);
	for (INT i = 0; i < NumClasses; i++)
	{
		const FEngineClass& C = Classes[i];
		UClass* Super = FindObject<UClass>(Package, C.Super + 1);
		if (!Super && Engine)
			Super = FindObject<UClass>(Engine, C.Super + 1);
		if (!Super || !C.Table)
		{
			Error = FString::Printf(TEXT("%s: no super class %s or no table"), C.Name, C.Super);
			return 0;
		}
		// The devices keep their settings in the main ini.
		FScriptClassBuilder B(PackageName, C.Name + 1, Super, C.Flags & ~DWORD(CLASS_Native), TEXT("System"));
		if (B.HasError() || !AddInterfacePad(B, *C.Table, Types, Error) ||
		    !AddRows(B, nullptr, Types, C.Table->Rows, C.Table->Count, Error) ||
		    !AddEvents(B, Types, C.Table->Events, C.Table->NumEvents, Error) || !B.Finish())
		{
			Error = FString::Printf(TEXT("%s: %s"), C.Name, Error.Len() ? *Error : *B.GetError());
			return 0;
		}
		for (const FWithinEntry& W : GDriverWithins)
			if (appStrcmp(W.Class, C.Name) == 0)
			{
				UClass* Within = FindObject<UClass>(Package, W.Within + 1);
				if (!Within)
				{
					Error = FString::Printf(TEXT("%s: no within class %s"), C.Name, W.Within);
					return 0;
				}
				B.GetClass()->ClassWithin = Within;
			}
		if (B.GetClass()->GetPropertiesSize() != C.Size)
		{
			Error = FString::Printf(TEXT("%s: script size %i, native size %i"), C.Name,
			                        B.GetClass()->GetPropertiesSize(), C.Size);
			return 0;
		}
	}
	return SaveBase(Context, Package, *Relative, RF_Public);
	unguard;
}

/*-----------------------------------------------------------------------------
    The GUI package: RIraradede over Core's and Engine's script classes.
-----------------------------------------------------------------------------*/

enum : DWORD
{
	// A script function that no subclass overrides.
	GUI_FUNC_Final = 0x00000001,
};

// The script natives of a class that the GUI module builds, declared for
// script (bound by name when the game loads the package).
UBOOL AddGUINatives(FScriptClassBuilder& B, FTypeResolver& Types, const TCHAR* ClassName, FString& Error)
{
	INT Count = 0;
	const FGUINativeDecl* Natives = appGameInterfaceNatives(Count);
	for (INT i = 0; i < Count; i++)
	{
		const FGUINativeDecl& N = Natives[i];
		if (appStrcmp(N.ClassName, ClassName) != 0)
			continue;
		UFunction* F = B.AddFunction(N.Name, DWORD(FUNC_Native) | GUI_FUNC_Final);
		if (!F)
		{
			Error = B.GetError();
			return 0;
		}
		if (!AddParms(B, Types, F, N.Name, N.Parms, N.NumParms, Error))
			return 0;
	}
	return 1;
}

// The script defaults native code relies on: a stopped timer's slot, a
// visible component, no last click, rising pulses.
void SetGUIDefaults(FScriptClassBuilder& B, const TCHAR* ClassName)
{
	if (appStrcmp(ClassName, TEXT("UGUIComponent")) == 0)
	{
		B.SetDefaultInt(TEXT("TimerSlot"), -1);
		B.SetDefaultBool(TEXT("bVisible"), 1);
	}
	if (appStrcmp(ClassName, TEXT("UGUIController")) == 0)
	{
		B.SetDefaultInt(TEXT("LastClickX"), -1);
		B.SetDefaultInt(TEXT("LastClickY"), -1);
		B.SetDefaultInt(TEXT("PulseDirection"), 1);
		B.SetDefaultInt(TEXT("FastPulseDirection"), 1);
	}
}

// The level info's ServerTravel(URL, bItems): ServerTravelURL = URL,
// bServerTravelItems = bItems.
UBOOL SetServerTravelBody(FScriptClassBuilder& B, FString& Error)
{
	UFunction* Travel = FindField<UFunction>(B.GetClass(), TEXT("ServerTravel"));
	UProperty* URL = Travel ? FindField<UProperty>(Travel, TEXT("URL")) : nullptr;
	UProperty* Items = Travel ? FindField<UProperty>(Travel, TEXT("bItems")) : nullptr;
	UProperty* TravelURL = FindField<UProperty>(B.GetClass(), TEXT("ServerTravelURL"));
	UProperty* TravelItems = FindField<UProperty>(B.GetClass(), TEXT("bServerTravelItems"));
	if (!URL || !Items || !TravelURL || !TravelItems)
	{
		Error = TEXT("LevelInfo: no ServerTravel or its fields");
		return 0;
	}
	FScriptAssembler Asm;
	Asm.Token(EX_Let).InstanceVar(TravelURL).LocalVar(URL);
	Asm.Token(EX_LetBool).BoolVar(EX_InstanceVariable, TravelItems).BoolVar(EX_LocalVariable, Items);
	Asm.Token(EX_Return).Nothing().Token(EX_EndOfScript);
	if (!B.SetCode(Travel, Asm))
	{
		Error = B.GetError();
		return 0;
	}
	return 1;
}

// A component's OwnerPage answers its ParentPage.
UBOOL SetOwnerPageBody(FScriptClassBuilder& B, FString& Error)
{
	UFunction* OwnerPage = FindField<UFunction>(B.GetClass(), TEXT("OwnerPage"));
	UProperty* ParentPage = FindField<UProperty>(B.GetClass(), TEXT("ParentPage"));
	if (!OwnerPage || !ParentPage)
	{
		Error = TEXT("GUIComponent: no OwnerPage or ParentPage");
		return 0;
	}
	FScriptAssembler Asm;
	Asm.Token(EX_Return).InstanceVar(ParentPage).Token(EX_Return).Nothing().Token(EX_EndOfScript);
	if (!B.SetCode(OwnerPage, Asm))
	{
		Error = B.GetError();
		return 0;
	}
	return 1;
}

// The builders of a script package's classes over Engine's, one a class of
// its list in the list's order, deleted with the set. Every class is made
// first, so that the tables may refer to any of them; each stands over its
// super class as the package, Engine or the package's types find it.
struct FBasePackageClassBuilders
{
	const FEngineClass* Classes = nullptr;
	TArray<FScriptClassBuilder*> Builders;

	FBasePackageClassBuilders() = default;
	FBasePackageClassBuilders(const FBasePackageClassBuilders&) = delete;
	FBasePackageClassBuilders& operator=(const FBasePackageClassBuilders&) = delete;
	~FBasePackageClassBuilders()
	{
		for (FScriptClassBuilder* X : Builders)
			delete X;
	}

	UBOOL Make(UPackage* Package, FTypeResolver& Types, const FEngineClass* InClasses, INT Count, FString& Error)
	{
		Classes = InClasses;
		UPackage* Engine = FindObject<UPackage>(nullptr, TEXT("Engine"));
		for (INT i = 0; i < Count; i++)
		{
			const FEngineClass& C = Classes[i];
			UClass* Super = FindObject<UClass>(Package, C.Super + 1);
			if (!Super && Engine)
				Super = FindObject<UClass>(Engine, C.Super + 1);
			if (!Super)
				Super = Types.FindClassRef(C.Super + 1);
			if (!Super)
			{
				Error = FString::Printf(TEXT("%s: no super class %s"), C.Name, C.Super);
				return 0;
			}
			Builders.AddItem(new FScriptClassBuilder(Package->GetName(), C.Name + 1, Super,
			                                         C.Flags & ~DWORD(CLASS_Native), TEXT("System")));
			if (Builders.Last()->HasError())
			{
				Error = Builders.Last()->GetError();
				return 0;
			}
		}
		return 1;
	}

	// The struct TStruct (its script name Name) inside the class OwnerName
	// (a C++ name of the list), its fields added and linked; null with
	// Error set when that fails.
	template <class TStruct>
	UStruct* AddStruct(const TCHAR* Name, const TCHAR* OwnerName, FTypeResolver& Types, FString& Error)
	{
		FScriptClassBuilder* Owner = nullptr;
		for (INT i = 0; i < Builders.Num(); i++)
			if (appStrcmp(Classes[i].Name, OwnerName) == 0)
				Owner = Builders(i);
		UStruct* S = Owner ? Owner->AddStruct(Name) : nullptr;
		if (!S || !AddRows(*Owner, S, Types, TMemberTable<TStruct>::Rows, TMemberTable<TStruct>::Count, Error))
		{
			if (!Error.Len())
				Error = FString::Printf(TEXT("struct %s: %s"), Name, Owner ? *Owner->GetError() : TEXT("no class"));
			return nullptr;
		}
		FArchive LinkAr;
		S->Link(LinkAr, 1);
		return S;
	}
};

UBOOL BuildGUIPackage(const FContentContext& Context, FString& Error)
{
	guard(BuildGUIPackage);
	if (UPackage* Existing = FindObject<UPackage>(nullptr, TEXT("RIraradede")))
		return SaveBase(Context, Existing, TEXT("System/RIraradede.q"), RF_Public);
	const FEngineClass Classes[] = {ZR_GAMEINTERFACE_SCRIPT_CLASSES(ZR_SCRIPT_CLASS_ENTRY)};
	UPackage* Package = UObject::CreatePackage(nullptr, TEXT("RIraradede"));
	FTypeResolver Types(Package);
	FBasePackageClassBuilders Set;
	if (!Set.Make(Package, Types, Classes, INT(ARRAY_COUNT(Classes)), Error))
		return 0;
	TArray<FScriptClassBuilder*>& Builders = Set.Builders;
#define ZR_GUI_STRUCT_ENTRY(TStruct, TOwner)                                                                           \
	if (!Set.AddStruct<TStruct>(&TEXT(#TStruct)[1], TEXT(#TOwner), Types, Error))                                      \
		return 0;
	ZR_GAMEINTERFACE_STRUCT_TABLES(ZR_GUI_STRUCT_ENTRY)
#undef ZR_GUI_STRUCT_ENTRY
	for (INT i = 0; i < Builders.Num(); i++)
	{
		FScriptClassBuilder& B = *Builders(i);
		const FEngineClass& C = Classes[i];
		// The events and delegate signatures first: the delegate rows name
		// them.
		if (C.Table && (!AddEvents(B, Types, C.Table->Events, C.Table->NumEvents, Error) ||
		                !AddGUINatives(B, Types, C.Name, Error) ||
		                !AddRows(B, nullptr, Types, C.Table->Rows, C.Table->Count, Error)))
		{
			Error = FString::Printf(TEXT("%s: %s"), C.Name, *Error);
			return 0;
		}
		if (!C.Table && !AddGUINatives(B, Types, C.Name, Error))
			return 0;
	}
	// The bodies read the fields of other classes (a component's reach the
	// controller's): every class has its fields before the first finishes.
	for (INT i = 0; i < Builders.Num(); i++)
	{
		FScriptClassBuilder& B = *Builders(i);
		const FEngineClass& C = Classes[i];
		if (appStrcmp(C.Name, TEXT("UGUIComponent")) == 0 && !SetOwnerPageBody(B, Error))
			return 0;
		if (!appAddGUIScriptBodies(B, C.Name, Error))
			return 0;
		SetGUIDefaults(B, C.Name);
		if (!B.Finish())
		{
			Error = FString::Printf(TEXT("%s: %s"), C.Name, *B.GetError());
			return 0;
		}
		if (B.GetClass()->GetPropertiesSize() != C.Size)
		{
			Error = FString::Printf(TEXT("%s: script size %i, native size %i"), C.Name,
			                        B.GetClass()->GetPropertiesSize(), C.Size);
			return 0;
		}
	}
	return SaveBase(Context, Package, TEXT("System/RIraradede.q"), RF_Public);
	unguard;
}

/*-----------------------------------------------------------------------------
    The procedural textures' package: Fire over Engine's script classes.
-----------------------------------------------------------------------------*/

UBOOL BuildFirePackage(const FContentContext& Context, FString& Error)
{
	guard(BuildFirePackage);
	if (UPackage* Existing = FindObject<UPackage>(nullptr, TEXT("Fire")))
		return SaveBase(Context, Existing, TEXT("System/Fire.q"), RF_Public);
	const FEngineClass Classes[] = {ZR_PROCEDURALTEXTURES_SCRIPT_CLASSES(ZR_SCRIPT_CLASS_ENTRY)};
	UPackage* Engine = FindObject<UPackage>(nullptr, TEXT("Engine"));
	UPackage* Package = UObject::CreatePackage(nullptr, TEXT("Fire"));
	FTypeResolver Types(Package);
	for (const FEngineClass& C : Classes)
	{
		UClass* Super = FindObject<UClass>(Package, C.Super + 1);
		if (!Super && Engine)
			Super = FindObject<UClass>(Engine, C.Super + 1);
		if (!Super)
		{
			Error = FString::Printf(TEXT("%s: no super class %s"), C.Name, C.Super);
			return 0;
		}
		FScriptClassBuilder B(TEXT("Fire"), C.Name + 1, Super, C.Flags & ~DWORD(CLASS_Native), TEXT("System"));
		if (B.HasError())
		{
			Error = B.GetError();
			return 0;
		}
		// The drops' struct belongs to the water texture.
		if (appStrcmp(C.Name, TEXT("UWaterTexture")) == 0)
		{
			UStruct* S = B.AddStruct(TEXT("WaterDrop"));
			if (!S || !AddRows(B, S, Types, TMemberTable<FWaterDrop>::Rows, TMemberTable<FWaterDrop>::Count, Error))
			{
				if (!Error.Len())
					Error = TEXT("struct WaterDrop");
				return 0;
			}
			FArchive LinkAr;
			S->Link(LinkAr, 1);
		}
		if ((C.Table && !AddRows(B, nullptr, Types, C.Table->Rows, C.Table->Count, Error)) || !B.Finish())
		{
			Error = FString::Printf(TEXT("%s: %s"), C.Name, Error.Len() ? *Error : *B.GetError());
			return 0;
		}
		if (B.GetClass()->GetPropertiesSize() != C.Size)
		{
			Error = FString::Printf(TEXT("%s: script size %i, native size %i"), C.Name,
			                        B.GetClass()->GetPropertiesSize(), C.Size);
			return 0;
		}
	}
	return SaveBase(Context, Package, TEXT("System/Fire.q"), RF_Public);
	unguard;
}

/*-----------------------------------------------------------------------------
    The game package: VAzar over Core's and Engine's script classes.
-----------------------------------------------------------------------------*/

// xUtil's natives, bound by name (the module also enters the three player
// lists at the numbers 562 to 564 that compiled packages store).
UBOOL AddVAzarNatives(FScriptClassBuilder& B, UStruct* Record, UClass* DecoText, FString& Error)
{
	const FSkType Str = FSkType::String(), Int = FSkType::Int();
	const FSkType Rec = FSkType::StructOf(Record), Recs = FSkType::Array(Rec);
	const FSkType Deco = FSkType::Object(DecoText);
	UFunction* F = B.AddFunction(TEXT("GetPlayerList"), DWORD(FUNC_Native) | GUI_FUNC_Final);
	B.AddParm(F, TEXT("PlayerRecords"), Recs, SK_CPF_OutParm);
	F = B.AddFunction(TEXT("GetPlayerRecord"), DWORD(FUNC_Native) | GUI_FUNC_Final);
	B.AddParm(F, TEXT("Index"), Int);
	B.AddReturn(F, Rec);
	F = B.AddFunction(TEXT("FindQPLPlayerRecord"), DWORD(FUNC_Native) | GUI_FUNC_Final);
	B.AddParm(F, TEXT("DefaultName"), Str);
	B.AddReturn(F, Rec);
	F = B.AddFunction(TEXT("LoadDecoText"), DWORD(FUNC_Native) | GUI_FUNC_Final);
	B.AddParm(F, TEXT("PackageName"), Str);
	B.AddParm(F, TEXT("DecoTextName"), Str);
	B.AddParm(F, TEXT("Columns"), Int, SK_CPF_OptionalParm);
	B.AddReturn(F, Deco);
	if (B.HasError())
	{
		Error = FString::Printf(TEXT("xUtil: %s"), *B.GetError());
		return 0;
	}
	return 1;
}

UBOOL BuildVAzarPackage(const FContentContext& Context, FString& Error)
{
	guard(BuildVAzarPackage);
	if (UPackage* Existing = FindObject<UPackage>(nullptr, TEXT("VAzar")))
		return SaveBase(Context, Existing, TEXT("System/VAzar.q"), RF_Public);
	const FEngineClass Classes[] = {ZR_VAZAR_SCRIPT_CLASSES(ZR_SCRIPT_CLASS_ENTRY)};
	UPackage* Package = UObject::CreatePackage(nullptr, TEXT("VAzar"));
	FTypeResolver Types(Package);
	FBasePackageClassBuilders Set;
	if (!Set.Make(Package, Types, Classes, INT(ARRAY_COUNT(Classes)), Error))
		return 0;
	TArray<FScriptClassBuilder*>& Builders = Set.Builders;
	UStruct* Record = nullptr;
#define ZR_VAZAR_STRUCT_ENTRY(TStruct, TOwner)                                                                         \
	if (!(Record = Set.AddStruct<TStruct>(&TEXT(#TStruct)[1], TEXT(#TOwner), Types, Error)))                           \
		return 0;
	ZR_VAZAR_STRUCT_TABLES(ZR_VAZAR_STRUCT_ENTRY)
#undef ZR_VAZAR_STRUCT_ENTRY
	for (INT i = 0; i < Builders.Num(); i++)
	{
		FScriptClassBuilder& B = *Builders(i);
		const FEngineClass& C = Classes[i];
		if (C.Table && (!AddEvents(B, Types, C.Table->Events, C.Table->NumEvents, Error) ||
		                !AddRows(B, nullptr, Types, C.Table->Rows, C.Table->Count, Error)))
		{
			Error = FString::Printf(TEXT("%s: %s"), C.Name, *Error);
			return 0;
		}
		if (appStrcmp(C.Name, TEXT("UxUtil")) == 0)
		{
			UClass* DecoText = FindObject<UClass>(Package, TEXT("DecoText"));
			if (!Record || !DecoText || !AddVAzarNatives(B, Record, DecoText, Error))
			{
				if (!Error.Len())
					Error = TEXT("xUtil: no PlayerRecord or DecoText");
				return 0;
			}
			// Player records: "*.qpl" files, section "Players".
			B.SetDefaultString(TEXT("RecordSection"), TEXT("Players"));
			B.SetDefaultString(TEXT("RecordExtension"), TEXT("qpl"));
			B.SetDefaultString(TEXT("PlayerMenuClass"), TEXT("VAzar.PlayerMenu"));
			B.SetDefaultString(TEXT("PlayerInfoMenuClass"), TEXT("VAzar.PlayerInfoMenu"));
			B.SetDefaultString(TEXT("DefaultVoiceClass"), TEXT("VAzar.DefaultVoice"));
			B.SetDefaultString(TEXT("DefaultMeshName"), TEXT("VAzar.DefaultMesh"));
			B.SetDefaultString(TEXT("DefaultSkinName"), TEXT("VAzar.DefaultSkin"));
			B.SetDefaultString(TEXT("DefaultSpeciesName"), TEXT("VAzar.SpeciesType"));
		}
		if (!B.Finish())
		{
			Error = FString::Printf(TEXT("%s: %s"), C.Name, *B.GetError());
			return 0;
		}
		if (B.GetClass()->GetPropertiesSize() != C.Size)
		{
			Error = FString::Printf(TEXT("%s: script size %i, native size %i"), C.Name,
			                        B.GetClass()->GetPropertiesSize(), C.Size);
			return 0;
		}
	}
	return SaveBase(Context, Package, TEXT("System/VAzar.q"), RF_Public);
	unguard;
}


/*-----------------------------------------------------------------------------
    The vehicle mode's package: Skirvane over Core's and Engine's script
    classes, every class from its member table.
-----------------------------------------------------------------------------*/

// The turret's pitch limit, a native bound by name
// ("intASKVWeaponexecLimitPitch"): LimitPitch(int Pitch, rotator
// ForwardRotation, optional int WeaponYaw) returns int.
UBOOL AddSkirvaneWeaponNatives(FScriptClassBuilder& B, FTypeResolver& Types, FString& Error)
{
	if (!appFindSkirvaneWeaponNative(TEXT("intASKVWeaponexecLimitPitch")))
	{
		Error = TEXT("the module has no LimitPitch native");
		return 0;
	}
	FSkType Rotator;
	if (!Types.Resolve(EMemberKind::Struct, TEXT("Rotator"), Rotator))
	{
		Error = Types.Error;
		return 0;
	}
	UFunction* F = B.AddFunction(TEXT("LimitPitch"), DWORD(FUNC_Native) | GUI_FUNC_Final);
	B.AddParm(F, TEXT("Pitch"), FSkType::Int());
	B.AddParm(F, TEXT("ForwardRotation"), Rotator);
	B.AddParm(F, TEXT("WeaponYaw"), FSkType::Int(), SK_CPF_OptionalParm);
	B.AddReturn(F, FSkType::Int());
	if (B.HasError())
	{
		Error = B.GetError();
		return 0;
	}
	return 1;
}

// The rigid-body layer's request for a new state, answered from the
// state the craft received: KUpdateState(out NewState) hands ChassisState
// over once while the new-state flag is set, clears the flag and answers
// true; false otherwise. Nothing for a class without the two fields.
// Simulated: it runs on the clients, whose craft are simulated proxies.
UBOOL AddCraftStateHandOver(FScriptClassBuilder& B, FTypeResolver& Types, const TCHAR* FlagName, FString& Error)
{
	UProperty* Flag = FindField<UProperty>(B.GetClass(), FlagName);
	UProperty* Chassis = FindField<UProperty>(B.GetClass(), TEXT("ChassisState"));
	if (!Flag || !Chassis)
		return 1;
	FSkType State;
	if (!Types.Resolve(EMemberKind::Struct, TEXT("KRigidBodyState"), State))
	{
		Error = Types.Error;
		return 0;
	}
	UFunction* F = B.AddFunction(TEXT("KUpdateState"), DWORD(FUNC_Event) | FUNC_Simulated);
	UProperty* NewState = F ? B.AddParm(F, TEXT("NewState"), State, SK_CPF_OutParm) : nullptr;
	if (!NewState || !B.AddReturn(F, FSkType::Bool()))
	{
		Error = B.GetError();
		return 0;
	}
	FScriptAssembler Asm;
	const FSkLabel NoState = Asm.NewLabel();
	Asm.JumpIfNot(NoState).BoolVar(EX_InstanceVariable, Flag);
	Asm.Token(EX_Let).LocalVar(NewState).InstanceVar(Chassis);
	Asm.Token(EX_LetBool).BoolVar(EX_InstanceVariable, Flag).Token(EX_False);
	Asm.Token(EX_Return).Token(EX_True);
	Asm.Bind(NoState);
	Asm.Token(EX_Return).Token(EX_False).Token(EX_EndOfScript);
	if (!B.SetCode(F, Asm))
	{
		Error = B.GetError();
		return 0;
	}
	return 1;
}

// What a class's script side adds beyond its table (the C++ name).
struct FSkirvaneHook
{
	const TCHAR* Class;
	UBOOL (*Add)(FScriptClassBuilder& B, FTypeResolver& Types, FString& Error);
};
const FSkirvaneHook GSkirvaneHooks[] = {
    {TEXT("ASKVWeapon"), &AddSkirvaneWeaponNatives},
    {TEXT("ASKVWheeledCraft"), [](FScriptClassBuilder& B, FTypeResolver& Types, FString& Error) -> UBOOL
     { return AddCraftStateHandOver(B, Types, TEXT("bNewCarState"), Error); }},
    {TEXT("ASKVTreadCraft"), [](FScriptClassBuilder& B, FTypeResolver& Types, FString& Error) -> UBOOL
     { return AddCraftStateHandOver(B, Types, TEXT("bNewTreadState"), Error); }},
    {TEXT("ASKVPlaneCraft"), [](FScriptClassBuilder& B, FTypeResolver& Types, FString& Error) -> UBOOL
     { return AddCraftStateHandOver(B, Types, TEXT("bNewPlaneState"), Error); }},
    {TEXT("ASKVHoverCraft"), [](FScriptClassBuilder& B, FTypeResolver& Types, FString& Error) -> UBOOL
     { return AddCraftStateHandOver(B, Types, TEXT("bNewHoverState"), Error); }},
    {TEXT("ASKVChopperCraft"), [](FScriptClassBuilder& B, FTypeResolver& Types, FString& Error) -> UBOOL
     { return AddCraftStateHandOver(B, Types, TEXT("bNewCopState"), Error); }},
};

UBOOL BuildSkirvanePackage(const FContentContext& Context, FString& Error)
{
	guard(BuildSkirvanePackage);
	if (UPackage* Existing = FindObject<UPackage>(nullptr, TEXT("Skirvane")))
		return SaveBase(Context, Existing, TEXT("System/Skirvane.q"), RF_Public);
	const FEngineClass Classes[] = {ZR_VEHICLEMODE_SCRIPT_CLASSES(ZR_SCRIPT_CLASS_ENTRY)};
	UPackage* Package = UObject::CreatePackage(nullptr, TEXT("Skirvane"));
	FTypeResolver Types(Package);
	FBasePackageClassBuilders Set;
	if (!Set.Make(Package, Types, Classes, INT(ARRAY_COUNT(Classes)), Error))
		return 0;
	TArray<FScriptClassBuilder*>& Builders = Set.Builders;
	// The structs, inside the class the list names (the wheeled craft's
	// state), as large as their C++ side.
#define ZR_SKIRVANE_STRUCT_ENTRY(TStruct, TOwner)                                                                      \
	{                                                                                                                  \
		UStruct* S = Set.AddStruct<TStruct>(&TEXT(#TStruct)[1], TEXT(#TOwner), Types, Error);                          \
		if (!S)                                                                                                        \
			return 0;                                                                                                  \
		if (S->GetPropertiesSize() != INT(sizeof(TStruct)))                                                           \
		{                                                                                                              \
			Error = FString::Printf(TEXT("struct %s is %i bytes, not %i"), TEXT(#TStruct), S->GetPropertiesSize(),    \
			                        INT(sizeof(TStruct)));                                                             \
			return 0;                                                                                                  \
		}                                                                                                              \
	}
	ZR_SKVWHEELEDCRAFT_STRUCT_TABLES(ZR_SKIRVANE_STRUCT_ENTRY)
	ZR_SKVTREADCRAFT_STRUCT_TABLES(ZR_SKIRVANE_STRUCT_ENTRY)
	ZR_SKVPLANECRAFT_STRUCT_TABLES(ZR_SKIRVANE_STRUCT_ENTRY)
	ZR_SKVHOVERCRAFT_STRUCT_TABLES(ZR_SKIRVANE_STRUCT_ENTRY)
	ZR_SKVCHOPPERCRAFT_STRUCT_TABLES(ZR_SKIRVANE_STRUCT_ENTRY)
#undef ZR_SKIRVANE_STRUCT_ENTRY
	for (INT i = 0; i < Builders.Num(); i++)
	{
		FScriptClassBuilder& B = *Builders(i);
		const FEngineClass& C = Classes[i];
		if (C.Table && (!AddEvents(B, Types, C.Table->Events, C.Table->NumEvents, Error) ||
		                !AddRows(B, nullptr, Types, C.Table->Rows, C.Table->Count, Error)))
		{
			Error = FString::Printf(TEXT("%s: %s"), C.Name, *Error);
			return 0;
		}
		for (const FSkirvaneHook& H : GSkirvaneHooks)
			if (appStrcmp(H.Class, C.Name) == 0 && !H.Add(B, Types, Error))
			{
				Error = FString::Printf(TEXT("%s: %s"), C.Name, *Error);
				return 0;
			}
		if (!B.Finish())
		{
			Error = FString::Printf(TEXT("%s: %s"), C.Name, *B.GetError());
			return 0;
		}
		if (B.GetClass()->GetPropertiesSize() != C.Size)
		{
			Error = FString::Printf(TEXT("%s: script size %i, native size %i"), C.Name,
			                        B.GetClass()->GetPropertiesSize(), C.Size);
			return 0;
		}
	}
	return SaveBase(Context, Package, TEXT("System/Skirvane.q"), RF_Public);
	unguard;
}

// The script sides are made once per process; a later run saves them
// again.
UBOOL GCoreMade = 0, GEngineMade = 0, GIpDrvMade = 0;
} // namespace

UBOOL appGenerateDriverPackages(const FContentContext& Context)
{
	guard(appGenerateDriverPackages);
	if (!UObject::GetInitialized())
	{
		Context.Report->Log(TEXT("The object system is not running"));
		return 0;
	}
	const FEngineClass SDLDrv[] = {ZR_SDLDRV_SCRIPT_CLASSES(ZR_SCRIPT_CLASS_ENTRY)};
	const FEngineClass OpenGLDrv[] = {ZR_OPENGLDRV_SCRIPT_CLASSES(ZR_SCRIPT_CLASS_ENTRY)};
	const FEngineClass NullDrv[] = {ZR_NULLDRV_SCRIPT_CLASSES(ZR_SCRIPT_CLASS_ENTRY)};
	const FEngineClass ALAudio[] = {ZR_ALAUDIO_SCRIPT_CLASSES(ZR_SCRIPT_CLASS_ENTRY)};
	FString Error;
	// The devices' super classes are Engine's script classes: made here
	// when the base packages were not written in this run.
	const UBOOL Ok = Context.MakeFolder(TEXT("System")) &&
	                 ((GCoreMade && GEngineMade) ||
	                  (BuildCore(Context, GCoreMade, Error) && BuildEngine(Context, GEngineMade, Error))) &&
	                 BuildDriverPackage(Context, TEXT("SDLDrv"), SDLDrv, INT(ARRAY_COUNT(SDLDrv)), Error) &&
	                 BuildDriverPackage(Context, TEXT("OpenGLDrv"), OpenGLDrv, INT(ARRAY_COUNT(OpenGLDrv)), Error) &&
	                 BuildDriverPackage(Context, TEXT("NullDrv"), NullDrv, INT(ARRAY_COUNT(NullDrv)), Error) &&
	                 BuildDriverPackage(Context, TEXT("ALAudio"), ALAudio, INT(ARRAY_COUNT(ALAudio)), Error) &&
	                 BuildFirePackage(Context, Error) && BuildVAzarPackage(Context, Error) &&
	                 // The GUI's character list holds the game package's player records.
	                 BuildGUIPackage(Context, Error) && BuildSkirvanePackage(Context, Error);
	if (!Ok)
	{
		Context.Report->Logf(TEXT("Driver packages: %s"), Error.Len() ? *Error : TEXT("a file could not be written"));
		return 0;
	}
	return 1;
	unguard;
}

ULevelSummary* appMapSummary(UPackage* Map)
{
	if (ULevelSummary* Existing = FindObject<ULevelSummary>(Map, TEXT("LevelSummary")))
		return Existing;
	ULevelSummary* Summary = ConstructObject<ULevelSummary>(ULevelSummary::StaticClass(), Map,
	                                                        FName(TEXT("LevelSummary")), RF_Public);
	Summary->Title = Map->GetName();
	return Summary;
}

ULevel* appStartMapLevel(UPackage* Map)
{
	ULevel* Level = ULevel::CreateLevel(Map, FName(TEXT("MyLevel")), nullptr, 1);
	appKeepMapInfos(Level);
	return Level;
}

void appKeepMapInfos(ULevel* Level)
{
	if (!Level)
		return;
	for (INT i = 0; i < Level->Actors.Num(); i++)
		if (AZoneInfo* Zone = Cast<AZoneInfo>(Level->Actors(i)))
			Zone->bNoDelete = 1;
}

UBOOL appSaveGeneratedPackage(const FContentContext& Context, UPackage* Package, const TCHAR* Relative,
                               DWORD TopLevelFlags, UObject* Base)
{
	if (ULevel* Level = Cast<ULevel>(Base))
		appKeepMapInfos(Level);
	// Every map carries its summary, which the content cache reads
	// without loading the level. Nothing in the level refers to it, so it
	// is saved as a top-level object of its own: marked for the save
	// alone, so that no other unreferenced object of the package goes
	// along (the mark is not one the package stores).
	if (!Base || !Base->IsA(ULevel::StaticClass()))
		return SaveBase(Context, Package, Relative, TopLevelFlags, Base);
	ULevelSummary* Summary = appMapSummary(Package);
	TArray<UObject*> Marked;
	for (TObjectIterator<UObject> It; It; ++It)
		if ((It->GetFlags() & RF_CmdMarked) && It->IsIn(Package))
		{
			Marked.AddItem(*It);
			It->ClearFlags(RF_CmdMarked);
		}
	Summary->SetFlags(RF_CmdMarked);
	const UBOOL Saved = SaveBase(Context, Package, Relative, TopLevelFlags | RF_CmdMarked, Base);
	Summary->ClearFlags(RF_CmdMarked);
	for (INT i = 0; i < Marked.Num(); i++)
		Marked(i)->SetFlags(RF_CmdMarked);
	return Saved;
}

UBOOL appStampStableGuid(const TCHAR* Path, const TCHAR* PackageName, FFileManager* FileManager)
{
	guard(appStampStableGuid);
	TArray<BYTE> Bytes;
	if (!appLoadFileToArray(Bytes, Path, FileManager) || Bytes.Num() < 52)
		return 0;
	enum
	{
		GuidOffset = 36
	};
	appMemzero(&Bytes(GuidOffset), 16);
	FMD5Context Md5;
	appMD5Init(&Md5);
	ANSICHAR Name[256];
	appToAnsi(PackageName, Name, ARRAY_COUNT(Name));
	appMD5Update(&Md5, reinterpret_cast<BYTE*>(Name), DWORD(strlen(Name)));
	appMD5Update(&Md5, Bytes.GetData(), DWORD(Bytes.Num()));
	BYTE Digest[16];
	appMD5Final(Digest, &Md5);
	appMemcpy(&Bytes(GuidOffset), Digest, 16);
	return appSaveArrayToFile(Bytes, Path, FileManager);
	unguard;
}

void appStartContentObjects()
{
	guard(appStartContentObjects);
	if (!FName::GetInitialized())
		FName::StaticInit();
	if (!UObject::GetInitialized())
	{
		RegisterCoreClasses();
		UObject::StaticInit();
	}
	// Every report line passes: there is no system object to filter them.
	GSysCreated = 1;
	// Saving makes a GUID, which reads the host's name under this lock.
	static FCriticalSection HostLock;
	if (!gethostbyname_mutex)
		gethostbyname_mutex = &HostLock;
	unguard;
}

UBOOL appGenerateBasePackages(const FContentContext& Context)
{
	guard(appGenerateBasePackages);
	if (!UObject::GetInitialized())
	{
		Context.Report->Log(TEXT("The object system is not running"));
		return 0;
	}
	FString Error;
	const UBOOL Ok = Context.MakeFolder(TEXT("System")) && BuildCore(Context, GCoreMade, Error) &&
	                 BuildEngine(Context, GEngineMade, Error) && BuildIpDrv(Context, GIpDrvMade, Error);
	if (!Ok)
	{
		Context.Report->Logf(TEXT("Base packages: %s"), Error.Len() ? *Error : TEXT("a file could not be written"));
		return 0;
	}
	return 1;
	unguard;
}
