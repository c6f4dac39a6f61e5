#include "tray/icon.h"

namespace lumivale {

// Placeholder until the tray icon picture is built.
Picture make_icon(TextRenderer&, const std::string&) { return Picture(64, 64, Rgba{32, 32, 36, 255}); }

}  // namespace lumivale
