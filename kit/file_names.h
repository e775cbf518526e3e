#pragma once

#include <QString>
#include <QStringView>

namespace kit {

// A file name that stays in its folder and is valid on Windows, where reports end up: letters, marks
// and digits of every script stay ("छात्र सूची" keeps its Devanagari), and so do the ASCII characters in
// `keep`; every other character (code point) becomes "_": path separators, control characters, blanks,
// `<>:"|?*` and other punctuation. Two names that differ keep differing wherever they differ in a kept
// character, so a report never replaces another of a different name. Trailing dots (which Windows drops)
// become "_", a name of dots alone becomes as many "_", and a reserved device name ("CON", "nul.txt",
// "COM1.pdf") gets "_" after its stem. Never gives "": an empty name gives "file".
QString sanitizeFileName(QStringView name, QStringView keep = u"._-");

}  // namespace kit
