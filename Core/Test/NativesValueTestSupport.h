// A small caller for the value natives' tests: builds the code of one
// native call whose operands are test variables, runs it and returns the
// result.
#pragma once

#include "ScriptTestSupport.h"
#include "ZrMathQuat.h"
#include "ZrNativeArgs.h"
#include "ZrPlatform.h"

#include <memory>
#include <vector>

namespace ZrNativesValueTest
{
// Test tokens at numbers no package uses.
enum
{
	NATIVE_Var = 4050,     // Var(slot): a variable
	NATIVE_Elem = 4051,    // Elem(slot, index): an element of a TArray<FString> variable
	NATIVE_Shrink = 4052,  // Shrink(array slot, slot): empties the array, then as Var(slot)
	NATIVE_Counter = 4053, // counts its runs, gives the string "n"
};

struct FSlot
{
	void* Addr;
	void (*Copy)(void* Dst, const void* Src);
};
template <class T> void CopyAs(void* Dst, const void* Src)
{
	*static_cast<T*>(Dst) = *static_cast<const T*>(Src);
}

extern INT GCounterRuns;

class FCall
{
public:
	// A numbered native (or a by-name one given its function).
	explicit FCall(INT Number);
	explicit FCall(Native Func);
	// A conversion by cast code.
	static FCall Cast(INT CastCode);
	// A code token.
	static FCall Token(INT Token);

	template <class T> FCall& Arg(T& Var)
	{
		Code.Native(NATIVE_Var).Byte(AddSlot(Var));
		return *this;
	}
	template <class T> FCall& Val(const T& Value)
	{
		auto Holder = std::make_shared<T>(Value);
		Holders.push_back(Holder);
		return Arg(*Holder);
	}
	FCall& Elem(TArray<FString>& Array, INT Index)
	{
		Code.Native(NATIVE_Elem).Byte(AddSlot(Array)).Byte(Index);
		return *this;
	}
	template <class T> FCall& Shrink(TArray<FString>& Array, T& Var)
	{
		const INT A = AddSlot(Array);
		Code.Native(NATIVE_Shrink).Byte(A).Byte(AddSlot(Var));
		return *this;
	}
	FCall& Counter()
	{
		Code.Native(NATIVE_Counter);
		return *this;
	}
	FCall& Skip()
	{
		Code.Byte(EX_Nothing);
		return *this;
	}

	template <class R> R Run(R Init = R())
	{
		RunInto(&Init);
		return Init;
	}
	void RunVoid()
	{
		BYTE Scratch[64] = {};
		RunInto(Scratch);
	}
	// The bytes the call left unread (0 when it read exactly its code).
	INT Unread() const { return Left; }

private:
	FCall() = default;
	template <class T> INT AddSlot(T& Var)
	{
		Slots.push_back(FSlot{&Var, &CopyAs<T>});
		return INT(Slots.size()) - 1;
	}
	void RunInto(void* Result);

	ZrScriptTest::FCode Code;
	std::vector<FSlot> Slots;
	std::vector<std::shared_ptr<void>> Holders;
	Native Direct = nullptr;
	UBOOL bParms = 1;
	INT Left = 0;
};

using ZrTest::Bits;

// A Core native from the catalogue by its full row name, or null.
inline Native CatalogueNative(const TCHAR* Name)
{
	void* Row = FindCoreUObjectNativeB(Name);
	return Row ? *static_cast<Native*>(Row) : nullptr;
}
// The same by the function's name ("intUObjectexec" + Name).
inline Native CatalogueNative(const char* Name)
{
	std::u16string Full = u"intUObjectexec";
	for (const char* P = Name; *P; P++)
		Full += char16_t(*P);
	return CatalogueNative(Full.c_str());
}

// Each component of V bit for bit against X, Y, Z.
inline void ExpectBits(const FVector& V, FLOAT X, FLOAT Y, FLOAT Z, const char* What)
{
	EXPECT_EQ(Bits(V.X), Bits(X)) << What << " X " << V.X;
	EXPECT_EQ(Bits(V.Y), Bits(Y)) << What << " Y " << V.Y;
	EXPECT_EQ(Bits(V.Z), Bits(Z)) << What << " Z " << V.Z;
}
} // namespace ZrNativesValueTest
