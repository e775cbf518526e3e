#pragma once

#include "core/storage/local_storage_usage.h"
#include "kit/provider.h"

#include <QCoroTask>
#include <QString>

#include <optional>

// The local folders for camera recordings, face embeddings and generated documents (below the documents
// folder, made with their parents each time they are asked for), the chapter content folder (found, never
// made), and how many bytes each holds. Holds no state of its own.
class LocalStorageService {
 public:
  static constexpr const char* kCctvFolder = "TESSARO_CCTV";
  static constexpr const char* kFaceFolder = "TESSARO_FACE";
  static constexpr const char* kDocumentsFolder = "TESSARO_DOCUMENTS";
  static constexpr const char* kContentFolder = "TESSARO_CONTENT";
  // The face and documents folders are a file layout shared by every school on the machine.
  static constexpr const char* kLayoutSchoolId = "school_001";

  // Each of these fails with std::runtime_error when the folder cannot be made.
  QCoro::Task<QString> cctvRoot() const;
  // Fails with std::invalid_argument for an id that would leave the camera root: empty, "." or "..", or
  // holding "/", "\" or ":".
  QCoro::Task<QString> cctvClipsDir(QString cameraId) const;
  QCoro::Task<QString> faceEmbeddingsDir() const;
  QCoro::Task<QString> documentsRoot() const;
  // The documents folder's TESSARO_CONTENT, else the one in USERPROFILE's Documents when that variable is
  // set; none when neither exists.
  QCoro::Task<std::optional<QString>> chapterContentRoot() const;

  // The bytes of every file below `folder` (0 when it does not exist), walked on a worker without
  // following links. An error during the walk ends it: the sum reached then is the answer.
  QCoro::Task<qint64> directorySize(QString folder) const;
  QCoro::Task<LocalStorageUsage> measureUsage() const;

  // The walk itself, on the calling thread.
  static qint64 sizeOfTree(const QString& folder);
};

extern const kit::Provider<LocalStorageService> localStorageServiceProvider;
