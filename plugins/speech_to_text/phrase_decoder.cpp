/*
 * Recognises a fixed list of phrases with PocketSphinx. create splits the phrases into words,
 * writes a grammar and a dictionary for them to temporary files and makes the recogniser from
 * these. A caller then runs startUtterance, process for each block of samples and endUtterance,
 * and may ask for hypothesis and inSpeech in between. m_inUtterance guards these calls: outside an
 * utterance, blocks are ignored and results are empty.
 */
#include "plugins/speech_to_text/phrase_decoder.h"

#include "plugins/speech_to_text/phrase_grammar.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <pocketsphinx.h>

#include <mutex>

namespace plugins {

namespace {

QString acousticModel(const QString& modelDir) {
  return QDir(modelDir).filePath(QStringLiteral("en-us"));
}

QString pronouncingDictionary(const QString& modelDir) {
  return QDir(modelDir).filePath(QStringLiteral("cmudict-en-us.dict"));
}

bool writeFile(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.flush();
}

}  // namespace

// Looks for just two files, so a model that passes here can still fail to load in ps_init.
bool PhraseDecoder::modelPresent(const QString& modelDir) {
  return !modelDir.isEmpty() && QFileInfo::exists(QDir(acousticModel(modelDir)).filePath(QStringLiteral("mdef"))) &&
         QFileInfo::exists(pronouncingDictionary(modelDir));
}

std::variant<std::unique_ptr<PhraseDecoder>, QString> PhraseDecoder::create(const QString& modelDir,
                                                                            const QStringList& phrases) {
  if (!modelPresent(modelDir)) return QStringLiteral("model not available");
  // An early return below destroys this object, and its destructor frees whatever had been made by
  // then.
  std::unique_ptr<PhraseDecoder> decoder(new PhraseDecoder);
  QList<QStringList> grammarPhrases;
  QSet<QString> words;
  for (const QString& phrase : phrases) {
    const QStringList spoken = phraseWords(phrase);
    if (spoken.isEmpty()) continue;
    const QString key = spoken.join(QLatin1Char(' '));
    // Phrases that give the same words share one key: the first spelling is kept, and the grammar
    // gets the words once.
    if (decoder->m_phraseOfWords.contains(key)) continue;
    decoder->m_phraseOfWords.insert(key, phrase.trimmed());
    grammarPhrases << spoken;
    for (const QString& w : spoken) words.insert(w);
  }
  // Also reached when the list has entries but none of them gives a word.
  if (grammarPhrases.isEmpty()) return QStringLiteral("phrase list missing");

  const std::optional<PhraseDictionary> dictionary = phraseDictionary(words, pronouncingDictionary(modelDir));
  if (!dictionary) return QStringLiteral("model not available");
  decoder->m_guessed = dictionary->guessed;
  // The recogniser reads both files while it is made; they are not needed afterwards.
  QTemporaryDir files;
  const QString grammarPath = files.filePath(QStringLiteral("phrases.gram"));
  const QString dictionaryPath = files.filePath(QStringLiteral("phrases.dict"));
  if (!files.isValid() || !writeFile(grammarPath, jsgfGrammar(grammarPhrases)) ||
      !writeFile(dictionaryPath, dictionary->text)) {
    return QStringLiteral("recognizer not available");
  }
  // The encoded paths are named variables because the pointers from constData must stay valid
  // through the calls below.
  const QByteArray hmm = QFile::encodeName(acousticModel(modelDir));
  const QByteArray dict = QFile::encodeName(dictionaryPath);
  const QByteArray jsgf = QFile::encodeName(grammarPath);
  // The decoder's own log would fill the program's output with every model detail.
  const QByteArray log = QFile::encodeName(QProcess::nullDevice());
  // Each decoder made sets the library's one log file again: two made at once would race on it.
  static std::mutex making;
  const std::lock_guard lock(making);
  decoder->m_config = cmd_ln_init(nullptr, ps_args(), TRUE, "-hmm", hmm.constData(), "-dict", dict.constData(),
                                  "-jsgf", jsgf.constData(), "-logfn", log.constData(), nullptr);
  if (!decoder->m_config) return QStringLiteral("recognizer not available");
  decoder->m_decoder = ps_init(decoder->m_config);
  if (!decoder->m_decoder) return QStringLiteral("recognizer not available");
  return decoder;
}

PhraseDecoder::~PhraseDecoder() {
  if (m_decoder) {
    if (m_inUtterance) ps_end_utt(m_decoder);
    ps_free(m_decoder);
  }
  // The recogniser holds its own reference to the configuration, so this one is released
  // separately.
  if (m_config) cmd_ln_free_r(m_config);
}

void PhraseDecoder::startUtterance() {
  if (m_inUtterance) ps_end_utt(m_decoder);
  // When the start fails the flag stays false, and the blocks that follow are dropped.
  m_inUtterance = ps_start_utt(m_decoder) >= 0;
}

void PhraseDecoder::process(const QByteArray& pcm) {
  if (!m_inUtterance || pcm.size() < 2) return;
  // Samples are 16-bit, so the byte count is halved: 640 bytes are 320 samples, and an odd last
  // byte is left out. The two FALSE values keep the search running and say that the block is only
  // part of an utterance.
  ps_process_raw(m_decoder, reinterpret_cast<const int16*>(pcm.constData()), static_cast<size_t>(pcm.size() / 2),
                 FALSE, FALSE);
}

bool PhraseDecoder::inSpeech() const {
  return m_inUtterance && ps_get_in_speech(m_decoder) != 0;
}

QString PhraseDecoder::_asGiven(const char* hypothesis) const {
  if (!hypothesis) return {};
  const QString heard = QString::fromUtf8(hypothesis).simplified();
  // The recogniser returns the grammar's words joined by spaces, which is the form of the map's
  // keys; text without an entry is returned as heard.
  return m_phraseOfWords.value(heard, heard);
}

QString PhraseDecoder::hypothesis() const {
  if (!m_inUtterance) return {};
  int32 score = 0;
  return _asGiven(ps_get_hyp(m_decoder, &score));
}

QString PhraseDecoder::endUtterance() {
  if (!m_inUtterance) return {};
  // Ending the utterance completes the search, so the result read afterwards can differ from the
  // last interim hypothesis.
  ps_end_utt(m_decoder);
  m_inUtterance = false;
  int32 score = 0;
  return _asGiven(ps_get_hyp(m_decoder, &score));
}

}  // namespace plugins
