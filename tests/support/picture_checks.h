// Looking at tray pictures in the adapters' tests: a picture as a host that
// shrinks a larger one would show it, and how crisp its ink is.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "platform/picture.h"

namespace lumivale::testing {

// `big` shrunk to `side`: each pixel the average of the part of `big` it
// covers.
inline Picture shrunk(const Picture& big, int side) {
    Picture out(side, side, Rgba{});
    const double f = double(big.width) / side;
    for (int ty = 0; ty < side; ++ty)
        for (int tx = 0; tx < side; ++tx) {
            double sum[3] = {}, weight = 0;
            for (int y = int(ty * f); y < std::min(big.height, int(std::ceil((ty + 1) * f))); ++y)
                for (int x = int(tx * f); x < std::min(big.width, int(std::ceil((tx + 1) * f))); ++x) {
                    const double w = (std::min(x + 1.0, (tx + 1) * f) - std::max(double(x), tx * f)) *
                                     (std::min(y + 1.0, (ty + 1) * f) - std::max(double(y), ty * f));
                    const Rgba c = big.at(x, y);
                    sum[0] += c.r * w, sum[1] += c.g * w, sum[2] += c.b * w, weight += w;
                }
            auto channel = [&](double v) { return static_cast<std::uint8_t>(std::lround(v / weight)); };
            out.set(tx, ty, Rgba{channel(sum[0]), channel(sum[1]), channel(sum[2]), 255});
        }
    return out;
}

// Of the rows and columns with ink (pixels other than `background`), the
// share where the ink meets the background in a strong edge: two neighbours
// whose grey levels differ by at least `edge_share` of the contrast of `ink`
// and `background`. Glyphs hinted for the picture's size put their stems on
// whole pixels; shrunk from a larger picture, or drawn unhinted, each edge
// is smeared over two or three pixels.
inline double crisp_share(const Picture& p, Rgba background, Rgba ink, double edge_share) {
    auto grey = [](Rgba c) { return (c.r + c.g + c.b) / 3.0; };
    const double contrast = std::abs(grey(ink) - grey(background));
    int lines = 0, strong = 0;
    for (int pass = 0; pass < 2; ++pass)
        for (int i = 0; i < (pass ? p.height : p.width); ++i) {
            bool any_ink = false, edge = false;
            for (int j = 0; j < (pass ? p.width : p.height); ++j) {
                const int x = pass ? j : i, y = pass ? i : j;
                any_ink = any_ink || !(p.at(x, y) == background);
                if (j > 0) {
                    const Rgba before = pass ? p.at(x - 1, y) : p.at(x, y - 1);
                    edge = edge || std::abs(grey(p.at(x, y)) - grey(before)) >= contrast * edge_share;
                }
            }
            lines += any_ink;
            strong += any_ink && edge;
        }
    return lines ? double(strong) / lines : 0.0;
}

}  // namespace lumivale::testing
