#pragma once

#include "features/content/domain/chapter_content.h"
#include "features/learning/domain/notebook_content.h"
#include "features/learning/domain/quiz_item.h"

#include <QList>
#include <QString>

#include <optional>

// Makes a chapter's notebook page and quiz by fixed rules over its summary, transcript and questions,
// falling back to texts made from the chapter's name, subject and class. Pure: reads nothing, keeps nothing,
// never fails. Lengths are UTF-16 code units.
class ContentGeneratorService {
 public:
  static NotebookContent generateNotebookContent(const ChapterContent& chapter);
  // Every usable question of the chapter in file order, or the five template items when none is usable.
  static QList<QuizItem> generateQuizItems(const ChapterContent& chapter);

  static constexpr qsizetype kMinimumLength = 20;  // a kept sentence or line is longer
  static constexpr qsizetype kDefinitionLimit = 280;

 private:
  static QString _extractDefinition(const ChapterContent& chapter);
  static QString _extractShortQuestion(const ChapterContent& chapter);
  static QString _extractImportantQuestion(const ChapterContent& chapter);
  // None for a question the quiz cannot show (fewer than four options, unless true/false).
  static std::optional<QuizItem> _quizQuestionToItem(const QuizQuestion& question);
  static QList<QuizItem> _demoQuiz(const ChapterContent& chapter);
};
