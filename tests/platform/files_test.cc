#include "platform/files.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "sim/sim_machine.h"

namespace cwlog {
namespace {

std::string Bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream data;
  data << in.rdbuf();
  return data.str();
}

void WriteBytes(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

class FilesTest : public ::testing::Test {
 protected:
  SimMachine sim;
  Files& files = sim.files();
  std::string Path(const std::string& name) { return sim.directory() + "/" + name; }
};

TEST_F(FilesTest, WritesCrLfAndReadsCrLfLfOrCrAloneAsALineEnd) {
  ASSERT_TRUE(files.RewriteFile("A.log", {"one", "two"}).ok());
  ASSERT_TRUE(files.AppendLines("A.log", {"three"}).ok());
  EXPECT_EQ(Bytes(Path("A.log")), "one\r\ntwo\r\nthree\r\n");
  const struct {
    const char* bytes;
    std::vector<std::string> lines;
  } kCases[] = {
      {"a\r\nb\nc\r\n\r\nlast", {"a", "b", "c", "", "last"}},
      {"a\rb\r\rc\r", {"a", "b", "", "c"}},  // an old editor's CR alone
      {"\xEF\xBB\xBFQ1ABC\r\n7111005\r\n", {"Q1ABC", "7111005"}},
      {"\xEF\xBB\xBF", {}},
      // An editor that adds a mark to a file that had one leaves two.
      {"\xEF\xBB\xBF\xEF\xBB\xBFQ1ABC\r\n", {"Q1ABC"}},
      {"x\xEF\xBB\xBF\n", {"x\xEF\xBB\xBF"}},  // a mark that is not at the start is text
      {"a\n\rb", {"a", "", "b"}},
  };
  for (const auto& c : kCases) {
    WriteBytes(Path("mixed.txt"), c.bytes);
    std::vector<std::string> lines;
    ASSERT_TRUE(files.ReadLines("mixed.txt", &lines).ok());
    EXPECT_EQ(lines, c.lines) << c.bytes;
  }
}

// A directory or a pipe under a file's name is refused at once; a pipe must not hang the start.
TEST_F(FilesTest, OnlyPlainFilesAreReadOrAppendedTo) {
  std::filesystem::create_directory(Path("Q1ABC.log"));
  ASSERT_EQ(::mkfifo(Path("Q1ABC.sum").c_str(), 0644), 0);
  std::vector<std::string> lines;
  EXPECT_EQ(files.ReadLines("Q1ABC.log", &lines).error, EISDIR);
  EXPECT_EQ(files.ReadLines("Q1ABC.sum", &lines).error, EINVAL);
  EXPECT_EQ(files.AppendLines("Q1ABC.log", {"x"}).error, EISDIR);
  EXPECT_NE(files.AppendLines("Q1ABC.sum", {"x"}).error, 0);
  EXPECT_EQ(files.KindOf("Q1ABC.log"), FileKind::kDirectory);
  EXPECT_EQ(files.KindOf("Q1ABC.sum"), FileKind::kOther);
  EXPECT_EQ(files.KindOf("Q1ABC.bak"), FileKind::kMissing);
  EXPECT_FALSE(files.Exists("Q1ABC.log"));
}

TEST_F(FilesTest, NamesMatchWithoutRegardToCase) {
  WriteBytes(Path("dl1abc.ini"), "DL1ABC\r\n");
  std::vector<std::string> lines;
  ASSERT_TRUE(files.ReadLines("DL1ABC.INI", &lines).ok());
  EXPECT_EQ(lines, std::vector<std::string>{"DL1ABC"});
  ASSERT_TRUE(files.RewriteFile("DL1ABC.INI", {"X"}).ok());
  EXPECT_EQ(Bytes(Path("dl1abc.ini")), "X\r\n") << "the existing file is replaced, not doubled";
  EXPECT_FALSE(std::filesystem::exists(Path("DL1ABC.INI")));
  EXPECT_TRUE(files.Exists("Dl1Abc.Ini"));
  EXPECT_EQ(files.FindBySuffix(".INI"), std::vector<std::string>{"dl1abc.ini"});
}

TEST_F(FilesTest, AMissingFileIsNotFound) {
  std::vector<std::string> lines{"stale"};
  FileStatus status = files.ReadLines("Texts.lst", &lines);
  EXPECT_TRUE(status.notFound());
  EXPECT_TRUE(lines.empty());
}

TEST_F(FilesTest, NamesThatLeaveTheDirectoryAreRefused) {
  for (std::string name : {"../x", "/tmp/x", "", ".", "..", "a\nb", "sub/x"}) {
    EXPECT_EQ(files.RewriteFile(name, {"x"}).error, EINVAL) << name;
    EXPECT_EQ(files.AppendLines(name, {"x"}).error, EINVAL) << name;
    EXPECT_FALSE(files.Exists(name)) << name;
  }
  EXPECT_EQ(files.Rename("a", "../b").error, EINVAL);
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(sim.directory()).parent_path() / "x"));
}

TEST_F(FilesTest, AFailedRewriteLeavesTheOldFileWhole) {
  ASSERT_TRUE(files.RewriteFile("S.sum", {"old"}).ok());
  sim.FailFileOperation(1, ENOSPC);
  FileStatus status = files.RewriteFile("S.sum", {"new"});
  EXPECT_EQ(status.error, ENOSPC);
  EXPECT_EQ(status.Reason(), "No space left on device");
  EXPECT_EQ(Bytes(Path("S.sum")), "old\r\n");
  EXPECT_TRUE(files.RewriteFile("S.sum", {"new"}).ok()) << "only the first operation fails";
  // No temporary file is left behind.
  int entries = 0;
  for (const auto& entry : std::filesystem::directory_iterator(sim.directory())) {
    (void)entry;
    ++entries;
  }
  EXPECT_EQ(entries, 1);
}

// A disk that fills up in the middle of an append takes part of the line (a short write) before it
// refuses the rest: the file is cut back to where it ended, so that no half line is left for the
// next start to read as a QSO or the next append to run on from. A file size limit makes the same
// short write happen on any file system.
TEST_F(FilesTest, AnAppendCutShortLeavesTheFileAsItWas) {
  ASSERT_TRUE(files.RewriteFile("A.log", {"one"}).ok());
  struct rlimit old;
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
  struct rlimit limit = old;
  limit.rlim_cur = 5 + 10;  // "one\r\n" and ten bytes more
  void (*oldHandler)(int) = std::signal(SIGXFSZ, SIG_IGN);
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limit), 0);
  FileStatus status = files.AppendLines("A.log", {"a line longer than ten bytes"});
  ::setrlimit(RLIMIT_FSIZE, &old);
  std::signal(SIGXFSZ, oldHandler);
  EXPECT_EQ(status.error, EFBIG);
  EXPECT_EQ(Bytes(Path("A.log")), "one\r\n");
  ASSERT_TRUE(files.AppendLines("A.log", {"two"}).ok());
  EXPECT_EQ(Bytes(Path("A.log")), "one\r\ntwo\r\n");
}

TEST_F(FilesTest, RenameReplacesAndDeleteRemoves) {
  ASSERT_TRUE(files.RewriteFile("A.log", {"log"}).ok());
  ASSERT_TRUE(files.RewriteFile("A.bak", {"old backup"}).ok());
  ASSERT_TRUE(files.Rename("a.LOG", "A.bak").ok());
  EXPECT_EQ(Bytes(Path("A.bak")), "log\r\n");
  EXPECT_FALSE(files.Exists("A.log"));
  EXPECT_TRUE(files.Delete("A.BAK").ok());
  EXPECT_TRUE(files.Delete("A.bak").notFound());
}

TEST_F(FilesTest, ClearAttributesMakesAReadOnlyFileWritable) {
  ASSERT_TRUE(files.RewriteFile("A.log", {"x"}).ok());
  std::filesystem::permissions(Path("A.log"), std::filesystem::perms::owner_read);
  ASSERT_TRUE(files.ClearAttributes("A.log").ok());
  auto perms = std::filesystem::status(Path("A.log")).permissions();
  EXPECT_NE(perms & std::filesystem::perms::owner_write, std::filesystem::perms::none);
}

std::set<std::string> Entries(const std::string& directory) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(directory)) {
    names.insert(entry.path().filename().string());
  }
  return names;
}

// The backup of a log: a copy that never takes the log away, made as a hard link or, where the
// file system has none, as a byte copy. A later rewrite of the log leaves the copy as it was.
TEST_F(FilesTest, CopyFileReplacesTheTargetAndLeavesTheSourceInPlace) {
  const std::string old = "AUG.02.2002 \xFF odd bytes\nno CR\r\n";
  for (bool links : {true, false}) {
    SimMachine machine;
    Files& f = machine.files();
    std::string dir = machine.directory();
    if (!links) {
      f.SetFaultHook([](FileOp op, const std::string&) { return op == FileOp::kLink ? EPERM : 0; });
    }
    WriteBytes(dir + "/Q1ABC.log", old);
    WriteBytes(dir + "/q1abc.BAK", "older backup\r\n");
    ASSERT_TRUE(f.CopyFile("Q1ABC.log", "Q1ABC.bak").ok());
    EXPECT_EQ(Bytes(dir + "/Q1ABC.log"), old);
    EXPECT_EQ(Bytes(dir + "/q1abc.BAK"), old)
        << "the existing backup is replaced, whatever its case";
    EXPECT_EQ(Entries(dir), (std::set<std::string>{"Q1ABC.log", "q1abc.BAK"}));
    ASSERT_TRUE(f.RewriteFile("Q1ABC.log", {"fresh"}).ok());
    EXPECT_EQ(Bytes(dir + "/q1abc.BAK"), old);
    // Copying onto a file that already is the same file (a backup linked at a start cut short).
    ASSERT_TRUE(f.CopyFile("Q1ABC.log", "Q1ABC.bak").ok());
    ASSERT_TRUE(f.CopyFile("Q1ABC.log", "Q1ABC.bak").ok());
    EXPECT_EQ(Bytes(dir + "/q1abc.BAK"), "fresh\r\n");
    EXPECT_EQ(Entries(dir), (std::set<std::string>{"Q1ABC.log", "q1abc.BAK"}));
    EXPECT_TRUE(f.CopyFile("Q1NONE.log", "Q1NONE.bak").notFound());
  }
}

// A log or list deleted while the program runs: the next append begins it again with its head,
// written with the first lines in one piece; an existing file only gets the lines.
TEST_F(FilesTest, AppendingToAMissingFileCreatesItWithItsHead) {
  const std::vector<std::string> head = {"<START-OF-HEAD>", "<START-OF-LOG>"};
  ASSERT_TRUE(files.AppendLines("Q1ABC.log", {"qso 1"}, head).ok());
  ASSERT_TRUE(files.AppendLines("Q1ABC.log", {"qso 2"}, head).ok());
  EXPECT_EQ(Bytes(Path("Q1ABC.log")), "<START-OF-HEAD>\r\n<START-OF-LOG>\r\nqso 1\r\nqso 2\r\n");
  // Each step of creating it failing: no file at all, and nothing left behind.
  for (FileOp op : {FileOp::kRewrite, FileOp::kWrite, FileOp::kSync, FileOp::kLink}) {
    SimMachine machine;
    machine.FailFileOperations(op, "Q1ABC.ubn", EIO);
    EXPECT_EQ(machine.files().AppendLines("Q1ABC.ubn", {"line"}, head).error, EIO);
    EXPECT_TRUE(std::filesystem::is_empty(machine.directory()));
  }
  // Without links the new file is created exclusively.
  SimMachine noLinks;
  noLinks.FailFileOperations(FileOp::kLink, "Q1ABC.ubn", EPERM);
  ASSERT_TRUE(noLinks.files().AppendLines("Q1ABC.ubn", {"line"}, head).ok());
  EXPECT_EQ(Bytes(noLinks.directory() + "/Q1ABC.ubn"),
            "<START-OF-HEAD>\r\n<START-OF-LOG>\r\nline\r\n");
}

// Two runs on one directory: the lock of the first refuses the second, naming its process, and
// is free again once the first lets go (as the system does when a process dies).
TEST_F(FilesTest, TheStationLockIsHeldByOneFilesObjectAtATime) {
  Files first(sim.directory()), second(sim.directory());
  long holder = -1;
  ASSERT_TRUE(first.Lock(".Q1ABC.lock", &holder).ok());
  EXPECT_EQ(holder, 0);
  EXPECT_TRUE(first.Lock(".q1abc.LOCK", &holder).ok()) << "the lock already held";
  FileStatus refused = second.Lock(".Q1ABC.lock", &holder);
  EXPECT_TRUE(refused.inUse());
  EXPECT_EQ(holder, static_cast<long>(::getpid()));
  EXPECT_TRUE(second.Lock(".Q2XYZ.lock", &holder).ok()) << "another station is free";
  // The first moves to another station: its first lock is let go and its file removed.
  EXPECT_TRUE(first.Lock(".Q3AAA.lock", &holder).ok());
  EXPECT_TRUE(second.Lock(".Q1ABC.lock", &holder).ok());
  EXPECT_TRUE(first.Lock(".Q1ABC.lock", &holder).inUse());
  second.Unlock();
  EXPECT_FALSE(std::filesystem::exists(Path(".Q1ABC.lock")));
  EXPECT_TRUE(first.Lock(".Q1ABC.lock", &holder).ok());
}

TEST_F(FilesTest, RemoveTemporariesTakesOnlyTheTemporariesOfTheName) {
  for (const char* name :
       {".Q1ABC.log.Ab12Cd", ".q1abc.LOG.x9Y8z7", ".Q1ABC.log.toolong", "Q1ABC.log", ".Q1ABC.lock",
        ".Q1ABC.sum.Ab12Cd", ".Q1ABC.log.Ab12C", "Q1ABC.log.Ab12Cd"}) {
    WriteBytes(Path(name), "x");
  }
  ASSERT_TRUE(files.RemoveTemporaries("Q1ABC.log").ok());
  EXPECT_EQ(Entries(sim.directory()),
            (std::set<std::string>{".Q1ABC.log.toolong", "Q1ABC.log", ".Q1ABC.lock",
                                   ".Q1ABC.sum.Ab12Cd", ".Q1ABC.log.Ab12C", "Q1ABC.log.Ab12Cd"}));
}

TEST_F(FilesTest, TheWriteProbeLeavesNothingAndReportsWhyItFailed) {
  EXPECT_TRUE(files.CheckWritable().ok());
  EXPECT_TRUE(std::filesystem::is_empty(sim.directory()));
  sim.FailFileOperation(1, EROFS);
  EXPECT_EQ(files.CheckWritable().error, EROFS);
  EXPECT_EQ(files.AbsoluteDirectory(), std::filesystem::canonical(sim.directory()).string());
}

}  // namespace
}  // namespace cwlog
