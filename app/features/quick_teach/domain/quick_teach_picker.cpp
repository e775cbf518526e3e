/*
 * Turns a flat list of chapters into the lists the launcher shows, without keeping state.
 * chooseSource settles which source is used; the caller then passes that source's chapters to
 * pick, which narrows them by class, then subject. The label functions shape names for display
 * only, so selections must carry the raw names.
 */
#include "features/quick_teach/domain/quick_teach_picker.h"

#include "features/online_class/data/online_chapters_from_links.h"

#include <QRegularExpression>

#include <algorithm>

namespace quick_teach {

// With online mode off, scanned chapters win; if there are only online ones the result is still
// the online source, without a toggle.
SourceChoice chooseSource(bool onlineModeOn, bool scanHasChapters, bool onlineHasChapters) {
  if (!onlineModeOn) {
    if (scanHasChapters) return {false, SourceMode::ebook, onlineHasChapters};
    if (!onlineHasChapters) return {true, SourceMode::ebook, false};
  }
  return {false, SourceMode::online, scanHasChapters};
}

QList<ChapterContent> playableChapters(const QList<ChapterContent>& scanned) {
  QList<ChapterContent> playable;
  for (const ChapterContent& c : scanned) {
    if (c.hasVideo() || c.hasPdf()) playable << c;
  }
  return playable;
}

// Stops at the first level with no valid choice, leaving the later lists empty. A choice missing
// from this source is dropped.
Picker pick(const QList<ChapterContent>& chapters, const std::optional<QString>& selectedClass,
            const std::optional<QString>& selectedSubject) {
  Picker p;
  for (const ChapterContent& c : chapters) {
    if (!p.classes.contains(c.className)) p.classes << c.className;
  }
  std::stable_sort(p.classes.begin(), p.classes.end(), [](const QString& a, const QString& b) {
    const qint64 na = onlineChapterNo(a), nb = onlineChapterNo(b);
    return na != nb ? na < nb : a < b;
  });
  if (selectedClass && p.classes.contains(*selectedClass)) p.selectedClass = selectedClass;
  if (!p.selectedClass) return p;

  for (const ChapterContent& c : chapters) {
    if (c.className == *p.selectedClass && !p.subjects.contains(c.subject)) p.subjects << c.subject;
  }
  std::sort(p.subjects.begin(), p.subjects.end());
  if (selectedSubject && p.subjects.contains(*selectedSubject)) p.selectedSubject = selectedSubject;
  if (!p.selectedSubject) return p;

  for (const ChapterContent& c : chapters) {
    if (c.className == *p.selectedClass && c.subject == *p.selectedSubject) p.chapters << c;
  }
  // Stable, so chapters with equal numbers keep their source order.
  std::stable_sort(p.chapters.begin(), p.chapters.end(),
                   [](const ChapterContent& a, const ChapterContent& b) {
                     return onlineChapterNo(a.chapterName) < onlineChapterNo(b.chapterName);
                   });
  return p;
}

QString chapterBadge(const QString& chapterName) {
  const qint64 number = onlineChapterNo(chapterName);
  return number == 99 ? QStringLiteral("·") : QString::number(number);
}

// "Chapter_3_Light" gives "Light" and "3. Motion" gives "Motion"; "Chapter 5" would leave nothing,
// so it stays whole.
QString chapterTitle(const QString& chapterName) {
  static const QRegularExpression chapterLead(QStringLiteral("^Chapter[\\s_]*\\d+[\\s_]*"));
  static const QRegularExpression numberLead(QStringLiteral("^\\d+[.\\s]*"));
  QString title = chapterName;
  title.remove(chapterLead);
  title.remove(numberLead);
  return title.isEmpty() ? chapterName : title;
}

QString classLabel(const QString& className) {
  QString label = className;
  return label.replace(QLatin1Char('_'), QLatin1Char(' '));
}

}  // namespace quick_teach
