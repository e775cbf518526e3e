/*
 * Reads the loosely typed map of a server check's answer into plain values: a missing key or a
 * wrong type gives false, an empty list or zero, never an exception. The sign-in checks do throw,
 * so a caller stops there before it has a user to act as.
 */
#include "core/people/import_pipeline.h"

#include <QRegularExpression>

namespace ImportPipeline {

AppUser requireSignedIn(const AuthSessionState& session) {
  if (session.phase != AuthPhase::authenticated || !session.user) throw std::runtime_error(kLoginRequired);
  return *session.user;
}

AppUser actingUser(const AuthSessionState& session, const QString& name, const QString& uid) {
  AppUser actor = requireSignedIn(session);
  actor.name = name;
  actor.uid = uid;
  return actor;
}

// "Row 12: bad mobile" gives 12; digits too large for an int give none, like a text without a row.
std::optional<int> rowNumberOf(const QString& text) {
  static const QRegularExpression kRow(QStringLiteral("Row (\\d+)"));
  const QRegularExpressionMatch match = kRow.match(text);
  if (!match.hasMatch()) return std::nullopt;
  bool ok = false;
  const int number = match.captured(1).toInt(&ok);
  return ok ? std::optional<int>(number) : std::nullopt;
}

bool answerValid(const QVariantMap& answer) {
  const QVariant valid = answer.value(QStringLiteral("valid"));
  // The type is tested first because toBool alone would also accept a number such as 1.
  return valid.typeId() == QMetaType::Bool && valid.toBool();
}

QStringList answerErrors(const QVariantMap& answer) {
  const QVariant errors = answer.value(QStringLiteral("errors"));
  if (errors.typeId() != QMetaType::QVariantList && errors.typeId() != QMetaType::QStringList) return {};
  QStringList out;
  for (const QVariant& item : errors.toList()) out << item.toString();
  return out;
}

int provisionedCount(const QVariantMap& answer) {
  bool ok = false;
  const int n = answer.value(QStringLiteral("provisioned")).toInt(&ok);
  return ok ? n : 0;
}

}  // namespace ImportPipeline
