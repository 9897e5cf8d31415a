// The procedural texture fixture: Textures/Procedural.qtx (a fire texture
// with one spark of every placeable kind, a wrapping fire with a row of
// sparks, wave, fluid and wet textures with drops of several kinds, an ice
// texture panning in a circle over its picture) and Maps/ProceduralFixture.krv
// (the kit's room, its game and a HUD that draws each texture 1:1 at the
// rectangles of ProceduralFixtureLayout.h and logs each rectangle once).
// The random bytes are seeded first, so two builds write the same bytes.
#include "BspKit.h"
#include "ContentBuilder.h"
#include "FixtureWriting.h"
#include "ProceduralFixtureLayout.h"
#include "ScriptKit.h"
#include "ScriptWriting.h"
#include "ZrProceduralTextures.h"

namespace
{
// Script code calls a native by its number, so this has to be the number DrawTile is registered
// under; the assembler writes it into the bytecode as it stands.
enum : INT
{
	PROCFX_N_DrawTile = 466,
};
enum : DWORD
{
	PROCFX_FUNC_Event = 0x00000800,
};

// Returns null when the texture refuses its size in Init. The object still exists in the package
// then, so the caller has to give up on the whole package, which MakeProceduralTextures does by
// testing all its textures together.
template <class T> T* NewProcedural(UPackage* Pkg, const TCHAR* Name, INT Size)
{
	T* Tex = static_cast<T*>(UObject::StaticConstructObject(T::StaticClass(), Pkg, FName(Name), RF_Public));
	Tex->Init(Size, Size);
	return Tex->IsRefused() ? nullptr : Tex;
}

// A plain P8 picture with a palette of its own: Pattern(x, y) the index,
// Color(i) the palette.
UTexture* NewPicture(UPackage* Pkg, const TCHAR* Name, INT Size, BYTE (*Pattern)(INT, INT), FColor (*Color)(INT))
{
	// The loop below writes one byte per texel and the palette gives each index its colour, so the
	// format is set to P8 before Init.
	UTexture* T = static_cast<UTexture*>(UObject::StaticConstructObject(UTexture::StaticClass(), Pkg, FName(Name), RF_Public));
	T->Format = TEXF_P8;
	T->Init(Size, Size);
	// The top mip is filled row by row: in a 128 picture texel (3, 2) lands at 3 + 2 * 128 = 259.
	BYTE* P = T->Mips(0).DataArray.GetData();
	for (INT y = 0; y < Size; y++)
		for (INT x = 0; x < Size; x++)
			P[x + y * Size] = Pattern(x, y);
	// The palette takes the picture's name plus a suffix, such as "WetPicturePalette", so several
	// pictures can live in one package without sharing a palette.
	UPalette* Pal = static_cast<UPalette*>(UObject::StaticConstructObject(
	    UPalette::StaticClass(), Pkg, FName(*(FString(Name) + TEXT("Palette"))), RF_Public));
	// A P8 texel can hold any value from 0 to 255, so all 256 entries are filled.
	for (INT i = 0; i < 256; i++)
		Pal->Colors.AddItem(Color(i));
	T->Palette = Pal;
	// A time taken from the clock would differ from build to build and break the promise of
	// identical bytes.
	T->CreationTime = 0;
	return T;
}

BYTE StripesAndChecks(INT x, INT y)
{
	// Cells of 16 x 16 alternate between two ramps. (20, 5) is in an odd cell and gives 40 + (60 &
	// 127) = 100; (0, 40) is in an even one and gives 200 - (80 & 63) = 184. The results stay
	// within 40 to 200, so the cast to a byte loses nothing.
	return BYTE(((x / 16 + y / 16) & 1) ? 40 + (x * 3 & 127) : 200 - (y * 2 & 63));
}
BYTE Ripples(INT x, INT y)
{
	// Uses the squared distance from (64, 64), the middle of a 128 picture, so the rings get
	// narrower outwards. 12 texels from the middle gives 144 / 24 = 6; 20 texels gives 400 / 24 =
	// 16, which wraps to 0.
	const INT R = (x - 64) * (x - 64) + (y - 64) * (y - 64);
	return BYTE((R / 24) & 15);
}
BYTE Bricks(INT x, INT y)
{
	// Odd rows shift by half a brick. At (40, 20) the row is 1 and the shifted x is 56, so the
	// index is 120 + (1 * 37 + 1 * 11) % 100 = 168. Joints are 20 and bricks 120 to 219, so the
	// two never meet.
	const INT Row = y / 16, Off = (Row & 1) * 16;
	return BYTE(((x + Off) % 32 == 0 || y % 16 == 0) ? 20 : 120 + ((x + Off) / 32 * 37 + Row * 11) % 100);
}
FColor Earth(INT i)
{
	// Red rises with the index while green falls to 128 and blue climbs slowly: index 168 becomes
	// (168, 171, 96).
	return FColor(BYTE(i), BYTE(255 - i / 2), BYTE(i / 3 + 40), 255);
}
FColor Grey(INT i)
{
	return FColor(BYTE(i), BYTE(i), BYTE(i), 255);
}

// The textures: each placed at its builder's defaults, then sparks and drops.
UBOOL MakeProceduralTextures(UPackage* Pkg, FString& Error)
{
	guard(MakeProceduralTextures);
	// MakeProceduralHUD looks textures up in this package by the tile names of the layout, so a
	// texture renamed here must be renamed there too.
	UFireTexture* Sparks = NewProcedural<UFireTexture>(Pkg, TEXT("FireSparks"), 128);
	UFireTexture* Wrap = NewProcedural<UFireTexture>(Pkg, TEXT("FireWrap"), 256);
	UWaveTexture* Wave = NewProcedural<UWaveTexture>(Pkg, TEXT("Wave"), 128);
	UFluidTexture* Fluid = NewProcedural<UFluidTexture>(Pkg, TEXT("Fluid"), 128);
	UWetTexture* Wet = NewProcedural<UWetTexture>(Pkg, TEXT("Wet"), 128);
	UIceTexture* Ice = NewProcedural<UIceTexture>(Pkg, TEXT("Ice"), 128);
	if (!Sparks || !Wrap || !Wave || !Fluid || !Wet || !Ice)
	{
		Error = TEXT("a procedural texture could not be made");
		return 0;
	}
	// One spark of each placeable kind, on a grid of 6 x 5 cells.
	for (INT Kind = 0; Kind <= SPK_Ribbon; Kind++)
	{
		// Columns are 21 apart and rows 24, so kind 8 goes to column 2, row 1, at (52, 38). Five
		// rows end at y 110, inside the 128 texels; more than 30 kinds would need a tighter grid.
		const INT X = 10 + (Kind % 6) * 21, Y = 14 + (Kind / 6) * 24;
		// AddSpark is given only a position, so the kind has to be set before each call.
		Sparks->SparkType = BYTE(Kind);
		Sparks->AddSpark(X, Y);
		if (Kind == SPK_Bolt || Kind == SPK_FadingBolt)
		{
			// A bolt is given a second point, 14 right and 9 down, which is less than the distance
			// to the next cell.
			Sparks->AddSpark(X + 14, Y + 9);
			Sparks->CloseSpark(0, 0);
		}
	}
	// A row of rising sparks along the bottom of the wrapping fire.
	Wrap->bWrapEdges = 1;
	Wrap->SparkType = SPK_Rise;
	// Places 21 sparks, from x 4 to x 244, 20 texels above the bottom edge.
	for (INT X = 4; X < 256; X += 12)
		Wrap->AddSpark(X, 236);
	Wrap->SparkType = SPK_SwingX;
	Wrap->AddSpark(128, 200);

	// The wave's shade table: a lit slope with a highlight.
	for (INT i = 0; i < 1028; i++)
	{
		const INT K = i - 512;
		// K runs from -512 to 515. The slope gains one shade per three steps, and past 40 each
		// step adds one more: K 40 gives 125, K 100 gives 112 + 33 + 60 = 205. The clamp is needed
		// at both ends, as K -512 gives -58 and anything from K 138 on exceeds 255.
		INT V = 112 + K / 3 + (K > 40 ? (K - 40) : 0);
		Wave->ShadeTable[i] = BYTE(V < 0 ? 0 : V > 255 ? 255 : V);
	}
	struct FDrop
	{
		UWaterTexture* Tex;
		BYTE Type, Frequency, Size;
		INT X, Y;
	};
	const FDrop Drops[] = {
	    {Wave, DRP_Wave, 12, 30, 40, 40},          {Wave, DRP_SmallCircle, 40, 30, 90, 60},
	    {Wave, DRP_Raindrops, 8, 90, 10, 10},     {Wave, DRP_RandomTicker, 60, 30, 100, 100},
	    {Fluid, DRP_Crest, 10, 30, 64, 64},        {Fluid, DRP_LargeCircle, 200, 30, 40, 70},
	    {Fluid, DRP_Wanderer, 8, 30, 20, 100},     {Fluid, DRP_WaveLineX, 9, 40, 10, 30},
	    {Wet, DRP_Wave, 14, 30, 64, 64},           {Wet, DRP_Ticker, 50, 30, 30, 90},
	    {Wet, DRP_Raindrops, 8, 100, 0, 0},
	};
	for (const FDrop& D : Drops)
	{
		// As with the sparks, AddDrop takes only the position; kind, frequency and size come from
		// the texture's fields and must be set for each drop.
		D.Tex->DropType = D.Type;
		D.Tex->DropFrequency = D.Frequency;
		D.Tex->DropSize = D.Size;
		D.Tex->AddDrop(D.X, D.Y);
	}
	Wet->SourceTexture = NewPicture(Pkg, TEXT("WetPicture"), 128, &Bricks, &Earth);
	Wet->WaveStrength = 160;

	// Ripples yields only indices 0 to 15, which Grey turns into very dark greys, so the glass
	// varies by small steps.
	Ice->GlassTexture = NewPicture(Pkg, TEXT("IceGlass"), 128, &Ripples, &Grey);
	Ice->SourceTexture = NewPicture(Pkg, TEXT("IcePicture"), 128, &StripesAndChecks, &Earth);
	Ice->PanStyle = 1;
	Ice->HorizPanSpeed = 140;
	Ice->SwingRate = 30;
	Ice->SwingSize = 30;
	// NewPicture clears the time of the plain pictures; the procedural ones do not pass through it
	// and are cleared here.
	for (UTexture* T : {static_cast<UTexture*>(Sparks), static_cast<UTexture*>(Wrap), static_cast<UTexture*>(Wave),
	                    static_cast<UTexture*>(Fluid), static_cast<UTexture*>(Wet), static_cast<UTexture*>(Ice)})
		T->CreationTime = 0;
	return 1;
	unguard;
}

// Holds the canvas fields that the HUD's bytecode refers to. Find succeeds only if all of them
// exist, so the assembler is never handed a null property.
struct FProcCanvas
{
	UProperty *PenX = nullptr, *PenY = nullptr, *RenderStyle = nullptr, *PenColor = nullptr;
	UBOOL Find(UClass* Canvas)
	{
		PenX = appFindScriptField(Canvas, TEXT("PenX"));
		PenY = appFindScriptField(Canvas, TEXT("PenY"));
		RenderStyle = appFindScriptField(Canvas, TEXT("RenderStyle"));
		PenColor = appFindScriptField(Canvas, TEXT("PenColor"));
		return PenX && PenY && RenderStyle && PenColor;
	}
};

// Emits only the left side of "Canvas.Member = value". The caller must emit the value expression
// directly afterwards, or the assignment is incomplete. Size is the member's size in bytes: 1 for
// RenderStyle, 4 for the pen position.
void ProcCanvasLet(FScriptAssembler& A, UProperty* C, UProperty* Member, BYTE Size)
{
	A.Token(EX_Let).Token(EX_Context).LocalVar(C).ContextMember(Size).InstanceVar(Member).EndSkip();
}

// ProceduralHUD: PostRender draws each texture 1:1 at its rectangle in
// white, normal style, and logs "ProceduralFixture <name> at L,T,W,H" once.
UClass* MakeProceduralHUD(UPackage* Pkg, UPackage* Textures, FString& Error)
{
	guard(MakeProceduralHUD);
	FProcCanvas CF;
	if (!CF.Find(UCanvas::StaticClass()))
	{
		Error = TEXT("ProceduralHUD: the canvas fields are missing");
		return nullptr;
	}
	// If PenColor is not a struct this stays null, and the channel loop below reports it.
	UStruct* Color = Cast<UStructProperty>(CF.PenColor) ? Cast<UStructProperty>(CF.PenColor)->Struct : nullptr;
	FScriptClassBuilder B(Pkg->GetName(), TEXT("ProceduralHUD"), AHUD::StaticClass());
	UProperty* bLogged = B.AddProperty(TEXT("bLogged"), FSkType::Bool());
	UFunction* F = B.AddFunction(TEXT("PostRender"), PROCFX_FUNC_Event);
	UProperty* C = B.AddParm(F, TEXT("Canvas"), FSkType::Object(UCanvas::StaticClass()));
	FScriptAssembler A;
	ProcCanvasLet(A, C, CF.RenderStyle, 1);
	A.ByteConst(1);
	for (const TCHAR* Channel : {TEXT("R"), TEXT("G"), TEXT("B"), TEXT("A")})
	{
		UProperty* Member = Color ? appFindScriptField(Color, Channel) : nullptr;
		if (!Member)
		{
			Error = TEXT("ProceduralHUD: the canvas colour has no channel");
			return nullptr;
		}
		// Assigns one channel of Canvas.PenColor at a time. The struct member wraps the context
		// expression, so the context's size is that of the whole colour, not of the one byte
		// written.
		A.Token(EX_Let).Token(EX_StructMember).Object(Member);
		A.Token(EX_Context).LocalVar(C).ContextMember(BYTE(sizeof(FColor))).InstanceVar(CF.PenColor).EndSkip();
		A.ByteConst(255);
	}
	for (const ProceduralFixture::FTile& T : ProceduralFixture::Tiles)
	{
		UTexture* Tex = FindObject<UTexture>(Textures, appFromAnsi(T.Name));
		if (!Tex)
		{
			Error = FString::Printf(TEXT("ProceduralHUD: no texture %s"), appFromAnsi(T.Name));
			return nullptr;
		}
		const FLOAT S = FLOAT(T.Size);
		// DrawTile takes no position, so the pen is set again before each tile.
		ProcCanvasLet(A, C, CF.PenX, 4);
		A.FloatConst(FLOAT(T.L));
		ProcCanvasLet(A, C, CF.PenY, 4);
		A.FloatConst(FLOAT(T.T));
		// The first two numbers are the drawn size, the next two the corner in the texture, the
		// last two the extent read from it. Using S for both sizes is what keeps a tile 1:1.
		A.Token(EX_Context).LocalVar(C).ContextMember(0).Native(PROCFX_N_DrawTile).ObjectConst(Tex);
		A.FloatConst(S).FloatConst(S).FloatConst(0.f).FloatConst(0.f).FloatConst(S).FloatConst(S).EndParms().EndSkip();
	}
	// The tiles are drawn before this test, so they appear every frame; only the log lines are
	// skipped once bLogged is set.
	const FSkLabel Done = A.NewLabel();
	A.JumpIfNot(Done).Native(N_Not_PreBool).BoolVar(EX_InstanceVariable, bLogged).EndParms();
	for (const ProceduralFixture::FTile& T : ProceduralFixture::Tiles)
		PhysFxLog(A, {PhysFxText(FString::Printf(TEXT("ProceduralFixture %s at %i,%i,%i,%i"), appFromAnsi(T.Name), T.L,
		                                         T.T, T.Size, T.Size))});
	A.Token(EX_LetBool).BoolVar(EX_InstanceVariable, bLogged).True();
	A.Bind(Done);
	A.Token(EX_Return).Nothing().Token(EX_EndOfScript);
	B.SetCode(F, A);
	return appFinishScriptClass(B, Error) ? B.GetClass() : nullptr;
	unguard;
}

// Builds the classes in the order they depend on each other: the HUD, the player controller that
// spawns it by name, then the game that is given the controller's class. The caller must have
// loaded TestGame already.
UBOOL MakeProceduralGame(UPackage* Pkg, UPackage* Textures, FString& Error)
{
	UClass* TestGame = FindObject<UClass>(ANY_PACKAGE, TEXT("TestGame"));
	if (!TestGame)
	{
		Error = TEXT("no TestGame class");
		return 0;
	}
	if (!MakeProceduralHUD(Pkg, Textures, Error))
		return 0;
	FScriptClassBuilder P(Pkg->GetName(), TEXT("ProceduralPlayerController"), APlayerController::StaticClass());
	if (!appAddSpawnHUD(P, Error, TEXT("ProceduralHUD")) || !appFinishScriptClass(P, Error))
		return 0;
	FScriptClassBuilder G(Pkg->GetName(), TEXT("ProceduralGame"), TestGame);
	return appAddSpawnLogin(G, P.GetClass(), TEXT("ProceduralGame")) && appFinishScriptClass(G, Error);
}
} // namespace

// Saves the textures before it builds the map whose HUD refers to them. Each step runs only if
// those before it succeeded, and every failure after the naming switch still reaches the restore
// and the report at the end.
UBOOL appGenerateProceduralFixture(const FContentContext& Context)
{
	guard(appGenerateProceduralFixture);
	RegisterProceduralTexturesClasses();
	for (const TCHAR* Base : {TEXT("System/Fire.q"), TEXT("System/TestGame.q")})
		if (!UObject::LoadPackage(nullptr, *Context.Path(Base), LF_Quiet | LF_NoWarning))
		{
			Context.Report->Logf(TEXT("ProceduralFixture: could not load %s"), Base);
			return 0;
		}
	// Seeded after the base packages are loaded and before the first texture is made, so nothing
	// in between can shift the sequence.
	UFractalTexture::ReseedRandomBytes(ProceduralFixture::Seed);
	// The pin is static, shared by all fire textures, so a value left from earlier work would
	// carry over into this build.
	UFireTexture::LightPinX = UFireTexture::LightPinY = 0;
	// A global that other generators see too; the early returns all come before it is changed.
	const UBOOL SavedNaming = GTransientNaming;
	GTransientNaming = 1;
	FString Error;
	UPackage* Textures = UObject::CreatePackage(nullptr, TEXT("Procedural"));
	UBOOL bOk = Context.MakeFolder(TEXT("Textures")) && Context.MakeFolder(TEXT("Maps")) &&
	            MakeProceduralTextures(Textures, Error) &&
	            appSaveGeneratedPackage(Context, Textures, TEXT("Textures/Procedural.qtx"), RF_Public);
	// A failed texture package leaves Pkg null, and with it Level and Room, so no map is started.
	UPackage* Pkg = bOk ? UObject::CreatePackage(nullptr, TEXT("ProceduralFixture")) : nullptr;
	ULevel* Level = Pkg ? appStartMapLevel(Pkg) : nullptr;
	UModel* Room = Pkg ? appBspKitBuild(BSPKIT_Room, Pkg, Error) : nullptr;
	bOk = bOk && Room && MakeProceduralGame(Pkg, Textures, Error);
	if (bOk)
	{
		Level->Model = Room;
		AZoneInfo* Zone = static_cast<AZoneInfo*>(appFixturePlace(Level, AZoneInfo::StaticClass(), FVector(0, 0, 0), Error));
		AActor* Start = appFixturePlace(Level, APlayerStart::StaticClass(), FVector(0, 0, 0), Error);
		bOk = Zone && Start;
		if (bOk)
		{
			Room->Zones[1].ZoneActor = Zone;
			ALevelInfo* Info = Level->GetLevelInfo();
			Info->bWorldGeometry = 1;
			// Looked up by name when the map runs, so it must match the package created above and
			// the class name in MakeProceduralGame.
			Info->DefaultGameType = TEXT("ProceduralFixture.ProceduralGame");
		}
	}
	// The room's looks, unshaded, around the HUD's tiles.
	bOk = bOk && appDressKitRoomSurfaces(Level, Error);
	bOk = bOk && appSaveGeneratedPackage(Context, Pkg, TEXT("Maps/ProceduralFixture.krv"), RF_Public, Level);
	GTransientNaming = SavedNaming;
	// Not every step that can fail fills in Error, hence the general text.
	if (!bOk)
		Context.Report->Logf(TEXT("ProceduralFixture: %s"), Error.Len() ? *Error : TEXT("could not build the fixture"));
	return bOk;
	unguard;
}
