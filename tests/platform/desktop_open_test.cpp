/*
 * Checks how a path becomes a file URI and how a URI reaches the desktop's opener. The fixture
 * tests let a script found through PATH play the opener, then read the log it writes to see what
 * arrived. Two of them overwrite that script with one that is slow or cannot run. The last test
 * changes PATH itself and puts it back before checking the result.
 */
#include "platform/desktop_open.h"

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <system_error>
#include <thread>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "tests/support/opener_on_path.h"

namespace karvel {
namespace {

namespace fs = std::filesystem;

TEST(FileUri, PercentEncodesEverythingOutsideTheUnreservedSet) {
  // é is two bytes in UTF-8, C3 A9, so it gives two escapes. A literal % must become %25, or it
  // would read as the start of an escape.
  const std::pair<std::string, std::string> cases[] = {
      {"/opt/karvel/aide.html", "file:///opt/karvel/aide.html"},
      {"/home/jo/Mes documents/aide.html", "file:///home/jo/Mes%20documents/aide.html"},
      {"/srv/grotte/été#1/aide.html", "file:///srv/grotte/%C3%A9t%C3%A9%231/aide.html"},
      {"/a/100%/b?c", "file:///a/100%25/b%3Fc"},
      {"/x/~user-1_2.3", "file:///x/~user-1_2.3"},
  };
  for (const auto& [path, uri] : cases) EXPECT_EQ(file_uri(path), uri) << path;
}

// Puts a stand-in opener first on PATH that writes its arguments, one a line.
class StandInOpener : public ::testing::Test {
 protected:
  // A missing log becomes an empty string, so the comparison fails instead of the test reading an
  // empty optional.
  std::string wait_for_log() { return opener_.arguments().value_or(""); }
  testing::OpenerOnPath opener_;
  // Bound from opener_, which must stay declared above: members are initialised in declaration
  // order.
  const fs::path& dir_ = opener_.dir();
  const fs::path& log_ = opener_.log();
};

TEST_F(StandInOpener, GetsTheUriAsOneArgumentWithoutAShell) {
  // The space, the semicolon and $(id) would each change the result if a shell parsed this text.
  const std::string uri = "mailto:jo dupont@exemple.fr; touch " + (dir_ / "pwned").string() + " $(id)";
  EXPECT_EQ(open_uri(uri), OpenResult::started);
  EXPECT_EQ(wait_for_log(), uri + "\n");
  EXPECT_FALSE(fs::exists(dir_ / "pwned"));
}

// The opener must not be our child: nothing to reap, no thread waiting for it,
// even while it is still running.
TEST_F(StandInOpener, LeavesNoChildBehindWhileTheOpenerStillRuns) {
  const fs::path script = dir_ / "xdg-open";
  // The log is written under another name and then moved, so once log_ exists it is complete.
  std::ofstream(script) << "#!/bin/sh\nsleep 0.3\nprintf '%s\\n' \"$1\" > '" << log_.string() << ".part'\nmv '"
                        << log_.string() << ".part' '" << log_.string() << "'\n";
  fs::permissions(script, fs::perms::owner_all);
  EXPECT_EQ(open_uri("file:///tmp/aide.html"), OpenResult::started);
  // Cleared so that a stale value cannot pass for ECHILD.
  errno = 0;
  // With WNOHANG a running child would give 0 and a finished one its pid; -1 with ECHILD means
  // there is no child at all.
  EXPECT_EQ(::waitpid(-1, nullptr, WNOHANG), -1);
  EXPECT_EQ(errno, ECHILD);
  EXPECT_FALSE(fs::exists(log_)) << "the call returned only once the opener had finished";
  EXPECT_EQ(wait_for_log(), "file:///tmp/aide.html\n");
}

TEST_F(StandInOpener, AnOpenerThatCannotRunIsAnErrorNotASuccess) {
  const fs::path script = dir_ / "xdg-open";
  // No #! line and no binary format: the file is found and executable, but exec refuses it with
  // ENOEXEC.
  std::ofstream(script) << "this is not a program\n";
  fs::permissions(script, fs::perms::owner_all);
  try {
    open_uri("mailto:jo@exemple.fr");
    FAIL() << "no error";
  } catch (const std::system_error& e) {
    EXPECT_EQ(e.code().value(), ENOEXEC);
    // rfind from position 0 can match only at the start, so this is a prefix test.
    EXPECT_EQ(std::string(e.what()).rfind("xdg-open n'a pas pu être lancé", 0), 0u) << e.what();
  }
}

TEST(OpenUri, NoOpenerOnThePathIsReportedNotThrown) {
  // Copied into a string because setenv may invalidate the pointer getenv returned.
  const std::string old_path = std::getenv("PATH") ? std::getenv("PATH") : "";
  ::setenv("PATH", "/nonexistent-karvel-folder", 1);
  const OpenResult result = open_uri("file:///tmp/aide.html");
  ::setenv("PATH", old_path.c_str(), 1);
  EXPECT_EQ(result, OpenResult::no_opener);
}

}  // namespace
}  // namespace karvel
