#pragma once

#include "kit/provider.h"

#include <QByteArray>
#include <QUrl>

#include <QCoroTask>

#include <chrono>
#include <optional>

// What a fetch admits beyond the plain rule (http or https, 10 s).
struct ImageFetchOptions {
  // Bodies longer than this are dropped (0: no cap); the transfer stops once the cap is passed.
  qint64 maxBytes = 0;
  // When set, plain http is fetched only from this origin (scheme, host and port), and not at all when it
  // is an empty address; https always is.
  std::optional<QUrl> plainHttpOrigin = std::nullopt;
  // The whole fetch, from the request to the last byte, ends by then: a server that sends a trickle
  // would otherwise hold a caller for as long as it likes.
  std::chrono::milliseconds limit = std::chrono::seconds(10);
};

// Fetches the image behind a school's logo address, so that the logo widget never talks to the network.
class SchoolLogoService {
 public:
  static constexpr qint64 kRecordImageMaxBytes = 5LL * 1024 * 1024;

  // Whether `options` admit the address at all (checked before any request is made).
  static bool admits(const QUrl& url, const ImageFetchOptions& options = {});
  // The bytes at an admitted address; none when they have not all come within the options' limit, the
  // answer is anything but 200 or it sends more than the cap. Never throws.
  QCoro::Task<std::optional<QByteArray>> fetch(QUrl url, ImageFetchOptions options = {}) const;
};

extern const kit::Provider<SchoolLogoService> schoolLogoServiceProvider;
