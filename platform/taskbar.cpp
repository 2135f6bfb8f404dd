/*
 * Widens the given id and passes it to the Windows shell, dropping the result.
 */
#include "platform/taskbar.h"

#ifdef _WIN32
#include <string>
#include <windows.h>
#include <shobjidl.h>
#endif

namespace karvel {

void set_taskbar_identity([[maybe_unused]] std::string_view app_id) noexcept {
#ifdef _WIN32
  // Copies char by char without decoding, so ASCII ids arrive unchanged.
  const std::wstring wide(app_id.begin(), app_id.end());
  SetCurrentProcessExplicitAppUserModelID(wide.c_str());
#endif
}

}  // namespace karvel
