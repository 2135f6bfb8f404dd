// The bridge between our C++ code and one Tcl/Tk interpreter.
//
// Rules of the road, kept by this interface rather than by goodwill:
// - Every call passes each argument as its own Tcl object (Tcl_EvalObjv), so a
//   station named "[exec rm -rf ~]" stays a name: nothing from outside is ever
//   spliced into a script. `eval_fixed_script` exists for fixed text only.
// - A C++ callback becomes a Tcl command in one of our namespaces; its trampoline
//   catches every C++ exception and turns it into a Tcl error, so nothing unwinds
//   through Tcl's C frames.
// - A failed call (TCL_ERROR) throws karvel::TclError carrying the interpreter's
//   message and its error trace.
//
// This header deliberately does not include tcl.h or tk.h: their Xlib macros
// (None, Bool, Success) break Eigen, GoogleTest and RapidJSON, so window headers
// must stay free of them.
#pragma once

#include <cstddef>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

struct Tcl_Interp;
struct Tcl_Obj;

namespace karvel {

class ModalDialog;

// A Tcl call that answered TCL_ERROR. what() is the interpreter's result text;
// trace() the -errorinfo trace (empty when there is none).
class TclError : public std::runtime_error {
 public:
  explicit TclError(const std::string& message, std::string trace = {})
      : std::runtime_error(message), trace_(std::move(trace)) {}
  const std::string& trace() const noexcept { return trace_; }

 private:
  std::string trace_;
};

// One argument of a Tcl call: a text, an integer, a double, or a list of
// arguments. Holds a reference to its Tcl object; copies share it.
class TclArg {
 public:
  TclArg(const char* text);
  TclArg(std::string_view text);
  TclArg(const std::string& text);
  TclArg(int value);
  TclArg(long value);
  TclArg(long long value);
  TclArg(std::size_t value);
  TclArg(double value);
  // A Tcl list of texts (e.g. a padding pair or a tree view's column names).
  TclArg(const std::vector<std::string>& items);
  // A Tcl list of arbitrary arguments (nested lists allowed).
  static TclArg list(const std::vector<TclArg>& items);

  TclArg(const TclArg& other);
  TclArg& operator=(const TclArg& other);
  ~TclArg();

  Tcl_Obj* obj() const { return obj_; }

 private:
  explicit TclArg(Tcl_Obj* adopted);
  Tcl_Obj* obj_;
};

using TclArgs = std::vector<TclArg>;

// Arguments given to a C++ command, after the command's own name.
using CommandArgs = std::vector<std::string>;

// The fields that our bind scripts hand to an event handler. The scripts use
// only %x %y %D %b; `sequence` is the bound event's name (e.g. "<Button-4>"),
// given as fixed text by the binding itself. Fields that the toolkit reports as
// "??" for this kind of event read 0.
struct TkEvent {
  std::string sequence;
  int x = 0;
  int y = 0;
  int delta = 0;
  int num = 0;
};

// A test hook called by every modal dialog once its grab and keyboard focus
// exist. A test answers the dialog through it (set fields, press OK or Cancel).
using ModalDialogHook = std::function<void(ModalDialog&)>;

class TclInterp {
 public:
  // Creates an interpreter with Tcl and Tk loaded (Tcl_FindExecutable,
  // Tcl_CreateInterp, Tcl_Init, Tk_Init) and `interp bgerror` installed.
  // Throws TclError when Tk cannot start (for instance without a display).
  // Never touches the C locale: numbers must print with a point.
  static std::unique_ptr<TclInterp> create_with_tk();

  // Deletes the interpreter (and with it every widget and command of ours).
  ~TclInterp();
  TclInterp(const TclInterp&) = delete;
  TclInterp& operator=(const TclInterp&) = delete;

  Tcl_Interp* raw() const { return interp_; }

  // Calls one command, each argument its own object. Returns the result as text.
  // Throws TclError on TCL_ERROR.
  std::string call(const TclArgs& args);
  std::string call(std::initializer_list<TclArg> args) { return call(TclArgs(args)); }
  // The same, with the result read as a Tcl list, an integer, a double or a
  // boolean (throws TclError when it does not read as one).
  std::vector<std::string> call_list(const TclArgs& args);
  long long call_int(const TclArgs& args);
  double call_double(const TclArgs& args);
  bool call_bool(const TclArgs& args);

  // Evaluates fixed script text at global level. Only for literal text written in
  // our sources: never build its argument from data.
  std::string eval_fixed_script(std::string_view script);

  // Processes pending events and idle callbacks ("update").
  void update();

  // Whether a widget path names an existing window ("winfo exists").
  bool widget_exists(const std::string& path);

  // A new namespace of ours, "::karvel::<stem><n>", created now; each call on the
  // same interpreter gives a fresh one.
  std::string new_namespace(std::string_view stem);
  // Deletes a namespace with its commands and variables (no-op when gone).
  void delete_namespace(const std::string& ns);

  // Registers `fn` as the Tcl command `ns`::`name` and returns its fully
  // qualified name, fit to be used as a -command script as it is. The trampoline
  // turns any C++ exception into TCL_ERROR with the exception's message.
  std::string create_command(const std::string& ns, const std::string& name,
                             std::function<void(const CommandArgs&)> fn);
  // The same for a command that gives a result text.
  std::string create_command_with_result(const std::string& ns, const std::string& name,
                                         std::function<std::string(const CommandArgs&)> fn);
  void delete_command(const std::string& qualified_name);

  // Binds `sequence` on `target` (a widget path, a class or "all") to a new
  // command `ns`::`name` that receives the event's fields. The bind script is a
  // properly quoted list of the command name, the fixed sequence and %x %y %D %b.
  void bind_event(const std::string& target, const std::string& sequence, const std::string& ns,
                  const std::string& name, std::function<void(const TkEvent&)> handler);

  // A script text that calls `command` with fixed extra words, quoted as a list.
  std::string command_script(const std::string& command, const std::vector<std::string>& words = {});

  // Tk variables: text of the global variable `name` (qualified names advised).
  // get_var throws TclError when the variable does not exist.
  void set_var(const std::string& name, const TclArg& value);
  std::string get_var(const std::string& name);
  bool var_exists(const std::string& name);
  void unset_var(const std::string& name);

  // The modal dialog test hook (none by default). Kept per interpreter, so
  // tests running one interpreter each never see each other's hook.
  void set_modal_dialog_hook(ModalDialogHook hook) { dialog_hook_ = std::move(hook); }
  const ModalDialogHook& modal_dialog_hook() const { return dialog_hook_; }

 private:
  explicit TclInterp(Tcl_Interp* interp);
  void install_bgerror();
  TclError last_error();

  Tcl_Interp* interp_;
  unsigned long long namespace_counter_ = 0;
  ModalDialogHook dialog_hook_;
};

// Reads a Tcl integer field of an event; "??" and other non-numbers give 0.
int parse_event_int(const std::string& text);

// Typed handles on Tcl variables, so widgets bound with -textvariable or
// -variable follow. A handle does not own its variable: the variable lives until
// its namespace is deleted (the window's or the dialog's).
class TkStringVar {
 public:
  TkStringVar() = default;
  TkStringVar(TclInterp& tk, std::string qualified_name, std::string_view initial);
  const std::string& name() const { return name_; }
  std::string get() const;
  void set(std::string_view value) const;

 private:
  TclInterp* tk_ = nullptr;
  std::string name_;
};

class TkIntVar {
 public:
  TkIntVar() = default;
  TkIntVar(TclInterp& tk, std::string qualified_name, long long initial);
  const std::string& name() const { return name_; }
  // The value as an integer; throws TclError when the variable does not hold one.
  long long get() const;
  // The value exactly as the variable holds it, whatever it is.
  std::string raw() const;
  void set(long long value) const;

 private:
  TclInterp* tk_ = nullptr;
  std::string name_;
};

class TkDoubleVar {
 public:
  TkDoubleVar() = default;
  TkDoubleVar(TclInterp& tk, std::string qualified_name, double initial);
  const std::string& name() const { return name_; }
  double get() const;
  std::string raw() const;
  void set(double value) const;

 private:
  TclInterp* tk_ = nullptr;
  std::string name_;
};

class TkBoolVar {
 public:
  TkBoolVar() = default;
  TkBoolVar(TclInterp& tk, std::string qualified_name, bool initial);
  const std::string& name() const { return name_; }
  bool get() const;
  void set(bool value) const;

 private:
  TclInterp* tk_ = nullptr;
  std::string name_;
};

}  // namespace karvel
