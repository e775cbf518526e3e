/*
 * Loads the stored language choice on construction and afterwards keeps three things in step: the
 * notifier's state, the global switch read by tr, and the settings box.
 */
#include "core/l10n/locale_notifier.h"

#include "core/l10n/app_locale.h"
#include "core/logging/app_logger.h"
#include "kit/async.h"
#include "kit/box_store.h"

#include <stdexcept>

const kit::Provider<LocaleNotifier> localeProvider{
    "localeProvider", [](kit::Ref&) { return std::make_shared<LocaleNotifier>(); }};

LocaleNotifier::LocaleNotifier() {
  try {
    const QVariant stored = kit::BoxStore::instance().box("settings").get(kStorageKey, QStringLiteral("hi"));
    // A value of another type is handled like a failed read, through the catch below.
    if (stored.typeId() != QMetaType::QString) throw std::runtime_error("stored locale is not a text");
    setState(AppLocaleState{stored.toString()});
    AppLocale::setFromLanguageCode(stored.toString());
  } catch (const std::exception& e) {
    AppLogger::warning(QStringLiteral("Keeping Hindi: ") + QString::fromUtf8(e.what()), "LocaleNotifier");
    // Sets the switch from the state held, so the two agree even when reading failed.
    AppLocale::setFromLanguageCode(state().languageCode);
  }
}

bool LocaleNotifier::setLocale(const QString& languageCode) {
  // The switch changes before the state so the rebuild that follows already sees the language.
  AppLocale::setFromLanguageCode(languageCode);
  setState(AppLocaleState{languageCode});
  // Storing comes last: its failure is reported to the caller but does not undo the switch.
  try {
    kit::BoxStore::instance().box("settings").put(kStorageKey, languageCode);
    return true;
  } catch (...) {
    AppLogger::warning(
        QStringLiteral("language choice not stored: ") + kit::describeException(std::current_exception()),
        "LocaleNotifier");
    return false;
  }
}

bool LocaleNotifier::toggleLocale() {
  // Only "hi" leads to "en"; any other code held goes to "hi".
  return setLocale(state().languageCode == QLatin1String("hi") ? QStringLiteral("en") : QStringLiteral("hi"));
}
