/*
 * Orders version texts and turns that order into an install decision. compareVersions walks both
 * versions segment by segment, as numbers where both parse and as texts otherwise, and stops at
 * the first difference. decideAction uses the result, and falls back on the checksums when the
 * versions are equal.
 */
#include "core/content_distribution/version_manager.h"

#include "core/logging/app_logger.h"

#include <QStringList>

namespace {

// A whole decimal number with an optional sign, as its sign and digits without leading zeros; none for
// anything else. Kept as digits so that no segment is too long to compare.
struct VersionNumber {
  bool negative = false;
  QString digits;
};

// "-007" gives negative with digits "7"; "1a", a lone "+" and an empty text give none.
std::optional<VersionNumber> versionNumberIn(const QString& text) {
  QStringView rest(text);
  bool negative = false;
  if (!rest.isEmpty() && (rest.front() == u'+' || rest.front() == u'-')) {
    negative = rest.front() == u'-';
    rest = rest.mid(1);
  }
  if (rest.isEmpty()) return std::nullopt;
  for (const QChar c : rest) {
    if (c < u'0' || c > u'9') return std::nullopt;
  }
  while (rest.size() > 1 && rest.front() == u'0') rest = rest.mid(1);
  // Without this "-0" would rank below "0", because the signs are compared first.
  if (rest == u"0") negative = false;
  return VersionNumber{negative, rest.toString()};
}

int versionSign(int value) {
  return value < 0 ? -1 : (value > 0 ? 1 : 0);
}

int compareVersionNumbers(const VersionNumber& a, const VersionNumber& b) {
  if (a.negative != b.negative) return a.negative ? -1 : 1;
  // With leading zeros gone, more digits mean a larger number, and digits of equal length sort as
  // text: "10" beats "9" by length.
  int magnitude = a.digits.size() != b.digits.size() ? (a.digits.size() < b.digits.size() ? -1 : 1)
                                                     : versionSign(QString::compare(a.digits, b.digits));
  // Below zero the larger magnitude is the smaller number: -10 comes before -9.
  return a.negative ? -magnitude : magnitude;
}

}  // namespace

const kit::Provider<VersionManager> versionManagerProvider{
    QStringLiteral("versionManagerProvider"), [](kit::Ref&) { return std::make_shared<VersionManager>(); }};

int VersionManager::compareVersions(const QString& a, const QString& b) {
  const QString left = a.trimmed();
  const QString right = b.trimmed();
  if (left.isEmpty() && right.isEmpty()) return 0;
  if (left.isEmpty()) return -1;
  if (right.isEmpty()) return 1;
  const QStringList leftParts = left.split(u'.');
  const QStringList rightParts = right.split(u'.');
  // Running to the longer version makes "1.2" equal to "1.2.0" but older than "1.2.1".
  const qsizetype length = std::max(leftParts.size(), rightParts.size());
  for (qsizetype i = 0; i < length; ++i) {
    const QString x = i < leftParts.size() ? leftParts[i].trimmed() : QStringLiteral("0");
    const QString y = i < rightParts.size() ? rightParts[i].trimmed() : QStringLiteral("0");
    const std::optional<VersionNumber> nx = versionNumberIn(x);
    const std::optional<VersionNumber> ny = versionNumberIn(y);
    // "1.10" is newer than "1.9" because 10 and 9 compare as numbers. In "1.beta" against "1.2"
    // the second segments compare as texts, and "beta" sorts after "2".
    const int order = nx && ny ? compareVersionNumbers(*nx, *ny) : versionSign(QString::compare(x, y));
    if (order != 0) return order;
  }
  return 0;
}

PlannedAction VersionManager::decideAction(const std::optional<IndexedPackage>& installed,
                                           const PackageVerification& verification) const {
  // Must come first, since the fields read below matter only for a package that passed.
  if (!verification.ok) return PlannedAction::rejectCorrupted;
  if (!installed) return PlannedAction::installNew;
  // A package without a version counts as empty text, so it is older than any installed version
  // that is not blank.
  const int order = compareVersions(verification.packageVersion.value_or(QString()), installed->version);
  if (order > 0) return PlannedAction::update;
  if (order < 0) return PlannedAction::ignoreOlder;
  // A checksum missing on either side proves no difference, so equal versions are then skipped.
  if (verification.sha256.isEmpty() || installed->sha256.isEmpty() || verification.sha256 == installed->sha256) {
    return PlannedAction::skipSame;
  }
  AppLogger::warning(QStringLiteral("Same version (") + installed->version + QStringLiteral(") but different sha256 for ") +
                         verification.contentKey() +
                         QStringLiteral(" — Ondrako likely rebuilt without bumping the version. Treating as update "
                                        "to take the newer bytes."),
                     QStringLiteral("VersionManager"));
  return PlannedAction::update;
}
