#pragma once

#include <QString>
#include <QStringView>

namespace kit {

// A file name safe on every file system the program meets: each character (code point) that is not an ASCII
// letter, an ASCII digit or one of `keep` becomes "_". Only ASCII letters stay because names travel to
// Windows file systems, ZIP archives and download headers, where other scripts are not safe everywhere
// ("नाम.pdf" gives "___.pdf"). Never gives "", "." or "..": an empty name gives "file", a name of dots
// alone gives as many "_".
QString sanitizeFileName(QStringView name, QStringView keep = u"._-");

}  // namespace kit
