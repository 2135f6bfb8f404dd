#include "platform/image_io.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>

#include <opencv2/imgcodecs.hpp>

namespace karvel {
namespace {

// The user reads French; the system's own words are kept for the rarer cases.
std::string open_failure_reason(int err) {
  switch (err) {
    case ENOENT: return "fichier introuvable";
    case EACCES:
    case EPERM: return "accès refusé";
    default: return std::strerror(err);
  }
}

// The JPEG reader shows a file cut short as if it were whole, the missing part
// filled with grey. Such a file lacks the end-of-image marker after its scan
// data; inside the scan data a 0xFF byte is always followed by 0x00 or a restart
// marker, so a 0xFF 0xD9 there can only be that marker. Markers before the first
// scan are walked by their lengths, so an embedded thumbnail's end marker does
// not count. Anything malformed is left for the decoder to judge.
bool jpeg_cut_short(const std::string& bytes) {
  const auto at = [&](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
  const std::size_t n = bytes.size();
  if (n < 4 || at(0) != 0xFF || at(1) != 0xD8 || at(2) != 0xFF) return false;
  std::size_t i = 2;
  while (i < n) {
    if (at(i) != 0xFF) return false;
    while (i < n && at(i) == 0xFF) ++i;  // fill bytes
    if (i >= n) return true;
    const unsigned char marker = at(i++);
    if (marker == 0xD9) return false;
    if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) continue;  // no length
    if (i + 2 > n) return true;
    const std::size_t length = (std::size_t{at(i)} << 8) | at(i + 1);
    if (length < 2) return false;
    if (marker == 0xDA) {
      const std::size_t scan = i + length;
      const std::size_t end = bytes.rfind("\xFF\xD9");
      return end == std::string::npos || end < scan;
    }
    i += length;
  }
  return true;
}

}  // namespace

cv::Mat decode_drawing(const std::string& bytes) {
  if (bytes.empty()) throw ImageLoadError("Le fichier est vide ou illisible.");
  if (bytes.size() > static_cast<std::size_t>(std::numeric_limits<int>::max())) {
    throw ImageLoadError("Le fichier est trop volumineux pour être lu.");
  }
  if (jpeg_cut_short(bytes)) {
    throw ImageLoadError("Le fichier JPEG est tronqué : la fin de l'image manque.");
  }
  cv::Mat decoded;
  try {
    const cv::Mat buffer(1, static_cast<int>(bytes.size()), CV_8UC1,
                         const_cast<char*>(bytes.data()));
    decoded = cv::imdecode(buffer, cv::IMREAD_COLOR | cv::IMREAD_IGNORE_ORIENTATION);
  } catch (const cv::Exception& e) {
    // OpenCV refuses some damaged or oversized files by throwing rather than
    // returning nothing; the user gets the same sentence plus its reason.
    throw ImageLoadError("Format d'image non reconnu ou fichier endommagé (" + e.err + ").");
  }
  if (decoded.empty() || decoded.type() != CV_8UC3) {
    throw ImageLoadError("Format d'image non reconnu ou fichier endommagé.");
  }
  return decoded;
}

cv::Mat read_drawing(const std::string& path) {
  std::error_code ec;
  if (std::filesystem::is_directory(path, ec)) {
    throw ImageLoadError("« " + path + " » est un dossier, pas un fichier image.");
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    throw ImageLoadError("Impossible d'ouvrir le fichier « " + path + " » : " +
                         open_failure_reason(errno) + ".");
  }
  // Read in one piece into a buffer of the file's size: a scan may weigh tens
  // of megabytes, and a growing stream would hold it twice.
  std::string bytes;
  in.seekg(0, std::ios::end);
  const std::streamoff size = in.tellg();
  if (size > static_cast<std::streamoff>(std::numeric_limits<int>::max())) {
    throw ImageLoadError("Le fichier est trop volumineux pour être lu.");
  }
  if (size > 0) {
    in.seekg(0, std::ios::beg);
    bytes.resize(static_cast<std::size_t>(size));
    in.read(bytes.data(), size);
    if (in.gcount() != size) {
      throw ImageLoadError("Lecture du fichier « " + path + " » interrompue.");
    }
  }
  return decode_drawing(bytes);
}

}  // namespace karvel
