#pragma once

#include "core/chapter_package/models/pkg_records.h"

#include <QHash>
#include <QList>
#include <QString>

#include <memory>
#include <mutex>

// One chapter package read into memory. Built once by the loader, then only read: the loader's cache of
// results and the runtime share one object.
class LoadedChapterPackage {
 public:
  LoadedChapterPackage(QString sha256, QString rootDir, PkgMetadata metadata, QList<PkgWord> words,
                       QList<PkgSentence> sentences, QList<PkgParagraph> paragraphs, QList<PkgFormula> formulas,
                       QList<PkgDiagram> diagrams, QHash<QString, PkgSentenceTiming> timings);

  // The package's identity: the SHA-256 of the whole archive file, 64 lower-case hexadecimal digits.
  const QString& sha256() const { return m_sha256; }
  // The package's folder in the extraction cache.
  const QString& rootDir() const { return m_rootDir; }
  const PkgMetadata& metadata() const { return m_metadata; }
  const QList<PkgWord>& words() const { return m_words; }
  const QList<PkgSentence>& sentences() const { return m_sentences; }
  const QList<PkgParagraph>& paragraphs() const { return m_paragraphs; }
  const QList<PkgFormula>& formulas() const { return m_formulas; }
  const QList<PkgDiagram>& diagrams() const { return m_diagrams; }
  // Sentence id -> timing, one for each voiced sentence.
  const QHash<QString, PkgSentenceTiming>& timings() const { return m_timings; }

  // Lookups by id, built on first use; of two records with one id the later wins.
  const QHash<QString, PkgWord>& wordById() const;
  const QHash<QString, PkgSentence>& sentenceById() const;
  // The voiced sentences in file order: a position here is the sentence index of the runtime.
  const QList<PkgSentence>& voicedSentences() const;

  QString audioPathFor(const QString& sentenceId) const;

 private:
  QString m_sha256;
  QString m_rootDir;
  PkgMetadata m_metadata;
  QList<PkgWord> m_words;
  QList<PkgSentence> m_sentences;
  QList<PkgParagraph> m_paragraphs;
  QList<PkgFormula> m_formulas;
  QList<PkgDiagram> m_diagrams;
  QHash<QString, PkgSentenceTiming> m_timings;

  mutable std::once_flag m_wordsOnce;
  mutable std::once_flag m_sentencesOnce;
  mutable std::once_flag m_voicedOnce;
  mutable QHash<QString, PkgWord> m_wordById;
  mutable QHash<QString, PkgSentence> m_sentenceById;
  mutable QList<PkgSentence> m_voiced;
};

// The loader's answer: a package, or the error text to show; exactly one is set.
struct PackageLoadResult {
  std::shared_ptr<const LoadedChapterPackage> package;
  QString error;

  static PackageLoadResult success(std::shared_ptr<const LoadedChapterPackage> package) {
    return {std::move(package), {}};
  }
  static PackageLoadResult failure(QString error) { return {nullptr, std::move(error)}; }
  bool ok() const { return package != nullptr; }
};
