/*
 * Keeps the list of installed learning packs as JSON text in the settings box, and adds an id to
 * it once the pack's assets have proved readable. An install looks the pack up, reads its assets
 * one after another on the thread pool, and goes back to the box only when the last one has
 * loaded.
 */
#include "core/offline/learning_packs/offline_learning_pack_service.h"

#include "core/offline/learning_packs/offline_learning_pack.h"
#include "kit/box_store.h"
#include "kit/json.h"

#include <QFile>
#include <QFuture>
#include <QVariantList>
#include <QtConcurrent>

#include <QCoroFuture>

#include <stdexcept>

const kit::Provider<OfflineLearningPackService> offlineLearningPackServiceProvider{
    "offlineLearningPackServiceProvider",
    [](kit::Ref&) { return std::make_shared<OfflineLearningPackService>(); }};

namespace {

kit::Box& packSettingsBox() {
  return kit::BoxStore::instance().box(QStringLiteral("settings"));
}

// Reads the asset whole, as the pack's material is read when it is used; empty text when it loaded.
QString loadPackAsset(const QString& asset) {
  QFile file(OfflineLearningPack::resourcePath(asset));
  if (!file.open(QIODevice::ReadOnly)) return QStringLiteral("Cannot load the asset ") + asset;
  (void)file.readAll();
  return {};
}

}  // namespace

QStringList OfflineLearningPackService::installedPackIds() const {
  const QVariant stored = packSettingsBox().get(QString::fromLatin1(kInstalledKey));
  if (stored.typeId() != QMetaType::QString) return {};
  const std::optional<QVariant> decoded = kit::decodeJson(stored.toString());
  if (!decoded || decoded->typeId() != QMetaType::QVariantList) return {};
  QStringList ids;
  for (const QVariant& id : decoded->toList()) {
    // One entry that is not a string discards the whole list: ["a", 1] reads as none installed,
    // not as "a".
    if (id.typeId() != QMetaType::QString) return {};
    ids << id.toString();
  }
  return ids;
}

QCoro::Task<> OfflineLearningPackService::installPack(QString packId) {
  const OfflineLearningPack* pack = OfflineLearningPack::find(packId);
  if (!pack) throw std::invalid_argument("No offline learning pack has the id \"" + packId.toStdString() + '"');
  const QStringList assets = pack->assets;
  for (const QString& asset : assets) {
    QFuture<QString> loading = QtConcurrent::run(loadPackAsset, asset);
    const QString failure = co_await loading;
    // The worker hands its failure back as text; it becomes an exception here, and the first bad
    // asset ends the install before the rest are read.
    if (!failure.isEmpty()) throw std::runtime_error(failure.toStdString());
  }
  // Read again after the loads: the list may have changed meanwhile.
  QStringList ids = installedPackIds();
  // Nothing suspends between reading the list and the put below, so no other coroutine on this
  // thread can add an id that this write would drop.
  if (ids.contains(packId)) co_return;
  ids << packId;
  packSettingsBox().put(QString::fromLatin1(kInstalledKey), kit::encodeJson(QVariant(ids)));
}
