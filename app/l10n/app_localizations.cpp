/*
 * Holds the English and Hindi texts behind the label interface and picks between them by language
 * code. A caller normally goes through of(), which turns the app locale into a code and hands it
 * to forLanguage(); that returns one of two shared constant objects. Both classes are hidden in
 * this file, so the rest of the program sees only the interface.
 */
#include "l10n/app_localizations.h"

#include "core/l10n/app_locale.h"

#include <stdexcept>

namespace {

class AppLocalizationsEn final : public AppLocalizations {
 public:
  QString contentLibrary() const override { return QStringLiteral("Content Library"); }
  QString gridView() const override { return QStringLiteral("Grid View"); }
  QString listView() const override { return QStringLiteral("List View"); }
  QString pickFile() const override { return QStringLiteral("Pick File"); }
  QString pickFolder() const override { return QStringLiteral("Pick Folder (USB/Storage)"); }
  QString search() const override { return QStringLiteral("Search"); }
  QString noFilesFound() const override { return QStringLiteral("No files found"); }
  QString settings() const override { return QStringLiteral("Settings"); }
  QString language() const override { return QStringLiteral("Language"); }
  QString hindi() const override { return QStringLiteral("Hindi"); }
  QString english() const override { return QStringLiteral("English"); }
};

class AppLocalizationsHi final : public AppLocalizations {
 public:
  QString contentLibrary() const override { return QStringLiteral("कंटेंट लाइब्रेरी"); }
  QString gridView() const override { return QStringLiteral("ग्रिड दृश्य"); }
  QString listView() const override { return QStringLiteral("सूची दृश्य"); }
  QString pickFile() const override { return QStringLiteral("फाइल चुनें"); }
  QString pickFolder() const override { return QStringLiteral("फोल्डर चुनें (USB/Storage)"); }
  QString search() const override { return QStringLiteral("खोजें"); }
  QString noFilesFound() const override { return QStringLiteral("कोई फाइल नहीं मिली"); }
  QString settings() const override { return QStringLiteral("सेटिंग्स"); }
  QString language() const override { return QStringLiteral("भाषा"); }
  QString hindi() const override { return QStringLiteral("हिंदी"); }
  QString english() const override { return QStringLiteral("English"); }
};

}  // namespace

// The codes must match exactly, so "EN" or "hi_IN" is not supported. A language added here also
// needs its branch in forLanguage(), which would otherwise throw for it.
bool AppLocalizations::isSupported(const QString& code) {
  return code == QLatin1String("en") || code == QLatin1String("hi");
}

// Both sets are made on the first call and live until the program ends, so a returned reference
// may be kept.
const AppLocalizations& AppLocalizations::forLanguage(const QString& code) {
  static const AppLocalizationsEn en;
  static const AppLocalizationsHi hi;
  if (code == QLatin1String("en")) return en;
  if (code == QLatin1String("hi")) return hi;
  throw std::invalid_argument(("AppLocalizations: unsupported locale \"" + code + "\"").toStdString());
}

// Passes only the two codes forLanguage() knows, so it cannot reach the throw there.
const AppLocalizations& AppLocalizations::of() {
  return forLanguage(AppLocale::isHindi() ? QStringLiteral("hi") : QStringLiteral("en"));
}
