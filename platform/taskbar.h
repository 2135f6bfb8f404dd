// The taskbar identity of the process (the application user-model id), so the
// window groups under the program's own icon. Only Windows has one; elsewhere
// the call does nothing, silently.
#pragma once

#include <string_view>

namespace karvel {

// Sets the identity where the platform offers it; any refusal is ignored.
void set_taskbar_identity(std::string_view app_id) noexcept;

}  // namespace karvel
