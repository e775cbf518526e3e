/*
 * Derives notebook texts and quiz items from a chapter. Each notebook text tries the chapter's own
 * material first and falls back to a sentence built from its name and, in some cases, its subject.
 * Quiz questions are converted one by one, unusable ones are skipped, and the template quiz steps
 * in when nothing is left. The functions share no state, so they can be called in any order.
 */
#include "features/learning/domain/content_generator_service.h"

#include "features/learning/domain/display_name.h"

#include <QRegularExpression>

#include <algorithm>

namespace {

QString quotedChapter(const ChapterContent& chapter) {
  return QLatin1Char('"') + displayChapterName(chapter) + QLatin1Char('"');
}

// The first trimmed piece longer than the minimum, or none.
std::optional<QString> firstLongPiece(const QStringList& pieces) {
  for (const QString& piece : pieces) {
    const QString trimmed = piece.trimmed();
    // The length is measured after trimming and the bound is exclusive: 20 units are passed over,
    // 21 are accepted.
    if (trimmed.size() > ContentGeneratorService::kMinimumLength) return trimmed;
  }
  return std::nullopt;
}

// Cut to the limit with an ellipsis; never between the two halves of a surrogate pair, which would leave
// a broken character on the page.
QString limitDefinition(const QString& text) {
  // A text of 280 units is returned unchanged. One of 281 becomes 280 units plus the ellipsis, or
  // 279 plus the ellipsis when the cut would split a pair. Reading the unit at the cut is in range
  // because the text is longer than the limit.
  const qsizetype limit = ContentGeneratorService::kDefinitionLimit;
  if (text.size() <= limit) return text;
  qsizetype cut = limit;
  if (text.at(cut - 1).isHighSurrogate() && text.at(cut).isLowSurrogate()) --cut;
  return text.left(cut) + QChar(0x2026);
}

}  // namespace

NotebookContent ContentGeneratorService::generateNotebookContent(const ChapterContent& chapter) {
  return NotebookContent{_extractDefinition(chapter), _extractShortQuestion(chapter),
                         _extractImportantQuestion(chapter)};
}

// Tries the summary's sentences, then the transcript's lines, then a template. A summary made up
// of short sentences falls through to the transcript just as a missing one does.
QString ContentGeneratorService::_extractDefinition(const ChapterContent& chapter) {
  if (chapter.hasSummary()) {
    // White space after closing punctuation ends a sentence; "3.5" has none and splits nothing.
    static const QRegularExpression sentenceBreak(QStringLiteral("(?<=[.!?])\\s+"),
                                                  QRegularExpression::UseUnicodePropertiesOption);
    // The break matches the white space alone, so a sentence keeps its closing mark. "Plants grow.
    // Photosynthesis turns light into sugar." gives two pieces; the first has 12 units and is
    // passed over, the second is taken.
    if (std::optional<QString> sentence = firstLongPiece(chapter.summary->split(sentenceBreak))) {
      return limitDefinition(*sentence);
    }
  }
  if (chapter.hasTranscript()) {
    // Trimming drops the carriage return of Windows line ends.
    if (std::optional<QString> line = firstLongPiece(chapter.transcript->split(QLatin1Char('\n')))) {
      return limitDefinition(*line);
    }
  }
  return displayChapterName(chapter) + QStringLiteral(" is an important concept in ") + chapter.subject +
         QStringLiteral(
             " that explains the fundamental principles and applications related to this topic. Write a "
             "complete definition here once you complete the video.");
}

QString ContentGeneratorService::_extractShortQuestion(const ChapterContent& chapter) {
  if (!chapter.questions.isEmpty()) return chapter.questions.first().question;
  return QStringLiteral("What are the two main points covered in ") + quotedChapter(chapter) +
         QLatin1Char('?');
}

// Uses the second question because the first already serves as the short question. A chapter with
// one question therefore gets the template here instead of the same question twice.
QString ContentGeneratorService::_extractImportantQuestion(const ChapterContent& chapter) {
  if (chapter.questions.size() >= 2) return chapter.questions.at(1).question;
  return QStringLiteral("Explain the significance of ") + quotedChapter(chapter) +
         QStringLiteral(" in real life. Give one practical example from ") + chapter.subject +
         QLatin1Char('.');
}

// Maps a question to one of the two item types. The true/false test comes first, as a two-option
// question would otherwise be rejected by the four-option check below.
std::optional<QuizItem> ContentGeneratorService::_quizQuestionToItem(const QuizQuestion& question) {
  if (question.type == QLatin1String("truefalse") || question.options.size() == 2) {
    // The fixed labels replace the question's own options, with index 0 for True and 1 for False.
    // The clamp keeps the index inside this pair: -1 becomes 0.
    return QuizItem{question.question,
                    QuizItemType::trueFalse,
                    {QStringLiteral("True"), QStringLiteral("False")},
                    std::clamp(question.correctIndex, 0, 1)};
  }
  // Zero, one or three options end here unless the type is true/false.
  if (question.options.size() < 4) return std::nullopt;
  return QuizItem{question.question, QuizItemType::mcq, question.options.mid(0, 4),
                  std::clamp(question.correctIndex, 0, 3)};
}

QList<QuizItem> ContentGeneratorService::generateQuizItems(const ChapterContent& chapter) {
  QList<QuizItem> items;
  for (const QuizQuestion& question : chapter.questions) {
    if (std::optional<QuizItem> item = _quizQuestionToItem(question)) items << std::move(*item);
  }
  // Templates are not mixed with real questions: a single usable question gives a quiz of one
  // item.
  return items.isEmpty() ? _demoQuiz(chapter) : items;
}

// The correct index is 0 in all five items, so the right answer has to stay first in its option
// list; reordering options means changing the index too. The last item puts the chapter's subject
// in that place.
QList<QuizItem> ContentGeneratorService::_demoQuiz(const ChapterContent& chapter) {
  const QString c = displayChapterName(chapter);
  const QString q = quotedChapter(chapter);
  const QString& s = chapter.subject;
  const QString k = chapter.displayClass();
  const QStringList trueFalse{QStringLiteral("True"), QStringLiteral("False")};
  return {
      QuizItem{
          QStringLiteral("Which of the following best describes the main idea covered in ") + q +
              QLatin1Char('?'),
          QuizItemType::mcq,
          {QStringLiteral("The core principles and concepts of ") + c,
           QStringLiteral("An unrelated topic from a different chapter"),
           QStringLiteral("A summary of a different subject entirely"), QStringLiteral("None of the above")},
          0,
          q + QStringLiteral(" specifically focuses on its core principles as part of ") + k +
              QLatin1Char(' ') + s + QStringLiteral(" curriculum.")},
      QuizItem{q + QStringLiteral(" is part of the ") + s + QStringLiteral(" syllabus for ") + k +
                   QLatin1Char('.'),
               QuizItemType::trueFalse, trueFalse, 0,
               QStringLiteral("Correct! ") + q + QStringLiteral(" is an important chapter in ") + k +
                   QLatin1Char(' ') + s + QLatin1Char('.')},
      QuizItem{QStringLiteral("What is the best approach to master the concepts in ") + q + QLatin1Char('?'),
               QuizItemType::mcq,
               {QStringLiteral("Watch the video and write notes in the notebook"),
                QStringLiteral("Skip the chapter and move to the next"),
                QStringLiteral("Only memorise without understanding"),
                QStringLiteral("Avoid practising related problems")},
               0,
               QStringLiteral("Writing notes after watching the lesson ensures better retention of ") + q +
                   QLatin1Char('.')},
      QuizItem{
          QStringLiteral("Regular revision of ") + q +
              QStringLiteral(" improves understanding and exam performance."),
          QuizItemType::trueFalse, trueFalse, 0,
          QStringLiteral("True! Spaced repetition is the most effective strategy for long-term memory.")},
      QuizItem{
          QStringLiteral("In which subject is ") + q + QStringLiteral(" taught?"),
          QuizItemType::mcq,
          {s, QStringLiteral("History"), QStringLiteral("Physical Education"), QStringLiteral("Fine Arts")},
          0,
          q + QStringLiteral(" is part of the ") + s + QStringLiteral(" curriculum.")},
  };
}
