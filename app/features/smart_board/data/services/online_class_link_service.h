#pragma once

#include "kit/provider.h"

#include <QList>
#include <QString>

// One saved link to an online lesson video: a part of a chapter.
struct OnlineClassLink {
  QString chapterId;
  int part = 1;
  QString url;
};

// The links to online lesson videos, one "settings" entry per chapter part under
// "onlineLink::" + chapter id + "::p" + part number.
class OnlineClassLinkService {
 public:
  static constexpr const char* kPrefix = "onlineLink::";

  // Every stored link, by chapter id in plain text order and then by part; empty without the box.
  QList<OnlineClassLink> all() const;
};

extern const kit::Provider<OnlineClassLinkService> onlineClassLinkServiceProvider;
