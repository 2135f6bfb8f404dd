/*
 * Drives a small dialog through its whole life: built, filled in, validated, then accepted or
 * cancelled. Each test registers a hook with on_dialog before calling run(), and the hook plays
 * the user while run() is in progress. What the hook sees is kept in locals or in the dialog's
 * public counters and checked once run() has returned. The last two tests cover hooks that fail to
 * close the dialog.
 */
#include "platform/modal_dialog.h"

#include <iostream>
#include <string>

#include <gtest/gtest.h>

#include "platform/tk_dialogs.h"
#include "tests/support/gui_fixture.h"

namespace karvel {
namespace {

// A dialog with one field that must hold "ok" to be accepted.
class WordDialog : public ModalDialog {
 public:
  // The initial text is kept until body() creates the variable that holds it.
  WordDialog(TclInterp& tk, const std::string& initial) : ModalDialog(tk, ".", "Un mot"), initial_(initial) {}
  int validations = 0;
  int applied = 0;
  std::string namespace_seen;
  std::string entry;

 protected:
  std::string body(const std::string& frame) override {
    word_ = make_string_var("word_var", initial_);
    expose_field("word", word_);
    namespace_seen = ns();
    entry = frame + ".word";
    // The entry is tied to the variable by name, so word_ must be created first. Typing, set_field
    // and validate() then all work on the same value.
    tk().call({"ttk::entry", entry, "-textvariable", word_.name()});
    tk().call({"grid", entry});
    // The entry's path is returned as the widget to focus, which the first test checks.
    return entry;
  }
  bool validate() override {
    ++validations;
    if (word_.get() != "ok") {
      show_error(tk(), ".", "Erreur", "Mot invalide.");
      return false;
    }
    return true;
  }
  void apply() override { ++applied; }

 private:
  std::string initial_;
  TkStringVar word_;
};

class ModalDialogTest : public testing::TkFixture {
 protected:
  void SetUp() override {
    TkFixture::SetUp();
    // The placement checks below rely on this 400 x 300 size; pump() lets Tk apply it before a
    // dialog opens.
    tk().call({"wm", "geometry", ".", "400x300+100+100"});
    pump();
  }
};

TEST_F(ModalDialogTest, ValidationKeepsItOpenUntilTheFieldsAreRight) {
  WordDialog dialog(tk(), "faux");
  bool grabbed = false;
  std::string focus;
  std::string transient;
  on_dialog([&](ModalDialog& d) {
    grabbed = tk().call({"grab", "current", d.window()}) == d.window();
    // -lastfor names the widget that gets the focus once the window has it, so this works even
    // when the display's focus is elsewhere.
    focus = tk().call({"focus", "-lastfor", d.window()});
    transient = tk().call({"wm", "transient", d.window()});
    EXPECT_EQ(tk().call({"wm", "title", d.window()}), "Un mot");
    // Placed over its parent: its middle lies inside the parent's area.
    const long long cx = tk().call_int({"winfo", "rootx", d.window()}) + tk().call_int({"winfo", "width", d.window()}) / 2;
    const long long cy = tk().call_int({"winfo", "rooty", d.window()}) + tk().call_int({"winfo", "height", d.window()}) / 2;
    const long long px = tk().call_int({"winfo", "rootx", "."});
    const long long py = tk().call_int({"winfo", "rooty", "."});
    EXPECT_GT(cx, px);
    EXPECT_LT(cx, px + 400);
    EXPECT_GT(cy, py);
    EXPECT_LT(cy, py + 300);
    EXPECT_EQ(d.field("word"), "faux");
    d.ok();  // refused: an error box, and still open
    EXPECT_TRUE(d.is_open());
    d.set_field("word", "ok");
    d.ok();
    EXPECT_FALSE(d.is_open());
  });
  EXPECT_TRUE(dialog.run());
  EXPECT_TRUE(grabbed);
  EXPECT_EQ(focus, dialog.entry);
  EXPECT_EQ(transient, ".");
  // One validation for the refused "faux" and one for "ok"; only the second leads to apply().
  EXPECT_EQ(dialog.validations, 2);
  EXPECT_EQ(dialog.applied, 1);
  ASSERT_EQ(message_boxes().size(), 1u);
  EXPECT_EQ(message_boxes()[0].message(), "Mot invalide.");
  // Its commands and variables are gone with it.
  EXPECT_FALSE(tk().call_bool({"namespace", "exists", dialog.namespace_seen}));
  // window() still gives the path after run(), but no widget is left behind it.
  EXPECT_FALSE(tk().widget_exists(dialog.window()));
}

TEST_F(ModalDialogTest, ReturnAndEscapeActAsOkAndCancel) {
  {
    WordDialog dialog(tk(), "ok");
    // Without a window manager nobody gives the display's focus to the dialog:
    // take it, as a click on the dialog would.
    on_dialog([&](ModalDialog& d) {
      tk().call({"focus", "-force", d.window()});
      // The field already holds "ok", so Return passes validation and run() gives true.
      generate(d.window(), "<KeyPress-Return>");
    });
    EXPECT_TRUE(dialog.run());
  }
  {
    WordDialog dialog(tk(), "ok");
    on_dialog([&](ModalDialog& d) {
      tk().call({"focus", "-force", d.window()});
      generate(d.window(), "<KeyPress-Escape>");
      if (d.is_open()) d.ok();  // keeps a broken binding from hanging the test
    });
    EXPECT_FALSE(dialog.run());
    EXPECT_EQ(dialog.validations, 0) << "Cancel never validates";
    EXPECT_EQ(dialog.applied, 0);
  }
}

TEST_F(ModalDialogTest, TheCloseBoxCancels) {
  WordDialog dialog(tk(), "ok");
  on_dialog([&](ModalDialog& d) {
    // Fetches the script Tk would run for the close box and runs it at global level, so no window
    // manager is needed.
    const std::string script = tk().call({"wm", "protocol", d.window(), "WM_DELETE_WINDOW"});
    tk().call({"uplevel", "#0", script});
  });
  EXPECT_FALSE(dialog.run());
  EXPECT_EQ(dialog.validations, 0);
}

TEST_F(ModalDialogTest, TheButtonsAreOkAndCancel) {
  WordDialog dialog(tk(), "ok");
  on_dialog([&](ModalDialog& d) {
    EXPECT_EQ(tk().call({d.window() + ".buttons.ok", "cget", "-text"}), "OK");
    EXPECT_EQ(tk().call({d.window() + ".buttons.cancel", "cget", "-text"}), "Cancel");
    // invoke runs the button's command as a click would.
    tk().call({d.window() + ".buttons.ok", "invoke"});
  });
  EXPECT_TRUE(dialog.run());
}

}  // namespace
}  // namespace karvel

namespace karvel {
namespace {

using ModalDialogSafetyTest = testing::TkFixture;

TEST_F(ModalDialogSafetyTest, AHookThatLeavesTheDialogOpenHasItCancelled) {
  WordDialog dialog(tk(), "faux");
  // "faux" fails validation, so the hook returns with the dialog still open. With no user to close
  // it, run() has to cancel by itself, and it names the dialog's title on stderr.
  on_dialog([](ModalDialog& d) { d.ok(); });  // refused, and nothing else
  ::testing::internal::CaptureStderr();
  EXPECT_FALSE(dialog.run());
  EXPECT_NE(::testing::internal::GetCapturedStderr().find("Un mot"), std::string::npos);
}

TEST_F(ModalDialogSafetyTest, AHookThatThrowsHasItCancelled) {
  WordDialog dialog(tk(), "ok");
  // body() exposes only "word", so this name is unknown and the exception leaves the hook before
  // anything closes the dialog.
  on_dialog([](ModalDialog& d) { d.set_field("no_such_field", "x"); });
  ::testing::internal::CaptureStderr();
  EXPECT_FALSE(dialog.run());
  ::testing::internal::GetCapturedStderr();
  // The field holds a valid "ok", so a count of 0 shows the dialog was cancelled and not accepted.
  EXPECT_EQ(dialog.applied, 0);
}

}  // namespace
}  // namespace karvel
