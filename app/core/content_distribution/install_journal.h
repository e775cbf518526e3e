#pragma once

#include "core/content_distribution/distribution_models.h"
#include "kit/provider.h"
#include "kit/task_scope.h"

#include <QMap>
#include <QString>
#include <QVariantMap>

#include <QCoroTask>

#include <optional>

class ContentIndexService;
class DeploymentLogService;

// One install that replaces a file of the library, recorded before its copy is begun and closed once the
// index names what the target holds.
struct InstallJournalEntry {
  QString target;     // the library file the install replaces or creates
  QString temporary;  // the copy beside it, renamed over the target once its digest is proved
  IndexedPackage incoming;                 // what the index says once the copy is in place
  std::optional<IndexedPackage> previous;  // what the index said before; none for a new chapter
  QString schoolId;
  QString deviceLabel;

  kit::OrderedMap toJson() const;
  // Throws DistributionRecordError on a value of the wrong shape.
  static InstallJournalEntry fromJson(const QVariantMap& json);
};

// The installs in progress, "content_dist_install_journal" in the settings box: content key -> entry. A
// process that dies between the rename of a new copy and the index write leaves an entry here; settling it
// compares the target's digest with the new and the old version and sets the index to what is really
// there, so that no later plan takes the new bytes for the old version.
class InstallJournal {
 public:
  static constexpr const char* kKey = "content_dist_install_journal";

  InstallJournal(ContentIndexService& index, DeploymentLogService& log) : m_index(index), m_log(log) {}

  // An unreadable journal is logged and reads empty.
  QMap<QString, InstallJournalEntry> loadAll() const;
  // Durable when it returns; throws when the box cannot be written, and the install must not go on.
  void open(const InstallJournalEntry& entry);
  void close(const QString& contentKey);

  // Settles every install left in progress, each with a deployment log line; returns how many. An entry
  // whose files cannot be read stays for the next attempt. Never throws.
  QCoro::Task<int> settle();
  // Settles at start, on the journal's own scope.
  void startSettling();

 private:
  QCoro::Task<bool> _settleOne(QString contentKey, InstallJournalEntry entry);
  void _write(const QMap<QString, InstallJournalEntry>& journal);

  ContentIndexService& m_index;
  DeploymentLogService& m_log;
  kit::TaskScope m_scope;
};

extern const kit::Provider<InstallJournal> installJournalProvider;
