#include "kit/file_names.h"

namespace kit {

QString sanitizeFileName(QStringView name, QStringView keep) {
  if (name.isEmpty()) return QStringLiteral("file");
  QString out;
  out.reserve(name.size());
  bool onlyDots = true;
  for (qsizetype i = 0; i < name.size(); ++i) {
    char32_t c = name[i].unicode();
    // A surrogate pair is one character and becomes one "_".
    if (QChar::isHighSurrogate(c) && i + 1 < name.size() && name[i + 1].isLowSurrogate()) {
      c = QChar::surrogateToUcs4(name[i], name[i + 1]);
      ++i;
    }
    const bool asciiAlnum = (c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z') || (c >= U'0' && c <= U'9');
    const bool kept = asciiAlnum || (c < 0x80 && keep.contains(QChar(static_cast<char16_t>(c))));
    out += kept ? QChar(static_cast<char16_t>(c)) : QChar(u'_');
    onlyDots = onlyDots && c == U'.';
  }
  if (onlyDots) out.fill(u'_');
  return out;
}

}  // namespace kit
