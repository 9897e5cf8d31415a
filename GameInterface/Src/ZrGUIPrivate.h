// What the GUI's sources share: the key codes the controls test, small
// arithmetic helpers and the component events every pass sends.
#pragma once

#include "ZrGameInterface.h"

// The engine's key codes the GUI tests.
enum EGUIKey : BYTE
{
	GK_LeftMouse = 1,
	GK_RightMouse = 2,
	GK_Tab = 9,
	GK_Enter = 13,
	GK_Shift = 16,
	GK_Ctrl = 17,
	GK_Alt = 18,
	GK_Escape = 27,
	GK_Left = 37,
	GK_Up = 38,
	GK_Right = 39,
	GK_Down = 40,
	GK_C = 67,
	GK_D = 68,
	GK_E = 69,
	GK_H = 72,
	GK_I = 73,
	GK_P = 80,
	GK_U = 85,
	GK_X = 88,
	GK_NumPad2 = 98,
	GK_NumPad8 = 104,
	GK_NumPadPlus = 107,
	GK_NumPadMinus = 109,
	GK_F1 = 112,
	GK_LShift = 0xA0,
	GK_RShift = 0xA1,
	GK_LControl = 0xA2,
	GK_RControl = 0xA3,
	GK_Equals = 187,
	GK_Minus = 189,
	GK_MouseX = 228,
	GK_MouseY = 229,
	GK_SelectParent = 236,
	GK_SelectChild = 237,
};

template <class T> inline T GUIClamp(T V, T Lo, T Hi)
{
	return V < Lo ? Lo : V > Hi ? Hi : V;
}
template <class T> inline T GUIMin(T A, T B)
{
	return A < B ? A : B;
}
template <class T> inline T GUIMax(T A, T B)
{
	return A > B ? A : B;
}

// Whether (X, Y) lies in the bounds (edges included).
inline UBOOL GUIInside(const FLOAT* B, FLOAT X, FLOAT Y)
{
	return B[0] <= X && X <= B[2] && B[1] <= Y && Y <= B[3];
}

// The component's MenuStateChange and DropStateChange events.
inline void GUIMenuState(UGUIComponent* C, BYTE NewState)
{
	UGUIComponentEvents::MenuStateChange_Parms Parms{NewState};
	appGUIEvent(C, RIRARADEDE_MenuStateChange, &Parms);
}
inline void GUIDropState(UGUIComponent* C, BYTE NewState)
{
	UGUIComponentEvents::DropStateChange_Parms Parms{NewState};
	appGUIEvent(C, RIRARADEDE_DropStateChange, &Parms);
}

// A tile colour from a GUI colour (each byte / 255).
inline FPlane GUIColorPlane(const FColor& C)
{
	return FPlane(C.R / 255.f, C.G / 255.f, C.B / 255.f, C.A / 255.f);
}
