#pragma once

#include <QString>
#include <QStringList>

// Diagnostic lines for the developer console (stderr), beside the tagged logger.
void consolePrint(const QString& line);

// Collects console lines while alive (tests assert on them); lines still reach stderr.
class ConsoleCapture {
 public:
  ConsoleCapture();
  ~ConsoleCapture();
  const QStringList& lines() const { return m_lines; }
  bool contains(const QString& fragment) const;

 private:
  friend void consolePrint(const QString& line);
  QStringList m_lines;
  ConsoleCapture* m_previous = nullptr;
};
