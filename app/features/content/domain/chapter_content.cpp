/*
 * Derives a chapter's display label and looks on disk for its PDF and lesson pack, keeping no
 * result between calls.
 */
#include "features/content/domain/chapter_content.h"

#include "features/content/domain/content_file_names.h"

#include <QFileInfo>

QString ChapterContent::displayClass() const {
  QString shown = className;
  return shown.replace(QLatin1Char('_'), QLatin1Char(' '));
}

bool ChapterContent::hasPdf() const {
  return pdf.has_value() && QFileInfo(*pdf).isFile();
}

// The pack is looked for in the PDF's folder, so the PDF path must be set but the PDF itself need
// not exist.
bool ChapterContent::hasAiPack() const {
  if (!pdf) return false;
  const std::optional<QString> pack =
      findEntryIgnoringCase(QFileInfo(*pdf).absolutePath(), QStringLiteral("ai_pack"));
  if (!pack || !QFileInfo(*pack).isDir()) return false;
  const std::optional<QString> script = findEntryIgnoringCase(*pack, QStringLiteral("teacher_script.json"));
  return script && QFileInfo(*script).isFile();
}
