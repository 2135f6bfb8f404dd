// The drawing on screen in the real window: loading, the repaint's canvas items,
// the photo's pixels, the summary texts and the export buttons.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <set>
#include <sstream>

#include <opencv2/imgcodecs.hpp>

#include "app/display.h"
#include "tests/support/gui_fixture.h"

namespace karvel {
namespace {

namespace fs = std::filesystem;

// Each test gets its own folder for the pictures it writes, changes the window's fields directly
// or calls its methods, then asks the toolkit what is really on the canvas. Fields set by hand
// show on screen after `_redraw()` or `_update_info_labels()`, so most tests call one of these
// before reading anything back.
class DisplayWindow : public testing::GuiFixture {
 protected:
  void SetUp() override {
    GuiFixture::SetUp();
    // The process id and the test name together keep the folders of two running test programs, and
    // of two tests in one program, apart.
    dir_ = fs::temp_directory_path() / ("karvel_display_" + std::to_string(::getpid()) + "_" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir_);
  }
  void TearDown() override {
    // The window goes down before the folder, so the pictures are still on disk while the base
    // class cleans up.
    GuiFixture::TearDown();
    fs::remove_all(dir_);
  }

  // Writes `img` as a PNG in the test folder and returns its path.
  std::string write_png(const std::string& name, const cv::Mat& img) {
    const std::string path = (dir_ / name).string();
    // An ASSERT cannot be used in a function that returns a value, so a failed write is recorded
    // here and the path is returned all the same.
    EXPECT_TRUE(cv::imwrite(path, img));
    return path;
  }
  std::string write_text(const std::string& name, const std::string& text) {
    const std::string path = (dir_ / name).string();
    // The temporary stream is closed at the end of this statement, so the text is on disk before
    // the path is handed back.
    std::ofstream(path) << text;
    return path;
  }

  // Canvas items as (type, coords) in stacking order.
  struct Item {
    std::string id, type;
    std::vector<double> coords;
  };
  // The canvas lists its items from the lowest to the topmost, so index 0 is what was drawn first
  // and lies under the rest. Tests that index into the result rely on this order.
  std::vector<Item> items() {
    std::vector<Item> out;
    for (const auto& id : tk().call_list({app().canvas, "find", "all"})) {
      Item it{id, tk().call({app().canvas, "type", id}), {}};
      // The toolkit answers in text, so each coordinate is parsed back to a number. A line of two
      // points gives four numbers, an image or a text gives two.
      for (const auto& c : tk().call_list({app().canvas, "coords", id})) it.coords.push_back(std::stod(c));
      out.push_back(it);
    }
    return out;
  }
  std::string item_option(const std::string& id, const std::string& option) {
    return tk().call({app().canvas, "itemcget", id, option});
  }
  // The optional must hold a widget path, because it is dereferenced without a check.
  std::string button_state(const std::optional<std::string>& button) {
    return tk().call({*button, "cget", "-state"});
  }

  fs::path dir_;
};

// Blue follows x, green follows y and red their sum, each modulo 256, so neighbouring pixels
// differ. The pixel at x=300, y=10 is (44, 10, 54). The matrix takes rows first, hence (h, w) and
// (y, x).
cv::Mat gradient(int w, int h) {
  cv::Mat img(h, w, CV_8UC3);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) img.at<cv::Vec3b>(y, x) = cv::Vec3b(uchar(x % 256), uchar(y % 256), uchar((x + y) % 256));
  return img;
}

TEST_F(DisplayWindow, FreshWindowSummaryAndDisabledExports) {
  EXPECT_EQ(app().entry_var.get(), "Entrée : non définie");
  EXPECT_EQ(app().scale_var.get(), "Échelle image : non définie");
  EXPECT_EQ(app().calibration_var.get(),
            "Points de recalage GPS : aucun | recalage export KML indisponible.\n"
            "Contrôle déformation GPS : non évalué (au moins 3 points de recalage GPS requis)");
  EXPECT_EQ(app().reference_summary_var.get(), "Points de recalage : 0 point(s)");
  EXPECT_EQ(app().network_summary_var.get(), "Réseau : 0 visée(s) | longueur cumulée : non calculée");
  EXPECT_EQ(button_state(app().export_kml_button), "disabled");
  EXPECT_EQ(button_state(app().export_trox_button), "disabled");
}

TEST_F(DisplayWindow, EntranceAloneEnablesBothExports) {
  // 100.25 is exact in binary and lies halfway between two one-decimal values. It is rounded to
  // the even digit, which is why the text below expects 100.2 and not 100.3.
  app().entry_point = EntryPoint{100.25, 50.0, 45.5, 5.25};
  app().reference_points = {{"Doline", 1, 2, 45.0, 5.0}};
  // Assigning the fields does not touch the widgets; this call brings the texts and the button
  // states up to date.
  app()._update_info_labels();
  EXPECT_EQ(app().entry_var.get(), "Entrée : station 0 | px=(100.2,50.0) | lat=45.500000 lon=5.250000");
  EXPECT_EQ(app().reference_summary_var.get(), "Points de recalage : 1 point(s)");
  EXPECT_EQ(button_state(app().export_kml_button), "normal");
  EXPECT_EQ(button_state(app().export_trox_button), "normal");
  // The reference point stays in place, so the button going back to disabled shows that the
  // entrance is what it depends on.
  app().entry_point.reset();
  app()._update_info_labels();
  EXPECT_EQ(button_state(app().export_kml_button), "disabled");
}

TEST_F(DisplayWindow, OpenImageOffersTheImageTypesAndLoads) {
  const std::string path = write_png("plan.png", gradient(30, 20));
  // The answer has to be queued before `open_image()` runs, since the dialog is asked for and
  // answered inside that call.
  stubs().queue("tk_getOpenFile", path);
  app().open_image();
  const auto dialogs = stubs().calls_of("tk_getOpenFile");
  ASSERT_EQ(dialogs.size(), 1u);
  EXPECT_EQ(dialogs[0].title(), "Choisir une image");
  // The value is a Tcl list: a name with spaces, such as "Tous les fichiers", is wrapped in
  // braces, while "Images" needs none.
  EXPECT_EQ(dialogs[0].option("-filetypes"),
            "{Images {*.png *.jpg *.jpeg *.tif *.tiff *.bmp}} {{Tous les fichiers} *.*}");
  // A default extension would be appended to a name typed without one; the
  // dialog opens wherever the toolkit opens it.
  for (const char* absent : {"-defaultextension", "-initialdir", "-initialfile"}) {
    EXPECT_EQ(dialogs[0].options.count(absent), 0u) << absent;
  }
  // The main window is the toolkit's own default owner: nothing else is named.
  EXPECT_EQ(dialogs[0].option("-parent"), ".");
  ASSERT_TRUE(app().original_image.has_value());
  // cv::Size is width then height, the reverse of the matrix's rows and columns.
  EXPECT_EQ(app().original_image->size(), cv::Size(30, 20));
  EXPECT_EQ(*app().image_path, path);
  EXPECT_EQ(app().status_var.get(), "Image chargée : plan.png");

  // Cancelled: nothing changes.
  app().zoom = 3.0;
  // The one queued answer has been used, so this dialog returns no path. A load would have put the
  // zoom back to 1, so the 3.0 set just before shows whether one took place.
  app().open_image();
  EXPECT_EQ(app().zoom, 3.0);
  EXPECT_EQ(*app().image_path, path);
}

TEST_F(DisplayWindow, SecondDrawingResetsTheViewAndKeepsTheSurvey) {
  app()._load_image_path(write_png("a.png", gradient(50, 40)));
  // The view is moved away from its starting values, otherwise the reset checked below could not
  // be told from doing nothing.
  app().zoom = 2.5;
  app().offset_x = -70;
  app().offset_y = 13;
  app().entry_point = EntryPoint{5, 6, 45, 5};
  app().station_coords.set("0", {5, 6});
  app().station_coords.set("1", {25, 16});
  app().manual_segments = {{"0", "1"}};
  app()._load_image_path(write_png("b.png", gradient(80, 60)));
  EXPECT_EQ(app().zoom, 1.0);
  EXPECT_EQ(app().offset_x, 20.0);
  EXPECT_EQ(app().offset_y, 20.0);
  EXPECT_EQ(app().original_image->size(), cv::Size(80, 60));
  EXPECT_EQ(app().station_coords.size(), 2u);
  EXPECT_EQ(app().manual_segments.size(), 1u);
  // The shot is drawn from station 0 at the same pixel position over the new drawing.
  bool found = false;
  for (const auto& it : items()) {
    // At zoom 1 and offset 20, station 0 at (5,6) lands on (25,26) and station 1 at (25,16) on
    // (45,36). All values are whole numbers, so exact comparison works.
    if (it.type == "line" && it.coords == std::vector<double>{25, 26, 45, 36}) found = true;
  }
  EXPECT_TRUE(found);
}

TEST_F(DisplayWindow, TextFileNamedPngGivesTheErrorBoxAndKeepsThePreviousDrawing) {
  const std::string good = write_png("bon.png", gradient(40, 30));
  app()._load_image_path(good);
  app().zoom = 2.0;
  app().offset_x = 5.0;
  // The repaint brings the canvas in line with the new zoom and offset, so that the item count
  // taken next is a fair baseline.
  app()._redraw();
  const auto before = items();
  const std::string status = app().status_var.get();

  // The name ends in .png but the content is plain text, so the failure has to come from decoding
  // and not from the extension.
  app()._load_image_path(write_text("faux.png", "Ceci n'est pas une image.\n"));
  const auto boxes = message_boxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].title(), "Erreur");
  EXPECT_EQ(boxes[0].icon(), "error");
  // Searching backwards from position 0 can match at the start only, so this is a "starts with"
  // test that leaves the reason after it free.
  EXPECT_EQ(boxes[0].message().rfind("Impossible de charger l'image.\n\n", 0), 0u) << boxes[0].message();
  // The message must be longer than its fixed opening, which means that a reason follows it.
  EXPECT_GT(boxes[0].message().size(), std::string("Impossible de charger l'image.\n\n").size());
  EXPECT_EQ(*app().image_path, good);
  EXPECT_EQ(app().original_image->size(), cv::Size(40, 30));
  EXPECT_EQ(app().zoom, 2.0);
  EXPECT_EQ(app().offset_x, 5.0);
  EXPECT_EQ(app().status_var.get(), status);
  EXPECT_EQ(items().size(), before.size());

  // A missing file: the same box, with the reason.
  app()._load_image_path((dir_ / "absent.png").string());
  // Boxes add up over the test, so the new one is at index 1 and the first is still at index 0.
  ASSERT_EQ(message_boxes().size(), 2u);
  EXPECT_NE(message_boxes()[1].message().find("absent.png"), std::string::npos);
}

TEST_F(DisplayWindow, PhotoPixelsAreTheSourcePixelsInTheirChannelOrder) {
  // Ten rows by twelve columns: unequal sides make a swap of width and height show up in the width
  // check below.
  cv::Mat img(10, 12, CV_8UC3, cv::Scalar(255, 255, 255));
  img.at<cv::Vec3b>(0, 0) = cv::Vec3b(10, 20, 200);  // B, G, R: a red
  img.at<cv::Vec3b>(3, 7) = cv::Vec3b(250, 5, 60);   // a blue
  app()._load_image_path(write_png("couleurs.png", img));
  ASSERT_TRUE(app().tk_image.has_value());
  // Right after a load the zoom is 1, so photo pixel (x, y) is source pixel (x, y). The toolkit
  // answers in the order red, green, blue, while the matrix holds blue, green, red: (10, 20, 200)
  // must read "200 20 10".
  const auto rgb = [&](int x, int y) { return tk().call({*app().tk_image, "get", x, y}); };
  EXPECT_EQ(rgb(0, 0), "200 20 10");
  // Written at row 3, column 7, and read at x=7, y=3, so swapped axes would find a white pixel
  // here.
  EXPECT_EQ(rgb(7, 3), "60 5 250");
  EXPECT_EQ(tk().call_int({"image", "width", *app().tk_image}), 12);
  const auto all = items();
  ASSERT_FALSE(all.empty());
  EXPECT_EQ(all[0].type, "image");
  // The photo is the lowest item, and its top left corner sits at the starting offset (20, 20).
  EXPECT_EQ(all[0].coords, (std::vector<double>{20, 20}));
  EXPECT_EQ(item_option(all[0].id, "-anchor"), "nw");
}

TEST_F(DisplayWindow, ZoomEightOnAWideDrawingComputesOnlyTheCanvas) {
  app()._load_image_path(write_png("large.png", gradient(5000, 300)));
  app().zoom = 8.0;
  // Scaled by 8 the drawing is 40000 by 2400. With these offsets it covers x from -20000 to 20000
  // and y from -100 to 2300, so it fills the canvas and the photo must be exactly as large as the
  // canvas.
  app().offset_x = -20000;
  app().offset_y = -100;
  ASSERT_NO_THROW(app()._redraw());
  pump();
  const long long cw = tk().call_int({"winfo", "width", app().canvas});
  const long long ch = tk().call_int({"winfo", "height", app().canvas});
  EXPECT_EQ(tk().call_int({"image", "width", *app().tk_image}), cw);
  EXPECT_EQ(tk().call_int({"image", "height", *app().tk_image}), ch);
  // The far right edge, too.
  app().offset_x = -(5000 * 8.0) + 100;
  ASSERT_NO_THROW(app()._redraw());
  EXPECT_EQ(tk().call_int({"image", "width", *app().tk_image}), 100);
}

TEST_F(DisplayWindow, CanvasResizeRepaints) {
  app()._load_image_path(write_png("grand.png", gradient(3000, 2000)));
  pump();
  const long long before = tk().call_int({"image", "width", *app().tk_image});
  // No repaint is asked for in this test after the load; the new photo width has to come from the
  // window's own reaction to the resize.
  tk().call({"wm", "geometry", app().root, "900x700"});
  // The new size reaches the widgets through events, so they must be processed before the canvas
  // width is read.
  pump();
  pump();
  const long long cw = tk().call_int({"winfo", "width", app().canvas});
  const long long after = tk().call_int({"image", "width", *app().tk_image});
  // The drawing starts at x = 20 and, being 3000 wide, runs past the right edge, so the visible
  // part is the canvas width less 20.
  EXPECT_EQ(after, cw - 20);
  EXPECT_NE(after, before);
}

TEST_F(DisplayWindow, InvalidZoomDrawsNoImageAndRaisesNothing) {
  app()._load_image_path(write_png("z.png", gradient(20, 20)));
  // A station is present so that the marks, and not just the photo, go through the repaint with a
  // bad zoom.
  app().station_coords.set("0", {5, 5});
  // NaN makes every ordered comparison false, so a plain "zoom <= 0" test would let it through;
  // infinity passes such a test as well.
  for (double z : {0.0, -1.0, std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()}) {
    app().zoom = z;
    ASSERT_NO_THROW(app()._redraw()) << z;
    for (const auto& it : items()) EXPECT_NE(it.type, "image") << z;
  }
  // At zoom 0 no canvas point reaches the drawing, so clicks do nothing.
  app().zoom = 0.0;
  const Point p = app().canvas_to_image(25, 25);
  EXPECT_FALSE(app()._inside_image(p.x, p.y));
}

TEST_F(DisplayWindow, NoDrawingMeansAnEmptyCanvasWhateverTheSurvey) {
  // An entrance, a station and a shot from that station to itself are all set, so an empty canvas
  // can only be due to the absent drawing.
  app().entry_point = EntryPoint{5, 6, 45, 5};
  app().station_coords.set("0", {5, 6});
  app().manual_segments = {{"0", "0"}};
  app()._redraw();
  EXPECT_TRUE(items().empty());
  EXPECT_FALSE(app()._inside_image(0, 0));
}

TEST_F(DisplayWindow, MarksHaveTheirCanvasSizesAtEveryZoom) {
  app()._load_image_path(write_png("m.png", gradient(100, 100)));
  app().zoom = 2.0;
  app().offset_x = 0;
  app().offset_y = 0;
  app().reference_points = {{"Doline", 10, 20, 45, 5}};
  app()._redraw();
  const auto all = items();
  // image, GPS cross (2 lines), label.
  ASSERT_EQ(all.size(), 4u);
  EXPECT_EQ(all[1].coords, (std::vector<double>{13, 40, 27, 40}));  // 7 px each side of (20, 40)
  EXPECT_EQ(all[2].coords, (std::vector<double>{20, 33, 20, 47}));
  EXPECT_EQ(std::stod(item_option(all[1].id, "-width")), 2.0);
  EXPECT_EQ(item_option(all[1].id, "-fill"), "#FF9727");
  EXPECT_EQ(all[3].type, "text");
  // The label is placed 10 px right of and 10 px above the mark's centre (20, 40). Anchored at its
  // lower left corner, it grows away from the cross.
  EXPECT_EQ(all[3].coords, (std::vector<double>{30, 30}));
  EXPECT_EQ(item_option(all[3].id, "-anchor"), "sw");
  EXPECT_EQ(item_option(all[3].id, "-text"), "R1:Doline");
  EXPECT_EQ(item_option(all[3].id, "-font"), "{Segoe UI} 9 bold");
}

TEST_F(DisplayWindow, CrossSpansOfEveryKindDoNotFollowTheZoom) {
  app()._load_image_path(write_png("c.png", gradient(200, 200)));
  app().offset_x = 0;
  app().offset_y = 0;
  app().entry_point = EntryPoint{10, 10, 45, 5};
  // Station 0 shares the entrance's position, so two crosses lie on one centre and are told apart
  // by their order and size.
  app().station_coords.set("0", {10, 10});
  app().station_coords.set("1", {50, 10});
  // Being the current departure gives station 0 a wider cross than station 1: 16 px against 10.
  app().current_depart_name = "0";
  app().mode = "define_scale";
  app().scale_click_mode = "two_point";
  // A point waiting in scale mode is drawn as a cross too, which adds the fourth kind to the list.
  app().pending_scale_points = {{80, 80}};
  for (double z : {0.5, 3.0}) {
    app().zoom = z;
    app()._redraw();
    // (horizontal span, line width) of each cross, in drawing order.
    std::vector<std::pair<double, double>> spans;
    const auto all = items();
    // A cross is two neighbouring line items, the horizontal arm and then the vertical one. The
    // loop looks for such pairs and passes over labels and other lines.
    for (std::size_t i = 0; i + 1 < all.size(); ++i) {
      if (all[i].type != "line" || all[i + 1].type != "line") continue;
      const auto& h = all[i].coords;
      const auto& v = all[i + 1].coords;
      if (h.size() != 4 || v.size() != 4 || h[1] != h[3] || v[0] != v[2]) continue;
      EXPECT_EQ(h[2] - h[0], v[3] - v[1]);  // both arms alike
      spans.emplace_back(h[2] - h[0], std::stod(item_option(all[i].id, "-width")));
      // The vertical arm has been used with its partner, so it is skipped and cannot start another
      // pair.
      ++i;
    }
    // Entrance, station 0 (current departure), station 1, the scale point.
    EXPECT_EQ(spans, (std::vector<std::pair<double, double>>{{20, 3}, {16, 2}, {10, 2}, {16, 3}})) << z;
  }
}

TEST_F(DisplayWindow, PathPrimitiveNeedsTwoPoints) {
  app()._draw_path({}, "#318CE7", 2);
  app()._draw_path({{1, 1}}, "#318CE7", 2);
  EXPECT_TRUE(items().empty());
  // No drawing is loaded, yet the primitive still draws. At the starting view of zoom 1 and offset
  // 20, (3,5) becomes (23,25).
  app()._draw_path({{1, 1}, {2, 2}, {3, 5}}, "#318CE7", 4);
  const auto all = items();
  ASSERT_EQ(all.size(), 1u);
  EXPECT_EQ(all[0].coords, (std::vector<double>{21, 21, 22, 22, 23, 25}));
  EXPECT_EQ(std::stod(item_option(all[0].id, "-width")), 4.0);
}

// Every item the repaint leaves out must be one the toolkit itself finds wholly
// outside the window: the repaint is compared with the same marks all drawn.
TEST_F(DisplayWindow, RepaintLeavesOutOnlyMarksWhollyOutsideTheWindow) {
  app()._load_image_path(write_png("grille.png", gradient(400, 300)));
  pump();
  const double cw = static_cast<double>(tk().call_int({"winfo", "width", app().canvas}));
  const double ch = static_cast<double>(tk().call_int({"winfo", "height", app().canvas}));
  app().zoom = 2.0;
  app().offset_x = -100.0;
  app().offset_y = -60.0;
  const View view{app().zoom, app().offset_x, app().offset_y};
  // Positions are chosen on the canvas and converted back to drawing coordinates, so each mark can
  // be put at a known distance from the window's edges.
  const auto image_at = [&](double cx, double cy) { return canvas_to_image(view, cx, cy); };
  // Stations on a grid from well left of and above the window to well past it.
  int n = 0;
  for (double cx = -600; cx <= cw + 600; cx += 53) {
    // Stations are numbered down one column and then down the next, and the shots added below
    // depend on this numbering.
    for (double cy = -400; cy <= ch + 400; cy += 41) app().station_coords.set(std::to_string(n++), image_at(cx, cy));
  }
  // Names long enough to reach in from left of the window, beside short ones.
  app().station_coords.set("Station au nom vraiment très long", image_at(-60, ch / 2));
  app().station_coords.set("Court", image_at(-60, ch / 2 + 40));
  app().station_coords.set("deux\nlignes", image_at(cw / 2, ch + 12));
  // A name the font measure could take for one of its options.
  app().station_coords.set("-displayof", image_at(-60, ch / 2 + 80));
  // Short shots down each column, and long ones across the grid's centre that
  // cross the window with both ends outside.
  for (int i = 0; i + 1 < n; ++i) app().manual_segments.push_back({std::to_string(i), std::to_string(i + 1)});
  // Station i and station n-1-i mirror each other through the grid's centre. For i = 0 that joins
  // the top left corner to the bottom right one.
  for (int i = 0; i < n / 2; i += 61) app().manual_segments.push_back({std::to_string(i), std::to_string(n - 1 - i)});
  // The cross at x = -5 has arms of 7 px, so it reaches 2 px into the window although its centre
  // is outside.
  app().reference_points = {{"Doline", image_at(-5, 40).x, image_at(-5, 40).y, 45, 5},
                            {"Loin", image_at(-500, -500).x, image_at(-500, -500).y, 45, 5}};
  // The arms are 10 px long from a centre 8 px past the corner. They lie at y = ch + 8 and x = cw
  // + 8, so neither touches the window even though the box around them does.
  const Point entry = image_at(cw + 8, ch + 8);
  app().entry_point = EntryPoint{entry.x, entry.y, 45, 5};
  app().current_depart_name = "5";
  app().mode = "define_scale";
  app().scale_click_mode = "three_point";
  // The three scale points lie left of, right of and above the window.
  app().pending_scale_points = {image_at(-400, 50), image_at(cw + 400, 60), image_at(cw / 2, -400)};

  // An item as drawn: its type, coordinates and the options that colour it.
  const auto describe = [&](const Item& it) {
    // Item ids change when things are drawn again, so items from the two drawings are compared by
    // this text instead. An image item has no fill option, so it is not asked for one.
    std::ostringstream out;
    out << it.type;
    for (double c : it.coords) out << ' ' << c;
    if (it.type != "image") out << " | " << item_option(it.id, "-fill");
    if (it.type == "line") out << " | " << item_option(it.id, "-width");
    if (it.type == "text") out << " | " << item_option(it.id, "-text");
    return out.str();
  };

  ASSERT_NO_THROW(app()._redraw());
  std::vector<std::string> culled;
  const auto culled_items = items();
  // The options are read here because the items are deleted before the second drawing.
  for (const auto& it : culled_items) culled.push_back(describe(it));

  // The same marks, every one drawn, over the same photo.
  ASSERT_FALSE(culled_items.empty());
  ASSERT_EQ(culled_items[0].type, "image");
  tk().call({app().canvas, "delete", "all"});
  // The photo is put back at the same place, so both lists start with the same entry and the
  // comparison concerns the marks alone.
  tk().call({app().canvas, "create", "image", culled_items[0].coords[0], culled_items[0].coords[1], "-anchor", "nw",
             "-image", *app().tk_image});
  std::vector<std::string> names;
  for (std::size_t k = 0; k < app().pending_scale_points.size(); ++k) {
    names.push_back(app()._scale_point_name(static_cast<int>(k)));
  }
  // The state is built from the window's own fields and getters, so the marks computed from it
  // match those the repaint worked from.
  const OverlayState state{app().reference_points, app().entry_point,       app().manual_segments,
                           app().station_coords,   app().current_depart_name, app().mode,
                           app().scale_click_mode, app().pending_scale_points, names,
                           app()._get_trace_color(), app()._get_trace_width(), app()._get_topo_label_color()};
  for (const OverlayMark& m : overlay_marks(state)) {
    // A cross becomes two canvas items, so the comparison further down goes item by item: one arm
    // may be left out while the other is kept.
    if (m.kind == OverlayMark::Kind::cross) app()._draw_cross(m.points[0].x, m.points[0].y, m.color, m.size, m.width);
    if (m.kind == OverlayMark::Kind::label) app()._draw_label(m.points[0].x, m.points[0].y, m.text, m.color);
    if (m.kind == OverlayMark::Kind::path) app()._draw_path(m.points, m.color, m.width);
  }
  std::set<std::string> in_window;
  // "overlapping" returns items that are partly inside the rectangle as well as those wholly
  // inside, which is the toolkit's own answer to what can be seen.
  for (const auto& id : tk().call_list({app().canvas, "find", "overlapping", 0, 0, cw, ch})) in_window.insert(id);
  std::vector<std::string> all;
  std::vector<bool> visible;
  for (const auto& it : items()) {
    all.push_back(describe(it));
    visible.push_back(in_window.count(it.id) > 0);
  }

  // The repaint is the full drawing with some items taken out, in the same order,
  // and none of those it took out reaches the window.
  std::size_t next = 0;
  // Both lists are walked together. If the full drawing is A B C D and the repaint is A C, then A
  // and C advance `next`, B and D must be invisible, and `next` ends at 2.
  for (std::size_t k = 0; k < all.size(); ++k) {
    if (next < culled.size() && culled[next] == all[k]) {
      ++next;
    } else {
      EXPECT_FALSE(visible[k]) << "left out although in the window: " << all[k];
    }
  }
  EXPECT_EQ(next, culled.size()) << "the repaint drew something else, or in another order";
  // Without this, a repaint that left nothing out would pass the comparison above.
  EXPECT_LT(culled.size() * 2, all.size()) << "most marks lie outside the window";
  const auto drawn = [&](const std::string& text) {
    return std::any_of(culled.begin(), culled.end(),
                       [&](const std::string& d) { return d.starts_with("text ") && d.ends_with(" | " + text); });
  };
  EXPECT_TRUE(drawn("Station au nom vraiment très long"));
  EXPECT_FALSE(drawn("Court"));
  EXPECT_TRUE(drawn("deux\nlignes"));
  EXPECT_TRUE(drawn("R1:Doline"));
  EXPECT_FALSE(drawn("R2:Loin"));
  // A shot with both ends outside, crossing the window, is drawn.
  const Point a = image_to_canvas(view, app().station_coords.find("0")->x, app().station_coords.find("0")->y);
  EXPECT_TRUE(std::any_of(culled_items.begin(), culled_items.end(), [&](const Item& it) {
    // Station 0 is at (-600, -400) on the canvas. Its shot to station 1 stays left of the window,
    // so a line starting there is the long one to the opposite corner.
    return it.type == "line" && it.coords.size() == 4 && it.coords[0] == a.x && it.coords[1] == a.y;
  }));
}

TEST_F(DisplayWindow, StationNamesStayTextOnTheCanvas) {
  app()._load_image_path(write_png("n.png", gradient(50, 50)));
  // Read as Tcl, this name is a command that would create the variable ::pwned. The label must
  // show the characters as typed, and the variable must not exist afterwards.
  app().station_coords.set("[set ::pwned 1]", {10, 10});
  app()._redraw();
  bool shown = false;
  for (const auto& it : items()) {
    if (it.type == "text" && item_option(it.id, "-text") == "[set ::pwned 1]") shown = true;
  }
  EXPECT_TRUE(shown);
  EXPECT_FALSE(tk().var_exists("::pwned"));
}

}  // namespace
}  // namespace karvel
