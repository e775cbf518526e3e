#include "features/content/presentation/providers/selected_chapter_notifier.h"

#include "features/content/presentation/providers/content_scan_notifier.h"
#include "kit/box_store.h"

#include <QMetaType>
#include <QRegularExpression>

#include <exception>

namespace {

// The first run of ASCII digits as a number ("Class_8" and "8" give 8, "Chapter3_Force" 3); -1 without.
qint64 numberOf(const QString& text) {
  static const QRegularExpression digits(QStringLiteral("[0-9]+"));
  const QRegularExpressionMatch m = digits.match(text);
  if (!m.hasMatch()) return -1;
  bool ok = false;
  const qint64 value = m.captured().toLongLong(&ok);
  return ok ? value : -1;
}

// A whole number stored as one, or a text of one; anything else (a real, a missing value) is -1.
qint64 chapterNumberOf(const QVariant& value) {
  switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong: return value.toLongLong();
    case QMetaType::QString: {
      bool ok = false;
      const qint64 n = value.toString().toLongLong(&ok);
      return ok ? n : -1;
    }
    default: return -1;
  }
}

}  // namespace

SelectedChapterNotifier::SelectedChapterNotifier(ContentScanNotifier* scan) : m_scan(scan) {
  // Only later scans count: the state current now is no reason to pick.
  if (m_scan) kit::subscribe(this, m_scan, [this] { _onScanChanged(); });
}

void SelectedChapterNotifier::select(std::optional<ChapterContent> chapter) {
  m_explicit = true;
  setState(std::move(chapter));
}

bool SelectedChapterNotifier::selectLastLesson() {
  if (!m_scan) return false;
  std::optional<ChapterContent> lesson = _restoreUnifiedOr(m_scan->state().chapters);
  if (!lesson) return false;
  select(std::move(lesson));
  return true;
}

void SelectedChapterNotifier::forget() {
  m_explicit = false;
  setState(std::nullopt);
  // As at start, the chapters already scanned give the first pick: no later scan may come.
  _onScanChanged();
}

void SelectedChapterNotifier::_onScanChanged() {
  if (!m_scan) return;
  const QList<ChapterContent>& chapters = m_scan->state().chapters;
  if (state()) {
    // The choice stays, but a later scan of its folder (a video or notes added since) gives what is shown of
    // it: the board would otherwise keep saying the chapter has no video.
    for (const ChapterContent& chapter : chapters) {
      if (chapter.chapterPath != state()->chapterPath) continue;
      if (!chapter.sameContentAs(*state())) setState(chapter);
      return;
    }
    return;
  }
  if (m_explicit) return;
  if (chapters.isEmpty()) return;
  std::optional<ChapterContent> pick = _restoreUnifiedOr(chapters);
  // The first pick is no explicit choice, but with a chapter selected later scans change nothing.
  setState(pick ? std::move(pick) : std::optional<ChapterContent>(chapters.first()));
}

std::optional<ChapterContent> SelectedChapterNotifier::_restoreUnifiedOr(
    const QList<ChapterContent>& chapters) {
  try {
    const QVariant stored =
        kit::BoxStore::instance().box(QStringLiteral("settings")).get(QStringLiteral("unified_lesson"));
    if (stored.typeId() != QMetaType::QVariantMap) return std::nullopt;  // the box gives maps as such
    const QVariantMap lesson = stored.toMap();
    const qint64 classNo = numberOf(lesson.value(QStringLiteral("classLabel")).toString());
    const QString subject = lesson.value(QStringLiteral("subject")).toString().trimmed().toLower();
    const qint64 chapterNo = chapterNumberOf(lesson.value(QStringLiteral("chapterNo")));
    if (classNo < 0 || subject.isEmpty()) return std::nullopt;
    for (const ChapterContent& chapter : chapters) {
      if (numberOf(chapter.className) == classNo && chapter.subject.trimmed().toLower() == subject &&
          numberOf(chapter.chapterName) == chapterNo) {
        return chapter;
      }
    }
  } catch (const std::exception&) {
    // An unreadable lesson record is no lesson: the first chapter is taken.
  }
  return std::nullopt;
}

void SelectedChapterNotifier::previousChapter() {
  _step(-1);
}

void SelectedChapterNotifier::nextChapter() {
  _step(1);
}

void SelectedChapterNotifier::_step(int offset) {
  if (!m_scan || !state()) return;
  const QList<ChapterContent>& chapters = m_scan->state().chapters;
  qsizetype at = -1;
  for (qsizetype i = 0; i < chapters.size(); ++i) {
    if (chapters[i].chapterPath == state()->chapterPath) {
      at = i;
      break;
    }
  }
  if (at < 0) return;
  const qsizetype next = at + offset;
  if (next < 0 || next >= chapters.size()) return;
  select(chapters[next]);
}

const kit::Provider<SelectedChapterNotifier> selectedChapterProvider{
    QStringLiteral("selectedChapterProvider"),
    [](kit::Ref& ref) { return std::make_shared<SelectedChapterNotifier>(&ref.read(contentScanProvider)); }};
