#pragma once

#include "features/content/domain/chapter_content.h"
#include "features/content/domain/scan_state.h"
#include "features/learning/domain/learning_phase.h"
#include "features/smart_board/domain/content_kind.h"

#include <QList>
#include <QString>

#include <functional>
#include <optional>

// What the teaching area shows the class.
enum class TeachingCase {
  noContent,     // nothing to teach: the no-content screen
  quiz,          // the learning flow's quiz and its result
  notebook,      // the learning flow's notes
  online,        // the chapter's saved online videos
  ebook,         // a chapter with only its notes PDF, in the e-book view
  offlineVideo,  // the chapter's video parts from disk; also with no chapter selected
};

// Whether a file exists now (replaceable in tests).
using FileExists = std::function<bool(const QString& path)>;
bool fileExistsNow(const QString& path);

struct TeachingInputs {
  ScanStatus scanStatus = ScanStatus::idle;
  QList<ChapterContent> chapters{};  // the scanned chapters
  LearningPhase phase = LearningPhase::videoPlaying;
  ContentKind kind = ContentKind::ebook;
  bool hasSavedLink = false;  // at least one online link is saved
  std::optional<ChapterContent> selected{};
  FileExists exists = fileExistsNow;
};

// The case for these inputs: no content (unless a scan runs, or the board is online with a saved
// link), then the learning flow's phases, then by kind and the chapter's own content.
TeachingCase decideTeachingCase(const TeachingInputs& in);

// The chapter's notes PDF is set and exists.
bool hasNotesPdf(const ChapterContent& chapter, const FileExists& exists);

// Lists of the scanned chapters, each in scan order.
QList<ChapterContent> videoChapters(const QList<ChapterContent>& chapters);
// Chapters without video parts whose notes PDF exists.
QList<ChapterContent> ebookChapters(const QList<ChapterContent>& chapters, const FileExists& exists);
// Chapters with an existing notes PDF of the same class and subject (exactly) as `selected`.
QList<ChapterContent> sameBookChapters(const QList<ChapterContent>& chapters, const ChapterContent& selected,
                                       const FileExists& exists);
// Link-only chapters: no folder and no video parts.
QList<ChapterContent> linkOnlyChapters(const QList<ChapterContent>& chapters);

// The e-book view's neighbours in the same-book list: the previous one only from the second chapter
// on, the next one only before the last; neither for a chapter missing from the list.
struct EbookNeighbours {
  bool hasPrevious = false;
  bool hasNext = false;
};
EbookNeighbours ebookNeighbours(const QList<ChapterContent>& sameBook, const ChapterContent& selected);
// The chapter `step` away in the same-book list; a chapter missing from it counts as the first.
std::optional<ChapterContent> ebookNeighbour(const QList<ChapterContent>& sameBook,
                                             const ChapterContent& selected, int step);
// The link-only chapter `step` away among those of the selected chapter's class and subject; a
// chapter missing from them counts as the first; none at either end or without a chapter.
std::optional<ChapterContent> onlineNeighbour(const QList<ChapterContent>& online,
                                              const std::optional<ChapterContent>& selected, int step);

// The lesson of `list` that matches `chapter`: without a chapter the first of the list; else the
// first of the same lesson (class number, subject, chapter number), else the first of the same class
// number and subject; else none.
std::optional<ChapterContent> matchLessonIn(const std::optional<ChapterContent>& chapter,
                                            const QList<ChapterContent>& list);
