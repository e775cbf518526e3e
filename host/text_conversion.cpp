/*
 * Turns platform text into UTF-8 and refuses malformed input whole: one bad unit or byte makes the
 * result empty, not partly converted. The UTF-16 path measures the text first, then joins each
 * surrogate pair into one code point before encoding it. The UTF-8 path only checks, sequence by
 * sequence, and copies the bytes unchanged.
 */
#include "host/text_conversion.h"

#include <cstdint>

namespace host {

namespace {

bool isHighSurrogate(char32_t unit) {
  return unit >= 0xD800 && unit <= 0xDBFF;
}
bool isLowSurrogate(char32_t unit) {
  return unit >= 0xDC00 && unit <= 0xDFFF;
}

void appendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

// Length of the UTF-8 sequence at `s` when it is well formed (shortest form,
// no surrogates, at most U+10FFFF), else 0.
int validSequenceLength(const unsigned char* s) {
  const unsigned char b0 = s[0];
  if (b0 < 0x80) return 1;
  auto cont = [](unsigned char b) { return (b & 0xC0) == 0x80; };
  // 0xC0 and 0xC1 are left out because they could only start overlong forms of code points below
  // 0x80.
  if (b0 >= 0xC2 && b0 <= 0xDF) return cont(s[1]) ? 2 : 0;
  if (b0 >= 0xE0 && b0 <= 0xEF) {
    // The tests stop at the first failure, so nothing past the terminating zero is read.
    if (!cont(s[1]) || !cont(s[2])) return 0;
    if (b0 == 0xE0 && s[1] < 0xA0) return 0;   // overlong
    if (b0 == 0xED && s[1] >= 0xA0) return 0;  // a surrogate
    return 3;
  }
  if (b0 >= 0xF0 && b0 <= 0xF4) {
    if (!cont(s[1]) || !cont(s[2]) || !cont(s[3])) return 0;
    if (b0 == 0xF0 && s[1] < 0x90) return 0;   // overlong
    if (b0 == 0xF4 && s[1] >= 0x90) return 0;  // beyond U+10FFFF
    return 4;
  }
  return 0;
}

}  // namespace

std::string Utf16ToUtf8(const char16_t* text) {
  if (!text) return {};
  int length = 0;
  while (length < kMaxConvertedUnits && text[length] != 0) ++length;

  std::string out;
  // Three bytes per unit is the worst case, since a surrogate pair spends two units on four bytes.
  out.reserve(static_cast<size_t>(length) * 3);
  for (int i = 0; i < length; ++i) {
    const char32_t unit = text[i];
    if (isHighSurrogate(unit)) {
      if (i + 1 >= length || !isLowSurrogate(text[i + 1])) return {};
      const char32_t low = text[++i];
      // For example, D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
      appendUtf8(out, 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00));
    } else if (isLowSurrogate(unit)) {
      return {};
    } else {
      appendUtf8(out, unit);
    }
  }
  return out;
}

std::string Utf8ArgumentOrEmpty(const char* argument) {
  if (!argument) return {};
  const auto* s = reinterpret_cast<const unsigned char*>(argument);
  // A cut sequence stops at the terminating zero, which is never a continuation byte.
  for (size_t i = 0; s[i] != 0;) {
    const int n = validSequenceLength(s + i);
    if (n == 0) return {};
    i += static_cast<size_t>(n);
  }
  return std::string(argument);
}

}  // namespace host
