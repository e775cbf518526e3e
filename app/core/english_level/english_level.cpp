/*
 * Turns a teaching level into its stored name and its bilingual texts, and a stored name back into
 * a level. Each function tests only for fastLearning and lets everything else fall to foundation.
 */
#include "core/english_level/english_level.h"

namespace EnglishLevels {

// fromName compares with the same spelling, so changing "fastLearning" in only one of them would
// make such levels read back as foundation.
QString name(EnglishLevel level) {
  return level == EnglishLevel::fastLearning ? QStringLiteral("fastLearning") : QStringLiteral("foundation");
}

EnglishLevel fromName(const QString& name) {
  return name == QLatin1String("fastLearning") ? EnglishLevel::fastLearning : EnglishLevel::foundation;
}

BiText label(EnglishLevel level) {
  if (level == EnglishLevel::fastLearning) return BiText("Fast Learning Mode", "फ़ास्ट लर्निंग मोड");
  return BiText("Foundation Mode", "फ़ाउंडेशन मोड");
}

BiText description(EnglishLevel level) {
  if (level == EnglishLevel::fastLearning) {
    return BiText(
        "For students who already know basic English: read fluently, explain only difficult words, keep pace "
        "— "
        "no over-explaining.",
        "जिन बच्चों को बुनियादी English आती है उनके लिए: रवानी से पढ़ाई, सिर्फ़ मुश्किल शब्द समझाए — हर वाक्य पर न रुके।");
  }
  return BiText(
      "For weak/rural students: every sentence read in English, then translated and explained fully in "
      "Hindi.",
      "कमज़ोर/ग्रामीण छात्रों के लिए: हर वाक्य पहले English में, फिर पूरा हिन्दी अनुवाद व समझाइश।");
}

}  // namespace EnglishLevels
