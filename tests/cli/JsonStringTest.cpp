// The tool writes the documents of --json with its own string escaping: the
// bytes must be the JSON library's dump of the same text, whatever it holds.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "ToolReport.h"

namespace tovrel::test {
namespace {

std::string LibraryDump(const std::string& text) {
    return nlohmann::ordered_json(text).dump(-1, ' ', false,
                                             nlohmann::ordered_json::error_handler_t::replace);
}

std::string Appended(const std::string& text) {
    std::string out = "prefix";
    cli::ToolReport::AppendJsonString(out, text);
    return out.substr(6);
}

TEST(JsonStringTest, EveryKindOfCharacterIsWrittenAsTheLibraryDumpsIt) {
    std::string everyByte;
    for (int c = 0; c < 256; ++c)
        everyByte += static_cast<char>(c);
    std::string controls;
    for (int c = 0; c < 0x20; ++c)
        controls += static_cast<char>(c);
    controls += '\x7f';
    const std::vector<std::string> texts = {
        "",
        "plain text",
        "<?xml version=\"1.0\"?>\n<a b=\"c\">d\\e/f</a>\r\n\t",
        controls,
        "\"\\\"\\\\",
        "源泉徴収票 ｶﾅ ①",  // two- and three-byte sequences
        "\xc2\x80\xdf\xbf\xe0\xa0\x80\xef\xbf\xbf\xf0\x90\x80\x80\xf4\x8f\xbf\xbf",  // the bounds
        "\xf0\x9f\x98\x80 outside the BMP",
        // Not UTF-8: a lone continuation, a cut sequence, an overlong form,
        // a surrogate, beyond U+10FFFF, bytes that never start a sequence.
        "a\x80z",
        "a\xe3\x81",
        "\xe3\x81z\xe3",
        "\xc0\xaf\xe0\x80\xaf",
        "\xed\xa0\x80",
        "\xf4\x90\x80\x80",
        "\xf5\xfe\xff",
        "ok\xc3",
        everyByte,
        // Eight plain bytes and more, then each byte that needs a look; each
        // text is split only where a hex escape must end.
        // NOLINTNEXTLINE(bugprone-suspicious-missing-comma)
        "0123456789abcdef\"0123456789abcdef\\01234567\x1f"
        "01234567\xe3\x81\x82"
        "0123456789",
        "0123456789abcdef\x80"
        "0123456789abcdef",
    };
    for (const std::string& text : texts)
        EXPECT_EQ(Appended(text), LibraryDump(text)) << ::testing::PrintToString(text);
}

// Short random texts over the bytes where escaping and decoding can go
// wrong: leads, continuations, control characters, quotes; long enough to
// take the way over eight plain bytes at once as well.
TEST(JsonStringTest, RandomTextsAreWrittenAsTheLibraryDumpsThem) {
    const std::string alphabet = std::string(
        "\x00\x01\x1f\"\\/a\x7f\x80\x8f\x90\x9f\xa0\xbf\xc0\xc2\xdf\xe0\xe3\xed\xef"
        "\xf0\xf4\xf5\xff\n\r\t\b\f",
        30);
    std::mt19937 random(19);
    std::uniform_int_distribution<size_t> pick(0, alphabet.size() - 1);
    std::uniform_int_distribution<int> length(0, 24);
    for (int round = 0; round < 20000; ++round) {
        std::string text;
        for (int n = length(random); n > 0; --n)
            text += alphabet[pick(random)];
        ASSERT_EQ(Appended(text), LibraryDump(text)) << ::testing::PrintToString(text);
    }
}

}  // namespace
}  // namespace tovrel::test
