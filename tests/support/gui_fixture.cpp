/*
 * Swaps Tk's standard boxes for recording commands and runs the setup and teardown around each
 * window test. A call to a box lands in the stub's lambda, which stores its options, then returns
 * the oldest queued answer or a default. The stubs and the main window both work on the fixture's
 * interpreter, so it is created first and released last. The menu helpers query the live widgets
 * by label and invoke entries through Tk.
 */
#include "tests/support/gui_fixture.h"

#include <cstdlib>

namespace karvel::testing {

namespace {
const char* const STUBBED[] = {"tk_messageBox", "tk_getOpenFile", "tk_getSaveFile"};

// For example, "tk_messageBox" is kept as "::karvel_test_saved_tk_messageBox".
std::string saved_name(const std::string& command) { return "::karvel_test_saved_" + command; }
}  // namespace

TkStubs::TkStubs(TclInterp& tk) : tk_(tk) {
  for (const char* name : STUBBED) {
    const std::string command = name;
    // The boxes are Tcl procedures loaded on first use: load them now so the
    // original can be put aside and given back afterwards.
    try {
      tk_.call({"auto_load", command});
    } catch (const TclError&) {
    }
    // Only a command that exists is renamed and noted, so the destructor restores exactly what was
    // put aside.
    if (!tk_.call_list({"info", "commands", "::" + command}).empty()) {
      tk_.call({"rename", "::" + command, saved_name(command)});
      replaced_.push_back(command);
    }
    // The lambda keeps a pointer to this object, so the command must be deleted before the object
    // goes away.
    tk_.create_command_with_result("", command, [this, command](const CommandArgs& args) {
      RecordedCall call;
      call.command = command;
      // Arguments are read as option and value pairs; a last one without a value is ignored, and a
      // repeated option keeps its latest value.
      for (std::size_t i = 0; i + 1 < args.size(); i += 2) call.options[args[i]] = args[i + 1];
      calls_.push_back(call);
      auto& queue = answers_[command];
      if (!queue.empty()) {
        std::string answer = queue.front();
        queue.pop_front();
        return answer;
      }
      if (command != "tk_messageBox") return std::string();
      const std::string type = call.option("-type");
      if (type == "yesno" || type == "yesnocancel") return std::string("no");
      if (type == "okcancel" || type == "retrycancel") return std::string("cancel");
      return std::string("ok");
    });
  }
}

TkStubs::~TkStubs() {
  try {
    // The stubs go first because Tcl refuses to rename a command to a name already in use.
    for (const char* name : STUBBED) tk_.delete_command(std::string("::") + name);
    for (const auto& command : replaced_) tk_.call({"rename", saved_name(command), "::" + command});
  } catch (...) {
  }
}

void TkStubs::queue(const std::string& command, const std::string& answer) { answers_[command].push_back(answer); }

std::vector<RecordedCall> TkStubs::calls_of(const std::string& command) const {
  std::vector<RecordedCall> out;
  for (const auto& c : calls_) {
    if (c.command == command) out.push_back(c);
  }
  return out;
}

void GuiFixture::SetUp() {
  tk_ = TclInterp::create_with_tk();
  // Installed before the main window, so boxes opened while it is being built are recorded too.
  stubs_ = std::make_unique<TkStubs>(*tk_);
  if (make_app_) app_ = std::make_unique<DornelAppV5>(*tk_);
  pump();
}

void GuiFixture::TearDown() {
  // The window goes while its interpreter is alive, and the stubs' destructor still needs that
  // interpreter to restore the commands.
  app_.reset();
  stubs_.reset();
  tk_.reset();
}

std::optional<int> GuiFixture::menu_index(const std::string& menu, const std::string& label) {
  const std::string last = tk_->call({menu, "index", "end"});
  if (last == "none") return std::nullopt;
  // Indexes start at 0, so a last index of "4" means 5 entries.
  const int count = std::stoi(last) + 1;
  for (int i = 0; i < count; ++i) {
    const std::string type = tk_->call({menu, "type", i});
    // These entries have no -label option, and asking for it would raise an error. They still
    // count in i, which stays a valid Tk index.
    if (type == "separator" || type == "tearoff") continue;
    if (tk_->call({menu, "entrycget", i, "-label"}) == label) return i;
  }
  return std::nullopt;
}

void GuiFixture::invoke_menu(const std::string& menu, const std::string& label) {
  const auto index = menu_index(menu, label);
  // A failed assertion leaves this helper only; the calling test continues unless it checks for
  // the failure.
  ASSERT_TRUE(index.has_value()) << "no entry \"" << label << "\" in " << menu;
  tk_->call({menu, "invoke", *index});
}

std::vector<std::string> GuiFixture::menu_labels(const std::string& menu) {
  std::vector<std::string> out;
  const std::string last = tk_->call({menu, "index", "end"});
  if (last == "none") return out;
  const int count = std::stoi(last) + 1;
  for (int i = 0; i < count; ++i) {
    const std::string type = tk_->call({menu, "type", i});
    if (type == "tearoff") continue;
    if (type == "separator") {
      out.emplace_back();
    } else {
      out.push_back(tk_->call({menu, "entrycget", i, "-label"}));
    }
  }
  return out;
}

void GuiFixture::generate(const std::string& widget, const std::string& sequence, const TclArgs& options) {
  TclArgs args{"event", "generate", widget, sequence};
  args.insert(args.end(), options.begin(), options.end());
  tk_->call(args);
}

std::string GuiFixture::test_data_dir() {
  const char* dir = std::getenv("KARVEL_TEST_DATA");
  return dir != nullptr ? std::string(dir) : std::string();
}

}  // namespace karvel::testing
