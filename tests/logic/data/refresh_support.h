// A start of the program on fakes, in the folders of a ScratchDirs,
// optionally with an HTTP client of the test's own.
#pragma once

#include <memory>

#include "platform/http_client.h"
#include "platform/platform.h"
#include "tests/support/fake_platform.h"

namespace lumivale::testing {

struct Program {
    FakePlatform fake;
    Platform bundle;
    std::unique_ptr<LumivaleTray> tray;

    explicit Program(const ScratchDirs& dirs, HttpClient* http = nullptr) : bundle(with_http(fake, http)) {
        tray = std::make_unique<LumivaleTray>(bundle, dirs.places());
    }
    ~Program() { settle(); }

    // Ends the timer without a pick and waits for the start-up refresh.
    void settle() {
        tray->stopped = true;
        fake.clock.release_all();
        fake.threads.join_all();
    }

    WordList words() { return tray->words_in_use()->list; }

private:
    static Platform with_http(FakePlatform& fake, HttpClient* http) {
        Platform p = fake.platform();
        if (http)
            return Platform{.ui = p.ui,
                            .tray = p.tray,
                            .text = p.text,
                            .login = p.login,
                            .taskbar = p.taskbar,
                            .browser = p.browser,
                            .http = *http,
                            .clock = p.clock,
                            .random = p.random,
                            .threads = p.threads,
                            .desktop = p.desktop};
        return p;
    }
};

inline std::string shipped(const WordList& words, const std::string& gas_url) {
    return Json{{"words", words}, {"gasUrl", gas_url}}.dump();
}

}  // namespace lumivale::testing
