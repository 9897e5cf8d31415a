// The checked call of script functions from native code: a function's
// parameters against the shape of the native parameter struct, the answer
// kept in the function.
#include "ZrEventCall.h"
#include "ZrClass.h"
#include "ZrObject.h"
#include "ZrObjBas.h"
#include "ZrProp.h"

const FMemberEvent GNoEventParms = {TEXT("None"), nullptr, 0, 0, nullptr};

namespace
{
// How native code uses a parameter's value: it passes it in, reads it
// back, or both.
enum EParmUse
{
	USE_In,
	USE_Return,
	USE_InOut,
};

UPackage* FindTopPackage(const TCHAR* Name)
{
	return Name && *Name ? FindObject<UPackage>(nullptr, Name) : nullptr;
}

// The class a table names: "Package.Name" in that package; a bare name in
// the table's own package, then in Core and Engine (as the content builder
// resolves it).
UClass* FindTableClass(const TCHAR* Ref, const TCHAR* OwnPackage)
{
	if (!Ref || !*Ref)
		return nullptr;
	if (const TCHAR* Dot = appStrchr(Ref, '.'))
	{
		UPackage* P = FindTopPackage(*FString(Ref).Left(INT(Dot - Ref)));
		return P ? FindObject<UClass>(P, Dot + 1, 1) : nullptr;
	}
	for (const TCHAR* Name : {OwnPackage, TEXT("Core"), TEXT("Engine")})
		if (UPackage* P = FindTopPackage(Name))
			if (UClass* C = FindObject<UClass>(P, Ref, 1))
				return C;
	return nullptr;
}

// Core's value structs: numbers only, so that any script struct of their
// size made of numbers only reads and writes them safely.
UBOOL IsNumericValueStruct(const TCHAR* Ref)
{
	for (const TCHAR* Name : {TEXT("Vector"), TEXT("Rotator"), TEXT("Color"), TEXT("Plane")})
		if (appStricmp(Ref, Name) == 0 || (appStrnicmp(Ref, TEXT("Core."), 5) == 0 && appStricmp(Ref + 5, Name) == 0))
			return 1;
	return 0;
}

// A struct whose every member is a number (byte, int, bool, float) or
// such a struct.
UBOOL HoldsNumbersOnly(UStruct* Struct, INT Depth = 0)
{
	if (Depth > 8)
		return 0;
	for (TFieldIterator<UProperty> It(Struct); It; ++It)
	{
		const UClass* Is = It->GetClass();
		if (Is == UStructProperty::StaticClass())
		{
			UStruct* Inner = static_cast<UStructProperty*>(*It)->Struct;
			if (!Inner || Inner == Struct || !HoldsNumbersOnly(Inner, Depth + 1))
				return 0;
		}
		else if (Is != UFloatProperty::StaticClass() && Is != UIntProperty::StaticClass() &&
		         Is != UByteProperty::StaticClass() && Is != UBoolProperty::StaticClass())
			return 0;
	}
	return 1;
}

// A struct a table names: a plain struct of that name in the named
// package, or for a bare name in the table's own package, Core or Engine;
// of the native size when the table gives one (Size > 0). For Core's value
// structs, any struct of numbers only of their size.
UBOOL StructIs(UStruct* Struct, const TCHAR* Ref, const TCHAR* OwnPackage, INT Size)
{
	if (!Struct || Struct->GetClass() != UStruct::StaticClass() || !Ref || !*Ref)
		return 0;
	if (Size > 0 && Struct->GetPropertiesSize() != Size)
		return 0;
	if (Size > 0 && IsNumericValueStruct(Ref) && HoldsNumbersOnly(Struct))
		return 1;
	const TCHAR* Dot = appStrchr(Ref, '.');
	if (appStricmp(Struct->GetName(), Dot ? Dot + 1 : Ref) != 0)
		return 0;
	const UObject* Top = Struct;
	while (Top->GetOuter())
		Top = Top->GetOuter();
	if (Dot)
		return appStricmp(Top->GetName(), *FString(Ref).Left(INT(Dot - Ref))) == 0;
	for (const TCHAR* Name : {OwnPackage, TEXT("Core"), TEXT("Engine")})
		if (Name && appStricmp(Top->GetName(), Name) == 0)
			return 1;
	return 0;
}

// The script function declares Declared where native code holds Given: an
// object passed in may be taken as its class or a super class of it, one
// read back must be of the native class or a subclass, one that goes both
// ways of exactly that class.
UBOOL ClassFits(const UClass* Declared, const UClass* Given, EParmUse Use)
{
	if (!Declared || !Given)
		return 0;
	switch (Use)
	{
	case USE_In:
		return Given->IsChildOf(Declared);
	case USE_Return:
		return Declared->IsChildOf(Given);
	default:
		return Declared == Given;
	}
}

UBOOL PropertyFits(const UProperty* P, EMemberKind Kind, const TCHAR* Ref, INT StructSize, EParmUse Use,
                   const TCHAR* OwnPackage);

// An array's element: "kind" or "kind:Ref".
UBOOL ElementFits(const UProperty* Inner, const TCHAR* Spec, EParmUse Use, const TCHAR* OwnPackage)
{
	if (!Inner || !Spec || Inner->ArrayDim != 1)
		return 0;
	const TCHAR* Ref = TEXT("");
	const EMemberKind Kind = appElementKind(Spec, Ref);
	if (Kind != EMemberKind::None)
		return PropertyFits(Inner, Kind, Ref, 0, Use, OwnPackage);
	return 0;
}

UBOOL PropertyFits(const UProperty* P, EMemberKind Kind, const TCHAR* Ref, INT StructSize, EParmUse Use,
                   const TCHAR* OwnPackage)
{
	const UClass* Is = P->GetClass();
	switch (Kind)
	{
	case EMemberKind::Byte:
		return Is == UByteProperty::StaticClass();
	case EMemberKind::Int:
		return Is == UIntProperty::StaticClass();
	case EMemberKind::Bool:
		return Is == UBoolProperty::StaticClass();
	case EMemberKind::Float:
		return Is == UFloatProperty::StaticClass();
	case EMemberKind::Name:
		return Is == UNameProperty::StaticClass();
	case EMemberKind::String:
		return Is == UStrProperty::StaticClass();
	case EMemberKind::Pointer:
		return Is == UPointerProperty::StaticClass();
	case EMemberKind::Delegate:
		return Is == UDelegateProperty::StaticClass();
	case EMemberKind::Object:
		return Is == UObjectProperty::StaticClass() &&
		       ClassFits(static_cast<const UObjectProperty*>(P)->PropertyClass, FindTableClass(Ref, OwnPackage), Use);
	case EMemberKind::Class:
		return Is == UClassProperty::StaticClass() &&
		       ClassFits(static_cast<const UClassProperty*>(P)->MetaClass,
		                 FindTableClass(*Ref ? Ref : TEXT("Core.Object"), OwnPackage), Use);
	case EMemberKind::Struct:
		return Is == UStructProperty::StaticClass() &&
		       StructIs(static_cast<const UStructProperty*>(P)->Struct, Ref, OwnPackage, StructSize);
	case EMemberKind::Array:
		// The elements go both ways: native code and script share them.
		return Is == UArrayProperty::StaticClass() &&
		       ElementFits(static_cast<const UArrayProperty*>(P)->Inner, Ref, USE_InOut, OwnPackage);
	default:
		return 0;
	}
}

UBOOL FunctionFits(UFunction* Function, const FMemberEvent& Shape)
{
	if (Function->ParmsSize > Shape.ParmsSize)
		return 0;
	const TCHAR* OwnPackage = appNativeEventPackage(&Shape);
	INT ReturnRow = -1;
	for (INT i = 0; i < Shape.NumParms; i++)
		if (Shape.Parms[i].Flags & CPF_ReturnParm)
			ReturnRow = i;
	INT NextRow = 0;
	UBOOL bInParms = 1;
	for (UField* Field = Function->Children; Field; Field = Field->Next)
	{
		UProperty* P = FlagCast<UProperty, CLASS_IsAUProperty>(Field);
		if (!P)
			continue;
		if (!(P->PropertyFlags & CPF_Parm))
		{
			// A local shares no byte with the parameters.
			if (P->Offset < Function->ParmsSize)
				return 0;
			bInParms = 0;
			continue;
		}
		if (!bInParms)
			return 0;
		INT Row = ReturnRow;
		if (P->PropertyFlags & CPF_ReturnParm)
		{
			if (Row < 0 || P->Offset != Function->ReturnValueOffset)
				return 0;
		}
		else
		{
			while (NextRow < Shape.NumParms && (Shape.Parms[NextRow].Flags & CPF_ReturnParm))
				NextRow++;
			if (NextRow >= Shape.NumParms)
				return 0;
			Row = NextRow++;
		}
		const FMemberRow& R = Shape.Parms[Row];
		const EParmUse Use = (R.Flags & CPF_ReturnParm)      ? USE_Return
		                     : (R.Flags & CPF_OutParameter) ? USE_InOut
		                                                    : USE_In;
		const INT Size = ZrMemberLayout::ElementSize(R);
		if (P->ArrayDim != 1 || P->Offset != Shape.ParmOffsets[Row] || P->GetSize() != Size ||
		    P->Offset + Size > Shape.ParmsSize || !PropertyFits(P, R.Kind, R.Ref, R.CppSize, Use, OwnPackage))
			return 0;
	}
	return 1;
}
} // namespace

UBOOL appEventFits(UFunction* Function, const FMemberEvent& Shape)
{
	guard(appEventFits);
	if (!Function)
		return 0;
	if (Function->CheckedShape == &Shape)
		return Function->bFitsCheckedShape;
	const UBOOL bFits = FunctionFits(Function, Shape);
	Function->CheckedShape = &Shape;
	Function->bFitsCheckedShape = bFits;
	if (!bFits && !Function->bReportedShape)
	{
		Function->bReportedShape = 1;
		GLog->Logf(NAME_Warning, TEXT("%s takes other parameters than native code gives; not called"),
		           *Function->GetPathName());
	}
	return bFits;
	unguard;
}

UBOOL appCallShapedEvent(UObject* Receiver, UFunction* Function, const FMemberEvent& Shape, void* Parms,
                         UBOOL bPlainObject)
{
	guard(appCallShapedEvent);
	if (!Receiver || !Function || !appEventFits(Function, Shape))
		return 0;
	// A function with parameters reads them from a block.
	if (Function->ParmsSize && !Parms)
		return 0;
	if (bPlainObject)
		Receiver->UObject::ProcessEvent(Function, Parms);
	else
		Receiver->ProcessEvent(Function, Parms);
	return 1;
	unguard;
}
