// Shared helpers of the window tests: an interpreter with Tk, the real main
// window without its event loop, events pumped on demand, and the toolkit's
// standard boxes and file dialogs replaced by stubs that record each call and
// return queued answers.
#pragma once

#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/dornel_app.h"
#include "platform/modal_dialog.h"
#include "platform/tcl_bridge.h"

namespace karvel::testing {

// One call of a stubbed box or dialog: the command's name and its options.
struct RecordedCall {
  std::string command;               // "tk_messageBox", "tk_getOpenFile" or "tk_getSaveFile"
  std::map<std::string, std::string> options;  // "-title" -> text, ...
  std::string option(const std::string& name) const {
    auto it = options.find(name);
    return it == options.end() ? std::string() : it->second;
  }
  std::string title() const { return option("-title"); }
  std::string message() const { return option("-message"); }
  std::string icon() const { return option("-icon"); }
};

// Replaces tk_messageBox, tk_getOpenFile and tk_getSaveFile for its lifetime
// (rename, then restore). Without a queued answer, a message box answers "ok"
// ("no" for a yes/no box, "cancel" for OK/Cancel) and a file dialog answers ""
// (cancelled).
class TkStubs {
 public:
  explicit TkStubs(TclInterp& tk);
  ~TkStubs();
  TkStubs(const TkStubs&) = delete;
  TkStubs& operator=(const TkStubs&) = delete;

  // Queues the answer of the next call of `command`.
  void queue(const std::string& command, const std::string& answer);
  const std::vector<RecordedCall>& calls() const { return calls_; }
  std::vector<RecordedCall> calls_of(const std::string& command) const;
  void clear() { calls_.clear(); }

 private:
  TclInterp& tk_;
  std::vector<RecordedCall> calls_;
  std::map<std::string, std::deque<std::string>> answers_;
  std::vector<std::string> replaced_;
};

// A test with a fresh interpreter, the stubs and (unless `make_app` is false)
// the real main window. Nothing enters the event loop; call pump() to let Tk
// process pending events and idle work.
class GuiFixture : public ::testing::Test {
 protected:
  explicit GuiFixture(bool make_app = true) : make_app_(make_app) {}
  void SetUp() override;
  void TearDown() override;

  TclInterp& tk() { return *tk_; }
  DornelAppV5& app() { return *app_; }
  TkStubs& stubs() { return *stubs_; }
  void pump() { tk_->update(); }

  // Every call recorded so far, and those of one command.
  const std::vector<RecordedCall>& calls() const { return stubs_->calls(); }
  std::vector<RecordedCall> message_boxes() const { return stubs_->calls_of("tk_messageBox"); }

  // The index of the entry of `menu` whose label is `label` (exact), or none.
  std::optional<int> menu_index(const std::string& menu, const std::string& label);
  // Invokes that entry, as a click on it would; fails the test when absent.
  void invoke_menu(const std::string& menu, const std::string& label);
  // The labels of a menu's entries, in order ("" for separators; a tear-off
  // entry is skipped).
  std::vector<std::string> menu_labels(const std::string& menu);

  // Answers the next modal dialogs through the interpreter's test hook.
  void on_dialog(ModalDialogHook hook) { tk_->set_modal_dialog_hook(std::move(hook)); }

  // Generates an event on a widget (e.g. "<ButtonPress-1>" with -x 10 -y 20).
  void generate(const std::string& widget, const std::string& sequence, const TclArgs& options = {});

  // The folder of the test data (KARVEL_TEST_DATA), empty when unset.
  static std::string test_data_dir();

 private:
  bool make_app_;
  std::unique_ptr<TclInterp> tk_;
  std::unique_ptr<TkStubs> stubs_;
  std::unique_ptr<DornelAppV5> app_;
};

// The same without the main window: for tests of the bridge and the dialogs.
class TkFixture : public GuiFixture {
 protected:
  TkFixture() : GuiFixture(false) {}
};

}  // namespace karvel::testing
