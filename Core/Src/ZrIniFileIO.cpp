// Whole-file access of the ini cache, on POSIX calls.
#include "ZrIniFileIO.h"

#include "ZrChar.h"
#include "ZrTemplate.h"

#include <cerrno>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
// Keeps the low byte of each character, so 0x00E9 becomes the byte 0xE9. A null name gives an
// empty string, which each caller here turns into its failure result.
std::string NativeName(const TCHAR* Filename)
{
	std::string Out;
	for (const TCHAR* S = Filename; S && *S; S++)
		Out += static_cast<char>(*S & 0xFF);
	return Out;
}
} // namespace

INT appIniFileSize(const TCHAR* Filename)
{
	guard(appIniFileSize);
	struct stat St;
	const std::string Name = NativeName(Filename);
	if (Name.empty() || stat(Name.c_str(), &St) != 0 || !S_ISREG(St.st_mode))
		return -1;
	// A size beyond an INT is reported as MAXINT, since -1 already means no regular file.
	return St.st_size > MAXINT ? MAXINT : static_cast<INT>(St.st_size);
	unguard;
}

UBOOL appIniLoadText(FString& Result, const TCHAR* Filename)
{
	guard(appIniLoadText);
	Result.Empty();
	const std::string Name = NativeName(Filename);
	if (Name.empty())
		return 0;
	const int Fd = open(Name.c_str(), O_RDONLY | O_CLOEXEC);
	if (Fd < 0)
		return 0;
	struct stat St;
	// Asking the open descriptor, not the name, makes the check apply to the very file that is
	// read.
	if (fstat(Fd, &St) != 0 || !S_ISREG(St.st_mode) || St.st_size > MAX_INI_FILE_BYTES)
	{
		close(Fd);
		return 0;
	}
	TArray<BYTE> Bytes;
	Bytes.Add(static_cast<INT>(St.st_size));
	INT Got = 0;
	// A read may deliver less than asked or be interrupted by a signal, so it repeats until the
	// buffer is full, the file ends or an error comes.
	while (Got < Bytes.Num())
	{
		const ssize_t N = read(Fd, &Bytes(Got), Bytes.Num() - Got);
		if (N < 0 && errno == EINTR)
			continue;
		if (N <= 0)
			break;
		Got += static_cast<INT>(N);
	}
	close(Fd);
	const INT Size = Got;
	TArray<TCHAR>& Chars = Result.GetCharArray();
	// A byte order mark and an even size mean 2-byte text: FF FE 41 00 gives the single character
	// 0x0041. Anything else is taken as one character per byte.
	if (Size >= 2 && Size % 2 == 0 &&
	    ((Bytes(0) == 0xFF && Bytes(1) == 0xFE) || (Bytes(0) == 0xFE && Bytes(1) == 0xFF)))
	{
		const UBOOL Little = Bytes(0) == 0xFF;
		const INT Count = Size / 2 - 1;
		Chars.Add(Count + 1);
		for (INT i = 0; i < Count; i++)
		{
			const BYTE A = Bytes(2 + 2 * i), B = Bytes(3 + 2 * i);
			Chars(i) = Little ? static_cast<TCHAR>(A | (B << 8)) : static_cast<TCHAR>(B | (A << 8));
		}
		Chars(Count) = 0;
	}
	else
	{
		Chars.Add(Size + 1);
		for (INT i = 0; i < Size; i++)
			Chars(i) = Bytes(i);
		Chars(Size) = 0;
	}
	// A lone terminator is removed, because an empty FString holds no elements.
	if (Chars.Num() == 1)
		Result.Empty();
	// After a short read Result still holds the part that arrived.
	return Got == Bytes.Num();
	unguard;
}

UBOOL appIniSaveText(const FString& Text, const TCHAR* Filename)
{
	guard(appIniSaveText);
	if (Text.Len() == 0)
		return 0;
	const std::string Name = NativeName(Filename);
	if (Name.empty())
		return 0;
	TArray<BYTE> Bytes;
	// Writes what appIniLoadText can read back: single bytes, or FF FE and then the low byte
	// first.
	if (appIsPureAnsi(*Text))
	{
		Bytes.Add(Text.Len());
		for (INT i = 0; i < Text.Len(); i++)
			Bytes(i) = static_cast<BYTE>(Text[i]);
	}
	else
	{
		Bytes.Add(2 + 2 * Text.Len());
		Bytes(0) = 0xFF;
		Bytes(1) = 0xFE;
		for (INT i = 0; i < Text.Len(); i++)
		{
			Bytes(2 + 2 * i) = static_cast<BYTE>(Text[i] & 0xFF);
			Bytes(3 + 2 * i) = static_cast<BYTE>(Text[i] >> 8);
		}
	}
	// A temporary file beside the final one, synced and renamed over it.
	const std::string Temp = Name + ".tmp" + std::to_string(getpid());
	// The process id in the name keeps two processes from writing the same temporary file.
	const int Fd = open(Temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
	if (Fd < 0)
		return 0;
	INT Put = 0;
	while (Put < Bytes.Num())
	{
		const ssize_t N = write(Fd, &Bytes(Put), Bytes.Num() - Put);
		if (N < 0 && errno == EINTR)
			continue;
		if (N <= 0)
			break;
		Put += static_cast<INT>(N);
	}
	// The data must reach the disk before the rename, or a crash could leave the final name on
	// incomplete contents. On failure the old file stays.
	const UBOOL Ok = Put == Bytes.Num() && fsync(Fd) == 0;
	if (close(Fd) != 0 || !Ok || rename(Temp.c_str(), Name.c_str()) != 0)
	{
		unlink(Temp.c_str());
		return 0;
	}
	return 1;
	unguard;
}

UBOOL appIniDeleteFile(const TCHAR* Filename)
{
	guard(appIniDeleteFile);
	const std::string Name = NativeName(Filename);
	// A file that is already gone counts as deleted.
	return !Name.empty() && (unlink(Name.c_str()) == 0 || errno == ENOENT);
	unguard;
}
