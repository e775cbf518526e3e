/*
 * Decides which version of a record is kept when the local and the remote copy disagree. The
 * resolve function picks one rule by the kind of record. Except for homework, which always merges,
 * a rule looks for a deciding field and hands both maps to the general ConflictResolver when that
 * field settles nothing. Only the fee rule can ask for approval in place of a winner. The rules
 * keep no state of their own, and every outcome carries a reason.
 */
#include "core/sync/sync_conflict_rules.h"

#include "core/sync/conflict_resolver.h"

namespace {

// The type is tested first because QVariant would also turn the number 1 or the text "true" into
// true. A missing key gives an invalid value, which counts as false.
bool isTrue(const kit::OrderedMap& side, const char* key) {
  const QVariant v = side.value(QLatin1String(key));
  return v.typeId() == QMetaType::Bool && v.toBool();
}

// A side with no method, or with one that is not text, counts as a human entry, so it beats a side
// marked "ai".
bool isAutomatic(const kit::OrderedMap& side) {
  const QVariant v = side.value(QStringLiteral("method"));
  return v.typeId() == QMetaType::QString && v.toString() == QLatin1String("ai");
}

// Booleans and text are refused although QVariant could convert them, so true does not pass as 1,
// nor "500" as 500.
bool isNumber(const QVariant& v) {
  switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Double:
    case QMetaType::Float: return true;
    default: return false;
  }
}

// The number under `key`, none when missing or null; a value of another type is refused.
std::optional<double> numberOf(const kit::OrderedMap& side, const char* key, const char* sideName) {
  const QVariant v = side.value(QLatin1String(key));
  // A missing key and a JSON null both end here, so the caller skips its comparison instead of
  // taking the side as 0.
  if (!v.isValid() || v.typeId() == QMetaType::Nullptr) return std::nullopt;
  if (!isNumber(v)) {
    throw ConflictTypeError(std::string("\"") + key + "\" of the " + sideName +
                            " side is not a number: " + v.toString().toStdString());
  }
  return v.toDouble();
}

ConflictOutcome general(const kit::OrderedMap& local, bool emergencyMode, const kit::OrderedMap& remote,
                        const char* reason) {
  return {ConflictResolver::resolve(local, emergencyMode, remote), false, QString::fromUtf8(reason)};
}

ConflictOutcome chosen(const kit::OrderedMap& winner, const char* reason) {
  return {winner, false, QString::fromUtf8(reason)};
}

// The correction is checked before the entry method, so a corrected AI entry beats an uncorrected
// human one. When both sides or neither are corrected the method decides, and when that is equal
// too, the general rule.
ConflictOutcome attendance(const kit::OrderedMap& local, bool emergencyMode, const kit::OrderedMap& remote) {
  const bool localCorrected = isTrue(local, "correctedByPrincipal");
  const bool remoteCorrected = isTrue(remote, "correctedByPrincipal");
  if (localCorrected && !remoteCorrected) return chosen(local, "principal correction (local) takes priority");
  if (remoteCorrected && !localCorrected)
    return chosen(remote, "principal correction (remote) takes priority");
  const bool localAuto = isAutomatic(local);
  const bool remoteAuto = isAutomatic(remote);
  if (remoteAuto && !localAuto) return chosen(local, "human entry (local) beats AI entry (remote)");
  if (localAuto && !remoteAuto) return chosen(remote, "human entry (remote) beats AI entry (local)");
  return general(local, emergencyMode, remote,
                 "neither side is a human override — timestamp last-write-wins");
}

ConflictOutcome homework(const kit::OrderedMap& local, const kit::OrderedMap& remote) {
  // Starting from the remote map keeps the fields that only it has. Remote {a:1, b:2} with local
  // {b:3, c:4} gives {a:1, b:3, c:4}, so a field missing locally is not removed by the merge.
  kit::OrderedMap merged = remote;
  for (const auto& [key, value] : local) merged.insert(key, value);
  return chosen(merged, "homework fields merged (local overrides remote on overlapping keys)");
}

ConflictOutcome timetable(const kit::OrderedMap& local, bool emergencyMode, const kit::OrderedMap& remote) {
  const bool localApproved = isTrue(local, "isApproved");
  const bool remoteApproved = isTrue(remote, "isApproved");
  if (localApproved && !remoteApproved) return chosen(local, "local is the approved version");
  if (remoteApproved && !localApproved) return chosen(remote, "remote is the approved version");
  return general(local, emergencyMode, remote, "both/neither marked approved — latest (by timestamp) wins");
}

ConflictOutcome fee(const kit::OrderedMap& local, bool emergencyMode, const kit::OrderedMap& remote) {
  // Both amounts are read before they are compared, so a wrong type on either side throws even
  // when the other side has no amount.
  const std::optional<double> localAmount = numberOf(local, "amount", "local");
  const std::optional<double> remoteAmount = numberOf(remote, "amount", "remote");
  // The comparison is exact: 500 and 500.0 are equal and go on to the general rule, while 500 and
  // 500.01 end without a winner.
  if (localAmount && remoteAmount && *localAmount != *remoteAmount) {
    return {std::nullopt, true,
            QStringLiteral("fee amount differs between local and remote — requires manual approval, never "
                           "auto-merged")};
  }
  return general(local, emergencyMode, remote,
                 "amount matches (or one side missing it) — timestamp last-write-wins for other fields");
}

ConflictOutcome quiz(const kit::OrderedMap& local, bool emergencyMode, const kit::OrderedMap& remote) {
  const std::optional<double> localScore = numberOf(local, "score", "local");
  const std::optional<double> remoteScore = numberOf(remote, "score", "remote");
  if (localScore && remoteScore) {
    // With 7 local and 9 remote the second test returns the whole remote map, not only its score.
    // Equal scores fall through both tests.
    if (*localScore > *remoteScore) return chosen(local, "local has the higher score");
    if (*remoteScore > *localScore) return chosen(remote, "remote has the higher score");
  }
  return general(local, emergencyMode, remote,
                 "scores tied (or one side missing it) — timestamp last-write-wins");
}

}  // namespace

ConflictOutcome SyncConflictRules::resolve(SyncEntityType type, const kit::OrderedMap& local,
                                           bool emergencyMode, const kit::OrderedMap& remote) {
  switch (type) {
    case SyncEntityType::attendance: return attendance(local, emergencyMode, remote);
    case SyncEntityType::homework: return homework(local, remote);
    case SyncEntityType::timetable: return timetable(local, emergencyMode, remote);
    case SyncEntityType::fee: return fee(local, emergencyMode, remote);
    case SyncEntityType::quiz: return quiz(local, emergencyMode, remote);
    default:
      return general(local, emergencyMode, remote,
                     "timestamp last-write-wins (no module-specific rule for this entity)");
  }
}
