// Vertex streams and index buffers on OpenGL: the cached kinds, the quad
// index buffer, the dynamic vertex block, stream binding and drawing.
#include "OpenGLDrv.h"

#include <algorithm>

namespace
{
// Turns engine vertex streams and index buffers into data OpenGL can draw from, held in buffer
// objects when the vertex buffer extension is present and in plain memory otherwise. Binding a
// static source looks up its cached copy, refills that copy when the revision differs, and records
// it in CurrentState. Dynamic sources go through one shared vertex stream and one shared index
// buffer, whose add calls return where the data begins. Binding sets StreamsChanged, and
// DrawPrimitive later has CommitStreams turn the recorded state into GL array pointers. The
// dynamic quad path must run in order: lock, fill the lent memory, then draw, which unlocks.
typedef UOpenGLRenderDevice GL;

// Largest dynamic vertex block LockDynBuffer lends.
constexpr QWORD MaxDynamicBytes = 64ull << 20;

// The absolute size of a stream (a negative size asks a restart).
INT AbsSize(INT Size)
{
	// Negating 0x80000000 would overflow an INT, so that one value maps to 0x7FFFFFFF; -2400, for
	// example, simply gives 2400.
	return Size < 0 ? (Size == INT(0x80000000) ? 0x7FFFFFFF : -Size) : Size;
}

// Copies a stream's vertices into Dest and reorders its colours.
void StageStream(FVertexStream* Source, BYTE* Dest, INT Size)
{
	// The copy must be fresh before the reorder: reordering the same bytes a second time would
	// scramble or undo the colours.
	Source->GetStreamData(Dest);
	// Streams that hint dynamic keep the byte order their source wrote; both buffer kinds treat
	// them alike.
	if (!Source->HintDynamic())
	{
		FVertexComponent Components[MAX_VERTEX_COMPONENTS];
		const INT Num = std::clamp(Source->GetComponents(Components), 0, INT(MAX_VERTEX_COMPONENTS));
		appOpenGLReorderColors(Dest, Size, Source->GetStride(), Components, Num);
	}
}
} // namespace

// Walks the component list to find the byte offset of each colour, then rewrites that colour in
// place in every whole vertex. Components are taken as tightly packed in list order, so the list
// must match the real vertex layout. Bytes after the last whole vertex are left alone.
void appOpenGLReorderColors(BYTE* Data, INT Size, INT Stride, const FVertexComponent* Components, INT NumComponents)
{
	if (Stride <= 0 || Size <= 0)
		return;
	const INT Count = Size / Stride;
	INT Offset = 0;
	for (INT c = 0; c < NumComponents; c++)
	{
		const INT Bytes = appComponentSize(Components[c].Type);
		// A colour whose four bytes would cross the stride is skipped, since in the last vertex it
		// could reach past the end of the data.
		if (Components[c].Type == CT_Color && Offset + 4 <= Stride)
		{
			for (INT v = 0; v < Count; v++)
			{
				BYTE* P = Data + static_cast<SIZE_T>(v) * Stride + Offset;
				// Bytes 1 2 3 4 become 4 1 2 3 here, a rotation by one; the other branch swaps the
				// first and third and gives 3 2 1 4. GL reads an unsigned byte colour as red,
				// green, blue, alpha.
				if (GIsOpenGLRevComps)
				{
					const BYTE B3 = P[3];
					P[3] = P[2];
					P[2] = P[1];
					P[1] = P[0];
					P[0] = B3;
				}
				else
				{
					const BYTE B0 = P[0];
					P[0] = P[2];
					P[2] = B0;
				}
			}
		}
		Offset += Bytes;
	}
}

/*-----------------------------------------------------------------------------
    Client-array vertex stream.
-----------------------------------------------------------------------------*/

void FOpenGLVertexStreamARB_VA::Cache(FVertexStream* SourceStream)
{
	// A negative size is a restart request for the appending path; here just its magnitude
	// matters, because the whole copy is replaced.
	const INT Size = AbsSize(SourceStream->GetSize());
	if (Size != CachedSize || Data.Num() != Size)
	{
		Data.Empty(Size);
		Data.Add(Size);
	}
	StageStream(SourceStream, Data.GetData(), Size);
	CachedSize = Size;
	CachedRevision = SourceStream->GetRevision();
}

// Drops the old contents and rewinds Tail, so vertices appended earlier can't be drawn afterwards.
void FOpenGLVertexStreamARB_VA::Reallocate(INT NewSize)
{
	GLog->Logf(TEXT("Allocating %u byte dynamic vertex buffer."), DWORD(NewSize));
	Data.Empty(NewSize);
	Data.Add(NewSize);
	CachedSize = NewSize;
	Tail = 0;
}

namespace
{
// The append rule shared by the appending kinds: where the source's
// vertices go (a byte offset), after resetting Tail when needed.
INT AppendOffset(INT& Tail, INT CachedSize, INT RawSize, INT Stride)
{
	// The sums are done in 64 bits because Tail, size and stride together could overflow an INT.
	const QWORD S = static_cast<QWORD>(AbsSize(RawSize));
	const QWORD T = static_cast<QWORD>(Stride);
	// Tail restarts at 0 when the source asks for it with a negative size, when the data plus one
	// stride of rounding room would not fit, or when the end would lie beyond 65535 vertices of
	// this stride.
	if (RawSize < 0 || static_cast<QWORD>(CachedSize) < T + Tail + S || (T + Tail + S) / T > 65535)
		Tail = 0;
	// Rounds up to a whole vertex of the new stride, since the previous append may have used
	// another one. With Tail 100 and stride 24 the offset is (123 / 24) * 24 = 120, which is
	// vertex 5.
	return static_cast<INT>(((static_cast<QWORD>(Tail) + T - 1) / T) * T);
}
} // namespace

// Appends behind the earlier vertices and returns the number of the first new one, counted in the
// source's own stride. The stride must be above zero because it is a divisor; SetDynamicStream
// refuses other streams before calling this.
INT FOpenGLVertexStreamARB_VA::AddVertices(FVertexStream* SourceStream)
{
	check(IsDynamicVB);
	const INT Size = AbsSize(SourceStream->GetSize());
	const INT Stride = SourceStream->GetStride();
	// Growing comes first: AppendOffset can rewind Tail but not enlarge the block, so the source
	// must already fit from offset 0.
	if (CachedSize < Size)
		Reallocate(Size);
	const INT Offset = AppendOffset(Tail, CachedSize, SourceStream->GetSize(), Stride);
	SourceStream->GetStreamData(Data.GetData() + Offset);
	Tail = Offset + Size;
	return Offset / Stride;
}

/*-----------------------------------------------------------------------------
    Buffer-object vertex stream.
-----------------------------------------------------------------------------*/

FOpenGLVertexStreamARB_VBO::~FOpenGLVertexStreamARB_VBO() noexcept(false)
{
	// The name can be deleted only while the GL context is valid and the extension function was
	// loaded.
	if (BufferName && RenDev->ValidContext && GL::glDeleteBuffersARB)
		GL::glDeleteBuffersARB(1, &BufferName);
}

void FOpenGLVertexStreamARB_VBO::Cache(FVertexStream* SourceStream)
{
	const INT Size = AbsSize(SourceStream->GetSize());
	const UBOOL Dynamic = SourceStream->HintDynamic();
	const UBOOL New = !BufferName;
	if (New)
		GL::glGenBuffersARB(1, &BufferName);
	GL::glBindBufferARB(GL_ARRAY_BUFFER_ARB, BufferName);
	// Storage is respecified when the buffer is new or the size differs; otherwise a dynamic
	// source is mapped straight over the existing storage.
	if (New || Size != CachedSize)
		GL::glBufferDataARB(GL_ARRAY_BUFFER_ARB, Size, nullptr, Dynamic ? GL_DYNAMIC_DRAW_ARB : GL_STATIC_DRAW_ARB);
	if (Dynamic)
	{
		if (void* Mapped = GL::glMapBufferARB(GL_ARRAY_BUFFER_ARB, GL_WRITE_ONLY_ARB))
		{
			SourceStream->GetStreamData(Mapped);
			// GL does not allow drawing from a mapped buffer, so it is unmapped as soon as the
			// vertices are written.
			GL::glUnmapBufferARB(GL_ARRAY_BUFFER_ARB);
		}
		else
			GLog->Logf(TEXT("OpenGL: could not map a vertex buffer"));
	}
	else
	{
		// Grows the shared scratch memory to twice the need, so slightly larger streams don't grow
		// it again. With 1000 bytes held and 3000 needed, adding 5000 gives 6000.
		if (RenDev->ScratchBuffer.Num() < Size)
			RenDev->ScratchBuffer.Add(Size * 2 - RenDev->ScratchBuffer.Num());
		// Static vertices are staged in system memory because the colour reorder reads bytes back,
		// which a write-only mapping does not permit.
		StageStream(SourceStream, RenDev->ScratchBuffer.GetData(), Size);
		GL::glBufferDataARB(GL_ARRAY_BUFFER_ARB, Size, RenDev->ScratchBuffer.GetData(), GL_STATIC_DRAW_ARB);
	}
	Allocated = 1;
	CachedSize = Size;
	CachedRevision = SourceStream->GetRevision();
}

// Only records the capacity and makes sure a buffer name exists; AddVertices creates the storage.
// It must run before the first AddVertices, which binds BufferName without generating it.
void FOpenGLVertexStreamARB_VBO::Reallocate(INT NewSize)
{
	GLog->Logf(TEXT("Allocating dynamic vertex buffer."));
	if (!BufferName)
		GL::glGenBuffersARB(1, &BufferName);
	CachedSize = NewSize;
	Tail = 0;
}

INT FOpenGLVertexStreamARB_VBO::AddVertices(FVertexStream* SourceStream)
{
	check(IsDynamicVB);
	const INT Size = AbsSize(SourceStream->GetSize());
	// The whole buffer is specified again; it must hold the source.
	if (CachedSize < Size)
		CachedSize = Size;
	GL::glBindBufferARB(GL_ARRAY_BUFFER_ARB, BufferName);
	// Passing null discards the old contents, which lets the driver hand out fresh storage while
	// earlier draws still read the previous one. This is why nothing is appended here and each
	// source starts at vertex 0.
	GL::glBufferDataARB(GL_ARRAY_BUFFER_ARB, CachedSize, nullptr, GL_DYNAMIC_DRAW_ARB);
	if (void* Mapped = GL::glMapBufferARB(GL_ARRAY_BUFFER_ARB, GL_WRITE_ONLY_ARB))
	{
		SourceStream->GetStreamData(Mapped);
		GL::glUnmapBufferARB(GL_ARRAY_BUFFER_ARB);
	}
	else
		GLog->Logf(TEXT("OpenGL: could not map the dynamic vertex buffer"));
	// The source's vertices are all the buffer holds now.
	Tail = Size;
	return 0;
}

/*-----------------------------------------------------------------------------
    Index buffers.
-----------------------------------------------------------------------------*/

namespace
{
// An index buffer of 0 or 1 bytes is kept as one 16-bit index.
INT IndexBytes(FIndexBuffer* Source)
{
	// The result is never below 2, even for a negative size, so a cached index buffer never has
	// zero bytes.
	const INT Size = Source->GetSize();
	return Size < 3 ? 2 : Size;
}
} // namespace

void FOpenGLIndexBufferARB::Cache(FIndexBuffer* SourceIndexBuffer)
{
	const INT Size = IndexBytes(SourceIndexBuffer);
	if (Size != CachedSize)
	{
		// Drawing passes GL_UNSIGNED_SHORT, so wider indices would be misread.
		check(SourceIndexBuffer->GetIndexSize() == sizeof(_WORD));
		Data.Empty(Size);
		Data.AddZeroed(Size);
		CachedSize = Size;
	}
	if (CachedRevision != SourceIndexBuffer->GetRevision())
	{
		// An empty source still gets two bytes of storage from IndexBytes, but there is nothing to
		// copy into them.
		if (SourceIndexBuffer->GetSize() > 0)
			SourceIndexBuffer->GetContents(Data.GetData());
		CachedRevision = SourceIndexBuffer->GetRevision();
	}
}

void FOpenGLIndexBufferARB::Reallocate(INT NewSize)
{
	GLog->Logf(TEXT("Allocating %u byte dynamic index buffer."), DWORD(NewSize));
	Data.Empty(NewSize);
	Data.Add(NewSize);
	CachedSize = NewSize;
	Tail = 0;
}

// Appends the indices and returns the position of the first one, to be used as FirstIndex when
// drawing. With Tail at 100 bytes and 16-bit indices it returns 50, and 12 more bytes move Tail to
// 112.
INT FOpenGLIndexBufferARB::AddIndices(FIndexBuffer* SourceIndexBuffer)
{
	const INT Size = std::max(SourceIndexBuffer->GetSize(), 0);
	const INT IndexSize = SourceIndexBuffer->GetIndexSize();
	if (CachedSize < Size)
		Reallocate(Size);
	// When the remaining room is too small, writing restarts at the front and overwrites older
	// indices; the buffer does not grow for this.
	if (CachedSize < Size + Tail)
		Tail = 0;
	const INT Old = Tail;
	SourceIndexBuffer->GetContents(Data.GetData() + Tail);
	Tail += Size;
	return Old / IndexSize;
}

FOpenGLIndexBufferARB_VBO::~FOpenGLIndexBufferARB_VBO() noexcept(false)
{
	if (BufferName && RenDev->ValidContext && GL::glDeleteBuffersARB)
		GL::glDeleteBuffersARB(1, &BufferName);
}

// Serves static sources only; the dynamic buffer is filled through AddIndices. The contents are
// rewritten on each call, so callers compare revisions first.
void FOpenGLIndexBufferARB_VBO::Cache(FIndexBuffer* SourceIndexBuffer)
{
	check(!IsDynamicIB);
	const INT Size = IndexBytes(SourceIndexBuffer);
	const UBOOL New = !BufferName;
	if (New)
		GL::glGenBuffersARB(1, &BufferName);
	GL::glBindBufferARB(GL_ELEMENT_ARRAY_BUFFER_ARB, BufferName);
	if (New || Size != CachedSize)
		GL::glBufferDataARB(GL_ELEMENT_ARRAY_BUFFER_ARB, Size, nullptr, GL_STATIC_DRAW_ARB);
	if (void* Mapped = GL::glMapBufferARB(GL_ELEMENT_ARRAY_BUFFER_ARB, GL_WRITE_ONLY_ARB))
	{
		if (SourceIndexBuffer->GetSize() > 0)
			SourceIndexBuffer->GetContents(Mapped);
		GL::glUnmapBufferARB(GL_ELEMENT_ARRAY_BUFFER_ARB);
	}
	else
		GLog->Logf(TEXT("OpenGL: could not map an index buffer"));
	CachedSize = Size;
	CachedRevision = SourceIndexBuffer->GetRevision();
}

// Sets the capacity and the name but allocates no storage; AddIndices does that at its first use.
void FOpenGLIndexBufferARB_VBO::Reallocate(INT NewSize)
{
	check(IsDynamicIB);
	GLog->Logf(TEXT("Allocating dynamic index buffer."));
	if (!BufferName)
		GL::glGenBuffersARB(1, &BufferName);
	CachedSize = NewSize;
	Tail = 0;
}

INT FOpenGLIndexBufferARB_VBO::AddIndices(FIndexBuffer* SourceIndexBuffer)
{
	const INT Size = std::max(SourceIndexBuffer->GetSize(), 0);
	if (CachedSize < Size)
		CachedSize = Size;
	GL::glBindBufferARB(GL_ELEMENT_ARRAY_BUFFER_ARB, BufferName);
	// The whole buffer is replaced per call, as for dynamic vertices, so the first index is always
	// 0.
	GL::glBufferDataARB(GL_ELEMENT_ARRAY_BUFFER_ARB, CachedSize, nullptr, GL_DYNAMIC_DRAW_ARB);
	if (void* Mapped = GL::glMapBufferARB(GL_ELEMENT_ARRAY_BUFFER_ARB, GL_WRITE_ONLY_ARB))
	{
		SourceIndexBuffer->GetContents(Mapped);
		GL::glUnmapBufferARB(GL_ELEMENT_ARRAY_BUFFER_ARB);
	}
	else
		GLog->Logf(TEXT("OpenGL: could not map the dynamic index buffer"));
	return 0;
}

/*-----------------------------------------------------------------------------
    The device's own resources.
-----------------------------------------------------------------------------*/

void FQuadIndexBuffer::GetContents(void* Data)
{
	_WORD Indices[6];
	BYTE* Out = static_cast<BYTE*>(Data);
	// Each quad becomes two triangles sharing the diagonal from its first to its third corner.
	// Quad 2 starts at vertex 8 and yields 8, 9, 10 and 8, 10, 11. Dest must hold 12 bytes per
	// quad.
	for (INT k = 0; k < NumQuads; k++)
	{
		// Vertex numbers are 16-bit, so NumQuads * 4 must not exceed 65536 or they would wrap
		// around.
		const _WORD v = static_cast<_WORD>(k * 4);
		Indices[0] = v;
		Indices[1] = v + 1;
		Indices[2] = v + 2;
		Indices[3] = v;
		Indices[4] = v + 2;
		Indices[5] = v + 3;
		appMemcpy(Out + k * sizeof(Indices), Indices, sizeof(Indices));
	}
}

// Lists the components whose flag bits are set, lowest bit first. That order is also the byte
// order the writer of the vertices must follow: flags 0x15 (bits 0, 2 and 4) mean position at byte
// 0, diffuse at 12 and the first texture coordinates at 16.
INT FDynVertStream::GetComponents(FVertexComponent* Components)
{
	static const FVertexComponent ByBit[6] = {
	    FVertexComponent(CT_Float3, FVF_Position), FVertexComponent(CT_Float3, FVF_Normal),
	    FVertexComponent(CT_Color, FVF_Diffuse),   FVertexComponent(CT_Color, FVF_Specular),
	    FVertexComponent(CT_Float2, FVF_TexCoord0), FVertexComponent(CT_Float2, FVF_TexCoord0 + 1),
	};
	INT Num = 0;
	for (INT b = 0; b < 6; b++)
		if (ComponentFlags & (1u << b))
			Components[Num++] = ByBit[b];
	return Num;
}

void FDynVertStream::GetStreamData(void* Dest)
{
	if (Size > 0)
		appMemcpy(Dest, Data.GetData(), Size);
}

/*-----------------------------------------------------------------------------
    Binding.
-----------------------------------------------------------------------------*/

namespace
{
FOpenGLVertexStream* NewVertexStream(UOpenGLRenderDevice* RenDev, QWORD CacheId, UBOOL Dynamic)
{
	// The choice must match the test in CommitStreams and DrawPrimitive, which use buffer names
	// and zero-based addresses under the same condition.
	if (GL::SUPPORTS_GL_ARB_vertex_buffer_object)
		return new FOpenGLVertexStreamARB_VBO(RenDev, CacheId, Dynamic);
	return new FOpenGLVertexStreamARB_VA(RenDev, CacheId, Dynamic);
}

FOpenGLIndexBuffer* NewIndexBuffer(UOpenGLRenderDevice* RenDev, QWORD CacheId, UBOOL Dynamic)
{
	if (GL::SUPPORTS_GL_ARB_vertex_buffer_object)
		return new FOpenGLIndexBufferARB_VBO(RenDev, CacheId, Dynamic);
	return new FOpenGLIndexBufferARB(RenDev, CacheId, Dynamic);
}

// A stream's declaration slot; false (with a warning) for a stream that
// cannot be bound: a stride of 0 or less has no vertices to address.
bool DeclareStream(FVertexStream* Stream, FStreamDeclaration& Slot)
{
	if (!Stream || Stream->GetStride() <= 0)
	{
		GLog->Logf(TEXT("OpenGL: refusing a vertex stream without a stride"));
		return false;
	}
	Slot.NumComponents = std::clamp(Stream->GetComponents(Slot.Components), 0, INT(MAX_VERTEX_COMPONENTS));
	return true;
}
} // namespace

// Binds a set of cached streams and returns the number of bytes uploaded, 0 when the copies were
// current. All declarations are checked before CurrentState is touched, so one refused stream
// leaves the previous binding intact.
INT FOpenGLRenderInterface::SetVertexStreams(EVertexShader Shader, FVertexStream** Streams, INT NumStreams)
{
	guardSlow(FOpenGLRenderInterface::SetVertexStreams);
	NumStreams = std::clamp(NumStreams, 0, INT(MAX_VERTEX_STREAMS));
	FShaderDeclaration Declaration;
	for (INT s = 0; s < NumStreams; s++)
		if (!DeclareStream(Streams[s], Declaration.Streams[s]))
			return 0;
	// Clears slots left over from a larger previous set. This needs the old NumStreams, so it runs
	// before the new count is stored.
	for (INT s = NumStreams; s < CurrentState->NumStreams; s++)
	{
		CurrentState->Streams[s] = nullptr;
		CurrentState->StreamStrides[s] = 0;
	}
	Declaration.NumStreams = NumStreams;
	CurrentState->VertexShader = RenDev->GetVertexShader(Shader, Declaration);

	INT Uploaded = 0;
	for (INT s = 0; s < NumStreams; s++)
	{
		FVertexStream* Source = Streams[s];
		FOpenGLResource* Found = RenDev->GetCachedResource(Source->GetCacheId());
		FOpenGLVertexStream* Cached = Found ? Found->GetVertexStream() : nullptr;
		if (!Cached)
			Cached = NewVertexStream(RenDev, Source->GetCacheId(), 0);
		// An unchanged revision means the cached copy still matches, so a source must change its
		// revision whenever its data changes.
		if (Cached->CachedRevision != Source->GetRevision())
		{
			Cached->Cache(Source);
			Uploaded += AbsSize(Source->GetSize());
		}
		Cached->LastFrameUsed = RenDev->FrameCounter;
		CurrentState->Streams[s] = Cached;
		CurrentState->StreamStrides[s] = Source->GetStride();
	}
	CurrentState->NumStreams = NumStreams;
	StreamsChanged = 1;
	return Uploaded;
	unguardSlow;
}

// Copies the stream into the shared dynamic stream and binds it alone in slot 0. The result is the
// first vertex, to be passed on as the base for drawing. A refused stream also returns 0 but
// leaves the earlier binding in place.
INT FOpenGLRenderInterface::SetDynamicStream(EVertexShader Shader, FVertexStream* Stream)
{
	guardSlow(FOpenGLRenderInterface::SetDynamicStream);
	FShaderDeclaration Declaration;
	if (!DeclareStream(Stream, Declaration.Streams[0]))
		return 0;
	Declaration.NumStreams = 1;
	if (!RenDev->DynamicStream)
	{
		RenDev->DynamicStream = NewVertexStream(RenDev, 0, 1);
		RenDev->DynamicStream->Reallocate(65536);
	}
	const INT First = RenDev->DynamicStream->AddVertices(Stream);
	for (INT s = 1; s < MAX_VERTEX_STREAMS; s++)
	{
		CurrentState->Streams[s] = nullptr;
		CurrentState->StreamStrides[s] = 0;
	}
	CurrentState->Streams[0] = RenDev->DynamicStream;
	CurrentState->StreamStrides[0] = Stream->GetStride();
	CurrentState->NumStreams = 1;
	CurrentState->VertexShader = RenDev->GetVertexShader(Shader, Declaration);
	StreamsChanged = 1;
	return First;
	unguardSlow;
}

// Binds a cached index buffer, uploading it when its revision differs, and returns the uploaded
// bytes. Null unbinds, which makes later draws non-indexed. BaseVertexIndex is not added to the
// indices; CommitStreams shifts the vertex pointers by it.
INT FOpenGLRenderInterface::SetIndexBuffer(FIndexBuffer* IndexBuffer, INT BaseVertexIndex)
{
	guardSlow(FOpenGLRenderInterface::SetIndexBuffer);
	INT Uploaded = 0;
	if (!IndexBuffer)
	{
		if (CurrentState->IndexBuffer)
		{
			CurrentState->IndexBuffer = nullptr;
			CurrentState->IndexBufferBase = 0;
		}
	}
	else
	{
		FOpenGLResource* Found = RenDev->GetCachedResource(IndexBuffer->GetCacheId());
		FOpenGLIndexBuffer* Cached = Found ? Found->GetIndexBuffer() : nullptr;
		if (!Cached)
			Cached = NewIndexBuffer(RenDev, IndexBuffer->GetCacheId(), 0);
		if (Cached->CachedRevision != IndexBuffer->GetRevision())
		{
			Cached->Cache(IndexBuffer);
			Uploaded = IndexBuffer->GetSize();
		}
		Cached->LastFrameUsed = RenDev->FrameCounter;
		CurrentState->IndexBuffer = Cached;
		CurrentState->IndexBufferBase = BaseVertexIndex;
	}
	StreamsChanged = 1;
	return Uploaded;
	unguardSlow;
}

// The returned first index must be given to DrawPrimitive as FirstIndex, because the buffer may
// still hold indices from earlier calls in front of it.
INT FOpenGLRenderInterface::SetDynamicIndexBuffer(FIndexBuffer* IndexBuffer, INT BaseVertexIndex)
{
	guardSlow(FOpenGLRenderInterface::SetDynamicIndexBuffer);
	check(IndexBuffer->GetIndexSize() == sizeof(_WORD));
	if (!RenDev->DynamicIndices)
	{
		RenDev->DynamicIndices = NewIndexBuffer(RenDev, 0, 1);
		RenDev->DynamicIndices->Reallocate(32768);
	}
	const INT First = RenDev->DynamicIndices->AddIndices(IndexBuffer);
	CurrentState->IndexBuffer = RenDev->DynamicIndices;
	CurrentState->IndexBufferBase = BaseVertexIndex;
	StreamsChanged = 1;
	return First;
	unguardSlow;
}

/*-----------------------------------------------------------------------------
    Drawing.
-----------------------------------------------------------------------------*/

void FOpenGLRenderInterface::CommitStreams(INT FirstIndex, INT Pass)
{
	guardSlow(FOpenGLRenderInterface::CommitStreams);
	FOpenGLSavedState& S = *CurrentState;
	// Neither GL draw call used here takes a base vertex, so the base is folded into the array
	// addresses. With base 5, stride 24 and a component at offset 12, the address moves by 132
	// bytes. Without an index buffer FirstIndex is a first vertex and is folded in too.
	const INT Base = S.IndexBufferBase + (S.IndexBuffer ? 0 : FirstIndex);
	UBOOL HasNormals = 0, HasDiffuse = 0;
	// A second colour (a mesh's own vertex colours) met before any first.
	UBOOL HasSpecular = 0;
	struct FTexCoordArray
	{
		INT Floats;
		INT Stride;
		const BYTE* Address;
	};
	FTexCoordArray TexCoords[8];
	INT NumTexCoords = 0;
	const FShaderDeclaration* Declaration = S.VertexShader ? &S.VertexShader->Declaration : nullptr;
	for (INT s = 0; s < S.NumStreams && Declaration && s < Declaration->NumStreams; s++)
	{
		FOpenGLVertexStream* Stream = S.Streams[s];
		if (!Stream)
			continue;
		const INT Stride = S.StreamStrides[s];
		const BYTE* Data = Stream->GetVertexData();
		if (GL::SUPPORTS_GL_ARB_vertex_buffer_object)
		{
			GL::glBindBufferARB(GL_ARRAY_BUFFER_ARB, Stream->GetBufferName());
			Data = nullptr;
		}
		const FStreamDeclaration& Decl = Declaration->Streams[s];
		INT Offset = 0;
		for (INT c = 0; c < Decl.NumComponents; c++)
		{
			const FVertexComponent& C = Decl.Components[c];
			// Addresses into a bound buffer object are offsets from 0.
			const BYTE* Address = reinterpret_cast<const BYTE*>(
			    reinterpret_cast<uintptr_t>(Data) + static_cast<uintptr_t>(Base) * Stride + Offset);
			switch (C.Function)
			{
			case FVF_Position:
				// A position must be the first component of its stream.
				check(Offset == 0);
				GL::glVertexPointer(3, GL_FLOAT, Stride, Address);
				break;
			case FVF_Normal:
				GL::glNormalPointer(GL_FLOAT, Stride, Address);
				HasNormals = 1;
				break;
			case FVF_Diffuse:
				GL::glColorPointer(4, GL_UNSIGNED_BYTE, Stride, Address);
				HasDiffuse = 1;
				break;
			case FVF_Specular:
				// Pointed at while its buffer is bound; a first colour
				// met later takes the array over.
				if (!HasDiffuse && Stride > 0)
				{
					GL::glColorPointer(4, GL_UNSIGNED_BYTE, Stride, Address);
					HasSpecular = 1;
				}
				break;
			default:
				if (C.Function >= FVF_TexCoord0 && C.Function <= FVF_TexCoord7 && NumTexCoords < 8)
					TexCoords[NumTexCoords++] = FTexCoordArray{appComponentSize(C.Type) / 4, Stride, Address};
				break;
			}
			// Components that no case handles still advance the offset, or everything after them
			// would be read from the wrong bytes.
			Offset += appComponentSize(C.Type);
		}
	}
	if (HasNormals)
		GL::glEnableClientState(GL_NORMAL_ARRAY);
	else
		GL::glDisableClientState(GL_NORMAL_ARRAY);
	// Without a first colour the second one (the vertices' own colours,
	// e.g. a static mesh's colour stream) is the vertex colour of a lit
	// draw; GL has one colour array for both, and a draw with every
	// lighting switch off (projected textures) keeps plain white.
	const UBOOL HasColors = !HasDiffuse && HasSpecular && (S.UseStaticLighting || S.UseDynamicLighting);
	if ((HasDiffuse && S.UseStaticLighting) || HasColors)
		GL::glEnableClientState(GL_COLOR_ARRAY);
	else
		GL::glDisableClientState(GL_COLOR_ARRAY);
	// With the colour array off, GL uses the current colour. White leaves textures unchanged,
	// while zero makes a first colour that static lighting doesn't use add nothing as emission.
	if (!HasDiffuse && !HasColors)
		GL::glColor4f(1, 1, 1, 1);
	else if (HasDiffuse && !S.UseStaticLighting)
		GL::glColor4f(0, 0, 0, 0);
	// Kept in the state for CommitColorMaterial, which therefore has to run after this method.
	S.VertexStreamHasDiffuse = HasDiffuse;
	S.VertexStreamHasColors = HasColors;

	// A pass outside the valid range gives no material, and then the texture coordinate arrays of
	// all units are switched off.
	FOpenGLMaterialState* Material = (Pass >= 0 && Pass < S.NumMaterialStates) ? S.MaterialStates[Pass] : nullptr;
	const INT StagesUsed = Material ? std::min(Material->StagesUsed, RenDev->NumTextureUnits) : 0;
	if (GL::SUPPORTS_GL_ARB_multitexture && GL::glClientActiveTextureARB)
	{
		for (INT Stage = 0; Stage < RenDev->NumTextureUnits; Stage++)
		{
			GL::glClientActiveTextureARB(GL_TEXTURE0_ARB + Stage);
			INT Entry = -1;
			if (Stage < StagesUsed)
			{
				const INT Index = Material->Stages[Stage].TexCoordIndex;
				// Picks which collected coordinate set feeds the stage: 0 and 13 take the first, 1
				// to 7 the set of that number, and other values none. Sets are numbered in the
				// order they were met across the streams.
				Entry = (Index == 0 || Index == 13) ? 0 : (Index >= 1 && Index <= 7) ? Index : -1;
			}
			if (Entry >= 0 && Entry < NumTexCoords)
			{
				GL::glTexCoordPointer(TexCoords[Entry].Floats, GL_FLOAT, TexCoords[Entry].Stride,
				                      TexCoords[Entry].Address);
				GL::glEnableClientState(GL_TEXTURE_COORD_ARRAY);
			}
			else
				GL::glDisableClientState(GL_TEXTURE_COORD_ARRAY);
		}
		GL::glClientActiveTextureARB(GL_TEXTURE0_ARB);
	}
	StreamsChanged = 0;
	unguardSlow;
}

// Chooses which material property follows the vertex colour under GL lighting.
// ColorMaterialIsVertexColor remembers the mode last sent, so glColorMaterial is called only on a
// change.
void FOpenGLRenderInterface::CommitColorMaterial(const FOpenGLSavedState& S)
{
	static const GLfloat Black[4] = {0, 0, 0, 1};
	static const GLfloat One[4] = {1, 1, 1, 1};
	// Vertex colours are the material lighting multiplies (their alpha the
	// lit alpha); a first colour is light added as emission.
	const UBOOL VertexColor = !S.VertexStreamHasDiffuse && S.VertexStreamHasColors;
	if (VertexColor != ColorMaterialIsVertexColor)
	{
		GL::glColorMaterial(GL_FRONT_AND_BACK, VertexColor ? GL_AMBIENT_AND_DIFFUSE : GL_EMISSION);
		// The tracked colours stay in the material: back to white.
		if (!VertexColor)
		{
			// This must follow the switch to emission: while ambient and diffuse are tracked, GL
			// ignores attempts to set them directly.
			GL::glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, One);
			GL::glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, One);
		}
		ColorMaterialIsVertexColor = VertexColor;
	}
	if (S.VertexStreamHasDiffuse || VertexColor)
		GL::glEnable(GL_COLOR_MATERIAL);
	else
		GL::glDisable(GL_COLOR_MATERIAL);
	// Without a first colour the emission is not tracked, and a value left from an earlier draw
	// would keep glowing.
	if (!S.VertexStreamHasDiffuse)
		GL::glMaterialfv(GL_FRONT_AND_BACK, GL_EMISSION, Black);
}

// Sends pending matrices and lights, then draws the same primitives once per material pass. With
// no material states nothing is drawn. MinIndex and MaxIndex bound the index values before the
// base is applied.
void FOpenGLRenderInterface::DrawPrimitive(EPrimitiveType PrimitiveType, INT FirstIndex, INT NumPrimitives,
                                           INT MinIndex, INT MaxIndex)
{
	guardSlow(FOpenGLRenderInterface::DrawPrimitive);
	if (MatricesChanged)
		CommitMatrices();
	if (LightsChanged)
		CommitLights();
	FOpenGLSavedState& S = *CurrentState;
	for (INT Pass = 0; Pass < S.NumMaterialStates; Pass++)
	{
		SetMaterialBlending(S.MaterialStates[Pass]);
		// The material's fog colour applies to this pass alone; the state's own colour is put back
		// after the draw.
		const UBOOL OverrideFog = S.FogEnabled && S.LastMaterialState && S.LastMaterialState->OverrideFogColor;
		if (OverrideFog)
		{
			const FColor& C = S.LastMaterialState->OverriddenFogColor;
			const GLfloat F[4] = {C.R / 255.0f, C.G / 255.0f, C.B / 255.0f, C.A / 255.0f};
			GL::glFogfv(GL_FOG_COLOR, F);
		}
		const BYTE* IndexBase = nullptr;
		if (S.IndexBuffer)
		{
			IndexBase = S.IndexBuffer->GetIndexData();
			if (GL::SUPPORTS_GL_ARB_vertex_buffer_object)
			{
				GL::glBindBufferARB(GL_ELEMENT_ARRAY_BUFFER_ARB, S.IndexBuffer->GetBufferName());
				IndexBase = nullptr;
			}
		}
		// Pointers are set again when the streams changed, when several passes may map coordinates
		// differently, or when there is no index buffer, since FirstIndex is then part of the
		// addresses.
		if (!S.IndexBuffer || StreamsChanged || S.NumMaterialStates > 1)
			CommitStreams(FirstIndex, Pass);
		GLenum Mode = GL_TRIANGLES;
		INT Elements = 0;
		switch (static_cast<INT>(PrimitiveType))
		{
		case PT_TriangleList:
			Elements = NumPrimitives * 3;
			break;
		case PT_TriangleStrip:
			Mode = GL_TRIANGLE_STRIP;
			// After the first triangle each further one needs a single new vertex: 4 triangles
			// take 6 elements.
			Elements = NumPrimitives + 2;
			break;
		case PT_TriangleFan:
			Mode = GL_TRIANGLE_FAN;
			Elements = NumPrimitives + 2;
			break;
		case PT_PointList:
			Mode = GL_POINTS;
			Elements = NumPrimitives;
			break;
		case PT_LineList:
			Mode = GL_LINES;
			Elements = NumPrimitives * 2;
			break;
		default:
			break;
		}
		if (S.UseDynamicLighting)
			CommitColorMaterial(S);
		if (Elements > 0)
		{
			// The array draw starts at 0 because the pointers already include FirstIndex. The
			// indexed draw instead skips FirstIndex * 2 bytes, so index 30 starts at byte 60.
			if (!S.IndexBuffer)
				GL::glDrawArrays(Mode, 0, Elements);
			else
				GL::glDrawRangeElements(Mode, MinIndex, MaxIndex, Elements, GL_UNSIGNED_SHORT,
				                        reinterpret_cast<const void*>(reinterpret_cast<uintptr_t>(IndexBase) +
				                                                      static_cast<uintptr_t>(FirstIndex) * 2));
		}
		if (OverrideFog)
		{
			const FColor& C = S.FogColor;
			const GLfloat F[4] = {C.R / 255.0f, C.G / 255.0f, C.B / 255.0f, C.A / 255.0f};
			GL::glFogfv(GL_FOG_COLOR, F);
		}
	}
	unguardSlow;
}

// Lends memory for vertices that UnlockDynBuffer or DrawDynQuads later submits. It returns how
// many vertices may be written, which can be fewer than asked; on failure it returns 0 and the
// pointer stays null. The pointer belongs to the shared block and may go stale when a later lock
// grows it.
INT FOpenGLRenderInterface::LockDynBuffer(BYTE** OutBuffer, INT NumVertices, INT Stride, DWORD ComponentFlags)
{
	guardSlow(FOpenGLRenderInterface::LockDynBuffer);
	*OutBuffer = nullptr;
	DynQuadsGranted = 0;
	if (NumVertices <= 0 || Stride <= 0)
		return 0;
	NumVertices = std::min(NumVertices, INT(FQuadIndexBuffer::NumVertices) - 1);
	// The 64-bit product is compared with the limit before it is narrowed, so the cast to INT
	// below cannot lose bits.
	const QWORD Bytes = static_cast<QWORD>(NumVertices) * static_cast<QWORD>(Stride);
	if (Bytes > MaxDynamicBytes)
		return 0;
	FDynVertStream* V = RenDev->DynamicVertices;
	V->Stride = Stride;
	V->ComponentFlags = ComponentFlags;
	V->Size = static_cast<INT>(Bytes);
	if (V->Data.Num() < V->Size)
		V->Data.Add(V->Size - V->Data.Num());
	*OutBuffer = V->Data.GetData();
	V->Revision++;
	// Only whole quads count: 10 vertices grant 2. DrawDynQuads won't draw more than this.
	DynQuadsGranted = NumVertices / 4;
	return NumVertices;
	unguardSlow;
}

// Submits the locked vertices as the only bound stream and returns the vertex number at which they
// start.
INT FOpenGLRenderInterface::UnlockDynBuffer()
{
	return SetDynamicStream(VS_FixedFunction, RenDev->DynamicVertices);
}

// The quads the first bound stream holds from FirstVertex on (the dynamic
// stream holds what was appended to it), at most what the quad index
// buffer indexes; 0 without a stream.
INT FOpenGLRenderInterface::QuadsInBoundStream(INT FirstVertex, INT NumQuads)
{
	const FOpenGLVertexStream* Stream = CurrentState->NumStreams > 0 ? CurrentState->Streams[0] : nullptr;
	const INT Stride = CurrentState->StreamStrides[0];
	if (!Stream || Stride <= 0 || FirstVertex < 0 || NumQuads <= 0)
		return 0;
	// A dynamic stream's CachedSize is its capacity, so Tail marks how far valid data reaches.
	// With Tail 2400, stride 24 and FirstVertex 20, 80 vertices remain, enough for 20 quads.
	const INT Bytes = Stream->IsDynamicVB ? Stream->Tail : Stream->CachedSize;
	const INT Vertices = Bytes / Stride - FirstVertex;
	// A FirstVertex past the end makes the remainder negative, which becomes 0 quads.
	return std::max(0, std::min({NumQuads, Vertices / 4, INT(FQuadIndexBuffer::NumQuads)}));
}

void FOpenGLRenderInterface::DrawDynQuads(INT NumQuads)
{
	guardSlow(FOpenGLRenderInterface::DrawDynQuads);
	if (NumQuads <= 0)
		return;
	// No more quads than the vertices lent and the quad index buffer hold.
	NumQuads = std::min(NumQuads, std::min(DynQuadsGranted, INT(FQuadIndexBuffer::NumQuads)));
	if (NumQuads <= 0)
		return;
	// The base is known only after the append, so the count is checked again against what the
	// stream really holds from there.
	const INT Base = UnlockDynBuffer();
	NumQuads = QuadsInBoundStream(Base, NumQuads);
	if (NumQuads <= 0)
		return;
	SetIndexBuffer(RenDev->QuadIndexBuffer, Base);
	// Each quad is two triangles over four vertices: 3 quads draw 6 triangles with indices 0 to
	// 11, relative to Base.
	DrawPrimitive(PT_TriangleList, 0, NumQuads * 2, 0, NumQuads * 4 - 1);
	unguardSlow;
}

// Draws quads from the stream already bound in slot 0, four consecutive vertices each, starting at
// FirstVertex. It replaces the bound index buffer with the shared quad one and leaves it bound.
void FOpenGLRenderInterface::DrawQuads(INT FirstVertex, INT NumQuads)
{
	guardSlow(FOpenGLRenderInterface::DrawQuads);
	if (NumQuads <= 0)
		return;
	// No more quads than the bound stream holds: the indices never reach
	// past its vertices.
	NumQuads = QuadsInBoundStream(FirstVertex, NumQuads);
	if (NumQuads <= 0)
		return;
	SetIndexBuffer(RenDev->QuadIndexBuffer, FirstVertex);
	DrawPrimitive(PT_TriangleList, 0, NumQuads * 2, 0, NumQuads * 4 - 1);
	unguardSlow;
}
