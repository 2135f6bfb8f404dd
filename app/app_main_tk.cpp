#include "app/app_main.h"

#include "app/dornel_app.h"
#include "app/startup.h"
#include "platform/tk_dialogs.h"

// Last: its Xlib macros must not reach the headers above.
#include <tk.h>

namespace karvel {

// "zoomed" where the window manager knows it, else the X11 attribute; a refusal
// of both leaves the window at its own size, silently.
void ask_maximised(TclInterp& tk) {
  try {
    tk.call({"wm", "state", ".", "zoomed"});
  } catch (const TclError&) {
    try {
      tk.call({"wm", "attributes", ".", "-zoomed", 1});
    } catch (const TclError&) {
    }
  }
}

void select_theme(TclInterp& tk) {
  try {
    tk.call({"ttk::style", "theme", "use", "vista"});
  } catch (const TclError&) {
    // Not on this platform: the default theme stays.
  }
}

namespace {
void run_main_steps() {
  std::unique_ptr<TclInterp> tk = within_step("Tk()", [] { return TclInterp::create_with_tk(); });
  ask_maximised(*tk);
  select_theme(*tk);
  auto app = within_step("DornelAppV5(root)", [&] { return std::make_unique<DornelAppV5>(*tk); });
  Tk_MainLoop();
  // The root is gone; the window object goes before its interpreter.
  app.reset();
}
}  // namespace

void run_application() {
  within_step("main", [] { run_main_steps(); });
}

void show_startup_error_box(const std::string& error_message, const std::filesystem::path& log_path) noexcept {
  try {
    auto tk = TclInterp::create_with_tk();
    tk->call({"wm", "withdraw", "."});
    show_error(*tk, ".", "Quorin_Karvel_V2 - erreur au lancement",
               startup_error_box_message(error_message, log_path));
    tk->call({"destroy", "."});
  } catch (...) {
  }
}

}  // namespace karvel
