// A second look at station naming, tracing, loop closures, the shots table and
// both deletions, written from what a user sees: each scenario is a list of
// actions with the whole visible state expected after each one.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "input/input_core.h"

namespace karvel {
namespace {

using Refresh = InputRefresh;

// Gives the k-th name, counted from zero, the point (10 + k, 20 + k), so distinct names never
// share a position and a mixed-up station would show in a comparison.
StationMap stations_of(const std::vector<std::string>& names) {
  StationMap m;
  double k = 0;
  for (const auto& n : names) {
    m.set(n, Point{10.0 + k, 20.0 + k});
    k += 1;
  }
  return m;
}

// Fills just the map and the departure field; the rest of the state keeps its defaults, so a test
// must add its own shots.
InputState state_with(const std::vector<std::string>& names, const std::string& depart = "0") {
  InputState s;
  s.station_coords = stations_of(names);
  s.depart_var = depart;
  return s;
}

// Compares the end of the refresh list and leaves earlier entries free, since an action may ask
// for other refreshes first. The size check must come first: without it a tail longer than the
// list would move the iterator before the beginning.
bool ends_with_refreshes(const InputOutcome& out, const std::vector<Refresh>& tail) {
  if (out.refreshes.size() < tail.size()) return false;
  return std::equal(tail.begin(), tail.end(), out.refreshes.end() - static_cast<std::ptrdiff_t>(tail.size()));
}

// The order counts, because ends_with_refreshes compares element by element: table, then labels,
// then redraw.
const std::vector<Refresh> kAfterShotChange = {Refresh::segments_table, Refresh::info_labels, Refresh::redraw};

// ---------------------------------------------------------------- naming

TEST(SecondNaming, ParsedForms) {
  struct Case {
    std::string name;
    std::optional<ParsedStationName> parsed;
  };
  // A name parses as optional ASCII letters followed by at least one digit, after blanks around it
  // are trimmed. Letters are raised to upper case and leading zeros dropped, so 007 gives 7, while
  // 000 still keeps one 0. A blank or sign inside the name makes it unparseable.
  const std::vector<Case> cases = {
      {"0", ParsedStationName{"", "0"}},
      {"007", ParsedStationName{"", "7"}},
      {"ab12", ParsedStationName{"AB", "12"}},
      {"  A3\t", ParsedStationName{"A", "3"}},
      // No-break and ideographic spaces are white space too.
      {"\xC2\xA0" "12" "\xE3\x80\x80", ParsedStationName{"", "12"}},
      {"000", ParsedStationName{"", "0"}},
      // Arabic-Indic three and a fullwidth seven count by their digit value.
      {"\xD9\xA3", ParsedStationName{"", "3"}},
      {"B\xEF\xBC\x97", ParsedStationName{"B", "7"}},
      {"S-1", std::nullopt},
      {"", std::nullopt},
      {"   ", std::nullopt},
      {"AB", std::nullopt},
      {"1A", std::nullopt},
      {"A 1", std::nullopt},
      {"+1", std::nullopt},
      {"\xC3\xA9" "1", std::nullopt},  // é is not an ASCII letter
  };
  for (const auto& c : cases) {
    EXPECT_EQ(_parse_station_name(c.name), c.parsed) << "name '" << c.name << "'";
  }
}

TEST(SecondNaming, BranchCodes) {
  // The codes count like spreadsheet columns, with no zero letter. One letter covers 0 to 25, two
  // letters the next 676 indexes up to 701, and three letters the next 17576 up to 18277. The
  // table therefore sits on both sides of each change of length.
  const std::vector<std::pair<std::uint64_t, std::string>> table = {
      {0, "A"},   {1, "B"},    {25, "Z"},   {26, "AA"},    {27, "AB"},   {51, "AZ"},
      {52, "BA"}, {701, "ZZ"}, {702, "AAA"}, {18277, "ZZZ"}, {18278, "AAAA"},
  };
  for (const auto& [index, code] : table) EXPECT_EQ(_branch_code_from_index(index), code) << index;
}

// The naming table: stations present, the departure typed, the button, and
// the armed arrival that must be offered.
TEST(SecondNaming, ArmedArrivalTable) {
  // Occupies the root of every single letter, 27 names with "0", so that a new branch has to move
  // on to the two-letter prefix AA.
  std::vector<std::string> a_to_z = {"0"};
  for (char c = 'A'; c <= 'Z'; ++c) a_to_z.push_back(std::string(1, c) + "0");
  struct Case {
    std::vector<std::string> stations;
    std::string depart;
    bool branch;
    std::string arrival;
  };
  // Continuing takes the lowest free number above the departure's within its prefix: from 1 with 2
  // and 3 present it is 4, but with 2 and 4 present it is 3. A branch takes number 0 of the first
  // prefix that no station uses.
  const std::vector<Case> cases = {
      {{"0"}, "0", false, "1"},
      {{"0", "1", "2", "3"}, "1", false, "4"},
      {{"0", "1", "2", "4"}, "1", false, "3"},
      {{"0", "1", "2"}, "2", true, "A0"},
      {{"0", "A0", "A1", "b3"}, "0", true, "C0"},
      {a_to_z, "0", true, "AA0"},
      {{"0", "007"}, "007", false, "8"},
      {{"0", "a1"}, "a1", false, "A2"},
      {{"0", "S-1"}, "S-1", false, "A0"},
      // An unparseable departure takes the first root the map leaves free.
      {{"0", "S-1", "A5"}, "S-1", false, "B0"},
      // "A0" free as a name but the prefix A is used: the root moves on.
      {{"0", "A3"}, "0", true, "B0"},
      // A lower-case name occupies its upper-case prefix.
      {{"0", "A0", "B1", "c0"}, "0", true, "D0"},
      {{"0", "A0", "A1", "A2"}, "A0", false, "A3"},
      {{"0", "A0", "A2"}, "A0", false, "A1"},
      {{"0", "99999999999999999999"}, "99999999999999999999", false, "100000000000000000000"},
  };
  for (const auto& c : cases) {
    // A fresh state for each row keeps a name armed by one case from affecting the next.
    InputState s = state_with(c.stations, c.depart);
    const InputOutcome out = _prepare_trace(s, c.branch);
    EXPECT_FALSE(out.notice.has_value()) << c.depart;
    // The departure is armed as typed, so 007 and a1 keep their spelling although the arrival is
    // built from the parsed form, 8 and A2.
    EXPECT_EQ(s.current_depart_name, c.depart) << c.depart;
    EXPECT_EQ(s.current_arrive_name, c.arrival) << c.depart << (c.branch ? " branch" : " continue");
    EXPECT_EQ(s.arrive_var, c.arrival) << c.depart;
  }
}

// The successor works on the decimal text. Twenty nines exceed the largest unsigned 64-bit value,
// 18446744073709551615, so a conversion to a built-in integer would lose the number.
TEST(SecondNaming, TwentyNinesContinueWithTheirExactSuccessor) {
  EXPECT_EQ(decimal_successor("99999999999999999999"), "100000000000000000000");
  EXPECT_EQ(decimal_successor("0"), "1");
  EXPECT_EQ(decimal_successor("129"), "130");
  // The direct successor is already in the map, so the search has to carry on by one more, still
  // with exact digits.
  StationMap m = stations_of({"0", "X99999999999999999999", "X100000000000000000000"});
  EXPECT_EQ(_next_station_after(m, "X99999999999999999999"), "X100000000000000000001");
}

// ---------------------------------------------------------------- tracing

// One action of a scenario, and what the user then sees.
struct Step {
  std::string what;
  std::function<InputOutcome(InputState&)> act;
  // From here on the fields hold the complete expected values after the action, not just what
  // changed, so a step also proves that nothing else visible moved.
  std::vector<ManualSegment> shots;
  std::vector<std::string> stations;
  std::string depart_var;
  std::string arrive_var;
  std::string mode;
  std::string indicator;
  std::string status;
  // These two are the pair that the next click will use. They can differ from the text fields,
  // because typing does not arm anything; nullopt means that no shot is armed.
  std::optional<std::string> armed_dep;
  std::optional<std::string> armed_arr;
};

// Runs the steps on one state that is carried from each to the next, so their order matters and a
// failure early on can spread to later steps. The returned outcome is dropped here: notices and
// refreshes are checked by other tests.
void run_steps(InputState& s, const std::vector<Step>& steps) {
  for (const auto& st : steps) {
    SCOPED_TRACE(st.what);
    st.act(s);
    EXPECT_EQ(s.manual_segments, st.shots);
    EXPECT_EQ(s.station_coords.names(), st.stations);
    EXPECT_EQ(s.depart_var, st.depart_var);
    EXPECT_EQ(s.arrive_var, st.arrive_var);
    EXPECT_EQ(s.mode, st.mode);
    EXPECT_EQ(s.mode_preview_var, st.indicator);
    EXPECT_EQ(s.status_var, st.status);
    EXPECT_EQ(s.current_depart_name, st.armed_dep);
    EXPECT_EQ(s.current_arrive_name, st.armed_arr);
  }
}

// These helpers wrap the actions in a common signature, so tables can store them next to their
// expected results.
auto cont = [](InputState& s) { return _prepare_trace(s, false); };
auto branch = [](InputState& s) { return _prepare_trace(s, true); };
auto click(double x, double y) {
  return [x, y](InputState& s) { return _add_manual_segment(s, x, y); };
}
// Imitates typing by writing the field alone. An armed shot must not follow it until a button is
// pressed.
auto type_depart(std::string t) {
  return [t](InputState& s) {
    s.depart_var = t;
    return InputOutcome{};
  };
}
auto type_arrive(std::string t) {
  return [t](InputState& s) {
    s.arrive_var = t;
    return InputOutcome{};
  };
}
auto loop = [](InputState& s) { return start_trace_loop(s); };
auto del_last = [](InputState& s) { return delete_last_segment(s); };
// The ids are row numbers as text, counted from zero, in the form that SegmentRow uses for its id.
auto del_row(std::vector<std::string> ids) {
  return [ids](InputState& s) { return delete_selected_segment(s, ids); };
}

using MS = ManualSegment;

// Follows one long session. Each click stores the armed shot, makes its arrival the next departure
// and arms the following name, and a click in branch mode falls back to continuation. Typing 1
// therefore leaves 2 -> 3 armed until Branche reads the field and arms 1 -> A0. After the loop or
// a deletion nothing is armed, so a click changes nothing.
TEST(SecondTracing, SeriesBranchLoopAndDeletions) {
  InputState s = state_with({"0"});
  const std::string idle = "idle", tc = "trace_continue", tb = "trace_branch";
  run_steps(s, {
      {"Continuer from 0", cont, {}, {"0"}, "0", "1", tc, "Mode : continuation",
       "Saisie active : départ 0, arrivée prévue 1.", "0", "1"},
      {"click", click(100, 50), {MS{"0", "1"}}, {"0", "1"}, "1", "2", tc, "Mode : continuation",
       "Segment 0 -> 1 ajouté.", "1", "2"},
      {"click", click(120, 60), {MS{"0", "1"}, MS{"1", "2"}}, {"0", "1", "2"}, "2", "3", tc,
       "Mode : continuation", "Segment 1 -> 2 ajouté.", "2", "3"},
      {"type 1", type_depart("1"), {MS{"0", "1"}, MS{"1", "2"}}, {"0", "1", "2"}, "1", "3", tc,
       "Mode : continuation", "Segment 1 -> 2 ajouté.", "2", "3"},
      {"Branche from 1", branch, {MS{"0", "1"}, MS{"1", "2"}}, {"0", "1", "2"}, "1", "A0", tb,
       "Mode : branche annexe", "Saisie active : départ 1, arrivée prévue A0.", "1", "A0"},
      {"click", click(130, 70), {MS{"0", "1"}, MS{"1", "2"}, MS{"1", "A0"}}, {"0", "1", "2", "A0"}, "A0",
       "A1", tc, "Mode : continuation", "Segment 1 -> A0 ajouté.", "A0", "A1"},
      {"click", click(140, 80), {MS{"0", "1"}, MS{"1", "2"}, MS{"1", "A0"}, MS{"A0", "A1"}},
       {"0", "1", "2", "A0", "A1"}, "A1", "A2", tc, "Mode : continuation", "Segment A0 -> A1 ajouté.", "A1",
       "A2"},
      {"type arrival 2", type_arrive("2"), {MS{"0", "1"}, MS{"1", "2"}, MS{"1", "A0"}, MS{"A0", "A1"}},
       {"0", "1", "2", "A0", "A1"}, "A1", "2", tc, "Mode : continuation", "Segment A0 -> A1 ajouté.", "A1",
       "A2"},
      {"Bouclage A1 -> 2", loop,
       {MS{"0", "1"}, MS{"1", "2"}, MS{"1", "A0"}, MS{"A0", "A1"}, MS{"A1", "2"}},
       {"0", "1", "2", "A0", "A1"}, "2", "", idle, "Mode : bouclage", "Bouclage A1 -> 2 ajouté.",
       std::nullopt, std::nullopt},
      {"click while not armed", click(1, 1),
       {MS{"0", "1"}, MS{"1", "2"}, MS{"1", "A0"}, MS{"A0", "A1"}, MS{"A1", "2"}},
       {"0", "1", "2", "A0", "A1"}, "2", "", idle, "Mode : bouclage", "Bouclage A1 -> 2 ajouté.",
       std::nullopt, std::nullopt},
      {"Suppr. dernier (the loop)", del_last, {MS{"0", "1"}, MS{"1", "2"}, MS{"1", "A0"}, MS{"A0", "A1"}},
       {"0", "1", "2", "A0", "A1"}, "A1", "", idle, "Mode : inactif", "Dernier segment supprimé.",
       std::nullopt, std::nullopt},
      {"Suppr. dernier (A0 -> A1)", del_last, {MS{"0", "1"}, MS{"1", "2"}, MS{"1", "A0"}},
       {"0", "1", "2", "A0"}, "A0", "", idle, "Mode : inactif", "Dernier segment supprimé.", std::nullopt,
       std::nullopt},
      {"Continuer from A0 offers A1 again", cont, {MS{"0", "1"}, MS{"1", "2"}, MS{"1", "A0"}},
       {"0", "1", "2", "A0"}, "A0", "A1", tc, "Mode : continuation",
       "Saisie active : départ A0, arrivée prévue A1.", "A0", "A1"},
      {"Suppr. ligne row 2 (1 -> A0)", del_row({"2"}), {MS{"0", "1"}, MS{"1", "2"}}, {"0", "1", "2"}, "A0", "",
       idle, "Mode : inactif", "Segment 1 -> A0 supprimé.", std::nullopt, std::nullopt},
  });
  // Stations 1 and 2 must still be where they were clicked, after all the deletions around them.
  EXPECT_EQ(s.station_coords.find("1"), (Point{100, 50}));
  EXPECT_EQ(s.station_coords.find("2"), (Point{120, 60}));
}

TEST(SecondTracing, AfterArmingNothingElseChanges) {
  // The blanks around the 1 are deliberate: lookup and messages use the trimmed name, while the
  // field itself must not be rewritten.
  InputState s = state_with({"0", "1"}, " 1  ");
  s.manual_segments = {MS{"0", "1"}};
  s.pending_scale_points = {Point{1, 2}};
  s.scale_click_mode = "two_point";
  s.left_button_down = true;
  s.left_dragging = true;
  // Copied before the call, then changed only in the fields that arming may touch, so the other
  // comparisons below are against the old values.
  InputState expected = s;
  const InputOutcome out = _prepare_trace(s, false);
  EXPECT_FALSE(out.notice);
  EXPECT_TRUE(ends_with_refreshes(out, {Refresh::redraw}));
  // Arming adds no shot, so the table of shots needs no refresh.
  EXPECT_EQ(std::count(out.refreshes.begin(), out.refreshes.end(), Refresh::segments_table), 0);
  // The field keeps its blanks; prompt and status show the trimmed name.
  expected.current_depart_name = "1";
  expected.current_arrive_name = "2";
  expected.arrive_var = "2";
  expected.mode = "trace_continue";
  expected.mode_preview_var = "Mode : continuation";
  expected.trace_state_var = "Cliquez dans l'image pour créer 1 -> 2.";
  expected.status_var = "Saisie active : départ 1, arrivée prévue 2.";
  EXPECT_EQ(s.depart_var, " 1  ");
  EXPECT_EQ(s.trace_state_var, expected.trace_state_var);
  // A half-finished scale entry survives arming, whereas closing a loop or deleting a selected row
  // empties these points.
  EXPECT_EQ(s.pending_scale_points, expected.pending_scale_points);
  EXPECT_EQ(s.scale_click_mode, "two_point");
  EXPECT_TRUE(s.left_button_down);
  EXPECT_TRUE(s.left_dragging);
  EXPECT_EQ(s.manual_segments, expected.manual_segments);
  EXPECT_EQ(s.status_var, expected.status_var);

  // The click works from the armed pair, so the blanks in the field play no part: the shot runs to
  // 2, which then becomes the departure.
  const InputOutcome clicked = _add_manual_segment(s, 5.5, 6.25);
  EXPECT_TRUE(ends_with_refreshes(clicked, kAfterShotChange));
  EXPECT_EQ(s.depart_var, "2");
  EXPECT_EQ(s.station_coords.find("2"), (Point{5.5, 6.25}));
}

TEST(SecondTracing, ClickStoresThePlannedArrivalEvenIfItAppearedMeanwhile) {
  // The armed arrival is placed where the click says; a station of that name
  // (only possible if the map changed behind the armed shot) moves there.
  InputState s = state_with({"0"});
  // Arming once is enough for both clicks. The first places 1 and arms 1 -> 2, the second places 2
  // and arms 2 -> 3.
  _prepare_trace(s, false);
  _add_manual_segment(s, 3, 4);
  _add_manual_segment(s, 7, 8);
  EXPECT_EQ(s.station_coords.names(), (std::vector<std::string>{"0", "1", "2"}));
  EXPECT_EQ(s.current_arrive_name, "3");
}

// Every refusal: the box expected and the whole state compared before/after.
TEST(SecondTracing, RefusalsChangeNothing) {
  struct Case {
    std::string what;
    std::vector<std::string> stations;
    std::string depart;
    std::string arrive;
    std::function<InputOutcome(InputState&)> act;
    InputNotice::Kind kind;
    std::string title;
    std::string message;
  };
  const auto info = InputNotice::Kind::info;
  const auto err = InputNotice::Kind::error;
  // The cases also fix the order of the checks. Blank fields are refused before existence is
  // looked at, so an unknown departure 5 with an empty arrival reports the missing arrival. Names
  // are compared exactly after trimming: a1 is unknown although A1 exists, and " 3" counts as the
  // same station as 3.
  const std::vector<Case> cases = {
      {"continue, blank departure", {"0", "1"}, "   ", "", cont, info, "Info", "Saisissez une station de depart."},
      {"branch, empty departure", {"0", "1"}, "", "", branch, info, "Info", "Saisissez une station de depart."},
      {"continue, unknown", {"0", "1", "A1"}, " a1 ", "", cont, err, "Erreur",
       "Le point de départ 'a1' n'existe pas encore."},
      {"branch, unknown", {"0", "1"}, "7", "", branch, err, "Erreur", "Le point de départ '7' n'existe pas encore."},
      {"loop, empty departure", {"0", "1"}, " ", "1", loop, info, "Info", "Saisissez une station de depart."},
      {"loop, empty arrival before existence", {"0", "1"}, "5", "  ", loop, info, "Info",
       "Saisissez une station d'arrivee connue."},
      {"loop, unknown departure", {"0", "1"}, "5", "1", loop, err, "Erreur",
       "Le point de départ '5' n'existe pas encore."},
      {"loop, unknown arrival", {"0", "1", "2", "3"}, "3", " 4 ", loop, err, "Erreur",
       "Le point d'arrivée '4' n'existe pas encore."},
      {"loop, same station", {"0", "1", "2", "3"}, "3", " 3", loop, err, "Erreur",
       "Le bouclage doit relier deux stations différentes."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Departure 1 is in the station list of each case, which the arming below needs to succeed.
    InputState s = state_with(c.stations, "1");
    s.manual_segments = {MS{"0", "1"}};
    // Arm a shot first: a refusal must leave it armed.
    ASSERT_FALSE(_prepare_trace(s, false).notice);
    // The fields are overwritten after arming, and the copy is taken after that, so the comparison
    // covers the refused action alone.
    s.depart_var = c.depart;
    s.arrive_var = c.arrive;
    const InputState before = s;
    const InputOutcome out = c.act(s);
    ASSERT_TRUE(out.notice.has_value());
    EXPECT_EQ(out.notice->kind, c.kind);
    EXPECT_EQ(out.notice->title, c.title);
    EXPECT_EQ(out.notice->message, c.message);
    EXPECT_TRUE(s == before);
    // Repeats part of the whole-state comparison so that a failure names the field concerned.
    EXPECT_EQ(s.current_depart_name, before.current_depart_name);
    EXPECT_EQ(s.mode, "trace_continue");
  }
}

// Arming writes 4 into the arrival field, but the station enters the map only with the click.
// Bouclage pressed at this moment must refuse it and leave the shot armed.
TEST(SecondTracing, PlannedArrivalIsNotYetAStationForALoop) {
  InputState s = state_with({"0", "1", "2", "3"}, "3");
  ASSERT_FALSE(_prepare_trace(s, false).notice);
  ASSERT_EQ(s.arrive_var, "4");
  const InputState before = s;
  const InputOutcome out = start_trace_loop(s);
  ASSERT_TRUE(out.notice);
  EXPECT_EQ(out.notice->message, "Le point d'arrivée '4' n'existe pas encore.");
  EXPECT_TRUE(s == before);
  EXPECT_EQ(s.current_arrive_name, "4");
}

TEST(SecondTracing, LoopClosureAppendsEvenADuplicateAndEndsTheMode) {
  InputState s = state_with({"0", "1", "2", "3", "4", "5"}, "5");
  s.manual_segments = {MS{"0", "1"}, MS{"1", "2"}, MS{"2", "3"}, MS{"3", "4"}, MS{"4", "5"}};
  s.pending_scale_points = {Point{1, 1}};
  // Arms a branch first, so the closure has a mode and a pair of names to clear.
  ASSERT_FALSE(_prepare_trace(s, true).notice);
  // A closure links two stations that already exist, so the map must come out unchanged.
  const StationMap stations = s.station_coords;
  s.depart_var = "5";
  s.arrive_var = "2";
  const InputOutcome out = start_trace_loop(s);
  EXPECT_FALSE(out.notice);
  EXPECT_TRUE(ends_with_refreshes(out, kAfterShotChange));
  EXPECT_EQ(s.manual_segments.back(), (MS{"5", "2"}));
  EXPECT_EQ(s.station_coords, stations);
  // The departure field moves to the station reached, while the arrival is emptied because no next
  // name is planned.
  EXPECT_EQ(s.depart_var, "2");
  EXPECT_EQ(s.arrive_var, "");
  EXPECT_EQ(s.mode, "idle");
  EXPECT_EQ(s.mode_preview_var, "Mode : bouclage");
  EXPECT_EQ(s.status_var, "Bouclage 5 -> 2 ajouté.");
  EXPECT_TRUE(s.pending_scale_points.empty());
  EXPECT_FALSE(s.current_depart_name);
  EXPECT_FALSE(s.current_arrive_name);

  // Both fields have to be filled again, since the first closure left 2 as departure and no
  // arrival.
  s.depart_var = "5";
  s.arrive_var = "2";
  EXPECT_FALSE(start_trace_loop(s).notice);
  // Five shots from the start plus two closures. The equal pair at indexes 5 and 6 shows that
  // duplicates are appended rather than merged.
  ASSERT_EQ(s.manual_segments.size(), 7u);
  EXPECT_EQ(s.manual_segments[5], s.manual_segments[6]);
}

// ---------------------------------------------------------------- deletion

struct DeletionCase {
  std::string what;
  std::vector<std::string> stations;
  std::vector<MS> shots;
  std::function<InputOutcome(InputState&)> act;
  std::vector<MS> shots_after;
  std::vector<std::string> stations_after;
  // The two deletions differ here. Deleting the last shot puts its departure in the field, whereas
  // deleting a selected row leaves the typed text, which the cases show as x.
  std::string depart_after;
  std::string status_after;
};

// The rule under test: the arrival of the deleted shot leaves the map unless it is 0 or a
// remaining shot still uses it, at either end. The departure stays even when nothing refers to it
// any more, as 1 does after 1 -> 2 is deleted.
TEST(SecondDeletion, StationRuleTable) {
  const std::vector<MS> chain = {MS{"0", "1"}, MS{"1", "2"}, MS{"2", "3"}};
  const std::vector<DeletionCase> cases = {
      {"last of a chain", {"0", "1", "2", "3"}, chain, del_last, {MS{"0", "1"}, MS{"1", "2"}}, {"0", "1", "2"}, "2",
       "Dernier segment supprimé."},
      {"row 1 keeps the departure of 2 -> 3", {"0", "1", "2", "3"}, chain, del_row({"1"}),
       {MS{"0", "1"}, MS{"2", "3"}}, {"0", "1", "2", "3"}, "x", "Segment 1 -> 2 supprimé."},
      {"only rows 0 and 2 selected: row 0 goes", {"0", "1", "2", "3"}, chain, del_row({"0", "2"}),
       {MS{"1", "2"}, MS{"2", "3"}}, {"0", "1", "2", "3"}, "x", "Segment 0 -> 1 supprimé."},
      {"first shot of a lone branch", {"0", "1", "2", "A0"}, {MS{"0", "1"}, MS{"1", "2"}, MS{"2", "A0"}},
       del_last, {MS{"0", "1"}, MS{"1", "2"}}, {"0", "1", "2"}, "2", "Dernier segment supprimé."},
      {"loop 5 -> 2 keeps 2", {"0", "1", "2", "3", "4", "5"},
       {MS{"0", "1"}, MS{"1", "2"}, MS{"2", "3"}, MS{"3", "4"}, MS{"4", "5"}, MS{"5", "2"}}, del_last,
       {MS{"0", "1"}, MS{"1", "2"}, MS{"2", "3"}, MS{"3", "4"}, MS{"4", "5"}}, {"0", "1", "2", "3", "4", "5"}, "5",
       "Dernier segment supprimé."},
      {"3 -> 0 never removes 0", {"0", "1", "2", "3"}, {MS{"3", "0"}}, del_row({"0"}), {}, {"0", "1", "2", "3"},
       "x", "Segment 3 -> 0 supprimé."},
      {"only shot 0 -> 1", {"0", "1"}, {MS{"0", "1"}}, del_last, {}, {"0"}, "0", "Dernier segment supprimé."},
      {"arrival still a departure elsewhere", {"0", "1", "2"}, {MS{"1", "2"}, MS{"2", "0"}, MS{"0", "2"}},
       del_row({"2"}), {MS{"1", "2"}, MS{"2", "0"}}, {"0", "1", "2"}, "x", "Segment 0 -> 2 supprimé."},
      {"a duplicate keeps its station", {"0", "1"}, {MS{"0", "1"}, MS{"0", "1"}}, del_last, {MS{"0", "1"}},
       {"0", "1"}, "0", "Dernier segment supprimé."},
      {"arrival missing from the map", {"0", "1"}, {MS{"0", "1"}, MS{"1", "9"}}, del_last, {MS{"0", "1"}},
       {"0", "1"}, "1", "Dernier segment supprimé."},
      {"departure orphaned stays", {"0", "1", "2"}, {MS{"1", "2"}}, del_last, {}, {"0", "1"}, "1",
       "Dernier segment supprimé."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Here x and y stand for no station, so values left over from before the deletion are easy to
    // tell from values it wrote.
    InputState s = state_with(c.stations, "x");
    s.manual_segments = c.shots;
    // Sets up an armed shot by hand, because x could not be armed through _prepare_trace, which
    // refuses unknown departures.
    s.current_depart_name = "x";
    s.current_arrive_name = "y";
    s.arrive_var = "y";
    s.mode = "trace_continue";
    s.mode_preview_var = "Mode : continuation";
    const InputOutcome out = c.act(s);
    EXPECT_FALSE(out.notice);
    EXPECT_TRUE(ends_with_refreshes(out, kAfterShotChange));
    EXPECT_EQ(s.manual_segments, c.shots_after);
    EXPECT_EQ(s.station_coords.names(), c.stations_after);
    EXPECT_EQ(s.depart_var, c.depart_after);
    EXPECT_EQ(s.status_var, c.status_after);
    // Either deletion ends tracing: the planned arrival may have been numbered after a station
    // that has just gone.
    EXPECT_EQ(s.arrive_var, "");
    EXPECT_EQ(s.mode, "idle");
    EXPECT_EQ(s.mode_preview_var, "Mode : inactif");
    EXPECT_FALSE(s.current_depart_name);
    EXPECT_FALSE(s.current_arrive_name);
  }
}

// A prefix counts as used only while a station in the map carries it. Removing the single shot 2
// -> A0 also removes A0, so the next branch gets the same root and not B0.
TEST(SecondDeletion, ALoneBranchDeletedFreesItsRoot) {
  InputState s = state_with({"0", "1", "2"}, "2");
  s.manual_segments = {MS{"0", "1"}, MS{"1", "2"}};
  ASSERT_FALSE(_prepare_trace(s, true).notice);
  _add_manual_segment(s, 50, 60);
  ASSERT_EQ(s.manual_segments.back(), (MS{"2", "A0"}));
  delete_selected_segment(s, {"2"});
  EXPECT_FALSE(s.station_coords.contains("A0"));
  // The click had moved the field to A0 and a row deletion leaves it there, so it must be set to
  // an existing station before arming again.
  s.depart_var = "2";
  ASSERT_FALSE(_prepare_trace(s, true).notice);
  EXPECT_EQ(s.current_arrive_name, "A0");
}

TEST(SecondDeletion, NothingToDeleteDoesNothing) {
  struct Case {
    std::string what;
    std::vector<MS> shots;
    std::function<InputOutcome(InputState&)> act;
  };
  // Covers an empty list, an empty selection and indexes on both sides of the valid range; with
  // one shot, 0 is the only valid row.
  const std::vector<Case> cases = {
      {"last, no shot", {}, del_last},
      {"row, nothing selected", {MS{"0", "1"}}, del_row({})},
      {"row beyond the list", {MS{"0", "1"}}, del_row({"1"})},
      {"negative row", {MS{"0", "1"}}, del_row({"-1"})},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    InputState s = state_with({"0", "1"}, "1");
    s.manual_segments = c.shots;
    // Arms a shot first, to show that a deletion with nothing to delete does not cancel the
    // tracing under way either.
    ASSERT_FALSE(_prepare_trace(s, false).notice);
    const InputState before = s;
    const InputOutcome out = c.act(s);
    EXPECT_FALSE(out.notice);
    // No refresh at all is expected, unlike a real deletion, which ends with the table, the labels
    // and a redraw.
    EXPECT_TRUE(out.refreshes.empty());
    EXPECT_TRUE(s == before);
  }
}

// Deleting a selected row also resets input that has nothing to do with tracing: the collected
// scale points and the pressed left button.
TEST(SecondDeletion, SelectedDeletionGoesThroughTheCancel) {
  InputState s = state_with({"0", "1", "2"}, "2");
  s.manual_segments = {MS{"0", "1"}, MS{"1", "2"}};
  s.pending_scale_points = {Point{4, 4}};
  s.mode = "define_scale";
  s.left_button_down = true;
  delete_selected_segment(s, {"0"});
  EXPECT_TRUE(s.pending_scale_points.empty());
  EXPECT_FALSE(s.left_button_down);
  EXPECT_EQ(s.depart_var, "2");  // the field keeps its text here
  EXPECT_EQ(s.manual_segments, (std::vector<MS>{MS{"1", "2"}}));
}

TEST(SecondDeletion, LastDeletionLeavesPendingScalePointsAlone) {
  // "Suppr. dernier" sets only the tracing fields, not the whole cancel.
  InputState s = state_with({"0", "1"}, "1");
  s.manual_segments = {MS{"0", "1"}};
  s.pending_scale_points = {Point{4, 4}};
  // The counterpart of the previous test: here the collected point has to outlive the deletion.
  delete_last_segment(s);
  EXPECT_EQ(s.pending_scale_points, (std::vector<Point>{Point{4, 4}}));
}

// ---------------------------------------------------------------- table

// 10 pixels per metre, north up the image.
ScaleInfo ten_px_per_metre() { return ScaleInfo{100, 500, 300, 500, 100, 500, 100, 300, 20, 20}; }
// 1 pixel per metre, so image offsets are metres exactly.
ScaleInfo one_px_per_metre() { return ScaleInfo{0, 0, 100, 0, 0, 0, 0, -100, 100, 100}; }

// Image y grows downwards, so a smaller y is further north. Azimuths run clockwise from north: 0
// -> 1 goes 100 pixels right and 100 up, which is 10 m each way, hence 14.14 m at 45 degrees.
TEST(SecondTable, RowsAndMeasures) {
  StationMap m;
  m.set("0", {400, 600});
  m.set("1", {500, 500});
  m.set("2", {400, 700});
  m.set("3", {300, 600});
  m.set("4", {400, 500});
  const std::vector<MS> shots = {MS{"0", "1"}, MS{"1", "0"}, MS{"0", "2"}, MS{"0", "3"},
                                 MS{"0", "4"}, MS{"1", "2"}, MS{"0", "0"}, MS{"1", "9"}};
  // Shot 1 -> 2 goes 10 m west and 20 m south, which gives 22.36 m and 180 + 26.57 = 206.57
  // degrees. A shot from a station to itself still has measures, both 0.00, whereas one with a
  // station absent from the map shows dashes.
  const std::vector<SegmentRow> expected = {
      {"0", "0", "1", "14.14", "45.00"},  {"1", "1", "0", "14.14", "225.00"}, {"2", "0", "2", "10.00", "180.00"},
      {"3", "0", "3", "10.00", "270.00"}, {"4", "0", "4", "10.00", "0.00"},   {"5", "1", "2", "22.36", "206.57"},
      {"6", "0", "0", "0.00", "0.00"},    {"7", "1", "9", "--", "--"},
  };
  EXPECT_EQ(segment_table_rows(m, shots, ten_px_per_metre()), expected);

  // Same ids and names with dashes for both measures: without a usable scale the rows stay in the
  // table and lose only their numbers.
  std::vector<SegmentRow> unmeasured;
  for (const auto& r : expected) unmeasured.push_back({r.id, r.dep, r.arr, "--", "--"});
  EXPECT_EQ(segment_table_rows(m, shots, std::nullopt), unmeasured);
  // A scale with an axis of zero length has no metre basis.
  EXPECT_EQ(segment_table_rows(m, shots, ScaleInfo{1, 1, 1, 1, 1, 1, 1, 1, 10, 10}), unmeasured);
}

TEST(SecondTable, TwoDecimalsFromTheExactDouble) {
  StationMap m;
  m.set("0", {0, 0});
  m.set("a", {2.675, 0});        // 2.675 is a double slightly below it
  m.set("b", {0.125, 0});        // an exact tie, to even
  m.set("c", {-0.05, -1000});    // 0.05 m west over 1 km north: 359.997 degrees
  m.set("d", {0.375, 0});        // tie, to even upwards
  // All shots start at (0, 0) with one pixel per metre, so the coordinates above are the lengths
  // in metres, without a scaling step that could disturb the ties.
  const std::vector<SegmentRow> rows =
      segment_table_rows(m, {MS{"0", "a"}, MS{"0", "b"}, MS{"0", "c"}, MS{"0", "d"}}, one_px_per_metre());
  ASSERT_EQ(rows.size(), 4u);
  EXPECT_EQ(rows[0].length, "2.67");
  EXPECT_EQ(rows[0].azimuth, "90.00");
  EXPECT_EQ(rows[1].length, "0.12");
  // Rounding comes after the angle is brought into its range, and the text is not wrapped again:
  // 359.997 is shown as 360.00, not 0.00.
  EXPECT_EQ(rows[2].azimuth, "360.00");
  EXPECT_EQ(rows[2].length, "1000.00");
  EXPECT_EQ(rows[3].length, "0.38");
}

// The fixed "(s)" serves for zero, one and several alike, so the text needs no plural rule.
TEST(SecondTable, CountsText) {
  EXPECT_EQ(trace_counts_text(2, 3), "Saisie manuelle : 2 segment(s), 3 station(s)");
  EXPECT_EQ(trace_counts_text(0, 1), "Saisie manuelle : 0 segment(s), 1 station(s)");
}

}  // namespace
}  // namespace karvel
