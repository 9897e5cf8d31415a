// The test game's content for the content cache: a mutator, a crosshair
// pack of two generated textures, and TestCacheLister, an actor whose
// PostBeginPlay lists the cached maps and game types through the class
// CacheManager and logs each record's name ("TestCacheLister Map <name>",
// "TestCacheLister Game <class>"). The registry entries that let the cache
// find them are in Content/System/TestGame.int.
#include "ContentBuilder.h"
#include "Engine.h"
#include "ScriptKit.h"
#include "ScriptWriting.h"

namespace
{
// for (i = 0; i < List.Length; i++) Log(Prefix $ List[i].Member, 'ScriptLog');
void EmitCacheListLog(FScriptAssembler& A, UProperty* List, UProperty* Index, UProperty* Member, const TCHAR* Prefix)
{
	// Labels may be used before they are bound: the test jumps forward to End, whose place is
	// known only after the body has been written.
	const FSkLabel Top = A.NewLabel(), End = A.NewLabel();
	// Both loops of TestCacheLister use the same Index local, so it must go back to 0 here.
	// Otherwise the second loop would start where the first one stopped.
	A.Token(EX_Let).LocalVar(Index).IntZero();
	A.Bind(Top);
	// The test comes before the body, so an empty list logs nothing. EndParms closes the
	// parameters of the less-than native.
	A.JumpIfNot(End).Native(N_Less_IntInt).LocalVar(Index).Token(EX_DynArrayLength).LocalVar(List).EndParms();
	// The calls nest as Log(Concat(Prefix, member), 'ScriptLog'). The first EndParms after the
	// member closes the concatenation, the second closes Log.
	A.Native(N_Log).Native(N_Concat_StrStr).StringConst(Prefix);
	// Operands follow their token from the outside in: the member, then the struct it is read
	// from, which is an array element given as index first and array second.
	A.Token(EX_StructMember).Object(Member).Token(EX_DynArrayElement).LocalVar(Index).LocalVar(List);
	A.EndParms().NameConst(FName(TEXT("ScriptLog"))).EndParms();
	A.Native(N_PreIncrement_Int).LocalVar(Index).EndParms();
	A.Jump(Top);
	A.Bind(End);
}

// Resolves what the script refers to, then assembles PostBeginPlay as two rounds of a static call
// that fills a local array and a loop that logs it. CacheManager must already be loaded with its
// records and list functions, because the code holds direct references to them.
UBOOL MakeCacheLister(const TCHAR* Pkg, FString& Error)
{
	// Each lookup depends on the one before, so a missing package or class turns into null for the
	// rest of the chain.
	UPackage* Engine = FindObject<UPackage>(nullptr, TEXT("Engine"));
	UClass* Cache = Engine ? FindObject<UClass>(Engine, TEXT("CacheManager")) : nullptr;
	UStruct* MapRecord = Cache ? FindObject<UStruct>(Cache, TEXT("MapRecord")) : nullptr;
	UStruct* GameRecord = Cache ? FindObject<UStruct>(Cache, TEXT("GameRecord")) : nullptr;
	UFunction* GetMapList = Cache ? FindObject<UFunction>(Cache, TEXT("GetMapList")) : nullptr;
	UFunction* GetGameTypeList = Cache ? FindObject<UFunction>(Cache, TEXT("GetGameTypeList")) : nullptr;
	UProperty* MapName = MapRecord ? appFindScriptField(MapRecord, TEXT("MapName")) : nullptr;
	UProperty* ClassName = GameRecord ? appFindScriptField(GameRecord, TEXT("ClassName")) : nullptr;
	// Testing the four ends of the chains is enough: a found GetMapList implies the class, and a
	// found MapName or ClassName implies its record.
	if (!GetMapList || !GetGameTypeList || !MapName || !ClassName)
	{
		Error = TEXT("TestCacheLister: no CacheManager lists or records");
		return 0;
	}
	FScriptClassBuilder B(Pkg, TEXT("TestCacheLister"), AActor::StaticClass());
	UFunction* F = B.AddFunction(TEXT("PostBeginPlay"));
	// The element types are named locals because an array type refers to its element type, which
	// must therefore live at least as long.
	const FSkType MapType = FSkType::StructOf(MapRecord), GameType = FSkType::StructOf(GameRecord);
	UProperty* Maps = B.AddLocal(F, TEXT("Maps"), FSkType::Array(MapType));
	UProperty* Games = B.AddLocal(F, TEXT("Games"), FSkType::Array(GameType));
	UProperty* Index = B.AddLocal(F, TEXT("i"), FSkType::Int());
	FScriptAssembler A;
	// class'CacheManager'.static.GetMapList(Maps);
	A.Token(EX_ClassContext).ObjectConst(Cache).ContextMember(0).FinalFunction(GetMapList);
	// Nothing stands for the optional Filter parameter of GetMapList. GetGameTypeList has a single
	// parameter, so its call below has no such token. EndParms ends the call, and EndSkip then
	// closes the part opened by ContextMember.
	A.LocalVar(Maps).Nothing().EndParms().EndSkip();
	EmitCacheListLog(A, Maps, Index, MapName, TEXT("TestCacheLister Map "));
	// class'CacheManager'.static.GetGameTypeList(Games);
	A.Token(EX_ClassContext).ObjectConst(Cache).ContextMember(0).FinalFunction(GetGameTypeList);
	A.LocalVar(Games).EndParms().EndSkip();
	EmitCacheListLog(A, Games, Index, ClassName, TEXT("TestCacheLister Game "));
	A.Token(EX_Return).Nothing().Token(EX_EndOfScript);
	B.SetCode(F, A);
	return appFinishScriptClass(B, Error);
}
} // namespace

// Builds the three classes in turn and stops at the first failure with Error set; classes finished
// before that stay in place.
UBOOL appMakeCacheTestClasses(const TCHAR* Pkg, FString& Error)
{
	guard(appMakeCacheTestClasses);
	{
		FScriptClassBuilder B(Pkg, TEXT("TestMutator"), AMutator::StaticClass());
		B.SetDefaultString(TEXT("FriendlyName"), TEXT("Test Mutator"));
		B.SetDefaultString(TEXT("Description"), TEXT("A mutator of the test game"));
		B.SetDefaultString(TEXT("GroupName"), TEXT("Test"));
		if (!appFinishScriptClass(B, Error))
			return 0;
	}
	{
		// Two crosshairs: a dot and a ring, 8 by 8 texels each.
		FScriptClassBuilder B(Pkg, TEXT("TestCrosshairs"), UCrosshairPack::StaticClass());
		// Unlike the mutator's strings, which are set before finishing, the crosshair array is
		// filled in the finished class's defaults.
		if (!appFinishScriptClass(B, Error))
			return 0;
		TArray<FCrosshairItem>* Items = appDefaultOf<TArray<FCrosshairItem>>(B.GetClass(), TEXT("Crosshairs"));
		if (!Items)
		{
			Error = TEXT("TestCrosshairs: no Crosshairs");
			return 0;
		}
		const struct
		{
			const TCHAR* Friendly;
			const TCHAR* Texture;
			INT Inner, Outer; // squared radii (in half texels) of the lit ring
		} Shapes[] = {{TEXT("Dot"), TEXT("CrosshairDot"), 0, 16}, {TEXT("Ring"), TEXT("CrosshairRing"), 36, 64}};
		for (const auto& S : Shapes)
		{
			// The textures are made in the package being built, next to the class whose defaults
			// refer to them.
			UTexture* T = appNewGeneratedTexture(B.GetPackage(), S.Texture, TEXF_RGBA8, 8, 8, 1);
			FColor* Texels = reinterpret_cast<FColor*>(T->Mips(0).DataArray.GetData());
			for (INT y = 0; y < 8; y++)
				for (INT x = 0; x < 8; x++)
				{
					// Doubling the coordinates puts the centre between texels 3 and 4 without
					// fractions: dx and dy run over the odd numbers from -7 to 7. Texel (3,2)
					// gives dx -1, dy -3 and R 10, inside the dot's 0 to 16. Texel (0,3) gives -7,
					// -1 and 50, inside the ring's 36 to 64. The dot lights 12 texels, the ring
					// 20.
					const INT dx = 2 * x - 7, dy = 2 * y - 7, R = dx * dx + dy * dy;
					const BYTE Lit = R >= S.Inner && R <= S.Outer ? 255 : 0;
					// Alpha follows the colour, so unlit texels are fully transparent. With four
					// equal channels the byte order within FColor does not matter.
					Texels[y * 8 + x] = FColor(Lit, Lit, Lit, Lit);
				}
			// The new item starts as zeros, so the assignments below never act on uninitialised
			// memory and fields not set here stay zero.
			const INT At = Items->AddZeroed();
			(*Items)(At).FriendlyName = S.Friendly;
			(*Items)(At).CrosshairTexture = T;
		}
	}
	return MakeCacheLister(Pkg, Error);
	unguard;
}
