#pragma once

#include "core/l10n/app_locale.h"

// Sets the interface language for one test and puts Hindi, the default, back.
struct InterfaceLanguage {
  explicit InterfaceLanguage(bool hindi) { AppLocale::setHindi(hindi); }
  ~InterfaceLanguage() { AppLocale::setHindi(true); }
  InterfaceLanguage(const InterfaceLanguage&) = delete;
  InterfaceLanguage& operator=(const InterfaceLanguage&) = delete;
};
