// The 4-byte object operands of script code.
#include "ZrObject.h"

DWORD appEncodeScriptObject(const UObject* Obj)
{
	return Obj && Obj->GetIndex() >= 0 ? static_cast<DWORD>(Obj->GetIndex()) + 1 : 0;
}

UObject* appDecodeScriptObject(DWORD Ref)
{
	return Ref && Ref <= 0x7FFFFFFF ? UObject::GetIndexedObject(static_cast<INT>(Ref - 1)) : nullptr;
}
