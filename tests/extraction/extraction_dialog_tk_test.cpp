/*
 * Drives the extraction settings dialog through real Tk widgets and checks what it shows, what it
 * accepts and what it returns. Each test hands on_dialog a callback before calling run(), because
 * run() is modal: the callback acts as the user while the window is open and has to end by closing
 * it. Afterwards the return value tells OK from Cancel, and result_data holds the answer or stays
 * empty. Refusals are read back from the message boxes that the fixture has collected.
 */
#include "extraction/extraction_dialog.h"

#include <string>

#include <gtest/gtest.h>

#include "tests/support/gui_fixture.h"

namespace karvel {
namespace {

// Same order as the first ten entries of the answer, so a position in numeric_fields() is also an
// index into result_data: 7 is simplify_px in both.
const char* const kNumeric[10] = {"hue_width",  "sat_min",           "val_min",     "rgb_margin",
                                  "rgb_min",    "morph_size",        "min_component_area",
                                  "simplify_px", "min_segment_length_px", "entry_search_radius_px"};

// Each value differs from its default, so a field that was wrongly reset, or never loaded from the
// record, shows up. sat_min and val_min are 100 and 101 so that a swap is visible too.
ExtractionSettings other_settings() {
  return ExtractionSettings{.hue_width = 10,
                            .sat_min = 100,
                            .val_min = 101,
                            .rgb_margin = -4,
                            .rgb_min = 7,
                            .morph_size = 0,
                            .min_component_area = 5,
                            .simplify_px = 0.25,
                            .min_segment_length_px = 1e-05,
                            .use_entry_seed = false,
                            .entry_search_radius_px = 9,
                            .bridge_mode = "agressif",
                            .red_support_mode = "rouge tolérant"};
}

class ExtractionDialogTest : public testing::TkFixture {
 protected:
  // The base SetUp runs first because tk() is used right after it. The root window "." is the
  // parent of each dialog here, and gets a fixed size and place before one opens.
  void SetUp() override {
    TkFixture::SetUp();
    tk().call({"wm", "geometry", ".", "500x400+50+50"});
    pump();
  }
  // A key pressed wherever the focus lies in the dialog.
  void press_key(ModalDialog& d, const std::string& key) {
    const std::string target = tk().call({"focus", "-lastfor", d.window()});
    // Tk delivers key events to the window that has the focus, whatever target is named. -force
    // claims the focus even when another application holds it, as can happen on a shared display.
    tk().call({"focus", "-force", target});
    pump();
    // With -when tail the event is queued instead of handled inside this call, so the binding that
    // may close the dialog runs from pump(), as for a real key press.
    tk().call({"event", "generate", target, key, "-when", "tail"});
    pump();
  }
  std::vector<std::string> numeric_fields(ModalDialog& d) {
    std::vector<std::string> out;
    for (const char* k : kNumeric) out.push_back(d.field(k));
    return out;
  }
};

// Return is pressed while the body frame has the focus, so this covers the binding of the dialog
// as a whole; ReturnInAnEntryActsAsOk covers an entry. Reals are shown with a decimal part
// ("2.0"), integers without.
TEST_F(ExtractionDialogTest, DefaultsShownAndReturnAcceptsThem) {
  ExtractionParamsDialog dialog(tk(), ".", "Paramètres d'extraction", ExtractionSettings{});
  on_dialog([&](ModalDialog& d) {
    EXPECT_EQ(tk().call({"wm", "title", d.window()}), "Paramètres d'extraction");
    EXPECT_EQ(numeric_fields(d),
              (std::vector<std::string>{"22", "35", "35", "8", "60", "3", "40", "2.0", "10.0", "60"}));
    EXPECT_EQ(d.field("use_entry_seed"), "1");
    EXPECT_EQ(d.field("red_support_mode"), "rouge pur");
    EXPECT_EQ(d.field("bridge_mode"), "strict");
    EXPECT_EQ(d.field("preset"), "Normal");
    // No entry has the focus: the body frame holds it.
    EXPECT_EQ(tk().call({"focus", "-lastfor", d.window()}), d.window() + ".body");
    EXPECT_EQ(tk().call({dialog.ok_button(), "cget", "-text"}), "OK");
    EXPECT_EQ(tk().call({dialog.reset_button(), "cget", "-text"}), "Réglages par défaut");
    EXPECT_EQ(tk().call({dialog.cancel_button(), "cget", "-text"}), "Annuler");
    press_key(d, "<Return>");
    // If the key had no effect, the dialog would stay open and run() would not return. The failure
    // is recorded and the dialog closed by hand, so that the test ends instead of hanging.
    if (d.is_open()) {
      ADD_FAILURE() << "Return did not reach OK";
      d.ok();
    }
  });
  EXPECT_TRUE(dialog.run());
  ASSERT_TRUE(dialog.result_data.has_value());
  const ExtractionAnswer expected{
      {"hue_width", 22},         {"sat_min", 35},
      {"val_min", 35},           {"rgb_margin", 8},
      {"rgb_min", 60},           {"morph_size", 3},
      {"min_component_area", 40}, {"simplify_px", 2.0},
      {"min_segment_length_px", 10.0}, {"entry_search_radius_px", 60},
      {"use_entry_seed", true},  {"red_support_mode", std::string("rouge pur")},
      {"bridge_mode", std::string("strict")},
  };
  EXPECT_EQ(*dialog.result_data, expected);
  EXPECT_TRUE(message_boxes().empty());
}

// Choosing a preset and applying it are separate steps. Apply overwrites the first five fields,
// here with 36, 15, 15, 2, 30, and leaves the other five numbers, the check box and both modes as
// they were.
TEST_F(ExtractionDialogTest, AppliedPresetChangesOnlyTheColourFields) {
  ExtractionParamsDialog dialog(tk(), ".", "Réglages", other_settings());
  on_dialog([&](ModalDialog& d) {
    const std::vector<std::string> opened = numeric_fields(d);
    EXPECT_EQ(opened, (std::vector<std::string>{"10", "100", "101", "-4", "7", "0", "5", "0.25", "1e-05", "9"}));
    d.set_field("preset", "Extrême");
    EXPECT_EQ(numeric_fields(d), opened);  // choosing alone copies nothing
    tk().call({dialog.apply_button(), "invoke"});
    EXPECT_EQ(numeric_fields(d),
              (std::vector<std::string>{"36", "15", "15", "2", "30", "0", "5", "0.25", "1e-05", "9"}));
    EXPECT_EQ(d.field("preset"), "Extrême");
    EXPECT_EQ(d.field("use_entry_seed"), "0");
    EXPECT_EQ(d.field("red_support_mode"), "rouge tolérant");
    EXPECT_EQ(d.field("bridge_mode"), "agressif");
    tk().call({dialog.ok_button(), "invoke"});
  });
  EXPECT_TRUE(dialog.run());
  ASSERT_TRUE(dialog.result_data.has_value());
  // The indexes follow the answer's fixed order: 0 to 9 are the numbers, 10 the entry seed flag,
  // 11 the red mode and 12 the bridge mode.
  const ExtractionAnswer& a = *dialog.result_data;
  EXPECT_EQ(a[0].second, SettingValue(36));
  EXPECT_EQ(a[4].second, SettingValue(30));
  EXPECT_EQ(a[7].second, SettingValue(0.25));
  EXPECT_EQ(a[8].second, SettingValue(1e-05));
  EXPECT_EQ(a[10].second, SettingValue(false));
  EXPECT_EQ(a[11].second, SettingValue(std::string("rouge tolérant")));
  EXPECT_EQ(a[12].second, SettingValue(std::string("agressif")));
  EXPECT_EQ(dialog.settings.hue_width, 10);  // the record given is not updated
}

// The dialog opens on other_settings(), so a reset to the opening values would show hue 10, not
// 22. The chooser returns to "Normal" without that preset being applied: its hue would be 28,
// while the fields take the defaults of ExtractionSettings.
TEST_F(ExtractionDialogTest, DefaultsRestoredNotTheOpeningValues) {
  ExtractionParamsDialog dialog(tk(), ".", "Réglages", other_settings());
  on_dialog([&](ModalDialog& d) {
    d.set_field("preset", "Souple");
    d.set_field("hue_width", "77");
    tk().call({dialog.reset_button(), "invoke"});
    EXPECT_EQ(numeric_fields(d),
              (std::vector<std::string>{"22", "35", "35", "8", "60", "3", "40", "2.0", "10.0", "60"}));
    EXPECT_EQ(d.field("use_entry_seed"), "1");
    EXPECT_EQ(d.field("red_support_mode"), "rouge pur");
    EXPECT_EQ(d.field("bridge_mode"), "strict");
    EXPECT_EQ(d.field("preset"), "Normal");
    tk().call({dialog.ok_button(), "invoke"});
  });
  EXPECT_TRUE(dialog.run());
  ASSERT_TRUE(dialog.result_data.has_value());
  EXPECT_EQ((*dialog.result_data)[0].second, SettingValue(22));
  EXPECT_EQ((*dialog.result_data)[10].second, SettingValue(true));
}

// Both hue 91 and saturation 300 are out of range, yet one OK gives one message, for the hue,
// since checking stops at the first failure. In the second try "1,2,3" can't be read as a number,
// which gives the general message. Cancel then adds no box, hence two in all.
TEST_F(ExtractionDialogTest, RefusedOkKeepsItOpenThenCancelLeavesNoAnswer) {
  ExtractionParamsDialog dialog(tk(), ".", "Réglages", ExtractionSettings{});
  on_dialog([&](ModalDialog& d) {
    d.set_field("hue_width", "91");
    d.set_field("sat_min", "300");
    tk().call({dialog.ok_button(), "invoke"});
    EXPECT_TRUE(d.is_open());
    EXPECT_EQ(d.field("hue_width"), "91");  // nothing of the form is reset
    EXPECT_EQ(tk().call({"focus", "-lastfor", d.window()}), d.window() + ".body");
    d.set_field("hue_width", "1,2,3");
    tk().call({dialog.ok_button(), "invoke"});
    EXPECT_TRUE(d.is_open());
    tk().call({dialog.cancel_button(), "invoke"});
  });
  EXPECT_FALSE(dialog.run());
  EXPECT_FALSE(dialog.result_data.has_value());
  const auto boxes = message_boxes();
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[0].title(), "Erreur");
  EXPECT_EQ(boxes[0].message(), "Tolérance de teinte invalide.");
  EXPECT_EQ(boxes[1].message(), "Paramètres d'extraction invalides.");
}

// Escape is sent as a key. For the close box, the script registered for WM_DELETE_WINDOW is
// fetched and evaluated, so no window manager has to take part. Each pass builds a new dialog, so
// the second can't inherit a result from the first.
TEST_F(ExtractionDialogTest, EscapeAndTheCloseBoxCancel) {
  for (const bool escape : {true, false}) {
    ExtractionParamsDialog dialog(tk(), ".", "Réglages", ExtractionSettings{});
    on_dialog([&](ModalDialog& d) {
      if (escape) {
        press_key(d, "<Escape>");
        if (d.is_open()) {
          ADD_FAILURE() << "Escape did not reach Cancel";
          d.cancel();
        }
      } else {
        // What the window manager's close box runs.
        tk().call({"eval", tk().call({"wm", "protocol", d.window(), "WM_DELETE_WINDOW"})});
      }
    });
    EXPECT_FALSE(dialog.run());
    EXPECT_FALSE(dialog.result_data.has_value());
  }
}

// The text is normalised only on the way out: the field shows it as given, and the answer holds
// the form that the mode check compares.
TEST_F(ExtractionDialogTest, ModeTextIsTrimmedAndLowerCasedOnOk) {
  ExtractionSettings s;
  s.red_support_mode = "  Rouge Pur ";
  ExtractionParamsDialog dialog(tk(), ".", "Réglages", s);
  on_dialog([&](ModalDialog& d) {
    EXPECT_EQ(d.field("red_support_mode"), "  Rouge Pur ");  // shown unchanged
    tk().call({dialog.ok_button(), "invoke"});
  });
  EXPECT_TRUE(dialog.run());
  ASSERT_TRUE(dialog.result_data.has_value());
  EXPECT_EQ((*dialog.result_data)[11].second, SettingValue(std::string("rouge pur")));
}

TEST_F(ExtractionDialogTest, FormRowsLabelsWidgetsAndSpacing) {
  ExtractionParamsDialog dialog(tk(), ".", "Réglages", ExtractionSettings{});
  on_dialog([&](ModalDialog& d) {
    const std::string body = d.window() + ".body";
    // Gives the path of the widget in a grid cell, or an empty string when the cell is empty.
    // Callers test for that first, because the path is then used as a Tcl command.
    const auto at = [&](int row, int column) {
      return tk().call({"grid", "slaves", body, "-row", row, "-column", column});
    };
    const auto grid_option = [&](const std::string& widget, const char* option) {
      return tk().call({"dict", "get", tk().call({"grid", "info", widget}), option});
    };
    // The index in this table is the grid row. Row 0 holds a frame instead of a plain input, since
    // the preset chooser shares its cell with the Apply button.
    const struct {
      const char* label;
      const char* input_class;
    } rows[] = {
        {"Niveau de tolérance rouge", "TFrame"},
        {"Mode de rouge", "TCombobox"},
        {"Mode de recollement", "TCombobox"},
        {"Tolérance teinte rouge (HSV)", "TEntry"},
        {"Saturation min", "TEntry"},
        {"Valeur min", "TEntry"},
        {"Dominance rouge min", "TEntry"},
        {"Rouge min (R)", "TEntry"},
        {"Nettoyage morphologique", "TEntry"},
        {"Aire min composant", "TEntry"},
        {"Simplification polyline (px)", "TEntry"},
        {"Longueur mini segment (px)", "TEntry"},
        {"Rayon recherche entrée (px)", "TEntry"},
    };
    for (int row = 0; row < 13; ++row) {
      SCOPED_TRACE(rows[row].label);
      const std::string label = at(row, 0);
      const std::string input = at(row, 1);
      ASSERT_FALSE(label.empty());
      ASSERT_FALSE(input.empty());
      EXPECT_EQ(tk().call({"winfo", "class", label}), "TLabel");
      EXPECT_EQ(tk().call({label, "cget", "-text"}), rows[row].label);
      EXPECT_EQ(grid_option(label, "-sticky"), "w");
      EXPECT_EQ(tk().call({"winfo", "class", input}), rows[row].input_class);
      EXPECT_EQ(grid_option(input, "-sticky"), "ew");
      for (const std::string& w : {label, input}) {
        EXPECT_EQ(grid_option(w, "-padx"), "5");
        // A pair such as "5 8" is Tk's form for unequal padding, 5 above and 8 below, which sets
        // the preset row apart from the fields.
        EXPECT_EQ(grid_option(w, "-pady"), row == 0 ? "5 8" : "4");
      }
      if (row > 0) {
        EXPECT_EQ(tk().call({input, "cget", "-width"}), "18");
      }
    }
    const std::string check = at(13, 0);
    ASSERT_FALSE(check.empty());
    EXPECT_EQ(tk().call({"winfo", "class", check}), "TCheckbutton");
    EXPECT_EQ(tk().call({check, "cget", "-text"}), "Limiter au composant relié à l'entrée");
    EXPECT_EQ(grid_option(check, "-columnspan"), "2");
    EXPECT_EQ(grid_option(check, "-sticky"), "w");
    EXPECT_EQ(grid_option(check, "-pady"), "4");

    // The choosers: read-only lists of their choices, in order.
    const std::string preset_frame = at(0, 1);
    const std::string preset_combo = tk().call({"grid", "slaves", preset_frame, "-column", 0});
    const std::string apply = tk().call({"grid", "slaves", preset_frame, "-column", 1});
    EXPECT_EQ(apply, dialog.apply_button());
    EXPECT_EQ(tk().call({apply, "cget", "-text"}), "Appliquer");
    EXPECT_EQ(grid_option(apply, "-padx"), "6 0");
    EXPECT_EQ(tk().call({"grid", "columnconfigure", preset_frame, 0, "-weight"}), "1");
    // The values are compared as Tcl list text, in which an item containing a space is wrapped in
    // braces.
    const struct {
      std::string combo;
      const char* values;
    } combos[] = {
        {preset_combo, "Normal Souple Extrême"},
        {at(1, 1), "{rouge pur} {rouge tolérant}"},
        {at(2, 1), "strict agressif"},
    };
    for (const auto& c : combos) {
      EXPECT_EQ(tk().call({c.combo, "cget", "-values"}), c.values);
      EXPECT_EQ(tk().call({c.combo, "cget", "-state"}), "readonly");
      EXPECT_EQ(tk().call({c.combo, "cget", "-width"}), "18");
    }

    // The button row, left to right, "OK" drawn as the default button.
    const std::string buttons = tk().call({"winfo", "parent", dialog.ok_button()});
    EXPECT_EQ(tk().call({"pack", "slaves", buttons}),
              dialog.reset_button() + " " + dialog.ok_button() + " " + dialog.cancel_button());
    EXPECT_EQ(tk().call({dialog.ok_button(), "cget", "-default"}), "active");
    d.cancel();
  });
  EXPECT_FALSE(dialog.run());
}

// An entry handles keys itself, so Return has to reach OK from there as well. The comma in "0,5"
// is read as a decimal point, giving 0.5. If the key fails, cancelling makes run() return false,
// so the checks below can't pass by accident.
TEST_F(ExtractionDialogTest, ReturnInAnEntryActsAsOk) {
  ExtractionParamsDialog dialog(tk(), ".", "Réglages", ExtractionSettings{});
  on_dialog([&](ModalDialog& d) {
    const std::string entry = d.window() + ".body.entry_simplify_px";
    ASSERT_EQ(tk().call({"winfo", "exists", entry}), "1");
    d.set_field("simplify_px", "0,5");
    tk().call({"focus", "-force", entry});
    pump();
    tk().call({"event", "generate", entry, "<Return>", "-when", "tail"});
    pump();
    if (d.is_open()) {
      ADD_FAILURE() << "Return in an entry did not reach OK";
      d.cancel();
    }
  });
  EXPECT_TRUE(dialog.run());
  ASSERT_TRUE(dialog.result_data.has_value());
  EXPECT_EQ((*dialog.result_data)[7].second, SettingValue(0.5));
}

}  // namespace
}  // namespace karvel
