// Seeds of the ".qz2" and ".qmod" targets, made from the generated install
// tree's own text files (read from $ZR_FUZZ_PACKAGES, a System folder, else
// from build/ci/Game/System; CI runs from the repository root): each file
// compressed by the file manager (ZR_SEEDS_MODARCHIVE 0), or the files
// packed into mod archives (1). Usage: <program> <folder>.
#include "Core.h"
#include "ModArchiveBuilder.h"
#include "ZrFileManagerLinux.h"

#include <stdio.h>
#include <stdlib.h>
#include <string>
#include <vector>

namespace
{
std::string ReadFile(const std::string& Path)
{
	std::string Bytes;
	if (FILE* F = fopen(Path.c_str(), "rb"))
	{
		char Buffer[4096];
		size_t N;
		while ((N = fread(Buffer, 1, sizeof(Buffer), F)) > 0)
			Bytes.append(Buffer, N);
		fclose(F);
	}
	return Bytes;
}

void WriteFile(const std::string& Path, const std::string& Bytes)
{
	FILE* F = fopen(Path.c_str(), "wb");
	if (!F || fwrite(Bytes.data(), 1, Bytes.size(), F) != Bytes.size())
	{
		perror(Path.c_str());
		exit(1);
	}
	fclose(F);
}
} // namespace

int main(int Argc, char** Argv)
{
	if (Argc != 2)
	{
		fprintf(stderr, "usage: %s <folder>\n", Argv[0]);
		return 2;
	}
	const std::string Out = Argv[1];
	const char* Env = getenv("ZR_FUZZ_PACKAGES");
	const std::string System = Env && *Env ? Env : "build/ci/Game/System";
	std::vector<ZrTest::FFile> Files;
	for (const char* Name : {"Core.int", "Engine.int", "Default.ini"})
	{
		std::string Bytes = ReadFile(System + "/" + Name);
		// Inputs stay within the fuzzer's input size.
		if (Bytes.size() > 16384)
			Bytes.resize(16384);
		if (!Bytes.empty())
			Files.push_back({std::string("System/") + Name, Bytes});
	}
	if (Files.empty())
		Files.push_back({"System/Fallback.int", "[Public]\r\nObject=(Name=Fallback.Thing,Class=Class)\r\n"});

#if ZR_SEEDS_MODARCHIVE
	WriteFile(Out + "/All.qmod", ZrTest::BuildArchive(Files));
	WriteFile(Out + "/Empty.qmod", ZrTest::BuildArchive({}));
	WriteFile(Out + "/Nested.qmod",
	          ZrTest::BuildArchive({{"System\\Sub\\Deep.txt", "deep"}, {"Maps/Room.krv", Files[0].Data.substr(0, 64)}}));
	WriteFile(Out + "/Appended.qmod", ZrTest::BuildArchive({Files[0]}, std::string(100, '\x7f')));
#else
	appInstallDefaultMalloc();
	FName::StaticInit();
	static FFileManagerLinux FileManager;
	FileManager.Init(0);
	GFileManager = &FileManager;
	for (const ZrTest::FFile& F : Files)
	{
		const std::string Base = F.Name.substr(F.Name.find('/') + 1);
		const std::string Plain = Out + "/" + Base;
		WriteFile(Plain, F.Data);
		TCHAR Src[1100], Dest[1100];
		appFromAnsi(Plain.c_str(), Src, ARRAY_COUNT(Src));
		appFromAnsi(Plain.c_str(), Dest, ARRAY_COUNT(Dest));
		// Dest + ".qz2"; the plain copy is not a seed.
		if (FileManager.Copy(Dest, Src, 1, 0, 0, FILECOPY_Compress) != COPY_OK)
		{
			fprintf(stderr, "cannot compress %s\n", Plain.c_str());
			return 1;
		}
		remove(Plain.c_str());
	}
	WriteFile(Out + "/Empty.q.qz2", "");
#endif
	return 0;
}
