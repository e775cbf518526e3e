/*
 * Puts the board's content kind into words and replaces a kind that a chapter cannot be taught
 * with, going by the chapter's folder and video parts.
 */
#include "features/smart_board/domain/content_kind.h"

QString lessonModeText(ContentKind kind) {
  switch (kind) {
    case ContentKind::video: return QStringLiteral("offline");
    case ContentKind::online: return QStringLiteral("online");
    case ContentKind::ebook: return QStringLiteral("ebook");
  }
  // Reached only by a value outside the enum.
  return QStringLiteral("ebook");
}

ContentKind contentKindForChapter(ContentKind kind, const ChapterContent& chapter) {
  const bool linkOnly = chapter.chapterPath.isEmpty();
  if (!linkOnly && kind == ContentKind::online)
    return chapter.hasVideo() ? ContentKind::video : ContentKind::ebook;
  if (linkOnly && kind != ContentKind::online) return ContentKind::online;
  return kind;
}
