// The Engine package's native classes for the registration. The package
// table type, FNativePackageInfo, is Core's (ZrNativePackage.h).
#pragma once

#include "Core.h"
#include "ZrNativePackage.h"

// The Engine package's native classes and lookup functions.
const FNativePackageInfo& appEnginePackageInfo();
// Registers every native class of the Engine package (each once; a class
// already registered is left alone).
void RegisterEngineClasses();
