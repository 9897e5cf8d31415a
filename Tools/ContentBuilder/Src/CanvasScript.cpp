// The script side of the Engine's Canvas class beyond its fields: the
// drawing natives (by number or by name), Reset, which gives every frame the
// same starting state, and the defaults Reset restores.
#include "ContentBuilder.h"
#include "Engine.h"
#include "ScriptKit.h"
#include "ScriptWriting.h"

#include <initializer_list>

namespace
{
// Gives the Canvas class its functions and defaults in two steps. appAddCanvasScript works on the
// builder: it registers the numbered natives, resolves the types, declares the natives from a
// table, assembles Reset from a list of property names and sets the simple defaults.
// appFinishCanvasDefaults takes the class itself and writes the two struct defaults straight into
// its default data. Reset reads the defaults when it runs, so values written after its code was
// assembled still count.
enum : DWORD
{
	// Function flags of the script declarations.
	CANVAS_FUNC_Final = 0x00000001,
	CANVAS_FUNC_Event = 0x00000800,
};

} // namespace

// Needs the canvas properties already in the class, and Font, Material and Actor already in the
// builder's package. On failure it returns 0 with Error set, and what was added up to then remains
// in the builder.
UBOOL appAddCanvasScript(FScriptClassBuilder& B, FString& Error)
{
	guard(appAddCanvasScript);
	// The numbered natives must be in the table when the builder checks
	// them.
	RegisterEngineCanvasNatives();
	// Classes are looked up in the package being built, the three structs inside the Object class,
	// where they are declared.
	UClass* Font = FindObject<UClass>(B.GetPackage(), TEXT("Font"));
	UClass* Material = FindObject<UClass>(B.GetPackage(), TEXT("Material"));
	UClass* Actor = FindObject<UClass>(B.GetPackage(), TEXT("Actor"));
	UStruct* Vector = FindObject<UStruct>(UObject::StaticClass(), TEXT("Vector"));
	UStruct* Rotator = FindObject<UStruct>(UObject::StaticClass(), TEXT("Rotator"));
	UStruct* Color = FindObject<UStruct>(UObject::StaticClass(), TEXT("Color"));
	if (!Font || !Material || !Actor || !Vector || !Rotator || !Color)
	{
		Error = TEXT("Canvas: no Font, Material or Actor class, or no Vector, Rotator or Color");
		return 0;
	}
	const FSkType Act = FSkType::Object(Actor), Vec = FSkType::StructOf(Vector), Rot = FSkType::StructOf(Rotator);
	const FSkType Col = FSkType::StructOf(Color), Int = FSkType::Int();
	const FSkType Str = FSkType::String(), Flt = FSkType::Float(), Bool = FSkType::Bool(), Byte = FSkType::Byte();
	const FSkType Mat = FSkType::Object(Material), Fnt = FSkType::Object(Font);
	// The array type refers to its element type, so the string type needs a lifetime of its own;
	// static keeps it for the whole run.
	static FSkType StrInner = FSkType::String();
	const FSkType StrArray = FSkType::Array(StrInner);
	const DWORD Out = SK_CPF_OutParm, Opt = SK_CPF_OptionalParm;
	// One row of the table. Return defaults to null, so only a function with a result, here
	// WorldToScreen, has to name one.
	struct FNativeDecl
	{
		const TCHAR* Name;
		// Slot in the native table, such as 464 for StrLen, or 0 for a native bound by name. A
		// nonzero number must agree with what RegisterEngineCanvasNatives put in the table.
		INT Number;
		std::initializer_list<FScriptParmDecl> Parms;
		const FSkType* Return = nullptr;
	};
	// DrawTile and DrawTileClipped share this list. Copying an initializer_list does not copy its
	// elements, so TileParms has to outlive the table below.
	const std::initializer_list<FScriptParmDecl> TileParms = {
	    {TEXT("Mat"), Mat, 0}, {TEXT("XL"), Flt, 0}, {TEXT("YL"), Flt, 0}, {TEXT("U"), Flt, 0},
	    {TEXT("V"), Flt, 0},   {TEXT("UL"), Flt, 0}, {TEXT("VL"), Flt, 0}};
	const FNativeDecl Natives[] = {
	    {TEXT("StrLen"), 464, {{TEXT("String"), Str, 0}, {TEXT("XL"), Flt, Out}, {TEXT("YL"), Flt, Out}}},
	    {TEXT("DrawText"), 465, {{TEXT("Text"), Str, 0}, {TEXT("bCR"), Bool, Opt}}},
	    {TEXT("DrawTile"), 466, TileParms},
	    {TEXT("DrawTileClipped"), 468, TileParms},
	    {TEXT("DrawTextClipped"), 469, {{TEXT("Text"), Str, 0}, {TEXT("bCheckHotKey"), Bool, Opt}}},
	    {TEXT("TextSize"), 470, {{TEXT("String"), Str, 0}, {TEXT("XL"), Flt, Out}, {TEXT("YL"), Flt, Out}}},
	    {TEXT("WrapStringToArray"),
	     0,
	     {{TEXT("Text"), Str, 0}, {TEXT("OutArray"), StrArray, Out}, {TEXT("W"), Flt, 0}, {TEXT("EOL"), Str, Opt}}},
	    {TEXT("WrapText"),
	     0,
	     {{TEXT("Text"), Str, Out},
	      {TEXT("Line"), Str, Out},
	      {TEXT("Width"), Flt, 0},
	      {TEXT("TextFont"), Fnt, 0},
	      {TEXT("FontScale"), Flt, 0}}},
	    {TEXT("DrawTextJustified"),
	     0,
	     {{TEXT("String"), Str, 0},
	      {TEXT("Justification"), Byte, 0},
	      {TEXT("X1"), Flt, 0},
	      {TEXT("Y1"), Flt, 0},
	      {TEXT("X2"), Flt, 0},
	      {TEXT("Y2"), Flt, 0}}},
	    {TEXT("DrawTileJustified"),
	     0,
	     {{TEXT("Mat"), Mat, 0}, {TEXT("Justification"), Byte, 0}, {TEXT("XL"), Flt, 0}, {TEXT("YL"), Flt, 0}}},
	    {TEXT("DrawTileStretched"), 0, {{TEXT("Mat"), Mat, 0}, {TEXT("XL"), Flt, 0}, {TEXT("YL"), Flt, 0}}},
	    {TEXT("DrawTilePartialStretched"), 0, {{TEXT("Mat"), Mat, 0}, {TEXT("XL"), Flt, 0}, {TEXT("YL"), Flt, 0}}},
	    {TEXT("DrawTileScaled"),
	     0,
	     {{TEXT("Mat"), Mat, 0}, {TEXT("NewXScale"), Flt, 0}, {TEXT("NewYScale"), Flt, 0}}},
	    {TEXT("Clear"), 0, {{TEXT("ClearColor"), Bool, Opt}, {TEXT("ClearDepth"), Bool, Opt}}},
	    // Actors, portals and projection.
	    {TEXT("DrawActor"),
	     467,
	     {{TEXT("A"), Act, 0}, {TEXT("WireFrame"), Bool, 0}, {TEXT("ClearZ"), Bool, Opt}, {TEXT("DisplayFOV"), Flt, Opt}}},
	    {TEXT("DrawPortal"),
	     480,
	     {{TEXT("X"), Int, 0},
	      {TEXT("Y"), Int, 0},
	      {TEXT("Width"), Int, 0},
	      {TEXT("Height"), Int, 0},
	      {TEXT("CamActor"), Act, 0},
	      {TEXT("CamLocation"), Vec, 0},
	      {TEXT("CamRotation"), Rot, 0},
	      {TEXT("FOV"), Int, Opt},
	      {TEXT("ClearZ"), Bool, Opt}}},
	    {TEXT("DrawScreenActor"),
	     0,
	     {{TEXT("A"), Act, 0}, {TEXT("FOV"), Flt, Opt}, {TEXT("WireFrame"), Bool, Opt}, {TEXT("ClearZ"), Bool, Opt}}},
	    {TEXT("DrawActorClipped"),
	     0,
	     {{TEXT("A"), Act, 0},
	      {TEXT("WireFrame"), Bool, 0},
	      {TEXT("Left"), Flt, 0},
	      {TEXT("Top"), Flt, 0},
	      {TEXT("Width"), Flt, 0},
	      {TEXT("Height"), Flt, 0},
	      {TEXT("ClearZ"), Bool, 0},
	      {TEXT("DisplayFOV"), Flt, Opt}}},
	    {TEXT("WorldToScreen"), 0, {{TEXT("WorldLoc"), Vec, 0}}, &Vec},
	    {TEXT("GetCameraLocation"), 0, {{TEXT("CameraLocation"), Vec, Out}, {TEXT("CameraRotation"), Rot, Out}}},
	    {TEXT("SetScreenLight"),
	     0,
	     {{TEXT("Index"), Int, 0}, {TEXT("Position"), Vec, 0}, {TEXT("LightColor"), Col, 0}, {TEXT("Radius"), Flt, 0}}},
	    {TEXT("SetScreenProjector"),
	     0,
	     {{TEXT("Index"), Int, 0},
	      {TEXT("Position"), Vec, 0},
	      {TEXT("ProjectorColor"), Col, 0},
	      {TEXT("Texture"), Int, Opt},
	      {TEXT("Radius"), Int, Opt}}},
	};
	for (const FNativeDecl& N : Natives)
	{
		// Without FUNC_Static, unlike the cache manager's natives: these are called on a canvas
		// object.
		UFunction* F = B.AddFunction(N.Name, DWORD(FUNC_Native) | DWORD(CANVAS_FUNC_Final), nullptr, N.Number);
		// A failed declaration only ends the loop here; the builder's error state is tested
		// further down, before success is returned.
		if (!F)
			break;
		// The order of the parameters is the order of the arguments in script, and the return
		// value is added after them.
		for (const FScriptParmDecl& P : N.Parms)
			B.AddParm(F, P.Name, P.Type, P.Flags);
		if (N.Return)
			B.AddReturn(F, *N.Return);
	}
	// Reset: the pen, origin, clip, colour, style, font, spacing and
	// centring go back to the class defaults.
	UClass* C = B.GetClass();
	// Not native: its body is the bytecode assembled below. The event flag marks it as a function
	// that the engine calls.
	UFunction* Reset = B.AddFunction(TEXT("Reset"), CANVAS_FUNC_Event);
	FScriptAssembler Asm;
	// Each name yields one assignment from the class default to the instance, such as PenX =
	// Default.PenX. Properties not named here keep their value through Reset, so a new one that
	// must start fresh each frame belongs in this list.
	for (const TCHAR* Name : {TEXT("PenX"), TEXT("PenY"), TEXT("OriginX"), TEXT("OriginY"), TEXT("ClipWidth"),
	                          TEXT("ClipHeight"), TEXT("PenColor"), TEXT("RenderStyle"), TEXT("TextFont"),
	                          TEXT("SpacingX"), TEXT("SpacingY"), TEXT("bCenterText")})
	{
		// A name that is not in the class stops the build here, rather than leaving a property out
		// of Reset unnoticed.
		UProperty* P = appFindScriptField(C, Name);
		if (!P)
		{
			Error = FString::Printf(TEXT("Canvas: no property %s"), Name);
			return 0;
		}
		// A script bool is one bit in a word it can share with other bools, so it needs its own
		// assignment token and bool operands. A plain Let would copy a whole value instead of the
		// bit.
		if (P->IsA(UBoolProperty::StaticClass()))
			Asm.Token(EX_LetBool).BoolVar(EX_InstanceVariable, P).BoolVar(EX_DefaultVariable, P);
		else
			Asm.Token(EX_Let).InstanceVar(P).DefaultVar(P);
	}
	Asm.Token(EX_Return).Nothing().Token(EX_EndOfScript);
	// Reset is tested first, so SetCode never gets a null function.
	if (!Reset || !B.SetCode(Reset, Asm))
	{
		Error = B.GetError();
		return 0;
	}
	// A scale of 1 leaves text at the size of its font.
	B.SetDefaultFloat(TEXT("TextScaleX"), 1.f);
	B.SetDefaultFloat(TEXT("TextScaleY"), 1.f);
	B.SetDefaultByte(TEXT("RenderStyle"), RSTY_Normal);
	B.SetDefaultInt(TEXT("bRenderWorld"), 1);
	// The calls that set defaults are not checked one by one; an error from any of them, or from
	// the declarations above, is picked up here.
	if (B.HasError())
	{
		Error = B.GetError();
		return 0;
	}
	return 1;
	unguard;
}

// Writes raw bytes at the property offsets, so the class must already have its layout and its
// default data. Call it after the class is finished; without default data it returns 0.
UBOOL appFinishCanvasDefaults(UClass* Canvas, FString& Error)
{
	guard(appFinishCanvasDefaults);
	// Struct defaults the builder cannot set by name: a white pen and a
	// neutral colour scale.
	UProperty* Pen = appFindScriptField(Canvas, TEXT("PenColor"));
	UProperty* Scale = appFindScriptField(Canvas, TEXT("ColorScale"));
	BYTE* Defaults = Canvas->GetDefaults();
	// All three are tested before the first write, so a failure leaves the defaults unchanged.
	if (!Pen || !Scale || !Defaults)
	{
		Error = TEXT("Canvas: no colour defaults");
		return 0;
	}
	// PenColor is in Reset's list, so each Reset brings the pen back to this white. The copy takes
	// the 4 bytes of an FColor, which must be the property's type.
	const FColor White(255, 255, 255, 255);
	appMemcpy(Defaults + Pen->Offset, &White, sizeof(White));
	// Four factors of 1 leave a colour unchanged when multiplied. The copy fills the 16 bytes of
	// an FPlane, so ColorScale must be a struct of four floats.
	const FPlane One(1.f, 1.f, 1.f, 1.f);
	appMemcpy(Defaults + Scale->Offset, &One, sizeof(One));
	return 1;
	unguard;
}
