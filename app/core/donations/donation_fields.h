#pragma once

#include "core/cloud/document_reader.h"
#include "kit/date_time.h"

#include "cloud/value.h"

#include <QString>

// The readings every donation record shares: a stored time or the time of reading, and a cloud
// timestamp of a local time.
namespace donation_fields {

// The stored time as local time; the time of reading when the key is missing or null.
kit::LocalDateTime timeOrNow(const DocumentReader& read, const QString& key);
cloud::Value timestampOf(const kit::LocalDateTime& at);

}  // namespace donation_fields
