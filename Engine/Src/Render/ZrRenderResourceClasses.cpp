// The script-visible render resource classes and their package forms.
#include "ZrRenderResourceClasses.h"
#include "ZrStaticMesh.h"

// Registers the script-visible stream and buffer classes and reads or writes their package form.
// Each Serialize runs its base class first and its own fields after, so the order of these calls
// is the stored layout and cannot change without breaking existing packages. The vertex classes
// end in CheckItemSize, which needs the ItemSize their base has handled by then. Small accessors
// at the end expose the legacy vertex and index arrays.
IMPLEMENT_CLASS(URenderResource)
IMPLEMENT_CLASS(UVertexStreamBase)
IMPLEMENT_CLASS(UVertexStreamVECTOR)
IMPLEMENT_CLASS(UVertexStreamCOLOR)
IMPLEMENT_CLASS(UVertexStreamUV)
IMPLEMENT_CLASS(UVertexStreamPosNormTex)
IMPLEMENT_CLASS(UVertexBuffer)
IMPLEMENT_CLASS(UIndexBuffer)
IMPLEMENT_CLASS(USkinVertexBuffer)

void URenderResource::Serialize(FArchive& Ar)
{
	guard(URenderResource::Serialize);
	Super::Serialize(Ar);
	Ar << Revision;
	unguard;
}

void UVertexStreamBase::Serialize(FArchive& Ar)
{
	guard(UVertexStreamBase::Serialize);
	Super::Serialize(Ar);
	// Older packages lack these three values, so the object keeps what it held before the load.
	if (Ar.Ver() >= VER_STREAM_FACTS)
		Ar << ItemSize << StreamFlags << StreamType;
	unguard;
}

void UVertexStreamBase::CheckItemSize(FArchive& Ar, INT ElementSize)
{
	// The device copies count x ItemSize bytes from the elements: a stored
	// size other than the element's would read past them.
	if (Ar.IsLoading() && !Ar.IsError() && ItemSize != ElementSize)
	{
		// ItemSize is corrected before the throw, so an object that outlives the failed load still
		// carries the true element size. A UVertexBuffer stored with 40 is set to 44, and the
		// message names both numbers.
		const INT Stored = ItemSize;
		ItemSize = ElementSize;
		appThrowf(TEXT("%s: item size %i, the elements hold %i bytes"), *GetFullName(), Stored, ElementSize);
	}
}

#define ZR_IMPLEMENT_STREAM_SERIALIZE(TClass, TElement)                                                                \
	void TClass::Serialize(FArchive& Ar)                                                                               \
	{                                                                                                                  \
		guard(TClass::Serialize);                                                                                      \
		Super::Serialize(Ar);                                                                                          \
		Ar << Data;                                                                                                    \
		CheckItemSize(Ar, INT(sizeof(TElement)));                                                                      \
		unguard;                                                                                                       \
	}
ZR_IMPLEMENT_STREAM_SERIALIZE(UVertexStreamVECTOR, FVector)
ZR_IMPLEMENT_STREAM_SERIALIZE(UVertexStreamCOLOR, FColorHack)
ZR_IMPLEMENT_STREAM_SERIALIZE(UVertexStreamUV, FUV2Data)
ZR_IMPLEMENT_STREAM_SERIALIZE(UVertexStreamPosNormTex, FPosNormTexData)
#undef ZR_IMPLEMENT_STREAM_SERIALIZE

void UVertexBuffer::Serialize(FArchive& Ar)
{
	guard(UVertexBuffer::Serialize);
	Super::Serialize(Ar);
	Ar << Data;
	// Two package versions keep the stream flags after the vertices.
	if (Ar.Ver() >= VER_STREAM_FLAGS_AFTER_DATA && Ar.Ver() < VER_STREAM_FACTS)
		Ar << StreamFlags;
	CheckItemSize(Ar, INT(sizeof(FUntransformedVertex)));
	unguard;
}

void UIndexBuffer::Serialize(FArchive& Ar)
{
	guard(UIndexBuffer::Serialize);
	Super::Serialize(Ar);
	Ar << Indices;
	unguard;
}

void USkinVertexBuffer::Serialize(FArchive& Ar)
{
	guard(USkinVertexBuffer::Serialize);
	Super::Serialize(Ar);
	Ar << Vertices;
	unguard;
}

// CheckItemSize compares stored sizes with these sizeof values. Padding or a new member would make
// existing packages fail to load, so the build stops here instead.
static_assert(sizeof(FVector) == 12 && sizeof(FColorHack) == 4 && sizeof(FUV2Data) == 8, "stream elements");
static_assert(sizeof(FPosNormTexData) == 40 && sizeof(FUntransformedVertex) == 44, "stream elements");

/*-----------------------------------------------------------------------------
    The legacy objects of older static meshes.
-----------------------------------------------------------------------------*/

UClass* appLegacyVertexClass()
{
	return UVertexBuffer::StaticClass();
}

UClass* appLegacyIndexClass()
{
	return UIndexBuffer::StaticClass();
}

// The result points into the object and is no copy, so it lasts only as long as the object does.
const TArray<FUntransformedVertex>* appLegacyVertices(UVertexBuffer* Object)
{
	return Object ? &Object->Data : nullptr;
}

const TArray<_WORD>* appLegacyIndices(UIndexBuffer* Object)
{
	return Object ? &Object->Indices : nullptr;
}
