#pragma once

#include <string>

namespace host {

// The longest argument converted, in UTF-16 units; anything beyond is dropped.
inline constexpr int kMaxConvertedUnits = 32767;

// A zero-terminated UTF-16 text as UTF-8. Null, empty and invalid input (an
// unpaired surrogate, also one left by cutting at kMaxConvertedUnits) give "".
std::string Utf16ToUtf8(const char16_t* text);

// A command-line argument as the platform passed it, when it is valid UTF-8;
// "" otherwise, as an argument that cannot be converted is passed as empty.
std::string Utf8ArgumentOrEmpty(const char* argument);

}  // namespace host
