/*
 * Keeps a write-ahead record of library installs as one JSON text in the settings box and repairs
 * the content index from it after an interruption. An installer calls open before it copies and
 * close once the index is saved, and both read the whole journal, change one entry and write it
 * all back. Settling walks the entries still open, hashes the files they name, saves the index
 * that fits those bytes, clears leftover copies, logs the outcome and closes the entry. The box is
 * read anew on each call, so no copy of the journal is held in memory.
 */
#include "core/content_distribution/install_journal.h"

#include "core/content_distribution/checksum_engine.h"
#include "core/content_distribution/content_index_service.h"
#include "core/content_distribution/deployment_log_service.h"
#include "core/logging/app_logger.h"
#include "kit/box_store.h"
#include "kit/date_time.h"
#include "kit/json.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

const QString kJournalTag = QStringLiteral("InstallJournal");

kit::Box& journalSettingsBox() {
  return kit::BoxStore::instance().box(QStringLiteral("settings"));
}

QString plainPath(const QString& path) { return QDir::fromNativeSeparators(path); }

// An absent member arrives as an invalid QVariant and throws just as one of the wrong kind does,
// so a caller that allows absence has to test for it first, as fromJson does for "previous".
IndexedPackage packageOf(const QVariantMap& json, const QString& key) {
  const QVariant v = json.value(key);
  if (v.typeId() != QMetaType::QVariantMap) throw DistributionRecordError(QStringLiteral("\"%1\" must be an object").arg(key));
  return IndexedPackage::fromJson(v.toMap());
}

// The digest of the file at `path`, empty when there is none; a read error reaches the caller.
QCoro::Task<QString> digestIfPresent(QString path) {
  // A folder at the path counts as no file too. The empty digest is a marker of absence, which
  // _settleOne tests for before it compares.
  if (!QFileInfo(plainPath(path)).isFile()) co_return QString();
  QString digest = co_await sha256OfFile(path);
  co_return digest;
}

// The copy and what a copier left beside it ("<copy>.XXXXXX") when the process died mid-write.
void removeTemporaries(const QString& temporary) {
  const QFileInfo info(plainPath(temporary));
  QFile::remove(info.filePath());
  const QDir folder = info.dir();
  // Hidden is needed because the installer's copies begin with a dot, which makes them hidden
  // files on Unix. For a copy named ".ch1.chapterpkg.0123456789ab.installing" the pattern matches
  // ".ch1.chapterpkg.0123456789ab.installing.Xy12Zq" and leaves the copies of other installs
  // alone, since their twelve characters differ.
  for (const QString& name : folder.entryList({info.fileName() + QStringLiteral(".*")}, QDir::Files | QDir::Hidden)) {
    QFile::remove(folder.filePath(name));
  }
}

}  // namespace

const kit::Provider<InstallJournal> installJournalProvider{
    QStringLiteral("installJournalProvider"), [](kit::Ref& ref) {
      return std::make_shared<InstallJournal>(ref.read(contentIndexServiceProvider),
                                              ref.read(deploymentLogServiceProvider));
    }};

// A new chapter is written with "previous" as an explicit null, so the key is present in both
// cases; fromJson reads a null and an absent key alike as no previous version. The names here must
// stay in step with those in fromJson, or entries written before a change no longer load.
kit::OrderedMap InstallJournalEntry::toJson() const {
  return {{QStringLiteral("target"), target},
          {QStringLiteral("temporary"), temporary},
          {QStringLiteral("incoming"), QVariant::fromValue(incoming.toJson())},
          {QStringLiteral("previous"), previous ? QVariant::fromValue(previous->toJson()) : QVariant::fromValue(nullptr)},
          {QStringLiteral("schoolId"), schoolId},
          {QStringLiteral("deviceLabel"), deviceLabel}};
}

InstallJournalEntry InstallJournalEntry::fromJson(const QVariantMap& json) {
  InstallJournalEntry e;
  e.target = distributionText(json, QStringLiteral("target"));
  e.temporary = distributionText(json, QStringLiteral("temporary"));
  e.incoming = packageOf(json, QStringLiteral("incoming"));
  const QVariant previous = json.value(QStringLiteral("previous"));
  if (previous.isValid() && !previous.isNull()) e.previous = packageOf(json, QStringLiteral("previous"));
  e.schoolId = distributionText(json, QStringLiteral("schoolId"));
  e.deviceLabel = distributionText(json, QStringLiteral("deviceLabel"));
  return e;
}

// The result is a detached map, so callers may change the journal in the box while they walk it.
// Nothing stored and an empty text are the normal first state and return without a log line.
QMap<QString, InstallJournalEntry> InstallJournal::loadAll() const {
  QMap<QString, InstallJournalEntry> journal;
  try {
    const QVariant stored = journalSettingsBox().get(QString::fromLatin1(kKey));
    if (!stored.isValid() || stored.isNull() || stored.toString().isEmpty()) return journal;
    const std::optional<QVariant> json = kit::decodeJson(stored.toString());
    if (!json || json->typeId() != QMetaType::QVariantMap) {
      throw DistributionRecordError(QStringLiteral("the journal is not a JSON object"));
    }
    const QVariantMap members = json->toMap();
    for (auto it = members.cbegin(); it != members.cend(); ++it) {
      if (it->typeId() != QMetaType::QVariantMap) {
        throw DistributionRecordError(QStringLiteral("the entry %1 is not a JSON object").arg(it.key()));
      }
      // One entry that fails to parse throws out of the loop, and the entries read before it are
      // dropped with it: the result is the whole journal or none of it.
      journal.insert(it.key(), InstallJournalEntry::fromJson(it->toMap()));
    }
  } catch (const std::exception& e) {
    AppLogger::error(QStringLiteral("Install journal unreadable — starting empty"), kJournalTag,
                     QString::fromUtf8(e.what()));
    return {};
  }
  return journal;
}

void InstallJournal::_write(const QMap<QString, InstallJournalEntry>& journal) {
  kit::OrderedMap json;
  for (auto it = journal.cbegin(); it != journal.cend(); ++it) json.insert(it.key(), QVariant::fromValue(it->toJson()));
  journalSettingsBox().put(QString::fromLatin1(kKey), kit::encodeJson(QVariant::fromValue(json)));
}

// The map holds one entry per content key, so opening a key that is still open replaces its entry.
// No exception is caught here, unlike in close: an install that could not be recorded must stop
// before it copies.
void InstallJournal::open(const InstallJournalEntry& entry) {
  QMap<QString, InstallJournalEntry> journal = loadAll();
  journal.insert(entry.incoming.contentKey, entry);
  _write(journal);
}

void InstallJournal::close(const QString& contentKey) {
  try {
    QMap<QString, InstallJournalEntry> journal = loadAll();
    // A key that is not open costs no write, so closing twice does no harm.
    if (journal.remove(contentKey) == 0) return;
    _write(journal);
  } catch (const std::exception& e) {
    // Left open, the entry is settled at the next start: the index already says what is there.
    AppLogger::error(QStringLiteral("Install journal write failed for ") + contentKey, kJournalTag,
                     QString::fromUtf8(e.what()));
  }
}

void InstallJournal::startSettling() {
  m_scope.spawn(
      [](InstallJournal* self, kit::Alive alive) -> QCoro::Task<> {
        // Tested before the first use of self, since the journal may have been destroyed between
        // the spawn and this point.
        if (!alive) co_return;
        co_await self->settle();
      }(this, m_scope.alive()),
      kJournalTag);
}

QCoro::Task<int> InstallJournal::settle() {
  int settled = 0;
  // The loop walks a snapshot: _settleOne closes entries in the stored journal while the iterator
  // stays valid. An entry opened after this line waits for the next settling.
  const QMap<QString, InstallJournalEntry> journal = loadAll();
  for (auto it = journal.cbegin(); it != journal.cend(); ++it) {
    const bool done = co_await _settleOne(it.key(), it.value());
    if (done) ++settled;
  }
  co_return settled;
}

// Decides by digest alone what an interrupted install left behind. Take an update from v1 to v2:
// if the target hashes to v2's digest, the index gets v2 and the outcome is updated; if v1's file
// still hashes to v1's digest, the index gets v1 back and the outcome is failed; if neither holds,
// the key leaves the index. The parameters are taken by value because the coroutine suspends while
// it still needs them.
QCoro::Task<bool> InstallJournal::_settleOne(QString contentKey, InstallJournalEntry entry) {
  QString there;
  QString previousThere;
  try {
    there = co_await digestIfPresent(entry.target);
    // The previous version is hashed at its own installedPath, which need not be the target of the
    // new install.
    if (entry.previous) previousThere = co_await digestIfPresent(entry.previous->installedPath);
  } catch (const std::exception& e) {
    AppLogger::error(QStringLiteral("Cannot settle the interrupted install of ") + contentKey, kJournalTag,
                     QString::fromUtf8(e.what()));
    // Nothing has been changed yet, and the entry stays open. A file that cannot be read must not
    // be taken for a missing one, or the index would lose a chapter that is there.
    co_return false;
  }
  QString result;
  QString note;
  try {
    // Loaded afresh for each entry, so that the save below keeps what settling an earlier entry
    // wrote.
    QMap<QString, IndexedPackage> index = m_index.loadAll();
    // The new version is tried first. The emptiness test keeps a missing file from matching an
    // entry whose recorded digest is empty.
    if (!there.isEmpty() && there == entry.incoming.sha256) {
      index.insert(contentKey, entry.incoming);
      result = installOutcomeName(entry.previous ? InstallOutcome::updated : InstallOutcome::installed);
      note = QStringLiteral("Interrupted install settled: v") + entry.incoming.version + QStringLiteral(" is in place.");
    } else if (entry.previous && !previousThere.isEmpty() && previousThere == entry.previous->sha256) {
      index.insert(contentKey, *entry.previous);
      result = installOutcomeName(InstallOutcome::failed);
      note = QStringLiteral("Interrupted install settled: the previous version v") + entry.previous->version +
             QStringLiteral(" was kept.");
    } else {
      // Neither version is there: the index must not name bytes the library does not hold.
      index.remove(contentKey);
      result = installOutcomeName(InstallOutcome::failed);
      note = entry.previous ? QStringLiteral("Interrupted install settled: neither version is in place; the "
                                             "chapter was taken out of the index.")
                            : QStringLiteral("Interrupted install settled: nothing was installed.");
    }
    co_await m_index._save(index);
  } catch (const std::exception& e) {
    AppLogger::error(QStringLiteral("Index write failed for ") + contentKey, kJournalTag, QString::fromUtf8(e.what()));
    co_return false;
  }
  // Leftovers go only after the index is saved, and the entry is closed last of all. If the
  // process dies in between, the entry is still there and the next settling compares the same
  // files and reaches the same result, at the cost of a second log line.
  removeTemporaries(entry.temporary);
  AppLogger::info(note + QStringLiteral(" (") + contentKey + u')', kJournalTag);
  DeploymentLogEntry logged{kit::LocalDateTime::now().toIso8601(), contentKey, entry.incoming.version,
                            entry.schoolId, entry.deviceLabel, result, note};
  co_await m_log.append(std::move(logged));
  close(contentKey);
  co_return true;
}
