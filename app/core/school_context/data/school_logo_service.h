#pragma once

#include "kit/provider.h"

#include <QByteArray>
#include <QUrl>

#include <QCoroTask>

#include <optional>

// Fetches the image behind a school's logo address, so that the logo widget never talks to the network.
class SchoolLogoService {
 public:
  // The bytes at an http or https address; none when it cannot be reached within 10 s or answers with
  // anything but 200. Never throws.
  QCoro::Task<std::optional<QByteArray>> fetch(QUrl url) const;
};

extern const kit::Provider<SchoolLogoService> schoolLogoServiceProvider;
