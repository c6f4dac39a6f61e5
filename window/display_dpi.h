// The font DPI an X desktop publishes, read from the two places toolkits
// take it from: the XSETTINGS manager's Xft/DPI and the root's resource
// database's Xft.dpi. Plain bytes in, a number out: the adapter only reads
// the properties.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace lumivale {

// Xft/DPI of an _XSETTINGS_SETTINGS value (in 1024ths of a dot per inch
// there); nullopt when it is missing, malformed or out of any sane range.
std::optional<double> xsettings_dpi(std::span<const std::uint8_t> settings);

// Xft.dpi of a RESOURCE_MANAGER text; nullopt when it is missing or out of
// range. The last line that sets it wins, as in the resource database.
std::optional<double> resource_dpi(std::string_view resources);

// The XSETTINGS value where there is one, else the resource's.
std::optional<double> desktop_dpi(std::optional<double> xsettings, std::optional<double> resources);

}  // namespace lumivale
