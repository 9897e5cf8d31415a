// The wheeled craft: the input byte every craft packs its driver's axes in.
#include "ZrVehicleMode.h"

BYTE appPackCraftInput(FLOAT Value)
{
	// A client's value: NaN is no input, the rest kept to -1..1.
	if (!(Value == Value))
		Value = 0.f;
	Value = Value < -1.f ? -1.f : (Value > 1.f ? 1.f : Value);
	// 128 is no input; the positive half has 127 steps, the negative 128.
	const FLOAT Scaled = Value >= 0.f ? 128.f + Value * 127.f : 128.f + Value * 128.f;
	const INT Rounded = appFloor(Scaled + 0.5f);
	return BYTE(Rounded < 0 ? 0 : (Rounded > 255 ? 255 : Rounded));
}

FLOAT appUnpackCraftInput(BYTE Packed)
{
	const INT Offset = INT(Packed) - 128;
	return Offset >= 0 ? FLOAT(Offset) / 127.f : FLOAT(Offset) / 128.f;
}
