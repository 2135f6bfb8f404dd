#include "platform/desktop_open.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <optional>
#include <string_view>
#include <sys/stat.h>
#include <sys/wait.h>
#include <system_error>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace karvel {

std::string file_uri(const std::filesystem::path& absolute_path) {
  static constexpr char hex[] = "0123456789ABCDEF";
  std::string out = "file://";
  for (unsigned char c : absolute_path.string()) {
    const bool unreserved = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                            c == '-' || c == '.' || c == '_' || c == '~' || c == '/';
    if (unreserved) {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += hex[c >> 4];
      out += hex[c & 0x0F];
    }
  }
  return out;
}

namespace {

constexpr const char* START_FAILED = "xdg-open n'a pas pu être lancé";

// The first executable regular file named `program` in the folders of PATH (an
// empty entry is the current folder, as for execvp), or none.
std::optional<std::string> find_on_path(std::string_view program) {
  const char* env = std::getenv("PATH");
  const std::string_view path = env != nullptr ? env : "/usr/local/bin:/usr/bin:/bin";
  std::size_t start = 0;
  while (start <= path.size()) {
    std::size_t end = path.find(':', start);
    if (end == std::string_view::npos) end = path.size();
    std::string folder(path.substr(start, end - start));
    if (folder.empty()) folder = ".";
    const std::string candidate = folder + "/" + std::string(program);
    struct stat info{};
    if (::stat(candidate.c_str(), &info) == 0 && S_ISREG(info.st_mode) && ::access(candidate.c_str(), X_OK) == 0) {
      return candidate;
    }
    start = end + 1;
  }
  return std::nullopt;
}

// Writes `code` whole to `fd`, from a forked child (async-signal-safe calls only).
void report_errno(int fd, int code) {
  const char* bytes = reinterpret_cast<const char*>(&code);
  std::size_t done = 0;
  while (done < sizeof code) {
    const ssize_t n = ::write(fd, bytes + done, sizeof code - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    done += static_cast<std::size_t>(n);
  }
}

}  // namespace

OpenResult open_uri(const std::string& uri) {
  const std::optional<std::string> opener = find_on_path("xdg-open");
  if (!opener) return OpenResult::no_opener;

  // Everything the children use is made before forking: after fork they only
  // call fork, execve, write and _exit.
  std::string program = *opener;
  std::string name = "xdg-open";
  std::string argument = uri;
  std::vector<char*> argv{name.data(), argument.data(), nullptr};

  // The pipe tells whether the opener really started: it closes on a
  // successful exec, or carries the errno of a failed one.
  int status_pipe[2];
  if (::pipe2(status_pipe, O_CLOEXEC) != 0) throw std::system_error(errno, std::generic_category(), START_FAILED);

  // Two forks: the intermediate child starts the opener and leaves at once, so
  // the opener is adopted by the system and never becomes our zombie; we reap
  // the intermediate child straight away and wait for nothing else.
  const pid_t child = ::fork();
  if (child < 0) {
    const int code = errno;
    ::close(status_pipe[0]);
    ::close(status_pipe[1]);
    throw std::system_error(code, std::generic_category(), START_FAILED);
  }
  if (child == 0) {
    ::close(status_pipe[0]);
    const pid_t opener_pid = ::fork();
    if (opener_pid == 0) {
      ::execve(program.c_str(), argv.data(), environ);
      report_errno(status_pipe[1], errno);
      ::_exit(127);
    }
    if (opener_pid < 0) report_errno(status_pipe[1], errno);
    ::_exit(0);
  }

  ::close(status_pipe[1]);
  while (::waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
  }
  int code = 0;
  std::size_t got = 0;
  char* bytes = reinterpret_cast<char*>(&code);
  while (got < sizeof code) {
    const ssize_t n = ::read(status_pipe[0], bytes + got, sizeof code - got);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    got += static_cast<std::size_t>(n);
  }
  ::close(status_pipe[0]);
  if (got == sizeof code && code != 0) {
    if (code == ENOENT) return OpenResult::no_opener;
    throw std::system_error(code, std::generic_category(), START_FAILED);
  }
  return OpenResult::started;
}

}  // namespace karvel
