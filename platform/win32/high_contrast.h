// The system's high-contrast setting and the colours it asks for.
#pragma once

#include <windows.h>

#include "platform/picture.h"

namespace lumivale::win32 {

// SPI_GETHIGHCONTRAST reports HCF_HIGHCONTRASTON.
bool high_contrast_on();

// `picture`, drawn in `background` and `ink`, in the system's window and
// window-text colours instead; an edge pixel between the two stays as far
// between the new pair, so the letters keep their smoothing.
Picture in_system_colours(const Picture& picture, Rgba background, Rgba ink);

}  // namespace lumivale::win32
