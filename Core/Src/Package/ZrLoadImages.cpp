// The images of built-in objects that a load replaced in place (see
// ZrLoadImages.h).
//
// An image is the object's memory moved aside whole: it owns what the old
// object owned (code, defaults, arrays), so putting it back restores the
// object bit for bit, and nothing of it is destroyed while the load runs.
#include "ZrLoadImages.h"

#include "ZrCoreClasses.h"
#include "ZrError.h"
#include "ZrObjBas.h"
#include "ZrOutputDevice.h"
#include "ZrProp.h"

namespace
{
struct FLoadImage
{
	UObject* Live;
	BYTE* Image;
	INT Index;
};

TArray<FLoadImage> GLoadImages;

// The object header's table slot, reached the way a derived class may.
struct FLoadImageSlot : public UObject
{
	static constexpr INT UObject::*Slot = &FLoadImageSlot::Index;
};

UObject* ImageObject(const FLoadImage& I)
{
	return reinterpret_cast<UObject*>(I.Image);
}

// The image of Obj, or Obj itself when it was not replaced.
UObject* ImageOrLive(UObject* Obj)
{
	for (INT i = 0; i < GLoadImages.Num(); i++)
		if (GLoadImages(i).Live == Obj)
			return ImageObject(GLoadImages(i));
	return Obj;
}

// Puts the image back into the live object's memory and its table slot
// (which is free).
void PutImageBack(FLoadImage& I, INT Size)
{
	appMemcpy(I.Live, I.Image, Size);
	I.Live->AddObject(I.Index);
}
} // namespace

UObject* appReplaceKeepingImage(UObject* Existing, UClass* Class, UObject* Outer, FName Name, DWORD Flags,
                                FOutputDevice* Error)
{
	guard(appReplaceKeepingImage);
	check(Existing->GetClass() == Class);
	const INT Size = Class->GetPropertiesSize();
	check(Size >= static_cast<INT>(sizeof(UObject)));
	GNull->Logf(NAME_DevReplace, TEXT("Replacing %s"), Existing->GetName());
	Flags |= Existing->GetFlags() & (DWORD(RF_Native) | RF_CmdMarked | RF_LocalizedPerObject);

	FLoadImage I;
	I.Live = Existing;
	I.Index = Existing->GetIndex();
	I.Image = static_cast<BYTE*>(appMalloc(Size, TEXT("LoadImage")));
	if (!I.Image)
		appOutOfMemory(Size, TEXT("LoadImage"));
	appMemcpy(I.Image, Existing, Size);
	// The image is no object of the table: freeing it never touches the
	// table or the hash.
	ImageObject(I)->*FLoadImageSlot::Slot = INDEX_NONE;
	// The slot is given back; the new object takes it again.
	Existing->UnhashObject(0);
	UObject::GObjObjects(I.Index) = nullptr;
	UObject::GObjAvailable.AddItem(I.Index);

	UObject* Obj = UObject::StaticAllocateObject(Class, Outer, Name, Flags, nullptr, Error, Existing);
	if (!Obj)
	{
		check(UObject::GObjAvailable.Num() && UObject::GObjAvailable.Last() == I.Index);
		UObject::GObjAvailable.Pop();
		PutImageBack(I, Size);
		appFree(I.Image);
		return nullptr;
	}
	check(Obj == Existing && Obj->GetIndex() == I.Index);
	GLoadImages.AddItem(I);
	(*Class->ClassConstructor)(Obj);
	if (Obj->IsA(UClass::StaticClass()))
	{
		// What only the program knows of a native class stays.
		UClass* Old = reinterpret_cast<UClass*>(I.Image);
		UClass* New = static_cast<UClass*>(Obj);
		New->ClassWithin = Old->ClassWithin;
		New->ClassConstructor = Old->ClassConstructor;
		New->ClassVTable = Old->ClassVTable;
		New->NativeSize = Old->NativeSize;
		New->ClassFlags |= Old->ClassFlags & CLASS_Abstract;
	}
	return Obj;
	unguard;
}

UBOOL appHasLoadImage(UObject* Obj)
{
	for (INT i = 0; i < GLoadImages.Num(); i++)
		if (GLoadImages(i).Live == Obj)
			return 1;
	return 0;
}

void appRestoreLoadImages()
{
	guard(appRestoreLoadImages);
	// Last replaced first.
	for (INT i = GLoadImages.Num() - 1; i >= 0; i--)
	{
		FLoadImage& I = GLoadImages(i);
		const INT Size = I.Live->GetClass()->GetPropertiesSize();
		// The loaded state goes (it was destroyed already) without giving
		// up its slot, which the image takes again.
		I.Live->ConditionalDestroy();
		I.Live->UnhashObject(0);
		UObject::GObjObjects(I.Index) = nullptr;
		I.Live->*FLoadImageSlot::Slot = INDEX_NONE;
		I.Live->~UObject();
		PutImageBack(I, Size);
		appFree(I.Image);
	}
	GLoadImages.Empty();
	unguard;
}

void appFreeLoadImages()
{
	guard(appFreeLoadImages);
	// A replaced class's old defaults are destroyed through its old fields
	// and those of its supers, as they were before the load: their images
	// where this load replaced them too. (The stored link chains may never
	// have been built for a native class, so they are not used.)
	const INT Bound = UObject::GetObjectTableSize();
	for (INT i = 0; i < GLoadImages.Num(); i++)
	{
		if (!GLoadImages(i).Live->IsA(UClass::StaticClass()))
			continue;
		UClass* Old = reinterpret_cast<UClass*>(GLoadImages(i).Image);
		BYTE* Data = Old->Defaults.GetData();
		const INT Num = Old->Defaults.Num();
		INT Steps = 0;
		for (UStruct* S = Old; S && Num && Steps < Bound; Steps++)
		{
			for (UField* F = S->Children; F && Steps < Bound; Steps++)
			{
				UField* Was = static_cast<UField*>(ImageOrLive(F));
				if (F->IsA(UProperty::StaticClass()))
				{
					UProperty* P = static_cast<UProperty*>(Was);
					if ((P->PropertyFlags & CPF_NeedCtorLink) && P->Offset >= 0 && P->GetSize() > 0 &&
					    P->Offset + P->GetSize() <= Num)
						P->DestroyValue(Data + P->Offset);
				}
				F = Was->Next;
			}
			S = S->SuperField ? static_cast<UStruct*>(ImageOrLive(S->SuperField)) : nullptr;
		}
		Old->Defaults.Empty();
	}
	for (INT i = 0; i < GLoadImages.Num(); i++)
	{
		FLoadImage& I = GLoadImages(i);
		UObject* Old = ImageObject(I);
		// A natively declared array's element is native too; once the array
		// is replaced, the loaded one brings its own element and the old one
		// is garbage like any other object.
		if (I.Live->IsA(UArrayProperty::StaticClass()))
		{
			UProperty* Inner = reinterpret_cast<UArrayProperty*>(Old)->Inner;
			if (Inner && Inner != static_cast<UArrayProperty*>(I.Live)->Inner && Inner->GetOuter() == I.Live)
				Inner->ClearFlags(RF_Native);
		}
		Old->~UObject();
		appFree(I.Image);
	}
	GLoadImages.Empty();
	unguard;
}
