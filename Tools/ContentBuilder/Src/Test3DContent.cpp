// The test HUD's 3-D drawing, on with [TestGame.TestHUD] Test3D=True: over
// the player's view a 3-D line, a canvas line, the room from a fixed camera
// in the top-right quarter and a sprite drawn in screen space
// (TestInterfaceLayout.h, FixtureRoomLayout.h); and the two actors it puts
// into the level for that: TestScreenSprite (the hidden sprite) and
// TestLineTracer (traces the room's fixed line every tick, which
// SHOWLINECHECK shows).
#include "ContentBuilder.h"
#include "Engine.h"
#include "FixtureRoomLayout.h"
#include "ScriptWriting.h"
#include "TestInterfaceLayout.h"

namespace
{
// The N values are native function numbers written into the bytecode, so they must equal the
// numbers the engine binds Trace and DrawPortal to. The other two are byte values for class
// defaults.
enum : INT
{
	TEST3D_N_Trace = 277,
	TEST3D_N_DrawPortal = 480,
	TEST3D_DT_Sprite = 1,
	TEST3D_STY_Normal = 1,
};

// Finds a class only in the named package; null when either the package or the class does not
// exist yet.
UClass* Test3DClass(const TCHAR* Pkg, const TCHAR* Name)
{
	UPackage* P = FindObject<UPackage>(nullptr, Pkg);
	return P ? FindObject<UClass>(P, Name) : nullptr;
}

// Var.Member = Value for the four bytes of a colour variable (local or
// instance).
void LetColor(FScriptAssembler& A, UProperty* Var, UBOOL bLocal, const FFixtureTexel& C)
{
	// A variable that is not a struct leaves Color null. The loop then emits nothing and no error
	// is raised.
	UStruct* Color = Cast<UStructProperty>(Var) ? Cast<UStructProperty>(Var)->Struct : nullptr;
	const struct
	{
		const TCHAR* Name;
		BYTE Value;
	} Parts[] = {{TEXT("R"), C.R}, {TEXT("G"), C.G}, {TEXT("B"), C.B}, {TEXT("A"), C.A}};
	for (const auto& P : Parts)
		if (UProperty* Member = Color ? appFindScriptField(Color, P.Name) : nullptr)
		{
			// One assignment per byte. The target is written as the member first and then the
			// variable that holds it, followed by the constant.
			A.Token(EX_Let).Token(EX_StructMember).Object(Member);
			if (bLocal)
				A.LocalVar(Var);
			else
				A.InstanceVar(Var);
			A.ByteConst(P.Value);
		}
}
} // namespace

// Must run before appEmitTestHUD3D for the same package, because that function looks both classes
// up by name and fails without them.
UBOOL appMakeTest3DClasses(const TCHAR* Pkg, FString& Error)
{
	guard(appMakeTest3DClasses);
	UStruct* Vector = FindObject<UStruct>(UObject::StaticClass(), TEXT("Vector"));
	UFunction* Load = FindObject<UFunction>(UObject::StaticClass(), TEXT("DynamicLoadObject"));
	UObjectProperty* TextureProp = Cast<UObjectProperty>(FindField<UProperty>(AActor::StaticClass(), TEXT("Texture")));
	UProperty* Scale3D = FindField<UProperty>(AActor::StaticClass(), TEXT("DrawScale3D"));
	if (!Vector || !Load || !TextureProp || !Scale3D)
	{
		Error = TEXT("TestScreenSprite: no Vector, DynamicLoadObject or Texture");
		return 0;
	}
	{
		// TestScreenSprite: hidden, unlit and opaque; it loads its texture
		// and takes its draw scale evenly when it begins play.
		FScriptClassBuilder B(Pkg, TEXT("TestScreenSprite"), AActor::StaticClass());
		B.SetDefaultByte(TEXT("DrawType"), TEST3D_DT_Sprite);
		B.SetDefaultByte(TEXT("Style"), TEST3D_STY_Normal);
		B.SetDefaultFloat(TEXT("DrawScale"), TEST3D_SPRITE_DRAWSCALE);
		B.SetDefaultBool(TEXT("bHidden"), 1);
		B.SetDefaultBool(TEXT("bUnlit"), 1);
		UFunction* F = B.AddFunction(TEXT("PostBeginPlay"));
		FScriptAssembler A;
		// DynamicLoadObject is declared to return a plain object, so the result is cast to the
		// property's own class before it is stored. A failed cast stores None.
		A.Token(EX_Let).InstanceVar(TextureProp).Token(EX_DynamicCast).Object(TextureProp->PropertyClass);
		A.FinalFunction(Load).StringConst(TEXT("Materials.Red")).ObjectConst(UMaterial::StaticClass());
		// Stands for the optional third argument, left out here.
		A.Nothing().EndParms();
		A.Token(EX_Let).InstanceVar(Scale3D).VectorConst(1.f, 1.f, 1.f);
		A.Token(EX_Return).Nothing().Token(EX_EndOfScript);
		B.SetCode(F, A);
		if (!appFinishScriptClass(B, Error))
			return 0;
	}
	{
		// TestLineTracer: Trace(HitLocation, HitNormal, End, Start) of the
		// room's fixed line every tick.
		FScriptClassBuilder B(Pkg, TEXT("TestLineTracer"), AActor::StaticClass());
		B.SetDefaultBool(TEXT("bHidden"), 1);
		UFunction* F = B.AddFunction(TEXT("Tick"));
		B.AddParm(F, TEXT("DeltaTime"), FSkType::Float());
		// Trace writes its results into these two locals. The script never reads them; the trace
		// itself is the purpose.
		UProperty* HitLocation = B.AddLocal(F, TEXT("HitLocation"), FSkType::StructOf(Vector));
		UProperty* HitNormal = B.AddLocal(F, TEXT("HitNormal"), FSkType::StructOf(Vector));
		const FFixtureRoomLine& L = FIXROOM_TRACE_LINE;
		FScriptAssembler A;
		A.Native(TEST3D_N_Trace).LocalVar(HitLocation).LocalVar(HitNormal);
		// The end point is written before the start point, as Trace expects, hence X1 ahead of X0.
		A.VectorConst(L.X1, L.Y1, L.Z1).VectorConst(L.X0, L.Y0, L.Z0);
		A.Nothing().Nothing().Nothing().EndParms();
		A.Token(EX_Return).Nothing().Token(EX_EndOfScript);
		B.SetCode(F, A);
		if (!appFinishScriptClass(B, Error))
			return 0;
	}
	return 1;
	unguard;
}

// Appends statements to a PostRender body that the caller owns: it neither writes the final return
// nor sets the code. Every lookup is done before the first token, so a missing class, native or
// field leaves A untouched.
UBOOL appEmitTestHUD3D(FScriptClassBuilder& B, UFunction* PostRender, FScriptAssembler& A, UProperty* Canvas,
                       UProperty* Scale)
{
	guard(appEmitTestHUD3D);
	UClass* CanvasClass = Cast<UObjectProperty>(Canvas) ? Cast<UObjectProperty>(Canvas)->PropertyClass : nullptr;
	UClass* HUD = B.GetClass() ? B.GetClass()->GetSuperClass() : nullptr;
	UClass* Sprite = Test3DClass(B.GetPackage()->GetName(), TEXT("TestScreenSprite"));
	UClass* Tracer = Test3DClass(B.GetPackage()->GetName(), TEXT("TestLineTracer"));
	UStruct* Color = FindObject<UStruct>(UObject::StaticClass(), TEXT("Color"));
	UFunction* Draw3DLine = HUD ? FindField<UFunction>(HUD, TEXT("Draw3DLine")) : nullptr;
	UFunction* DrawCanvasLine = HUD ? FindField<UFunction>(HUD, TEXT("DrawCanvasLine")) : nullptr;
	UFunction* DrawScreenActor = CanvasClass ? FindField<UFunction>(CanvasClass, TEXT("DrawScreenActor")) : nullptr;
	UProperty* ClipWidth = CanvasClass ? appFindScriptField(CanvasClass, TEXT("ClipWidth")) : nullptr;
	UProperty* ClipHeight = CanvasClass ? appFindScriptField(CanvasClass, TEXT("ClipHeight")) : nullptr;
	UProperty* Owner = FindField<UProperty>(AActor::StaticClass(), TEXT("Owner"));
	if (!CanvasClass || !Sprite || !Tracer || !Color || !Draw3DLine || !DrawCanvasLine || !DrawScreenActor ||
	    !ClipWidth || !ClipHeight || !Owner)
	{
		B.SetError(TEXT("TestHUD: the 3-D drawing's classes, natives or fields are missing"));
		return 0;
	}
	// Instance variables, not locals, because the actors must be remembered from one frame to the
	// next. Transient keeps the references from being saved.
	UProperty* ScreenSprite = B.AddProperty(TEXT("ScreenSprite"), FSkType::Object(Sprite), CPF_Transient);
	UProperty* LineTracer = B.AddProperty(TEXT("LineTracer"), FSkType::Object(Tracer), CPF_Transient);
	UProperty* LineColor = B.AddLocal(PostRender, TEXT("LineColor"), FSkType::StructOf(Color));
	// The number given to ContextMember is the byte size of the value read, 4 for a float. The
	// calls on Canvas below pass 0 because their result is not used.
	auto CanvasFloat = [&](UProperty* Member)
	{ A.Token(EX_Context).LocalVar(Canvas).ContextMember(4).InstanceVar(Member).EndSkip(); };
	auto Scaled = [&](FLOAT V) { A.Native(N_Multiply_FloatFloat).FloatConst(V).LocalVar(Scale).EndParms(); };
	// int(Canvas.Member / 2)
	auto HalfOf = [&](UProperty* Member)
	{
		// Operators come before their operands, so the cast and the division are written first. A
		// ClipWidth of 1025 gives 512.5, which the cast cuts to 512.
		A.Token(EX_PrimitiveCast).Byte(CST_FloatToInt).Native(N_Divide_FloatFloat);
		CanvasFloat(Member);
		A.FloatConst(2.f).EndParms();
	};
	// The two actors, once.
	const FSkLabel HasSprite = A.NewLabel(), HasTracer = A.NewLabel();
	// The jump is taken when the variable is already set, so the spawn runs only while it is None.
	// If a spawn fails, the variable stays None and the next frame tries again.
	A.JumpIfNot(HasSprite).Native(N_EqualEqual_ObjectObject).InstanceVar(ScreenSprite).NoObject().EndParms();
	A.Token(EX_Let).InstanceVar(ScreenSprite).Native(N_Spawn).ObjectConst(Sprite).Self().Nothing();
	A.VectorConst(TEST3D_SPRITE_AT[0], TEST3D_SPRITE_AT[1], TEST3D_SPRITE_AT[2]).Nothing().EndParms();
	A.Bind(HasSprite);
	A.JumpIfNot(HasTracer).Native(N_EqualEqual_ObjectObject).InstanceVar(LineTracer).NoObject().EndParms();
	const FFixtureRoomLine& T = FIXROOM_TRACE_LINE;
	// The HUD becomes the owner. Spawning at the line's start is only a placement: the tracer's
	// Tick uses constant end points, so moving the actor would not move the trace.
	A.Token(EX_Let).InstanceVar(LineTracer).Native(N_Spawn).ObjectConst(Tracer).Self().Nothing();
	A.VectorConst(T.X0, T.Y0, T.Z0).Nothing().EndParms();
	A.Bind(HasTracer);
	// Draw3DLine(Start, End, LineColor);
	const FFixtureRoomLine& L = FIXROOM_HUD_LINE;
	LetColor(A, LineColor, 1, TEST3D_LINE3D_COLOR);
	A.FinalFunction(Draw3DLine).VectorConst(L.X0, L.Y0, L.Z0).VectorConst(L.X1, L.Y1, L.Z1).LocalVar(LineColor);
	A.EndParms();
	// DrawCanvasLine(X0, Y0, X1, Y1, LineColor), scaled.
	const FTestHUDLine& C = TEST3D_CANVAS_LINE;
	// LineColor is shared by both lines, so it must be set again after the first draw call and
	// before the second.
	LetColor(A, LineColor, 1, TEST3D_CANVAS_LINE_COLOR);
	A.FinalFunction(DrawCanvasLine);
	Scaled(C.X0);
	Scaled(C.Y0);
	Scaled(C.X1);
	Scaled(C.Y1);
	A.LocalVar(LineColor).EndParms();
	// Canvas.DrawPortal(ClipWidth / 2, 0, ClipWidth / 2, ClipHeight / 2,
	//     Owner, Camera, rot(0, Yaw, 0));
	const FFixtureRoomPlace& Cam = FIXROOM_PORTAL_CAMERA;
	A.Token(EX_Context).LocalVar(Canvas).ContextMember(0).Native(TEST3D_N_DrawPortal);
	// Left edge, top, width and height, in that order. With a 1024 x 768 canvas this gives 512, 0,
	// 512, 384, which is the top-right quarter.
	HalfOf(ClipWidth);
	A.IntZero();
	HalfOf(ClipWidth);
	HalfOf(ClipHeight);
	// Owner is read from the HUD itself, since the Canvas context covers only the call and not its
	// arguments.
	A.InstanceVar(Owner).VectorConst(Cam.X, Cam.Y, Cam.Z).RotationConst(0, Cam.Yaw, 0);
	A.Nothing().Nothing().EndParms().EndSkip();
	// Canvas.DrawScreenActor(ScreenSprite,,, true);
	A.Token(EX_Context).LocalVar(Canvas).ContextMember(0).FinalFunction(DrawScreenActor).InstanceVar(ScreenSprite);
	// The two skipped arguments must still be written, or True would be taken as the second
	// argument instead of the fourth.
	A.Nothing().Nothing().True().EndParms().EndSkip();
	return !B.HasError();
	unguard;
}
