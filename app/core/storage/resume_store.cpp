/*
 * Keeps a video's position and part as two separate entries of one box, both going through the
 * same guarded read and write. A failed read and an absent entry both give 0, so a caller cannot
 * tell them apart.
 */
#include "core/storage/resume_store.h"

#include "kit/box_store.h"

#include <QVariant>

namespace {

// Looked up anew on each call, inside the caller's try, so a failure to get the box is swallowed
// as well.
kit::Box& resumeSettingsBox() {
  return kit::BoxStore::instance().box(QStringLiteral("settings"));
}

// Only a stored whole number counts; a text or a real someone else wrote reads as nothing stored.
int storedResumeInt(const QString& key) {
  try {
    const QVariant v = resumeSettingsBox().get(key);
    switch (v.typeId()) {
      case QMetaType::Int:
      case QMetaType::LongLong:
      case QMetaType::UInt:
      case QMetaType::ULongLong: return static_cast<int>(v.toLongLong());
      default: return 0;
    }
  } catch (...) {
    return 0;
  }
}

void putResumeInt(const QString& key, int value) {
  try {
    resumeSettingsBox().put(key, value);
  } catch (...) {
  }
}

}  // namespace

int ResumeStore::videoPos(const QString& key) {
  return storedResumeInt(QString::fromLatin1(kPositionPrefix) + key);
}

void ResumeStore::saveVideoPos(const QString& key, int seconds) {
  // Saving 0 leaves an earlier position in place; removing it takes clearVideoPos.
  if (seconds <= 0 || key.isEmpty()) return;
  putResumeInt(QString::fromLatin1(kPositionPrefix) + key, seconds);
}

int ResumeStore::videoPartIndex(const QString& key) {
  return storedResumeInt(QString::fromLatin1(kPartPrefix) + key);
}

void ResumeStore::saveVideoPartIndex(const QString& key, int index) {
  if (key.isEmpty()) return;
  putResumeInt(QString::fromLatin1(kPartPrefix) + key, index);
}

void ResumeStore::clearVideoPos(const QString& key) {
  try {
    kit::Box& box = resumeSettingsBox();
    box.remove(QString::fromLatin1(kPositionPrefix) + key);
    box.remove(QString::fromLatin1(kPartPrefix) + key);
  } catch (...) {
  }
}
