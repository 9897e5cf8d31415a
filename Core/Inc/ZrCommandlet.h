// The command-line tool base.
#pragma once

#include "ZrClass.h"
#include "ZrString.h"

// The base of the command-line tools. A native tool overrides Main; a tool
// written in script implements the event Main, which the native default
// runs. Script reaches either through execMain. The texts and flags are
// data for whatever starts a tool (from the class defaults and the
// localisation files); no native code reads them.
class UCommandlet : public UObject
{
	DECLARE_CLASS(UCommandlet, UObject, CLASS_Abstract | CLASS_Transient | CLASS_Localized, Core)

public:
	FStringNoInit InfoText1;
	FStringNoInit InfoText2;
	FStringNoInit InfoText3;
	FStringNoInit InfoText4;
	FStringNoInit InfoListA[16];
	FStringNoInit InfoListB[16];
	BITFIELD ToolFlag1 : 1;
	BITFIELD ToolFlag2 : 1;
	BITFIELD ToolFlag3 : 1;
	BITFIELD ToolFlag4 : 1;
	BITFIELD ToolFlag5 : 1;
	BITFIELD ToolFlag6 : 1;
	BITFIELD : 0;

	UCommandlet() {}
	// Runs the tool with its parameter text and returns its result. The
	// default calls the script event Main (0 when there is none to run).
	virtual INT Main(const TCHAR* Parms);
	// The script-callable native behind the script function Main.
	void execMain(FFrame& Stack, void* Result);
};
