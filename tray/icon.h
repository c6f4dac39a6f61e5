// The tray icon's picture: the first two characters of the word.
#pragma once

#include <string>

#include "platform/platform.h"

namespace lumivale {

Picture make_icon(TextRenderer& renderer, const std::string& text);

}  // namespace lumivale
