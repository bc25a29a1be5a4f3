// The built-in demo: a small PC program that exercises the keyboard, the console text
// and the mouse on whatever adapter the machine has. Written against the PC interface
// only, like any program for the machine.
#pragma once

namespace host {

// Returns the exit status (0 after ESC).
int demo();

}  // namespace host
