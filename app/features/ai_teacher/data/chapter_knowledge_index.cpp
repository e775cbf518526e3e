#include "features/ai_teacher/data/chapter_knowledge_index.h"

#include "core/l10n/app_locale.h"

#include <QRegularExpression>

namespace {

const QString kSummarySource = QStringLiteral("summary.txt");
const QString kTranscriptSource = QStringLiteral("transcript.txt");
const QString kQuestionsSource = QStringLiteral("questions.json");
const QString kOptionJoint = QStringLiteral(" — ");

// A quiz question that shares a quarter of the question's words beats any summary line.
constexpr double kQuestionMatch = 0.25;
constexpr double kQuestionBonus = 0.3;
constexpr double kFirstPassageScore = 0.1;

// Line feeds, carriage returns, bullets and hyphens end a line; a hyphen inside a word splits it too.
QStringList splitLines(const QString& text) {
  static const QRegularExpression breaks(QStringLiteral("[\\n\\r•\\-]+"));
  QStringList lines;
  for (const QString& piece : text.split(breaks)) {
    const QString line = piece.trimmed();
    if (!line.isEmpty()) lines << line;
  }
  return lines;
}

// Only a mark followed by white space ends a sentence; the Devanagari "।" does not.
QStringList splitSentences(const QString& text) {
  static const QRegularExpression ends(QStringLiteral("[.!?]\\s+"),
                                       QRegularExpression::UseUnicodePropertiesOption);
  QStringList sentences;
  for (const QString& piece : text.split(ends)) {
    const QString sentence = piece.trimmed();
    if (sentence.size() > 8) sentences << sentence;
  }
  return sentences;
}

QString trimToLines(const QString& text, int maxSentences = 4) {
  const QStringList sentences = splitSentences(text);
  if (sentences.size() > maxSentences) {
    return sentences.first(maxSentences).join(QStringLiteral(". ")).trimmed();
  }
  return text.trimmed();
}

bool isWordCharacter(QChar c) {
  const char16_t u = c.unicode();
  return (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9') || u == u'_';
}

bool isDevanagari(QChar c) {
  return c.unicode() >= 0x0900 && c.unicode() <= 0x097F;
}

// Lower-cased words of more than two characters, in order and with repeats; no stop words, no stems.
QStringList tokenize(const QString& question) {
  QString text = question.toLower();
  for (QChar& c : text) {
    if (!isWordCharacter(c) && !c.isSpace() && !isDevanagari(c)) c = QLatin1Char(' ');
  }
  QStringList tokens;
  for (const QString& token : text.simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
    if (token.size() > 2) tokens << token;
  }
  return tokens;
}

// The share of the tokens found anywhere in the lower-cased passage, also inside longer words.
double score(const QStringList& tokens, const QString& lower) {
  if (tokens.isEmpty()) return 0;
  qsizetype found = 0;
  for (const QString& token : tokens) {
    if (lower.contains(token)) ++found;
  }
  return static_cast<double>(found) / static_cast<double>(tokens.size());
}

QString displayName(const ChapterContent& chapter) {
  return QString(chapter.chapterName).replace(QLatin1Char('_'), QLatin1Char(' '));
}

}  // namespace

void ChapterKnowledgeIndex::preload(const std::optional<ChapterContent>& chapter) {
  m_chunks.clear();
  m_loweredTexts.clear();
  if (!chapter) return;
  if (chapter->hasSummary()) {
    for (const QString& line : splitLines(*chapter->summary)) {
      if (line.size() > 8) m_chunks << Chunk{.text = line, .source = kSummarySource};
    }
  }
  if (chapter->hasTranscript()) {
    for (const QString& sentence : splitSentences(*chapter->transcript)) {
      if (sentence.size() > 12) m_chunks << Chunk{.text = sentence, .source = kTranscriptSource};
    }
  }
  for (const QuizQuestion& q : chapter->questions) {
    // value() gives the empty text for an index outside the options.
    m_chunks << Chunk{.text = q.question,
                      .source = kQuestionsSource,
                      .answer = q.options.value(q.correctIndex) + kOptionJoint + q.question};
  }
  m_loweredTexts.reserve(m_chunks.size());
  for (const Chunk& chunk : m_chunks) m_loweredTexts << chunk.text.toLower();
}

std::optional<LocalRagMatch> ChapterKnowledgeIndex::search(const QString& question, double threshold) const {
  if (m_chunks.isEmpty()) return std::nullopt;
  const QStringList tokens = tokenize(question);
  if (tokens.isEmpty()) return std::nullopt;
  std::optional<LocalRagMatch> best;
  const auto offer = [&best](QString text, double candidateScore) {
    // Strictly greater: of equal scores the earliest passage stays.
    if (!best || candidateScore > best->score) best = LocalRagMatch{std::move(text), candidateScore};
  };
  for (qsizetype i = 0; i < m_chunks.size(); ++i) {
    const Chunk& chunk = m_chunks[i];
    const double s = score(tokens, m_loweredTexts[i]);
    if (chunk.answer && s >= kQuestionMatch) {
      offer(_formatQuizAnswer(chunk), s + kQuestionBonus);
    } else if (s >= threshold) {
      offer(trimToLines(chunk.text), s);
    }
  }
  return best;
}

std::optional<LocalRagMatch> ChapterKnowledgeIndex::searchFallback(const QString& question) const {
  if (std::optional<LocalRagMatch> match = search(question, kFallbackThreshold)) return match;
  if (m_chunks.isEmpty()) return std::nullopt;
  return LocalRagMatch{trimToLines(m_chunks.first().text, 3), kFirstPassageScore};
}

QString ChapterKnowledgeIndex::genericFallback(const ChapterContent& chapter) const {
  const QString name = QLatin1Char('"') + displayName(chapter) + QLatin1Char('"');
  if (chapter.hasSummary()) {
    QString line = displayName(chapter);
    for (const QString& candidate : splitLines(*chapter.summary)) {
      if (candidate.size() > 10) {
        line = candidate;
        break;
      }
    }
    return ::tr(QStringLiteral("Today we are studying ") + name + QStringLiteral(". 📖\n") + line,
                QStringLiteral("आज हम ") + name + QStringLiteral(" पढ़ रहे हैं। 📖\n") + line);
  }
  return ::tr(QStringLiteral("Today's chapter: ") + name + QStringLiteral(" — ") + chapter.subject +
                  QStringLiteral(". Please ask a question from this chapter. 😊"),
              QStringLiteral("आज का अध्याय: ") + name + QStringLiteral(" — ") + chapter.subject +
                  QStringLiteral(". कृपया इसी अध्याय से संबंधित प्रश्न पूछें। 😊"));
}

QString ChapterKnowledgeIndex::_formatQuizAnswer(const Chunk& chunk) const {
  const QString& answer = *chunk.answer;
  // The option is whatever precedes " — " and the question, so a dash inside the option or the question
  // cuts neither of them.
  const QString tail = kOptionJoint + chunk.text;
  if (!answer.endsWith(tail)) return answer;
  return ::tr("Answer", "उत्तर") + QStringLiteral(": ") + answer.chopped(tail.size()) + QLatin1Char('\n') +
         chunk.text;
}
