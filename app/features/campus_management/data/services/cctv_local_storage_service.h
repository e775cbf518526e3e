#pragma once

#include "kit/provider.h"

#include <QCoroTask>
#include <QString>

class LocalStorageService;

// The local record of a security event's clip: the footage stays on the school's recorder, and this
// small JSON file beside the camera's clips says so. Nothing of it goes to the cloud.
class CctvLocalStorageService {
 public:
  static constexpr const char* kNote = "Clip stored on NVR/local recorder. Not uploaded to Firebase.";
  static constexpr int kExpectedDurationSec = 15;

  explicit CctvLocalStorageService(LocalStorageService& storage) : m_storage(storage) {}

  // Writes "<clips folder of the camera>/<alertId>.clip.json" (made or replaced) and gives its path.
  // An alert id that is empty, "." or "..", or holds "/", "\" or ":" is refused with
  // std::invalid_argument, as the camera id is by the clips folder; a folder or file that cannot be
  // written fails with std::runtime_error. Nothing is written on a refusal.
  QCoro::Task<QString> registerLocalClipPath(QString alertId, QString cameraId);

 private:
  LocalStorageService& m_storage;
};

extern const kit::Provider<CctvLocalStorageService> cctvLocalStorageServiceProvider;
