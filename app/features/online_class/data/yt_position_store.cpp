/*
 * Saves and reads the second at which a video part was left, treating unusable entries as the
 * start of the video.
 */
#include "features/online_class/data/yt_position_store.h"

#include "features/online_class/data/settings_box.h"
#include "features/online_class/domain/yt_player_page.h"

#include <QMetaType>
#include <QVariant>

#include <exception>

QString YtPositionStore::key(const QString& chapterId, int partIndex) {
  return QStringLiteral("yt_pos_") + chapterId + QStringLiteral("_p") + QString::number(partIndex);
}

int YtPositionStore::resumeSeconds(const QString& key) {
  const kit::Box* box = online_class::settingsBoxIfOpen();
  if (!box) return 0;
  const std::optional<int> seconds = ytNumberAsInt(box->get(key));
  // Both "no usable number" and a negative one end as 0.
  return seconds && *seconds >= 0 ? *seconds : 0;
}

void YtPositionStore::store(const QString& key, int seconds) {
  kit::Box* box = online_class::settingsBoxIfOpen();
  if (!box) return;
  const QVariant stored = box->get(key);
  // A stored 42.0 equals 42 but is still rewritten, which turns it into an integer entry.
  if (ytNumberAsInt(stored, true) == seconds && stored.typeId() != QMetaType::Double) return;
  try {
    box->put(key, seconds);
  } catch (const std::exception&) {
  }
}
