/*
 * Walks drive folders for chapter packages on a worker thread and hands the list back to the
 * awaiting coroutine. scanAll runs _scanDir once per root, and the recursion passes each find to
 * one callback that appends to the worker's own result. A folder that cannot be listed is logged
 * and passed over, while an exception ends the walk and is thrown again on the caller's side.
 */
#include "core/content_distribution/package_scanner_service.h"

#include "core/logging/app_logger.h"

#include <QCoroFuture>
#include <QDir>
#include <QFuture>
#include <QtConcurrent>

#include <filesystem>
#include <system_error>

namespace {

const QString kScannerTag = QStringLiteral("PackageScannerService");

struct ScanOutcome {
  QList<FoundPackage> found;
  QString error;
};

QString fromFsPath(const std::filesystem::path& path) {
  return QDir::toNativeSeparators(QString::fromStdU16String(path.u16string()));
}

QString fsErrorText(const std::error_code& error) {
  return QString::fromLocal8Bit(error.message().c_str());
}

}  // namespace

const kit::Provider<PackageScannerService> packageScannerServiceProvider{
    QStringLiteral("packageScannerServiceProvider"), [](kit::Ref&) { return std::make_shared<PackageScannerService>(); }};

QCoro::Task<QList<FoundPackage>> PackageScannerService::scanAll(QStringList roots) {
  // The exception crosses from the worker as text in the outcome and is rethrown after the await.
  // Packages found before it are then dropped, so a caller never takes a partial list for a
  // complete one.
  auto walk = [this, roots]() {
    ScanOutcome outcome;
    try {
      for (const QString& root : roots) {
        _scanDir(root, 0, [&outcome](const FoundPackage& p) { outcome.found << p; });
      }
    } catch (const std::exception& e) {
      outcome.error = QString::fromUtf8(e.what());
    }
    return outcome;
  };
  QFuture<ScanOutcome> pending = QtConcurrent::run(walk);
  const ScanOutcome outcome = co_await pending;
  if (!outcome.error.isEmpty()) throw std::runtime_error(outcome.error.toStdString());
  co_return outcome.found;
}

void PackageScannerService::_scanDir(const QString& folder, int depth,
                                     const std::function<void(const FoundPackage&)>& yield) const {
  // The root has depth 0, so folders at depth 8 are still listed and one at depth 9 is logged and
  // left unread.
  if (depth > kMaxDepth) {
    AppLogger::debug(QStringLiteral("Depth limit %1 reached at %2 — not descending.").arg(QString::number(kMaxDepth), folder),
                     kScannerTag);
    return;
  }
  namespace fs = std::filesystem;
  // The whole listing first, so that a folder that fails half-way yields nothing.
  std::vector<fs::directory_entry> entries;
  std::error_code error;
  fs::directory_iterator it(fs::path(folder.toStdU16String()), fs::directory_options::none, error);
  // The error_code forms are used throughout because a range-for over the iterator would throw on
  // a failed step and end the whole scan instead of this folder.
  for (; !error && it != fs::directory_iterator(); it.increment(error)) entries.push_back(*it);
  if (error) {
    AppLogger::debug(QStringLiteral("Skipping unlistable directory ") + folder + QStringLiteral(": ") + fsErrorText(error),
                     kScannerTag);
    return;
  }
  for (const fs::directory_entry& entry : entries) {
    std::error_code statusError;
    // symlink_status describes the link itself and not its destination, so links to files and to
    // folders are both skipped and cannot lead the walk into a loop.
    const fs::file_status status = entry.symlink_status(statusError);
    if (statusError || fs::is_symlink(status)) continue;
    const QString path = fromFsPath(entry.path());
    if (fs::is_regular_file(status)) {
      // The name is lowered first, so "CH1.CHAPTERPKG" is found too, while the path passed on
      // keeps its case.
      if (!path.toLower().endsWith(QStringLiteral(".chapterpkg"))) continue;
      std::error_code sizeError;
      (void)entry.file_size(sizeError);
      // An unreadable size is only logged; the package is still yielded.
      if (sizeError) {
        AppLogger::debug(QStringLiteral("Could not stat ") + path + QStringLiteral(": ") + fsErrorText(sizeError),
                         kScannerTag);
      }
      yield(FoundPackage{path});
    } else if (fs::is_directory(status)) {
      _scanDir(path, depth + 1, yield);
    }
  }
}
