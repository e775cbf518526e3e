/*
 * Puts photos on staff records, from a picked archive, from one image or from a list of addresses.
 * Each way checks the session first and then matches against the list fetchStaff gives. Image
 * bytes are uploaded to storage before the record is updated with the resulting address, while
 * given addresses go straight into the record. Every record change passes through updateStaff.
 */
#include "core/people/staff_photo_upload_service.h"

#include "core/people/import_checks.h"
#include "core/people/import_pipeline.h"
#include "core/people/staff_firestore_service.h"
#include "core/platform/app_plugins.h"
#include "core/storage/firebase_storage_service.h"
#include "core/storage/storage_policy_service.h"

#include <stdexcept>

namespace {

// The member's record with the photo, written in the school it was read from (the staff store writes
// into the school a record names, and an older record may name none).
StaffProfile withPhoto(const StaffProfile& member, const QString& url, const QString& schoolId) {
  StaffProfile::Changes changes;
  changes.photoUrl = url;
  StaffProfile out = member.copyWith(changes);
  out.schoolId = schoolId;
  return out;
}

}  // namespace

QCoro::Task<StaffPhotoUploadResult> StaffPhotoUploadService::bulkUploadZip(QString schoolId) {
  ImportPipeline::requireSignedIn(m_session());
  const std::optional<QString> path = co_await PhotoImport::pickArchive(m_plugins);
  // No archive picked is not an error: the caller gets an empty result, and no staff are read.
  if (!path) co_return StaffPhotoUploadResult{};
  QList<PhotoImport::Candidate> candidates =
      co_await PhotoImport::readCandidatesOnWorker(*path, StoragePolicyService::kMaxStaffPhotoBytes);
  StaffPhotoUploadResult result = co_await _processFiles(std::move(schoolId), std::move(candidates));
  co_return result;
}

QCoro::Task<StaffPhotoUploadResult> StaffPhotoUploadService::_processFiles(
    QString schoolId, QList<PhotoImport::Candidate> candidates) {
  QList<StaffProfile> staff = co_await m_staff.fetchStaff(schoolId);
  // _placePhoto takes its arguments by value, so the task it returns keeps its own copy of the
  // member and does not depend on the reference passed in here.
  auto place = [this, schoolId](QByteArray bytes, const StaffProfile& member) {
    return _placePhoto(std::move(bytes), schoolId, member);
  };
  StaffPhotoUploadResult result = co_await PhotoImport::placeCandidates<StaffPhotoUploadResult>(
      std::move(staff), std::move(candidates), &StaffPhotoUploadService::_matchStaff, place);
  co_return result;
}

std::optional<qsizetype> StaffPhotoUploadService::_matchStaff(const QList<StaffProfile>& staff,
                                                              const QString& key) {
  const QString keyDigits = ImportChecks::digits(key);
  for (qsizetype i = 0; i < staff.size(); ++i) {
    const StaffProfile& s = staff.at(i);
    // Only the record's side is lowered, so the key must already be in lower case to match an id
    // with letters.
    if (key == s.employeeId.toLower() || key == s.staffIdCode.toLower()) return i;
    // Every string ends with an empty one, so without the first test a key with no digits would
    // match the first member.
    if (!keyDigits.isEmpty() && ImportChecks::digits(s.mobile).endsWith(keyDigits)) return i;
  }
  return std::nullopt;
}

QCoro::Task<QString> StaffPhotoUploadService::uploadSinglePhoto(QByteArray bytes, QString schoolId,
                                                                QString staffId) {
  ImportPipeline::requireSignedIn(m_session());
  const QList<StaffProfile> staff = co_await m_staff.fetchStaff(schoolId);
  const std::optional<StaffProfile> member = PhotoImport::withId(staff, staffId);
  // Thrown before anything is uploaded, so an unknown id leaves no image in storage.
  if (!member) throw std::runtime_error(("Staff member not found: " + staffId).toStdString());
  QString url = co_await _placePhoto(std::move(bytes), std::move(schoolId), *member);
  co_return url;
}

QCoro::Task<QString> StaffPhotoUploadService::_placePhoto(QByteArray bytes, QString schoolId,
                                                          StaffProfile member) {
  // The upload comes first because the record needs its address; if it throws, the record stays as
  // it was. A failed cloud write of the record is queued by the staff service, so the link is sent
  // later.
  const QString url = co_await m_storage.uploadStaffPhoto(std::move(bytes), schoolId, member.id);
  co_await m_staff.updateStaff(withPhoto(member, url, schoolId));
  co_return url;
}

QCoro::Task<StaffPhotoUploadResult> StaffPhotoUploadService::mapPhotosFromUrls(QList<StaffPhotoAddress> entries,
                                                                               QString schoolId) {
  ImportPipeline::requireSignedIn(m_session());
  auto read = [this, schoolId] { return m_staff.fetchStaff(schoolId); };
  auto link = [this, schoolId](const StaffProfile& member, const QString& url) {
    return m_staff.updateStaff(withPhoto(member, url, schoolId));
  };
  StaffPhotoUploadResult result = co_await PhotoImport::linkAddresses<StaffPhotoUploadResult, StaffProfile>(
      std::move(entries), &StaffPhotoAddress::staffId, read, link);
  co_return result;
}

const kit::Provider<StaffPhotoUploadService> staffPhotoUploadServiceProvider{
    "staffPhotoUploadServiceProvider", [](kit::Ref& ref) {
      // The session is looked up at each call, not once here, so a later sign-in or sign-out is
      // noticed. The container is held by reference and must outlive the service.
      kit::ProviderContainer& container = ref.container();
      return std::make_shared<StaffPhotoUploadService>(
          ref.read(firebaseStorageServiceProvider), ref.read(staffFirestoreServiceProvider),
          ref.read(appPluginsProvider), [&container] { return container.read(authSessionProvider).state(); });
    }};
