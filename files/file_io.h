// Reading and writing the user's files. A write never leaves a half-written
// file: the content goes to a new file in the target's folder, which then
// replaces the target in one rename, so a failure keeps the older file whole.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

namespace karvel {

// A failure to read or write a file; what() is a French sentence naming the
// file and the system's reason.
class FileError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Writes `text` (UTF-8, "\n" line ends turned into the platform's) to `path`,
// creating it or replacing it whole. A link is followed: its target is
// replaced, and the link stays. An existing file keeps its permission bits.
// Throws FileError; the target is then as it was.
void write_text_file_atomically(const std::string& path, std::string_view text);

// The whole content of `path` as bytes. Throws FileError.
std::string read_whole_file(const std::string& path);

}  // namespace karvel
