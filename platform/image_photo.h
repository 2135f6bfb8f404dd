// Handing drawing pixels to a Tk photo image.
#pragma once

#include <string>

#include <opencv2/core.hpp>

#include "platform/tcl_bridge.h"

namespace karvel {

// Makes the existing photo `photo_name` exactly `bgr`'s size and copies its
// pixels in, opaque, red taken from byte 2, green 1, blue 0 of each pixel.
// `bgr` is CV_8UC3, at least 1 x 1. Throws TclError when no such photo exists
// or Tk cannot get the memory; std::invalid_argument for another Mat type.
void put_bgr_in_photo(TclInterp& tk, const std::string& photo_name, const cv::Mat& bgr);

}  // namespace karvel
