// The export commands of the main window ("Exporter KML", "Exporter TROX") and
// the registration question with its two choosers. Documents and angles come
// from the core (files/exports.h); these methods ask, write and report.
#include <exception>

#include "app/dornel_app.h"
#include "files/exports.h"
#include "files/file_io.h"
#include "files/recalage.h"
#include "platform/tk_dialogs.h"

namespace karvel {

namespace {

// Splits on the last slash only, so "/home/a/cave.kml" gives "cave.kml" and a path without a slash
// comes back whole. Used for the status line, not to open anything.
std::string file_name_of(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Tk's main window is named ".", which already ends in the separator: "." gives ".karvel_choice",
// while a root ".main" gives ".main.karvel_choice". Adding a dot in both cases would give
// "..karvel_choice", which is not a child of the main window.
std::string child_path(const std::string& parent, const std::string& name) {
  return parent == "." ? "." + name : parent + "." + name;
}

}  // namespace

// ---- registration ------------------------------------------------------------

double DornelAppV5::_normalize_signed_angle_deg(double angle_deg) { return karvel::_normalize_signed_angle_deg(angle_deg); }

// The karvel:: prefix is needed because the method has the same name as the free function and
// hides it inside the class. With a ground azimuth of 10 and a drawing azimuth of 350, the
// difference of -340 is brought into range as 20.
double DornelAppV5::_compute_trox_recalage_declin_deg(const std::string& station_name, const GeoRefPoint& anchor_pt) {
  return karvel::_compute_trox_recalage_declin_deg(entry_point, scale_info, station_coords, station_name, anchor_pt);
}

LatLon DornelAppV5::_rotate_latlon_around_entry(double lat, double lon, double angle_deg) {
  return karvel::_rotate_latlon_around_entry(entry_point, lat, lon, angle_deg);
}

// Returns a copy, so the result stays usable if reference_points changes later. With several
// points of one name the first is returned; callers that must tell them apart need the index
// instead.
std::optional<GeoRefPoint> DornelAppV5::_find_reference_point_by_name(const std::string& name) {
  const std::optional<std::size_t> i = _find_reference_point_index_by_name(reference_points, name);
  if (!i) return std::nullopt;
  return reference_points[*i];
}

// For lists where the text alone identifies the entry, as with station names. The position is
// dropped, so a list that may hold duplicates has to use _ask_choice_dialog_entry.
std::optional<std::string> DornelAppV5::_ask_choice_dialog(const std::string& title, const std::string& prompt,
                                                           const std::vector<std::string>& choices,
                                                           const std::optional<std::string>& initial_value) {
  auto entry = _ask_choice_dialog_entry(title, prompt, choices, initial_value);
  if (!entry) return std::nullopt;
  return entry->first;
}

// Runs a modal chooser and returns the trimmed text with its position in `choices`, or nothing
// when the user cancels. Tk failures are thrown on to the caller after the window and its commands
// are removed.
std::optional<std::pair<std::string, int>> DornelAppV5::_ask_choice_dialog_entry(
    const std::string& title, const std::string& prompt, const std::vector<std::string>& choices,
    const std::optional<std::string>& initial_value) {
  // Must come before any widget is made: selecting entry 0 of an empty combobox is a Tcl error.
  // The caller sees the same result as for a cancelled dialog.
  if (choices.empty()) return std::nullopt;

  const std::string w = child_path(root, "karvel_choice");
  const std::string frame = w + ".frame";
  const std::string combo = frame + ".combo";
  const std::string buttons = frame + ".buttons";
  // The two button commands live in a namespace of their own, so that a single delete removes both
  // on the normal and on the failing path.
  const std::string dialog_ns = tk.new_namespace("choice");
  // Declared outside the try because both callbacks capture it by reference and it is returned
  // after the window is gone. It stays empty unless OK runs.
  std::optional<std::pair<std::string, int>> result;

  try {
    // Text and position are read before the destroy, since the combobox goes away with its window.
    // Destroying the window is also what ends the wait at the bottom of the try block.
    const std::string ok = tk.create_command(dialog_ns, "ok", [&](const CommandArgs&) {
      const std::string text = strip_unicode_space(tk.call({combo, "get"}));
      const int index = static_cast<int>(tk.call_int({combo, "current"}));
      result = std::make_pair(text, index);
      tk.call({"destroy", w});
    });
    const std::string cancel = tk.create_command(dialog_ns, "cancel", [&](const CommandArgs&) {
      result.reset();
      tk.call({"destroy", w});
    });

    tk.call({"toplevel", w});
    tk.call({"wm", "title", w, title});
    tk.call({"wm", "transient", w, root});
    tk.call({"wm", "resizable", w, 0, 0});
    tk.call({"ttk::frame", frame, "-padding", 12});
    tk.call({"grid", frame, "-row", 0, "-column", 0, "-sticky", "nsew"});
    tk.call({"ttk::label", frame + ".prompt", "-text", prompt, "-wraplength", 440, "-justify", "left"});
    tk.call({"grid", frame + ".prompt", "-row", 0, "-column", 0, "-sticky", "w"});
    // The readonly state limits the user to picking from the list, so the position normally
    // matches an entry of `choices`.
    tk.call({"ttk::combobox", combo, "-values", choices, "-state", "readonly", "-width", 56});
    tk.call({"grid", combo, "-row", 1, "-column", 0, "-sticky", "ew", "-pady", TclArg::list({8, 0})});
    // Falls back to the first entry when the initial value is missing or not in the list. With
    // "0", "1", "2" and an initial "2" the loop stops at 2; with "7" it ends without a match and 0
    // stays.
    std::size_t initial = 0;
    if (initial_value) {
      for (std::size_t i = 0; i < choices.size(); ++i) {
        if (choices[i] == *initial_value) {
          initial = i;
          break;
        }
      }
    }
    tk.call({combo, "current", initial});
    tk.call({"ttk::frame", buttons});
    tk.call({"grid", buttons, "-row", 2, "-column", 0, "-sticky", "e", "-pady", TclArg::list({10, 0})});
    tk.call({"ttk::button", buttons + ".ok", "-text", "OK", "-command", ok});
    tk.call({"grid", buttons + ".ok", "-row", 0, "-column", 0, "-padx", TclArg::list({0, 6})});
    tk.call({"ttk::button", buttons + ".cancel", "-text", "Cancel", "-command", cancel});
    tk.call({"grid", buttons + ".cancel", "-row", 0, "-column", 1});
    // Bound on the toplevel so that the keys work while the combobox has the focus: the bindings
    // of a toplevel also apply to the widgets inside it.
    tk.call({"bind", w, "<Return>", tk.command_script(ok)});
    tk.call({"bind", w, "<Escape>", tk.command_script(cancel)});
    tk.call({"wm", "protocol", w, "WM_DELETE_WINDOW", tk.command_script(cancel)});
    tk.call({"focus", combo});
    // A grab fails on a window that is not yet viewable, so the dialog has to be on screen before
    // the grab is set.
    tk.call({"tkwait", "visibility", w});
    tk.call({"grab", "set", w});
    // Runs the event loop until the window is destroyed, which is when the callbacks fire. The
    // locals they capture by reference stay alive because this method does not return before then.
    tk.call({"tkwait", "window", w});
  } catch (...) {
    // Removes a half-built dialog, and any grab it holds, so that the main window does not stay
    // blocked. A second failure here is swallowed so that the first exception is the one rethrown.
    try {
      if (tk.widget_exists(w)) tk.call({"destroy", w});
    } catch (...) {
    }
    tk.delete_namespace(dialog_ns);
    throw;
  }
  // After this the callbacks can no longer be called, which matters because they refer to locals
  // of this call.
  tk.delete_namespace(dialog_ns);
  return result;
}

// Has three outcomes: a default RecalageChoice when the user declines the registration, a filled
// one when both choosers are answered, and nullopt when the export must stop, whether by cancel or
// after an error already shown. Callers therefore return on nullopt without a message of their
// own.
std::optional<RecalageChoice> DornelAppV5::_ask_recalage_for_export(const std::string& export_name) {
  const std::string title = export_name == "KML" ? "Recalage KML" : "Recalage TROX/TRO";
  const std::string question =
      export_name == "KML"
          ? "Activer 'Recalage KML' pour cet export ?\n\nMode KML : l'entrée reste fixe (référence absolue).\n"
            "Le recalage applique une rotation autour de l'entrée, sans translation globale."
          : "Activer 'Recalage TROX/TRO' pour cet export ?";
  if (!ask_yes_no(tk, root, "Exporter " + export_name, question)) return RecalageChoice{};

  if (station_coords.empty()) {
    show_error(tk, root, "Erreur", "Aucune station topo disponible pour le recalage.");
    return std::nullopt;
  }
  if (reference_points.empty()) {
    show_error(tk, root, "Erreur", "Aucun point GPS de recalage disponible.");
    return std::nullopt;
  }

  // Proposes the current departure station, or "0" when there is none. If the map lacks that name,
  // the chooser preselects the first station in sorted order.
  const std::string initial =
      current_depart_name && !current_depart_name->empty() ? *current_depart_name : std::string("0");
  const std::optional<std::string> station =
      _ask_choice_dialog(title, "Station topo à recaler :", sorted_station_names(station_coords), initial);
  // Cancelling a chooser abandons the export; it does not fall back to an export without
  // registration.
  if (!station) return std::nullopt;
  const std::optional<Point> position = station_coords.find(*station);
  if (!position) {
    show_error(tk, root, "Erreur", "Station topo inconnue : " + *station);
    return std::nullopt;
  }

  // Filled in the order of reference_points, so a position in the chooser is also an index into
  // that vector. Sorting or filtering this list would break the lookup below.
  std::vector<std::string> gps_names;
  gps_names.reserve(reference_points.size());
  for (const GeoRefPoint& p : reference_points) gps_names.push_back(p.name);
  const auto chosen = _ask_choice_dialog_entry(title, "Point GPS de recalage cible :", gps_names);
  if (!chosen) return std::nullopt;
  // The entry the user picked, so that two points of the same name stay apart;
  // the name lookup only if the list no longer tells.
  std::optional<std::size_t> anchor_index;
  // The bounds are tested before the element is read, and a negative position means no list entry
  // is current. With two points named "P1" at 0 and 2, picking the second gives 2 here, whereas
  // the name lookup would give 0.
  if (chosen->second >= 0 && static_cast<std::size_t>(chosen->second) < reference_points.size() &&
      strip_unicode_space(reference_points[chosen->second].name) == chosen->first) {
    anchor_index = static_cast<std::size_t>(chosen->second);
  } else {
    anchor_index = _find_reference_point_index_by_name(reference_points, chosen->first);
  }
  if (!anchor_index) {
    show_error(tk, root, "Erreur", "Point GPS de recalage introuvable : " + chosen->first);
    return std::nullopt;
  }
  const GeoRefPoint& anchor = reference_points[*anchor_index];

  // The exports have checked the entrance and the scale, but the conversion
  // still refuses an entrance on a pole: say so rather than fail unseen.
  LatLon at_station;
  try {
    at_station = pixel_to_latlon(position->x, position->y);
  } catch (const std::exception& e) {
    show_error(tk, root, "Erreur", e.what());
    return std::nullopt;
  }
  // Target minus current position, in degrees: a GPS latitude of 45.0020 and a station at 45.0005
  // give +0.0015, a move to the north.
  const double delta_lat = anchor.lat - at_station.lat;
  const double delta_lon = anchor.lon - at_station.lon;
  RecalageChoice choice;
  choice.use_recalage = true;
  choice.recalage_shift = std::make_pair(delta_lat, delta_lon);
  choice.recalage_info = recalage_info_text(*station, anchor.name, delta_lat, delta_lon);
  choice.station_name = *station;
  // Stored by value, so the choice does not depend on reference_points once this method has
  // returned.
  choice.anchor_pt = anchor;
  choice.anchor_index = anchor_index;
  return choice;
}

// ---- documents ---------------------------------------------------------------

std::string DornelAppV5::build_kml(const std::optional<std::pair<double, double>>& recalage_shift,
                                   double recalage_rotation_deg) {
  // ExportState holds only references to the members, so it is built afresh for each document and
  // must not be kept beyond the call.
  const ExportState state{manual_segments, station_coords, entry_point, scale_info, image_path};
  return karvel::build_kml(state, _hex_to_kml_color(_get_trace_color()), _get_trace_width(), recalage_shift,
                           recalage_rotation_deg);
}

// Despite the parameter's name, the angle is passed as declin_deg and written as Declin; it is not
// the slope of a shot.
std::string DornelAppV5::build_trox(double trox_recalage_pente_deg) {
  const ExportState state{manual_segments, station_coords, entry_point, scale_info, image_path};
  return karvel::build_trox(state, trox_recalage_pente_deg, local_date_text());
}

// ---- export commands -----------------------------------------------------------

namespace {

// The two checks both exports open with, each reported in its own box.
bool has_shots_and_entrance(DornelAppV5& app) {
  if (app.manual_segments.empty()) {
    show_info(app.tk, app.root, "Info", "Aucun segment manuel à exporter.");
    return false;
  }
  if (!app._has_entry_coordinates()) {
    show_error(app.tk, app.root, "Erreur", "Définissez d'abord les coordonnées de l'entrée de la cavité.");
    return false;
  }
  return true;
}

}  // namespace

// Returns true only once the file is written. Checks and angle come before the file dialog, so
// that the user is not asked for a name when the export cannot go ahead.
bool DornelAppV5::export_kml() {
  if (!has_shots_and_entrance(*this)) return false;
  if (!_can_export_kml()) {
    show_error(tk, root, "Erreur", "Le KML nécessite l'entrée GPS et une échelle image.");
    return false;
  }
  const std::optional<RecalageChoice> choice = _ask_recalage_for_export("KML");
  if (!choice) return false;

  // Stays 0 without registration. Only the angle reaches the document: the shift in the choice is
  // not passed to build_kml, so the shots turn about the entrance and the entrance itself does not
  // move.
  double angle = 0.0;
  std::string info;
  if (choice->use_recalage) {
    if (!choice->station_name || !choice->anchor_pt) {
      show_error(tk, root, "Erreur", "Paramètres de recalage incomplets.");
      return false;
    }
    try {
      angle = _compute_trox_recalage_declin_deg(*choice->station_name, *choice->anchor_pt);
      info = kml_recalage_info_text(*choice->station_name, choice->anchor_pt->name, angle);
    } catch (const std::exception& e) {
      show_error(tk, root, "Erreur", std::string("Impossible de calculer la correction KML.\n\n") + e.what());
      return false;
    }
  }

  const std::optional<std::string> path = ask_save_filename(
      tk, root, "Exporter KML", ".kml", FileTypes{{"Fichier KML", "*.kml"}, {"Tous les fichiers", "*.*"}});
  // A cancelled file dialog ends the export without a message, whether it gives no path or an
  // empty one.
  if (!path || path->empty()) return false;
  try {
    // Built whole before the file is touched: a failed build leaves it as it was.
    const std::string document = build_kml(std::nullopt, choice->use_recalage ? angle : 0.0);
    write_text_file_atomically(*path, document);
  } catch (const std::exception& e) {
    show_error(tk, root, "Erreur", std::string("Impossible d'exporter le KML.\n\n") + e.what());
    return false;
  }

  if (choice->use_recalage) {
    status_var.set("KML exporté (recalé) : " + file_name_of(*path));
    show_info(tk, root, "Recalage KML", info);
  } else {
    status_var.set("KML exporté : " + file_name_of(*path));
  }
  return true;
}

// Follows the same order as the KML export, with a UTM conversion added before the file dialog.
// Returns true only after the file is written and the closing note has been shown.
bool DornelAppV5::export_trox() {
  if (!has_shots_and_entrance(*this)) return false;
  if (!_has_metric_calibration()) {
    show_error(tk, root, "Erreur",
               "Le TROX nécessite une échelle image (2 ou 3 points) pour calculer Long et Az. Les points GPS ne "
               "sont utilisés que sur demande pour le recalage export.");
    return false;
  }
  const std::optional<RecalageChoice> choice = _ask_recalage_for_export("TROX/TRO");
  if (!choice) return false;

  double angle = 0.0;
  if (choice->use_recalage) {
    if (!choice->station_name || !choice->anchor_pt) {
      show_error(tk, root, "Erreur", "Paramètres de recalage incomplets.");
      return false;
    }
    try {
      angle = _compute_trox_recalage_declin_deg(*choice->station_name, *choice->anchor_pt);
    } catch (const std::exception& e) {
      show_error(tk, root, "Erreur", std::string("Impossible de calculer la correction TROX.\n\n") + e.what());
      return false;
    }
  }

  UtmPosition utm;
  std::string x_km, y_km;
  // Relies on the entrance check at the top, since entry_point is dereferenced here. The texts
  // serve the closing note; six decimals of a kilometre are millimetres, so an easting of
  // 500123.4567 m reads 500.123457.
  try {
    utm = _latlon_to_utm(entry_point->lat, entry_point->lon);
    x_km = fixed_text(utm.easting / 1000.0, 6, "l'abscisse UTM de l'entrée");
    y_km = fixed_text(utm.northing / 1000.0, 6, "l'ordonnée UTM de l'entrée");
  } catch (const std::exception& e) {
    show_error(tk, root, "Erreur",
               std::string("Impossible de convertir l'entrée en UTM pour l'export TROX.\n\n") + e.what());
    return false;
  }

  const std::optional<std::string> path =
      ask_save_filename(tk, root, "Exporter TROX", ".trox",
                        FileTypes{{"Fichier VisualTopo", "*.trox"}, {"Fichier TRO", "*.tro"}, {"Tous les fichiers", "*.*"}});
  if (!path || path->empty()) return false;
  // Built completely before the write starts, so a shot or name that build_trox refuses leaves an
  // existing file untouched.
  std::string document;
  try {
    document = build_trox(angle);
  } catch (const std::exception& e) {
    show_error(tk, root, "Erreur", std::string("Impossible d'exporter le TROX.\n\n") + e.what());
    return false;
  }
  try {
    write_text_file_atomically(*path, document);
  } catch (const std::exception& e) {
    show_error(tk, root, "Erreur", std::string("Impossible d'exporter le TROX.\n\n") + e.what());
    return false;
  }
  status_var.set("TROX exporté : " + file_name_of(*path));

  // Zone number and hemisphere run together, as in "31N"; both versions of the note use it.
  const std::string zone = std::to_string(utm.zone) + utm.hemisphere;
  const std::string vt_note =
      "VisualTopo obligatoire : menu Cavité → Options → nord « Géographique » (pas magnétique). Ne pas activer la "
      "déclinaison magnétique automatique pour ce fichier.";
  if (choice->use_recalage) {
    // The angle is shown with its sign and four decimals, so 2.5 reads "+2.5000". fixed_text
    // throws on NaN or infinity, but build_trox has already refused such an angle by this point.
    const std::string text =
        choice->recalage_info + "\n\nCorrection TROX : DeclinAuto=M, Declin=" +
        fixed_text(angle, 4, "la correction d'orientation", true) +
        "° sur la ligne Param (VisualTopo lit la correction d’orientation sous ce nom ; ce n’est pas une "
        "déclinaison magnétique). Toutes les visées : Pte=0,00 (plan).\nAngle = azimut GPS (entrée → point GPS de "
        "recalage) − azimut sur l'image (entrée → station topo), nord géographique ; le signe vient seul de cette "
        "géométrie.\nEntrée TROX en UTM (km) : zone " +
        zone + ", X=" + x_km + ", Y=" + y_km + ".\nProjection : UTM / WGS84 zone " + zone + " (pas ED50).\n" + vt_note;
    show_info(tk, root, "Recalage TROX/TRO", text);
  } else {
    // The literal 0.0000 in this text matches the angle left at 0 above; the two have to be
    // changed together.
    const std::string text = "Entrée TROX en UTM (km) : zone " + zone + ", X=" + x_km + ", Y=" + y_km +
                             ".\nProjection : UTM / WGS84 zone " + zone +
                             " (pas ED50).\nSans recalage Karvel : DeclinAuto=M, Declin=0.0000, Pte=0.00 sur toutes "
                             "les visées (dont 0→0).\n" + vt_note;
    show_info(tk, root, "Export TROX", text);
  }
  return true;
}

}  // namespace karvel
