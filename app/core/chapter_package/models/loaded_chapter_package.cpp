/*
 * Keeps the records of one package and derives two id tables and the voiced list from them on
 * demand. Each view has its own once_flag, so threads that ask for it at the same time wait for a
 * single build. The records do not change after construction, so a view is never rebuilt and the
 * returned references hold as long as the package does.
 */
#include "core/chapter_package/models/loaded_chapter_package.h"

LoadedChapterPackage::LoadedChapterPackage(QString sha256, QString rootDir, PkgMetadata metadata,
                                           QList<PkgWord> words, QList<PkgSentence> sentences,
                                           QList<PkgParagraph> paragraphs, QList<PkgFormula> formulas,
                                           QList<PkgDiagram> diagrams, QHash<QString, PkgSentenceTiming> timings)
    : m_sha256(std::move(sha256)),
      m_rootDir(std::move(rootDir)),
      m_metadata(std::move(metadata)),
      m_words(std::move(words)),
      m_sentences(std::move(sentences)),
      m_paragraphs(std::move(paragraphs)),
      m_formulas(std::move(formulas)),
      m_diagrams(std::move(diagrams)),
      m_timings(std::move(timings)) {}

const QHash<QString, PkgWord>& LoadedChapterPackage::wordById() const {
  std::call_once(m_wordsOnce, [this] {
    m_wordById.reserve(m_words.size());
    for (const PkgWord& w : m_words) m_wordById.insert(w.id, w);
  });
  return m_wordById;
}

const QHash<QString, PkgSentence>& LoadedChapterPackage::sentenceById() const {
  std::call_once(m_sentencesOnce, [this] {
    m_sentenceById.reserve(m_sentences.size());
    for (const PkgSentence& s : m_sentences) m_sentenceById.insert(s.id, s);
  });
  return m_sentenceById;
}

// With sentences voiced, silent, voiced, the third one gets position 1 here.
const QList<PkgSentence>& LoadedChapterPackage::voicedSentences() const {
  std::call_once(m_voicedOnce, [this] {
    for (const PkgSentence& s : m_sentences) {
      if (s.voiced) m_voiced << s;
    }
  });
  return m_voiced;
}

// Only joins the path, without looking at the disk.
QString LoadedChapterPackage::audioPathFor(const QString& sentenceId) const {
  return m_rootDir + QStringLiteral("/voice/audio/") + sentenceId + QStringLiteral(".opus");
}
