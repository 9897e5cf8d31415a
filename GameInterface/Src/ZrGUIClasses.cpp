// The GUI package's classes, native tables and registration.
#include "ZrGameInterface.h"

// The class list passes a class and its super to whatever macro it is given; this one needs only
// the class. The same list later fills GGUIClasses and the member tables, so a class added there
// reaches all three.
#define ZR_GUI_IMPLEMENT(TClass, TSuper) IMPLEMENT_CLASS(TClass)
ZR_GAMEINTERFACE_SCRIPT_CLASSES(ZR_GUI_IMPLEMENT)
#undef ZR_GUI_IMPLEMENT

namespace
{
// An entry holds the class name as text, the function that returns the class, and the slot that
// RegisterGameInterfaceClasses tests to see whether the class already exists.
#define ZR_GUI_CLASS_ENTRY(TClass, TSuper) {TEXT(#TClass), &TClass::StaticClass, TClass::StaticClassSlot()},
const FNativeClassInfo GGUIClasses[] = {ZR_GAMEINTERFACE_SCRIPT_CLASSES(ZR_GUI_CLASS_ENTRY)};
#undef ZR_GUI_CLASS_ENTRY

// The name tables of the classes whose natives are built: "int" + class +
// "exec" + function, compared exactly.
const FNativeTableRow GGUINatives[] = {
    {TEXT("intUGUIexecGetModList"), ZR_NATIVE(UGUI, execGetModList)},
    {TEXT("intUGUIexecGetModValue"), ZR_NATIVE(UGUI, execGetModValue)},
    {TEXT("intUGUIexecGetModLogo"), ZR_NATIVE(UGUI, execGetModLogo)},
    {TEXT("intUGUIexecProfile"), ZR_NATIVE(UGUI, execProfile)},
    {nullptr, nullptr},
};
// The empty row closes the table, so new rows go above it. SortList is also a native of UGUIList
// and UGUIMultiColumnList; the class part of the name keeps the three apart.
const FNativeTableRow GGUITreeListNatives[] = {
    {TEXT("intUGUITreeListexecSortList"), ZR_NATIVE(UGUITreeList, execSortList)},
    {TEXT("intUGUITreeListexecUpdateVisibleCount"), ZR_NATIVE(UGUITreeList, execUpdateVisibleCount)},
    {nullptr, nullptr},
};
// These sixteen natives also appear in GNumberedGUINatives under fixed numbers. A native added,
// removed or replaced here has to be matched there, or calls by name and by number will reach
// different code.
const FNativeTableRow GGUIComponentNatives[] = {
    {TEXT("intUGUIComponentexecPlayerOwner"), ZR_NATIVE(UGUIComponent, execPlayerOwner)},
    {TEXT("intUGUIComponentexecSetTimer"), ZR_NATIVE(UGUIComponent, execSetTimer)},
    {TEXT("intUGUIComponentexecKillTimer"), ZR_NATIVE(UGUIComponent, execKillTimer)},
    {TEXT("intUGUIComponentexecAutoPosition"), ZR_NATIVE(UGUIComponent, execAutoPosition)},
    {TEXT("intUGUIComponentexecAutoPositionOn"), ZR_NATIVE(UGUIComponent, execAutoPositionOn)},
    {TEXT("intUGUIComponentexecUpdateOffset"), ZR_NATIVE(UGUIComponent, execUpdateOffset)},
    {TEXT("intUGUIComponentexecActualWidth"), ZR_NATIVE(UGUIComponent, execActualWidth)},
    {TEXT("intUGUIComponentexecActualHeight"), ZR_NATIVE(UGUIComponent, execActualHeight)},
    {TEXT("intUGUIComponentexecActualLeft"), ZR_NATIVE(UGUIComponent, execActualLeft)},
    {TEXT("intUGUIComponentexecActualTop"), ZR_NATIVE(UGUIComponent, execActualTop)},
    {TEXT("intUGUIComponentexecRelativeLeft"), ZR_NATIVE(UGUIComponent, execRelativeLeft)},
    {TEXT("intUGUIComponentexecRelativeTop"), ZR_NATIVE(UGUIComponent, execRelativeTop)},
    {TEXT("intUGUIComponentexecRelativeWidth"), ZR_NATIVE(UGUIComponent, execRelativeWidth)},
    {TEXT("intUGUIComponentexecRelativeHeight"), ZR_NATIVE(UGUIComponent, execRelativeHeight)},
    {TEXT("intUGUIComponentexecGetMenuPath"), ZR_NATIVE(UGUIComponent, execGetMenuPath)},
    {TEXT("intUGUIComponentexecSpecialHit"), ZR_NATIVE(UGUIComponent, execSpecialHit)},
    {nullptr, nullptr},
};
const FNativeTableRow GGUIMultiComponentNatives[] = {
    {TEXT("intUGUIMultiComponentexecFindComponentIndex"), ZR_NATIVE(UGUIMultiComponent, execFindComponentIndex)},
    {TEXT("intUGUIMultiComponentexecInitializeControls"), ZR_NATIVE(UGUIMultiComponent, execInitializeControls)},
    {TEXT("intUGUIMultiComponentexecRemapComponents"), ZR_NATIVE(UGUIMultiComponent, execRemapComponents)},
    {nullptr, nullptr},
};
const FNativeTableRow GGUIStylesNatives[] = {
    {TEXT("intUGUIStylesexecDraw"), ZR_NATIVE(UGUIStyles, execDraw)},
    {TEXT("intUGUIStylesexecDrawText"), ZR_NATIVE(UGUIStyles, execDrawText)},
    {TEXT("intUGUIStylesexecTextSize"), ZR_NATIVE(UGUIStyles, execTextSize)},
    {nullptr, nullptr},
};
const FNativeTableRow GGUIFontNatives[] = {
    {TEXT("intUGUIFontexecGetFont"), ZR_NATIVE(UGUIFont, execGetFont)},
    {nullptr, nullptr},
};
// Profile is a native of UGUI as well, with a separate function; each class has its own row. The
// functions behind GetBrelmList and SaveBrelmList are in ZrGUIBrelmList.cpp.
const FNativeTableRow GGUIControllerNatives[] = {
    {TEXT("intUGUIControllerexecProfile"), ZR_NATIVE(UGUIController, execProfile)},
    {TEXT("intUGUIControllerexecResetInput"), ZR_NATIVE(UGUIController, execResetInput)},
    {TEXT("intUGUIControllerexecResetKeyboard"), ZR_NATIVE(UGUIController, execResetKeyboard)},
    {TEXT("intUGUIControllerexecPlayInterfaceSound"), ZR_NATIVE(UGUIController, execPlayInterfaceSound)},
    {TEXT("intUGUIControllerexecSetMoveControl"), ZR_NATIVE(UGUIController, execSetMoveControl)},
    {TEXT("intUGUIControllerexecGetMenuFont"), ZR_NATIVE(UGUIController, execGetMenuFont)},
    {TEXT("intUGUIControllerexecGetStyle"), ZR_NATIVE(UGUIController, execGetStyle)},
    {TEXT("intUGUIControllerexecResetDesigner"), ZR_NATIVE(UGUIController, execResetDesigner)},
    {TEXT("intUGUIControllerexecGetCurrentRes"), ZR_NATIVE(UGUIController, execGetCurrentRes)},
    {TEXT("intUGUIControllerexecLaunchURL"), ZR_NATIVE(UGUIController, execLaunchURL)},
    {TEXT("intUGUIControllerexecSetRenderDevice"), ZR_NATIVE(UGUIController, execSetRenderDevice)},
    {TEXT("intUGUIControllerexecGetMainMenuClass"), ZR_NATIVE(UGUIController, execGetMainMenuClass)},
    {TEXT("intUGUIControllerexecGetMapList"), ZR_NATIVE(UGUIController, execGetMapList)},
    {TEXT("intUGUIControllerexecGetWeaponList"), ZR_NATIVE(UGUIController, execGetWeaponList)},
    {TEXT("intUGUIControllerexecGetOGGList"), ZR_NATIVE(UGUIController, execGetOGGList)},
    {TEXT("intUGUIControllerexecGetDEMList"), ZR_NATIVE(UGUIController, execGetDEMList)},
    {TEXT("intUGUIControllerexecGetProfileList"), ZR_NATIVE(UGUIController, execGetProfileList)},
    {TEXT("intUGUIControllerexecGetDEMHeader"), ZR_NATIVE(UGUIController, execGetDEMHeader)},
    {TEXT("intUGUIControllerexecGetBrelmList"), ZR_NATIVE(UGUIController, execGetBrelmList)},
    {TEXT("intUGUIControllerexecSaveBrelmList"), ZR_NATIVE(UGUIController, execSaveBrelmList)},
    {nullptr, nullptr},
};
const FNativeTableRow GGUIToolTipNatives[] = {
    {TEXT("intUGUIToolTipexecSetTip"), ZR_NATIVE(UGUIToolTip, execSetTip)},
    {nullptr, nullptr},
};
const FNativeTableRow GGUIListNatives[] = {
    {TEXT("intUGUIListexecSortList"), ZR_NATIVE(UGUIList, execSortList)},
    {nullptr, nullptr},
};
const FNativeTableRow GGUISplitterNatives[] = {
    {TEXT("intUGUISplitterexecSplitterUpdatePositions"), ZR_NATIVE(UGUISplitter, execSplitterUpdatePositions)},
    {nullptr, nullptr},
};
// The class part of the name includes its prefix letter, which is A here and U in the other
// tables. Names are compared exactly, so a wrong prefix means the native is not found.
const FNativeTableRow GHudBaseNatives[] = {
    {TEXT("intAHudBaseexecDrawSpriteWidget"), ZR_NATIVE(AHudBase, execDrawSpriteWidget)},
    {TEXT("intAHudBaseexecDrawNumericWidget"), ZR_NATIVE(AHudBase, execDrawNumericWidget)},
    {nullptr, nullptr},
};

// The exact comparison also covers letter case, so the text must follow the function's spelling:
// "AddedItem" would not be found as "addedItem".
const FNativeTableRow GGUIMultiColumnListNatives[] = {
    {TEXT("intUGUIMultiColumnListexecAddedItem"), ZR_NATIVE(UGUIMultiColumnList, execAddedItem)},
    {TEXT("intUGUIMultiColumnListexecRemovedItem"), ZR_NATIVE(UGUIMultiColumnList, execRemovedItem)},
    {TEXT("intUGUIMultiColumnListexecUpdatedItem"), ZR_NATIVE(UGUIMultiColumnList, execUpdatedItem)},
    {TEXT("intUGUIMultiColumnListexecSortList"), ZR_NATIVE(UGUIMultiColumnList, execSortList)},
    {TEXT("intUGUIMultiColumnListexecChangeSortOrder"), ZR_NATIVE(UGUIMultiColumnList, execChangeSortOrder)},
    {TEXT("intUGUIMultiColumnListexecGetListIndex"), ZR_NATIVE(UGUIMultiColumnList, execGetListIndex)},
    {nullptr, nullptr},
};
const FNativeTableRow GGUIScrollTextNatives[] = {
    {TEXT("intUGUIScrollTextexecGetWordUnderCursor"), ZR_NATIVE(UGUIScrollText, execGetWordUnderCursor)},
    {nullptr, nullptr},
};

// The component natives keep their fixed numbers for compiled packages that
// call them by number; RIraradede.q binds them by name.
struct FNumberedGUINative
{
	// Index into the engine-wide GNatives array, where Func is to be found.
	INT Number;
	Native Func;
};
// The numbers run from 812 to 817 and from 820 to 829; 818 and 819 are not used by this table.
// Compiled packages hold these numbers, so an entry must not be renumbered or given to another
// function.
const FNumberedGUINative GNumberedGUINatives[] = {
    {812, ZR_NATIVE(UGUIComponent, execPlayerOwner)},    {813, ZR_NATIVE(UGUIComponent, execSetTimer)},
    {814, ZR_NATIVE(UGUIComponent, execKillTimer)},      {815, ZR_NATIVE(UGUIComponent, execAutoPosition)},
    {816, ZR_NATIVE(UGUIComponent, execAutoPositionOn)}, {817, ZR_NATIVE(UGUIComponent, execUpdateOffset)},
    {820, ZR_NATIVE(UGUIComponent, execActualWidth)},    {821, ZR_NATIVE(UGUIComponent, execActualHeight)},
    {822, ZR_NATIVE(UGUIComponent, execActualLeft)},     {823, ZR_NATIVE(UGUIComponent, execActualTop)},
    {824, ZR_NATIVE(UGUIComponent, execRelativeLeft)},   {825, ZR_NATIVE(UGUIComponent, execRelativeTop)},
    {826, ZR_NATIVE(UGUIComponent, execRelativeWidth)},  {827, ZR_NATIVE(UGUIComponent, execRelativeHeight)},
    {828, ZR_NATIVE(UGUIComponent, execGetMenuPath)},    {829, ZR_NATIVE(UGUIComponent, execSpecialHit)},
};

// Each name is "Find", the package, the class and "Native", paired with the function that searches
// that class's table. A new native table needs both such a function and an entry here; without the
// entry its natives are never offered to the engine.
const FNativeLookupInfo GGUILookups[] = {
    {TEXT("FindRIraradedeUGUINative"), &appFindGUINative},
    {TEXT("FindRIraradedeUGUITreeListNative"), &appFindGUITreeListNative},
    {TEXT("FindRIraradedeUGUIComponentNative"), &appFindGUIComponentNative},
    {TEXT("FindRIraradedeUGUIMultiComponentNative"), &appFindGUIMultiComponentNative},
    {TEXT("FindRIraradedeUGUIStylesNative"), &appFindGUIStylesNative},
    {TEXT("FindRIraradedeUGUIFontNative"), &appFindGUIFontNative},
    {TEXT("FindRIraradedeUGUIControllerNative"), &appFindGUIControllerNative},
    {TEXT("FindRIraradedeUGUIToolTipNative"), &appFindGUIToolTipNative},
    {TEXT("FindRIraradedeUGUIListNative"), &appFindGUIListNative},
    {TEXT("FindRIraradedeUGUISplitterNative"), &appFindGUISplitterNative},
    {TEXT("FindRIraradedeAHudBaseNative"), &appFindHudBaseNative},
    {TEXT("FindRIraradedeUGUIMultiColumnListNative"), &appFindGUIMultiColumnListNative},
    {TEXT("FindRIraradedeUGUIScrollTextNative"), &appFindGUIScrollTextNative},
};

// The native declarations as data.
namespace GUINatives
{
// This makes one constant array of parameter rows for each native. The closing None row gives a
// native without parameters a valid array, since C++ does not allow one of size zero.
#define ZR_GUI_NATIVE_ROWS(TClass, Func, Parms)                                                                        \
	inline constexpr FMemberRow TClass##Func##_Rows[] = {Parms FMemberRow{EMemberKind::None, nullptr, 0, 0, nullptr, 0, 0}};
// The native list is expanded twice. This first pass creates the row arrays; the second builds
// List, whose entries point to them, so the order cannot be swapped. List leaves the closing row
// out of its count: two parameters make three rows and a count of 2.
ZR_GAMEINTERFACE_NATIVES(ZR_GUI_NATIVE_ROWS, ZR_EVENT_PARM_ROW)
#undef ZR_GUI_NATIVE_ROWS
#define ZR_GUI_NATIVE_ENTRY(TClass, Func, Parms)                                                                       \
	FGUINativeDecl{TEXT(#TClass), TEXT(#Func), TClass##Func##_Rows,                                                    \
	               INT(sizeof(TClass##Func##_Rows) / sizeof(FMemberRow)) - 1},
const FGUINativeDecl List[] = {ZR_GAMEINTERFACE_NATIVES(ZR_GUI_NATIVE_ENTRY, ZR_EVENT_NO_PARM)};
#undef ZR_GUI_NATIVE_ENTRY
} // namespace GUINatives

void RegisterGUIMemberTables()
{
	INT Count = 0;
	// The returned pointer refers to a static array that is filled once, so it stays valid after
	// this call.
	const FMemberTableInfo* Tables = appGameInterfaceMemberTables(Count);
	appRegisterNativeMemberTables(TEXT("RIraradede"), Tables, Count);
}

void RegisterGUINumberedNatives()
{
	// A slot that already holds the right function is passed over. This matters because
	// appGameInterfacePackageInfo runs this loop on every call, not just the first.
	for (const FNumberedGUINative& N : GNumberedGUINatives)
		if (GNatives[N.Number] != N.Func)
			GRegisterNative(N.Number, N.Func);
}

// True when TMemberTable<T> has a Count. For a class without one the test is simply false, where
// naming Count directly would stop the build.
template <class T>
concept HasGUITable = requires { TMemberTable<T>::Count; };

// A class's table when it has one of its own (a shell class has its
// super's, which is not its own).
template <class T, class TSuper>
void AddGUITable(TArray<FMemberTableInfo>& Tables, const TCHAR* Name)
{
	// The choice is made at compile time. For a class without a table the AddItem line is not
	// instantiated, so a shell class in the list still compiles and adds nothing.
	if constexpr (HasGUITable<T>)
		Tables.AddItem(appMemberTableInfo<T>(Name));
}
} // namespace

void* appFindGUINative(const TCHAR* Name)
{
	// The result is the address of the Native stored in the row, not the function itself. The cast
	// removes const only to fit the void* return type; the tables are constant and must not be
	// written through this pointer. The other find functions work the same way, each on its own
	// table.
	return const_cast<Native*>(ZrFindNativeRow(GGUINatives, Name));
}
void* appFindGUITreeListNative(const TCHAR* Name)
{
	return const_cast<Native*>(ZrFindNativeRow(GGUITreeListNatives, Name));
}
void* appFindGUIComponentNative(const TCHAR* Name)
{
	return const_cast<Native*>(ZrFindNativeRow(GGUIComponentNatives, Name));
}
void* appFindGUIMultiComponentNative(const TCHAR* Name)
{
	return const_cast<Native*>(ZrFindNativeRow(GGUIMultiComponentNatives, Name));
}
void* appFindGUIStylesNative(const TCHAR* Name)
{
	return const_cast<Native*>(ZrFindNativeRow(GGUIStylesNatives, Name));
}
void* appFindGUIFontNative(const TCHAR* Name)
{
	return const_cast<Native*>(ZrFindNativeRow(GGUIFontNatives, Name));
}

void* appFindGUIControllerNative(const TCHAR* Name)
{
	// Only the controller's own table is searched. A name from another class, such as
	// "intUGUIexecProfile", has to be found by that class's function.
	return const_cast<Native*>(ZrFindNativeRow(GGUIControllerNatives, Name));
}
void* appFindGUIToolTipNative(const TCHAR* Name)
{
	return const_cast<Native*>(ZrFindNativeRow(GGUIToolTipNatives, Name));
}
void* appFindGUIListNative(const TCHAR* Name)
{
	return const_cast<Native*>(ZrFindNativeRow(GGUIListNatives, Name));
}
void* appFindGUISplitterNative(const TCHAR* Name)
{
	return const_cast<Native*>(ZrFindNativeRow(GGUISplitterNatives, Name));
}
void* appFindHudBaseNative(const TCHAR* Name)
{
	// This is the one find function for a class outside the UGUI family, yet it is registered
	// through GGUILookups with the rest.
	return const_cast<Native*>(ZrFindNativeRow(GHudBaseNatives, Name));
}

void* appFindGUIMultiColumnListNative(const TCHAR* Name)
{
	// This table holds only the natives of UGUIMultiColumnList itself; names that begin with
	// another class are not repeated in it.
	return const_cast<Native*>(ZrFindNativeRow(GGUIMultiColumnListNatives, Name));
}
void* appFindGUIScrollTextNative(const TCHAR* Name)
{
	return const_cast<Native*>(ZrFindNativeRow(GGUIScrollTextNatives, Name));
}

const FGUINativeDecl* appGameInterfaceNatives(INT& Count)
{
	// Count is an output and its old value is ignored. The list is static data, so the caller must
	// not free it.
	Count = INT(ARRAY_COUNT(GUINatives::List));
	return GUINatives::List;
}

const FMemberTableInfo* appGameInterfaceMemberTables(INT& Count)
{
	// The array is built on the first call and kept for the rest of the run. Its element count
	// doubles as the "already built" mark. Nothing is added later, so pointers handed out earlier
	// are not broken by the array growing.
	static TArray<FMemberTableInfo> Tables;
	if (!Tables.Num())
	{
// A struct entry goes in without a test, so every struct in the list must have a member table or
// the build fails. Class entries go through AddGUITable, which leaves out those without one.
#define ZR_STRUCT_ENTRY(T, Owner) Tables.AddItem(appMemberTableInfo<T>(TEXT(#T)));
#define ZR_CLASS_ENTRY(T, Super) AddGUITable<T, Super>(Tables, TEXT(#T));
		// Structs come first and classes after them, in the order of the two lists.
		ZR_GAMEINTERFACE_STRUCT_TABLES(ZR_STRUCT_ENTRY)
		ZR_GAMEINTERFACE_SCRIPT_CLASSES(ZR_CLASS_ENTRY)
#undef ZR_STRUCT_ENTRY
#undef ZR_CLASS_ENTRY
	}
	Count = Tables.Num();
	return Tables.GetData();
}

const FNativePackageInfo& appGameInterfacePackageInfo()
{
	// Asking for the package information also registers the member tables and numbered natives, so
	// both are in place before the caller goes on to create classes. These two calls run each
	// time; only Info is set up once.
	RegisterGUIMemberTables();
	RegisterGUINumberedNatives();
	// Info only points to the class and lookup arrays, which are static and outlive it.
	static const FNativePackageInfo Info = {TEXT("RIraradede"), GGUIClasses, ARRAY_COUNT(GGUIClasses), GGUILookups,
	                                        ARRAY_COUNT(GGUILookups)};
	return Info;
}

void RegisterGameInterfaceClasses()
{
	guard(RegisterGameInterfaceClasses);
	// The order of the steps matters: the package and its names come first, then the member tables
	// and numbered natives, then the classes, and last the lookups by name.
	appRegisterLinkedPackage(TEXT("RIraradede"));
	// The natives name script events through the package's constants.
	if (RIRARADEDE_OnDraw == NAME_None)
		RegisterNamesRIraradede();
	// This call is needed for its side effects as well as its result: it registers the member
	// tables and numbered natives before the loop below creates any class.
	const FNativePackageInfo& Info = appGameInterfacePackageInfo();
	// A filled slot means the class exists already, so it is skipped. The slot is read only when
	// its turn comes, so a class created earlier in this loop is noticed too.
	for (INT i = 0; i < Info.NumClasses; i++)
		if (!*Info.Classes[i].Slot)
			Info.Classes[i].StaticClass();
	// Only the function is passed on; the lookup's name stays in the package information and is
	// not used here.
	for (INT i = 0; i < Info.NumLookups; i++)
		GRegisterNativeLookup(Info.Lookups[i].Func);
	unguard;
}
