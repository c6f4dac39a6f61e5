// Times the steps of the tray picture, the part of a tick that draws, on the
// edition's real text renderer: each step run many times, the best of five
// runs printed in milliseconds per call. Not a test; scripts/bench runs it.
// Usage: lumivale_steps [calls]   (200 when not given)
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "tray/icon.h"

using namespace lumivale;

namespace {

const std::vector<std::string> LABELS = {"語彙", "推敲", "—", "文", "行間", "余白"};

// The best of five runs of `calls` calls, in milliseconds per call.
double best_ms(long calls, const std::function<void(long)>& step) {
    double best = 1e300;
    for (int run = 0; run < 5; ++run) {
        const auto start = std::chrono::steady_clock::now();
        for (long i = 0; i < calls; ++i) step(i);
        const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
        best = std::min(best, took.count() / static_cast<double>(calls));
    }
    return best;
}

void row(const char* name, double ms) { std::printf("  %-34s %9.4f ms\n", name, ms); }

}  // namespace

int main(int argc, char** argv) {
    long calls = argc > 1 ? std::strtol(argv[1], nullptr, 10) : 200;
    if (calls <= 0) calls = 200;
    try {
        TextRenderer& text = edition_platform().text;
        const auto label = [](long i) { return LABELS[static_cast<std::size_t>(i) % LABELS.size()]; };
        const auto load = [&](const char* name) {
            return [&text, name](long) {
                try {
                    text.load_truetype(name, 28);
                } catch (const FontNotFound&) {
                }
            };
        };
        // The font make_icon ends up with on this machine.
        std::unique_ptr<Font> font;
        const char* chosen = "default font";
        for (const char* name : {"msjh.ttc", "Yu Gothic UI"}) {
            try {
                font = text.load_truetype(name, 28);
                chosen = name;
                break;
            } catch (const FontNotFound&) {
            }
        }
        if (!font) font = text.default_font();
        std::printf("  the tray picture's font here: %s\n", chosen);
        const InkBox box = text.measure(*font, "語彙");
        row("load_truetype(\"msjh.ttc\", 28)", best_ms(calls, load("msjh.ttc")));
        row("load_truetype(\"Yu Gothic UI\", 28)", best_ms(calls, load("Yu Gothic UI")));
        row("default_font()", best_ms(calls, [&](long) { text.default_font(); }));
        row("measure (two characters)", best_ms(calls, [&](long i) { text.measure(*font, label(i)); }));
        row("draw (two characters, 64 x 64)", best_ms(calls, [&](long i) {
                Picture p(64, 64, Rgba{32, 32, 36, 255});
                text.draw(p, *font, label(i), 32.0 - (box.right - box.left) / 2.0, 40.0, Rgba{245, 230, 200, 255});
            }));
        row("make_icon (all of the above)", best_ms(calls, [&](long i) { make_icon(text, label(i)); }));
        std::fflush(stdout);
        std::_Exit(0);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "steps: %s\n", e.what());
        std::fflush(nullptr);
        std::_Exit(1);
    }
}
