#include "kit/file_names.h"

#include <QStringList>

namespace kit {

namespace {

bool keptEverywhere(char32_t c) {
  switch (QChar::category(c)) {
    case QChar::Letter_Uppercase:
    case QChar::Letter_Lowercase:
    case QChar::Letter_Titlecase:
    case QChar::Letter_Modifier:
    case QChar::Letter_Other:
    case QChar::Mark_NonSpacing:
    case QChar::Mark_SpacingCombining:
    case QChar::Mark_Enclosing:
    case QChar::Number_DecimalDigit: return true;
    default: return false;
  }
}

// Windows opens a device, not a file, for these stems whatever the extension. (Its superscript-digit
// forms, "COM¹", cannot arise: a superscript is no digit and becomes "_".)
bool isReservedDeviceName(QStringView stem) {
  static const QStringList plain{QStringLiteral("CON"), QStringLiteral("PRN"),    QStringLiteral("AUX"),
                                 QStringLiteral("NUL"), QStringLiteral("CONIN$"), QStringLiteral("CONOUT$")};
  if (plain.contains(stem, Qt::CaseInsensitive)) return true;
  if (stem.size() != 4 || stem[3] < u'1' || stem[3] > u'9') return false;
  const QStringView prefix = stem.first(3);
  return prefix.compare(u"COM", Qt::CaseInsensitive) == 0 || prefix.compare(u"LPT", Qt::CaseInsensitive) == 0;
}

// Characters no Windows file name may hold, whatever the caller asks to keep.
bool invalidOnWindows(char32_t c) {
  return c < 0x20 || c == 0x7F || QStringView(u"/\\<>:\"|?*").contains(QChar(static_cast<char16_t>(c)));
}

}  // namespace

QString sanitizeFileName(QStringView name, QStringView keep) {
  if (name.isEmpty()) return QStringLiteral("file");
  QString out;
  out.reserve(name.size());
  bool onlyDots = true;
  for (qsizetype i = 0; i < name.size(); ++i) {
    char32_t c = name[i].unicode();
    // A surrogate pair is one character; an unpaired half is no character and becomes "_".
    if (QChar::isHighSurrogate(c) && i + 1 < name.size() && name[i + 1].isLowSurrogate()) {
      c = QChar::surrogateToUcs4(name[i], name[i + 1]);
      ++i;
    }
    const bool kept = keptEverywhere(c) ||
                      (c < 0x80 && !invalidOnWindows(c) && keep.contains(QChar(static_cast<char16_t>(c))));
    if (kept) {
      out += QString::fromUcs4(&c, 1);
    } else {
      out += u'_';
    }
    onlyDots = onlyDots && c == U'.';
  }
  if (onlyDots) out.fill(u'_');
  // Windows drops trailing dots and blanks, so "a." would name the file "a".
  for (qsizetype i = out.size() - 1; i >= 0 && (out[i] == u'.' || out[i] == u' '); --i) out[i] = u'_';
  qsizetype stemEnd = out.indexOf(u'.');
  if (stemEnd < 0) stemEnd = out.size();
  if (isReservedDeviceName(QStringView(out).first(stemEnd).trimmed())) out.insert(stemEnd, u'_');
  return out;
}

}  // namespace kit
