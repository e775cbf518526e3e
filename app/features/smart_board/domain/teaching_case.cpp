/*
 * Decides what the teaching area shows and which chapters lie around the selected one, without
 * keeping any state. decideTeachingCase works from its inputs alone and reaches the disk only
 * through the `exists` function they carry. The list functions filter without reordering, so the
 * neighbour functions can step through their results by position after finding the chapter by id.
 */
#include "features/smart_board/domain/teaching_case.h"

#include "core/lesson_sync/unified_lesson.h"

#include <QFileInfo>

#include <algorithm>

bool fileExistsNow(const QString& path) {
  return !path.isEmpty() && QFileInfo(path).isFile();
}

bool hasNotesPdf(const ChapterContent& chapter, const FileExists& exists) {
  // The file test comes last, so it runs only for a path that is set and not empty.
  return chapter.pdf && !chapter.pdf->isEmpty() && exists(*chapter.pdf);
}

TeachingCase decideTeachingCase(const TeachingInputs& in) {
  const bool onlineWithLinks = in.kind == ContentKind::online && in.hasSavedLink;
  // A running scan keeps an empty list from counting as no content, because chapters may still
  // arrive.
  if (in.scanStatus != ScanStatus::scanning && in.chapters.isEmpty() && !onlineWithLinks)
    return TeachingCase::noContent;
  // The phase goes before the kind: a quiz or the notebook is shown whichever kind is chosen, and
  // only videoPlaying goes on to the choice below.
  switch (in.phase) {
    case LearningPhase::quizMode:
    case LearningPhase::quizResult: return TeachingCase::quiz;
    case LearningPhase::notebookMode: return TeachingCase::notebook;
    case LearningPhase::videoPlaying: break;
  }
  if (in.kind == ContentKind::online) return TeachingCase::online;
  // Video wins over notes when a chapter has both. A chapter with neither also ends as
  // offlineVideo.
  if (in.selected && !in.selected->hasVideo() && hasNotesPdf(*in.selected, in.exists))
    return TeachingCase::ebook;
  return TeachingCase::offlineVideo;
}

QList<ChapterContent> videoChapters(const QList<ChapterContent>& chapters) {
  QList<ChapterContent> list;
  for (const ChapterContent& c : chapters)
    if (c.hasVideo()) list.append(c);
  return list;
}

QList<ChapterContent> ebookChapters(const QList<ChapterContent>& chapters, const FileExists& exists) {
  QList<ChapterContent> list;
  for (const ChapterContent& c : chapters)
    if (!c.hasVideo() && hasNotesPdf(c, exists)) list.append(c);
  return list;
}

QList<ChapterContent> sameBookChapters(const QList<ChapterContent>& chapters, const ChapterContent& selected,
                                       const FileExists& exists) {
  QList<ChapterContent> list;
  for (const ChapterContent& c : chapters)
    if (c.className == selected.className && c.subject == selected.subject && hasNotesPdf(c, exists))
      list.append(c);
  return list;
}

QList<ChapterContent> linkOnlyChapters(const QList<ChapterContent>& chapters) {
  QList<ChapterContent> list;
  for (const ChapterContent& c : chapters)
    if (c.chapterPath.isEmpty() && !c.hasVideo()) list.append(c);
  return list;
}

namespace {
qsizetype teachingIndexById(const QList<ChapterContent>& list, const ChapterContent& chapter) {
  const QString id = chapter.id();
  for (qsizetype i = 0; i < list.size(); ++i)
    if (list[i].id() == id) return i;
  return -1;
}
}  // namespace

EbookNeighbours ebookNeighbours(const QList<ChapterContent>& sameBook, const ChapterContent& selected) {
  const qsizetype at = teachingIndexById(sameBook, selected);
  // In a list of three, index 0 has only a next chapter and index 2 only a previous one. The test
  // for at >= 0 keeps a missing chapter (-1) from being given a next one.
  return {.hasPrevious = at >= 1, .hasNext = at >= 0 && at < sameBook.size() - 1};
}

std::optional<ChapterContent> ebookNeighbour(const QList<ChapterContent>& sameBook,
                                             const ChapterContent& selected, int step) {
  // A missing chapter is raised from -1 to 0 before the step, so step 1 leads to the second
  // chapter and step -1 to none.
  const qsizetype target = std::max<qsizetype>(teachingIndexById(sameBook, selected), 0) + step;
  if (target < 0 || target >= sameBook.size()) return std::nullopt;
  return sameBook[target];
}

std::optional<ChapterContent> onlineNeighbour(const QList<ChapterContent>& online,
                                              const std::optional<ChapterContent>& selected, int step) {
  if (!selected) return std::nullopt;
  QList<ChapterContent> candidates;
  for (const ChapterContent& c : online)
    if (c.className == selected->className && c.subject == selected->subject) candidates.append(c);
  if (candidates.isEmpty()) return std::nullopt;
  // The position is counted among the candidates, not in `online`, so a step cannot leave the
  // class and subject.
  const qsizetype target = std::max<qsizetype>(teachingIndexById(candidates, *selected), 0) + step;
  if (target < 0 || target >= candidates.size()) return std::nullopt;
  return candidates[target];
}

std::optional<ChapterContent> matchLessonIn(const std::optional<ChapterContent>& chapter,
                                            const QList<ChapterContent>& list) {
  if (!chapter) {
    if (list.isEmpty()) return std::nullopt;
    return list.first();
  }
  // The whole list is searched for the same lesson first, so that a looser match near the front
  // cannot win over an exact one further down.
  for (const ChapterContent& c : list)
    if (sameLesson(chapter->className, chapter->subject, chapter->chapterName, c.className, c.subject,
                   c.chapterName))
      return c;
  const qint64 classNo = lessonClassNo(chapter->className);
  // Trimmed and in lower case on both sides, so " Science" and "science" are the same subject
  // here.
  const QString subject = chapter->subject.trimmed().toLower();
  for (const ChapterContent& c : list)
    if (lessonClassNo(c.className) == classNo && c.subject.trimmed().toLower() == subject) return c;
  return std::nullopt;
}
