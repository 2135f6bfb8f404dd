// A whole working session in the real window, checked the way a user sees it:
// the marks and names on the canvas, the GPS-point manager and every input
// dialog. With KARVEL_SCREENSHOT_DIR set, the screen is saved at each stage so
// the look can be judged by eye as well.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "tests/support/gui_fixture.h"

namespace karvel {
namespace {

using karvel::testing::GuiFixture;

struct CanvasItem {
  int id = 0;
  std::string type;
  std::vector<double> coords;
  std::string fill, width, anchor, text, font;
};

class SecondLook : public GuiFixture {
 protected:
  // A 600 x 400 white drawing with a few black galleries, written as a real PNG
  // and opened through the loader, so the view starts at zoom 1 and offsets 20:
  // image (x, y) is canvas (x + 20, y + 20).
  void open_drawing() {
    const auto dir = std::filesystem::path(::testing::TempDir()) / "second_look";
    std::filesystem::create_directories(dir);
    const std::string path = (dir / "galerie.png").string();
    cv::Mat img(400, 600, CV_8UC3, cv::Scalar(255, 255, 255));
    cv::line(img, {100, 100}, {300, 100}, cv::Scalar(0, 0, 0), 3);
    cv::line(img, {300, 100}, {300, 300}, cv::Scalar(0, 0, 0), 3);
    cv::line(img, {300, 300}, {520, 330}, cv::Scalar(0, 0, 0), 2);
    cv::line(img, {200, 100}, {180, 260}, cv::Scalar(60, 60, 60), 2);
    ASSERT_TRUE(cv::imwrite(path, img));
    app()._load_image_path(path);
    ASSERT_TRUE(app().original_image.has_value());
    ASSERT_EQ(app().zoom, 1.0);
    ASSERT_EQ(app().offset_x, 20.0);
    ASSERT_EQ(app().offset_y, 20.0);
  }

  void press_image(double x, double y) {
    generate(app().canvas, "<ButtonPress-1>", {"-x", int(x + 20), "-y", int(y + 20)});
  }
  void click_image(double x, double y) {
    press_image(x, y);
    generate(app().canvas, "<ButtonRelease-1>", {"-x", int(x + 20), "-y", int(y + 20)});
  }

  // Saves the whole screen when asked to; never fails the test.
  void screenshot(const std::string& name) {
    const char* dir = std::getenv("KARVEL_SCREENSHOT_DIR");
    if (dir == nullptr || *dir == '\0') return;
    pump();
    const std::string cmd = "import -window root '" + std::string(dir) + "/" + name + ".png'";
    [[maybe_unused]] const int rc = std::system(cmd.c_str());
  }

  std::vector<CanvasItem> items() {
    std::vector<CanvasItem> out;
    const std::string& c = app().canvas;
    for (const auto& id : tk().call_list({c, "find", "all"})) {
      CanvasItem it;
      it.id = std::stoi(id);
      it.type = tk().call({c, "type", id});
      for (const auto& v : tk().call_list({c, "coords", id})) it.coords.push_back(std::stod(v));
      if (it.type == "line" || it.type == "text") {
        it.fill = tk().call({c, "itemcget", id, "-fill"});
      }
      if (it.type == "line") it.width = tk().call({c, "itemcget", id, "-width"});
      if (it.type == "text") {
        it.anchor = tk().call({c, "itemcget", id, "-anchor"});
        it.text = tk().call({c, "itemcget", id, "-text"});
        it.font = tk().call({c, "itemcget", id, "-font"});
      }
      out.push_back(it);
    }
    return out;
  }

  static bool near(double a, double b) { return std::abs(a - b) < 1e-6; }

  // The upright cross at image (x, y): a horizontal then a vertical line of
  // half-length `size`, both in `color` with line width `width`.
  static ::testing::AssertionResult has_cross(const std::vector<CanvasItem>& all, double x, double y, int size,
                                              int width, const std::string& color) {
    const double cx = x + 20, cy = y + 20;
    for (size_t i = 0; i + 1 < all.size(); ++i) {
      const auto& h = all[i];
      const auto& v = all[i + 1];
      if (h.type != "line" || v.type != "line" || h.coords.size() != 4 || v.coords.size() != 4) continue;
      if (!(near(h.coords[0], cx - size) && near(h.coords[1], cy) && near(h.coords[2], cx + size) &&
            near(h.coords[3], cy)))
        continue;
      if (!(near(v.coords[0], cx) && near(v.coords[1], cy - size) && near(v.coords[2], cx) &&
            near(v.coords[3], cy + size)))
        continue;
      if (h.fill != color || v.fill != color) return ::testing::AssertionFailure() << "cross colour " << h.fill;
      if (std::stod(h.width) != width || std::stod(v.width) != width)
        return ::testing::AssertionFailure() << "cross width " << h.width;
      return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "no cross of half-size " << size << " at image (" << x << ", " << y
                                         << ")";
  }

  static std::optional<CanvasItem> text_item(const std::vector<CanvasItem>& all, const std::string& text) {
    for (const auto& it : all)
      if (it.type == "text" && it.text == text) return it;
    return std::nullopt;
  }

  // The label `text` of the mark at image (x, y): bottom-left corner 10 px right
  // and 10 px up, in `color`, in the bold label font at the chosen size.
  ::testing::AssertionResult has_label(const std::vector<CanvasItem>& all, double x, double y,
                                       const std::string& text, const std::string& color, int points = 9) {
    const auto it = text_item(all, text);
    if (!it) return ::testing::AssertionFailure() << "no label '" << text << "'";
    if (!(near(it->coords[0], x + 30) && near(it->coords[1], y + 10)))
      return ::testing::AssertionFailure() << "label '" << text << "' at " << it->coords[0] << "," << it->coords[1];
    if (it->anchor != "sw") return ::testing::AssertionFailure() << "anchor " << it->anchor;
    if (it->fill != color) return ::testing::AssertionFailure() << "label colour " << it->fill;
    std::string family, size, weight;
    if (!tk().call({"lsearch", "-exact", tk().call({"font", "names"}), it->font}).starts_with("-")) {
      family = tk().call({"font", "configure", it->font, "-family"});
      size = tk().call({"font", "configure", it->font, "-size"});
      weight = tk().call({"font", "configure", it->font, "-weight"});
    } else {
      const auto parts = tk().call_list({"lrange", it->font, "0", "end"});
      if (parts.size() >= 3) {
        family = parts[0];
        size = parts[1];
        weight = parts[2];
      }
    }
    if (family != "Segoe UI" || size != std::to_string(points) || weight != "bold")
      return ::testing::AssertionFailure() << "label font '" << it->font << "'";
    return ::testing::AssertionSuccess();
  }

  // Every widget below `parent`, depth first, in creation order.
  std::vector<std::string> descendants(const std::string& parent) {
    std::vector<std::string> out;
    for (const auto& w : tk().call_list({"winfo", "children", parent})) {
      out.push_back(w);
      for (const auto& d : descendants(w)) out.push_back(d);
    }
    return out;
  }

  struct FieldRow {
    std::string label;
    std::string entry_value;
    int entry_width;
    int row;
  };

  // The field rows of an open dialog, read from its grid: label text in column
  // 0 and the entry beside it in column 1, in row order.
  std::vector<FieldRow> field_rows(const std::string& window) {
    std::vector<FieldRow> rows;
    std::map<int, FieldRow> by_row;
    for (const auto& w : descendants(window)) {
      if (tk().call({"winfo", "manager", w}) != "grid") continue;
      const std::string cls = tk().call({"winfo", "class", w});
      const int row = std::stoi(tk().call({"dict", "get", tk().call({"grid", "info", w}), "-row"}));
      const int column = std::stoi(tk().call({"dict", "get", tk().call({"grid", "info", w}), "-column"}));
      const std::string span = tk().call({"dict", "get", tk().call({"grid", "info", w}), "-columnspan"});
      if (cls == "TLabel" && column == 0 && span == "1") {
        by_row[row].label = tk().call({w, "cget", "-text"});
        by_row[row].row = row;
      } else if (cls == "TEntry" && column == 1) {
        by_row[row].entry_value = tk().call({w, "get"});
        by_row[row].entry_width = std::stoi(tk().call({w, "cget", "-width"}));
      }
    }
    for (const auto& [row, f] : by_row) rows.push_back(f);
    return rows;
  }

  // The note of an open dialog: the label spanning both columns, with its
  // wrap length and justification.
  std::optional<std::vector<std::string>> note(const std::string& window) {
    for (const auto& w : descendants(window)) {
      if (tk().call({"winfo", "class", w}) != "TLabel" || tk().call({"winfo", "manager", w}) != "grid") continue;
      if (tk().call({"dict", "get", tk().call({"grid", "info", w}), "-columnspan"}) != "2") continue;
      return std::vector<std::string>{tk().call({w, "cget", "-text"}), tk().call({w, "cget", "-wraplength"}),
                                      tk().call({w, "cget", "-justify"})};
    }
    return std::nullopt;
  }

  // The keyboard focus lies on the fields' frame, not on an entry.
  // (Without a window manager the display may give no window the focus, so
  // ask Tk which widget it gave the dialog's focus to.)
  void expect_focus_on_frame(const std::string& window) {
    EXPECT_EQ(tk().call({"wm", "transient", window}), ".") << "the dialog belongs to the main window";
    const std::string f = tk().call({"focus", "-lastfor", window});
    ASSERT_FALSE(f.empty());
    EXPECT_EQ(tk().call({"winfo", "class", f}), "TFrame") << f;
  }

  std::vector<std::function<void(ModalDialog&)>> answers;
  void answer_next(std::function<void(ModalDialog&)> a) {
    answers.push_back(std::move(a));
    on_dialog([this](ModalDialog& d) {
      ASSERT_FALSE(answers.empty()) << "unexpected dialog " << d.title();
      auto a = answers.front();
      answers.erase(answers.begin());
      a(d);
    });
  }
};

TEST_F(SecondLook, AWholeSessionShowsEveryMarkNameAndDialogAsDescribed) {
  open_drawing();
  screenshot("01_drawing");

  // The entrance, with its dialog.
  app().start_set_entry();
  answer_next([this](ModalDialog& d) {
    EXPECT_EQ(d.title(), "Définir l'entrée");
    const auto rows = field_rows(d.window());
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].label, "Latitude WGS84");
    EXPECT_EQ(rows[1].label, "Longitude WGS84");
    for (const auto& r : rows) {
      EXPECT_EQ(r.entry_value, "");
      EXPECT_EQ(r.entry_width, 36);
    }
    EXPECT_FALSE(note(d.window()).has_value());
    expect_focus_on_frame(d.window());
    d.set_field("lat_var", "45,5");
    d.set_field("lon_var", "6,25");
    screenshot("02_entry_dialog");
    d.ok();
  });
  press_image(100, 100);
  ASSERT_TRUE(app().entry_point.has_value());
  EXPECT_EQ(app().entry_point->lat, 45.5);
  EXPECT_EQ(app().entry_point->lon, 6.25);

  // A three-point scale: HG, BG, then BD.
  app().start_define_scale_three_points();
  click_image(100, 50);
  click_image(100, 300);
  {
    const auto all = items();
    EXPECT_TRUE(has_cross(all, 100, 50, 8, 3, "#00ffff"));
    EXPECT_TRUE(has_label(all, 100, 50, "HG", "#00ffff"));
    EXPECT_TRUE(has_cross(all, 100, 300, 8, 3, "#00ffff"));
    EXPECT_TRUE(has_label(all, 100, 300, "BG", "#00ffff"));
  }
  screenshot("03_scale_two_of_three");
  answer_next([this](ModalDialog& d) {
    EXPECT_EQ(d.title(), "Définir l'échelle X/Y");
    const auto rows = field_rows(d.window());
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].label, "Distance axe X (m)");
    EXPECT_EQ(rows[1].label, "Distance axe Y / nord (m)");
    for (const auto& r : rows) {
      EXPECT_EQ(r.entry_value, "1000");
      EXPECT_EQ(r.entry_width, 30);
    }
    const auto n = note(d.window());
    ASSERT_TRUE(n.has_value());
    EXPECT_EQ((*n)[0], "Saisissez les distances reelles des axes X et Y du repere choisi dans l'image.");
    EXPECT_EQ((*n)[1], "380");
    EXPECT_EQ((*n)[2], "left");
    expect_focus_on_frame(d.window());
    d.set_field("dist_x_var", "80");
    d.set_field("dist_y_var", "50");
    screenshot("04_scale_xy_dialog");
    d.ok();
  });
  click_image(500, 300);
  ASSERT_TRUE(app().scale_info.has_value());
  EXPECT_EQ(app().mode, "idle");

  // Two GPS points through the manager.
  app().open_reference_manager();
  pump();
  ASSERT_TRUE(app().ref_manager_window.has_value());
  const std::string manager = *app().ref_manager_window;
  EXPECT_EQ(tk().call({"wm", "title", manager}), "Points de recalage GPS");
  EXPECT_TRUE(tk().call({"wm", "geometry", manager}).starts_with("760x360")) << tk().call({"wm", "geometry", manager});
  EXPECT_EQ(tk().call({"wm", "transient", manager}), ".");
  ASSERT_TRUE(app().ref_manager_listbox.has_value());
  EXPECT_EQ(tk().call({*app().ref_manager_listbox, "cget", "-height"}), "12");
  std::vector<std::string> buttons;
  for (const auto& w : descendants(manager))
    if (tk().call({"winfo", "class", w}) == "TButton") buttons.push_back(tk().call({w, "cget", "-text"}));
  EXPECT_EQ(buttons, (std::vector<std::string>{"Ajouter", "Éditer", "Supprimer"}));

  app().start_add_reference();
  EXPECT_EQ(app().mode_preview_var.get(), "Mode : point de recalage GPS");
  answer_next([this](ModalDialog& d) {
    EXPECT_EQ(d.title(), "Nouveau point de recalage GPS");
    const auto rows = field_rows(d.window());
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].label, "Nom");
    EXPECT_EQ(rows[1].label, "Latitude WGS84");
    EXPECT_EQ(rows[2].label, "Longitude WGS84");
    EXPECT_EQ(rows[0].entry_value, "Recalage 1");
    EXPECT_EQ(rows[1].entry_value, "");
    for (const auto& r : rows) EXPECT_EQ(r.entry_width, 36);
    expect_focus_on_frame(d.window());
    d.set_field("name_var", "  Doline ");
    d.set_field("lat_var", "45.51");
    d.set_field("lon_var", "6.26");
    screenshot("05_gps_dialog");
    d.ok();
  });
  press_image(300.25, 100);  // canvas pixels are whole: image (300, 100)
  app().start_add_reference();
  answer_next([](ModalDialog& d) {
    EXPECT_EQ(d.field("name_var"), "Recalage 2");
    d.set_field("lat_var", "44");
    d.set_field("lon_var", "6");
    d.ok();
  });
  press_image(450, 250);
  ASSERT_EQ(app().reference_points.size(), 2u);
  EXPECT_EQ(tk().call_list({*app().ref_manager_listbox, "get", "0", "end"}),
            (std::vector<std::string>{"Recalage 1 | Doline | px=(300.0,100.0) | lat=45.510000 lon=6.260000",
                                      "Recalage 2 | Recalage 2 | px=(450.0,250.0) | lat=44.000000 lon=6.000000"}));
  EXPECT_EQ(app().reference_summary_var.get(), "Points de recalage : 2 point(s)");
  screenshot("06_manager");
  // With no window manager the manager sits over the canvas: move it aside so
  // the later screenshots show the drawing.
  tk().call({"wm", "geometry", manager, "+0+560"});

  // The edit dialog shows the stored values; cancelling it changes nothing.
  tk().call({*app().ref_manager_listbox, "selection", "set", "0"});
  answer_next([this](ModalDialog& d) {
    EXPECT_EQ(d.title(), "Éditer point de recalage GPS");
    EXPECT_EQ(d.field("name_var"), "Doline");
    EXPECT_EQ(d.field("lat_var"), "45.51");
    EXPECT_EQ(d.field("lon_var"), "6.26");
    expect_focus_on_frame(d.window());
    screenshot("07_edit_dialog");
    d.cancel();
  });
  app().edit_selected_reference();
  EXPECT_EQ(app().reference_points[0].name, "Doline");
  // Whole stored degrees come back with their ".0".
  tk().call({*app().ref_manager_listbox, "selection", "clear", "0", "end"});
  tk().call({*app().ref_manager_listbox, "selection", "set", "1"});
  answer_next([](ModalDialog& d) {
    EXPECT_EQ(d.field("lat_var"), "44.0");
    EXPECT_EQ(d.field("lon_var"), "6.0");
    d.cancel();
  });
  app().edit_selected_reference();

  // A series 0 -> 1 -> 2 -> 3, a branch from 1, and a loop closing 3 on 0.
  app().depart_var.set("0");
  app().start_trace_continue();
  click_image(200, 100);
  click_image(300, 200);
  click_image(300, 300);
  app().depart_var.set("1");
  app().start_trace_branch();
  const std::string branch_root = app().arrive_var.get();
  click_image(180, 260);
  app().depart_var.set("3");
  app().arrive_var.set("0");
  app().start_trace_loop();
  ASSERT_EQ(app().manual_segments.size(), 5u);
  EXPECT_EQ(app().mode_preview_var.get(), "Mode : bouclage");
  EXPECT_EQ(app().status_var.get(), "Bouclage 3 -> 0 ajouté.");
  screenshot("08_network");

  const auto all = items();
  ASSERT_FALSE(all.empty());
  EXPECT_EQ(all[0].type, "image") << "the drawing lies under every mark";
  EXPECT_TRUE(near(all[0].coords[0], 20) && near(all[0].coords[1], 20));
  // GPS points: orange crosses spanning 14 px, labelled R<i>:<name>.
  EXPECT_TRUE(has_cross(all, 300, 100, 7, 2, "#FF9727"));
  EXPECT_TRUE(has_label(all, 300, 100, "R1:Doline", "#CC0000"));
  EXPECT_TRUE(has_cross(all, 450, 250, 7, 2, "#FF9727"));
  EXPECT_TRUE(has_label(all, 450, 250, "R2:Recalage 2", "#CC0000"));
  // The entrance: a wider, thicker cross, labelled in orange.
  EXPECT_TRUE(has_cross(all, 100, 100, 10, 3, "#FF9727"));
  EXPECT_TRUE(has_label(all, 100, 100, "Entrée", "#FF9727"));
  // Stations: small crosses, none larger since the loop disarmed the tracing.
  EXPECT_FALSE(app().current_depart_name.has_value());
  const std::vector<std::pair<std::string, Point>> stations{
      {"0", {100, 100}}, {"1", {200, 100}}, {"2", {300, 200}}, {"3", {300, 300}}, {branch_root, {180, 260}}};
  for (const auto& [name, p] : stations) {
    EXPECT_TRUE(has_cross(all, p.x, p.y, 5, 2, "#FF9727")) << name;
    EXPECT_TRUE(has_label(all, p.x, p.y, name, "#CC0000")) << name;
  }
  // Shots: one line each, in the trace colour and width.
  int shot_lines = 0;
  for (const auto& it : all)
    if (it.type == "line" && it.coords.size() == 4 && it.fill == "#318CE7") {
      ++shot_lines;
      EXPECT_EQ(std::stod(it.width), 3.0);
    }
  EXPECT_EQ(shot_lines, 5);
  // The finished scale leaves no scale marks behind.
  EXPECT_FALSE(text_item(all, "HG").has_value());
  // Station "0" is drawn over the entrance: its label comes later.
  EXPECT_LT(text_item(all, "Entrée")->id, text_item(all, "0")->id);

  // Re-armed on station 3, its cross grows to the current departure's size.
  app().depart_var.set("3");
  app().start_trace_continue();
  EXPECT_TRUE(has_cross(items(), 300, 300, 8, 2, "#FF9727"));
  app().cancel_trace_mode();

  // The two-point scale dialog, with its note; cancelled.
  app().start_define_scale_two_points();
  click_image(100, 50);
  {
    const auto marks = items();
    EXPECT_TRUE(has_label(marks, 100, 50, "G", "#00ffff"));
  }
  answer_next([this](ModalDialog& d) {
    EXPECT_EQ(d.title(), "Définir l'échelle (2 points)");
    const auto rows = field_rows(d.window());
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].label, "Distance gauche -> droite (m)");
    EXPECT_EQ(rows[0].entry_value, "1000");
    EXPECT_EQ(rows[0].entry_width, 30);
    const auto n = note(d.window());
    ASSERT_TRUE(n.has_value());
    EXPECT_EQ((*n)[0],
              "Mode 2 points : à utiliser si l'image est presque droite, avec nord vers le haut et pixels supposés "
              "carrés.");
    EXPECT_EQ((*n)[1], "380");
    expect_focus_on_frame(d.window());
    screenshot("09_scale_two_points_dialog");
    d.cancel();
  });
  click_image(500, 50);
  screenshot("10_after_cancel");
  EXPECT_EQ(app().mode, "idle");
  EXPECT_TRUE(app().pending_scale_points.empty());
  ASSERT_TRUE(app().scale_info.has_value()) << "a cancelled definition keeps the previous scale";
  EXPECT_EQ(app().scale_info->distance_x_m, 80.0);
  {
    const auto marks = items();
    EXPECT_FALSE(text_item(marks, "G").has_value());
    EXPECT_FALSE(text_item(marks, "D").has_value());
  }

  tk().call({*app().details_tabs, "select", "1"});
  screenshot("11_summary_tab");

  // Renaming the first point relabels its mark in place; deleting it moves the
  // second point up to number 1, in the list and on the canvas.
  tk().call({*app().ref_manager_listbox, "selection", "clear", "0", "end"});
  tk().call({*app().ref_manager_listbox, "selection", "set", "0"});
  answer_next([](ModalDialog& d) {
    d.set_field("name_var", "Gouffre");
    d.ok();
  });
  app().edit_selected_reference();
  {
    const auto marks = items();
    EXPECT_TRUE(has_label(marks, 300, 100, "R1:Gouffre", "#CC0000"));
    EXPECT_FALSE(text_item(marks, "R1:Doline").has_value());
  }
  EXPECT_EQ(tk().call({*app().ref_manager_listbox, "get", "0"}),
            "Recalage 1 | Gouffre | px=(300.0,100.0) | lat=45.510000 lon=6.260000");
  tk().call({*app().ref_manager_listbox, "selection", "set", "0"});
  app().delete_selected_reference();
  EXPECT_EQ(tk().call_list({*app().ref_manager_listbox, "get", "0", "end"}),
            (std::vector<std::string>{"Recalage 1 | Recalage 2 | px=(450.0,250.0) | lat=44.000000 lon=6.000000"}));
  EXPECT_EQ(app().reference_summary_var.get(), "Points de recalage : 1 point(s)");
  {
    const auto marks = items();
    EXPECT_TRUE(has_label(marks, 450, 250, "R1:Recalage 2", "#CC0000"));
    EXPECT_FALSE(text_item(marks, "R1:Gouffre").has_value());
    EXPECT_FALSE(has_cross(marks, 300, 100, 7, 2, "#FF9727"));
  }

  // A look at the menus: the preferences menu with its line-width submenu.
  if (std::getenv("KARVEL_SCREENSHOT_DIR") != nullptr) {
    tk().call({app().preferences_menu, "post", "60", "30"});
    tk().call({app().preferences_menu, "postcascade", "1"});
    screenshot("12_preferences_menu");
    tk().call({app().trace_width_menu, "unpost"});
    tk().call({app().preferences_menu, "unpost"});
  }
}

// A wrong field keeps the dialog open with one standard error box owned by the
// main window, the user's text left in place.
TEST_F(SecondLook, AWrongFieldShowsOneErrorBoxAndKeepsTheDialogOpen) {
  open_drawing();
  app().start_set_entry();
  answer_next([this](ModalDialog& d) {
    d.set_field("lat_var", "100");
    d.set_field("lon_var", "abc");
    d.ok();
    EXPECT_TRUE(d.is_open());
    EXPECT_EQ(d.field("lon_var"), "abc");
    d.set_field("lon_var", "6");
    d.ok();
    EXPECT_TRUE(d.is_open());
    d.cancel();
  });
  press_image(100, 100);
  const auto boxes = message_boxes();
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[0].title(), "Erreur");
  EXPECT_EQ(boxes[0].message(), "Latitude / longitude invalides.");
  EXPECT_EQ(boxes[0].icon(), "error");
  EXPECT_EQ(boxes[1].message(), "Coordonnées WGS84 hors plage.");
  for (const auto& b : boxes) {
    const std::string parent = b.option("-parent");
    EXPECT_TRUE(parent.empty() || parent == ".") << "owned by " << parent;
  }
  EXPECT_FALSE(app().entry_point.has_value());
  EXPECT_EQ(app().mode, "idle");
}

// The keys of a dialog, as a user types them with the focus where the dialog
// put it: Return confirms the shown defaults, Escape and the close box give up.
TEST_F(SecondLook, TheDistanceDialogAnswersToReturnEscapeAndTheCloseBox) {
  struct Case {
    const char* how;
    bool scale_made;
  };
  for (const Case c : {Case{"Return", true}, Case{"Escape", false}, Case{"close box", false}}) {
    SCOPED_TRACE(c.how);
    app().scale_info.reset();
    if (!app().original_image) open_drawing();
    app().start_define_scale_two_points();
    click_image(100, 50);
    answer_next([this, c](ModalDialog& d) {
      const std::string w = d.window();
      const std::string focus = tk().call({"focus", "-lastfor", w});
      // A window manager would give the dialog the display's focus; Xvfb alone does not.
      tk().call({"focus", "-force", focus});
      pump();
      if (std::string(c.how) == "Return") {
        generate(focus, "<KeyPress-Return>");
      } else if (std::string(c.how) == "Escape") {
        generate(focus, "<KeyPress-Escape>");
      } else {
        tk().call({"uplevel", "#0", tk().call({"wm", "protocol", w, "WM_DELETE_WINDOW"})});
      }
      pump();
      EXPECT_FALSE(d.is_open());
    });
    click_image(500, 50);
    EXPECT_EQ(app().mode, "idle");
    EXPECT_TRUE(app().pending_scale_points.empty());
    ASSERT_EQ(app().scale_info.has_value(), c.scale_made);
    if (c.scale_made) EXPECT_EQ(app().scale_info->distance_x_m, 1000.0);
    EXPECT_TRUE(message_boxes().empty());
  }
}

// Starting to trace in the middle of a scale leaves the clicked scale points on
// screen, and the next click traces a shot rather than adding a scale point.
TEST_F(SecondLook, ScalePointsStayOnScreenWhenTracingStartsMidDefinition) {
  open_drawing();
  app().station_coords.set("0", Point{100, 100});
  app().start_define_scale_three_points();
  click_image(100, 50);
  app().depart_var.set("0");
  app().start_trace_continue();
  EXPECT_EQ(app().mode, "trace_continue");
  EXPECT_TRUE(has_label(items(), 100, 50, "HG", "#00ffff"));
  click_image(200, 100);
  ASSERT_EQ(app().manual_segments.size(), 1u);
  EXPECT_EQ(app().pending_scale_points.size(), 1u);
  const auto all = items();
  EXPECT_TRUE(has_cross(all, 100, 50, 8, 3, "#00ffff"));
  EXPECT_TRUE(has_label(all, 200, 100, "1", "#CC0000"));
  EXPECT_TRUE(has_cross(all, 200, 100, 8, 2, "#FF9727")) << "1 is now the departure";
  app().cancel_trace_mode();
  EXPECT_FALSE(text_item(items(), "HG").has_value());
}

// The label colour and size chosen in the preferences reach every name; the
// entrance keeps its orange.
TEST_F(SecondLook, LabelPreferencesReachEveryNameButTheEntrance) {
  open_drawing();
  app().entry_point = EntryPoint{100, 100, 45.0, 6.0};
  app().station_coords.set("0", Point{100, 100});
  app().reference_points.push_back(GeoRefPoint{"Source", 300, 200, 45.1, 6.1});
  app().topo_label_color_var.set("Vert");
  app().topo_label_size_var.set(12);
  app()._apply_display_preferences();
  const auto all = items();
  EXPECT_TRUE(has_label(all, 100, 100, "0", "#50C878", 12));
  EXPECT_TRUE(has_label(all, 300, 200, "R1:Source", "#50C878", 12));
  EXPECT_TRUE(has_label(all, 100, 100, "Entrée", "#FF9727", 12));
}

// The manager closed with its close box is forgotten; the next opening builds a
// new window that lists the points as they are now.
TEST_F(SecondLook, TheManagerReopensAfterItsCloseBoxWithTheCurrentPoints) {
  open_drawing();
  app().open_reference_manager();
  pump();
  const std::string first = *app().ref_manager_window;
  tk().call({"uplevel", "#0", tk().call({"wm", "protocol", first, "WM_DELETE_WINDOW"})});
  pump();
  EXPECT_FALSE(app().ref_manager_window.has_value());
  EXPECT_FALSE(app().ref_manager_listbox.has_value());
  EXPECT_FALSE(tk().widget_exists(first));
  app().reference_points.push_back(GeoRefPoint{"P1", 100.25, 3, 45.5, 5.25});
  app().open_reference_manager();
  pump();
  ASSERT_TRUE(app().ref_manager_listbox.has_value());
  EXPECT_EQ(tk().call_list({*app().ref_manager_listbox, "get", "0", "end"}),
            (std::vector<std::string>{"Recalage 1 | P1 | px=(100.2,3.0) | lat=45.500000 lon=5.250000"}));
}

// "Ajouter" while a shot is armed: the next press makes a GPS point, not a
// station, over the dialog placed on the main window; tracing then waits for
// "Continuer" or "Branche".
TEST_F(SecondLook, AddingAGpsPointWhileTracingTakesTheNextClickOnly) {
  open_drawing();
  app().station_coords.set("0", Point{100, 100});
  app().depart_var.set("0");
  app().start_trace_continue();
  app().start_add_reference();
  EXPECT_EQ(app().mode, "add_reference");
  answer_next([this](ModalDialog& d) {
    pump();
    const int rx = std::stoi(tk().call({"winfo", "rootx", "."}));
    const int ry = std::stoi(tk().call({"winfo", "rooty", "."}));
    const int rw = std::stoi(tk().call({"winfo", "width", "."}));
    const int rh = std::stoi(tk().call({"winfo", "height", "."}));
    const int dx = std::stoi(tk().call({"winfo", "rootx", d.window()}));
    const int dy = std::stoi(tk().call({"winfo", "rooty", d.window()}));
    EXPECT_TRUE(dx >= rx && dx < rx + rw && dy >= ry && dy < ry + rh) << "dialog at " << dx << "," << dy;
    d.set_field("lat_var", "45");
    d.set_field("lon_var", "6");
    d.ok();
  });
  press_image(250, 150);
  generate(app().canvas, "<ButtonRelease-1>", {"-x", 270, "-y", 170});
  EXPECT_EQ(app().reference_points.size(), 1u);
  EXPECT_TRUE(app().manual_segments.empty());
  EXPECT_EQ(app().station_coords.size(), 1u);
  EXPECT_EQ(app().mode, "idle");
  click_image(300, 200);
  EXPECT_TRUE(app().manual_segments.empty()) << "an idle click traces nothing";
  EXPECT_EQ(app().reference_points.size(), 1u);
  app().start_trace_continue();
  click_image(300, 200);
  EXPECT_EQ(app().manual_segments.size(), 1u);
}

}  // namespace
}  // namespace karvel
