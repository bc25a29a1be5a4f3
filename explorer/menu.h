// The explorer's spine: start-up checks, the main menu with parameter entry, and the
// return to the text screen at the end.
#pragma once

namespace explorer {

// The program. Stops with a message (exit status 0) when there is no mouse driver or
// no graphics mode; otherwise runs the menu until ESC and returns 0.
int main();

// Shows the menu in text mode, takes a key, asks for the chosen map's parameters and
// runs the plotting loop with the map's default view; again until ESC.
void mainmenu();

}  // namespace explorer
