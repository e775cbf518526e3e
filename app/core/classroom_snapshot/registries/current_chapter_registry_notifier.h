#pragma once

#include "kit/notifier.h"
#include "kit/provider.h"

#include <QString>

#include <optional>

// The files of the chapter package being played.
struct CurrentChapterPaths {
  QString pkg{};
  QString pdf{};  // empty when the package has none

  bool operator==(const CurrentChapterPaths&) const = default;
};

// The paths of the chapter package opened last, for the snapshot capture; none until one is opened, and
// never cleared afterwards.
class CurrentChapterRegistryNotifier : public kit::Notifier<std::optional<CurrentChapterPaths>> {
 public:
  CurrentChapterRegistryNotifier() : kit::Notifier<std::optional<CurrentChapterPaths>>(std::nullopt) {}

  // Notifies on every call, also with the paths it already holds: each opening of the player counts.
  void set(const QString& pkgPath, const QString& pdfPath) {
    setState(CurrentChapterPaths{.pkg = pkgPath, .pdf = pdfPath});
  }
};

inline const kit::Provider<CurrentChapterRegistryNotifier> currentChapterRegistryProvider{
    QStringLiteral("currentChapterRegistryProvider"),
    [](kit::Ref&) { return std::make_shared<CurrentChapterRegistryNotifier>(); }};
