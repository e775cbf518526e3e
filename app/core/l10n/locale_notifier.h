#pragma once

#include "kit/notifier.h"
#include "kit/provider.h"

#include <QString>

#include <optional>

// The app locale is a language code only: "hi" (default) or "en".
struct AppLocaleState {
  QString languageCode = QStringLiteral("hi");
  bool operator==(const AppLocaleState&) const = default;
};

// Holds the user's language choice, drives the Hindi switch and stores the
// choice in the "settings" box under "app_locale".
class LocaleNotifier : public kit::Notifier<AppLocaleState> {
 public:
  static constexpr const char* kStorageKey = "app_locale";

  LocaleNotifier();

  // Switch and state change at once; false (and logged) when the choice could not be stored, the
  // language then holding for this run only.
  bool setLocale(const QString& languageCode);
  bool toggleLocale();

  const QString& languageCode() const { return state().languageCode; }
};

extern const kit::Provider<LocaleNotifier> localeProvider;
