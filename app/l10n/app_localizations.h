#pragma once

#include <QString>

// The small generated label set: one text per label, English or Hindi.
class AppLocalizations {
 public:
  virtual ~AppLocalizations() = default;

  virtual QString contentLibrary() const = 0;
  virtual QString gridView() const = 0;
  virtual QString listView() const = 0;
  virtual QString pickFile() const = 0;
  virtual QString pickFolder() const = 0;
  virtual QString search() const = 0;
  virtual QString noFilesFound() const = 0;
  virtual QString settings() const = 0;
  virtual QString language() const = 0;
  virtual QString hindi() const = 0;
  virtual QString english() const = 0;

  static bool isSupported(const QString& languageCode);
  // The label set of a language; throws std::invalid_argument naming any other locale.
  static const AppLocalizations& forLanguage(const QString& languageCode);
  // The label set of the current app locale (Hindi unless "en" is chosen).
  static const AppLocalizations& of();
};
