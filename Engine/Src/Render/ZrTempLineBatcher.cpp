// The debug line store.
#include "Engine.h"
#include "ZrTempLineBatcher.h"

// Collects debug lines, boxes, circles and spheres and draws them together through one
// FLineBatcher. Each kind is kept in parallel arrays, where entry i of every array describes the
// same item, so they must be filled and emptied together. Render draws everything and then calls
// EmptyFrame, which drops all but the staying lines; those remain until ClearStayingLines.
FTempLineBatcher* GTempLineBatcher = nullptr;

FTempLineBatcher* appDebugDrawQueue()
{
	// Callers must test for null: there is no queue outside a client, nor while the global is
	// unset.
	return GIsClient ? GTempLineBatcher : nullptr;
}

INT FTempLineBatcher::NumItems() const
{
	return LineStart.Num() + StayingLineStart.Num() + Boxes.Num() + CircleBase.Num() + SphereCenter.Num();
}

UBOOL FTempLineBatcher::Full(INT Count)
{
	// Each kind is measured against the limit on its own, before the item is added, so a kind
	// holds at most MAX_ITEMS.
	if (Count < MAX_ITEMS)
		return 0;
	if (!bWarned)
		GLog->Logf(NAME_Warning, TEXT("Debug drawing: more than %i items of one kind this frame; the rest are dropped"),
		           INT(MAX_ITEMS));
	// The flag is shared by all kinds: once lines have overflowed, boxes that overflow before the
	// next EmptyFrame are dropped without a message.
	bWarned = 1;
	return 1;
}

void FTempLineBatcher::AddLine(const FVector& Start, const FVector& End, FColor Color)
{
	if (Full(LineStart.Num()))
		return;
	LineStart.AddItem(Start);
	LineEnd.AddItem(End);
	LineColor.AddItem(Color);
}

void FTempLineBatcher::AddStayingLine(const FVector& Start, const FVector& End, FColor Color)
{
	if (Full(StayingLineStart.Num()))
		return;
	StayingLineStart.AddItem(Start);
	StayingLineEnd.AddItem(End);
	StayingLineColor.AddItem(Color);
}

void FTempLineBatcher::AddBox(const FBox& Box, FColor Color)
{
	if (Full(Boxes.Num()))
		return;
	Boxes.AddItem(Box);
	BoxColor.AddItem(Color);
}

void FTempLineBatcher::AddCircle(const FVector& Base, const FVector& X, const FVector& Y, FColor Color, FLOAT Radius,
                                 INT Sides)
{
	if (Full(CircleBase.Num()))
		return;
	CircleBase.AddItem(Base);
	CircleX.AddItem(X);
	CircleY.AddItem(Y);
	CircleColor.AddItem(Color);
	CircleRadius.AddItem(Radius);
	CircleSides.AddItem(Sides);
}

void FTempLineBatcher::AddSphere(const FVector& Center, FColor Color, FLOAT Radius, INT Sides)
{
	if (Full(SphereCenter.Num()))
		return;
	SphereCenter.AddItem(Center);
	SphereColor.AddItem(Color);
	SphereRadius.AddItem(Radius);
	SphereSides.AddItem(Sides);
}

void FTempLineBatcher::ClearStayingLines()
{
	// Staying lines count towards their own limit until emptied here, since EmptyFrame leaves them
	// alone.
	StayingLineStart.Empty();
	StayingLineEnd.Empty();
	StayingLineColor.Empty();
}

void FTempLineBatcher::Render(FRenderInterface* RI, INT ZTest)
{
	guard(FTempLineBatcher::Render);
	{
		// The inner scope ends the batcher's life, after its flush, before the arrays are emptied.
		FLineBatcher Lines(RI, ZTest);
		for (INT i = 0; i < LineStart.Num(); i++)
			Lines.DrawLine(LineStart(i), LineEnd(i), LineColor(i));
		for (INT i = 0; i < StayingLineStart.Num(); i++)
			Lines.DrawLine(StayingLineStart(i), StayingLineEnd(i), StayingLineColor(i));
		for (INT i = 0; i < Boxes.Num(); i++)
			Lines.DrawBox(Boxes(i), BoxColor(i));
		for (INT i = 0; i < CircleBase.Num(); i++)
			Lines.DrawCircle(CircleBase(i), CircleX(i), CircleY(i), CircleColor(i), CircleRadius(i), CircleSides(i));
		for (INT i = 0; i < SphereCenter.Num(); i++)
			Lines.DrawSphere(SphereCenter(i), SphereColor(i), SphereRadius(i), SphereSides(i));
		Lines.Flush();
	}
	// A second Render in the same frame therefore finds only staying lines and whatever was added
	// since.
	EmptyFrame();
	unguard;
}

void FTempLineBatcher::EmptyFrame()
{
	guard(FTempLineBatcher::EmptyFrame);
	LineStart.Empty();
	LineEnd.Empty();
	LineColor.Empty();
	Boxes.Empty();
	BoxColor.Empty();
	CircleBase.Empty();
	CircleX.Empty();
	CircleY.Empty();
	CircleColor.Empty();
	CircleRadius.Empty();
	CircleSides.Empty();
	SphereCenter.Empty();
	SphereColor.Empty();
	SphereRadius.Empty();
	SphereSides.Empty();
	bWarned = 0;
	unguard;
}
