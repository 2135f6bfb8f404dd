// The toolkit's standard boxes and file dialogs, always called by their Tcl names
// (tk_messageBox, tk_getOpenFile, tk_getSaveFile): on X11 they are Tcl procedures,
// and window tests replace them with recording stubs.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/tcl_bridge.h"

namespace karvel {

// File types of a file dialog, in menu order: (label, pattern), e.g.
// {"Projet JSON", "*.json"}, {"Tous les fichiers", "*.*"}.
using FileTypes = std::vector<std::pair<std::string, std::string>>;

// Message boxes owned by `parent` (a window path, "." for the main window).
void show_error(TclInterp& tk, const std::string& parent, const std::string& title,
                const std::string& message);
void show_info(TclInterp& tk, const std::string& parent, const std::string& title,
               const std::string& message);
void show_warning(TclInterp& tk, const std::string& parent, const std::string& title,
                  const std::string& message);
// A yes/no question; true exactly when the answer is "yes".
bool ask_yes_no(TclInterp& tk, const std::string& parent, const std::string& title,
                const std::string& message);

// The open dialog: the chosen path, or none when cancelled (empty answer).
std::optional<std::string> ask_open_filename(TclInterp& tk, const std::string& parent,
                                             const std::string& title, const FileTypes& filetypes);
// The save dialog: the chosen path, or none when cancelled (empty answer).
// `default_extension` such as ".json"; `initial_file` is offered when given.
std::optional<std::string> ask_save_filename(TclInterp& tk, const std::string& parent,
                                             const std::string& title,
                                             const std::string& default_extension,
                                             const FileTypes& filetypes,
                                             const std::optional<std::string>& initial_file = std::nullopt);

}  // namespace karvel
