// The GPS-point manager window: at most one, non-modal, listing the points with
// the commands to add, edit and delete them.
#include "app/dornel_app.h"
#include "input/dornel_dialogs.h"
#include "input/input_window.h"
#include "input/modes.h"
#include "input/references.h"

namespace karvel {
namespace {

// The manager's commands are made once per main window and reused by every
// manager window opened later.
std::string manager_command(DornelAppV5& app, const std::string& name, void (DornelAppV5::*method)()) {
  // The `info commands` query returns an empty list until the command exists, so reopening the
  // manager does not register it twice. The handler keeps a reference to the app, which must
  // therefore outlive the command.
  const std::string qualified = app.ns + "::" + name;
  if (app.tk.call_list({"info", "commands", qualified}).empty()) {
    app.tk.create_command(app.ns, name, [&app, method](const CommandArgs&) { (app.*method)(); });
  }
  return app.tk.command_script(qualified);
}

void close_manager(DornelAppV5& app) {
  // The path is copied first because the resets below erase it. Both records are cleared before
  // the window is destroyed, so code that runs during the destruction finds no manager to fill or
  // read.
  const std::optional<std::string> window = app.ref_manager_window;
  app.ref_manager_listbox.reset();
  app.ref_manager_window.reset();
  if (window && app.tk.widget_exists(*window)) app.tk.call({"destroy", *window});
}

}  // namespace

// Brings an existing manager to the front, or else registers the commands, builds the widgets,
// records their paths and fills the list.
void DornelAppV5::open_reference_manager() {
  if (ref_manager_window && tk.widget_exists(*ref_manager_window)) {
    tk.call({"wm", "deiconify", *ref_manager_window});
    tk.call({"raise", *ref_manager_window});
    return;
  }
  // Closing has its own registration because close_manager is a free function, while
  // manager_command takes a member function.
  const std::string close_cmd = [&] {
    const std::string qualified = ns + "::ref_manager_close";
    if (tk.call_list({"info", "commands", qualified}).empty()) {
      tk.create_command(ns, "ref_manager_close", [this](const CommandArgs&) { close_manager(*this); });
    }
    return tk.command_script(qualified);
  }();
  const std::string add_cmd = manager_command(*this, "ref_manager_add", &DornelAppV5::start_add_reference);
  const std::string edit_cmd = manager_command(*this, "ref_manager_edit", &DornelAppV5::edit_selected_reference);
  const std::string delete_cmd =
      manager_command(*this, "ref_manager_delete", &DornelAppV5::delete_selected_reference);

  // Tk's root path is a single dot, so appending to it directly would give "..ref_manager". A root
  // such as ".app" gives ".app.ref_manager".
  const std::string window = (root == "." ? std::string() : root) + ".ref_manager";
  // Left behind only if something destroyed our record of it but not the window.
  if (tk.widget_exists(window)) tk.call({"destroy", window});

  tk.call({"toplevel", window});
  tk.call({"wm", "title", window, "Points de recalage GPS"});
  tk.call({"wm", "geometry", window, "760x360"});
  tk.call({"wm", "transient", window, root});
  tk.call({"grid", "columnconfigure", window, 0, "-weight", 1});
  tk.call({"grid", "rowconfigure", window, 0, "-weight", 1});
  ref_manager_window = window;

  const std::string frame = window + ".frame";
  tk.call({"ttk::frame", frame, "-padding", 10});
  tk.call({"grid", frame, "-row", 0, "-column", 0, "-sticky", "nsew"});
  // The weight goes to the list's row and column, so the list takes up the extra space on resizing
  // and the button row keeps its height.
  tk.call({"grid", "columnconfigure", frame, 0, "-weight", 1});
  tk.call({"grid", "rowconfigure", frame, 0, "-weight", 1});

  const std::string listbox = frame + ".list";
  tk.call({"listbox", listbox, "-height", 12});
  // The two values go as one list argument: no space above the list, 8 pixels below.
  tk.call({"grid", listbox, "-row", 0, "-column", 0, "-sticky", "nsew", "-pady", std::vector<std::string>{"0", "8"}});
  ref_manager_listbox = listbox;

  const std::string buttons = frame + ".buttons";
  tk.call({"ttk::frame", buttons});
  tk.call({"grid", buttons, "-row", 1, "-column", 0, "-sticky", "ew"});
  for (int c = 0; c < 3; ++c) tk.call({"grid", "columnconfigure", buttons, c, "-weight", 1});
  struct Button {
    const char* leaf;
    const char* text;
    // A reference to one of the command strings above, which live until the end of this method.
    const std::string& command;
    std::vector<std::string> padx;
  };
  // One padding value applies to both sides, two are left and right. Neighbouring buttons are thus
  // 4 + 4 = 8 pixels apart, and the outer ones sit flush with the frame.
  const Button specs[] = {{"add", "Ajouter", add_cmd, {"0", "4"}},
                          {"edit", "Éditer", edit_cmd, {"4"}},
                          {"delete", "Supprimer", delete_cmd, {"4", "0"}}};
  int column = 0;
  for (const auto& b : specs) {
    const std::string path = buttons + "." + b.leaf;
    tk.call({"ttk::button", path, "-text", b.text, "-command", b.command});
    tk.call({"grid", path, "-row", 0, "-column", column++, "-sticky", "ew", "-padx", b.padx});
  }
  // Sends the window's own close button through close_manager, so the recorded paths are cleared
  // along with the window.
  tk.call({"wm", "protocol", window, "WM_DELETE_WINDOW", close_cmd});

  // Must come after the listbox path is recorded, since the refresh returns at once without it.
  _refresh_reference_list();
}

void DornelAppV5::_refresh_reference_list() {
  if (!ref_manager_listbox) return;
  // The window may have gone with the main window; there is nothing to fill then.
  if (!tk.widget_exists(*ref_manager_listbox)) return;
  // The list is rebuilt from scratch in the order of reference_points. Row i therefore shows point
  // i, which is what lets a selected row serve as an index into the points; the number displayed
  // is i + 1.
  tk.call({*ref_manager_listbox, "delete", 0, "end"});
  for (std::size_t i = 0; i < reference_points.size(); ++i) {
    tk.call({*ref_manager_listbox, "insert", "end", reference_row_text(i + 1, reference_points[i])});
  }
  reference_summary_var.set(reference_count_text(reference_points.size()));
}

// Returns the zero-based row of the first selected entry, or none when the manager is closed or
// nothing is selected.
std::optional<int> DornelAppV5::_get_selected_reference_index() {
  if (!ref_manager_listbox || !tk.widget_exists(*ref_manager_listbox)) return std::nullopt;
  const auto selection = tk.call_list({*ref_manager_listbox, "curselection"});
  if (selection.empty()) return std::nullopt;
  return std::stoi(selection.front());
}

void DornelAppV5::edit_selected_reference() {
  const std::optional<int> index = _get_selected_reference_index();
  // Covers a missing selection as well as a row that no longer matches a point. The outcome
  // carries a notice and an empty refresh list.
  if (!index || *index < 0 || static_cast<std::size_t>(*index) >= reference_points.size()) {
    InputState s = capture_input_state(*this);
    finish_input(*this, s, InputOutcome{info_notice(SELECT_REFERENCE_FIRST), {}});
    return;
  }
  // A copy, so the dialog's starting values do not depend on the list staying unchanged while it
  // is open.
  const GeoRefPoint p = reference_points[static_cast<std::size_t>(*index)];
  GeoPointDialog dialog(tk, root, "Éditer point de recalage GPS", p.name, p.lat, p.lon);
  dialog.run();
  if (!main_window_alive(*this) || !dialog.result_data) return;
  // Captured after the dialog, so that changes made while it was open are not overwritten. The
  // index may have gone out of range by then, and replace_reference checks it again.
  InputState s = capture_input_state(*this);
  const InputOutcome out = replace_reference(s, static_cast<std::size_t>(*index), *dialog.result_data);
  finish_input(*this, s, out);
}

void DornelAppV5::delete_selected_reference() {
  const std::optional<int> index = _get_selected_reference_index();
  InputState s = capture_input_state(*this);
  std::optional<std::size_t> at;
  // A negative index must not be converted, as it would become a huge unsigned number. Without an
  // index delete_reference changes nothing, and unlike editing, no notice asks for a selection.
  if (index && *index >= 0) at = static_cast<std::size_t>(*index);
  const InputOutcome out = delete_reference(s, at);
  finish_input(*this, s, out);
}

}  // namespace karvel
