/*
 * Locates the program and its resources, checks that images can be encoded and decoded, and turns
 * a startup failure into text and a log file. A caught exception goes through describe_error,
 * which unwinds its nested causes into an ErrorReport; error_report_text and crash_log_text then
 * format it, and _write_runtime_error_log saves the result in the temporary folder. The log is
 * written under a provisional name and renamed at the end, so its final name does not show a
 * half-written text.
 */
#include "app/startup.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <cxxabi.h>
#include <fcntl.h>
#include <memory>
#include <sstream>
#include <system_error>
#include <typeinfo>
#include <unistd.h>

#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>

#include "platform/tcl_bridge.h"

namespace karvel {

namespace fs = std::filesystem;

// Resolves the link Linux keeps to the running executable, so the result depends on neither the
// current directory nor argv[0]. Throws if the link cannot be resolved.
fs::path program_file() { return fs::canonical("/proc/self/exe"); }

// The name is taken relative to the executable's folder. An absolute filename would replace that
// folder, as path's operator/ does.
fs::path resource_path(std::string_view filename) { return program_file().parent_path() / fs::path(filename); }

// Sends a 2x2 image through PNG and back, which exercises the codec and not just the linking. Only
// the size is compared, not the pixels; an exception counts as unavailable.
bool image_facility_available() noexcept {
  try {
    const cv::Mat probe(2, 2, CV_8UC3, cv::Scalar(1, 2, 3));
    std::vector<unsigned char> bytes;
    if (!cv::imencode(".png", probe, bytes)) return false;
    const cv::Mat back = cv::imdecode(bytes, cv::IMREAD_COLOR);
    return !back.empty() && back.cols == 2 && back.rows == 2;
  } catch (...) {
    return false;
  }
}

std::string image_facility_missing_message() {
  return "Erreur : la bibliothèque d'images OpenCV n'est pas installée ou ne fonctionne pas ; "
         "installez-la avec : sudo apt-get install libopencv-imgcodecs406 libopencv-imgproc406";
}

namespace {

// __cxa_demangle returns a malloc'ed buffer, hence std::free as deleter. If it fails, the raw type
// name is used.
std::string demangled(const std::type_info& type) {
  int status = 0;
  std::unique_ptr<char, void (*)(void*)> name(abi::__cxa_demangle(type.name(), nullptr, nullptr, &status),
                                              std::free);
  return status == 0 && name ? std::string(name.get()) : std::string(type.name());
}

// A final newline adds no empty line: "a\nb\n" gives two entries, and an empty text gives none.
std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

// The error nested inside `e`, if any.
std::exception_ptr nested_of(const std::exception& e) {
  // The cast finds a nested_exception base whatever the exception's own type; the pointer it holds
  // may itself be null.
  if (const auto* nested = dynamic_cast<const std::nested_exception*>(&e)) return nested->nested_ptr();
  return nullptr;
}

}  // namespace

// Walks from the outermost exception to the innermost. Each StartupStep adds a line to the chain,
// while kind and message end up describing the last cause reached. For step A holding step B
// holding a runtime_error, the chain has A then B, and the message is the runtime_error's. A null
// pointer gives an empty report.
ErrorReport describe_error(std::exception_ptr error) {
  ErrorReport report;
  while (error) {
    try {
      std::rethrow_exception(error);
    } catch (const StartupStep& step) {
      report.call_chain.push_back(std::string("dans ") + step.what());
      error = nested_of(step);
      // A step with nothing inside is itself the cause. The running handler keeps it alive, so it
      // can still be read though error no longer points to it.
      if (!error) {
        report.kind = demangled(typeid(step));
        report.message = step.what();
      }
    } catch (const TclError& e) {
      // Tcl's own trace tells where inside the toolkit the call failed.
      for (const auto& line : lines_of(e.trace())) report.call_chain.push_back("    " + line);
      report.kind = "karvel::TclError";
      report.message = e.what();
      error = nullptr;
    } catch (const std::exception& e) {
      report.kind = demangled(typeid(e));
      report.message = e.what();
      // An ordinary exception adds no line to the chain; if it holds another, the next turn
      // overwrites its kind and message.
      error = nested_of(e);
    } catch (...) {
      report.kind = "erreur inconnue";
      // Drops any message left by an outer exception, which would not belong to this unknown
      // cause.
      report.message.clear();
      error = nullptr;
    }
  }
  return report;
}

std::string runtime_version_text() {
  std::string processor =
#if defined(__x86_64__)
      "x86_64";
#elif defined(__aarch64__)
      "aarch64";
#elif defined(__i386__)
      "i386";
#elif defined(__arm__)
      "arm";
#else
      "processeur inconnu";
#endif
  std::string compiler =
#if defined(__clang__)
      "Clang " __clang_version__;
#elif defined(__GNUC__)
      "GCC " __VERSION__;
#else
      "compilateur inconnu";
#endif
  // All of this is fixed when the file is compiled, the date and time included; the pointer size
  // gives the bits, 8 bytes making "64 bit".
  return std::to_string(__cplusplus) + " (Quorin_Karvel_V2 2.0, " __DATE__ " " __TIME__ ") [" + compiler + "] " +
         std::to_string(sizeof(void*) * 8) + " bit (" + processor + ")";
}

std::string error_report_text(const ErrorReport& report) {
  std::string out;
  for (const auto& line : report.call_chain) out += line + "\n";
  out += report.kind + ": " + report.message + "\n";
  return out;
}

std::string crash_log_text(std::string_view started_as, const ErrorReport& report) {
  std::string out;
  out += "Quorin_Karvel_V2 - erreur au lancement\n";
  out += "Executable/script : " + std::string(started_as) + "\n";
  out += "Frozen          : False\n";
  out += "C++             : " + runtime_version_text() + "\n";
  out += "\n";
  out += "Traceback complet :\n";
  out += error_report_text(report);
  return out;
}

std::string startup_error_box_message(const std::string& error_message, const fs::path& log_path) {
  return "Le logiciel n'a pas pu démarrer.\n\nDétail technique : " + error_message + "\n\nLog : " +
         log_path.string();
}

// Returns the path of the finished log, and throws if it cannot be written, so a caller already
// handling an error must expect a second one.
fs::path _write_runtime_error_log(std::exception_ptr error, std::string_view started_as) {
  const std::string text = crash_log_text(started_as, describe_error(error));
  const fs::path folder = fs::absolute(fs::temp_directory_path());
  const fs::path target = folder / RUNTIME_ERROR_LOG_FILENAME;

  // mkstemp needs the six X at the end and overwrites them in place with the unique name, which is
  // why temporary is copied from pattern only afterwards.
  std::string pattern = target.string() + ".XXXXXX";
  const int fd = ::mkstemp(pattern.data());
  if (fd < 0) throw std::system_error(errno, std::generic_category(), "création du journal " + target.string());
  const fs::path temporary = pattern;

  // The code comes in by value because unlink may change errno before the exception is built.
  auto fail = [&](int code, const std::string& what) {
    ::unlink(temporary.c_str());
    throw std::system_error(code, std::generic_category(), what + " " + target.string());
  };
  std::size_t written = 0;
  // write may take only part of the text, so each turn resumes after the bytes already accepted; a
  // call interrupted by a signal is simply repeated.
  while (written < text.size()) {
    const ssize_t n = ::write(fd, text.data() + written, text.size() - written);
    if (n < 0) {
      if (errno == EINTR) continue;
      // Saved before close, which could overwrite errno.
      const int code = errno;
      ::close(fd);
      fail(code, "écriture du journal");
    }
    written += static_cast<std::size_t>(n);
  }
  if (::close(fd) != 0) fail(errno, "fermeture du journal");
  // Both names are in the same folder, hence on one file system, where rename replaces an earlier
  // log in a single step.
  if (::rename(temporary.c_str(), target.c_str()) != 0) fail(errno, "remplacement du journal");
  return target;
}

}  // namespace karvel
