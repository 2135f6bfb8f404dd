/*
 * Checks the rules of the input modes on a plain InputState, with no window. Free functions change
 * that state and return an InputOutcome: the refreshes to carry out, in order, and possibly a
 * notice to show. A scale is defined by start_define_scale, then collect_scale_point until it asks
 * for the distances, then the matching finish function, which builds the scale from the collected
 * points or reports why it can't. Entrances and reference points follow a shorter path, a starter
 * and then an apply function that takes the dialog's answer, empty when it was cancelled.
 * Cancelling and clearing cut across these paths and are tested against the whole state or the
 * fields they touch.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "input/modes.h"
#include "input/scale_input.h"

namespace karvel {
namespace {

using R = InputRefresh;

// Compares all ten fields in declaration order: both ends of the horizontal, both ends of the
// vertical, then the two distances. ASSERT_EQ leaves only this helper, so the calling test goes on
// after a size mismatch.
void expect_scale(const ScaleInfo& s, const std::vector<double>& fields) {
  const std::vector<double> got = {s.x_h1, s.y_h1, s.x_h2, s.y_h2, s.x_v1,
                                   s.y_v1, s.x_v2, s.y_v2, s.distance_x_m, s.distance_y_m};
  ASSERT_EQ(fields.size(), got.size());
  for (std::size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], fields[i], 1e-9) << "field " << i;
}

// Only the horizontal is clicked; the vertical is made from it by a quarter turn upwards at the
// left point, with the same length and distance. From (100, 200) to (400, 200) is 300 px, so the
// vertical ends at (100, -100). A y above the image is fine.
TEST(ScaleBuilding, TwoPoint) {
  auto flat = build_two_point_scale({100, 200}, {400, 200}, 50.0);
  ASSERT_TRUE(flat.scale);
  expect_scale(*flat.scale, {100, 200, 400, 200, 100, 200, 100, -100, 50, 50});

  // A tilted horizontal gives an equally tilted vertical: the step (100, 10) turns into (10,
  // -100), so from (10, 50) it ends at (20, -50).
  auto tilted = build_two_point_scale({10, 50}, {110, 60}, 20.0);
  ASSERT_TRUE(tilted.scale);
  expect_scale(*tilted.scale, {10, 50, 110, 60, 10, 50, 20, -50, 20, 20});
}

TEST(ScaleBuilding, TwoPointRefusals) {
  const std::string order = "En mode 2 points, cliquez d'abord le point gauche puis le point droit.";
  // Left of the first point, straight below it, and the very same point: x must grow strictly. The
  // order is tested before the length, so identical points get the order message and not the one
  // about coincident points.
  for (Point d : {Point{50, 200}, Point{100, 300}, Point{100, 200}}) {
    auto b = build_two_point_scale({100, 200}, d, 10.0);
    EXPECT_FALSE(b.scale);
    EXPECT_EQ(b.error, order);
  }
  // Just far enough right to pass the order test, yet too short to be a scale: the only kind of
  // pair that reaches the second message.
  auto tiny = build_two_point_scale({100, 200}, {100 + 1e-10, 200}, 10.0);
  EXPECT_FALSE(tiny.scale);
  EXPECT_EQ(tiny.error, "Les deux points d'échelle sont confondus.");
}

// The corner BG, the second argument, starts both axes: the horizontal runs to BD and the vertical
// to HG. The distances come last, horizontal first, so 600 goes with the 600 px to the right and
// 400 with the 400 px upwards.
TEST(ScaleBuilding, ThreePoint) {
  auto b = build_three_point_scale({100, 100}, {100, 500}, {700, 500}, 600.0, 400.0);
  ASSERT_TRUE(b.scale);
  expect_scale(*b.scale, {100, 500, 700, 500, 100, 500, 100, 100, 600, 400});
  // No orthogonality test.
  auto skew = build_three_point_scale({300, 100}, {100, 500}, {700, 520}, 1.0, 1.0);
  EXPECT_TRUE(skew.scale);
  // Nor a length test: a vertical axis of zero pixels is kept, and the scale's
  // own derived values then report it unusable.
  auto flat = build_three_point_scale({100, 500}, {100, 500}, {700, 500}, 1.0, 1.0);
  ASSERT_TRUE(flat.scale);
  expect_scale(*flat.scale, {100, 500, 700, 500, 100, 500, 100, 500, 1, 1});
  // BG and BD are swapped here, so the horizontal would run from x = 700 back to x = 100.
  auto reversed = build_three_point_scale({100, 100}, {700, 500}, {100, 500}, 1.0, 1.0);
  EXPECT_FALSE(reversed.scale);
  EXPECT_EQ(reversed.error,
            "En mode 3 points, saisissez aussi l'horizontale de gauche vers droite (bas-gauche puis "
            "bas-droite).");
}

// Indexes count from 0. One outside the mode's own names falls back to "P" and the index plus one:
// 2 gives P3 for two points, and -1 gives P0.
TEST(ScaleTexts, PointNames) {
  EXPECT_EQ(_scale_point_name("two_point", 0), "G");
  EXPECT_EQ(_scale_point_name("two_point", 1), "D");
  EXPECT_EQ(_scale_point_name("two_point", 2), "P3");
  EXPECT_EQ(_scale_point_name("three_point", 0), "HG");
  EXPECT_EQ(_scale_point_name("three_point", 1), "BG");
  EXPECT_EQ(_scale_point_name("three_point", 2), "BD");
  EXPECT_EQ(_scale_point_name("three_point", 3), "P4");
  EXPECT_EQ(_scale_point_name("three_point", -1), "P0");
}

// The number passed is how many points are already placed, so 0 announces the first one as 1/3.
TEST(ScaleTexts, Guidance) {
  EXPECT_EQ(define_scale_status_text("three_point", 0, std::nullopt, std::nullopt),
            "Echelle 3 points : prochain point HG (1/3). Ordre: HG, BG, BD ; l'horizontale BG->BD doit "
            "etre de gauche vers droite.");
  EXPECT_EQ(define_scale_status_text("two_point", 1, 12.25, 3.0),
            "Echelle 2 points : prochain point D (2/2). Ordre: G puis D (toujours de gauche vers "
            "droite). x=12.2 y=3.0");
  // The position is shown only when both coordinates are known; x alone adds nothing.
  EXPECT_EQ(define_scale_status_text("two_point", 1, 12.25, std::nullopt),
            "Echelle 2 points : prochain point D (2/2). Ordre: G puis D (toujours de gauche vers "
            "droite).");
  // With all points placed there is no next one to aim at, so the coordinates are ignored even
  // when given.
  EXPECT_EQ(define_scale_status_text("two_point", 2, 1.0, 1.0),
            "2/2 points saisis. Saisissez maintenant les distances. Ordre: G puis D (toujours de "
            "gauche vers droite).");
}

// Two stations joined by one shot, without scale or entrance. The shot matters in ClearEntry,
// where it keeps station "0" alive.
InputState loaded() {
  InputState s;
  s.station_coords.set("0", {5, 5});
  s.station_coords.set("1", {6, 6});
  s.manual_segments = {{"0", "1"}};
  return s;
}

TEST(Modes, StartersRefuseWithoutDrawing) {
  const InputState before = loaded();
  // 0 is the entrance, 1 the two-point scale, 2 the three-point scale and 3 the reference point.
  // The last flag of start_define_scale picks two points when true.
  for (int which = 0; which < 4; ++which) {
    InputState s = before;
    InputOutcome out = which == 0   ? start_set_entry(s, false)
                       : which == 1 ? start_define_scale(s, false, true)
                       : which == 2 ? start_define_scale(s, false, false)
                                    : start_add_reference(s, false);
    EXPECT_EQ(out.notice, info_notice("Chargez d'abord une image."));
    // Compares the whole state, so a starter that wrote even one field before refusing would fail.
    EXPECT_TRUE(s == before) << which;
  }
}

TEST(Modes, StartSetEntryEmptiesPendingPointsWithoutRepaint) {
  InputState s = loaded();
  start_define_scale(s, true, false);
  collect_scale_point(s, 1, 1);
  // Stands for a button still held when the mode starts; the starter must drop it, or a press
  // begun in the old mode would carry over into the new one.
  s.left_button_down = true;
  const InputOutcome out = start_set_entry(s, true);
  // The emptied points ask for no repaint, so their marks stay on the canvas until something else
  // redraws it.
  EXPECT_TRUE(out.refreshes.empty());
  EXPECT_TRUE(s.pending_scale_points.empty());
  EXPECT_FALSE(s.left_button_down);
  EXPECT_EQ(s.mode, "set_entry");
  EXPECT_EQ(s.mode_preview_var, "Mode : définition entrée");
  EXPECT_EQ(s.status_var, "Cliquez dans l'image pour définir l'entrée.");
  EXPECT_EQ(s.scale_click_mode, "three_point");
}

TEST(Modes, StartScaleAndCollect) {
  InputState s = loaded();
  // A point left over from earlier. Starting a scale has to drop it, or the first click would
  // count as the second point; the redraw removes its mark.
  s.pending_scale_points = {{9, 9}};
  const InputOutcome out = start_define_scale(s, true, true);
  EXPECT_EQ(out.refreshes, std::vector<R>{R::redraw});
  EXPECT_TRUE(s.pending_scale_points.empty());
  EXPECT_EQ(s.mode, "define_scale");
  EXPECT_EQ(s.scale_click_mode, "two_point");
  EXPECT_EQ(s.mode_preview_var, "Mode : échelle image (2 pts)");
  // rfind with position 0 tests for a prefix, here the step without the ordering advice after it.
  EXPECT_EQ(s.status_var.rfind("Echelle 2 points : prochain point G (1/2).", 0), 0u);

  ScalePointStep first = collect_scale_point(s, 100, 200);
  EXPECT_FALSE(first.ask_distances);
  EXPECT_EQ(s.status_var.rfind("Echelle 2 points : prochain point D (2/2).", 0), 0u);
  // The second point completes the pair, and ask_distances tells the caller to open the dialog.
  // The state stays in define_scale until finish_two_point_scale gets the answer.
  ScalePointStep second = collect_scale_point(s, 400, 200);
  EXPECT_TRUE(second.ask_distances);
  EXPECT_EQ(second.outcome.refreshes, std::vector<R>{R::redraw});

  const InputOutcome done = finish_two_point_scale(s, ScaleHorizontalAnswer{50.0});
  EXPECT_FALSE(done.notice);
  // The two redraws are distinct steps: the first belongs to the new scale, the second to the end
  // of the definition. Definitions that end without a scale return only the second.
  EXPECT_EQ(done.refreshes, (std::vector<R>{R::segments_table, R::info_labels, R::redraw, R::redraw}));
  ASSERT_TRUE(s.scale_info);
  expect_scale(*s.scale_info, {100, 200, 400, 200, 100, 200, 100, -100, 50, 50});
  EXPECT_EQ(s.status_var, "Échelle 2 points définie.");
  EXPECT_EQ(s.mode, "idle");
  EXPECT_EQ(s.mode_preview_var, "Mode : inactif");
  EXPECT_TRUE(s.pending_scale_points.empty());
}

// Points are clicked in the order HG, BG, BD, and only the third asks for distances. The stored
// scale is arranged differently: both axes start at BG.
TEST(Modes, ThreePointScaleDefined) {
  InputState s = loaded();
  start_define_scale(s, true, false);
  collect_scale_point(s, 100, 100);
  collect_scale_point(s, 100, 500);
  EXPECT_TRUE(collect_scale_point(s, 700, 500).ask_distances);
  finish_three_point_scale(s, ScaleXYAnswer{600.0, 400.0});
  ASSERT_TRUE(s.scale_info);
  expect_scale(*s.scale_info, {100, 500, 700, 500, 100, 500, 100, 100, 600, 400});
  EXPECT_EQ(s.status_var, "Échelle 3 points définie.");
}

// Every way a definition ends without a scale: the previous scale stays, the
// points go, the mode is idle and the canvas is repainted.
TEST(Modes, DefinitionEndsOnCancelAndOnEveryError) {
  const ScaleInfo previous{1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
  // `answered` false means the distance dialog was cancelled. `status_after` is the text expected
  // when "before" was on show as the finish function was called.
  struct Case {
    const char* title;
    bool two_point;
    std::vector<Point> points;
    bool answered;
    std::optional<std::string> error;
    std::string status_after;
  };
  const std::string two_done =
      "2/2 points saisis. Saisissez maintenant les distances. Ordre: G puis D (toujours de gauche vers "
      "droite).";
  const std::string three_done =
      "3/3 points saisis. Saisissez maintenant les distances. Ordre: HG, BG, BD ; l'horizontale BG->BD "
      "doit etre de gauche vers droite.";
  // Cancelling puts the text for all points placed back in the status line, while an error leaves
  // the line as it was and speaks through the notice alone.
  const std::vector<Case> cases = {
      {"two-point cancelled", true, {{100, 200}, {400, 200}}, false, std::nullopt, two_done},
      {"three-point cancelled", false, {{1, 1}, {1, 5}, {9, 5}}, false, std::nullopt, three_done},
      {"right to left", true, {{400, 200}, {100, 200}}, true,
       "En mode 2 points, cliquez d'abord le point gauche puis le point droit.", "before"},
      {"coincident", true, {{100, 200}, {100 + 1e-10, 200}}, true,
       "Les deux points d'échelle sont confondus.", "before"},
      {"three-point order", false, {{1, 1}, {9, 5}, {1, 5}}, true,
       "En mode 3 points, saisissez aussi l'horizontale de gauche vers droite (bas-gauche puis "
       "bas-droite).",
       "before"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.title);
    InputState s = loaded();
    s.scale_info = previous;
    start_define_scale(s, true, c.two_point);
    for (std::size_t i = 0; i < c.points.size(); ++i) {
      const bool last = collect_scale_point(s, c.points[i].x, c.points[i].y).ask_distances;
      // The distances are asked for on the last point and not before: the second of two or the
      // third of three.
      EXPECT_EQ(last, i + 1 == c.points.size());
    }
    // A marker in place of the collecting text, so the check below shows whether the finish
    // function wrote the status itself.
    s.status_var = "before";
    const InputOutcome out =
        c.two_point ? finish_two_point_scale(s, c.answered ? std::optional{ScaleHorizontalAnswer{5}}
                                                           : std::nullopt)
                    : finish_three_point_scale(s, c.answered ? std::optional{ScaleXYAnswer{5, 5}}
                                                             : std::nullopt);
    if (c.error) {
      EXPECT_EQ(out.notice, error_notice(*c.error));
    } else {
      EXPECT_FALSE(out.notice);
    }
    // A single redraw, to remove the points. The table and labels aren't refreshed because the
    // scale hasn't changed.
    EXPECT_EQ(out.refreshes, std::vector<R>{R::redraw});
    EXPECT_EQ(s.status_var, c.status_after);
    EXPECT_TRUE(s.pending_scale_points.empty());
    EXPECT_EQ(s.mode, "idle");
    EXPECT_EQ(s.mode_preview_var, "Mode : inactif");
    ASSERT_TRUE(s.scale_info);
    expect_scale(*s.scale_info, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10});
  }
}

TEST(Modes, EntranceAnswered) {
  struct Case {
    std::string depart_before, depart_after;
  };
  // A departure made only of spaces counts as empty and becomes "0", the station just placed at
  // the entrance. A name already chosen, such as "5", is kept.
  for (const auto& c : std::vector<Case>{{"   ", "0"}, {"", "0"}, {"5", "5"}}) {
    InputState s = loaded();
    start_set_entry(s, true);
    s.depart_var = c.depart_before;
    const InputOutcome out = apply_entry_answer(s, 30.5, 40.0, EntryAnswer{45.5, 6.25});
    ASSERT_TRUE(s.entry_point);
    EXPECT_EQ(s.entry_point->x, 30.5);
    EXPECT_EQ(s.entry_point->lat, 45.5);
    EXPECT_EQ(s.entry_point->lon, 6.25);
    // Station "0" moves in place: it keeps its first position in the map.
    EXPECT_EQ(s.station_coords.names().front(), "0");
    EXPECT_EQ(s.station_coords.find("0"), (Point{30.5, 40.0}));
    EXPECT_EQ(s.depart_var, c.depart_after);
    EXPECT_EQ(s.status_var, "Entrée définie. La station 0 est créée à l'entrée.");
    EXPECT_EQ(s.mode, "idle");
    EXPECT_EQ(s.mode_preview_var, "Mode : inactif");
    // The table is refreshed as well, since moving station "0" changes each shot that touches it.
    EXPECT_EQ(out.refreshes, (std::vector<R>{R::segments_table, R::info_labels, R::redraw}));
  }
}

TEST(Modes, EntranceCancelledOnlyLeavesTheMode) {
  InputState s = loaded();
  s.entry_point = EntryPoint{5, 5, 44, 3};
  start_set_entry(s, true);
  // Copied after the starter, so the expected state includes its prompt. Only the mode and its
  // label may differ: the old entrance, station "0" and the status text all stay.
  InputState expected = s;
  expected.mode = "idle";
  expected.mode_preview_var = "Mode : inactif";
  const InputOutcome out = apply_entry_answer(s, 70, 80, std::nullopt);
  EXPECT_TRUE(out.refreshes.empty());
  EXPECT_TRUE(s == expected);
}

TEST(Modes, ReferenceAnswered) {
  InputState s = loaded();
  s.reference_points = {GeoRefPoint{"a", 1, 1, 1, 1}, GeoRefPoint{"b", 2, 2, 2, 2}};
  // The suggestion is the number of existing points plus one, so two points give 3. The answer may
  // carry another name, and "P" is then what gets stored.
  EXPECT_EQ(new_reference_name(s.reference_points.size()), "Recalage 3");
  start_add_reference(s, true);
  EXPECT_EQ(s.mode_preview_var, "Mode : point de recalage GPS");
  EXPECT_EQ(s.status_var, "Cliquez dans l'image pour placer le point GPS de recalage.");
  const InputOutcome out = apply_reference_answer(s, 12.25, 7, GeoPointAnswer{"P", 45.5, 5.25});
  ASSERT_EQ(s.reference_points.size(), 3u);
  EXPECT_EQ(s.reference_points[2].name, "P");
  EXPECT_EQ(s.reference_points[2].x, 12.25);
  EXPECT_EQ(s.reference_points[2].lon, 5.25);
  // 12.25 is kept exactly in the point and rounded to 12.2 only in this text.
  EXPECT_EQ(s.status_var, "Point de recalage ajouté à (12.2, 7.0).");
  EXPECT_EQ(s.mode, "idle");
  // A reference point moves no station, so the shots table isn't in the list, unlike after an
  // entrance.
  EXPECT_EQ(out.refreshes, (std::vector<R>{R::reference_list, R::info_labels, R::redraw}));

  start_add_reference(s, true);
  // Replaces the starter's prompt, so that a cancelled answer writing to the status line would
  // show.
  s.status_var = "kept";
  apply_reference_answer(s, 1, 1, std::nullopt);
  EXPECT_EQ(s.reference_points.size(), 3u);
  EXPECT_EQ(s.status_var, "kept");
  EXPECT_EQ(s.mode, "idle");
}

// The fields to be reset are first given values of their own, so each reset is visible. `expected`
// starts as a copy of the state, so the comparison also proves that depart_var and
// scale_click_mode survive.
TEST(Modes, CancelResetsOnlyItsFields) {
  InputState s = loaded();
  s.depart_var = "1";
  s.scale_click_mode = "two_point";
  s.mode = "trace_branch";
  s.current_depart_name = "1";
  s.current_arrive_name = "A0";
  s.trace_family_prefix = "A";
  s.arrive_var = "A0";
  // Scale points under a tracing mode: cancelling empties them whatever the mode is.
  s.pending_scale_points = {{1, 1}};
  s.left_button_down = s.left_dragging = true;
  InputState expected = s;
  expected.left_button_down = expected.left_dragging = false;
  expected.mode = "idle";
  expected.pending_scale_points.clear();
  expected.current_depart_name.reset();
  expected.current_arrive_name.reset();
  expected.trace_family_prefix.reset();
  expected.arrive_var.clear();
  expected.mode_preview_var = "Mode : inactif";
  expected.trace_state_var = "Saisie manuelle : inactive";
  expected.status_var = "Mode courant annulé.";
  EXPECT_EQ(cancel_trace_mode(s).refreshes, std::vector<R>{R::redraw});
  EXPECT_TRUE(s == expected);
}

// Clearing the entrance removes station "0" only when no shot names it; otherwise the shot would
// lose one of its ends. The mode goes back to idle from set_entry, while a tracing in progress
// goes on.
TEST(Modes, ClearEntry) {
  InputState s = loaded();  // shot 0 -> 1 names "0"
  s.entry_point = EntryPoint{5, 5, 44, 3};
  s.mode = "set_entry";
  clear_entry(s);
  EXPECT_FALSE(s.entry_point);
  EXPECT_TRUE(s.station_coords.contains("0"));
  EXPECT_EQ(s.mode, "idle");
  EXPECT_EQ(s.status_var, "Entrée effacée.");

  // No shots here, so nothing holds station "0" and it goes with the entrance.
  InputState alone;
  alone.station_coords.set("0", {1, 1});
  alone.entry_point = EntryPoint{1, 1, 44, 3};
  alone.mode = "trace_continue";
  const InputOutcome out = clear_entry(alone);
  EXPECT_FALSE(alone.station_coords.contains("0"));
  EXPECT_EQ(alone.mode, "trace_continue");
  EXPECT_EQ(out.refreshes, (std::vector<R>{R::info_labels, R::redraw}));
}

// Clearing in the middle of a definition drops both the stored scale and the points collected so
// far, and leaves the mode. The table is refreshed too, because its lengths depend on the scale.
TEST(Modes, ClearScale) {
  InputState s = loaded();
  s.scale_info = ScaleInfo{1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
  start_define_scale(s, true, true);
  collect_scale_point(s, 1, 1);
  const InputOutcome out = clear_scale(s);
  EXPECT_FALSE(s.scale_info);
  EXPECT_TRUE(s.pending_scale_points.empty());
  EXPECT_EQ(s.mode, "idle");
  EXPECT_EQ(s.status_var, "Échelle effacée.");
  EXPECT_EQ(out.refreshes, (std::vector<R>{R::segments_table, R::info_labels, R::redraw}));
}

// The mode string alone decides what a click does. Both tracing modes lead to the same action, and
// idle leads to none, so a click after a finished or cancelled mode has no effect.
TEST(Modes, ClickActions) {
  EXPECT_EQ(click_action_for_mode("idle"), ClickAction::none);
  EXPECT_EQ(click_action_for_mode("set_entry"), ClickAction::set_entry);
  EXPECT_EQ(click_action_for_mode("add_reference"), ClickAction::add_reference);
  EXPECT_EQ(click_action_for_mode("define_scale"), ClickAction::scale_point);
  EXPECT_EQ(click_action_for_mode("trace_continue"), ClickAction::trace);
  EXPECT_EQ(click_action_for_mode("trace_branch"), ClickAction::trace);
}

}  // namespace
}  // namespace karvel
