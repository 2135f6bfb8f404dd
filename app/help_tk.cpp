// The Help menu: the help page in the browser, and a new message to the author.
#include <filesystem>
#include <system_error>

#include "app/dornel_app.h"
#include "app/startup.h"
#include "platform/desktop_open.h"
#include "platform/tk_dialogs.h"

namespace karvel {

void DornelAppV5::show_help() {
  const std::filesystem::path help_file = resource_path("aide.html");
  // With an error code, exists() returns false instead of throwing, so a path that cannot be
  // checked is reported like a missing file.
  std::error_code ec;
  if (!std::filesystem::exists(help_file, ec)) {
    show_error(tk, root, "Aide indisponible",
               "Le fichier d'aide est introuvable :\n" + help_file.string() +
                   "\n\nPlacez aide.html dans le même dossier que " + program_file().filename().string() + ".");
    return;
  }
  OpenResult result = OpenResult::started;
  // Both file_uri and open_uri are inside the try, so a failure in either ends in the same error
  // box.
  try {
    result = open_uri(file_uri(help_file));
  } catch (const std::exception& e) {
    show_error(tk, root, "Aide indisponible", std::string("Impossible d'ouvrir l'aide HTML.\n\n") + e.what());
    return;
  }
  // A refusal without an exception is handled apart: the user gets the path to open by hand, and
  // the status line keeps its former text.
  if (result != OpenResult::started) {
    show_info(tk, root, "Aide", "Ouvrez ce fichier dans votre navigateur :\n" + help_file.string());
    return;
  }
  status_var.set("Aide ouverte : " + help_file.filename().string());
}

void DornelAppV5::_open_author_email() {
  const std::string address(AUTHOR_EMAIL);
  try {
    open_uri("mailto:" + address);  // the answer does not matter here
  } catch (const std::exception& e) {
    // Reached only through an exception; the box repeats the address so that the user can still
    // write from elsewhere.
    show_error(tk, root, "Courriel",
               std::string("Impossible d'ouvrir le client de messagerie.\n\n") + e.what() + "\n\nAdresse : " +
                   address);
  }
}

}  // namespace karvel
