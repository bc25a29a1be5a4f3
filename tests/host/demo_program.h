// The demo: a small PC program that exercises the keyboard, the console text and the
// mouse on whatever adapter the machine has, for the host's tests of its frontends.
// Written against the PC interface only, like any program for the machine.
#pragma once

namespace host {

// Returns the exit status (0 after ESC).
int demo();

}  // namespace host
