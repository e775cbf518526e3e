#pragma once

#include "features/content/domain/chapter_content.h"
#include "kit/provider.h"

#include <QCoroTask>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// Finds the lesson content on disk: content roots named TESSARO_CONTENT (in the documents folder, or
// a folder the teacher picked), walked as Class / Subject / Chapter folders on a worker thread. Holds
// no state: the picked root lives in the "settings" box and every scan reads the disk afresh.
class ContentScannerService {
 public:
  static constexpr const char* kRootName = "TESSARO_CONTENT";

  std::optional<QString> overrideRoot() const;
  // Existing content folders, in the order they are searched, each once.
  QStringList findContentRoots() const;
  std::optional<QString> findContentRoot() const;
  // The chapters of every root, in scan order; the first root that holds a chapter folder wins it.
  QCoro::Task<QList<ChapterContent>> scan() const;
  // Writes the demo chapter into the documents folder's content root (files that exist are kept) and
  // returns the chapter's folder.
  QString createDemoContent() const;

  // The walk itself, free of any state (it runs on a worker).
  static QList<ChapterContent> scanRoots(const QStringList& roots);
  // Natural order of two paths by their last components: first numbers, then names without case.
  static bool natLess(const QString& a, const QString& b);

 private:
  static QString documentsFolder();
};

extern const kit::Provider<ContentScannerService> contentScannerServiceProvider;
