#pragma once

#include "kit/zip_reader.h"

#include <QByteArray>
#include <QCoroTask>
#include <QList>
#include <QString>

#include <optional>

class AppPlugins;

// What the student and staff photo routes share: the archive picked and read under limits, the key a
// photo file names its person by, and the addresses a sheet may give.
namespace PhotoImport {

// An archive from outside is read only this far: more entries, or more declared bytes in all, refuse it
// before anything inflates.
inline constexpr qint64 kMaxArchiveEntries = 10'000;
inline constexpr qint64 kMaxArchiveBytes = 512ll << 20;
kit::ZipLimits archiveLimits();

// One image of the archive: its file name (the folder part dropped) and its bytes; none when the image
// passes `maxPhotoBytes` or does not inflate, so that it counts as failed without being read whole.
struct Candidate {
  QString fileName;
  qint64 size = 0;
  std::optional<QByteArray> bytes;
};

// The picked ZIP file's path; none when the user cancels or the file is missing or empty.
QCoro::Task<std::optional<QString>> pickArchive(const AppPlugins& plugins);

// The archive's JPEG, PNG and WebP files in archive order (extension case ignored, sub-folders
// included); folders and other files are left out. std::runtime_error with a message for the user when
// the archive does not open or passes archiveLimits.
QList<Candidate> readCandidates(const QString& archivePath, qint64 maxPhotoBytes);
// readCandidates on a worker, so that inflating the archive never holds up the window.
QCoro::Task<QList<Candidate>> readCandidatesOnWorker(QString archivePath, qint64 maxPhotoBytes);

// The file name without its last extension, lower-cased and trimmed.
QString matchKey(const QString& fileName);

// Whether a sheet's photo address is an http or https address with a host (anything else, a local path
// above all, must never become a record's photo).
bool isWebAddress(const QString& url);

// The archive route's count over one list of people read once: each candidate goes to the person
// `match` (people, key) finds and is handed to `place` (bytes, person); no match, a photo too large or a
// failure of `place` counts as failed, and the run goes on.
template <class Result, class Person, class Match, class Place>
QCoro::Task<Result> placeCandidates(QList<Person> people, QList<Candidate> candidates, Match match, Place place) {
  Result result;
  for (Candidate& candidate : candidates) {
    const std::optional<qsizetype> found = match(people, matchKey(candidate.fileName));
    if (!found || !candidate.bytes) {
      ++result.failed;
      continue;
    }
    bool placed = true;
    try {
      co_await place(std::move(*candidate.bytes), people.at(*found));
    } catch (...) {
      placed = false;
    }
    ++(placed ? result.uploaded : result.failed);
  }
  co_return result;
}

// The sheet route's count: each entry whose address is a web address is handed to `place` (entry), which
// answers whether its person was found and written; anything else, or a failure, counts as failed.
template <class Result, class Entry, class Place>
QCoro::Task<Result> placeAddresses(QList<Entry> entries, Place place) {
  Result result;
  for (const Entry& entry : entries) {
    bool placed = false;
    if (isWebAddress(entry.url)) {
      try {
        placed = co_await place(entry);
      } catch (...) {
        placed = false;
      }
    }
    ++(placed ? result.uploaded : result.failed);
  }
  co_return result;
}

}  // namespace PhotoImport
