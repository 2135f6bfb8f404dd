// Answers the registration choosers of the main window in window tests, one
// after the other, from a timer script: each step is "ok", "ok INDEX" (pick that
// entry first), "cancel", "escape", "close" or "return" (the Return key while
// "Cancel" has the focus). What each chooser showed is kept in ::karvel_test_seen:
// title, prompt, values, shown value, focus.
#pragma once

#include <string>
#include <vector>

#include "platform/tcl_bridge.h"

namespace karvel::testing {

inline void install_chooser_answerer(TclInterp& tk) {
  tk.eval_fixed_script(R"tcl(
set ::karvel_test_seen {}
proc ::karvel_test_answer {} {
  if {![llength $::karvel_test_steps]} return
  set w .karvel_choice
  if {[winfo exists $w] && [winfo ismapped $w]} {
    set step [lindex $::karvel_test_steps 0]
    set ::karvel_test_steps [lrange $::karvel_test_steps 1 end]
    lappend ::karvel_test_seen [list [wm title $w] [$w.frame.prompt cget -text] \
        [$w.frame.combo cget -values] [$w.frame.combo get] [focus]]
    switch -- [lindex $step 0] {
      ok {
        if {[llength $step] > 1} { $w.frame.combo current [lindex $step 1] }
        $w.frame.buttons.ok invoke
      }
      cancel { $w.frame.buttons.cancel invoke }
      escape { focus -force $w.frame.combo; event generate $w.frame.combo <Escape> }
      return { focus -force $w.frame.buttons.cancel; event generate $w.frame.buttons.cancel <Return> }
      close { uplevel #0 [wm protocol $w WM_DELETE_WINDOW] }
    }
  }
  after 10 ::karvel_test_answer
}
)tcl");
}

// Queues `steps` and starts answering; call before the command that opens the choosers.
inline void answer_choosers(TclInterp& tk, const std::vector<std::string>& steps) {
  tk.set_var("::karvel_test_steps", TclArg(steps));
  tk.call({"::karvel_test_answer"});
}

inline std::vector<std::string> choosers_seen(TclInterp& tk) {
  return tk.call_list({"set", "::karvel_test_seen"});
}

}  // namespace karvel::testing
