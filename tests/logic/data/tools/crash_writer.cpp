// Writes the settings and the cache over and over until it is killed.
// Round i writes crash_writer::settings(i) and crash_writer::cache(i);
// after the first round it prints "ready" so that the parent knows both
// files exist.
#include <cstdio>
#include <cstdlib>

#include "data/local_files.h"
#include "platform/folders.h"
#include "tests/logic/data/tools/crash_writer.h"

int main() {
    const auto places = lumivale::file_places(lumivale::executable_path().parent_path());
    for (long i = 0;; ++i) {
        lumivale::save_settings(places, crash_writer::settings(i));
        lumivale::save_words_cache(places, crash_writer::cache(i));
        if (i == 0) {
            std::puts("ready");
            std::fflush(stdout);
        }
    }
}
