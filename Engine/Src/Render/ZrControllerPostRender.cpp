// The player controller's pass after the scene: the names the pawns'
// overlays queued during the frame, printed on the viewport's canvas.
#include "ZrActor.h"
#include "ZrEngineShells.h"
#include "ZrSceneNode.h"

void APlayerController::PostRender(FSceneNode* SceneNode)
{
	guard(APlayerController::PostRender);
	if (!PlayerNameArray.Num())
		return;
	UCanvas* Canvas = SceneNode && SceneNode->Viewport ? SceneNode->Viewport->Canvas : nullptr;
	if (Canvas)
		for (INT i = 0; i < PlayerNameArray.Num(); i++)
		{
			const FPlayerNameInfo& Entry = PlayerNameArray(i);
			Canvas->PenColor = Entry.NameColor;
			Canvas->PenX = Entry.ScreenX;
			Canvas->PenY = Entry.ScreenY;
			Canvas->ClippedPrint(Canvas->TextFont, 1.f, 1.f, 0, *Entry.NameText);
		}
	PlayerNameArray.Empty();
	unguard;
}
