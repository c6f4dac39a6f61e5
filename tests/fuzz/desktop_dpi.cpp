// The font DPI read from another program's XSETTINGS value and resource
// text: whatever the bytes, an answer in range or none, and never a read
// past them (the sanitizers watch that).
#include <span>
#include <string_view>

#include "tests/fuzz/fuzz_check.h"
#include "window/display_dpi.h"

using namespace lumivale;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto in_range = [](std::optional<double> dpi) { return !dpi || (*dpi >= 5.0 && *dpi <= 2000.0); };
    FUZZ_CHECK(in_range(xsettings_dpi(std::span<const std::uint8_t>(data, size))));
    FUZZ_CHECK(in_range(resource_dpi(std::string_view(reinterpret_cast<const char*>(data), size))));
    return 0;
}
