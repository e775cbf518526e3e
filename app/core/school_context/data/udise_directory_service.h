#pragma once

#include "core/school_context/domain/udise_directory_entry.h"
#include "kit/provider.h"

#include <QCoroTask>
#include <QList>
#include <QString>

#include <optional>

namespace cloud {
class Firestore;
}

// The directory of known schools ("udise_directory", one document per trimmed code): prefix searches by
// code or by name and the write-back of new schools. Failed queries and writes reach the caller.
class UdiseDirectoryService {
 public:
  static constexpr const char* kCollection = "udise_directory";
  static constexpr int kSearchLimit = 12;

  explicit UdiseDirectoryService(cloud::Firestore& db) : m_db(db) {}

  // The trimmed text: digits only search the codes, anything else the names; blank text makes no query.
  QCoro::Task<QList<UdiseDirectoryEntry>> search(QString text) const;
  // Names that begin with the text, whatever their case.
  QCoro::Task<QList<UdiseDirectoryEntry>> searchByName(QString name) const;
  // Codes that begin with the text, compared as text.
  QCoro::Task<QList<UdiseDirectoryEntry>> searchByCode(QString code) const;
  // Merges the entry (and the server's time as "updatedAt") into its document; a blank code writes nothing.
  QCoro::Task<> upsert(UdiseDirectoryEntry entry);

 private:
  QCoro::Task<QList<UdiseDirectoryEntry>> _prefixSearch(QString field, QString prefix) const;

  cloud::Firestore& m_db;
};

// The state whose two-digit code begins the UDISE code (blanks around it ignored); none for a code
// shorter than two characters or a prefix that names no state.
std::optional<QString> stateFromUdiseCode(const QString& udiseCode);

extern const kit::Provider<UdiseDirectoryService> udiseDirectoryServiceProvider;
