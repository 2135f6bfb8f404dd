// Reading the drawing from disk.
//
// Pixel convention of the image facility (shared with platform/image_resample.h):
// a drawing is a cv::Mat of type CV_8UC3 in OpenCV's channel order, blue, green,
// red; row 0 is the top of the drawing, column 0 its left edge.
#pragma once

#include <stdexcept>
#include <string>

#include <opencv2/core.hpp>

namespace karvel {

// A drawing that could not be read; what() is a French sentence for the user.
class ImageLoadError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Decodes an image held in memory (PNG, JPEG, TIFF, BMP and whatever else
// OpenCV reads) into a CV_8UC3 BGR drawing of the same width and height: grey,
// palette and 16-bit images are converted, an alpha channel is dropped, an
// orientation tag is ignored (pixels as stored). Throws ImageLoadError when the
// bytes are empty, are not an image OpenCV can decode, or are a JPEG that stops
// before its end-of-image marker (OpenCV would show the missing part grey).
cv::Mat decode_drawing(const std::string& bytes);

// Reads the file at `path` (taken as given, not normalised) and decodes it with
// decode_drawing. Throws ImageLoadError when the file cannot be opened or read,
// or its content cannot be decoded.
cv::Mat read_drawing(const std::string& path);

}  // namespace karvel
