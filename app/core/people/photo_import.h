#pragma once

#include "kit/zip_reader.h"

#include <QByteArray>
#include <QCoroTask>
#include <QList>
#include <QString>

#include <optional>

class AppPlugins;

// What a photo run did, for students and staff alike: photos placed, and photos that were not (no
// matching person, a refused or failed store, a failed record write).
struct PhotoUploadResult {
  int uploaded = 0;
  int failed = 0;
  bool operator==(const PhotoUploadResult&) const = default;
};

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

// The person in `people` whose id is `id`; none when there is none.
template <class Person>
std::optional<Person> withId(const QList<Person>& people, const QString& id) {
  for (const Person& person : people)
    if (person.id == id) return person;
  return std::nullopt;
}

// The sheet route's count: each entry whose address is a web address goes to the person whose id
// `personId` names, and `link` (person, url) writes the address on them. The people are read (`read`) once,
// at the first web address, not once an entry; a failed read counts that entry as failed and the next one
// reads again. Anything else, a person not found or a failed write counts as failed.
template <class Result, class Person, class Entry, class Read, class Link>
QCoro::Task<Result> linkAddresses(QList<Entry> entries, QString Entry::*personId, Read read, Link link) {
  Result result;
  std::optional<QList<Person>> people;
  for (const Entry& entry : entries) {
    bool placed = false;
    if (isWebAddress(entry.url)) {
      try {
        if (!people) people = co_await read();
        if (const std::optional<Person> person = withId(*people, entry.*personId)) {
          co_await link(*person, entry.url);
          placed = true;
        }
      } catch (...) {
        placed = false;
      }
    }
    ++(placed ? result.uploaded : result.failed);
  }
  co_return result;
}

}  // namespace PhotoImport
