// The subsystem base: an object that answers console commands.
#pragma once

#include "ZrClass.h"
#include "ZrExec.h"

class USubsystem : public UObject, public FExec
{
	DECLARE_CLASS(USubsystem, UObject, CLASS_Abstract | CLASS_Transient, Core)

public:
	USubsystem() {}
	UBOOL Exec(const TCHAR* /*Cmd*/, FOutputDevice& /*Ar*/) override { return 0; }
};
