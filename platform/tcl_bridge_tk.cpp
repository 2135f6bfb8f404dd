/*
 * Runs Tcl/Tk from C++: arguments go in as reference-counted Tcl objects, results come back as C++
 * strings or numbers, and Tcl errors come back as thrown TclError. In the other direction, C++
 * callbacks become Tcl commands through a trampoline that turns their arguments into strings and
 * their exceptions into Tcl errors. The interpreter's one result slot is shared state, so a result
 * or error message must be read before another command overwrites it. Typed variables keep a plain
 * pointer to the interpreter and must not be used after it is gone. Dialogs are ordinary commands
 * sent down the same path.
 */
#include "platform/tcl_bridge.h"

#include <charconv>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <limits>

#include "platform/tk_dialogs.h"

// Last: its Xlib macros must not leak into anything included above.
#include <tcl.h>
#include <tk.h>

namespace karvel {

// ---------------------------------------------------------------------------
// Arguments

TclArg::TclArg(Tcl_Obj* adopted) : obj_(adopted) { Tcl_IncrRefCount(obj_); }

// The string_view is measured up to the terminating NUL, so the pointer must be non-null and
// terminated.
TclArg::TclArg(const char* text) : TclArg(std::string_view(text)) {}

// The length is passed explicitly, so the view needs no terminator; Tcl copies the bytes.
TclArg::TclArg(std::string_view text)
    : TclArg(Tcl_NewStringObj(text.data(), static_cast<int>(text.size()))) {}

TclArg::TclArg(const std::string& text) : TclArg(std::string_view(text)) {}

TclArg::TclArg(int value) : TclArg(Tcl_NewIntObj(value)) {}

TclArg::TclArg(long value) : TclArg(Tcl_NewWideIntObj(static_cast<Tcl_WideInt>(value))) {}

TclArg::TclArg(long long value) : TclArg(Tcl_NewWideIntObj(static_cast<Tcl_WideInt>(value))) {}

TclArg::TclArg(std::size_t value) : TclArg(Tcl_NewWideIntObj(static_cast<Tcl_WideInt>(value))) {}

TclArg::TclArg(double value) : TclArg(Tcl_NewDoubleObj(value)) {}

// Each string becomes one list element whatever spaces or braces it holds. The list was created a
// moment ago and has a single reference, which Tcl requires before it may be appended to.
TclArg::TclArg(const std::vector<std::string>& items) : TclArg(Tcl_NewListObj(0, nullptr)) {
  for (const auto& item : items) {
    Tcl_ListObjAppendElement(nullptr, obj_,
                             Tcl_NewStringObj(item.data(), static_cast<int>(item.size())));
  }
}

// Appending shares the items' objects and adds a reference to each, so a nested list stays a
// single element and the items may be destroyed afterwards.
TclArg TclArg::list(const std::vector<TclArg>& items) {
  TclArg out(Tcl_NewListObj(0, nullptr));
  for (const auto& item : items) Tcl_ListObjAppendElement(nullptr, out.obj_, item.obj_);
  return out;
}

TclArg::TclArg(const TclArg& other) : obj_(other.obj_) { Tcl_IncrRefCount(obj_); }

// The new reference is taken before the old one is dropped, so when two arguments already share
// one object its count goes 2, 3, 2 and the object stays alive throughout.
TclArg& TclArg::operator=(const TclArg& other) {
  if (this != &other) {
    Tcl_IncrRefCount(other.obj_);
    Tcl_DecrRefCount(obj_);
    obj_ = other.obj_;
  }
  return *this;
}

TclArg::~TclArg() { Tcl_DecrRefCount(obj_); }

// ---------------------------------------------------------------------------
// Command trampolines

namespace {

// Tcl hands a command only one untyped pointer, so the std::function lives on the heap in this
// box. The Tcl command owns it, and delete_box frees it.
struct CommandBox {
  std::function<std::string(const CommandArgs&)> fn;
};

// Copies by length into a string of its own, so the text stays valid after Tcl changes or frees
// the object.
std::string obj_text(Tcl_Obj* obj) {
  int length = 0;
  const char* bytes = Tcl_GetStringFromObj(obj, &length);
  return std::string(bytes, static_cast<std::size_t>(length));
}

void set_result_text(Tcl_Interp* interp, std::string_view text) {
  Tcl_SetObjResult(interp, Tcl_NewStringObj(text.data(), static_cast<int>(text.size())));
}

// Nothing may unwind through Tcl's C frames: every exception becomes TCL_ERROR.
int trampoline(ClientData data, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  auto* box = static_cast<CommandBox*>(data);
  try {
    CommandArgs args;
    // The command's own name is objv[0] and is not passed on; the guard keeps a zero objc from
    // turning into a huge unsigned size.
    args.reserve(objc > 0 ? static_cast<std::size_t>(objc - 1) : 0);
    for (int i = 1; i < objc; ++i) args.push_back(obj_text(objv[i]));
    // Set after the callback returns, so it replaces whatever result the callback's own Tcl calls
    // left behind.
    set_result_text(interp, box->fn(args));
    return TCL_OK;
  } catch (const TclError& e) {
    // Only the message goes back as the result; Tcl builds a fresh errorInfo trace as the error
    // travels up.
    set_result_text(interp, e.what());
    return TCL_ERROR;
  } catch (const std::exception& e) {
    set_result_text(interp, e.what());
    return TCL_ERROR;
  } catch (...) {
    set_result_text(interp, "erreur inconnue");
    return TCL_ERROR;
  }
}

// Tcl calls this when the command is deleted, replaced, or lost with its namespace or interpreter.
void delete_box(ClientData data) { delete static_cast<CommandBox*>(data); }

// Errors of commands after start-up: written with their trace to standard error,
// and the event loop goes on (Tk's default handler would open a dialog).
int bgerror_handler(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  // Tcl appends two words to the handler's command: the error message, then a dictionary of return
  // options that holds the trace.
  std::string message = objc > 1 ? obj_text(objv[1]) : std::string();
  std::string trace;
  if (objc > 2) {
    Tcl_Obj* key = Tcl_NewStringObj("-errorinfo", -1);
    Tcl_IncrRefCount(key);
    Tcl_Obj* value = nullptr;
    // A missing key still returns TCL_OK but leaves value null, so both are tested. The value is
    // borrowed from the dictionary: it is copied here and its reference count is left alone.
    if (Tcl_DictObjGet(interp, objv[2], key, &value) == TCL_OK && value != nullptr) {
      trace = obj_text(value);
    }
    Tcl_DecrRefCount(key);
  }
  std::cerr << "Erreur dans une commande : " << message << '\n';
  if (!trace.empty()) std::cerr << trace << '\n';
  std::cerr.flush();
  // Clears any message a failed dictionary lookup left in the interpreter.
  Tcl_ResetResult(interp);
  return TCL_OK;
}

}  // namespace

int parse_event_int(const std::string& text) {
  long long value = 0;
  const char* first = text.data();
  const char* last = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(first, last, value);
  // Stopping before the end means trailing characters, and a number too large even for long long
  // reports an error; both give 0.
  if (ec != std::errc() || ptr != last) return 0;
  if (value > std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
  if (value < std::numeric_limits<int>::min()) return std::numeric_limits<int>::min();
  return static_cast<int>(value);
}

// ---------------------------------------------------------------------------
// The interpreter

std::unique_ptr<TclInterp> TclInterp::create_with_tk() {
  // Tcl wants the executable's name once to find its library; passing none lets
  // it use the running program. Idempotent.
  Tcl_FindExecutable(nullptr);
  Tcl_Interp* interp = Tcl_CreateInterp();
  // Wrapped at once, so that if an initialisation below throws, the destructor deletes the
  // interpreter. The error copies its texts before that happens.
  std::unique_ptr<TclInterp> out(new TclInterp(interp));
  // Tcl's own library has to be loaded before Tk, whose start-up scripts rely on it.
  if (Tcl_Init(interp) != TCL_OK) throw out->last_error();
  if (Tk_Init(interp) != TCL_OK) throw out->last_error();
  out->install_bgerror();
  return out;
}

TclInterp::TclInterp(Tcl_Interp* interp) : interp_(interp) {}

TclInterp::~TclInterp() {
  if (interp_ != nullptr) {
    // Destroying "." first lets Tk tear its windows down while the interpreter
    // still works; errors here no longer matter to anyone.
    if (Tk_MainWindow(interp_) != nullptr) {
      // Evaluated directly rather than through call(), which throws on error; an exception leaving
      // a destructor would end the program.
      Tcl_Obj* words[2] = {Tcl_NewStringObj("destroy", -1), Tcl_NewStringObj(".", -1)};
      // Tcl_EvalObjv needs words that already hold a reference; new objects start at zero.
      for (auto* w : words) Tcl_IncrRefCount(w);
      Tcl_EvalObjv(interp_, 2, words, TCL_EVAL_GLOBAL);
      for (auto* w : words) Tcl_DecrRefCount(w);
    }
    // Deleting the interpreter deletes its commands too, and so frees their CommandBox objects.
    Tcl_DeleteInterp(interp_);
  }
}

// Copies the result and the global errorInfo trace into an exception. Call it straight after the
// failure, since the next command replaces the result.
TclError TclInterp::last_error() {
  std::string message = Tcl_GetStringResult(interp_);
  const char* info = Tcl_GetVar2(interp_, "errorInfo", nullptr, TCL_GLOBAL_ONLY);
  return TclError(message, info != nullptr ? std::string(info) : std::string());
}

void TclInterp::install_bgerror() {
  // The command must exist before it is named as the handler. It carries no client data, so it
  // needs no delete callback.
  Tcl_CreateObjCommand(interp_, "::karvel::_bgerror", bgerror_handler, nullptr, nullptr);
  call({"interp", "bgerror", "", "::karvel::_bgerror"});
}

// Runs one command from ready-made words. Nothing is parsed or substituted, so a title such as "$x
// [y]" reaches the command unchanged as one word. The result stays in the interpreter after the
// return, and the typed variants below read it from there.
std::string TclInterp::call(const TclArgs& args) {
  std::vector<Tcl_Obj*> words;
  words.reserve(args.size());
  for (const auto& a : args) words.push_back(a.obj());
  // The TclArgs keep their references for the whole call.
  const int rc = Tcl_EvalObjv(interp_, static_cast<int>(words.size()), words.data(), TCL_EVAL_GLOBAL);
  // Other completion codes, such as a stray break, count as success.
  if (rc == TCL_ERROR) throw last_error();
  return obj_text(Tcl_GetObjResult(interp_));
}

std::vector<std::string> TclInterp::call_list(const TclArgs& args) {
  call(args);
  Tcl_Obj* result = Tcl_GetObjResult(interp_);
  // The element array points into the list object, so the list needs its own reference while the
  // elements are copied out.
  Tcl_IncrRefCount(result);
  int count = 0;
  Tcl_Obj** items = nullptr;
  if (Tcl_ListObjGetElements(interp_, result, &count, &items) != TCL_OK) {
    // The reference is dropped on this path too; the conversion's error message is already the
    // interpreter's result.
    Tcl_DecrRefCount(result);
    throw last_error();
  }
  std::vector<std::string> out;
  out.reserve(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) out.push_back(obj_text(items[i]));
  Tcl_DecrRefCount(result);
  return out;
}

// Converts the result object left by call(), not the returned text. A result that isn't an integer
// throws with Tcl's own message.
long long TclInterp::call_int(const TclArgs& args) {
  call(args);
  Tcl_WideInt value = 0;
  if (Tcl_GetWideIntFromObj(interp_, Tcl_GetObjResult(interp_), &value) != TCL_OK) throw last_error();
  return static_cast<long long>(value);
}

double TclInterp::call_double(const TclArgs& args) {
  call(args);
  double value = 0.0;
  if (Tcl_GetDoubleFromObj(interp_, Tcl_GetObjResult(interp_), &value) != TCL_OK) throw last_error();
  return value;
}

// Accepts Tcl's boolean spellings, such as 1, yes, true and on, as well as numbers.
bool TclInterp::call_bool(const TclArgs& args) {
  call(args);
  int value = 0;
  if (Tcl_GetBooleanFromObj(interp_, Tcl_GetObjResult(interp_), &value) != TCL_OK) throw last_error();
  return value != 0;
}

// Unlike call(), this parses its text: $, [ ] and ; take effect. Values that vary belong in
// call(), where they stay plain words.
std::string TclInterp::eval_fixed_script(std::string_view script) {
  const int rc = Tcl_EvalEx(interp_, script.data(), static_cast<int>(script.size()), TCL_EVAL_GLOBAL);
  if (rc == TCL_ERROR) throw last_error();
  return obj_text(Tcl_GetObjResult(interp_));
}

// Runs pending events as well as redraws, so bound handlers may be called before this returns.
void TclInterp::update() { call({"update"}); }

bool TclInterp::widget_exists(const std::string& path) {
  return call_bool({"winfo", "exists", path});
}

// Numbers come from one counter shared by all stems: with it at 4, "dlg" gives ::karvel::dlg5. The
// existence check is still needed, because stem "a1" with 2 and stem "a" with 12 spell the same
// name.
std::string TclInterp::new_namespace(std::string_view stem) {
  std::string ns;
  do {
    ns = "::karvel::" + std::string(stem) + std::to_string(++namespace_counter_);
  } while (call_bool({"namespace", "exists", ns}));
  // Evaluating an empty script is what creates the namespace.
  call({"namespace", "eval", ns, ""});
  return ns;
}

// Commands and variables inside go with it, which frees the callbacks' boxes. The check makes a
// second deletion do nothing, where Tcl would raise an error.
void TclInterp::delete_namespace(const std::string& ns) {
  if (call_bool({"namespace", "exists", ns})) call({"namespace", "delete", ns});
}

// Registers fn as ns::name and returns that full name. If the name is taken, Tcl deletes the old
// command and its box first.
std::string TclInterp::create_command_with_result(const std::string& ns, const std::string& name,
                                                  std::function<std::string(const CommandArgs&)> fn) {
  const std::string qualified = ns + "::" + name;
  auto* box = new CommandBox{std::move(fn)};
  if (Tcl_CreateObjCommand(interp_, qualified.c_str(), trampoline, box, delete_box) == nullptr) {
    // With no command created, Tcl has not taken the box, so it is freed here.
    delete box;
    throw TclError("impossible de créer la commande " + qualified);
  }
  return qualified;
}

// The wrapper returns an empty string, so the Tcl command has an empty result whatever the
// callback called meanwhile.
std::string TclInterp::create_command(const std::string& ns, const std::string& name,
                                      std::function<void(const CommandArgs&)> fn) {
  return create_command_with_result(ns, name, [fn = std::move(fn)](const CommandArgs& args) {
    fn(args);
    return std::string();
  });
}

// The return code is ignored, so deleting an unknown command does nothing.
void TclInterp::delete_command(const std::string& qualified_name) {
  Tcl_DeleteCommand(interp_, qualified_name.c_str());
}

// Lets Tcl's list formatting do the quoting: words "a b" and "" after command go become go {a b}
// {}. Evaluated as a script, that gives back exactly the same words.
std::string TclInterp::command_script(const std::string& command, const std::vector<std::string>& words) {
  std::vector<std::string> all;
  all.reserve(words.size() + 1);
  all.push_back(command);
  all.insert(all.end(), words.begin(), words.end());
  TclArg list(all);
  return obj_text(list.obj());
}

void TclInterp::bind_event(const std::string& target, const std::string& sequence, const std::string& ns,
                           const std::string& name, std::function<void(const TkEvent&)> handler) {
  // Created before the bind call, which needs the qualified name. Binding the same target and
  // sequence again replaces the earlier script.
  const std::string command = create_command(ns, name, [handler = std::move(handler)](const CommandArgs& a) {
    TkEvent e;
    // The indices follow the order of the words in the bind call below: sequence, x, y, wheel
    // delta, button. A missing word leaves its field at its default.
    if (!a.empty()) e.sequence = a[0];
    if (a.size() > 1) e.x = parse_event_int(a[1]);
    if (a.size() > 2) e.y = parse_event_int(a[2]);
    if (a.size() > 3) e.delta = parse_event_int(a[3]);
    if (a.size() > 4) e.num = parse_event_int(a[4]);
    handler(e);
  });
  // The % fields are substituted by bind inside the quoted list: each stays one
  // word, and the sequence is fixed text of ours.
  call({"bind", target, sequence, command_script(command, {sequence, "%x", "%y", "%D", "%b"})});
}

// The variable is looked up from the global namespace, and a namespace in its name must already
// exist. Widgets tied to the variable are notified during the call.
void TclInterp::set_var(const std::string& name, const TclArg& value) {
  if (Tcl_SetVar2Ex(interp_, name.c_str(), nullptr, value.obj(), TCL_GLOBAL_ONLY | TCL_LEAVE_ERR_MSG) ==
      nullptr) {
    throw last_error();
  }
}

std::string TclInterp::get_var(const std::string& name) {
  // The object is borrowed from the variable and copied before returning; the flag makes Tcl leave
  // the reason for a failure as its result.
  Tcl_Obj* value = Tcl_GetVar2Ex(interp_, name.c_str(), nullptr, TCL_GLOBAL_ONLY | TCL_LEAVE_ERR_MSG);
  if (value == nullptr) throw last_error();
  return obj_text(value);
}

// Without the error-message flag, a missing variable leaves the interpreter's result untouched.
bool TclInterp::var_exists(const std::string& name) {
  return Tcl_GetVar2Ex(interp_, name.c_str(), nullptr, TCL_GLOBAL_ONLY) != nullptr;
}

// The return code is ignored, so unsetting a missing variable is not an error.
void TclInterp::unset_var(const std::string& name) {
  Tcl_UnsetVar2(interp_, name.c_str(), nullptr, TCL_GLOBAL_ONLY);
}

// ---------------------------------------------------------------------------
// Typed variables

namespace {
// Returns the object still owned by the variable, valid only until the variable changes, so
// callers convert or copy it at once.
Tcl_Obj* var_obj(TclInterp* tk, const std::string& name) {
  if (tk == nullptr) throw TclError("variable Tk non initialisée");
  Tcl_Obj* value = Tcl_GetVar2Ex(tk->raw(), name.c_str(), nullptr, TCL_GLOBAL_ONLY | TCL_LEAVE_ERR_MSG);
  if (value == nullptr) throw TclError(Tcl_GetStringResult(tk->raw()));
  return value;
}
}  // namespace

// Writes the initial value straight away, replacing any existing one. The value lives in Tcl, not
// here, which is why set() can be const and copies of this object refer to the same variable.
TkStringVar::TkStringVar(TclInterp& tk, std::string qualified_name, std::string_view initial)
    : tk_(&tk), name_(std::move(qualified_name)) {
  set(initial);
}
std::string TkStringVar::get() const { return obj_text(var_obj(tk_, name_)); }
void TkStringVar::set(std::string_view value) const { tk_->set_var(name_, TclArg(value)); }

TkIntVar::TkIntVar(TclInterp& tk, std::string qualified_name, long long initial)
    : tk_(&tk), name_(std::move(qualified_name)) {
  set(initial);
}
// A variable tied to an entry can hold text such as "12a"; that throws here, while raw() returns
// it as typed.
long long TkIntVar::get() const {
  Tcl_Obj* value = var_obj(tk_, name_);
  Tcl_WideInt out = 0;
  if (Tcl_GetWideIntFromObj(tk_->raw(), value, &out) != TCL_OK) {
    throw TclError(Tcl_GetStringResult(tk_->raw()));
  }
  return static_cast<long long>(out);
}
std::string TkIntVar::raw() const { return obj_text(var_obj(tk_, name_)); }
void TkIntVar::set(long long value) const { tk_->set_var(name_, TclArg(value)); }

TkDoubleVar::TkDoubleVar(TclInterp& tk, std::string qualified_name, double initial)
    : tk_(&tk), name_(std::move(qualified_name)) {
  set(initial);
}
double TkDoubleVar::get() const {
  Tcl_Obj* value = var_obj(tk_, name_);
  double out = 0.0;
  if (Tcl_GetDoubleFromObj(tk_->raw(), value, &out) != TCL_OK) throw TclError(Tcl_GetStringResult(tk_->raw()));
  return out;
}
std::string TkDoubleVar::raw() const { return obj_text(var_obj(tk_, name_)); }
void TkDoubleVar::set(double value) const { tk_->set_var(name_, TclArg(value)); }

TkBoolVar::TkBoolVar(TclInterp& tk, std::string qualified_name, bool initial)
    : tk_(&tk), name_(std::move(qualified_name)) {
  set(initial);
}
bool TkBoolVar::get() const {
  Tcl_Obj* value = var_obj(tk_, name_);
  int out = 0;
  if (Tcl_GetBooleanFromObj(tk_->raw(), value, &out) != TCL_OK) throw TclError(Tcl_GetStringResult(tk_->raw()));
  return out != 0;
}
// Stored as 1 or 0, the default on and off values of Tk's check buttons.
void TkBoolVar::set(bool value) const { tk_->set_var(name_, TclArg(value ? 1 : 0)); }

// ---------------------------------------------------------------------------
// Standard boxes and file dialogs

namespace {
// Waits until the box is dismissed; its result, the button name, is dropped.
void message_box(TclInterp& tk, const std::string& parent, const char* icon, const std::string& title,
                 const std::string& message) {
  tk.call({"tk_messageBox", "-parent", parent, "-icon", icon, "-type", "ok", "-title", title, "-message",
           message});
}

TclArg filetypes_arg(const FileTypes& filetypes) {
  std::vector<TclArg> items;
  items.reserve(filetypes.size());
  for (const auto& [label, pattern] : filetypes) {
    // Label and pattern form a two-element list inside the outer one, as -filetypes expects:
    // {{Projet JSON} *.json}. A label with spaces therefore stays whole.
    items.push_back(TclArg(std::vector<std::string>{label, pattern}));
  }
  return TclArg::list(items);
}

std::optional<std::string> non_empty(std::string answer) {
  if (answer.empty()) return std::nullopt;
  return answer;
}
}  // namespace

void show_error(TclInterp& tk, const std::string& parent, const std::string& title, const std::string& message) {
  message_box(tk, parent, "error", title, message);
}

void show_info(TclInterp& tk, const std::string& parent, const std::string& title, const std::string& message) {
  message_box(tk, parent, "info", title, message);
}

void show_warning(TclInterp& tk, const std::string& parent, const std::string& title,
                  const std::string& message) {
  message_box(tk, parent, "warning", title, message);
}

// Tk answers with the button's symbolic name, not its displayed label, so the comparison holds in
// any interface language.
bool ask_yes_no(TclInterp& tk, const std::string& parent, const std::string& title, const std::string& message) {
  return tk.call({"tk_messageBox", "-parent", parent, "-icon", "question", "-type", "yesno", "-title", title,
                  "-message", message}) == "yes";
}

std::optional<std::string> ask_open_filename(TclInterp& tk, const std::string& parent, const std::string& title,
                                             const FileTypes& filetypes) {
  return non_empty(tk.call({"tk_getOpenFile", "-parent", parent, "-title", title, "-filetypes",
                            filetypes_arg(filetypes)}));
}

std::optional<std::string> ask_save_filename(TclInterp& tk, const std::string& parent, const std::string& title,
                                             const std::string& default_extension, const FileTypes& filetypes,
                                             const std::optional<std::string>& initial_file) {
  TclArgs args{"tk_getSaveFile", "-parent", parent, "-title", title, "-defaultextension", default_extension,
               "-filetypes", filetypes_arg(filetypes)};
  // The option is added only when there is a name to offer, so otherwise the dialog gets no
  // -initialfile word at all.
  if (initial_file) {
    args.push_back("-initialfile");
    args.push_back(*initial_file);
  }
  return non_empty(tk.call(args));
}

}  // namespace karvel
