#include "platform/Encoding.h"

#include <gtest/gtest.h>

#include <iconv.h>

using namespace platform;

namespace {

// What glibc's converter makes of one Windows-1251 byte; empty when it refuses.
std::string IconvByte(unsigned char b) {
    iconv_t cd = iconv_open("UTF-8", "CP1251");
    if (cd == iconv_t(-1))
        return "?iconv";
    char in[1] = {char(b)};
    char out[8] = {};
    char* ip = in;
    char* op = out;
    size_t il = 1;
    size_t ol = sizeof(out);
    const size_t r = iconv(cd, &ip, &il, &op, &ol);
    iconv_close(cd);
    if (r == size_t(-1))
        return {};
    return std::string(out, size_t(op - out));
}

}  // namespace

TEST(Encoding, EveryByteAgreesWithTheSystemConverter) {
    for (int b = 0; b < 256; ++b) {
        const std::string expected = IconvByte((unsigned char)b);
        const std::string got = Cp1251ToUtf8(std::string(1, char(b)));
        if (expected.empty()) {
            EXPECT_EQ(got, "\xEF\xBF\xBD") << "byte " << b;  // U+FFFD, never dropped
            continue;
        }
        EXPECT_EQ(got, expected) << "byte " << b;
        EXPECT_EQ(Utf8ToCp1251(got), std::string(1, char(b))) << "byte " << b;
    }
}

TEST(Encoding, RussianTextRoundTrips) {
    const std::string text = "Ёлка: Торможение, «зарядка» №5 — ёж";
    EXPECT_EQ(Cp1251ToUtf8(Utf8ToCp1251(text)), text);
    EXPECT_TRUE(FitsCp1251(text));
}

TEST(Encoding, UnconvertibleInputIsReplacedNotDropped) {
    struct Case {
        std::string utf8;
        std::string cp1251;
    };
    const Case cases[] = {
        {"a\xE4\xB8\xAD" "b", "a?b"},   // a CJK character has no byte
        {"x\xF0\x9F\x98\x80y", "x?y"},  // emoji
        {"\xFF\xFE", "??"},             // bytes that are not UTF-8
        {"\xD0", "?"},                  // truncated sequence at the end
        {"\xC0\xAF", "??"},             // overlong form of '/'
        {"\xED\xA0\x80", "???"},        // a surrogate
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Utf8ToCp1251(c.utf8), c.cp1251) << c.utf8;
        EXPECT_FALSE(FitsCp1251(c.utf8));
    }
}

TEST(Encoding, CaseMappingCoversCyrillic) {
    EXPECT_EQ(ToUpperRu("ёлка Torm"), "ЁЛКА TORM");
    EXPECT_EQ(ToLowerRu("ЁЛКА TORM Ў"), "ёлка torm ў");
    EXPECT_EQ(ToUpperRu("\xFF"), "\xFF");  // garbage passes through untouched
}
