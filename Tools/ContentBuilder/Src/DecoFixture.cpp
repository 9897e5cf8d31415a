// The map "DecoFixture" (Maps/DecoFixture.krv): the kit's zoned room with a
// physics volume that points to a decoration list of two entries: three
// "FixtureMeshes.Crate" turned at random about the vertical, and two to
// four (never five) "FixtureMeshes.Pillar" scaled between 0.5 and 2. The
// volume scatters them when play begins. The map's own "DecoLogger" logs,
// one second into play, one line per decoration:
// "Deco <mesh> at <location> scale <draw scale>".
#include "BspKit.h"
#include "ContentBuilder.h"
#include "FixtureWriting.h"
#include "ScriptKit.h"
#include "ScriptWriting.h"
#include "ZrStaticMesh.h"

namespace
{
// The volume's box.
const FLOAT DecoBox[6] = {-300.f, 300.f, -200.f, 200.f, -256.f, 0.f};

// DecoLogger: its Timer logs every decoration.
UClass* MakeDecoLogger(FString& Error)
{
	// The package name matches the one appGenerateDecoFixture creates for the map, so the class
	// belongs to the map itself. The script is assembled token by token: a foreach loop over the
	// decorations with one log call as its body.
	FScriptClassBuilder B(TEXT("DecoFixture"), TEXT("DecoLogger"), AActor::StaticClass());
	UFunction* F = B.AddFunction(TEXT("Timer"));
	UProperty* Deco = B.AddLocal(F, TEXT("Deco"), FSkType::Object(ADecoVolumeObject::StaticClass()));
	UProperty* Mesh = PhysFxProp(AActor::StaticClass(), TEXT("StaticMesh"));
	UProperty* Location = PhysFxProp(AActor::StaticClass(), TEXT("Location"));
	UProperty* Scale = PhysFxProp(AActor::StaticClass(), TEXT("DrawScale"));
	// A null property would otherwise end up as an operand in the bytecode, so the lookups are
	// checked before anything is assembled.
	if (!Deco || !Mesh || !Location || !Scale)
	{
		Error = TEXT("DecoLogger: the Actor class has no script side");
		return nullptr;
	}
	// Builds one piece of the log line: Deco's property Prop, cast to a string. The inner lambda
	// captures by value because it runs later, inside PhysFxLog, when Member's parameters are
	// gone. Size is the byte width of the property's value: 8 for the mesh pointer, 12 for a
	// vector of three floats, 4 for a float.
	auto Member = [Deco](BYTE Cast, UProperty* Prop, BYTE Size) -> FPhysFxPiece
	{
		return [Deco, Cast, Prop, Size](FScriptAssembler& A)
		{
			A.Token(EX_PrimitiveCast).Byte(Cast);
			A.Token(EX_Context).LocalVar(Deco).ContextMember(Size).InstanceVar(Prop).EndSkip();
		};
	};
	FScriptAssembler A;
	// A forward reference: IteratorEnd needs the loop's exit before its position is known, and
	// Bind supplies it further down.
	const FSkLabel End = A.NewLabel();
	A.Iterator();
	A.Native(313).ObjectConst(ADecoVolumeObject::StaticClass()).LocalVar(Deco).EndParms();
	A.IteratorEnd(End);
	PhysFxLog(A, {PhysFxText(TEXT("Deco ")), Member(CST_ObjectToString, Mesh, 8), PhysFxText(TEXT(" at ")),
	              Member(CST_VectorToString, Location, 12), PhysFxText(TEXT(" scale ")),
	              Member(CST_FloatToString, Scale, 4)});
	A.Token(EX_IteratorNext);
	// Bound after IteratorNext and before IteratorPop, so a finished or empty loop still pops its
	// iterator before the return.
	A.Bind(End);
	A.Token(EX_IteratorPop);
	A.Token(EX_Return).Nothing().Token(EX_EndOfScript);
	B.SetCode(F, A);
	if (!B.Finish() || B.HasError())
	{
		Error = FString::Printf(TEXT("DecoLogger: %s"), *B.GetError());
		return nullptr;
	}
	return B.GetClass();
}
} // namespace

UBOOL appGenerateDecoFixture(const FContentContext& Context)
{
	guard(appGenerateDecoFixture);
	const UBOOL SavedNaming = GTransientNaming;
	GTransientNaming = 1;
	FString Error;
	UObject* Meshes = appLoadFixtureMeshes(Context);
	UStaticMesh* Crate = Meshes ? FindObject<UStaticMesh>(Meshes, TEXT("Crate")) : nullptr;
	UStaticMesh* Pillar = Meshes ? FindObject<UStaticMesh>(Meshes, TEXT("Pillar")) : nullptr;
	UPackage* Pkg = UObject::CreatePackage(nullptr, TEXT("DecoFixture"));
	ULevel* Level = appStartMapLevel(Pkg);
	UModel* Room = appBspKitBuild(BSPKIT_Room, Pkg, Error);
	// The tests short-circuit, so the folder is not made when a mesh or the room is missing.
	UBOOL bOk = Crate && Pillar && Room && Context.MakeFolder(TEXT("Maps"));
	if (!Crate || !Pillar)
		Error = TEXT("StaticMeshes/FixtureMeshes.qsx has no Crate or Pillar");
	// Keeps the first error: a failed spawn writes its message only while Error is empty. A null
	// Class yields null without touching the level.
	auto Spawn = [&](UClass* Class, const FVector& Where) -> AActor*
	{
		AActor* A = Class ? Level->SpawnActor(Class, NAME_None, Where, FRotator(0, 0, 0), nullptr, 1, 0, nullptr,
		                                      nullptr, 1)
		                  : nullptr;
		if (!A && !Error.Len())
			Error = FString::Printf(TEXT("could not place %s"), Class ? Class->GetName() : TEXT("a fixture class"));
		return A;
	};
	if (bOk)
	{
		Level->Model = Room;
		AZoneInfo* Zone = static_cast<AZoneInfo*>(Spawn(AZoneInfo::StaticClass(), FVector(0, 0, 0)));
		bOk = Zone != nullptr;
		if (Zone)
			Room->Zones[1].ZoneActor = Zone;
		Level->GetLevelInfo()->bWorldGeometry = 1;
	}
	ADecorationList* List =
	    bOk ? static_cast<ADecorationList*>(Spawn(ADecorationList::StaticClass(), FVector(0, 0, -100.f))) : nullptr;
	APhysicsVolume* Volume = nullptr;
	if (List)
	{
		// This reference points into the array, and the next AddZeroed may move the storage, so
		// the crate entry is filled completely before the pillar entry is added.
		FDecorationEntry& Crates = List->Decorations(List->Decorations.AddZeroed());
		Crates.StaticMesh = Crate;
		Crates.MinCount = Crates.MaxCount = 3.f;
		Crates.bRandomYaw = 1;
		FDecorationEntry& Pillars = List->Decorations(List->Decorations.AddZeroed());
		Pillars.StaticMesh = Pillar;
		Pillars.MinCount = 2.f;
		// The upper end is exclusive, hence 5 for at most four pillars.
		Pillars.MaxCount = 5.f;
		Pillars.MinScale = 0.5f;
		Pillars.MaxScale = 2.f;
		// The box spans 600 by 400 by 256 units with its top at z = 0. The volume is spawned at
		// the origin, so these coordinates are also world coordinates, and the list actor at z =
		// -100 lies inside.
		UModel* Box = appBspKitBuildConvex(
		    Pkg, TEXT("DecoVolumeModel"),
		    appFixtureBoxPlanes(DecoBox[0], DecoBox[1], DecoBox[2], DecoBox[3], DecoBox[4], DecoBox[5]), 0, 0, Error);
		Volume = Box ? static_cast<APhysicsVolume*>(Spawn(APhysicsVolume::StaticClass(), FVector(0, 0, 0))) : nullptr;
		if (Volume)
		{
			appFixtureSetBrush(Volume, Box);
			appFixtureMakeVolume(Volume);
			Volume->DecorationList = List;
		}
	}
	UClass* LoggerClass = Volume ? MakeDecoLogger(Error) : nullptr;
	AActor* Logger = LoggerClass ? Spawn(LoggerClass, FVector(0, 0, 0)) : nullptr;
	// A failure at the list, box, volume or logger class leaves Logger null, so this one test
	// covers the whole chain.
	bOk = bOk && Logger;
	if (bOk)
	{
		Logger->TimerInterval = 1.f;
		bOk = appSaveGeneratedPackage(Context, Pkg, TEXT("Maps/DecoFixture.krv"), 0, Level);
	}
	// Reached on success and failure alike, since nothing above returns early; the save must still
	// run under the changed setting.
	GTransientNaming = SavedNaming;
	if (!bOk)
		Context.Report->Logf(TEXT("DecoFixture: %s"), Error.Len() ? *Error : TEXT("could not build the map"));
	return bOk;
	unguard;
}
