// Hash maps and multimaps.
//
// TMapBase<K, V> keeps its pairs in a TArray in the order they were added
// and chains them into buckets by array index: Hash[b] is the index of the
// first pair of bucket b (-1 for none) and each pair's HashLink the index of
// the next pair of its bucket. Chains run from the highest index down, so
// among equal keys a lookup finds the most recently added pair.
//
// Bucket count (HashSlots): a power of two, never below 8. Add doubles it
// when the count exceeds 2 * HashSlots + 8; removal halves it while it
// exceeds 2 * count + 8. Lookups allocate nothing and walk one chain.
//
// Keys hash through GetTypeHash overloads and compare with ==:
//   FString      the case-folded string hash (only a-z folded), appStricmp
//   INT, DWORD   the value itself
//   QWORD        low 32 bits + 23 * high 32 bits
//   TCHAR        the character code
// Name and object-pointer keys get their overloads from the object system
// (the name index; the object index, 0 for null); they are found by
// argument-dependent lookup when a map over them is instantiated.
//
// Keys and values passed to Add, Set, Remove and RemovePair are initialisers:
// wide text for FString, a constant reference for everything else. They may
// name keys or values of the same map: they are copied before the map moves.
#pragma once

#include "CoreTypes.h"
#include "ZrMalloc.h"
#include "ZrArchive.h"
#include "ZrChecksum.h"
#include "ZrString.h"
#include "ZrTemplate.h"

/*-----------------------------------------------------------------------------
    Key hashes.
-----------------------------------------------------------------------------*/

// The string hash of map keys: each character with a-z folded to A-Z (no
// other character is folded) is fed low byte first, then high byte, through
// h = (h >> 8) ^ Table[(h ^ byte) & 0xFF]. No final inversion; an empty (or
// null) text hashes to 0.
inline DWORD appStrihash(const TCHAR* Text)
{
	DWORD Hash = 0;
	if (!Text)
		return 0;
	for (; *Text; Text++)
	{
		DWORD C = static_cast<DWORD>(*Text);
		if (C >= 0x61 && C <= 0x7A)
			C -= 0x20;
		Hash = (Hash >> 8) ^ GCRCTable[(Hash ^ C) & 0xFF];
		Hash = (Hash >> 8) ^ GCRCTable[(Hash ^ (C >> 8)) & 0xFF];
	}
	return Hash;
}

inline DWORD GetTypeHash(const FString& S)
{
	return appStrihash(*S);
}
inline DWORD GetTypeHash(const TCHAR* S)
{
	return appStrihash(S);
}
inline DWORD GetTypeHash(INT V)
{
	return static_cast<DWORD>(V);
}
inline DWORD GetTypeHash(DWORD V)
{
	return V;
}
inline DWORD GetTypeHash(TCHAR C)
{
	return static_cast<DWORD>(C);
}
inline DWORD GetTypeHash(QWORD V)
{
	return static_cast<DWORD>(V) + 23u * static_cast<DWORD>(V >> 32);
}

/*-----------------------------------------------------------------------------
    Initialiser types: how a key or value is handed to Add, Set and Remove.
-----------------------------------------------------------------------------*/

template <typename T> struct TMapInitType
{
	typedef const T& Type;
};
template <> struct TMapInitType<FString>
{
	typedef const TCHAR* Type;
};
// A stored key or value handed back as an initialiser.
template <typename T> inline const T& ZrMapAsInit(const T& V)
{
	return V;
}
inline const TCHAR* ZrMapAsInit(const FString& V)
{
	return *V;
}

/*-----------------------------------------------------------------------------
    TMapPair: one key and value with the link to the next pair of its bucket.
-----------------------------------------------------------------------------*/

template <typename K, typename V> class TMapPair
{
public:
	INT HashLink;
	K Key;
	V Value;

	// Loading: both default-constructed (numbers zeroed), then read.
	TMapPair() : HashLink(INDEX_NONE), Key(), Value() {}
	TMapPair(typename TMapInitType<K>::Type InKey, typename TMapInitType<V>::Type InValue)
	    : HashLink(INDEX_NONE), Key(InKey), Value(InValue)
	{
	}
};

template <typename K, typename V> struct TIsBitwiseRelocatable<TMapPair<K, V>>
{
	enum
	{
		Value = TIsBitwiseRelocatable<K>::Value && TIsBitwiseRelocatable<V>::Value
	};
};

// True when the type has an archive form; a value without one (a pointer to
// a plain structure) stores nothing.
template <typename T>
concept CZrMapSerializable = requires(FArchive& Ar, T& V)
{
	Ar << V;
};

/*-----------------------------------------------------------------------------
    TMapBase.
-----------------------------------------------------------------------------*/

template <typename K, typename V> class TMapBase
{
public:
	typedef TMapPair<K, V> TPair;
	typedef typename TMapInitType<K>::Type KeyInit;
	typedef typename TMapInitType<V>::Type ValueInit;

	enum
	{
		MIN_HASH_SLOTS = 8
	};

	TMapBase() : Hash(nullptr), HashSlots(MIN_HASH_SLOTS) { Rehash(); }
	TMapBase(const TMapBase& Other) : Pairs(Other.Pairs), Hash(nullptr), HashSlots(Other.HashSlots) { Rehash(); }
	TMapBase& operator=(const TMapBase& Other)
	{
		Pairs = Other.Pairs;
		HashSlots = Other.HashSlots;
		Rehash();
		return *this;
	}
	// The pairs' destructors may raise fatal errors (nested containers).
	~TMapBase() noexcept(false)
	{
		if (Hash)
			GMalloc->Free(Hash);
		Hash = nullptr;
		HashSlots = 0;
		// Pairs dies with its own destructor.
	}

	// Appends a pair; never looks for an existing key.
	V& Add(KeyInit InKey, ValueInit InValue)
	{
		if constexpr (!std::is_pointer_v<KeyInit> || !std::is_pointer_v<ValueInit>)
		{
			// A key or value that lives in our pairs would move when the
			// pair array grows: take copies first.
			if (ZR_UNLIKELY(IsInPairs(&InKey) || IsInPairs(&InValue)))
			{
				const K KeyCopy(InKey);
				const V ValueCopy(InValue);
				return AddPair(ZrMapAsInit(KeyCopy), ZrMapAsInit(ValueCopy));
			}
		}
		return AddPair(InKey, InValue);
	}
	// Replaces the value of the newest pair with an equal key, or adds one.
	V& Set(KeyInit InKey, ValueInit InValue)
	{
		for (INT i = Hash[GetTypeHash(InKey) & (HashSlots - 1)]; i != INDEX_NONE; i = Pairs(i).HashLink)
		{
			if (Pairs(i).Key == InKey)
			{
				// FString's assignment from text leaves its own text alone and
				// copies text from inside itself first.
				Pairs(i).Value = InValue;
				return Pairs(i).Value;
			}
		}
		return Add(InKey, InValue);
	}
	// Removes every pair with an equal key; returns how many.
	INT Remove(KeyInit InKey)
	{
		// The key may be (or point into) one of the pairs about to die.
		const K Key(InKey);
		INT Removed = 0;
		for (INT i = Pairs.Num() - 1; i >= 0; i--)
		{
			if (Pairs(i).Key == Key)
			{
				Pairs.Remove(i);
				Removed++;
			}
		}
		if (Removed)
			Relax();
		return Removed;
	}
	V* Find(const K& Key)
	{
		const INT i = FindIndex(Key);
		return i != INDEX_NONE ? &Pairs(i).Value : nullptr;
	}
	const V* Find(const K& Key) const
	{
		const INT i = FindIndex(Key);
		return i != INDEX_NONE ? &Pairs(i).Value : nullptr;
	}
	// A copy of the value, or a zero value when the key is missing.
	V FindRef(const K& Key) const
	{
		const INT i = FindIndex(Key);
		return i != INDEX_NONE ? Pairs(i).Value : V();
	}

	// Empties the pairs (freeing their buffer) and goes back to 8 slots.
	void Empty()
	{
		Pairs.Empty();
		HashSlots = MIN_HASH_SLOTS;
		Rehash();
	}
	INT Num() const { return Pairs.Num(); }
	INT GetHashSlots() const { return HashSlots; }
	// The pairs in index order (read-only: the chains depend on them).
	const TArray<TPair>& GetPairs() const { return Pairs; }

	// Rebuilds the buckets for the current slot count. The new bucket array
	// is allocated before the old one is freed.
	void Rehash()
	{
		INT* NewHash =
		    static_cast<INT*>(GMalloc->Malloc(static_cast<SIZE_T>(HashSlots) * sizeof(INT), TEXT("HashMapHash")));
		for (INT b = 0; b < HashSlots; b++)
			NewHash[b] = INDEX_NONE;
		const DWORD Mask = static_cast<DWORD>(HashSlots - 1);
		for (INT i = 0; i < Pairs.Num(); i++)
		{
			const DWORD b = GetTypeHash(Pairs(i).Key) & Mask;
			Pairs(i).HashLink = NewHash[b];
			NewHash[b] = i;
		}
		if (Hash)
			GMalloc->Free(Hash);
		Hash = NewHash;
	}

	// The bucket statistics: a head line, then one line per bucket with the
	// length of its chain. Any device with the checked Logf will do.
	template <typename TDevice> void Dump(TDevice& Ar)
	{
		Ar.Logf(TEXT("TMapBase: %i items, %i hash slots"), Pairs.Num(), HashSlots);
		for (INT b = 0; b < HashSlots; b++)
		{
			INT Count = 0;
			for (INT i = Hash[b]; i != INDEX_NONE; i = Pairs(i).HashLink)
				Count++;
			Ar.Logf(TEXT("   Hash[%i] = %i"), b, Count);
		}
	}

	// Sorting of maps from integers: ascending by key, or descending when
	// Reverse is set; the order of equal keys is not defined. The slot
	// count stays. Needs appQsort (ZrSort.h) where it is instantiated.
	static INT SortByKeyCompare(const void* A, const void* B)
	{
		const INT KA = static_cast<INT>(static_cast<const TPair*>(A)->Key);
		const INT KB = static_cast<INT>(static_cast<const TPair*>(B)->Key);
		return KA == KB ? 0 : (KA > KB ? 1 : -1);
	}
	static INT ReverseSortByKeyCompare(const void* A, const void* B)
	{
		const INT KA = static_cast<INT>(static_cast<const TPair*>(A)->Key);
		const INT KB = static_cast<INT>(static_cast<const TPair*>(B)->Key);
		return KA == KB ? 0 : (KA > KB ? -1 : 1);
	}
	void SortByKey(bool Reverse)
	{
		if (Pairs.Num() > 0)
		{
			appQsort(Pairs.GetData(), Pairs.Num(), static_cast<INT>(sizeof(TPair)),
			         Reverse ? &ReverseSortByKeyCompare : &SortByKeyCompare);
			Rehash();
		}
	}

	// The archive form: a compact count, then key and value of each pair in
	// index order. Loading replaces the pairs only when the whole map was
	// read; a count beyond the data left sets the error flag and reads and
	// allocates nothing. A loaded map gets the slot count its growth rule
	// gives for that many pairs.
	friend FArchive& operator<<(FArchive& Ar, TMapBase& Map)
	{
		guard(TMapBase::Serialize);
		if (Ar.IsLoading())
		{
			FCompactIndex Count;
			Ar << Count;
			if (Ar.IsError())
				return Ar;
			const SQWORD Left = Ar.BytesLeft();
			if (Count.Value < 0 || (Left >= 0 && Count.Value > Left))
			{
				Ar.SetError();
				return Ar;
			}
			TArray<TPair> Loaded;
			// Reserve only what the data can back; unknown sizes grow as read.
			Loaded.Empty(Left >= 0 ? Count.Value : (Count.Value < 1024 ? Count.Value : 1024));
			for (INT i = 0; i < Count.Value; i++)
			{
				TPair* Pair = ::new (Loaded) TPair;
				Ar << Pair->Key;
				if constexpr (CZrMapSerializable<V>)
					Ar << Pair->Value;
				if (Ar.IsError())
					return Ar; // damaged: the map stays as it was
			}
			Map.Pairs.Empty(Count.Value);
			for (INT i = 0; i < Loaded.Num(); i++)
				::new (Map.Pairs) TPair(static_cast<TPair&&>(Loaded(i)));
			Map.HashSlots = SlotsFor(Map.Pairs.Num());
			Map.Rehash();
		}
		else
		{
			FCompactIndex Count(Map.Pairs.Num());
			Ar << Count;
			for (INT i = 0; i < Map.Pairs.Num(); i++)
			{
				Ar << Map.Pairs(i).Key;
				if constexpr (CZrMapSerializable<V>)
					Ar << Map.Pairs(i).Value;
			}
		}
		return Ar;
		unguard;
	}

	// The smallest slot count (a power of two, at least 8) that the growth
	// rule allows for Count pairs: Count <= 2 * slots + 8.
	static INT SlotsFor(INT Count)
	{
		INT Slots = MIN_HASH_SLOTS;
		while (2 * static_cast<SQWORD>(Slots) + 8 < Count)
			Slots *= 2;
		return Slots;
	}

	/*-------------------------------------------------------------------------
	    Iteration by pair index, with removal of the current pair. The chains
	    are stale until the iterator dies; then the shrink step and one
	    rehash run if it removed anything. No lookups meanwhile.

	        for (TMap<INT, INT>::TIterator It(Map); It; ++It)
	            if (It.Value() == 0)
	                It.RemoveCurrent();
	-------------------------------------------------------------------------*/

	class TIterator
	{
	public:
		explicit TIterator(TMapBase& InMap) : Map(InMap), Index(0), Removed(0) {}
		TIterator(const TIterator&) = delete;
		TIterator& operator=(const TIterator&) = delete;
		~TIterator() noexcept(false)
		{
			if (Removed)
				Map.Relax();
		}
		void operator++() { Index++; }
		explicit operator bool() const { return Index < Map.Pairs.Num(); }
		K& Key() const { return Map.Pairs(Index).Key; }
		V& Value() const { return Map.Pairs(Index).Value; }
		INT GetIndex() const { return Index; }
		void RemoveCurrent()
		{
			Map.Pairs.Remove(Index--);
			Removed++;
		}

	private:
		TMapBase& Map;
		INT Index;
		INT Removed;
	};

	class TConstIterator
	{
	public:
		explicit TConstIterator(const TMapBase& InMap) : Map(InMap), Index(0) {}
		void operator++() { Index++; }
		explicit operator bool() const { return Index < Map.Pairs.Num(); }
		const K& Key() const { return Map.Pairs(Index).Key; }
		const V& Value() const { return Map.Pairs(Index).Value; }
		INT GetIndex() const { return Index; }

	private:
		const TMapBase& Map;
		INT Index;
	};

protected:
	// Index of the newest pair with an equal key, or INDEX_NONE.
	INT FindIndex(const K& Key) const
	{
		for (INT i = Hash[GetTypeHash(Key) & (HashSlots - 1)]; i != INDEX_NONE; i = Pairs(i).HashLink)
			if (Pairs(i).Key == Key)
				return i;
		return INDEX_NONE;
	}
	V& AddPair(KeyInit InKey, ValueInit InValue)
	{
		TPair* Pair = ::new (Pairs) TPair(InKey, InValue);
		const INT Index = Pairs.Num() - 1;
		const DWORD b = GetTypeHash(Pair->Key) & (HashSlots - 1);
		Pair->HashLink = Hash[b];
		Hash[b] = Index;
		if (2 * static_cast<SQWORD>(HashSlots) + 8 < Pairs.Num())
		{
			HashSlots *= 2;
			Rehash();
		}
		return Pairs(Index).Value;
	}
	// The shrink step after removals, then a rehash (indices have moved).
	void Relax()
	{
		const SQWORD Limit = 2 * static_cast<SQWORD>(Pairs.Num()) + 8;
		while (HashSlots > Limit)
			HashSlots /= 2;
		Rehash();
	}
	template <typename T> UBOOL IsInPairs(const T* Ptr) const
	{
		const PTRINT Offset = reinterpret_cast<PTRINT>(Ptr) - reinterpret_cast<PTRINT>(Pairs.GetData());
		return Offset < static_cast<PTRINT>(Pairs.Num()) * sizeof(TPair);
	}

	TArray<TPair> Pairs;
	INT* Hash;
	INT HashSlots;
};

/*-----------------------------------------------------------------------------
    TMap and TMultiMap.
-----------------------------------------------------------------------------*/

template <typename K, typename V> class TMap : public TMapBase<K, V>
{
};

template <typename K, typename V> class TMultiMap : public TMapBase<K, V>
{
	typedef TMapBase<K, V> Super;

public:
	typedef typename Super::TPair TPair;
	using Super::Num;

	// Appends a copy of every value stored under Key, newest first.
	void MultiFind(const K& Key, TArray<V>& Values) const
	{
		for (INT i = this->Hash[GetTypeHash(Key) & (this->HashSlots - 1)]; i != INDEX_NONE; i = this->Pairs(i).HashLink)
			if (this->Pairs(i).Key == Key)
				::new (Values) V(this->Pairs(i).Value);
	}
	INT MultiRemove(const K& Key)
	{
		const K KeyCopy(Key);
		return RemoveMatching([&KeyCopy](const TPair& Pair) { return Pair.Key == KeyCopy; });
	}
	// Removes every pair whose key and value both equal the arguments
	// (FString values compare ignoring case).
	INT RemovePair(typename Super::KeyInit InKey, typename Super::ValueInit InValue)
	{
		const K Key(InKey);
		const V Value(InValue);
		return RemoveMatching([&](const TPair& Pair) { return Pair.Key == Key && Pair.Value == Value; });
	}
	// Fills Keys with the distinct keys in order of first appearance;
	// returns how many.
	INT Num(TArray<K>& Keys) const
	{
		Keys.Empty();
		for (INT i = 0; i < this->Pairs.Num(); i++)
			if (Keys.FindItemIndex(this->Pairs(i).Key) == INDEX_NONE)
				::new (Keys) K(this->Pairs(i).Key);
		return Keys.Num();
	}

private:
	template <typename TMatch> INT RemoveMatching(const TMatch& Match)
	{
		INT Removed = 0;
		for (INT i = this->Pairs.Num() - 1; i >= 0; i--)
		{
			if (Match(this->Pairs(i)))
			{
				this->Pairs.Remove(i);
				Removed++;
			}
		}
		if (Removed)
			this->Relax();
		return Removed;
	}
};

template <typename K, typename V> struct TIsBitwiseRelocatable<TMapBase<K, V>>
{
	enum
	{
		Value = 1
	};
};
template <typename K, typename V> struct TIsBitwiseRelocatable<TMap<K, V>>
{
	enum
	{
		Value = 1
	};
};
template <typename K, typename V> struct TIsBitwiseRelocatable<TMultiMap<K, V>>
{
	enum
	{
		Value = 1
	};
};
