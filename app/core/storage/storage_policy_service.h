#pragma once

#include "core/storage/storage_policy_result.h"
#include "kit/provider.h"

#include <QCoroTask>
#include <QString>

// The rules every cloud file upload passes, and the running count of bytes uploaded (in the "settings"
// box) with its monthly cost estimate. Holds no state of its own.
class StoragePolicyService {
 public:
  static constexpr const char* kBytesUploadedKey = "firebase_storage_bytes_uploaded";
  static constexpr const char* kApprovedPathsKey = "storage_admin_approved_paths";

  static constexpr qint64 kMonthlyBudgetBytes = 524'288'000;  // 500 MiB
  static constexpr qint64 kWarningBytes = 419'430'400;        // 80 % of the budget
  static constexpr double kCostInrPerGibMonth = 15.0;
  static constexpr qint64 kBytesPerGib = 1'073'741'824;

  static constexpr qint64 kMaxFaceThumbBytes = 102'400;
  static constexpr qint64 kMaxStudentPhotoBytes = 2'097'152;
  static constexpr qint64 kMaxStaffPhotoBytes = 2'097'152;
  static constexpr qint64 kMaxPaymentQrBytes = 524'288;
  static constexpr qint64 kMaxBrandingImageBytes = 3'145'728;
  static constexpr qint64 kMaxExamBytes = 10'485'760;
  static constexpr qint64 kExamBytesWithoutApproval = 2'097'152;

  // The verdict on one upload; no side effects. The first rule that applies decides.
  StoragePolicyResult evaluateUpload(bool adminApproved, qint64 sizeBytes, const QString& contentType,
                                     const QString& storagePath) const;

  // Adds `bytes` to the stored total. Throws kit::StoreError when the total cannot be written.
  QCoro::Task<> recordUpload(qint64 bytes);
  // The stored total; 0 when absent or unreadable.
  qint64 getTrackedFirebaseBytes() const;
  double estimatedMonthlyCostInr() const;
  // The budget only informs the storage monitor: uploads go on above it.
  bool isOverBudget() const;
  // True when the approved-paths setting is a list holding exactly `storagePath`.
  bool hasAdminApproval(const QString& storagePath) const;
};

extern const kit::Provider<StoragePolicyService> storagePolicyServiceProvider;
