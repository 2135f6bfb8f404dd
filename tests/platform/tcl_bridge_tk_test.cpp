/*
 * Drives the Tcl bridge through a live Tk interpreter and reads most results back through Tcl
 * itself, so both directions of the conversion are exercised. The fixture builds no main window
 * here and gives each test its own interpreter, so widgets such as .e and global variables never
 * carry over from one test to the next. Commands made by a test live in a namespace obtained from
 * the bridge. Work that Tk defers, such as idle scripts, runs only when pump() is called, so
 * expectations about it come after that call.
 */
#include "platform/tcl_bridge.h"

#include <stdexcept>
#include <string>

#include <gtest/gtest.h>

#include "platform/tk_dialogs.h"
#include "tests/support/gui_fixture.h"

namespace karvel {
namespace {

using BridgeTest = testing::TkFixture;

TEST_F(BridgeTest, ArgumentsAreNeverEvaluatedAsScript) {
  // Mixes command substitution, a command separator, a variable reference and an unmatched open
  // brace. Evaluation would set ::pwned, and naive brace quoting would fail on the last character.
  const std::string hostile = "[set ::pwned 1]; set ::pwned 2 $::env(HOME) {";
  tk().call({"set", "::karvel_value", hostile});
  EXPECT_EQ(tk().get_var("::karvel_value"), hostile);
  tk().call({"wm", "title", ".", hostile});
  EXPECT_EQ(tk().call({"wm", "title", "."}), hostile);
  tk().call({"ttk::label", ".l", "-text", hostile});
  EXPECT_EQ(tk().call({".l", "cget", "-text"}), hostile);
  // Covers all three routes above at once: a variable, a window title and a widget option.
  EXPECT_FALSE(tk().var_exists("::pwned"));
}

TEST_F(BridgeTest, ListsNumbersAndErrors) {
  // The nested vector counts as one element and "deux mots" stays whole, hence 4; flattening the
  // vector or splitting at the space would each give 5.
  EXPECT_EQ(tk().call({"llength", TclArg::list({1, "deux mots", 3.5, std::vector<std::string>{"a", "b"}})}), "4");
  EXPECT_EQ(tk().call_int({"expr", "6*7"}), 42);
  EXPECT_DOUBLE_EQ(tk().call_double({"expr", "1.0/4"}), 0.25);
  EXPECT_TRUE(tk().call_bool({"string", "is", "integer", "12"}));
  // Tcl returns the text "{a b} c", which has to be split by list rules, not at spaces.
  EXPECT_EQ(tk().call_list({"list", "a b", "c"}), (std::vector<std::string>{"a b", "c"}));
  try {
    tk().call({"no_such_command_karvel"});
    FAIL() << "no error";
  } catch (const TclError& e) {
    EXPECT_NE(std::string(e.what()).find("no_such_command_karvel"), std::string::npos);
    EXPECT_FALSE(e.trace().empty());
  }
}

TEST_F(BridgeTest, CommandExceptionsBecomeTclErrorsWithTheirMessage) {
  const std::string ns = tk().new_namespace("t");
  int seen = 0;
  const std::string cmd = tk().create_command(ns, "boom", [&](const CommandArgs& args) {
    // The count leaves out the command's own name: "un" and "[deux]" make 2.
    seen = static_cast<int>(args.size());
    throw std::runtime_error("Échec de la commande");
  });
  try {
    tk().call({cmd, "un", "[deux]"});
    FAIL() << "no error";
  } catch (const TclError& e) {
    EXPECT_STREQ(e.what(), "Échec de la commande");
  }
  EXPECT_EQ(seen, 2);
  const std::string echo =
      tk().create_command_with_result(ns, "echo", [](const CommandArgs& args) { return args.at(0) + "!"; });
  EXPECT_EQ(tk().call({echo, "[x]"}), "[x]!");
  tk().delete_namespace(ns);
  EXPECT_TRUE(tk().call_list({"info", "commands", echo}).empty());
}

TEST_F(BridgeTest, BackgroundErrorsGoToStandardErrorAndTheLoopGoesOn) {
  const std::string ns = tk().new_namespace("t");
  bool later = false;
  const std::string fail = tk().create_command(ns, "fail", [](const CommandArgs&) {
    throw std::runtime_error("panne de bouton");
  });
  const std::string after = tk().create_command(ns, "after", [&](const CommandArgs&) { later = true; });
  ::testing::internal::CaptureStderr();
  // Both scripts wait for idle time, so nothing runs before pump(). The failing one is queued
  // first, so the second setting its flag proves that the error did not stop the loop.
  tk().call({"after", "idle", fail});
  tk().call({"after", "idle", after});
  pump();
  const std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("panne de bouton"), std::string::npos);
  EXPECT_NE(err.find("while executing"), std::string::npos) << "the trace is written too";
  EXPECT_TRUE(later);
  EXPECT_TRUE(calls().empty()) << "no dialog box for a background error";
}

TEST_F(BridgeTest, TypedVariablesFollowTheWidgets) {
  const std::string ns = tk().new_namespace("t");
  TkStringVar text(tk(), ns + "::text", "départ");
  TkIntVar number(tk(), ns + "::number", 3);
  TkDoubleVar real(tk(), ns + "::real", 0.5);
  TkBoolVar flag(tk(), ns + "::flag", true);
  tk().call({"ttk::entry", ".e", "-textvariable", text.name()});
  EXPECT_EQ(tk().call({".e", "get"}), "départ");
  // Emptying the entry first makes the inserted text its whole content, which the entry then
  // writes to the linked variable that text.get() reads.
  tk().call({".e", "delete", 0, "end"});
  tk().call({".e", "insert", 0, "[arrivée]"});
  EXPECT_EQ(text.get(), "[arrivée]");
  EXPECT_EQ(number.get(), 3);
  number.set(7);
  EXPECT_EQ(tk().get_var(number.name()), "7");
  // A Tcl variable can hold any string, so a script may store a non-number behind the typed
  // object: get() then throws, while raw() still returns the text.
  tk().set_var(number.name(), "sept");
  EXPECT_THROW(number.get(), TclError);
  EXPECT_EQ(number.raw(), "sept");
  EXPECT_DOUBLE_EQ(real.get(), 0.5);
  EXPECT_TRUE(flag.get());
  flag.set(false);
  EXPECT_FALSE(flag.get());
}

TEST_F(BridgeTest, BoundEventsReceiveTheirFieldsAndUnknownFieldsReadZero) {
  const std::string ns = tk().new_namespace("t");
  tk().call({"canvas", ".c", "-width", 200, "-height", 100});
  tk().call({"pack", ".c"});
  pump();
  std::vector<TkEvent> seen;
  tk().bind_event(".c", "<ButtonPress-1>", ns, "press", [&](const TkEvent& e) { seen.push_back(e); });
  tk().bind_event(".c", "<MouseWheel>", ns, "wheel", [&](const TkEvent& e) { seen.push_back(e); });
  generate(".c", "<ButtonPress-1>", {"-x", 12, "-y", 34});
  generate(".c", "<MouseWheel>", {"-x", 5, "-y", 6, "-delta", -120});
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].sequence, "<ButtonPress-1>");
  EXPECT_EQ(seen[0].x, 12);
  EXPECT_EQ(seen[0].y, 34);
  // No -button option was given; Tk takes the button number from the sequence itself.
  EXPECT_EQ(seen[0].num, 1);
  EXPECT_EQ(seen[1].sequence, "<MouseWheel>");
  EXPECT_EQ(seen[1].delta, -120);
  EXPECT_EQ(parse_event_int("??"), 0);
  EXPECT_EQ(parse_event_int("-7"), -7);
}

TEST_F(BridgeTest, StandardBoxesAreCalledByTheirTclNames) {
  // Only one answer is queued for the message box: the first question takes "yes", and the second
  // finds the queue empty and gets the stub's default.
  stubs().queue("tk_messageBox", "yes");
  stubs().queue("tk_getSaveFile", "/tmp/projet.json");
  EXPECT_TRUE(ask_yes_no(tk(), ".", "Exporter KML", "Recaler ?"));
  EXPECT_FALSE(ask_yes_no(tk(), ".", "Exporter KML", "Recaler ?"));
  show_error(tk(), ".", "Erreur", "Impossible de lire le projet.\n\n[x]");
  EXPECT_EQ(ask_save_filename(tk(), ".", "Sauver le projet", ".json", {{"Projet JSON", "*.json"}}),
            std::optional<std::string>("/tmp/projet.json"));
  EXPECT_EQ(ask_open_filename(tk(), ".", "Charger un projet", {{"Projet JSON", "*.json"}}), std::nullopt);
  ASSERT_EQ(calls().size(), 5u);
  EXPECT_EQ(calls()[2].title(), "Erreur");
  EXPECT_EQ(calls()[2].icon(), "error");
  EXPECT_EQ(calls()[2].message(), "Impossible de lire le projet.\n\n[x]");
  EXPECT_EQ(calls()[3].option("-defaultextension"), ".json");
  // The outer braces hold one label and pattern pair; the inner ones keep the space in the label
  // from splitting it.
  EXPECT_EQ(calls()[3].option("-filetypes"), "{{Projet JSON} *.json}");
  EXPECT_EQ(calls()[4].command, "tk_getOpenFile");
}

}  // namespace
}  // namespace karvel
