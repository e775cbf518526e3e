/*
 * Keeps one process-wide language switch and picks between two given texts by it at the moment of
 * the call.
 */
#include "core/l10n/app_locale.h"

AppLocale& AppLocale::hindiListenable() {
  static AppLocale instance;
  return instance;
}

bool AppLocale::isHindi() {
  return hindiListenable().m_hindi;
}

void AppLocale::setHindi(bool on) {
  AppLocale& self = hindiListenable();
  // Setting the same language again emits nothing, so listeners do no needless work.
  if (self.m_hindi == on) return;
  // Stored before the signal, so that slots calling tr already get the new language.
  self.m_hindi = on;
  emit self.changed(on);
}

void AppLocale::setFromLanguageCode(const QString& code) {
  setHindi(code != QLatin1String("en"));
}

QString tr(const QString& english, const QString& hindi) {
  return AppLocale::isHindi() ? hindi : english;
}

QString tr(const char* english, const char* hindi) {
  return AppLocale::isHindi() ? QString::fromUtf8(hindi) : QString::fromUtf8(english);
}
