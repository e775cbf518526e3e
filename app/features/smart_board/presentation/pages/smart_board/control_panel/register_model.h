#pragma once

#include "features/content/domain/chapter_content.h"
#include "features/smart_board/domain/teaching_case.h"
#include "shared/widgets/chapter_register_grid.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

// The class register's rules, apart from its screen.

// The distinct class names of `chapters` in plain text order ("Class 10" before "Class 9").
QStringList registerClasses(const QList<ChapterContent>& chapters);
// The chapter number without leading zeros ("07_Motion" gives "7"), "•" for a name without digits.
QString registerNumberLabel(const QString& chapterName);

// Whether a chapter is marked taught (replaceable in tests).
using IsTaught = std::function<bool(const QString& chapterId)>;
ChapterRegisterEntry registerEntry(const ChapterContent& chapter, bool taught,
                                   const FileExists& exists = fileExistsNow);

// What the register shows for the panel's choices; the defaults it fell back on are to be stored as
// the panel's choices.
struct RegisterView {
  QString className{};  // empty without classes
  QStringList subjects{};
  std::optional<QString> subject{};
  QList<ChapterContent> chapters{};  // in register order
  bool defaultedClass = false;
  bool defaultedSubject = false;
};
// `order` puts a subject's chapters in register order (the chapter progress's ordering).
RegisterView registerView(const QStringList& classes, const QList<ChapterContent>& all,
                          const std::optional<QString>& classChoice, const std::optional<QString>& subjectChoice,
                          const std::function<QList<ChapterContent>(const QList<ChapterContent>&)>& order);
