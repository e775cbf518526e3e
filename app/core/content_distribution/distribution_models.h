#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QVariantMap>

#include "kit/json.h"

#include <optional>
#include <stdexcept>

// The records that pass between drive detection, package scanning and verification, planning and
// installation of lesson packages ("School Mode").

enum class DriveKind { usb, externalSsd, externalHdd };
QString driveKindName(DriveKind kind);
// The member of that name; `usb` for any other text.
DriveKind driveKindFromName(const QString& name);

// One external drive.
struct DetectedDrive {
  QString rootPath;  // always ends in the platform's separator ("E:\" on Windows)
  QString label;     // empty when the volume has none
  DriveKind kind = DriveKind::usb;
  qint64 totalBytes = 0;

  QString toString() const;
  bool operator==(const DetectedDrive&) const = default;
};

struct FoundPackage {
  QString path;

  bool operator==(const FoundPackage&) const = default;
};

// A package's chapter: class + "|" + subject + "|" + chapter, each as written, absent parts empty.
QString contentKeyOf(const QString& className, const QString& subject, const QString& chapter);

struct PackageVerification {
  QString packagePath;
  bool ok = false;
  std::optional<QString> error;           // absent when ok
  std::optional<QString> packageVersion;  // empty when none is stated; absent when not ok
  std::optional<QString> className;
  std::optional<QString> subject;
  std::optional<QString> chapter;
  QString sha256;  // of the whole file; empty when it was not found or the check broke off

  QString contentKey() const;
};

enum class PlannedAction { installNew, update, skipSame, ignoreOlder, rejectCorrupted };

struct PlannedInstall {
  PackageVerification verification;
  PlannedAction action = PlannedAction::rejectCorrupted;
  std::optional<QString> installedVersion;
};

enum class InstallOutcome { installed, updated, skipped, corrupted, failed, rolledBack };
QString installOutcomeName(InstallOutcome outcome);

struct InstallResult {
  InstallOutcome outcome = InstallOutcome::failed;
};

struct InstallSummary {
  int newCount = 0;
  int updateCount = 0;
  int sameCount = 0;
  int corruptedCount = 0;
  int olderCount = 0;

  static InstallSummary fromPlans(const QList<PlannedInstall>& plans);
  int installable() const { return newCount + updateCount; }
};

struct StorageStatus {
  std::optional<qint64> freeBytes;  // none when the free-space query gave no answer
};

// A record read from JSON that holds a value of the wrong type.
class DistributionRecordError : public std::runtime_error {
 public:
  explicit DistributionRecordError(const QString& message) : std::runtime_error(message.toStdString()) {}
};

// The text at `key` of a stored record: empty when missing or null; any other type throws
// DistributionRecordError.
QString distributionText(const QVariantMap& json, const QString& key);

// One installed package, as the content index keeps it.
struct IndexedPackage {
  QString contentKey;
  QString className;
  QString subject;
  QString chapter;
  QString version;
  QString sha256;
  QString installedPath;
  qint64 sizeBytes = 0;
  QString installedAtIso;  // local time, fractional seconds, no zone letter

  kit::OrderedMap toJson() const;
  // Missing or null texts read empty, `sizeBytes` cut to an integer (0 when missing); a value of the wrong
  // type throws DistributionRecordError.
  static IndexedPackage fromJson(const QVariantMap& json);
  bool operator==(const IndexedPackage&) const = default;
};

// One install outcome, as the deployment log keeps it.
struct DeploymentLogEntry {
  QString dateIso;
  QString packageKey;
  QString version;
  QString schoolId;
  QString deviceLabel;  // "CONTENT (E:\)"
  QString result;       // an InstallOutcome member name
  std::optional<QString> error;

  kit::OrderedMap toJson() const;
  static DeploymentLogEntry fromJson(const QVariantMap& json);
  bool operator==(const DeploymentLogEntry&) const = default;
};
