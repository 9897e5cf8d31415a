// The script-visible render resource classes: objects that only hold
// vertex and index data inside package files (a revision, stream facts and
// the elements). Every field is written by the class's own Serialize, so
// every script property is native and transient.
#pragma once

#include "Core.h"
#include "ZrFontRecords.h"
#include "ZrMemberTable.h"
#include "ZrSkeletalRecords.h"

// Stream types of the vertex-stream classes.
enum EVertexStreamType : DWORD
{
	VST_Vector = 1,
	VST_Color = 2,
	VST_UV = 3,
	VST_Untransformed = 4,
	VST_PosNormTex = 5,
};

enum
{
	// Package versions that store a vertex buffer's stream flags after its
	// data (older ones have none; newer ones store them with the facts).
	VER_STREAM_FLAGS_AFTER_DATA = 73,
	VER_STREAM_FACTS = 75,
};

class URenderResource : public UObject
{
	DECLARE_CLASS(URenderResource, UObject, CLASS_Abstract, Engine)
public:
	INT Revision;
	INT RenderResourcePad; // keeps subclasses on the script linker's 8-byte boundary

	URenderResource() {}
	void Serialize(FArchive& Ar) override;
};

#define ZR_URENDERRESOURCE_MEMBERS(M)                                                                                  \
	M(INT, INT, Revision, 1, DWORD(CPF_Native) | CPF_Transient, "")                                                    \
	M(INT, INT, RenderResourcePad, 1, DWORD(CPF_Native) | CPF_Transient, "")
ZR_MEMBER_TABLE(URenderResource, ZR_URENDERRESOURCE_MEMBERS, ZR_NO_EVENTS)

class UVertexStreamBase : public URenderResource
{
	DECLARE_CLASS(UVertexStreamBase, URenderResource, CLASS_Abstract, Engine)
public:
	INT ItemSize;
	DWORD StreamFlags;
	DWORD StreamType;
	INT VertexStreamPad; // keeps the element arrays of subclasses 8-aligned in both layouts

	UVertexStreamBase() {}
	UVertexStreamBase(INT InItemSize, DWORD InStreamType)
	    : ItemSize(InItemSize), StreamFlags(0), StreamType(InStreamType)
	{
	}
	void Serialize(FArchive& Ar) override;

	// The first element, and the elements' bytes (count times ItemSize);
	// each concrete stream class gives its own (the class default object
	// of this abstract class has none).
	virtual void* GetData() { return nullptr; }
	virtual INT GetDataSize() { return 0; }

protected:
	// Refuses a loaded ItemSize other than the element size.
	void CheckItemSize(FArchive& Ar, INT ElementSize);
};

#define ZR_UVERTEXSTREAMBASE_MEMBERS(M)                                                                                \
	M(INT, INT, ItemSize, 1, DWORD(CPF_Native) | CPF_Transient, "")                                                    \
	M(INT, DWORD, StreamFlags, 1, DWORD(CPF_Native) | CPF_Transient, "")                                               \
	M(INT, DWORD, StreamType, 1, DWORD(CPF_Native) | CPF_Transient, "")                                                \
	M(INT, INT, VertexStreamPad, 1, DWORD(CPF_Native) | CPF_Transient, "")
ZR_MEMBER_TABLE(UVertexStreamBase, ZR_UVERTEXSTREAMBASE_MEMBERS, ZR_NO_EVENTS)

// One concrete stream class over element type T.
#define ZR_DECLARE_VERTEX_STREAM(TClass, TElement, ElementBytes, Type)                                                 \
	class TClass : public UVertexStreamBase                                                                            \
	{                                                                                                                  \
		DECLARE_CLASS(TClass, UVertexStreamBase, 0, Engine)                                                            \
	public:                                                                                                            \
		TArray<TElement> Data;                                                                                         \
                                                                                                                       \
		TClass() : UVertexStreamBase(ElementBytes, Type) {}                                                            \
		void Serialize(FArchive& Ar) override;                                                                         \
		void* GetData() override { return Data.GetData(); }                                                            \
		INT GetDataSize() override { return Data.Num() * ItemSize; }                                                   \
	};

ZR_DECLARE_VERTEX_STREAM(UVertexStreamVECTOR, FVector, 12, VST_Vector)
ZR_DECLARE_VERTEX_STREAM(UVertexStreamCOLOR, FColorHack, 4, VST_Color)
ZR_DECLARE_VERTEX_STREAM(UVertexStreamUV, FUV2Data, 8, VST_UV)
ZR_DECLARE_VERTEX_STREAM(UVertexStreamPosNormTex, FPosNormTexData, 40, VST_PosNormTex)
ZR_DECLARE_VERTEX_STREAM(UVertexBuffer, FUntransformedVertex, 44, VST_Untransformed)
#undef ZR_DECLARE_VERTEX_STREAM

#define ZR_UVERTEXSTREAMVECTOR_MEMBERS(M) M(NATIVE, TArray<FVector>, Data, 1, DWORD(CPF_Native) | CPF_Transient, "")
#define ZR_UVERTEXSTREAMCOLOR_MEMBERS(M) M(NATIVE, TArray<FColorHack>, Data, 1, DWORD(CPF_Native) | CPF_Transient, "")
#define ZR_UVERTEXSTREAMUV_MEMBERS(M) M(NATIVE, TArray<FUV2Data>, Data, 1, DWORD(CPF_Native) | CPF_Transient, "")
#define ZR_UVERTEXSTREAMPOSNORMTEX_MEMBERS(M)                                                                          \
	M(NATIVE, TArray<FPosNormTexData>, Data, 1, DWORD(CPF_Native) | CPF_Transient, "")
#define ZR_UVERTEXBUFFER_MEMBERS(M)                                                                                    \
	M(NATIVE, TArray<FUntransformedVertex>, Data, 1, DWORD(CPF_Native) | CPF_Transient, "")
ZR_MEMBER_TABLE(UVertexStreamVECTOR, ZR_UVERTEXSTREAMVECTOR_MEMBERS, ZR_NO_EVENTS)
ZR_MEMBER_TABLE(UVertexStreamCOLOR, ZR_UVERTEXSTREAMCOLOR_MEMBERS, ZR_NO_EVENTS)
ZR_MEMBER_TABLE(UVertexStreamUV, ZR_UVERTEXSTREAMUV_MEMBERS, ZR_NO_EVENTS)
ZR_MEMBER_TABLE(UVertexStreamPosNormTex, ZR_UVERTEXSTREAMPOSNORMTEX_MEMBERS, ZR_NO_EVENTS)
ZR_MEMBER_TABLE(UVertexBuffer, ZR_UVERTEXBUFFER_MEMBERS, ZR_NO_EVENTS)

class UIndexBuffer : public URenderResource
{
	DECLARE_CLASS(UIndexBuffer, URenderResource, 0, Engine)
public:
	TArray<_WORD> Indices;

	UIndexBuffer() {}
	void Serialize(FArchive& Ar) override;
};
#define ZR_UINDEXBUFFER_MEMBERS(M) M(NATIVE, TArray<_WORD>, Indices, 1, DWORD(CPF_Native) | CPF_Transient, "")
ZR_MEMBER_TABLE(UIndexBuffer, ZR_UINDEXBUFFER_MEMBERS, ZR_NO_EVENTS)

class USkinVertexBuffer : public URenderResource
{
	DECLARE_CLASS(USkinVertexBuffer, URenderResource, 0, Engine)
public:
	TArray<FSkinVertex> Vertices;

	USkinVertexBuffer() {}
	void Serialize(FArchive& Ar) override;
};
#define ZR_USKINVERTEXBUFFER_MEMBERS(M)                                                                                \
	M(NATIVE, TArray<FSkinVertex>, Vertices, 1, DWORD(CPF_Native) | CPF_Transient, "")
ZR_MEMBER_TABLE(USkinVertexBuffer, ZR_USKINVERTEXBUFFER_MEMBERS, ZR_NO_EVENTS)
