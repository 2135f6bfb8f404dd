/*
 * Drives the application's Tk interface with generated mouse and key events, dialog answers and
 * button commands, then checks the stored points, the segment table and the texts shown. A test
 * usually loads a blank drawing, enters a mode through one of the start_ methods and then clicks
 * on the canvas. A handler that answers a dialog has to be registered before the action that opens
 * it, because that action returns only once the dialog is closed. Refusals are read from the list
 * of message boxes the fixture keeps.
 */
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>

#include "input/dornel_dialogs.h"
#include "tests/support/gui_fixture.h"

namespace karvel {
namespace {

using karvel::testing::GuiFixture;

// Pointer helpers take canvas pixels, while the application stores image pixels; a test converts
// with (canvas - offset) / zoom. gtest builds a new fixture object for each test, so the dialog
// count and titles start empty.
class InputGui : public GuiFixture {
 protected:
  // A white 400 x 300 drawing at zoom 1 and offsets 20: canvas (120, 70) is
  // image (100, 50).
  void load_drawing() {
    // The state is set directly, without a file, so zoom and offsets are given along with the
    // image. cv::Mat takes rows before columns: 300 high, 400 wide.
    app().original_image = cv::Mat(300, 400, CV_8UC3, cv::Scalar(255, 255, 255));
    app().image_path = "dessin.png";
    app().zoom = 1.0;
    app().offset_x = 20.0;
    app().offset_y = 20.0;
  }

  // These events go through the canvas bindings, so the wiring is tested along with the handlers.
  // Press and release are separate helpers because some modes act at the press and others at the
  // release.
  void press(int x, int y) { generate(app().canvas, "<ButtonPress-1>", {"-x", x, "-y", y}); }
  void drag(int x, int y) { generate(app().canvas, "<B1-Motion>", {"-x", x, "-y", y}); }
  void release(int x, int y) { generate(app().canvas, "<ButtonRelease-1>", {"-x", x, "-y", y}); }
  void click(int x, int y) {
    press(x, y);
    release(x, y);
  }

  // Answers every dialog that opens with `answer`, counting them.
  void answer_dialogs(std::function<void(ModalDialog&)> answer) {
    // The callback is captured by copy, as dialogs open after this method has returned. Count and
    // title are noted before it runs, since it may close the dialog. It has to end with ok() or
    // cancel(), or the code waiting for the dialog would not go on.
    on_dialog([this, answer](ModalDialog& d) {
      ++dialogs_opened;
      dialog_titles.push_back(d.title());
      answer(d);
    });
  }

  std::vector<std::vector<std::string>> table_rows() {
    std::vector<std::vector<std::string>> rows;
    // The first cell is the row's item id, the others are its column values: {"0", "0", "1", "--",
    // "--"} is row 0, from station 0 to station 1, with no measures because no scale is set.
    for (const auto& id : tk().call_list({app().segment_table, "children", ""})) {
      std::vector<std::string> row{id};
      for (const auto& v : tk().call_list({app().segment_table, "item", id, "-values"})) row.push_back(v);
      rows.push_back(row);
    }
    return rows;
  }

  // The widget under `parent` bound to the Tcl variable `var`.
  std::string entry_bound_to(const std::string& parent, const std::string& var) {
    // Searches depth first and returns the first match, or an empty string if no level has one.
    // Looking for the variable keeps the tests independent of the widget paths in the main window.
    for (const auto& w : tk().call_list({"winfo", "children", parent})) {
      if (tk().call({"winfo", "class", w}) == "TEntry" && tk().call({w, "cget", "-textvariable"}) == var) return w;
      const std::string found = entry_bound_to(w, var);
      if (!found.empty()) return found;
    }
    return {};
  }

  int dialogs_opened = 0;
  std::vector<std::string> dialog_titles;
};

TEST_F(InputGui, TracingClickActsAtTheReleaseOnce) {
  load_drawing();
  // The departure station has to exist before tracing starts, as the first segment leaves from it.
  // The click then places station 1 at image (100, 50), and both fields move on: departure 1,
  // arrival 2.
  app().station_coords.set("0", Point{10, 10});
  app().start_trace_continue();
  EXPECT_EQ(app().arrive_var.get(), "1");
  press(120, 70);
  EXPECT_EQ(app().manual_segments.size(), 0u) << "the press alone adds nothing";
  release(120, 70);
  ASSERT_EQ(app().manual_segments.size(), 1u);
  EXPECT_EQ(app().station_coords.find("1"), (Point{100, 50}));
  EXPECT_EQ(app().depart_var.get(), "1");
  EXPECT_EQ(app().arrive_var.get(), "2");
  EXPECT_EQ(app().mode_preview_var.get(), "Mode : continuation");
  EXPECT_EQ(app().trace_state_var.get(), "Saisie manuelle : 1 segment(s), 2 station(s)");
  const auto rows = table_rows();
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0], (std::vector<std::string>{"0", "0", "1", "--", "--"}));
}

TEST_F(InputGui, AShortDragPansAndIsNoClick) {
  load_drawing();
  app().station_coords.set("0", Point{10, 10});
  app().start_trace_continue();
  press(60, 60);
  // A single pixel of movement is enough to make this a pan: the offset goes from 20 to 20 + (61 -
  // 60) = 21, and the release adds no segment.
  drag(61, 60);
  release(61, 60);
  EXPECT_EQ(app().offset_x, 21.0);
  EXPECT_EQ(app().offset_y, 20.0);
  EXPECT_TRUE(app().manual_segments.empty());
  EXPECT_FALSE(app().left_dragging);
  EXPECT_FALSE(app().left_button_down);
}

TEST_F(InputGui, ScalePointTakenAtTheReleaseAfterAPressOutside) {
  load_drawing();
  app().start_define_scale_two_points();
  // Neither the outside press nor the drag spoils the click: only the place of the release counts,
  // and (120 - 20, 70 - 20) gives (100, 50).
  press(5, 5);  // outside the drawing
  drag(120, 70);
  release(120, 70);
  EXPECT_EQ(app().offset_x, 20.0) << "no pan while defining a scale";
  ASSERT_EQ(app().pending_scale_points.size(), 1u);
  EXPECT_EQ(app().pending_scale_points[0], (Point{100, 50}));
  EXPECT_EQ(app().status_var.get().rfind("Echelle 2 points : prochain point D (2/2).", 0), 0u);
}

TEST_F(InputGui, EntranceDialogOpensAtThePressInside) {
  load_drawing();
  answer_dialogs([](ModalDialog& d) {
    EXPECT_EQ(d.field("lat_var"), "");
    EXPECT_EQ(d.field("lon_var"), "");
    d.set_field("lat_var", "45,5");
    d.set_field("lon_var", "6,25");
    d.ok();
  });
  // A blank departure field must not end up as a blank station name: the entrance creates station
  // 0 and writes "0" into the field.
  app().depart_var.set("   ");
  app().start_set_entry();
  // Canvas (5, 5) is image (-15, -15), outside the drawing. Such a press opens nothing and keeps
  // the mode, so the user can try again.
  press(5, 5);
  release(5, 5);
  EXPECT_EQ(dialogs_opened, 0);
  EXPECT_EQ(app().mode, "set_entry");

  // The whole dialog runs inside this call: event generate handles the event at once, and the
  // handler waits for the answer. The results can therefore be checked before the button is
  // released.
  press(120, 70);
  EXPECT_EQ(dialogs_opened, 1) << "the dialog opens at the press";
  EXPECT_EQ(dialog_titles.at(0), "Définir l'entrée");
  ASSERT_TRUE(app().entry_point);
  EXPECT_EQ(app().entry_point->x, 100.0);
  EXPECT_EQ(app().entry_point->lat, 45.5);
  EXPECT_EQ(app().entry_point->lon, 6.25);
  EXPECT_EQ(app().station_coords.find("0"), (Point{100, 50}));
  EXPECT_EQ(app().depart_var.get(), "0");
  EXPECT_EQ(app().mode, "idle");
  EXPECT_EQ(app().mode_preview_var.get(), "Mode : inactif");
  EXPECT_EQ(app().status_var.get(), "Entrée définie. La station 0 est créée à l'entrée.");
  release(120, 70);
  EXPECT_EQ(dialogs_opened, 1) << "the release after it changes nothing";
}

TEST_F(InputGui, TwoPointScaleThroughItsDialog) {
  load_drawing();
  app().station_coords.set("0", Point{100, 200});
  app().station_coords.set("1", Point{100, 100});
  // The two stations are 100 px apart, one straight above the other, which makes the expected
  // measures easy to work out.
  app().manual_segments = {{"0", "1"}};
  app()._refresh_segments_table();
  answer_dialogs([](ModalDialog& d) {
    EXPECT_EQ(d.field("dist_var"), "1000");
    d.set_field("dist_var", "50");
    d.ok();
  });
  app().start_define_scale_two_points();
  click(120, 220);  // image (100, 200)
  click(400, 220);  // image (380, 200)
  EXPECT_EQ(dialog_titles, std::vector<std::string>{"Définir l'échelle (2 points)"});
  ASSERT_TRUE(app().scale_info);
  EXPECT_EQ(app().scale_info->distance_x_m, 50.0);
  // The two clicks are 380 - 100 = 280 px apart. The vertical axis gets the same length, going up
  // from y = 200, so it ends at 200 - 280 = -80, which may lie outside the drawing.
  EXPECT_NEAR(app().scale_info->y_v2, -80.0, 1e-9);
  EXPECT_EQ(app().mode, "idle");
  EXPECT_TRUE(app().pending_scale_points.empty());
  EXPECT_EQ(app().status_var.get(), "Échelle 2 points définie.");
  // The table follows the new scale at once: 280 px are 50 m.
  const auto rows = table_rows();
  ASSERT_EQ(rows.size(), 1u);
  // 100 px * 50 m / 280 px = 17.857 m, shown as 17.86. The segment goes straight up the image,
  // which is direction 0.
  EXPECT_EQ(rows[0], (std::vector<std::string>{"0", "0", "1", "17.86", "0.00"}));
}

TEST_F(InputGui, TheFourWheelForms) {
  load_drawing();
  struct Case {
    const char* sequence;
    int delta;
    double zoom;
  };
  // Tk on X11 traditionally reports wheel steps as buttons 4 and 5, elsewhere as MouseWheel with a
  // signed delta. The button forms carry no delta, so the sequence alone gives the direction.
  const std::vector<Case> cases = {
      {"<MouseWheel>", 120, 1.1}, {"<MouseWheel>", -120, 1.0 / 1.1},
      {"<Button-4>", 0, 1.1},     {"<Button-5>", 0, 1.0 / 1.1},
  };
  for (const auto& c : cases) {
    // Each case starts again from zoom 1, otherwise the factors would multiply. One step in must
    // move the x offset from 20 to 120 - 100 * 1.1 = 10 to hold the image point in place.
    app().zoom = 1.0;
    app().offset_x = app().offset_y = 20.0;
    TclArgs options{"-x", 120, "-y", 70};
    if (std::string(c.sequence) == "<MouseWheel>") {
      options.push_back("-delta");
      options.push_back(c.delta);
    }
    generate(app().canvas, c.sequence, options);
    EXPECT_DOUBLE_EQ(app().zoom, c.zoom) << c.sequence << " " << c.delta;
    // Image point (100, 50) stays under the pointer.
    EXPECT_NEAR((120 - app().offset_x) / app().zoom, 100.0, 1e-9) << c.sequence;
    EXPECT_NEAR((70 - app().offset_y) / app().zoom, 50.0, 1e-9) << c.sequence;
  }
}

TEST_F(InputGui, HoverReadsTheImagePosition) {
  load_drawing();
  app().zoom = 4.0;
  generate(app().canvas, "<Motion>", {"-x", 69, "-y", 32});
  // (69 - 20) / 4 = 12.25 and (32 - 20) / 4 = 3. With one decimal 12.25 is an exact tie, which
  // goes to the even digit: 12.2, not 12.3.
  EXPECT_EQ(app().status_var.get(), "x=12.2 y=3.0 | mode=idle");
  // This position is left of and above the drawing, so the last reading stays in the status line.
  generate(app().canvas, "<Motion>", {"-x", 5, "-y", 5});
  EXPECT_EQ(app().status_var.get(), "x=12.2 y=3.0 | mode=idle");
}

TEST_F(InputGui, NothingWithoutADrawing) {
  app().start_trace_continue();
  // load_drawing() was not called, so the offset is the application's own starting value and later
  // checks are made relative to it.
  const double offset = app().offset_x;
  press(120, 70);
  drag(130, 70);
  release(130, 70);
  generate(app().canvas, "<MouseWheel>", {"-x", 1, "-y", 1, "-delta", 120});
  EXPECT_EQ(app().offset_x, offset);
  EXPECT_EQ(app().zoom, 1.0);
  EXPECT_FALSE(app().left_button_down);
  // The right button pans even so.
  generate(app().canvas, "<Button-3>", {"-x", 10, "-y", 10});
  generate(app().canvas, "<B3-Motion>", {"-x", 13, "-y", 10});
  generate(app().canvas, "<ButtonRelease-3>", {"-x", 13, "-y", 10});
  EXPECT_EQ(app().offset_x, offset + 3);
  // And the starters refuse.
  app().start_set_entry();
  ASSERT_FALSE(message_boxes().empty());
  EXPECT_EQ(message_boxes().back().title(), "Info");
  EXPECT_EQ(message_boxes().back().message(), "Chargez d'abord une image.");
  EXPECT_EQ(app().mode, "idle");
}

TEST_F(InputGui, EscapeTypedInVdepartCancelsTheMode) {
  load_drawing();
  app().station_coords.set("0", Point{10, 10});
  app().start_trace_branch();
  ASSERT_EQ(app().mode, "trace_branch");
  const std::string entry = entry_bound_to(app().root, app().depart_var.name());
  ASSERT_FALSE(entry.empty());
  // Tk delivers key events to the window that has the focus, so the focus is forced and its events
  // are processed before Escape is sent. Sending it to the entry shows that the cancel also works
  // while the user is typing there.
  tk().call({"focus", "-force", entry});
  pump();
  generate(entry, "<KeyPress-Escape>");
  EXPECT_EQ(app().mode, "idle");
  EXPECT_EQ(app().status_var.get(), "Mode courant annulé.");
  // Cancelling empties the arrival that the mode had proposed but leaves the departure, from which
  // tracing can start again.
  EXPECT_EQ(app().arrive_var.get(), "");
  EXPECT_EQ(app().depart_var.get(), "0");
  EXPECT_EQ(app().trace_state_var.get(), "Saisie manuelle : inactive");
}

// Types `key` into the dialog where it put the keyboard focus; a dialog that
// ignores it is cancelled so the test fails instead of waiting forever.
void type_key(TclInterp& tk, ModalDialog& d, const std::string& key,
              std::string* focus_class) {
  // "focus -lastfor" names the widget that gets the focus whenever this window has it, so the
  // answer does not depend on the window manager having activated the dialog. The update lets the
  // forced focus take effect before the key is generated.
  const std::string focus = tk.call({"focus", "-lastfor", d.window()});
  if (focus_class) *focus_class = tk.call({"winfo", "class", focus});
  tk.call({"focus", "-force", focus});
  tk.call({"update"});
  tk.call({"event", "generate", focus, key});
  if (d.is_open()) {
    ADD_FAILURE() << key << " left the dialog open";
    d.cancel();
  }
}

TEST_F(InputGui, RealDialogAnsweredByReturnEscapeAndTheCloseBox) {
  {
    ScaleHorizontalDialog d(tk(), ".", "Définir l'échelle (2 points)");
    std::string focus_class;
    on_dialog([&](ModalDialog& m) { type_key(tk(), m, "<KeyPress-Return>", &focus_class); });
    d.run();
    // No entry has the focus: Return acts on the whole dialog, untouched.
    EXPECT_EQ(focus_class, "TFrame");
    ASSERT_TRUE(d.result_data);
    // 1000 is the text the field starts with, so Return on an untouched dialog already gives a
    // valid answer.
    EXPECT_EQ(d.result_data->distance_m, 1000.0);
  }
  {
    ScaleXYDialog d(tk(), ".", "Définir l'échelle X/Y");
    on_dialog([&](ModalDialog& m) { type_key(tk(), m, "<KeyPress-Escape>", nullptr); });
    d.run();
    EXPECT_FALSE(d.result_data);
  }
  {
    GeoPointDialog d(tk(), ".", "Nouveau point de recalage GPS", std::string("Recalage 1"));
    on_dialog([&](ModalDialog& m) {
      // Without a command argument, "wm protocol" returns the script registered for the close box.
      // Running it at global level does what a click on the box would do, with no window manager
      // needed.
      const std::string script = tk().call({"wm", "protocol", m.window(), "WM_DELETE_WINDOW"});
      tk().call({"uplevel", "#0", script});
    });
    d.run();
    EXPECT_FALSE(d.result_data);
  }
  EXPECT_TRUE(message_boxes().empty());
}

// What one widget of a dialog's body shows and how it is gridded.
struct BodyWidget {
  std::string kind;  // "label", "entry" or "note"
  std::string text;  // label text, or the entry's field text
  std::string grid;  // the grid options that matter
  friend bool operator==(const BodyWidget&, const BodyWidget&) = default;
};

// gtest uses this operator to print a mismatch in readable form; without it a failed comparison
// would show the raw bytes of the struct.
std::ostream& operator<<(std::ostream& os, const BodyWidget& w) {
  return os << w.kind << " '" << w.text << "' " << w.grid;
}

// The body's widgets in creation order, read from the frame the base gave it.
std::vector<BodyWidget> dialog_body(TclInterp& tk, ModalDialog& d) {
  // This works because the dialogs give their first focus to the body frame and not to an entry.
  // If an entry had it, the list of children below would be empty.
  const std::string frame = tk.call({"focus", "-lastfor", d.window()});
  const auto grid = [&](const std::string& w, std::vector<std::string> options) {
    std::string out;
    // Each option is written as "-row=0 " with a space at the end, and the expected strings have
    // to keep that last space.
    for (const auto& o : options) out += o + "=" + tk.call({"dict", "get", tk.call({"grid", "info", w}), o}) + " ";
    return out;
  };
  std::vector<BodyWidget> out;
  for (const auto& w : tk.call_list({"winfo", "children", frame})) {
    // The class is tested first because a ttk entry has no -wraplength option and asking for it
    // would raise a Tcl error. Between the two kinds of label, the wrap length of 380 marks the
    // note.
    const std::string cls = tk.call({"winfo", "class", w});
    if (cls == "TEntry") {
      out.push_back({"entry", tk.call({w, "get"}),
                     "width=" + tk.call({w, "cget", "-width"}) + " " +
                         grid(w, {"-row", "-column", "-sticky", "-padx", "-pady"})});
    } else if (tk.call({w, "cget", "-wraplength"}) == "380") {
      out.push_back({"note", tk.call({w, "cget", "-text"}),
                     "justify=" + tk.call({w, "cget", "-justify"}) + " " +
                         grid(w, {"-row", "-column", "-columnspan", "-sticky", "-padx", "-pady"})});
    } else {
      out.push_back({"label", tk.call({w, "cget", "-text"}),
                     grid(w, {"-row", "-column", "-sticky", "-padx", "-pady"})});
    }
  }
  return out;
}

TEST_F(InputGui, DialogBodiesLabelsEntriesAndNotes) {
  const auto label = [](const char* text, int row) {
    return BodyWidget{"label", text, "-row=" + std::to_string(row) + " -column=0 -sticky=w -padx=5 -pady=5 "};
  };
  const auto entry = [](const char* text, int width, int row) {
    return BodyWidget{"entry", text,
                      "width=" + std::to_string(width) + " -row=" + std::to_string(row) +
                          " -column=1 -sticky= -padx=5 -pady=5 "};
  };
  // "-pady=4 2" is a pair: 4 pixels above the note and 2 below it.
  const auto note = [](const char* text, int row) {
    return BodyWidget{"note", text,
                      "justify=left -row=" + std::to_string(row) +
                          " -column=0 -columnspan=2 -sticky=w -padx=5 -pady=4 2 "};
  };
  std::vector<BodyWidget> seen;
  on_dialog([&](ModalDialog& m) {
    // The body is read before the cancel, because its widgets go away with the window. One handler
    // serves all four dialogs, and each run overwrites the previous result.
    seen = dialog_body(tk(), m);
    m.cancel();
  });

  GeoPointDialog(tk(), ".", "t", std::string("Recalage 2"), 44.0, 0.00001).run();
  EXPECT_EQ(seen, (std::vector<BodyWidget>{label("Nom", 0), label("Latitude WGS84", 1),
                                           label("Longitude WGS84", 2), entry("Recalage 2", 36, 0),
                                           entry("44.0", 36, 1), entry("1e-05", 36, 2)}));
  EntryDialog(tk(), ".", "t").run();
  EXPECT_EQ(seen, (std::vector<BodyWidget>{label("Latitude WGS84", 0), label("Longitude WGS84", 1),
                                           entry("", 36, 0), entry("", 36, 1)}));
  ScaleXYDialog(tk(), ".", "t").run();
  EXPECT_EQ(seen, (std::vector<BodyWidget>{
                      label("Distance axe X (m)", 0), label("Distance axe Y / nord (m)", 1),
                      entry("1000", 30, 0), entry("1000", 30, 1),
                      note("Saisissez les distances reelles des axes X et Y du repere choisi dans l'image.", 2)}));
  ScaleHorizontalDialog(tk(), ".", "t").run();
  EXPECT_EQ(seen, (std::vector<BodyWidget>{
                      label("Distance gauche -> droite (m)", 0), entry("1000", 30, 0),
                      note("Mode 2 points : à utiliser si l'image est presque droite, avec nord vers le "
                           "haut et pixels supposés carrés.",
                           1)}));
}

TEST_F(InputGui, WrongFieldsKeepTheDialogOpenWithOneBoxEach) {
  EntryDialog d(tk(), ".", "Définir l'entrée");
  std::vector<bool> open_after;
  on_dialog([&](ModalDialog& m) {
    // Both fields are wrong at first: 100 is out of range and "est" is no number. The unreadable
    // field is reported first, and the range error appears only once the longitude has been
    // corrected.
    m.set_field("lat_var", "100");
    m.set_field("lon_var", "est");
    m.ok();
    open_after.push_back(m.is_open());
    m.set_field("lon_var", "5");
    m.ok();
    open_after.push_back(m.is_open());
    EXPECT_EQ(m.field("lat_var"), "100") << "the user's text stays";
    m.cancel();
  });
  d.run();
  EXPECT_FALSE(d.result_data);
  EXPECT_EQ(open_after, (std::vector<bool>{true, true}));
  const auto boxes = message_boxes();
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[0].title(), "Erreur");
  EXPECT_EQ(boxes[0].icon(), "error");
  EXPECT_EQ(boxes[0].message(), "Latitude / longitude invalides.");
  EXPECT_EQ(boxes[1].message(), "Coordonnées WGS84 hors plage.");
}

TEST_F(InputGui, ManagerOpenedTwiceGivesOneWindow) {
  load_drawing();
  app().reference_points = {GeoRefPoint{"P1", 100.25, 3, 45.5, 5.25}, GeoRefPoint{"P2", 1, 2, 44.0, 3}};
  // Counts real top-level windows by their title instead of trusting the application's own record,
  // so a second window that it had lost track of would show up.
  const auto managers = [this] {
    int n = 0;
    for (const auto& w : tk().call_list({"winfo", "children", "."})) {
      if (tk().call({"winfo", "class", w}) == "Toplevel" &&
          tk().call({"wm", "title", w}) == "Points de recalage GPS") {
        ++n;
      }
    }
    return n;
  };
  app().open_reference_manager();
  app().open_reference_manager();
  pump();
  EXPECT_EQ(managers(), 1);
  ASSERT_TRUE(app().ref_manager_listbox);
  const std::string list = *app().ref_manager_listbox;
  // Rows are numbered from 1 while listbox indices start at 0. The stored x of 100.25 is a tie at
  // one decimal and prints as 100.2.
  EXPECT_EQ(tk().call({list, "get", 0}), "Recalage 1 | P1 | px=(100.2,3.0) | lat=45.500000 lon=5.250000");
  EXPECT_EQ(app().reference_summary_var.get(), "Points de recalage : 2 point(s)");

  // Edit the second point: its stored latitude shows as 44.0.
  tk().call({list, "selection", "set", 1});
  answer_dialogs([](ModalDialog& d) {
    EXPECT_EQ(d.field("lat_var"), "44.0");
    d.set_field("name_var", "  Col  ");
    d.ok();
  });
  app().edit_selected_reference();
  EXPECT_EQ(dialog_titles, std::vector<std::string>{"Éditer point de recalage GPS"});
  // The name is trimmed when the edit is stored, and the pixel position is kept, since the dialog
  // has no field for it.
  EXPECT_EQ(app().reference_points[1].name, "Col");
  EXPECT_EQ(app().reference_points[1].x, 1.0);

  // Delete the first: the former second is now number 1.
  tk().call({list, "selection", "clear", 0, "end"});
  // "selection set" adds to what is already selected, so without the clear above the second row
  // could stay selected too.
  tk().call({list, "selection", "set", 0});
  app().delete_selected_reference();
  EXPECT_EQ(tk().call({list, "get", 0}), "Recalage 1 | Col | px=(1.0,2.0) | lat=44.000000 lon=3.000000");
  EXPECT_EQ(app().reference_summary_var.get(), "Points de recalage : 1 point(s)");

  // Edit without a selection.
  tk().call({list, "selection", "clear", 0, "end"});
  app().edit_selected_reference();
  EXPECT_EQ(message_boxes().back().message(), "Sélectionnez un point de recalage.");

  // The close box forgets it; opening again builds a new one.
  const std::string window = *app().ref_manager_window;
  tk().call({"uplevel", "#0", tk().call({"wm", "protocol", window, "WM_DELETE_WINDOW"})});
  EXPECT_FALSE(app().ref_manager_window);
  EXPECT_FALSE(app().ref_manager_listbox);
  EXPECT_EQ(managers(), 0);
  // A marker text: with no manager open, the refresh has to return before it writes the summary.
  app().reference_summary_var.set("untouched");
  app()._refresh_reference_list();
  EXPECT_EQ(app().reference_summary_var.get(), "untouched");
  app().open_reference_manager();
  EXPECT_EQ(managers(), 1);
  EXPECT_EQ(tk().call({*app().ref_manager_listbox, "size"}), "1");
}

TEST_F(InputGui, ManagerWindowLayout) {
  app().open_reference_manager();
  // Until the event loop has run, Tk reports a new window as 1 x 1, so the size check needs this.
  pump();
  ASSERT_TRUE(app().ref_manager_window);
  const std::string w = *app().ref_manager_window;
  EXPECT_EQ(tk().call({"wm", "title", w}), "Points de recalage GPS");
  EXPECT_EQ(tk().call({"winfo", "width", w}) + "x" + tk().call({"winfo", "height", w}), "760x360");
  EXPECT_EQ(tk().call({"wm", "transient", w}), app().root);
  EXPECT_EQ(tk().call({"grab", "current"}), "") << "the manager takes no grab";
  const auto grid = [this](const std::string& widget, const std::string& option) {
    return tk().call({"dict", "get", tk().call({"grid", "info", widget}), option});
  };
  const std::string list = *app().ref_manager_listbox;
  EXPECT_EQ(tk().call({"winfo", "class", list}), "Listbox");
  EXPECT_EQ(tk().call({list, "cget", "-height"}), "12");
  EXPECT_EQ(tk().call({list, "cget", "-selectmode"}), "browse");
  // Tk reports the sides in the order n, e, s, w, whatever order they were given in.
  EXPECT_EQ(grid(list, "-sticky"), "nesw");
  EXPECT_EQ(grid(list, "-pady"), "0 8");
  const std::string frame = tk().call({"winfo", "parent", list});
  EXPECT_EQ(tk().call({frame, "cget", "-padding"}), "10");
  struct Button {
    std::string text, column, padx;
  };
  // Padding pairs are left and right. "0 4" followed by "4" puts 8 pixels between neighbours,
  // while the outer edges of the row stay flush with the frame.
  const std::vector<Button> expected = {{"Ajouter", "0", "0 4"}, {"Éditer", "1", "4"}, {"Supprimer", "2", "4 0"}};
  const std::string buttons = frame + ".buttons";
  ASSERT_EQ(tk().call_list({"winfo", "children", buttons}).size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    // Children are matched to the expected buttons by index, so the order in which the buttons are
    // created matters as well as their columns.
    const std::string b = tk().call_list({"winfo", "children", buttons})[i];
    EXPECT_EQ(tk().call({"winfo", "class", b}), "TButton");
    EXPECT_EQ(tk().call({b, "cget", "-text"}), expected[i].text);
    EXPECT_EQ(grid(b, "-row"), "0");
    EXPECT_EQ(grid(b, "-column"), expected[i].column);
    EXPECT_EQ(grid(b, "-sticky"), "ew");
    EXPECT_EQ(grid(b, "-padx"), expected[i].padx);
    EXPECT_EQ(tk().call({"grid", "columnconfigure", buttons, static_cast<int>(i), "-weight"}), "1");
  }
  // Without a drawing, "Ajouter" refuses and the mode stays.
  tk().call({buttons + ".add", "invoke"});
  ASSERT_FALSE(message_boxes().empty());
  EXPECT_EQ(message_boxes().back().title(), "Info");
  EXPECT_EQ(message_boxes().back().message(), "Chargez d'abord une image.");
  EXPECT_EQ(app().mode, "idle");
  // "Supprimer" without a selection says nothing.
  const auto boxes = message_boxes().size();
  tk().call({buttons + ".delete", "invoke"});
  EXPECT_EQ(message_boxes().size(), boxes);
  // Asked for again while hidden (a transient window is minimised with its
  // owner, so Tk refuses to iconify it alone), the same window comes back.
  tk().call({"wm", "withdraw", w});
  pump();
  app().open_reference_manager();
  pump();
  // An unchanged path shows that the hidden window was brought back and not replaced.
  EXPECT_EQ(*app().ref_manager_window, w);
  EXPECT_EQ(tk().call({"wm", "state", w}), "normal");
}

TEST_F(InputGui, ManagerEditShowsTheStoredPointAndACancelChangesNothing) {
  // The spaces around the name and the tiny longitude show that the fields start from the stored
  // values as they are: the name is not trimmed on the way in, and -0.00001 appears as -1e-05.
  const std::vector<GeoRefPoint> points = {GeoRefPoint{" P 1 ", 100.25, 3, 45.5, -0.00001}};
  app().reference_points = points;
  app().open_reference_manager();
  const std::string list = *app().ref_manager_listbox;
  tk().call({list, "selection", "set", 0});
  std::vector<std::string> fields;
  answer_dialogs([&](ModalDialog& d) {
    fields = {d.field("name_var"), d.field("lat_var"), d.field("lon_var")};
    d.set_field("name_var", "changed");
    d.cancel();
  });
  app().reference_summary_var.set("untouched");
  app().edit_selected_reference();
  EXPECT_EQ(dialog_titles, std::vector<std::string>{"Éditer point de recalage GPS"});
  EXPECT_EQ(fields, (std::vector<std::string>{" P 1 ", "45.5", "-1e-05"}));
  ASSERT_EQ(app().reference_points.size(), 1u);
  EXPECT_EQ(app().reference_points[0].name, " P 1 ");
  EXPECT_EQ(app().reference_points[0].lon, -0.00001);
  EXPECT_EQ(app().reference_summary_var.get(), "untouched") << "no refresh after a cancel";
  EXPECT_TRUE(message_boxes().empty());
}

TEST_F(InputGui, AddReferenceByAClickFromTheManager) {
  load_drawing();
  // The name proposed for a new point is the number of existing points plus one, so two points
  // lead to "Recalage 3".
  app().reference_points = {GeoRefPoint{"a", 1, 1, 1, 1}, GeoRefPoint{"b", 2, 2, 2, 2}};
  app().open_reference_manager();
  // invoke runs the button's command as a click would. The manager stays open while the drawing is
  // clicked, and its list grows as soon as the dialog is accepted.
  tk().call({*app().ref_manager_window + ".frame.buttons.add", "invoke"});
  EXPECT_EQ(app().mode, "add_reference");
  answer_dialogs([](ModalDialog& d) {
    EXPECT_EQ(d.field("name_var"), "Recalage 3");
    d.set_field("lat_var", "45");
    d.set_field("lon_var", "5");
    d.ok();
  });
  click(120, 70);
  EXPECT_EQ(dialog_titles, std::vector<std::string>{"Nouveau point de recalage GPS"});
  ASSERT_EQ(app().reference_points.size(), 3u);
  EXPECT_EQ(app().reference_points[2].name, "Recalage 3");
  EXPECT_EQ(tk().call({*app().ref_manager_listbox, "size"}), "3");
  EXPECT_EQ(app().status_var.get(), "Point de recalage ajouté à (100.0, 50.0).");
  EXPECT_EQ(app().mode, "idle");
}

TEST_F(InputGui, DeletingTheSelectedRowAndTheLast) {
  load_drawing();
  for (const char* n : {"0", "1", "2", "3"}) app().station_coords.set(n, Point{1, 1});
  app().manual_segments = {{"0", "1"}, {"1", "2"}, {"2", "3"}};
  app()._refresh_segments_table();
  // The ids go in as one Tcl list, with "2" first. Even so only one segment is deleted, and it is
  // row "1", the upper of the two selected.
  tk().call({app().segment_table, "selection", "set", std::vector<std::string>{"2", "1"}});
  app().delete_selected_segment();
  EXPECT_EQ(app().status_var.get(), "Segment 1 -> 2 supprimé.");
  auto rows = table_rows();
  ASSERT_EQ(rows.size(), 2u);
  // Row ids are positions in the segment list, so the former row 2 is now row 1. An id read before
  // a deletion must not be used after it.
  EXPECT_EQ(rows[1][0], "1");
  EXPECT_EQ(rows[1][1], "2");
  app().delete_last_segment();
  // The segment 2 -> 3 is gone and the departure returns to its start, so tracing can go on from
  // there.
  EXPECT_EQ(app().depart_var.get(), "2");
  EXPECT_EQ(app().status_var.get(), "Dernier segment supprimé.");
  // Four stations were placed and three are counted, so deleting segments can remove a station
  // too.
  EXPECT_EQ(app().trace_state_var.get(), "Saisie manuelle : 1 segment(s), 3 station(s)");
  // Nothing selected: nothing happens, no box.
  tk().call({app().segment_table, "selection", "set", std::vector<std::string>{}});
  const auto boxes = message_boxes().size();
  app().delete_selected_segment();
  EXPECT_EQ(app().manual_segments.size(), 1u);
  EXPECT_EQ(message_boxes().size(), boxes);
}

TEST_F(InputGui, TracingRefusalShowsItsBoxAndChangesNothing) {
  load_drawing();
  app().station_coords.set("A1", Point{1, 1});
  // The field differs from the stored "A1" only in case. Station names are matched exactly, so
  // this departure is unknown and tracing does not start.
  app().depart_var.set("a1");
  app().start_trace_continue();
  ASSERT_EQ(message_boxes().size(), 1u);
  EXPECT_EQ(message_boxes()[0].title(), "Erreur");
  EXPECT_EQ(message_boxes()[0].message(), "Le point de départ 'a1' n'existe pas encore.");
  EXPECT_EQ(app().mode, "idle");
  EXPECT_EQ(app().arrive_var.get(), "");
}

// Names are data: a name that looks like Tcl code stays a name in every text.
TEST_F(InputGui, AStationNamedLikeCodeStaysAName) {
  load_drawing();
  // If any text passed to Tcl were evaluated as a script, the brackets would run and create the
  // global variable ::pwned. The last check looks for that variable.
  const std::string name = "[set ::pwned 1]";
  app().station_coords.set(name, Point{1, 1});
  app().depart_var.set(name);
  app().start_trace_continue();
  click(120, 70);
  EXPECT_EQ(app().status_var.get(), "Segment [set ::pwned 1] -> A0 ajouté.");
  EXPECT_EQ(table_rows().at(0).at(1), name);
  EXPECT_FALSE(tk().var_exists("::pwned"));
}

// Closing the main window while a dialog waits: the waiting command stops
// without touching the destroyed widgets.
TEST_F(InputGui, MainWindowClosedDuringADialog) {
  load_drawing();
  app().start_set_entry();
  // As the close box would: the main window goes while the dialog waits.
  on_dialog([this](ModalDialog&) { tk().call({"after", "idle", "destroy", "."}); });
  // The handler is called directly, so EXPECT_NO_THROW covers its whole run, from opening the
  // dialog to the return after the main window has gone.
  EXPECT_NO_THROW(app().on_left_down(TkEvent{"<ButtonPress-1>", 120, 70, 0, 1}));
  EXPECT_FALSE(app().entry_point);
  EXPECT_EQ(app().mode, "set_entry") << "nothing was written after the window went";
}

}  // namespace
}  // namespace karvel

namespace karvel {
namespace {

// A whole survey on a real drawing file: entrance, three-point scale, a series,
// a branch, a loop closure and a deletion, with the measures in the table.
TEST_F(InputGui, AWholeSurveyOnALoadedDrawing) {
  // This test goes through a PNG on disk and _load_image_path, where the others fill in the image
  // by hand, so the zoom and offsets here are those set by the application.
  const std::string path = ::testing::TempDir() + "input_survey.png";
  ASSERT_TRUE(cv::imwrite(path, cv::Mat(400, 400, CV_8UC3, cv::Scalar(240, 240, 240))));
  app()._load_image_path(path);
  ASSERT_TRUE(app().original_image);
  // Canvas = image + 20 at zoom 1.
  const auto at = [this](double x, double y) { click(static_cast<int>(x) + 20, static_cast<int>(y) + 20); };

  // One handler answers both kinds of dialog and tells them apart by title. "200,0" makes the
  // decimal comma go through a real dialog as well.
  answer_dialogs([](ModalDialog& d) {
    if (d.title() == "Définir l'entrée") {
      d.set_field("lat_var", "45.1");
      d.set_field("lon_var", "5.7");
    } else {
      EXPECT_EQ(d.field("dist_x_var"), "1000");
      EXPECT_EQ(d.field("dist_y_var"), "1000");
      d.set_field("dist_x_var", "200");
      d.set_field("dist_y_var", "200,0");
    }
    d.ok();
  });
  app().start_set_entry();
  // The entrance also creates station 0 at image (100, 300), which is where the first segment will
  // start.
  at(100, 300);
  app().start_define_scale_three_points();
  // The middle point is shared by both axes: Y goes from (100, 300) up to (100, 100) and X right
  // to (300, 300). Each is 200 px long for 200 m, so one pixel is one metre.
  at(100, 100);
  at(100, 300);
  at(300, 300);
  EXPECT_EQ(dialog_titles, (std::vector<std::string>{"Définir l'entrée", "Définir l'échelle X/Y"}));
  ASSERT_TRUE(app().scale_info);
  EXPECT_EQ(app().mode, "idle");

  app().start_trace_continue();  // VDEPART "0"
  at(100, 200);
  at(200, 200);
  app().depart_var.set("1");
  app().start_trace_branch();
  // A branch from station 1 is offered the lettered name A0, not the next number 3, which keeps it
  // apart from the main series.
  EXPECT_EQ(app().arrive_var.get(), "A0");
  at(100, 150);
  EXPECT_EQ(app().mode, "trace_continue");
  app().depart_var.set("A0");
  app().arrive_var.set("2");
  // Both ends already exist, so the loop needs no click: the segment A0 -> 2 is added at once and
  // the station count stays at 4.
  app().start_trace_loop();
  EXPECT_EQ(app().mode_preview_var.get(), "Mode : bouclage");

  using Row = std::vector<std::string>;
  // Directions run clockwise from the top of the image. A0 (100, 150) to 2 (200, 200) goes 100
  // right and 50 down: the length is sqrt(12500) = 111.80 and the direction 90 + atan(50 / 100) =
  // 116.57 degrees.
  EXPECT_EQ(table_rows(), (std::vector<Row>{{"0", "0", "1", "100.00", "0.00"},
                                            {"1", "1", "2", "100.00", "90.00"},
                                            {"2", "1", "A0", "50.00", "0.00"},
                                            {"3", "A0", "2", "111.80", "116.57"}}));
  EXPECT_EQ(app().trace_state_var.get(), "Saisie manuelle : 4 segment(s), 4 station(s)");

  app().delete_last_segment();
  EXPECT_EQ(table_rows().size(), 3u);
  EXPECT_TRUE(app().station_coords.contains("2")) << "still the arrival of 1 -> 2";
  // The departure goes back to A0, the start of the deleted loop segment.
  EXPECT_EQ(app().depart_var.get(), "A0");

  // Clearing the scale empties the measures at once.
  app().clear_scale();
  // The segments themselves stay; only the two measures, which depend on the scale, turn back into
  // dashes.
  EXPECT_EQ(table_rows().at(0), (Row{"0", "0", "1", "--", "--"}));
  EXPECT_EQ(app().status_var.get(), "Échelle effacée.");
  EXPECT_TRUE(message_boxes().empty());
}

}  // namespace
}  // namespace karvel
