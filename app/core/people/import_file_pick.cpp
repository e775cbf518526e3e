/*
 * Turns the user's choice in a file picker into bytes and a name, waiting first for the picker's
 * callback and then for the file to be read.
 */
#include "core/people/import_file_pick.h"

#include "core/platform/app_plugins.h"
#include "core/storage/firebase_storage_service.h"
#include "engine/plugins/file_selector.h"
#include "kit/async.h"

#include <QFileInfo>
#include <QStandardPaths>

#include <stdexcept>

QCoro::Task<std::optional<PickedImportFile>> pickImportFile(const AppPlugins& plugins) {
  engine::FileSelector* picker = plugins.find<engine::FileSelector>();
  if (!picker) throw std::runtime_error("no file selection plugin is registered");
  engine::OpenFileOptions options;
  options.filters = {{QStringLiteral("Excel/CSV"), {QStringLiteral("xlsx"), QStringLiteral("xls"), QStringLiteral("csv")}}};
  options.initialDirectory = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
  kit::Future<std::optional<QString>> picked;
  // The callback holds its own copy of the future; completing that copy is what resumes the
  // co_await below. A cancelled pick arrives as no path.
  picker->openFile(options, [picked](std::optional<QString> path) mutable { picked.complete(std::move(path)); });
  const std::optional<QString> path = co_await picked;
  if (!path || path->isEmpty()) co_return std::nullopt;
  std::optional<QByteArray> bytes = co_await FirebaseStorageService::readFileBytes(*path);
  // No bytes and zero bytes both end like a cancelled pick.
  if (!bytes || bytes->isEmpty()) co_return std::nullopt;
  co_return PickedImportFile{std::move(*bytes), QFileInfo(*path).fileName()};
}
