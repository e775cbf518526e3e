/*
 * Checks kit::sanitizeFileName, which turns free text into a single file name, against
 * hand-written results. The first test uses the punctuation kept by default; the second passes its
 * own set and shows that some characters are replaced whatever the set says. Both pin the exact
 * underscores, since replacement is one for one and does not merge neighbours.
 */
#include "kit/file_names.h"

#include <gtest/gtest.h>

namespace {

// A reserved device name is matched without regard to case on the part before the first dot, and
// the underscore goes there: Nul.tar.gz becomes Nul_.tar.gz. A longer word such as CONSOLE is left
// alone. Dots are replaced only at the end of a name, so .hidden keeps its dot while a name made
// of dots loses them all.
TEST(SanitizeFileNameTest, KeepsEveryScriptAndRefusesWhatWindowsOrTheFolderWouldNot) {
  const std::pair<const char16_t*, const char16_t*> cases[] = {
      // Letters, marks and digits of every script stay.
      {u"छात्र.xlsx", u"छात्र.xlsx"},
      {u"शिक्षक_सूची-२०२६.pdf", u"शिक्षक_सूची-२०२६.pdf"},
      {u"रिपोर्ट कक्षा 8.pdf", u"रिपोर्ट_कक्षा_8.pdf"},
      {u"Ünïcode", u"Ünïcode"},
      {u"\U0001D400bc", u"\U0001D400bc"},  // a letter outside the basic plane is one character
      {u"\U0001F600.txt", u"_.txt"},       // a symbol is not a letter
      {u"salary_staff_01_3/2026.pdf", u"salary_staff_01_3_2026.pdf"},
      {u"Report 2026 (final).xlsx", u"Report_2026__final_.xlsx"},
      {u".hidden", u".hidden"},
      {u"a..b-c_d", u"a..b-c_d"},
      // Nothing that leaves the folder or names another place.
      {u"", u"file"},
      {u".", u"_"},
      {u"..", u"__"},
      {u"...", u"___"},
      {u"a/b\\c", u"a_b_c"},
      {u"../../etc/passwd", u".._.._etc_passwd"},
      {u"C:\\x", u"C__x"},
      // Invalid on Windows.
      {u"a<b>c:d\"e|f?g*h.pdf", u"a_b_c_d_e_f_g_h.pdf"},
      {u"tab\there\nnew\x7f", u"tab_here_new_"},
      {u"bidi\u202Efdp.exe", u"bidi_fdp.exe"},
      {u"report.", u"report_"},
      {u"report..", u"report__"},
      {u"CON", u"CON_"},
      {u"con.pdf", u"con_.pdf"},
      {u"Nul.tar.gz", u"Nul_.tar.gz"},
      {u"COM1.xlsx", u"COM1_.xlsx"},
      {u"lpt9", u"lpt9_"},
      {u"COM\u00B9.txt", u"COM_.txt"},
      {u"COM0.txt", u"COM0.txt"},
      {u"CONSOLE.txt", u"CONSOLE.txt"},
      {u"aux_list.pdf", u"aux_list.pdf"},
  };
  for (const auto& [name, expected] : cases) {
    EXPECT_EQ(kit::sanitizeFileName(QString::fromUtf16(name)), QString::fromUtf16(expected))
        << QString::fromUtf16(name).toStdString();
  }
  // An unpaired surrogate half is no character.
  const QChar lone[] = {QChar(0xD800), QChar(u'a')};
  // The length is passed because the array has no terminating zero. The lone half is replaced by
  // itself and the letter after it is kept.
  EXPECT_EQ(kit::sanitizeFileName(QStringView(lone, 2)), u"_a");
}

TEST(SanitizeFileNameTest, KeptPunctuationCanBeNarrowedButNeverWidenedPastWindows) {
  EXPECT_EQ(kit::sanitizeFileName(u"cert_merit_Ravi.K-2", u"_"), u"cert_merit_Ravi_K_2");
  EXPECT_EQ(kit::sanitizeFileName(u"..", u""), u"__");
  // The set lists space, slash, colon, star and backslash, yet only the space survives.
  EXPECT_EQ(kit::sanitizeFileName(u"a b/c:d*e\\f", u" /:*\\"), u"a b_c_d_e_f");
  // Space and dot are both in the set, but at the end of a name Windows does not keep them, so the
  // three trailing characters become three underscores.
  EXPECT_EQ(kit::sanitizeFileName(u"name . ", u". "), u"name___");
  // The space before the dot does not hide the device name; the underscore follows that space.
  EXPECT_EQ(kit::sanitizeFileName(u"CON .txt", u". "), u"CON _.txt");
}

}  // namespace
