// FixtureRoom's hanging meshes (FixtureRoomLayout.h): the lit crate with
// its baked lighting, TwoPanes in its vertex colours under a shader,
// Screen showing the scripted texture that the map's ScreenPainter paints;
// the membrane's plinger and the start that looks at it;
// and the player's camera-effect commands TestOverlay and TestBlur (each
// logs "FixturePlayerController <command>").
#include "ContentBuilder.h"
#include "FixtureRoomLayout.h"
#include "FixtureWriting.h"
#include "ZrScriptedTexture.h"

namespace
{
// Function flags handed to AddFunction below: the event flag for RenderTexture, the console flag
// for the two camera-effect commands.
enum : DWORD
{
	HANGING_FUNC_Event = 0x00000800,
	HANGING_FUNC_Console = 0x00000200,
};

// Makes a square texture with a single mip and one opaque colour. The other functions find these
// textures again by name, so Name has to match what they look up.
UTexture* FlatRoomTexture(UPackage* Pkg, const TCHAR* Name, const FFixtureRoomColor& C)
{
	UTexture* T = appNewGeneratedTexture(Pkg, Name, TEXF_RGBA8, FIXROOM_FLAT_SIZE, FIXROOM_FLAT_SIZE, 1);
	const FColor Texel(C.R, C.G, C.B, 255);
	// The mip is a plain byte array with four bytes to a texel, so texel 3 starts at byte 12. The
	// colour is copied as FColor lies in memory.
	for (INT i = 0; i < FIXROOM_FLAT_SIZE * FIXROOM_FLAT_SIZE; i++)
		appMemcpy(&T->Mips(0).DataArray(i * 4), &Texel, 4);
	return T;
}

// A final blend in alpha blending over Material, drawn without writing
// depth or testing it.
UFinalBlend* AlphaBlendOver(UObject* Outer, const TCHAR* Name, UMaterial* Material)
{
	UFinalBlend* B = ConstructObject<UFinalBlend>(UFinalBlend::StaticClass(), Outer, FName(Name), RF_Public);
	B->Material = Material;
	B->FrameBufferBlending = FB_AlphaBlend;
	B->ZWrite = 0;
	B->ZTest = 0;
	return B;
}

// Let Struct(Member(Object, Prop)).<R, G, B, A> = Color, member by member.
void LetColor(FScriptAssembler& A, UStruct* ColorStruct, const std::function<void(FScriptAssembler&)>& Target,
              BYTE R, BYTE G, BYTE B, BYTE Al)
{
	// Each component is assigned by a statement of its own, so one call emits up to four Lets. A
	// component the struct doesn't have is skipped without an error.
	const struct
	{
		const TCHAR* Name;
		BYTE Value;
	} Parts[] = {{TEXT("R"), R}, {TEXT("G"), G}, {TEXT("B"), B}, {TEXT("A"), Al}};
	for (const auto& P : Parts)
		if (UProperty* Member = appFindScriptField(ColorStruct, P.Name))
		{
			// A Let is followed by its destination and then its value. The struct member token
			// names the member first and then needs the expression for the whole struct, which
			// Target emits. Target runs once per component, so it must write the same complete
			// expression every time.
			A.Token(EX_Let).Token(EX_StructMember).Object(Member);
			Target(A);
			A.ByteConst(P.Value);
		}
}
} // namespace

// Must run before appPlaceFixtureRoomHangings and appMakeFixtureRoomOverlay, with the same
// package: they look these textures up by the names given here, the crate's tag followed by Slot0
// or Slot1, and OverlayWhite.
void appAddFixtureRoomHangingTextures(UPackage* Textures)
{
	for (INT n = 0; n < 2; n++)
		FlatRoomTexture(Textures, *FString::Printf(TEXT("%sSlot%i"), FIXROOM_LIT_CRATE.Tag, n),
		                FIXROOM_LIT_CRATE_SKINS[n]);
	FlatRoomTexture(Textures, TEXT("OverlayWhite"), FFixtureRoomColor{255, 255, 255});
}

// Builds an actor class whose RenderTexture event is assembled as bytecode. Top and Bottom are
// embedded in that code as object constants. Returns null with Error set if anything the code
// refers to can't be found.
UClass* appMakeScreenPainter(const TCHAR* Pkg, UMaterial* Top, UMaterial* Bottom, FString& Error)
{
	guard(appMakeScreenPainter);
	UClass* Scripted = UScriptedTexture::StaticClass();
	UFunction* DrawTile = FindField<UFunction>(Scripted, TEXT("DrawTile"));
	UFunction* DrawText = FindField<UFunction>(Scripted, TEXT("DrawText"));
	UStruct* ColorStruct = FindObject<UStruct>(UObject::StaticClass(), TEXT("Color"));
	UFont* Font = FindObject<UFont>(ANY_PACKAGE, TEXT("DefaultFont"));
	// Checked before the builder is created, so a missing native or font leaves no partly built
	// class behind.
	if (!DrawTile || !DrawText || !ColorStruct || !Font || !Top || !Bottom)
	{
		Error = TEXT("ScreenPainter: the natives, Color, DefaultFont or the colours are missing");
		return nullptr;
	}
	FScriptClassBuilder B(Pkg, TEXT("ScreenPainter"), AActor::StaticClass());
	UFunction* F = B.AddFunction(TEXT("RenderTexture"), HANGING_FUNC_Event);
	UProperty* Tex = B.AddParm(F, TEXT("Tex"), FSkType::Object(Scripted));
	UProperty* White = B.AddLocal(F, TEXT("White"), FSkType::StructOf(ColorStruct));
	UProperty* Black = B.AddLocal(F, TEXT("Black"), FSkType::StructOf(ColorStruct));
	FScriptAssembler A;
	// Both colours are filled in before the drawing calls, which pass them as arguments.
	LetColor(A, ColorStruct, [&](FScriptAssembler& X) { X.LocalVar(White); }, 255, 255, 255, 255);
	LetColor(A, ColorStruct, [&](FScriptAssembler& X) { X.LocalVar(Black); }, 0, 0, 0, 255);
	// Tex.DrawTile(0, Y, U, V / 2, 0, 0, 4, 4, Colour, White) for each half.
	const FLOAT HalfV = FIXROOM_SCREEN_V * 0.5f;
	for (INT Half = 0; Half < 2; Half++)
	{
		// A context expression is the object, the span to skip if that object is None, then the
		// call made on it. ContextMember opens the span and EndSkip closes it, so EndSkip has to
		// come after the call's own EndParms. The size is 0 because no result is used.
		A.Token(EX_Context).LocalVar(Tex).ContextMember(0).FinalFunction(DrawTile);
		A.FloatConst(0.f).FloatConst(Half * HalfV).FloatConst(FLOAT(FIXROOM_SCREEN_U)).FloatConst(HalfV);
		A.FloatConst(0.f).FloatConst(0.f).FloatConst(4.f).FloatConst(4.f);
		// Half 0 is drawn at Y 0 with Top, half 1 below it with Bottom.
		A.ObjectConst(Half ? Bottom : Top).LocalVar(White).EndParms().EndSkip();
	}
	// The text comes after both tiles, which would otherwise be painted over it.
	A.Token(EX_Context).LocalVar(Tex).ContextMember(0).FinalFunction(DrawText);
	A.IntConst(FIXROOM_SCREEN_TEXT_X).IntConst(FIXROOM_SCREEN_TEXT_Y).StringConst(FIXROOM_SCREEN_TEXT);
	A.ObjectConst(Font).LocalVar(Black).EndParms().EndSkip();
	A.Native(N_Log).StringConst(TEXT("ScreenPainter RenderTexture")).NameConst(FName(TEXT("ScriptLog"))).EndParms();
	A.Token(EX_Return).Nothing().Token(EX_EndOfScript);
	B.SetCode(F, A);
	return appFinishScriptClass(B, Error) ? B.GetClass() : nullptr;
	unguard;
}

// Adds both commands to a class that the caller is still building; finishing that class is left to
// the caller. Failures are recorded in the builder, not in an error string. One loop emits both
// functions, and only the overlay command sets a colour and a material.
UBOOL appAddCameraEffectCommands(FScriptClassBuilder& B, UMaterial* OverlayMaterial)
{
	guard(appAddCameraEffectCommands);
	UClass* OverlayClass = FindObject<UClass>(ANY_PACKAGE, TEXT("CameraOverlay"));
	UClass* BlurClass = FindObject<UClass>(ANY_PACKAGE, TEXT("MotionBlur"));
	UProperty* Effects = FindField<UProperty>(APlayerController::StaticClass(), TEXT("CameraEffects"));
	// The fields are looked up only if the class was found. A missing class leaves them null, and
	// the single check below catches both cases.
	UProperty* Alpha = OverlayClass ? FindField<UProperty>(OverlayClass, TEXT("Alpha")) : nullptr;
	UProperty* Color = OverlayClass ? FindField<UProperty>(OverlayClass, TEXT("OverlayColor")) : nullptr;
	UProperty* Material = OverlayClass ? FindField<UProperty>(OverlayClass, TEXT("OverlayMaterial")) : nullptr;
	// The cast gives access to the colour's struct, which LetColor needs. It yields null both for
	// a missing field and for one that isn't a struct, so the check below covers either.
	UStructProperty* ColorProp = Cast<UStructProperty>(Color);
	if (!OverlayClass || !BlurClass || !Effects || !Alpha || !ColorProp || !Material || !OverlayMaterial)
	{
		B.SetError(TEXT("the camera-effect commands: a class or field is missing"));
		return 0;
	}
	const BYTE PtrSize = BYTE(sizeof(void*));
	const struct
	{
		const TCHAR* Name;
		UClass* Class;
		bool bOverlay;
	} Commands[] = {{TEXT("TestOverlay"), OverlayClass, true}, {TEXT("TestBlur"), BlurClass, false}};
	for (const auto& C : Commands)
	{
		UFunction* F = B.AddFunction(C.Name, HANGING_FUNC_Console);
		UProperty* E = B.AddLocal(F, TEXT("E"), FSkType::Object(C.Class));
		// Emits E.Prop. Size is the byte size of the whole value the context yields, not of the
		// part that is then used: assigning OverlayColor.R still passes sizeof(FColor), because
		// the struct member is taken outside the context. An object field needs the pointer size,
		// 8 on a 64-bit build.
		auto Member = [&](FScriptAssembler& X, UProperty* Prop, BYTE Size)
		{ X.Token(EX_Context).LocalVar(E).ContextMember(Size).InstanceVar(Prop).EndSkip(); };
		FScriptAssembler A;
		// E = new class'...';
		A.Token(EX_Let).LocalVar(E).Token(EX_New).Nothing().Nothing().Nothing().ObjectConst(C.Class);
		// E.Alpha = ...;
		A.Token(EX_Let);
		Member(A, Alpha, BYTE(sizeof(FLOAT)));
		A.FloatConst(C.bOverlay ? FIXROOM_OVERLAY_STRENGTH : 0.f);
		if (C.bOverlay)
		{
			LetColor(A, ColorProp->Struct, [&](FScriptAssembler& X) { Member(X, Color, BYTE(sizeof(FColor))); },
			         FIXROOM_OVERLAY_COLOR.R, FIXROOM_OVERLAY_COLOR.G, FIXROOM_OVERLAY_COLOR.B, FIXROOM_OVERLAY_ALPHA);
			A.Token(EX_Let);
			Member(A, Material, PtrSize);
			A.ObjectConst(OverlayMaterial);
		}
		// CameraEffects.Insert(0, 1); CameraEffects[0] = E;
		A.Token(EX_DynArrayInsert).InstanceVar(Effects).IntZero().IntOne();
		// The insert has already opened slot 0, so this write replaces no existing effect: [A, B]
		// becomes [E, A, B]. Running a command again puts another effect in front and removes
		// none. In the bytecode the index comes before the array.
		A.Token(EX_Let).Token(EX_DynArrayElement).IntZero().InstanceVar(Effects).LocalVar(E);
		A.Native(N_Log).StringConst(*FString::Printf(TEXT("FixturePlayerController %s"), C.Name));
		A.NameConst(FName(TEXT("ScriptLog"))).EndParms();
		A.Token(EX_Return).Nothing().Token(EX_EndOfScript);
		B.SetCode(F, A);
	}
	return !B.HasError();
	unguard;
}

// Builds an actor class that starts a repeating timer in PostBeginPlay and plings its membrane on
// each tick of it. The class doesn't look for the membrane itself; appPlaceMembranePlinger writes
// it into the spawned actor.
UClass* appMakeMembranePlinger(const TCHAR* Pkg, FString& Error)
{
	guard(appMakeMembranePlinger);
	UFunction* Pling = FindField<UFunction>(AxProcMesh::StaticClass(), TEXT("ProcPling"));
	UProperty* Location = FindField<UProperty>(AActor::StaticClass(), TEXT("Location"));
	UStruct* Vector = FindObject<UStruct>(UObject::StaticClass(), TEXT("Vector"));
	if (!Pling || !Location || !Vector)
	{
		Error = TEXT("MembranePlinger: ProcPling, Location or Vector is missing");
		return nullptr;
	}
	FScriptClassBuilder B(Pkg, TEXT("MembranePlinger"), AActor::StaticClass());
	// appPlaceMembranePlinger finds this property by its name and expects an object property, so a
	// change here must be made there too.
	UProperty* Membrane = B.AddProperty(TEXT("Membrane"), FSkType::Object(AxProcMesh::StaticClass()));
	// PostBeginPlay: SetTimer(PERIOD, true).
	UFunction* Post = B.AddFunction(TEXT("PostBeginPlay"));
	FScriptAssembler P;
	P.Native(N_SetTimer).FloatConst(FIXROOM_PLING_PERIOD).True().EndParms();
	P.Token(EX_Return).Nothing().Token(EX_EndOfScript);
	// Timer: Membrane.ProcPling(Membrane.Location, STRENGTH, RADIUS, HitLocation, HitNormal).
	UFunction* Timer = B.AddFunction(TEXT("Timer"));
	UProperty* HitLocation = B.AddLocal(Timer, TEXT("HitLocation"), FSkType::StructOf(Vector));
	UProperty* HitNormal = B.AddLocal(Timer, TEXT("HitNormal"), FSkType::StructOf(Vector));
	FScriptAssembler T;
	// With no membrane set, the jump passes over both the call and the log, so the log line
	// appears only when the pling was reached.
	const FSkLabel NoMembrane = T.NewLabel();
	T.JumpIfNot(NoMembrane).Native(N_NotEqual_ObjectObject).InstanceVar(Membrane).NoObject().EndParms();
	T.Token(EX_Context).InstanceVar(Membrane).ContextMember(0).FinalFunction(Pling);
	// This context is nested inside the outer one, as the call's first argument. Its EndSkip
	// closes only the inner span; the outer one stays open until after EndParms. The size is that
	// of a vector, since this expression does yield a value.
	T.Token(EX_Context).InstanceVar(Membrane).ContextMember(BYTE(sizeof(FVector))).InstanceVar(Location).EndSkip();
	T.FloatConst(FIXROOM_PLING_STRENGTH).FloatConst(FIXROOM_PLING_RADIUS).LocalVar(HitLocation).LocalVar(HitNormal);
	T.EndParms().EndSkip();
	T.Native(N_Log).StringConst(TEXT("MembranePlinger ProcPling")).NameConst(FName(TEXT("ScriptLog"))).EndParms();
	T.Bind(NoMembrane);
	T.Token(EX_Return).Nothing().Token(EX_EndOfScript);
	const UBOOL bOk = Post && Timer && B.SetCode(Post, P) && B.SetCode(Timer, T);
	return bOk && appFinishScriptClass(B, Error) ? B.GetClass() : nullptr;
	unguard;
}

// Returns null if OverlayWhite hasn't been made yet. appAddCameraEffectCommands refuses a null
// overlay material.
UMaterial* appMakeFixtureRoomOverlay(UObject* Pkg, UPackage* Textures)
{
	UTexture* White = FindObject<UTexture>(Textures, TEXT("OverlayWhite"));
	return White ? AlphaBlendOver(Pkg, TEXT("OverlayBlend"), White) : nullptr;
}

// Finds the membrane and the end of the navigation list, spawns the plinger and the start, then
// tunes the membrane's spring and links everything together. The membrane must already be in the
// level under its tag.
UBOOL appPlaceMembranePlinger(ULevel* Level, UClass* Plinger, FString& Error)
{
	guard(appPlaceMembranePlinger);
	AxProcMesh* Membrane = nullptr;
	ANavigationPoint* Last = nullptr;
	// The scan is finished before anything is spawned. A new start has no successor either, so a
	// later scan could take it for the end of the list and link it to itself.
	for (AActor* A : Level->Actors)
	{
		if (AxProcMesh* M = Cast<AxProcMesh>(A))
			if (M->Tag == FName(FIXROOM_MEMBRANE.Tag))
				Membrane = M;
		if (ANavigationPoint* N = Cast<ANavigationPoint>(A))
			if (!N->NextNavigationPoint)
				Last = N;
	}
	const FFixtureRoomSpring& S = FIXROOM_MEMBRANE_SPRING;
	const FFixtureRoomPlace& E = FIXROOM_MEMBRANE_START;
	// A missing membrane or class gives a null plinger, which in turn gives a null start, so the
	// one check below covers every step. The plinger sits 96 units above the membrane.
	AActor* P = Membrane && Plinger ? Level->SpawnActor(Plinger, NAME_None, Membrane->Location + FVector(0, 0, 96.f),
	                                                    FRotator(0, 0, 0), nullptr, 1, 0, nullptr, nullptr, 1)
	                                : nullptr;
	ANavigationPoint* Start = P ? static_cast<ANavigationPoint*>(
	                                  Level->SpawnActor(APlayerStart::StaticClass(), NAME_None, FVector(E.X, E.Y, E.Z),
	                                                    FRotator(0, E.Yaw, 0), nullptr, 1, 0, nullptr, nullptr, 1))
	                            : nullptr;
	if (!Start || !Last)
	{
		Error = TEXT("could not place the membrane's plinger and start");
		return 0;
	}
	Membrane->PushScale = S.PushScale;
	Membrane->MoveScale = S.MoveScale;
	Membrane->RestoreForce = S.RestoreForce;
	Membrane->Damping = S.Damping;
	// The range is symmetric about rest: a swing of 40 would allow offsets from -40 to 40.
	Membrane->MinOffset = -S.Swing;
	Membrane->MaxOffset = S.Swing;
	P->Tag = FName(TEXT("MembranePlinger"));
	P->bHidden = 1;
	P->bNoDelete = 1;
	// The class is built from script, so there is no C++ member to assign. The pointer is written
	// at the property's offset within the actor, and only if the property really holds an object.
	if (UObjectProperty* Prop = Cast<UObjectProperty>(FindField<UProperty>(Plinger, TEXT("Membrane"))))
		*reinterpret_cast<AxProcMesh**>(reinterpret_cast<BYTE*>(P) + Prop->Offset) = Membrane;
	Start->Tag = FName(E.Tag);
	// Appends the start to the level's navigation list, where code walking the list can reach it.
	Last->NextNavigationPoint = Start;
	return 1;
	unguard;
}

// Places the crate, the panes and the screen in that order and stops at the first failure with
// Error set; actors placed before that stay in the level. Textures must already hold the crate's
// skins, and Painter should be the class from appMakeScreenPainter.
UBOOL appPlaceFixtureRoomHangings(ULevel* Level, UObject* Meshes, UPackage* Textures, UClass* Painter, FString& Error)
{
	guard(appPlaceFixtureRoomHangings);
	UObject* Pkg = Level->GetOuter();
	// Shared by all three hangings. A missing mesh and a failed spawn end the same way, with null
	// and an error naming the hanging's tag.
	auto Place = [&](const FFixtureRoomHanging& H, UBOOL bUnlit) -> AActor*
	{
		UStaticMesh* Mesh = Meshes ? FindObject<UStaticMesh>(Meshes, H.Mesh) : nullptr;
		AActor* A = Mesh ? Level->SpawnActor(AStaticMeshActor::StaticClass(), NAME_None, FVector(H.X, H.Y, H.Z),
		                                     FRotator(0, 0, 0), nullptr, 1, 0, nullptr, nullptr, 1)
		                 : nullptr;
		if (!A)
		{
			Error = FString::Printf(TEXT("could not place %s"), H.Tag);
			return nullptr;
		}
		A->Tag = FName(H.Tag);
		A->DrawScale = 1.f;
		A->DrawScale3D = FVector(1, 1, 1);
		A->DrawType = DT_StaticMesh;
		A->StaticMesh = Mesh;
		// Drawn on their own (the level's batches hold the static crate
		// alone).
		A->bStatic = 0;
		A->bNoDelete = 1;
		A->bHidden = 0;
		A->bUnlit = bUnlit;
		// Starts from an empty list, so the first skin a caller adds lands in slot 0.
		A->Skins.Empty();
		return A;
	};

	// The lit crate: its skins, and its vertices lit by the static light
	// the leaves it stands in hold.
	AActor* Crate = Place(FIXROOM_LIT_CRATE, 0);
	if (!Crate)
		return 0;
	for (INT n = 0; n < 2; n++)
		if (UTexture* Skin =
		        FindObject<UTexture>(Textures, *FString::Printf(TEXT("%sSlot%i"), FIXROOM_LIT_CRATE.Tag, n)))
			Crate->Skins.AddItem(Skin);
	// Baked light is scaled by the actor's glow, 1 by default.
	Crate->bBakedLighting = 1;
	// The vertex count is needed twice: there must be something to light, and the baked colours
	// are compared with it below.
	if (!Crate->GetActorRenderData() || !Crate->StaticMesh->VertexStream.Vertices.Num())
	{
		Error = TEXT("the lit crate has no render data");
		return 0;
	}
	// Skins and the baked lighting flag are set before this point, and the lighting is computed
	// after it.
	Crate->UpdateRenderData();
	Crate->StaticMesh->Illuminate(Crate, 0);
	UStaticMeshInstance* Baked = Crate->MeshLightingInstance;
	// Baking counts as done only with an instance, exactly one colour per vertex (24 vertices need
	// 24 colours) and at least one light recorded. The last test catches a crate that no light
	// reaches, which would otherwise just look dark.
	if (!Baked || Baked->ColorStream.Colors.Num() != Crate->StaticMesh->VertexStream.Vertices.Num() ||
	    !Baked->LightInfos.Num())
	{
		Error = TEXT("the lit crate's lighting reached no light");
		return 0;
	}

	// TwoPanes, in its vertex colours: a shader whose colour is one vertex
	// colour and whose opacity another (one object for both would make
	// its opacity the base's alpha times the lighting's, the alpha twice).
	AActor* Panes = Place(FIXROOM_TWOPANES, 1);
	if (!Panes)
		return 0;
	UShader* Blend = ConstructObject<UShader>(UShader::StaticClass(), Pkg, FName(TEXT("TwoPanesBlend")), RF_Public);
	Blend->Diffuse =
	    ConstructObject<UVertexColor>(UVertexColor::StaticClass(), Pkg, FName(TEXT("TwoPanesColor")), RF_Public);
	Blend->Opacity =
	    ConstructObject<UVertexColor>(UVertexColor::StaticClass(), Pkg, FName(TEXT("TwoPanesAlpha")), RF_Public);
	Panes->Skins.AddItem(Blend);

	// Screen, painted by the ScreenPainter.
	AActor* Screen = Place(FIXROOM_SCREEN, 1);
	AActor* PainterActor = Screen ? Level->SpawnActor(Painter, NAME_None, FVector(FIXROOM_SCREEN.X - 32.f,
	                                                                               FIXROOM_SCREEN.Y, FIXROOM_SCREEN.Z),
	                                                  FRotator(0, 0, 0), nullptr, 1, 0, nullptr, nullptr, 1)
	                              : nullptr;
	if (!PainterActor)
	{
		// If the screen itself failed, Place has already written the more exact message, which is
		// kept.
		if (!Error.Len())
			Error = TEXT("could not place the ScreenPainter");
		return 0;
	}
	PainterActor->Tag = FName(TEXT("ScreenPainter"));
	PainterActor->bHidden = 1;
	PainterActor->bNoDelete = 1;
	UScriptedTexture* Target = ConstructObject<UScriptedTexture>(UScriptedTexture::StaticClass(), Pkg,
	                                                             FName(TEXT("FixtureScreen")), RF_Public);
	// The same U and V size the painter's two tiles, so together they cover the whole texture.
	Target->SetSize(FIXROOM_SCREEN_U, FIXROOM_SCREEN_V);
	Target->UClampMode = Target->VClampMode = 1;
	// The client is the actor whose RenderTexture event is called to paint the texture, which is
	// why the painter has to be spawned first.
	Target->Client = PainterActor;
	Screen->Skins.AddItem(Target);
	return 1;
	unguard;
}
