/*
 * Turns the chapter ids of the stored video links into a chapter list, one entry per id, ordered
 * by the numbers in the titles rather than by their text.
 */
#include "features/online_class/data/online_chapters_from_links.h"

#include "features/online_class/data/online_class_link_service.h"
#include "kit/title_number.h"

#include <QSet>

#include <algorithm>

qint64 onlineChapterNo(const QString& text) {
  return kit::titleNumber(text).value_or(99);
}

QList<ChapterContent> onlineChaptersFromLinks(const OnlineClassLinkService& links) {
  QList<ChapterContent> chapters;
  QSet<QString> seen;
  for (const OnlineClassLink& link : links.all()) {
    if (seen.contains(link.chapterId)) continue;
    seen.insert(link.chapterId);
    const QStringList pieces = link.chapterId.split(QLatin1Char('/'));
    if (pieces.size() < 3) continue;
    // The rest is joined again: "10/Math/Ch 1/Part A" gives the chapter name "Ch 1/Part A".
    chapters.append(ChapterContent{pieces[0], pieces[1], pieces.mid(2).join(QLatin1Char('/')), {}, {}});
  }
  // By number, "Class 9" comes before "Class 10"; full ties keep the order of the links.
  std::stable_sort(chapters.begin(), chapters.end(), [](const ChapterContent& a, const ChapterContent& b) {
    const qint64 ca = onlineChapterNo(a.className), cb = onlineChapterNo(b.className);
    if (ca != cb) return ca < cb;
    if (a.subject != b.subject) return a.subject < b.subject;
    return onlineChapterNo(a.chapterName) < onlineChapterNo(b.chapterName);
  });
  return chapters;
}
