/*
 * Uploads files to cloud storage under the storage policy, and obtains image or file bytes from
 * the local disk. The photo and exam methods only build a path, check the names in it and hand
 * over to uploadWithPolicy, which asks the policy, transfers, counts the upload and fetches the
 * address, in that order. Picking and reading do their disk and image work on a worker thread and
 * resume the coroutine with the result. Since these methods are coroutines, a refusal or failure
 * reaches the caller when the task is awaited.
 */
#include "core/storage/firebase_storage_service.h"

#include "cloud/cloud_app.h"
#include "cloud/storage.h"
#include "core/cloud/cloud_app_provider.h"
#include "core/l10n/app_locale.h"
#include "core/logging/app_logger.h"
#include "core/platform/app_plugins.h"
#include "core/storage/jpeg_image_fit.h"
#include "core/storage/storage_policy_service.h"
#include "core/storage/storage_upload_denied.h"
#include "engine/plugins/file_selector.h"
#include "kit/async.h"
#include "kit/box_store.h"
#include "kit/file_names.h"

#include <QCoroFuture>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QStringList>
#include <QtConcurrent>

#include <stdexcept>

const kit::Provider<FirebaseStorageService> firebaseStorageServiceProvider{
    "firebaseStorageServiceProvider", [](kit::Ref& ref) {
      // The service stores references to all three objects, so each of them must outlive it.
      return std::make_shared<FirebaseStorageService>(ref.read(cloudAppProvider).storage(),
                                                      ref.read(storagePolicyServiceProvider),
                                                      ref.read(appPluginsProvider));
    }};

namespace {

const QString kFirebaseStorageTag = QStringLiteral("FirebaseStorageService");

[[noreturn]] void refusePath(const QString& path) {
  throw StorageUploadDenied(QStringLiteral("Invalid storage path: ") + path);
}

// A path the policy reads folder by folder: relative, and every segment a real name.
bool isPlainStoragePath(const QString& path) {
  if (path.isEmpty() || path.startsWith(u'/')) return false;
  // Splitting keeps empty parts, so a doubled slash as in "a//b" and a trailing one as in "a/" are
  // both refused.
  for (const QString& segment : path.split(u'/')) {
    if (segment.isEmpty() || segment == u"." || segment == u"..") return false;
  }
  return true;
}

// An id or folder name that a builder puts into a path must stay one segment.
bool isPathPart(const QString& part) {
  if (part.isEmpty() || part == u"." || part == u"..") return false;
  return !part.contains(u'/') && !part.contains(u'\\') && !part.contains(u':');
}

// `path` when every one of `parts` that went into it is a plain name; refused otherwise.
QString checkedPath(const QString& path, std::initializer_list<QString> parts) {
  // The finished path alone would not reveal a slash inside an id: the school id "s1/exams" gives
  // "schools/s1/exams/student_photos/7.jpg", in which every segment is plain but the file lands in
  // another folder. That is why the parts are checked one by one.
  for (const QString& part : parts) {
    if (!isPathPart(part)) refusePath(path);
  }
  return path;
}

// Carries the outcome out of the worker, so that a missing file, a failed read and an empty file
// stay three different results.
struct StorageFileRead {
  bool exists = false;
  QByteArray bytes;
  QString error;  // empty when read whole
};

}  // namespace

QCoro::Task<QString> FirebaseStorageService::uploadWithPolicy(QByteArray bytes, QString storagePath,
                                                              UploadOptions options) {
  // The path must be checked before the policy sees it, because both the approval lookup and the
  // verdict depend on it.
  if (!isPlainStoragePath(storagePath)) refusePath(storagePath);
  // Either source of approval is enough, and the policy's own list is consulted only when the
  // caller has not set the flag. Approval does not skip the evaluation; it is one of its inputs.
  const bool approved = options.adminApproved || m_policy.hasAdminApproval(storagePath);
  const StoragePolicyResult verdict =
      m_policy.evaluateUpload(approved, bytes.size(), options.contentType, storagePath);
  if (!verdict.allowed) throw StorageUploadDenied(verdict.reason.value_or(QStringLiteral("Upload blocked")));

  const qint64 size = bytes.size();
  co_await m_storage.putBytes(storagePath, bytes, options.contentType);
  try {
    // Counting comes after the transfer, so an upload that failed is never counted.
    co_await m_policy.recordUpload(size);
  } catch (const kit::StoreError& e) {
    // The file is stored; only the monitor's figure misses it.
    AppLogger::warning(
        QStringLiteral("upload of ") + storagePath + QStringLiteral(" not counted: ") + e.message(),
        kFirebaseStorageTag);
  }
  co_return co_await m_storage.downloadUrl(storagePath);
}

QCoro::Task<QString> FirebaseStorageService::uploadStudentPhoto(QByteArray bytes, QString schoolId,
                                                                QString studentId) {
  // No options are passed on, so the photo goes out with the default JPEG content type and without
  // the administrator flag.
  const QString path = checkedPath(
      QStringLiteral("schools/") + schoolId + QStringLiteral("/student_photos/") + studentId + QStringLiteral(".jpg"),
      {schoolId, studentId});
  co_return co_await uploadWithPolicy(std::move(bytes), path);
}

QCoro::Task<QString> FirebaseStorageService::uploadStaffPhoto(QByteArray bytes, QString schoolId, QString staffId) {
  const QString path = checkedPath(
      QStringLiteral("schools/") + schoolId + QStringLiteral("/staff_photos/") + staffId + QStringLiteral(".jpg"),
      {schoolId, staffId});
  co_return co_await uploadWithPolicy(std::move(bytes), path);
}

QCoro::Task<QString> FirebaseStorageService::uploadExamDocument(QByteArray bytes, QString examId, QString fileName,
                                                                QString folder, QString schoolId) {
  const QString safeName = kit::sanitizeFileName(fileName);
  // The file name is not among the checked parts because it has just been sanitized. Should it
  // come out empty, the path would end in "/" and uploadWithPolicy would refuse it.
  const QString path = checkedPath(QStringLiteral("schools/") + schoolId + QStringLiteral("/exams/") + examId +
                                       u'/' + folder + u'/' + safeName,
                                   {schoolId, examId, folder});
  UploadOptions options;
  options.contentType = safeName.endsWith(u".pdf") ? QStringLiteral("application/pdf") : QStringLiteral("image/jpeg");
  co_return co_await uploadWithPolicy(std::move(bytes), path, options);
}

QCoro::Task<std::optional<QByteArray>> FirebaseStorageService::pickImageBytes(ImageSource source) {
  // The camera is refused before the picker is looked up, so this error does not depend on which
  // plugins are registered.
  if (source == ImageSource::camera) {
    throw std::runtime_error(
        ::tr("No camera found on this device.", "इस डिवाइस पर कोई कैमरा नहीं मिला।").toStdString());
  }
  engine::FileSelector* picker = m_plugins.find<engine::FileSelector>();
  if (!picker) throw std::runtime_error("no file selection plugin is registered");
  engine::OpenFileOptions options;
  options.filters = {{::tr("Images", "चित्र"), {QStringLiteral("png"), QStringLiteral("jpg"), QStringLiteral("jpeg")}}};
  options.initialDirectory = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
  // Turns the picker's callback into something that can be awaited. The callback holds its own
  // copy, which completes the same result that is awaited below, so the copy and the original must
  // share their state.
  kit::Future<std::optional<QString>> picked;
  picker->openFile(options, [picked](std::optional<QString> path) mutable { picked.complete(std::move(path)); });
  const std::optional<QString> path = co_await picked;
  // A missing or empty path means that the user cancelled, which is a normal result; a file that
  // was picked but cannot be decoded throws further down.
  if (!path || path->isEmpty()) co_return std::nullopt;

  auto job = [](QString file) {
    // A height of 0 sets no limit, so only the width decides: 1600 by 1200 becomes 800 by 600,
    // while 600 by 3000 keeps its size.
    return fitImageAsJpeg(file, {.maxWidth = kPickMaxWidth, .maxHeight = 0, .quality = kPickQuality});
  };
  // Decoding and scaling a large picture takes time, so it runs on a worker and the calling thread
  // stays free until the result is awaited.
  QFuture<std::optional<QByteArray>> future = QtConcurrent::run(job, *path);
  std::optional<QByteArray> bytes = co_await future;
  if (!bytes) {
    throw std::runtime_error(
        ::tr("The picked file could not be read as an image.", "चुनी गई फ़ाइल चित्र के रूप में पढ़ी नहीं जा सकी।")
            .toStdString());
  }
  co_return bytes;
}

QCoro::Task<std::optional<QByteArray>> FirebaseStorageService::readFileBytes(QString filePath) {
  auto job = [](QString file) {
    StorageFileRead read;
    // A folder fails this test as well, so it is reported like a missing file.
    if (!QFileInfo(file).isFile()) return read;
    read.exists = true;
    QFile f(file);
    if (f.open(QIODevice::ReadOnly)) read.bytes = f.readAll();
    // One check after both steps covers a failed open and a read that broke off. Bytes read before
    // the error are dropped, because the caller tests the error first.
    if (f.error() != QFileDevice::NoError) read.error = f.errorString();
    return read;
  };
  QFuture<StorageFileRead> future = QtConcurrent::run(job, filePath);
  StorageFileRead read = co_await future;
  if (!read.exists) co_return std::nullopt;
  if (!read.error.isEmpty()) {
    throw std::runtime_error((QStringLiteral("Could not read ") + filePath + QStringLiteral(": ") + read.error)
                                 .toStdString());
  }
  // The explicit move avoids copying the whole file: a member of a local variable is not moved by
  // itself on return.
  co_return std::move(read.bytes);
}
