// The temporary home of the file tests with the names of the ini tests:
// files are written, read and checked in the per-user directory, where the
// ini cache reads first and writes.
#pragma once

#include "TempHome.h"

#include <fcntl.h>

class FIniTempHomeTest : public FTempHomeTest
{
protected:
	void WriteBytes(const std::string& Name, const std::string& Bytes) { Put(User + Name, Bytes); }
	void WriteInstalled(const std::string& Name, const std::string& Bytes) { Put(Install + "/" + Name, Bytes); }
	// The file's bytes; "<missing>" when it does not exist.
	std::string ReadBytes(const std::string& Name) { return Exists(User + Name) ? Get(User + Name) : "<missing>"; }
	bool UserExists(const std::string& Name) { return Exists(User + Name); }
	int UserMode(const std::string& Name) { return Mode(User + Name); }
	std::string UserPath(const std::string& Name) { return User + Name; }
};
