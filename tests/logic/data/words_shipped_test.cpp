// The word list that ships with the program, read with the program's own
// reader: the file a build places beside the executable and installs.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <optional>
#include <set>
#include <string>

#include "common/json_reader.h"
#include "common/text.h"
#include "common/web_address.h"
#include "data/local_files.h"
#include "tests/support/fake_platform.h"

using namespace lumivale;

namespace {

const std::filesystem::path source_dir = LUMIVALE_SOURCE_DIR;

std::string read_bytes(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

int hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// The decoded path of an https address whose every character is printable
// ASCII with no space (so the word in it is percent-encoded); nothing for
// anything else.
std::optional<std::string> decoded_https_path(const std::string& url) {
    const std::string scheme = "https://";
    if (url.rfind(scheme, 0) != 0) return std::nullopt;
    for (unsigned char c : url)
        if (c <= 0x20 || c >= 0x7f) return std::nullopt;
    const auto slash = url.find('/', scheme.size());
    if (slash == std::string::npos || slash == scheme.size()) return std::nullopt;
    std::string path;
    for (std::size_t i = slash; i < url.size(); ++i) {
        if (url[i] == '?' || url[i] == '#') break;
        if (url[i] != '%') {
            path += url[i];
            continue;
        }
        if (i + 2 >= url.size() || hex_value(url[i + 1]) < 0 || hex_value(url[i + 2]) < 0) return std::nullopt;
        path += static_cast<char>(hex_value(url[i + 1]) * 16 + hex_value(url[i + 2]));
        i += 2;
    }
    return path;
}

bool ends_with(const std::string& text, const std::string& tail) {
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

}  // namespace

TEST(ShippedWords, DecodedPathCheckerRejectsWhatItShould) {
    // The checker below is only as good as these cases.
    EXPECT_EQ(decoded_https_path("https://yourei.jp/%E8%AA%9E%E5%BD%99"), "/語彙");
    EXPECT_EQ(decoded_https_path("https://e.org/a%2fb?q=1"), "/a/b");
    for (const char* bad : {"http://yourei.jp/x", "https://yourei.jp/語彙", "https://yourei.jp/a b",
                            "https://yourei.jp/%E8%A", "https://yourei.jp/%G0", "https:///x", "https://host"})
        EXPECT_EQ(decoded_https_path(bad), std::nullopt) << bad;
}

TEST(ShippedWords, FileIsStrictJsonWithWellFormedDistinctEntries) {
    const std::string bytes = read_bytes(source_dir / "words.json");
    ASSERT_FALSE(bytes.empty());
    const std::optional<Json> doc = parse_strict_json(bytes);
    ASSERT_TRUE(doc.has_value()) << "not strict JSON (or not UTF-8, or begins with a byte-order mark)";
    ASSERT_TRUE(doc->is_object());
    // The build writes the configured endpoint into this member.
    ASSERT_TRUE(doc->contains("gasUrl"));
    EXPECT_TRUE((*doc)["gasUrl"].is_string());

    const Json& words = (*doc)["words"];
    ASSERT_TRUE(words.is_array());
    ASSERT_FALSE(words.empty());

    std::set<std::string> ids, seen_words;
    for (std::size_t i = 0; i < words.size(); ++i) {
        const Json& entry = words[i];
        SCOPED_TRACE("entry " + std::to_string(i) + ": " + entry.dump());
        ASSERT_TRUE(entry.is_object());
        ASSERT_TRUE(entry["word"].is_string());
        ASSERT_TRUE(entry["url"].is_string());
        const std::string word = member_text(entry, "word");
        const std::string url = member_text(entry, "url");
        EXPECT_FALSE(word.empty());
        EXPECT_EQ(trim_white_space(word), word);
        EXPECT_TRUE(is_web_address(url));
        const auto path = decoded_https_path(url);
        ASSERT_TRUE(path.has_value()) << "not a well-formed https address";
        EXPECT_TRUE(ends_with(*path, word)) << "decoded path " << *path;
        EXPECT_TRUE(ids.insert(word + url).second) << "repeated id";
        EXPECT_TRUE(seen_words.insert(word).second) << "repeated word";
    }
}

TEST(ShippedWords, ProgramLoadsTheWholeListAndNoEndpoint) {
    // A scratch per-user folder holds no cache, so the shipped list is used.
    lumivale::testing::ScratchDirs dirs;
    const Config config = load_config(file_places(source_dir));
    const Json doc = *parse_strict_json(read_bytes(source_dir / "words.json"));
    EXPECT_EQ(config.words, doc["words"]);
    // Left empty in the sources: a build without LUMIVALE_GAS_URL never refreshes.
    EXPECT_EQ(config.gas_url, std::optional<std::string>(""));
}
