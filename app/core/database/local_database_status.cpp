/*
 * Opens the local database through the shared holder, records the outcome as the status, and on
 * request renames a file that failed to open so that a new one can take its path. The check marks
 * the status readable or unreadable, and the move accepts only an unreadable one before it opens
 * the database again. A failed open arrives as an exception and is kept as text in the reason.
 * Both coroutines test an alive token after their await, before they touch any member.
 */
#include "core/database/local_database_status.h"

#include "core/database/sqlite/app_database.h"
#include "core/l10n/app_locale.h"
#include "core/logging/app_logger.h"
#include "kit/async.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <exception>

const kit::Provider<LocalDatabaseStatusNotifier> localDatabaseStatusProvider{
    "localDatabaseStatusProvider", [](kit::Ref& ref) {
      return std::make_shared<LocalDatabaseStatusNotifier>(ref.read(appDatabaseProvider));
    }};

namespace {

const QString kDatabaseStatusTag = QStringLiteral("AppDatabase");
// The files SQLite keeps beside a database: they belong to the damaged file, and a journal left behind
// would be played into the new, empty one.
const char* const kCompanions[] = {"-wal", "-shm", "-journal"};

}  // namespace

// Gives the folder without the file name: on Windows "C:/data/databases/tessaro.db" becomes
// "C:\data\databases".
QString LocalDatabaseStatus::folder() const {
  return QDir::toNativeSeparators(QFileInfo(path).absolutePath());
}

LocalDatabaseStatusNotifier::LocalDatabaseStatusNotifier(AppDatabase& database)
    : kit::Notifier<LocalDatabaseStatus>(LocalDatabaseStatus{.path = database.path()}),
      m_database(database) {}

QString LocalDatabaseStatusNotifier::asideName(const QString& fileName, const QString& stamp) {
  return fileName + QStringLiteral(".damaged-") + stamp + QStringLiteral(".db");
}

QCoro::Task<> LocalDatabaseStatusNotifier::check() {
  // Taken before the first suspension and kept in the coroutine's frame, so it can still be read
  // if the notifier is gone when the open ends.
  const kit::Alive alive = m_tasks.alive();
  QString reason;
  try {
    co_await m_database.database();
  } catch (...) {
    reason = kit::describeException(std::current_exception());
  }
  if (!alive) co_return;
  if (reason.isEmpty()) {
    update([](LocalDatabaseStatus& s) {
      s.health = LocalDatabaseStatus::Health::readable;
      s.reason.clear();
    });
    co_return;
  }
  // Logged before the test for a file, so a failure without a file still leaves a trace although
  // the health stays as it was.
  AppLogger::error(QStringLiteral("The local database could not be opened; its file is kept as it is"),
                   kDatabaseStatusTag, reason);
  // Without a file there is nothing the user could lose or move: the next reader simply tries again.
  if (m_database.path().isEmpty() || !QFileInfo::exists(m_database.path())) co_return;
  update([&](LocalDatabaseStatus& s) {
    s.health = LocalDatabaseStatus::Health::unreadable;
    s.reason = reason;
  });
}

void LocalDatabaseStatusNotifier::startCheck() {
  m_tasks.spawn(check(), kDatabaseStatusTag);
}

QCoro::Task<MoveAsideResult> LocalDatabaseStatusNotifier::moveDamagedFileAside() {
  const kit::Alive alive = m_tasks.alive();
  const QString path = m_database.path();
  // An open handle means the file is in use, and renaming it would pull it away from its readers.
  if (!state().isUnreadable() || m_database.isOpen() || path.isEmpty()) {
    co_return MoveAsideResult{.failure = ::tr("The local data file is not damaged; nothing was moved.",
                                              "लोकल डेटा फ़ाइल ख़राब नहीं है; कुछ नहीं हटाया गया।")};
  }
  const QFileInfo file(path);
  const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
  QString target = file.dir().filePath(asideName(file.fileName(), stamp));
  // The stamp counts whole seconds, so a name can be taken: after
  // "tessaro.db.damaged-20250301-101500.db" the loop tries
  // "tessaro.db.damaged-20250301-101500-2.db", then "-3".
  for (int n = 2; QFileInfo::exists(target); ++n) {
    target = file.dir().filePath(asideName(file.fileName(), stamp + QLatin1Char('-') + QString::number(n)));
  }
  // The main file goes first: if it cannot be moved, its journals still lie beside it and the
  // status is unchanged.
  if (!QFile::rename(path, target)) {
    co_return MoveAsideResult{.failure = ::tr("The damaged file could not be moved; it is kept as it was.",
                                              "ख़राब फ़ाइल हटाई नहीं जा सकी; वह जैसी थी वैसी ही रखी है।")};
  }
  // Each companion takes the full new name plus its suffix, as in
  // "tessaro.db.damaged-20250301-101500.db-wal", where SQLite looks for it.
  for (const char* suffix : kCompanions) {
    const QString companion = path + QLatin1String(suffix);
    if (QFileInfo::exists(companion) && !QFile::rename(companion, target + QLatin1String(suffix))) {
      AppLogger::warning(
          QStringLiteral("A journal file of the damaged database could not be moved: ") + companion,
          kDatabaseStatusTag);
    }
  }
  AppLogger::info(QStringLiteral("The damaged local database was moved to ") + target, kDatabaseStatusTag);
  const QString movedTo = QFileInfo(target).fileName();
  // Recorded before the new open, so the new name is known even if that open fails.
  update([&](LocalDatabaseStatus& s) { s.movedTo = movedTo; });
  QString reason;
  try {
    co_await m_database.database();
  } catch (...) {
    reason = kit::describeException(std::current_exception());
  }
  if (!alive) co_return MoveAsideResult{.movedTo = movedTo};
  if (!reason.isEmpty()) {
    AppLogger::error(QStringLiteral("A new local database could not be made"), kDatabaseStatusTag, reason);
    // The health stays unreadable here, and the result carries both the new name and a failure.
    update([&](LocalDatabaseStatus& s) { s.reason = reason; });
    co_return MoveAsideResult{
        .movedTo = movedTo,
        .failure = ::tr("The damaged file was moved aside, but a new local database could not be made.",
                        "ख़राब फ़ाइल हटा दी गई, पर नया लोकल डेटाबेस नहीं बन सका।")};
  }
  update([](LocalDatabaseStatus& s) {
    s.health = LocalDatabaseStatus::Health::readable;
    s.reason.clear();
  });
  co_return MoveAsideResult{.movedTo = movedTo};
}
