// Handing a URI to the desktop: the default browser for a file URI, the mail
// client for a "mailto:" URI.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace karvel {

// The file URI of an absolute path: "file://" followed by the path with every
// byte outside the unreserved set and "/" percent-encoded (UTF-8 bytes as they
// are in the path).
std::string file_uri(const std::filesystem::path& absolute_path);

enum class OpenResult {
  started,      // the opener was started; it runs on its own
  no_opener,    // no desktop opener is installed (xdg-open not found)
};

// Starts the desktop opener (xdg-open, found on PATH) with `uri` as its one
// argument, without a shell and without waiting for it: the opener is started
// by a short-lived intermediate process, so it is never our child and needs no
// reaping, and no thread is used. Throws std::system_error when the process
// cannot be started for another reason.
OpenResult open_uri(const std::string& uri);

}  // namespace karvel
