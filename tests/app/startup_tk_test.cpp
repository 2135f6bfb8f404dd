// The built program, started the way a user would start it.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "tests/support/text_files.h"

namespace karvel {
namespace {

namespace fs = std::filesystem;

using testing::lines;
using testing::read_file;

// Runs the program with DISPLAY unset and TMPDIR set to `tmp`; returns its exit
// status and what it wrote on the error output.
std::pair<int, std::string> run_without_display(const std::string& program, const fs::path& tmp) {
  const fs::path err = tmp / "stderr.txt";
  const pid_t pid = ::fork();
  // The environment is changed in the child only, so the test process keeps its own DISPLAY and
  // TMPDIR. The reopened error stream carries over into the program, and status 127 marks a
  // program that could not be executed.
  if (pid == 0) {
    ::unsetenv("DISPLAY");
    ::setenv("TMPDIR", tmp.c_str(), 1);
    std::FILE* f = std::freopen(err.c_str(), "w", stderr);
    (void)f;
    ::execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  // -1 stands for a program that did not exit by itself, for example one ended by a signal; it
  // cannot be mistaken for an exit status.
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, read_file(err)};
}

// Takes the program's path from KARVEL_PROGRAM and gives each test a fresh folder for the log and
// the captured error output. Without the variable the tests are skipped, not failed.
class ProgramStart : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* program = std::getenv("KARVEL_PROGRAM");
    if (program == nullptr) GTEST_SKIP() << "KARVEL_PROGRAM is not set";
    program_ = program;
    std::string pattern = (fs::temp_directory_path() / "karvel_start.XXXXXX").string();
    tmp_ = ::mkdtemp(pattern.data());
  }
  void TearDown() override {
    // TearDown also runs after a skip in SetUp, when no folder has been made yet.
    if (!tmp_.empty()) fs::remove_all(tmp_);
  }
  std::string program_;
  fs::path tmp_;
};

TEST_F(ProgramStart, WithoutADisplayItWritesTheCrashLogAndEndsWithStatusOne) {
  const auto [status, err] = run_without_display(program_, tmp_);
  EXPECT_EQ(status, 1);
  const fs::path log = tmp_ / "Quorin_Karvel_V2_runtime_error.log";
  ASSERT_TRUE(fs::exists(log)) << err;
  const auto l = lines(read_file(log));
  ASSERT_GE(l.size(), 7u);
  EXPECT_EQ(l[0], "Quorin_Karvel_V2 - erreur au lancement");
  EXPECT_EQ(l[1], "Executable/script : " + program_);
  EXPECT_EQ(l[2], "Frozen          : False");
  EXPECT_EQ(l[3].rfind("C++             : ", 0), 0u) << l[3];
  EXPECT_EQ(l[4], "");
  EXPECT_EQ(l[5], "Traceback complet :");
  // Only the start is compared, because the rest of the message comes from Tcl; the next check
  // just looks for the display in it.
  EXPECT_EQ(l.back().rfind("karvel::TclError: ", 0), 0u) << l.back();
  EXPECT_NE(l.back().find("display"), std::string::npos) << l.back();
  // The report also reaches the error output.
  EXPECT_NE(err.find(l.back()), std::string::npos) << err;
}

TEST_F(ProgramStart, ASecondFailedStartLeavesOnlyItsOwnLog) {
  run_without_display(program_, tmp_);
  const fs::path log = tmp_ / "Quorin_Karvel_V2_runtime_error.log";
  ASSERT_TRUE(fs::exists(log));
  { std::ofstream(log, std::ios::app) << "ligne d'un ancien journal\n"; }
  const auto [status, err] = run_without_display(program_, tmp_);
  EXPECT_EQ(status, 1);
  // The line added by hand between the two starts must be gone, which shows the log was replaced
  // and not extended.
  EXPECT_EQ(read_file(log).find("ancien journal"), std::string::npos);
  std::size_t logs = 0;
  // The comparison adds 1 for each name that begins with "Quorin"; stderr.txt lies in the same
  // folder and is not counted.
  for (const auto& entry : fs::directory_iterator(tmp_)) logs += entry.path().filename().string().rfind("Quorin", 0) == 0;
  EXPECT_EQ(logs, 1u);
}

TEST_F(ProgramStart, AnUnwritableTemporaryFolderEndsWithStatusOneAndNamesBothErrors) {
  const fs::path err_file = tmp_ / "stderr.txt";
  // Starts the program by hand because run_without_display() uses one folder for both TMPDIR and
  // the error output, and here the output must stay readable while TMPDIR cannot be written.
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::unsetenv("DISPLAY");
    ::setenv("TMPDIR", "/proc", 1);
    std::FILE* f = std::freopen(err_file.c_str(), "w", stderr);
    (void)f;
    ::execl(program_.c_str(), program_.c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  // The exit status has a meaning only after a normal exit, so the test stops here otherwise.
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 1);
  const std::string err = read_file(err_file);
  EXPECT_NE(err.find("display"), std::string::npos) << err;
  // With no log possible, the error output is the one place left for both the display error and
  // the failed log.
  EXPECT_NE(err.find("journal"), std::string::npos) << err;
}

}  // namespace
}  // namespace karvel
