#include "platform/files.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <optional>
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
// The reader takes a file in pieces of 64 KiB: a line, or a CR LF, that spans two pieces is one
// line all the same, and the reader may stop when it has what it needs.
TEST_F(FilesTest, LinesAcrossTheReadersPiecesAreWhole) {
  const std::size_t kPiece = 65536;
  for (std::size_t before : {kPiece - 1, kPiece - 2, kPiece, kPiece + 5}) {
    std::string first(before, 'x');
    WriteBytes(Path("long.txt"), first + "\r\nsecond\rthird");
    std::vector<std::string> lines;
    ASSERT_TRUE(files.ReadLines("long.txt", &lines).ok());
    EXPECT_EQ(lines, (std::vector<std::string>{first, "second", "third"})) << before;
  }
  std::vector<std::string> taken;
  ASSERT_TRUE(files
                  .ReadEachLine("long.txt",
                                [&taken](std::string_view line) {
                                  taken.emplace_back(line);
                                  return taken.size() < 2;
                                })
                  .ok());
  EXPECT_EQ(taken.size(), 2u);
}

// A rewrite whose lines are made as they are written holds them in one buffer only: a file many
// times its size comes out whole, and a write that fails leaves the old file and no temporary.
TEST_F(FilesTest, AStreamedRewriteWritesEveryLineOrNone) {
  const int kLines = 20000;
  auto write = [](LineWriter& writer) {
    for (int i = 0; i < kLines; ++i) writer.Line("line " + std::to_string(i));
  };
  ASSERT_TRUE(files.RewriteFile("big.txt", write).ok());
  std::vector<std::string> lines;
  ASSERT_TRUE(files.ReadLines("big.txt", &lines).ok());
  ASSERT_EQ(lines.size(), static_cast<std::size_t>(kLines));
  EXPECT_EQ(lines.back(), "line 19999");
  const std::string before = Bytes(Path("big.txt"));
  files.SetFaultHook(
      [](FileOp op, const std::string&) { return op == FileOp::kWrite ? ENOSPC : 0; });
  EXPECT_EQ(files.RewriteFile("big.txt", [](LineWriter& writer) { writer.Line("new"); }).error,
            ENOSPC);
  EXPECT_EQ(Bytes(Path("big.txt")), before);
  for (const auto& entry : std::filesystem::directory_iterator(sim.directory())) {
    EXPECT_EQ(entry.path().filename().string().find(".big.txt."), std::string::npos);
  }
}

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

// A symbolic link under a name is never written through, read or copied as the file it names; a
// rewrite puts a plain file in its place and leaves the file the link named alone. The shared
// lists that are only read may follow one.
TEST_F(FilesTest, ALinkIsNeitherFollowedNorWrittenThrough) {
  WriteBytes(Path("elsewhere.log"), "not the station's\r\n");
  std::filesystem::create_symlink("elsewhere.log", Path("Q1ABC.log"));
  std::vector<std::string> lines;
  EXPECT_EQ(files.KindOf("Q1ABC.log"), FileKind::kLink);
  EXPECT_FALSE(files.Exists("Q1ABC.log"));
  EXPECT_EQ(files.ReadLines("Q1ABC.log", &lines).error, ELOOP);
  EXPECT_EQ(files.AppendLines("Q1ABC.log", {"qso"}).error, ELOOP);
  EXPECT_EQ(files.CopyFile("Q1ABC.log", "Q1ABC.bak").error, ELOOP);
  EXPECT_EQ(files.ClearAttributes("Q1ABC.log").error, ELOOP);
  EXPECT_FALSE(std::filesystem::exists(Path("Q1ABC.bak")));
  ASSERT_TRUE(files.ReadLines("Q1ABC.log", &lines, Links::kFollow).ok());
  EXPECT_EQ(lines, std::vector<std::string>{"not the station's"});
  ASSERT_TRUE(files.RewriteFile("Q1ABC.log", {"fresh"}).ok());
  EXPECT_TRUE(std::filesystem::is_regular_file(std::filesystem::symlink_status(Path("Q1ABC.log"))));
  EXPECT_EQ(Bytes(Path("elsewhere.log")), "not the station's\r\n");
  EXPECT_EQ(FileStatus{ELOOP}.Reason(),
            "it is a symbolic link, which cwlog neither follows nor replaces");
}

// An append that names the file it expects goes to that file only: none under the name, another
// one put there, a link or the file cut shorter are refused, and nothing is created or written.
TEST_F(FilesTest, AnAppendToTheFileLastWrittenGoesToThatFileOnly) {
  std::optional<FileIdentity> log;
  ASSERT_TRUE(files.RewriteFile("Q1ABC.log", {"head"}, &log).ok());
  ASSERT_TRUE(log.has_value());
  ASSERT_TRUE(files.AppendLines("Q1ABC.log", {"qso 1"}, {}, &log).ok());
  EXPECT_EQ(log->size, 13);  // "head" and "qso 1", each with CR LF
  EXPECT_TRUE(files.CheckIdentity("Q1ABC.log", *log).ok());
  const struct {
    const char* name;
    void (*make)(const std::string& path);
    int error;
  } kCases[] = {
      {"deleted", [](const std::string& p) { std::filesystem::remove(p); }, ENOENT},
      {"renamed", [](const std::string& p) { std::filesystem::rename(p, p + ".old"); }, ENOENT},
      {"replaced",
       [](const std::string& p) {
         WriteBytes(p + ".new", "other\r\n");
         std::filesystem::rename(p + ".new", p);
       },
       ESTALE},
      {"a link", [](const std::string& p) {
         std::filesystem::rename(p, p + ".old");
         std::filesystem::create_symlink("Q1ABC.log.old", p);
       },
       ESTALE},
      {"cut shorter", [](const std::string& p) { std::filesystem::resize_file(p, 4); }, ESTALE},
  };
  for (const auto& c : kCases) {
    SimMachine machine;
    Files& f = machine.files();
    std::string path = machine.directory() + "/Q1ABC.log";
    std::optional<FileIdentity> expected;
    ASSERT_TRUE(f.RewriteFile("Q1ABC.log", {"head", "qso 1"}, &expected).ok());
    c.make(path);
    const std::string before = Bytes(path), old = Bytes(path + ".old");
    std::optional<FileIdentity> identity = expected;
    EXPECT_EQ(f.AppendLines("Q1ABC.log", {"qso 2"}, {"head"}, &identity).error, c.error) << c.name;
    EXPECT_EQ(f.CheckIdentity("Q1ABC.log", *expected).error, c.error) << c.name;
    EXPECT_EQ(Bytes(path), before) << c.name;
    EXPECT_EQ(Bytes(path + ".old"), old) << c.name;
  }
}

// A rewrite keeps the mode of the file it replaces, writable for its owner; a new file, whether
// rewritten, appended to or copied without links, gets 0666 less the umask, and a copy the mode
// of what it copies.
TEST_F(FilesTest, FilesKeepTheirModeAndNewOnesFollowTheUmask) {
  auto mode = [this](const std::string& name) {
    struct stat st;
    return ::stat(Path(name).c_str(), &st) == 0 ? static_cast<int>(st.st_mode & 0777) : -1;
  };
  const struct {
    mode_t umask;
    int before;  // -1: no file yet
    int after;
  } kCases[] = {{022, -1, 0644}, {077, -1, 0600}, {027, -1, 0640}, {022, 0600, 0600},
                {077, 0640, 0640}, {022, 0444, 0644}, {022, 0604, 0604}};
  for (const auto& c : kCases) {
    mode_t saved = ::umask(c.umask);
    for (const char* name : {"Q1ABC.log", "Q1ABC.ubn"}) std::filesystem::remove(Path(name));
    if (c.before >= 0) {
      WriteBytes(Path("Q1ABC.log"), "old\r\n");
      ::chmod(Path("Q1ABC.log").c_str(), static_cast<mode_t>(c.before));
    }
    EXPECT_TRUE(files.RewriteFile("Q1ABC.log", {"new"}).ok());
    EXPECT_EQ(mode("Q1ABC.log"), c.after) << std::oct << c.umask << " " << c.before;
    EXPECT_TRUE(files.AppendLines("Q1ABC.ubn", {"line"}, {"head"}).ok());
    EXPECT_EQ(mode("Q1ABC.ubn"), 0666 & ~static_cast<int>(c.umask)) << std::oct << c.umask;
    ::umask(saved);
  }
  SimMachine noLinks;
  noLinks.FailFileOperations(FileOp::kLink, "Q1ABC.bak", EPERM);
  std::string dir = noLinks.directory();
  WriteBytes(dir + "/Q1ABC.log", "qso\r\n");
  ::chmod((dir + "/Q1ABC.log").c_str(), 0600);
  ASSERT_TRUE(noLinks.files().CopyFile("Q1ABC.log", "Q1ABC.bak").ok());
  struct stat st;
  ASSERT_EQ(::stat((dir + "/Q1ABC.bak").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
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

// The probes a start cut short left behind go with the other stale files; nothing else does.
TEST_F(FilesTest, RemoveStaleProbesTakesOnlyTheProbes) {
  for (const char* name : {".cwlog-probe.Ab12Cd", ".cwlog-probe.toolong", "cwlog-probe.Ab12Cd",
                           ".Q1ABC.log.Ab12Cd"}) {
    WriteBytes(Path(name), "");
  }
  ASSERT_TRUE(files.RemoveStaleProbes().ok());
  EXPECT_EQ(Entries(sim.directory()), (std::set<std::string>{".cwlog-probe.toolong",
                                                             "cwlog-probe.Ab12Cd",
                                                             ".Q1ABC.log.Ab12Cd"}));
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
