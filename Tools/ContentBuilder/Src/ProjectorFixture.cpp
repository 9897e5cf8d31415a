// The test game's projectors: decals of "Materials.DecalSquare" that attach
// themselves when they begin play (one abandons its projection at once with
// a lifetime, one is rendered dynamically), and TestGame's placing of them
// in FixtureRoom when its TestProjectors setting is on.
#include "ContentBuilder.h"
#include "Engine.h"
#include "FixtureRoomLayout.h"
#include "ScriptWriting.h"
#include "ZrProjector.h"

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
		B.SetDefaultInt(TEXT("FieldOfView"), 0);
		B.SetDefaultInt(TEXT("TraceDistance"), 64);
		B.SetDefaultByte(TEXT("FrameBufferBlend"), FIXROOM_DECAL_BLEND);
		B.SetDefaultBool(TEXT("bAttachBsp"), 1);
		B.SetDefaultBool(TEXT("bClipBsp"), 1);
		for (const TCHAR* Off : {TEXT("bAttachTerrain"), TEXT("bAttachStaticMeshes"), TEXT("bAttachActors")})
			B.SetDefaultBool(Off, 0);
		// The client's device takes projections once the level runs: the
		// decal attaches at its first timer, a tenth of a second in.
		UFunction* Post = B.AddFunction(TEXT("PostBeginPlay"));
		FScriptAssembler P;
		P.Native(PROJFX_N_SetTimer).FloatConst(0.1f).False().EndParms();
		P.Token(EX_Return).Nothing().Token(EX_EndOfScript);
		B.SetCode(Post, P);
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
		if (appStricmp(D.Class, TEXT("TestDynamicDecal")) == 0)
			B.SetDefaultBool(TEXT("bRenderDynamically"), 1);
		if (!appFinishScriptClass(B, Error))
			return 0;
	}
	return 1;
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
	A.Native(N_Log).StringConst(TEXT("TestGame placed the test projectors")).Nothing().EndParms();
	A.Bind(Done);
	A.Token(EX_Return).Nothing().Token(EX_EndOfScript);
	B.SetCode(F, A);
	return !B.HasError();
	unguard;
}
