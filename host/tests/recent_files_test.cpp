/*
 * Exercises a store of recently opened paths against a real directory on disk. Paths go in through
 * addRecent or storeRecent, and the checks compare the returned list, what loadRecent reads back
 * and the exact JSON text in the file. The last test covers how the default directory is derived
 * from the environment.
 */
#include "files/recent_files.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include "test_support.h"

namespace brisle::host {
namespace {

using testing::ScopedEnv;
using testing::TempDir;
using Paths = std::vector<std::string>;

class RecentFilesTest : public ::testing::Test {
 protected:
  // Members initialise in declaration order: directory needs home, and recent and store need
  // directory.
  TempDir home;
  std::string directory = home.path() + "/config/org.brisle.dtp";
  RecentFiles recent{directory};
  std::string store = directory + "/recent-files.json";
};

TEST_F(RecentFilesTest, NewestFirstWithoutDuplicates) {
  recent.addRecent("/A");
  recent.addRecent("/B");
  RecentFiles::AddResult result = recent.addRecent("/A");
  EXPECT_EQ(result.error, std::nullopt);
  EXPECT_EQ(result.paths, (Paths{"/A", "/B"}));
  EXPECT_EQ(recent.loadRecent(), (Paths{"/A", "/B"}));
  EXPECT_EQ(testing::readText(store), "[\n  \"/A\",\n  \"/B\"\n]");
}

TEST_F(RecentFilesTest, KeepsTwelveEntries) {
  for (int i = 1; i <= 13; ++i)
    recent.addRecent("/f" + std::to_string(i));
  // Thirteen distinct paths against a limit of twelve push out the oldest, /f1, so /f2 ends up
  // last.
  Paths stored = recent.loadRecent();
  ASSERT_EQ(stored.size(), MAX_RECENT_FILES);
  EXPECT_EQ(stored.front(), "/f13");
  EXPECT_EQ(stored.back(), "/f2");
}

TEST_F(RecentFilesTest, DamagedStoresReadAsEmpty) {
  ::mkdir((home.path() + "/config").c_str(), 0700);
  ::mkdir(directory.c_str(), 0700);
  // JSON of another shape, an array with one non-string entry, truncated text and an empty file
  // all read as an empty list; the valid "/a" beside the 3 is not salvaged.
  for (const char* text : {"{\"a\": 1}", "[\"/a\", 3]", "[\"/a\"", "", "null", "\"/a\""}) {
    testing::writeText(store, text);
    EXPECT_EQ(recent.loadRecent(), Paths{}) << text;
  }
  testing::writeText(store, "  \n [ \"/a\" ] \n");
  EXPECT_EQ(recent.loadRecent(), Paths{"/a"});

  testing::writeText(store, "{\"a\": 1}");
  EXPECT_EQ(recent.addRecent("/x").paths, Paths{"/x"});
  EXPECT_EQ(testing::readText(store), "[\n  \"/x\"\n]");
}

TEST_F(RecentFilesTest, ExistingRecentHidesDeletedFilesButKeepsThemStored) {
  std::string kept = home.file("kept.bdtp");
  std::string deleted = home.file("deleted.bdtp");
  testing::writeText(kept, "k");
  recent.addRecent(deleted);
  recent.addRecent(kept);
  // Nothing was ever written at the deleted path, so this view leaves it out while the stored list
  // keeps it.
  EXPECT_EQ(recent.existingRecent(), Paths{kept});
  EXPECT_EQ(recent.loadRecent(), (Paths{kept, deleted}));

  std::string other = home.file("other.bdtp");
  EXPECT_EQ(recent.addRecent(other).paths, (Paths{other, kept, deleted}));
}

TEST_F(RecentFilesTest, ClearingWritesAnEmptyArray) {
  recent.addRecent("/A");
  EXPECT_EQ(recent.storeRecent({}), std::nullopt);
  EXPECT_EQ(testing::readText(store), "[]");
}

TEST_F(RecentFilesTest, StorageFailuresAreReported) {
  // A regular file named config makes it impossible to create the directory below it, whatever the
  // user's permissions.
  testing::writeText(home.file("config"), "a file where the directory should be");
  RecentFiles::AddResult result = recent.addRecent("/A");
  EXPECT_NE(result.error, std::nullopt);
  EXPECT_TRUE(result.paths.empty());
  EXPECT_EQ(recent.loadRecent(), Paths{});
  EXPECT_EQ(RecentFiles(std::nullopt).loadRecent(), Paths{});
}

TEST(RecentFilesLocation, ConfigurationDirectoryOfTheApplication) {
  {
    ScopedEnv xdg("XDG_CONFIG_HOME", "/x/config");
    EXPECT_EQ(defaultConfigDirectory(), "/x/config/org.brisle.dtp");
  }
  // The inner scope has already restored the variable; unsetting it here makes the lookup fall
  // back to .config under HOME.
  ScopedEnv xdg("XDG_CONFIG_HOME", std::nullopt);
  ScopedEnv home("HOME", "/home/u");
  EXPECT_EQ(defaultConfigDirectory(), "/home/u/.config/org.brisle.dtp");
}

}  // namespace
}  // namespace brisle::host
