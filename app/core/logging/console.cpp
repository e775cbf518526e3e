/*
 * Prints lines to stderr and copies them to the innermost live capture. Captures nest by
 * remembering the one before, so they must end in reverse order of creation.
 */
#include "core/logging/console.h"

#include <cstdio>

namespace {
// Null while nothing is capturing.
ConsoleCapture* g_capture = nullptr;
}

void consolePrint(const QString& line) {
  const QByteArray utf8 = line.toUtf8();
  std::fprintf(stderr, "%s\n", utf8.constData());
  if (g_capture) g_capture->m_lines << line;
}

ConsoleCapture::ConsoleCapture() : m_previous(g_capture) {
  g_capture = this;
}

ConsoleCapture::~ConsoleCapture() {
  // Lines go to the enclosing capture again, if there is one.
  g_capture = m_previous;
}

bool ConsoleCapture::contains(const QString& fragment) const {
  for (const QString& l : m_lines) {
    if (l.contains(fragment)) return true;
  }
  return false;
}
