/*
 * Scores embeddings against each other and reads match results out of the online model's free
 * text. A single answer is searched with patterns, so it need not be valid JSON as a whole; a
 * group answer must hold a parsable list, whose entries are then checked against the roster.
 * Unusable answers give an empty result instead of an error, while an unreadable confidence costs
 * only the confidence, which falls back to the default.
 */
#include "features/face_recognition/domain/face_match_answers.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QRegularExpression>
#include <QSet>

// For two rows of unit length this is their cosine similarity, so it can be compared with a fixed
// threshold.
double embeddingDotProduct(const std::vector<double>& stored, const std::vector<float>& probe) {
  if (stored.size() != probe.size()) return 0;
  double sum = 0;
  for (std::size_t i = 0; i < stored.size(); ++i) sum += stored[i] * static_cast<double>(probe[i]);
  return sum;
}

namespace {

std::optional<QString> firstCapture(const QRegularExpression& pattern, const QString& text) {
  const QRegularExpressionMatch match = pattern.match(text);
  if (!match.hasMatch()) return std::nullopt;
  return match.captured(1);
}

std::optional<double> number(const QString& text) {
  bool ok = false;
  const double value = text.toDouble(&ok);
  if (!ok) return std::nullopt;
  return value;
}

// A JSON value as text, the way a dynamic language prints it: texts as they are, whole numbers without
// a fraction, null as "null".
QString valueText(const QJsonValue& value) {
  switch (value.type()) {
    case QJsonValue::String: return value.toString();
    case QJsonValue::Double: {
      const double d = value.toDouble();
      // Whole numbers lose their fraction so that an id sent as the number 12 reads "12" and can
      // equal a roster id, which is text.
      return d == static_cast<double>(static_cast<qint64>(d)) ? QString::number(static_cast<qint64>(d))
                                                              : QString::number(d, 'g', 17);
    }
    case QJsonValue::Bool: return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QJsonValue::Null: return QStringLiteral("null");
    default: return QString::fromUtf8(QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact));
  }
}

}  // namespace

std::optional<FaceMatchResult> parseSingleAnswer(const QString& answer) {
  // The id must be quoted and not empty, so a bare null does not match and already means no
  // student.
  static const QRegularExpression idPattern(QStringLiteral(R"re("studentId"\s*:\s*"([^"]+)")re"));
  static const QRegularExpression namePattern(QStringLiteral(R"re("studentName"\s*:\s*"([^"]+)")re"));
  // Takes bare digits and dots only. A quoted or negative number does not match, and "0.8.1"
  // matches but fails to convert; both end at the default of 0.7.
  static const QRegularExpression confidencePattern(QStringLiteral(R"re("confidence"\s*:\s*([\d.]+))re"));
  const std::optional<QString> id = firstCapture(idPattern, answer);
  // Covers the model writing null as a quoted text.
  if (!id || *id == QLatin1String("null")) return std::nullopt;
  const std::optional<QString> confidence = firstCapture(confidencePattern, answer);
  const std::optional<double> value = confidence ? number(*confidence) : std::nullopt;
  return FaceMatchResult{*id, firstCapture(namePattern, answer), value.value_or(kDefaultModelConfidence),
                         QStringLiteral("gemini_vision")};
}

QList<FaceMatchResult> parseGroupAnswer(const QString& answer, const QList<RosterEntry>& roster) {
  const qsizetype open = answer.indexOf(QLatin1Char('['));
  const qsizetype close = answer.lastIndexOf(QLatin1Char(']'));
  // Also covers a missing bracket on either side: without "]" close is -1, which is below any
  // open.
  if (open < 0 || open >= close) return {};
  QJsonParseError error;
  // Text around the list is cut away first. A further bracket in that text would widen the cut and
  // make the parse fail, which yields no results.
  const QJsonDocument doc = QJsonDocument::fromJson(answer.mid(open, close - open + 1).toUtf8(), &error);
  if (error.error != QJsonParseError::NoError || !doc.isArray()) return {};
  QList<FaceMatchResult> out;
  QSet<QString> taken;
  for (const QJsonValue& element : doc.array()) {
    if (!element.isObject()) continue;
    const QJsonObject object = element.toObject();
    if (!object.contains(QLatin1String("studentId"))) continue;
    const QString id = valueText(object.value(QLatin1String("studentId")));
    // The first entry for a student wins, and later ones are skipped even with a higher
    // confidence.
    if (id == QLatin1String("null") || taken.contains(id)) continue;
    const auto student =
        std::find_if(roster.begin(), roster.end(), [&](const RosterEntry& entry) { return entry.id == id; });
    // An id the model made up is dropped here, so the results name roster students only.
    if (student == roster.end()) continue;
    taken.insert(id);
    std::optional<QString> name;
    // The roster's name goes before the model's, which serves only when the record has none.
    if (!student->name.isEmpty()) {
      name = student->name;
    } else if (object.contains(QLatin1String("studentName"))) {
      name = valueText(object.value(QLatin1String("studentName")));
    }
    // A missing value is undefined and is kept away from the text conversion. A quoted "0.9" reads
    // as 0.9 here, unlike in the single answer, and null fails to convert and gets the default.
    const QJsonValue confidence = object.value(QLatin1String("confidence"));
    const std::optional<double> value =
        confidence.isUndefined() ? std::nullopt : number(valueText(confidence));
    out.append(
        FaceMatchResult{id, name, value.value_or(kDefaultModelConfidence), QStringLiteral("gemini_group")});
  }
  return out;
}
