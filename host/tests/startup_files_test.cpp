/*
 * Checks how command-line arguments turn into the list of files to open at startup, and how that
 * list is handed over. The fixture fills a temporary directory with regular files and a folder,
 * and collectStartupFiles is given paths into it. Expected values go through canonical, because
 * the results are resolved paths. The last test covers PendingOpens, which needs no files.
 */
#include "lib/startup_files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>

#include "test_support.h"

namespace brisle::host {
namespace {

using testing::TempDir;
using Paths = std::vector<std::string>;

// The temporary directory may itself lie behind a symbolic link, so expected paths are resolved
// too; a path that cannot be resolved comes back unchanged.
std::string canonical(const std::string& path) {
  char resolved[PATH_MAX];
  return ::realpath(path.c_str(), resolved) ? resolved : path;
}

class StartupFilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::writeText(dir.file("a.pub"), "a");
    testing::writeText(dir.file("b.docx"), "b");
    testing::writeText(dir.file("-x"), "a file whose name looks like an option");
    ::mkdir(dir.file("folder").c_str(), 0700);
  }
  TempDir dir;
};

TEST_F(StartupFilesTest, KeepsExistingRegularFilesInOrderWithDuplicates) {
  std::string a = canonical(dir.file("a.pub"));
  std::string b = canonical(dir.file("b.docx"));
  EXPECT_EQ(collectStartupFiles({dir.file("a.pub"), "-x", dir.file("b.docx")}), (Paths{a, b}));
  EXPECT_EQ(collectStartupFiles({dir.file("a.pub"), dir.file("a.pub")}), (Paths{a, a}));
  EXPECT_EQ(collectStartupFiles({dir.file("folder"), dir.file("missing.pub"), "", "--help", "-",
                                 dir.file("b.docx")}),
            Paths{b});
}

TEST_F(StartupFilesTest, StoresCanonicalAbsolutePaths) {
  std::string a = canonical(dir.file("a.pub"));
  ::symlink(dir.file("a.pub").c_str(), dir.file("link.pub").c_str());
  ::symlink(dir.file("folder").c_str(), dir.file("folder-link").c_str());
  EXPECT_EQ(collectStartupFiles({dir.file("link.pub")}), Paths{a});
  EXPECT_EQ(collectStartupFiles({dir.path() + "/folder/../a.pub"}), Paths{a});
  // A link is judged by its target, so one that leads to a folder is dropped like the folder
  // itself.
  EXPECT_EQ(collectStartupFiles({dir.file("folder-link")}), Paths{});

  // The working directory belongs to the whole process, so it is put back before the result is
  // checked and before the temporary directory is removed.
  char previous[PATH_MAX];
  ASSERT_NE(::getcwd(previous, sizeof previous), nullptr);
  ASSERT_EQ(::chdir(dir.path().c_str()), 0);
  Paths relative = collectStartupFiles({"a.pub", "./-x"});
  ASSERT_EQ(::chdir(previous), 0);
  EXPECT_EQ(relative, (Paths{a, canonical(dir.file("-x"))}));
}

TEST(PendingOpens, TakingEmptiesTheList) {
  PendingOpens pending({"/a", "/b", "/a"});
  EXPECT_EQ(pending.take(), (Paths{"/a", "/b", "/a"}));
  EXPECT_EQ(pending.take(), Paths{});
}

}  // namespace
}  // namespace brisle::host
