/*
 * Turns the distribution records into JSON and back, and maps their enums to the names used in
 * stored text. Reading is strict about types but lenient about absence: the `fromJson` functions
 * go through `distributionText`, which gives an empty text for a missing value and throws
 * `DistributionRecordError` for a wrong one. The keys in each `toJson` must match those in its
 * `fromJson`, since a misspelt key would simply read as missing. The rest derives values from
 * records, such as chapter keys and the counts of a plan.
 */
#include "core/content_distribution/distribution_models.h"

#include <cmath>

QString distributionText(const QVariantMap& json, const QString& key) {
  const QVariant v = json.value(key);
  if (!v.isValid() || v.isNull()) return {};
  // Nothing is converted: a "version" stored as the number 3 throws instead of reading as "3".
  if (v.typeId() != QMetaType::QString) {
    throw DistributionRecordError(QStringLiteral("\"%1\" must be a text").arg(key));
  }
  return v.toString();
}

QString driveKindName(DriveKind kind) {
  switch (kind) {
    case DriveKind::usb:
      return QStringLiteral("usb");
    case DriveKind::externalSsd:
      return QStringLiteral("externalSsd");
    case DriveKind::externalHdd:
      return QStringLiteral("externalHdd");
  }
  // Reached only by a value outside the enumerators. With no `default` in the switch, a compiler
  // can still warn when a new member lacks a case.
  return QStringLiteral("usb");
}

DriveKind driveKindFromName(const QString& name) {
  // Searches through `driveKindName`, so each spelling stands in one place. A new kind must join
  // this list as well, or its name reads back as `usb`.
  for (DriveKind kind : {DriveKind::usb, DriveKind::externalSsd, DriveKind::externalHdd}) {
    if (driveKindName(kind) == name) return kind;
  }
  return DriveKind::usb;
}

QString DetectedDrive::toString() const {
  return QStringLiteral("DetectedDrive(") + rootPath + QStringLiteral(", \"") + label + QStringLiteral("\", ") +
         driveKindName(kind) + u')';
}

QString contentKeyOf(const QString& className, const QString& subject, const QString& chapter) {
  return className + u'|' + subject + u'|' + chapter;
}

// Absent parts keep their separators: a subject "Physics" alone gives "|Physics|", and a
// verification with no parts gives "||".
QString PackageVerification::contentKey() const {
  return contentKeyOf(className.value_or(QString()), subject.value_or(QString()), chapter.value_or(QString()));
}

// These texts serve as stored results, so changing one would leave older log entries with a name
// that no longer matches.
QString installOutcomeName(InstallOutcome outcome) {
  switch (outcome) {
    case InstallOutcome::installed:
      return QStringLiteral("installed");
    case InstallOutcome::updated:
      return QStringLiteral("updated");
    case InstallOutcome::skipped:
      return QStringLiteral("skipped");
    case InstallOutcome::corrupted:
      return QStringLiteral("corrupted");
    case InstallOutcome::failed:
      return QStringLiteral("failed");
    case InstallOutcome::rolledBack:
      return QStringLiteral("rolledBack");
  }
  return QStringLiteral("failed");
}

// Each plan raises the one counter of its action. Two `installNew`, one `update` and one
// `skipSame` give 2, 1 and 1, and `installable()` then gives 3.
InstallSummary InstallSummary::fromPlans(const QList<PlannedInstall>& plans) {
  InstallSummary s;
  for (const PlannedInstall& plan : plans) {
    switch (plan.action) {
      case PlannedAction::installNew:
        ++s.newCount;
        break;
      case PlannedAction::update:
        ++s.updateCount;
        break;
      case PlannedAction::skipSame:
        ++s.sameCount;
        break;
      case PlannedAction::rejectCorrupted:
        ++s.corruptedCount;
        break;
      case PlannedAction::ignoreOlder:
        ++s.olderCount;
        break;
    }
  }
  return s;
}

kit::OrderedMap IndexedPackage::toJson() const {
  return {{QStringLiteral("contentKey"), contentKey},   {QStringLiteral("className"), className},
          {QStringLiteral("subject"), subject},         {QStringLiteral("chapter"), chapter},
          {QStringLiteral("version"), version},         {QStringLiteral("sha256"), sha256},
          {QStringLiteral("installedPath"), installedPath}, {QStringLiteral("sizeBytes"), sizeBytes},
          {QStringLiteral("installedAtIso"), installedAtIso}};
}

IndexedPackage IndexedPackage::fromJson(const QVariantMap& json) {
  IndexedPackage p;
  p.contentKey = distributionText(json, QStringLiteral("contentKey"));
  p.className = distributionText(json, QStringLiteral("className"));
  p.subject = distributionText(json, QStringLiteral("subject"));
  p.chapter = distributionText(json, QStringLiteral("chapter"));
  p.version = distributionText(json, QStringLiteral("version"));
  p.sha256 = distributionText(json, QStringLiteral("sha256"));
  p.installedPath = distributionText(json, QStringLiteral("installedPath"));
  p.installedAtIso = distributionText(json, QStringLiteral("installedAtIso"));
  const QVariant size = json.value(QStringLiteral("sizeBytes"));
  // The number may arrive as a 64-bit integer or as a double, depending on how it was decoded, and
  // both are accepted.
  switch (size.typeId()) {
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
      p.sizeBytes = size.toLongLong();
      break;
    case QMetaType::Double: {
      // Cuts toward zero, so 1536.9 becomes 1536.
      const double cut = std::trunc(size.toDouble());
      // Written as a negated range so that NaN, which fails both comparisons, throws too. The
      // bound 9.0e18 lies below the `qint64` maximum of about 9.22e18, which keeps the cast below
      // defined.
      if (!(cut >= -9.0e18 && cut <= 9.0e18)) throw DistributionRecordError(QStringLiteral("\"sizeBytes\" is out of range"));
      p.sizeBytes = static_cast<qint64>(cut);
      break;
    }
    default:
      // A missing or null size passes and leaves 0; a text such as "12" throws.
      if (size.isValid() && !size.isNull()) throw DistributionRecordError(QStringLiteral("\"sizeBytes\" must be a number"));
  }
  return p;
}

// An absent `error` is written as an explicit null, so the key is present in every entry.
kit::OrderedMap DeploymentLogEntry::toJson() const {
  return {{QStringLiteral("dateIso"), dateIso},
          {QStringLiteral("packageKey"), packageKey},
          {QStringLiteral("version"), version},
          {QStringLiteral("schoolId"), schoolId},
          {QStringLiteral("deviceLabel"), deviceLabel},
          {QStringLiteral("result"), result},
          {QStringLiteral("error"), error ? QVariant(*error) : QVariant::fromValue(nullptr)}};
}

DeploymentLogEntry DeploymentLogEntry::fromJson(const QVariantMap& json) {
  DeploymentLogEntry e;
  e.dateIso = distributionText(json, QStringLiteral("dateIso"));
  e.packageKey = distributionText(json, QStringLiteral("packageKey"));
  e.version = distributionText(json, QStringLiteral("version"));
  e.schoolId = distributionText(json, QStringLiteral("schoolId"));
  e.deviceLabel = distributionText(json, QStringLiteral("deviceLabel"));
  e.result = distributionText(json, QStringLiteral("result"));
  const QVariant error = json.value(QStringLiteral("error"));
  // Set only when a value is there, so a stored empty text stays an empty `error` and does not
  // turn into an absent one.
  if (error.isValid() && !error.isNull()) e.error = distributionText(json, QStringLiteral("error"));
  return e;
}
