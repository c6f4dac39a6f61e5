// The strict JSON reader: what it builds, and texts nested up to its bound
// and past it.
#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "common/json_reader.h"
#include "tests/logic/common/deep_json.h"

using namespace lumivale;
using namespace lumivale::testing;

TEST(StrictReader, NestingUpToTheBoundIsReadDeeperIsInvalid) {
    const std::pair<std::string, bool> cases[] = {
        {arrays(JSON_MAX_DEPTH), true},
        {arrays(JSON_MAX_DEPTH + 1), false},
        {objects(JSON_MAX_DEPTH), true},
        {objects(JSON_MAX_DEPTH + 1), false},
        {list_with_deep_member(JSON_MAX_DEPTH - 2), true},
        {list_with_deep_member(JSON_MAX_DEPTH - 1), false},
        {arrays(100'000), false},
        {arrays(100'000, "1"), false},
        {std::string(100'000, '['), false},  // never closed
        {std::string(200'000, '{'), false},
    };
    for (const auto& [text, valid] : cases) {
        const auto value = parse_strict_json(text);
        EXPECT_EQ(value.has_value(), valid) << text.substr(0, 80) << " (" << text.size() << " bytes)";
        if (value && valid) {
            EXPECT_EQ(*value, Json::parse(text));
        }
    }
    // Many containers side by side are no nesting.
    std::string wide = "[";
    for (int i = 0; i < 10'000; ++i) wide += (i ? "," : "") + arrays(JSON_MAX_DEPTH - 1);
    EXPECT_TRUE(parse_strict_json(wide + "]"));
}

TEST(StrictReader, BuildsWhatTheTextSays) {
    // Member order, a repeated name (its first place, its last value), every
    // kind of number, escapes and empty containers.
    const char* texts[] = {
        R"({"z":1,"a":[true,false,null],"m":{}})",
        R"({"k":1,"j":2,"k":3})",
        R"([0,-0,-1,18446744073709551615,-9223372036854775808,1.5e300,1E-5,123456789012345678901234567890])",
        R"(["\u00e9\ud83d\ude00\n\"\\","語彙",""])",
        R"([[],{},[[]],[{}],{"a":[]}])",
        R"("text")",
        "42",
        "null",
    };
    for (const char* text : texts) {
        const auto value = parse_strict_json(text);
        ASSERT_TRUE(value) << text;
        EXPECT_EQ(value->dump(), Json::parse(text).dump()) << text;
    }
}
