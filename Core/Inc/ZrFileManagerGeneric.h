// The file manager operations that can be written with the others: size,
// copy (with the ".qz2" compressed form), move and the tree forms of
// directory creation and deletion.
#pragma once

#include "ZrFileManager.h"

class FFileManagerGeneric : public FFileManager
{
public:
	// The reader's total size; -1 when the file cannot be read.
	INT FileSize(const TCHAR* Filename) override;
	// Copies through GFileManager's readers and writers. The destination is
	// written to a temporary file and renamed into place only when the whole
	// copy succeeded, so a failure leaves an existing destination as it was
	// and a new one absent. Copying a file onto itself is refused (3).
	DWORD Copy(const TCHAR* Dest, const TCHAR* Src, UBOOL Replace = 1, UBOOL EvenIfReadOnly = 0, UBOOL Attributes = 0,
	           DWORD Compress = FILECOPY_Normal, FCopyProgress* Progress = nullptr) override;
	// Copy, then delete the source. A file is never moved onto itself.
	UBOOL Move(const TCHAR* Dest, const TCHAR* Src, UBOOL Replace = 1, UBOOL EvenIfReadOnly = 0,
	           UBOOL Attributes = 0) override;
	// Tree form only (a call without Tree is a fatal assertion): creates
	// every missing level of the path; true when at least one level was made
	// or found and none failed.
	UBOOL MakeDirectory(const TCHAR* Path, UBOOL Tree = 0) override;
	// Tree form only: deletes the files, then the directories below Path,
	// then Path itself.
	UBOOL DeleteDirectory(const TCHAR* Path, UBOOL RequireExists = 0, UBOOL Tree = 0) override;

	// The empty string, "X:", "\\", "\\\\", "\\\\server" and
	// "\\\\server\\share".
	UBOOL IsDrive(const TCHAR* Path);

protected:
	~FFileManagerGeneric() = default;
};
