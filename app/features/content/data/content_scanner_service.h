#pragma once

#include "features/content/domain/chapter_content.h"
#include "kit/provider.h"

#include <QCoroTask>
#include <QFuture>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <exception>
#include <functional>
#include <optional>

// Finds the lesson content on disk: content roots named TESSARO_CONTENT (in the documents folder, or
// a folder the teacher picked), walked as Class / Subject / Chapter folders on a worker thread. Holds
// no state: the picked root lives in the "settings" box and every scan reads the disk afresh.
class ContentScannerService {
 public:
  static constexpr const char* kRootName = "TESSARO_CONTENT";

  // What the worker hands back: the walk's chapters, or the failure that ended the walk.
  struct WalkOutcome {
    QList<ChapterContent> chapters;
    std::exception_ptr failure;
  };
  using WalkJob = std::function<WalkOutcome()>;
  // Runs a walk off the UI thread. A future that fails or is cancelled counts as a worker that could
  // not run: the walk then runs on the calling thread.
  using WorkerStart = std::function<QFuture<WalkOutcome>(WalkJob)>;

  // `startWorker` defaults to a thread of the global pool.
  explicit ContentScannerService(WorkerStart startWorker = {});

  std::optional<QString> overrideRoot() const;
  // A non-empty path becomes the override root; an empty one removes it. Failures are logged.
  void setOverrideRoot(const QString& path) const;
  // Existing content folders, in the order they are searched, each once.
  QStringList findContentRoots() const;
  std::optional<QString> findContentRoot() const;
  // The chapters of every root, in scan order; the first root that holds a chapter folder wins it.
  // Throws when a chapter folder cannot be listed.
  QCoro::Task<QList<ChapterContent>> scan() const;
  // Writes the demo chapter into the documents folder's content root (files that exist are kept) and
  // returns the chapter's folder. Throws when the folder or a file cannot be written.
  QString createDemoContent() const;

  // A chapter of the walk's record, its questions decoded.
  static ChapterContent chapterFromRecord(const QVariantMap& record);
  // The questions of a questions.json text; any fault gives none at all.
  static QList<QuizQuestion> decodeQuestions(const std::optional<QString>& text);
  // The same of the text's decoded JSON (none when it was not JSON).
  static QList<QuizQuestion> questionsOf(const std::optional<QVariant>& json);

 private:
  WorkerStart m_startWorker;
};

extern const kit::Provider<ContentScannerService> contentScannerServiceProvider;
