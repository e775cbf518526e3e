/*
 * Lets a screen pick a file, send it through a function the screen supplies, and show how that
 * ended. The three steps are separate calls: the path given by pick goes to upload, and the text
 * from upload goes to showOutcome. An empty text means success, so it must not be used for a
 * failure.
 */
#include "features/exam_management/presentation/exam_files.h"

#include "core/logging/app_logger.h"
#include "core/platform/app_plugins.h"
#include "core/storage/firebase_storage_service.h"
#include "core/storage/storage_upload_denied.h"
#include "core/theme/app_tokens.h"
#include "engine/plugins/file_selector.h"
#include "kit/provider.h"
#include "shared/widgets/app_snack_bar.h"

#include <QFileInfo>
#include <QPointer>
#include <QStandardPaths>

#include <exception>

namespace ExamFiles {

void pick(kit::ProviderContainer& container, QWidget* context, const QString& title,
          const QStringList& extensions, std::function<void(QString)> onPicked) {
  engine::FileSelector* picker = container.read(appPluginsProvider).find<engine::FileSelector>();
  if (!picker) {
    AppSnackBar::show(context, QStringLiteral("no file selection plugin is registered"),
                      {.background = AppColors::color(AppColors::danger)});
    return;
  }
  engine::OpenFileOptions options;
  options.title = title;
  // The filter's label is made from the extensions: pdf, jpg and png give "PDF, JPG, PNG".
  options.filters = {{extensions.join(QStringLiteral(", ")).toUpper(), extensions}};
  options.initialDirectory = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
  const QPointer<QWidget> guard(context);
  // The answer comes later, so the callback is dropped if the context widget has been destroyed
  // meanwhile.
  picker->openFile(options, [guard, onPicked = std::move(onPicked)](std::optional<QString> path) {
    if (guard && path && !path->isEmpty()) onPicked(*path);
  });
}

QCoro::Task<std::optional<QString>> upload(QString path,
                                           std::function<QCoro::Task<QString>(QByteArray, QString)> upload) {
  try {
    const std::optional<QByteArray> bytes = co_await FirebaseStorageService::readFileBytes(path);
    if (!bytes || bytes->isEmpty()) co_return std::nullopt;
    // Inside this body `upload` is the parameter, which hides the function's own name, so this is
    // the caller's function and no recursion. It gets the bare file name without folders.
    co_await upload(*bytes, QFileInfo(path).fileName());
  } catch (const StorageUploadDenied& denied) {
    // Caught ahead of the general handler so that the user reads the refusal's own text instead of
    // "Upload failed".
    co_return denied.message();
  } catch (const std::exception& e) {
    AppLogger::error(QStringLiteral("exam file upload failed: ") + QString::fromUtf8(e.what()),
                     QStringLiteral("ExamFiles"));
    co_return QStringLiteral("Upload failed");
  }
  co_return QString();
}

void showOutcome(QWidget* context, const QString& failure, const QString& done) {
  if (!failure.isEmpty()) {
    AppSnackBar::show(context, failure, {.background = AppColors::color(AppColors::danger)});
    return;
  }
  AppSnackBar::show(context, done);
}

}  // namespace ExamFiles
