// The container templates: element traits, the dynamic array and placement
// construction into arrays. Maps, sorting, lazy and transactional arrays
// follow in their own sections below (or in headers included from here).
#pragma once

#include "CoreTypes.h"
#include "ZrMalloc.h"
#include "ZrMem.h"

#include <new>
#include <type_traits>

// The file text the containers' fatal checks report.
#define ZR_TEMPLATE_FILE "../../Core/Inc/ZrTemplate"

// A fatal check with a fixed message text (the text is what the report shows,
// independent of how the expression is spelled).
#define checkTemplate(expr, text)                                                                                      \
	do                                                                                                                 \
	{                                                                                                                  \
		if (ZR_UNLIKELY(!(expr)))                                                                                      \
			appFailAssert(text, ZR_TEMPLATE_FILE, __LINE__);                                                           \
	} while (0)

/*-----------------------------------------------------------------------------
    Element traits.

    Containers move their elements as raw bytes: insertion and removal shift
    the tail with one memory move, and growth may move the whole block to a
    new address. Every type kept by value in a container must therefore stay
    valid when its bytes move (it must not point into itself nor be pointed at
    by something that is not updated).

    Trivially copyable types qualify by themselves. Any other element type
    (a record with a string or an array member, a type with a virtual table,
    a user-written copy constructor) must be declared, right after its
    definition and at global scope:

        ZR_DECLARE_RELOCATABLE(FMyRecord)

    Containers check this at compile time, so a type that was never reviewed
    for raw moves cannot be stored by value by accident.

    Construction and destruction need no declaration: containers run the
    element's own copy constructor and destructor, and skip the destructor
    pass and copy with one block move where the type is trivial (the result
    is the same; it only costs less).
-----------------------------------------------------------------------------*/

template <typename T> struct TIsBitwiseRelocatable
{
	enum
	{
		Value = std::is_trivially_copyable_v<T>
	};
};

#define ZR_DECLARE_RELOCATABLE(Type)                                                                                   \
	template <> struct TIsBitwiseRelocatable<Type>                                                                     \
	{                                                                                                                  \
		enum                                                                                                           \
		{                                                                                                              \
			Value = 1                                                                                                  \
		};                                                                                                             \
	};

template <typename T> struct TElementTraits
{
	// No destructor pass is needed.
	enum
	{
		NoDestructor = std::is_trivially_destructible_v<T>
	};
	// Copies may be made with one block move.
	enum
	{
		BlockCopy = std::is_trivially_copyable_v<T>
	};
};

/*-----------------------------------------------------------------------------
    FArray: the untyped dynamic array.

    An owned block of equally sized elements with a count and a capacity. The
    untyped operations take the element size in bytes and never construct,
    copy or destroy an element. Counts and indices are 32-bit; byte sizes are
    computed in 64 bits, and a count that cannot be represented is fatal.

    Growth: when an append takes the count past the capacity, the capacity
    becomes Count + 3*Count/8 + 32 of the new count. Shrinking on removal:
    the block stays while the array is at least two-thirds full with under
    16384 bytes of slack, or while at most 64 elements are spare and some
    remain; otherwise it is cut to the exact count (freed at 0).
-----------------------------------------------------------------------------*/

class FArray
{
public:
	FArray() : Data(nullptr), ArrayNum(0), ArrayMax(0) {}
	// Leaves the fields as the memory already holds them.
	explicit FArray(ENoInit) {}
	FArray(const FArray&) = delete;
	FArray& operator=(const FArray&) = delete;
	~FArray()
	{
		if (Data)
			GMalloc->Free(Data);
		Data = nullptr;
		ArrayNum = ArrayMax = 0;
	}

	void* GetData() { return Data; }
	const void* GetData() const { return Data; }
	INT Num() const { return ArrayNum; }
	INT Max() const { return ArrayMax; }
	UBOOL IsValidIndex(INT i) const { return static_cast<DWORD>(i) < static_cast<DWORD>(ArrayNum); }

	// Appends Count raw slots; returns the index of the first.
	INT Add(INT Count, INT ElementSize)
	{
		const INT Index = ArrayNum;
		const SQWORD NewNum = static_cast<SQWORD>(Index) + Count;
		if (ZR_UNLIKELY(NewNum > ArrayMax || Count < 0))
		{
			// Everything by value, so that the fields of an array that lives
			// in registers can stay there.
			const FBlock Block = GrowBlock(Data, NewNum, Count, ElementSize);
			Data = Block.Data;
			ArrayMax = Block.Max;
		}
		ArrayNum = static_cast<INT>(NewNum);
		return Index;
	}
	// Opens Count raw slots at Index (0 <= Index <= Num()).
	void Insert(INT Index, INT Count, INT ElementSize)
	{
		checkSlow(Index >= 0 && Index <= ArrayNum && Count >= 0);
		const INT OldNum = ArrayNum;
		Add(Count, ElementSize);
		const SIZE_T Size = static_cast<SIZE_T>(ElementSize);
		appMemmove(Data + (static_cast<SIZE_T>(Index) + static_cast<SIZE_T>(Count)) * Size,
		           Data + static_cast<SIZE_T>(Index) * Size, static_cast<SIZE_T>(OldNum - Index) * Size);
	}
	// Closes the gap of Count elements at Index; destroys nothing.
	void Remove(INT Index, INT Count, INT ElementSize)
	{
		checkSlow(Index >= 0 && Count >= 0 && Index + Count <= ArrayNum);
		if (!Count)
			return;
		const SIZE_T Size = static_cast<SIZE_T>(ElementSize);
		appMemmove(Data + static_cast<SIZE_T>(Index) * Size,
		           Data + (static_cast<SIZE_T>(Index) + static_cast<SIZE_T>(Count)) * Size,
		           static_cast<SIZE_T>(ArrayNum - Index - Count) * Size);
		ArrayNum -= Count;
		const SQWORD Slack = static_cast<SQWORD>(ArrayMax) - ArrayNum;
		const UBOOL Full =
		    3 * static_cast<SQWORD>(ArrayNum) >= 2 * static_cast<SQWORD>(ArrayMax) && Slack * ElementSize < 16384;
		const UBOOL LittleSlack = Slack <= 64 && ArrayNum != 0;
		if (!Full && !LittleSlack)
		{
			ArrayMax = ArrayNum;
			Realloc(ElementSize);
		}
	}
	// Cuts the capacity to the count.
	void Shrink(INT ElementSize)
	{
		if (ArrayMax != ArrayNum)
		{
			ArrayMax = ArrayNum;
			Realloc(ElementSize);
		}
	}
	// Forgets every element (destroying none) and keeps room for Slack.
	void Empty(INT ElementSize, INT Slack = 0)
	{
		ArrayNum = 0;
		ArrayMax = Slack;
		Realloc(ElementSize);
	}
	// Resizes the block to ArrayMax elements (freeing it at 0).
	void Realloc(INT ElementSize);

protected:
	struct FBlock
	{
		BYTE* Data;
		INT Max;
	};
	// Slow path of Add: checks the new count, then gives the block grown by
	// the growth rule for NewNum elements.
	ZR_NOINLINE static FBlock GrowBlock(BYTE* Data, SQWORD NewNum, INT Count, INT ElementSize);
	// Resizes Data to Max elements through GMalloc; a null block for a
	// request above 0 bytes is fatal.
	static BYTE* ReallocBlock(BYTE* Data, INT Max, INT ElementSize);

	BYTE* Data;
	INT ArrayNum;
	INT ArrayMax;
};

/*-----------------------------------------------------------------------------
    TArray: the typed dynamic array.

    Slots below Num() hold constructed elements; the rest are raw. Indexing
    is unchecked (callers test IsValidIndex where an index may be out of
    range); removal, Pop and Last check their arguments fatally. Copies and
    assignments allocate exactly the source's count.
-----------------------------------------------------------------------------*/

template <typename T> class TArray;
template <typename T> class TArrayNoInit;

template <typename T> struct TIsBitwiseRelocatable<TArray<T>>
{
	enum
	{
		Value = 1
	};
};
template <typename T> struct TIsBitwiseRelocatable<TArrayNoInit<T>>
{
	enum
	{
		Value = 1
	};
};

/*-----------------------------------------------------------------------------
    Placement construction into arrays.

        new(Array) T(Args...)          appends one element, by the growth rule
        new(Array, Index) T(Args...)   inserts one element at Index

    The slot is raw until the constructor runs in it: `new(Array) FVector`
    leaves the slot's bytes as they were, `new(Array) FVector()` zeroes it.
    The array grows before the constructor's arguments are evaluated, so
    they may name elements of the same array. The returned address is valid
    only until the array grows again.
-----------------------------------------------------------------------------*/

// What a placement expression on an array receives: the array and its
// element size (every TArray converts to one).
struct FArraySlot
{
	FArray* Array;
	INT ElementSize;
};

inline void* operator new(size_t Size, const FArraySlot& Slot)
{
	checkTemplate(Size == static_cast<SIZE_T>(Slot.ElementSize), "Size==sizeof(T)");
	const INT Index = Slot.Array->Add(1, Slot.ElementSize);
	return static_cast<BYTE*>(Slot.Array->GetData()) + static_cast<SIZE_T>(Index) * Slot.ElementSize;
}
inline void* operator new(size_t Size, const FArraySlot& Slot, INT Index)
{
	checkTemplate(Size == static_cast<SIZE_T>(Slot.ElementSize), "Size==sizeof(T)");
	checkTemplate(Index >= 0 && Index <= Slot.Array->Num(), "Index>=0&&Index<=ArrayNum");
	Slot.Array->Insert(Index, 1, Slot.ElementSize);
	return static_cast<BYTE*>(Slot.Array->GetData()) + static_cast<SIZE_T>(Index) * Slot.ElementSize;
}

// Called only when the constructor in a placement expression throws: the
// slot that never held an element is closed again.
inline void ZrRemoveRawSlot(void* Ptr, const FArraySlot& Slot)
{
	const PTRINT Offset = reinterpret_cast<PTRINT>(Ptr) - reinterpret_cast<PTRINT>(Slot.Array->GetData());
	const PTRINT Size = static_cast<PTRINT>(Slot.ElementSize);
	if (Size && Offset < static_cast<PTRINT>(Slot.Array->Num()) * Size)
		Slot.Array->Remove(static_cast<INT>(Offset / Size), 1, Slot.ElementSize);
}
inline void operator delete(void* Ptr, const FArraySlot& Slot)
{
	ZrRemoveRawSlot(Ptr, Slot);
}
inline void operator delete(void* Ptr, const FArraySlot& Slot, INT)
{
	ZrRemoveRawSlot(Ptr, Slot);
}

template <typename T> class TArray : public FArray
{
public:
	typedef T ElementType;

	TArray() {}
	// Count slots, not constructed: the caller writes every one at once.
	explicit TArray(INT Count)
	{
		ArrayNum = ArrayMax = Count;
		FArray::Realloc(sizeof(T));
	}
	TArray(const TArray& Other) : FArray()
	{
		ArrayNum = ArrayMax = Other.ArrayNum;
		FArray::Realloc(sizeof(T));
		if constexpr (TElementTraits<T>::BlockCopy)
		{
			appMemcpy(Data, Other.Data, static_cast<SIZE_T>(ArrayNum) * sizeof(T));
		}
		else
		{
			ArrayNum = 0;
			try
			{
				for (INT i = 0; i < Other.ArrayNum; i++)
					::new (*this) T(Other(i));
			}
			catch (...)
			{
				// Undo the copies made so far; FArray's destructor frees the block.
				DestructRange(0, ArrayNum);
				ArrayNum = 0;
				throw;
			}
		}
	}
	explicit TArray(ENoInit) : FArray(E_NoInit) {}
	// A fatal error raised by an element's destructor passes through (fatal
	// errors unwind to the launcher), so this destructor may throw.
	~TArray() noexcept(false)
	{
		static_assert(TIsBitwiseRelocatable<T>::Value,
		              "Array elements move as raw bytes: declare the type with ZR_DECLARE_RELOCATABLE");
		// Elements in index order; the block is freed by FArray's destructor,
		// also when an element's destructor throws.
		DestructRange(0, ArrayNum);
	}

	TArray& operator=(const TArray& Other)
	{
		if (this != &Other)
		{
			Empty(Other.ArrayNum);
			if constexpr (TElementTraits<T>::BlockCopy)
			{
				appMemcpy(Data, Other.Data, static_cast<SIZE_T>(Other.ArrayNum) * sizeof(T));
				ArrayNum = Other.ArrayNum;
			}
			else
			{
				for (INT i = 0; i < Other.ArrayNum; i++)
					::new (*this) T(Other(i));
			}
		}
		return *this;
	}

	// Placement construction: new(Array) T(...), new(Array, Index) T(...).
	operator FArraySlot() { return FArraySlot{this, static_cast<INT>(sizeof(T))}; }

	T* GetData() { return reinterpret_cast<T*>(Data); }
	const T* GetData() const { return reinterpret_cast<const T*>(Data); }
	static constexpr INT GetTypeSize() { return sizeof(T); }

	T& operator()(INT i)
	{
		checkSlow(i >= 0 && i < ArrayNum);
		return reinterpret_cast<T*>(Data)[i];
	}
	const T& operator()(INT i) const
	{
		checkSlow(i >= 0 && i < ArrayNum);
		return reinterpret_cast<const T*>(Data)[i];
	}
	T& Last(INT c = 0)
	{
		checkTemplate(c < ArrayNum, "c<ArrayNum");
		return reinterpret_cast<T*>(Data)[ArrayNum - c - 1];
	}
	const T& Last(INT c = 0) const
	{
		checkTemplate(c < ArrayNum, "c<ArrayNum");
		return reinterpret_cast<const T*>(Data)[ArrayNum - c - 1];
	}

	// Range-for support.
	T* begin() { return GetData(); }
	T* end() { return GetData() + ArrayNum; }
	const T* begin() const { return GetData(); }
	const T* end() const { return GetData() + ArrayNum; }

	// Raw slots: the caller constructs them.
	INT Add(INT Count = 1) { return FArray::Add(Count, sizeof(T)); }
	void Insert(INT Index, INT Count = 1) { FArray::Insert(Index, Count, sizeof(T)); }
	INT AddZeroed(INT Count = 1)
	{
		const INT Index = FArray::Add(Count, sizeof(T));
		appMemzero(Data + static_cast<SIZE_T>(Index) * sizeof(T), static_cast<SIZE_T>(Count) * sizeof(T));
		return Index;
	}
	void InsertZeroed(INT Index, INT Count = 1)
	{
		FArray::Insert(Index, Count, sizeof(T));
		appMemzero(Data + static_cast<SIZE_T>(Index) * sizeof(T), static_cast<SIZE_T>(Count) * sizeof(T));
	}

	// Appends a copy of Item. Item may be an element of this array.
	INT AddItem(const T& Item)
	{
		const BYTE* OldData = Data;
		const PTRINT Offset = reinterpret_cast<PTRINT>(&Item) - reinterpret_cast<PTRINT>(OldData);
		const INT Index = FArray::Add(1, sizeof(T));
		const T* Source = &Item;
		// The block moved: an item of ours moved with it, to the same place.
		if (ZR_UNLIKELY(Data != OldData) && Offset < static_cast<PTRINT>(Index) * sizeof(T))
			Source = reinterpret_cast<const T*>(Data + Offset);
		::new (Data + static_cast<SIZE_T>(Index) * sizeof(T)) T(*Source);
		return Index;
	}
	INT AddUniqueItem(const T& Item)
	{
		const INT Index = FindItemIndex(Item);
		return Index != INDEX_NONE ? Index : AddItem(Item);
	}

	// Destroys Count elements at Index and closes the gap.
	void Remove(INT Index, INT Count = 1)
	{
		checkTemplate(Index >= 0, "Index>=0");
		checkTemplate(Index <= ArrayNum, "Index<=ArrayNum");
		checkTemplate(static_cast<SQWORD>(Index) + Count <= ArrayNum, "Index+Count<=ArrayNum");
		DestructRange(Index, Index + Count);
		FArray::Remove(Index, Count, sizeof(T));
	}
	// Removes every element equal to Item; returns how many.
	INT RemoveItem(const T& Item)
	{
		if (ZR_UNLIKELY(Contains(&Item)))
		{
			// The item is one of ours and would move or die under us.
			const T Copy(Item);
			return RemoveItem(Copy);
		}
		const INT OriginalNum = ArrayNum;
		for (INT i = 0; i < ArrayNum;)
		{
			if ((*this)(i) == Item)
				Remove(i, 1);
			else
				i++;
		}
		return OriginalNum - ArrayNum;
	}
	T Pop()
	{
		checkTemplate(ArrayNum > 0, "ArrayNum>0");
		T Result = reinterpret_cast<T*>(Data)[ArrayNum - 1];
		Remove(ArrayNum - 1, 1);
		return Result;
	}
	void Shrink() { FArray::Shrink(sizeof(T)); }
	// Destroys every element and keeps room for exactly Slack elements.
	void Empty(INT Slack = 0)
	{
		DestructRange(0, ArrayNum);
		FArray::Empty(sizeof(T), Slack);
	}

	// Searches, from index 0 up.
	UBOOL FindItem(const T& Item, INT& Index) const
	{
		for (Index = 0; Index < ArrayNum; Index++)
			if ((*this)(Index) == Item)
				return 1;
		return 0;
	}
	INT FindItemIndex(const T& Item) const
	{
		for (INT Index = 0; Index < ArrayNum; Index++)
			if ((*this)(Index) == Item)
				return Index;
		return INDEX_NONE;
	}

	// Appends copies of Other's elements to this array itself and returns it.
	// Appending an array to itself does nothing.
	TArray& operator+(const TArray& Other)
	{
		if (this != &Other)
			for (INT i = 0; i < Other.ArrayNum; i++)
				::new (*this) T(Other(i));
		return *this;
	}
	TArray& operator+=(const TArray& Other) { return operator+(Other); }

protected:
	// Runs the destructor of elements First .. Last-1 in index order.
	void DestructRange(INT First, INT Last)
	{
		if constexpr (!TElementTraits<T>::NoDestructor)
			for (INT i = First; i < Last; i++)
				reinterpret_cast<T*>(Data)[i].~T();
	}
	// True when Ptr points into the live elements.
	UBOOL Contains(const T* Ptr) const
	{
		const PTRINT Offset = reinterpret_cast<PTRINT>(Ptr) - reinterpret_cast<PTRINT>(Data);
		return Offset < static_cast<PTRINT>(ArrayNum) * sizeof(T);
	}
};

/*-----------------------------------------------------------------------------
    TArrayNoInit: the array member of object classes.

    Its default constructor stores nothing: the array is whatever the memory
    already holds (the object system fills property memory before the native
    constructor runs; all zeros is a valid empty array). Everything else is
    TArray's.
-----------------------------------------------------------------------------*/

template <typename T> class TArrayNoInit : public TArray<T>
{
public:
	TArrayNoInit() : TArray<T>(E_NoInit) {}
	TArrayNoInit(const TArrayNoInit& Other) : TArray<T>(Other) {}
	TArrayNoInit(const TArray<T>& Other) : TArray<T>(Other) {}
	TArrayNoInit& operator=(const TArrayNoInit& Other)
	{
		TArray<T>::operator=(Other);
		return *this;
	}
	TArrayNoInit& operator=(const TArray<T>& Other)
	{
		TArray<T>::operator=(Other);
		return *this;
	}
};
