// Play info: the registry through which script describes the configurable
// settings of information classes, edits them as text, sorts them and
// writes them back into the classes' defaults and ini sections
// ("Engine.PlayInfo"); and the three text helpers it validates with.
#pragma once

#include "Engine.h"

// One setting row. The four booleans share one word.
#define ZR_FPLAYINFODATA_MEMBERS(M)                                                                                    \
	M(OBJECT, UProperty*, Property, 1, 0, "Core.Property")                                                             \
	M(CLASS, UClass*, OwnerClass, 1, 0, "Info")                                                                        \
	M(STR, FString, QualifiedName, 1, 0, "")                                                                           \
	M(STR, FString, Caption, 1, 0, "")                                                                                 \
	M(STR, FString, HelpText, 1, 0, "")                                                                                \
	M(STR, FString, Group, 1, 0, "")                                                                                   \
	M(STR, FString, ExtraData, 1, 0, "")                                                                               \
	M(STR, FString, ExtraText, 1, 0, "")                                                                               \
	M(STR, FString, CurrentValue, 1, 0, "")                                                                            \
	M(BYTE, BYTE, ControlKind, 1, 0, "")                                                                               \
	M(BYTE, BYTE, Rank, 1, 0, "")                                                                                      \
	M(BYTE, BYTE, SortWeight, 1, 0, "")                                                                                \
	M(BITS, BITFIELD, _, 0, 0, "")                                                                                     \
	M(BOOL, BITFIELD, bCallerFlag1, 1, 0, "")                                                                          \
	M(BOOL, BITFIELD, bCallerFlag2, 1, 0, "")                                                                          \
	M(BOOL, BITFIELD, bGlobalConfig, 1, 0, "")                                                                         \
	M(BOOL, BITFIELD, bStructValue, 1, 0, "")                                                                          \
	M(BITS, BITFIELD, _, 0, 0, "")                                                                                     \
	M(INT, INT, ArraySize, 1, 0, "")

struct FPlayInfoData
{
	ZR_DECLARE_MEMBERS(ZR_FPLAYINFODATA_MEMBERS)

	FPlayInfoData()
	    : Property(nullptr), OwnerClass(nullptr), ControlKind(0), Rank(0), SortWeight(0), bCallerFlag1(0),
	      bCallerFlag2(0), bGlobalConfig(0), bStructValue(0), ArraySize(0)
	{
	}
};
ZR_STRUCT_TABLE(FPlayInfoData, ZR_FPLAYINFODATA_MEMBERS)
ZR_DECLARE_RELOCATABLE(FPlayInfoData)

// The order Compare applies (0 to 10); 0 except while UPlayInfo sorts.
extern BYTE GPlayInfoSortType;
// Negative when A sorts before B in the mode GPlayInfoSortType holds.
INT Compare(FPlayInfoData& A, FPlayInfoData& B);

// Control kinds of a row.
enum EPlayInfoControl : BYTE
{
	PIC_Check = 0,
	PIC_Select = 1,
	PIC_Text = 2,
	PIC_Custom = 3,
};

#define ZR_UPLAYINFO_MEMBERS(M)                                                                                        \
	M(ARRAY, TArrayNoInit<FPlayInfoData>, SettingRows, 1, 0, "struct:PlayInfoData")                                    \
	M(ARRAY, TArrayNoInit<UClass*>, InfoClasses, 1, 0, "class:Info")                                                   \
	M(ARRAY, TArrayNoInit<INT>, ClassStack, 1, 0, "int")                                                               \
	M(ARRAY, TArrayNoInit<FString>, GroupNames, 1, 0, "string")                                                        \
	M(STR, FStringNoInit, ErrorText, 1, 0, "")

class UPlayInfo : public UObject
{
	DECLARE_CLASS(UPlayInfo, UObject, 0, Engine)

public:
	ZR_DECLARE_MEMBERS(ZR_UPLAYINFO_MEMBERS)

	UPlayInfo() {}
	// Empties what the registry owns (its class may have no script side).
	void Destroy() override;

	// What the natives do, in native form; each answers the native's result.
	UBOOL Clear();
	UBOOL AddClass(UClass* AddingClass);
	UBOOL RemoveClass(UClass* RemovingClass);
	UBOOL PopClass();
	UBOOL AddSetting(const FString& Group, const FString& PropName, const FString& Caption, BYTE Rank,
	                 BYTE SortWeight, const FString& ControlKindText, const FString& ExtraData = FString(),
	                 const FString& ExtraText = FString(), UBOOL bCallerFlag1 = 0, UBOOL bCallerFlag2 = 0);
	UBOOL SaveSettings();
	UBOOL StoreSetting(INT Index, FString Value, FString RangeText = FString());
	INT FindIndex(const FString& Name) const;
	void SortRows(BYTE Mode);
	void ReturnFilteredSettings(TArray<FPlayInfoData>& Out, const FString& GroupName) const;

	// Whether values of the property are validated (ints, floats, strings
	// and dynamic arrays of them); None gives false.
	static UBOOL NeedsValidation(const UProperty* Property);
	// Brings Value into the range RangeText allows; always true.
	static UBOOL ValidateRange(const UProperty* Property, FString& Value, const FString& RangeText);

	void execClear(FFrame& Stack, void* Result);
	void execAddClass(FFrame& Stack, void* Result);
	void execRemoveClass(FFrame& Stack, void* Result);
	void execPopClass(FFrame& Stack, void* Result);
	void execAddSetting(FFrame& Stack, void* Result);
	void execSaveSettings(FFrame& Stack, void* Result);
	void execStoreSetting(FFrame& Stack, void* Result);
	void execGetSettings(FFrame& Stack, void* Result);
	void execFindIndex(FFrame& Stack, void* Result);
	void execSort(FFrame& Stack, void* Result);

private:
	UClass* CurrentClass() const;
	void SetError(const TCHAR* Operation, const FString& Subject, const FString& Reason);
	// The text of P's value in the default object of C; false when it cannot
	// be made.
	UBOOL ExportValue(UProperty* P, UClass* C, FString& Out);
};
ZR_MEMBER_TABLE(UPlayInfo, ZR_UPLAYINFO_MEMBERS, ZR_NO_EVENTS)

// Splits a list value ("(a,b)") into its element texts.
void SplitIntoArray(FString Source, TArray<FString>& Out);

// The lookup of the play info natives and their fixed numbers 700 to 709.
void* appFindEnginePlayInfoNative(const TCHAR* Name);
void RegisterPlayInfoNatives();
