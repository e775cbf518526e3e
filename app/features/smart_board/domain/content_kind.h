#pragma once

#include "features/content/domain/chapter_content.h"

#include <QString>

#include <optional>

// What the board teaches: chapter folders with video parts (the offline class), saved online video
// links (the online class), or chapter PDFs taught by the e-book view. The order is fixed.
enum class ContentKind { video, online, ebook };

// The kind as lesson mode text: "offline", "online", "ebook".
QString lessonModeText(ContentKind kind);

// The kind that fits `chapter` when the board shows `kind`: a chapter with a folder cannot be taught
// online (video when it has video parts, else the e-book), one known only from saved links (no folder)
// only online; every other pairing stays as it is.
ContentKind contentKindForChapter(ContentKind kind, const ChapterContent& chapter);
