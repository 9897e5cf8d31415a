// Shorthand of the material decoders for one texture stage: C = op(a, b, c)
// sets the colour operation and sources, A = op(a, b, c) the alpha ones.
// Sources: T the stage's texture, P the previous stage, V the vertex
// colour, K the pass's constant colour, Z zero.
#pragma once

#include "OpenGLDrv.h"

namespace ZrGLStage
{
enum : INT
{
	T = GL_TEXTURE,
	P = GL_PREVIOUS_ARB,
	V = GL_PRIMARY_COLOR_ARB,
	K = GL_CONSTANT_ARB,
	Z = GL_ZERO,
};

inline void Color(FOpenGLMaterialStateStage& S, INT Op, INT S0, INT S1 = P, INT S2 = P)
{
	S.ColorOp = Op;
	S.ColorSource0 = S0;
	S.ColorSource1 = S1;
	S.ColorSource2 = S2;
}

inline void Alpha(FOpenGLMaterialStateStage& S, INT Op, INT S0, INT S1 = P, INT S2 = P)
{
	S.AlphaOp = Op;
	S.AlphaSource0 = S0;
	S.AlphaSource1 = S1;
	S.AlphaSource2 = S2;
}

// The stage becomes C = MODULATE(its source 0, With), A = MODULATE(its
// alpha source 0, With), scaled.
inline void ModulateWith(FOpenGLMaterialStateStage& S, INT With, FLOAT Scale)
{
	S.ColorOp = GL_MODULATE;
	S.ColorSource1 = With;
	S.AlphaOp = GL_MODULATE;
	S.AlphaSource1 = With;
	S.ColorScale = Scale;
}

inline INT Inverted(UBOOL Invert)
{
	return Invert ? GL_ONE_MINUS_SRC_ALPHA : GL_SRC_ALPHA;
}
} // namespace ZrGLStage
