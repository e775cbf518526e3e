/*
 * Keeps install outcomes as one JSON array text under a single settings key. `loadAll` decodes
 * that text strictly and answers with an empty list when any part of it is malformed; `append`
 * builds on `loadAll` and rewrites the whole array. The object itself holds no entries, so the
 * settings box is the only state the two methods share.
 */
#include "core/content_distribution/deployment_log_service.h"

#include "core/logging/app_logger.h"
#include "kit/box_store.h"
#include "kit/json.h"

namespace {

const QString kDeploymentTag = QStringLiteral("DeploymentLogService");
const QString kDeploymentKey = QStringLiteral("content_dist_deployment_log");

}  // namespace

const kit::Provider<DeploymentLogService> deploymentLogServiceProvider{
    QStringLiteral("deploymentLogServiceProvider"), [](kit::Ref&) { return std::make_shared<DeploymentLogService>(); }};

QList<DeploymentLogEntry> DeploymentLogService::loadAll() const {
  try {
    const QVariant stored = kit::BoxStore::instance().box(QStringLiteral("settings")).get(kDeploymentKey);
    if (!stored.isValid() || stored.isNull() || (stored.typeId() == QMetaType::QString && stored.toString().isEmpty())) {
      return {};
    }
    if (stored.typeId() != QMetaType::QString) throw DistributionRecordError(QStringLiteral("the log is not a text"));
    const std::optional<QVariant> json = kit::decodeJson(stored.toString());
    if (!json || json->typeId() != QMetaType::QVariantList) {
      throw DistributionRecordError(QStringLiteral("the log is not a JSON array"));
    }
    QList<DeploymentLogEntry> entries;
    for (const QVariant& item : json->toList()) {
      // Thrown here or in `fromJson`, the error leaves the loop for the handler below, so one bad
      // entry makes the whole read empty, not partial.
      if (item.typeId() != QMetaType::QVariantMap) throw DistributionRecordError(QStringLiteral("an entry is not a JSON object"));
      entries << DeploymentLogEntry::fromJson(item.toMap());
    }
    return entries;
  } catch (const std::exception& e) {
    AppLogger::error(QStringLiteral("Deployment log unreadable — starting empty"), kDeploymentTag,
                     QString::fromUtf8(e.what()));
    return {};
  }
}

QCoro::Task<> DeploymentLogService::append(DeploymentLogEntry entry) {
  try {
    QList<DeploymentLogEntry> entries = loadAll();
    entries << entry;
    // The oldest entries sit at the front: with 5000 stored, the new one makes 5001 and `remove(0,
    // 1)` drops the oldest.
    if (entries.size() > kMaxEntries) entries.remove(0, entries.size() - kMaxEntries);
    QVariantList json;
    json.reserve(entries.size());
    for (const DeploymentLogEntry& e : entries) json << QVariant::fromValue(e.toJson());
    kit::BoxStore::instance().box(QStringLiteral("settings")).put(kDeploymentKey, kit::encodeJson(json));
  } catch (const std::exception& e) {
    AppLogger::error(QStringLiteral("Deployment log write failed"), kDeploymentTag, QString::fromUtf8(e.what()));
  }
  // Nothing above suspends, and a QCoro task starts at the call, so the write has been tried
  // before the caller awaits.
  co_return;
}
