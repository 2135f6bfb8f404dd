/*
 * Checks the text and the edits of the list of georeferenced points. The two text functions are
 * compared with exact strings, while editing and deleting run on a fresh three-point state and are
 * judged by what remains in its list. An index outside the list, or none, must give an empty
 * outcome and leave the state equal to a copy taken just before.
 */
#include <gtest/gtest.h>

#include "input/references.h"

namespace karvel {
namespace {

// Pixels get one decimal and degrees six. The tie 100.25 goes to the even 100.2, and tiny
// negatives keep their sign as -0.0.
TEST(References, RowAndCountTexts) {
  EXPECT_EQ(reference_row_text(1, GeoRefPoint{"P1", 100.25, 3, 45.5, 5.25}),
            "Recalage 1 | P1 | px=(100.2,3.0) | lat=45.500000 lon=5.250000");
  EXPECT_EQ(reference_row_text(12, GeoRefPoint{"", -0.04, 7.96, -0.0000005, -179.9999995}),
            "Recalage 12 |  | px=(-0.0,8.0) | lat=-0.000000 lon=-180.000000");
  EXPECT_EQ(reference_count_text(0), "Points de recalage : 0 point(s)");
  EXPECT_EQ(reference_count_text(2), "Points de recalage : 2 point(s)");
}

InputState three_points() {
  InputState s;
  s.reference_points = {GeoRefPoint{"a", 1, 2, 10, 20}, GeoRefPoint{"b", 3, 4, 30, 40},
                        GeoRefPoint{"c", 5, 6, 50, 60}};
  return s;
}

TEST(References, EditKeepsPositionAndPlace) {
  InputState s = three_points();
  const InputOutcome out = replace_reference(s, 1, GeoPointAnswer{"B", -1, -2});
  ASSERT_EQ(s.reference_points.size(), 3u);
  const GeoRefPoint& p = s.reference_points[1];
  EXPECT_EQ(p.name, "B");
  EXPECT_EQ(p.x, 3);
  EXPECT_EQ(p.y, 4);
  EXPECT_EQ(p.lat, -1);
  EXPECT_EQ(p.lon, -2);
  EXPECT_EQ(out.refreshes, (std::vector<InputRefresh>{InputRefresh::reference_list,
                                                      InputRefresh::info_labels, InputRefresh::redraw}));
  // With three points, index 3 is one past the end.
  const InputState before = s;
  EXPECT_EQ(replace_reference(s, 3, GeoPointAnswer{"x", 0, 0}), InputOutcome{});
  EXPECT_TRUE(s == before);
}

TEST(References, Delete) {
  InputState s = three_points();
  delete_reference(s, 0);
  ASSERT_EQ(s.reference_points.size(), 2u);
  EXPECT_EQ(s.reference_points[0].name, "b");
  // Rows are numbered by place, so b becomes Recalage 1 once a is gone.
  EXPECT_EQ(reference_row_text(1, s.reference_points[0]).rfind("Recalage 1 | b |", 0), 0u);
  const InputState before = s;
  EXPECT_EQ(delete_reference(s, std::nullopt), InputOutcome{});
  EXPECT_EQ(delete_reference(s, 2), InputOutcome{});
  EXPECT_TRUE(s == before);
  delete_reference(s, 1);
  delete_reference(s, 0);
  EXPECT_TRUE(s.reference_points.empty());
}

}  // namespace
}  // namespace karvel
