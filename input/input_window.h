// How the window's input commands use the core: copy the window's input state
// into an InputState, let a core operation change it, then write it back, show
// the operation's box and run its refreshes in order. Window code only.
#pragma once

#include "app/dornel_app.h"
#include "input/input_state.h"

namespace karvel {

InputState capture_input_state(DornelAppV5& app);
void store_input_state(DornelAppV5& app, const InputState& state);

// Shows the notice (if any), stores `state`, then runs the refreshes in order.
void finish_input(DornelAppV5& app, const InputState& state, const InputOutcome& outcome);

// The whole round trip for one command: capture, let `op` change the state and
// say what follows, then finish.
template <class Operation>
void run_input(DornelAppV5& app, Operation op) {
  InputState s = capture_input_state(app);
  const InputOutcome out = op(s);
  finish_input(app, s, out);
}

// False once the main window has been destroyed (for instance closed while a
// dialog was waiting): a command that waited must then stop touching widgets.
bool main_window_alive(DornelAppV5& app);

}  // namespace karvel
