#pragma once

#include "core/l10n/app_locale.h"

#include <QString>

class QWidget;

// A text in both languages that shows the one the Hindi switch selects; a single text (a number, a name)
// shows as it is in both. Components keep BiText so they can show the other language after a switch.
class BiText {
 public:
  BiText() = default;
  BiText(QString english, QString hindi)
      : m_english(std::move(english)), m_hindi(std::move(hindi)), m_pair(true) {}
  BiText(QString same) : m_english(std::move(same)) {}              // NOLINT: plain texts convert
  BiText(const char* same) : m_english(QString::fromUtf8(same)) {}  // NOLINT

  QString text() const { return m_pair ? ::tr(m_english, m_hindi) : m_english; }
  bool isEmpty() const { return m_english.isEmpty() && m_hindi.isEmpty(); }
  bool operator==(const BiText& o) const = default;

  // Re-lays out and repaints `widget` whenever the language changes (defined with the widgets, in
  // core/l10n/presentation, so that the text itself needs no Qt Widgets).
  static void followLanguage(QWidget* widget);

 private:
  QString m_english;
  QString m_hindi;
  bool m_pair = false;
};
