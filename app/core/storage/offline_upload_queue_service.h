#pragma once

#include "core/storage/queued_upload.h"
#include "kit/provider.h"

#include <QCoroTask>

#include <vector>

class FirebaseStorageService;

// Small file uploads that wait for the network, one JSON text per key of the box "offline_queue", sent
// through the storage policy by flush. An entry is attempted at most five times; an attempt that fails
// because the network is unreachable does not count.
class OfflineUploadQueueService {
 public:
  static constexpr const char* kBoxName = "offline_queue";
  static constexpr int kMaxAttempts = 5;

  explicit OfflineUploadQueueService(FirebaseStorageService& storage) : m_storage(storage) {}

  // Every entry with a value, in the box's key order, also those without bytes. Throws
  // std::runtime_error for an entry that cannot be read.
  std::vector<QueuedUpload> pending() const;
  // Sends the entries present when it starts, in key order; gives how many were uploaded and removed.
  // An entry that cannot be read stops it with std::runtime_error; the entries before it keep their result.
  QCoro::Task<int> flush();

 private:
  FirebaseStorageService& m_storage;
};

extern const kit::Provider<OfflineUploadQueueService> offlineUploadQueueServiceProvider;
