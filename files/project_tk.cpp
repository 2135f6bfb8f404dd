// The project file commands of the main window: "Sauver projet JSON..." and
// "Charger projet JSON...". The document itself is made and checked by the core
// (files/project_file.h); these methods ask for the file and report.
#include <algorithm>
#include <memory>

#include "app/dornel_app.h"
#include "files/file_io.h"
#include "files/project_file.h"
#include "platform/tk_dialogs.h"

namespace karvel {

namespace {

const FileTypes PROJECT_FILE_TYPES = {{"Projet JSON", "*.json"}, {"Tous les fichiers", "*.*"}};

// Keeps what follows the last "/", so "/home/a/p.json" gives "p.json". A path without "/" comes
// back whole, and one that ends in "/" gives an empty text.
std::string file_name_of(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Keeps the stored name only when the option table knows it, so a missing or unknown name from a
// document never reaches the colour variables.
template <std::size_t N>
std::string color_name_or_default(const std::array<ColorOption, N>& options, const std::optional<std::string>& name,
                                  std::string_view fallback) {
  if (name && color_for_name(options, *name)) return *name;
  return std::string(fallback);
}

}  // namespace

// Reads the window's state without changing anything but the status text. Without a drawing there
// is nothing to save, and a cancelled file dialog ends the command silently.
void DornelAppV5::save_project() {
  if (!original_image) {
    show_info(tk, root, "Info", "Aucun projet à sauver.");
    return;
  }
  const std::optional<std::string> path =
      ask_save_filename(tk, root, "Sauver le projet", ".json", PROJECT_FILE_TYPES);
  if (!path || path->empty()) return;

  // This has to wait for the chosen path, because the stored name is relative to the project's
  // folder. Saving to /a/p.json, a drawing at /a/img/d.png is stored as "img/d.png", and one at
  // /b/d.png as "d.png".
  const std::optional<std::string> stored_image = _image_path_for_project_save(image_path, *path);
  // The snapshot holds the colour names by reference, so these locals must live until the document
  // is built.
  const std::string trace_color = trace_color_var.get();
  const std::string label_color = topo_label_color_var.get();
  // The values are matched to ProjectSnapshot's members by position. Zoom and the two offsets are
  // all doubles, so swapping them would still compile and store a wrong view. The last pointer may
  // be null, and every number is then written as a float.
  const ProjectSnapshot snapshot{stored_image,
                                 reference_points,
                                 entry_point,
                                 scale_info,
                                 station_coords,
                                 manual_segments,
                                 zoom,
                                 offset_x,
                                 offset_y,
                                 trace_color,
                                 _normalize_trace_width(PreferenceValue{trace_width_var.raw()}),
                                 label_color,
                                 _normalize_topo_label_font_size(PreferenceValue{topo_label_size_var.raw()}),
                                 _project_integer_texts.get()};
  const std::string document = build_project_document(snapshot);
  try {
    write_text_file_atomically(*path, document);
  } catch (const std::exception& e) {
    show_error(tk, root, "Erreur", std::string("Impossible de sauver le projet.\n\n") + e.what());
    return;
  }
  status_var.set("Projet sauvegardé : " + file_name_of(*path));
}

void DornelAppV5::load_project() {
  const std::optional<std::string> path = ask_open_filename(tk, root, "Charger un projet", PROJECT_FILE_TYPES);
  if (!path || path->empty()) return;

  // The whole document is checked before anything of the window changes.
  ProjectData data;
  // Reading and parsing share one handler, so a file that cannot be read and a malformed document
  // both end here with the window untouched.
  try {
    data = parse_project_document(read_whole_file(*path));
  } catch (const std::exception& e) {
    show_error(tk, root, "Erreur", std::string("Impossible de lire le projet.\n\n") + e.what());
    return;
  }

  // The drawing first: its loader resets the view, which the stored view then replaces.
  const std::optional<std::string> found = _resolve_project_image_path(data.image_path, *path);
  bool drawing_loaded = false;
  if (found) {
    // Success is judged from the window's state: a picture is held, its pixel pointer differs from
    // the one before the call, and image_path is the path asked for. An earlier picture left in
    // place keeps its pointer and does not count.
    const unsigned char* before = original_image ? original_image->data : nullptr;
    _load_image_path(*found);
    drawing_loaded = original_image && original_image->data != before && image_path == *found;
  }
  if (!drawing_loaded) {
    // Not found, or found but unreadable (the loader has said why): the window
    // keeps the stored name, so a later save cannot store another drawing's path.
    image_path = data.image_path;
    // Dropping the earlier picture keeps it from standing behind the loaded records. save_project
    // then refuses until a drawing is present.
    original_image.reset();
    // A project stored without a drawing name is no error, and an unreadable drawing has already
    // been reported, so only a name that led to no file is warned about.
    if (!found && data.image_path && !data.image_path->empty()) {
      show_warning(tk, root, "Image introuvable",
                   "L'image du projet est introuvable.\n\nAttendu dans le dossier du projet :\n" +
                       _project_dir(*path) + "\n\nNom enregistré : " + stored_path_file_name(*data.image_path));
    }
  }

  reference_points = std::move(data.reference_points);
  entry_point = data.entry_point;
  scale_info = data.scale_info;
  station_coords = std::move(data.station_coords);
  manual_segments = std::move(data.manual_segments);
  // These texts belong to the records just loaded, some by list position, so they are replaced
  // together with them.
  _project_integer_texts = std::make_shared<const ProjectIntegerTexts>(std::move(data.integer_texts));

  // A missing preference goes back to its default instead of keeping the window's current value,
  // unlike the view members below.
  trace_color_var.set(color_name_or_default(TRACE_COLOR_OPTIONS, data.trace_color_name, DEFAULT_TRACE_COLOR_NAME));
  trace_width_var.set(_normalize_trace_width(
      data.trace_width_px.value_or(PreferenceValue{static_cast<long long>(DEFAULT_TRACE_WIDTH_PX)})));
  topo_label_color_var.set(
      color_name_or_default(TOPO_LABEL_COLOR_OPTIONS, data.topo_label_color_name, DEFAULT_TOPO_LABEL_COLOR_NAME));
  topo_label_size_var.set(_normalize_topo_label_font_size(
      data.topo_label_font_size.value_or(PreferenceValue{static_cast<long long>(DEFAULT_TOPO_LABEL_FONT_SIZE)})));

  if (data.zoom) zoom = *data.zoom;
  if (data.offset_x) offset_x = *data.offset_x;
  if (data.offset_y) offset_y = *data.offset_y;
  // The clamp covers both a stored zoom and one kept from the window, and relies on min_zoom not
  // exceeding max_zoom.
  zoom = std::clamp(zoom, min_zoom, max_zoom);

  // The refreshes come after every assignment, so lists, labels and drawing are built from the new
  // project rather than a mix of two.
  cancel_trace_mode();
  _refresh_reference_list();
  _refresh_segments_table();
  _update_info_labels();
  _redraw();
  status_var.set("Projet chargé : " + file_name_of(*path));
}

}  // namespace karvel
