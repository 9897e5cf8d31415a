// The download cache's start-up clean: unfinished downloads go, outdated
// cached packages go when a purge age is set, and nothing else is touched.
#include "TempHome.h"
#include "ZrPackageFind.h"

#include <sys/time.h>
#include <time.h>
#include <utime.h>

namespace
{
class CacheCleanTest : public FTempHomeTest
{
protected:
	// The cache as the program writes it: "../Cache" below the per-user root.
	std::string Cache() const { return Root + "/xdg/zarnak-korrin/Cache/"; }

	// A file whose last change lies the given number of hours back.
	// The folders are made once (MakeFolders).
	static void PutAged(const std::string& Path, int Hours)
	{
		std::ofstream(Path, std::ios::binary | std::ios::trunc) << "x";
		const time_t When = time(nullptr) - time_t(Hours) * 3600;
		utimbuf Times{When, When};
		ASSERT_EQ(utime(Path.c_str(), &Times), 0) << Path;
	}

	void MakeFolders()
	{
		ASSERT_EQ(system(("mkdir -p '" + Cache() + "Dir.qxx' '" + Root + "/xdg/zarnak-korrin/System' '" + Root +
		                  "/install/Cache'")
		                     .c_str()),
		          0);
	}

	static FPackageSearchPaths Settings(const char16_t* CachePath, const char16_t* Ext, INT Days)
	{
		FPackageSearchPaths S;
		S.CachePath = CachePath;
		S.CacheExt = Ext;
		S.PurgeCacheDays = Days;
		return S;
	}
};
} // namespace

TEST_F(CacheCleanTest, DeletesTemporariesAndOutdatedCacheFilesOnly)
{
	struct FCase
	{
		const char* What;
		const char16_t* CachePath;
		const char16_t* Ext;
		INT Days;
		// Whether the unfinished download, the outdated and the fresh cached
		// package are gone afterwards.
		bool TempGone, OldGone, FreshGone;
	};
	const FCase Cases[] = {
	    {"no purge age: temporary files only", u"../Cache", u".qxx", 0, true, false, false},
	    {"purge after 3 days", u"../Cache", u".qxx", 3, true, true, false},
	    {"a trailing slash on the path", u"../Cache/", u".qxx", 3, true, true, false},
	    {"purge after 10 days: nothing is that old", u"../Cache", u".qxx", 10, true, false, false},
	    {"a negative purge age never purges", u"../Cache", u".qxx", -1, true, false, false},
	    {"an empty extension: no purge", u"../Cache", u"", 3, true, false, false},
	    {"a wildcard extension: no purge", u"../Cache", u"*", 3, true, false, false},
	    {"an extension with a separator: no purge", u"../Cache", u"/../System/*", 3, true, false, false},
	    {"an empty cache path is refused", u"", u".qxx", 3, false, false, false},
	    {"the root is refused", u"/", u".qxx", 3, false, false, false},
	    {"the root by another name is refused", u"//./", u".qxx", 3, false, false, false},
	};
	MakeFolders();
	for (const FCase& C : Cases)
	{
		SCOPED_TRACE(C.What);
		PutAged(Cache() + "Part.tmp", 1);
		PutAged(Cache() + "OLD.qxx", 24 * 5);
		PutAged(Cache() + "FRESH.qxx", 47);
		// Beside the cache: never touched.
		PutAged(Cache() + "OLD.qxx.bak", 24 * 50);
		PutAged(Cache() + "Other.txt", 24 * 50);
		PutAged(Cache() + "Dir.qxx/Inner.qxx", 24 * 50);
		PutAged(Root + "/xdg/zarnak-korrin/System/Keep.qxx", 24 * 50);
		PutAged(Root + "/xdg/zarnak-korrin/System/Keep.tmp", 24 * 50);
		PutAged(Root + "/xdg/zarnak-korrin/Keep.tmp", 24 * 50);
		appCleanFileCache(Settings(C.CachePath, C.Ext, C.Days));
		EXPECT_EQ(!Exists(Cache() + "Part.tmp"), C.TempGone);
		EXPECT_EQ(!Exists(Cache() + "OLD.qxx"), C.OldGone);
		EXPECT_EQ(!Exists(Cache() + "FRESH.qxx"), C.FreshGone);
		for (const char* Kept : {"OLD.qxx.bak", "Other.txt", "Dir.qxx", "Dir.qxx/Inner.qxx"})
			EXPECT_TRUE(Exists(Cache() + Kept)) << Kept;
		for (const char* Kept : {"System/Keep.qxx", "System/Keep.tmp", "Keep.tmp"})
			EXPECT_TRUE(Exists(Root + "/xdg/zarnak-korrin/" + Kept)) << Kept;
	}
}

// The system settings are what the start-up call reads; a file of the
// cache in the installation is not the program's to delete.
TEST_F(CacheCleanTest, UsesTheSystemSettingsAndLeavesTheInstallation)
{
	const FPackageSearchPaths Saved = GPackageSearchPaths;
	GPackageSearchPaths = Settings(u"../Cache", u".qxx", 2);
	MakeFolders();
	PutAged(Cache() + "OLD.qxx", 24 * 3);
	PutAged(Root + "/install/Cache/Shipped.qxx", 24 * 30);
	PutAged(Root + "/install/Cache/Shipped.tmp", 24 * 30);
	appCleanFileCache();
	GPackageSearchPaths = Saved;
	EXPECT_FALSE(Exists(Cache() + "OLD.qxx"));
	EXPECT_TRUE(Exists(Root + "/install/Cache/Shipped.qxx"));
	EXPECT_TRUE(Exists(Root + "/install/Cache/Shipped.tmp"));
}

// A cached download whose code was refused leaves the cache: its file and
// its cache.ini record go, the other records stay, and nothing outside the
// cache folder or without the cache extension is ever removed.
TEST_F(CacheCleanTest, ForgetsARefusedCachedPackageOnly)
{
	struct FCase
	{
		const char* What;
		const char16_t* Filename;
		// The file (in the per-user cache, relative to it) that must go.
		const char* Gone;
	};
	const FCase Cases[] = {
	    {"a cache file", u"../Cache/0000000A0000000B0000000C0000000D-2.qxx", "0000000A0000000B0000000C0000000D-2.qxx"},
	    {"the extension in another case", u"../Cache/0000000A0000000B0000000C0000000D-2.QXX", nullptr},
	    {"a package of the search paths", u"../System/Keep.qxx", nullptr},
	    {"a file in a folder of the cache", u"../Cache/Dir.qxx/Inner.qxx", nullptr},
	    {"a path that leaves the cache", u"../Cache/../System/Keep.qxx", nullptr},
	    {"another extension", u"../Cache/Other.txt", nullptr},
	    {"the cache index itself", u"../Cache/cache.ini", nullptr},
	    {"no name", nullptr, nullptr},
	};
	MakeFolders();
	for (const FCase& C : Cases)
	{
		SCOPED_TRACE(C.What);
		PutAged(Cache() + "0000000A0000000B0000000C0000000D-2.qxx", 1);
		PutAged(Cache() + "Other.txt", 1);
		PutAged(Cache() + "Dir.qxx/Inner.qxx", 1);
		PutAged(Root + "/xdg/zarnak-korrin/System/Keep.qxx", 1);
		std::ofstream(Cache() + "cache.ini", std::ios::binary | std::ios::trunc)
		    << "[Cache]\n0000000A0000000B0000000C0000000D-2=Refused.q\n00000001000000020000000300000004=Kept.q\n";
		const UBOOL Removed = appForgetCachedPackage(C.Filename, Settings(u"../Cache", u".qxx", 0));
		EXPECT_EQ(Removed != 0, C.Gone != nullptr);
		for (const char* Name :
		     {"0000000A0000000B0000000C0000000D-2.qxx", "Other.txt", "Dir.qxx/Inner.qxx", "cache.ini"})
			EXPECT_EQ(Exists(Cache() + Name), !(C.Gone && std::string(C.Gone) == Name)) << Name;
		EXPECT_TRUE(Exists(Root + "/xdg/zarnak-korrin/System/Keep.qxx"));
		std::ifstream In(Cache() + "cache.ini", std::ios::binary);
		const std::string Index((std::istreambuf_iterator<char>(In)), std::istreambuf_iterator<char>());
		EXPECT_EQ(Index.find("0000000A0000000B0000000C0000000D-2=") == std::string::npos, C.Gone != nullptr) << Index;
		EXPECT_NE(Index.find("00000001000000020000000300000004=Kept.q"), std::string::npos) << Index;
	}
}
