// The main window's widgets as a user sees them: every text, place, padding,
// column and style, checked against the layout the window must have.
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/gui_fixture.h"

namespace karvel {
namespace {

using LayoutTest = testing::GuiFixture;

// "grid info" of a widget as a map ("-row" -> "0", ...).
std::map<std::string, std::string> grid_info(TclInterp& tk, const std::string& widget) {
  // The toolkit returns one flat list, option then value, which the loop takes two at a time. A
  // widget that is not in a grid gives an empty list and so an empty map.
  const std::vector<std::string> items = tk.call_list({"grid", "info", widget});
  std::map<std::string, std::string> out;
  for (std::size_t i = 0; i + 1 < items.size(); i += 2) out[items[i]] = items[i + 1];
  return out;
}

// One expected widget a row. Paddings and stickiness are kept as text, in the form in which the
// toolkit reports them.
struct Placed {
  std::string leaf;  // path below the side panel
  std::string text;  // -text, or "" for widgets without one
  std::string command;  // the window method the -command calls, or ""
  int row;
  int column;
  int columnspan;
  // A single number stands for both sides. A pair is left then right here, and top then bottom in
  // `pady`: "0 3" leaves 3 px on the right.
  std::string padx;
  std::string pady;
  std::string sticky;
};

TEST_F(LayoutTest, TheSidePanelHoldsEveryBlockAndButtonInItsPlace) {
  // Rows and columns count within the widget's own parent, so the numbering starts again at 0
  // inside each block.
  const Placed placed[] = {
      {".quick", "Actions rapides", "", 0, 0, 1, "0", "0", "ew"},
      {".quick.export_kml", "Exporter KML", "export_kml", 0, 0, 1, "0", "2", "ew"},
      {".quick.export_trox", "Exporter TROX", "export_trox", 1, 0, 1, "0", "2", "ew"},
      {".manage", "Paramétrage", "", 1, 0, 1, "0", "6 0", "ew"},
      {".manage.references", "Recalage GPS...", "open_reference_manager", 0, 0, 1, "0 3", "2", "ew"},
      {".manage.entry", "Entrée", "start_set_entry", 0, 1, 1, "3 0", "2", "ew"},
      {".manage.scale2", "Échelle 2 pts", "start_define_scale_two_points", 1, 0, 1, "0 3", "2", "ew"},
      {".manage.scale3", "Échelle 3 pts", "start_define_scale_three_points", 1, 1, 1, "3 0", "2", "ew"},
      {".manage.cancel_mode", "Annuler mode", "cancel_trace_mode", 2, 0, 2, "0", "2", "ew"},
      {".trace", "Saisie manuelle", "", 2, 0, 1, "0", "6 0", "ew"},
      {".trace.depart_label", "VDEPART", "", 0, 0, 1, "0", "2", "w"},
      {".trace.depart", "", "", 0, 1, 1, "0", "2", "ew"},
      {".trace.arrive_label", "VARRIVE", "", 1, 0, 1, "0", "2", "w"},
      {".trace.arrive", "", "", 1, 1, 1, "0", "2", "ew"},
      {".trace.mode_preview", "", "", 2, 0, 2, "0", "2 4", "w"},
      {".trace.trace_state", "", "", 3, 0, 2, "0", "0 4", "w"},
      {".trace.buttons", "", "", 4, 0, 2, "0", "0", "ew"},
      {".trace.buttons.continue", "Continuer", "start_trace_continue", 0, 0, 1, "0 3", "0", "ew"},
      {".trace.buttons.branch", "Branche", "start_trace_branch", 0, 1, 1, "3 0", "0", "ew"},
      {".trace.buttons.loop", "Bouclage", "start_trace_loop", 1, 0, 1, "0 3", "4 0", "ew"},
      {".trace.buttons.delete_last", "Suppr. dernier", "delete_last_segment", 1, 1, 1, "3 0", "4 0", "ew"},
      {".trace.buttons.delete_selected", "Suppr. ligne", "delete_selected_segment", 2, 0, 2, "0", "4 0", "ew"},
      {".details", "", "", 3, 0, 1, "0", "6 0", "nesw"},
  };
  for (const Placed& p : placed) {
    const std::string widget = app().side + p.leaf;
    // A missing widget has to stop the test here, because the questions below would be put to a
    // path that does not exist.
    ASSERT_TRUE(tk().widget_exists(widget)) << widget;
    if (!p.text.empty()) EXPECT_EQ(tk().call({widget, "cget", "-text"}), p.text) << widget;
    if (!p.command.empty()) {
      // Buttons call a command in the window's own namespace, so the expected text is that
      // namespace, "::" and the method's name.
      EXPECT_EQ(tk().call({widget, "cget", "-command"}), app().ns + "::" + p.command) << widget;
      EXPECT_EQ(tk().call({"winfo", "class", widget}), "TButton") << widget;
    }
    // The map is not const because `[]` adds an empty entry for an absent key. A missing option
    // then shows as a mismatch with "" and not as a crash.
    auto info = grid_info(tk(), widget);
    EXPECT_EQ(info["-row"], std::to_string(p.row)) << widget;
    EXPECT_EQ(info["-column"], std::to_string(p.column)) << widget;
    EXPECT_EQ(info["-columnspan"], std::to_string(p.columnspan)) << widget;
    EXPECT_EQ(info["-padx"], p.padx) << widget;
    EXPECT_EQ(info["-pady"], p.pady) << widget;
    // The toolkit reports the sides in the order n, e, s, w whatever order they were set in, which
    // is why the table says "nesw" and "ew".
    EXPECT_EQ(info["-sticky"], p.sticky) << widget;
  }
  for (const char* frame : {".quick", ".manage", ".trace"}) {
    EXPECT_EQ(tk().call({"winfo", "class", app().side + frame}), "TLabelframe") << frame;
    EXPECT_EQ(tk().call({app().side + frame, "cget", "-padding"}), "6") << frame;
  }
  const std::string trace = app().side + ".trace";
  // The widget and the window's variable must share one name: that link is what carries typed text
  // to the code and the code's changes back to the screen.
  EXPECT_EQ(tk().call({trace + ".depart", "cget", "-textvariable"}), app().depart_var.name());
  EXPECT_EQ(tk().call({trace + ".depart", "cget", "-width"}), "20");
  EXPECT_EQ(tk().call({trace + ".arrive", "cget", "-textvariable"}), app().arrive_var.name());
  EXPECT_EQ(tk().call({trace + ".arrive", "cget", "-width"}), "20");
  EXPECT_EQ(tk().call({trace + ".mode_preview", "cget", "-textvariable"}), app().mode_preview_var.name());
  EXPECT_EQ(tk().call({trace + ".mode_preview", "cget", "-foreground"}), "#555");
  EXPECT_EQ(tk().call({trace + ".trace_state", "cget", "-textvariable"}), app().trace_state_var.name());
  EXPECT_EQ(tk().call({trace + ".trace_state", "cget", "-wraplength"}), "320");
  EXPECT_EQ(tk().call({trace + ".trace_state", "cget", "-justify"}), "left");
  // Grid weights inside the blocks: the buttons share the width evenly.
  const std::pair<std::string, int> weighted_columns[] = {
      {".quick", 0}, {".manage", 0}, {".manage", 1}, {".trace", 1}, {".trace.buttons", 0}, {".trace.buttons", 1}};
  for (const auto& [leaf, column] : weighted_columns) {
    // Asked for one option with no value, `columnconfigure` returns the current setting and
    // changes nothing.
    EXPECT_EQ(tk().call({"grid", "columnconfigure", app().side + leaf, column, "-weight"}), "1") << leaf << column;
  }
  // The label column keeps its natural width, so extra room goes to the entry fields in column 1.
  EXPECT_EQ(tk().call({"grid", "columnconfigure", trace, 0, "-weight"}), "0");
  EXPECT_EQ(tk().call({app().side, "cget", "-padding"}), "8");
  // The side panel stretches in height but not in width.
  EXPECT_EQ(grid_info(tk(), app().side)["-sticky"], "ns");
}

TEST_F(LayoutTest, TheShotsTableHasItsFourCentredColumnsAndAScrollBar) {
  const std::string table = app().segment_table;
  struct Column {
    const char* id;
    const char* heading;
    const char* width;
  };
  // The declared widths add up to 298 px; the frame may hand out a little more, hence the range in
  // place of an exact value below.
  for (const Column& c : {Column{"dep", "Visee Dep", "88"}, Column{"arr", "Arr", "70"}, Column{"long", "Long", "70"},
                          Column{"az", "Az", "70"}}) {
    EXPECT_EQ(tk().call({table, "heading", c.id, "-text"}), c.heading) << c.id;
    // The columns stretch (the toolkit's default) by the few pixels that the
    // table's frame gives beyond their sum.
    const int width = std::stoi(tk().call({table, "column", c.id, "-width"}));
    // For the first column this accepts 88 to 91.
    EXPECT_GE(width, std::stoi(c.width)) << c.id;
    EXPECT_LE(width, std::stoi(c.width) + 3) << c.id;
    EXPECT_EQ(tk().call({table, "column", c.id, "-anchor"}), "center") << c.id;
  }
  EXPECT_EQ(tk().call({table, "cget", "-height"}), "18");
  EXPECT_EQ(grid_info(tk(), table)["-sticky"], "nesw");
  const std::string scroll = app().table_tab_frame + ".scroll";
  EXPECT_EQ(tk().call({scroll, "cget", "-orient"}), "vertical");
  // Scrolling needs both directions: the bar moves the table through `yview`, and the table
  // reports its position to the bar through `set`. Reading the commands as lists compares their
  // words without depending on how they are quoted.
  EXPECT_EQ(tk().call_list({scroll, "cget", "-command"}), (std::vector<std::string>{table, "yview"}));
  EXPECT_EQ(tk().call_list({table, "cget", "-yscrollcommand"}), (std::vector<std::string>{scroll, "set"}));
  auto info = grid_info(tk(), scroll);
  EXPECT_EQ(info["-row"], "0");
  EXPECT_EQ(info["-column"], "1");
  EXPECT_EQ(info["-sticky"], "ns");
  EXPECT_EQ(tk().call({app().table_tab_frame, "cget", "-padding"}), "6");
  // Row 0 and column 0 hold the table, so it takes the extra room when the frame grows, with the
  // scroll bar beside it in column 1.
  EXPECT_EQ(tk().call({"grid", "rowconfigure", app().table_tab_frame, 0, "-weight"}), "1");
  EXPECT_EQ(tk().call({"grid", "columnconfigure", app().table_tab_frame, 0, "-weight"}), "1");
}

TEST_F(LayoutTest, TheSummaryTabShowsTheFiveTextsInOrder) {
  // The position in this list is the row number, so changing the order of the summary texts means
  // changing it here as well.
  const std::vector<std::string> expected{app().reference_summary_var.name(), app().entry_var.name(),
                                          app().scale_var.name(), app().calibration_var.name(),
                                          app().network_summary_var.name()};
  const std::vector<std::string> tabs = tk().call_list({*app().details_tabs, "tabs"});
  // The list is in tab order, so the table must come first and the summary second.
  EXPECT_EQ(tabs, (std::vector<std::string>{app().table_tab_frame, app().summary_tab_frame}));
  for (std::size_t row = 0; row < expected.size(); ++row) {
    // The labels are named by row, from ".summary0" to ".summary4".
    const std::string label = app().summary_tab_frame + ".summary" + std::to_string(row);
    EXPECT_EQ(tk().call({label, "cget", "-textvariable"}), expected[row]) << row;
    EXPECT_EQ(tk().call({label, "cget", "-wraplength"}), "320") << row;
    EXPECT_EQ(tk().call({label, "cget", "-justify"}), "left") << row;
    auto info = grid_info(tk(), label);
    EXPECT_EQ(info["-row"], std::to_string(row));
    EXPECT_EQ(info["-column"], "0");
    EXPECT_EQ(info["-sticky"], "w");
    // No space above and 4 px below, which keeps the texts apart without moving the first one
    // down.
    EXPECT_EQ(info["-pady"], "0 4");
  }
  EXPECT_EQ(tk().call({*app().details_tabs, "cget", "-style"}), "Details.TNotebook");
}

TEST_F(LayoutTest, TheWindowOpensAtItsSizeWithItsTitle) {
  // Until events are processed the window is not yet mapped and the toolkit does not report its
  // real size.
  pump();
  // The window manager decides the position after the "+", so the check covers the size alone.
  EXPECT_EQ(tk().call({"wm", "geometry", "."}).rfind("1680x980+", 0), 0u) << tk().call({"wm", "geometry", "."});
  EXPECT_EQ(tk().call({"wm", "title", "."}), "Karvel_V4a");
}

TEST_F(LayoutTest, TheCanvasAndTheStatusLine) {
  EXPECT_EQ(tk().call({app().canvas, "cget", "-bg"}), "#232323");
  EXPECT_EQ(tk().call({app().canvas, "cget", "-highlightthickness"}), "0");
  // The canvas fills its frame and the frame fills its grid cell; if either did not stretch, the
  // drawing area would not grow with the window.
  EXPECT_EQ(grid_info(tk(), app().canvas)["-sticky"], "nesw");
  EXPECT_EQ(grid_info(tk(), app().canvas_frame)["-sticky"], "nesw");
  auto status = grid_info(tk(), app().status_label);
  EXPECT_EQ(status["-row"], "1");
  EXPECT_EQ(status["-column"], "0");
  // The status line is in the row below and runs under both the canvas and the side panel.
  EXPECT_EQ(status["-columnspan"], "2");
  EXPECT_EQ(status["-sticky"], "ew");
  EXPECT_EQ(tk().call({app().status_label, "cget", "-relief"}), "sunken");
  EXPECT_EQ(tk().call({app().status_label, "cget", "-anchor"}), "w");
}

TEST_F(LayoutTest, TheNotebookStylesAndTheMenuSeparators) {
  // With an option and no value, `configure` returns what the style has set, so these lines read
  // the style without altering it.
  EXPECT_EQ(tk().call({"ttk::style", "configure", "Details.TNotebook", "-tabmargins"}), "2 2 2 0");
  EXPECT_EQ(tk().call({"ttk::style", "configure", "Details.TNotebook.Tab", "-padding"}), "10 5");
  EXPECT_EQ(tk().call({"ttk::style", "configure", "Details.TNotebook.Tab", "-borderwidth"}), "1");
  // A style map is a list of state and value pairs, and the first state that matches wins.
  // "selected" and "!selected" together cover both cases.
  EXPECT_EQ(tk().call({"ttk::style", "map", "Details.TNotebook.Tab", "-background"}), "selected #ffffff !selected #e7e7e7");
  EXPECT_EQ(tk().call({"ttk::style", "map", "Details.TNotebook.Tab", "-foreground"}), "selected #111111 !selected #4a4a4a");
  EXPECT_EQ(tk().call({"ttk::style", "map", "Details.TNotebook.Tab", "-relief"}), "selected raised !selected flat");
  // The project menu's two gaps are separators, not empty commands.
  const std::vector<std::string> types{"command", "separator", "command", "command", "separator", "command"};
  for (std::size_t i = 0; i < types.size(); ++i) {
    // Entries are asked for by index, so adding or moving a menu item shifts the types expected
    // here.
    EXPECT_EQ(tk().call({app().project_menu, "type", static_cast<int>(i)}), types[i]) << i;
  }
  EXPECT_EQ(tk().call({app().help_menu, "type", 1}), "cascade");
  // The first four entries of the preferences menu must each open a submenu.
  for (int i = 0; i < 4; ++i) EXPECT_EQ(tk().call({app().preferences_menu, "type", i}), "cascade") << i;
  EXPECT_EQ(tk().call({app().trace_width_menu, "type", 0}), "radiobutton");
}

}  // namespace
}  // namespace karvel
