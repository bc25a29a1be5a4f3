// What SDL does not tell about an X11 window: that it was destroyed from outside
// (`xdotool windowclose`, a window manager's kill) or that the X server went away.
// Xlib's default answers end the process at once (status 1, nothing written); these
// handlers note the event instead, so the window frontend can end the program as a
// close does. Without X11 (Wayland) it all does nothing.
#pragma once

#include <SDL.h>

namespace host::x11 {

// Makes Xlib safe for the threads that share it and installs the error handler;
// before SDL opens the display.
void init_threads();
// Watches `window` from now on: installs the error handlers and asks SDL for the X
// events it does not translate. Call on the thread that runs SDL's event loop.
void watch(SDL_Window* window);
// Stops watching: the window is about to be destroyed, and errors about it (gone
// already) are ignored from now on.
void unwatch();
// Waits for the server's answers to what was sent so far (the window's destruction):
// SDL puts Xlib's own error handler back when it closes the display.
void settle();
// Whether a window manager runs (one that says so on the root window, as they all do).
bool has_window_manager();
// True once an event handed to SDL says the watched window is gone.
bool destroys_window(const SDL_Event& e);
// The window is gone, or the server is: nothing more may be asked of it.
bool window_gone();
bool display_lost();
// Called (on whichever thread met it) when the server connection is lost; that thread
// then goes on, every later call on the connection returning at once.
void on_display_lost(void (*callback)(void*), void* context);
// Called when the loss is met on a connection other than the watched one (the one SDL
// wakes its event loop through, say), which cannot go on: the thread that met it is
// held there, and the process ends once the callback returns (or after a while, should
// another thread be the one to finish the session). The callback writes what the
// session still owes when that thread is the one that would have written it.
void on_connection_stuck(void (*callback)(void*), void* context);

}  // namespace host::x11
