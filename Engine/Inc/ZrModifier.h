// Modifiers: materials that wrap another material (Material) and change how
// it is drawn (final blending, a colour tint, a replacement opacity, a
// switch, a timed sequence), and the texture-coordinate modifiers, which
// choose the coordinate source and give a texture matrix.
//
// A modifier chain may loop in package data: walks down a chain stop after
// MATERIAL_MAX_DEPTH modifiers.
#pragma once

#include "ZrMaterial.h"

/*-----------------------------------------------------------------------------
    UModifier and the simple modifiers.
-----------------------------------------------------------------------------*/

#define ZR_UMODIFIER_MEMBERS(M) M(OBJECT, UMaterial*, Material, 1, CPF_Edit, "Material")

// A loop or a null can turn up anywhere along the Material links, so code that follows them needs
// both a null check and a depth limit. A subclass that overrides one of the queries below replaces
// this class's answer entirely unless it calls up to it.
class UModifier : public UMaterial
{
	DECLARE_CLASS(UModifier, UMaterial, 0, Engine)
public:
	// The same list macro is used here and in the member table after the class, so a field added
	// to the list reaches both. Declaring a field by hand beside this line would leave it out of
	// the table.
	ZR_DECLARE_MEMBERS(ZR_UMODIFIER_MEMBERS)

	UModifier() {}
	void PostEditChange() override;
	// History is passed by reference, so one list serves the whole walk through nested materials.
	// A subclass that holds more material references than Material has to extend this check, as
	// the switch and the sequence below do.
	UBOOL CheckCircularReferences(TArray<UMaterial*>& History) override;
	// Takes the time because what a material shows may depend on it; a sequence overrides this to
	// work from its own steps.
	void PreSetMaterial(FLOAT TimeSeconds) override;
	INT MaterialUSize() override;
	INT MaterialVSize() override;
	UBOOL RequiresSorting() override;
	UBOOL IsTransparent() override;
	BYTE RequiredUVStreams() override;
	UBOOL RequiresNormal() override;
};
// The list holds the class's own fields only. Inherited ones, such as Material in the classes
// below, belong to the parent's table and are not repeated.
ZR_MEMBER_TABLE(UModifier, ZR_UMODIFIER_MEMBERS, ZR_NO_EVENTS)

// FrameBufferBlending of a final blend.
enum EFrameBufferBlending
{
	// The numbers matter: FrameBufferBlending is a plain BYTE and UFinalBlend::RequiresSorting
	// compares it with the literals 1 and 6. Inserting or reordering a mode changes which modes
	// are sorted.
	FB_Overwrite = 0,
	FB_Modulate = 1,
	FB_AlphaBlend = 2,
	FB_AlphaModulate_MightNotFogCorrectly = 3,
	FB_Translucent = 4,
	FB_Darken = 5,
	FB_Brighten = 6,
	// Lies just past the sorted range 1 to 6, so a final blend in this mode reports neither
	// sorting nor transparency, the same answer as FB_Overwrite.
	FB_Invisible = 7,
};

// The flags form one run enclosed by two BITS entries of count 0; a new flag belongs inside that
// run, not after a BYTE or FLOAT entry. AlphaRef and the seven pad bytes behind it make up eight
// bytes, so a new BYTE field here should be taken out of the pad.
#define ZR_UFINALBLEND_MEMBERS(M)                                                                                      \
	M(BYTE, BYTE, FrameBufferBlending, 1, CPF_Edit, "")                                                                \
	M(BITS, BITFIELD, _, 0, 0, "")                                                                                     \
	M(BOOL, BITFIELD, ZWrite, 1, CPF_Edit, "")                                                                         \
	M(BOOL, BITFIELD, ZTest, 1, CPF_Edit, "")                                                                          \
	M(BOOL, BITFIELD, AlphaTest, 1, CPF_Edit, "")                                                                      \
	M(BOOL, BITFIELD, TwoSided, 1, CPF_Edit, "")                                                                       \
	M(BITS, BITFIELD, _, 0, 0, "")                                                                                     \
	M(BYTE, BYTE, AlphaRef, 1, CPF_Edit, "")                                                                           \
	M(BYTE, BYTE, FinalBlendPad, 7, CPF_Native | CPF_Transient, "")

// The frame buffer mode set here decides how the whole wrapped chain is sorted, whatever the
// wrapped material would answer for itself.
class UFinalBlend : public UModifier
{
	DECLARE_CLASS(UFinalBlend, UModifier, 0, Engine)
public:
	ZR_DECLARE_MEMBERS(ZR_UFINALBLEND_MEMBERS)

	UFinalBlend() {}
	void PostEditChange() override;
	// Depends on the mode alone and does not ask Material. FB_Translucent (4) gives true;
	// FB_Overwrite (0) and FB_Invisible (7) give false, and so does a byte outside the enum, such
	// as 200. A wrapped material that needs sorting is therefore reported as unsorted under
	// FB_Overwrite.
	UBOOL RequiresSorting() override { return FrameBufferBlending >= 1 && FrameBufferBlending <= 6; }
	// Goes through the virtual call, so a subclass that changes RequiresSorting changes this
	// answer with it and the two cannot disagree.
	UBOOL IsTransparent() override { return RequiresSorting(); }
	// Overridden together with SetValidated: what one reads must be what the other writes, so
	// change them as a pair.
	UBOOL GetValidated() override;
	void SetValidated(UBOOL InValidated) override;
};
ZR_MEMBER_TABLE(UFinalBlend, ZR_UFINALBLEND_MEMBERS, ZR_NO_EVENTS)

#define ZR_UCOLORMODIFIER_MEMBERS(M)                                                                                   \
	M(STRUCT, FColor, Color, 1, CPF_Edit, "Color")                                                                     \
	M(BITS, BITFIELD, _, 0, 0, "")                                                                                     \
	M(BOOL, BITFIELD, RenderTwoSided, 1, CPF_Edit, "")                                                                 \
	M(BOOL, BITFIELD, AlphaBlend, 1, CPF_Edit, "")                                                                     \
	M(BITS, BITFIELD, _, 0, 0, "")

class UColorModifier : public UModifier
{
	DECLARE_CLASS(UColorModifier, UModifier, 0, Engine)
public:
	// Adds data only. The class overrides no query, so sorting, transparency and sizes are
	// answered by UModifier, and the two flags matter only to code that reads them directly.
	ZR_DECLARE_MEMBERS(ZR_UCOLORMODIFIER_MEMBERS)
	UColorModifier() {}
};
ZR_MEMBER_TABLE(UColorModifier, ZR_UCOLORMODIFIER_MEMBERS, ZR_NO_EVENTS)

#define ZR_UOPACITYMODIFIER_MEMBERS(M)                                                                                 \
	M(OBJECT, UMaterial*, Opacity, 1, CPF_Edit, "Material")                                                            \
	M(BITS, BITFIELD, _, 0, 0, "")                                                                                     \
	M(BOOL, BITFIELD, OverrideTexModifier, 1, CPF_Edit, "")                                                            \
	M(BITS, BITFIELD, _, 0, 0, "")                                                                                     \
	M(BYTE, BYTE, OpacityModifierPad, 4, CPF_Native | CPF_Transient, "")

class UOpacityModifier : public UModifier
{
	DECLARE_CLASS(UOpacityModifier, UModifier, 0, Engine)
public:
	// Opacity is a second material reference next to the inherited Material. Either may be null,
	// and code that walks materials has to visit both to see everything this modifier uses.
	ZR_DECLARE_MEMBERS(ZR_UOPACITYMODIFIER_MEMBERS)
	UOpacityModifier() {}
};
ZR_MEMBER_TABLE(UOpacityModifier, ZR_UOPACITYMODIFIER_MEMBERS, ZR_NO_EVENTS)

#define ZR_UMATERIALSWITCH_MEMBERS(M)                                                                                  \
	M(INT, INT, Current, 1, CPF_Edit, "")                                                                              \
	M(ARRAY, TArrayNoInit<UMaterial*>, Materials, 1, CPF_Edit, "object:Material")

class UMaterialSwitch : public UModifier
{
	DECLARE_CLASS(UMaterialSwitch, UModifier, 0, Engine)
public:
	// Current and Materials are edited independently of each other. With three entries the valid
	// indices are 0 to 2, so a Current of -1 or 3 must be caught before it is used as an index,
	// and the entry found may itself be null.
	ZR_DECLARE_MEMBERS(ZR_UMATERIALSWITCH_MEMBERS)
	UMaterialSwitch() {}
	void PostEditChange() override;
	// A loop can run through any entry of Materials as well as through Material, so the base
	// class's view of one link is not enough here.
	UBOOL CheckCircularReferences(TArray<UMaterial*>& History) override;
};
ZR_MEMBER_TABLE(UMaterialSwitch, ZR_UMATERIALSWITCH_MEMBERS, ZR_NO_EVENTS)

// One step of a sequence. Action: 0 show Material, 1 fade into it from the
// previous step's material.
struct FMaterialSequenceItem
{
	// The struct has no constructor: an item made as a local in native code holds indeterminate
	// values until all three fields are set.
	UMaterial* Material;
	FLOAT Time;
	// A plain BYTE, so values above 1 can be stored; code that branches on it should decide what
	// they do.
	BYTE Action;
};
// This holds while the item contains only plain values and pointers to other objects. A member
// pointing into its own item would be left dangling once an array moved its elements by raw copy.
ZR_DECLARE_RELOCATABLE(FMaterialSequenceItem)
#define ZR_FMATERIALSEQUENCEITEM_MEMBERS(M)                                                                            \
	M(OBJECT, UMaterial*, Material, 1, CPF_Edit, "Material")                                                           \
	M(FLOAT, FLOAT, Time, 1, CPF_Edit, "")                                                                             \
	M(BYTE, BYTE, Action, 1, CPF_Edit, "")
ZR_STRUCT_TABLE(FMaterialSequenceItem, ZR_FMATERIALSEQUENCEITEM_MEMBERS)

// SequenceUserData: four script bytes native code does not read.
#define ZR_UMATERIALSEQUENCE_MEMBERS(M)                                                                                \
	M(ARRAY, TArrayNoInit<FMaterialSequenceItem>, SequenceItems, 1, CPF_Edit, "struct:MaterialSequenceItem")          \
	M(INT, INT, SequenceUserData, 1, CPF_Edit, "")                                                                     \
	M(BITS, BITFIELD, _, 0, 0, "")                                                                                     \
	M(BOOL, BITFIELD, Loop, 1, CPF_Edit, "")                                                                           \
	M(BOOL, BITFIELD, Paused, 1, CPF_Edit, "")                                                                         \
	M(BITS, BITFIELD, _, 0, 0, "")                                                                                     \
	M(FLOAT, FLOAT, CurrentTime, 1, CPF_Transient, "")                                                                 \
	M(FLOAT, FLOAT, LastTime, 1, CPF_Transient, "")                                                                    \
	M(FLOAT, FLOAT, TotalTime, 1, CPF_Const, "")

class UMaterialSequence : public UModifier
{
	DECLARE_CLASS(UMaterialSequence, UModifier, 0, Engine)
public:
	// CurrentTime and LastTime are transient, so the playback position is not saved with the
	// material. They live in the material itself, which means everything drawn with the same
	// sequence shares one position.
	ZR_DECLARE_MEMBERS(ZR_UMATERIALSEQUENCE_MEMBERS)
	UMaterialSequence() {}
	void Serialize(FArchive& Ar) override;
	void PostEditChange() override;
	// Each entry of SequenceItems carries its own material reference, so a sequence can close a
	// loop through any of its steps.
	UBOOL CheckCircularReferences(TArray<UMaterial*>& History) override;
	void PreSetMaterial(FLOAT TimeSeconds) override;

	// The shared fade objects every sequence rewires (null until the first
	// fade or show).
	static class UConstantColor* SharedColor;
	// Being static, this pair is shared by all sequences, and the wiring made for one lasts only
	// until another sequence makes its own. If sequences A and B are both fading, A's wiring has
	// to be used before B is prepared. The inline class keyword declares the type, so a pointer
	// can be held here without including its header; using the object needs the full definition.
	static class UCombiner* SharedCombiner;
};
ZR_MEMBER_TABLE(UMaterialSequence, ZR_UMATERIALSEQUENCE_MEMBERS, ZR_NO_EVENTS)

/*-----------------------------------------------------------------------------
    Texture-coordinate modifiers. A coordinate (U, V) is the row vector
    (U, V, 1, 0) times the matrix: the third row holds the translation.
-----------------------------------------------------------------------------*/

// TexCoordSource values.
enum ETexCoordSrc
{
	// Sources 0 to 7 are vertex streams and the value is the stream number: a TexCoordSource of 3
	// is stream 3, although 1 to 6 have no name of their own.
	TCS_Stream0 = 0,
	TCS_Stream7 = 7,
	// From here on the value is no longer a stream number, so it must not be used to index a
	// vertex stream; comparing with TCS_Stream7 separates the two groups.
	TCS_WorldCoords = 8,
	TCS_CameraCoords = 9,
	// This source and TCS_CameraEnvMapCoords are the two for which UTexModifier::RequiresNormal
	// answers true. A further source computed from the normal has to be added there too.
	TCS_WorldEnvMapCoords = 10,
	TCS_CameraEnvMapCoords = 11,
	TCS_ProjectorCoords = 12,
	// The last value of the enum. TexCoordSource is an editable BYTE that can hold up to 255, so a
	// table indexed by source needs a range check.
	TCS_NoChange = 13,
};

#define ZR_UTEXMODIFIER_MEMBERS(M)                                                                                     \
	M(BYTE, BYTE, TexCoordSource, 1, CPF_Edit, "")                                                                     \
	M(BYTE, BYTE, TexCoordCount, 1, CPF_Edit, "")                                                                      \
	M(BITS, BITFIELD, _, 0, 0, "")                                                                                     \
	M(BOOL, BITFIELD, TexCoordProjected, 1, CPF_Edit, "")                                                              \
	M(BITS, BITFIELD, _, 0, 0, "")

// A subclass normally contributes by overriding GetMatrix, while the source fields are shared by
// all of them. With row vectors the product A * B applies A first. For the translation T(0.25,
// 0.5), (U, V, 1, 0) becomes (U + 0.25, V + 0.5, 1, 0): the 1 in the third place is what picks up
// the third row.
class UTexModifier : public UModifier
{
	DECLARE_CLASS(UTexModifier, UModifier, 0, Engine)
public:
	ZR_DECLARE_MEMBERS(ZR_UTEXMODIFIER_MEMBERS)

	UTexModifier() {}
	// This and SetValidated must keep referring to the same state, as in UFinalBlend.
	UBOOL GetValidated() override;
	void SetValidated(UBOOL InValidated) override;
	INT MaterialUSize() override;
	INT MaterialVSize() override;
	BYTE RequiredUVStreams() override;
	// Environment mapping works from the direction the surface faces, so the vertices must supply
	// normals. Sources 10 and 11 give true, the remaining ones false; only this modifier's own
	// source is looked at.
	UBOOL RequiresNormal() override { return TexCoordSource == TCS_WorldEnvMapCoords || TexCoordSource == TCS_CameraEnvMapCoords; }
	// The texture matrix at that time; null for none. The matrix belongs to
	// the modifier and is valid until the next call.
	virtual FMatrix* GetMatrix(FLOAT /*TimeSeconds*/) { return nullptr; }
};
ZR_MEMBER_TABLE(UTexModifier, ZR_UTEXMODIFIER_MEMBERS, ZR_NO_EVENTS)

#define ZR_UTEXPANNER_MEMBERS(M)                                                                                       \
	M(STRUCT, FRotator, PanDirection, 1, CPF_Edit, "Rotator")                                                          \
	M(FLOAT, FLOAT, PanRate, 1, CPF_Edit, "")                                                                          \
	M(STRUCT, FMatrix, CachedMatrix, 1, CPF_Transient, "Matrix")

class UTexPanner : public UTexModifier
{
	DECLARE_CLASS(UTexPanner, UTexModifier, 0, Engine)
public:
	// CachedMatrix gives the result of GetMatrix a place to live in the object, as the function
	// returns a pointer. A caller that needs the matrices of two different times must copy the
	// first before asking again.
	ZR_DECLARE_MEMBERS(ZR_UTEXPANNER_MEMBERS)
	UTexPanner() {}
	// The class keeps no earlier time or offset, so the pan has to follow from TimeSeconds and the
	// two editable fields alone.
	FMatrix* GetMatrix(FLOAT TimeSeconds) override;
};
ZR_MEMBER_TABLE(UTexPanner, ZR_UTEXPANNER_MEMBERS, ZR_NO_EVENTS)

// PannerUserData: four script bytes native code does not read.
#define ZR_UTEXPANNERTRIGGERED_MEMBERS(M)                                                                              \
	M(INT, INT, PannerUserData, 1, CPF_Edit, "")                                                                       \
	M(FLOAT, FLOAT, PanDistance, 1, CPF_Edit, "")                                                                      \
	M(FLOAT, FLOAT, TriggeredTime, 1, CPF_Transient, "")                                                               \
	M(BITS, BITFIELD, _, 0, 0, "")                                                                                     \
	M(BOOL, BITFIELD, Reverse, 1, CPF_Transient, "")                                                                   \
	M(BITS, BITFIELD, _, 0, 0, "")

class UTexPannerTriggered : public UTexPanner
{
	DECLARE_CLASS(UTexPannerTriggered, UTexPanner, 0, Engine)
public:
	// PanDirection, PanRate and CachedMatrix are inherited from UTexPanner. TriggeredTime and
	// Reverse are transient: a trigger that was under way is not saved with the material.
	ZR_DECLARE_MEMBERS(ZR_UTEXPANNERTRIGGERED_MEMBERS)
	UTexPannerTriggered() {}
	FMatrix* GetMatrix(FLOAT TimeSeconds) override;
};
ZR_MEMBER_TABLE(UTexPannerTriggered, ZR_UTEXPANNERTRIGGERED_MEMBERS, ZR_NO_EVENTS)

#define ZR_UVARIABLETEXPANNER_MEMBERS(M)                                                                               \
	M(STRUCT, FRotator, PanDirection, 1, CPF_Edit, "Rotator")                                                          \
	M(FLOAT, FLOAT, PanRate, 1, CPF_Edit, "")                                                                          \
	M(STRUCT, FMatrix, CachedMatrix, 1, CPF_Transient, "Matrix")                                                       \
	M(FLOAT, FLOAT, LastTime, 1, CPF_Transient, "")                                                                    \
	M(FLOAT, FLOAT, PanOffset, 1, CPF_Transient, "")

class UVariableTexPanner : public UTexModifier
{
	DECLARE_CLASS(UVariableTexPanner, UTexModifier, 0, Engine)
public:
	// LastTime and PanOffset allow the pan to be accumulated call by call, which matters when
	// PanRate changes. Computed as rate times time, a change from 0.1 to 0.2 at 100 seconds would
	// jump from 10 to 20; an accumulated offset carries on from 10.
	ZR_DECLARE_MEMBERS(ZR_UVARIABLETEXPANNER_MEMBERS)
	UVariableTexPanner() {}
	// Derives from UTexModifier, not UTexPanner, so code that casts to UTexPanner does not find
	// this class although the field names match.
	FMatrix* GetMatrix(FLOAT TimeSeconds) override;
};
ZR_MEMBER_TABLE(UVariableTexPanner, ZR_UVARIABLETEXPANNER_MEMBERS, ZR_NO_EVENTS)

#define ZR_UTEXSCALER_MEMBERS(M)                                                                                       \
	M(STRUCT, FMatrix, CachedMatrix, 1, CPF_Transient, "Matrix")                                                       \
	M(FLOAT, FLOAT, UScale, 1, CPF_Edit, "")                                                                           \
	M(FLOAT, FLOAT, VScale, 1, CPF_Edit, "")                                                                           \
	M(FLOAT, FLOAT, UOffset, 1, CPF_Edit, "")                                                                          \
	M(FLOAT, FLOAT, VOffset, 1, CPF_Edit, "")

class UTexScaler : public UTexModifier
{
	DECLARE_CLASS(UTexScaler, UTexModifier, 0, Engine)
public:
	// The scales are free floats that may be 0 or negative; code that divides by them must deal
	// with 0 first, or the matrix will hold infinities.
	ZR_DECLARE_MEMBERS(ZR_UTEXSCALER_MEMBERS)
	UTexScaler() {}
	// Nothing in the class varies with time, so TimeSeconds is there only to match the base
	// signature.
	FMatrix* GetMatrix(FLOAT TimeSeconds) override;
};
ZR_MEMBER_TABLE(UTexScaler, ZR_UTEXSCALER_MEMBERS, ZR_NO_EVENTS)

// RotationType: 0 fixed, 1 constant rate, 2 oscillating.
enum ETexRotationType
{
	// The numbers are what the RotationType byte holds, so existing values must keep their
	// meaning.
	TR_FixedRotation = 0,
	TR_ConstantlyRotating = 1,
	TR_OscillatingRotation = 2,
};

#define ZR_UTEXROTATOR_MEMBERS(M)                                                                                      \
	M(STRUCT, FMatrix, CachedMatrix, 1, CPF_Transient, "Matrix")                                                       \
	M(BYTE, BYTE, RotationType, 1, CPF_Edit, "")                                                                       \
	M(STRUCT, FRotator, Rotation, 1, CPF_Edit, "Rotator")                                                              \
	M(BITS, BITFIELD, _, 0, 0, "")                                                                                     \
	M(BOOL, BITFIELD, ConstantRotation, 1, 0, "")                                                                      \
	M(BITS, BITFIELD, _, 0, 0, "")                                                                                     \
	M(FLOAT, FLOAT, UOffset, 1, CPF_Edit, "")                                                                          \
	M(FLOAT, FLOAT, VOffset, 1, CPF_Edit, "")                                                                          \
	M(STRUCT, FRotator, OscillationRate, 1, CPF_Edit, "Rotator")                                                       \
	M(STRUCT, FRotator, OscillationAmplitude, 1, CPF_Edit, "Rotator")                                                  \
	M(STRUCT, FRotator, OscillationPhase, 1, CPF_Edit, "Rotator")

class UTexRotator : public UTexModifier
{
	DECLARE_CLASS(UTexRotator, UTexModifier, 0, Engine)
public:
	// RotationType can be set in the editor, while ConstantRotation has no edit flag. The
	// oscillation fields are separate rotators, so rate, amplitude and phase can differ for each
	// axis.
	ZR_DECLARE_MEMBERS(ZR_UTEXROTATOR_MEMBERS)
	UTexRotator() {}
	// Runs for a rotator that was loaded, not for one newly created in code, so a rule that must
	// hold for both cannot rest on this function alone.
	void PostLoad() override;
	// In this row-vector layout, turning about a point such as (0.5, 0.5) takes T(-0.5, -0.5) * R
	// * T(0.5, 0.5), in that order. The point moves to the origin, is unaffected by R and moves
	// back; with the translations swapped it would end up elsewhere.
	FMatrix* GetMatrix(FLOAT TimeSeconds) override;
};
ZR_MEMBER_TABLE(UTexRotator, ZR_UTEXROTATOR_MEMBERS, ZR_NO_EVENTS)

// Oscillation types: 0 pan, 1 stretch, 2 stretch-repeat, 3 jitter.
enum ETexOscillationType
{
	// The type is chosen separately for U and V, so one axis can pan while the other stretches.
	OT_Pan = 0,
	OT_Stretch = 1,
	OT_StretchRepeat = 2,
	// Unlike a smooth wave, jitter needs a value remembered between calls; the transient stamp and
	// jitter fields exist once for each axis, so U and V can change at different moments.
	OT_Jitter = 3,
};

#define ZR_UTEXOSCILLATOR_MEMBERS(M)                                                                                   \
	M(FLOAT, FLOAT, UOscillationRate, 1, CPF_Edit, "")                                                                 \
	M(FLOAT, FLOAT, VOscillationRate, 1, CPF_Edit, "")                                                                 \
	M(FLOAT, FLOAT, UOscillationPhase, 1, CPF_Edit, "")                                                                \
	M(FLOAT, FLOAT, VOscillationPhase, 1, CPF_Edit, "")                                                                \
	M(FLOAT, FLOAT, UOscillationAmplitude, 1, CPF_Edit, "")                                                            \
	M(FLOAT, FLOAT, VOscillationAmplitude, 1, CPF_Edit, "")                                                            \
	M(BYTE, BYTE, UOscillationType, 1, CPF_Edit, "")                                                                   \
	M(BYTE, BYTE, VOscillationType, 1, CPF_Edit, "")                                                                   \
	M(FLOAT, FLOAT, UOffset, 1, CPF_Edit, "")                                                                          \
	M(FLOAT, FLOAT, VOffset, 1, CPF_Edit, "")                                                                          \
	M(STRUCT, FMatrix, CachedMatrix, 1, CPF_Transient, "Matrix")                                                       \
	M(FLOAT, FLOAT, UJitterStamp, 1, CPF_Transient, "")                                                                \
	M(FLOAT, FLOAT, VJitterStamp, 1, CPF_Transient, "")                                                                \
	M(FLOAT, FLOAT, UJitter, 1, CPF_Transient, "")                                                                     \
	M(FLOAT, FLOAT, VJitter, 1, CPF_Transient, "")                                                                     \
	M(BYTE, BYTE, OscillatorPad, 4, CPF_Native | CPF_Transient, "")

class UTexOscillator : public UTexModifier
{
	DECLARE_CLASS(UTexOscillator, UTexModifier, 0, Engine)
public:
	// The phases and rates are per axis as well. The jitter state sits in the material, so all
	// surfaces using one oscillator share it.
	ZR_DECLARE_MEMBERS(ZR_UTEXOSCILLATOR_MEMBERS)
	UTexOscillator() {}
	void PostEditChange() override;
	FMatrix* GetMatrix(FLOAT TimeSeconds) override;
};
ZR_MEMBER_TABLE(UTexOscillator, ZR_UTEXOSCILLATOR_MEMBERS, ZR_NO_EVENTS)

// OscillatorUserData: four script bytes native code does not read.
#define ZR_UTEXOSCILLATORTRIGGERED_MEMBERS(M)                                                                          \
	M(INT, INT, OscillatorUserData, 1, CPF_Edit, "")                                                                   \
	M(FLOAT, FLOAT, TriggeredCycles, 1, CPF_Edit, "")                                                                  \
	M(FLOAT, FLOAT, TriggeredTime, 1, CPF_Transient, "")                                                               \
	M(BITS, BITFIELD, _, 0, 0, "")                                                                                     \
	M(BOOL, BITFIELD, Reverse, 1, CPF_Transient, "")                                                                   \
	M(BITS, BITFIELD, _, 0, 0, "")

class UTexOscillatorTriggered : public UTexOscillator
{
	DECLARE_CLASS(UTexOscillatorTriggered, UTexOscillator, 0, Engine)
public:
	// Adds its trigger state to the inherited wave settings. TriggeredTime and Reverse repeat the
	// names used in UTexPannerTriggered, but the classes share no trigger base, so code handling
	// both must treat each type on its own.
	ZR_DECLARE_MEMBERS(ZR_UTEXOSCILLATORTRIGGERED_MEMBERS)
	UTexOscillatorTriggered() {}
	FMatrix* GetMatrix(FLOAT TimeSeconds) override;
};
ZR_MEMBER_TABLE(UTexOscillatorTriggered, ZR_UTEXOSCILLATORTRIGGERED_MEMBERS, ZR_NO_EVENTS)

#define ZR_UTEXENVMAP_MEMBERS(M)                                                                                       \
	M(BYTE, BYTE, EnvMapType, 1, CPF_Edit, "")                                                                         \
	M(BYTE, BYTE, EnvMapPad, 7, CPF_Native | CPF_Transient, "")

class UTexEnvMap : public UTexModifier
{
	DECLARE_CLASS(UTexEnvMap, UTexModifier, 0, Engine)
public:
	ZR_DECLARE_MEMBERS(ZR_UTEXENVMAP_MEMBERS)
	UTexEnvMap() {}
	// There is no CachedMatrix in this class, so a matrix returned from here has to live in
	// storage outside the object's own fields. RequiresNormal still goes by TexCoordSource, not by
	// EnvMapType.
	FMatrix* GetMatrix(FLOAT TimeSeconds) override;
};
ZR_MEMBER_TABLE(UTexEnvMap, ZR_UTEXENVMAP_MEMBERS, ZR_NO_EVENTS)

#define ZR_UTEXMATRIX_MEMBERS(M) M(STRUCT, FMatrix, Matrix, 1, CPF_Edit, "Matrix")

class UTexMatrix : public UTexModifier
{
	DECLARE_CLASS(UTexMatrix, UTexModifier, 0, Engine)
public:
	ZR_DECLARE_MEMBERS(ZR_UTEXMATRIX_MEMBERS)
	UTexMatrix() {}
	// Hands out the address of the editable field itself, never null and the same at any time.
	// Writing through the pointer would change the material's stored setting, so a caller that
	// wants to combine matrices should work on a copy. The entries are passed on as entered,
	// finite or not.
	FMatrix* GetMatrix(FLOAT) override { return &Matrix; }
};
ZR_MEMBER_TABLE(UTexMatrix, ZR_UTEXMATRIX_MEMBERS, ZR_NO_EVENTS)

#define ZR_UTEXCOORDSOURCE_MEMBERS(M)                                                                                  \
	M(INT, INT, SourceIndex, 1, CPF_Edit, "")                                                                          \
	M(BYTE, BYTE, CoordSourcePad, 4, CPF_Native | CPF_Transient, "")

class UTexCoordSource : public UTexModifier
{
	DECLARE_CLASS(UTexCoordSource, UTexModifier, 0, Engine)
public:
	// GetMatrix is not overridden, so this modifier yields null and affects only the choice of
	// coordinates.
	ZR_DECLARE_MEMBERS(ZR_UTEXCOORDSOURCE_MEMBERS)
	UTexCoordSource() {}
	// SourceIndex is an INT but the inherited TexCoordSource is a BYTE. Carrying one into the
	// other drops the high bits, so 256 would turn into 0, a valid stream; a range check has to
	// come before the conversion.
	void PostEditChange() override;
};
ZR_MEMBER_TABLE(UTexCoordSource, ZR_UTEXCOORDSOURCE_MEMBERS, ZR_NO_EVENTS)

/*-----------------------------------------------------------------------------
    Helpers shared by the materials and the renderers.
-----------------------------------------------------------------------------*/

// Translation T(U, V): the identity with third row (U, V, 1, 0).
FMatrix appTexTranslation(FLOAT U, FLOAT V);
// The rotation matrix of a rotator, in the texture modifiers' layout.
FMatrix appTexRotationMatrix(const FRotator& R);
// Whether every entry is finite.
UBOOL appMatrixIsFinite(const FMatrix& M);
// A transient object made once in the transient package under Name and
// kept by the engine's holder of temporary objects (the root set when there
// is none); Ref is where it is remembered.
UObject* appSharedTempObject(UObject*& Ref, UClass* Class, const TCHAR* Name);
// Typed front for the function above: the pointer type of Ref alone decides which class is made,
// so T must be a complete UObject class with a StaticClass at the point of use.
template <class T> T* appSharedTempObject(T*& Ref, const TCHAR* Name)
{
	// Three arguments select the non-template overload, so this does not recurse. The
	// reinterpret_cast lets that function store straight into the caller's variable, without any
	// pointer adjustment. It therefore relies on the UObject part lying at the start of T; a class
	// with another base placed before it would end up with a wrong pointer in Ref.
	return static_cast<T*>(appSharedTempObject(reinterpret_cast<UObject*&>(Ref), T::StaticClass(), Name));
}
