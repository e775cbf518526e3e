#pragma once

#include "kit/notifier.h"
#include "kit/provider.h"

#include <QString>
#include <QStringView>

#include <QCoroTask>

// One folder-name part of the package library: path separators, `:*?"<>|` and control characters become
// "_", a trailing run of dots and blanks goes, and nothing left gives "_".
QString sanitizeSegment(QStringView part);

// The package library "TESSARO_CONTENT_PACKAGES": a folder tree of its own, apart from the content root.
class ContentLibraryService {
 public:
  // The settings override "content_dist_library_root", else the documents folder, else the data folder;
  // only a failure of the last reaches the caller (std::runtime_error).
  QCoro::Task<QString> resolveRoot();
  // root / class / subject / chapter / file name, the three folders through the segment rule.
  static QString installPathFor(const QString& root, const QString& className, const QString& subject,
                                const QString& chapter, const QString& fileName);
};

extern const kit::Provider<ContentLibraryService> contentLibraryServiceProvider;
// The library root, resolved once on first read and kept (value or failure) while the program runs.
extern const kit::Provider<kit::AsyncNotifier<QString>> contentLibraryRootProvider;
