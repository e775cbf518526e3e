#pragma once

// The text of shortestDouble written straight into a character buffer, for writers that emit many numbers
// (the compact JSON of a whiteboard holds a hundred thousand) and cannot afford a QString for each.
// Only kit's own number and JSON writers include this.

namespace kit {

// Room for the longest text: "-0.00000" and 17 digits, or "-" with 17 digits, a point and "e-324".
inline constexpr int kShortestDoubleChars = 32;

// Writes the text shortestDouble gives for the finite `value` into `out` (kShortestDoubleChars bytes, no
// terminating zero) and returns its length.
int writeShortestDouble(double value, char* out);

}  // namespace kit
