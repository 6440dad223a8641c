/*
 * Tests which paths the editor may read, write or open. Reads need a grant or an entry in the
 * recent files, writes need a grant or a place directly inside the scratch directory, and opening
 * is limited to PDF files in that directory. Paths are compared in their normal form, worked out
 * from the text alone, while error messages quote the path as it was sent. The fixture points
 * TMPDIR at a fresh directory, so the scratch directory of each test lies inside it.
 */
#include "files/file_access.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

#include "files/scratch_directory.h"
#include "test_support.h"

namespace brisle::host {
namespace {

using testing::bytesOf;
using testing::readText;
using testing::ScopedEnv;
using testing::TempDir;
using testing::textOf;

std::string accessMessage(const std::string& path) {
  return "Access to “" + path + "” was not granted (open it with File ▸ Open)";
}

// The order of the members matters: `tmp` must exist before `tmpdir` and `scratch` use its path,
// and `config` before `recent`.
class FileAccessTest : public ::testing::Test {
 protected:
  TempDir tmp;
  TempDir config;
  ScopedEnv tmpdir{"TMPDIR", tmp.path()};
  FileGrants grants;
  RecentFiles recent{config.path()};
  std::string scratch = tmp.path() + "/brisle-dtp";
};

TEST_F(FileAccessTest, ReadsOnlyGrantedFiles) {
  std::string file = tmp.file("a.bdtp");
  testing::writeText(file, "bytes");
  EXPECT_EQ(readGrantedFile(grants, recent, file).error, accessMessage(file));

  grants.grant(file);
  // The directory "x" does not exist, so the path can only match the grant if "x/.." is removed in
  // the text, without asking the file system.
  FileReadResult read = readGrantedFile(grants, recent, tmp.path() + "/./x/../a.bdtp");
  EXPECT_EQ(read.error, std::nullopt);
  EXPECT_EQ(textOf(read.bytes), "bytes");

  // A relative path is refused even though a file of that name is granted. The third path begins
  // with the granted one, but its two ".." steps lead out of the temporary directory.
  for (std::string path : {std::string("a.bdtp"), std::string("/.."),
                           tmp.path() + "/a.bdtp/../../etc/passwd", std::string("/etc/passwd")}) {
    EXPECT_EQ(readGrantedFile(grants, recent, path).error, accessMessage(path)) << path;
  }
}

TEST_F(FileAccessTest, RecentEntriesGrantReadsOfTheirNormalForm) {
  std::string file = tmp.file("r.bdtp");
  testing::writeText(file, "recent");
  // Stored with a double slash and read with a single one, so the entry must be normalized before
  // it is compared.
  ASSERT_EQ(recent.storeRecent({tmp.path() + "//r.bdtp"}), std::nullopt);

  FileReadResult read = readGrantedFile(grants, recent, file);
  EXPECT_EQ(read.error, std::nullopt);
  EXPECT_EQ(textOf(read.bytes), "recent");
  // Reading through the recent list also leaves a grant behind for the file.
  EXPECT_TRUE(grants.isGranted(file));
}

TEST_F(FileAccessTest, ReadFailuresQuoteThePathAsSent) {
  std::string missing = tmp.file("gone.bdtp");
  grants.grant(missing);
  EXPECT_EQ(readGrantedFile(grants, recent, missing).error,
            "Could not read “" + missing + "”: " + std::strerror(ENOENT));
}

TEST_F(FileAccessTest, ScratchDirectoryAdmitsOnlyItsDirectChildren) {
  EXPECT_TRUE(mayWrite(grants, scratch + "/x.pdf"));
  EXPECT_TRUE(mayWrite(grants, scratch + "/sub/../x.pdf"));
  // The refused paths cover a deeper level, the directory itself, ways out through "..", a
  // relative path, and neighbours such as "brisle-dtp-evil" that a plain prefix comparison would
  // let in.
  for (std::string path : {scratch + "/sub/x.pdf", scratch, scratch + "/../x.pdf",
                           scratch + "-evil/x.pdf", scratch + "x/x.pdf", tmp.path() + "/x.pdf",
                           std::string("brisle-dtp/x.pdf"), scratch + "/x.pdf/../../x.pdf"}) {
    EXPECT_FALSE(mayWrite(grants, path)) << path;
  }
}

TEST_F(FileAccessTest, ScratchDirectoryFollowsTmpdir) {
  EXPECT_EQ(scratchDirectoryPath(), scratch);
  // Without TMPDIR the directory falls back to /tmp.
  ScopedEnv unset("TMPDIR", std::nullopt);
  EXPECT_EQ(scratchDirectoryPath(), "/tmp/brisle-dtp");
  EXPECT_TRUE(isInScratchDirectory("/tmp/brisle-dtp/x.pdf"));
  EXPECT_FALSE(isInScratchDirectory("/tmp/brisle-dtp/sub/x.pdf"));
}

TEST_F(FileAccessTest, WritesGoToTheNormalFormNotThroughSymlinks) {
  // The link below is placed inside the scratch directory, so that has to exist first.
  ASSERT_EQ(ensureScratchDirectory().error, std::nullopt);
  TempDir elsewhere;
  // scratch/link/../x.pdf is lexically scratch/x.pdf; the kernel would have
  // followed the link and written beside its target instead.
  ASSERT_EQ(::symlink(elsewhere.path().c_str(), (scratch + "/link").c_str()), 0);
  ASSERT_EQ(writePermittedFile(scratch + "/link/../x.pdf", bytesOf("pdf")), std::nullopt);
  EXPECT_EQ(readText(scratch + "/x.pdf"), "pdf");
  EXPECT_FALSE(testing::exists(tmp.file("x.pdf")));

  // A link planted at the target is replaced, never written through.
  std::string victim = elsewhere.file("victim");
  testing::writeText(victim, "precious");
  ASSERT_EQ(::symlink(victim.c_str(), (scratch + "/planted.pdf").c_str()), 0);
  ASSERT_EQ(writePermittedFile(scratch + "/planted.pdf", bytesOf("print")), std::nullopt);
  // The link's target keeps its contents because the rename replaces the link itself.
  EXPECT_EQ(readText(victim), "precious");
  EXPECT_EQ(readText(scratch + "/planted.pdf"), "print");
}

TEST_F(FileAccessTest, WriteFailuresQuoteThePathAsSent) {
  // The grant covers the path although its directory is missing, so the failure comes from the
  // write and not from the permission check.
  std::string target = tmp.file("no-dir/a.bdtp");
  grants.grant(target);
  EXPECT_EQ(writePermittedFile(target, bytesOf("x")),
            "Could not save “" + target + "”: " + std::strerror(ENOENT));
}

TEST_F(FileAccessTest, ScratchDirectoryMustBePrivate) {
  ScratchResult created = ensureScratchDirectory();
  ASSERT_EQ(created.error, std::nullopt);
  EXPECT_EQ(created.path, scratch);
  EXPECT_EQ(testing::modeOf(scratch), 0700u);
  ::chmod(scratch.c_str(), 0777);
  // A directory that is open to others is not refused; its mode is set back to 0700.
  EXPECT_EQ(ensureScratchDirectory().error, std::nullopt);
  EXPECT_EQ(testing::modeOf(scratch), 0700u);

  TempDir other;
  ScopedEnv tmpdir2("TMPDIR", other.path());
  TempDir target;
  // A link under the scratch directory's name is refused even though it leads to a real directory,
  // and the write below must leave that directory empty.
  ASSERT_EQ(::symlink(target.path().c_str(), (other.path() + "/brisle-dtp").c_str()), 0);
  EXPECT_EQ(ensureScratchDirectory().error, "“" + other.path() + "/brisle-dtp” is not a directory");
  EXPECT_NE(writePermittedFile(other.path() + "/brisle-dtp/x.pdf", bytesOf("x")), std::nullopt);
  EXPECT_TRUE(testing::listDirectory(target.path()).empty());
}

TEST_F(FileAccessTest, OpenPathAcceptsOnlyExportedPrintPdfs) {
  ASSERT_EQ(ensureScratchDirectory().error, std::nullopt);
  testing::writeText(scratch + "/Flyer.PDF", "%PDF");
  ::mkdir((scratch + "/dir.pdf").c_str(), 0700);
  testing::writeText(tmp.file("outside.pdf"), "%PDF");

  // The extension is matched without regard to case, and the accepted path is returned in its
  // normal form, without "sub/..".
  OpenPathDecision accepted = checkOpenPath(scratch + "/sub/../Flyer.PDF");
  EXPECT_EQ(accepted.error, std::nullopt);
  EXPECT_EQ(accepted.path, scratch + "/Flyer.PDF");

  const std::string onlyPdfs = "only exported print PDFs can be opened";
  // These fail by place or name alone. A file called "pdf" has no extension, and "a.txt" gets this
  // message although it does not exist.
  for (std::string path :
       {tmp.file("outside.pdf"), scratch + "/a.txt", scratch + "/pdf", scratch + "/sub/a.pdf",
        scratch + "-x/a.pdf", std::string("a.pdf"), scratch + "/../outside.pdf"}) {
    EXPECT_EQ(checkOpenPath(path).error, onlyPdfs) << path;
  }
  // Here place and name are right, so the file itself is checked; a directory counts as missing.
  for (std::string path : {scratch + "/missing.pdf", scratch + "/dir.pdf"}) {
    EXPECT_EQ(checkOpenPath(path).error, "“" + path + "” does not exist") << path;
  }
}

// Only the first filter matters. "report.txt" gets a second extension because ".txt" is not in
// that filter, a trailing dot is kept, and without filters or extensions the name stays as chosen.
TEST(SaveExtension, AppendsTheFirstFilterExtensionUnlessPresent) {
  std::vector<DialogFilter> pdf = {{"PDF", {"pdf"}}, {"All", {"*"}}};
  struct Case {
    const char* chosen;
    std::vector<DialogFilter> filters;
    const char* expected;
  } cases[] = {
      {"/d/report", pdf, "/d/report.pdf"},         {"/d/report.PDF", pdf, "/d/report.PDF"},
      {"/d/report.txt", pdf, "/d/report.txt.pdf"}, {"/d.x/report", pdf, "/d.x/report.pdf"},
      {"/d/report.", pdf, "/d/report..pdf"},       {"/d/report", {}, "/d/report"},
      {"/d/report", {{"Any", {}}}, "/d/report"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(applySaveExtension(c.chosen, c.filters), c.expected);
}

}  // namespace
}  // namespace brisle::host
