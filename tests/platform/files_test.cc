#include "platform/files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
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

TEST_F(FilesTest, WritesCrLfAndReadsWithOrWithoutCr) {
  ASSERT_TRUE(files.RewriteFile("A.log", {"one", "two"}).ok());
  ASSERT_TRUE(files.AppendLines("A.log", {"three"}).ok());
  EXPECT_EQ(Bytes(Path("A.log")), "one\r\ntwo\r\nthree\r\n");
  WriteBytes(Path("mixed.txt"), "a\r\nb\nc\r\n\r\nlast");
  std::vector<std::string> lines;
  ASSERT_TRUE(files.ReadLines("mixed.txt", &lines).ok());
  EXPECT_EQ(lines, (std::vector<std::string>{"a", "b", "c", "", "last"}));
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

}  // namespace
}  // namespace cwlog
