/*
 * Decides whether a file may go to the cloud and keeps a running total of uploaded bytes. The
 * verdict depends on the arguments alone: approval is passed in rather than looked up, and the
 * total plays no part in it. recordUpload raises the stored total, from which the tracked bytes,
 * the cost estimate and the budget check are all read afresh on each call. Refusals for video and
 * audio come before the folder rules, and a path that no rule names is refused.
 */
#include "core/storage/storage_policy_service.h"

#include "kit/box_store.h"

#include <QStringList>
#include <QVariant>
#include <QVariantList>

#include <array>

const kit::Provider<StoragePolicyService> storagePolicyServiceProvider{
    "storagePolicyServiceProvider", [](kit::Ref&) { return std::make_shared<StoragePolicyService>(); }};

namespace {

const QString kPolicySettingsBox = QStringLiteral("settings");

// The slashes on both sides make each name match a whole path segment, so "/old_cctv_clips/" is
// not taken for "/cctv_clips/". The names must be lower case, as they are compared with a
// lower-cased path.
const std::array<const char*, 4> kLocalVideoFolders = {"/cctv_recordings/", "/cctv_clips/", "/chapter_videos/",
                                                        "/content_videos/"};
// Tried in this order: the message names the first that matches (".ts" after ".m4v", ".mpeg" before ".mpg").
const std::array<const char*, 11> kVideoExtensions = {".mp4", ".mkv", ".avi", ".mov",  ".wmv", ".flv",
                                                       ".webm", ".m4v", ".ts",  ".mpeg", ".mpg"};

// A whole number kept under a settings key; none when the value is absent or of another kind.
std::optional<qint64> storedWholeNumber(const QVariant& v) {
  if (!v.isValid() || v.isNull()) return std::nullopt;
  switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong: return v.toLongLong();
    case QMetaType::Double: {
      const double d = v.toDouble();
      // The value is cut to an integer and compared with itself: 1024.0 gives 1024, while 10.5
      // becomes 10, differs and counts as nothing stored.
      if (d == static_cast<double>(static_cast<qint64>(d))) return static_cast<qint64>(d);
      return std::nullopt;
    }
    default: return std::nullopt;
  }
}

// The limit itself is allowed: with 102,400 a file of exactly that size passes and one of 102,401
// bytes is refused.
StoragePolicyResult sizeLimited(qint64 size, qint64 limit, const char* message) {
  if (size > limit) return StoragePolicyResult::blocked(QString::fromUtf8(message));
  return StoragePolicyResult::essentialImage();
}

}  // namespace

StoragePolicyResult StoragePolicyService::evaluateUpload(bool adminApproved, qint64 sizeBytes,
                                                         const QString& contentType,
                                                         const QString& storagePath) const {
  const QString p = storagePath.toLower();
  const QString c = contentType.toLower();

  for (const char* folder : kLocalVideoFolders) {
    if (p.contains(QLatin1String(folder))) {
      return StoragePolicyResult::blocked(QStringLiteral("Continuous CCTV/chapter videos must stay on NVR/SSD/local disk."));
    }
  }
  // Checked ahead of the folder rules, so "school/exams/a.mp4" is refused as a video although exam
  // documents are admitted.
  for (const char* ext : kVideoExtensions) {
    if (p.endsWith(QLatin1String(ext))) {
      return StoragePolicyResult::blocked(QStringLiteral("Video files (") + QLatin1String(ext) +
                                          QStringLiteral(") are not uploaded to Firebase. Use local storage."));
    }
  }
  // Catches media that the extensions above miss, such as an ".mp3" path sent as "audio/mpeg".
  if (c.startsWith(u"video/") || c.startsWith(u"audio/")) {
    return StoragePolicyResult::blocked(QStringLiteral("Media type ") + c +
                                        QStringLiteral(" blocked. Store locally on NVR/SSD."));
  }
  if (p.contains(u"/cctv_snapshots/")) {
    return StoragePolicyResult::blocked(
        QStringLiteral("CCTV snapshots stay on local disk/NVR — not uploaded to Firebase."));
  }
  if (p.contains(u"/face_thumbs/")) return sizeLimited(sizeBytes, kMaxFaceThumbBytes, "Face backup max 100 KB.");
  if (p.contains(u"/face_samples/")) {
    return StoragePolicyResult::blocked(
        QStringLiteral("Raw face samples stay local. Use face_thumbs/ for compressed backup only."));
  }
  if (p.contains(u"/student_photos/")) {
    return sizeLimited(sizeBytes, kMaxStudentPhotoBytes, "Student photo max 2 MB.");
  }
  if (p.contains(u"/payment_qr/")) return sizeLimited(sizeBytes, kMaxPaymentQrBytes, "QR image too large.");
  // Staff photos, branding images and template backgrounds are uploaded by other screens; without
  // these rules the whitelist below refused every one of them.
  if (p.contains(u"/staff_photos/")) return sizeLimited(sizeBytes, kMaxStaffPhotoBytes, "Staff photo max 2 MB.");
  if (p.contains(u"/branding/") || p.contains(u"/templates/")) {
    return sizeLimited(sizeBytes, kMaxBrandingImageBytes, "Image max 3 MB.");
  }
  if (p.contains(u"/exams/")) {
    // The upper limit comes before approval, so approval cannot lift it. An exam file of 3,145,728
    // bytes is under this limit but above 2,097,152, so it passes only with approval.
    if (sizeBytes > kMaxExamBytes) return StoragePolicyResult::blocked(QStringLiteral("Exam document max 10 MB."));
    if (sizeBytes <= kExamBytesWithoutApproval || adminApproved) return StoragePolicyResult::examDocument();
    return StoragePolicyResult::approvalNeeded();
  }
  // Refusal is the default, so a new kind of upload needs its own rule above this line. The
  // message shows the path as it was given, not the lower-cased copy.
  return StoragePolicyResult::blocked(QStringLiteral("Path not in storage policy whitelist: ") + storagePath);
}

QCoro::Task<> StoragePolicyService::recordUpload(qint64 bytes) {
  // Read, add and write with no wait in between, so two uploads finishing together both count.
  kit::Box& box = kit::BoxStore::instance().box(kPolicySettingsBox);
  // A total of an unreadable kind, such as text, counts as 0, and the write below replaces it with
  // the bytes of this upload alone.
  const qint64 total = storedWholeNumber(box.get(QString::fromLatin1(kBytesUploadedKey))).value_or(0);
  box.put(QString::fromLatin1(kBytesUploadedKey), QVariant::fromValue<qint64>(total + bytes));
  // Nothing is awaited here; this statement makes the method a coroutine, so an exception from the
  // box reaches the caller when it awaits the task.
  co_return;
}

qint64 StoragePolicyService::getTrackedFirebaseBytes() const {
  try {
    const QVariant v = kit::BoxStore::instance().box(kPolicySettingsBox).get(QString::fromLatin1(kBytesUploadedKey));
    return storedWholeNumber(v).value_or(0);
  } catch (const kit::StoreError&) {
    // With a failed read giving 0, the cost estimate is 0 and the budget counts as kept. Other
    // kinds of exception pass through to the caller.
    return 0;
  }
}

double StoragePolicyService::estimatedMonthlyCostInr() const {
  // At the full budget, 524,288,000 bytes are about 0.488 GiB, which at 15 a GiB gives about 7.32.
  return static_cast<double>(getTrackedFirebaseBytes()) / static_cast<double>(kBytesPerGib) * kCostInrPerGibMonth;
}

bool StoragePolicyService::isOverBudget() const { return getTrackedFirebaseBytes() > kMonthlyBudgetBytes; }

bool StoragePolicyService::hasAdminApproval(const QString& storagePath) const {
  QVariant v;
  try {
    v = kit::BoxStore::instance().box(kPolicySettingsBox).get(QString::fromLatin1(kApprovedPathsKey));
  } catch (const kit::StoreError&) {
    // A failed read counts as no approval, so it cannot let a large exam file through.
    return false;
  }
  if (v.typeId() != QMetaType::QVariantList) return false;
  for (const QVariant& entry : v.toList()) {
    // The comparison is case-sensitive and covers the whole path, unlike the lower-cased matching
    // in evaluateUpload; list elements that are not text are passed over.
    if (entry.typeId() == QMetaType::QString && entry.toString() == storagePath) return true;
  }
  return false;
}
