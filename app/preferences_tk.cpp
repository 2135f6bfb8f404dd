// The window's side of the display preferences: read the four Tk variables, and
// apply a choice made in the Préférences menu.
#include "app/dornel_app.h"

namespace karvel {

namespace {
// The integer a variable holds, or none when it holds something else.
std::optional<long long> held_integer(const TkIntVar& var) {
  try {
    return var.get();
  } catch (const TclError&) {
    return std::nullopt;
  }
}
}  // namespace

std::string DornelAppV5::_get_trace_color() { return trace_color_for(trace_color_var.get()); }

int DornelAppV5::_get_trace_width() { return karvel::_normalize_trace_width(trace_width_var.raw()); }

std::string DornelAppV5::_get_topo_label_color() { return topo_label_color_for(topo_label_color_var.get()); }

FontSpec DornelAppV5::_get_topo_label_font() {
  return FontSpec{"Segoe UI", karvel::_normalize_topo_label_font_size(topo_label_size_var.raw()), "bold"};
}

void DornelAppV5::_apply_display_preferences() {
  const int width = karvel::_normalize_trace_width(trace_width_var.raw());
  if (held_integer(trace_width_var) != std::optional<long long>(width)) trace_width_var.set(width);
  const int size = karvel::_normalize_topo_label_font_size(topo_label_size_var.raw());
  if (held_integer(topo_label_size_var) != std::optional<long long>(size)) topo_label_size_var.set(size);
  _redraw();
  status_var.set(display_preferences_status(trace_color_var.get(), width, topo_label_color_var.get(), size));
}

}  // namespace karvel
