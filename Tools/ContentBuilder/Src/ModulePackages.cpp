// The script packages of the game modules over Core's and Engine's script
// classes: the GUI (RIraradede), the procedural textures (Fire), the game
// (VAzar) and the vehicle mode (Skirvane).
#include "BasePackageWriting.h"

#include "ZrGameInterface.h"
#include "ZrProceduralTextures.h"
#include "ZrVehicleMode.h"

#include <functional>

namespace ZrBasePackages
{
/*-----------------------------------------------------------------------------
    The GUI package: RIraradede over Core's and Engine's script classes.
-----------------------------------------------------------------------------*/

enum : DWORD
{
	// A script function that no subclass overrides.
	GUI_FUNC_Final = 0x00000001,
};

// Answers Ok, a builder step's outcome; when it failed, Error takes the
// builder's error.
UBOOL TakeBuilderError(FScriptClassBuilder& B, UBOOL Ok, FString& Error)
{
	if (!Ok)
		Error = B.GetError();
	return Ok;
}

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
		if (!TakeBuilderError(B, F != nullptr, Error) || !AddParms(B, Types, F, N.Name, N.Parms, N.NumParms, Error))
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
	return TakeBuilderError(B, B.SetCode(Travel, Asm), Error);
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
	return TakeBuilderError(B, B.SetCode(OwnerPage, Asm), Error);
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
			UClass* Super = FindSuperClass(Package, Engine, C);
			if (!Super)
				Super = Types.FindClassRef(C.Super + 1);
			if (!Super)
			{
				Error = FString::Printf(TEXT("%s: no super class %s"), C.Name, C.Super);
				return 0;
			}
			Builders.AddItem(new FScriptClassBuilder(Package->GetName(), C.Name + 1, Super,
			                                         C.Flags & ~DWORD(CLASS_Native), TEXT("System")));
			if (!TakeBuilderError(*Builders.Last(), !Builders.Last()->HasError(), Error))
				return 0;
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

// A class of a package's list finished: false with Error when the builder
// fails or the script class is not as large as the native one.
UBOOL FinishListedClass(FScriptClassBuilder& B, const FEngineClass& C, FString& Error)
{
	if (!B.Finish())
	{
		Error = FString::Printf(TEXT("%s: %s"), C.Name, *B.GetError());
		return 0;
	}
	return ScriptSizeMatches(B, C, Error);
}

// What a module's package adds to its classes' tables; each step may be
// left empty.
struct FModulePackageSteps
{
	// The package's structs, once every class of its list is made.
	std::function<UBOOL(FBasePackageClassBuilders& Set, FTypeResolver& Types, FString& Error)> AddStructs;
	// A class's script natives (by its C++ name), between its table's
	// events and its rows; for a class without a table too.
	UBOOL (*AddNatives)(FScriptClassBuilder& B, FTypeResolver& Types, const TCHAR* ClassName, FString& Error) = nullptr;
	// Whether every class has its fields before the first is finished
	// (bodies that read the fields of other classes).
	UBOOL bFieldsFirst = 0;
	// What a class adds after its rows, before it is finished.
	std::function<UBOOL(FScriptClassBuilder& B, const FEngineClass& C, FTypeResolver& Types, FString& Error)> Complete;
};

// The script package Name ("System/<Name>.q") of a module's class list:
// every class made over its super class, the package's structs, then each
// class's table (its events first: the delegate rows name them), natives
// and rows, what the package adds, and the class finished. A package made
// earlier in this process is saved again.
UBOOL BuildModulePackage(const FContentContext& Context, const TCHAR* Name, const FEngineClass* Classes, INT Count,
                         const FModulePackageSteps& Steps, FString& Error)
{
	guard(BuildModulePackage);
	const FString Relative = FString::Printf(TEXT("System/%s.q"), Name);
	if (UPackage* Existing = FindObject<UPackage>(nullptr, Name))
		return SaveBase(Context, Existing, *Relative, RF_Public);
	UPackage* Package = UObject::CreatePackage(nullptr, Name);
	FTypeResolver Types(Package);
	FBasePackageClassBuilders Set;
	if (!Set.Make(Package, Types, Classes, Count, Error) || (Steps.AddStructs && !Steps.AddStructs(Set, Types, Error)))
		return 0;
	auto AddFields = [&](INT i) -> UBOOL
	{
		FScriptClassBuilder& B = *Set.Builders(i);
		const FEngineClass& C = Classes[i];
		if (C.Table && (!AddEvents(B, Types, C.Table->Events, C.Table->NumEvents, Error) ||
		                (Steps.AddNatives && !Steps.AddNatives(B, Types, C.Name, Error)) ||
		                !AddRows(B, nullptr, Types, C.Table->Rows, C.Table->Count, Error)))
		{
			Error = FString::Printf(TEXT("%s: %s"), C.Name, *Error);
			return 0;
		}
		return C.Table || !Steps.AddNatives || Steps.AddNatives(B, Types, C.Name, Error);
	};
	auto Finish = [&](INT i) -> UBOOL
	{
		FScriptClassBuilder& B = *Set.Builders(i);
		return (!Steps.Complete || Steps.Complete(B, Classes[i], Types, Error)) &&
		       FinishListedClass(B, Classes[i], Error);
	};
	for (INT i = 0; i < Count; i++)
		if (!AddFields(i) || (!Steps.bFieldsFirst && !Finish(i)))
			return 0;
	for (INT i = 0; Steps.bFieldsFirst && i < Count; i++)
		if (!Finish(i))
			return 0;
	return SaveBase(Context, Package, *Relative, RF_Public);
	unguard;
}

UBOOL BuildGUIPackage(const FContentContext& Context, FString& Error)
{
	guard(BuildGUIPackage);
	const FEngineClass Classes[] = {ZR_GAMEINTERFACE_SCRIPT_CLASSES(ZR_SCRIPT_CLASS_ENTRY)};
	FModulePackageSteps Steps;
	Steps.AddStructs = [](FBasePackageClassBuilders& Set, FTypeResolver& Types, FString& Error) -> UBOOL
	{
#define ZR_GUI_STRUCT_ENTRY(TStruct, TOwner)                                                                           \
	if (!Set.AddStruct<TStruct>(&TEXT(#TStruct)[1], TEXT(#TOwner), Types, Error))                                      \
		return 0;
		ZR_GAMEINTERFACE_STRUCT_TABLES(ZR_GUI_STRUCT_ENTRY)
#undef ZR_GUI_STRUCT_ENTRY
		return 1;
	};
	Steps.AddNatives = &AddGUINatives;
	// The bodies read the fields of other classes (a component's reach the
	// controller's): every class has its fields before the first finishes.
	Steps.bFieldsFirst = 1;
	Steps.Complete = [](FScriptClassBuilder& B, const FEngineClass& C, FTypeResolver&, FString& Error) -> UBOOL
	{
		if (appStrcmp(C.Name, TEXT("UGUIComponent")) == 0 && !SetOwnerPageBody(B, Error))
			return 0;
		if (!appAddGUIScriptBodies(B, C.Name, Error))
			return 0;
		SetGUIDefaults(B, C.Name);
		return 1;
	};
	return BuildModulePackage(Context, TEXT("RIraradede"), Classes, INT(ARRAY_COUNT(Classes)), Steps, Error);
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
		UClass* Super = FindSuperClass(Package, Engine, C);
		if (!Super)
		{
			Error = FString::Printf(TEXT("%s: no super class %s"), C.Name, C.Super);
			return 0;
		}
		FScriptClassBuilder B(TEXT("Fire"), C.Name + 1, Super, C.Flags & ~DWORD(CLASS_Native), TEXT("System"));
		if (!TakeBuilderError(B, !B.HasError(), Error))
			return 0;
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
		if (C.Table && !AddRows(B, nullptr, Types, C.Table->Rows, C.Table->Count, Error))
		{
			Error = FString::Printf(TEXT("%s: %s"), C.Name, Error.Len() ? *Error : *B.GetError());
			return 0;
		}
		if (!FinishListedClass(B, C, Error))
			return 0;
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
	const FEngineClass Classes[] = {ZR_VAZAR_SCRIPT_CLASSES(ZR_SCRIPT_CLASS_ENTRY)};
	UStruct* Record = nullptr;
	FModulePackageSteps Steps;
	Steps.AddStructs = [&Record](FBasePackageClassBuilders& Set, FTypeResolver& Types, FString& Error) -> UBOOL
	{
#define ZR_VAZAR_STRUCT_ENTRY(TStruct, TOwner)                                                                         \
	if (!(Record = Set.AddStruct<TStruct>(&TEXT(#TStruct)[1], TEXT(#TOwner), Types, Error)))                           \
		return 0;
		ZR_VAZAR_STRUCT_TABLES(ZR_VAZAR_STRUCT_ENTRY)
#undef ZR_VAZAR_STRUCT_ENTRY
		return 1;
	};
	Steps.Complete = [&Record](FScriptClassBuilder& B, const FEngineClass& C, FTypeResolver&, FString& Error) -> UBOOL
	{
		if (appStrcmp(C.Name, TEXT("UxUtil")) != 0)
			return 1;
		UClass* DecoText = FindObject<UClass>(B.GetPackage(), TEXT("DecoText"));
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
		return 1;
	};
	return BuildModulePackage(Context, TEXT("VAzar"), Classes, INT(ARRAY_COUNT(Classes)), Steps, Error);
	unguard;
}

/*-----------------------------------------------------------------------------
    The vehicle mode's package: Skirvane over Core's and Engine's script
    classes, every class from its member table.
-----------------------------------------------------------------------------*/

// The script type of the struct Name as the package's types find it; false
// with Error when they have none.
UBOOL ResolveStructType(FTypeResolver& Types, const TCHAR* Name, FSkType& Type, FString& Error)
{
	if (Types.Resolve(EMemberKind::Struct, Name, Type))
		return 1;
	Error = Types.Error;
	return 0;
}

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
	if (!ResolveStructType(Types, TEXT("Rotator"), Rotator, Error))
		return 0;
	UFunction* F = B.AddFunction(TEXT("LimitPitch"), DWORD(FUNC_Native) | GUI_FUNC_Final);
	B.AddParm(F, TEXT("Pitch"), FSkType::Int());
	B.AddParm(F, TEXT("ForwardRotation"), Rotator);
	B.AddParm(F, TEXT("WeaponYaw"), FSkType::Int(), SK_CPF_OptionalParm);
	B.AddReturn(F, FSkType::Int());
	return TakeBuilderError(B, !B.HasError(), Error);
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
	if (!ResolveStructType(Types, TEXT("KRigidBodyState"), State, Error))
		return 0;
	UFunction* F = B.AddFunction(TEXT("KUpdateState"), DWORD(FUNC_Event) | FUNC_Simulated);
	UProperty* NewState = F ? B.AddParm(F, TEXT("NewState"), State, SK_CPF_OutParm) : nullptr;
	if (!TakeBuilderError(B, NewState && B.AddReturn(F, FSkType::Bool()), Error))
		return 0;
	FScriptAssembler Asm;
	const FSkLabel NoState = Asm.NewLabel();
	Asm.JumpIfNot(NoState).BoolVar(EX_InstanceVariable, Flag);
	Asm.Token(EX_Let).LocalVar(NewState).InstanceVar(Chassis);
	Asm.Token(EX_LetBool).BoolVar(EX_InstanceVariable, Flag).Token(EX_False);
	Asm.Token(EX_Return).Token(EX_True);
	Asm.Bind(NoState);
	Asm.Token(EX_Return).Token(EX_False).Token(EX_EndOfScript);
	return TakeBuilderError(B, B.SetCode(F, Asm), Error);
}

// What a class's script side adds beyond its table (the C++ name): its
// natives, or a craft's state hand-over by its new-state flag.
struct FSkirvaneHook
{
	const TCHAR* Class;
	UBOOL (*AddNatives)(FScriptClassBuilder& B, FTypeResolver& Types, FString& Error);
	const TCHAR* NewStateFlag;
};
const FSkirvaneHook GSkirvaneHooks[] = {
    {TEXT("ASKVWeapon"), &AddSkirvaneWeaponNatives, nullptr},
    {TEXT("ASKVWheeledCraft"), nullptr, TEXT("bNewCarState")},
    {TEXT("ASKVTreadCraft"), nullptr, TEXT("bNewTreadState")},
    {TEXT("ASKVPlaneCraft"), nullptr, TEXT("bNewPlaneState")},
    {TEXT("ASKVHoverCraft"), nullptr, TEXT("bNewHoverState")},
    {TEXT("ASKVChopperCraft"), nullptr, TEXT("bNewCopState")},
};

UBOOL BuildSkirvanePackage(const FContentContext& Context, FString& Error)
{
	guard(BuildSkirvanePackage);
	const FEngineClass Classes[] = {ZR_VEHICLEMODE_SCRIPT_CLASSES(ZR_SCRIPT_CLASS_ENTRY)};
	FModulePackageSteps Steps;
	// The structs, inside the class the list names (the wheeled craft's
	// state), as large as their C++ side.
	Steps.AddStructs = [](FBasePackageClassBuilders& Set, FTypeResolver& Types, FString& Error) -> UBOOL
	{
#define ZR_SKIRVANE_STRUCT_ENTRY(TStruct, TOwner)                                                                      \
	{                                                                                                                  \
		UStruct* S = Set.AddStruct<TStruct>(&TEXT(#TStruct)[1], TEXT(#TOwner), Types, Error);                          \
		if (!S)                                                                                                        \
			return 0;                                                                                                  \
		if (S->GetPropertiesSize() != INT(sizeof(TStruct)))                                                            \
		{                                                                                                              \
			Error = FString::Printf(TEXT("struct %s is %i bytes, not %i"), TEXT(#TStruct), S->GetPropertiesSize(),     \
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
		return 1;
	};
	Steps.Complete = [](FScriptClassBuilder& B, const FEngineClass& C, FTypeResolver& Types, FString& Error) -> UBOOL
	{
		for (const FSkirvaneHook& H : GSkirvaneHooks)
			if (appStrcmp(H.Class, C.Name) == 0 &&
			    ((H.AddNatives && !H.AddNatives(B, Types, Error)) ||
			     (H.NewStateFlag && !AddCraftStateHandOver(B, Types, H.NewStateFlag, Error))))
			{
				Error = FString::Printf(TEXT("%s: %s"), C.Name, *Error);
				return 0;
			}
		return 1;
	};
	return BuildModulePackage(Context, TEXT("Skirvane"), Classes, INT(ARRAY_COUNT(Classes)), Steps, Error);
	unguard;
}
} // namespace ZrBasePackages
