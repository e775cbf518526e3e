#pragma once

#include <QString>

// What creating a school gives the administrator to pass on to the principal. The temporary password
// is shown once and kept nowhere else.
struct SchoolOnboardingResult {
  QString schoolId;
  QString schoolCode;
  QString principalLoginId;
  QString principalEmail;
  QString temporaryPassword;
  bool savedOffline = false;  // queued in the sync queue instead of created on the server

  bool operator==(const SchoolOnboardingResult&) const = default;
};
