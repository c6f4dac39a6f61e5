// The fetch's verdict on an answer: the first byte picks the status (most
// often 200), the rest is the body.
#include "data/refresh.h"
#include "platform/http_client.h"
#include "tests/fuzz/fuzz_check.h"

using namespace lumivale;

namespace {

// Gives the same prepared response for any address and timeout, so a request without an answer is
// not covered.
class Answer final : public HttpClient {
public:
    HttpResponse response;
    std::optional<HttpResponse> get(const std::string&, std::chrono::seconds) override { return response; }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::Input input(data, size);
    const auto pick = input.take<std::uint8_t>();
    Answer http;
    // Picks 0x00 to 0xBF give 200. The rest step by 8 from 100: 0xC0 gives 100, 0xCC 196, 0xCD 204
    // and 0xFF 604, so none of them lands on 200.
    http.response.status = pick < 0xC0 ? 200 : 100 + (pick - 0xC0) * 8;
    http.response.body = std::string(input.rest());
    const std::optional<WordList> words = fetch_words(http, "https://words.example/list");

    const std::optional<Json> value = parse_strict_json(http.response.body);
    // An array with no usable entries counts as a failed fetch, not as an empty list.
    const bool usable = http.response.status == 200 && value && value->is_array() && !entries_only(*value).empty();
    FUZZ_CHECK(words.has_value() == usable);
    if (words) {
        FUZZ_CHECK(*words == entries_only(*value));
        for (const auto& entry : *words) FUZZ_CHECK(entry.is_object());
    }
    return 0;
}
