// The menu bar, the widgets of the main window and the routing of its events.
// Nothing here decides anything: every item, button and binding hands over to a
// method of the window.
#include <string>
#include <vector>

#include "app/dornel_app.h"

namespace karvel {

namespace {

// A Tcl command of the window that calls a method without arguments (its result,
// if any, is dropped); returns the script text for a -command option.
template <typename Result>
std::string method_command(DornelAppV5& app, const std::string& name, Result (DornelAppV5::*method)()) {
  // The Tcl command keeps a reference to the window and a pointer to the method, so the window
  // must live as long as the command can be called. The name becomes part of the interpreter's
  // command table, which is why callers give each method its own name.
  const std::string command =
      app.tk.create_command(app.ns, name, [&app, method](const CommandArgs&) { (app.*method)(); });
  return app.tk.command_script(command);
}

// Joins a Tk widget path. The root is "." and already is the separator, so it is dropped first:
// "." and "side" give ".side", then ".side" and "quick" give ".side.quick". Without the special
// case the first would be "..side", which Tk rejects.
std::string child(const std::string& parent, const std::string& leaf) {
  return (parent == "." ? std::string() : parent) + "." + leaf;
}

}  // namespace

// Destroying the root window also destroys every widget below it, so nothing has to be taken down
// one by one.
void DornelAppV5::_quit() { tk.call({"destroy", root}); }

// Creates the menu bar and its three menus, and keeps their widget paths in members. Each cascade
// menu is named as a child of the menu that opens it, which Tk requires for it to be posted
// properly. Running this twice would fail, since Tk refuses to create a widget under a path
// already in use.
void DornelAppV5::_build_menu() {
  menubar = child(root, "menubar");
  tk.call({"menu", menubar});
  tk.call({root, "configure", "-menu", menubar});

  project_menu = child(menubar, "projet");
  // -tearoff 0 leaves out the dashed entry that detaches a menu into its own window. That entry
  // would also occupy index 0 and shift the real items by one.
  tk.call({"menu", project_menu, "-tearoff", 0});
  tk.call({menubar, "add", "cascade", "-label", "Projet", "-menu", project_menu});
  tk.call({project_menu, "add", "command", "-label", "Charger image...", "-command",
           method_command(*this, "open_image", &DornelAppV5::open_image)});
  tk.call({project_menu, "add", "separator"});
  tk.call({project_menu, "add", "command", "-label", "Charger projet JSON...", "-command",
           method_command(*this, "load_project", &DornelAppV5::load_project)});
  tk.call({project_menu, "add", "command", "-label", "Sauver projet JSON...", "-command",
           method_command(*this, "save_project", &DornelAppV5::save_project)});
  tk.call({project_menu, "add", "separator"});
  tk.call({project_menu, "add", "command", "-label", "Quitter", "-command",
           method_command(*this, "quit", &DornelAppV5::_quit)});

  preferences_menu = child(menubar, "preferences");
  tk.call({"menu", preferences_menu, "-tearoff", 0});
  tk.call({menubar, "add", "cascade", "-label", "Préférences", "-menu", preferences_menu});
  // One command serves all the radio items below. It receives no argument, so it cannot tell which
  // item was chosen and has to rely on the variables the items write to.
  const std::string apply = method_command(*this, "apply_display_preferences", &DornelAppV5::_apply_display_preferences);

  // Creates an empty menu, hangs it under the preferences menu and returns its path, which the
  // radio calls then need as their target.
  auto submenu = [&](const std::string& leaf, const std::string& label) {
    const std::string path = child(preferences_menu, leaf);
    tk.call({"menu", path, "-tearoff", 0});
    tk.call({preferences_menu, "add", "cascade", "-label", label, "-menu", path});
    return path;
  };
  // Each radio item stores its value in the variable, then applies: Tk does both
  // in that order when the item is invoked.
  auto radio = [&](const std::string& menu, const std::string& label, const TclArg& value,
                   const std::string& variable) {
    // Items form a group through their common variable, not through the menu. Tk marks the item
    // whose value equals the variable, so setting the variable elsewhere, for instance from a
    // loaded preference, moves the mark as well.
    tk.call({menu, "add", "radiobutton", "-label", label, "-value", value, "-variable", variable, "-command",
             apply});
  };

  trace_color_menu = submenu("trace_color", "Couleur du tracé");
  // Only the name goes into the variable, as both label and value; the colour paired with it is
  // not handed to Tk. Whoever reads the variable must look the colour up by name.
  for (const auto& [name, color] : TRACE_COLOR_OPTIONS) {
    radio(trace_color_menu, std::string(name), TclArg(name), trace_color_var.name());
  }
  trace_width_menu = submenu("trace_width", "Épaisseur du tracé");
  for (int width : TRACE_WIDTH_OPTIONS_PX) {
    // Label and value differ here: for a width of 3 the item reads "3 px" but stores the bare
    // number 3, so the variable can be read as an integer.
    radio(trace_width_menu, std::to_string(width) + " px", TclArg(width), trace_width_var.name());
  }
  topo_label_color_menu = submenu("topo_label_color", "Noms des repères topo");
  for (const auto& [name, color] : TOPO_LABEL_COLOR_OPTIONS) {
    radio(topo_label_color_menu, std::string(name), TclArg(name), topo_label_color_var.name());
  }
  topo_label_size_menu = submenu("topo_label_size", "Taille des noms (repères topo)");
  // As with the widths, the unit appears in the label only and the variable receives the plain
  // number.
  for (int size : TOPO_LABEL_FONT_SIZES_PT) {
    radio(topo_label_size_menu, std::to_string(size) + " pt", TclArg(size), topo_label_size_var.name());
  }

  help_menu = child(menubar, "aide");
  tk.call({"menu", help_menu, "-tearoff", 0});
  tk.call({menubar, "add", "cascade", "-label", "Aide", "-menu", help_menu});
  tk.call({help_menu, "add", "command", "-label", "Ouvrir l\u2019aide complète", "-command",
           method_command(*this, "show_help", &DornelAppV5::show_help)});
  contact_menu = child(help_menu, "contact");
  tk.call({"menu", contact_menu, "-tearoff", 0});
  tk.call({help_menu, "add", "cascade", "-label", "Contacter l'auteur", "-menu", contact_menu});
  tk.call({contact_menu, "add", "command", "-label", "Écrire à " + std::string(AUTHOR_EMAIL), "-command",
           method_command(*this, "open_author_email", &DornelAppV5::_open_author_email)});
}

// Builds the main window as a grid of two columns and two rows: the canvas at the left, the side
// panel at the right, and the status line below across both. The side panel stacks four blocks in
// rows 0 to 3: quick actions, settings, manual entry and the details notebook. The Tk variables
// must exist beforehand, since the widgets are linked to them by name, and _bind_events needs the
// canvas path set here.
void DornelAppV5::_build_ui() {
  // A pair given to -pady means above and below: 6 pixels above the block and none under it.
  const TclArg top_gap = TclArg::list({6, 0});
  // Only row 0 and column 0 have a weight, so the canvas takes all the space gained when the
  // window grows, while the side panel keeps its width and the status line its height.
  tk.call({"grid", "columnconfigure", root, 0, "-weight", 1});
  tk.call({"grid", "rowconfigure", root, 0, "-weight", 1});

  canvas_frame = child(root, "canvas_frame");
  tk.call({"ttk::frame", canvas_frame});
  tk.call({"grid", canvas_frame, "-row", 0, "-column", 0, "-sticky", "nsew"});
  // Weights apply to one container only. Without these two, the frame would grow with the window
  // but the canvas inside it would keep its requested size.
  tk.call({"grid", "rowconfigure", canvas_frame, 0, "-weight", 1});
  tk.call({"grid", "columnconfigure", canvas_frame, 0, "-weight", 1});

  canvas = child(canvas_frame, "canvas");
  // A highlight thickness of 0 removes the focus ring, which would otherwise take a strip along
  // the edges of the drawing area.
  tk.call({"canvas", canvas, "-bg", "#232323", "-highlightthickness", 0});
  tk.call({"grid", canvas, "-row", 0, "-column", 0, "-sticky", "nsew"});

  side = child(root, "side");
  tk.call({"ttk::frame", side, "-padding", 8});
  tk.call({"grid", side, "-row", 0, "-column", 1, "-sticky", "ns"});
  tk.call({"grid", "columnconfigure", side, 0, "-weight", 1});
  // Row 3 holds the notebook; it alone takes the spare height, and the three blocks above it keep
  // their natural height.
  tk.call({"grid", "rowconfigure", side, 3, "-weight", 1});

  status_label = child(root, "status");
  // The label follows its variable by itself: setting status_var is enough to change the text on
  // screen.
  tk.call({"ttk::label", status_label, "-textvariable", status_var.name(), "-relief", "sunken", "-anchor", "w"});
  tk.call({"grid", status_label, "-row", 1, "-column", 0, "-columnspan", 2, "-sticky", "ew"});

  // Returns the path it was given, so that a button can be created and placed in a single nested
  // call to the grid helper.
  auto button = [&](const std::string& path, const std::string& text, const std::string& command) {
    tk.call({"ttk::button", path, "-text", text, "-command", command});
    return path;
  };
  // Puts the position first and appends the caller's options, so a call lists only what differs
  // from one widget to the next.
  auto grid = [&](const std::string& path, int row, int column, TclArgs options) {
    TclArgs args{"grid", path, "-row", row, "-column", column};
    args.insert(args.end(), options.begin(), options.end());
    tk.call(args);
  };
  // The left cell has 3 pixels on its right and the right cell 3 on its left: a 6-pixel gap
  // between the two columns, with the outer edges flush with the frame.
  const TclArg left_pad = TclArg::list({0, 3});
  const TclArg right_pad = TclArg::list({3, 0});

  // Actions rapides
  const std::string quick_frame = child(side, "quick");
  tk.call({"ttk::labelframe", quick_frame, "-text", "Actions rapides", "-padding", 6});
  grid(quick_frame, 0, 0, {"-sticky", "ew"});
  tk.call({"grid", "columnconfigure", quick_frame, 0, "-weight", 1});
  // The path is kept in a member because _update_export_controls changes the button's state later
  // and skips a button whose member is still empty. No -state is given here; that choice is left
  // to that method.
  export_kml_button = button(child(quick_frame, "export_kml"), "Exporter KML",
                             method_command(*this, "export_kml", &DornelAppV5::export_kml));
  grid(*export_kml_button, 0, 0, {"-sticky", "ew", "-pady", 2});
  export_trox_button = button(child(quick_frame, "export_trox"), "Exporter TROX",
                              method_command(*this, "export_trox", &DornelAppV5::export_trox));
  grid(*export_trox_button, 1, 0, {"-sticky", "ew", "-pady", 2});

  // Paramétrage
  const std::string manage_frame = child(side, "manage");
  tk.call({"ttk::labelframe", manage_frame, "-text", "Paramétrage", "-padding", 6});
  grid(manage_frame, 1, 0, {"-sticky", "ew", "-pady", top_gap});
  // Equal weights share the spare width evenly between the two columns of buttons.
  tk.call({"grid", "columnconfigure", manage_frame, 0, "-weight", 1});
  tk.call({"grid", "columnconfigure", manage_frame, 1, "-weight", 1});
  grid(button(child(manage_frame, "references"), "Recalage GPS...",
              method_command(*this, "open_reference_manager", &DornelAppV5::open_reference_manager)),
       0, 0, {"-sticky", "ew", "-padx", left_pad, "-pady", 2});
  grid(button(child(manage_frame, "entry"), "Entrée",
              method_command(*this, "start_set_entry", &DornelAppV5::start_set_entry)),
       0, 1, {"-sticky", "ew", "-padx", right_pad, "-pady", 2});
  grid(button(child(manage_frame, "scale2"), "Échelle 2 pts",
              method_command(*this, "start_define_scale_two_points", &DornelAppV5::start_define_scale_two_points)),
       1, 0, {"-sticky", "ew", "-padx", left_pad, "-pady", 2});
  grid(button(child(manage_frame, "scale3"), "Échelle 3 pts",
              method_command(*this, "start_define_scale_three_points",
                             &DornelAppV5::start_define_scale_three_points)),
       1, 1, {"-sticky", "ew", "-padx", right_pad, "-pady", 2});
  // Calls the same method as the Escape key bound in _bind_events, so both ways of leaving a mode
  // behave alike.
  grid(button(child(manage_frame, "cancel_mode"), "Annuler mode",
              method_command(*this, "cancel_trace_mode", &DornelAppV5::cancel_trace_mode)),
       2, 0, {"-columnspan", 2, "-sticky", "ew", "-pady", 2});

  // Saisie manuelle
  const std::string trace_frame = child(side, "trace");
  tk.call({"ttk::labelframe", trace_frame, "-text", "Saisie manuelle", "-padding", 6});
  grid(trace_frame, 2, 0, {"-sticky", "ew", "-pady", top_gap});
  // Only column 1 has a weight: the entry fields stretch with the panel and the labels beside them
  // do not.
  tk.call({"grid", "columnconfigure", trace_frame, 1, "-weight", 1});
  tk.call({"ttk::label", child(trace_frame, "depart_label"), "-text", "VDEPART"});
  grid(child(trace_frame, "depart_label"), 0, 0, {"-sticky", "w", "-pady", 2});
  // The link works both ways: typing updates depart_var, and setting depart_var in code changes
  // what the field shows.
  tk.call({"ttk::entry", child(trace_frame, "depart"), "-textvariable", depart_var.name(), "-width", 20});
  grid(child(trace_frame, "depart"), 0, 1, {"-sticky", "ew", "-pady", 2});
  tk.call({"ttk::label", child(trace_frame, "arrive_label"), "-text", "VARRIVE"});
  grid(child(trace_frame, "arrive_label"), 1, 0, {"-sticky", "w", "-pady", 2});
  tk.call({"ttk::entry", child(trace_frame, "arrive"), "-textvariable", arrive_var.name(), "-width", 20});
  grid(child(trace_frame, "arrive"), 1, 1, {"-sticky", "ew", "-pady", 2});
  tk.call({"ttk::label", child(trace_frame, "mode_preview"), "-textvariable", mode_preview_var.name(),
           "-foreground", "#555"});
  grid(child(trace_frame, "mode_preview"), 2, 0, {"-columnspan", 2, "-sticky", "w", "-pady", TclArg::list({2, 4})});
  // Text longer than 320 pixels wraps onto further lines; without the limit a long message would
  // widen the whole side panel at the expense of the canvas.
  tk.call({"ttk::label", child(trace_frame, "trace_state"), "-textvariable", trace_state_var.name(), "-wraplength",
           320, "-justify", "left"});
  grid(child(trace_frame, "trace_state"), 3, 0, {"-columnspan", 2, "-sticky", "w", "-pady", TclArg::list({0, 4})});
  // The buttons get a frame of their own because the columns of the outer one are sized for labels
  // and entries. Here both columns have the same weight.
  const std::string buttons = child(trace_frame, "buttons");
  tk.call({"ttk::frame", buttons});
  grid(buttons, 4, 0, {"-columnspan", 2, "-sticky", "ew"});
  tk.call({"grid", "columnconfigure", buttons, 0, "-weight", 1});
  tk.call({"grid", "columnconfigure", buttons, 1, "-weight", 1});
  // Used from the second row of buttons on; the first row needs no gap, as the label above it
  // already leaves 4 pixels.
  const TclArg below_gap = TclArg::list({4, 0});
  grid(button(child(buttons, "continue"), "Continuer",
              method_command(*this, "start_trace_continue", &DornelAppV5::start_trace_continue)),
       0, 0, {"-sticky", "ew", "-padx", left_pad});
  grid(button(child(buttons, "branch"), "Branche",
              method_command(*this, "start_trace_branch", &DornelAppV5::start_trace_branch)),
       0, 1, {"-sticky", "ew", "-padx", right_pad});
  grid(button(child(buttons, "loop"), "Bouclage",
              method_command(*this, "start_trace_loop", &DornelAppV5::start_trace_loop)),
       1, 0, {"-sticky", "ew", "-padx", left_pad, "-pady", below_gap});
  grid(button(child(buttons, "delete_last"), "Suppr. dernier",
              method_command(*this, "delete_last_segment", &DornelAppV5::delete_last_segment)),
       1, 1, {"-sticky", "ew", "-padx", right_pad, "-pady", below_gap});
  grid(button(child(buttons, "delete_selected"), "Suppr. ligne",
              method_command(*this, "delete_selected_segment", &DornelAppV5::delete_selected_segment)),
       2, 0, {"-columnspan", 2, "-sticky", "ew", "-pady", below_gap});

  // The details notebook
  const std::string notebook = child(side, "details");
  // ttk looks up a style by its name and falls back on the part after the dot, so whatever
  // "Details.TNotebook" does not set comes from "TNotebook".
  tk.call({"ttk::notebook", notebook, "-style", "Details.TNotebook"});
  grid(notebook, 3, 0, {"-sticky", "nsew", "-pady", top_gap});

  table_tab_frame = child(notebook, "table");
  tk.call({"ttk::frame", table_tab_frame, "-padding", 6});
  tk.call({"grid", "columnconfigure", table_tab_frame, 0, "-weight", 1});
  tk.call({"grid", "rowconfigure", table_tab_frame, 0, "-weight", 1});
  segment_table = child(table_tab_frame, "segments");
  // The vector reaches Tk as one list argument holding the four column ids. "-show headings" hides
  // the tree column that a treeview has in front of them, and the height counts rows, not pixels.
  tk.call({"ttk::treeview", segment_table, "-columns", std::vector<std::string>{"dep", "arr", "long", "az"},
           "-show", "headings", "-height", 18});
  struct Column {
    const char* id;
    const char* heading;
    int width;
  };
  // The ids must be those given to -columns above; Tk raises an error for an unknown one.
  for (const Column& c : {Column{"dep", "Visee Dep", 88}, Column{"arr", "Arr", 70}, Column{"long", "Long", 70},
                          Column{"az", "Az", 70}}) {
    tk.call({segment_table, "heading", c.id, "-text", c.heading});
    tk.call({segment_table, "column", c.id, "-width", c.width, "-anchor", "center"});
  }
  grid(segment_table, 0, 0, {"-sticky", "nsew"});
  const std::string scrollbar = child(table_tab_frame, "scroll");
  // Scrollbar and table drive each other. Dragging the bar runs "table yview" with the position
  // appended by Tk, and the table reports its visible part through "scrollbar set". With only one
  // of the links, either the bar would not scroll the table or its slider would not follow it.
  tk.call({"ttk::scrollbar", scrollbar, "-orient", "vertical", "-command",
           std::vector<std::string>{segment_table, "yview"}});
  tk.call({segment_table, "configure", "-yscrollcommand", std::vector<std::string>{scrollbar, "set"}});
  grid(scrollbar, 0, 1, {"-sticky", "ns"});

  summary_tab_frame = child(notebook, "summary");
  tk.call({"ttk::frame", summary_tab_frame, "-padding", 6});
  tk.call({"grid", "columnconfigure", summary_tab_frame, 0, "-weight", 1});
  // The order here is the order on screen from top to bottom. These are the five variables that
  // _update_info_labels fills, so the labels need no further code to stay current.
  const std::vector<const TkStringVar*> summary_vars{&reference_summary_var, &entry_var, &scale_var,
                                                     &calibration_var, &network_summary_var};
  for (std::size_t row = 0; row < summary_vars.size(); ++row) {
    const std::string label = child(summary_tab_frame, "summary" + std::to_string(row));
    // Left justification matters for the texts with several lines, such as the five-line scale
    // block.
    tk.call({"ttk::label", label, "-textvariable", summary_vars[row]->name(), "-wraplength", 320, "-justify",
             "left"});
    grid(label, static_cast<int>(row), 0, {"-sticky", "w", "-pady", TclArg::list({0, 4})});
  }

  tk.call({notebook, "add", table_tab_frame, "-text", "Tableau des visées"});
  tk.call({notebook, "add", summary_tab_frame, "-text", "Synthèse"});
  tk.call({notebook, "select", table_tab_frame});
  details_tabs = notebook;
  // The event covers later changes of tab; the direct call below sets the titles once without
  // waiting for an event.
  tk.bind_event(notebook, "<<NotebookTabChanged>>", ns, "details_tab_changed",
                [this](const TkEvent&) { _update_details_tab_titles(); });
  _update_details_tab_titles();
}

// Connects mouse, keyboard and resize events to the window's methods. It must run after _build_ui,
// because Tk refuses to bind to a widget path that does not exist yet.
void DornelAppV5::_bind_events() {
  using Handler = void (DornelAppV5::*)(const TkEvent&);
  struct Binding {
    const char* sequence;
    const char* name;
    Handler handler;
  };
  // The wheel takes three rows: Tk reports it as <MouseWheel> on some platforms and as buttons 4
  // and 5 under X11. All three lead to on_mouse_wheel, which receives only the event and so must
  // read the direction from it. The command names differ so that each binding has a command of its
  // own.
  const Binding canvas_bindings[] = {
      {"<ButtonPress-1>", "on_left_down", &DornelAppV5::on_left_down},
      {"<B1-Motion>", "on_left_drag", &DornelAppV5::on_left_drag},
      {"<ButtonRelease-1>", "on_left_up", &DornelAppV5::on_left_up},
      {"<Button-3>", "on_right_down", &DornelAppV5::on_right_down},
      {"<B3-Motion>", "on_right_drag", &DornelAppV5::on_right_drag},
      {"<ButtonRelease-3>", "on_right_up", &DornelAppV5::on_right_up},
      {"<Motion>", "on_mouse_move", &DornelAppV5::on_mouse_move},
      {"<MouseWheel>", "on_mouse_wheel", &DornelAppV5::on_mouse_wheel},
      {"<Button-4>", "on_mouse_wheel_up", &DornelAppV5::on_mouse_wheel},
      {"<Button-5>", "on_mouse_wheel_down", &DornelAppV5::on_mouse_wheel},
  };
  for (const Binding& b : canvas_bindings) {
    // The lambda captures a copy of the method pointer. The table is local to this function, so a
    // reference into it would dangle by the time an event arrives.
    Handler handler = b.handler;
    tk.bind_event(canvas, b.sequence, ns, b.name, [this, handler](const TkEvent& e) { (this->*handler)(e); });
  }
  // On the root window, so it fires wherever the focus lies in the main window,
  // the entries included; separate windows keep their keys.
  tk.bind_event(root, "<Escape>", ns, "on_escape", [this](const TkEvent&) { cancel_trace_mode(); });
  // The canvas repaints itself when it changes size, so the visible part of the
  // drawing is always computed for the canvas as it now is.
  tk.bind_event(canvas, "<Configure>", ns, "on_canvas_configure", [this](const TkEvent&) { _redraw(); });
}

}  // namespace karvel
