/*
 * Turns an address stored in a record into a decoded image. The options bound the size and the
 * plain-http origin, the fetcher downloads under them, and a worker thread decodes the bytes. An
 * empty address, a fetch without bytes and undecodable data all give an empty optional.
 */
#include "core/school_context/data/record_images.h"

#include "cloud/cloud_app.h"
#include "core/cloud/cloud_app_provider.h"

#include <QCoroFuture>
#include <QFuture>
#include <QUrl>
#include <QtConcurrent>

namespace {

// Runs on a worker, which QImage permits, unlike QPixmap. Undecodable bytes give a null image,
// turned here into an empty optional.
std::optional<QImage> decodeRecordImage(QByteArray bytes) {
  QImage image = QImage::fromData(bytes);
  if (image.isNull()) return std::nullopt;
  return image;
}

}  // namespace

ImageFetchOptions recordImageFetchOptions(quint16 storagePort) {
  ImageFetchOptions options{.maxBytes = SchoolLogoService::kRecordImageMaxBytes};
  // Without an embedded storage server (the REST backend's addresses are https) no http address is admitted.
  QUrl origin;
  if (storagePort != 0) {
    origin.setScheme(QStringLiteral("http"));
    origin.setHost(QStringLiteral("127.0.0.1"));
    origin.setPort(storagePort);
  }
  options.plainHttpOrigin = origin;
  return options;
}

const kit::Provider<ImageFetchOptions> recordImageFetchOptionsProvider{
    "recordImageFetchOptionsProvider", [](kit::Ref& ref) {
      return std::make_shared<ImageFetchOptions>(
          recordImageFetchOptions(ref.read(cloudAppProvider).storagePort()));
    }};

// The fetcher is held by reference across the awaits, so it must outlive the task; the options and
// address are copies.
QCoro::Task<std::optional<QImage>> fetchRecordImage(const SchoolLogoService& fetcher,
                                                    ImageFetchOptions options, QString url) {
  const QString trimmed = url.trimmed();
  if (trimmed.isEmpty()) co_return std::nullopt;
  const std::optional<QByteArray> bytes = co_await fetcher.fetch(QUrl(trimmed), options);
  if (!bytes || bytes->isEmpty()) co_return std::nullopt;
  QFuture<std::optional<QImage>> decoding = QtConcurrent::run(decodeRecordImage, *bytes);
  std::optional<QImage> image = co_await decoding;
  co_return image;
}
