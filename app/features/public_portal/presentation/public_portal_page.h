#pragma once

#include "core/l10n/bi_text.h"

#include <QString>
#include <QWidget>

namespace kit {
class ProviderContainer;
}

// The product's front page for anybody ("/public"): the free learning offer with the web site's
// figures, three areas of the web site opened in the in-app web page, the launch offer and the way to
// the sign-in page. It reads and writes no data.
class PublicPortalPage : public QWidget {
  Q_OBJECT
 public:
  explicit PublicPortalPage(kit::ProviderContainer& container, QWidget* parent = nullptr);

  // The app bar's "Login": the sign-in page in place of this one, with no way back.
  void logIn();
  // "Join Now": the sign-in page on top of this one.
  void join();
  // Opens the web site at `fragment` ("" for its root) in the in-app web page.
  void openWeb(const QString& fragment, const BiText& title);

 private:
  kit::ProviderContainer& m_container;
};
