/*
 * Runs the content scan and publishes its result as a ScanState. A scan passes through _scan,
 * which lets one walk run at a time by means of m_running, into _walkAndPublish, which walks the
 * roots, swaps the chapters in and records the outcome in the settings box. Picking a folder sets
 * the override root first and then takes the same path. The static coroutines hold the notifier
 * through a QPointer and must test it again after a co_await before touching it.
 */
#include "features/content/presentation/providers/content_scan_notifier.h"

#include "core/logging/app_logger.h"
#include "core/platform/app_plugins.h"
#include "engine/plugins/file_selector.h"
#include "features/content/data/content_scanner_service.h"
#include "kit/async.h"
#include "kit/box_store.h"
#include "kit/paths.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QSet>
#include <QTimer>

#include <exception>
#include <memory>
#include <stdexcept>

namespace {

const QString kScanNotifierTag = QStringLiteral("ContentScanNotifier");
// The time one slice may take in milliseconds, tested between removals, so a slice can overrun by
// the cost of one chapter.
constexpr qint64 kReleaseSliceMs = 8;

// Lets go of a scan's chapters a slice at a time, each slice in a timer event of its own: freeing
// thousands of chapters at once would hold the UI thread too long.
void releaseInSlices(QObject* context, std::shared_ptr<QList<ChapterContent>> chapters) {
  // Still held elsewhere: dropping this reference frees nothing.
  if (!chapters->isDetached()) return;
  // The shared pointer in the lambda keeps the list alive between slices. If the context is
  // destroyed first, the timer never fires and the rest is freed together with the lambda.
  QTimer::singleShot(1, context, [context, chapters] {
    QElapsedTimer slice;
    slice.start();
    while (!chapters->isEmpty() && slice.elapsed() < kReleaseSliceMs) chapters->removeLast();
    if (!chapters->isEmpty()) releaseInSlices(context, chapters);
  });
}

}  // namespace

ContentScanNotifier::ContentScanNotifier(ContentScannerService& scanner, const AppPlugins* plugins)
    : m_scanner(scanner), m_plugins(plugins) {}

QCoro::Task<> ContentScanNotifier::scanContent() {
  return _scan(QPointer<ContentScanNotifier>(this));
}

// A loop and not a single test: when an afterRunning scan resumes, another waiter may already have
// begun the next walk, and it has to wait for that one too.
QCoro::Task<> ContentScanNotifier::_scan(QPointer<ContentScanNotifier> self, Start start) {
  // Two walks at once would race to publish, each over the other's chapters.
  while (self && self->m_running) {
    // A copy, because m_running is reset when that scan ends, while this coroutine is still
    // waiting on it.
    kit::Future<kit::Unit> running = *self->m_running;
    co_await running;
    if (start == Start::join) co_return;
  }
  if (!self) co_return;
  kit::Future<kit::Unit> done;
  // Set before the walk and with no suspension since the test above, so two callers cannot both
  // find the notifier idle.
  self->m_running = done;
  try {
    co_await _walkAndPublish(self);
  } catch (...) {
    // Reported by the walk's own error state; the scans joined to this one must end all the same.
  }
  // Reset before completing: a waiter resumed by complete() must find no running scan, or it would
  // wait on the finished one again.
  if (self) self->m_running.reset();
  done.complete(kit::Unit{});
}

QCoro::Task<> ContentScanNotifier::_walkAndPublish(QPointer<ContentScanNotifier> self) {
  self->update([](ScanState& s) { s.status = ScanStatus::scanning; });
  // The walk outlives a notifier that is disposed meanwhile (the program closing): nothing is
  // published then.
  ContentScannerService& scanner = self->m_scanner;
  std::optional<QString> root;
  QList<ChapterContent> chapters;
  std::exception_ptr failure;
  try {
    if (!scanner.findContentRoot()) scanner.createDemoContent();
    chapters = co_await scanner.scan();
    // Asked after the walk, since createDemoContent() may have run and changed the answer.
    if (self) root = self->m_scanner.findContentRoot();
  } catch (...) {
    // Kept rather than reported here, because self has to be tested before the error state can be
    // set.
    failure = std::current_exception();
  }
  if (!self) co_return;
  if (failure) {
    self->_fail(QStringLiteral("Scan failed: "), failure);
    co_return;
  }
  // Taken now, as the list is moved into the state below.
  const int count = static_cast<int>(chapters.size());
  // A second reference to the old chapters, so that replacing them in the state does not free them
  // all there.
  auto previous = std::make_shared<QList<ChapterContent>>(self->state().chapters);
  self->update([&](ScanState& s) {
    s.status = ScanStatus::done;
    s.chapters = std::move(chapters);
    // Without a root the earlier path stays in the state, whereas the settings record below gets
    // an empty text.
    if (root) s.scannedPath = root;
    // A scan that finds nothing still ends as done, with kNoChapters as its message.
    s.errorMessage =
        s.chapters.isEmpty() ? std::optional<QString>(QString::fromLatin1(kNoChapters)) : std::nullopt;
  });
  releaseInSlices(self.data(), std::move(previous));
  try {
    kit::Box& settings = kit::BoxStore::instance().box(QStringLiteral("settings"));
    settings.put(QStringLiteral("last_scan_count"), count);
    settings.put(QStringLiteral("last_scan_path"), root.value_or(QString()));
    settings.put(QStringLiteral("chapter_storage_policy"), QStringLiteral("local_only_never_firebase"));
  } catch (const std::exception&) {
    // The scan result stands without its bookkeeping.
  }
}

void ContentScanNotifier::startScan() {
  m_tasks.spawn(scanContent(), kScanNotifierTag);
}

void ContentScanNotifier::_fail(const QString& prefix, std::exception_ptr failure) {
  const QString message = prefix + kit::describeException(failure);
  AppLogger::error(message, kScanNotifierTag);
  update([&](ScanState& s) {
    s.status = ScanStatus::error;
    s.errorMessage = message;
  });
}

// A missing picker throws, which reaches _pickFolder at its co_await and becomes the error state
// there.
QCoro::Task<std::optional<QString>> ContentScanNotifier::_askForFolder() {
  engine::FileSelector* picker = m_plugins ? m_plugins->find<engine::FileSelector>() : nullptr;
  if (!picker) throw std::runtime_error("no folder picker is available");
  kit::Future<std::optional<QString>> answer;
  picker->selectDirectory(
      QString::fromLatin1(kPickerTitle), m_scanner.overrideRoot().value_or(kit::documentsFolder()),
      [answer](std::optional<QString> folder) mutable { answer.complete(std::move(folder)); });
  co_return co_await answer;
}

QCoro::Task<bool> ContentScanNotifier::pickContentFolder() {
  return _pickFolder(QPointer<ContentScanNotifier>(this));
}

QCoro::Task<bool> ContentScanNotifier::_pickFolder(QPointer<ContentScanNotifier> self) {
  std::optional<QString> folder;
  std::exception_ptr failure;
  try {
    folder = co_await self->_askForFolder();
  } catch (...) {
    failure = std::current_exception();
  }
  if (!self) co_return false;
  if (failure) {
    self->_fail(QStringLiteral("Could not open that folder: "), failure);
    co_return false;
  }
  // A dismissed picker may answer with no folder or with an empty one; both count as cancelled.
  if (!folder || folder->isEmpty()) co_return false;
  self->m_scanner.setOverrideRoot(*folder);
  // The result is true whatever this scan finds: its failure shows only in the state.
  co_await _scan(self, Start::afterRunning);
  co_return true;
}

const kit::Provider<ContentScanNotifier> contentScanProvider{
    QStringLiteral("contentScanProvider"), [](kit::Ref& ref) {
      return std::make_shared<ContentScanNotifier>(ref.read(contentScannerServiceProvider),
                                                   &ref.read(appPluginsProvider));
    }};

const kit::Provider<QStringList> availableClassesProvider{
    QStringLiteral("availableClassesProvider"), [](kit::Ref& ref) {
      QSet<QString> seen;
      QStringList classes;
      for (const ChapterContent& chapter : ref.watch(contentScanProvider).state().chapters) {
        if (seen.contains(chapter.className)) continue;
        seen.insert(chapter.className);
        classes << chapter.className;
      }
      classes.sort(Qt::CaseSensitive);
      return std::make_shared<QStringList>(std::move(classes));
    }};
