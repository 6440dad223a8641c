/*
 * Exercises the atomic file write against a real temporary directory: successful writes,
 * concurrent writers, injected system call failures and a process killed in the middle. After
 * nearly every case the tests look at both the target's contents and the directory listing,
 * because a write must leave either the old or the new file whole and no temporary behind. Faults
 * are injected by replacing entries in the table that atomicWriteCalls() returns, which is shared
 * by the whole process and so has to be restored after use.
 */
#include "files/atomic_write.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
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
  // The replacement is a new file under the old name, so the mode has to be carried over from the
  // old one.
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
  // The target is a directory that is not empty, which a rename cannot replace with a file.
  EXPECT_NE(writeFileAtomically(blocked, bytesOf("new")), std::nullopt);

  // The parent directory does not exist, so not even the temporary file can be created.
  EXPECT_NE(writeFileAtomically(dir.file("missing/a.bdtp"), bytesOf("new")), std::nullopt);
  EXPECT_EQ(readText(target), "old contents");
  auto names = testing::listDirectory(dir.path());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"blocked", "keep.bdtp"}));
}

TEST(AtomicWrite, RefusesNulInThePath) {
  TempDir dir;
  // The length 3 is given explicitly, since a string built from the bare literal would end at the
  // NUL and hold only "a".
  EXPECT_EQ(writeFileAtomically(dir.file(std::string("a\0b", 3)), bytesOf("x")),
            std::string("file name contained an unexpected NUL byte"));
  EXPECT_EQ(readWholeFile(dir.file(std::string("a\0b", 3))).error,
            std::string("file name contained an unexpected NUL byte"));
}

TEST(AtomicWrite, TemporaryNamesLieBesideTheTargetAndNeverRepeat) {
  std::string pid = std::to_string(::getpid());
  std::string first = temporaryPathFor("/home/u/a.bdtp");
  std::string second = temporaryPathFor("/home/u/a.bdtp");
  // The name is made of a dot, the target's name, the process id and a part that differs on each
  // call. The dot hides it, and lying in the target's directory keeps the rename within one file
  // system.
  EXPECT_EQ(first.rfind("/home/u/.a.bdtp." + pid + "-", 0), 0u) << first;
  EXPECT_TRUE(first.ends_with(".brisle-tmp"));
  EXPECT_NE(first, second);
  // A bare name gets "./" as its directory, and a path that ends in a slash gets "file" in place
  // of the missing name.
  EXPECT_EQ(temporaryPathFor("a.bdtp").rfind("./.a.bdtp.", 0), 0u);
  EXPECT_EQ(temporaryPathFor("/dir/").rfind("/dir/.file.", 0), 0u);
}

TEST(AtomicWrite, ConcurrentWritesOfOnePathEndWithOneWholeVersion) {
  TempDir dir;
  std::string target = dir.file("shared.pdf");
  constexpr int WRITERS = 8;
  std::vector<std::string> versions;
  // Each version is 262144 copies of a single letter, "a" to "h", so a result that mixes two
  // writers equals none of them.
  for (int i = 0; i < WRITERS; ++i)
    versions.push_back(std::string(256 * 1024, 'a' + i));

  std::vector<std::thread> threads;
  std::vector<std::optional<std::string>> errors(WRITERS);
  for (int i = 0; i < WRITERS; ++i) {
    threads.emplace_back([&, i] {
      for (int round = 0; round < 5; ++round) {
        // Each thread writes only its own slot of `errors`, so no lock is needed; the slots are
        // read after the joins.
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

// Replaces some of the atomic write's system calls for one test and puts
// the real ones back afterwards.
class InjectedFaults {
 public:
  // Copies the whole table, so a test may replace any number of calls and still get all of them
  // back.
  InjectedFaults() : saved_(atomicWriteCalls()) {}
  ~InjectedFaults() { atomicWriteCalls() = saved_; }
  InjectedFaults(const InjectedFaults&) = delete;
  InjectedFaults& operator=(const InjectedFaults&) = delete;

 private:
  AtomicWriteCalls saved_;
};

// Each fault stands for a real one: a disk that fills up half-way through
// the bytes, one that fails to flush, a folder that cannot be written (as
// root, permission bits alone would not stop the test), and a rename that
// the file system refuses.
struct Fault {
  const char* name;
  // Changes the table it is given, so that one call fails with `error`.
  void (*inject)(AtomicWriteCalls& calls);
  int error;
};

const Fault FAULTS[] = {
    {"disk full while writing",
     [](AtomicWriteCalls& calls) {
       calls.write = [](int fd, const void* data, size_t size) -> ssize_t {
         // The file offset tells how much was written so far. Of 4096 bytes the first call stores
         // 4; the next finds the offset at 4 and fails, so the writer must also cope with a short
         // write to get there.
         if (::lseek(fd, 0, SEEK_CUR) >= 4) {
           errno = ENOSPC;
           return -1;
         }
         return ::write(fd, data, std::min<size_t>(size, 4));
       };
     },
     ENOSPC},
    {"disk full when flushing",
     [](AtomicWriteCalls& calls) {
       calls.fsync = [](int) {
         errno = ENOSPC;
         return -1;
       };
     },
     ENOSPC},
    {"read-only folder",
     [](AtomicWriteCalls& calls) {
       calls.open = [](const char*, int, mode_t) {
         errno = EROFS;
         return -1;
       };
     },
     EROFS},
    {"failing rename",
     [](AtomicWriteCalls& calls) {
       calls.rename = [](const char*, const char*) {
         errno = EIO;
         return -1;
       };
     },
     EIO},
};

TEST(AtomicWrite, EveryFailingStepKeepsThePreviousFileAndSaysWhy) {
  for (const Fault& fault : FAULTS) {
    SCOPED_TRACE(fault.name);
    TempDir dir;
    const std::string target = dir.file("report.bdtp");
    testing::writeText(target, "the previous version");
    // Lives for one round of the loop, so the real calls are back before the next fault is
    // injected and faults do not add up.
    InjectedFaults faults;
    fault.inject(atomicWriteCalls());

    // The message must be that of the injected errno, so cleaning up after the failure must not
    // overwrite it.
    EXPECT_EQ(writeFileAtomically(target, bytesOf(std::string(4096, 'n'))),
              systemErrorText(fault.error));
    EXPECT_EQ(readText(target), "the previous version");
    EXPECT_EQ(testing::listDirectory(dir.path()), std::vector<std::string>{"report.bdtp"});
  }
}

TEST(AtomicWrite, AProcessKilledBeforeTheRenameLeavesThePreviousFile) {
  TempDir dir;
  const std::string target = dir.file("report.bdtp");
  testing::writeText(target, "the previous version");

  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // The fork gave the child its own copy of the table, so the parent's calls stay real and need
    // no restoring.
    atomicWriteCalls().rename = [](const char*, const char*) {
      ::raise(SIGKILL);
      return -1;
    };
    (void)writeFileAtomically(target, bytesOf("the new version"));
    ::_exit(0);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  // A child that never reached the rename would leave through _exit(0) and fail here, so the test
  // cannot pass without the kill.
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);

  EXPECT_EQ(readText(target), "the previous version");
  // What the killed process wrote stays beside the target under a name no
  // later save uses; the next save works as usual.
  std::vector<std::string> names = testing::listDirectory(dir.path());
  // A dot sorts before "r", which puts the temporary file first.
  std::sort(names.begin(), names.end());
  ASSERT_EQ(names.size(), 2u);
  EXPECT_TRUE(names[0].starts_with(".report.bdtp.") && names[0].ends_with(".brisle-tmp"))
      << names[0];
  ASSERT_EQ(writeFileAtomically(target, bytesOf("saved again")), std::nullopt);
  EXPECT_EQ(readText(target), "saved again");
}

TEST(ReadWholeFile, ReportsSystemErrors) {
  TempDir dir;
  EXPECT_EQ(readWholeFile(dir.file("none")).error, systemErrorText(ENOENT));
  // A directory can be opened for reading but not read, hence EISDIR.
  EXPECT_EQ(readWholeFile(dir.path()).error, systemErrorText(EISDIR));
}

}  // namespace
}  // namespace brisle::host
