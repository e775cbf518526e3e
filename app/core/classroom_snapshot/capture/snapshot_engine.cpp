/*
 * Builds one ClassroomSnapshot from the states held in the provider container, in a single pass
 * without suspending. A signed-in user and opened chapter paths are required, while school,
 * package and attendance may be missing and have fallbacks. The capturers supply the remaining
 * parts. Failures have two levels: an exception while reading attendance costs only that part,
 * whereas one from elsewhere gives up the whole snapshot.
 */
#include "core/classroom_snapshot/capture/snapshot_engine.h"

#include "core/attendance/attendance_provider.h"
#include "core/auth/session/auth_session_notifier.h"
#include "core/classroom_snapshot/capture/snapshot_capturers.h"
#include "core/classroom_snapshot/registries/current_chapter_registry_notifier.h"
#include "core/classroom_snapshot/runtime/chapter_runtime_link.h"
#include "core/logging/app_logger.h"
#include "core/school_context/selected_school/selected_school_provider.h"
#include "kit/async.h"
#include "kit/clock.h"
#include "kit/date_time.h"

#include <exception>

namespace {

const QString kSnapshotEngineTag = QStringLiteral("SnapshotEngine");

// The day's attendance figures; none when the attendance state cannot be read.
std::optional<AttendanceSnapshotSummary> captureAttendance(kit::ProviderContainer& container) {
  // Has its own try block so that an attendance failure does not reach the catch in capture, which
  // would discard the whole snapshot.
  try {
    const DailyAttendanceState& state = container.read(attendanceProvider).state();
    return AttendanceSnapshotSummary{.className = state.className,
                                     .presentCount = state.presentCount(),
                                     .totalMarked = state.totalMarked(),
                                     .submitted = state.isSubmitted};
  } catch (...) {
    AppLogger::debug(QStringLiteral("Attendance capture skipped: ") + kit::describeException(std::current_exception()),
                     kSnapshotEngineTag);
    return std::nullopt;
  }
}

// The school chosen on this computer: none while it loads, after a failed load and when none is chosen.
std::optional<School> captureChosenSchool(kit::ProviderContainer& container) {
  // There are two layers of absence: the pointer is null while there is no loaded value, and the
  // optional behind it is empty when no school is chosen. Both come out as nullopt.
  const std::optional<School>* school = container.read(selectedSchoolProvider).state().value();
  return school ? *school : std::nullopt;
}

}  // namespace

std::optional<ClassroomSnapshot> SnapshotEngine::capture(kit::ProviderContainer& container,
                                                         const QString& sessionId) const {
  try {
    const std::optional<AppUser>& user = container.read(authSessionProvider).state().user;
    // This and the missing paths below are ordinary outcomes, so they return without a log entry.
    if (!user) return std::nullopt;
    const std::optional<CurrentChapterPaths> paths = container.read(currentChapterRegistryProvider).state();
    if (!paths) return std::nullopt;
    const std::optional<School> school = captureChosenSchool(container);
    // Holding a shared pointer keeps the package alive while its metadata is read, whatever the
    // link does with its own.
    const std::shared_ptr<const LoadedChapterPackage> package =
        container.read(chapterRuntimeLinkProvider).state().package;
    std::optional<AttendanceSnapshotSummary> attendance = captureAttendance(container);

    // Without a chosen school the id comes from the user and the name stays empty. Without a
    // package the class comes from the user's profile, or is empty, and subject, chapter and
    // packageId stay unset. The checksum is not filled here: toStoredText computes it when the
    // record is written. Designated initializers must keep the order in which ClassroomSnapshot
    // declares its members.
    ClassroomSnapshot snapshot{
        .sessionId = sessionId,
        .schoolId = school ? school->id : user->schoolId,
        .schoolName = school ? school->name : QString(),
        .teacherId = user->uid,
        .teacherName = user->name,
        .className = package ? package->metadata().className : user->className.value_or(QString()),
        .subject = package ? package->metadata().subject : QString(),
        .chapter = package ? package->metadata().chapter : QString(),
        .pkgPath = paths->pkg,
        .pdfPath = paths->pdf,
        .packageId = package ? std::optional<QString>(package->sha256()) : std::nullopt,
        .timeline = TimelineSnapshotCapturer{}.capture(container),
        .voice = VoiceSnapshotCapturer{}.capture(container),
        .whiteboard = WhiteboardSnapshotCapturer{}.capture(container),
        .quiz = QuizSnapshotCapturer{}.capture(container),
        .camera = CameraSnapshotCapturer{}.capture(container),
        .window = WindowSnapshotCapturer{}.capture(container),
        .attendance = std::move(attendance),
        .savedAtIso = kit::LocalDateTime::fromMicrosSinceEpoch(kit::Clock::instance().nowMicros()).toIso8601(),
    };
    return snapshot;
  } catch (...) {
    // The exception is turned into an empty result, so a caller cannot tell a failure from a
    // missing user or chapter except by this log entry.
    AppLogger::error(QStringLiteral("Snapshot capture failed"), kSnapshotEngineTag,
                     kit::describeException(std::current_exception()));
    return std::nullopt;
  }
}
