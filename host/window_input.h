// The host's keyboard as the PC's keys: the window frontend's translation of SDL's
// key events (characters come as text input, through map_key_name).
#pragma once

#include <SDL.h>

#include <cstdint>

#include "pc/virtual/bios/keyboard.h"

namespace host {

// The key a host key gives the PC, or false for keys the machine cannot take.
bool map_key(SDL_Keycode sym, uint16_t mods, pcv::Key& out);

}  // namespace host
