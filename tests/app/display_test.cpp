// The view transform and the overlay the repaint draws, checked without a display.
#include "app/display.h"

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

namespace karvel {
namespace {

// A view is a zoom followed by the x and y offsets: canvas = image * zoom + offset, and the
// inverse subtracts before dividing.
TEST(ViewTransform, ConvertsBothWays) {
  const View home{1.0, 20.0, 20.0};
  EXPECT_EQ(canvas_to_image(home, 20, 20), (Point{0.0, 0.0}));
  EXPECT_EQ(image_to_canvas(home, 0, 0), (Point{20.0, 20.0}));
  // (19.9 - 20) / 1 is about -0.1, so a click just left of the image must not round onto its first
  // column.
  const Point left = canvas_to_image(home, 19.9, 20);
  EXPECT_FALSE(inside_image(std::pair{640, 480}, left.x, left.y));

  // 10 * 2 - 100 = -80 and 10 * 2 + 50 = 70; the values are exact in binary, so both directions
  // can be compared with ==.
  const View zoomed{2.0, -100.0, 50.0};
  EXPECT_EQ(image_to_canvas(zoomed, 10, 10), (Point{-80.0, 70.0}));
  EXPECT_EQ(canvas_to_image(zoomed, -80, 70), (Point{10.0, 10.0}));
  // True division, not a multiplication by a rounded reciprocal.
  const View third{3.0, 0.0, 0.0};
  EXPECT_EQ(canvas_to_image(third, 1.0, 2.0), (Point{1.0 / 3.0, 2.0 / 3.0}));
}

// Dividing by a zoom of 0 would give NaN at (20, 20), plus infinity at (100, 50) and minus
// infinity at (0, 0). Whatever the transform returns, it must count as outside the image.
TEST(ViewTransform, ZeroZoomTakesNoClick) {
  const View broken{0.0, 20.0, 20.0};
  for (const Point c : {Point{20, 20}, Point{100, 50}, Point{0, 0}}) {
    const Point p = canvas_to_image(broken, c.x, c.y);
    EXPECT_FALSE(inside_image(std::pair{640, 480}, p.x, p.y)) << c.x << "," << c.y;
  }
}

// For a 640 x 480 image the valid range is 0 <= x < 640 and 0 <= y < 480. NaN fails every
// comparison, so the check has to accept what passes, not reject what fails.
TEST(InsideImage, LowerBoundsInclusiveUpperExclusive) {
  struct Case { double x, y; bool inside; };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  for (const Case c : {Case{0, 0, true}, Case{639.999, 479.999, true}, Case{640, 0, false}, Case{0, 480, false},
                       Case{-0.001, 10, false}, Case{10, -0.001, false}, Case{nan, 10, false}}) {
    EXPECT_EQ(inside_image(std::pair{640, 480}, c.x, c.y), c.inside) << c.x << "," << c.y;
  }
  // With no image loaded, no position is inside, not even the origin.
  EXPECT_FALSE(inside_image(std::nullopt, 0, 0));
  EXPECT_FALSE(inside_image(std::nullopt, 10, 10));
}

TEST(Primitives, CrossSpansAndLabelAnchor) {
  // The size is the length of one arm: 200 - 7 = 193 to 200 + 7 = 207 across, 143 to 157 down.
  // Each line is stored as x1, y1, x2, y2.
  const CrossLines c = cross_lines({200, 150}, 7);
  const double h[4] = {193, 150, 207, 150};
  const double v[4] = {200, 143, 200, 157};
  for (int k = 0; k < 4; ++k) {
    EXPECT_EQ(c.horizontal[k], h[k]);
    EXPECT_EQ(c.vertical[k], v[k]);
  }
  // Labels are anchored 10 px right of and 10 px above their mark; y grows downwards.
  EXPECT_EQ(label_anchor({200, 150}), (Point{210, 140}));
  // A line needs two points, so shorter lists give no coordinates; longer ones are flattened to x,
  // y pairs in order.
  EXPECT_TRUE(path_coords({}).empty());
  EXPECT_TRUE(path_coords({{1, 2}}).empty());
  EXPECT_EQ(path_coords({{1, 2}, {3, 4}, {5, 6}}), (std::vector<double>{1, 2, 3, 4, 5, 6}));
}

// Holds the overlay's inputs with quiet defaults, so a test sets only the fields it is about.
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

  // Builds the state anew on each call, so a test can change fields and ask again. The trailing
  // literals are the shot colour, the shot width and the label colour, which the expected marks
  // repeat.
  std::vector<OverlayMark> marks() const {
    return overlay_marks(OverlayState{refs, entry, shots, stations, depart, mode, click_mode, pending, names,
                                      "#318CE7", 4, "#CC0000"});
  }
};

using K = OverlayMark::Kind;

// The order matters because later marks cover earlier ones: reference points, entrance, shots,
// then stations.
TEST(Overlay, FullStateInStackingOrder) {
  Fixture f;
  f.refs = {{"Doline", 5, 6, 45, 5}, {"Puits", 7, 8, 45, 5}};
  f.entry = EntryPoint{1, 2, 45, 5};
  f.stations.set("0", {1, 2});
  f.stations.set("1", {30, 40});
  f.shots = {{"0", "1"}};
  f.depart = "1";
  const auto m = f.marks();
  // Two references, the entrance and two stations give a cross and a label each, plus one shot: 5
  // * 2 + 1 = 11. ASSERT stops the test here, since the indexing below relies on the count.
  ASSERT_EQ(m.size(), 11u);
  EXPECT_EQ(m[0], (OverlayMark{K::cross, {{5, 6}}, "#FF9727", 7, 2, ""}));
  // Reference labels carry a number starting from 1 before the name.
  EXPECT_EQ(m[1], (OverlayMark{K::label, {{5, 6}}, "#CC0000", 0, 0, "R1:Doline"}));
  EXPECT_EQ(m[3].text, "R2:Puits");
  EXPECT_EQ(m[4], (OverlayMark{K::cross, {{1, 2}}, "#FF9727", 10, 3, ""}));
  EXPECT_EQ(m[5], (OverlayMark{K::label, {{1, 2}}, "#FF9727", 0, 0, "Entrée"}));
  EXPECT_EQ(m[6], (OverlayMark{K::path, {{1, 2}, {30, 40}}, "#318CE7", 0, 4, ""}));
  // Station "0" lies on the entrance: its small cross and label come after.
  EXPECT_EQ(m[7], (OverlayMark{K::cross, {{1, 2}}, "#FF9727", 5, 2, ""}));
  EXPECT_EQ(m[8], (OverlayMark{K::label, {{1, 2}}, "#CC0000", 0, 0, "0"}));
  // The departure station differs from "0" only by its larger arm, 8 instead of 5; the colour and
  // line width are the same.
  EXPECT_EQ(m[9], (OverlayMark{K::cross, {{30, 40}}, "#FF9727", 8, 2, ""}));  // current departure
  EXPECT_EQ(m[10].text, "1");
}

TEST(Overlay, ShotWithAMissingStationIsSkippedAndTheRestDrawn) {
  Fixture f;
  f.stations.set("0", {0, 0});
  f.stations.set("1", {10, 0});
  // The first shot lacks its end station and the last its start, so both sides of the lookup are
  // covered; only "0" to "1" can be drawn.
  f.shots = {{"0", "7"}, {"0", "1"}, {"8", "1"}};
  f.pending = {{3, 3}};
  f.names = {"G"};
  f.click_mode = "two_point";
  const auto m = f.marks();
  std::vector<K> kinds;
  for (const auto& mk : m) kinds.push_back(mk.kind);
  // One path, then a cross and label for each of the two stations, then the pending scale point.
  // The mode is still "idle" here.
  EXPECT_EQ(kinds, (std::vector<K>{K::path, K::cross, K::label, K::cross, K::label, K::cross, K::label}));
  EXPECT_EQ(m[0].points, (std::vector<Point>{{0, 0}, {10, 0}}));
  EXPECT_EQ(m[5].color, "#00ffff");
  EXPECT_EQ(m[6].text, "G");
}

// With two points the first is cyan and the second red; with three, the first two are cyan and the
// third red. Points beyond those are white and get no line.
TEST(Overlay, ScalePointsColoursNamesAndGuideLines) {
  struct Case {
    std::string click_mode;
    std::size_t points;
    std::vector<std::string> colours;  // of the crosses, in order
    std::vector<std::string> lines;    // colours of the guide lines
  };
  // Each line takes the colour of the point it leads to, except in two-point mode, where the only
  // line is cyan. Three points in three-point mode therefore give one cyan and one red line.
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
        // Stops before m[i + 1] is read past the end if a cross comes last without its label.
        ASSERT_LT(i + 1, m.size());
        EXPECT_EQ(m[i + 1].color, m[i].color);  // label in the cross's colour
        // The cross was counted just above, so size() - 1 is the index of its point.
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
  // Guide lines come after the crosses and labels, so the last mark is the red line, from BG to
  // BD.
  EXPECT_EQ(m.back().points, (std::vector<Point>{{0, 10}, {10, 10}}));
}

// The points are drawn because the list holds them, not because of the mode: they appear under
// another mode and vanish once the list is cleared.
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

// A 200 x 100 window at the canvas origin, an identity view, a 15 px label line
// and a fake font 10 px wide per character.
struct CullCase {
  // Printed when the case fails, which is what tells the rows of a table apart.
  const char* what;
  OverlayMark mark;
  bool shown;
};

OverlayMark cull_cross(Point c, int size = 5, int width = 2) { return {K::cross, {c}, "#FF9727", size, width, ""}; }
OverlayMark cull_label(Point mark, std::string text = "AB") { return {K::label, {mark}, "#CC0000", 0, 0, text}; }
OverlayMark cull_path(std::vector<Point> points, int width = 3) { return {K::path, points, "#318CE7", 0, width, ""}; }

// Given as left, top, right, bottom. With the identity view below, image positions can be read
// directly as canvas pixels.
const CanvasWindow kWindow{0, 0, 200, 100};
const View kIdentity{1.0, 0.0, 0.0};

// When asked is given, each measurement adds one to it. The lambda keeps the pointer, so the
// counter must outlive the returned font.
LabelFont fake_font(int* asked = nullptr) {
  return LabelFont{15.0, [asked](std::string_view text) {
                     if (asked) ++*asked;
                     return 10.0 * static_cast<double>(text.size());
                   }};
}

// The check sits in one place for all tables, so a failure reports the same source line each time;
// the row's text identifies the case.
void expect_cull_cases(const std::vector<CullCase>& cases, const View& view = kIdentity,
                       const CanvasWindow& window = kWindow) {
  for (const CullCase& c : cases) {
    EXPECT_EQ(mark_may_show(c.mark, view, window, fake_font()), c.shown) << c.what;
  }
}

// A cross counts with its arms, not just its centre: at x = -3 with arm 5 it reaches x = 2 and
// shows, while at -30 it ends at -25 and does not.
TEST(Culling, CrossesInsidePartlyInsideAndJustOutsideEachSide) {
  expect_cull_cases({
      {"inside", cull_cross({100, 50}), true},
      {"arm over the left edge", cull_cross({-3, 50}), true},
      {"arm over the right edge", cull_cross({203, 50}), true},
      {"arm over the top edge", cull_cross({100, -3}), true},
      {"arm over the bottom edge", cull_cross({100, 103}), true},
      {"over a corner", cull_cross({-3, 103}), true},
      {"left", cull_cross({-30, 50}), false},
      {"right", cull_cross({230, 50}), false},
      {"above", cull_cross({100, -30}), false},
      {"below", cull_cross({100, 130}), false},
      {"beyond a corner", cull_cross({-30, -30}), false},
      // The entrance's larger, wider cross reaches in sooner.
      {"large arm over the left edge", cull_cross({-8, 50}, 10, 3), true},
      {"small arm short of the left edge", cull_cross({-20, 50}, 5, 2), false},
  });
}

// The text spans 10 px per character to the right and 15 px upwards from its anchor. At (-25, 50),
// "AB" runs from -15 to 5 and shows; at (100, 120) it runs from y 110 up to 95 and just reaches
// the window. At (100, 145) its top is still at 120, below the bottom edge.
TEST(Culling, LabelsRiseRightOfTheirMarkAndAreMeasuredOnlyLeftOfTheWindow) {
  // The text's bottom-left corner is 10 px right of and 10 px above the mark.
  expect_cull_cases({
      {"inside", cull_label({100, 50}), true},
      {"starting just inside the right edge", cull_label({185, 50}), true},
      {"starting past the right edge", cull_label({200, 50}), false},
      {"reaching over the top edge", cull_label({100, 20}), true},
      {"wholly above", cull_label({100, -5}), false},
      {"top of the text over the bottom edge", cull_label({100, 120}), true},
      {"wholly below", cull_label({100, 145}), false},
      {"end of the text over the left edge", cull_label({-25, 50}), true},
      {"ending left of the window", cull_label({-80, 50}), false},
      {"a long name reaching in from far left", cull_label({-200, 50}, std::string(25, 'W')), true},
      {"a short name at the same place", cull_label({-200, 50}, "W"), false},
      // Several lines rise higher and tabs reach farther than one line shows.
      {"lines below the window", cull_label({100, 145}, "a\nb"), true},
      {"a tab far left", cull_label({-200, 50}, "a\tb"), true},
      {"lines right of the window", cull_label({200, 50}, "a\nb"), false},
      {"lines above the window", cull_label({100, -5}, "a\nb"), false},
  });
  // Measuring costs a toolkit call: only labels anchored left of the window are measured.
  int asked = 0;
  // None of these lies left of the window, so position alone settles them, whether shown or
  // hidden; only the count of measurements matters, and the results are ignored.
  for (const Point p : {Point{100, 50}, Point{185, 50}, Point{300, 50}, Point{100, -50}, Point{100, 200}}) {
    mark_may_show(cull_label(p), kIdentity, kWindow, fake_font(&asked));
  }
  EXPECT_EQ(asked, 0);
  // This one starts at -15, so only its width can tell whether it reaches the window: exactly one
  // measurement.
  EXPECT_TRUE(mark_may_show(cull_label({-25, 50}), kIdentity, kWindow, fake_font(&asked)));
  EXPECT_EQ(asked, 1);
  // Without a measure, or with one that fails, a label left of the window stays.
  EXPECT_TRUE(mark_may_show(cull_label({-200, 50}, "W"), kIdentity, kWindow, LabelFont{15.0, {}}));
  // Measured normally, "W" at -200 ends at -180 and would be hidden. When the width is unknown the
  // label must be kept, because drawing one too many is harmless and losing a visible one is not.
  const LabelFont failing{15.0, [](std::string_view) { return std::numeric_limits<double>::quiet_NaN(); }};
  EXPECT_TRUE(mark_may_show(cull_label({-200, 50}, "W"), kIdentity, kWindow, failing));
}

// Testing end points or the bounding box is not enough: a segment can cross with both ends
// outside, and a box can cover the window while the line misses it. The path around the window
// shows the second case, with segments at x = -50, y = 150 and x = 250. The wide line at x = -12
// reaches 3 because half its width is 15.
TEST(Culling, PathsAreKeptWhereverTheirSegmentsCrossTheWindow) {
  expect_cull_cases({
      {"inside", cull_path({{10, 10}, {50, 60}}), true},
      {"one end inside", cull_path({{100, 50}, {900, -700}}), true},
      {"horizontal, both ends outside", cull_path({{-500, 50}, {700, 50}}), true},
      {"vertical, both ends outside", cull_path({{100, -500}, {100, 600}}), true},
      {"diagonal, both ends outside", cull_path({{-100, -100}, {300, 200}}), true},
      {"left", cull_path({{-50, 10}, {-20, 90}}), false},
      {"right", cull_path({{230, 10}, {260, 90}}), false},
      {"above", cull_path({{10, -40}, {190, -20}}), false},
      {"below", cull_path({{10, 130}, {190, 120}}), false},
      // Its box covers the window's corner, the line itself passes 28 px away.
      {"past a corner", cull_path({{-100, 60}, {60, -100}}), false},
      {"cutting a corner", cull_path({{-100, 110}, {110, -100}}), true},
      // A wide line's edge reaches in from a centre line outside.
      {"wide line beside the left edge", cull_path({{-12, 10}, {-12, 90}}, 30), true},
      {"thin line at the same place", cull_path({{-30, 10}, {-30, 90}}, 1), false},
      {"a path around the window", cull_path({{-50, -50}, {-50, 150}, {250, 150}, {250, -50}}), false},
      {"the middle segment crosses", cull_path({{-50, -50}, {-50, 50}, {250, 50}, {250, -50}}), true},
      {"a single point draws nothing", cull_path({{100, 50}}), false},
      {"two equal points inside", cull_path({{100, 50}, {100, 50}}), true},
  });
}

// Culling must work in canvas pixels, after the view is applied, and against the window's actual
// edges.
TEST(Culling, FollowsTheViewAndTheWindowsPlace) {
  // Zoom 2, drawing shifted 100 px left: image x 60 is canvas x 20.
  const View zoomed{2.0, -100.0, 0.0};
  // The hidden cross lands at 30 * 2 - 100 = -40, too far left for its arm. The shot's ends land
  // at -100 and 300, both outside, yet the line crosses at y = 50.
  expect_cull_cases({{"shown", cull_cross({60, 25}), true},
                     {"left of the window", cull_cross({30, 25}), false},
                     {"shot drawn across", cull_path({{0, 25}, {200, 25}}), true}},
                    zoomed);
  // A window showing canvas x 1000..1200, y 500..600.
  const CanvasWindow scrolled{1000, 500, 1200, 600};
  // The label starts at 980 + 10 = 990, left of this window's edge at 1000, and its 100 px carry
  // it to 1090. Left of the window is thus relative to the scrolled edge, not to zero.
  expect_cull_cases({{"shown", cull_cross({1100, 550}), true},
                     {"in the origin's window only", cull_cross({100, 50}), false},
                     {"label reaching in", cull_label({980, 560}, std::string(10, 'W')), true}},
                    kIdentity, scrolled);
}

TEST(Culling, NonFinitePositionsDrawNothing) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  // A NaN zoom makes the positions NaN, and an infinite one makes them infinite. Comparisons with
  // NaN are false, so a test written as "hide if beyond an edge" would wrongly keep such a mark.
  for (const double zoom : {nan, inf}) {
    const View broken{zoom, 20.0, 20.0};
    EXPECT_FALSE(mark_may_show(cull_cross({5, 5}), broken, kWindow, fake_font())) << zoom;
    EXPECT_FALSE(mark_may_show(cull_label({5, 5}), broken, kWindow, fake_font())) << zoom;
    EXPECT_FALSE(mark_may_show(cull_path({{5, 5}, {10, 10}}), broken, kWindow, fake_font())) << zoom;
  }
  // One bad point and the primitive draws none of the path.
  EXPECT_FALSE(mark_may_show(cull_path({{10, 10}, {50, 50}, {nan, 5}}), kIdentity, kWindow, fake_font()));
}

TEST(ImageTexts, FileNameStatusAndError) {
  EXPECT_EQ(image_loaded_status("C:\\topos\\reseau.jpg"), "Image chargée : reseau.jpg");
  EXPECT_EQ(image_loaded_status("/home/u/topos/reseau.jpg"), "Image chargée : reseau.jpg");
  EXPECT_EQ(image_loaded_status("C:/topos\\sous/plan.png"), "Image chargée : plan.png");
  EXPECT_EQ(image_loaded_status("plan.png"), "Image chargée : plan.png");
  // The reason follows the fixed sentence after a blank line.
  EXPECT_EQ(image_load_error_message("Le fichier est vide."), "Impossible de charger l'image.\n\nLe fichier est vide.");
}

}  // namespace
}  // namespace karvel
