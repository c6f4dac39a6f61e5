// Soak: the refresh of a tick, round after round at full speed, on the
// edition's real adapters. Each round is pick_next and the _sync_ui it
// posts; the next round is posted behind it, so the loop handles its own
// events between rounds as it does between ticks. Every 1,000 rounds it
// prints what the process holds and the CPU time a round took.
// Usage: lumivale_soak [rounds]   (10000 when not given)
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <functional>
#include <string>

#include "app/lumivale_tray.h"
#include "platform/folders.h"
#include "platform/platform.h"
#include "tests/soak/soak_sample.h"

using namespace lumivale;

namespace {

constexpr long REPORT_EVERY = 1000;

void print_header(const soak::Sample& s) {
    std::printf("%8s", "round");
    for (const auto& [name, value] : s.counts) std::printf(" %12s", name.c_str());
    std::printf(" %14s\n", "cpu_ms/round");
}

void print_row(long round, const soak::Sample& s, const soak::Sample& before, long rounds_between) {
    std::printf("%8ld", round);
    for (const auto& [name, value] : s.counts) std::printf(" %12lld", value);
    if (rounds_between > 0)
        std::printf(" %14.3f\n",
                    1000.0 * (s.cpu_seconds - before.cpu_seconds) / static_cast<double>(rounds_between));
    else
        std::printf(" %14s\n", "-");
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
    long rounds = argc > 1 ? std::strtol(argv[1], nullptr, 10) : 10000;
    if (rounds <= 0) rounds = 10000;
    try {
        Platform& platform = edition_platform();
        auto* tray = new LumivaleTray(
            platform, file_places(executable_path().parent_path()));  // never destroyed, as in the program
        long done = 0;
        soak::Sample last;
        auto* step = new std::function<void()>();
        *step = [&] {
            if (done == 0) {
                last = soak::take_sample();
                print_header(last);
                print_row(0, last, last, 0);
            } else if (done % REPORT_EVERY == 0 || done == rounds) {
                const soak::Sample now = soak::take_sample();
                print_row(done, now, last, done % REPORT_EVERY ? done % REPORT_EVERY : REPORT_EVERY);
                last = now;
            }
            if (done == rounds) {
                tray->quit();
                return;
            }
            ++done;
            tray->pick_next();                        // posts _sync_ui
            tray->post_to_ui([step] { (*step)(); });  // runs after it, on a later pass
        };
        tray->post_to_ui([step] { (*step)(); });
        const int status = tray->run();
        std::fflush(nullptr);
        std::_Exit(status);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "soak: %s\n", e.what());
        std::fflush(nullptr);
        std::_Exit(1);
    }
}
