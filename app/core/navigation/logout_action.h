#pragma once

#include <QCoroTask>
#include <QString>

#include <optional>

class QWidget;

namespace kit {
class ProviderContainer;
}

// The one road from a logout button to the login page: ask, sign out, go to "/login".
class LogoutAction {
 public:
  // Asks for confirmation in a modal dialog over `context`'s window; only on "Logout", and only while
  // `context` still exists, waits for the sign-out of `container`'s session and then goes to "/login"
  // when `context` is still there (otherwise the route guard has already moved on). Never fails.
  // `title` replaces the dialog's bilingual title where a page fixes its own (the settings page's is
  // English only). `container` outlives every widget built against it, so `context` vouches for it.
  static QCoro::Task<> confirmAndLogout(kit::ProviderContainer& container, QWidget* context,
                                        std::optional<QString> title = std::nullopt);
};
