#pragma once

#include <QString>

#include <array>

// One ready emergency message: its symbol and the Hindi text spoken after the siren.
struct EmergencyPreset {
  const char* symbol;
  const char* text;

  QString symbolText() const { return QString::fromUtf8(symbol); }
  QString spokenText() const { return QString::fromUtf8(text); }
};

// The five messages the bell page and every siren button offer, in this order.
inline constexpr std::array<EmergencyPreset, 5> kEmergencyPresets = {{
    {"🏫", "सभी विद्यार्थी तत्काल अपनी-अपनी कक्षाओं में रहें।"},
    {"🚪", "कृपया सभी लोग शांतिपूर्वक विद्यालय भवन खाली करें।"},
    {"🔥", "यह एक फायर ड्रिल है। कृपया शांतिपूर्वक मैदान में एकत्रित हों।"},
    {"🏥", "मेडिकल इमरजेंसी। कृपया रास्ता खाली रखें।"},
    {"🌧️", "मौसम चेतावनी। सभी विद्यार्थी कक्षाओं के अंदर रहें।"},
}};
