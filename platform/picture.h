// Plain RGBA pictures, as the text renderer draws them and the tray icon shows
// them.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

namespace lumivale {

struct Rgba {
    std::uint8_t r = 0, g = 0, b = 0, a = 255;
    bool operator==(const Rgba&) const = default;
};

// A plain RGBA picture, rows top to bottom, 4 bytes a pixel.
struct Picture {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;

    Picture() = default;
    Picture(int w, int h, Rgba fill);
    Rgba at(int x, int y) const;
    void set(int x, int y, Rgba c);
    bool operator==(const Picture&) const = default;
};

// The tray icon's picture drawn anew at several sides, each square, smallest
// first: a tray hands its host every one, or shows the one drawn for the side
// it shows.
struct IconPictures {
    std::vector<Picture> pictures;

    IconPictures() = default;
    // A picture drawn at one side only.
    IconPictures(Picture picture) { pictures.push_back(std::move(picture)); }
    // The one drawn at `side`; else the smallest larger one; else the
    // largest; nullptr when there is none.
    const Picture* for_side(int side) const;
    bool operator==(const IconPictures&) const = default;
};

}  // namespace lumivale
