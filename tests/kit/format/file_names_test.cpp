#include "kit/file_names.h"

#include <gtest/gtest.h>

namespace {

TEST(SanitizeFileNameTest, KeepsAsciiLettersDigitsAndSafePunctuation) {
  const std::pair<const char16_t*, const char16_t*> cases[] = {
      {u"", u"file"},
      {u".", u"_"},
      {u"..", u"__"},
      {u"...", u"___"},
      {u"a/b\\c", u"a_b_c"},
      {u"C:\\x", u"C__x"},
      {u"नाम.pdf", u"___.pdf"},
      {u"salary_staff_01_3/2026.pdf", u"salary_staff_01_3_2026.pdf"},
      {u"Report 2026 (final).xlsx", u"Report_2026__final_.xlsx"},
      {u"\U0001F600.txt", u"_.txt"},
      {u"tab\there", u"tab_here"},
      {u".hidden", u".hidden"},
      {u"a..b-c_d", u"a..b-c_d"},
      {u"Ünïcode", u"_n_code"},
  };
  for (const auto& [name, expected] : cases) {
    EXPECT_EQ(kit::sanitizeFileName(QString::fromUtf16(name)), QString::fromUtf16(expected))
        << QString::fromUtf16(name).toStdString();
  }
}

TEST(SanitizeFileNameTest, KeptPunctuationCanBeNarrowed) {
  EXPECT_EQ(kit::sanitizeFileName(u"cert_merit_Ravi.K-2", u"_"), u"cert_merit_Ravi_K_2");
  EXPECT_EQ(kit::sanitizeFileName(u"..", u""), u"__");
}

}  // namespace
