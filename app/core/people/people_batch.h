#pragma once

#include <QCoroTask>
#include <QList>
#include <QString>
#include <QStringList>

#include <exception>
#include <utility>

// What a batch creation of people did: one error line per failed row, one record per written row in
// row order.
template <class Record>
struct PeopleBatchResult {
  int created = 0;
  int failed = 0;
  QStringList errors;
  QList<Record> records;

  void add(Record record) {
    records << std::move(record);
    ++created;
  }
  void fail(const QString& line) {
    errors << line;
    ++failed;
  }
};

// Runs `remove(id)` for each id in order and answers how many succeeded; an id whose deletion fails is
// skipped (it stays, and the count tells the caller).
template <class Remove>
QCoro::Task<int> countedDeletions(QStringList ids, Remove remove) {
  int deleted = 0;
  for (const QString& id : ids) {
    bool ok = true;
    try {
      co_await remove(id);
    } catch (...) {
      ok = false;
    }
    if (ok) ++deleted;
  }
  co_return deleted;
}
