#pragma once

#include "features/content/domain/chapter_content.h"

#include <QList>
#include <QString>

class OnlineClassLinkService;

// The number in a class or chapter title: its first run of digits, 99 when it has none (or the run
// does not fit 64 bits). "Class 10" gives 10, "Chapter_3 Part 2" gives 3.
qint64 onlineChapterNo(const QString& text);

// The chapters known only from saved video links: one per chapter id of at least three "/"-separated
// pieces (class, subject, and the rest as the chapter name), without folder, videos or PDF; sorted by
// the class number, the subject, then the chapter number.
QList<ChapterContent> onlineChaptersFromLinks(const OnlineClassLinkService& links);
