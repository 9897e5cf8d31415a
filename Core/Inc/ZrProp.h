// Properties: the typed fields through which values are laid out, copied,
// compared, serialised to packages and to the network, and converted to and
// from text. A property never holds a value: it describes where one lives in
// a data block that belongs to someone else (an object, a class's defaults,
// a struct value, a function's frame, an element of a dynamic array).
#pragma once

#include "ZrClass.h"

class FOutputDevice;
class UPackageMap;
class UEnum;

/*-----------------------------------------------------------------------------
    Flags.
-----------------------------------------------------------------------------*/

// Property flag bits beyond those the struct layout reads (ZrObjFlags.h).
// Bits not named here pass through loading and saving unchanged.
enum : DWORD
{
	CPF_ExportObject = 0x00000008,
	CPF_OptionalParameter = 0x00000010,
	CPF_OutParameter = 0x00000100,
	CPF_Localized = 0x00008000,
	CPF_GlobalConfig = 0x00040000,
	CPF_NoPort = 0x00800000,
	CPF_HasComment = 0x02000000,
	CPF_InlineObject = 0x04000000,
	CPF_AutoInstance = 0x80000000,
};

// Text-exchange flags of ExportText, ExportTextItem and ImportText.
enum EPortFlags : DWORD
{
	PORT_None = 0,
	PORT_Localized = 1,
	PORT_Delimited = 2,
	PORT_ReportErrors = 4,
	PORT_LocalizedOnly = 8,
};

// Selects the constructor that declares a field of a native class.
enum ECppProperty
{
	EC_CppProperty
};

// The language's words for true and false ("True" and "False" until a
// language is set); boolean text export with PORT_Localized writes them.
extern TCHAR GTrue[64];
extern TCHAR GFalse[64];

// The longest token text import reads (the terminator included).
enum
{
	PROPERTY_TOKEN_MAX = 1024
};

// Reads one token of Buffer into Result (MaxLength characters with the
// terminator): a quoted string with \\ and \XX escapes, an identifier
// (letters, digits, '_', '-', and '.' with DottedNames), or a single other
// character without advancing. Returns the position after the token, or
// null on error (the reason is logged).
const TCHAR* ReadToken(const TCHAR* Buffer, TCHAR* Result, INT MaxLength, UBOOL DottedNames = 0);
// The value of a hexadecimal digit; 0 for any other character.
INT HexDigit(TCHAR c);

/*-----------------------------------------------------------------------------
    UProperty.
-----------------------------------------------------------------------------*/

class UProperty : public UField
{
	DECLARE_CLASS(UProperty, UField, CLASS_Abstract | CLASS_IsAUProperty, Core)
	DECLARE_WITHIN(UField)

public:
	INT ArrayDim;
	INT ElementSize;
	DWORD PropertyFlags;
	FName Category;
	_WORD RepOffset;
	_WORD RepIndex;
	INT Offset;
	UProperty* PropertyLinkNext;
	UProperty* ConfigLinkNext;
	UProperty* ConstructorLinkNext;
	UProperty* NextRef;
	UProperty* RepOwner;
	FString CommentText;
	// How the interpreter copies this property's value (EScriptCopyKind):
	// worked out on first use, again after each Link.
	BYTE ScriptCopyKind;

	// ArrayDim 1; the rest keeps the zero it was allocated with.
	UProperty();
	// Declares a field of a native class at InOffset: the property was
	// allocated with its class, the declaring struct as outer and its name;
	// it is added to the head of the outer's children.
	UProperty(ECppProperty, INT InOffset, const TCHAR* InCategory, DWORD InFlags);

	void Serialize(FArchive& Ar) override;

	// Virtual operations, in slot order.
	// Drops references to objects pending destruction (element 0 at Data).
	virtual void CleanupDestroyed(BYTE* /*Data*/) const {}
	// Sets ElementSize and Offset inside the outer struct, after Prev.
	virtual void Link(FArchive& Ar, UProperty* Prev);
	// One element; a null B stands for the kind's zero value.
	virtual UBOOL Identical(const void* A, const void* B) const;
	// The field's declaration for a generated native header.
	virtual void ExportCpp(FOutputDevice& Out, UBOOL IsLocal, UBOOL IsParm, UBOOL IsEvent, UBOOL IsStruct) const;
	// The native type text.
	virtual void ExportCppItem(FOutputDevice& Out, UBOOL IsEventOrStruct) const;
	// One element to or from a package (or memory) archive. MaxReadBytes is
	// the stored size when old data is read, 0 when unknown.
	virtual void SerializeItem(FArchive& Ar, void* Value, INT MaxReadBytes = 0) const;
	// One element in its network form; false when the package map failed.
	virtual UBOOL NetSerializeItem(FArchive& Ar, UPackageMap* Map, void* Data) const;
	// One element as text, appended to ValueStr.
	virtual void ExportTextItem(FString& ValueStr, const BYTE* PropertyValue, const BYTE* DefaultValue,
	                            DWORD PortFlags) const;
	// One element from text: the position after the value, or null.
	virtual const TCHAR* ImportText(const TCHAR* Buffer, BYTE* Data, DWORD PortFlags) const;
	// Element Index of Data as text; nothing (false) when it equals the
	// same element of Delta (a different block).
	virtual UBOOL ExportText(INT Index, FString& ValueStr, const BYTE* Data, const BYTE* Delta, DWORD PortFlags) const;
	// One element. The owner is the object on whose behalf the value is
	// copied (null for a plain copy); InstanceSubobjects asks owned
	// sub-object references for a private copy per owner. SubobjectRoot is
	// passed on unchanged.
	virtual void CopySingleValue(void* Dest, void* Src, UObject* SubobjectRoot = nullptr,
	                             UObject* DestOwnerObject = nullptr, UBOOL InstanceSubobjects = 0) const;
	// All ArrayDim elements.
	virtual void CopyCompleteValue(void* Dest, void* Src, UObject* SubobjectRoot = nullptr,
	                               UObject* DestOwnerObject = nullptr, UBOOL InstanceSubobjects = 0) const;
	// Resets one element to the kind's zero value.
	virtual void ClearValue(BYTE* Data) const;
	// Frees what the elements own (element 0 at Dest).
	virtual void DestroyValue(void* /*Dest*/) const {}
	// One element differs from the kind's zero value.
	virtual UBOOL HasValue(const BYTE* Data) const;
	// Exchanged by text copy and paste.
	virtual UBOOL Port() const;
	// The kind identifier: the tag type code of packages.
	virtual BYTE GetID() const;
	virtual UBOOL IsLocalized() const { return (PropertyFlags & CPF_Localized) != 0; }

	// Host layout of one element: size and natural alignment.
	virtual INT GetElementSize() const { return 4; }
	virtual INT GetElementAlignment() const { return 4; }

	INT GetSize() const { return ArrayDim * ElementSize; }

	// The interpreter's fast paths: a single value of a plain kind moves
	// with one load and store, everything else through CopyCompleteValue.
	enum EScriptCopyKind : BYTE
	{
		SCK_Unknown = 0,
		SCK_Generic, // CopyCompleteValue
		SCK_Byte,    // byte
		SCK_Dword,   // int, float, name
		SCK_Object,  // object, class
		SCK_Bool,    // the masked bit into the destination's word
		SCK_Qword,   // pointer
	};
	BYTE GetScriptCopyKind()
	{
		return ScriptCopyKind != SCK_Unknown ? ScriptCopyKind : ComputeScriptCopyKind();
	}
	BYTE ComputeScriptCopyKind();
	// CopyCompleteValue(Dest, Src) for a plain copy (no sub-object
	// instancing), taking the fast path for the plain kinds.
	void CopyScriptValue(void* Dest, void* Src);
	// The property's outer struct (every property lives in one).
	UStruct* GetOuterStruct() const { return static_cast<UStruct*>(GetOuter()); }
	UField* GetOuterField() const;
	// Element Index of a data block.
	BYTE* ElementAddress(BYTE* Data, INT Index = 0) const { return Data + Offset + Index * ElementSize; }
	// The archive skips this property (native; transient on a persistent
	// archive; deprecated when saving).
	UBOOL ShouldSerializeValue(FArchive& Ar) const;

protected:
	// Offset = the outer's current size rounded up to the element's
	// alignment; ElementSize = the host size.
	void LinkAligned();
};

/*-----------------------------------------------------------------------------
    Scalar kinds.
-----------------------------------------------------------------------------*/

// A byte, optionally naming a value of an enumeration.
class UByteProperty : public UProperty
{
	DECLARE_CLASS(UByteProperty, UProperty, CLASS_IsAUProperty, Core)
	DECLARE_WITHIN(UField)

public:
	UEnum* Enum;

	UByteProperty() {}
	UByteProperty(ECppProperty, INT InOffset, const TCHAR* InCategory, DWORD InFlags, UEnum* InEnum = nullptr)
	    : UProperty(EC_CppProperty, InOffset, InCategory, InFlags), Enum(InEnum)
	{
	}
	void Serialize(FArchive& Ar) override;
	void Link(FArchive& Ar, UProperty* Prev) override;
	UBOOL Identical(const void* A, const void* B) const override;
	void ExportCppItem(FOutputDevice& Out, UBOOL IsEventOrStruct) const override;
	void SerializeItem(FArchive& Ar, void* Value, INT MaxReadBytes = 0) const override;
	UBOOL NetSerializeItem(FArchive& Ar, UPackageMap* Map, void* Data) const override;
	void ExportTextItem(FString& ValueStr, const BYTE* PropertyValue, const BYTE* DefaultValue,
	                    DWORD PortFlags) const override;
	const TCHAR* ImportText(const TCHAR* Buffer, BYTE* Data, DWORD PortFlags) const override;
	void CopySingleValue(void* Dest, void* Src, UObject* SubobjectRoot = nullptr, UObject* DestOwnerObject = nullptr,
	                     UBOOL InstanceSubobjects = 0) const override;
	void CopyCompleteValue(void* Dest, void* Src, UObject* SubobjectRoot = nullptr, UObject* DestOwnerObject = nullptr,
	                       UBOOL InstanceSubobjects = 0) const override;
	void ClearValue(BYTE* Data) const override { *Data = 0; }
	UBOOL HasValue(const BYTE* Data) const override { return *Data != 0; }
	INT GetElementSize() const override { return 1; }
	INT GetElementAlignment() const override { return 1; }
	// The number of bits the network form uses.
	INT GetNetBits() const;
};

// A 32-bit signed integer.
class UIntProperty : public UProperty
{
	DECLARE_CLASS(UIntProperty, UProperty, CLASS_IsAUProperty, Core)
	DECLARE_WITHIN(UField)

public:
	UIntProperty() {}
	UIntProperty(ECppProperty, INT InOffset, const TCHAR* InCategory, DWORD InFlags)
	    : UProperty(EC_CppProperty, InOffset, InCategory, InFlags)
	{
	}
	UBOOL Identical(const void* A, const void* B) const override;
	void ExportCppItem(FOutputDevice& Out, UBOOL IsEventOrStruct) const override;
	void SerializeItem(FArchive& Ar, void* Value, INT MaxReadBytes = 0) const override;
	UBOOL NetSerializeItem(FArchive& Ar, UPackageMap* Map, void* Data) const override;
	void ExportTextItem(FString& ValueStr, const BYTE* PropertyValue, const BYTE* DefaultValue,
	                    DWORD PortFlags) const override;
	const TCHAR* ImportText(const TCHAR* Buffer, BYTE* Data, DWORD PortFlags) const override;
	void CopySingleValue(void* Dest, void* Src, UObject* SubobjectRoot = nullptr, UObject* DestOwnerObject = nullptr,
	                     UBOOL InstanceSubobjects = 0) const override;
	void ClearValue(BYTE* Data) const override;
	UBOOL HasValue(const BYTE* Data) const override;
	INT GetElementSize() const override { return 4; }
	INT GetElementAlignment() const override { return 4; }
};

// Booleans pack into 32-bit words: the first of a run takes mask 0x1, each
// next one the next higher bit; the 33rd starts a new word.
class UBoolProperty : public UProperty
{
	DECLARE_CLASS(UBoolProperty, UProperty, CLASS_IsAUProperty | CLASS_IsAUBoolProperty, Core)
	DECLARE_WITHIN(UField)

public:
	BITFIELD BitMask;

	UBoolProperty() {}
	// A native boolean at InOffset with its bit InBitMask of that word.
	UBoolProperty(ECppProperty, INT InOffset, const TCHAR* InCategory, DWORD InFlags, BITFIELD InBitMask = 1)
	    : UProperty(EC_CppProperty, InOffset, InCategory, InFlags), BitMask(InBitMask)
	{
	}
	void Serialize(FArchive& Ar) override;
	void Link(FArchive& Ar, UProperty* Prev) override;
	UBOOL Identical(const void* A, const void* B) const override;
	void ExportCpp(FOutputDevice& Out, UBOOL IsLocal, UBOOL IsParm, UBOOL IsEvent, UBOOL IsStruct) const override;
	void ExportCppItem(FOutputDevice& Out, UBOOL IsEventOrStruct) const override;
	void SerializeItem(FArchive& Ar, void* Value, INT MaxReadBytes = 0) const override;
	UBOOL NetSerializeItem(FArchive& Ar, UPackageMap* Map, void* Data) const override;
	void ExportTextItem(FString& ValueStr, const BYTE* PropertyValue, const BYTE* DefaultValue,
	                    DWORD PortFlags) const override;
	const TCHAR* ImportText(const TCHAR* Buffer, BYTE* Data, DWORD PortFlags) const override;
	void CopySingleValue(void* Dest, void* Src, UObject* SubobjectRoot = nullptr, UObject* DestOwnerObject = nullptr,
	                     UBOOL InstanceSubobjects = 0) const override;
	void ClearValue(BYTE* Data) const override;
	UBOOL HasValue(const BYTE* Data) const override;
	INT GetElementSize() const override { return 4; }
	INT GetElementAlignment() const override { return 4; }
};

// A 32-bit IEEE float.
class UFloatProperty : public UProperty
{
	DECLARE_CLASS(UFloatProperty, UProperty, CLASS_IsAUProperty, Core)
	DECLARE_WITHIN(UField)

public:
	UFloatProperty() {}
	UFloatProperty(ECppProperty, INT InOffset, const TCHAR* InCategory, DWORD InFlags)
	    : UProperty(EC_CppProperty, InOffset, InCategory, InFlags)
	{
	}
	UBOOL Identical(const void* A, const void* B) const override;
	void ExportCppItem(FOutputDevice& Out, UBOOL IsEventOrStruct) const override;
	void SerializeItem(FArchive& Ar, void* Value, INT MaxReadBytes = 0) const override;
	UBOOL NetSerializeItem(FArchive& Ar, UPackageMap* Map, void* Data) const override;
	void ExportTextItem(FString& ValueStr, const BYTE* PropertyValue, const BYTE* DefaultValue,
	                    DWORD PortFlags) const override;
	const TCHAR* ImportText(const TCHAR* Buffer, BYTE* Data, DWORD PortFlags) const override;
	void CopySingleValue(void* Dest, void* Src, UObject* SubobjectRoot = nullptr, UObject* DestOwnerObject = nullptr,
	                     UBOOL InstanceSubobjects = 0) const override;
	void ClearValue(BYTE* Data) const override;
	UBOOL HasValue(const BYTE* Data) const override;
	INT GetElementSize() const override { return 4; }
	INT GetElementAlignment() const override { return 4; }
};

// A reference to an object of PropertyClass (or a subclass).
class UObjectProperty : public UProperty
{
	DECLARE_CLASS(UObjectProperty, UProperty, CLASS_IsAUProperty | CLASS_IsAUObjectProperty, Core)
	DECLARE_WITHIN(UField)

public:
	UClass* PropertyClass;

	UObjectProperty() {}
	UObjectProperty(ECppProperty, INT InOffset, const TCHAR* InCategory, DWORD InFlags, UClass* InClass)
	    : UProperty(EC_CppProperty, InOffset, InCategory, InFlags), PropertyClass(InClass)
	{
	}
	void Serialize(FArchive& Ar) override;
	void Link(FArchive& Ar, UProperty* Prev) override;
	void CleanupDestroyed(BYTE* Data) const override;
	UBOOL Identical(const void* A, const void* B) const override;
	void ExportCppItem(FOutputDevice& Out, UBOOL IsEventOrStruct) const override;
	void SerializeItem(FArchive& Ar, void* Value, INT MaxReadBytes = 0) const override;
	UBOOL NetSerializeItem(FArchive& Ar, UPackageMap* Map, void* Data) const override;
	void ExportTextItem(FString& ValueStr, const BYTE* PropertyValue, const BYTE* DefaultValue,
	                    DWORD PortFlags) const override;
	const TCHAR* ImportText(const TCHAR* Buffer, BYTE* Data, DWORD PortFlags) const override;
	void CopySingleValue(void* Dest, void* Src, UObject* SubobjectRoot = nullptr, UObject* DestOwnerObject = nullptr,
	                     UBOOL InstanceSubobjects = 0) const override;
	void CopyCompleteValue(void* Dest, void* Src, UObject* SubobjectRoot = nullptr, UObject* DestOwnerObject = nullptr,
	                       UBOOL InstanceSubobjects = 0) const override;
	void ClearValue(BYTE* Data) const override;
	UBOOL HasValue(const BYTE* Data) const override;
	INT GetElementSize() const override { return 8; }
	INT GetElementAlignment() const override { return 8; }
};

// A reference to a class that is MetaClass or derives from it.
class UClassProperty : public UObjectProperty
{
	DECLARE_CLASS(UClassProperty, UObjectProperty, 0, Core)
	DECLARE_WITHIN(UField)

public:
	UClass* MetaClass;

	UClassProperty() {}
	UClassProperty(ECppProperty, INT InOffset, const TCHAR* InCategory, DWORD InFlags, UClass* InMetaClass)
	    : UObjectProperty(EC_CppProperty, InOffset, InCategory, InFlags, UClass::StaticClass()), MetaClass(InMetaClass)
	{
	}
	void Serialize(FArchive& Ar) override;
	const TCHAR* ImportText(const TCHAR* Buffer, BYTE* Data, DWORD PortFlags) const override;
	BYTE GetID() const override;
};

// An FName.
class UNameProperty : public UProperty
{
	DECLARE_CLASS(UNameProperty, UProperty, CLASS_IsAUProperty, Core)
	DECLARE_WITHIN(UField)

public:
	UNameProperty() {}
	UNameProperty(ECppProperty, INT InOffset, const TCHAR* InCategory, DWORD InFlags)
	    : UProperty(EC_CppProperty, InOffset, InCategory, InFlags)
	{
	}
	UBOOL Identical(const void* A, const void* B) const override;
	void ExportCppItem(FOutputDevice& Out, UBOOL IsEventOrStruct) const override;
	void SerializeItem(FArchive& Ar, void* Value, INT MaxReadBytes = 0) const override;
	void ExportTextItem(FString& ValueStr, const BYTE* PropertyValue, const BYTE* DefaultValue,
	                    DWORD PortFlags) const override;
	const TCHAR* ImportText(const TCHAR* Buffer, BYTE* Data, DWORD PortFlags) const override;
	void CopySingleValue(void* Dest, void* Src, UObject* SubobjectRoot = nullptr, UObject* DestOwnerObject = nullptr,
	                     UBOOL InstanceSubobjects = 0) const override;
	void ClearValue(BYTE* Data) const override;
	UBOOL HasValue(const BYTE* Data) const override;
	INT GetElementSize() const override { return 4; }
	INT GetElementAlignment() const override { return 4; }
};

// An FString.
class UStrProperty : public UProperty
{
	DECLARE_CLASS(UStrProperty, UProperty, CLASS_IsAUProperty, Core)
	DECLARE_WITHIN(UField)

public:
	UStrProperty() {}
	UStrProperty(ECppProperty, INT InOffset, const TCHAR* InCategory, DWORD InFlags)
	    : UProperty(EC_CppProperty, InOffset, InCategory, InFlags)
	{
	}
	void Link(FArchive& Ar, UProperty* Prev) override;
	UBOOL Identical(const void* A, const void* B) const override;
	void ExportCppItem(FOutputDevice& Out, UBOOL IsEventOrStruct) const override;
	void SerializeItem(FArchive& Ar, void* Value, INT MaxReadBytes = 0) const override;
	void ExportTextItem(FString& ValueStr, const BYTE* PropertyValue, const BYTE* DefaultValue,
	                    DWORD PortFlags) const override;
	const TCHAR* ImportText(const TCHAR* Buffer, BYTE* Data, DWORD PortFlags) const override;
	void CopySingleValue(void* Dest, void* Src, UObject* SubobjectRoot = nullptr, UObject* DestOwnerObject = nullptr,
	                     UBOOL InstanceSubobjects = 0) const override;
	void ClearValue(BYTE* Data) const override;
	void DestroyValue(void* Dest) const override;
	UBOOL HasValue(const BYTE* Data) const override;
	INT GetElementSize() const override { return static_cast<INT>(sizeof(FString)); }
	INT GetElementAlignment() const override { return static_cast<INT>(alignof(FString)); }
};

// A native pointer-sized integer; never serialised to packages (always
// transient).
class UPointerProperty : public UProperty
{
	DECLARE_CLASS(UPointerProperty, UProperty, CLASS_IsAUProperty, Core)
	DECLARE_WITHIN(UField)

public:
	UPointerProperty() {}
	UPointerProperty(ECppProperty, INT InOffset, const TCHAR* InCategory, DWORD InFlags)
	    : UProperty(EC_CppProperty, InOffset, InCategory, InFlags)
	{
	}
	void Link(FArchive& Ar, UProperty* Prev) override;
	UBOOL Identical(const void* A, const void* B) const override;
	void ExportCppItem(FOutputDevice& Out, UBOOL IsEventOrStruct) const override;
	void SerializeItem(FArchive& Ar, void* Value, INT MaxReadBytes = 0) const override;
	UBOOL NetSerializeItem(FArchive& Ar, UPackageMap* Map, void* Data) const override;
	void ExportTextItem(FString& ValueStr, const BYTE* PropertyValue, const BYTE* DefaultValue,
	                    DWORD PortFlags) const override;
	const TCHAR* ImportText(const TCHAR* Buffer, BYTE* Data, DWORD PortFlags) const override;
	void CopySingleValue(void* Dest, void* Src, UObject* SubobjectRoot = nullptr, UObject* DestOwnerObject = nullptr,
	                     UBOOL InstanceSubobjects = 0) const override;
	void ClearValue(BYTE* Data) const override;
	UBOOL HasValue(const BYTE* Data) const override;
	INT GetElementSize() const override { return static_cast<INT>(sizeof(PTRINT)); }
	INT GetElementAlignment() const override { return static_cast<INT>(alignof(PTRINT)); }
};

// A delegate value: the object whose function is called, and the
// function's name (NAME_None when unbound).
struct FScriptDelegate
{
	UObject* Object = nullptr;
	FName FunctionName;

	friend FArchive& operator<<(FArchive& Ar, FScriptDelegate& D) { return Ar << D.Object << D.FunctionName; }
};
static_assert(sizeof(FScriptDelegate) == 16 && alignof(FScriptDelegate) == 8, "delegate layout");

// A delegate whose bound functions must match SignatureFunction.
class UDelegateProperty : public UProperty
{
	DECLARE_CLASS(UDelegateProperty, UProperty, CLASS_IsAUProperty, Core)
	DECLARE_WITHIN(UField)

public:
	UFunction* SignatureFunction;

	UDelegateProperty() {}
	UDelegateProperty(ECppProperty, INT InOffset, const TCHAR* InCategory, DWORD InFlags, UFunction* InSignature)
	    : UProperty(EC_CppProperty, InOffset, InCategory, InFlags), SignatureFunction(InSignature)
	{
	}
	void Serialize(FArchive& Ar) override;
	void Link(FArchive& Ar, UProperty* Prev) override;
	void CleanupDestroyed(BYTE* Data) const override;
	UBOOL Identical(const void* A, const void* B) const override;
	void ExportCppItem(FOutputDevice& Out, UBOOL IsEventOrStruct) const override;
	void SerializeItem(FArchive& Ar, void* Value, INT MaxReadBytes = 0) const override;
	UBOOL NetSerializeItem(FArchive& Ar, UPackageMap* Map, void* Data) const override;
	void ExportTextItem(FString& ValueStr, const BYTE* PropertyValue, const BYTE* DefaultValue,
	                    DWORD PortFlags) const override;
	const TCHAR* ImportText(const TCHAR* Buffer, BYTE* Data, DWORD PortFlags) const override;
	void CopySingleValue(void* Dest, void* Src, UObject* SubobjectRoot = nullptr, UObject* DestOwnerObject = nullptr,
	                     UBOOL InstanceSubobjects = 0) const override;
	void CopyCompleteValue(void* Dest, void* Src, UObject* SubobjectRoot = nullptr, UObject* DestOwnerObject = nullptr,
	                       UBOOL InstanceSubobjects = 0) const override;
	void ClearValue(BYTE* Data) const override;
	UBOOL HasValue(const BYTE* Data) const override;
	INT GetElementSize() const override { return static_cast<INT>(sizeof(FScriptDelegate)); }
	INT GetElementAlignment() const override { return static_cast<INT>(alignof(FScriptDelegate)); }
	// The parameter list of Function matches the signature: the same count,
	// and parameter by parameter the same kind and out-ness.
	UBOOL MatchesSignature(UFunction* Function) const;
};

/*-----------------------------------------------------------------------------
    Compound kinds.
-----------------------------------------------------------------------------*/

// The operations every compound kind overrides.
#define ZR_COMPOUND_PROPERTY_OPERATIONS                                                                                \
	void Serialize(FArchive& Ar) override;                                                                             \
	void Link(FArchive& Ar, UProperty* Prev) override;                                                                 \
	void CleanupDestroyed(BYTE* Data) const override;                                                                  \
	UBOOL Identical(const void* A, const void* B) const override;                                                      \
	void ExportCppItem(FOutputDevice& Out, UBOOL IsEventOrStruct) const override;                                      \
	void SerializeItem(FArchive& Ar, void* Value, INT MaxReadBytes = 0) const override;                                \
	UBOOL NetSerializeItem(FArchive& Ar, UPackageMap* Map, void* Data) const override;                                 \
	void ExportTextItem(FString& ValueStr, const BYTE* PropertyValue, const BYTE* DefaultValue, DWORD PortFlags)       \
	    const override;                                                                                                \
	const TCHAR* ImportText(const TCHAR* Buffer, BYTE* Data, DWORD PortFlags) const override;                          \
	void CopySingleValue(void* Dest, void* Src, UObject* SubobjectRoot = nullptr, UObject* DestOwnerObject = nullptr,  \
	                     UBOOL InstanceSubobjects = 0) const override;                                                 \
	void ClearValue(BYTE* Data) const override;                                                                        \
	void DestroyValue(void* Dest) const override;                                                                      \
	UBOOL HasValue(const BYTE* Data) const override;

// Count consecutive elements of Inner.
class UFixedArrayProperty : public UProperty
{
	DECLARE_CLASS(UFixedArrayProperty, UProperty, CLASS_IsAUProperty, Core)
	DECLARE_WITHIN(UField)

public:
	UProperty* Inner;
	INT Count;

	UFixedArrayProperty() {}
	ZR_COMPOUND_PROPERTY_OPERATIONS
	UBOOL IsLocalized() const override { return (PropertyFlags & CPF_Localized) != 0; }
	INT GetElementSize() const override;
	INT GetElementAlignment() const override;
	// Natively declared: the element property and the element count.
	using UField::AddCppProperty;
	void AddCppProperty(UProperty* Property, INT InCount);
};

// A dynamic array (FArray) of Inner's elements.
class UArrayProperty : public UProperty
{
	DECLARE_CLASS(UArrayProperty, UProperty, CLASS_IsAUProperty, Core)
	DECLARE_WITHIN(UField)

public:
	UProperty* Inner;

	UArrayProperty() {}
	ZR_COMPOUND_PROPERTY_OPERATIONS
	void CopyCompleteValue(void* Dest, void* Src, UObject* SubobjectRoot = nullptr, UObject* DestOwnerObject = nullptr,
	                       UBOOL InstanceSubobjects = 0) const override;
	UBOOL IsLocalized() const override;
	INT GetElementSize() const override { return static_cast<INT>(sizeof(FArray)); }
	INT GetElementAlignment() const override { return static_cast<INT>(alignof(FArray)); }
	// Natively declared: the element property.
	void AddCppProperty(UProperty* Property) override;
	// The inner property's size of one element (0 without an inner).
	INT GetInnerSize() const { return Inner ? Inner->ElementSize : 0; }
};

// A map of Key to Value: declared only; its values are room reserved for a
// map container that no operation reads or writes.
class UMapProperty : public UProperty
{
	DECLARE_CLASS(UMapProperty, UProperty, CLASS_IsAUProperty, Core)
	DECLARE_WITHIN(UField)

public:
	UProperty* Key;
	UProperty* Value;

	UMapProperty() {}
	ZR_COMPOUND_PROPERTY_OPERATIONS
	INT GetElementSize() const override;
	INT GetElementAlignment() const override { return 8; }
};

// A struct value laid out by Struct's properties.
class UStructProperty : public UProperty
{
	DECLARE_CLASS(UStructProperty, UProperty, CLASS_IsAUProperty, Core)
	DECLARE_WITHIN(UField)

public:
	UStruct* Struct;

	UStructProperty() {}
	UStructProperty(ECppProperty, INT InOffset, const TCHAR* InCategory, DWORD InFlags, UStruct* InStruct)
	    : UProperty(EC_CppProperty, InOffset, InCategory, InFlags), Struct(InStruct)
	{
	}
	ZR_COMPOUND_PROPERTY_OPERATIONS
	void CopyCompleteValue(void* Dest, void* Src, UObject* SubobjectRoot = nullptr, UObject* DestOwnerObject = nullptr,
	                       UBOOL InstanceSubobjects = 0) const override;
	UBOOL IsLocalized() const override;
	INT GetElementSize() const override { return Struct ? Struct->PropertiesSize : 0; }
	// The largest member alignment; at least 4 above 3 bytes, 2 at 2.
	INT GetElementAlignment() const override;
	// The packed network forms apply to this struct.
	UBOOL IsPackedNetStruct() const;
};

#undef ZR_COMPOUND_PROPERTY_OPERATIONS

/*-----------------------------------------------------------------------------
    Tagged properties.
-----------------------------------------------------------------------------*/

// Tag type codes of package files (the kinds' GetID).
enum EPropertyTagType : BYTE
{
	TAG_Byte = 1,
	TAG_Int = 2,
	TAG_Bool = 3,
	TAG_Float = 4,
	TAG_Object = 5,
	TAG_Name = 6,
	TAG_Delegate = 7,
	TAG_Array = 9,
	TAG_Struct = 10,
	TAG_Str = 13,
	TAG_Map = 14,
	TAG_FixedArray = 15,
};

// The header stored before each value of a tagged property list.
struct FPropertyTag
{
	BYTE Type = 0;
	BYTE Info = 0;
	FName Name;
	FName StructName;
	INT Size = 0;
	INT ArrayIndex = 0;

	// Counts the bytes a value takes on the archive it will be written to:
	// names and object references are counted as the compact indices the
	// real archive maps them to.
	class FArchiveCountSize : public FArchive
	{
	public:
		INT Count = 0;

		explicit FArchiveCountSize(FArchive& InSaveAr);
		void Serialize(void* V, INT Length) override;
		FArchive& operator<<(FName& Name) override;
		FArchive& operator<<(UObject*& Obj) override;
		INT MapName(FName* Name) override { return SaveAr.MapName(Name); }
		INT MapObject(UObject* Obj) override { return SaveAr.MapObject(Obj); }

	private:
		FArchive& SaveAr;
	};

	FPropertyTag() = default;
	// A tag for element InIndex of Property, whose value is at Value; the
	// size is measured on a counting archive bound to Ar.
	FPropertyTag(FArchive& Ar, UProperty* Property, INT InIndex, BYTE* Value);

	// Moves one value: bools live in the tag; every other kind goes through
	// its SerializeItem with MaxReadBytes.
	void SerializeTaggedProperty(FArchive& Ar, UProperty* Property, BYTE* Value, INT MaxReadBytes) const;

	friend FArchive& operator<<(FArchive& Ar, FPropertyTag& Tag);
};

/*-----------------------------------------------------------------------------
    The interpreter's copy.
-----------------------------------------------------------------------------*/

inline void UProperty::CopyScriptValue(void* Dest, void* Src)
{
	switch (GetScriptCopyKind())
	{
	case SCK_Byte:
		*static_cast<BYTE*>(Dest) = *static_cast<const BYTE*>(Src);
		return;
	case SCK_Dword:
		appWriteUnaligned<DWORD>(Dest, appReadUnaligned<DWORD>(Src));
		return;
	case SCK_Object:
	case SCK_Qword:
		appWriteUnaligned<QWORD>(Dest, appReadUnaligned<QWORD>(Src));
		return;
	case SCK_Bool:
	{
		const BITFIELD Mask = static_cast<UBoolProperty*>(this)->BitMask;
		const BITFIELD Value = appReadUnaligned<BITFIELD>(Src);
		appWriteUnaligned<BITFIELD>(Dest, (appReadUnaligned<BITFIELD>(Dest) & ~Mask) | (Value & Mask));
		return;
	}
	default:
		CopyCompleteValue(Dest, Src);
		return;
	}
}
