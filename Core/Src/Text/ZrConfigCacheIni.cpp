// The ini file cache.
#include "ZrConfigCacheIni.h"

#include "ZrMalloc.h"
#include "ZrChar.h"
#include "ZrIniFileIO.h"
#include "ZrOutputDevice.h"

FConfigCache* GConfig = nullptr;

/*-----------------------------------------------------------------------------
    Names.
-----------------------------------------------------------------------------*/

FString appIniFilename(const TCHAR* Filename)
{
	guard(appIniFilename);
	FString Result(Filename ? Filename : TEXT(""));
	const INT Len = Result.Len();
	const UBOOL HasExt = Len > 4 && (Result[Len - 4] == '.' || Result[Len - 5] == '.');
	if (!HasExt)
		Result += TEXT(".ini");
	return Result;
	unguard;
}

namespace
{
// The keys whose merged lines add to a list rather than replace.
UBOOL IsListKey(const TCHAR* Key, INT KeyLen)
{
	static const TCHAR* const ListKeys[] = {TEXT("paths"), TEXT("serveractors"), TEXT("serverpackages"),
	                                        TEXT("suppress"), TEXT("editpackages")};
	for (const TCHAR* L : ListKeys)
		if (appStrlen(L) == KeyLen && appStrnicmp(Key, L, KeyLen) == 0)
			return 1;
	return 0;
}

// True when Name equals Given ignoring case, or Name's part before its
// first dot does.
UBOOL FlushSelects(const FString& Name, const TCHAR* Given)
{
	if (appStricmp(*Name, Given) == 0)
		return 1;
	const INT Dot = Name.InStr(TEXT("."));
	if (Dot < 0)
		return 0;
	const INT GivenLen = appStrlen(Given);
	return GivenLen == Dot && appStrnicmp(*Name, Given, Dot) == 0;
}
} // namespace

/*-----------------------------------------------------------------------------
    FConfigSection.
-----------------------------------------------------------------------------*/

FString* FConfigSection::FindValue(const TCHAR* Key)
{
	const TCHAR* K = Key ? Key : TEXT("");
	for (INT i = Hash[appStrihash(K) & (HashSlots - 1)]; i != INDEX_NONE; i = Pairs(i).HashLink)
		if (appStricmp(*Pairs(i).Key, K) == 0)
			return &Pairs(i).Value;
	return nullptr;
}

const FString* FConfigSection::FindValue(const TCHAR* Key) const
{
	return const_cast<FConfigSection*>(this)->FindValue(Key);
}

/*-----------------------------------------------------------------------------
    FConfigFile.
-----------------------------------------------------------------------------*/

FConfigSection* FConfigFile::FindSection(const TCHAR* Name)
{
	const TCHAR* N = Name ? Name : TEXT("");
	for (INT i = Hash[appStrihash(N) & (HashSlots - 1)]; i != INDEX_NONE; i = Pairs(i).HashLink)
		if (appStricmp(*Pairs(i).Key, N) == 0)
			return &Pairs(i).Value;
	return nullptr;
}

FConfigSection& FConfigFile::FindOrAddSection(const TCHAR* Name)
{
	guard(FConfigFile::FindOrAddSection);
	FConfigSection* Sec = FindSection(Name);
	if (Sec)
		return *Sec;
	return Add(Name ? Name : TEXT(""), FConfigSection());
	unguard;
}

void FConfigFile::ParseText(const TCHAR* Text, INT Len, UBOOL Merge)
{
	guard(FConfigFile::ParseText);
	// Sections are found again by name for every pair: adding a section
	// moves the others.
	FString SectionName;
	UBOOL InSection = 0;
	INT Pos = 0;
	while (Pos < Len)
	{
		// One line: up to the next carriage return or line feed.
		const INT Start = Pos;
		while (Pos < Len && Text[Pos] != '\r' && Text[Pos] != '\n')
			Pos++;
		INT LineLen = Pos - Start;
		while (Pos < Len && (Text[Pos] == '\r' || Text[Pos] == '\n'))
			Pos++;
		if (LineLen > MAX_INI_LINE)
			LineLen = MAX_INI_LINE;
		if (LineLen == 0)
			continue;
		const TCHAR* Line = Text + Start;

		if (LineLen >= 2 && Line[0] == '[' && Line[LineLen - 1] == ']')
		{
			SectionName = FString(LineLen - 2, Line + 1);
			FindOrAddSection(*SectionName);
			InSection = 1;
			continue;
		}
		if (!InSection)
			continue;
		INT Eq = 0;
		while (Eq < LineLen && Line[Eq] != '=')
			Eq++;
		if (Eq == LineLen)
			continue;

		const TCHAR* Value = Line + Eq + 1;
		INT ValueLen = LineLen - Eq - 1;
		while (ValueLen > 0 && Value[ValueLen - 1] == ' ')
			ValueLen--;
		if (ValueLen >= 2 && Value[0] == '"' && Value[ValueLen - 1] == '"')
		{
			Value++;
			ValueLen -= 2;
		}

		const FString Key(Eq, Line);
		const FString Val(ValueLen, Value);
		FConfigSection* Sec = FindSection(*SectionName);
		if (!Sec)
			Sec = &FindOrAddSection(*SectionName);
		if (Merge && !IsListKey(Line, Eq))
		{
			if (FString* Existing = Sec->FindValue(*Key))
			{
				*Existing = Val;
				continue;
			}
		}
		Sec->Add(*Key, *Val);
	}
	unguard;
}

void FConfigFile::ReadText(const TCHAR* Text, INT Len)
{
	guard(FConfigFile::ReadText);
	Empty();
	ParseText(Text, Len, 0);
	unguard;
}

void FConfigFile::CombineText(const TCHAR* Text, INT Len)
{
	guard(FConfigFile::CombineText);
	ParseText(Text, Len, 1);
	unguard;
}

namespace
{
// A key or value as written: control characters (a line break in a value
// set from script) become blanks, so that no value can start a line of its
// own.
FString IniPlainText(const FString& In)
{
	FString Out = In;
	for (INT i = 0; i < Out.Len(); i++)
		if ((*Out)[i] < 0x20 || (*Out)[i] == 0x7F)
			Out.GetCharArray()(i) = ' ';
	return Out;
}
} // namespace

FString FConfigFile::GetText() const
{
	guard(FConfigFile::GetText);
	const TCHAR* Quote = Quotes ? TEXT("\"") : TEXT("");
	FString Text;
	for (TConstIterator It(*this); It; ++It)
	{
		Text += TEXT("[");
		Text += IniPlainText(It.Key());
		Text += TEXT("]\n");
		for (FConfigSection::TConstIterator P(It.Value()); P; ++P)
		{
			Text += IniPlainText(FString(*P.Key()));
			Text += TEXT("=");
			Text += Quote;
			Text += IniPlainText(P.Value());
			Text += Quote;
			Text += TEXT("\n");
		}
		Text += TEXT("\n");
	}
	return Text;
	unguard;
}

void FConfigFile::Read(const TCHAR* Filename)
{
	guard(FConfigFile::Read);
	Empty();
	FString Text;
	if (appIniLoadText(Text, Filename))
		ParseText(*Text, Text.Len(), 0);
	unguard;
}

void FConfigFile::Combine(const TCHAR* Filename)
{
	guard(FConfigFile::Combine);
	FString Text;
	if (appIniLoadText(Text, Filename))
		ParseText(*Text, Text.Len(), 1);
	unguard;
}

UBOOL FConfigFile::Write(const TCHAR* Filename)
{
	guard(FConfigFile::Write);
	if (!Dirty || NoSave)
		return 1;
	const FString Text = GetText();
	// Dirty stays set when the save fails, so a later flush tries again.
	const UBOOL Saved = appIniSaveText(Text, Filename);
	if (Saved)
		Dirty = 0;
	return Saved;
	unguard;
}

/*-----------------------------------------------------------------------------
    FConfigCacheIni.
-----------------------------------------------------------------------------*/

void* FConfigCacheIni::operator new(SIZE_T Size)
{
	return GMalloc->Malloc(Size, TEXT("new"));
}

void FConfigCacheIni::operator delete(void* Ptr)
{
	if (Ptr)
		GMalloc->Free(Ptr);
}

FConfigCache* FConfigCacheIni::Factory()
{
	guard(FConfigCacheIni::Factory);
	return new FConfigCacheIni();
	unguard;
}

FConfigCacheIni::~FConfigCacheIni() noexcept(false)
{
	guard(FConfigCacheIni::~FConfigCacheIni);
	Flush(1);
	unguard;
}

const TCHAR* FConfigCacheIni::ResolveInto(const TCHAR* Filename, TCHAR* Buffer, INT Size) const
{
	const TCHAR* Name = Filename ? Filename : *SystemIni;
	const INT Len = appStrlen(Name);
	if (Len + 5 > Size)
		return nullptr;
	appMemcpy(Buffer, Name, (Len + 1) * sizeof(TCHAR));
	const UBOOL HasExt = Len > 4 && (Name[Len - 4] == '.' || Name[Len - 5] == '.');
	if (!HasExt)
		appStrcpy(Buffer + Len, TEXT(".ini"));
	if (appStricmp(Buffer, TEXT("User.ini")) == 0)
		return *UserIni;
	if (appStricmp(Buffer, TEXT("System.ini")) == 0)
		return *SystemIni;
	return Buffer;
}

FString FConfigCacheIni::ResolveFilename(const TCHAR* Filename) const
{
	guard(FConfigCacheIni::ResolveFilename);
	TCHAR Buffer[64];
	if (const TCHAR* Resolved = ResolveInto(Filename, Buffer, ARRAY_COUNT(Buffer)))
		return Resolved;
	FString Name = appIniFilename(Filename ? Filename : *SystemIni);
	if (appStricmp(*Name, TEXT("User.ini")) == 0)
		return UserIni;
	if (appStricmp(*Name, TEXT("System.ini")) == 0)
		return SystemIni;
	return Name;
	unguard;
}

FConfigFile* FConfigCacheIni::FindCached(const TCHAR* Name)
{
	for (INT i = Hash[appStrihash(Name) & (HashSlots - 1)]; i != INDEX_NONE; i = Pairs(i).HashLink)
		if (appStricmp(*Pairs(i).Key, Name) == 0)
			return &Pairs(i).Value;
	return nullptr;
}

FConfigFile* FConfigCacheIni::Find(const TCHAR* Filename, UBOOL CreateIfNotFound)
{
	guard(FConfigCacheIni::Find);
	// The usual short names resolve without allocating.
	TCHAR Buffer[256];
	const TCHAR* Quick = ResolveInto(Filename, Buffer, ARRAY_COUNT(Buffer));
	const FString Long = Quick ? FString() : ResolveFilename(Filename);
	const TCHAR* Name = Quick ? Quick : *Long;
	if (FConfigFile* Cached = FindCached(Name))
		return Cached;
	if (!CreateIfNotFound && appIniFileSize(Name) < 0)
		return nullptr;
	// The name may live in one of our own strings: copy it before adding.
	const FString Key(Name);
	FConfigFile& File = Add(*Key, FConfigFile());
	File.Read(*Key);
	return &File;
	unguard;
}

void FConfigCacheIni::Forget(const TCHAR* Name)
{
	guard(FConfigCacheIni::Forget);
	for (TIterator It(*this); It; ++It)
		if (appStricmp(*It.Key(), Name) == 0)
			It.RemoveCurrent();
	unguard;
}

void FConfigCacheIni::ForgetAll()
{
	guard(FConfigCacheIni::ForgetAll);
	TMap<FString, FConfigFile>::Empty();
	unguard;
}

UBOOL FConfigCacheIni::GetBool(const TCHAR* Section, const TCHAR* Key, UBOOL& Value, const TCHAR* Filename)
{
	guard(FConfigCacheIni::GetBool);
	TCHAR Text[80];
	if (!GetString(Section, Key, Text, ARRAY_COUNT(Text), Filename))
		return 0;
	if (appStricmp(Text, TEXT("True")) == 0)
		Value = 1;
	else
		Value = appAtoi(Text) == 1;
	return 1;
	unguard;
}

UBOOL FConfigCacheIni::GetInt(const TCHAR* Section, const TCHAR* Key, INT& Value, const TCHAR* Filename)
{
	guard(FConfigCacheIni::GetInt);
	TCHAR Text[80];
	if (!GetString(Section, Key, Text, ARRAY_COUNT(Text), Filename))
		return 0;
	Value = appAtoi(Text);
	return 1;
	unguard;
}

UBOOL FConfigCacheIni::GetFloat(const TCHAR* Section, const TCHAR* Key, FLOAT& Value, const TCHAR* Filename)
{
	guard(FConfigCacheIni::GetFloat);
	TCHAR Text[80];
	if (!GetString(Section, Key, Text, ARRAY_COUNT(Text), Filename))
		return 0;
	Value = appAtof(Text);
	return 1;
	unguard;
}

UBOOL FConfigCacheIni::GetString(const TCHAR* Section, const TCHAR* Key, TCHAR* Value, INT Size, const TCHAR* Filename)
{
	guard(FConfigCacheIni::GetString);
	if (Size < 1 || !Value)
		return 0;
	*Value = 0;
	FConfigFile* File = Find(Filename, 0);
	if (!File)
		return 0;
	FConfigSection* Sec = File->FindSection(Section);
	if (!Sec)
		return 0;
	const FString* Found = Sec->FindValue(Key);
	if (!Found)
		return 0;
	appStrncpy(Value, **Found, Size);
	return 1;
	unguard;
}

UBOOL FConfigCacheIni::GetString(const TCHAR* Section, const TCHAR* Key, FString& Str, const TCHAR* Filename)
{
	guard(FConfigCacheIni::GetStringString);
	TCHAR Text[4096];
	const UBOOL Result = GetString(Section, Key, Text, ARRAY_COUNT(Text), Filename);
	Str = Text;
	return Result;
	unguard;
}

const TCHAR* FConfigCacheIni::GetStr(const TCHAR* Section, const TCHAR* Key, const TCHAR* Filename)
{
	guard(FConfigCacheIni::GetStr);
	TCHAR* Result = appStaticString1024();
	GetString(Section, Key, Result, ROTATING_BUFFER_CHARS, Filename);
	return Result;
	unguard;
}

UBOOL FConfigCacheIni::GetSection(const TCHAR* Section, TCHAR* Value, INT Size, const TCHAR* Filename)
{
	guard(FConfigCacheIni::GetSection);
	if (Size < 1 || !Value)
		return 0;
	*Value = 0;
	FConfigFile* File = Find(Filename, 0);
	if (!File)
		return 0;
	FConfigSection* Sec = File->FindSection(Section);
	if (!Sec)
		return 0;
	SQWORD Pos = 0;
	for (FConfigSection::TConstIterator It(*Sec); It; ++It)
	{
		const INT KeyLen = It.Key().Len();
		const INT ValueLen = It.Value().Len();
		// The pair, its terminator and the list's final terminator.
		if (Pos + KeyLen + 1 + ValueLen + 2 > Size)
			break;
		appMemcpy(Value + Pos, *It.Key(), KeyLen * sizeof(TCHAR));
		Pos += KeyLen;
		Value[Pos++] = '=';
		appMemcpy(Value + Pos, *It.Value(), ValueLen * sizeof(TCHAR));
		Pos += ValueLen;
		Value[Pos++] = 0;
	}
	Value[Pos] = 0;
	return 1;
	unguard;
}

FConfigSection* FConfigCacheIni::GetSectionPrivate(const TCHAR* Section, UBOOL Force, UBOOL Const,
                                                   const TCHAR* Filename)
{
	guard(FConfigCacheIni::GetSectionPrivate);
	FConfigFile* File = Find(Filename, Force);
	if (!File)
		return nullptr;
	FConfigSection* Sec = File->FindSection(Section);
	if (!Sec && Force)
		Sec = &File->FindOrAddSection(Section);
	if (!Sec)
		return nullptr;
	if (Force || !Const)
		File->Dirty = 1;
	return Sec;
	unguard;
}

void FConfigCacheIni::EmptySection(const TCHAR* Section, const TCHAR* Filename)
{
	guard(FConfigCacheIni::EmptySection);
	// The aliases are resolved before the file is chosen, so that "User"
	// flushes or deletes the user ini itself.
	const FString Name = ResolveFilename(Filename);
	FConfigFile* File = Find(*Name, 0);
	if (!File)
		return;
	FConfigSection* Sec = File->FindSection(Section);
	if (!Sec)
		return;
	Sec->Empty();
	File->Remove(Section ? Section : TEXT(""));
	if (File->Num())
	{
		File->Dirty = 1;
		Flush(0, *Name);
	}
	else
	{
		appIniDeleteFile(*Name);
	}
	unguard;
}

UBOOL FConfigCacheIni::GetSectionNames(TArray<FString>& Names, const TCHAR* Filename)
{
	guard(FConfigCacheIni::GetSectionNames);
	Names.Empty();
	FConfigFile* File = Find(Filename, 0);
	if (!File)
		return 0;
	for (FConfigFile::TConstIterator It(*File); It; ++It)
		::new (Names) FString(It.Key());
	return Names.Num() > 0;
	unguard;
}

void FConfigCacheIni::SetBool(const TCHAR* Section, const TCHAR* Key, UBOOL Value, const TCHAR* Filename)
{
	guard(FConfigCacheIni::SetBool);
	SetString(Section, Key, Value ? TEXT("True") : TEXT("False"), Filename, 1);
	unguard;
}

void FConfigCacheIni::SetInt(const TCHAR* Section, const TCHAR* Key, INT Value, const TCHAR* Filename)
{
	guard(FConfigCacheIni::SetInt);
	TCHAR Text[32];
	appSnprintf(Text, ARRAY_COUNT(Text), TEXT("%i"), Value);
	SetString(Section, Key, Text, Filename, 1);
	unguard;
}

void FConfigCacheIni::SetFloat(const TCHAR* Section, const TCHAR* Key, FLOAT Value, const TCHAR* Filename)
{
	guard(FConfigCacheIni::SetFloat);
	const FString Text = FString::Printf(TEXT("%f"), DOUBLE(Value));
	SetString(Section, Key, *Text, Filename, 1);
	unguard;
}

void FConfigCacheIni::SetString(const TCHAR* Section, const TCHAR* Key, const TCHAR* Value, const TCHAR* Filename,
                                UBOOL Replace)
{
	guard(FConfigCacheIni::SetString);
	const TCHAR* V = Value ? Value : TEXT("");
	FConfigFile* File = Find(Filename, 1);
	FConfigSection& Sec = File->FindOrAddSection(Section);
	FString* Existing = Replace ? Sec.FindValue(Key) : nullptr;
	if (Existing)
	{
		// Compared exactly: a change of letter case alone (a password) is a
		// change.
		if (appStrcmp(**Existing, V) != 0)
		{
			*Existing = V;
			File->Dirty = 1;
		}
	}
	else
	{
		Sec.Add(Key ? Key : TEXT(""), V);
		File->Dirty = 1;
	}
	unguard;
}

void FConfigCacheIni::Flush(UBOOL Read, const TCHAR* Filename)
{
	guard(FConfigCacheIni::Flush);
	for (INT i = 0; i < Pairs.Num(); i++)
		if (!Filename || FlushSelects(Pairs(i).Key, Filename))
			Pairs(i).Value.Write(*Pairs(i).Key);
	if (Read)
	{
		if (Filename)
			Forget(Filename);
		else
			ForgetAll();
	}
	unguard;
}

void FConfigCacheIni::UnloadFile(const TCHAR* Filename)
{
	guard(FConfigCacheIni::UnloadFile);
	// Forgets the file the name stands for ("User" is the user ini) as well
	// as any entry cached under the name as given.
	const FString Name = ResolveFilename(Filename);
	Forget(*Name);
	if (Filename)
		Forget(Filename);
	unguard;
}

void FConfigCacheIni::Detach(const TCHAR* Filename)
{
	guard(FConfigCacheIni::Detach);
	Find(Filename, 1)->NoSave = 1;
	unguard;
}

void FConfigCacheIni::Init(const TCHAR* InSystem, const TCHAR* InUser, UBOOL /*RequireConfig*/)
{
	guard(FConfigCacheIni::Init);
	SystemIni = InSystem ? InSystem : TEXT("");
	UserIni = InUser ? InUser : TEXT("");
	unguard;
}

void FConfigCacheIni::Exit()
{
	guard(FConfigCacheIni::Exit);
	Flush(1);
	unguard;
}

void FConfigCacheIni::Dump(FOutputDevice& Ar)
{
	guard(FConfigCacheIni::Dump);
	Ar.Log(TEXT("Files map:"));
	TMap<FString, FConfigFile>::Dump(Ar);
	unguard;
}
