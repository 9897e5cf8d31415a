// The fixed numbers of the natives the script tests call.
#pragma once

enum ESkTestNative
{
	N_Concat_StringString = 112,
	N_Len = 125,
	N_InStr = 126,
	N_Complement_PreInt = 141,
	N_Subtract_PreInt = 143,
	N_Multiply_IntInt = 144,
	N_Add_IntInt = 146,
	N_Subtract_IntInt = 147,
	N_Less_IntInt = 150,
	N_And_IntInt = 156,
	N_Greater_IntInt = 151,
	N_NotEqual_IntInt = 155,
	N_AddAdd_PreInt = 163,
	N_Caps = 235,
	N_Asc = 237,
	N_Lerp = 247,
	N_Clamp = 251,
};
