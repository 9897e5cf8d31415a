// Helpers of the composite materials (shader, combiner, modifiers): the
// depth guard of recursive queries, the circular-reference check over a
// list of parts, and the package-modified mark of PostEditChange.
#pragma once

#include "ZrMaterial.h"

// How deep the current chain of recursive material queries is.
extern INT GMaterialQueryDepth;

// One level of a recursive query: Ok() is false once the chain is deeper
// than MATERIAL_MAX_DEPTH (a cycle in package data), and the query then
// answers its base result instead of recursing.
struct FMaterialQueryScope
{
	FMaterialQueryScope() { GMaterialQueryDepth++; }
	~FMaterialQueryScope() { GMaterialQueryDepth--; }
	FMaterialQueryScope(const FMaterialQueryScope&) = delete;
	FMaterialQueryScope& operator=(const FMaterialQueryScope&) = delete;
	UBOOL Ok() const { return GMaterialQueryDepth <= MATERIAL_MAX_DEPTH; }
};

// Marks the package at the end of the object's outer chain modified.
void appMarkMaterialPackageDirty(UObject* Object);
// The base check (history and fallback), then Self appended and every
// non-null part checked in order; false at the first failure (the history
// then holds the path), else Self removed again.
UBOOL appCheckCompositeReferences(UMaterial* Self, TArray<UMaterial*>& History, UMaterial* const* Parts, INT NumParts);
// PreSetMaterial on the part's fallback-resolved material.
void appPreSetPart(UMaterial* Part, FLOAT TimeSeconds);
