#pragma once

#include "core/people/import_sheet.h"

#include <QByteArray>
#include <QCoroFuture>
#include <QCoroTask>
#include <QString>
#include <QtConcurrent>

#include <exception>
#include <optional>
#include <utility>
#include <variant>

class AppPlugins;

struct PickedImportFile {
  QByteArray bytes;
  QString name;  // as the picker gives it, letter case kept
};

// Asks the file-selection plugin for one .xlsx, .xls or .csv file and reads it; none when the pick is
// cancelled or the file is empty. Fails when no picker is registered or the file cannot be read.
QCoro::Task<std::optional<PickedImportFile>> pickImportFile(const AppPlugins& plugins);

// parse(bytes, name) run on a worker, its ImportFileError passed on to the awaiting caller.
template <class Result, class Parse>
QCoro::Task<Result> parseImportFile(PickedImportFile file, Parse parse) {
  auto job = [parse](PickedImportFile picked) -> std::variant<Result, QString> {
    try {
      return parse(picked.bytes, picked.name);
    } catch (const ImportFileError& e) {
      return e.message();
    }
  };
  QFuture<std::variant<Result, QString>> future = QtConcurrent::run(job, std::move(file));
  std::variant<Result, QString> parsed = co_await future;
  if (const QString* failure = std::get_if<QString>(&parsed)) throw ImportFileError(*failure);
  co_return std::get<Result>(std::move(parsed));
}
