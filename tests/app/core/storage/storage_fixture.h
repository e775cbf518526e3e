#pragma once

#include "cloud/cloud_exception.h"
#include "cloud/storage.h"
#include "core/storage/firebase_storage_service.h"
#include "core/storage/storage_policy_service.h"
#include "core/storage/storage_upload_denied.h"
#include "kit/http.h"

#include "support/app_test_device.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QString>

#include <functional>

namespace lumora::test {

inline constexpr qint64 kMiB = 1'048'576;

// The program over an embedded cloud, with helpers to look at what reached its file store.
class StorageFixture : public AppTestDevice {
 protected:
  void SetUp() override {
    AppTestDevice::SetUp();
    actAs("principal", "s1");
  }
  FirebaseStorageService& storage() { return read(firebaseStorageServiceProvider); }
  StoragePolicyService& policy() { return read(storagePolicyServiceProvider); }

  // The stored object's bytes; none when nothing is stored there.
  std::optional<QByteArray> stored(const QString& path) {
    try {
      return await(cloudApp->storage().getBytes(path));
    } catch (const cloud::CloudException& e) {
      if (e.code() == u"not-found") return std::nullopt;
      throw;
    }
  }

  // GET of a download address, as a browser or another device would fetch it.
  static kit::http::Response fetch(const QString& url) {
    kit::http::Request request;
    request.url = QUrl(url);
    return await(kit::http::send(request));
  }

  // The message of the StorageUploadDenied that `run` raises; "" when it raises none.
  static QString deniedMessage(const std::function<QCoro::Task<QString>()>& run) {
    try {
      await(run());
    } catch (const StorageUploadDenied& e) {
      return e.message();
    }
    return {};
  }

  static QByteArray bytesOfSize(qint64 size) { return QByteArray(static_cast<qsizetype>(size), 'x'); }
};

}  // namespace lumora::test
