// Transactional arrays: arrays owned by an object that report every change
// to the undo recorder before it happens (after it, for additions).
//
// The recorder is reached through GUndo. The program itself never installs
// one, so GUndo stays null and a transactional array behaves exactly as a
// plain array; with a recorder installed, each change hands it the owner,
// the array, the affected range, the kind of change, the element size and
// two callbacks that serialise and destroy single elements.
#pragma once

#include "CoreTypes.h"
#include "ZrArchive.h"
#include "ZrArraySerialize.h"
#include "ZrTemplate.h"

#include <type_traits>

class UObject;

// Serialises one element of an array whose type the caller does not know.
typedef void (*STRUCT_AR)(FArchive& Ar, void* Element);
// Destroys one element in place without freeing its memory.
typedef void (*STRUCT_DTOR)(void* Element);

// Kinds of change passed to SaveArray.
enum ETransArrayOper
{
	TRANS_ARRAY_Modify = 0,
	TRANS_ARRAY_Add = 1,
	TRANS_ARRAY_Remove = -1,
};

/*-----------------------------------------------------------------------------
    The undo recorder.
-----------------------------------------------------------------------------*/

class FTransactionBase
{
public:
	// The object is about to be modified.
	virtual void SaveObject(UObject* Object) = 0;
	// Count elements of Array at Index were added (+1) or are about to be
	// removed (-1) or modified (0).
	virtual void SaveArray(UObject* Object, FArray* Array, INT Index, INT Count, INT Oper, INT ElementSize,
	                       STRUCT_AR Serializer, STRUCT_DTOR Destructor) = 0;
	virtual ~FTransactionBase() = default;
};

// The undo recorder; null unless a tool installs one.
extern FTransactionBase* GUndo;

/*-----------------------------------------------------------------------------
    TTransArray.
-----------------------------------------------------------------------------*/

template <typename T> class TTransArray : public TArray<T>
{
public:
	typedef TArray<T> Super;

	explicit TTransArray(UObject* InOwner) : Super(), Owner(InOwner) {}
	// Without an owner: only for the virtual-table-only construction of a
	// native class that holds transactional arrays.
	TTransArray() : Super(), Owner(nullptr) {}
	TTransArray(UObject* InOwner, const TArray<T>& Other) : Super(Other), Owner(InOwner) {}
	TTransArray(const TTransArray& Other) : Super(Other), Owner(Other.Owner) {}
	// Replaces the elements: the old ones are reported as removed, the new
	// ones as added. The owner stays.
	TTransArray& operator=(const TArray<T>& Other)
	{
		if (this != &Other)
		{
			Record(0, this->Num(), TRANS_ARRAY_Remove);
			Super::operator=(Other);
			Record(0, this->Num(), TRANS_ARRAY_Add);
		}
		return *this;
	}
	TTransArray& operator=(const TTransArray& Other) { return operator=(static_cast<const TArray<T>&>(Other)); }

	UObject* GetOwner() const { return Owner; }

	// Raw slots; the array grows first, then the addition is reported.
	INT Add(INT Count = 1)
	{
		const INT Index = Super::Add(Count);
		Record(Index, Count, TRANS_ARRAY_Add);
		return Index;
	}
	INT AddZeroed(INT Count = 1)
	{
		const INT Index = Super::AddZeroed(Count);
		Record(Index, Count, TRANS_ARRAY_Add);
		return Index;
	}
	INT AddItem(const T& Item)
	{
		const INT Index = Super::AddItem(Item);
		Record(Index, 1, TRANS_ARRAY_Add);
		return Index;
	}
	void Insert(INT Index, INT Count = 1)
	{
		Super::Insert(Index, Count);
		Record(Index, Count, TRANS_ARRAY_Add);
	}
	// The removal is reported while the elements still hold their values.
	void Remove(INT Index, INT Count = 1)
	{
		Record(Index, Count, TRANS_ARRAY_Remove);
		Super::Remove(Index, Count);
	}
	INT RemoveItem(const T& Item)
	{
		const T Copy(Item);
		const INT OriginalNum = this->Num();
		for (INT i = 0; i < this->Num();)
		{
			if ((*this)(i) == Copy)
				Remove(i, 1);
			else
				i++;
		}
		return OriginalNum - this->Num();
	}
	void Empty(INT Slack = 0)
	{
		Record(0, this->Num(), TRANS_ARRAY_Remove);
		Super::Empty(Slack);
	}
	// Report a change the caller is about to make to one element, or to all.
	void ModifyItem(INT Index) { Record(Index, 1, TRANS_ARRAY_Modify); }
	void ModifyAllItems() { Record(0, this->Num(), TRANS_ARRAY_Modify); }

	// Nothing moves while the archive records or replays a transaction (the
	// recorder keeps the contents itself); otherwise the plain array form.
	friend FArchive& operator<<(FArchive& Ar, TTransArray& A)
	{
		if (!Ar.IsTrans())
			Ar << static_cast<TArray<T>&>(A);
		return Ar;
	}

	// The callbacks handed to the recorder.
	static void SerializeItem(FArchive& Ar, void* Element) { Ar << *static_cast<T*>(Element); }
	static void DestructItem(void* Element)
	{
		if constexpr (!std::is_trivially_destructible_v<T>)
			static_cast<T*>(Element)->~T();
	}

protected:
	void Record(INT Index, INT Count, INT Oper)
	{
		if (GUndo)
			GUndo->SaveArray(Owner, this, Index, Count, Oper, static_cast<INT>(sizeof(T)), &SerializeItem,
			                 &DestructItem);
	}

	UObject* Owner;
};

template <typename T> struct TIsBitwiseRelocatable<TTransArray<T>>
{
	enum
	{
		Value = 1
	};
};
