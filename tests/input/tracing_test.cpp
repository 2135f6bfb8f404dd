/*
 * Plays tracing actions on a plain InputState, without a window, and compares the shots, stations,
 * field texts and mode that result. An action changes the state and returns an outcome with a
 * notice and a list of refreshes; play() chains actions and applies the one refresh that writes
 * text back into the state. _prepare_trace has to arm a shot before _add_manual_segment has any
 * effect, and a successful click arms the next one. The last tests cover the table rows and the
 * counts text derived from shots, stations and scale.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "calibration/errors.h"
#include "input/modes.h"
#include "input/tracing.h"

namespace karvel {
namespace {

// Plays an outcome's refreshes on the state the way the window does for the one
// that writes input texts: the table refresh sets the counts prompt.
void run_refreshes(InputState& s, const InputOutcome& out) {
  // The counts text replaces the "Cliquez dans l'image" prompt after a click, even though the next
  // shot is already armed. Arming alone asks for no table refresh, so there the prompt stays.
  for (InputRefresh r : out.refreshes) {
    if (r == InputRefresh::segments_table) {
      s.trace_state_var = trace_counts_text(s.manual_segments.size(), s.station_coords.size());
    }
  }
}

using Action = std::function<InputOutcome(InputState&)>;
// These factories wrap each operation as an Action so that a scenario can list its steps as data.
// Arguments are captured by value because the lambda runs long after the factory has returned.
Action cont() { return [](InputState& s) { return _prepare_trace(s, false); }; }
Action branch() { return [](InputState& s) { return _prepare_trace(s, true); }; }
Action loop() { return [](InputState& s) { return start_trace_loop(s); }; }
Action click(double x, double y) { return [=](InputState& s) { return _add_manual_segment(s, x, y); }; }
// Stands for typing in the field: only the text changes, and the empty outcome triggers no
// refresh. A shot that is already armed keeps its own names.
Action depart(std::string t) {
  return [t](InputState& s) { s.depart_var = t; return InputOutcome{}; };
}
Action arrive(std::string t) {
  return [t](InputState& s) { s.arrive_var = t; return InputOutcome{}; };
}
Action del_last() { return [](InputState& s) { return delete_last_segment(s); }; }
// The ids are the row ids of the shots table, passed as text in selection order.
Action del_row(std::vector<std::string> ids) {
  return [ids](InputState& s) { return delete_selected_segment(s, ids); };
}

// Leaves the other fields at their defaults. Scenarios that start with cont() without setting a
// departure rely on the default being "0".
InputState with_stations(const std::vector<std::string>& names) {
  InputState s;
  double x = 10;
  for (const auto& n : names) s.station_coords.set(n, Point{x += 10, 5});
  return s;
}

// Takes the state by value, so the caller's start state is untouched. Refreshes are applied after
// each action, not once at the end, because a later action may overwrite the prompt.
InputState play(InputState s, const std::vector<Action>& actions) {
  for (const auto& a : actions) run_refreshes(s, a(s));
  return s;
}

std::vector<std::string> names(const StationMap& m) { return m.names(); }

// The last six strings are filled by position: a swapped pair would still compile and would fail
// only when compared. The indicator is checked against mode_preview_var and the prompt against
// trace_state_var.
struct Scenario {
  const char* title;
  std::vector<std::string> stations;
  std::vector<Action> actions;
  std::vector<ManualSegment> shots;
  std::vector<std::string> final_stations;
  std::string depart, arrive, mode, indicator, status, prompt;
};

TEST(Tracing, Scenarios) {
  // In the second scenario 2 is taken, so the shot from 1 goes to 3; the new station lands at the
  // end of the list, and as 4 is taken the next arrival is 5. Deleting the last shot moves the
  // departure back to that shot's start, while deleting a row leaves the field alone. Both empty
  // the arrival and return to idle.
  const std::vector<Scenario> scenarios = {
      {"continue from the entrance",
       {"0"}, {cont()}, {}, {"0"},
       "0", "1", "trace_continue", "Mode : continuation",
       "Saisie active : départ 0, arrivée prévue 1.", "Cliquez dans l'image pour créer 0 -> 1."},
      {"first free number above the departure",
       {"0", "1", "2", "4"}, {depart("1"), cont(), click(50, 60)}, {{"1", "3"}}, {"0", "1", "2", "4", "3"},
       "3", "5", "trace_continue", "Mode : continuation",
       "Segment 1 -> 3 ajouté.", "Saisie manuelle : 1 segment(s), 5 station(s)"},
      {"a branch turns into a continuation after its first shot",
       {"0", "1", "2"}, {depart("2"), branch(), click(7, 8)}, {{"2", "A0"}}, {"0", "1", "2", "A0"},
       "A0", "A1", "trace_continue", "Mode : continuation",
       "Segment 2 -> A0 ajouté.", "Saisie manuelle : 1 segment(s), 4 station(s)"},
      {"three clicks of a series",
       {"0"}, {cont(), click(1, 1), click(2, 2), click(3, 3)}, {{"0", "1"}, {"1", "2"}, {"2", "3"}},
       {"0", "1", "2", "3"}, "3", "4", "trace_continue", "Mode : continuation",
       "Segment 2 -> 3 ajouté.", "Saisie manuelle : 3 segment(s), 4 station(s)"},
      {"a lower-case prefix continues in upper case",
       {"0", "a1"}, {depart("a1"), cont(), click(1, 1)}, {{"a1", "A2"}}, {"0", "a1", "A2"},
       "A2", "A3", "trace_continue", "Mode : continuation",
       "Segment a1 -> A2 ajouté.", "Saisie manuelle : 1 segment(s), 3 station(s)"},
      {"leading zeros vanish",
       {"0", "007"}, {depart("007"), cont()}, {}, {"0", "007"},
       "007", "8", "trace_continue", "Mode : continuation",
       "Saisie active : départ 007, arrivée prévue 8.", "Cliquez dans l'image pour créer 007 -> 8."},
      {"an unparseable departure starts a branch",
       {"0", "S-1"}, {depart("S-1"), cont()}, {}, {"0", "S-1"},
       "S-1", "A0", "trace_continue", "Mode : continuation",
       "Saisie active : départ S-1, arrivée prévue A0.", "Cliquez dans l'image pour créer S-1 -> A0."},
      {"blanks around the departure",
       {"0", "1", "2", "3"}, {depart("  3 "), cont()}, {}, {"0", "1", "2", "3"},
       "  3 ", "4", "trace_continue", "Mode : continuation",
       "Saisie active : départ 3, arrivée prévue 4.", "Cliquez dans l'image pour créer 3 -> 4."},
      {"a loop closure adds a shot and no station",
       {"0", "1", "2", "5"}, {depart("5"), arrive("2"), loop()}, {{"5", "2"}}, {"0", "1", "2", "5"},
       "2", "", "idle", "Mode : bouclage",
       "Bouclage 5 -> 2 ajouté.", "Saisie manuelle : 1 segment(s), 4 station(s)"},
      {"closing the same loop twice gives two shots",
       {"0", "2", "5"}, {depart("5"), arrive("2"), loop(), depart("5"), arrive("2"), loop()},
       {{"5", "2"}, {"5", "2"}}, {"0", "2", "5"},
       "2", "", "idle", "Mode : bouclage",
       "Bouclage 5 -> 2 ajouté.", "Saisie manuelle : 2 segment(s), 3 station(s)"},
      {"a loop while tracing disarms",
       {"0", "1"}, {cont(), arrive("1"), depart("0"), loop(), click(9, 9)}, {{"0", "1"}}, {"0", "1"},
       "1", "", "idle", "Mode : bouclage",
       "Bouclage 0 -> 1 ajouté.", "Saisie manuelle : 1 segment(s), 2 station(s)"},
      {"delete the last shot",
       {"0"}, {cont(), click(1, 1), click(2, 2), click(3, 3), del_last()},
       {{"0", "1"}, {"1", "2"}}, {"0", "1", "2"},
       "2", "", "idle", "Mode : inactif",
       "Dernier segment supprimé.", "Saisie manuelle : 2 segment(s), 3 station(s)"},
      {"delete a row keeps a departure still in use",
       {"0"}, {cont(), click(1, 1), click(2, 2), click(3, 3), del_row({"1"})},
       {{"0", "1"}, {"2", "3"}}, {"0", "1", "2", "3"},
       "3", "", "idle", "Mode : inactif",
       "Segment 1 -> 2 supprimé.", "Saisie manuelle : 2 segment(s), 4 station(s)"},
      {"only the topmost selected row is deleted",
       {"0"}, {cont(), click(1, 1), click(2, 2), click(3, 3), del_row({"0", "2"})},
       {{"1", "2"}, {"2", "3"}}, {"0", "1", "2", "3"},
       "3", "", "idle", "Mode : inactif",
       "Segment 0 -> 1 supprimé.", "Saisie manuelle : 2 segment(s), 4 station(s)"},
      {"deleting the only shot keeps the entrance",
       {"0"}, {cont(), click(1, 1), del_last()}, {}, {"0"},
       "0", "", "idle", "Mode : inactif",
       "Dernier segment supprimé.", "Saisie manuelle : 0 segment(s), 1 station(s)"},
      {"a branch root freed by a deletion is offered again",
       {"0", "1", "2"}, {depart("2"), branch(), click(1, 1), del_last(), branch()}, {}, {"0", "1", "2"},
       "2", "A0", "trace_branch", "Mode : branche annexe",
       "Saisie active : départ 2, arrivée prévue A0.", "Cliquez dans l'image pour créer 2 -> A0."},
  };
  for (const auto& sc : scenarios) {
    SCOPED_TRACE(sc.title);
    // Each scenario gets a fresh state, so nothing leaks from one to the next.
    const InputState s = play(with_stations(sc.stations), sc.actions);
    EXPECT_EQ(s.manual_segments, sc.shots);
    EXPECT_EQ(names(s.station_coords), sc.final_stations);
    EXPECT_EQ(s.depart_var, sc.depart);
    EXPECT_EQ(s.arrive_var, sc.arrive);
    EXPECT_EQ(s.mode, sc.mode);
    EXPECT_EQ(s.mode_preview_var, sc.indicator);
    EXPECT_EQ(s.status_var, sc.status);
    EXPECT_EQ(s.trace_state_var, sc.prompt);
  }
}

// Fractional coordinates show that the click is stored unrounded. The refresh order is part of the
// contract too: table, labels, then redraw.
TEST(Tracing, ClickStoresTheExactPositionAndArmsTheNextShot) {
  InputState s = with_stations({"0"});
  _prepare_trace(s, false);
  const InputOutcome out = _add_manual_segment(s, 12.25, 7.5);
  EXPECT_EQ(s.station_coords.find("1"), (Point{12.25, 7.5}));
  EXPECT_EQ(s.current_depart_name, "1");
  EXPECT_EQ(s.current_arrive_name, "2");
  EXPECT_EQ(out.refreshes, (std::vector<InputRefresh>{InputRefresh::segments_table,
                                                      InputRefresh::info_labels, InputRefresh::redraw}));
}

// A fresh state has no armed names, so the click must return an empty outcome and add neither shot
// nor station.
TEST(Tracing, ClickWithoutArmedShotChangesNothing) {
  const InputState before = with_stations({"0", "1"});
  InputState s = before;
  EXPECT_EQ(_add_manual_segment(s, 3, 4), InputOutcome{});
  EXPECT_EQ(s, before);
}

// Every refusal shows its box and leaves the whole state as it was, an armed
// shot included.
TEST(Tracing, RefusalsLeaveTheWholeStateUnchanged) {
  struct Case {
    const char* title;
    std::string depart, arrive;
    Action action;
    InputNotice notice;
  };
  // The cases also pin down how input is compared. Names are trimmed first, so " 3" and "3 " count
  // as the same station and messages show '9' without blanks. Lookups keep case: a1 is unknown
  // although A1 exists. A blank arrival gets the "saisissez" notice, not the one for an unknown
  // station.
  const std::vector<Case> cases = {
      {"continue, empty departure", "   ", "", cont(), info_notice("Saisissez une station de depart.")},
      {"branch, empty departure", "", "", branch(), info_notice("Saisissez une station de depart.")},
      {"continue, unknown departure", " 9 ", "", cont(),
       error_notice("Le point de départ '9' n'existe pas encore.")},
      {"lookups are exact", "a1", "", cont(), error_notice("Le point de départ 'a1' n'existe pas encore.")},
      {"loop, empty departure", "", "2", loop(), info_notice("Saisissez une station de depart.")},
      {"loop, empty arrival before existence", "5", " ", loop(),
       info_notice("Saisissez une station d'arrivee connue.")},
      {"loop, unknown departure", "7", "2", loop(),
       error_notice("Le point de départ '7' n'existe pas encore.")},
      {"loop, planned arrival not yet a station", "3", "4", loop(),
       error_notice("Le point d'arrivée '4' n'existe pas encore.")},
      {"loop, same station", " 3", "3 ", loop(),
       error_notice("Le bouclage doit relier deux stations différentes.")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.title);
    InputState armed = with_stations({"0", "1", "2", "3", "5", "A1"});
    armed.depart_var = "1";
    // From 1, stations 2 and 3 are taken, so the armed arrival is 4. The loop case that types 4
    // thus names a planned station which is not yet on the map.
    _prepare_trace(armed, false);  // an armed shot that must survive
    armed.manual_segments = {{"0", "1"}};
    // The fields are set after arming because _prepare_trace writes the arrival text itself and
    // would overwrite the case's value.
    armed.depart_var = c.depart;
    armed.arrive_var = c.arrive;
    InputState s = armed;
    const InputOutcome out = c.action(s);
    EXPECT_EQ(out.notice, c.notice);
    EXPECT_TRUE(out.refreshes.empty());
    // Comparing the whole state also covers the armed names, the mode and the texts, so a refusal
    // that cleared any of them would fail here.
    EXPECT_TRUE(s == armed);
  }
}

// The base state is in the middle of a trace, so this also shows that a deletion without a target
// does not end the mode.
TEST(Tracing, DeletionsWithNothingToDeleteChangeNothing) {
  InputState base = with_stations({"0", "1"});
  base.manual_segments = {{"0", "1"}};
  base.mode = "trace_continue";
  base.current_depart_name = "1";
  // With one shot the only valid row id is "0". The first id alone decides: for {"7", "0"} the 7
  // is out of range, and the valid 0 behind it is not tried.
  for (const auto& ids : std::vector<std::vector<std::string>>{{}, {"1"}, {"-1"}, {"x"}, {"7", "0"}}) {
    InputState s = base;
    EXPECT_EQ(delete_selected_segment(s, ids), InputOutcome{});
    EXPECT_TRUE(s == base);
  }
  InputState empty = with_stations({"0"});
  InputState s = empty;
  EXPECT_EQ(delete_last_segment(s), InputOutcome{});
  EXPECT_TRUE(s == empty);
}

// After a deletion only the arrival of the deleted shot may leave the map, and only if no
// remaining shot names it. With 5 -> 2 deleted, station 2 stays because 1 -> 2 still uses it; with
// 5 -> 3 deleted, 3 goes but 5 stays, though no shot is left.
TEST(Tracing, DeletionStationRule) {
  struct Case {
    const char* title;
    std::vector<ManualSegment> shots;
    bool last;  // delete the last shot, else row 0
    std::vector<std::string> stations_after;
  };
  const std::vector<Case> cases = {
      {"arrival named by no shot goes", {{"0", "1"}, {"1", "2"}}, true, {"0", "1", "3"}},
      {"a loop arrival still named stays", {{"0", "1"}, {"1", "2"}, {"5", "2"}}, true, {"0", "1", "2", "3", "5"}},
      {"the entrance never goes", {{"0", "1"}, {"3", "0"}}, true, {"0", "1", "2", "3", "5"}},
      {"the departure of a deleted shot stays", {{"5", "3"}}, false, {"0", "1", "2", "5"}},
      {"an arrival missing from the map changes nothing", {{"0", "Z9"}}, true, {"0", "1", "2", "3", "5"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.title);
    InputState s = with_stations({"0", "1", "2", "3", "5"});
    // Here station 5 is taken out beforehand, which is why the expected list is 0, 1, 3. The
    // choice hangs on the title text, so renaming that case means changing this line as well.
    if (std::string(c.title) == "arrival named by no shot goes") s.station_coords.erase("5");
    s.manual_segments = c.shots;
    if (c.last) delete_last_segment(s); else delete_selected_segment(s, {"0"});
    EXPECT_EQ(names(s.station_coords), c.stations_after);
  }
}

// The departure text survives even when it names no station, whereas the armed names and the
// pending scale points are cleared.
TEST(Tracing, DeleteRowEndsTheModeButKeepsVdepart) {
  InputState s = with_stations({"0"});
  _prepare_trace(s, false);
  _add_manual_segment(s, 1, 1);
  s.depart_var = "typed";
  s.pending_scale_points = {{1, 2}};
  const InputOutcome out = delete_selected_segment(s, {"0"});
  EXPECT_EQ(s.depart_var, "typed");
  EXPECT_FALSE(s.current_depart_name);
  EXPECT_FALSE(s.current_arrive_name);
  EXPECT_TRUE(s.pending_scale_points.empty());
  EXPECT_EQ(s.status_var, "Segment 0 -> 1 supprimé.");
  // Unlike a click, a row deletion asks for a redraw both before the table refresh and at the end.
  // The comparison is exact, so dropping either one fails.
  EXPECT_EQ(out.refreshes, (std::vector<InputRefresh>{InputRefresh::redraw, InputRefresh::segments_table,
                                                      InputRefresh::info_labels, InputRefresh::redraw}));
}

// The first four numbers are the ends of the east line, the next four those of the north line, and
// the last two their lengths. Image y grows downwards, hence -100 for north.
ScaleInfo metre_per_pixel_scale() {
  // 100 px east = 100 m, 100 px north (up) = 100 m.
  return ScaleInfo{0, 0, 100, 0, 0, 0, 0, -100, 100, 100};
}

TEST(SegmentTable, RowsMeasuredAndUnmeasured) {
  StationMap m;
  m.set("0", {0, 0});
  m.set("1", {3, -4});    // 5 m, azimuth atan2(3, 4)
  m.set("2", {3, 6});     // from 1: 10 m straight south
  const std::vector<ManualSegment> shots = {{"0", "1"}, {"1", "2"}, {"2", "X"}, {"Y", "0"}};
  const auto rows = segment_table_rows(m, shots, metre_per_pixel_scale());
  ASSERT_EQ(rows.size(), 4u);
  EXPECT_EQ(rows[0], (SegmentRow{"0", "0", "1", "5.00", "36.87"}));
  EXPECT_EQ(rows[1], (SegmentRow{"1", "1", "2", "10.00", "180.00"}));
  EXPECT_EQ(rows[2], (SegmentRow{"2", "2", "X", "--", "--"}));
  EXPECT_EQ(rows[3], (SegmentRow{"3", "Y", "0", "--", "--"}));

  // No scale at all and a scale whose east line has length 0 give the same result: the row stays,
  // with dashes for both measures.
  for (const auto& scale : {std::optional<ScaleInfo>{},
                            std::optional<ScaleInfo>{ScaleInfo{0, 0, 100, 0, 0, 0, 0, -100, 0, 100}}}) {
    const auto unscaled = segment_table_rows(m, shots, scale);
    ASSERT_EQ(unscaled.size(), 4u);
    EXPECT_EQ(unscaled[0], (SegmentRow{"0", "0", "1", "--", "--"}));
  }
}

// Values are rounded from the stored double, not from the decimal as written: 2.675 is held
// slightly low and gives 2.67. The tie 0.125 goes to the even digit, 0.12, where rounding half up
// would give 0.13.
TEST(SegmentTable, TwoDecimalsOfTheExactDouble) {
  StationMap m;
  m.set("0", {0, 0});
  m.set("a", {2.675, 0});   // the double below 2.675
  m.set("b", {0.125, 0});   // an exact tie
  const auto rows = segment_table_rows(m, {{"0", "a"}, {"0", "b"}}, metre_per_pixel_scale());
  EXPECT_EQ(rows[0].length, "2.67");
  EXPECT_EQ(rows[1].length, "0.12");
  EXPECT_EQ(rows[0].azimuth, "90.00");
}

// Shots come first and stations second; 12 and 13 differ so that a swap would show. The "(s)" is
// fixed text, also for a count of 1.
TEST(SegmentTable, CountsText) {
  EXPECT_EQ(trace_counts_text(0, 1), "Saisie manuelle : 0 segment(s), 1 station(s)");
  EXPECT_EQ(trace_counts_text(12, 13), "Saisie manuelle : 12 segment(s), 13 station(s)");
}

}  // namespace
}  // namespace karvel
