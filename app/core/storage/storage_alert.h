#pragma once

#include "core/l10n/bi_text.h"

#include <QString>

// One notice of the storage monitor: how serious it is ("critical", "warning" or "info"), its English
// message and the text shown in the language of the moment.
struct StorageAlert {
  QString severity;
  QString message;
  BiText localized;

  QString localizedMessage() const { return localized.text(); }
  bool operator==(const StorageAlert&) const = default;
};
