// The game package's utility natives: the player-record cache read from
// the player-record files, the decoration texts and their word wrap, and
// the aimed attachment's physics.
#include "ZrVAzar.h"
#include "ZrGameEngine.h"
#include "ZrNet.h"
#include "ZrEngineStats.h"
#include "ZrStats.h"

#include <cmath>

// Fills a cache of player records from the record files and hands copies of its entries to script.
// The first query builds the cache through CacheGet, CacheLoad and CacheParseLine; later ones
// reuse the object held in PlayerCache. On a network client the server's package list decides
// which species may enter. Decoration texts take a separate path: LoadDecoText finds the text and
// ParseDecoText breaks it into rows on a new object. The aimed attachment works out its place
// afresh from its pawn on each physics call.
IMPLEMENT_CLASS(USpeciesType)
IMPLEMENT_CLASS(UxUtil)
IMPLEMENT_CLASS(UCachePlayers)
IMPLEMENT_CLASS(UDecoText)
IMPLEMENT_CLASS(AAimedAttachment)

namespace
{
enum
{
	// Characters a short record value keeps (DefaultName, Species, ...).
	RECORD_SHORT_CHARS = 511,
	RECORD_LONG_CHARS = 4095,
	DECO_KEY_CHARS = 511,
	DECO_TEXT_CHARS = 16384,
	// A player-record file is read into at most this many characters.
	RECORD_FILE_MAX_CHARS = 1 << 20,
};

// The value of Key in the record text, cut to MaxChars; Default when absent.
FString RecordValue(const FString& Record, const TCHAR* Key, INT MaxChars, const TCHAR* Default = TEXT(""))
{
	FString Value;
	if (!Parse(*Record, Key, Value))
		return FString(Default);
	return Value.Len() > MaxChars ? Value.Left(MaxChars) : Value;
}

// Whether the configured packages of a network client's server allow it.
TArray<FString> AllowedSpeciesPackages()
{
	// An empty list comes from a missing server connection as well as from a server map without
	// packages; CacheParseLine takes both as no restriction.
	TArray<FString> Out;
	UGameEngine* Engine = FindObject<UGameEngine>(ANY_PACKAGE, TEXT("GameEngine"));
	ULevel* Level = Engine ? Engine->GLevel : nullptr;
	UNetDriver* Driver = Level ? Level->NetDriver : nullptr;
	UNetConnection* Server = Driver ? Driver->ServerConnection : nullptr;
	UPackageMap* Map = Server ? static_cast<UPackageMap*>(Server->PackageMap) : nullptr;
	if (!Map)
		return Out;
	for (INT i = 0; i < Map->List.Num(); i++)
	{
		const FPackageInfo& Info = Map->List(i);
		// An entry without a loaded package has just its file name. Cutting at the first dot
		// brings both forms to the prefix used in a species name: Foo.q and Foo both give Foo.
		FString Name = Info.Package ? FString(Info.Package->GetName()) : Info.FileName;
		const INT Dot = Name.InStr(TEXT("."));
		Out.AddItem(Dot >= 0 ? Name.Left(Dot) : Name);
	}
	return Out;
}

// Line ends count as plain space, so a newline in a decoration text does not force a new row; '|'
// does.
UBOOL IsDecoSpace(TCHAR C)
{
	return C == ' ' || C == '\t' || C == '\n' || C == '\v' || C == '\f' || C == '\r';
}
} // namespace

/*-----------------------------------------------------------------------------
    The player cache.
-----------------------------------------------------------------------------*/

template <> UCachePlayers* CacheGet<UCachePlayers>()
{
	guard(CacheGet);
	// Each call makes and fills another cache object. Sharing one is left to GetPlayerList, which
	// calls here just while PlayerCache is null.
	UCachePlayers* Cache = static_cast<UCachePlayers*>(UObject::StaticConstructObject(
	    UCachePlayers::StaticClass(), UObject::GetTransientPackage(), NAME_None, 0x4004));
	if (Cache)
		CacheLoad<UCachePlayers>(*Cache);
	return Cache;
	unguard;
}

template <> void CacheLoad<UCachePlayers>(UCachePlayers& Cache)
{
	guard(CacheLoad);
	const TArray<FString> Allowed = AllowedSpeciesPackages();
	const DOUBLE Start = appSeconds();
	// Emptying first makes a reload replace the records instead of adding a second set, and lets
	// ListIndex start at 0 again.
	Cache.PlayerRecords.Empty();
	const FString Extension = Cache.RecordExtension;
	for (INT p = 0; GSys && p < GSys->Paths.Num(); p++)
	{
		const FString Entry = GSys->Paths(p);
		const INT Star = Entry.InStr(TEXT("*."));
		if (Star < 0)
			continue;
		const FString Folder = Entry.Left(Star);
		TArray<FString> Files = GFileManager->FindFiles(*(Folder + TEXT("*.") + Extension), 1, 0);
		// Sorting within the folder, without regard to case, keeps the record order and so each
		// ListIndex independent of the order in which the file search returns names.
		Sort(Files.GetData(), Files.Num(), [](FString& A, FString& B) { return appStricmp(*A, *B); });
		for (INT f = 0; f < Files.Num(); f++)
		{
			// The base name drops the record extension and its dot.
			const FString& File = Files(f);
			const FString Suffix = FString(TEXT(".")) + Extension;
			FString Base = File;
			if (File.Len() >= Suffix.Len() && appStricmp(*File.Right(Suffix.Len()), *Suffix) == 0)
				Base = File.Left(File.Len() - Suffix.Len());
			const FString Path = Folder + Base + Suffix;
			INT Size = GFileManager->FileSize(*Path);
			if (Size < 0)
				continue;
			// A file of 100 bytes gives a Size of 101 and a buffer of 102 zeroed characters; for a
			// huge file Size stays at 1048576.
			Size = Size + 1 < RECORD_FILE_MAX_CHARS ? Size + 1 : RECORD_FILE_MAX_CHARS;
			TArray<TCHAR> Buffer;
			Buffer.AddZeroed(Size + 1);
			if (!GConfig->GetSection(*Cache.RecordSection, Buffer.GetData(), Size, *Path))
				continue;
			// The section arrives as zero-terminated strings one after another, and an empty
			// string ends it, so each step is the line's length plus its terminator.
			for (const TCHAR* Line = Buffer.GetData(); *Line; Line += appStrlen(Line) + 1)
			{
				const FString Text(Line);
				const INT Eq = Text.InStr(TEXT("="));
				if (Eq < 0)
					continue;
				// The split is at the first '=', because the value holds more of them:
				// "Player=(Sex=Male)" gives the key "Player" and, without its brackets, the value
				// "Sex=Male".
				FString Value = Text.Mid(Eq + 1);
				if (Value.Len() && Value[0] == '(')
					Value = Value.Mid(1);
				if (Value.Len() && Value[Value.Len() - 1] == ')')
					Value = Value.Left(Value.Len() - 1);
				CacheParseLine(Cache, Text.Left(Eq), Value, Base, Allowed);
			}
		}
	}
	GLog->Logf(NAME_RecordCache, TEXT("xUtil::CacheLoad %s (%f seconds)"), Cache.GetName(), appSeconds() - Start);
	unguard;
}

void CacheParseLine(UCachePlayers& Cache, const FString& Key, const FString& Value, const FString& /*BaseName*/,
                    TArray<FString> AllowedPackages)
{
	guard(CacheParseLine);
	if (appStricmp(*Key, TEXT("Player")) != 0)
		return;
	FPlayerRecord R;
	FString Species;
	if (Parse(*Value, TEXT("Species="), Species))
	{
		Species = Species.Left(RECORD_SHORT_CHARS);
		const INT Dot = Species.InStr(TEXT("."));
		const FString Package = Dot >= 0 ? Species.Left(Dot) : Species;
		// Without a server list every species passes, and the vazar package passes even with one.
		// Otherwise the part before the first dot must match an entry, and a refused species drops
		// the whole record, not just its class.
		UBOOL bAllowed = !AllowedPackages.Num() || appStricmp(*Package, TEXT("vazar")) == 0;
		for (INT i = 0; i < AllowedPackages.Num() && !bAllowed; i++)
			bAllowed = AllowedPackages(i) == Package;
		if (!bAllowed)
		{
			GLog->Logf(NAME_Warning, TEXT("Attempted to load a Species (%s) that's not configured on the server"),
			           *Species);
			return;
		}
		// The loaded class is not tested, so a record stays in the list even when its species
		// gives no class.
		R.Species = UObject::StaticLoadClass(USpeciesType::StaticClass(), nullptr, *Species, nullptr, 0, nullptr);
	}
	FString Portrait;
	if (Parse(*Value, TEXT("Portrait="), Portrait))
		R.Portrait = Cast<UMaterial>(UObject::StaticLoadObject(UMaterial::StaticClass(), nullptr,
		                                                       *Portrait.Left(RECORD_SHORT_CHARS), nullptr, 0, nullptr));
	// Reached when the key is absent, the load fails or the object is not a material; the default
	// picture then stands in.
	if (!R.Portrait)
		R.Portrait = Cast<UMaterial>(UObject::StaticLoadObject(UMaterial::StaticClass(), nullptr,
		                                                       TEXT("PlayerPictures.cDefault"), nullptr, 0x2, nullptr));
	R.DefaultName = RecordValue(Value, TEXT("DefaultName="), RECORD_SHORT_CHARS, TEXT("Player"));
	R.Text = RecordValue(Value, TEXT("Text="), RECORD_SHORT_CHARS, TEXT("XPlayers.Default"));
	// Only the low byte is kept, so 257 becomes 1. An absent key reads as empty text and gives 0.
	R.BotUse = BYTE(appAtoi(*RecordValue(Value, TEXT("BotUse="), RECORD_SHORT_CHARS)) & 0xFF);
	// Nothing but the text 1 turns these two flags on; "True" leaves them off.
	R.UseSpecular = RecordValue(Value, TEXT("UseSpecular="), RECORD_SHORT_CHARS) == TEXT("1") ? 1 : 0;
	R.TeamFace = RecordValue(Value, TEXT("TeamFace="), RECORD_SHORT_CHARS) == TEXT("1") ? 1 : 0;
	// Pairs each plain text field with its key, so one loop fills them all and a new text field
	// needs just a row here. An absent key leaves an empty string.
	struct
	{
		FString FPlayerRecord::*Field;
		const TCHAR* Key;
	} const Long[] = {
	    {&FPlayerRecord::Mesh, TEXT("Mesh=")},
	    {&FPlayerRecord::BodySkin, TEXT("BodySkin=")},
	    {&FPlayerRecord::FaceSkin, TEXT("FaceSkin=")},
	    {&FPlayerRecord::Voice, TEXT("Voice=")},
	    {&FPlayerRecord::Sex, TEXT("Sex=")},
	    {&FPlayerRecord::Accuracy, TEXT("Accuracy=")},
	    {&FPlayerRecord::Aggressiveness, TEXT("Aggressiveness=")},
	    {&FPlayerRecord::StrafingAbility, TEXT("StrafingAbility=")},
	    {&FPlayerRecord::CombatStyle, TEXT("CombatStyle=")},
	    {&FPlayerRecord::Tactics, TEXT("Tactics=")},
	    {&FPlayerRecord::ReactionTime, TEXT("ReactionTime=")},
	    {&FPlayerRecord::Jumpiness, TEXT("Jumpiness=")},
	    {&FPlayerRecord::Race, TEXT("Race=")},
	    {&FPlayerRecord::FavoriteWeapon, TEXT("FavoriteWeapon=")},
	    {&FPlayerRecord::Menu, TEXT("Menu=")},
	    {&FPlayerRecord::Skeleton, TEXT("Skeleton=")},
	    {&FPlayerRecord::Ragdoll, TEXT("Ragdoll=")},
	};
	for (const auto& L : Long)
		R.*L.Field = RecordValue(Value, L.Key, RECORD_LONG_CHARS);
	// Taken before the record is added, so it equals the record's own position: the first gets 0.
	// Refused lines use up no number.
	R.ListIndex = Cache.PlayerRecords.Num();
	// AddZeroed supplies bare zeroed storage, so the record is copy-constructed in place, which
	// gives it strings of its own.
	new (&Cache.PlayerRecords(Cache.PlayerRecords.AddZeroed())) FPlayerRecord(R);
	unguard;
}

void UCachePlayers::Destroy()
{
	guard(UCachePlayers::Destroy);
	PlayerRecords.Empty();
	Super::Destroy();
	unguard;
}

void UDecoText::Destroy()
{
	guard(UDecoText::Destroy);
	Lines.Empty();
	TextName.Empty();
	Super::Destroy();
	unguard;
}

void UxUtil::GetPlayerList()
{
	guard(UxUtil::GetPlayerList);
	// The files are read on the first request and, if that gave no object, again on the next one.
	// Once PlayerCache is set, changed files go unnoticed.
	if (!PlayerCache)
		PlayerCache = CacheGet<UCachePlayers>();
	else
		GLog->Logf(NAME_RecordCache, TEXT("Filling %sList From Cache"), TEXT("Player"));
	unguard;
}

const TArray<FPlayerRecord>& UxUtil::PlayerRecords()
{
	// Stands in when no cache could be made, so callers get a valid, empty array and need no null
	// test.
	static const TArray<FPlayerRecord> None;
	GetPlayerList();
	return PlayerCache ? PlayerCache->PlayerRecords : None;
}

/*-----------------------------------------------------------------------------
    Decoration texts.
-----------------------------------------------------------------------------*/

void ParseDecoText(UDecoText* Deco, const FString& Text, INT Columns)
{
	guard(ParseDecoText);
	if (!Deco)
		return;
	// Too many columns are cut to the maximum and the text is still wrapped; zero or fewer adds no
	// rows at all.
	if (Columns > DECO_MAX_COLUMNS)
	{
		GLog->Logf(NAME_Error, TEXT("Couldn't parse DecoText into %d columns (only %d are supported)"), Columns,
		           INT(DECO_MAX_COLUMNS));
		Columns = DECO_MAX_COLUMNS;
	}
	else if (Columns <= 0)
	{
		GLog->Logf(NAME_Error, TEXT("Couldn't parse DecoText into %d columns"), Columns);
		return;
	}
	const INT Len = Text.Len();
	const TCHAR* T = *Text;
	auto Emit = [&](INT From, INT To) { Deco->Lines.AddItem(Text.Mid(From, To - From)); };
	auto SkipSpace = [&](INT At)
	{
		while (At < Len && IsDecoSpace(T[At]))
			At++;
		return At;
	};
	// S is the start of the current row, E the end of the last word accepted into it, Cursor the
	// end of the word being tried. "aa bbb cc" in 6 columns: E moves to 2, then 6; "cc" would make
	// the row 9 long, so "aa bbb" is emitted and S moves to 7, which leaves "cc" as the last row.
	INT S = 0, E = 0, Cursor = 0;
	for (;;)
	{
		Cursor = SkipSpace(Cursor);
		while (Cursor < Len && !IsDecoSpace(T[Cursor]) && T[Cursor] != '|')
			Cursor++;
		// W runs from the last accepted word and so counts the gap before the new one; L is the
		// whole row's length with the new word in it.
		const INT W = Cursor - E, L = Cursor - S;
		if (W > Columns)
		{
			if (E > S)
				Emit(S, E);
			// A word wider than the row is not split: it gets an overlong row to itself, after the
			// row already collected.
			Emit(E, Cursor);
			Cursor = SkipSpace(Cursor);
			S = E = Cursor;
			// A word that ends the text is followed by an empty row.
			if (Cursor >= Len)
			{
				Emit(S, S);
				return;
			}
		}
		else if (L > Columns)
		{
			if (E > S)
				Emit(S, E);
			// Going back to E lets the word that did not fit be tried again at the start of the
			// next row. E lies beyond S here, since otherwise W would equal L and be too wide as
			// well, so the loop moves forward.
			Cursor = SkipSpace(E);
			S = E = Cursor;
		}
		else if (Cursor >= Len || T[Cursor] == '|')
		{
			// '|' ends the row and is itself left out. "a||b" gives "a", an empty row and "b"; an
			// empty text gives one empty row.
			Emit(S, Cursor);
			if (Cursor >= Len)
				return;
			Cursor++;
			S = E = Cursor;
		}
		else
			E = Cursor;
	}
	unguard;
}

UDecoText* UxUtil::LoadDecoText(const FString& TextName, INT Columns)
{
	guard(UxUtil::LoadDecoText);
	GLog->Logf(NAME_RecordCache, TEXT("LoadDecoText::TextName = [%s]"), *TextName);
	FString Text = TextName;
	UBOOL bNamed = 0;
	// Only names with one of these prefixes, in any case, are looked up. Any other string is
	// itself the text to be wrapped.
	for (const TCHAR* Prefix : {TEXT("XMaps."), TEXT("VAzar."), TEXT("XPlayers.")})
		bNamed = bNamed || appStrnicmp(*TextName, Prefix, appStrlen(Prefix)) == 0;
	if (bNamed)
	{
		const INT Dot = TextName.InStr(TEXT("."));
		const FString Package = TextName.Left(Dot);
		const FString Key = TextName.Mid(Dot + 1).Left(DECO_KEY_CHARS);
		if (!Key.Len())
			return nullptr;
		const FString LangFile = FString::Printf(TEXT("%s.%s"), *Package, UObject::GetLanguage());
		const FString IntFile = FString::Printf(TEXT("%s.int"), *Package);
		GLog->Logf(NAME_RecordCache, TEXT("LoadDecoText::All = [%s] [%s] [%s] [%s]"), *Package, *Key, *LangFile,
		           *IntFile);
		TArray<TCHAR> Buffer;
		Buffer.AddZeroed(DECO_TEXT_CHARS);
		// The file of the current language is tried first and the .int file after it: XMaps.Foo is
		// sought as the key Foo in the DecoText section of XMaps.<language>, then of XMaps.int.
		if (!GConfig->GetString(TEXT("DecoText"), *Key, Buffer.GetData(), DECO_TEXT_CHARS, *LangFile) &&
		    !GConfig->GetString(TEXT("DecoText"), *Key, Buffer.GetData(), DECO_TEXT_CHARS, *IntFile))
		{
			GLog->Logf(NAME_RecordCache, TEXT("Couldn't load DecoText %s.%s from %s"), *Package, *Key, *LangFile);
			return nullptr;
		}
		Text = Buffer.GetData();
	}
	UDecoText* Deco = static_cast<UDecoText*>(
	    UObject::StaticConstructObject(UDecoText::StaticClass(), UObject::GetTransientPackage(), NAME_None, 0x4004));
	if (!Deco)
		return nullptr;
	Deco->TextName = TextName;
	// The object is returned even when the column count is refused; its Lines are then empty,
	// whereas null means that no text was found or no object made.
	ParseDecoText(Deco, Text, Columns);
	return Deco;
	unguard;
}

/*-----------------------------------------------------------------------------
    The natives.
-----------------------------------------------------------------------------*/

void UxUtil::execGetPlayerList(FFrame& Stack, void*)
{
	guard(UxUtil::execGetPlayerList);
	ZR_P_GET_REF(TArray<FPlayerRecord>, Out, TArray<FPlayerRecord>());
	P_FINISH;
	const TArray<FPlayerRecord>& Records = PlayerRecords();
	// Whatever script passed in is replaced. The records are copied, so script may change its
	// array without touching the cache.
	Out->Empty();
	for (INT i = 0; i < Records.Num(); i++)
		new (&(*Out)(Out->AddZeroed())) FPlayerRecord(Records(i));
	unguard;
}

void UxUtil::execGetPlayerRecord(FFrame& Stack, void* Result)
{
	guard(UxUtil::execGetPlayerRecord);
	P_GET_INT(Index);
	P_FINISH;
	const TArray<FPlayerRecord>& Records = PlayerRecords();
	// An index below 0 or past the end yields a default record instead of reading outside the
	// array.
	if (Result)
		*static_cast<FPlayerRecord*>(Result) =
		    Index >= 0 && Index < Records.Num() ? Records(Index) : FPlayerRecord();
	unguard;
}

void UxUtil::execFindQPLPlayerRecord(FFrame& Stack, void* Result)
{
	guard(UxUtil::execFindQPLPlayerRecord);
	P_GET_STR(Name);
	P_FINISH;
	const TArray<FPlayerRecord>& Records = PlayerRecords();
	FPlayerRecord Found;
	// The first match in cache order wins, and no match leaves Found as a default record. Records
	// without a DefaultName were stored as "Player", so that name finds the first of them.
	for (INT i = 0; i < Records.Num(); i++)
		if (Records(i).DefaultName == Name)
		{
			Found = Records(i);
			break;
		}
	if (Result)
		*static_cast<FPlayerRecord*>(Result) = Found;
	unguard;
}

void UxUtil::execLoadDecoText(FFrame& Stack, void* Result)
{
	guard(UxUtil::execLoadDecoText);
	P_GET_STR(PackageName);
	P_GET_STR(TextName);
	P_GET_INT_OPTX(Columns, DECO_MAX_COLUMNS);
	P_FINISH;
	// Joining gives the form LoadDecoText expects: "XMaps" and "Foo" become "XMaps.Foo". With a
	// package outside its three prefixes, the joined string itself is wrapped.
	UDecoText* Deco = LoadDecoText(PackageName + TEXT(".") + TextName, Columns);
	if (Result)
		*static_cast<UDecoText**>(Result) = Deco;
	unguard;
}

namespace
{
// The first three rows must keep their order, since RegisterVAzarNatives numbers them by position.
const FNativeTableRow GUxUtilNatives[] = {
    {TEXT("intUxUtilexecGetPlayerList"), ZR_NATIVE(UxUtil, execGetPlayerList)},
    {TEXT("intUxUtilexecGetPlayerRecord"), ZR_NATIVE(UxUtil, execGetPlayerRecord)},
    {TEXT("intUxUtilexecFindQPLPlayerRecord"), ZR_NATIVE(UxUtil, execFindQPLPlayerRecord)},
    {TEXT("intUxUtilexecLoadDecoText"), ZR_NATIVE(UxUtil, execLoadDecoText)},
    {nullptr, nullptr},
};
} // namespace

void* appFindVAzarUxUtilNative(const TCHAR* Name)
{
	return const_cast<Native*>(ZrFindNativeRow(GUxUtilNatives, Name));
}

void RegisterVAzarNatives()
{
	// Row 0 becomes native 562, row 1 563 and row 2 564. A slot that already holds the function is
	// skipped, so a repeated call registers nothing twice.
	guard(RegisterVAzarNatives);
	// The fixed numbers compiled packages store for the three player lists.
	for (INT i = 0; i < 3; i++)
		if (GNatives[562 + i] != GUxUtilNatives[i].Func)
			GRegisterNative(562 + i, GUxUtilNatives[i].Func);
	unguard;
}

/*-----------------------------------------------------------------------------
    The aimed attachment.
-----------------------------------------------------------------------------*/

UBOOL AAimedAttachment::ComputeAim(FVector& NewLocation, FRotator& NewRotation) const
{
	APawn* Pawn = Instigator;
	if (!Pawn || Pawn->bDeleteMe)
		return 0;
	FRotator R = Pawn->Rotation;
	// A pawn that neither swims nor flies aims by its view pitch, kept in steps of 256: 64 becomes
	// 16384, a quarter turn up.
	if (Pawn->Physics != PHYS_Swimming && Pawn->Physics != PHYS_Flying)
		R.Pitch = INT(Pawn->ViewPitch) << 8;
	FVector O = BaseOffset;
	// The mask brings negative pitches into 0 to 65535, where values above 32768 look down. At
	// 49152, straight down, the drop is 16384 * DownPitchDrop / 16384, the full DownPitchDrop; at
	// 57344 it is half of that.
	const INT Pitch = R.Pitch & 65535;
	if (Pitch > 32768 && DownPitchDrop > 0.f)
		O.Z -= FLOAT(65536 - Pitch) * DownPitchDrop / 16384.f;
	const FLOAT CP = GMath.CosTab(R.Pitch), SP = GMath.SinTab(R.Pitch);
	const FLOAT CY = GMath.CosTab(R.Yaw), SY = GMath.SinTab(R.Yaw);
	const FVector D(CP * CY, CP * SY, SP);
	// The scale works on the world axes of the aim direction, and the base offset is added without
	// being turned by the pawn's rotation.
	NewLocation = Pawn->Location + FVector(D.X * AimOffsetScale.X, D.Y * AimOffsetScale.Y, D.Z * AimOffsetScale.Z) + O;
	NewRotation = R;
	// An infinite or NaN coordinate gives 0, and performPhysics then leaves the actor where it is.
	return std::isfinite(NewLocation.X) && std::isfinite(NewLocation.Y) && std::isfinite(NewLocation.Z);
}

void AAimedAttachment::performPhysics(FLOAT /*DeltaSeconds*/)
{
	guard(AAimedAttachment::performPhysics);
	if (!Instigator)
		return;
	const DWORD StartCycles = appCycles();
	FVector NewLocation;
	FRotator NewRotation;
	if (ComputeAim(NewLocation, NewRotation) && XLevel)
	{
		// The location is set first; the following move has a zero delta and so serves just to
		// apply the rotation.
		XLevel->FarMoveActor(this, NewLocation, 0, 1, 0);
		FCheckResult Hit(1.f);
		XLevel->MoveActor(this, FVector(0, 0, 0), NewRotation, Hit);
	}
	GStats.AddDword(GEngineStats.STATS_Game_Physics, appCycles() - StartCycles);
	unguard;
}
