/*
 * Copies an OpenCV image into an existing Tk photo by describing the matrix memory as a Tk pixel
 * block, without converting the pixels first.
 */
#include "platform/image_photo.h"

#include <stdexcept>

#include <tk.h>

namespace karvel {

void put_bgr_in_photo(TclInterp& tk, const std::string& photo_name, const cv::Mat& bgr) {
  // The block below assumes three bytes per pixel and a valid first row, so this check comes
  // first.
  if (bgr.type() != CV_8UC3 || bgr.empty()) {
    throw std::invalid_argument("put_bgr_in_photo: an 8-bit, 3-channel image is needed");
  }
  Tcl_Interp* interp = tk.raw();
  Tk_PhotoHandle photo = Tk_FindPhoto(interp, photo_name.c_str());
  if (photo == nullptr) throw TclError("image \"" + photo_name + "\" is not a photo");
  if (Tk_PhotoSetSize(interp, photo, bgr.cols, bgr.rows) != TCL_OK) {
    throw TclError(Tcl_GetStringResult(interp));
  }
  Tk_PhotoImageBlock block;
  block.pixelPtr = const_cast<unsigned char*>(bgr.ptr<unsigned char>(0));
  block.width = bgr.cols;
  block.height = bgr.rows;
  // The pitch is the matrix's row step, not width * 3: a 100-pixel-wide view into a continuous
  // 400-pixel-wide image still steps 1200 bytes.
  block.pitch = static_cast<int>(bgr.step[0]);
  block.pixelSize = 3;
  // OpenCV keeps blue first. The alpha offset points past the pixel, which Tk
  // reads as "no alpha": every pixel opaque.
  block.offset[0] = 2;
  block.offset[1] = 1;
  block.offset[2] = 0;
  block.offset[3] = 3;
  if (Tk_PhotoPutBlock(interp, photo, &block, 0, 0, bgr.cols, bgr.rows, TK_PHOTO_COMPOSITE_SET) != TCL_OK) {
    throw TclError(Tcl_GetStringResult(interp));
  }
}

}  // namespace karvel
