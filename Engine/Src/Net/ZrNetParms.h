// The parameters a replicated call carries: those of the function's first
// declaration (not the return value) that the connection's package map can
// index, in declaration order, element by element. Sender and receiver walk
// them with the same visitor so that both read the same bits.
#pragma once

#include "Core.h"

// Calls Visit(Property, Value) for each carried parameter element whose
// place lies inside the Size bytes of Parms; stops at the first that does
// not.
template <class FVisit> void appForEachNetParm(UFunction* Function, UPackageMap* Map, BYTE* Parms, INT Size, FVisit Visit)
{
	for (TFieldIterator<UProperty> It(Function); It && (It->PropertyFlags & (CPF_Parm | CPF_ReturnParm)) == CPF_Parm;
	     ++It)
	{
		UProperty* P = *It;
		if (Map->ObjectToIndex(P) == INDEX_NONE)
			continue;
		if (P->Offset < 0 || P->ElementSize <= 0 || SQWORD(P->Offset) + SQWORD(P->GetSize()) > SQWORD(Size))
			return;
		for (INT e = 0; e < P->ArrayDim; e++)
			Visit(P, Parms + P->Offset + e * P->ElementSize);
	}
}
