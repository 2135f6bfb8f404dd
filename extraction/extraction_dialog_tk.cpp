/*
 * Builds the Tk form for the extraction settings and turns its texts into a checked answer. `body`
 * creates the Tk variables and fills them from `settings`; from then on resetting, preset copying
 * and validation work on these variables, not on the widgets. The numeric ones sit in `vars_` in
 * the order of EXTRACTION_NUMERIC_FIELDS, so one index serves the labels, the texts of
 * `numeric_texts_of` and the form given to `validate_extraction_form`. `body` must therefore have
 * run before the other form methods. A successful `validate` is what fills `result_data`.
 */
#include "extraction/extraction_dialog.h"

#include "platform/tk_dialogs.h"

namespace karvel {
namespace {

// Error boxes belong to the main window, as those of the input dialogs.
constexpr const char* kErrorOwner = ".";


// The mode tables hold string views while `combo` takes owned strings, so each item is copied, in
// table order.
std::vector<std::string> names_of(const auto& items) {
  std::vector<std::string> out;
  for (const auto& item : items) out.emplace_back(item);
  return out;
}

}  // namespace

// `default_settings()` takes the in-class defaults of ExtractionSettings, so a later reset does
// not depend on the record passed in. No widget is made here; that waits for `body`.
ExtractionParamsDialog::ExtractionParamsDialog(TclInterp& tk, const std::string& parent, const std::string& title,
                                               ExtractionSettings settings_in)
    : ModalDialog(tk, parent, title), settings(std::move(settings_in)), default_settings() {}

std::string ExtractionParamsDialog::body(const std::string& master) {
  TclInterp& t = tk();
  // `reset_defaults` and `validate` index ten-element arrays up to `vars_.size()`, so entries left
  // from an earlier build would take them past the end.
  vars_.clear();
  const auto label = [&](const std::string& path, std::string_view text) {
    t.call({"ttk::label", path, "-text", std::string(text), "-anchor", "w"});
  };
  // The read-only state stops typing, but a variable can still hold a text outside the list, such
  // as an unknown mode in `settings`; `validate` is what refuses it.
  const auto combo = [&](const std::string& path, const TkStringVar& var, const std::vector<std::string>& values) {
    t.call({"ttk::combobox", path, "-textvariable", var.name(), "-values", TclArg(values), "-state", "readonly",
            "-width", 18});
  };

  // Row 0: the preset chooser and its "Appliquer" button, side by side.
  std::vector<std::string> preset_names;
  for (const auto& p : RED_TOLERANCE_PRESETS) preset_names.emplace_back(p.name);
  // This is only the chooser's opening text. No preset is copied until "Appliquer", so the numeric
  // entries below still start from `settings`.
  preset_var_ = make_string_var("preset", "Normal");
  label(master + ".preset_label", "Niveau de tolérance rouge");
  const std::string preset_frame = master + ".preset_frame";
  t.call({"ttk::frame", preset_frame});
  preset_combo_ = preset_frame + ".combo";
  combo(preset_combo_, preset_var_, preset_names);
  apply_button_ = preset_frame + ".apply";
  const std::string apply_cmd = t.create_command(ns(), "apply_preset", [this](const CommandArgs&) { apply_preset(); });
  t.call({"ttk::button", apply_button_, "-text", "Appliquer", "-command", apply_cmd});
  t.call({"grid", preset_combo_, "-row", 0, "-column", 0, "-sticky", "ew"});
  // The two-element list is Tk's left and right padding: 6 pixels towards the combobox, none on
  // the outer side.
  t.call({"grid", apply_button_, "-row", 0, "-column", 1, "-padx", TclArg(std::vector<std::string>{"6", "0"})});
  t.call({"grid", "columnconfigure", preset_frame, 0, "-weight", 1});
  const TclArg row0_pady{std::vector<std::string>{"5", "8"}};
  t.call({"grid", master + ".preset_label", "-row", 0, "-column", 0, "-sticky", "w", "-padx", 5, "-pady",
          row0_pady});
  t.call({"grid", preset_frame, "-row", 0, "-column", 1, "-sticky", "ew", "-padx", 5, "-pady", row0_pady});

  const auto place = [&](const std::string& left, const std::string& right, int row) {
    t.call({"grid", left, "-row", row, "-column", 0, "-sticky", "w", "-padx", 5, "-pady", 4});
    t.call({"grid", right, "-row", row, "-column", 1, "-sticky", "ew", "-padx", 5, "-pady", 4});
  };

  // Rows 1 and 2: the two mode choosers.
  red_support_mode_var_ = make_string_var("red_support_mode", settings.red_support_mode);
  label(master + ".red_label", "Mode de rouge");
  red_support_mode_combo_ = master + ".red_combo";
  combo(red_support_mode_combo_, red_support_mode_var_, names_of(RED_SUPPORT_MODES));
  place(master + ".red_label", red_support_mode_combo_, 1);

  bridge_mode_var_ = make_string_var("bridge_mode", settings.bridge_mode);
  label(master + ".bridge_label", "Mode de recollement");
  bridge_mode_combo_ = master + ".bridge_combo";
  combo(bridge_mode_combo_, bridge_mode_var_, names_of(BRIDGE_MODES));
  place(master + ".bridge_label", bridge_mode_combo_, 2);

  // Rows 3 to 12: the numeric fields in record order.
  const auto texts = numeric_texts_of(settings);
  for (std::size_t k = 0; k < EXTRACTION_NUMERIC_FIELDS.size(); ++k) {
    const std::string name(EXTRACTION_NUMERIC_FIELDS[k].name);
    TkStringVar var = make_string_var(name, texts[k]);
    const std::string lab = master + ".label_" + name;
    const std::string entry = master + ".entry_" + name;
    label(lab, EXTRACTION_NUMERIC_FIELDS[k].label);
    t.call({"ttk::entry", entry, "-textvariable", var.name(), "-width", 18});
    // The offset skips the preset row and the two mode rows: k = 0 lands on row 3, k = 9 on row
    // 12, and the check button follows on row 13.
    place(lab, entry, static_cast<int>(k) + 3);
    expose_field(name, var);
    vars_.emplace_back(name, var);
  }

  // The last row: the check button across both columns.
  use_entry_seed_var_ = make_string_var("use_entry_seed", settings.use_entry_seed ? "1" : "0");
  const std::string check = master + ".use_entry_seed";
  // The on and off values must stay the texts "1" and "0", because `reset_defaults` writes them
  // and `validate` compares with "1".
  t.call({"ttk::checkbutton", check, "-text", "Limiter au composant relié à l'entrée", "-variable",
          use_entry_seed_var_.name(), "-onvalue", "1", "-offvalue", "0"});
  t.call({"grid", check, "-row", static_cast<int>(EXTRACTION_NUMERIC_FIELDS.size()) + 3, "-column", 0,
          "-columnspan", 2, "-sticky", "w", "-padx", 5, "-pady", 4});

  expose_field("preset", preset_var_);
  expose_field("red_support_mode", red_support_mode_var_);
  expose_field("bridge_mode", bridge_mode_var_);
  expose_field("use_entry_seed", use_entry_seed_var_);
  // The frame itself takes the focus, so that no field has it at opening.
  return master;
}

void ExtractionParamsDialog::buttonbox(const std::string& frame) {
  TclInterp& t = tk();
  reset_button_ = frame + ".reset";
  ok_button_ = frame + ".ok";
  cancel_button_ = frame + ".cancel";
  const std::string reset_cmd =
      t.create_command(ns(), "reset_defaults", [this](const CommandArgs&) { reset_defaults(); });
  t.call({"ttk::button", reset_button_, "-text", "Réglages par défaut", "-command", reset_cmd});
  // `-default active` only draws the button as the default one; it binds no key by itself.
  t.call({"ttk::button", ok_button_, "-text", "OK", "-command", ok_command(), "-default", "active"});
  t.call({"ttk::button", cancel_button_, "-text", "Annuler", "-command", cancel_command()});
  for (const std::string& b : {reset_button_, ok_button_, cancel_button_}) {
    t.call({"pack", b, "-side", "left", "-padx", 5, "-pady", 5});
  }
}

// Writes to the variables alone, so the form changes while `settings` and `result_data` stay as
// they are. The texts come from the same function as at opening, which keeps their format
// identical.
void ExtractionParamsDialog::reset_defaults() {
  const auto texts = numeric_texts_of(default_settings);
  for (std::size_t k = 0; k < vars_.size(); ++k) vars_[k].second.set(texts[k]);
  use_entry_seed_var_.set(default_settings.use_entry_seed ? "1" : "0");
  red_support_mode_var_.set(default_settings.red_support_mode);
  bridge_mode_var_.set(default_settings.bridge_mode);
  preset_var_.set("Normal");
}

void ExtractionParamsDialog::apply_preset() {
  const RedTolerancePreset* preset = find_red_tolerance_preset(preset_var_.get());
  // The lookup wants the exact name; with any other text the form is left untouched.
  if (!preset) return;
  for (const auto& [key, value] : preset->values) {
    // Fields are matched by name, not by position, so a preset touches just the five colour
    // entries. "Extrême", for instance, puts 36 in hue_width and leaves morph_size, the modes and
    // the check button alone.
    for (auto& [name, var] : vars_) {
      if (name == key) var.set(format_setting_int(value));
    }
  }
}

// Gathers the raw texts and leaves all parsing and range checks to `validate_extraction_form`. On
// refusal the message is shown and `result_data` keeps its earlier state.
bool ExtractionParamsDialog::validate() {
  ExtractionForm form;
  for (std::size_t k = 0; k < vars_.size(); ++k) form.numeric_texts[k] = vars_[k].second.get();
  form.use_entry_seed = use_entry_seed_var_.get() == "1";
  form.red_support_mode = red_support_mode_var_.get();
  form.bridge_mode = bridge_mode_var_.get();
  ExtractionFormVerdict verdict = validate_extraction_form(form);
  if (!verdict.answer) {
    show_error(tk(), kErrorOwner, "Erreur", verdict.error);
    return false;
  }
  result_data = std::move(verdict.answer);
  return true;
}

}  // namespace karvel
