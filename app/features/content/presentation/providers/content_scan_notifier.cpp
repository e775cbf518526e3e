#include "features/content/presentation/providers/content_scan_notifier.h"

#include "core/logging/app_logger.h"
#include "features/content/data/content_scanner_service.h"
#include "kit/async.h"
#include "kit/box_store.h"

#include <QPointer>

#include <exception>

ContentScanNotifier::ContentScanNotifier(ContentScannerService& scanner) : m_scanner(scanner) {}

QCoro::Task<> ContentScanNotifier::scanContent() {
  update([](ScanState& s) { s.status = ScanStatus::scanning; });
  // The walk outlives a notifier that is disposed meanwhile (the program closing): nothing is
  // published then.
  QPointer<ContentScanNotifier> self(this);
  std::optional<QString> root;
  QList<ChapterContent> chapters;
  std::exception_ptr failure;
  try {
    if (!m_scanner.findContentRoot()) m_scanner.createDemoContent();
    chapters = co_await m_scanner.scan();
    if (self) root = m_scanner.findContentRoot();
  } catch (...) {
    failure = std::current_exception();
  }
  if (!self) co_return;
  if (failure) {
    const QString message = QStringLiteral("Scan failed: ") + kit::describeException(failure);
    AppLogger::error(message, QStringLiteral("ContentScanNotifier"));
    update([&](ScanState& s) {
      s.status = ScanStatus::error;
      s.errorMessage = message;
    });
    co_return;
  }
  const int count = static_cast<int>(chapters.size());
  update([&](ScanState& s) {
    s.status = ScanStatus::done;
    s.chapters = std::move(chapters);
    if (root) s.scannedPath = root;
    s.errorMessage =
        s.chapters.isEmpty() ? std::optional<QString>(QString::fromLatin1(kNoChapters)) : std::nullopt;
  });
  try {
    kit::Box& settings = kit::BoxStore::instance().box(QStringLiteral("settings"));
    settings.put(QStringLiteral("last_scan_count"), count);
    settings.put(QStringLiteral("last_scan_path"), root.value_or(QString()));
    settings.put(QStringLiteral("chapter_storage_policy"), QStringLiteral("local_only_never_firebase"));
  } catch (const std::exception&) {
    // The scan result stands without its bookkeeping.
  }
}

const kit::Provider<ContentScanNotifier> contentScanProvider{
    QStringLiteral("contentScanProvider"), [](kit::Ref& ref) {
      return std::make_shared<ContentScanNotifier>(ref.read(contentScannerServiceProvider));
    }};
