/*
 * Recolours a finished picture for high contrast by placing each pixel on the line from its
 * background colour to its ink colour and taking the same place between the system's two colours.
 */
#include "platform/win32/high_contrast.h"

#include <algorithm>
#include <cmath>

namespace lumivale::win32 {

bool high_contrast_on() {
    HIGHCONTRASTW hc{};
    // The call fails unless the structure's size is filled in first.
    hc.cbSize = sizeof(hc);
    return ::SystemParametersInfoW(SPI_GETHIGHCONTRAST, sizeof(hc), &hc, 0) && (hc.dwFlags & HCF_HIGHCONTRASTON);
}

Picture in_system_colours(const Picture& picture, Rgba background, Rgba ink) {
    const COLORREF window = ::GetSysColor(COLOR_WINDOW);
    const COLORREF text = ::GetSysColor(COLOR_WINDOWTEXT);
    const double from[3] = {double(background.r), double(background.g), double(background.b)};
    const double span[3] = {double(ink.r) - from[0], double(ink.g) - from[1], double(ink.b) - from[2]};
    const double to0[3] = {double(GetRValue(window)), double(GetGValue(window)), double(GetBValue(window))};
    const double to1[3] = {double(GetRValue(text)), double(GetGValue(text)), double(GetBValue(text))};
    // Squared distance between the two colours; zero when they are equal, and then t stays 0 and
    // the whole picture takes the window colour.
    const double length2 = span[0] * span[0] + span[1] * span[1] + span[2] * span[2];
    Picture out = picture;
    for (int y = 0; y < picture.height; ++y) {
        for (int x = 0; x < picture.width; ++x) {
            const Rgba p = picture.at(x, y);
            // How far the pixel lies from the background towards the ink.
            const double d[3] = {p.r - from[0], p.g - from[1], p.b - from[2]};
            // Projection onto that line, clamped to its ends. With white background and black ink,
            // a grey of 102 gives t = 0.6; with a black system window and white text it becomes
            // 153.
            const double t = length2 > 0
                                 ? std::clamp((d[0] * span[0] + d[1] * span[1] + d[2] * span[2]) / length2, 0.0, 1.0)
                                 : 0.0;
            auto mix = [&](int i) { return static_cast<std::uint8_t>(std::lround(to0[i] + t * (to1[i] - to0[i]))); };
            out.set(x, y, Rgba{mix(0), mix(1), mix(2), p.a});
        }
    }
    return out;
}

}  // namespace lumivale::win32
