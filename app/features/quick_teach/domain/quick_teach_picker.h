#pragma once

#include "features/content/domain/chapter_content.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// What the quick-teach launcher offers, worked out from the chapters of one source and the class and
// subject chosen so far. Free of widgets, so that its rules can be tested as tables.
namespace quick_teach {

enum class SourceMode { ebook, online };

// Which card to show: the empty-state card, or the picker over one source, with or without the toggle.
struct SourceChoice {
  bool empty = false;
  SourceMode mode = SourceMode::ebook;
  bool showToggle = false;
};
SourceChoice chooseSource(bool onlineModeOn, bool scanHasChapters, bool onlineHasChapters);

// The scanned chapters that can be taught: with a video part, or with a PDF that exists on disk now.
QList<ChapterContent> playableChapters(const QList<ChapterContent>& scanned);

struct Picker {
  QStringList classes;                   // distinct, by the number in the class name (none: 99, last)
  std::optional<QString> selectedClass;  // only when it is one of `classes`
  QStringList subjects;                  // of the selected class, in character-code order
  std::optional<QString> selectedSubject;
  QList<ChapterContent> chapters;  // of the selected class and subject, by chapter number
};
Picker pick(const QList<ChapterContent>& chapters, const std::optional<QString>& selectedClass,
            const std::optional<QString>& selectedSubject);

// The chapter card's badge: the chapter number of the name, or "·" when it has none.
QString chapterBadge(const QString& chapterName);
// The chapter card's title: the name without its "Chapter <n>" or "<n>." lead; the whole name when
// nothing would be left.
QString chapterTitle(const QString& chapterName);
// A class name as its chip shows it.
QString classLabel(const QString& className);

}  // namespace quick_teach
