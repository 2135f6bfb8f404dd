// The extraction settings dialog: shows an ExtractionSettings record, lets the
// user edit every field, copy a colour preset into the form ("Appliquer") or
// bring the form back to the defaults ("Réglages par défaut"), and on "OK"
// leaves the validated values in `result_data` (none after "Annuler", Escape or
// the close box). The reading and checks are the core's
// (extraction/extraction_settings.h); this class only lays out the form.
//
// Two phases, as every ModalDialog: construct it, then run(); read
// `result_data` once run() has returned. The record given at opening is never
// changed. Tests reach the form through the exposed fields: the numeric field
// names, "preset", "red_support_mode", "bridge_mode" and "use_entry_seed"
// ("1" ticked, "0" not).
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "extraction/extraction_settings.h"
#include "platform/modal_dialog.h"
#include "platform/tcl_bridge.h"

namespace karvel {

class ExtractionParamsDialog : public ModalDialog {
 public:
  ExtractionParamsDialog(TclInterp& tk, const std::string& parent, const std::string& title,
                         ExtractionSettings settings);

  const ExtractionSettings settings;
  const ExtractionSettings default_settings;
  std::optional<ExtractionAnswer> result_data;

  // The commands of "Réglages par défaut" and "Appliquer".
  void reset_defaults();
  void apply_preset();

  // Widget paths of the dialog's own buttons (valid while it is open).
  const std::string& reset_button() const { return reset_button_; }
  const std::string& apply_button() const { return apply_button_; }
  const std::string& ok_button() const { return ok_button_; }
  const std::string& cancel_button() const { return cancel_button_; }

 protected:
  std::string body(const std::string& master) override;
  void buttonbox(const std::string& frame) override;
  bool validate() override;

 private:
  // The ten numeric entries' variables, in record order.
  std::vector<std::pair<std::string, TkStringVar>> vars_;
  TkStringVar preset_var_;
  TkStringVar red_support_mode_var_;
  TkStringVar bridge_mode_var_;
  TkStringVar use_entry_seed_var_;
  std::string preset_combo_;
  std::string red_support_mode_combo_;
  std::string bridge_mode_combo_;
  std::string reset_button_;
  std::string apply_button_;
  std::string ok_button_;
  std::string cancel_button_;
};

}  // namespace karvel
