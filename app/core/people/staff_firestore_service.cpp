/*
 * Keeps a school's staff records in the cloud together with two sealed local lists: a cache for
 * offline reads and a pending list of writes that failed. Reads lay the pending entries over what
 * the cloud returns, so an unsent change stays visible. While a staff list is watched, each
 * snapshot also triggers a new attempt to send the pending entries. The local lists need the key
 * that _ensureKey loads; without it they read as empty and are not written. Since the service may
 * be destroyed during an await, its coroutines test an Alive token before they use members again.
 * Attendance, leaves and imports go straight to the cloud, without the pending list.
 */
#include "core/people/staff_firestore_service.h"

#include "cloud/cloud_app.h"
#include "cloud/firestore.h"
#include "core/cloud/cloud_app_provider.h"
#include "core/cloud/document_reader.h"
#include "core/functions/cloud_functions_service.h"
#include "core/logging/app_logger.h"
#include "core/people/staff_id_generator.h"
#include "core/sync/sync_payload_crypto.h"
#include "kit/async.h"
#include "kit/box_store.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <deque>
#include <exception>
#include <memory>
#include <stdexcept>

namespace {

// The console lines of this service begin "[Staff] ".
const QString kStaffTag = QStringLiteral("Staff");

QString staffErrorText(const std::exception& e) {
  return QString::fromUtf8(e.what());
}

// Guards every id that is put into a document path. It throws std::invalid_argument, which an
// enclosing try block handles like a failed write and which otherwise reaches the caller.
void requireStaffSegment(const QString& value, const char* what) {
  // An id with a slash, or none, would address another school's documents.
  if (value.isEmpty() || value.contains(QLatin1Char('/')) || value == QLatin1String(".") ||
      value == QLatin1String("..")) {
    throw std::invalid_argument(std::string("Not a valid ") + what + ": \"" + value.toStdString() + "\"");
  }
}

void sortStaffByName(QList<StaffProfile>& staff) {
  // Code unit by code unit, as the stored names compare (no locale rules).
  std::stable_sort(staff.begin(), staff.end(), [](const StaffProfile& a, const StaffProfile& b) {
    // Names that differ only in case compare as equal, and the stable sort leaves such records in
    // the order they had.
    return QString::compare(a.name.toLower(), b.name.toLower(), Qt::CaseSensitive) < 0;
  });
}

// `live` with every record of `local` in place of the live one of its id (or added), sorted by name.
QList<StaffProfile> staffOverlaid(QList<StaffProfile> live, const QList<StaffProfile>& local) {
  // With live records A and B and local records B' and C, the result holds A, B' and C: B is
  // removed before B' is added, so no id of a local record appears twice.
  for (const StaffProfile& record : local) {
    live.removeIf([&record](const StaffProfile& s) { return s.id == record.id; });
    live << record;
  }
  sortStaffByName(live);
  return live;
}

kit::Box& staffSettingsBox() {
  return kit::BoxStore::instance().box(QStringLiteral("settings"));
}

}  // namespace

// The state of one period of listening. Snapshots wait in results until _drainWatch has handled
// them; draining says that such a run is under way, so that a second is not started; stopped tells
// coroutines still suspended that nobody is listening any more.
struct StaffFirestoreService::StaffWatch {
  QString schoolId;
  std::function<void(const QList<StaffProfile>&)> publish;
  std::deque<cloud::QuerySnapshot> results;
  bool draining = false;
  bool stopped = false;
  cloud::ListenerRegistration registration;
};

QString StaffFirestoreService::cacheKey(const QString& schoolId) {
  return QStringLiteral("staff_cache_") + schoolId;
}

QString StaffFirestoreService::pendingKey(const QString& schoolId) {
  return QStringLiteral("staff_pending_") + schoolId;
}

// Throws for an unusable school id before any request is made. Public methods call it first,
// outside their try blocks, so that a wrong id reaches the caller instead of being queued as an
// offline write.
cloud::CollectionReference StaffFirestoreService::_staff(const QString& schoolId) const {
  requireStaffSegment(schoolId, "school id");
  return m_db.collection(QStringLiteral("schools/") + schoolId + QStringLiteral("/staff"));
}

// ---- Local keys

QCoro::Task<bool> StaffFirestoreService::_ensureKey() {
  // A failed load is not remembered: m_key stays empty and the next call asks again. Callers here
  // ignore the result, because the list functions check m_key themselves.
  if (m_key) co_return true;
  const kit::Alive alive = m_tasks.alive();
  std::optional<QByteArray> key;
  try {
    key = co_await m_crypto.queueKey();
  } catch (const std::exception& e) {
    AppLogger::warning(QStringLiteral("local staff lists unavailable: ") + staffErrorText(e), kStaffTag);
  }
  if (!alive || !key) co_return false;
  // Two calls can wait for the key at the same time; the one that finishes first sets it and the
  // later one leaves it alone.
  if (!m_key) m_key = key;
  co_return true;
}

QList<StaffProfile> StaffFirestoreService::_readList(const QString& key) const {
  // An empty result can mean an empty list, no stored list, no key or unreadable contents; callers
  // cannot tell these apart.
  if (!m_key) return {};
  try {
    const QVariant stored = staffSettingsBox().get(key);
    if (stored.typeId() != QMetaType::QString) return {};
    const QString plain = SyncPayloadCrypto::openText(*m_key, stored.toString());
    const std::optional<kit::OrderedJson> json = kit::parseJson(plain.toUtf8());
    if (!json || !json->is_array()) return {};
    QList<StaffProfile> staff;
    for (const kit::OrderedJson& element : *json) staff << StaffProfile::fromJson(element);
    return staff;
  } catch (const std::exception&) {
    // Damaged, sealed under another key, or one entry of the wrong shape: nothing is known.
    return {};
  }
}

void StaffFirestoreService::_writeList(const QString& key, const QList<StaffProfile>& staff) const {
  // Without the key nothing is written: a list made without it must not replace one sealed with it.
  if (!m_key) return;
  try {
    kit::OrderedJson list = kit::OrderedJson::array();
    for (const StaffProfile& s : staff) list.push_back(s.toJson());
    staffSettingsBox().put(key,
                           SyncPayloadCrypto::sealText(*m_key, QString::fromUtf8(kit::compactJson(list))));
  } catch (const std::exception& e) {
    // The local lists only help later offline reads; what was asked stands.
    AppLogger::warning(QStringLiteral("local staff list not written: ") + staffErrorText(e), kStaffTag);
  }
}

QList<StaffProfile> StaffFirestoreService::cachedStaff(const QString& schoolId) const {
  return _readList(cacheKey(schoolId));
}

QList<StaffProfile> StaffFirestoreService::pendingStaff(const QString& schoolId) const {
  return _readList(pendingKey(schoolId));
}

void StaffFirestoreService::_upsertCache(const StaffProfile& record) const {
  // The whole list is read, changed and written back. Nothing is awaited in between, so no other
  // coroutine on this thread can change the list halfway.
  _writeList(cacheKey(record.schoolId), staffOverlaid(cachedStaff(record.schoolId), {record}));
}

void StaffFirestoreService::_putPending(const StaffProfile& record) const {
  QList<StaffProfile> pending = pendingStaff(record.schoolId);
  // At most one entry per id waits: a later change replaces the earlier one, which is enough
  // because an entry carries the whole record.
  pending.removeIf([&record](const StaffProfile& s) { return s.id == record.id; });
  pending << record;
  _writeList(pendingKey(record.schoolId), pending);
}

// ---- Staff ID codes

StaffProfile StaffFirestoreService::_withFreeCode(const StaffProfile& record,
                                                  const QList<StaffProfile>& stored) {
  const QString code = record.staffIdCode;
  // The record's own stored copy does not count as a holder, otherwise every record already saved
  // would lose its code.
  const bool taken = !code.isEmpty() && std::any_of(stored.begin(), stored.end(), [&](const StaffProfile& s) {
    return s.id != record.id && s.staffIdCode == code;
  });
  if (!taken) return record;
  // In a code such as ABC-STF-2026-007 the marker is at 3 and the last dash at 12, so the year is
  // the 12 - 3 - 5 = 4 characters from position 8, "2026", and the prefix is "ABC". Searching from
  // the end keeps a prefix that itself contains "-STF-" whole.
  const qsizetype marker = code.lastIndexOf(QStringLiteral("-STF-"));
  const qsizetype yearEnd = code.lastIndexOf(QLatin1Char('-'));
  bool yearOk = false;
  const int year = marker < 0 ? 0 : code.mid(marker + 5, yearEnd - marker - 5).toInt(&yearOk);
  if (!yearOk) return record;  // not a code this program made: left as it is
  const QString prefix = code.left(marker);
  QStringList codes;
  for (const StaffProfile& s : stored) codes << s.staffIdCode;
  const QString next =
      StaffIdGenerator::generate(prefix, StaffIdGenerator::nextSequence(codes, prefix, year), year);
  StaffProfile redrawn = record.copyWith({.staffIdCode = next});
  // The employee id and the QR payload follow the new code only if they were derived from the old
  // one; values entered separately stay as they are.
  if (record.employeeId == StaffIdGenerator::employeeIdOf(code))
    redrawn.employeeId = StaffIdGenerator::employeeIdOf(next);
  if (record.qrPayload == code) redrawn.qrPayload = next;
  AppLogger::info(QStringLiteral("staff ID code %1 is taken, %2 drawn instead").arg(code, next), kStaffTag);
  return redrawn;
}

QCoro::Task<StaffProfile> StaffFirestoreService::_checkedNewCode(StaffProfile record) {
  // A record without a code has nothing to collide with.
  if (record.staffIdCode.isEmpty()) co_return record;
  const cloud::CollectionReference staff = _staff(record.schoolId);
  // The query for the one code is the usual case and reads few documents. The whole collection is
  // read only when the code is taken, because drawing the next number needs all stored codes.
  try {
    const cloud::QuerySnapshot holders =
        co_await staff.whereEqualTo(QStringLiteral("staffIdCode"), record.staffIdCode).get();
    const bool taken =
        std::any_of(holders.docs().begin(), holders.docs().end(),
                    [&record](const cloud::DocumentSnapshot& d) { return d.id() != record.id; });
    if (!taken) co_return record;
    const cloud::QuerySnapshot all = co_await staff.get();
    co_return _withFreeCode(record, _recordsOf(all));
  } catch (const std::exception& e) {
    // Unreadable now: the check is made again when the pending entry is sent.
    AppLogger::info(QStringLiteral("staff ID code not checked: ") + staffErrorText(e), kStaffTag);
  }
  co_return record;
}

// ---- Reads

QList<StaffProfile> StaffFirestoreService::_recordsOf(const cloud::QuerySnapshot& snapshot) {
  QList<StaffProfile> staff;
  for (const cloud::DocumentSnapshot& doc : snapshot.docs()) {
    try {
      staff << StaffProfile::fromFirestore(doc.data(), doc.id());
    } catch (const std::exception& e) {
      // One malformed record must not hide the whole staff.
      AppLogger::warning(QStringLiteral("staff record %1 skipped: %2").arg(doc.id(), staffErrorText(e)),
                         kStaffTag);
    }
  }
  sortStaffByName(staff);
  return staff;
}

// Returns the merged cloud list and refreshes the cache with it, or returns the cache when the
// read fails. A failed read is only logged, so the caller cannot see that the list may be old.
QCoro::Task<QList<StaffProfile>> StaffFirestoreService::fetchStaff(QString schoolId) {
  const cloud::CollectionReference staff = _staff(schoolId);
  const kit::Alive alive = m_tasks.alive();
  co_await _ensureKey();
  std::optional<cloud::QuerySnapshot> snapshot;
  try {
    snapshot = co_await staff.get();
  } catch (const std::exception& e) {
    AppLogger::warning(QStringLiteral("fetch failed, using cache: ") + staffErrorText(e), kStaffTag);
  }
  if (!alive) co_return QList<StaffProfile>();
  if (!snapshot) co_return cachedStaff(schoolId);
  // What waits to be sent stays listed (and counted by the next staff ID code) until it is stored.
  const QList<StaffProfile> list = staffOverlaid(_recordsOf(*snapshot), pendingStaff(schoolId));
  // The cache is replaced, not added to, so records deleted elsewhere disappear from it here.
  _writeList(cacheKey(schoolId), list);
  co_return list;
}

QCoro::Task<QList<StaffProfile>> StaffFirestoreService::fetchTeachers(QString schoolId) {
  const QList<StaffProfile> staff = co_await fetchStaff(std::move(schoolId));
  QList<StaffProfile> teachers;
  for (const StaffProfile& s : staff) {
    // Filtered after the fetch, so that the cache keeps the whole staff and not just the teachers.
    if (s.type == StaffType::teacher) teachers << s;
  }
  co_return teachers;
}

kit::BroadcastStream<QList<StaffProfile>> StaffFirestoreService::watchStaff(const QString& schoolId) {
  kit::BroadcastStream<QList<StaffProfile>> stream;
  auto publish = stream.sink();
  // The slot both hooks share: the first puts the running watch in, the second stops and clears
  // it. Each start makes a new watch, so late results of a stopped one cannot mix with its
  // successor's.
  auto current = std::make_shared<std::shared_ptr<StaffWatch>>();
  const kit::Alive alive = m_tasks.alive();
  stream.setHooks(
      [this, alive, schoolId, publish, current] {
        if (!alive) return;
        auto watch = std::make_shared<StaffWatch>();
        watch->schoolId = schoolId;
        watch->publish = publish;
        *current = watch;
        // The coroutine takes everything as parameters and captures nothing. Parameters are copied
        // into its frame, while captures would live in the lambda object, which is gone once the
        // hook returns and the coroutine is still suspended.
        auto start = [](StaffFirestoreService* self, kit::Alive alive,
                        std::shared_ptr<StaffWatch> watch) -> QCoro::Task<> {
          co_await self->_ensureKey();
          // Listening may have ended while the key was loading. Without this test a cloud listener
          // would be registered after the second hook had already run, and nothing would remove
          // it.
          if (!alive || watch->stopped) co_return;
          // Gives the listener the cached list at once, before the first snapshot arrives; without
          // a cache that is an empty list.
          watch->publish(self->cachedStaff(watch->schoolId));
          std::optional<cloud::CollectionReference> staff;
          try {
            staff = self->_staff(watch->schoolId);
          } catch (const std::exception& e) {
            AppLogger::warning(QStringLiteral("live read failed, using cache: ") + staffErrorText(e),
                               kStaffTag);
            co_return;
          }
          // The watch owns the registration whose callback this is, so a shared pointer in the
          // callback could keep both alive through each other.
          std::weak_ptr<StaffWatch> weak = watch;
          watch->registration = staff->snapshots(
              [self, alive, weak](const cloud::QuerySnapshot& snapshot) {
                const std::shared_ptr<StaffWatch> w = weak.lock();
                if (!w || w->stopped || !alive) return;
                w->results.push_back(snapshot);
                // A run already under way will reach the snapshot just queued. A second run would
                // let two coroutines send the same pending entries side by side.
                if (w->draining) return;
                w->draining = true;
                self->_startDrain(w);
              },
              [](const cloud::CloudException& e) {
                AppLogger::warning(QStringLiteral("live read failed, using cache: ") + e.message(),
                                   kStaffTag);
              });
        };
        m_tasks.spawn(start(this, alive, watch), QStringLiteral("StaffFirestoreService.watchStaff"));
      },
      [current] {
        // Marking the watch as stopped comes before dropping it, because a drain may still hold
        // its own pointer and checks the flag before it publishes.
        if (!*current) return;
        (*current)->stopped = true;
        (*current)->registration.remove();
        current->reset();
      });
  return stream;
}

void StaffFirestoreService::_startDrain(std::shared_ptr<StaffWatch> watch) {
  m_tasks.spawn(_drainWatch(std::move(watch)), QStringLiteral("StaffFirestoreService.watchStaff"));
}

// Handles the queued snapshots one after another in their order of arrival. Each is cached, used
// to send pending entries, and then published.
QCoro::Task<> StaffFirestoreService::_drainWatch(std::shared_ptr<StaffWatch> watch) {
  const kit::Alive alive = m_tasks.alive();
  while (!watch->results.empty() && !watch->stopped) {
    const cloud::QuerySnapshot snapshot = watch->results.front();
    watch->results.pop_front();
    // The try block is inside the loop, so a snapshot that fails is logged and the next one is
    // still handled.
    try {
      co_await _ensureKey();
      if (!alive) co_return;
      const QList<StaffProfile> live = _recordsOf(snapshot);
      // Written before the sending starts, so the cache is already up to date if the service goes
      // away while the writes are awaited.
      _writeList(cacheKey(watch->schoolId), staffOverlaid(live, pendingStaff(watch->schoolId)));
      co_await _sendPending(watch->schoolId, live);
      if (!alive) co_return;
      // The pending list is read again because _sendPending may have shortened it or given an
      // entry another code. Entries just sent can be missing from this list until the snapshot
      // that contains them, since live was taken before.
      if (!watch->stopped) watch->publish(staffOverlaid(live, pendingStaff(watch->schoolId)));
    } catch (const std::exception& e) {
      AppLogger::warning(QStringLiteral("live read failed, using cache: ") + staffErrorText(e), kStaffTag);
    }
  }
  // Nothing is awaited between the loop's last test and this line, so a snapshot arriving later on
  // this thread finds draining false and starts a new run.
  watch->draining = false;
}

// Each entry is merged into the document of its own id in its own school; one that never reached the
// cloud is checked for a staff ID code taken meanwhile. What the list holds afterwards is what it holds
// now less the entries sent: failures stay, entries put in meanwhile stay, deleted ones stay gone.
QCoro::Task<> StaffFirestoreService::_sendPending(QString schoolId, QList<StaffProfile> live) {
  const QList<StaffProfile> sending = pendingStaff(schoolId);
  if (sending.isEmpty()) co_return;
  const kit::Alive alive = m_tasks.alive();
  // The entry as it was read, the form that was written, which may carry another code, and whether
  // the write succeeded. The first is needed to find the entry again in the list afterwards.
  struct Sent {
    StaffProfile entry;
    StaffProfile written;
    bool stored = false;
  };
  QList<Sent> sent;
  QList<StaffProfile> known = live;
  for (const StaffProfile& entry : sending) {
    // An entry whose id is already in the cloud is a change to a known record and keeps its code;
    // only a new one may be given another.
    const bool stored =
        std::any_of(live.begin(), live.end(), [&](const StaffProfile& s) { return s.id == entry.id; });
    Sent outcome{entry, stored ? entry : _withFreeCode(entry, known), false};
    try {
      requireStaffSegment(entry.id, "staff id");
      const cloud::DocumentReference doc = _staff(entry.schoolId).doc(entry.id);
      co_await doc.set(outcome.written.toFirestore(), cloud::SetOptions::merged());
      outcome.stored = true;
    } catch (const std::exception& e) {
      AppLogger::warning(QStringLiteral("pending write failed, kept: ") + staffErrorText(e), kStaffTag);
    }
    if (!alive) co_return;
    // Each handled entry joins the known records even if its write failed. If two entries made
    // offline carry the same code, the first keeps it, and the second then finds it taken and
    // draws another.
    known.removeIf([&entry](const StaffProfile& s) { return s.id == entry.id; });
    known << outcome.written;
    sent << outcome;
  }
  QList<StaffProfile> kept;
  for (const StaffProfile& entry : pendingStaff(schoolId)) {
    // The whole record is compared, not just the id. An entry edited while its older form was
    // being sent no longer matches and stays for the next round.
    const auto it =
        std::find_if(sent.begin(), sent.end(), [&entry](const Sent& s) { return s.entry == entry; });
    if (it == sent.end()) {
      kept << entry;
    } else if (!it->stored) {
      // Kept in the form with the redrawn code, so that the next attempt starts from that code and
      // not from the one found taken.
      kept << it->written;
    }
  }
  _writeList(pendingKey(schoolId), kept);
}

// ---- Writes

QCoro::Task<QString> StaffFirestoreService::saveStaff(StaffProfile record) {
  const cloud::CollectionReference staff = _staff(record.schoolId);
  const bool created = record.id.isEmpty();
  // An empty id means a new record. The document id is drawn on the client, so the record can be
  // cached and queued under its final id before the server has answered.
  if (created) {
    record = record.copyWith({.id = staff.doc().id()});
  } else {
    requireStaffSegment(record.id, "staff id");
  }
  const kit::Alive alive = m_tasks.alive();
  co_await _ensureKey();
  if (!alive) co_return record.id;
  // Cached before the cloud write, so that the change shows in local reads at once. If the code
  // check below redraws the code, the second call replaces this entry under the same id.
  _upsertCache(record);
  if (created) {
    const StaffProfile checked = co_await _checkedNewCode(record);
    if (!alive) co_return record.id;
    if (!(checked == record)) {
      record = checked;
      _upsertCache(record);
    }
  }
  cloud::Map data = record.toFirestore();
  // Set only for a new record. The write merges, so a later save without this field leaves the
  // stored creation time alone.
  if (created) data.insert(QStringLiteral("createdAt"), cloud::FieldValue::serverTimestamp());
  try {
    co_await staff.doc(record.id).set(data, cloud::SetOptions::merged());
  } catch (const std::exception& e) {
    AppLogger::warning(QStringLiteral("save offline-queued: ") + staffErrorText(e), kStaffTag);
    // Every kind of failure leads here, a refusal by the server as well as a lost connection. The
    // caller still gets the id and learns of the failure only through the log.
    if (alive) _putPending(record);
  }
  co_return record.id;
}

// Unlike saveStaff, this requires an id and does not check the staff ID code against other
// records. A failed write is queued in the same way.
QCoro::Task<> StaffFirestoreService::updateStaff(StaffProfile record) {
  const cloud::CollectionReference staff = _staff(record.schoolId);
  requireStaffSegment(record.id, "staff id");
  const kit::Alive alive = m_tasks.alive();
  co_await _ensureKey();
  if (!alive) co_return;
  _upsertCache(record);
  try {
    co_await staff.doc(record.id).set(record.toFirestore(), cloud::SetOptions::merged());
  } catch (const std::exception& e) {
    AppLogger::warning(QStringLiteral("update offline-queued: ") + staffErrorText(e), kStaffTag);
    if (alive) _putPending(record);
  }
}

// The order matters: the employee id is read while the record still exists, then the login goes,
// then the local entries, and the cloud document last. If the login cannot be removed, the
// exception leaves the record in place, so the deletion can be tried again.
QCoro::Task<> StaffFirestoreService::deleteStaff(QString schoolId, QString staffId) {
  const cloud::CollectionReference staff = _staff(schoolId);
  requireStaffSegment(staffId, "staff id");
  const kit::Alive alive = m_tasks.alive();
  co_await _ensureKey();
  if (!alive) co_return;
  const QString employeeId = co_await _employeeIdOf(schoolId, staffId);
  if (!alive) co_return;
  // A record without an employee id has no address a login could have been made under, so this
  // step is skipped.
  if (!employeeId.isEmpty()) co_await _removeLogin(staffLoginAddress(employeeId, schoolId));
  if (alive) {
    const auto same = [&staffId](const StaffProfile& s) { return s.id == staffId; };
    QList<StaffProfile> cached = cachedStaff(schoolId);
    cached.removeIf(same);
    _writeList(cacheKey(schoolId), cached);
    QList<StaffProfile> pending = pendingStaff(schoolId);
    // A pending entry left behind would be written by the next _sendPending and bring the deleted
    // record back.
    if (pending.removeIf(same) > 0) _writeList(pendingKey(schoolId), pending);
  }
  try {
    co_await staff.doc(staffId).remove();
  } catch (const std::exception& e) {
    AppLogger::warning(QStringLiteral("delete failed (will reappear on next sync): ") + staffErrorText(e),
                       kStaffTag);
    // The local entries are already gone at this point; the exception tells the caller that the
    // cloud still has the record.
    throw;
  }
}

QCoro::Task<QString> StaffFirestoreService::_employeeIdOf(QString schoolId, QString staffId) {
  // The cache answers without a request when it has the id; otherwise the document is read. A
  // failed read throws and so stops deleteStaff before it has removed anything.
  for (const StaffProfile& s : cachedStaff(schoolId)) {
    if (s.id == staffId && !s.employeeId.isEmpty()) co_return s.employeeId;
  }
  const cloud::DocumentSnapshot doc = co_await _staff(schoolId).doc(staffId).get();
  co_return doc.exists() ? StaffProfile::fromFirestore(doc.data(), doc.id()).employeeId : QString();
}

QCoro::Task<> StaffFirestoreService::_removeLogin(QString address) {
  try {
    co_await m_functions.deleteUserByEmail(address);
  } catch (const CallableException& e) {
    // No login was ever made for the record: nothing to remove.
    if (e.code() == QLatin1String("not-found")) co_return;
    AppLogger::warning(QStringLiteral("login not removed: ") + e.message(), kStaffTag);
    throw;
  }
}

QString staffLoginAddress(const QString& employeeId, const QString& schoolId) {
  return (employeeId + QLatin1Char('@') + schoolId + QStringLiteral(".staff.local")).toLower();
}

QCoro::Task<> StaffFirestoreService::markAttendance(QString schoolId, StaffAttendance attendance) {
  requireStaffSegment(schoolId, "school id");
  requireStaffSegment(attendance.staffId, "staff id");
  // Written without merging, so a second mark for the same day replaces the first entirely, its
  // note included. A failure goes to the caller and is not queued.
  co_await m_db
      .doc(QStringLiteral("schools/") + schoolId + QStringLiteral("/staff_attendance/") +
           attendance.documentId())
      .set(attendance.toFirestore());
}

QCoro::Task<QList<StaffAttendance>> StaffFirestoreService::fetchAttendance(QString schoolId,
                                                                           kit::LocalDateTime day) {
  requireStaffSegment(schoolId, "school id");
  // The range includes the start of the day and excludes the start of the next, so a mark made
  // exactly at midnight belongs to one day only.
  const kit::LocalDateTime start = day.date();
  const cloud::QuerySnapshot snapshot =
      co_await m_db.collection(QStringLiteral("schools/") + schoolId + QStringLiteral("/staff_attendance"))
          .where(QStringLiteral("date"), cloud::Op::GreaterOrEqual,
                 cloud::Timestamp::fromMicros(start.toUtcMicros()))
          .where(QStringLiteral("date"), cloud::Op::Less,
                 cloud::Timestamp::fromMicros(start.addDays(1).toUtcMicros()))
          .get();
  QList<StaffAttendance> marks;
  for (const cloud::DocumentSnapshot& doc : snapshot.docs()) {
    try {
      marks << StaffAttendance::fromFirestore(doc.data());
    } catch (const std::exception& e) {
      AppLogger::warning(QStringLiteral("presence record %1 skipped: %2").arg(doc.id(), staffErrorText(e)),
                         kStaffTag);
    }
  }
  co_return marks;
}

QCoro::Task<QString> StaffFirestoreService::requestLeave(QString schoolId, QString staffId, QString staffName,
                                                         QDate first, QDate last, QString reason) {
  requireStaffSegment(schoolId, "school id");
  requireStaffSegment(staffId, "staff id");
  // Trimmed before the test, so that a reason made only of spaces is refused too.
  reason = reason.trimmed();
  if (reason.isEmpty()) throw std::invalid_argument("a leave request needs a reason");
  // A leave of one day, with first equal to last, is allowed.
  if (!first.isValid() || !last.isValid() || last < first)
    throw std::invalid_argument("a leave cannot end before it starts");
  const auto day = [](QDate date) {
    return cloud::Timestamp::fromMicros(kit::LocalDateTime::fromQDate(date).toUtcMicros());
  };
  const cloud::Map request{{"staffId", staffId},
                           {"staffName", staffName},
                           {"fromDate", day(first)},
                           {"toDate", day(last)},
                           {"reason", reason},
                           {"status", LeaveStatusX::name(LeaveStatus::pending)},
                           {"createdAt", cloud::FieldValue::serverTimestamp()}};
  const cloud::DocumentReference ref =
      co_await m_db.collection(QStringLiteral("schools/") + schoolId + QStringLiteral("/staff_leaves"))
          .add(request);
  co_return ref.id();
}

kit::BroadcastStream<StaffLeavesFeed> StaffFirestoreService::watchLeaves(const QString& schoolId) const {
  kit::BroadcastStream<StaffLeavesFeed> stream;
  auto publish = stream.sink();
  std::optional<cloud::Query> leaves;
  try {
    // This method does not throw for an unusable school id: it returns a stream that delivers the
    // message as a feed with an error, so that the listener handles one kind of failure.
    requireStaffSegment(schoolId, "school id");
    leaves = m_db.collection(QStringLiteral("schools/") + schoolId + QStringLiteral("/staff_leaves"))
                 .orderBy(QStringLiteral("fromDate"), true);
  } catch (const std::exception& e) {
    const QString message = staffErrorText(e);
    stream.setHooks([publish, message] { publish(StaffLeavesFeed{{}, message}); }, {});
    return stream;
  }
  auto registration = std::make_shared<cloud::ListenerRegistration>();
  // The hooks hold the query and not this service, so the stream does not depend on the service
  // staying alive. The registration is shared so that the second hook can remove what the first
  // one made.
  stream.setHooks(
      [query = *leaves, registration, publish] {
        *registration = query.snapshots(
            [publish](const cloud::QuerySnapshot& snap) {
              StaffLeavesFeed feed;
              for (const cloud::DocumentSnapshot& doc : snap.docs()) {
                try {
                  feed.leaves << StaffLeave::fromFirestore(doc.data());
                } catch (const std::exception& e) {
                  AppLogger::warning(
                      QStringLiteral("leave record %1 skipped: %2").arg(doc.id(), staffErrorText(e)),
                      kStaffTag);
                }
              }
              publish(feed);
            },
            [publish](const cloud::CloudException& e) {
              // The feed sent on an error has no leaves; a listener that wants to go on showing
              // the earlier ones must keep them itself.
              publish(StaffLeavesFeed{{}, e.message()});
            });
      },
      [registration] { registration->remove(); });
  return stream;
}

// ---- Batches

StaffProfile StaffFirestoreService::profileOfRow(const StaffImportRow& row, const QString& schoolId,
                                                 const QString& code) {
  // The id stays empty here, because it is known only once bulkCreateStaff has drawn a document
  // for the row.
  StaffProfile s;
  s.schoolId = schoolId;
  s.employeeId = row.employeeId.trimmed();
  s.staffIdCode = code;
  s.name = row.name.trimmed();
  // A row of the teacher kind is a teacher whatever its designation says; for other rows the type
  // is derived from the designation.
  s.type = row.kind == PersonnelImportKind::teacher ? StaffType::teacher
                                                    : staffTypeFromDesignation(row.designation.value_or(QString()));
  // A missing or blank designation is filled with the English label of the type just set, so the
  // type must be assigned first.
  s.designation = row.designation.value_or(QString()).trimmed().isEmpty() ? StaffTypeX::englishLabel(s.type)
                                                                          : *row.designation;
  s.mobile = row.mobile.trimmed();
  s.email = row.email;
  s.gender = row.gender;
  s.dateOfBirth = row.dateOfBirth;
  s.qualification = row.qualification;
  s.subject = row.subject;
  s.aadhaar = row.aadhaar;
  s.address = row.address;
  s.experienceSummary = row.experience;
  s.bloodGroup = row.bloodGroup;
  s.photoUrl = row.photoUrl;
  s.classTeacherOf = row.classTeacherOf;
  s.emergencyContact = row.emergencyContact;
  s.salary = row.salary;
  // The same value as staffIdCode, which is how _withFreeCode recognises a payload that must
  // change along with the code.
  s.qrPayload = code;
  // 2020/06/15 reads as 2020-06-15; a day-first date does not read.
  if (row.joiningDate && !row.joiningDate->isEmpty()) {
    s.joiningDate = kit::LocalDateTime::parseLenient(
        QString(*row.joiningDate).replace(QLatin1Char('/'), QLatin1Char('-')));
  }
  return s;
}

QCoro::Task<StaffBulkCreateResult> StaffFirestoreService::bulkCreateStaff(QString batchId,
                                                                          QList<StaffImportRow> rows,
                                                                          QString schoolCode,
                                                                          QString schoolId) {
  const cloud::CollectionReference staff = _staff(schoolId);
  // The stored codes, read once, with every code this batch adds: each row draws the next number.
  QList<StaffProfile> working = co_await fetchStaff(schoolId);
  StaffBulkCreateResult result;
  // Rows are stored strictly one after another, since each code depends on those before it. A row
  // that fails is reported in the result and the rest go on; nothing is queued for later.
  for (const StaffImportRow& row : rows) {
    try {
      const int year = kit::LocalDateTime::now().year();
      QStringList codes;
      for (const StaffProfile& s : working) codes << s.staffIdCode;
      const QString code = StaffIdGenerator::generate(
          schoolCode, StaffIdGenerator::nextSequence(codes, schoolCode, year), year);
      StaffProfile record = profileOfRow(row, schoolId, code);
      const cloud::DocumentReference doc = staff.doc();
      cloud::Map data = record.toFirestore();
      data.insert(QStringLiteral("createdAt"), cloud::FieldValue::serverTimestamp());
      data.insert(QStringLiteral("importBatchId"), batchId);
      co_await doc.set(data);
      record.id = doc.id();
      // Added only after the write succeeded, so the number drawn for a failed row is not used up
      // and is open to the next row.
      working << record;
      result.add(CreatedStaffRecord{doc.id(), code, row});
    } catch (const std::exception& e) {
      result.fail(QStringLiteral("Row %1 (%2): %3").arg(row.rowIndex).arg(row.employeeId, staffErrorText(e)));
    }
  }
  co_return result;
}

QCoro::Task<int> StaffFirestoreService::rollbackImportBatch(QString schoolId, QStringList staffIds) {
  // Goes through deleteStaff for each id, so the logins and the local entries of the imported
  // staff are removed along with their documents.
  auto deleteOne = [this, schoolId](const QString& id) { return deleteStaff(schoolId, id); };
  co_return co_await countedDeletions(std::move(staffIds), deleteOne);
}

// ---- Providers

const kit::Provider<StaffFirestoreService> staffFirestoreServiceProvider{
    QStringLiteral("staffFirestoreServiceProvider"), [](kit::Ref& ref) {
      return std::make_shared<StaffFirestoreService>(ref.read(cloudAppProvider).firestore(),
                                                     ref.read(syncPayloadCryptoProvider),
                                                     ref.read(cloudFunctionsServiceProvider));
    }};

const kit::Family<kit::AsyncNotifier<QList<StaffProfile>>, QString> staffListStreamProvider{
    QStringLiteral("staffListStreamProvider"), [](kit::Ref& ref, const QString& schoolId) {
      using Staff = QList<StaffProfile>;
      auto notifier = std::make_shared<kit::AsyncNotifier<Staff>>();
      // The listener holds the notifier weakly, so the subscription does not keep it alive, and a
      // list arriving after it is gone is dropped.
      std::weak_ptr<kit::AsyncNotifier<Staff>> weak = notifier;
      kit::BroadcastStream<Staff> source = ref.read(staffFirestoreServiceProvider).watchStaff(schoolId);
      auto subscription = std::make_shared<kit::Subscription>(source.listen([weak](const Staff& staff) {
        if (auto n = weak.lock()) n->setState(kit::AsyncValue<Staff>::data(staff));
      }));
      // The subscription is kept by this callback and cancelled on disposal, which ends the
      // listening that watchStaff started for it.
      ref.onDispose([subscription, source]() mutable { subscription->cancel(); });
      return notifier;
    }};
