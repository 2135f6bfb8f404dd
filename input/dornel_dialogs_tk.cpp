/*
 * Builds the widgets of the four input dialogs and turns what is typed in them into answers. Each
 * constructor only stores the initial values; body() turns them into text, puts that text in Tk
 * variables and lays out a grid with labels in column 0 and entries in column 1. validate() reads
 * the same variables back, so it relies on body() having assigned them. The checking itself is
 * done by the toolkit-free field functions, and accept() turns their verdict into either a stored
 * answer or an error box.
 */
#include "input/dornel_dialogs.h"

#include <utility>
#include <vector>

#include "platform/tk_dialogs.h"

namespace karvel {
namespace {

// The error boxes belong to the main window, not to the dialog.
constexpr const char* kErrorOwner = ".";

// Each body makes, in this order, the labels top to bottom, the field
// variables, the entries top to bottom and the note: the entries' creation
// order is also their keyboard traversal order.
void add_labels(TclInterp& tk, const std::string& master, const std::vector<const char*>& labels) {
  // The index serves as both the widget's name suffix and its grid row. add_entries numbers its
  // rows the same way, so a body must list its labels and its variables in the same order for each
  // text to stand beside its own field.
  for (std::size_t i = 0; i < labels.size(); ++i) {
    const std::string label = master + ".label" + std::to_string(i);
    tk.call({"ttk::label", label, "-text", labels[i]});
    tk.call({"grid", label, "-row", static_cast<int>(i), "-column", 0, "-sticky", "w", "-padx", 5, "-pady", 5});
  }
}

void add_entries(TclInterp& tk, const std::string& master, const std::vector<const TkStringVar*>& vars,
                 int entry_width) {
  for (std::size_t i = 0; i < vars.size(); ++i) {
    const std::string entry = master + ".entry" + std::to_string(i);
    // Tk ties the entry to the variable by name, so the pointers in the list are needed only
    // during this call. The variable must already have been made, since its name is read here.
    tk.call({"ttk::entry", entry, "-textvariable", vars[i]->name(), "-width", entry_width});
    tk.call({"grid", entry, "-row", static_cast<int>(i), "-column", 1, "-padx", 5, "-pady", 5});
  }
}

// The caller passes the row just after its last field: 2 under two fields, 1 under a single one. A
// dialog that gains a field must move its note down too.
void add_note(TclInterp& tk, const std::string& master, int row, const char* note) {
  const std::string label = master + ".note";
  tk.call({"ttk::label", label, "-text", note, "-wraplength", 380, "-justify", "left"});
  // A two-element -pady gives different space above and below, here 4 pixels over the note and 2
  // under it. The column span lets the text run under both labels and entries.
  tk.call({"grid", label, "-row", row, "-column", 0, "-columnspan", 2, "-sticky", "w", "-padx", 5,
           "-pady", std::vector<std::string>{"4", "2"}});
}

// The returned flag becomes the result of validate(), and `result` is written only on success.
// After a failed check it keeps its former value, which is empty if no earlier check succeeded.
template <class Answer>
bool accept(TclInterp& tk, FieldCheck<Answer> check, std::optional<Answer>& result) {
  if (!check.answer) {
    show_error(tk, kErrorOwner, "Erreur", check.error);
    return false;
  }
  result = std::move(check.answer);
  return true;
}

}  // namespace

GeoPointDialog::GeoPointDialog(TclInterp& tk, const std::string& parent, const std::string& title,
                               DialogValue name, DialogValue lat, DialogValue lon)
    : ModalDialog(tk, parent, title),
      initial_name(std::move(name)),
      initial_lat(std::move(lat)),
      initial_lon(std::move(lon)) {}

std::string GeoPointDialog::body(const std::string& master) {
  add_labels(tk(), master, {"Nom", "Latitude WGS84", "Longitude WGS84"});
  // The variables are filled before the entries exist, so each entry shows its initial text as
  // soon as it is created. A number 6.0 appears as "6.0", while a text appears exactly as it was
  // given.
  name_var = make_string_var("name_var", dialog_value_text(initial_name));
  lat_var = make_string_var("lat_var", dialog_value_text(initial_lat));
  lon_var = make_string_var("lon_var", dialog_value_text(initial_lon));
  expose_field("name_var", name_var);
  expose_field("lat_var", lat_var);
  expose_field("lon_var", lon_var);
  add_entries(tk(), master, {&name_var, &lat_var, &lon_var}, 36);
  return master;
}

// The texts are read afresh at each attempt, so corrections made after an error box are taken into
// account. A blank name is no fault, as it becomes "Point"; only the two coordinates can be
// refused.
bool GeoPointDialog::validate() {
  return accept(tk(), validate_geo_point_fields(name_var.get(), lat_var.get(), lon_var.get()), result_data);
}

EntryDialog::EntryDialog(TclInterp& tk, const std::string& parent, const std::string& title,
                         DialogValue lat, DialogValue lon)
    : ModalDialog(tk, parent, title), initial_lat(std::move(lat)), initial_lon(std::move(lon)) {}

std::string EntryDialog::body(const std::string& master) {
  add_labels(tk(), master, {"Latitude WGS84", "Longitude WGS84"});
  lat_var = make_string_var("lat_var", dialog_value_text(initial_lat));
  lon_var = make_string_var("lon_var", dialog_value_text(initial_lon));
  expose_field("lat_var", lat_var);
  expose_field("lon_var", lon_var);
  add_entries(tk(), master, {&lat_var, &lon_var}, 36);
  return master;
}

// A decimal comma is accepted: "45,5" is read as 45.5. A latitude of "90" passes because the bound
// is included, while "90.1" gives the error box.
bool EntryDialog::validate() {
  return accept(tk(), validate_entry_fields(lat_var.get(), lon_var.get()), result_data);
}

ScaleXYDialog::ScaleXYDialog(TclInterp& tk, const std::string& parent, const std::string& title,
                             DialogValue distance_x_m, DialogValue distance_y_m)
    : ModalDialog(tk, parent, title),
      initial_distance_x_m(std::move(distance_x_m)),
      initial_distance_y_m(std::move(distance_y_m)) {}

std::string ScaleXYDialog::body(const std::string& master) {
  add_labels(tk(), master, {"Distance axe X (m)", "Distance axe Y / nord (m)"});
  dist_x_var = make_string_var("dist_x_var", dialog_value_text(initial_distance_x_m));
  dist_y_var = make_string_var("dist_y_var", dialog_value_text(initial_distance_y_m));
  expose_field("dist_x_var", dist_x_var);
  expose_field("dist_y_var", dist_y_var);
  add_entries(tk(), master, {&dist_x_var, &dist_y_var}, 30);
  add_note(tk(), master, 2, "Saisissez les distances reelles des axes X et Y du repere choisi dans l'image.");
  return master;
}

// Reading both distances comes before testing their range, so with "0" for X and "abc" for Y the
// fault shown is the unreadable Y, not the zero X.
bool ScaleXYDialog::validate() {
  return accept(tk(), validate_scale_xy_fields(dist_x_var.get(), dist_y_var.get()), result_data);
}

ScaleHorizontalDialog::ScaleHorizontalDialog(TclInterp& tk, const std::string& parent,
                                             const std::string& title, DialogValue distance_m)
    : ModalDialog(tk, parent, title), initial_distance_m(std::move(distance_m)) {}

std::string ScaleHorizontalDialog::body(const std::string& master) {
  add_labels(tk(), master, {"Distance gauche -> droite (m)"});
  dist_var = make_string_var("dist_var", dialog_value_text(initial_distance_m));
  expose_field("dist_var", dist_var);
  add_entries(tk(), master, {&dist_var}, 30);
  add_note(tk(), master, 1,
           "Mode 2 points : à utiliser si l'image est presque droite, avec nord vers le haut et "
           "pixels supposés carrés.");
  return master;
}

// "inf" can be read as a number but is still refused, since the distance must be finite; "0" and
// negative values are refused as well.
bool ScaleHorizontalDialog::validate() {
  return accept(tk(), validate_scale_horizontal_fields(dist_var.get()), result_data);
}

}  // namespace karvel
