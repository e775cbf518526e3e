#pragma once

#include "features/content/domain/chapter_content.h"

#include <QString>

// The chapter's name as texts and screens show it: every "_" as a blank (as displayClass does for the class).
inline QString displayChapterName(const ChapterContent& chapter) {
  QString name = chapter.chapterName;
  return name.replace(QLatin1Char('_'), QLatin1Char(' '));
}
