// The scripted texture's natives bound by name, declared on the script
// class ScriptedTexture.
#include "ContentBuilder.h"
#include "ScriptKit.h"
#include "ScriptWriting.h"

#include <initializer_list>

// Declares five natives on the script class ScriptedTexture through the caller's builder. It first
// finds the types the parameters need, then walks a local table, adding each function and its
// parameters. For another class name it returns 1 and leaves the builder alone; the comparison
// ignores case. Finishing the class is left to the caller.
UBOOL appAddScriptedTextureScript(FScriptClassBuilder& B, const TCHAR* ClassName, FString& Error)
{
	guard(appAddScriptedTextureScript);
	if (appStricmp(ClassName, TEXT("ScriptedTexture")) != 0)
		return 1;
	UStruct* Vector = FindObject<UStruct>(UObject::StaticClass(), TEXT("Vector"));
	UStruct* Rotator = FindObject<UStruct>(UObject::StaticClass(), TEXT("Rotator"));
	UStruct* Color = FindObject<UStruct>(UObject::StaticClass(), TEXT("Color"));
	UClass* Font = FindObject<UClass>(ANY_PACKAGE, TEXT("Font"));
	UClass* Material = FindObject<UClass>(ANY_PACKAGE, TEXT("Material"));
	UClass* Actor = FindObject<UClass>(ANY_PACKAGE, TEXT("Actor"));
	// Tested before the first AddFunction, so a missing type fails the call with nothing added.
	if (!Vector || !Rotator || !Color || !Font || !Material || !Actor)
	{
		Error = TEXT("ScriptedTexture: a parameter type is missing");
		return 0;
	}
	const FSkType Int = FSkType::Int(), Flt = FSkType::Float(), Str = FSkType::String(), Bool = FSkType::Bool();
	const FSkType Col = FSkType::StructOf(Color), Vec = FSkType::StructOf(Vector), Rot = FSkType::StructOf(Rotator);
	// Final functions (0x1), as the other natives bound by name.
	const DWORD Out = SK_CPF_OutParm, Opt = SK_CPF_OptionalParm;
	const struct
	{
		const TCHAR* Name;
		// The list only refers to its elements, which live as long as Natives, so it must not be
		// kept after this function returns.
		std::initializer_list<FScriptParmDecl> Parms;
	} Natives[] = {
	    {TEXT("SetSize"), {{TEXT("Width"), Int, 0}, {TEXT("Height"), Int, 0}}},
	    {TEXT("DrawText"),
	     {{TEXT("StartX"), Int, 0},
	      {TEXT("StartY"), Int, 0},
	      {TEXT("Text"), Str, 0},
	      {TEXT("Font"), FSkType::Object(Font), 0},
	      {TEXT("Color"), Col, 0}}},
	    {TEXT("TextSize"),
	     {{TEXT("Text"), Str, 0},
	      {TEXT("Font"), FSkType::Object(Font), 0},
	      {TEXT("XL"), Int, Out},
	      {TEXT("YL"), Int, Out}}},
	    {TEXT("DrawTile"),
	     {{TEXT("X"), Flt, 0},
	      {TEXT("Y"), Flt, 0},
	      {TEXT("XL"), Flt, 0},
	      {TEXT("YL"), Flt, 0},
	      {TEXT("U"), Flt, 0},
	      {TEXT("V"), Flt, 0},
	      {TEXT("UL"), Flt, 0},
	      {TEXT("VL"), Flt, 0},
	      {TEXT("Material"), FSkType::Object(Material), 0},
	      {TEXT("Color"), Col, 0}}},
	    {TEXT("DrawPortal"),
	     {{TEXT("X"), Int, 0},
	      {TEXT("Y"), Int, 0},
	      {TEXT("Width"), Int, 0},
	      {TEXT("Height"), Int, 0},
	      {TEXT("CamActor"), FSkType::Object(Actor), 0},
	      {TEXT("CamLocation"), Vec, 0},
	      {TEXT("CamRotation"), Rot, 0},
	      {TEXT("FOV"), Int, Opt},
	      {TEXT("ClearZ"), Bool, Opt}}},
	};
	for (const auto& N : Natives)
	{
		UFunction* F = B.AddFunction(N.Name, DWORD(FUNC_Native) | 0x1u);
		if (!F)
			break;
		// Table order becomes parameter order: TextSize gets Text, Font, XL and YL, the last two
		// flagged Out to carry its results, as no entry declares a return value.
		for (const FScriptParmDecl& P : N.Parms)
			B.AddParm(F, P.Name, P.Type, P.Flags);
	}
	// AddParm's result is not looked at in the loop, so this one test of the builder's state
	// stands for the whole table. Functions added before an error are not taken back here.
	if (B.HasError())
	{
		Error = FString::Printf(TEXT("ScriptedTexture: %s"), *B.GetError());
		return 0;
	}
	return 1;
	unguard;
}
