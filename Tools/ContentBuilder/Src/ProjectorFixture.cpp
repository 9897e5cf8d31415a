// The test game's projectors: decals of "Materials.DecalSquare" that attach
// themselves when they begin play (one abandons its projection at once with
// a lifetime, one is rendered dynamically), a shadow projector with the
// sprite it casts the shadow of, and TestGame's placing of them in
// FixtureRoom when its TestProjectors setting is on.
#include "ContentBuilder.h"
#include "Engine.h"
#include "FixtureRoomLayout.h"
#include "ScriptWriting.h"
#include "ZrProjector.h"
#include "ZrShadowBitmap.h"

namespace
{
enum : INT
{
	PROJFX_N_Greater_FloatFloat = 177,
	PROJFX_N_InStr = 126,
	PROJFX_N_Caps = 235,
	PROJFX_N_Spawn = 278,
	PROJFX_N_SetTimer = 280,
};

// The fixture's decal classes, made before TestGame, which spawns them.
UClass* DecalClass(UPackage* Pkg, const TCHAR* Name)
{
	return Pkg ? FindObject<UClass>(Pkg, Name) : nullptr;
}

// A projector onto the BSP only, clipped to its faces, that attaches at
// its first timer a tenth of a second into play (the client's device
// takes projections once the level runs).
void ProjectOntoBspAfterBeginPlay(FScriptClassBuilder& B, FLOAT DrawScale, INT TraceDistance, BYTE Blend)
{
	B.SetDefaultFloat(TEXT("DrawScale"), DrawScale);
	B.SetDefaultInt(TEXT("FieldOfView"), 0);
	B.SetDefaultInt(TEXT("TraceDistance"), TraceDistance);
	B.SetDefaultByte(TEXT("FrameBufferBlend"), Blend);
	B.SetDefaultBool(TEXT("bAttachBsp"), 1);
	B.SetDefaultBool(TEXT("bClipBsp"), 1);
	for (const TCHAR* Off : {TEXT("bAttachTerrain"), TEXT("bAttachStaticMeshes"), TEXT("bAttachActors")})
		B.SetDefaultBool(Off, 0);
	UFunction* Post = B.AddFunction(TEXT("PostBeginPlay"));
	FScriptAssembler P;
	P.Native(PROJFX_N_SetTimer).FloatConst(0.1f).False().EndParms();
	P.Token(EX_Return).Nothing().Token(EX_EndOfScript);
	B.SetCode(Post, P);
}

// The shadow pair: TestShadowBitmap (the shadow's settings as defaults),
// TestShadowCaster (a red sprite that writes the shadow's targets once)
// and TestShadowProjector, which spawns its caster, makes its shadow
// bitmap when it attaches and asks for an update every tick.
UBOOL MakeShadowTestClasses(const TCHAR* Pkg, FString& Error)
{
	guard(MakeShadowTestClasses);
	UClass* Projector = AProjector::StaticClass();
	UFunction* Attach = FindField<UFunction>(Projector, TEXT("AttachProjector"));
	UFunction* Load = FindField<UFunction>(UObject::StaticClass(), TEXT("DynamicLoadObject"));
	UFunction* Console = FindField<UFunction>(AActor::StaticClass(), TEXT("ConsoleCommand"));
	UProperty* Material = FindField<UProperty>(Projector, TEXT("ProjectedMaterial"));
	UProperty* Texture = FindField<UProperty>(AActor::StaticClass(), TEXT("Texture"));
	UProperty* Location = FindField<UProperty>(AActor::StaticClass(), TEXT("Location"));
	UClass* ShadowClass = UShadowBitmapMaterial::StaticClass();
	UProperty* Caster = FindField<UProperty>(ShadowClass, TEXT("ShadowCaster"));
	UProperty* Fallback = FindField<UProperty>(ShadowClass, TEXT("FallbackShadow"));
	UProperty* NeedsUpdate = FindField<UProperty>(ShadowClass, TEXT("bNeedsUpdate"));
	if (!Attach || !Load || !Console || !Material || !Texture || !Location || !Caster || !Fallback || !NeedsUpdate)
	{
		Error = TEXT("TestShadowProjector: the projector's or the shadow's script side is not bound");
		return 0;
	}
	const FFixtureRoomShadow& S = FIXROOM_SHADOW;
	UClass* Bitmap = nullptr;
	{
		FScriptClassBuilder B(Pkg, TEXT("TestShadowBitmap"), ShadowClass);
		B.SetDefaultByte(TEXT("Format"), TEXF_RGBA8);
		for (const TCHAR* Size : {TEXT("USize"), TEXT("VSize"), TEXT("UClamp"), TEXT("VClamp")})
			B.SetDefaultInt(Size, S.Size);
		// Clamped: past the square the projection shows the edge, no copy.
		B.SetDefaultByte(TEXT("UClampMode"), 1);
		B.SetDefaultByte(TEXT("VClampMode"), 1);
		B.SetDefaultByte(TEXT("UBits"), BYTE(appCeilLogTwo(S.Size)));
		B.SetDefaultByte(TEXT("VBits"), BYTE(appCeilLogTwo(S.Size)));
		B.SetDefaultByte(TEXT("Darkness"), S.Darkness);
		B.SetDefaultFloat(TEXT("SourceDistance"), S.SourceDistance);
		B.SetDefaultFloat(TEXT("SourceFieldOfView"), S.SourceFov);
		if (!appFinishScriptClass(B, Error))
			return 0;
		Bitmap = B.GetClass();
		FVector* Direction = appDefaultOf<FVector>(Bitmap, TEXT("SourceDirection"));
		if (!Direction)
		{
			Error = TEXT("TestShadowBitmap: no SourceDirection");
			return 0;
		}
		*Direction = FVector(0, 0, 1);
	}
	UClass* CasterClass = nullptr;
	{
		FScriptClassBuilder B(Pkg, TEXT("TestShadowCaster"), AActor::StaticClass());
		B.SetDefaultByte(TEXT("DrawType"), 1);
		B.SetDefaultFloat(TEXT("DrawScale"), S.CasterHalf * 2.f / FLOAT(FIXROOM_SHADOW_CASTER_TEXELS));
		// Texture = Texture(DynamicLoadObject("Materials.Red", class'Texture'));
		// SetTimer(ShotAt, false);
		UFunction* Post = B.AddFunction(TEXT("PostBeginPlay"));
		FScriptAssembler P;
		P.Token(EX_Let).InstanceVar(Texture).Token(EX_DynamicCast).Object(UTexture::StaticClass());
		P.FinalFunction(Load).StringConst(TEXT("Materials.Red")).ObjectConst(UTexture::StaticClass());
		P.Nothing().EndParms();
		P.Native(PROJFX_N_SetTimer).FloatConst(S.ShotAt).False().EndParms();
		P.Token(EX_Return).Nothing().Token(EX_EndOfScript);
		B.SetCode(Post, P);
		// ConsoleCommand("SHADOWSHOT");
		UFunction* Timer = B.AddFunction(TEXT("Timer"));
		FScriptAssembler T;
		T.FinalFunction(Console).StringConst(TEXT("SHADOWSHOT")).Nothing().EndParms();
		T.Token(EX_Return).Nothing().Token(EX_EndOfScript);
		B.SetCode(Timer, T);
		if (!appFinishScriptClass(B, Error))
			return 0;
		CasterClass = B.GetClass();
		// Drawn at its DrawScale alone.
		FVector* Scale3D = appDefaultOf<FVector>(CasterClass, TEXT("DrawScale3D"));
		if (!Scale3D)
		{
			Error = TEXT("TestShadowCaster: no DrawScale3D");
			return 0;
		}
		*Scale3D = FVector(1, 1, 1);
	}
	{
		FScriptClassBuilder B(Pkg, TEXT("TestShadowProjector"), Projector);
		UProperty* Shadow = B.AddProperty(TEXT("Shadow"), FSkType::Object(Bitmap));
		ProjectOntoBspAfterBeginPlay(B, 1.f, INT(S.Z - S.FloorZ) + 24, FIXROOM_SHADOW_BLEND);
		// Shadow = new class'TestShadowBitmap';
		// Shadow.ShadowCaster = Spawn(class'TestShadowCaster',,, Location);
		// Shadow.FallbackShadow = Material(DynamicLoadObject("Materials.BlobShadow", class'Material'));
		// ProjectedMaterial = Shadow; AttachProjector();
		UFunction* Timer = B.AddFunction(TEXT("Timer"));
		const BYTE PtrSize = BYTE(sizeof(void*));
		FScriptAssembler A;
		A.Token(EX_Let).InstanceVar(Shadow).Token(EX_New).Nothing().Nothing().Nothing().ObjectConst(Bitmap);
		A.Token(EX_Let).Token(EX_Context).InstanceVar(Shadow).ContextMember(PtrSize).InstanceVar(Caster).EndSkip();
		A.Native(PROJFX_N_Spawn).ObjectConst(CasterClass).Nothing().Nothing().InstanceVar(Location).EndParms();
		A.Token(EX_Let).Token(EX_Context).InstanceVar(Shadow).ContextMember(PtrSize).InstanceVar(Fallback).EndSkip();
		A.Token(EX_DynamicCast).Object(UMaterial::StaticClass());
		A.FinalFunction(Load).StringConst(TEXT("Materials.BlobShadow")).ObjectConst(UMaterial::StaticClass());
		A.Nothing().EndParms();
		A.Token(EX_Let).InstanceVar(Material).InstanceVar(Shadow);
		A.FinalFunction(Attach).Nothing().EndParms();
		A.Token(EX_Return).Nothing().Token(EX_EndOfScript);
		B.SetCode(Timer, A);
		// if (Shadow != None) Shadow.bNeedsUpdate = true;
		UFunction* Tick = B.AddFunction(TEXT("Tick"));
		B.AddParm(Tick, TEXT("DeltaTime"), FSkType::Float());
		FScriptAssembler K;
		const FSkLabel Done = K.NewLabel();
		K.JumpIfNot(Done).Native(N_NotEqual_ObjectObject).InstanceVar(Shadow).NoObject().EndParms();
		K.Token(EX_LetBool).Token(EX_Context).InstanceVar(Shadow).ContextMember(4);
		K.BoolVar(EX_InstanceVariable, NeedsUpdate).EndSkip().True();
		K.Bind(Done);
		K.Token(EX_Return).Nothing().Token(EX_EndOfScript);
		B.SetCode(Tick, K);
		if (!appFinishScriptClass(B, Error))
			return 0;
	}
	return 1;
	unguard;
}
} // namespace

UBOOL appMakeProjectorTestClasses(const TCHAR* Pkg, FString& Error)
{
	guard(appMakeProjectorTestClasses);
	UClass* Projector = AProjector::StaticClass();
	UFunction* Attach = FindField<UFunction>(Projector, TEXT("AttachProjector"));
	UFunction* Abandon = FindField<UFunction>(Projector, TEXT("AbandonProjector"));
	UFunction* Load = FindField<UFunction>(UObject::StaticClass(), TEXT("DynamicLoadObject"));
	UProperty* Material = FindField<UProperty>(Projector, TEXT("ProjectedMaterial"));
	if (!Attach || !Abandon || !Load || !Material)
	{
		Error = TEXT("TestDecal: the projector's script side is not bound");
		return 0;
	}
	{
		// TestDecal: an orthographic decal straight down onto the BSP below
		// it, clipped to its volume, alpha blended. Its timer loads its
		// material and attaches it; with a Lifetime above 0 it then
		// abandons the projection to live that long.
		FScriptClassBuilder B(Pkg, TEXT("TestDecal"), Projector);
		UProperty* Lifetime = B.AddProperty(TEXT("Lifetime"), FSkType::Float());
		ProjectOntoBspAfterBeginPlay(B, GFixtureRoomDecals[0].DrawScale, 64, FIXROOM_DECAL_BLEND);
		UFunction* F = B.AddFunction(TEXT("Timer"));
		FScriptAssembler A;
		A.Token(EX_Let).InstanceVar(Material).Token(EX_DynamicCast).Object(UMaterial::StaticClass());
		A.FinalFunction(Load).StringConst(TEXT("Materials.DecalSquare")).ObjectConst(UMaterial::StaticClass());
		A.Nothing().EndParms();
		A.FinalFunction(Attach).Nothing().EndParms();
		const FSkLabel Done = A.NewLabel();
		A.JumpIfNot(Done).Native(PROJFX_N_Greater_FloatFloat).InstanceVar(Lifetime).FloatConst(0.f).EndParms();
		A.FinalFunction(Abandon).InstanceVar(Lifetime).EndParms();
		A.Bind(Done);
		A.Token(EX_Return).Nothing().Token(EX_EndOfScript);
		B.SetCode(F, A);
		if (!appFinishScriptClass(B, Error))
			return 0;
	}
	UClass* Decal = DecalClass(FindObject<UPackage>(nullptr, Pkg), TEXT("TestDecal"));
	for (const FFixtureRoomDecal& D : GFixtureRoomDecals)
	{
		if (appStricmp(D.Class, TEXT("TestDecal")) == 0)
			continue;
		// TestAbandonedDecal and TestDynamicDecal: the same decal,
		// abandoned or rendered dynamically.
		FScriptClassBuilder B(Pkg, D.Class, Decal);
		B.SetDefaultFloat(TEXT("Lifetime"), D.AbandonLifetime);
		B.SetDefaultFloat(TEXT("DrawScale"), D.DrawScale);
		if (appStricmp(D.Class, TEXT("TestDynamicDecal")) == 0)
			B.SetDefaultBool(TEXT("bRenderDynamically"), 1);
		if (!appFinishScriptClass(B, Error))
			return 0;
	}
	return MakeShadowTestClasses(Pkg, Error);
	unguard;
}

UBOOL appAddTestProjectorPlacement(FScriptClassBuilder& B)
{
	guard(appAddTestProjectorPlacement);
	// [TestGame.TestGame] TestProjectors (for every game derived from
	// TestGame too): the decals go into FixtureRoom, once, when the game
	// begins play there.
	UProperty* TestProjectors =
	    B.AddProperty(TEXT("TestProjectors"), FSkType::Bool(), DWORD(CPF_Config) | CPF_GlobalConfig);
	UProperty* Placed = B.AddProperty(TEXT("bProjectorsPlaced"), FSkType::Bool());
	UProperty* LevelProp = FindField<UProperty>(AActor::StaticClass(), TEXT("Level"));
	if (!LevelProp)
	{
		B.SetError(TEXT("TestGame: no Level"));
		return 0;
	}
	UFunction* F = B.AddFunction(TEXT("PostBeginPlay"));
	FScriptAssembler A;
	const FSkLabel Done = A.NewLabel();
	A.JumpIfNot(Done).BoolVar(EX_InstanceVariable, TestProjectors);
	A.JumpIfNot(Done).Native(N_Not_PreBool).BoolVar(EX_InstanceVariable, Placed).EndParms();
	// InStr(Caps(string(Level)), "FIXTUREROOM.") == 0: the level info of
	// the map's package.
	A.JumpIfNot(Done).Native(N_EqualEqual_IntInt).Native(PROJFX_N_InStr).Native(PROJFX_N_Caps);
	A.Token(EX_PrimitiveCast).Byte(CST_ObjectToString).InstanceVar(LevelProp).EndParms();
	A.StringConst(TEXT("FIXTUREROOM.")).EndParms();
	A.IntZero().EndParms();
	A.Token(EX_LetBool).BoolVar(EX_InstanceVariable, Placed).True();
	for (const FFixtureRoomDecal& D : GFixtureRoomDecals)
	{
		UClass* Class = DecalClass(B.GetPackage(), D.Class);
		if (!Class)
		{
			B.SetError(FString::Printf(TEXT("TestGame: no %s"), D.Class));
			return 0;
		}
		A.Native(PROJFX_N_Spawn).ObjectConst(Class).Nothing().Nothing();
		A.VectorConst(D.X, D.Y, D.FloorZ + D.Height).RotationConst(-16384, 0, 0).EndParms();
	}
	UClass* ShadowProjector = DecalClass(B.GetPackage(), TEXT("TestShadowProjector"));
	if (!ShadowProjector)
	{
		B.SetError(TEXT("TestGame: no TestShadowProjector"));
		return 0;
	}
	A.Native(PROJFX_N_Spawn).ObjectConst(ShadowProjector).Nothing().Nothing();
	A.VectorConst(FIXROOM_SHADOW.X, FIXROOM_SHADOW.Y, FIXROOM_SHADOW.Z).RotationConst(-16384, 0, 0).EndParms();
	A.Native(N_Log).StringConst(TEXT("TestGame placed the test projectors")).Nothing().EndParms();
	A.Bind(Done);
	A.Token(EX_Return).Nothing().Token(EX_EndOfScript);
	B.SetCode(F, A);
	return !B.HasError();
	unguard;
}
