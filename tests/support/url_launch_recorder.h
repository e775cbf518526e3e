#pragma once

// A desktop that opens nothing and keeps every address it is asked to open (app tests only).
#include "engine/plugins/url_launcher.h"

#include <QList>
#include <QUrl>

namespace lumora::test {

class UrlLaunchRecorder : public engine::UrlLauncher {
 public:
  QList<QUrl> launched;
  bool canLaunch(const QUrl&) const override { return true; }
  bool launch(const QUrl& url) override {
    launched << url;
    return true;
  }
};

}  // namespace lumora::test
