/*
 * Checks the two conversions of argument text: UTF-16 to UTF-8, and a check of text that is
 * already UTF-8. Both are all or nothing: one malformed sequence empties the whole result instead
 * of leaving a part or a replacement character. Tables hold the cases; separate tests cover null
 * and the length limit.
 */
#include "host/text_conversion.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct Utf16Case {
  const char* label;
  std::u16string input;
  std::string expected;
};

class Utf16ToUtf8Test : public ::testing::TestWithParam<Utf16Case> {};

TEST_P(Utf16ToUtf8Test, Converts) {
  EXPECT_EQ(host::Utf16ToUtf8(GetParam().input.c_str()), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Utf16ToUtf8Test,
    ::testing::Values(Utf16Case{"empty", u"", ""},                               //
                      Utf16Case{"ascii_with_blank", u"two words", "two words"},  //
                      Utf16Case{"hindi", u"नमस्ते कक्षा", "नमस्ते कक्षा"},             //
                      Utf16Case{"two_byte", u"caf\u00e9", "caf\xc3\xa9"},        //
                      Utf16Case{"surrogate_pair", u"a\U0001F600b",
                                "a\xf0\x9f\x98\x80"
                                "b"},
                      Utf16Case{"lone_high", std::u16string{u'a', char16_t(0xD83D), u'b'}, ""},
                      Utf16Case{"lone_low", std::u16string{u'a', char16_t(0xDE00)}, ""},
                      Utf16Case{"high_at_end", std::u16string{u'a', char16_t(0xD83D)}, ""},
                      Utf16Case{"pair_reversed", std::u16string{char16_t(0xDE00), char16_t(0xD83D)}, ""},
                      Utf16Case{"largest_code_point", u"\U0010FFFF", "\xf4\x8f\xbf\xbf"}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(Utf16ToUtf8, NullGivesTheEmptyString) {
  EXPECT_EQ(host::Utf16ToUtf8(nullptr), "");
}

TEST(Utf16ToUtf8, ConvertsAtMostTheLongestArgument) {
  std::u16string longText(host::kMaxConvertedUnits + 10, u'x');
  EXPECT_EQ(host::Utf16ToUtf8(longText.c_str()), std::string(host::kMaxConvertedUnits, 'x'));

  // A pair cut at the limit leaves an unpaired high surrogate: the whole argument fails.
  std::u16string cutPair(host::kMaxConvertedUnits - 1, u'x');
  cutPair += u"\U0001F600";
  EXPECT_EQ(host::Utf16ToUtf8(cutPair.c_str()), "");

  // The pair fills the last two units allowed. The result is two bytes longer than the limit,
  // which therefore counts UTF-16 units, not UTF-8 bytes.
  std::u16string pairInside(host::kMaxConvertedUnits - 2, u'x');
  pairInside += u"\U0001F600";
  EXPECT_EQ(host::Utf16ToUtf8(pairInside.c_str()),
            std::string(host::kMaxConvertedUnits - 2, 'x') + "\xf0\x9f\x98\x80");
}

struct Utf8Case {
  const char* label;
  const char* input;
  bool valid;
};

class Utf8ArgumentTest : public ::testing::TestWithParam<Utf8Case> {};

TEST_P(Utf8ArgumentTest, PassesValidTextAndEmptiesTheRest) {
  EXPECT_EQ(host::Utf8ArgumentOrEmpty(GetParam().input),
            GetParam().valid ? std::string(GetParam().input) : "");
}

// c0 af and e0 80 af spell the slash, 2f, in more bytes than it needs; ed a0 80 is the surrogate
// D800; f4 90 80 80 is 110000, one past the last code point. e9 opens a three-byte sequence that
// never follows.
INSTANTIATE_TEST_SUITE_P(Cases, Utf8ArgumentTest,
                         ::testing::Values(Utf8Case{"ascii", "--kiosk", true},                 //
                                           Utf8Case{"hindi", "कक्षा ५", true},                  //
                                           Utf8Case{"emoji", "\xf0\x9f\x98\x80", true},        //
                                           Utf8Case{"latin1_byte", "caf\xe9", false},          //
                                           Utf8Case{"overlong_slash", "\xc0\xaf", false},      //
                                           Utf8Case{"overlong_three", "\xe0\x80\xaf", false},  //
                                           Utf8Case{"encoded_surrogate", "\xed\xa0\x80", false},
                                           Utf8Case{"beyond_unicode", "\xf4\x90\x80\x80", false},
                                           Utf8Case{"cut_sequence", "ab\xe0\xa4", false},  //
                                           Utf8Case{"stray_continuation", "\x80", false}),
                         [](const auto& info) { return std::string(info.param.label); });

}  // namespace
