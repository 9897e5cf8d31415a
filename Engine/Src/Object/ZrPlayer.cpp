// The player object: controller link, console-command routing, and the
// controller facts the network layer reads.
#include "Engine.h"

void UPlayer::StaticConstructor()
{
	guard(UPlayer::StaticConstructor);
	appDeclareConfigMembers(this);
	unguard;
}

void UPlayer::Serialize(FArchive& Ar)
{
	guard(UPlayer::Serialize);
	UObject::Serialize(Ar);
	unguard;
}

void UPlayer::Destroy()
{
	guard(UPlayer::Destroy);
	// The controller goes with its player: it is unlinked, then destroyed
	// through its level (network-forced), unless that level is itself being
	// collected or the controller views in render mode 20 or 21.
	if (GIsRunning && Actor)
	{
		APlayerController* Controller = Actor;
		Controller->Player = nullptr;
		ULevel* Level = Controller->XLevel;
		if (Level && !(Level->GetFlags() & (RF_Unreached | RF_Destroyed)) &&
		    !(Controller->GetFlags() & (RF_Unreached | RF_Destroyed)) && !Controller->bDeleteMe &&
		    Controller->RendMap != 20 && Controller->RendMap != 21)
			Level->DestroyActor(Controller, 1);
		Actor = nullptr;
		ScriptController = nullptr;
	}
	UObject::Destroy();
	unguard;
}

UBOOL UPlayer::Exec(const TCHAR* Cmd, FOutputDevice& Ar)
{
	guard(UPlayer::Exec);
	APlayerController* C = Actor;
	if (!C)
		return 0;
	APawn* Pawn = C->Pawn;
	// 1. The controller's level.
	if (C->XLevel && C->XLevel->Exec(Cmd, Ar))
		return 1;
	// 2. The game rules.
	if (C->Level && C->Level->Game && C->Level->Game->ScriptConsoleExec(Cmd, Ar, Pawn))
		return 1;
	// 3. The HUD.
	if (C->HUDActor && C->HUDActor->ScriptConsoleExec(Cmd, Ar, Pawn))
		return 1;
	// 4, 5. The command helpers.
	if (C->CheatManager && C->CheatManager->ScriptConsoleExec(Cmd, Ar, Pawn))
		return 1;
	if (C->AdminManager && C->AdminManager->ScriptConsoleExec(Cmd, Ar, Pawn))
		return 1;
	// 6. The controller itself, 7. its input object.
	if (C->ScriptConsoleExec(Cmd, Ar, Pawn))
		return 1;
	if (C->PlayerInput && C->PlayerInput->ScriptConsoleExec(Cmd, Ar, Pawn))
		return 1;
	// 8. The pawn, then its two command references: the weapon it holds
	// and its selected inventory item.
	if (Pawn)
	{
		if (Pawn->ScriptConsoleExec(Cmd, Ar, Pawn))
			return 1;
		if (Pawn->Weapon && Pawn->Weapon->ScriptConsoleExec(Cmd, Ar, Pawn))
			return 1;
		if (Pawn->SelectedItem && Pawn->SelectedItem->ScriptConsoleExec(Cmd, Ar, Pawn))
			return 1;
	}
	// 9. The engine of the controller's level.
	if (C->XLevel && C->XLevel->Engine && C->XLevel->Engine->Exec(Cmd, Ar))
		return 1;
	// 10. The local interactions.
	for (INT i = 0; i < LocalInteractions.Num(); i++)
		if (UObject* I = LocalInteractions(i))
			if (I->ScriptConsoleExec(Cmd, Ar, Pawn))
				return 1;
	return 0;
	unguard;
}

EPlayerTimeout appPlayerTimeoutKind(UPlayer* Player)
{
	guard(appPlayerTimeoutKind);
	if (!Player || !Player->Actor)
		return PLAYERTIMEOUT_Initial;
	// Being destroyed: pending kill, or (a remote player) asked to go, which
	// closes the connection's control channel.
	if (Player->Actor->bDeleteMe)
		return PLAYERTIMEOUT_Dying;
	if (UNetConnection* Connection = Cast<UNetConnection>(Player))
		if (Connection->Channels[0] && Connection->Channels[0]->Closing)
			return PLAYERTIMEOUT_Dying;
	return PLAYERTIMEOUT_Normal;
	unguard;
}

void appPlayerNetStatus(UPlayer* Player, UBOOL /*bBadConnection*/, BYTE /*PacketLoss*/)
{
	guard(appPlayerNetStatus);
	// The HUD's bad-connection flag and the replication info's packet loss
	// come with the HUD link and the replication info's network fields.
	(void)Player;
	unguard;
}
