// Saves the settings once, with the interval given, to the per-user folder
// that APPDATA names. Exit status 0 when saved, 2 when the save failed.
#include <cstdlib>
#include <stdexcept>

#include "data/local_files.h"
#include "platform/folders.h"

int main(int argc, char** argv) {
    if (argc != 2) return 64;
    try {
        const auto places = lumivale::file_places(lumivale::executable_path().parent_path());
        lumivale::save_settings(places, lumivale::Json{{"intervalSeconds", std::atoi(argv[1])}});
    } catch (const std::runtime_error&) {
        return 2;
    }
    return 0;
}
