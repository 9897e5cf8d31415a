// A render interface that records what mesh drawing asks of it: a line per
// call with its arguments, the matrices set, the contents of dynamic
// streams and index buffers, the materials and the lights.
#pragma once

#include "Engine.h"
#include "RecordedCalls.h"
#include "ZrNullRenderInterface.h"

#include <string>
#include <vector>

namespace ZrMeshTest
{
// Stands in for the render device and keeps a log of what drawing code asks of it. Each override
// appends one text line to Calls, and arguments that do not fit in text go into typed vectors in
// call order, so entry k of a vector belongs to the k-th line of its kind. Dynamic streams and
// index buffers are read out during the call, while materials, lights and bound streams are kept
// as bare pointers.
class FMeshRenderRecorder : public FIgnoringRenderInterface, public FRecordedCalls
{
public:
	std::vector<FMatrix> Transforms;
	std::vector<std::vector<BYTE>> DynamicStreams;
	std::vector<INT> DynamicStrides;
	std::vector<std::vector<_WORD>> IndexLists;
	std::vector<UMaterial*> Materials;
	std::vector<FDynamicLight*> Lights;
	std::vector<FColor> Ambients;
	std::vector<FSphere> LitSpheres;
	// Runs on across calls without a gap; the count in each SetVertexStreams line tells where one
	// call's streams end.
	std::vector<FVertexStream*> BoundStreams;
	// What SetDynamicStream and SetDynamicIndexBuffer answer.
	INT FirstVertex = 7, FirstIndex = 30;

	// Also puts FirstVertex and FirstIndex back to 7 and 30, so a test that changed them must set
	// them again.
	void Reset() { *this = FMeshRenderRecorder(); }

	void PushState() override { Calls.push_back("PushState"); }
	void PopState() override { Calls.push_back("PopState"); }
	void SetZBias(INT Bias) override { Calls.push_back("SetZBias " + std::to_string(Bias)); }
	void SetTransform(ETransformType Type, const FMatrix& M) override
	{
		Calls.push_back("SetTransform " + std::to_string(INT(Type)));
		Transforms.push_back(M);
	}
	void SetAmbientLight(FColor C) override
	{
		Calls.push_back("SetAmbientLight");
		Ambients.push_back(C);
	}
	void EnableLighting(UBOOL D, UBOOL S, UBOOL M, FBaseTexture*, UBOOL O, FSphere Sphere) override
	{
		// The four flags are run together as one group: D=1, S=0, M=1, O=0 gives "EnableLighting
		// 1010".
		Calls.push_back("EnableLighting " + std::to_string(D) + std::to_string(S) + std::to_string(M) +
		                std::to_string(O));
		LitSpheres.push_back(Sphere);
	}
	void SetLight(INT Index, FDynamicLight* Light, FLOAT) override
	{
		Calls.push_back("SetLight " + std::to_string(Index));
		// A null Light is stored too, which keeps Lights in step with the SetLight lines.
		Lights.push_back(Light);
	}
	void SetNPatchTesselation(FLOAT) override { Calls.push_back("SetNPatchTesselation"); }
	void SetMaterial(UMaterial* Material, FString*, UMaterial**, INT*) override
	{
		Calls.push_back("SetMaterial");
		Materials.push_back(Material);
	}
	INT SetVertexStreams(EVertexShader, FVertexStream** Streams, INT Num) override
	{
		Calls.push_back("SetVertexStreams " + std::to_string(Num));
		for (INT i = 0; i < Num; i++)
			BoundStreams.push_back(Streams[i]);
		return 0;
	}
	INT SetDynamicStream(EVertexShader, FVertexStream* Stream) override
	{
		Calls.push_back("SetDynamicStream");
		// An empty stream skips the read but still adds an entry, so DynamicStreams and
		// DynamicStrides stay the same length.
		std::vector<BYTE> Bytes(size_t(Stream->GetSize()));
		if (!Bytes.empty())
			Stream->GetStreamData(Bytes.data());
		DynamicStreams.push_back(Bytes);
		DynamicStrides.push_back(Stream->GetStride());
		return FirstVertex;
	}
	INT SetIndexBuffer(FIndexBuffer* Buffer, INT Base) override
	{
		// A null Buffer is accepted here and shows as, say, "SetIndexBuffer none 0".
		Calls.push_back(std::string(Buffer ? "SetIndexBuffer " : "SetIndexBuffer none ") + std::to_string(Base));
		return 0;
	}
	INT SetDynamicIndexBuffer(FIndexBuffer* Buffer, INT Base) override
	{
		Calls.push_back("SetDynamicIndexBuffer " + std::to_string(Base));
		// Takes the indices as 16-bit: a buffer of 12 bytes gives 6 entries.
		std::vector<_WORD> Indices(size_t(Buffer->GetSize() / 2));
		if (!Indices.empty())
			Buffer->GetContents(Indices.data());
		IndexLists.push_back(Indices);
		return FirstIndex;
	}
	void DrawPrimitive(EPrimitiveType Type, INT First, INT Count, INT Min, INT Max) override
	{
		// The numbers are type, first, count, min and max, in that order.
		Calls.push_back("Draw " + std::to_string(INT(Type)) + " " + std::to_string(First) + " " +
		                std::to_string(Count) + " " + std::to_string(Min) + " " + std::to_string(Max));
	}
};
} // namespace ZrMeshTest
