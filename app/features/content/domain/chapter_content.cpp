#include "features/content/domain/chapter_content.h"

#include <QFileInfo>

QString ChapterContent::displayClass() const {
  QString shown = className;
  return shown.replace(QLatin1Char('_'), QLatin1Char(' '));
}

bool ChapterContent::hasPdf() const {
  return pdf.has_value() && QFileInfo(*pdf).isFile();
}
