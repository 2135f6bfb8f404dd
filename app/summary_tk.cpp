// The texts of the "Synthèse" tab and the export buttons.
#include "app/dornel_app.h"
#include "app/summary.h"
#include "input/references.h"

namespace karvel {

// Each text is written as soon as it is built: should a computation fail, the
// texts before it are already up to date and the error reaches the caller.
void DornelAppV5::_update_info_labels() {
  entry_var.set(entry_summary_text(entry_point));
  scale_var.set(scale_summary_text(scale_info));
  calibration_var.set(calibration_summary_text(reference_points));
  reference_summary_var.set(reference_count_text(reference_points.size()));
  network_summary_var.set(network_summary_text(station_coords, manual_segments, scale_info));
  _update_export_controls();
}

void DornelAppV5::_update_export_controls() {
  const std::string state = export_controls_state(entry_point);
  for (const auto& button : {export_kml_button, export_trox_button}) {
    if (button && tk.widget_exists(*button)) tk.call({*button, "configure", "-state", state});
  }
}

}  // namespace karvel
