// The small native render resources.
#include "ZrRenderResource.h"
#include "ZrTexture.h"

#include <meshoptimizer.h>
#include <vector>

// Keeps index and colour data in memory and copies it out as flat bytes, reorders triangle indices
// for drawing, and supplies a one-colour texture. The copying getters rely on the caller for a
// large enough destination. CacheOptimize and Stripify widen the 16-bit indices, run meshoptimizer
// over the whole triangles, write the result back in place and raise Revision. The hook below
// gives a dying auxiliary render target the device to flush.
URenderDevice* (*GAuxRenderTargetDevice)() = nullptr;

void FRawIndexBuffer::GetContents(void* Data)
{
	if (Indices.Num())
		appMemcpy(Data, Indices.GetData(), SIZE_T(Indices.Num()) * sizeof(_WORD));
}

namespace
{
// The indices widened for the optimizer, and the vertex count they imply
// (the largest index plus one).
std::vector<unsigned int> WideIndices(const TArray<_WORD>& Indices, size_t& VertexCount)
{
	std::vector<unsigned int> Wide(size_t(Indices.Num()));
	VertexCount = 0;
	for (INT i = 0; i < Indices.Num(); i++)
	{
		Wide[size_t(i)] = Indices(i);
		if (size_t(Indices(i)) + 1 > VertexCount)
			VertexCount = size_t(Indices(i)) + 1;
	}
	return Wide;
}
} // namespace

// Triangles change places but still name the same vertices, so the vertex streams need no change.
// Of 8 indices, 8 - 8 % 3 = 6 are reordered.
void FRawIndexBuffer::CacheOptimize()
{
	guard(FRawIndexBuffer::CacheOptimize);
	// Whole triangles only; a trailing partial triangle stays where it is.
	const INT ListCount = Indices.Num() - Indices.Num() % 3;
	if (ListCount <= 0)
		return;
	size_t VertexCount = 0;
	std::vector<unsigned int> Wide = WideIndices(Indices, VertexCount);
	std::vector<unsigned int> Out(static_cast<size_t>(ListCount));
	meshopt_optimizeVertexCache(Out.data(), Wide.data(), size_t(ListCount), VertexCount);
	for (INT i = 0; i < ListCount; i++)
		Indices(i) = _WORD(Out[size_t(i)]);
	Revision++;
	unguard;
}

// Returns the strip's triangle count, joining triangles included: 0 1 2, 2 1 3 can become 0 1 2 3,
// giving 4 - 2 = 2. A trailing partial triangle is dropped here.
INT FRawIndexBuffer::Stripify()
{
	guard(FRawIndexBuffer::Stripify);
	const INT ListCount = Indices.Num() - Indices.Num() % 3;
	if (ListCount <= 0)
		return 0;
	size_t VertexCount = 0;
	std::vector<unsigned int> Wide = WideIndices(Indices, VertexCount);
	std::vector<unsigned int> Strip(meshopt_stripifyBound(size_t(ListCount)));
	// Restart index 0: strips are joined by degenerate triangles, so the
	// device draws each section as one strip.
	const size_t Count = meshopt_stripify(Strip.data(), Wide.data(), size_t(ListCount), VertexCount, 0);
	Indices.Empty(INT(Count));
	for (size_t i = 0; i < Count; i++)
		Indices.AddItem(_WORD(Strip[i]));
	Revision++;
	return Count >= 2 ? INT(Count) - 2 : 0;
	unguard;
}

void FRaw32BitIndexBuffer::GetContents(void* Data)
{
	if (Indices.Num())
		appMemcpy(Data, Indices.GetData(), SIZE_T(Indices.Num()) * sizeof(DWORD));
}

INT FRawColorStream::GetComponents(FVertexComponent* Components)
{
	Components[0] = FVertexComponent(CT_Color, FVF_Diffuse);
	return 1;
}

void FRawColorStream::GetStreamData(void* Dest)
{
	if (Colors.Num())
		appMemcpy(Dest, Colors.GetData(), SIZE_T(Colors.Num()) * sizeof(FColor));
}

void FRawColorStream::GetRawStreamData(void** Dest, INT FirstVertex)
{
	*Dest = Colors.IsValidIndex(FirstVertex) ? &Colors(FirstVertex) : nullptr;
}

INT FSolidColorTexture::GetFormat()
{
	return TEXF_RGBA8;
}

void FSolidColorTexture::GetTextureData(INT MipIndex, void* Dest, INT /*DestStride*/, INT DestFormat, UBOOL /*Flag*/)
{
	if (MipIndex != 0)
		appFailAssert("MipIndex == 0", __FILE__, __LINE__);
	if (DestFormat != TEXF_RGBA8)
		appFailAssert("DestFormat == TEXF_RGBA8", __FILE__, __LINE__);
	appMemcpy(Dest, &Color, sizeof(FColor));
}

FAuxRenderTarget::~FAuxRenderTarget()
{
	// Without a hook, a device or a nonzero CacheId there is nothing to flush.
	URenderDevice* Device = GAuxRenderTargetDevice ? GAuxRenderTargetDevice() : nullptr;
	if (Device && CacheId)
		Device->FlushResource(CacheId);
}
