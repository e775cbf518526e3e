/*
 * Keeps the watching total in seconds and converts it to minutes only on reading, so short
 * sessions add up instead of being rounded away one by one.
 */
#include "core/stats/watch_time.h"

#include "kit/box_store.h"
#include "kit/format.h"

#include <QVariant>

namespace {
// A stored total is a whole number; anything else (a text, a list) is not ours to overwrite.
bool storedSeconds(const QVariant& v, qint64* out) {
  if (!v.isValid() || v.isNull()) {
    *out = 0;
    return true;
  }
  // The listed integer types are all accepted, and a double loses its fraction: 59.9 counts as 59.
  switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong: *out = v.toLongLong(); return true;
    case QMetaType::Double: *out = static_cast<qint64>(v.toDouble()); return true;
    default: return false;
  }
}
}  // namespace

void WatchTime::addSeconds(int seconds) {
  try {
    kit::Box& box = kit::BoxStore::instance().box("settings");
    qint64 total = 0;
    if (!storedSeconds(box.get(kKey), &total)) return;
    box.put(kKey, QVariant::fromValue<qint64>(total + seconds));
  } catch (...) {
  }
}

int WatchTime::minutes() {
  try {
    qint64 total = 0;
    if (!storedSeconds(kit::BoxStore::instance().box("settings").get(kKey), &total)) return 0;
    // Dividing by 60.0 keeps the fraction for the rounding: 89 seconds give 1 minute, 90 give 1.5
    // and so 2.
    return static_cast<int>(kit::roundToInt(static_cast<double>(total) / 60.0));
  } catch (...) {
    return 0;
  }
}
