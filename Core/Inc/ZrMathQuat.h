// Quaternions: conversion to and from coordinate systems, the rotation
// between two directions and spherical interpolation.
#pragma once

#include "ZrMath.h"

struct FQuat
{
	FLOAT X, Y, Z, W;

	constexpr FQuat() : X(0), Y(0), Z(0), W(1) {}
	explicit FQuat(ENoInit) {}
	constexpr FQuat(FLOAT InX, FLOAT InY, FLOAT InZ, FLOAT InW) : X(InX), Y(InY), Z(InZ), W(InW) {}

	bool operator==(const FQuat& Q) const { return X == Q.X && Y == Q.Y && Z == Q.Z && W == Q.W; }
	bool operator!=(const FQuat& Q) const { return !(*this == Q); }
	FQuat operator+(const FQuat& Q) const { return FQuat(X + Q.X, Y + Q.Y, Z + Q.Z, W + Q.W); }
	FQuat operator-(const FQuat& Q) const { return FQuat(X - Q.X, Y - Q.Y, Z - Q.Z, W - Q.W); }
	FQuat operator*(FLOAT Scale) const { return FQuat(X * Scale, Y * Scale, Z * Scale, W * Scale); }
	FQuat operator-() const { return FQuat(-X, -Y, -Z, -W); }
	// Hamilton product, this quaternion on the left.
	FQuat operator*(const FQuat& B) const
	{
		return FQuat(W * B.X + X * B.W + Y * B.Z - Z * B.Y, W * B.Y - X * B.Z + Y * B.W + Z * B.X,
		             W * B.Z + X * B.Y - Y * B.X + Z * B.W, W * B.W - X * B.X - Y * B.Y - Z * B.Z);
	}
	// Four-component dot product.
	FLOAT operator|(const FQuat& Q) const { return X * Q.X + Y * Q.Y + Z * Q.Z + W * Q.W; }
	// The conjugate: the inverse of a unit quaternion.
	FQuat Conjugate() const { return FQuat(-X, -Y, -Z, W); }
	FLOAT SizeSquared() const { return X * X + Y * Y + Z * Z + W * W; }
	// Scales to unit length; a quaternion shorter than the guard (squared
	// length below 1e-8) becomes the identity and 0 is returned.
	UBOOL Normalize()
	{
		const FLOAT SquareSum = X * X + Y * Y + Z * Z + W * W;
		if (SquareSum >= SMALL_NUMBER)
		{
			const FLOAT Scale = 1.f / appSqrt(SquareSum);
			X *= Scale;
			Y *= Scale;
			Z *= Scale;
			W *= Scale;
			return 1;
		}
		*this = FQuat(0.f, 0.f, 0.f, 1.f);
		return 0;
	}
};

// The rotation axes of a quaternion (not normalised; pass unit quaternions),
// origin 0.
FCoords FQuaternionCoords(const FQuat& Q);
// The same axes with the given origin.
void FQuatToFCoordsFast(const FQuat& Q, const FVector& Position, FCoords& Out);
// The quaternion of a coordinate system's axes (the origin is not read).
FQuat FCoordsQuaternion(const FCoords& C);
// The rotation taking the unit direction From onto To; parallel and
// opposite directions alike give the identity.
FQuat FQuatFindBetween(const FVector& From, const FVector& To);
// Rotation by Angle radians about Axis (normalised with the guard; a zero
// axis gives (0, 0, 0, cos(Angle/2))).
FQuat FQuatFromAxisAndAngle(const FVector& Axis, FLOAT Angle);
// V turned by Q: the vector part of Q * V * conjugate(Q).
FVector FQuatRotateVector(const FQuat& Q, const FVector& V);
// Spherical interpolation along the shorter arc, not normalised.
FQuat SlerpQuat(const FQuat& Q1, const FQuat& Q2, FLOAT Alpha);
// Cheaper interpolation (linear blend when the quaternions are close) with a
// normalised result.
void FastSlerpNormQuat(const FQuat* Q1, const FQuat* Q2, FLOAT Alpha, FQuat* Result);
