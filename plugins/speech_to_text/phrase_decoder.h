#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>

#include <memory>
#include <variant>

struct ps_decoder_s;
struct cmd_ln_s;

namespace plugins {

// One pocketsphinx decoder over the US English model that hears only the phrases it was made for.
class PhraseDecoder {
 public:
  // The folder holding the acoustic model "en-us" and the pronouncing dictionary "cmudict-en-us.dict".
  static bool modelPresent(const QString& modelDir);
  // A decoder, or why none could be made. Phrases without a word are left out.
  static std::variant<std::unique_ptr<PhraseDecoder>, QString> create(const QString& modelDir,
                                                                      const QStringList& phrases);
  ~PhraseDecoder();
  PhraseDecoder(const PhraseDecoder&) = delete;
  PhraseDecoder& operator=(const PhraseDecoder&) = delete;

  // The words the dictionary lacked, spoken as guessed.
  const QStringList& guessedWords() const { return m_guessed; }

  void startUtterance();
  // 16 kHz mono 16-bit samples.
  void process(const QByteArray& pcm);
  bool inSpeech() const;
  // The phrase heard so far (as it was given), or empty.
  QString hypothesis() const;
  // Ends the utterance: the phrase heard (as it was given), or empty when none was.
  QString endUtterance();

 private:
  PhraseDecoder() = default;
  QString _asGiven(const char* hypothesis) const;

  ps_decoder_s* m_decoder = nullptr;
  cmd_ln_s* m_config = nullptr;
  bool m_inUtterance = false;
  QHash<QString, QString> m_phraseOfWords;
  QStringList m_guessed;
};

}  // namespace plugins
