/*
 * Checks what is left behind when the program fails to start. An error thrown inside nested steps
 * is turned into a report, the report into the crash log text, and the text is written to a file
 * in the folder named by TMPDIR. Tests that write hold a TempFolder, which changes TMPDIR for the
 * whole process, so they cannot run side by side in one process. The remaining tests cover the
 * error box text, paths beside the program and the image facility.
 */
#include "app/startup.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "tests/support/text_files.h"

#include "platform/tcl_bridge.h"

namespace karvel {
namespace {

namespace fs = std::filesystem;

using testing::lines;
using testing::read_file;

// Gives a std::runtime_error that has passed through two steps. The exception_ptr keeps it alive
// after the handler ends. The inner lambda declares an int result, so a step with a value is
// nested in one without.
std::exception_ptr nested_failure() {
  try {
    within_step("main", [] {
      within_step("DornelAppV5(root)", []() -> int { throw std::runtime_error("construction impossible"); });
    });
  } catch (...) {
    return std::current_exception();
  }
  return nullptr;
}

// Points TMPDIR at a fresh folder for one test and puts the old value back.
class TempFolder {
 public:
  // The order matters: the parent folder is looked up while TMPDIR still has its old value, and
  // that value is copied before setenv, which may invalidate the pointer from getenv. mkdtemp
  // writes the final name into the pattern, hence the writable buffer.
  TempFolder() {
    std::string pattern = (fs::temp_directory_path() / "karvel_log_test.XXXXXX").string();
    dir_ = ::mkdtemp(pattern.data());
    const char* old = std::getenv("TMPDIR");
    if (old != nullptr) old_ = old;
    ::setenv("TMPDIR", dir_.c_str(), 1);
  }
  ~TempFolder() {
    if (old_) ::setenv("TMPDIR", old_->c_str(), 1);
    else ::unsetenv("TMPDIR");
    // The error_code forms do not throw, as a destructor must not. Owner rights are given back
    // first so that a folder a test has locked can still be emptied.
    std::error_code ec;
    fs::permissions(dir_, fs::perms::owner_all, ec);
    fs::remove_all(dir_, ec);
  }
  const fs::path& path() const { return dir_; }

 private:
  fs::path dir_;
  // Empty when TMPDIR was not set, in which case the destructor unsets it instead of leaving an
  // empty value.
  std::optional<std::string> old_;
};

TEST(DescribeError, GivesTheStepsOutermostFirstAndTheInnermostError) {
  const ErrorReport report = describe_error(nested_failure());
  ASSERT_EQ(report.call_chain.size(), 2u);
  EXPECT_EQ(report.call_chain[0], "dans main");
  EXPECT_EQ(report.call_chain[1], "dans DornelAppV5(root)");
  EXPECT_EQ(report.kind, "std::runtime_error");
  EXPECT_EQ(report.message, "construction impossible");
}

TEST(DescribeError, KeepsTheTclTraceAndKind) {
  std::exception_ptr error;
  try {
    throw TclError("invalid command name \"frobnicate\"", "invalid command name \"frobnicate\"\n    while executing\n\"frobnicate\"");
  } catch (...) {
    error = std::current_exception();
  }
  const ErrorReport report = describe_error(error);
  EXPECT_EQ(report.kind, "karvel::TclError");
  EXPECT_EQ(report.message, "invalid command name \"frobnicate\"");
  ASSERT_EQ(report.call_chain.size(), 3u);
  // The three lines of the trace become the call chain, and this one is indented by four more
  // spaces than in the trace.
  EXPECT_EQ(report.call_chain[1], "        while executing");
}

TEST(CrashLogText, HasTheSixFixedLinesThenTheReportEndingWithKindAndMessage) {
  const auto text = crash_log_text("/opt/karvel/Quorin_Karvel_V2", describe_error(nested_failure()));
  const auto l = lines(text);
  ASSERT_GE(l.size(), 7u);
  EXPECT_EQ(l[0], "Quorin_Karvel_V2 - erreur au lancement");
  EXPECT_EQ(l[1], "Executable/script : /opt/karvel/Quorin_Karvel_V2");
  EXPECT_EQ(l[2], "Frozen          : False");
  // The label is 18 characters wide; what follows depends on the build, so the next check only
  // asks that it is not empty.
  EXPECT_EQ(l[3].substr(0, 18), "C++             : ");
  EXPECT_GT(l[3].size(), 18u);
  EXPECT_EQ(l[4], "");
  EXPECT_EQ(l[5], "Traceback complet :");
  EXPECT_EQ(l.back(), "std::runtime_error: construction impossible");
  EXPECT_EQ(text.back(), '\n');
}

TEST(WriteRuntimeErrorLog, WritesInTheTemporaryFolderAndReplacesTheOldLogWhole) {
  TempFolder tmp;
  const fs::path first = _write_runtime_error_log(nested_failure(), "premier");
  EXPECT_EQ(first, tmp.path() / "Quorin_Karvel_V2_runtime_error.log");
  EXPECT_TRUE(first.is_absolute());

  std::exception_ptr short_error;
  try {
    throw std::logic_error("second");
  } catch (...) {
    short_error = std::current_exception();
  }
  const fs::path second = _write_runtime_error_log(short_error, "second");
  EXPECT_EQ(second, first);
  const std::string text = read_file(second);
  // "premier" stood in the first log as the program path, so finding it here would mean old
  // content survived.
  EXPECT_EQ(text.find("premier"), std::string::npos) << "the older log must be replaced, not appended to";
  EXPECT_EQ(lines(text).back(), "std::logic_error: second");
  // No temporary file is left behind.
  EXPECT_EQ(std::distance(fs::directory_iterator(tmp.path()), fs::directory_iterator()), 1);
}

TEST(WriteRuntimeErrorLog, NeverFollowsALinkPlantedAtItsName) {
  TempFolder tmp;
  const fs::path victim = tmp.path() / "victim.txt";
  { std::ofstream(victim) << "intact"; }
  fs::create_symlink(victim, tmp.path() / "Quorin_Karvel_V2_runtime_error.log");

  // The log must end up as a plain file under that name, with the link replaced and its target
  // untouched.
  const fs::path log = _write_runtime_error_log(nested_failure(), "prog");
  EXPECT_EQ(read_file(victim), "intact");
  EXPECT_FALSE(fs::is_symlink(log));
  EXPECT_EQ(lines(read_file(log))[0], "Quorin_Karvel_V2 - erreur au lancement");
}

TEST(WriteRuntimeErrorLog, AFolderThatCannotBeWrittenRaises) {
  TempFolder tmp;
  // Nobody, root included, creates files in /proc.
  ::setenv("TMPDIR", "/proc", 1);
  EXPECT_THROW(_write_runtime_error_log(nested_failure(), "prog"), std::system_error);
}

TEST(WriteRuntimeErrorLog, AMissingTemporaryFolderRaises) {
  TempFolder tmp;
  ::setenv("TMPDIR", (tmp.path() / "absent").c_str(), 1);
  // Accepts whatever exception comes, since only the failure matters here and not its type.
  EXPECT_ANY_THROW(_write_runtime_error_log(nested_failure(), "prog"));
}

TEST(StartupErrorBox, EndsWithTheLogsFullPath) {
  EXPECT_EQ(startup_error_box_message("no display name", "/tmp/Quorin_Karvel_V2_runtime_error.log"),
            "Le logiciel n'a pas pu démarrer.\n\nDétail technique : no display name\n\nLog : "
            "/tmp/Quorin_Karvel_V2_runtime_error.log");
}

TEST(ResourcePath, NamesAFileBesideTheProgramWhetherOrNotItExists) {
  const fs::path path = resource_path("aide.html");
  EXPECT_TRUE(path.is_absolute());
  EXPECT_EQ(path.filename(), "aide.html");
  // canonical() resolves /proc/self/exe to the running test binary, so the path depends on the
  // program's place and not on the working directory.
  EXPECT_EQ(path.parent_path(), fs::canonical("/proc/self/exe").parent_path());
}

TEST(ImageFacility, IsAvailableInTheTestBuild) {
  EXPECT_TRUE(image_facility_available());
  // The message can be asked for even when the facility is present; it has to be a single line.
  const std::string message = image_facility_missing_message();
  EXPECT_NE(message.find("apt-get install"), std::string::npos);
  EXPECT_EQ(message.find('\n'), std::string::npos);
}

}  // namespace
}  // namespace karvel
