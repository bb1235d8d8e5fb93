// Starting the screen and keyboard layer.
#pragma once

#include "screen/screen_layer.h"

namespace tome {

// Starts the layer in the order of the entry sequence: console, screen
// primitives, pop-ups, keyboard.
void InitScreenLayer(ScreenLayer& s);

}  // namespace tome
