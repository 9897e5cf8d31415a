// The reflection types: fields, structs, states, classes, functions,
// constants and enumerations, with the field iterators and casts.
#pragma once

#include "ZrObject.h"
#include "ZrArraySerialize.h"
#include "ZrGuid.h"

class UTextBuffer;
class UProperty;

/*-----------------------------------------------------------------------------
    UField.
-----------------------------------------------------------------------------*/

class UField : public UObject
{
	DECLARE_CLASS(UField, UObject, CLASS_Abstract, Core)

public:
	UField* SuperField;
	UField* Next;
	UField* HashNext;

	UField() {}
	UField(ENativeConstructor, UClass* InClass, const TCHAR* InName, const TCHAR* InPackageName, DWORD InFlags,
	       UField* InSuperField);
	UField(EStaticConstructor, const TCHAR* InName, const TCHAR* InPackageName, DWORD InFlags);
	explicit UField(UField* InSuperField);

	void Serialize(FArchive& Ar) override;
	void PostLoad() override;
	void Register() override;

	virtual void AddCppProperty(UProperty* Property);
	virtual UBOOL MergeBools() { return 1; }
	virtual void Bind() {}
	virtual UClass* GetOwnerClass();
	virtual INT GetPropertiesSize() { return 0; }
};

/*-----------------------------------------------------------------------------
    UStruct.
-----------------------------------------------------------------------------*/

class UStruct : public UField
{
	DECLARE_CLASS(UStruct, UField, 0, Core)

public:
	UTextBuffer* ScriptText;
	UField* Children;
	INT PropertiesSize;
	FName FriendlyName;
	TArray<BYTE> Script;
	INT TextPos;
	INT Line;
	DWORD LicenseeField;
	UProperty* RefLink;
	UProperty* PropertyLink;
	UProperty* ConfigLink;
	UProperty* ConstructorLink;
	BYTE ScriptDigest[16];

	UStruct() {}
	UStruct(ENativeConstructor, INT InSize, const TCHAR* InName, const TCHAR* InPackageName, DWORD InFlags,
	        UStruct* InSuperStruct);
	UStruct(EStaticConstructor, INT InSize, const TCHAR* InName, const TCHAR* InPackageName, DWORD InFlags);
	explicit UStruct(UStruct* InSuperStruct);

	void Serialize(FArchive& Ar) override;
	void PostLoad() override;
	void Destroy() override;
	void Register() override;
	void AddCppProperty(UProperty* Property) override;
	INT GetPropertiesSize() override { return PropertiesSize; }

	virtual UStruct* GetInheritanceSuper() { return GetSuperStruct(); }
	virtual void Link(FArchive& Ar, UBOOL Props);
	virtual void SerializeBin(FArchive& Ar, BYTE* Data, INT MaxReadBytes);
	virtual void SerializeTaggedProperties(FArchive& Ar, BYTE* Data, UClass* DefaultsClass);
	virtual void CleanupDestroyed(BYTE* Data);
	virtual INT SerializeExpr(INT& iCode, FArchive& Ar);
	virtual FString GetNameCPP();

	UStruct* GetSuperStruct() const { return static_cast<UStruct*>(SuperField); }
	UBOOL IsChildOf(const UStruct* SomeBase) const
	{
		for (const UStruct* S = this; S; S = S->GetSuperStruct())
			if (S == SomeBase)
				return 1;
		return 0;
	}
	UBOOL StructCompare(const void* A, const void* B);
	FString FunctionMD5() const;
	// The properties laid out by the last Link, own first.
	void SetPropertiesSize(INT NewSize) { PropertiesSize = NewSize; }
};

/*-----------------------------------------------------------------------------
    UFunction.
-----------------------------------------------------------------------------*/

class UFunction : public UStruct
{
	DECLARE_CLASS(UFunction, UStruct, CLASS_IsAUFunction, Core)
	DECLARE_WITHIN(UState)

public:
	DWORD FunctionFlags;
	_WORD iNative;
	_WORD RepOffset;
	BYTE OperPrecedence;
	BYTE NumParms;
	_WORD ParmsSize;
	_WORD ReturnValueOffset;
	Native Func;
	QWORD CallCount;
	QWORD CycleCount;
	// The slot of the body's decoded form plus one (0: none yet); checked
	// against the form's owner before use.
	INT FastCodeSlot;
	// The native parameter shape last compared with the parameters, the
	// answer, and whether a shape that does not fit was reported
	// (ZrEventCall.h).
	const FMemberEvent* CheckedShape;
	UBOOL bFitsCheckedShape;
	UBOOL bReportedShape;

	UFunction() : CheckedShape(nullptr), bFitsCheckedShape(0), bReportedShape(0) {}
	explicit UFunction(UFunction* InSuperFunction);

	void Serialize(FArchive& Ar) override;
	void PostLoad() override;
	void Bind() override;
	UBOOL MergeBools() override { return 0; }
	UStruct* GetInheritanceSuper() override { return nullptr; }

	UProperty* GetReturnProperty();
	UFunction* GetSuperFunction() const { return static_cast<UFunction*>(SuperField); }
};

/*-----------------------------------------------------------------------------
    UState.
-----------------------------------------------------------------------------*/

enum
{
	STATE_HASH_COUNT = 256
};

class UState : public UStruct
{
	DECLARE_CLASS(UState, UStruct, CLASS_IsAUState, Core)

public:
	QWORD ProbeMask;
	QWORD IgnoreMask;
	DWORD StateFlags;
	_WORD LabelTableOffset;
	UField* VfHash[STATE_HASH_COUNT];

	UState() {}
	UState(ENativeConstructor, INT InSize, const TCHAR* InName, const TCHAR* InPackageName, DWORD InFlags,
	       UState* InSuperState);
	UState(EStaticConstructor, INT InSize, const TCHAR* InName, const TCHAR* InPackageName, DWORD InFlags);
	explicit UState(UState* InSuperState);

	void Serialize(FArchive& Ar) override;
	void Destroy() override;
	UBOOL MergeBools() override { return 1; }
	UStruct* GetInheritanceSuper() override { return GetSuperState(); }
	void Link(FArchive& Ar, UBOOL Props) override;

	UState* GetSuperState() const { return static_cast<UState*>(SuperField); }
};

/*-----------------------------------------------------------------------------
    UClass.
-----------------------------------------------------------------------------*/

struct FRepRecord
{
	UProperty* Property;
	INT Index;
	FRepRecord(UProperty* InProperty, INT InIndex) : Property(InProperty), Index(InIndex) {}
};

struct FDependency
{
	UClass* Class = nullptr;
	UBOOL Deep = 0;
	DWORD ScriptTextCRC = 0;

	FDependency() = default;
	FDependency(UClass* InClass, UBOOL InDeep);
	UBOOL IsUpToDate();
	friend FArchive& operator<<(FArchive& Ar, FDependency& Dep);
};

struct FLabelEntry
{
	FName Name;
	INT iCode;
	FLabelEntry(FName InName, INT iInCode) : Name(InName), iCode(iInCode) {}
	friend FArchive& operator<<(FArchive& Ar, FLabelEntry& Label);
};

class UClass : public UState
{
	DECLARE_CLASS(UClass, UState, 0, Core)
	DECLARE_WITHIN(UPackage)

public:
	DWORD ClassFlags;
	INT ClassUnique;
	FGuid ClassGuid;
	UClass* ClassWithin;
	FName ClassConfigName;
	TArray<FRepRecord> ClassReps;
	TArray<UField*> NetFields;
	TArray<FDependency> Dependencies;
	TArray<FName> PackageImports;
	TArray<BYTE> Defaults;
	TArray<FName> HideCategories;
	FClassConstructor ClassConstructor;
	FClassStaticConstructor ClassStaticConstructor;
	// The native class's virtual table, for the defaults object.
	FClassVTableFunc ClassVTable;
	FString DefaultPropText;
	// The configuration-name text of a native class until it registers.
	const TCHAR* ClassConfigText;
	// A native class's instance size (0 for a class script alone made): a
	// script side loaded over the class must give the same size, and the
	// members of its native table (appFindNativeMemberTable) the same
	// places, or the load fails: objects are made at the script size and
	// then handed to native code.
	INT NativeSize;

	UClass();
	explicit UClass(UClass* InSuperClass);
	UClass(ENativeConstructor, DWORD InSize, DWORD InClassFlags, UClass* InSuperClass, UClass* InWithinClass,
	       FGuid InGuid, const TCHAR* InNameStr, const TCHAR* InPackageName, const TCHAR* InClassConfigName,
	       DWORD InFlags, FClassConstructor InClassConstructor, FClassStaticConstructor InClassStaticConstructor);
	UClass(EStaticConstructor, DWORD InSize, DWORD InClassFlags, FGuid InGuid, const TCHAR* InNameStr,
	       const TCHAR* InPackageName, const TCHAR* InClassConfigName, DWORD InFlags,
	       FClassConstructor InClassConstructor, FClassStaticConstructor InClassStaticConstructor);

	void Serialize(FArchive& Ar) override;
	void PostLoad() override;
	void Destroy() override;
	void Register() override;
	void Bind() override;
	UBOOL MergeBools() override { return 1; }
	UStruct* GetInheritanceSuper() override { return GetSuperClass(); }
	void Link(FArchive& Ar, UBOOL Props) override;
	// A loaded script side over a native class: the size and every member
	// of the native table where native code has them; a load error if not.
	void CheckNativeLayout(FArchive& Ar);
	// After a failed load that had replaced this native class in place:
	// drops the loaded fields and code (purged with the rest of the load)
	// and goes back to the native size with zeroed defaults, so nothing
	// points into the purged objects.
	void ResetAfterFailedLoad();
	FString GetNameCPP() override;

	UClass* GetSuperClass() const { return static_cast<UClass*>(SuperField); }
	UObject* GetDefaultObject()
	{
		check(Defaults.Num() == GetPropertiesSize());
		return reinterpret_cast<UObject*>(Defaults.GetData());
	}
	BYTE* GetDefaults()
	{
		check(Defaults.Num() == GetPropertiesSize());
		return Defaults.GetData();
	}
	UClass* GetDefaultsClass() { return this; }
};

ZR_DECLARE_RELOCATABLE(FDependency)
// Stored: an object reference (one byte at least) and two 32-bit values.
ZR_DECLARE_ARCHIVE_MIN_SIZE(FDependency, 9)

/*-----------------------------------------------------------------------------
    UConst, UEnum.
-----------------------------------------------------------------------------*/

class UConst : public UField
{
	DECLARE_CLASS(UConst, UField, 0, Core)
	DECLARE_WITHIN(UStruct)

public:
	FString Value;

	UConst() {}
	UConst(UConst* InSuperConst, const TCHAR* InValue);
	void Serialize(FArchive& Ar) override;
};

class UEnum : public UField
{
	DECLARE_CLASS(UEnum, UField, 0, Core)
	DECLARE_WITHIN(UStruct)

public:
	TArray<FName> Names;

	UEnum() {}
	explicit UEnum(UEnum* InSuperEnum);
	void Serialize(FArchive& Ar) override;
};

/*-----------------------------------------------------------------------------
    Field iteration and casts.
-----------------------------------------------------------------------------*/

inline UBOOL UObject::IsA(UClass* SomeBase) const
{
	for (UClass* TempClass = Class; TempClass; TempClass = static_cast<UClass*>(TempClass->SuperField))
		if (TempClass == SomeBase)
			return 1;
	return SomeBase == nullptr;
}

inline UBOOL UObject::IsAByName(FName ClassName) const
{
	for (UClass* TempClass = Class; TempClass; TempClass = static_cast<UClass*>(TempClass->SuperField))
		if (TempClass->GetFName() == ClassName)
			return 1;
	return 0;
}

inline UBOOL UObject::IsAByName(const TCHAR* ClassName) const
{
	const FName Wanted(ClassName, FNAME_FindOnly);
	return Wanted != NAME_None && IsAByName(Wanted);
}

// Every field of a struct and its inheritance supers that is a T, own first.
template <class T> class TFieldIterator
{
public:
	explicit TFieldIterator(UStruct* InStruct) : Struct(InStruct), Field(InStruct ? InStruct->Children : nullptr)
	{
		IterateToNext();
	}
	explicit operator bool() const { return Field != nullptr; }
	void operator++()
	{
		Field = Field->Next;
		IterateToNext();
	}
	T* operator*() const { return static_cast<T*>(Field); }
	T* operator->() const { return static_cast<T*>(Field); }
	UStruct* GetStruct() const { return Struct; }

protected:
	void IterateToNext()
	{
		while (Struct)
		{
			while (Field)
			{
				if (Field->IsA(T::StaticClass()))
					return;
				Field = Field->Next;
			}
			Struct = Struct->GetInheritanceSuper();
			if (Struct)
				Field = Struct->Children;
		}
	}
	UStruct* Struct;
	UField* Field;
};

// The same walk, accepting fields whose class carries a class-flag bit.
template <class T, DWORD Flag> class TFieldFlagIterator
{
public:
	explicit TFieldFlagIterator(UStruct* InStruct)
	    : Struct(InStruct), Field(InStruct ? InStruct->Children : nullptr)
	{
		IterateToNext();
	}
	explicit operator bool() const { return Field != nullptr; }
	void operator++()
	{
		Field = Field->Next;
		IterateToNext();
	}
	T* operator*() const { return static_cast<T*>(Field); }
	T* operator->() const { return static_cast<T*>(Field); }

protected:
	void IterateToNext()
	{
		while (Struct)
		{
			while (Field)
			{
				if (Field->GetClass()->ClassFlags & Flag)
					return;
				Field = Field->Next;
			}
			Struct = Struct->GetInheritanceSuper();
			if (Struct)
				Field = Struct->Children;
		}
	}
	UStruct* Struct;
	UField* Field;
};

// The first T of a struct and its supers named Name (case-insensitive).
template <class T> T* FindField(UStruct* Owner, const TCHAR* FieldName)
{
	for (TFieldIterator<T> It(Owner); It; ++It)
		if (appStricmp(It->GetName(), FieldName) == 0)
			return *It;
	return nullptr;
}

// The object when its class carries the marker bit Flag, else null.
template <class T, DWORD Flag> T* FlagCast(UObject* Src)
{
	return Src && (Src->GetClass()->ClassFlags & Flag) ? static_cast<T*>(Src) : nullptr;
}

/*-----------------------------------------------------------------------------
    Sort orders of fields (ZrSort.h).
-----------------------------------------------------------------------------*/

// Fields in the order of their exports in the package they were loaded
// from; a field without a loader compares equal to every other.
inline INT Compare(const UField* A, const UField* B)
{
	if (!A->GetLinker() || !B->GetLinker())
		return 0;
	const INT IA = A->GetLinkerIndex(), IB = B->GetLinkerIndex();
	return IA < IB ? -1 : IA > IB ? 1 : 0;
}

// Functions by the time spent in them, most first.
inline INT Compare(const UFunction* A, const UFunction* B)
{
	return A->CycleCount < B->CycleCount ? 1 : A->CycleCount > B->CycleCount ? -1 : 0;
}
