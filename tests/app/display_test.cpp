// The view transform and the overlay the repaint draws, checked without a display.
#include "app/display.h"

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

namespace karvel {
namespace {

TEST(ViewTransform, ConvertsBothWays) {
  const View home{1.0, 20.0, 20.0};
  EXPECT_EQ(canvas_to_image(home, 20, 20), (Point{0.0, 0.0}));
  EXPECT_EQ(image_to_canvas(home, 0, 0), (Point{20.0, 20.0}));
  const Point left = canvas_to_image(home, 19.9, 20);
  EXPECT_FALSE(inside_image(std::pair{640, 480}, left.x, left.y));

  const View zoomed{2.0, -100.0, 50.0};
  EXPECT_EQ(image_to_canvas(zoomed, 10, 10), (Point{-80.0, 70.0}));
  EXPECT_EQ(canvas_to_image(zoomed, -80, 70), (Point{10.0, 10.0}));
  // True division, not a multiplication by a rounded reciprocal.
  const View third{3.0, 0.0, 0.0};
  EXPECT_EQ(canvas_to_image(third, 1.0, 2.0), (Point{1.0 / 3.0, 2.0 / 3.0}));
}

TEST(ViewTransform, ZeroZoomTakesNoClick) {
  const View broken{0.0, 20.0, 20.0};
  for (const Point c : {Point{20, 20}, Point{100, 50}, Point{0, 0}}) {
    const Point p = canvas_to_image(broken, c.x, c.y);
    EXPECT_FALSE(inside_image(std::pair{640, 480}, p.x, p.y)) << c.x << "," << c.y;
  }
}

TEST(InsideImage, LowerBoundsInclusiveUpperExclusive) {
  struct Case { double x, y; bool inside; };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  for (const Case c : {Case{0, 0, true}, Case{639.999, 479.999, true}, Case{640, 0, false}, Case{0, 480, false},
                       Case{-0.001, 10, false}, Case{10, -0.001, false}, Case{nan, 10, false}}) {
    EXPECT_EQ(inside_image(std::pair{640, 480}, c.x, c.y), c.inside) << c.x << "," << c.y;
  }
  EXPECT_FALSE(inside_image(std::nullopt, 0, 0));
  EXPECT_FALSE(inside_image(std::nullopt, 10, 10));
}

TEST(Primitives, CrossSpansAndLabelAnchor) {
  const CrossLines c = cross_lines({200, 150}, 7);
  const double h[4] = {193, 150, 207, 150};
  const double v[4] = {200, 143, 200, 157};
  for (int k = 0; k < 4; ++k) {
    EXPECT_EQ(c.horizontal[k], h[k]);
    EXPECT_EQ(c.vertical[k], v[k]);
  }
  EXPECT_EQ(label_anchor({200, 150}), (Point{210, 140}));
  EXPECT_TRUE(path_coords({}).empty());
  EXPECT_TRUE(path_coords({{1, 2}}).empty());
  EXPECT_EQ(path_coords({{1, 2}, {3, 4}, {5, 6}}), (std::vector<double>{1, 2, 3, 4, 5, 6}));
}

struct Fixture {
  std::vector<GeoRefPoint> refs;
  std::optional<EntryPoint> entry;
  std::vector<ManualSegment> shots;
  StationMap stations;
  std::optional<std::string> depart;
  std::string mode = "idle";
  std::string click_mode = "three_point";
  std::vector<Point> pending;
  std::vector<std::string> names;

  std::vector<OverlayMark> marks() const {
    return overlay_marks(OverlayState{refs, entry, shots, stations, depart, mode, click_mode, pending, names,
                                      "#318CE7", 4, "#CC0000"});
  }
};

using K = OverlayMark::Kind;

TEST(Overlay, FullStateInStackingOrder) {
  Fixture f;
  f.refs = {{"Doline", 5, 6, 45, 5}, {"Puits", 7, 8, 45, 5}};
  f.entry = EntryPoint{1, 2, 45, 5};
  f.stations.set("0", {1, 2});
  f.stations.set("1", {30, 40});
  f.shots = {{"0", "1"}};
  f.depart = "1";
  const auto m = f.marks();
  ASSERT_EQ(m.size(), 11u);
  EXPECT_EQ(m[0], (OverlayMark{K::cross, {{5, 6}}, "#FF9727", 7, 2, ""}));
  EXPECT_EQ(m[1], (OverlayMark{K::label, {{5, 6}}, "#CC0000", 0, 0, "R1:Doline"}));
  EXPECT_EQ(m[3].text, "R2:Puits");
  EXPECT_EQ(m[4], (OverlayMark{K::cross, {{1, 2}}, "#FF9727", 10, 3, ""}));
  EXPECT_EQ(m[5], (OverlayMark{K::label, {{1, 2}}, "#FF9727", 0, 0, "Entrée"}));
  EXPECT_EQ(m[6], (OverlayMark{K::path, {{1, 2}, {30, 40}}, "#318CE7", 0, 4, ""}));
  // Station "0" lies on the entrance: its small cross and label come after.
  EXPECT_EQ(m[7], (OverlayMark{K::cross, {{1, 2}}, "#FF9727", 5, 2, ""}));
  EXPECT_EQ(m[8], (OverlayMark{K::label, {{1, 2}}, "#CC0000", 0, 0, "0"}));
  EXPECT_EQ(m[9], (OverlayMark{K::cross, {{30, 40}}, "#FF9727", 8, 2, ""}));  // current departure
  EXPECT_EQ(m[10].text, "1");
}

TEST(Overlay, ShotWithAMissingStationIsSkippedAndTheRestDrawn) {
  Fixture f;
  f.stations.set("0", {0, 0});
  f.stations.set("1", {10, 0});
  f.shots = {{"0", "7"}, {"0", "1"}, {"8", "1"}};
  f.pending = {{3, 3}};
  f.names = {"G"};
  f.click_mode = "two_point";
  const auto m = f.marks();
  std::vector<K> kinds;
  for (const auto& mk : m) kinds.push_back(mk.kind);
  EXPECT_EQ(kinds, (std::vector<K>{K::path, K::cross, K::label, K::cross, K::label, K::cross, K::label}));
  EXPECT_EQ(m[0].points, (std::vector<Point>{{0, 0}, {10, 0}}));
  EXPECT_EQ(m[5].color, "#00ffff");
  EXPECT_EQ(m[6].text, "G");
}

TEST(Overlay, ScalePointsColoursNamesAndGuideLines) {
  struct Case {
    std::string click_mode;
    std::size_t points;
    std::vector<std::string> colours;  // of the crosses, in order
    std::vector<std::string> lines;    // colours of the guide lines
  };
  const std::vector<Case> cases{
      {"two_point", 2, {"#00ffff", "#ff5555"}, {"#00ffff"}},
      {"two_point", 3, {"#00ffff", "#ff5555", "#ffffff"}, {"#00ffff"}},
      {"three_point", 1, {"#00ffff"}, {}},
      {"three_point", 2, {"#00ffff", "#00ffff"}, {"#00ffff"}},
      {"three_point", 3, {"#00ffff", "#00ffff", "#ff5555"}, {"#00ffff", "#ff5555"}},
      {"three_point", 5, {"#00ffff", "#00ffff", "#ff5555", "#ffffff", "#ffffff"}, {"#00ffff", "#ff5555"}},
  };
  for (const Case& c : cases) {
    Fixture f;
    f.mode = "define_scale";
    f.click_mode = c.click_mode;
    for (std::size_t k = 0; k < c.points; ++k) {
      f.pending.push_back({double(k) * 10, 5});
      f.names.push_back("N" + std::to_string(k));
    }
    std::vector<std::string> crosses, lines;
    const auto m = f.marks();
    for (std::size_t i = 0; i < m.size(); ++i) {
      if (m[i].kind == K::cross) {
        crosses.push_back(m[i].color);
        EXPECT_EQ(m[i].size, 8);
        EXPECT_EQ(m[i].width, 3);
        ASSERT_LT(i + 1, m.size());
        EXPECT_EQ(m[i + 1].color, m[i].color);  // label in the cross's colour
        EXPECT_EQ(m[i + 1].text, "N" + std::to_string(crosses.size() - 1));
      }
      if (m[i].kind == K::path) {
        lines.push_back(m[i].color);
        EXPECT_EQ(m[i].width, 2);
      }
    }
    EXPECT_EQ(crosses, c.colours) << c.click_mode << " " << c.points;
    EXPECT_EQ(lines, c.lines) << c.click_mode << " " << c.points;
  }
  // The red line joins the second and third points.
  Fixture f;
  f.pending = {{0, 0}, {0, 10}, {10, 10}};
  f.names = {"HG", "BG", "BD"};
  const auto m = f.marks();
  EXPECT_EQ(m.back().points, (std::vector<Point>{{0, 10}, {10, 10}}));
}

TEST(Overlay, ScalePointsOutlastTheModeUntilTheListIsEmptied) {
  Fixture f;
  f.mode = "trace_continue";
  f.pending = {{1, 1}, {2, 2}};
  f.names = {"HG", "BG"};
  EXPECT_EQ(f.marks().size(), 5u);  // two crosses, two labels, one guide line
  f.pending.clear();
  f.names.clear();
  EXPECT_TRUE(f.marks().empty());
  f.mode = "define_scale";
  EXPECT_TRUE(f.marks().empty());  // the mode alone, with no point yet, draws nothing
}

TEST(ImageTexts, FileNameStatusAndError) {
  EXPECT_EQ(image_loaded_status("C:\\topos\\reseau.jpg"), "Image chargée : reseau.jpg");
  EXPECT_EQ(image_loaded_status("/home/u/topos/reseau.jpg"), "Image chargée : reseau.jpg");
  EXPECT_EQ(image_loaded_status("C:/topos\\sous/plan.png"), "Image chargée : plan.png");
  EXPECT_EQ(image_loaded_status("plan.png"), "Image chargée : plan.png");
  EXPECT_EQ(image_load_error_message("Le fichier est vide."), "Impossible de charger l'image.\n\nLe fichier est vide.");
}

}  // namespace
}  // namespace karvel
