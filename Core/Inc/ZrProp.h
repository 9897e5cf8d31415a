// Properties: the typed fields through which values are laid out, copied,
// compared and serialised. These are the class shells: every property kind
// has its class object with its flags and size; the kinds' own behaviour
// (text forms, network forms, tagged forms) is filled in by the property
// code.
#pragma once

#include "ZrClass.h"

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

	UProperty() {}

	// Sets ElementSize and Offset (after Prev, inside the outer struct).
	virtual void Link(FArchive& Ar, UProperty* Prev);
	// Size and alignment of one element in memory.
	virtual INT GetElementSize() const { return 4; }
	virtual INT GetElementAlignment() const { return 4; }
	virtual UBOOL Identical(const void* A, const void* B) const;
	virtual void SerializeItem(FArchive& Ar, void* Value, INT MaxReadBytes = 0) const;
	virtual void CopySingleValue(void* Dest, void* Src, UObject* SubobjectRoot = nullptr,
	                             UObject* DestOwnerObject = nullptr) const;
	virtual void CopyCompleteValue(void* Dest, void* Src, UObject* SubobjectRoot = nullptr,
	                               UObject* DestOwnerObject = nullptr, UBOOL InstanceSubobjects = 0) const;
	virtual void DestroyValue(void* /*Dest*/) const {}
	virtual void CleanupDestroyed(BYTE* /*Data*/) const {}

	INT GetSize() const { return ArrayDim * ElementSize; }
	// The property's outer struct (every property lives in one).
	UStruct* GetOuterStruct() const { return static_cast<UStruct*>(GetOuter()); }
};

// A property kind shell: own internal constructor, the base behaviour.
#define ZR_PROPERTY_SHELL(TClass, TSuper, TFlags, TSize, TAlign)                                                       \
	class TClass : public TSuper                                                                                       \
	{                                                                                                                  \
		DECLARE_CLASS(TClass, TSuper, TFlags, Core)                                                                    \
		DECLARE_WITHIN(UField)                                                                                         \
                                                                                                                       \
	public:                                                                                                            \
		TClass() {}                                                                                                    \
		INT GetElementSize() const override { return TSize; }                                                          \
		INT GetElementAlignment() const override { return TAlign; }                                                    \
	};

ZR_PROPERTY_SHELL(UByteProperty, UProperty, CLASS_IsAUProperty, 1, 1)
ZR_PROPERTY_SHELL(UIntProperty, UProperty, CLASS_IsAUProperty, 4, 4)
ZR_PROPERTY_SHELL(UFloatProperty, UProperty, CLASS_IsAUProperty, 4, 4)
ZR_PROPERTY_SHELL(UObjectProperty, UProperty, CLASS_IsAUProperty | CLASS_IsAUObjectProperty, 8, 8)
ZR_PROPERTY_SHELL(UClassProperty, UObjectProperty, 0, 8, 8)
ZR_PROPERTY_SHELL(UNameProperty, UProperty, CLASS_IsAUProperty, 4, 4)
ZR_PROPERTY_SHELL(UStrProperty, UProperty, CLASS_IsAUProperty, 16, 8)
ZR_PROPERTY_SHELL(UFixedArrayProperty, UProperty, CLASS_IsAUProperty, 4, 4)
ZR_PROPERTY_SHELL(UArrayProperty, UProperty, CLASS_IsAUProperty, 16, 8)
ZR_PROPERTY_SHELL(UMapProperty, UProperty, CLASS_IsAUProperty, 16, 8)
ZR_PROPERTY_SHELL(UStructProperty, UProperty, CLASS_IsAUProperty, 4, 4)
ZR_PROPERTY_SHELL(UPointerProperty, UProperty, CLASS_IsAUProperty, 8, 8)
ZR_PROPERTY_SHELL(UDelegateProperty, UProperty, CLASS_IsAUProperty, 16, 8)

// Booleans pack into 32-bit words: the first of a run takes mask 0x1, each
// next one the next higher bit.
class UBoolProperty : public UProperty
{
	DECLARE_CLASS(UBoolProperty, UProperty, CLASS_IsAUProperty | CLASS_IsAUBoolProperty, Core)
	DECLARE_WITHIN(UField)

public:
	BITFIELD BitMask;

	UBoolProperty() {}
	void Link(FArchive& Ar, UProperty* Prev) override;
	UBOOL Identical(const void* A, const void* B) const override;
};
