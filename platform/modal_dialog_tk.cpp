#include "platform/modal_dialog.h"

#include <algorithm>
#include <iostream>
#include <stdexcept>

namespace karvel {

ModalDialog::ModalDialog(TclInterp& tk, std::string parent, std::string title)
    : tk_(tk), parent_(std::move(parent)), title_(std::move(title)) {}

ModalDialog::~ModalDialog() {
  // run() normally cleans up; this covers a dialog whose run() threw.
  try {
    if (!window_.empty() && tk_.widget_exists(window_)) tk_.call({"destroy", window_});
    if (!ns_.empty()) tk_.delete_namespace(ns_);
  } catch (...) {
  }
}

bool ModalDialog::is_open() {
  if (closed_ || window_.empty()) return false;
  try {
    return tk_.widget_exists(window_);
  } catch (const TclError&) {
    return false;  // the whole application is gone
  }
}

TkStringVar ModalDialog::make_string_var(const std::string& name, std::string_view initial) {
  if (ns_.empty()) throw std::logic_error("ModalDialog: variables are made inside body()");
  return TkStringVar(tk_, ns_ + "::" + name, initial);
}

void ModalDialog::expose_field(const std::string& key, const TkStringVar& var) {
  if (fields_.emplace(key, var).second) field_order_.push_back(key);
  else fields_[key] = var;
}

std::vector<std::string> ModalDialog::field_keys() const { return field_order_; }

void ModalDialog::set_field(const std::string& key, const std::string& text) { fields_.at(key).set(text); }

std::string ModalDialog::field(const std::string& key) const { return fields_.at(key).get(); }

void ModalDialog::buttonbox(const std::string& frame) {
  const std::string ok_button = frame + ".ok";
  const std::string cancel_button = frame + ".cancel";
  tk_.call({"ttk::button", ok_button, "-text", "OK", "-width", 10, "-command", ok_command_, "-default", "active"});
  tk_.call({"ttk::button", cancel_button, "-text", "Cancel", "-width", 10, "-command", cancel_command_});
  tk_.call({"pack", ok_button, "-side", "left", "-padx", 5, "-pady", 5});
  tk_.call({"pack", cancel_button, "-side", "left", "-padx", 5, "-pady", 5});
}

bool ModalDialog::run() {
  if (started_) throw std::logic_error("ModalDialog::run() called twice");
  started_ = true;

  ns_ = tk_.new_namespace("dialog");
  // The namespace's counter makes the window path unique as well.
  const std::string leaf = ns_.substr(ns_.rfind(':') + 1);
  window_ = (parent_ == "." ? std::string() : parent_) + "." + leaf;

  tk_.call({"toplevel", window_});
  tk_.call({"wm", "withdraw", window_});
  const bool parent_shown = tk_.widget_exists(parent_) && tk_.call_bool({"winfo", "viewable", parent_});
  if (parent_shown) tk_.call({"wm", "transient", window_, parent_});
  tk_.call({"wm", "title", window_, title_});

  ok_command_ = tk_.create_command(ns_, "ok", [this](const CommandArgs&) { ok(); });
  cancel_command_ = tk_.create_command(ns_, "cancel", [this](const CommandArgs&) { cancel(); });

  const std::string body_frame = window_ + ".body";
  tk_.call({"ttk::frame", body_frame});
  focus_widget_ = body(body_frame);
  if (focus_widget_.empty()) focus_widget_ = window_;
  tk_.call({"pack", body_frame, "-padx", 5, "-pady", 5});

  const std::string button_frame = window_ + ".buttons";
  tk_.call({"ttk::frame", button_frame});
  buttonbox(button_frame);
  tk_.call({"pack", button_frame});

  tk_.call({"bind", window_, "<Return>", ok_command_});
  tk_.call({"bind", window_, "<Escape>", cancel_command_});
  tk_.call({"wm", "protocol", window_, "WM_DELETE_WINDOW", cancel_command_});

  // Over the parent when it is shown, else in the middle of the screen.
  tk_.call({"update", "idletasks"});
  const long long w = tk_.call_int({"winfo", "reqwidth", window_});
  const long long h = tk_.call_int({"winfo", "reqheight", window_});
  long long x = 0;
  long long y = 0;
  if (parent_shown) {
    x = tk_.call_int({"winfo", "rootx", parent_}) + (tk_.call_int({"winfo", "width", parent_}) - w) / 2;
    y = tk_.call_int({"winfo", "rooty", parent_}) + (tk_.call_int({"winfo", "height", parent_}) - h) / 2;
  } else {
    x = (tk_.call_int({"winfo", "screenwidth", window_}) - w) / 2;
    y = (tk_.call_int({"winfo", "screenheight", window_}) - h) / 2;
  }
  x = std::max(0LL, x);
  y = std::max(0LL, y);
  tk_.call({"wm", "geometry", window_, "+" + std::to_string(x) + "+" + std::to_string(y)});
  tk_.call({"wm", "deiconify", window_});

  tk_.call({"tkwait", "visibility", window_});
  tk_.call({"focus", focus_widget_});
  // Another application may hold the grab; the dialog still works without it.
  try {
    tk_.call({"grab", "set", window_});
  } catch (const TclError&) {
  }

  // The hook runs from the dialog's own wait, once the events that give the
  // focus are processed. A hook that fails cancels the dialog, and so does one
  // that leaves it open once its own idle-time scripts have run: a broken test
  // must fail, not wait forever. A failure goes to the background report.
  std::string hook_timer;
  std::string safety_timer;
  std::string safety_command;
  if (const auto& hook = tk_.modal_dialog_hook()) {
    const std::string hook_command =
        tk_.create_command(ns_, "test_hook", [this, hook, &safety_timer, &safety_command](const CommandArgs&) {
      try {
        // Let the window manager's round trips (focus, transient wrapper) land
        // before the test looks at the dialog.
        tk_.call({"update"});
        if (!is_open()) return;
        hook(*this);
      } catch (...) {
        if (is_open()) cancel();
        throw;
      }
      // What the hook itself queued for idle time runs first.
      if (is_open()) safety_timer = tk_.call({"after", "idle", safety_command});
    });
    safety_command = tk_.create_command(ns_, "test_hook_safety", [this](const CommandArgs&) {
      if (!is_open()) return;
      std::cerr << "Dialogue \"" << title_ << "\" laissé ouvert par le test : annulé." << std::endl;
      cancel();
    });
    hook_timer = tk_.call({"after", "idle", hook_command});
  }
  if (is_open()) tk_.call({"tkwait", "window", window_});
  for (const auto& timer : {hook_timer, safety_timer}) {
    if (!timer.empty()) tk_.call({"after", "cancel", timer});
  }

  // Outside of any of our own commands now: safe to delete them.
  tk_.delete_namespace(ns_);
  ns_.clear();
  return accepted_;
}

void ModalDialog::ok() {
  if (!is_open()) return;
  if (!validate()) {
    if (tk_.widget_exists(focus_widget_)) tk_.call({"focus", focus_widget_});
    return;
  }
  accepted_ = true;
  tk_.call({"wm", "withdraw", window_});
  tk_.call({"update", "idletasks"});
  apply();
  close();
}

void ModalDialog::cancel() {
  if (!is_open()) return;
  if (tk_.widget_exists(parent_)) tk_.call({"focus", parent_});
  close();
}

void ModalDialog::close() {
  closed_ = true;
  try {
    tk_.call({"grab", "release", window_});
  } catch (const TclError&) {
  }
  if (tk_.widget_exists(window_)) tk_.call({"destroy", window_});
}

}  // namespace karvel
