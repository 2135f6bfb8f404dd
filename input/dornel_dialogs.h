// The modal input dialogs: a GPS point's name and WGS84 position, the
// entrance's WGS84 position, and the real lengths of a two- or three-point scale.
//
// Each is a ModalDialog: construct it with the parent window, the title and the
// initial values, then run() it; once run() has returned, `result_data` holds
// the validated answer after "OK", none after "Cancel", Escape or the close box.
// The fields are checked by the core (input/dialog_fields.h): every field is
// read before any range test, the first fault is shown in one "Erreur" box owned
// by the main window, and the dialog stays open with the user's text in place.
#pragma once

#include <optional>
#include <string>

#include "input/dialog_fields.h"
#include "platform/modal_dialog.h"
#include "platform/tcl_bridge.h"

namespace karvel {

class GeoPointDialog : public ModalDialog {
 public:
  GeoPointDialog(TclInterp& tk, const std::string& parent, const std::string& title,
                 DialogValue name = std::string(), DialogValue lat = std::string(),
                 DialogValue lon = std::string());

  std::optional<GeoPointAnswer> result_data;
  DialogValue initial_name;
  DialogValue initial_lat;
  DialogValue initial_lon;

 protected:
  std::string body(const std::string& master) override;
  bool validate() override;

 private:
  TkStringVar name_var;
  TkStringVar lat_var;
  TkStringVar lon_var;
};

class EntryDialog : public ModalDialog {
 public:
  EntryDialog(TclInterp& tk, const std::string& parent, const std::string& title,
              DialogValue lat = std::string(), DialogValue lon = std::string());

  std::optional<EntryAnswer> result_data;
  DialogValue initial_lat;
  DialogValue initial_lon;

 protected:
  std::string body(const std::string& master) override;
  bool validate() override;

 private:
  TkStringVar lat_var;
  TkStringVar lon_var;
};

class ScaleXYDialog : public ModalDialog {
 public:
  ScaleXYDialog(TclInterp& tk, const std::string& parent, const std::string& title,
                DialogValue distance_x_m = std::string("1000"),
                DialogValue distance_y_m = std::string("1000"));

  std::optional<ScaleXYAnswer> result_data;
  DialogValue initial_distance_x_m;
  DialogValue initial_distance_y_m;

 protected:
  std::string body(const std::string& master) override;
  bool validate() override;

 private:
  TkStringVar dist_x_var;
  TkStringVar dist_y_var;
};

class ScaleHorizontalDialog : public ModalDialog {
 public:
  ScaleHorizontalDialog(TclInterp& tk, const std::string& parent, const std::string& title,
                        DialogValue distance_m = std::string("1000"));

  std::optional<ScaleHorizontalAnswer> result_data;
  DialogValue initial_distance_m;

 protected:
  std::string body(const std::string& master) override;
  bool validate() override;

 private:
  TkStringVar dist_var;
};

}  // namespace karvel

// The extraction settings dialog, the last dialog of this module, comes with
// the extraction library.
#include "extraction/extraction_dialog.h"
