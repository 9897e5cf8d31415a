// The package checksum database tool: builds, extends, lists and revises
// Packages.md5 and prints the digests of package files.
#include "Engine.h"
#include "ZrFile.h"

namespace
{
const TCHAR* SeparatorLine()
{
	return TEXT("==================================================");
}

// The text after the last word taken: its first character (the blank
// between them) is skipped.
const TCHAR* RestAfterWord(const TCHAR* Str)
{
	// At the end of the text the pointer stays on the terminator, so the result is an empty string
	// and never lies beyond it.
	return *Str ? Str + 1 : Str;
}

// The part after the last backslash or slash, or the whole name.
FString ShortName(const FString& Name)
{
	// Starting at -1 makes Mid(0) return the whole name when there is no separator. In
	// "../System/Core.u" the last one is at 9, and Mid(10) gives "Core.u".
	INT Cut = -1;
	for (INT i = 0; i < Name.Len(); i++)
		if (Name[i] == '\\' || Name[i] == '/')
			Cut = i;
	return Name.Mid(Cut + 1);
}

// The folder part of a search mask, with its separator, for joining the
// names FindFiles gives back.
FString MaskFolder(const FString& Mask)
{
	INT Cut = -1;
	for (INT i = 0; i < Mask.Len(); i++)
		if (Mask[i] == '\\' || Mask[i] == '/')
			Cut = i;
	return Mask.Left(Cut + 1);
}

// Every record inside Package, in object-table order.
TArray<UPackageCheckInfo*> RecordsIn(UObject* Package)
{
	TArray<UPackageCheckInfo*> Result;
	for (INT i = 0; i < UObject::GetObjectTableSize(); i++)
	{
		UObject* Obj = UObject::GetIndexedObject(i);
		// Slots of the object table can be empty, hence the test for null before the class and the
		// enclosing package are looked at.
		if (Obj && Obj != Package && Obj->IsA(UPackageCheckInfo::StaticClass()) && Obj->IsIn(Package))
			Result.AddItem(static_cast<UPackageCheckInfo*>(Obj));
	}
	return Result;
}

UObject* LoadDatabase()
{
	// Returns null when there is no database to load. The flags keep the loader quiet about that,
	// as each caller has its own answer: -a creates one, -s and -r say that it does not exist.
	return UObject::LoadPackage(nullptr, TEXT("Packages.md5"), LF_NoWarning | LF_Quiet);
}

UBOOL SaveDatabase(UObject* Package)
{
	// RF_Public selects what is saved, so a record must be created with that flag to reach the
	// file.
	return UObject::SavePackage(Package, nullptr, RF_Public, TEXT("Packages.md5"), GWarn);
}
} // namespace

void UMasterMD5Commandlet::Serialize(FArchive& Ar)
{
	guard(UMasterMD5Commandlet::Serialize);
	UCommandlet::Serialize(Ar);
	// Passes the references on so that the garbage collector, which finds objects by serializing
	// their holders, sees the records and the package as in use. The number of records is not
	// written, so this is no format to load the array from.
	for (INT i = 0; i < PackageChecks.Num(); i++)
		Ar << *reinterpret_cast<UObject**>(&PackageChecks(i));
	Ar << MD5Package;
	unguard;
}

// The first word picks the command, in either case of letter, and Str is left just behind it for
// the handler to go on from. Only -a, -c and -r can make the exit code 1.
INT UMasterMD5Commandlet::Main(const TCHAR* Parms)
{
	guard(UMasterMD5Commandlet::Main);
	GWarn->Log(SeparatorLine());
	GWarn->Log(TEXT(" MD5 Database Management"));
	GWarn->Log(SeparatorLine());
	GWarn->Log(TEXT(" "));
	const TCHAR* Str = Parms ? Parms : TEXT("");
	FString Word;
	ParseToken(Str, Word, 0);
	UBOOL Ok = 1;
	if (appStricmp(*Word, TEXT("-a")) == 0)
		Ok = AddPackagesToDatabase(0, Str);
	else if (appStricmp(*Word, TEXT("-c")) == 0)
		Ok = AddPackagesToDatabase(1, Str);
	else if (appStricmp(*Word, TEXT("-s")) == 0)
		ShowDatabase(Str);
	else if (appStricmp(*Word, TEXT("-r")) == 0)
		Ok = Revision(Str);
	else if (appStricmp(*Word, TEXT("-f")) == 0)
		FullMD5(Str);
	else if (appStricmp(*Word, TEXT("-q")) == 0)
		QuickMD5(Str);
	else if (appStricmp(*Word, TEXT("-p")) == 0)
		Pell(Str);
	else if (appStricmp(*Word, TEXT("-w")) == 0)
		Web(Str);
	else
		GWarn->Logf(TEXT("Unknown Command [%s]"), *Word);
	// A database that could not be written is a failed run, not a quiet one.
	return Ok ? 0 : 1;
	unguard;
}

// Create (-c) starts from an empty database, while -a extends the one on disk and falls back to a
// new one when none loads. Records are gathered in PackageChecks by ProcessDirectory, then listed
// and saved together at the end.
UBOOL UMasterMD5Commandlet::AddPackagesToDatabase(UBOOL Create, const TCHAR* Parms)
{
	guard(UMasterMD5Commandlet::AddPackagesToDatabase);
	PackageChecks.Empty();
	MD5Package = nullptr;
	if (!Create)
		if (UObject* Existing = LoadDatabase())
		{
			GWarn->Log(TEXT("Loading existing MD5 information..."));
			MD5Package = Existing;
			// ProcessDirectory looks for known GUIDs in this array only, so without this step
			// every stored package would be added a second time.
			PackageChecks = RecordsIn(Existing);
		}
	if (!MD5Package)
	{
		GWarn->Log(TEXT("Creating a new MD5 Database..."));
		MD5Package = CreatePackage(nullptr, TEXT("Packages"));
		if (!MD5Package)
		{
			GWarn->Log(TEXT("Failed!"));
			GIsRequestingExit = 1;
			return 0;
		}
	}

	// Every folder of the installation, then every folder under MD5 ("*":
	// folder names here have no extension).
	TArray<FString> Dirs = GFileManager->FindFiles(TEXT("../*"), 0, 1);
	// Parms goes unchanged to each folder, which reads the masks from the start again.
	for (INT i = 0; i < Dirs.Num(); i++)
		ProcessDirectory(*FString::Printf(TEXT("../%s/"), *Dirs(i)), Parms);
	TArray<FString> MD5Dirs = GFileManager->FindFiles(TEXT("../MD5/*"), 0, 1);
	for (INT i = 0; i < MD5Dirs.Num(); i++)
		ProcessDirectory(*FString::Printf(TEXT("../MD5/%s/"), *MD5Dirs(i)), Parms);

	GWarn->Log(SeparatorLine());
	GWarn->Logf(TEXT(" No of Packages in Array: %i"), PackageChecks.Num());
	GWarn->Log(SeparatorLine());
	FString Text;
	// An empty database is reported as revision level -1, since 0 is a level a record can really
	// have.
	INT Highest = -1;
	for (INT i = 0; i < PackageChecks.Num(); i++)
	{
		UPackageCheckInfo* Info = PackageChecks(i);
		GWarn->Logf(TEXT("  Package GUID: %s Revision: %i Native %i"), *Info->PackageID, Info->RevisionLevel,
		            Info->Native);
		for (INT j = 0; j < Info->AllowedIDs.Num(); j++)
			GWarn->Logf(TEXT("    MD5 #%i [%s]"), j, *Info->AllowedIDs(j));
		Highest = Info->RevisionLevel > Highest ? Info->RevisionLevel : Highest;
		// The text file gets only the first allowed digest of a package; the database keeps them
		// all.
		Text += Info->PackageID;
		Text += FString::Printf(TEXT("MD5=%s\n\n"), Info->AllowedIDs.Num() ? *Info->AllowedIDs(0) : TEXT(""));
	}
	GWarn->Log(SeparatorLine());
	GWarn->Logf(TEXT("This MD5 Database is at revision level %i"), Highest);

	// With no records Packages.txt is still written, as an empty file, so the list of an earlier
	// run does not remain. The database is saved whether or not this succeeded.
	const UBOOL TextSaved =
	    Text.Len() ? appSaveStringToFile(Text, TEXT("Packages.txt")) : appSaveArrayToFile(TArray<BYTE>(), TEXT("Packages.txt"));
	const UBOOL Saved = SaveDatabase(MD5Package);
	if (!TextSaved || !Saved)
		GWarn->Log(TEXT("Failed!"));
	GIsRequestingExit = 1;
	return TextSaved && Saved;
	unguard;
}

// Adds the files of one folder that match the masks in Parms. Packages are told apart by GUID and
// not by file name, so two differing files with one GUID become one record with two allowed
// digests.
void UMasterMD5Commandlet::ProcessDirectory(const TCHAR* Prefix, const TCHAR* Parms)
{
	guard(UMasterMD5Commandlet::ProcessDirectory);
	const TCHAR* Str = Parms;
	FString Mask;
	if (!ParseToken(Str, Mask, 0))
		appErrorf(TEXT("Source file(s) not specified"));
	// With "*.u 3 *.utx 4" the masks tried are "*.u" at revision 3, "3" at 0, "*.utx" at 4 and "4"
	// at 0. The two numbers do no harm unless a file bears that very name.
	for (;;)
	{
		// The number after the mask is read but not taken: it is also the
		// next mask (which normally matches nothing).
		const INT Rev = *Str ? appAtoi(Str + 1) : 0;
		TArray<FString> Files = GFileManager->FindFiles(*FString::Printf(TEXT("%s%s"), Prefix, *Mask), 1, 0);
		for (INT i = 0; i < Files.Num(); i++)
		{
			const FString File = FString(Prefix) + Files(i);
			FString Digest, Guid;
			// A file that yields no digest and GUID is passed over, and the others are still
			// taken.
			if (!DoQuickMD5(*File, Digest, Guid))
				continue;
			UPackageCheckInfo* Found = nullptr;
			for (INT j = 0; j < PackageChecks.Num() && !Found; j++)
				if (appStricmp(*PackageChecks(j)->PackageID, *Guid) == 0)
					Found = PackageChecks(j);
			if (!Found)
			{
				GLog->Logf(TEXT("Adding New GUID %s for %s"), *Guid, *File);
				GLog->Logf(TEXT("   Allowed MD5 0 [%s]"), *Digest);
				// The record is created inside MD5Package, where RecordsIn will look for it after
				// the next load, and is public so that SaveDatabase writes it.
				UPackageCheckInfo* Info = ConstructObject<UPackageCheckInfo>(UPackageCheckInfo::StaticClass(),
				                                                             MD5Package, NAME_None, RF_Public);
				PackageChecks.AddItem(Info);
				Info->PackageID = Guid;
				Info->AllowedIDs.Empty();
				// Placement new on a TArray appends an element and constructs it in place.
				new (Info->AllowedIDs) FString(Digest);
				Info->Native = 1;
				Info->RevisionLevel = Rev;
				continue;
			}
			GLog->Logf(TEXT("GUID %s already exists.. "), *Guid);
			UBOOL Allowed = 0;
			// Digests are compared with regard to case, GUIDs above without.
			for (INT j = 0; j < Found->AllowedIDs.Num() && !Allowed; j++)
				Allowed = appStrcmp(*Found->AllowedIDs(j), *Digest) == 0;
			if (Allowed)
				GLog->Logf(TEXT("   MD5 %s is already allowed"), *Digest);
			else
			{
				// Num() is read before the append and so is the index the new digest gets. The
				// record keeps its revision level here; Rev counts for new records only.
				GLog->Logf(TEXT("   Allowed MD5 %i [%s]"), Found->AllowedIDs.Num(), *Digest);
				new (Found->AllowedIDs) FString(Digest);
			}
		}
		if (!ParseToken(Str, Mask, 0))
			break;
	}
	unguard;
}

void UMasterMD5Commandlet::ShowDatabase(const TCHAR* Parms)
{
	guard(UMasterMD5Commandlet::ShowDatabase);
	// Brief needs the rest of the line to be exactly "-b", in either case. It then prints one
	// tab-separated line for each digest and no headings, so a record without digests does not
	// show.
	const UBOOL Brief = appStricmp(RestAfterWord(Parms), TEXT("-b")) == 0;
	UObject* Package = LoadDatabase();
	if (!Package)
	{
		GWarn->Log(TEXT("Master MD5 Database does not exist!"));
		GIsRequestingExit = 1;
		return;
	}
	if (!Brief)
	{
		GWarn->Log(TEXT("Loading existing MD5 information..."));
		GWarn->Log(TEXT(" "));
	}
	INT Count = 0, Highest = -1;
	const TArray<UPackageCheckInfo*> Records = RecordsIn(Package);
	for (INT i = 0; i < Records.Num(); i++)
	{
		UPackageCheckInfo* Info = Records(i);
		if (!Brief)
			GWarn->Logf(TEXT("GUID: %s [rl=%i]"), *Info->PackageID, Info->RevisionLevel);
		for (INT j = 0; j < Info->AllowedIDs.Num(); j++)
			if (Brief)
				GWarn->Logf(TEXT("%s\t%s\t%i"), *Info->PackageID, *Info->AllowedIDs(j), Info->RevisionLevel);
			else
				GWarn->Logf(TEXT("    id %i: %s"), j, *Info->AllowedIDs(j));
		Count++;
		Highest = Info->RevisionLevel > Highest ? Info->RevisionLevel : Highest;
	}
	if (!Brief)
	{
		GWarn->Log(SeparatorLine());
		GWarn->Logf(TEXT(" No of Packages in database: %i"), Count);
		GWarn->Logf(TEXT(" Highest Revision Level    : %i"), Highest);
		GWarn->Log(SeparatorLine());
	}
	GIsRequestingExit = 1;
	unguard;
}

// Gives every record in the database the same level; there is no way here to pick one package. The
// result tells only whether a save failed, so an illegal number or an absent database is reported
// but still returns 1.
UBOOL UMasterMD5Commandlet::Revision(const TCHAR* Parms)
{
	guard(UMasterMD5Commandlet::Revision);
	const TCHAR* Rest = RestAfterWord(Parms);
	// Text that does not begin with a number is read as 0, and 0 is a level like any other.
	const INT Number = appAtoi(Rest);
	GLog->Logf(TEXT("Revision::Parms [%s][%i]"), Rest, Number);
	UBOOL Ok = 1;
	if (Number < 0)
		GWarn->Log(TEXT("Illegal revision number"));
	else if (UObject* Package = LoadDatabase())
	{
		GWarn->Log(TEXT("Loading existing MD5 information..."));
		GWarn->Log(TEXT(" "));
		const TArray<UPackageCheckInfo*> Records = RecordsIn(Package);
		for (INT i = 0; i < Records.Num(); i++)
		{
			Records(i)->RevisionLevel = Number;
			GWarn->Logf(TEXT("Setting [%s] to revision level %i"), *Records(i)->PackageID, Number);
		}
		Ok = SaveDatabase(Package);
		if (!Ok)
			GWarn->Log(TEXT("Failed!"));
		else
		{
			GWarn->Log(SeparatorLine());
			GWarn->Log(TEXT(" Database Updated"));
			GWarn->Log(SeparatorLine());
		}
	}
	else
		GWarn->Log(TEXT("Master MD5 Database does not exist!"));
	GIsRequestingExit = 1;
	return Ok;
	unguard;
}

// Digests every byte of the file and then opens it again to read the GUID from the package header.
// Nothing is printed unless both succeed, so a file that is no readable package gives no digest
// either.
void UMasterMD5Commandlet::FullMD5(const TCHAR* Parms)
{
	guard(UMasterMD5Commandlet::FullMD5);
	const TCHAR* Filename = RestAfterWord(Parms);
	GWarn->Logf(TEXT("Performing full MD5 on %s"), Filename);
	GWarn->Log(TEXT(" "));
	auto CannotOpen = [Filename]()
	{
		GWarn->Logf(TEXT("  ERROR: Could not open %s for reading!"), Filename);
		GWarn->Log(TEXT(" "));
	};
	FArchive* Ar = GFileManager->CreateFileReader(Filename, 0, GNull);
	if (!Ar)
		return CannotOpen();
	FMD5Context Ctx;
	appMD5Init(&Ctx);
	TArray<BYTE> Buffer;
	Buffer.Add(65535);
	// The file goes through the digest in pieces, which gives the same result as one large read. A
	// file of 150000 bytes is read as 65535, 65535 and 18930; a read error ends the loop early.
	for (INT Left = Ar->TotalSize(); Left > 0 && !Ar->IsError();)
	{
		const INT Piece = Left < Buffer.Num() ? Left : Buffer.Num();
		Ar->Serialize(Buffer.GetData(), Piece);
		appMD5Update(&Ctx, Buffer.GetData(), Piece);
		Left -= Piece;
	}
	// The error state has to be taken before the reader is deleted.
	const UBOOL ReadFailed = Ar->IsError();
	delete Ar;
	BYTE Digest[16];
	appMD5Final(Digest, &Ctx);
	if (ReadFailed)
		return CannotOpen();

	// The first reader stands at the end of the file, and the summary lies at its start.
	FArchive* Summary = GFileManager->CreateFileReader(Filename, 0, GNull);
	if (!Summary)
		return CannotOpen();
	FPackageFileSummary Sum;
	*Summary << Sum;
	const UBOOL SummaryFailed = Summary->IsError();
	delete Summary;
	if (SummaryFailed)
		return CannotOpen();
	FString Text;
	// Each byte becomes two lower-case digits, 10 becoming "0a", so the text is always 32
	// characters long.
	for (INT i = 0; i < 16; i++)
		Text += FString::Printf(TEXT("%02x"), INT(Digest[i]));
	GWarn->Logf(TEXT(" GUID = [%08X%08X%08X%08X]"), Sum.Guid.A, Sum.Guid.B, Sum.Guid.C, Sum.Guid.D);
	GWarn->Logf(TEXT("  MD5 = [%s]"), *Text);
	GWarn->Log(TEXT(" "));
	unguard;
}

void UMasterMD5Commandlet::QuickMD5(const TCHAR* Parms)
{
	guard(UMasterMD5Commandlet::QuickMD5);
	const TCHAR* Filename = RestAfterWord(Parms);
	GWarn->Logf(TEXT("Performing Quick MD5 on %s"), Filename);
	GWarn->Log(TEXT(" "));
	FString Digest, Guid;
	if (DoQuickMD5(Filename, Digest, Guid))
	{
		GWarn->Logf(TEXT("  MD5 = [%s]"), *Digest);
		GWarn->Log(TEXT(" "));
	}
	unguard;
}

// Writes Value to Out as an SQL string in single quotes, with quotes inside it doubled: O'Neil
// becomes 'O''Neil'. When it returns 0, Out holds an unfinished string and must not be used.
UBOOL UMasterMD5Commandlet::QuoteSqlText(const TCHAR* Value, FString& Out)
{
	Out = TEXT("'");
	for (const TCHAR* P = Value; *P; P++)
	{
		// Some SQL servers read a backslash as an escape, which would change where the string
		// ends, and a line break would split the statement. Such text is refused rather than
		// altered.
		if (*P == '\\' || *P < 0x20 || *P == 0x7F)
			return 0;
		if (*P == '\'')
			Out += TEXT("'");
		Out += FString::Chr(*P);
	}
	Out += TEXT("'");
	return 1;
}

// Prints one INSERT statement for each matching file and touches no database itself. A file that
// can't be read or quoted is reported and skipped, and the rest go on.
void UMasterMD5Commandlet::Pell(const TCHAR* Parms)
{
	guard(UMasterMD5Commandlet::Pell);
	GWarn->Log(TEXT("Dumping MD5 for Master Server"));
	GWarn->Log(TEXT(" "));
	const TCHAR* Str = Parms;
	FString Mask, RevWord;
	if (!ParseToken(Str, Mask, 0))
		appErrorf(TEXT("Source file(s) not specified"));
	if (!ParseToken(Str, RevWord, 0))
		appErrorf(TEXT("Revision not specified"));
	// Whatever follows the revision is the description, blanks included. "*.u 3 Base set" gives
	// mask "*.u", revision "3" and "Base set", and the row for Core.u is described as "Base set
	// Core.u".
	const FString Description = RestAfterWord(Str);
	GWarn->Logf(TEXT("Parms: %s %s %s"), *Mask, *RevWord, *Description);
	const FString Folder = MaskFolder(Mask);
	TArray<FString> Files = GFileManager->FindFiles(*Mask, 1, 0);
	for (INT i = 0; i < Files.Num(); i++)
	{
		const FString File = Folder + Files(i);
		FString Digest, Guid;
		if (!DoQuickMD5(*File, Digest, Guid))
		{
			GWarn->Logf(TEXT("  Error loaded %s"), *File);
			continue;
		}
		FString QGuid, QDigest, QDescription;
		if (!QuoteSqlText(*Guid, QGuid) || !QuoteSqlText(*Digest, QDigest) ||
		    !QuoteSqlText(*(Description + TEXT(" ") + ShortName(File)), QDescription))
		{
			GWarn->Logf(NAME_Warning, TEXT("Skipping %s: the description holds a backslash or a control character"),
			            *File);
			continue;
		}
		// The revision goes in as a number from appAtoi, so it needs no quoting whatever the word
		// was.
		GWarn->Logf(TEXT("INSERT INTO packagemd5 (guid, md5, revision, description) VALUES (%s, %s, %i, %s);"),
		            *QGuid, *QDigest, appAtoi(*RevWord), *QDescription);
	}
	unguard;
}

// Reads the same kind of mask as Pell but prints plain lines of GUID, digest and short file name,
// with no revision or description.
void UMasterMD5Commandlet::Web(const TCHAR* Parms)
{
	guard(UMasterMD5Commandlet::Web);
	GWarn->Log(TEXT("Dumping MD5 for Master Server in Web format"));
	GWarn->Log(TEXT(" "));
	const TCHAR* Str = Parms;
	FString Mask;
	if (!ParseToken(Str, Mask, 0))
		appErrorf(TEXT("Source file(s) not specified"));
	GWarn->Logf(TEXT("Parms: %s"), *Mask);
	GWarn->Log(TEXT("-----------------"));
	const FString Folder = MaskFolder(Mask);
	TArray<FString> Files = GFileManager->FindFiles(*Mask, 1, 0);
	for (INT i = 0; i < Files.Num(); i++)
	{
		const FString File = Folder + Files(i);
		FString Digest, Guid;
		if (DoQuickMD5(*File, Digest, Guid))
			GWarn->Logf(TEXT("%s %s %s"), *Guid, *Digest, *ShortName(File));
		else
			GWarn->Logf(TEXT("  Error loaded %s"), *File);
	}
	GWarn->Log(TEXT("-----------------"));
	unguard;
}
