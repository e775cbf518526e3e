/*
 * Registers a new school together with its principal's login. createSchoolWithPrincipal checks the
 * caller and the UDISE code, draws a school code, derives the ids from it, makes a temporary
 * password and sends it all in one callable request. When that fails, classify decides: a refusal
 * becomes a StateError, while an unreachable server turns the same data into a sync queue entry.
 * Both successful outcomes return the login data, and savedOffline tells them apart. The school
 * code comes from a transactional counter, or from the clock when access to the counter is denied.
 */
#include "core/school_context/data/school_onboarding_service.h"

#include "core/admin/domain/state_error.h"
#include "core/cloud/cloud_app_provider.h"
#include "core/cloud/document_reader.h"
#include "core/functions/cloud_functions_service.h"
#include "core/l10n/app_locale.h"
#include "core/logging/console_print.h"
#include "core/school_context/data/school_firestore_service.h"
#include "core/sync/sync_queue_service.h"

#include "cloud/cloud_app.h"
#include "cloud/crypto_util.h"
#include "cloud/firestore.h"
#include "kit/clock.h"
#include "kit/date_time.h"
#include "kit/json.h"

#include <exception>
#include <functional>
#include <optional>

// The service keeps references to the four objects read here, so they must outlive it.
const kit::Provider<SchoolOnboardingService> schoolOnboardingServiceProvider{
    "schoolOnboardingServiceProvider", [](kit::Ref& ref) {
      return std::make_shared<SchoolOnboardingService>(
          ref.read(schoolFirestoreServiceProvider), ref.read(cloudFunctionsServiceProvider),
          ref.read(cloudAppProvider).firestore(), ref.read(syncQueueServiceProvider));
    }};

namespace {

const QString kConsoleTag = QStringLiteral("[SchoolOnboarding] ");

void say(const QString& message) {
  consolePrint(kConsoleTag + message);
}

// The queue keeps the payload's member order; the record's maps hold text and yes/no values only.
kit::OrderedMap orderedPayload(const cloud::Map& map) {
  kit::OrderedMap out;
  for (const auto& [key, value] : map) out.insert(key, value.toVariant());
  return out;
}

// The server answered, or the request never reached it: only the latter may wait in the queue. A
// refusal queued as an offline save would be reported as a success and fail again at every sync run.
struct CallFailure {
  QString code;
  QString message;
  bool unreachable = false;
  bool fromClient = true;  // an answer or transport error of the callable client, not a local fault
};

// Rethrows the held exception to get its type back. A request that was never sent counts as
// unreachable whatever its cause and carries no code, so the caller logs it without one.
CallFailure classify(const std::exception_ptr& failure) {
  try {
    std::rethrow_exception(failure);
  } catch (const CallableException& e) {
    if (!e.sent()) return {QString(), e.message(), true, false};
    // Both conditions are needed: a 404 with "not-found" is taken as a function that is not
    // deployed and the school is queued, while "not-found" under another HTTP status stays a
    // refusal.
    const bool undeployed = e.httpStatus() == 404 && e.code() == QLatin1String("not-found");
    const bool down =
        e.code() == QLatin1String("unavailable") || e.code() == QLatin1String("deadline-exceeded");
    return {e.code(), e.message(), undeployed || down, true};
  } catch (const cloud::CloudException& e) {
    // Passed through by the client: the transport failed or timed out.
    return {e.code(), e.message(), true, true};
  }
  return {};  // only the two kinds above are ever held
}

// A missing key, a value that is not text and an empty text all give the fallback, so the result
// never loses a value that was sent with the request.
QString textAnswer(const QVariantMap& answer, const char* key, const QString& fallback) {
  const QVariant v = answer.value(QLatin1String(key));
  if (v.typeId() == QMetaType::QString && !v.toString().isEmpty()) return v.toString();
  return fallback;
}

}  // namespace

QCoro::Task<SchoolOnboardingResult> SchoolOnboardingService::createSchoolWithPrincipal(
    QString createdByName, QString createdByUid, School school, QString principalEmail) {
  // The add-school page admits only super administrators; the service that creates makes the same check.
  m_schools.requireSuperAdmin();

  std::optional<bool> udiseFree;
  std::optional<cloud::CloudException> udiseFailure;
  try {
    udiseFree = co_await m_schools.isUdiseUnique(school.udiseCode);
  } catch (const cloud::CloudException& e) {
    udiseFailure = e;
  }
  // A check that could not be made does not stop the save; only a definite "taken" does. The order
  // matters too: udiseFree holds a value only when no failure was caught, so it may be read only
  // in the second branch.
  if (udiseFailure) {
    say(QStringLiteral("UDISE check failed: ") + udiseFailure->code() + QLatin1Char(' ') +
        udiseFailure->message());
    say(QStringLiteral("Desktop — continuing save despite UDISE check failure"));
  } else if (!*udiseFree) {
    throw StateError(::tr("UDISE code already registered", "यह UDISE पहले से पंजीकृत है"));
  }

  // Drawn after the UDISE check, so a duplicate school uses up no number. Once drawn from the
  // counter, a number stays used even if the call below is refused, so gaps in the numbering are
  // normal.
  const QString schoolCode = co_await _nextSchoolCode();
  // The ids all follow from the code: SCH000042 gives the school id sch000042 and the login
  // principal_sch000042.
  const QString schoolId = schoolCode.toLower();
  const QString principalLoginId = QStringLiteral("principal_") + schoolId;
  const QString temporaryPassword = _tempPassword();

  say(QStringLiteral("Creating Principal Account via Cloud Function"));
  cloud::Map schoolData = school.toCallableMap();
  // Set after toCallableMap, so that the code, login and status decided here are sent rather than
  // what the caller's school carries.
  schoolData.insert(QStringLiteral("schoolCode"), schoolCode);
  schoolData.insert(QStringLiteral("principalLoginId"), principalLoginId);
  schoolData.insert(QStringLiteral("principalEmail"), principalEmail);
  schoolData.insert(QStringLiteral("profileComplete"), false);
  schoolData.insert(QStringLiteral("active"), true);
  schoolData.insert(QStringLiteral("status"), SchoolStatusX::name(SchoolStatus::active));
  schoolData.insert(QStringLiteral("createdByUid"), createdByUid);
  schoolData.insert(QStringLiteral("createdByName"), createdByName);

  std::optional<QVariantMap> answer;
  // C++ does not allow co_await inside a catch handler, and the offline path awaits the queue, so
  // the failure is carried out of the handlers. Exceptions of other types leave the method
  // directly.
  std::exception_ptr failure;
  try {
    answer = co_await m_functions.createSchoolWithPrincipal(
        schoolCode, schoolId, principalLoginId, principalEmail, temporaryPassword, schoolData.toVariantMap());
  } catch (const CallableException&) {
    failure = std::current_exception();
  } catch (const cloud::CloudException&) {
    failure = std::current_exception();
  }

  if (answer) {
    say(QStringLiteral("Cloud Function success — schoolId=") + schoolId);
    SchoolOnboardingResult result;
    // The server's values win over the ones sent, because the person who gets this result signs in
    // with what the server stored.
    result.schoolId = textAnswer(*answer, "schoolId", schoolId);
    result.schoolCode = schoolCode;
    result.principalLoginId = textAnswer(*answer, "principalLoginId", principalLoginId);
    result.principalEmail = principalEmail;
    result.temporaryPassword = textAnswer(*answer, "temporaryPassword", temporaryPassword);
    result.savedOffline = false;
    co_return result;
  }

  const CallFailure why = classify(failure);
  if (why.fromClient) {
    say(QStringLiteral("Cloud Function failed (") + why.code + QStringLiteral("): ") + why.message);
  } else {
    say(QStringLiteral("Cloud Function error: ") + why.message);
  }
  // From here on the server is known to be unreachable; a refusal must end above this point and
  // never reach the queue.
  if (!why.unreachable) throw StateError(why.message);

  say(QStringLiteral("Cloud Function unavailable — queueing school offline"));
  // The copy takes the code and ids already drawn, so the queued school matches the result
  // returned below.
  School queued = school;
  queued.id = schoolId;
  queued.schoolCode = schoolCode;
  queued.principalEmail = principalEmail;
  queued.principalLoginId = principalLoginId;
  queued.codePrefix = QStringLiteral("SCH");
  queued.status = SchoolStatus::active;
  queued.active = true;
  queued.profileComplete = false;
  queued.createdByUid = createdByUid;
  queued.createdByName = createdByName;

  kit::OrderedMap payload = orderedPayload(queued.toCallableMap());
  payload.insert(QStringLiteral("schoolCode"), queued.schoolCode);
  payload.insert(QStringLiteral("principalLoginId"), principalLoginId);
  payload.insert(QStringLiteral("principalEmail"), queued.principalEmail);
  // The same password is handed out in the result now, so the entry has to carry it for the
  // account to be created with it later.
  payload.insert(QStringLiteral("temporaryPassword"), temporaryPassword);
  payload.insert(QStringLiteral("savedOffline"), true);
  payload.insert(QStringLiteral("updatedAt"), kit::LocalDateTime::now().toIso8601());
  // Awaited before the result is built: if the queue fails, its error reaches the caller and no
  // offline save is reported.
  co_await m_queue.enqueue(schoolId, SyncEntityType::school, SyncOperation::create, payload, schoolId);
  say(QStringLiteral("School queued offline — ") + schoolCode);

  SchoolOnboardingResult result;
  result.schoolId = schoolId;
  result.schoolCode = schoolCode;
  result.principalLoginId = principalLoginId;
  result.principalEmail = principalEmail;
  result.temporaryPassword = temporaryPassword;
  result.savedOffline = true;
  co_return result;
}

// Reading and raising the counter in one transaction keeps two administrators who save at the same
// moment from drawing the same number. Cloud errors are held and handled after the try block,
// since the fallback has to be awaited.
QCoro::Task<QString> SchoolOnboardingService::_nextSchoolCode() {
  const cloud::DocumentReference counter = m_db.doc(QLatin1String(kCounterPath));
  std::optional<qint64> drawn;
  std::optional<cloud::CloudException> failure;
  // Built before the await: GCC 12 cannot await an expression that holds a braced list.
  std::function<QCoro::Task<qint64>(cloud::Transaction&)> draw =
      [counter](cloud::Transaction& tx) -> QCoro::Task<qint64> {
    // Firestore may run a transaction's function again when another client changes the counter
    // meanwhile, so it should do nothing but this read and the write.
    const cloud::DocumentSnapshot snap = co_await tx.get(counter);
    // Missing counts as 0; a counter that is no whole number is a type error (it would repeat codes).
    const qint64 value = DocumentReader(snap.data()).integer(QStringLiteral("value")).value_or(0);
    const qint64 next = value + 1;
    const cloud::Map data{{"value", next}};
    // Merged, so other fields of the counter document stay as they are.
    tx.set(counter, data, cloud::SetOptions::merged());
    co_return next;
  };
  try {
    drawn = co_await m_db.runTransaction<qint64>(draw);
  } catch (const cloud::CloudException& e) {
    failure = e;
  }
  // The padding only fills up and never cuts: 1 gives SCH000001 and 1000000 gives SCH1000000.
  if (drawn) co_return QStringLiteral("SCH") + QString::number(*drawn).rightJustified(6, QLatin1Char('0'));

  say(QStringLiteral("School code counter failed: ") + failure->code() + QLatin1Char(' ') +
      failure->message());
  // Only a denied permission switches to the clock-based code; another failure, such as
  // "unavailable", ends the creation with a StateError.
  if (failure->code() == QLatin1String("permission-denied")) {
    const QString code = co_await _offlineSchoolCode();
    say(QStringLiteral("Using offline school code: ") + code);
    co_return code;
  }
  if (!failure->message().isEmpty()) throw StateError(failure->message());
  throw StateError(::tr(QStringLiteral("Could not generate School ID (") + failure->code() + QLatin1Char(')'),
                        QStringLiteral("School ID जनरेट नहीं हो सका (") + failure->code() + QLatin1Char(')')));
}

QCoro::Task<QString> SchoolOnboardingService::_offlineSchoolCode() {
  qint64 millis = kit::Clock::instance().nowMicros() / 1000;
  for (;;) {
    // 1700000012345 gives SCH00012345. The eight digits left come round again after 100,000,000
    // ms, about 28 hours, so each candidate is looked up first.
    const QString code = QStringLiteral("SCH") + QString::number(millis).mid(5);
    bool taken = false;
    try {
      const cloud::DocumentSnapshot snap =
          co_await m_db.collection(QLatin1String(SchoolFirestoreService::kCollection))
              .doc(code.toLower())
              .get();
      taken = snap.exists();
    } catch (const cloud::CloudException&) {
      // A code that cannot be checked is taken as free: the server refuses it later if it is not.
    }
    if (!taken) co_return code;
    ++millis;
  }
}

QString SchoolOnboardingService::_tempPassword() {
  // I, O, l, 0 and 1 are missing from the sets, so the password can be read out and typed without
  // mixing them up.
  static const QString kUpper = QStringLiteral("ABCDEFGHJKLMNPQRSTUVWXYZ");
  static const QString kLower = QStringLiteral("abcdefghijkmnopqrstuvwxyz");
  static const QString kDigits = QStringLiteral("23456789");
  static const QString kSymbols = QStringLiteral("!@#$%&*-_=+?");
  static const QString kAll = kUpper + kLower + kDigits + kSymbols;
  const int size = static_cast<int>(kAll.size());
  // The sets hold 24, 25, 8 and 12 characters, 69 in all, which makes bound 207. Bytes 207 to 255
  // are skipped; keeping them would give the first 49 characters an extra chance.
  const int bound = 256 - 256 % size;  // rejection sampling keeps every character equally likely
  auto hasOneOf = [](const QString& text, const QString& set) {
    for (const QChar c : text) {
      if (set.contains(c)) return true;
    }
    return false;
  };
  for (;;) {
    QString out;
    while (out.size() < kTempPasswordLength) {
      // Twice the needed bytes usually suffice despite the skipped ones; if not, the outer loop
      // draws more.
      for (const char b : cloud::crypto::randomBytes(kTempPasswordLength * 2)) {
        // char may be signed, and a byte above 127 would then become a negative index.
        const int byte = static_cast<unsigned char>(b);
        if (byte < bound && out.size() < kTempPasswordLength) out += kAll.at(byte % size);
      }
    }
    // Redrawing the whole password keeps every valid password equally likely.
    if (hasOneOf(out, kUpper) && hasOneOf(out, kLower) && hasOneOf(out, kDigits) && hasOneOf(out, kSymbols)) {
      return out;
    }
  }
}
