// Constants of the application, set when the program is built.
#pragma once

#include <string_view>

#include "app/preferences.h"

#ifndef KARVEL_AUTHOR_EMAIL
#define KARVEL_AUTHOR_EMAIL "contact@quorin-karvel.fr"
#endif

namespace karvel {

// Crosses of the GPS points, the entrance and the stations, and the "Entrée" label.
inline constexpr std::string_view DARK_ORANGE_COLOR = "#FF9727";
// Window icon, looked up beside the program.
inline constexpr std::string_view APP_ICON_FILENAME = "Quorin-Logo-Blanc.ico";
// The contact address of the Help menu (a build setting: AUTHOR_EMAIL in CMake).
inline constexpr std::string_view AUTHOR_EMAIL = KARVEL_AUTHOR_EMAIL;
// The program's own name: crash log title and file name, help messages.
inline constexpr std::string_view PROGRAM_NAME = "Quorin_Karvel_V2";
// The taskbar identity on Windows.
inline constexpr std::string_view APP_USER_MODEL_ID = "Quorin.KarvelV2.2026";

}  // namespace karvel
