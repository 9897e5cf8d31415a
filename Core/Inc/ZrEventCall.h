// The one way native code calls a script function with a C++ parameter
// struct: the function's parameters are compared with the struct first.
//
// A struct's shape is its event's entry in a class's event table
// (ZrMemberTable.h): each parameter's kind, offset and the class, struct
// or element it refers to. A function fits when every parameter it takes
// (its return value included) lies at the offset of the struct's
// parameter in the same place, is of the same property class and size,
// and names for an object or class the struct's class or a super class of
// it (a return value: that class or a subclass; an out parameter: exactly
// that class); and when the function takes no more bytes than the struct
// holds. A function that declares fewer parameters gets the leading ones.
// A function that does not fit is not called; it is reported once. The
// answer is kept in the function, so the comparison runs once per
// function and shape.
#pragma once

#include "ZrMemberTable.h"

#include <cstddef>

// The shape of a call that passes no parameters.
extern const FMemberEvent GNoEventParms;

// Whether Function takes the parameters Shape describes (see above). The
// first answer no for a function logs one warning.
UBOOL appEventFits(UFunction* Function, const FMemberEvent& Shape);

// Calls Function on Receiver with the block Parms, laid out as Shape says,
// when the function fits (ProcessEvent; with bPlainObject the object's own
// ProcessEvent, past an actor's gate). True when the function fits.
UBOOL appCallShapedEvent(UObject* Receiver, UFunction* Function, const FMemberEvent& Shape, void* Parms,
                         UBOOL bPlainObject = 0);

// The same by parameter struct: Parms is an event's `<Class>Events::
// <Event>_Parms`, or none for an event without parameters.
template <class TParms>
UBOOL appCallEvent(UObject* Receiver, UFunction* Function, TParms* Parms, UBOOL bPlainObject = 0)
{
	return appCallShapedEvent(Receiver, Function, ZrEventShapeOf(static_cast<const TParms*>(Parms)), Parms,
	                          bPlainObject);
}
inline UBOOL appCallEvent(UObject* Receiver, UFunction* Function, std::nullptr_t, UBOOL bPlainObject = 0)
{
	return appCallShapedEvent(Receiver, Function, GNoEventParms, nullptr, bPlainObject);
}

// A delegate called from native code (ProcessDelegate) by parameter
// struct.
template <class TParms>
void appCallDelegate(UObject* Owner, FName DelegateName, FScriptDelegate* Delegate, TParms* Parms)
{
	Owner->ProcessDelegate(DelegateName, Delegate, ZrEventShapeOf(static_cast<const TParms*>(Parms)), Parms);
}
inline void appCallDelegate(UObject* Owner, FName DelegateName, FScriptDelegate* Delegate, std::nullptr_t)
{
	Owner->ProcessDelegate(DelegateName, Delegate, GNoEventParms, nullptr);
}

// The package whose registered member tables hold Shape (null: none).
const TCHAR* appNativeEventPackage(const FMemberEvent* Shape);
