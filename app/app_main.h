// The start of the window program, as main() drives it.
#pragma once

#include <filesystem>
#include <string>

namespace karvel {

class TclInterp;

// Asks for the maximised state: the "zoomed" state, else the "-zoomed"
// attribute; when both are refused the window keeps its own size, silently.
void ask_maximised(TclInterp& tk);
// Selects the "vista" theme where it exists; elsewhere the default theme stays.
void select_theme(TclInterp& tk);

// Creates the Tk root, asks for the maximised state and the "vista" theme,
// builds the main window and runs the event loop until the root is destroyed.
// Errors of the start escape, nested in the start step where they happened.
void run_application();

// Shows the start-up error box on a second interpreter (hidden root, error box,
// root destroyed). Any failure, Tk not starting included, is silently ignored.
void show_startup_error_box(const std::string& error_message, const std::filesystem::path& log_path) noexcept;

}  // namespace karvel
