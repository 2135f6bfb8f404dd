/*
 * Exercises writing and reading whole files on a real temporary folder, since permissions, links
 * and leftovers cannot be seen on a fake. Each test writes through `write_text_file_atomically`,
 * then inspects the result with its own plain `read`, so an error in `read_whole_file` cannot mask
 * one in the writer. Counting folder entries shows whether a temporary file was left behind.
 * Failures must arrive as `FileError` with a French reason.
 */
#include "files/file_io.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace karvel {
namespace {

namespace fs = std::filesystem;

class FileIo : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/karvel_io_XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir = tmpl;
  }
  void TearDown() override {
    // A test that stops early can leave the folder read-only, and then its files could not be
    // deleted. Restoring the owner's rights first lets the removal work.
    fs::permissions(dir, fs::perms::owner_all, fs::perm_options::add);
    fs::remove_all(dir);
  }
  static std::string read(const std::string& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
  }
  // Counts direct children only, hidden names included, so a leftover temporary file shows up
  // whatever it is called. The default-built iterator marks the end.
  std::size_t entries() const { return static_cast<std::size_t>(std::distance(fs::directory_iterator(dir), {})); }
  std::string dir;
};

TEST_F(FileIo, CreatesAndReplacesWholeLeavingNoTemporaryFile) {
  const std::string p = dir + "/a.kml";
  write_text_file_atomically(p, "one\ntwo");
  EXPECT_EQ(read(p), "one\ntwo");
  write_text_file_atomically(p, "x");
  EXPECT_EQ(read(p), "x");
  EXPECT_EQ(entries(), 1u);
  EXPECT_EQ(read_whole_file(p), "x");
}

TEST_F(FileIo, KeepsThePermissionsOfTheReplacedFile) {
  const std::string p = dir + "/a.json";
  write_text_file_atomically(p, "1");
  ::chmod(p.c_str(), 0640);
  // Swapping in a new file would bring that file's own mode, so the old one has to be carried
  // over. The mask in the last check drops the file type bits.
  write_text_file_atomically(p, "2");
  struct stat st {};
  ASSERT_EQ(::stat(p.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
}

TEST_F(FileIo, WritesThroughALinkAndKeepsTheLink) {
  fs::create_directory(dir + "/real");
  const std::string target = dir + "/real/t.trox";
  write_text_file_atomically(target, "old");
  fs::create_symlink(target, dir + "/link.trox");
  write_text_file_atomically(dir + "/link.trox", "new");
  // Renaming a new file onto the link's path would replace the link and leave the target old. Both
  // checks are needed to rule that out.
  EXPECT_TRUE(fs::is_symlink(dir + "/link.trox"));
  EXPECT_EQ(read(target), "new");
}

TEST_F(FileIo, AFailedWriteLeavesTheOldFileAndSaysWhyInFrench) {
  const std::string p = dir + "/a.json";
  write_text_file_atomically(p, "old");
  if (::geteuid() != 0) {  // root writes into a read-only folder anyway
    // Without write permission on the folder no new entry can be made in it, even though `a.json`
    // itself stays writable.
    fs::permissions(dir, fs::perms::owner_write, fs::perm_options::remove);
    try {
      write_text_file_atomically(p, "new");
      // Reached only when the write returns normally. An exception of another type is not caught
      // here and fails the test too.
      ADD_FAILURE() << "written";
    } catch (const FileError& e) {
      EXPECT_NE(std::string(e.what()).find("permission refusée"), std::string::npos) << e.what();
    }
    // The rest of the test creates a folder here, so the permission must return before going on.
    fs::permissions(dir, fs::perms::owner_write, fs::perm_options::add);
    EXPECT_EQ(read(p), "old");
  }
  fs::create_directory(dir + "/folder.kml");
  try {
    write_text_file_atomically(dir + "/folder.kml", "x");
    ADD_FAILURE() << "written";
  } catch (const FileError& e) {
    EXPECT_NE(std::string(e.what()).find("c'est un dossier"), std::string::npos) << e.what();
  }
  try {
    // Missing parent folders are reported, not created.
    write_text_file_atomically(dir + "/missing/a.kml", "x");
    ADD_FAILURE() << "written";
  } catch (const FileError& e) {
    EXPECT_NE(std::string(e.what()).find("dossier introuvable"), std::string::npos) << e.what();
  }
  EXPECT_EQ(entries(), 2u);  // a.json and folder.kml: no temporary file left behind
}

TEST_F(FileIo, ReadingAMissingFileOrAFolderFails) {
  const struct {
    std::string path;
    const char* reason;
  } cases[] = {
      {dir + "/none.json", "fichier introuvable"},
      {dir + "/no_folder/none.json", "fichier introuvable"},
      {dir, "c'est un dossier"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    try {
      read_whole_file(c.path);
      ADD_FAILURE() << "read";
    } catch (const FileError& e) {
      EXPECT_NE(std::string(e.what()).find(c.reason), std::string::npos) << e.what();
      EXPECT_NE(std::string(e.what()).find(c.path), std::string::npos) << e.what();
    }
  }
}

}  // namespace
}  // namespace karvel
