#pragma once

#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// The kinds of passage a concept is taught in; the order is also the order of a concept's beats.
enum class BeatKind { book, explain, realLife, trick, mistake, examTip, worked, practice, summary };

// One passage of a lesson: what is spoken and shown, and the MP3 file that voices it.
struct Beat {
  int conceptIndex = 0;  // into LessonPack::concepts()
  QString conceptName;   // the concept's name (`concept` is a C++ keyword)
  BeatKind kind = BeatKind::book;
  QString text;                       // never empty; the Hindi lead-in included
  std::optional<QString> sourceText;  // shared by all beats of the concept
  std::optional<QString> boardText;   // shared by all beats of the concept
  std::optional<QString> audioPath;   // none when the file was not there at load time

  bool operator==(const Beat&) const = default;
};

// A ready-made, voiced lesson of one e-book chapter, read from the "ai_pack" folder beside the
// chapter's PDF. The folder is written by the authoring tool and only read here; its fixed names are
// matched in any case, as the Windows drives it comes on do.
class LessonPack {
 public:
  // The pack folder of a chapter PDF: its "ai_pack" entry in whatever case it was saved, else the path
  // it would have.
  static QString folderOf(const QString& pdfPath);

  // Reads the folder synchronously. Never fails: an unreadable piece counts as absent, and none comes
  // back when there is no usable teacher script or no beat results.
  static std::optional<LessonPack> load(const QString& packFolder);

  // A JSON file of the folder whose top level is an object, or none (missing, unreadable, malformed).
  // A UTF-8 byte-order mark in front is accepted.
  static std::optional<QJsonObject> readJson(const QString& folder, const QString& name);

  // The MP3 file name of a beat of the segment at 1-based `position`: "concept_03_trick.mp3".
  static QString audioFileName(int position, BeatKind kind);

  const QList<Beat>& beats() const { return m_beats; }
  // One name per usable segment, in script order; a name taught twice appears twice.
  const QStringList& concepts() const { return m_concepts; }
  int voicedCount() const;

 private:
  LessonPack(QList<Beat> beats, QStringList concepts)
      : m_beats(std::move(beats)), m_concepts(std::move(concepts)) {}

  using ConceptIndex = QHash<QString, QJsonObject>;
  // The objects of `json[arrayKey]` by their trimmed `keyField`; the later of two for one concept wins.
  static ConceptIndex _byConcept(const QJsonObject& json, QLatin1String arrayKey,
                                 QLatin1String keyField = QLatin1String("concept"));
  // "very_important" entry i is the tip of segment i's concept.
  static QHash<QString, QString> _examTipsByConcept(const QJsonObject& examPriority,
                                                    const QJsonArray& segments);
  // The questions of one concept's practice set, easy, medium, then hard; none without a set.
  static QStringList _practiceQuestions(const QJsonObject& set);

  QList<Beat> m_beats;
  QStringList m_concepts;
};
