// The per-user files under an APPDATA outside ASCII, as for a Japanese user name.
#include <windows.h>

#include <gtest/gtest.h>

#include "data/local_files.h"
#include "platform/folders.h"

namespace fs = std::filesystem;

TEST(UserFiles, LieUnderAnAppdataWithJapaneseCharacters) {
    const fs::path appdata = fs::temp_directory_path() /
                             (L"ユーザー語彙-" + std::to_wstring(::GetCurrentProcessId()));
    fs::create_directories(appdata);
    const wchar_t* had = _wgetenv(L"APPDATA");
    const std::wstring old = had ? had : L"";
    // As the program finds it at start: in the process's environment.
    _wputenv_s(L"APPDATA", appdata.c_str());

    const lumivale::FilePlaces places = lumivale::file_places(lumivale::executable_path().parent_path());
    EXPECT_EQ(places.settings(), appdata / L"Lumivale" / L"settings.json");
    EXPECT_EQ(places.words_cache(), appdata / L"Lumivale" / L"words-cache.json");
    lumivale::Json settings = lumivale::Json::object();
    settings["intervalSeconds"] = 60;
    lumivale::save_settings(places, settings);
    EXPECT_TRUE(fs::is_regular_file(appdata / L"Lumivale" / L"settings.json"));
    EXPECT_EQ(lumivale::interval_from_settings(lumivale::load_settings(places)), 60);

    _wputenv_s(L"APPDATA", old.c_str());
    std::error_code ec;
    fs::remove_all(appdata, ec);
}
