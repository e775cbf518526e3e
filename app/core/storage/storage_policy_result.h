#pragma once

#include <QString>

#include <optional>

// The kind of storage an admitted upload falls under; every refusal is `forbidden`.
enum class StorageTier { essentialImage, examDocument, forbidden };

// The verdict of the storage policy on one upload.
struct StoragePolicyResult {
  bool allowed = false;
  StorageTier tier = StorageTier::forbidden;
  std::optional<QString> reason;  // the refusal message; none when allowed
  bool requiresApproval = false;  // only a large exam document without approval

  static StoragePolicyResult blocked(const QString& message) {
    return {.allowed = false, .tier = StorageTier::forbidden, .reason = message, .requiresApproval = false};
  }
  static StoragePolicyResult essentialImage() {
    return {.allowed = true, .tier = StorageTier::essentialImage, .reason = std::nullopt, .requiresApproval = false};
  }
  static StoragePolicyResult examDocument() {
    return {.allowed = true, .tier = StorageTier::examDocument, .reason = std::nullopt, .requiresApproval = false};
  }
  static StoragePolicyResult approvalNeeded() {
    return {.allowed = false,
            .tier = StorageTier::examDocument,
            .reason = QStringLiteral("Large exam file requires admin approval before Firebase upload."),
            .requiresApproval = true};
  }

  bool operator==(const StoragePolicyResult&) const = default;
};
