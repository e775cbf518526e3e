#pragma once

#include "features/content/domain/scan_state.h"
#include "kit/async.h"
#include "kit/notifier.h"
#include "kit/provider.h"
#include "kit/task_scope.h"

#include <QCoroTask>
#include <QPointer>
#include <QStringList>

#include <exception>
#include <optional>

class AppPlugins;
class ContentScannerService;

// The application-wide result of the last content scan.
class ContentScanNotifier : public kit::Notifier<ScanState> {
 public:
  static constexpr const char* kNoChapters = "No chapters found in TESSARO_CONTENT";
  static constexpr const char* kPickerTitle = "Select content folder (TESSARO_CONTENT)";

  // `plugins` gives the folder picker; without it picking a folder fails.
  explicit ContentScanNotifier(ContentScannerService& scanner, const AppPlugins* plugins = nullptr);

  // Scans the content roots (writing the demo chapter first when there is none); never fails: a
  // failure becomes the error state and the chapters found before stay. One scan runs at a time: a
  // scan asked for while one runs joins it and ends with it.
  QCoro::Task<> scanContent();
  // The same, not awaited: the notifier owns the scan.
  void startScan();
  // Asks the teacher for the content folder, keeps it as the override root and scans it: true then;
  // false when the teacher cancelled (the state untouched) or the picker failed (the error state).
  QCoro::Task<bool> pickContentFolder();

 private:
  // The notifier may be disposed while they wait (the program closing): they touch it only while
  // `self` holds.
  // `Start::join` ends with a scan that already runs; `Start::afterRunning` waits for it and then
  // scans again (a newly picked folder must be walked, not the one being walked).
  enum class Start { join, afterRunning };
  static QCoro::Task<> _scan(QPointer<ContentScanNotifier> self, Start start = Start::join);
  static QCoro::Task<> _walkAndPublish(QPointer<ContentScanNotifier> self);
  static QCoro::Task<bool> _pickFolder(QPointer<ContentScanNotifier> self);
  QCoro::Task<std::optional<QString>> _askForFolder();
  // The error state with `prefix` and the failure's text; chapters and path stay.
  void _fail(const QString& prefix, std::exception_ptr failure);

  ContentScannerService& m_scanner;
  const AppPlugins* m_plugins;
  // Completed when the scan that runs ends; none while no scan runs.
  std::optional<kit::Future<kit::Unit>> m_running;
  kit::TaskScope m_tasks;
};

extern const kit::Provider<ContentScanNotifier> contentScanProvider;

// The distinct class labels of the scanned chapters, sorted by character code ("Class 10" before
// "Class 2"); recomputed whenever the scan state changes.
extern const kit::Provider<QStringList> availableClassesProvider;
