/*
 * Writes and reads whole files through POSIX descriptors and turns system errors into FileError
 * with a French sentence. A write goes to a new temporary file beside the target, is flushed to
 * disk and then renamed over it, so a failure before the rename leaves the old content in place.
 * The first error met is kept, the temporary file is removed and the error is thrown.
 */
#include "files/file_io.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

namespace karvel {

namespace {

// The system's reason in French for the common cases, its own text otherwise.
std::string reason_text(int err) {
  switch (err) {
    case EACCES:
    case EPERM: return "permission refusée";
    case ENOENT: return "dossier introuvable";
    case ENOTDIR: return "un élément du chemin n'est pas un dossier";
    case EISDIR: return "c'est un dossier";
    case ENOSPC: return "plus de place sur le disque";
    case EDQUOT: return "quota de disque dépassé";
    case EROFS: return "système de fichiers en lecture seule";
    case ENAMETOOLONG: return "nom de fichier trop long";
    case EIO: return "erreur d'entrée-sortie";
    default: return std::strerror(err);
  }
}

[[noreturn]] void fail_write(const std::string& path, int err) {
  throw FileError("Impossible d'écrire le fichier « " + path + " » : " + reason_text(err) + ".");
}

[[noreturn]] void fail_read(const std::string& path, int err) {
  // A read creates nothing, so a missing name is the file itself (or a folder on its way).
  const std::string reason = err == ENOENT ? "fichier introuvable" : reason_text(err);
  throw FileError("Impossible de lire le fichier « " + path + " » : " + reason + ".");
}

std::string platform_text(std::string_view text) {
#ifdef _WIN32
  std::string out;
  out.reserve(text.size() + text.size() / 16);
  for (char c : text) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
#else
  return std::string(text);
#endif
}

bool write_all(int fd, std::string_view data) {
  while (!data.empty()) {
    // write may accept only part of the data: if 4 of 10 bytes go through, the next round sends
    // the other 6. A call interrupted by a signal is repeated.
    const ssize_t n = ::write(fd, data.data(), data.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

}  // namespace

void write_text_file_atomically(const std::string& path, std::string_view text) {
  namespace fs = std::filesystem;
  std::error_code ec;
  fs::path target(path);
  // Replace what a link points to, not the link itself.
  if (fs::is_symlink(target, ec)) {
    const fs::path real = fs::canonical(target, ec);
    if (!ec) target = real;
  }
  if (fs::is_directory(target, ec)) fail_write(path, EISDIR);
  // The temporary file shares the target's folder because rename cannot cross file systems. A bare
  // "a.kml" has no parent, hence ".".
  const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");

  struct stat old_stat {};
  const bool had_file = ::stat(target.c_str(), &old_stat) == 0 && S_ISREG(old_stat.st_mode);

  std::random_device seed;
  std::mt19937_64 rng(seed());
  std::string temp;
  int fd = -1;
  for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
    char suffix[20];
    std::snprintf(suffix, sizeof suffix, "%012llx", static_cast<unsigned long long>(rng() & 0xFFFFFFFFFFFFULL));
    temp = (folder / ("." + target.filename().string() + "." + suffix + ".tmp")).string();
    // O_EXCL refuses a name that already exists, so no other file is overwritten; the loop then
    // tries another suffix.
    fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0 && errno != EEXIST) fail_write(path, errno);
  }
  if (fd < 0) fail_write(path, EEXIST);

  const std::string data = platform_text(text);
  int err = 0;
  if (!write_all(fd, data)) err = errno;
  // A replaced file keeps its permission bits; a new one gets 0666 less the umask.
  if (!err && had_file && ::fchmod(fd, old_stat.st_mode & 07777) != 0) err = errno;
  // Flushed before the rename, so that the final name does not point to data still unwritten after
  // a crash.
  if (!err && ::fsync(fd) != 0) err = errno;
  if (::close(fd) != 0 && !err) err = errno;
  if (!err && ::rename(temp.c_str(), target.c_str()) != 0) err = errno;
  if (err) {
    ::unlink(temp.c_str());
    fail_write(path, err);
  }
}

std::string read_whole_file(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) fail_read(path, errno);
  struct stat st {};
  // Opening a folder read-only succeeds, so it has to be detected here.
  if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
    ::close(fd);
    fail_read(path, EISDIR);
  }
  std::string out;
  char buf[65536];
  for (;;) {
    const ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0) {
      if (errno == EINTR) continue;
      // Saved first because close may change errno.
      const int err = errno;
      ::close(fd);
      fail_read(path, err);
    }
    if (n == 0) break;
    out.append(buf, static_cast<std::size_t>(n));
  }
  ::close(fd);
  return out;
}

}  // namespace karvel
