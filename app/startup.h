// Start-up support that needs no toolkit: where the program and its resources
// live, the image facility check, and the crash log written when the start fails.
#pragma once

#include <exception>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace karvel {

// The running program's file, symbolic links resolved (/proc/self/exe).
// Throws std::filesystem::filesystem_error when the system cannot tell.
std::filesystem::path program_file();

// The absolute path of `filename` in the folder that holds the program, symbolic
// links resolved. Does not check that the file exists.
std::filesystem::path resource_path(std::string_view filename);

// Whether the image facility (decoding and encoding through OpenCV) works.
bool image_facility_available() noexcept;
// The one-line French message shown when it does not, with the install command.
std::string image_facility_missing_message();

// A step of the start, named in the crash log's call chain. Thrown nested, with
// the real error inside (std::throw_with_nested).
class StartupStep : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Runs `f`; an error escaping it is rethrown nested inside StartupStep(`where`),
// so the crash log can show where the start failed, outermost step first.
template <class F>
decltype(auto) within_step(const char* where, F&& f) {
  try {
    return std::forward<F>(f)();
  } catch (...) {
    std::throw_with_nested(StartupStep(where));
  }
}

// What the crash log says of an error: the chain of calls that led to it
// (outermost first), its kind (the C++ type name) and its message.
struct ErrorReport {
  std::vector<std::string> call_chain;
  std::string kind;
  std::string message;
};
ErrorReport describe_error(std::exception_ptr error);

// The runtime's version description of line 4 of the crash log.
std::string runtime_version_text();

// The whole crash log text: the six fixed lines, then the report.
std::string crash_log_text(std::string_view started_as, const ErrorReport& report);

// The report's lines after "Traceback complet :" (chain, then kind: message).
std::string error_report_text(const ErrorReport& report);

// The text of the start-up error box: what failed, then where the log lies.
std::string startup_error_box_message(const std::string& error_message, const std::filesystem::path& log_path);

// The crash log's file name, in the temporary folder.
inline constexpr std::string_view RUNTIME_ERROR_LOG_FILENAME = "Quorin_Karvel_V2_runtime_error.log";

// Writes the crash log of `error` into the temporary folder, replacing any older
// one whole, and returns its full path. `started_as` is the program's first
// command-line item. The file is created exclusively under a temporary name in
// the same folder and then renamed over the log's name, so a link planted at
// that name is never followed. Catches nothing: a failure to write throws (the
// temporary file is closed and removed first).
std::filesystem::path _write_runtime_error_log(std::exception_ptr error, std::string_view started_as);

}  // namespace karvel
