#include "platform/desktop_open.h"

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>
#include <unistd.h>

#include <gtest/gtest.h>

namespace karvel {
namespace {

namespace fs = std::filesystem;

TEST(FileUri, PercentEncodesEverythingOutsideTheUnreservedSet) {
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
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "karvel_opener.XXXXXX").string();
    dir_ = ::mkdtemp(pattern.data());
    log_ = dir_ / "args.txt";
    const fs::path script = dir_ / "xdg-open";
    std::ofstream(script) << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" << log_.string()
                          << ".part'\nmv '" << log_.string() << ".part' '" << log_.string() << "'\n";
    fs::permissions(script, fs::perms::owner_all);
    old_path_ = std::getenv("PATH") ? std::getenv("PATH") : "";
    ::setenv("PATH", (dir_.string() + ":" + old_path_).c_str(), 1);
  }
  void TearDown() override {
    ::setenv("PATH", old_path_.c_str(), 1);
    fs::remove_all(dir_);
  }
  std::string wait_for_log() {
    for (int i = 0; i < 200 && !fs::exists(log_); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(25));
    std::ifstream in(log_);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
  }
  fs::path dir_;
  fs::path log_;
  std::string old_path_;
};

TEST_F(StandInOpener, GetsTheUriAsOneArgumentWithoutAShell) {
  const std::string uri = "mailto:jo dupont@exemple.fr; touch " + (dir_ / "pwned").string() + " $(id)";
  EXPECT_EQ(open_uri(uri), OpenResult::started);
  EXPECT_EQ(wait_for_log(), uri + "\n");
  EXPECT_FALSE(fs::exists(dir_ / "pwned"));
}

TEST(OpenUri, NoOpenerOnThePathIsReportedNotThrown) {
  const std::string old_path = std::getenv("PATH") ? std::getenv("PATH") : "";
  ::setenv("PATH", "/nonexistent-karvel-folder", 1);
  const OpenResult result = open_uri("file:///tmp/aide.html");
  ::setenv("PATH", old_path.c_str(), 1);
  EXPECT_EQ(result, OpenResult::no_opener);
}

}  // namespace
}  // namespace karvel
