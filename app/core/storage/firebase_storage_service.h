#pragma once

#include "kit/provider.h"

#include <QByteArray>
#include <QCoroTask>
#include <QString>

#include <optional>

class AppPlugins;
class StoragePolicyService;

namespace cloud {
class Storage;
}

// Where pickImageBytes takes its image from.
enum class ImageSource { gallery, camera };

// How one upload is sent: its content type and whether an administrator approved it.
struct StorageUploadOptions {
  QString contentType = QStringLiteral("image/jpeg");
  bool adminApproved = false;
};

// The one road by which files reach cloud file storage: every upload passes the storage policy first.
// Refusals raise StorageUploadDenied; a transfer failure is the storage client's own error.
class FirebaseStorageService {
 public:
  using UploadOptions = StorageUploadOptions;
  // The picker's limits: at most 800 pixels wide, JPEG quality 85.
  static constexpr int kPickMaxWidth = 800;
  static constexpr int kPickQuality = 85;

  FirebaseStorageService(cloud::Storage& storage, StoragePolicyService& policy, const AppPlugins& plugins)
      : m_storage(storage), m_policy(policy), m_plugins(plugins) {}

  // Stores `bytes` at `storagePath` when the policy admits it, counts them and gives the download
  // address. A path that begins with "/" or holds an empty, "." or ".." segment is refused before the
  // policy. (Build `options` in a local before awaiting: GCC 12 cannot await a call with a braced list.)
  QCoro::Task<QString> uploadWithPolicy(QByteArray bytes, QString storagePath, UploadOptions options = {});

  // "schools/<schoolId>/student_photos/<studentId>.jpg"
  QCoro::Task<QString> uploadStudentPhoto(QByteArray bytes, QString schoolId, QString studentId);
  // "schools/<schoolId>/staff_photos/<staffId>.jpg"
  QCoro::Task<QString> uploadStaffPhoto(QByteArray bytes, QString schoolId, QString staffId);
  // "schools/<schoolId>/exams/<examId>/<folder>/<file name made safe>"; a PDF when the safe name ends
  // in ".pdf", else a JPEG. Above 2 MiB only with the full path among the approved paths.
  QCoro::Task<QString> uploadExamDocument(QByteArray bytes, QString examId, QString fileName, QString folder,
                                          QString schoolId);

  // Lets the user pick a PNG or JPEG file and gives it at most 800 pixels wide as JPEG at quality 85;
  // none when the user cancels. Fails when no picker is registered, for a file that is no image, and
  // for the camera, which this platform does not have.
  QCoro::Task<std::optional<QByteArray>> pickImageBytes(ImageSource source = ImageSource::gallery);
  // The whole file, read on a worker; none when there is no such file. Fails when it cannot be read.
  static QCoro::Task<std::optional<QByteArray>> readFileBytes(QString filePath);

 private:
  cloud::Storage& m_storage;
  StoragePolicyService& m_policy;
  const AppPlugins& m_plugins;
};

extern const kit::Provider<FirebaseStorageService> firebaseStorageServiceProvider;
