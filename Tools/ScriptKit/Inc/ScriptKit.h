// ScriptKit: script classes and bytecode without a compiler.
#pragma once

#include "SkTokens.h"
#include "SkAssembler.h"
#include "SkText.h"
#include "SkClassBuilder.h"
