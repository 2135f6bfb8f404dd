// The simple modal dialog base.
//
// Two phases, because a C++ constructor cannot call the subclass's overrides:
// construct the dialog (store the initial values), then call run(), which
//   1. opens a top-level window with the title, transient to the parent and
//      placed over it;
//   2. creates a frame, lets the subclass build its fields in it (`body`) and
//      gives the keyboard focus to the widget that `body` returns;
//   3. adds the buttons "OK" and "Cancel" below it (`buttonbox`, which a subclass
//      may replace with buttons of its own wired to `ok_command()` and
//      `cancel_command()`); Return acts as OK, Escape and the close box as Cancel;
//   4. waits until the window is visible, takes the grab and blocks in
//      `tkwait window` until it closes; when the interpreter has a test hook,
//      the hook runs from that wait once focus and grab exist, and a dialog
//      still open after the hook and the idle-time scripts it queued is
//      cancelled;
//   5. on OK calls `validate`: false keeps the window open and puts the focus
//      back on the body's widget; true closes it and calls `apply`. Cancel
//      closes it without validating and gives the focus back to the parent.
// When the window closes, every Tcl command and variable of the dialog is
// deleted (they live in the dialog's own namespace).
#pragma once

#include <map>
#include <string>
#include <vector>

#include "platform/tcl_bridge.h"

namespace karvel {

class ModalDialog {
 public:
  ModalDialog(TclInterp& tk, std::string parent, std::string title);
  virtual ~ModalDialog();
  ModalDialog(const ModalDialog&) = delete;
  ModalDialog& operator=(const ModalDialog&) = delete;

  // Opens the dialog and returns once it has closed: true when it closed through
  // an accepted OK, false when cancelled or closed. Runs once per object.
  bool run();

  const std::string& title() const { return title_; }
  const std::string& parent() const { return parent_; }
  // The top-level window's path (valid while the dialog is open).
  const std::string& window() const { return window_; }
  bool is_open();

  // The two actions, as the buttons and keys perform them.
  void ok();
  void cancel();

  // For tests and for the hook: the fields a subclass exposed by key.
  std::vector<std::string> field_keys() const;
  // Sets the exposed field `key` (its variable) to `text`; throws
  // std::out_of_range for an unknown key.
  void set_field(const std::string& key, const std::string& text);
  std::string field(const std::string& key) const;

 protected:
  // Builds the fields inside `frame` (an existing themed frame, gridded by the
  // subclass as it likes) and returns the widget that gets the focus.
  virtual std::string body(const std::string& frame) = 0;
  // Builds the buttons inside `frame` (below the body). The default makes "OK"
  // and "Cancel" side by side.
  virtual void buttonbox(const std::string& frame);
  // Checks the fields after OK; false keeps the dialog open (show the reason in
  // a box first).
  virtual bool validate() { return true; }
  // Runs after an accepted OK, before the window closes.
  virtual void apply() {}

  TclInterp& tk() { return tk_; }
  // The dialog's own namespace (deleted at close).
  const std::string& ns() const { return ns_; }
  // Script texts for -command options of subclass buttons.
  const std::string& ok_command() const { return ok_command_; }
  const std::string& cancel_command() const { return cancel_command_; }

  // A new Tk string variable in the dialog's namespace.
  TkStringVar make_string_var(const std::string& name, std::string_view initial);
  // Declares a field that tests may read and set through `set_field`.
  void expose_field(const std::string& key, const TkStringVar& var);

 private:
  void close();

  TclInterp& tk_;
  std::string parent_;
  std::string title_;
  std::string ns_;
  std::string window_;
  std::string focus_widget_;
  std::string ok_command_;
  std::string cancel_command_;
  std::map<std::string, TkStringVar> fields_;
  std::vector<std::string> field_order_;
  bool started_ = false;
  bool accepted_ = false;
  bool closed_ = false;
};

}  // namespace karvel
