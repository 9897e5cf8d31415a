// The element path of the last dynamic array element token: lets natives
// find an out operand again after later operands have run.
#include "ZrScriptCore.h"
#include "ZrTemplate.h"

FScriptElemPath GPropElemPath;

BYTE* FScriptElemPath::Resolve() const
{
	if (!Root || Depth < 1 || Depth > SCRIPT_MAX_ELEM_PATH)
		return nullptr;
	const FArray* Array = Root;
	for (INT i = 0; i < Depth; i++)
	{
		const FLevel& L = Level[i];
		if (L.Index < 0 || L.Index >= Array->Num() || L.Size <= 0 || L.Offset < 0 || L.Offset >= L.Size)
			return nullptr;
		BYTE* Element = static_cast<BYTE*>(const_cast<void*>(Array->GetData())) + SQWORD(L.Index) * L.Size;
		if (i == Depth - 1)
			return Element + L.Offset;
		if (L.Offset + INT(sizeof(FArray)) > L.Size)
			return nullptr;
		Array = reinterpret_cast<const FArray*>(Element + L.Offset);
	}
	return nullptr;
}

void FScriptElemPath::NoteElement(FArray* Array, INT Index, INT Size)
{
	if (Root && Depth >= 1 && Depth <= SCRIPT_MAX_ELEM_PATH)
	{
		// The element the path names now (its last Offset is still 0).
		BYTE* Outer = Resolve();
		const INT OuterSize = Level[Depth - 1].Size;
		BYTE* At = reinterpret_cast<BYTE*>(Array);
		if (Outer && At >= Outer && At + sizeof(FArray) <= Outer + OuterSize)
		{
			if (Depth == SCRIPT_MAX_ELEM_PATH)
			{
				Depth = SCRIPT_MAX_ELEM_PATH + 1;
				return;
			}
			Level[Depth - 1].Offset = INT(At - Outer);
			Level[Depth++] = FLevel{Index, Size, 0};
			return;
		}
	}
	Root = Array;
	Depth = 1;
	Level[0] = FLevel{Index, Size, 0};
}
