/*
 * Builds the project's JSON document from a snapshot, reads such a document back into ProjectData,
 * and converts the image path between its stored form and a file on disk. Reading also records how
 * integers were spelled and, when needed, the complete members of the manual segments. The writer
 * takes these records back through the snapshot's integer_texts and uses them where the value is
 * still the same, so loading and saving does not turn 5 into 5.0. Both directions address these
 * records by position, so the field orders in the parser and the writer must agree.
 */
#include "files/project_file.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <stdexcept>
#include <system_error>
#include <unistd.h>

#include "files/json.h"

namespace karvel {

// ---- paths -----------------------------------------------------------------

namespace {

// The parts are views into `path`, so the caller's text must outlive them. Empty parts are
// dropped: "/a//b/" gives "a" and "b", and whether the path was absolute has to be asked
// separately.
std::vector<std::string_view> split_components(std::string_view path) {
  std::vector<std::string_view> parts;
  std::size_t i = 0;
  while (i <= path.size()) {
    const std::size_t j = path.find('/', i);
    const std::size_t end = j == std::string_view::npos ? path.size() : j;
    if (end > i) parts.push_back(path.substr(i, end - i));
    if (j == std::string_view::npos) break;
    i = j + 1;
  }
  return parts;
}

bool is_absolute(std::string_view path) { return !path.empty() && path.front() == '/'; }

// Works on the text alone: the disk is not consulted and links are not resolved. "a/./b/../c"
// gives "a/c", "/../a" gives "/a", and "a/../../b" gives "../b".
std::string normalize_path(std::string_view path) {
  const bool absolute = is_absolute(path);
  std::vector<std::string_view> kept;
  for (std::string_view part : split_components(path)) {
    if (part == ".") continue;
    if (part == "..") {
      // A ".." cancels the part before it unless that part is itself a kept "..", which has
      // nothing left to cancel.
      if (!kept.empty() && kept.back() != "..") {
        kept.pop_back();
      } else if (!absolute) {
        kept.push_back(part);
      }  // ".." at the root stays at the root
      continue;
    }
    kept.push_back(part);
  }
  std::string out = absolute ? "/" : "";
  for (std::size_t i = 0; i < kept.size(); ++i) {
    if (i > 0) out += '/';
    out += kept[i];
  }
  // Reached when a relative path cancels out completely, as "a/.." does.
  if (out.empty()) out = ".";
  return out;
}

// Gives an empty text instead of throwing when the system cannot tell the working folder;
// absolute_path() then leaves a relative path relative.
std::string current_folder() {
  std::error_code ec;
  const auto cwd = std::filesystem::current_path(ec);
  return ec ? std::string() : cwd.string();
}

std::string absolute_path(std::string_view path) {
  if (is_absolute(path)) return normalize_path(path);
  const std::string cwd = current_folder();
  if (cwd.empty()) return normalize_path(path);
  return normalize_path(cwd + "/" + std::string(path));
}

// Parent of a normalised absolute path ("/" stays "/").
std::string parent_of(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

// The root "/" gives an empty text, since nothing follows its slash.
std::string last_component(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string join_path(const std::string& folder, const std::string& child) {
  // An absolute child replaces the folder altogether; _resolve_project_image_path() relies on this
  // for stored absolute paths.
  if (is_absolute(child)) return child;
  if (!folder.empty() && folder.back() == '/') return folder + child;
  return folder + "/" + child;
}

// Follows links. A folder, a missing file and an error while looking all give false; the
// error_code overload keeps the last from throwing.
bool is_existing_file(const std::string& path) {
  std::error_code ec;
  return std::filesystem::is_regular_file(path, ec);
}

}  // namespace

std::string _project_dir(const std::string& project_json_path) {
  return parent_of(absolute_path(project_json_path));
}

std::optional<std::string> _image_path_for_project_save(const std::optional<std::string>& image_path,
                                                        const std::string& project_json_path) {
  if (!image_path || image_path->empty()) return std::nullopt;
  const std::string folder = _project_dir(project_json_path);
  const std::string image = absolute_path(*image_path);

  // Comparing whole components rather than characters keeps /p/q2/a.png from counting as inside
  // /p/q.
  const auto base = split_components(folder);
  const auto target = split_components(image);
  std::size_t common = 0;
  while (common < base.size() && common < target.size() && base[common] == target[common]) ++common;
  if (common < base.size()) return last_component(image);  // the first component would be ".."

  std::string relative;
  for (std::size_t i = common; i < target.size(); ++i) {
    if (!relative.empty()) relative += '/';
    relative += target[i];
  }
  if (relative.empty()) return last_component(image);  // the folder itself: no file name inside it
  return relative;
}

// Cuts at either kind of slash, so a path stored in Windows style also works: "C:\maps\a.png"
// gives "a.png".
std::string stored_path_file_name(std::string_view stored_path) {
  const std::size_t sep = stored_path.find_last_of("/\\");
  return std::string(sep == std::string_view::npos ? stored_path : stored_path.substr(sep + 1));
}

// Tries three places in order: the stored absolute path, the stored path taken from the project's
// folder, then the bare file name in that folder. The last one finds an image that was moved along
// with its project: "/old/a.png" is found as /p/a.png when the project is in /p.
std::optional<std::string> _resolve_project_image_path(const std::optional<std::string>& stored_path,
                                                       const std::string& project_json_path) {
  if (!stored_path || stored_path->empty()) return std::nullopt;
  const std::string& stored = *stored_path;
  if (is_absolute(stored) && is_existing_file(stored)) return normalize_path(stored);

  const std::string folder = _project_dir(project_json_path);
  const std::string under_folder = normalize_path(join_path(folder, stored));
  if (is_existing_file(under_folder)) return under_folder;

  const std::string by_name = join_path(folder, stored_path_file_name(stored));
  if (is_existing_file(by_name)) return by_name;
  return std::nullopt;
}

// ---- writing -------------------------------------------------------------------

namespace {

// The kept text is used only while the number still equals the one read: "5" stays "5", but a
// value moved to 6 is written as "6.0". It also preserves integers beyond a double's precision:
// "9007199254740993" reads as ...992 yet is written unchanged. An empty text means the number was
// not an integer.
void write_number(JsonWriter& w, double value, const IntegerText* kept) {
  if (kept && !kept->text.empty() && kept->value == value) {
    w.value_number_text(kept->text);
  } else {
    w.value_double(value);
  }
}

template <std::size_t N>
const IntegerText* kept_at(const std::array<IntegerText, N>* texts, std::size_t i) {
  return texts ? &(*texts)[i] : nullptr;
}

}  // namespace

// The members come out in a fixed order, and absent optional parts are written as null rather than
// left out.
std::string build_project_document(const ProjectSnapshot& p) {
  const ProjectIntegerTexts* kept = p.integer_texts;
  JsonWriter w;
  w.begin_object();

  w.key("image_path");
  if (p.image_path) {
    w.value_string(*p.image_path);
  } else {
    w.value_null();
  }

  w.key("reference_points");
  w.begin_array();
  for (std::size_t i = 0; i < p.reference_points.size(); ++i) {
    const GeoRefPoint& r = p.reference_points[i];
    // Texts are matched to points by index. If a deletion shifts the points, the equality test in
    // write_number() still keeps a text from replacing a different number; points past the end of
    // the list have no texts.
    const std::array<IntegerText, 4>* texts =
        kept && i < kept->reference_points.size() ? &kept->reference_points[i] : nullptr;
    w.begin_object();
    w.key("name");
    w.value_string(r.name);
    w.key("x");
    write_number(w, r.x, kept_at(texts, 0));
    w.key("y");
    write_number(w, r.y, kept_at(texts, 1));
    w.key("lat");
    write_number(w, r.lat, kept_at(texts, 2));
    w.key("lon");
    write_number(w, r.lon, kept_at(texts, 3));
    w.end_object();
  }
  w.end_array();

  w.key("entry_point");
  if (p.entry_point) {
    const EntryPoint& e = *p.entry_point;
    const auto* texts = kept ? &kept->entry_point : nullptr;
    w.begin_object();
    w.key("x");
    write_number(w, e.x, kept_at(texts, 0));
    w.key("y");
    write_number(w, e.y, kept_at(texts, 1));
    w.key("lat");
    write_number(w, e.lat, kept_at(texts, 2));
    w.key("lon");
    write_number(w, e.lon, kept_at(texts, 3));
    w.end_object();
  } else {
    w.value_null();
  }

  w.key("scale_info");
  if (p.scale_info) {
    const ScaleInfo& s = *p.scale_info;
    const auto* texts = kept ? &kept->scale_info : nullptr;
    // The order must be that of `names` for "scale_info" in parse_project_document(), because the
    // kept texts are found by this index.
    const std::pair<const char*, double> fields[] = {
        {"x_h1", s.x_h1}, {"y_h1", s.y_h1}, {"x_h2", s.x_h2}, {"y_h2", s.y_h2},
        {"x_v1", s.x_v1}, {"y_v1", s.y_v1}, {"x_v2", s.x_v2}, {"y_v2", s.y_v2},
        {"distance_x_m", s.distance_x_m}, {"distance_y_m", s.distance_y_m}};
    w.begin_object();
    for (std::size_t i = 0; i < 10; ++i) {
      w.key(fields[i].first);
      write_number(w, fields[i].second, kept_at(texts, i));
    }
    w.end_object();
  } else {
    w.value_null();
  }

  w.key("station_coords");
  w.begin_object();
  for (const auto& [name, pos] : p.station_coords) {
    const std::array<IntegerText, 2>* texts = nullptr;
    if (kept && !kept->station_coords.empty()) {
      // Stations are matched by name, so adding or removing others does not disturb their texts.
      const auto it = kept->station_coords.find(name);
      if (it != kept->station_coords.end()) texts = &it->second;
    }
    w.key(name);
    w.begin_array();
    write_number(w, pos.x, kept_at(texts, 0));
    write_number(w, pos.y, kept_at(texts, 1));
    w.end_array();
  }
  w.end_object();

  w.key("manual_segments");
  w.begin_array();
  // Shots are only ever appended or deleted in the window, so the loaded ones
  // still held keep their order: matching them in one forward pass finds them.
  const std::vector<KeptShot>* kept_shots = kept && !kept->manual_segments.empty() ? &kept->manual_segments : nullptr;
  std::size_t next_kept = 0;
  for (const ManualSegment& seg : p.manual_segments) {
    const KeptShot* as_read = nullptr;
    if (kept_shots) {
      // With A, B, C kept, B deleted and D appended: A matches at 0, C is found at 2, and D finds
      // nothing. A shot without a match leaves next_kept where it was, so later shots can still
      // match, and each kept entry serves once.
      for (std::size_t k = next_kept; k < kept_shots->size(); ++k) {
        if ((*kept_shots)[k].segment == seg) {
          as_read = &(*kept_shots)[k];
          next_kept = k + 1;
          break;
        }
      }
    }
    w.begin_object();
    // A matched shot is written from its kept members, so members other than "dep" and "arr"
    // survive, in the order they were read.
    if (as_read) {
      for (const auto& [name, value] : as_read->members) {
        w.key(name);
        w.value_parsed(value);
      }
    } else {
      w.key("dep");
      w.value_string(seg.dep);
      w.key("arr");
      w.value_string(seg.arr);
    }
    w.end_object();
  }
  w.end_array();

  w.key("view");
  w.begin_object();
  w.key("zoom");
  // The view has no kept integer texts: a zoom read as 1 is written as 1.0.
  w.value_double(p.zoom);
  w.key("offset_x");
  w.value_double(p.offset_x);
  w.key("offset_y");
  w.value_double(p.offset_y);
  w.end_object();

  w.key("display_preferences");
  w.begin_object();
  w.key("trace_color_name");
  w.value_string(p.trace_color_name);
  w.key("trace_width_px");
  w.value_int(p.trace_width_px);
  w.key("topo_label_color_name");
  w.value_string(p.topo_label_color_name);
  w.key("topo_label_font_size");
  w.value_int(p.topo_label_font_size);
  w.end_object();

  w.end_object();
  return w.take();
}

// ---- reading ---------------------------------------------------------------------

namespace {

// The attribute tells the compiler that control does not return, so callers can use the checked
// value right after the test.
[[noreturn]] void refuse(const std::string& reason) { throw std::runtime_error(reason); }

std::string guillemets(std::string_view name) { return "« " + std::string(name) + " »"; }

// What was found instead of the expected value, for "(… trouvé)" in messages,
// agreeing in gender.
const char* found_text(const JsonValue& v) {
  switch (v.kind) {
    case JsonValue::Kind::Null: return "null trouvé";
    case JsonValue::Kind::Bool: return "un booléen trouvé";
    case JsonValue::Kind::Number: return "un nombre trouvé";
    case JsonValue::Kind::String: return "un texte trouvé";
    case JsonValue::Kind::Array: return "une liste trouvée";
    case JsonValue::Kind::Object: return "un objet trouvé";
  }
  return "une autre valeur trouvée";
}

// Integer texts are kept in their shortest form: "-0" reads as the integer 0.
IntegerText integer_text_of(const JsonValue& v, double value) {
  if (!v.is_integer()) return {};
  std::string text = v.text;
  if (text == "-0") text = "0";
  return {value, text};
}

// Reads a record object whose members must be exactly `names`; `place` names it
// in messages. Gives each member's value in `names` order (NaN for the text).
template <std::size_t N>
std::array<const JsonValue*, N> record_members(const JsonValue& obj, const std::array<const char*, N>& names,
                                               const std::string& place) {
  // The pointers lead into `obj`, which must stay alive and unchanged while the result is used.
  std::array<const JsonValue*, N> found{};
  for (const auto& [name, value] : obj.members) {
    bool known = false;
    for (std::size_t i = 0; i < N; ++i) {
      if (name == names[i]) {
        found[i] = &value;  // a later duplicate overrides an earlier one
        known = true;
      }
    }
    if (!known) refuse(place + " : membre inattendu " + guillemets(name) + ".");
  }
  // Runs after the scan, so an unexpected member is reported before a missing one; among missing
  // ones, the first in `names` order is named.
  for (std::size_t i = 0; i < N; ++i)
    if (!found[i]) refuse(place + " : membre " + guillemets(names[i]) + " manquant.");
  return found;
}

// Tests only the kind, so the tokens NaN, Infinity and -Infinity are accepted as numbers.
double number_member(const JsonValue* v, const char* name, const std::string& place) {
  if (!v->is_number())
    refuse(place + " : " + guillemets(name) + " doit être un nombre (" + found_text(*v) + ").");
  return v->number();
}

// nullptr means the member is absent, or null where that is allowed, and callers then skip that
// part. The message knows only two wordings, so `kind` must be Array or Object.
const JsonValue* container_member(const JsonValue& root, const char* name, JsonValue::Kind kind,
                                  bool null_allowed) {
  const JsonValue* v = root.find(name);
  if (!v) return nullptr;
  if (v->is_null() && null_allowed) return nullptr;
  if (v->kind != kind) {
    const char* wanted = kind == JsonValue::Kind::Array ? "une liste" : "un objet";
    refuse(guillemets(name) + " doit être " + wanted + (null_allowed ? " ou null" : "") + " (" +
           found_text(*v) + ").");
  }
  return v;
}

// A view value: a finite number, or a text that reads as one.
std::optional<double> view_value(const JsonValue* view, const char* name) {
  if (!view) return std::nullopt;
  const JsonValue* v = view->find(name);
  if (!v) return std::nullopt;
  std::optional<double> value;
  if (v->is_number()) {
    value = v->number();
  } else if (v->is_string()) {
    value = parse_decimal_text(v->text);
  }
  if (value && !std::isfinite(*value)) return std::nullopt;
  return value;
}

// A display size as stored, for the preference normalisers.
std::optional<PreferenceValue> size_value(const JsonValue* prefs, const char* name) {
  if (!prefs) return std::nullopt;
  const JsonValue* v = prefs->find(name);
  if (!v) return std::nullopt;
  std::optional<PreferenceValue> out(std::in_place);  // null: std::monostate
  if (v->kind == JsonValue::Kind::Bool) {
    out->emplace<bool>(v->boolean);
  } else if (v->kind == JsonValue::Kind::String) {
    out->emplace<std::string>(v->text);
  } else if (v->kind == JsonValue::Kind::Array || v->kind == JsonValue::Kind::Object) {
    out->emplace<OtherValue>();
  } else if (v->kind == JsonValue::Kind::Number) {
    long long i = 0;
    const auto res = std::from_chars(v->text.data(), v->text.data() + v->text.size(), i);
    // 3 becomes a long long. 3.0 becomes a double, as do integers too long for long long, such as
    // 99999999999999999999, for which from_chars reports an error.
    if (v->is_integer() && res.ec == std::errc() && res.ptr == v->text.data() + v->text.size()) {
      out->emplace<long long>(i);
    } else {
      out->emplace<double>(v->number());
    }
  }
  return out;
}

// An object's members in document order, each name once: at its first place,
// with its last value (as a later member overrides an earlier one).
std::vector<std::pair<std::string, JsonValue>> shot_members(const JsonValue& obj) {
  std::vector<std::pair<std::string, JsonValue>> out;
  for (const auto& [name, value] : obj.members) {
    const auto same = std::find_if(out.begin(), out.end(), [&](const auto& m) { return m.first == name; });
    if (same == out.end()) {
      out.emplace_back(name, value);
    } else {
      same->second = value;
    }
  }
  return out;
}

// A value that is not a text counts as missing rather than as an error.
std::optional<std::string> name_value(const JsonValue* prefs, const char* name) {
  if (!prefs) return std::nullopt;
  const JsonValue* v = prefs->find(name);
  if (!v || !v->is_string()) return std::nullopt;
  return v->text;
}

}  // namespace

// Throws std::runtime_error at the first thing it refuses, so a caller gets a complete ProjectData
// or none. Top-level members it does not know are ignored, unlike unknown members inside a point,
// the entry or the scale.
ProjectData parse_project_document(std::string_view text) {
  // Must live to the end of the function: the pointers found below lead into this tree.
  const JsonValue root = parse_json_document(text);
  if (!root.is_object())
    refuse(std::string("Le document n'est pas un objet JSON (") + found_text(root) + ").");

  ProjectData out;

  if (const JsonValue* v = root.find("image_path")) {
    if (v->is_string()) {
      out.image_path = v->text;
    } else if (!v->is_null()) {
      refuse(guillemets("image_path") + " doit être un texte ou null (" + found_text(*v) + ").");
    }
  }

  if (const JsonValue* list = container_member(root, "reference_points", JsonValue::Kind::Array, false)) {
    static constexpr std::array<const char*, 5> names = {"name", "x", "y", "lat", "lon"};
    out.reference_points.reserve(list->items.size());
    for (std::size_t i = 0; i < list->items.size(); ++i) {
      const JsonValue& item = list->items[i];
      // Counted from 1 in messages: the item at index 0 is "Point GPS n° 1".
      const std::string place = "Point GPS n° " + std::to_string(i + 1);
      if (!item.is_object()) refuse(place + " : un objet est attendu (" + found_text(item) + ").");
      const auto m = record_members(item, names, place);
      if (!m[0]->is_string())
        refuse(place + " : " + guillemets("name") + " doit être un texte (" + found_text(*m[0]) + ").");
      GeoRefPoint r{m[0]->text, number_member(m[1], "x", place), number_member(m[2], "y", place),
                    number_member(m[3], "lat", place), number_member(m[4], "lon", place)};
      // Pushed for each point, even when none of its numbers is an integer; skipping one would
      // shift the texts of all later points in the writer.
      out.integer_texts.reference_points.push_back({integer_text_of(*m[1], r.x), integer_text_of(*m[2], r.y),
                                                    integer_text_of(*m[3], r.lat),
                                                    integer_text_of(*m[4], r.lon)});
      out.reference_points.push_back(std::move(r));
    }
  }

  // An empty object means the same as null: no entry point, instead of a refusal for missing
  // members.
  if (const JsonValue* obj = container_member(root, "entry_point", JsonValue::Kind::Object, true);
      obj && !obj->members.empty()) {
    // This order fixes the indexes 0 to 3 under which build_project_document() looks up the kept
    // texts.
    static constexpr std::array<const char*, 4> names = {"x", "y", "lat", "lon"};
    const std::string place = "Entrée";
    const auto m = record_members(*obj, names, place);
    std::array<double, 4> v{};
    for (std::size_t i = 0; i < 4; ++i) {
      v[i] = number_member(m[i], names[i], place);
      out.integer_texts.entry_point[i] = integer_text_of(*m[i], v[i]);
    }
    out.entry_point = EntryPoint{v[0], v[1], v[2], v[3]};
  }

  if (const JsonValue* obj = container_member(root, "scale_info", JsonValue::Kind::Object, true);
      obj && !obj->members.empty()) {
    static constexpr std::array<const char*, 10> names = {"x_h1", "y_h1", "x_h2", "y_h2", "x_v1",
                                                          "y_v1", "x_v2", "y_v2", "distance_x_m",
                                                          "distance_y_m"};
    const std::string place = "Échelle";
    const auto m = record_members(*obj, names, place);
    std::array<double, 10> v{};
    for (std::size_t i = 0; i < 10; ++i) {
      v[i] = number_member(m[i], names[i], place);
      out.integer_texts.scale_info[i] = integer_text_of(*m[i], v[i]);
    }
    // Filled by position, so `names` must also follow the field order of ScaleInfo.
    out.scale_info = ScaleInfo{v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8], v[9]};
  }

  if (const JsonValue* obj = container_member(root, "station_coords", JsonValue::Kind::Object, false)) {
    for (const auto& [name, pos] : obj->members) {
      const std::string place = "Station " + guillemets(name);
      if (!pos.is_array() || pos.items.size() != 2 || !pos.items[0].is_number() || !pos.items[1].is_number())
        refuse(place + " : la position doit être une liste de deux nombres.");
      const double x = pos.items[0].number();
      const double y = pos.items[1].number();
      out.station_coords.set(name, Point{x, y});
      const IntegerText tx = integer_text_of(pos.items[0], x);
      const IntegerText ty = integer_text_of(pos.items[1], y);
      // One integer is enough to keep the pair; the other side then has an empty text and is
      // written as a double.
      if (!tx.text.empty() || !ty.text.empty()) {
        out.integer_texts.station_coords[name] = {tx, ty};
      } else {
        // With "A": [1, 2] followed by "A": [1.0, 2.0] the values are equal, so the texts left by
        // the first would make the writer put out 1 and 2.
        out.integer_texts.station_coords.erase(name);  // a later duplicate holds floats
      }
    }
  }

  if (const JsonValue* list = container_member(root, "manual_segments", JsonValue::Kind::Array, false)) {
    out.manual_segments.reserve(list->items.size());
    std::vector<KeptShot> kept_shots;
    bool plain_shots = true;
    for (std::size_t i = 0; i < list->items.size(); ++i) {
      const JsonValue& item = list->items[i];
      const std::string place = "Visée n° " + std::to_string(i + 1);
      if (!item.is_object()) refuse(place + " : un objet est attendu (" + found_text(item) + ").");
      ManualSegment seg;
      // Only these two members are required, and others are allowed, unlike in record_members().
      // find() takes the last duplicate, as shot_members() does, so the segment and its kept
      // members agree.
      for (const char* member : {"dep", "arr"}) {
        const JsonValue* v = item.find(member);
        if (!v) refuse(place + " : membre " + guillemets(member) + " manquant.");
        if (!v->is_string())
          refuse(place + " : " + guillemets(member) + " doit être un texte (" + found_text(*v) + ").");
        (std::string_view(member) == "dep" ? seg.dep : seg.arr) = v->text;
      }
      // Copies `seg`, so it has to come before the move into out.manual_segments.
      kept_shots.push_back({seg, shot_members(item)});
      // Stays true while every shot holds exactly "dep" then "arr", which is what the writer puts
      // out by itself.
      plain_shots = plain_shots && kept_shots.back().members.size() == 2 &&
                    kept_shots.back().members[0].first == "dep" && kept_shots.back().members[1].first == "arr";
      out.manual_segments.push_back(std::move(seg));
    }
    // One unusual shot makes the whole list kept, not just that shot. The writer matches equal
    // segments in order, so if a plain shot preceded an equal one with extra members and only the
    // latter were kept, the plain one would receive its extras.
    if (!plain_shots) out.integer_texts.manual_segments = std::move(kept_shots);
  }

  const JsonValue* view = container_member(root, "view", JsonValue::Kind::Object, false);
  // When "view" is absent, view_value() gets nullptr and gives none; choosing defaults is left to
  // the caller.
  out.zoom = view_value(view, "zoom");
  out.offset_x = view_value(view, "offset_x");
  out.offset_y = view_value(view, "offset_y");

  const JsonValue* prefs = container_member(root, "display_preferences", JsonValue::Kind::Object, false);
  out.trace_color_name = name_value(prefs, "trace_color_name");
  out.topo_label_color_name = name_value(prefs, "topo_label_color_name");
  // Sizes are passed on as stored, with neither range nor type checked here.
  out.trace_width_px = size_value(prefs, "trace_width_px");
  out.topo_label_font_size = size_value(prefs, "topo_label_font_size");

  return out;
}

}  // namespace karvel
