/*
 * Turns the JSON files and MP3s of one pack folder into a flat, ordered list of beats. The teacher
 * script decides which concepts exist and in what order; the companion files are first indexed by
 * concept name, and a single pass over the script's segments then looks each concept up in them.
 * Names must match exactly after trimming, while exam tips and audio files are matched by segment
 * position instead. A missing companion only drops its kind of beat or falls back to the segment's
 * own text, but without a script, or without a single beat, no pack comes back.
 */
#include "features/ebook_ai_teach/presentation/lesson_pack.h"

#include "features/content/domain/content_file_names.h"
#include "kit/format.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonValue>
#include <QSet>
#include <QVariant>

#include <algorithm>

namespace {

// A value as text, the way the authoring tool's files are read: missing and null are "".
QString packRawText(const QJsonValue& value) {
  switch (value.type()) {
    case QJsonValue::String: return value.toString();
    case QJsonValue::Bool: return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QJsonValue::Double: {
      // 4 and 4.0 read differently, as they were written.
      const QVariant number = value.toVariant();
      // A number held as a 64-bit integer is printed from that integer, because a double would
      // round large values beyond 2^53.
      if (number.typeId() == QMetaType::LongLong) return QString::number(number.toLongLong());
      return kit::shortestDouble(value.toDouble());
    }
    case QJsonValue::Array:
      // Nested values become one line of compact JSON, so an entry [1, 2] reads "[1,2]".
      return QString::fromUtf8(QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact));
    case QJsonValue::Object:
      return QString::fromUtf8(QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact));
    default: return {};
  }
}

// Used for concept names as well as texts, so spaces around a name in one file do not break its
// match with another file.
QString packText(const QJsonValue& value) {
  return packRawText(value).trimmed();
}

// Missing and null alike.
bool packAbsent(const QJsonValue& value) {
  return value.isUndefined() || value.isNull();
}

// Null means the file name carries no kind word: an explain beat is voiced by the bare
// "concept_03.mp3", and load never looks for a file for a book beat. The cases are spelled out
// without a default, so a compiler that checks enum switches can point out a newly added kind.
const char* beatFileWord(BeatKind kind) {
  switch (kind) {
    case BeatKind::realLife: return "reallife";
    case BeatKind::trick: return "trick";
    case BeatKind::mistake: return "mistake";
    case BeatKind::examTip: return "examtip";
    case BeatKind::worked: return "worked";
    case BeatKind::practice: return "practice";
    case BeatKind::summary: return "summary";
    case BeatKind::book:
    case BeatKind::explain: break;
  }
  return nullptr;
}

// The files of the audio folder by their lower-case names, listed once per load: a pack tests one
// file per beat, and a case-blind search per name would list the folder as often.
class PackAudioFiles {
 public:
  // Leaves the object empty and present() false when there is no audio folder, or when the entry
  // of that name is not a folder; load then makes every beat silent.
  explicit PackAudioFiles(const QString& packFolder) {
    const std::optional<QString> folder = findEntryIgnoringCase(packFolder, QStringLiteral("audio"));
    if (!folder || !QFileInfo(*folder).isDir()) return;
    m_folder = *folder;
    m_present = true;
    // Hidden and system files are listed too, since a listing leaves them out unless asked.
    for (const QString& name :
         QDir(m_folder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name)) {
      m_exact.insert(name);
      m_byLower.insert(name.toLower(), name);  // sorted listing: the first of two spellings stays
    }
  }

  bool present() const { return m_present; }

  // Tries the exact spelling first, then the lower-case one. The path is built from the name as it
  // stands on the disk, so a search for "concept_03_trick.mp3" that meets "Concept_03_Trick.MP3"
  // returns a path that also opens on a case-sensitive file system.
  std::optional<QString> find(const QString& name) const {
    if (m_exact.contains(name)) return joinContentPath(m_folder, name);
    const auto it = m_byLower.constFind(name.toLower());
    if (it == m_byLower.constEnd()) return std::nullopt;
    return joinContentPath(m_folder, *it);
  }

 private:
  QString m_folder;
  bool m_present = false;
  QSet<QString> m_exact;
  QHash<QString, QString> m_byLower;
};

}  // namespace

QString LessonPack::folderOf(const QString& pdfPath) {
  const QString folder = QFileInfo(pdfPath).absolutePath();
  const std::optional<QString> found = findEntryIgnoringCase(folder, QStringLiteral("ai_pack"));
  return found ? QDir::toNativeSeparators(*found)
               : QDir::toNativeSeparators(joinContentPath(folder, QStringLiteral("ai_pack")));
}

std::optional<QJsonObject> LessonPack::readJson(const QString& folder, const QString& name) {
  const std::optional<QString> path = findEntryIgnoringCase(folder, name);
  // A folder that happens to bear the file's name counts as absent.
  if (!path || !QFileInfo(*path).isFile()) return std::nullopt;
  QFile file(*path);
  if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
  const QByteArray bytes = file.readAll();
  // readAll hands back whatever it got before a failure, so the error state has to be asked
  // separately.
  if (file.error() != QFileDevice::NoError) return std::nullopt;
  // The parser skips a byte-order mark itself.
  QJsonParseError error;
  const QJsonDocument json = QJsonDocument::fromJson(bytes, &error);
  if (error.error != QJsonParseError::NoError || !json.isObject()) return std::nullopt;
  return json.object();
}

QString LessonPack::audioFileName(int position, BeatKind kind) {
  // Pads to at least two digits and never cuts: 3 gives "03", 12 gives "12" and 100 gives "100".
  QString name = QStringLiteral("concept_") + QStringLiteral("%1").arg(position, 2, 10, QLatin1Char('0'));
  if (const char* word = beatFileWord(kind)) name += QLatin1Char('_') + QLatin1String(word);
  return name + QStringLiteral(".mp3");
}

int LessonPack::voicedCount() const {
  return static_cast<int>(
      std::count_if(m_beats.begin(), m_beats.end(), [](const Beat& b) { return b.audioPath.has_value(); }));
}

// A missing key or a value that is not an array reads as an empty array, so the index is simply
// empty. Entries without a usable name are dropped, as no segment could ever ask for them.
LessonPack::ConceptIndex LessonPack::_byConcept(const QJsonObject& json, QLatin1String arrayKey,
                                                QLatin1String keyField) {
  ConceptIndex index;
  for (const QJsonValue& item : json.value(arrayKey).toArray()) {
    if (!item.isObject()) continue;
    const QJsonObject entry = item.toObject();
    const QString name = packText(entry.value(keyField));
    if (!name.isEmpty()) index.insert(name, entry);
  }
  return index;
}

// Pairs by position, because the tips carry no concept name. Skipped segments still use up their
// index: with segments A, (nameless), C and tips t1, t2, t3, A gets t1 and C gets t3. Surplus
// entries on either side are ignored. For a concept taught twice the later non-empty tip wins, and
// both of its segments show it.
QHash<QString, QString> LessonPack::_examTipsByConcept(const QJsonObject& examPriority,
                                                       const QJsonArray& segments) {
  QHash<QString, QString> tips;
  const QJsonArray entries = examPriority.value(QLatin1String("very_important")).toArray();
  const qsizetype n = std::min(entries.size(), segments.size());
  for (qsizetype i = 0; i < n; ++i) {
    if (!segments.at(i).isObject()) continue;
    const QString name = packText(segments.at(i).toObject().value(QLatin1String("concept")));
    const QString tip = packText(entries.at(i));
    if (!name.isEmpty() && !tip.isEmpty()) tips.insert(name, tip);
  }
  return tips;
}

// Each level may hold a list, a single object or a plain value; all three end in the same list,
// and blank or null questions are dropped on the way.
QStringList LessonPack::_practiceQuestions(const QJsonObject& set) {
  QStringList questions;
  const auto add = [&questions](const QString& q) {
    if (!q.isEmpty()) questions.append(q);
  };
  for (const char* level : {"easy", "medium", "hard"}) {
    const QJsonValue entry = set.value(QLatin1String(level));
    if (entry.isUndefined()) continue;
    if (entry.isArray()) {
      // An object gives its "question"; the quiz bank reads the same objects' "q" and "a" instead.
      for (const QJsonValue& item : entry.toArray()) {
        add(item.isObject() ? packText(item.toObject().value(QLatin1String("question"))) : packText(item));
      }
    } else if (entry.isObject()) {
      add(packText(entry.toObject().value(QLatin1String("question"))));
    } else {
      add(packText(entry));
    }
  }
  return questions;
}

std::optional<LessonPack> LessonPack::load(const QString& packFolder) {
  if (!QFileInfo(packFolder).isDir()) return std::nullopt;
  const std::optional<QJsonObject> script = readJson(packFolder, QStringLiteral("teacher_script.json"));
  if (!script) return std::nullopt;
  const QJsonArray segments = script->value(QLatin1String("segments")).toArray();
  if (segments.isEmpty()) return std::nullopt;

  // An unreadable companion becomes an empty object, so the lookups below need no check of their
  // own.
  const auto companion = [&packFolder](const char* name) {
    return readJson(packFolder, QString::fromLatin1(name)).value_or(QJsonObject());
  };
  const auto L = [](const char* key) { return QLatin1String(key); };
  const ConceptIndex examples = _byConcept(companion("real_life_examples.json"), L("examples"));
  const ConceptIndex tricks = _byConcept(companion("memory_tricks.json"), L("tricks"));
  const ConceptIndex mistakes = _byConcept(companion("common_mistakes.json"), L("mistakes"));
  const ConceptIndex worked = _byConcept(companion("worked_examples.json"), L("examples"));
  const ConceptIndex practice = _byConcept(companion("practice_engine.json"), L("sets"));
  const ConceptIndex summaries = _byConcept(companion("concept_summary.json"), L("summaries"));
  // The board file names its concept under another key than the other companions.
  const ConceptIndex boards = _byConcept(companion("board_sequence.json"), L("items"), L("when_concept"));
  const QHash<QString, QString> examTips = _examTipsByConcept(companion("exam_priority.json"), segments);
  const PackAudioFiles audio(packFolder);

  QList<Beat> beats;
  QStringList concepts;
  for (qsizetype i = 0; i < segments.size(); ++i) {
    // Anything but an object counts as an empty one.
    const QJsonObject segment = segments.at(i).toObject();
    const auto field = [&segment](const char* key) { return packText(segment.value(QLatin1String(key))); };
    const QString name = field("concept");
    // A nameless segment makes no concept but still counts for the position used in the audio file
    // names. With segments A, (nameless), C, concept C has index 1 and its files start with
    // "concept_03".
    if (name.isEmpty()) continue;
    const int conceptIndex = static_cast<int>(concepts.size());
    // Added before any text is known, so a concept can be listed here without having a beat.
    concepts.append(name);

    std::optional<QString> boardText;
    {
      const QJsonValue write = boards.value(name).value(L("write"));
      QString board;
      if (write.isArray()) {
        QStringList lines;
        // Lines are joined untrimmed, which keeps their indentation and blank lines between them;
        // only the ends of the whole board are trimmed.
        for (const QJsonValue& line : write.toArray()) lines.append(packRawText(line));
        board = lines.join(QLatin1Char('\n')).trimmed();
      } else {
        // Only a missing or null "write" falls back to the segment's own board. An empty string is
        // an answer in itself and leaves the concept without a board.
        board = packAbsent(write) ? field("board") : packText(write);
      }
      if (!board.isEmpty()) boardText = board;
    }
    const QString source = field("source_text");
    const std::optional<QString> sourceText =
        source.isEmpty() ? std::nullopt : std::optional<QString>(source);
    const int position = static_cast<int>(i) + 1;

    // The order of the calls below is the order of the beats, so it must stay in step with
    // BeatKind. Blank text adds nothing, which lets callers pass optional passages without
    // checking them.
    const auto add = [&](BeatKind kind, const QString& candidate) {
      const QString text = candidate.trimmed();
      if (text.isEmpty()) return;
      std::optional<QString> audioPath;
      if (kind != BeatKind::book && audio.present()) audioPath = audio.find(audioFileName(position, kind));
      beats.append(Beat{.conceptIndex = conceptIndex,
                        .conceptName = name,
                        .kind = kind,
                        .text = text,
                        .sourceText = sourceText,
                        .boardText = boardText,
                        .audioPath = audioPath});
    };
    // The companion file's text when it has one, else the segment's own.
    const auto either = [&](const ConceptIndex& index, const char* key, const char* segmentKey) {
      const QString own = packText(index.value(name).value(L(key)));
      return own.isEmpty() ? field(segmentKey) : own;
    };
    // A lead-in with nothing after it makes no beat.
    const auto led = [](const QString& leadIn, const QString& body) {
      return body.isEmpty() ? QString() : leadIn + body;
    };

    add(BeatKind::book, source);
    add(BeatKind::explain, field("say"));

    const QString realLifeLead = QStringLiteral("इसे रोज़मर्रा की ज़िंदगी में ऐसे समझिए — ");
    const QJsonArray items = examples.value(name).value(L("items")).toArray();
    // Items from the companion replace the segment's own example altogether; the two are not
    // merged.
    if (!items.isEmpty()) {
      QStringList parts;
      for (const QJsonValue& item : items) parts.append(packText(item));
      add(BeatKind::realLife, realLifeLead + parts.join(QLatin1Char(' ')));
    } else {
      add(BeatKind::realLife, led(realLifeLead, field("example")));
    }
    add(BeatKind::trick,
        led(QStringLiteral("इसे याद रखने की एक आसान तरकीब है — "), either(tricks, "trick", "memory_trick")));
    add(BeatKind::mistake, led(QStringLiteral("रुकिए — यहाँ ज़्यादातर बच्चे यह गलती करते हैं। "),
                               either(mistakes, "mistake", "common_mistake")));
    // Unlike the trick and the mistake, the tip has no fallback in the segment.
    add(BeatKind::examTip, led(QStringLiteral("बोर्ड परीक्षा के लिए ध्यान रखिए — "), examTips.value(name)));

    if (worked.contains(name)) {
      const QJsonObject example = worked.value(name);
      const QString problem = packText(example.value(L("problem")));
      QStringList steps;
      for (const QJsonValue& step : example.value(L("steps")).toArray()) {
        const QString t = packText(step);
        if (!t.isEmpty()) steps.append(t);
      }
      // A worked example needs both a problem and at least one non-blank step; the closing answer
      // is optional.
      if (!problem.isEmpty() && !steps.isEmpty()) {
        QStringList parts{QStringLiteral("अब एक उदाहरण खुद हल करके देखते हैं — ") + problem};
        parts += steps;
        const QString answer = packText(example.value(L("answer")));
        if (!answer.isEmpty()) parts.append(QStringLiteral("तो अंतिम उत्तर है — ") + answer);
        add(BeatKind::worked, parts.join(QLatin1Char(' ')));
      }
    }
    const QStringList questions = _practiceQuestions(practice.value(name));
    if (!questions.isEmpty())
      add(BeatKind::practice, QStringLiteral("अब खुद अभ्यास कीजिए — ") + questions.join(QLatin1Char(' ')));
    add(BeatKind::summary,
        led(QStringLiteral("संक्षेप में — "), packText(summaries.value(name).value(L("summary")))));
  }
  // A pack therefore holds at least one beat, which LessonPlayer relies on when it clamps an index
  // to length() - 1.
  if (beats.isEmpty()) return std::nullopt;
  return LessonPack(std::move(beats), std::move(concepts));
}
