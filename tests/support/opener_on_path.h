// A stand-in desktop opener put first on PATH for the life of the object: it
// writes its arguments one a line into a log, which appears whole once done.
#pragma once

#include <stdlib.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <system_error>
#include <thread>

namespace karvel::testing {

class OpenerOnPath {
 public:
  OpenerOnPath() {
    std::string pattern = (std::filesystem::temp_directory_path() / "karvel_opener.XXXXXX").string();
    dir_ = ::mkdtemp(pattern.data());
    log_ = dir_ / "args.txt";
    const std::filesystem::path script = dir_ / "xdg-open";
    std::ofstream(script) << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" << log_.string()
                          << ".part'\nmv '" << log_.string() << ".part' '" << log_.string() << "'\n";
    std::filesystem::permissions(script, std::filesystem::perms::owner_all);
    old_path_ = std::getenv("PATH") ? std::getenv("PATH") : "";
    ::setenv("PATH", (dir_.string() + ":" + old_path_).c_str(), 1);
  }
  ~OpenerOnPath() {
    ::setenv("PATH", old_path_.c_str(), 1);
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
  OpenerOnPath(const OpenerOnPath&) = delete;
  OpenerOnPath& operator=(const OpenerOnPath&) = delete;

  const std::filesystem::path& dir() const { return dir_; }
  const std::filesystem::path& log() const { return log_; }

  // The opener's arguments once it has run (waiting up to 5 s), or none.
  std::optional<std::string> arguments() const {
    for (int i = 0; i < 200 && !std::filesystem::exists(log_); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(25));
    if (!std::filesystem::exists(log_)) return std::nullopt;
    std::ifstream in(log_);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
  }

 private:
  std::filesystem::path dir_;
  std::filesystem::path log_;
  std::string old_path_;
};

}  // namespace karvel::testing
