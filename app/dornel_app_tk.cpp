// Construction of the main window and its dressing: title, icon, size, state,
// Tk variables, themed styles and the marking of the selected details tab.
#include "app/dornel_app.h"

#include <filesystem>
#include <system_error>

#include "app/startup.h"
#include "platform/taskbar.h"

namespace karvel {

DornelAppV5::DornelAppV5(TclInterp& tk_, std::string root_)
    : tk(tk_), ns(tk_.new_namespace("app")), root(std::move(root_)) {
  tk.call({"wm", "title", root, "Karvel_V4a"});
  _apply_window_icon();
  tk.call({"wm", "geometry", root, "1680x980"});

  // The state attributes hold their initial values from their declarations.

  status_var = TkStringVar(tk, ns + "::status_var", "Chargez une image pour démarrer.");
  calibration_var = TkStringVar(tk, ns + "::calibration_var", "Calage géographique : non calculé");
  scale_var = TkStringVar(tk, ns + "::scale_var", "Échelle image : non définie");
  entry_var = TkStringVar(tk, ns + "::entry_var", "Entrée : non définie");
  reference_summary_var = TkStringVar(tk, ns + "::reference_summary_var", "Points de recalage : 0 point");
  network_summary_var =
      TkStringVar(tk, ns + "::network_summary_var", "Réseau : 0 visée(s) | longueur cumulée : 0.000 km");
  trace_state_var = TkStringVar(tk, ns + "::trace_state_var", "Saisie manuelle : inactive");
  depart_var = TkStringVar(tk, ns + "::depart_var", "0");
  arrive_var = TkStringVar(tk, ns + "::arrive_var", "");
  mode_preview_var = TkStringVar(tk, ns + "::mode_preview_var", "Mode : inactif");
  trace_color_var = TkStringVar(tk, ns + "::trace_color_var", DEFAULT_TRACE_COLOR_NAME);
  trace_width_var = TkIntVar(tk, ns + "::trace_width_var", DEFAULT_TRACE_WIDTH_PX);
  topo_label_color_var = TkStringVar(tk, ns + "::topo_label_color_var", DEFAULT_TOPO_LABEL_COLOR_NAME);
  topo_label_size_var = TkIntVar(tk, ns + "::topo_label_size_var", DEFAULT_TOPO_LABEL_FONT_SIZE);

  _configure_ui_styles();
  _build_menu();
  _build_ui();
  _bind_events();
  _update_info_labels();
  _refresh_segments_table();
}

DornelAppV5::~DornelAppV5() {
  // Our commands refer to this object: they must not outlive it.
  try {
    tk.delete_namespace(ns);
  } catch (...) {
  }
}

void DornelAppV5::_configure_ui_styles() {
  tk.call({"ttk::style", "configure", "Details.TNotebook", "-tabmargins", TclArg::list({2, 2, 2, 0})});
  tk.call({"ttk::style", "configure", "Details.TNotebook.Tab", "-padding", TclArg::list({10, 5}), "-borderwidth",
           1});
  tk.call({"ttk::style", "map", "Details.TNotebook.Tab",                                          //
           "-background", std::vector<std::string>{"selected", "#ffffff", "!selected", "#e7e7e7"},  //
           "-foreground", std::vector<std::string>{"selected", "#111111", "!selected", "#4a4a4a"},  //
           "-relief", std::vector<std::string>{"selected", "raised", "!selected", "flat"}});
}

void DornelAppV5::_update_details_tab_titles() {
  if (!details_tabs || details_tabs->empty() || !tk.widget_exists(*details_tabs)) return;
  const std::string selected = tk.call({*details_tabs, "select"});
  const std::string marker = "\u25CF ";
  const std::string table_title = selected == table_tab_frame ? marker + "Tableau des visées" : "Tableau des visées";
  const std::string summary_title = selected == summary_tab_frame ? marker + "Synthèse" : "Synthèse";
  tk.call({*details_tabs, "tab", table_tab_frame, "-text", table_title});
  tk.call({*details_tabs, "tab", summary_tab_frame, "-text", summary_title});
}

void DornelAppV5::_apply_window_icon() {
  const std::filesystem::path icon_path = resource_path(APP_ICON_FILENAME);
  // Only where the platform has a taskbar identity; elsewhere this does nothing.
  set_taskbar_identity(APP_USER_MODEL_ID);

  std::error_code ec;
  if (std::filesystem::exists(icon_path, ec)) {
    try {
      tk.call({"wm", "iconbitmap", root, "-default", icon_path.string()});
      return;
    } catch (const TclError&) {
      // Refused (X11 takes no .ico): the drawn icon below stands in.
    }
  }

  const std::string image = "karvel_icon_" + ns.substr(ns.rfind(':') + 1);
  try {
    tk.call({"image", "create", "photo", image, "-width", 16, "-height", 16});
    tk.call({image, "put", "#1f2a44", "-to", 0, 0, 16, 16});
    tk.call({image, "put", "#ff9727", "-to", 2, 2, 14, 14});
    tk.call({image, "put", "#ffffff", "-to", 5, 5, 11, 11});
    _window_icon_image = image;
    tk.call({"wm", "iconphoto", root, "-default", image});
  } catch (const TclError&) {
    // The window then simply has no icon of its own.
  }
}

}  // namespace karvel
