// The list fixture, Maps/ListFixture.krv: the kit's room and the map's
// game, whose HUD opens the page ListsPage (saved in the map's package)
// through the player's GUI controller. The page (Inc/ListFixtureLayout.h)
// holds a multi-column list box whose rows script draws (a coloured band,
// the row's name and size in the columns) and sorts at start and on every heading click ("ListFixture order ...",
// then a shot), an image grid, a scroll text whose address breaks over two
// lines (its lines' rectangles logged, "ListFixture word <w>" when the
// word under the pointer changes) and six check boxes in a two-column
// multi-option list filled by column (their rectangles logged).
#include "BspKit.h"
#include "ContentBuilder.h"
#include "FixtureWriting.h"
#include "ListFixtureLayout.h"
#include "MenuMapWriting.h"
#include "ScriptKit.h"
#include "ScriptWriting.h"
#include "ZrGameInterface.h"

namespace
{
// Flag passed to AddFunction for the pre-draws, OnSortChanged, CalculateIndex, InitComponent and
// PostRender. GetSortString and DrawBand are added without it.
enum : DWORD
{
	LISTS_FUNC_Event = 0x00000800,
};
// Numbers of script operators, written straight into the bytecode. Each must match the operator's
// native number and operand types, because the interpreter dispatches on the number alone and a
// wrong one would read the operands as something else.
enum : INT
{
	N_Lists_Add_IntInt = 146,
	N_Lists_Add_FloatFloat = 174,
	N_Lists_NotEqual_StrStr = 123,
	N_Lists_Greater_IntInt = 151,
};
// The size ContextMember gets when the member read through a context is an object pointer. That
// byte tells the interpreter how much of the result to clear when the context object is None, so
// it has to match the member's type: 0 for a call without a result, sizeof(FString) for a string.
constexpr BYTE ListsPtr = BYTE(sizeof(void*));

FString ListsText(const char* S)
{
	return FString(appFromAnsi(S));
}

// The list's styles: white text.
constexpr unsigned char ListsWhite[3] = {255, 255, 255};

// What the classes' code reads.
struct FListsFields
{
	// Lookups run when the struct is constructed and go by name, so a renamed script field shows
	// up as a null at run time and not as a build error.
	UClass* Component = UGUIComponent::StaticClass();
	UProperty* Controller = FindField<UProperty>(UGUI::StaticClass(), TEXT("Controller"));
	UProperty* MouseY = FindField<UProperty>(UGUIController::StaticClass(), TEXT("MouseY"));
	UProperty* InnerBounds = FindField<UProperty>(UGUIComponent::StaticClass(), TEXT("InnerBounds"));
	UProperty* Top = FindField<UProperty>(UGUIListBase::StaticClass(), TEXT("Top"));
	UProperty* ItemHeight = FindField<UProperty>(UGUIListBase::StaticClass(), TEXT("ItemHeight"));
	UProperty* SortData = FindField<UProperty>(UGUIMultiColumnList::StaticClass(), TEXT("SortData"));
	UStruct* SortRow = FindField<UStruct>(UGUIMultiColumnList::StaticClass(), TEXT("MultiColumnSortData"));
	// Members initialise in declaration order, so SortRow has to stay above this line. A missing
	// struct leaves SortItem null, which is why IsComplete tests SortItem and not SortRow.
	UProperty* SortItem = SortRow ? FindField<UProperty>(SortRow, TEXT("SortItem")) : nullptr;
	UProperty* Lines = FindField<UProperty>(UGUIScrollText::StaticClass(), TEXT("StringElements"));
	UProperty* Options = FindField<UProperty>(UGUIMultiOptionList::StaticClass(), TEXT("Elements"));
	UFunction* SortList = FindField<UFunction>(UGUIMultiColumnList::StaticClass(), TEXT("SortList"));
	UFunction* Word = FindField<UFunction>(UGUIScrollText::StaticClass(), TEXT("GetWordUnderCursor"));
	UFunction* PlayerOwner = FindField<UFunction>(UGUIComponent::StaticClass(), TEXT("PlayerOwner"));
	UFunction* Console = FindField<UFunction>(APlayerController::StaticClass(), TEXT("ConsoleCommand"));
	UFunction* StyleDraw = FindField<UFunction>(UGUIStyles::StaticClass(), TEXT("Draw"));
	UFunction* StyleDrawText = FindField<UFunction>(UGUIStyles::StaticClass(), TEXT("DrawText"));
	UProperty* ColumnWidths = FindField<UProperty>(UGUIMultiColumnList::StaticClass(), TEXT("ColumnWidths"));
	UFunction* Init = FindField<UFunction>(UGUIMultiOptionList::StaticClass(), TEXT("InitComponent"));
	// Kept in the order left, top, width, height, because MakeListsOptions logs Actual[0] to
	// Actual[3] as L,T,W,H.
	UFunction* Actual[4] = {FindField<UFunction>(UGUIComponent::StaticClass(), TEXT("ActualLeft")),
	                        FindField<UFunction>(UGUIComponent::StaticClass(), TEXT("ActualTop")),
	                        FindField<UFunction>(UGUIComponent::StaticClass(), TEXT("ActualWidth")),
	                        FindField<UFunction>(UGUIComponent::StaticClass(), TEXT("ActualHeight"))};
	// Must hold before a class is built from this struct: the assembled code embeds these
	// pointers, so a null would end up inside the bytecode. AddListsPage tests it first.
	UBOOL IsComplete() const
	{
		return Controller && MouseY && InnerBounds && Top && ItemHeight && SortData && SortItem && Lines && Options &&
		       SortList && Word && PlayerOwner && Console && StyleDraw && StyleDrawText && ColumnWidths && Init && Actual[0] && Actual[1] && Actual[2] &&
		       Actual[3];
	}
};

// InnerBounds[k] as an expression.
void ListsInner(FScriptAssembler& A, const FListsFields& F, INT k)
{
	// The index expression comes before the array in the bytecode. The callers use k = 0 for the
	// left edge, 1 for the top and 2 for the right, the width being [2] minus [0].
	A.Token(EX_ArrayElement).IntConst(k).InstanceVar(F.InnerBounds);
}

// An OnPreDraw(Canvas) event whose body Body writes; it answers false.
UFunction* ListsPreDraw(FScriptClassBuilder& B, const std::function<void(FScriptAssembler&, UFunction*)>& Body)
{
	// The function, its parameter and its return value exist before Body runs, so Body can add
	// locals to F with AddLocal. Body must create its labels on the assembler it is handed.
	UFunction* F = B.AddFunction(TEXT("OnPreDraw"), LISTS_FUNC_Event);
	B.AddParm(F, TEXT("Canvas"), FSkType::Object(UCanvas::StaticClass()));
	B.AddReturn(F, FSkType::Bool());
	FScriptAssembler A;
	Body(A, F);
	// Body writes no return of its own. A label it binds last, such as Done, lands on this return,
	// so early exits and the normal path both answer false.
	A.Token(EX_Return).False().Token(EX_EndOfScript);
	B.SetCode(F, A);
	return F;
}

// The string of a float or int expression.
FPhysFxPiece ListsFloat(const std::function<void(FScriptAssembler&)>& Expr)
{
	// Expr is captured by value because the returned piece outlives the caller's temporary. It has
	// to write a float expression, as the cast byte is fixed; ints go through PhysFxString with
	// CST_IntToString.
	return [Expr](FScriptAssembler& A)
	{
		A.Token(EX_PrimitiveCast).Byte(CST_FloatToString);
		Expr(A);
	};
}

/*-----------------------------------------------------------------------------
    The classes.
-----------------------------------------------------------------------------*/

// ListsColumns: GetSortString answers Names[Item]; DrawBand fills a row
// with its row's style and writes its name and size in that style, each
// centred in its column; OnSortChanged sorts, logs the order and starts the
// shot's count; its first pre-draw sorts.
UClass* MakeListsColumns(UPackage* Pkg, const FListsFields& F, FString& Error)
{
	// Names, Sizes and Bands are parallel arrays indexed by row number, not by display position.
	// AddListsPage fills them on the saved object, finding them by these property names.
	FScriptClassBuilder B(Pkg->GetName(), TEXT("ListsColumns"), UGUIMultiColumnList::StaticClass());
	UProperty* Names = B.AddProperty(TEXT("Names"), FSkType::Array(FSkType::String()));
	UProperty* Sizes = B.AddProperty(TEXT("Sizes"), FSkType::Array(FSkType::String()));
	UProperty* Bands = B.AddProperty(TEXT("Bands"), FSkType::Array(FSkType::Object(UGUIStyles::StaticClass())));
	UProperty* ShotIn = B.AddProperty(TEXT("ShotIn"), FSkType::Int());
	UProperty* Started = B.AddProperty(TEXT("bStarted"), FSkType::Bool());
	// The row number at display position Pos: SortData[Pos].SortItem.
	auto RowAt = [&](FScriptAssembler& A, const std::function<void(FScriptAssembler&)>& Pos)
	{
		// Sorting reorders SortData and leaves Names, Sizes and Bands alone, so a display position
		// must go through here to reach its row. With SortData holding rows 2, 0, 1, position 0
		// shows Names[2] and position 1 shows Names[0].
		A.Token(EX_StructMember).Object(F.SortItem).Token(EX_DynArrayElement);
		Pos(A);
		A.InstanceVar(F.SortData);
	};
	{
		UFunction* Fn = B.AddFunction(TEXT("GetSortString"));
		UProperty* Item = B.AddParm(Fn, TEXT("Item"), FSkType::Int());
		B.AddReturn(Fn, FSkType::String());
		FScriptAssembler A;
		// Item is used as a row number here, with no step through SortData, unlike in DrawBand
		// where it is a display position.
		A.Token(EX_Return).Token(EX_DynArrayElement).LocalVar(Item).InstanceVar(Names);
		A.Token(EX_Return).Nothing().Token(EX_EndOfScript);
		B.SetCode(Fn, A);
	}
	{
		// DrawBand(...):
		//   Bands[SortData[Item].SortItem].Draw(Canvas, 0, X, Y, W, H);
		//   Bands[SortData[Item].SortItem].DrawText(Canvas, 0, X, Y, ColumnWidths[0], H, 1,
		//                                           Names[SortData[Item].SortItem], 0);
		//   Bands[SortData[Item].SortItem].DrawText(Canvas, 0, X + ColumnWidths[0], Y, ColumnWidths[1], H, 1,
		//                                           Sizes[SortData[Item].SortItem], 0);
		UFunction* Fn = B.AddFunction(TEXT("DrawBand"));
		// AddListsPage binds DrawBand to the list's OnDrawItem, and script parameters pass by
		// position. Their order and types therefore have to stay those of that delegate.
		UProperty* Canvas = B.AddParm(Fn, TEXT("Canvas"), FSkType::Object(UCanvas::StaticClass()));
		UProperty* Item = B.AddParm(Fn, TEXT("Item"), FSkType::Int());
		UProperty* Box[4];
		const TCHAR* BoxNames[4] = {TEXT("X"), TEXT("Y"), TEXT("W"), TEXT("H")};
		for (INT i = 0; i < 4; i++)
			Box[i] = B.AddParm(Fn, BoxNames[i], FSkType::Float());
		// The body reads neither flag, so a selected row looks like the others. They are declared
		// to complete the parameter list.
		B.AddParm(Fn, TEXT("bSelected"), FSkType::Bool());
		B.AddParm(Fn, TEXT("bPending"), FSkType::Bool());
		FScriptAssembler A;
		auto Row = [&](FScriptAssembler& X) { RowAt(X, [&](FScriptAssembler& Y) { Y.LocalVar(Item); }); };
		auto RowStyle = [&]()
		{
			// Opens a call on the row's style and leaves it open: the caller writes the function
			// and its arguments, then closes with EndParms and EndSkip. The 0 fits because Draw
			// and DrawText are called for their effect, not for a value.
			A.Token(EX_Context).Token(EX_DynArrayElement);
			Row(A);
			A.InstanceVar(Bands).ContextMember(0);
		};
		auto Width = [&](INT Column) { A.Token(EX_DynArrayElement).IntConst(Column).InstanceVar(F.ColumnWidths); };
		// The band is drawn before the texts, since it fills the whole row and would otherwise
		// cover them.
		RowStyle();
		A.FinalFunction(F.StyleDraw).LocalVar(Canvas).ByteConst(0);
		for (UProperty* P : Box)
			A.LocalVar(P);
		A.EndParms().EndSkip();
		// The loop runs while the bytecode is built, so the script gets two DrawText calls and no
		// loop of its own.
		for (INT Column = 0; Column < 2; Column++)
		{
			RowStyle();
			A.FinalFunction(F.StyleDrawText).LocalVar(Canvas).ByteConst(0);
			if (Column == 0)
				A.LocalVar(Box[0]);
			else
			{
				// The second column starts where the first ends. With X = 10 and widths 120 and
				// 80, the name is centred from 10 to 130 and the size from 130 to 210. The widths
				// are read at draw time, so a changed ColumnWidths moves both texts.
				A.Native(N_Lists_Add_FloatFloat).LocalVar(Box[0]);
				Width(0);
				A.EndParms();
			}
			A.LocalVar(Box[1]);
			Width(Column);
			A.LocalVar(Box[3]).ByteConst(1).Token(EX_DynArrayElement);
			Row(A);
			// Names or Sizes is picked at build time; the row index written just before applies to
			// either, as the arrays run in parallel.
			A.InstanceVar(Column == 0 ? Names : Sizes).ByteConst(0).EndParms().EndSkip();
		}
		A.Token(EX_Return).Nothing().Token(EX_EndOfScript);
		B.SetCode(Fn, A);
	}
	// Built before the pre-draw, which needs this pointer to call it directly for the first sort.
	UFunction* Changed = B.AddFunction(TEXT("OnSortChanged"), LISTS_FUNC_Event);
	{
		FScriptAssembler A;
		// SortList has to run before the log line, which reads the order out of SortData.
		A.FinalFunction(F.SortList).EndParms();
		auto Name = [&](INT Pos) -> FPhysFxPiece
		{
			// Pos is captured by value because the piece is used after Name has returned. The
			// other captures are locals of this block, still alive when PhysFxLog writes the
			// pieces.
			return [&, Pos](FScriptAssembler& X)
			{
				X.Token(EX_DynArrayElement);
				RowAt(X, [Pos](FScriptAssembler& Y) { Y.IntConst(Pos); });
				X.InstanceVar(Names);
			};
		};
		// Positions 0 to 2 are read without a length test, so SortData must hold at least three
		// rows, the number AddListsPage puts in.
		PhysFxLog(A, {PhysFxText(TEXT("ListFixture order ")), Name(0), PhysFxText(TEXT(" ")), Name(1),
		              PhysFxText(TEXT(" ")), Name(2)});
		// Each sort restarts the count, so a heading click that comes before the shot is due
		// postpones it, and the two sorts share one shot.
		A.Token(EX_Let).InstanceVar(ShotIn).IntConst(ListFixture::ShotTicks);
		A.Token(EX_Return).Nothing().Token(EX_EndOfScript);
		B.SetCode(Changed, A);
	}
	// The start block falls through into the countdown, so the frame that sorts also counts. If
	// ShotTicks were 3, that frame would leave 2, the next 1, and the third would reach 0 and take
	// the shot. At 0 the first test fails, so nothing repeats until another sort.
	ListsPreDraw(B,
	             [&](FScriptAssembler& A, UFunction*)
	             {
		             const FSkLabel Go = A.NewLabel(), Count = A.NewLabel(), Done = A.NewLabel();
		             // if (!bStarted) { bStarted = true; OnSortChanged(); }
		             A.JumpIfNot(Go).Native(N_Not_PreBool).BoolVar(EX_InstanceVariable, Started).EndParms();
		             A.Token(EX_LetBool).BoolVar(EX_InstanceVariable, Started).True();
		             A.FinalFunction(Changed).EndParms();
		             A.Bind(Go);
		             // if (ShotIn > 0) { ShotIn = ShotIn - 1; if (ShotIn == 0) { shot } }
		             A.JumpIfNot(Done).Native(N_Lists_Greater_IntInt).InstanceVar(ShotIn).IntZero().EndParms();
		             A.Token(EX_Let).InstanceVar(ShotIn).Native(N_Subtract_IntInt).InstanceVar(ShotIn).IntOne();
		             A.EndParms();
		             A.JumpIfNot(Done).Native(N_EqualEqual_IntInt).InstanceVar(ShotIn).IntZero().EndParms();
		             A.Bind(Count);
		             // PlayerOwner().ConsoleCommand("SHOT ListShot"); Log("ListFixture shot");
		             A.Token(EX_Context).FinalFunction(F.PlayerOwner).EndParms();
		             // ConsoleCommand answers a string, hence the string's size here even though
		             // the result is dropped.
		             A.ContextMember(BYTE(sizeof(FString))).FinalFunction(F.Console).StringConst(TEXT("SHOT ListShot"));
		             A.Nothing().EndParms().EndSkip();
		             PhysFxLog(A, {PhysFxText(TEXT("ListFixture shot"))});
		             A.Bind(Done);
	             });
	return appFinishScriptClass(B, Error) ? B.GetClass() : nullptr;
}

// ListsScroll: CalculateIndex answers the row under the pointer; each
// pre-draw logs the word under the pointer when it changed, and once the
// lines' rectangles ("ListFixture line <i> at L,T,W,H").
UClass* MakeListsScroll(UPackage* Pkg, const FListsFields& F, FString& Error)
{
	FScriptClassBuilder B(Pkg->GetName(), TEXT("ListsScroll"), UGUIScrollText::StaticClass());
	UProperty* LastWord = B.AddProperty(TEXT("LastWord"), FSkType::String());
	UProperty* Logged = B.AddProperty(TEXT("bLinesLogged"), FSkType::Bool());
	{
		// return Top + int((Controller.MouseY - InnerBounds[1]) / ItemHeight);
		UFunction* Fn = B.AddFunction(TEXT("CalculateIndex"), LISTS_FUNC_Event);
		B.AddParm(Fn, TEXT("bRequireValid"), FSkType::Bool());
		B.AddReturn(Fn, FSkType::Int());
		FScriptAssembler A;
		// Operators are written before their operands, so this reads as the sum first, then the
		// cast, the division and the subtraction. With Top 2, MouseY 130, InnerBounds[1] 100 and
		// ItemHeight 12, the quotient is 2.5, the cast cuts it to 2 and the answer is row 4.
		A.Token(EX_Return).Native(N_Lists_Add_IntInt).InstanceVar(F.Top).Token(EX_PrimitiveCast).Byte(CST_FloatToInt);
		A.Native(N_Divide_FloatFloat).Native(N_Subtract_FloatFloat);
		A.Token(EX_Context).InstanceVar(F.Controller).ContextMember(4).InstanceVar(F.MouseY).EndSkip();
		ListsInner(A, F, 1);
		// The three EndParms close, in turn, the subtraction, the division and the sum. ItemHeight
		// has to stand between the first two as the divisor.
		A.EndParms().InstanceVar(F.ItemHeight).EndParms().EndParms();
		A.Token(EX_Return).Nothing().Token(EX_EndOfScript);
		B.SetCode(Fn, A);
	}
	ListsPreDraw(B,
	             [&](FScriptAssembler& A, UFunction* Fn)
	             {
		             UProperty* W = B.AddLocal(Fn, TEXT("W"), FSkType::String());
		             UProperty* i = B.AddLocal(Fn, TEXT("i"), FSkType::Int());
		             const FSkLabel Same = A.NewLabel(), Loop = A.NewLabel(), Done = A.NewLabel();
		             // W = GetWordUnderCursor(); if (W != LastWord) { LastWord = W; Log(...); }
		             A.Token(EX_Let).LocalVar(W).FinalFunction(F.Word).EndParms();
		             A.JumpIfNot(Same).Native(N_Lists_NotEqual_StrStr).LocalVar(W).InstanceVar(LastWord).EndParms();
		             A.Token(EX_Let).InstanceVar(LastWord).LocalVar(W);
		             PhysFxLog(A, {PhysFxText(TEXT("ListFixture word ")), [&](FScriptAssembler& X) { X.LocalVar(W); }});
		             A.Bind(Same);
		             // if (bLinesLogged || StringElements.Length == 0) return false;
		             A.JumpIfNot(Done).Native(N_Not_PreBool).BoolVar(EX_InstanceVariable, Logged).EndParms();
		             A.JumpIfNot(Done).Native(N_Lists_Greater_IntInt).Token(EX_DynArrayLength).InstanceVar(F.Lines);
		             A.IntZero().EndParms();
		             A.Token(EX_LetBool).BoolVar(EX_InstanceVariable, Logged).True();
		             A.Token(EX_Let).LocalVar(i).IntZero();
		             A.Bind(Loop);
		             A.JumpIfNot(Done).Native(N_Less_IntInt).LocalVar(i).Token(EX_DynArrayLength).InstanceVar(F.Lines);
		             A.EndParms();
		             PhysFxLog(A, {PhysFxText(TEXT("ListFixture line ")), PhysFxString(CST_IntToString, i, 1),
		                           PhysFxText(TEXT(" at ")),
		                           ListsFloat([&](FScriptAssembler& X) { ListsInner(X, F, 0); }), PhysFxText(TEXT(",")),
		                           ListsFloat(
		                               [&](FScriptAssembler& X)
		                               {
			                               X.Native(N_Lists_Add_FloatFloat);
			                               ListsInner(X, F, 1);
			                               // The index is cast to float because the multiply takes
			                               // two floats; without the cast the int's bits would be
			                               // read as a float.
			                               X.Native(N_Multiply_FloatFloat).Token(EX_PrimitiveCast).Byte(CST_IntToFloat);
			                               X.LocalVar(i).InstanceVar(F.ItemHeight).EndParms().EndParms();
		                               }),
		                           PhysFxText(TEXT(",")),
		                           ListsFloat(
		                               [&](FScriptAssembler& X)
		                               {
			                               X.Native(N_Subtract_FloatFloat);
			                               ListsInner(X, F, 2);
			                               ListsInner(X, F, 0);
			                               X.EndParms();
		                               }),
		                           PhysFxText(TEXT(",")), PhysFxString(CST_FloatToString, F.ItemHeight)});
		             A.Token(EX_Let).LocalVar(i).Native(N_Lists_Add_IntInt).LocalVar(i).IntOne().EndParms();
		             A.Jump(Loop);
		             A.Bind(Done);
	             });
	return appFinishScriptClass(B, Error) ? B.GetClass() : nullptr;
}

// ListsOptions: InitComponent wires the options too; the second pre-draw
// (the first placed them) logs their rectangles ("ListFixture option <i>
// at L,T,W,H").
UClass* MakeListsOptions(UPackage* Pkg, const FListsFields& F, FString& Error)
{
	FScriptClassBuilder B(Pkg->GetName(), TEXT("ListsOptions"), UGUIMultiOptionList::StaticClass());
	UProperty* Frames = B.AddProperty(TEXT("Frames"), FSkType::Int());
	{
		// Replaces the parent's InitComponent, so the parameters keep its order: the controller,
		// then the owner.
		UFunction* Fn = B.AddFunction(TEXT("InitComponent"), LISTS_FUNC_Event);
		UProperty* MyController = B.AddParm(Fn, TEXT("MyController"), FSkType::Object(UGUIController::StaticClass()));
		UProperty* MyOwner = B.AddParm(Fn, TEXT("MyOwner"), FSkType::Object(F.Component));
		UProperty* i = B.AddLocal(Fn, TEXT("i"), FSkType::Int());
		FScriptAssembler A;
		const FSkLabel Loop = A.NewLabel(), Next = A.NewLabel(), Done = A.NewLabel();
		// The parent's version is called by pointer. A call by name would find this override again
		// and recurse without end.
		A.FinalFunction(F.Init).LocalVar(MyController).LocalVar(MyOwner).EndParms();
		A.Token(EX_Let).LocalVar(i).IntZero();
		A.Bind(Loop);
		A.JumpIfNot(Done).Native(N_Less_IntInt).LocalVar(i).Token(EX_DynArrayLength).InstanceVar(F.Options).EndParms();
		// An empty slot jumps to Next, not to Loop, so that i still advances; otherwise the loop
		// would stay on that slot.
		A.JumpIfNot(Next).Native(N_NotEqual_ObjectObject).Token(EX_DynArrayElement).LocalVar(i).InstanceVar(F.Options);
		A.NoObject().EndParms();
		A.Token(EX_Context).Token(EX_DynArrayElement).LocalVar(i).InstanceVar(F.Options).ContextMember(0);
		// Called by name so that the option's own class decides which InitComponent runs. Self
		// goes in as the owner, which makes this list the parent of its options, while the
		// controller is handed on unchanged.
		A.VirtualFunction(FName(TEXT("InitComponent"))).LocalVar(MyController).Self().EndParms().EndSkip();
		A.Bind(Next);
		A.Token(EX_Let).LocalVar(i).Native(N_Lists_Add_IntInt).LocalVar(i).IntOne().EndParms();
		A.Jump(Loop);
		A.Bind(Done);
		A.Token(EX_Return).Nothing().Token(EX_EndOfScript);
		B.SetCode(Fn, A);
	}
	ListsPreDraw(
	    B,
	    [&](FScriptAssembler& A, UFunction* Fn)
	    {
		    UProperty* i = B.AddLocal(Fn, TEXT("i"), FSkType::Int());
		    const FSkLabel Loop = A.NewLabel(), Next = A.NewLabel(), Done = A.NewLabel();
		    // if (++Frames != 2) return false;
		    A.JumpIfNot(Done).Native(N_EqualEqual_IntInt).Native(N_PreIncrement_Int).InstanceVar(Frames);
		    A.EndParms().IntConst(2).EndParms();
		    A.Token(EX_Let).LocalVar(i).IntZero();
		    A.Bind(Loop);
		    A.JumpIfNot(Done).Native(N_Less_IntInt).LocalVar(i).Token(EX_DynArrayLength).InstanceVar(F.Options);
		    A.EndParms();
		    A.JumpIfNot(Next).Native(N_NotEqual_ObjectObject).Token(EX_DynArrayElement).LocalVar(i);
		    A.InstanceVar(F.Options).NoObject().EndParms();
		    auto Actual = [&](INT k) -> FPhysFxPiece
		    {
			    return ListsFloat(
			        [&, k](FScriptAssembler& X)
			        {
				        // Asks the option itself for its rectangle, so the log shows where the
				        // list's layout really put it. The two Nothing tokens stand for optional
				        // arguments left out.
				        X.Token(EX_Context).Token(EX_DynArrayElement).LocalVar(i).InstanceVar(F.Options);
				        X.ContextMember(BYTE(sizeof(FLOAT))).FinalFunction(F.Actual[k]).Nothing().Nothing();
				        X.EndParms().EndSkip();
			        });
		    };
		    PhysFxLog(A, {PhysFxText(TEXT("ListFixture option ")), PhysFxString(CST_IntToString, i, 1),
		                  PhysFxText(TEXT(" at ")), Actual(0), PhysFxText(TEXT(",")), Actual(1), PhysFxText(TEXT(",")),
		                  Actual(2), PhysFxText(TEXT(",")), Actual(3)});
		    A.Bind(Next);
		    A.Token(EX_Let).LocalVar(i).Native(N_Lists_Add_IntInt).LocalVar(i).IntOne().EndParms();
		    A.Jump(Loop);
		    A.Bind(Done);
	    });
	return appFinishScriptClass(B, Error) ? B.GetClass() : nullptr;
}

// ListsPageClass: its first pre-draw is the page's start ("ListFixture
// start", then the menus' data through LogMenuData).
UClass* MakeListsPage(UPackage* Pkg, FString& Error)
{
	FScriptClassBuilder B(Pkg->GetName(), TEXT("ListsPageClass"), UGUIPage::StaticClass());
	UProperty* Started = B.AddProperty(TEXT("bStarted"), FSkType::Bool());
	// Runs on the same builder before the pre-draw is written, and a failure here stops the page
	// class before it is finished.
	if (!appAddListFixtureDataLog(B, Error))
		return nullptr;
	ListsPreDraw(B,
	             [&](FScriptAssembler& A, UFunction*)
	             {
		             const FSkLabel Done = A.NewLabel();
		             A.JumpIfNot(Done).Native(N_Not_PreBool).BoolVar(EX_InstanceVariable, Started).EndParms();
		             // Set before the logging, so the start line and the menu data are written
		             // once and not on each frame.
		             A.Token(EX_LetBool).BoolVar(EX_InstanceVariable, Started).True();
		             PhysFxLog(A, {PhysFxText(TEXT("ListFixture start"))});
		             // The content lists' lines ("ListFixture maps/ogg/demo/mod/
		             // profiles ...").
		             A.VirtualFunction(FName(TEXT("LogMenuData"))).EndParms();
		             A.Bind(Done);
	             });
	return appFinishScriptClass(B, Error) ? B.GetClass() : nullptr;
}

// ListsHUD: on its first frame it opens the page through the player's GUI
// controller (when that is one) and logs "ListFixture opened".
UClass* MakeListsHUD(UPackage* Pkg, FString& Error)
{
	FScriptClassBuilder B(Pkg->GetName(), TEXT("ListsHUD"), AHUD::StaticClass());
	UProperty* Opened = B.AddProperty(TEXT("bOpened"), FSkType::Bool());
	UProperty* Owner = FindField<UProperty>(AActor::StaticClass(), TEXT("Owner"));
	UProperty* PlayerProp = FindField<UProperty>(APlayerController::StaticClass(), TEXT("Player"));
	UProperty* GUIProp = FindField<UProperty>(UPlayer::StaticClass(), TEXT("GUIController"));
	// These three fields are not part of FListsFields, so they are tested here, before their
	// pointers go into the bytecode.
	if (!Owner || !PlayerProp || !GUIProp)
	{
		Error = TEXT("ListsHUD: the fields it uses are missing");
		return nullptr;
	}
	// The body does not call the parent's PostRender, so this HUD draws nothing of its own.
	UFunction* F = B.AddFunction(TEXT("PostRender"), LISTS_FUNC_Event);
	B.AddParm(F, TEXT("Canvas"), FSkType::Object(UCanvas::StaticClass()));
	UProperty* PC = B.AddLocal(F, TEXT("PC"), FSkType::Object(APlayerController::StaticClass()));
	UProperty* GUI = B.AddLocal(F, TEXT("GUI"), FSkType::Object(UGUIController::StaticClass()));
	FScriptAssembler A;
	const FSkLabel Go = A.NewLabel(), Done = A.NewLabel();
	A.JumpIfNot(Go).BoolVar(EX_InstanceVariable, Opened);
	A.Token(EX_Return).Nothing();
	A.Bind(Go);
	// Set before the tests below, so there is a single attempt: if the owner or the GUI controller
	// is not there on this frame, later frames do not try again.
	A.Token(EX_LetBool).BoolVar(EX_InstanceVariable, Opened).True();
	// A dynamic cast gives None when the object is of another class, so the None test that follows
	// covers both a missing owner and one that is not a player controller.
	A.Token(EX_Let).LocalVar(PC).Token(EX_DynamicCast).Object(APlayerController::StaticClass()).InstanceVar(Owner);
	A.JumpIfNot(Done).Native(N_NotEqual_ObjectObject).LocalVar(PC).NoObject().EndParms();
	A.JumpIfNot(Done).Native(N_NotEqual_ObjectObject).Token(EX_Context).LocalVar(PC).ContextMember(ListsPtr);
	A.InstanceVar(PlayerProp).EndSkip().NoObject().EndParms();
	// Reads as GUI = GUIController(Player(PC.Player).GUIController). The inner context is closed
	// by its own EndSkip before the outer one names its member. The Player was tested above, so
	// the outer context has an object to work on.
	A.Token(EX_Let).LocalVar(GUI).Token(EX_DynamicCast).Object(UGUIController::StaticClass());
	// (The controller's Player is declared an Object.)
	A.Token(EX_Context).Token(EX_DynamicCast).Object(UPlayer::StaticClass());
	A.Token(EX_Context).LocalVar(PC).ContextMember(ListsPtr).InstanceVar(PlayerProp).EndSkip();
	A.ContextMember(ListsPtr).InstanceVar(GUIProp).EndSkip();
	A.JumpIfNot(Done).Native(N_NotEqual_ObjectObject).LocalVar(GUI).NoObject().EndParms();
	// The 4 is the size of the call's bool result, a full UBOOL in script.
	A.Token(EX_Context).LocalVar(GUI).ContextMember(4).VirtualFunction(FName(TEXT("OpenMenu")));
	// Builds "Package.Page" from the layout's constants. AddListsPage names the page with the same
	// PageName, so changing one side alone would leave OpenMenu with a name that finds nothing.
	A.StringConst(
	    *FString::Printf(TEXT("%s.%s"), appFromAnsi(ListFixture::PackageName), appFromAnsi(ListFixture::PageName)));
	A.Nothing().Nothing().EndParms().EndSkip();
	// The call's result is dropped, so this line says that OpenMenu was called, not what it
	// answered.
	PhysFxLog(A, {PhysFxText(TEXT("ListFixture opened"))});
	A.Bind(Done);
	A.Token(EX_Return).Nothing().Token(EX_EndOfScript);
	B.SetCode(F, A);
	return appFinishScriptClass(B, Error) ? B.GetClass() : nullptr;
}

/*-----------------------------------------------------------------------------
    The page.
-----------------------------------------------------------------------------*/

UBOOL AddListsPage(UPackage* Pkg, FString& Error)
{
	guard(AddListsPage);
	using namespace ListFixture;
	const FListsFields F;
	if (!F.IsComplete())
	{
		Error = TEXT("ListFixture: the GUI package's script side is not loaded");
		return 0;
	}
	// Each class is built only if the one before succeeded, so Error keeps the first failure's
	// text and the single test on PageClass covers all four.
	UClass* ColumnsClass = MakeListsColumns(Pkg, F, Error);
	UClass* ScrollClass = ColumnsClass ? MakeListsScroll(Pkg, F, Error) : nullptr;
	UClass* OptionsClass = ScrollClass ? MakeListsOptions(Pkg, F, Error) : nullptr;
	UClass* PageClass = OptionsClass ? MakeListsPage(Pkg, Error) : nullptr;
	if (!PageClass)
		return 0;

	UGUIFont* Font = ConstructObject<UGUIFont>(UGUIFont::StaticClass(), Pkg, FName(TEXT("ListsFont")), RF_Public);
	Font->KeyText = TEXT("ListsFont");
	Font->FontNames.AddItem(TEXT("Fonts.SmallFont"));
	const unsigned char Dark[3] = {30, 30, 40}, Head[3] = {90, 90, 110}, White[3] = {255, 255, 255};
	UGUIStyles* Style = appMenuSolidStyle(Pkg, TEXT("ListsStyle"), Font, Dark, ListsWhite, 0);
	UGUIStyles* HeadStyle = appMenuSolidStyle(Pkg, TEXT("ListsHeading"), Font, Head, ListsWhite, 0);

	// The class exists only at run time and has no C++ type, so the object is made through its
	// UClass and handled as the native parent it derives from.
	UGUIPage* Page =
	    static_cast<UGUIPage*>(UObject::StaticConstructObject(PageClass, Pkg, FName(appFromAnsi(PageName)), RF_Public));
	Page->WinWidth = Page->WinHeight = 1.f;
	Page->bVisible = 1;
	Page->bShowThrough = 1;
	Page->bShowLevel = 1;
	Page->MenuColor = FColor(255, 255, 255, 255);

	// The multi-column list box: header, list, scroll bar.
	UGUIMultiColumnListBox* Box = appMenuControl<UGUIMultiColumnListBox>(Pkg, UGUIMultiColumnListBox::StaticClass(),
	                                                                     TEXT("ColumnsBox"), Columns, Style);
	Box->bDisplayHeader = 1;
	Box->bDrawBackground = 1;
	// Made from the scripted class but typed as its native parent. The fields the script class
	// adds are therefore reached by name through appMenuField.
	UGUIMultiColumnList* List =
	    appMenuControl<UGUIMultiColumnList>(Pkg, ColumnsClass, TEXT("ColumnsList"), Columns, Style);
	List->SortColumn = 0;
	List->Index = -1;
	for (INT c = 0; c < 2; c++)
	{
		List->ColumnWidths.AddItem(ColumnWidths[c]);
		List->ColumnHeadings.AddItem(ListsText(Headings[c]));
	}
	// The C++ types named here must agree with the properties MakeListsColumns declared, as the
	// template argument decides how the memory is read.
	TArray<FString>& Names = appMenuField<TArray<FString>>(List, TEXT("Names"));
	TArray<FString>& Sizes = appMenuField<TArray<FString>>(List, TEXT("Sizes"));
	TArray<UGUIStyles*>& Bands = appMenuField<TArray<UGUIStyles*>>(List, TEXT("Bands"));
	// One pass fills all the arrays, which keeps row r at index r in each of them.
	for (INT r = 0; r < 3; r++)
	{
		Names.AddItem(ListsText(RowNames[r]));
		Sizes.AddItem(ListsText(RowSizes[r]));
		Bands.AddItem(
		    appMenuSolidStyle(Pkg, *FString::Printf(TEXT("ListsBand%i"), r), Font, RowColors[r], ListsWhite, 0));
		// The rows as AddedItem keys them: the text and the row number.
		const INT p = List->SortData.AddZeroed(1);
		// The row number at the end keeps keys apart when two rows share a name: a row 1 called
		// "Bravo" gets "Bravo1".
		List->SortData(p).SortString = FString::Printf(TEXT("%s%i"), *ListsText(RowNames[r]), r);
		List->SortData(p).SortItem = r;
		// The identity order, matching SortData as just filled. The list's first pre-draw sorts
		// it.
		List->InvSortData.AddItem(r);
	}
	// The rows were appended to the arrays directly, so the count is set by hand and has to equal
	// their length.
	List->ItemCount = 3;
	// The delegate finds DrawBand by name on the list itself, so renaming the function in
	// MakeListsColumns means renaming it here too.
	List->OnDrawItem = FScriptDelegate{List, FName(TEXT("DrawBand"))};
	UGUIMultiColumnListHeader* Header =
	    appMenuControl<UGUIMultiColumnListHeader>(Pkg, UGUIMultiColumnListHeader::StaticClass(), TEXT("ColumnsHeader"),
	                                              FRect{Columns.L, Columns.T, Columns.W, 16.f}, HeadStyle);
	Header->MyList = List;
	Header->SizingCol = Header->ClickingCol = -1;
	// Placed inside the box's right edge: with the edge at 320 it runs from 304 to 320. It is
	// hidden, yet the box still gets it as its ScrollBar.
	UGUIComponent* Bar = appMenuControl<UGUIComponent>(Pkg, UGUIComponent::StaticClass(), TEXT("ColumnsBar"),
	                                                   FRect{Columns.R() - 16.f, Columns.T, 16.f, Columns.H}, Style);
	Bar->bVisible = 0;
	Box->Header = Header;
	// The list is held twice, under its own type and under the base list type. Both must name the
	// same object, or the box would work on two different lists.
	Box->MultiColumnList = List;
	Box->List = List;
	Box->ScrollBar = Bar;
	Box->Controls.AddItem(List);
	Box->Controls.AddItem(Header);
	Box->Controls.AddItem(Bar);

	// The image grid.
	UGUIVertImageList* GridList =
	    appMenuControl<UGUIVertImageList>(Pkg, UGUIVertImageList::StaticClass(), TEXT("ImageGrid"), Grid, nullptr);
	GridList->CellStyle = 1;
	GridList->VisibleRows = GridRows;
	GridList->VisibleCols = GridCols;
	GridList->Index = -1;
	GridList->LockedImage = appMenuSolid(Pkg, TEXT("ListsLocked"), White, 64);
	// Zeroed elements start with no image, so the cell the loop skips, NoImage, stays empty while
	// still counting in ItemCount.
	GridList->Elements.AddZeroed(GridElements);
	for (INT i = 0; i < GridElements; i++)
		if (i != NoImage)
			GridList->Elements(i).Image =
			    appMenuSolid(Pkg, *FString::Printf(TEXT("ListsImage%i"), i), GridColors[i], 64);
	// The index is the layout's constant Locked and the member is the element's own flag; they
	// only share a name.
	GridList->Elements(Locked).Locked = 1;
	GridList->ItemCount = GridElements;

	// The scroll text.
	UGUIScrollText* Text = appMenuControl<UGUIScrollText>(Pkg, ScrollClass, TEXT("ScrollText"), Scroll, Style);
	Text->Content = ListsText(ListFixture::ScrollText);
	// The lines are not filled in here, so StringElements starts out empty in the saved page. That
	// is why the pre-draw in MakeListsScroll waits for a length above 0.
	Text->bNewContent = 1;
	Text->bShowAllText = 1;
	Text->Index = -1;
	Text->CurLine = -1;
	// Starts at the text's right edge, so it lies outside the text's rectangle, unlike the column
	// list's bar. It is tied to the text by this pointer alone and is not added to the page's
	// Controls.
	Text->LinkedScrollBar = appMenuControl<UGUIComponent>(Pkg, UGUIComponent::StaticClass(), TEXT("ScrollBar"),
	                                                      FRect{Scroll.R(), Scroll.T, 16.f, Scroll.H}, nullptr);
	Text->LinkedScrollBar->bVisible = 0;

	// The multi-option list of check boxes: each option its label on the
	// left and its square box at its right end.
	UGUIStyles* CheckStyle = appMenuSolidStyle(Pkg, TEXT("ListsCheck"), Font, CheckFace, ListsWhite, CheckInset);
	UTexture* Tick = appMenuSolid(Pkg, TEXT("ListsTick"), CheckTick);
	UGUIMultiOptionList* OptionList =
	    appMenuControl<UGUIMultiOptionList>(Pkg, OptionsClass, TEXT("OptionList"), Options, Style);
	OptionList->NumColumns = OptionColumns;
	// With six options in two columns, filling by column puts options 0 to 2 on the left and 3 to
	// 5 on the right.
	OptionList->bVerticalLayout = 1;
	OptionList->ItemScaling = OptionScaling;
	OptionList->ItemPadding = OptionPadding;
	OptionList->ColumnWidth = 1.f;
	OptionList->Index = -1;
	for (INT i = 0; i < NumOptions; i++)
	{
		// The 10 by 10 rectangles are placeholders that the list's layout replaces on its first
		// pre-draw. The index in the name keeps the objects apart, since they share one package.
		UGUIMenuOption* O = appMenuControl<UGUIMenuOption>(
		    Pkg, UGUIMenuOption::StaticClass(), *FString::Printf(TEXT("Option%i"), i), FRect{0, 0, 10, 10}, nullptr);
		O->LabelShare = OptionLabelShare;
		O->bSquareControl = 1;
		O->ControlJustify = 1;
		UGUILabel* Label = appMenuControl<UGUILabel>(
		    Pkg, UGUILabel::StaticClass(), *FString::Printf(TEXT("OptionLabel%i"), i), FRect{0, 0, 10, 10}, Style);
		Label->Caption = FString::Printf(TEXT("Option %i"), i);
		Label->bNoBackground = 1;
		UGUICheckBoxButton* Check = appMenuControl<UGUICheckBoxButton>(
		    Pkg, UGUICheckBoxButton::StaticClass(), *FString::Printf(TEXT("OptionCheck%i"), i), FRect{0, 0, 10, 10},
		    CheckStyle);
		// Odd options start ticked, so 1, 3 and 5 are on and 0, 2 and 4 are off, which puts both
		// states in each column.
		Check->bTicked = i % 2;
		// The same picture goes into each menu state, so the tick does not change when the box is
		// focused or pressed.
		for (INT s = 0; s < MS_MAX; s++)
			Check->TickImages[s] = Tick;
		Check->bInnerArea = 1;
		Check->PictureMode = 3;
		O->OptionLabel = Label;
		O->OptionControl = Check;
		// Label and check box are linked twice: by role through OptionLabel and OptionControl, and
		// as children through Controls.
		O->Controls.AddItem(Label);
		O->Controls.AddItem(Check);
		// Options go into the list's Elements and not its Controls; the InitComponent written in
		// MakeListsOptions walks Elements to wire them.
		OptionList->Elements.AddItem(O);
	}
	OptionList->ItemCount = NumOptions;

	// The element type is spelled out because the four pointers differ in type and could not be
	// deduced as one list. Header, bars and options are left out, as they hang on these four.
	for (UGUIComponent* C : std::initializer_list<UGUIComponent*>{Box, GridList, Text, OptionList})
		Page->Controls.AddItem(C);
	return 1;
	unguard;
}
} // namespace

UBOOL appGenerateListFixture(const FContentContext& Context)
{
	guard(appGenerateListFixture);
	// ListsHUD opens the page (saved in the map's package) and logs
	// "ListFixture opened".
	FMenuMapParts Parts{
	    TEXT("ListFixture"), TEXT("Lists"),
	    [](UPackage* Pkg, FString& Error) { return AddListsPage(Pkg, Error) && MakeListsHUD(Pkg, Error); }, nullptr};
	// The page is built before the HUD class, and a failure there skips the HUD and leaves its
	// reason in Error.
	return appWriteMenuMap(Context, Parts);
	unguard;
}
