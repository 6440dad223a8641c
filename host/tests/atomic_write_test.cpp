#include "files/atomic_write.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <thread>

#include "test_support.h"

namespace brisle::host {
namespace {

using testing::bytesOf;
using testing::readText;
using testing::TempDir;

TEST(AtomicWrite, CreatesAndReplacesKeepingTheMode) {
  TempDir dir;
  std::string target = dir.file("a.bdtp");
  ASSERT_EQ(writeFileAtomically(target, bytesOf("first")), std::nullopt);
  EXPECT_EQ(readText(target), "first");

  ::chmod(target.c_str(), 0600);
  ASSERT_EQ(writeFileAtomically(target, bytesOf("second")), std::nullopt);
  EXPECT_EQ(readText(target), "second");
  EXPECT_EQ(testing::modeOf(target), 0600u);
  EXPECT_EQ(testing::listDirectory(dir.path()), std::vector<std::string>{"a.bdtp"});
}

TEST(AtomicWrite, EmptyBytesMakeAnEmptyFile) {
  TempDir dir;
  ASSERT_EQ(writeFileAtomically(dir.file("e"), {}), std::nullopt);
  EXPECT_EQ(readText(dir.file("e")), "");
}

TEST(AtomicWrite, AFailedWriteLeavesTheOldFileAndNoTemporary) {
  TempDir dir;
  std::string target = dir.file("keep.bdtp");
  testing::writeText(target, "old contents");

  // A directory in the way of the rename: the bytes are written and flushed,
  // the rename fails, and nothing of the attempt remains.
  std::string blocked = dir.file("blocked");
  ::mkdir(blocked.c_str(), 0755);
  testing::writeText(blocked + "/inside", "x");
  EXPECT_NE(writeFileAtomically(blocked, bytesOf("new")), std::nullopt);

  EXPECT_NE(writeFileAtomically(dir.file("missing/a.bdtp"), bytesOf("new")), std::nullopt);
  EXPECT_EQ(readText(target), "old contents");
  auto names = testing::listDirectory(dir.path());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"blocked", "keep.bdtp"}));
}

TEST(AtomicWrite, RefusesNulInThePath) {
  TempDir dir;
  EXPECT_EQ(writeFileAtomically(dir.file(std::string("a\0b", 3)), bytesOf("x")),
            std::string("file name contained an unexpected NUL byte"));
  EXPECT_EQ(readWholeFile(dir.file(std::string("a\0b", 3))).error,
            std::string("file name contained an unexpected NUL byte"));
}

TEST(AtomicWrite, TemporaryNamesLieBesideTheTargetAndNeverRepeat) {
  std::string pid = std::to_string(::getpid());
  std::string first = temporaryPathFor("/home/u/a.bdtp");
  std::string second = temporaryPathFor("/home/u/a.bdtp");
  EXPECT_EQ(first.rfind("/home/u/.a.bdtp." + pid + "-", 0), 0u) << first;
  EXPECT_TRUE(first.ends_with(".brisle-tmp"));
  EXPECT_NE(first, second);
  EXPECT_EQ(temporaryPathFor("a.bdtp").rfind("./.a.bdtp.", 0), 0u);
  EXPECT_EQ(temporaryPathFor("/dir/").rfind("/dir/.file.", 0), 0u);
}

TEST(AtomicWrite, ConcurrentWritesOfOnePathEndWithOneWholeVersion) {
  TempDir dir;
  std::string target = dir.file("shared.pdf");
  constexpr int WRITERS = 8;
  std::vector<std::string> versions;
  for (int i = 0; i < WRITERS; ++i)
    versions.push_back(std::string(256 * 1024, 'a' + i));

  std::vector<std::thread> threads;
  std::vector<std::optional<std::string>> errors(WRITERS);
  for (int i = 0; i < WRITERS; ++i) {
    threads.emplace_back([&, i] {
      for (int round = 0; round < 5; ++round) {
        errors[i] = writeFileAtomically(target, bytesOf(versions[i]));
        if (errors[i]) return;
      }
    });
  }
  for (auto& thread : threads)
    thread.join();
  for (const auto& error : errors)
    EXPECT_EQ(error, std::nullopt);

  std::string result = readText(target);
  EXPECT_NE(std::find(versions.begin(), versions.end(), result), versions.end())
      << "the target mixes writes";
  EXPECT_EQ(testing::listDirectory(dir.path()), std::vector<std::string>{"shared.pdf"});
}

TEST(ReadWholeFile, ReportsSystemErrors) {
  TempDir dir;
  EXPECT_EQ(readWholeFile(dir.file("none")).error, systemErrorText(ENOENT));
  EXPECT_EQ(readWholeFile(dir.path()).error, systemErrorText(EISDIR));
}

}  // namespace
}  // namespace brisle::host
