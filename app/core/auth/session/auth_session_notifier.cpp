/*
 * Drives the login session from start-up through sign-in, sign-up, password change and sign-out,
 * and publishes the outcome as one AuthSessionState. A sign-in tries the identity client, then a
 * REST check, then the stored profile and password pair; the last two give an offline session,
 * which a background retry tries to turn into a full one. Operations that start or end a session
 * take a new epoch, and code resuming from a wait compares its own epoch with the current one, so
 * an overtaken operation cannot change the state. The alive token is tested first, because the
 * notifier itself may be gone by then. An optional message is text for the user; nullopt means
 * success or an overtaken call.
 */
#include "core/auth/session/auth_session_notifier.h"

#include "core/admin/services/user_management_service.h"
#include "core/auth/domain/sign_up_rules.h"
#include "core/auth/services/firebase_auth_service.h"
#include "core/auth/services/pin_auth_service.h"
#include "core/auth/services/user_profile_service.h"
#include "core/config/deployment_settings.h"
#include "core/functions/cloud_functions_service.h"
#include "core/l10n/app_locale.h"
#include "core/logging/app_logger.h"
#include "core/messaging/fcm_service.h"
#include "core/security/secure_store_provider.h"
#include "kit/async.h"

using namespace std::chrono_literals;

const kit::Provider<AuthSessionNotifier> authSessionProvider{
    "authSessionProvider",
    [](kit::Ref& ref) { return std::make_shared<AuthSessionNotifier>(ref.container()); }};

// Gives dependants a user that is never null. Because it watches the session provider, the value
// is built again when the session changes; while the state holds no user, the demo teacher stands
// in.
const kit::Provider<AppUser> currentUserProvider{
    "currentUserProvider", [](kit::Ref& ref) {
      const auto& state = ref.watch(authSessionProvider).state();
      return std::make_shared<AppUser>(state.user ? *state.user : demoTeacherProfile());
    }};

// Builds the fixed profile from constants alone, so it needs neither storage nor network. Its
// status is approved, like that of an ordinary admitted account.
AppUser demoTeacherProfile() {
  AppUser u;
  u.uid = QStringLiteral("demo_teacher");
  u.name = QStringLiteral("Demo Teacher");
  u.email = QStringLiteral("demo.teacher@lumora.local");
  u.role = UserRole::teacher;
  u.schoolId = QStringLiteral("school_001");
  u.className = QStringLiteral("Class_8");
  u.status = UserAccountStatus::approved;
  u.approvedBy = QStringLiteral("system");
  return u;
}

// An argument left as nullopt means "keep the present value", not "clear it". A user can therefore
// be replaced through this method but not removed, and copyWith(AuthPhase::loading) keeps both the
// user and the offline flag.
AuthSessionState AuthSessionState::copyWith(std::optional<AuthPhase> p, std::optional<AppUser> u,
                                            std::optional<bool> offline) const {
  AuthSessionState next = *this;
  if (p) next.phase = *p;
  if (u) next.user = std::move(u);
  if (offline) next.isOfflineSession = *offline;
  return next;
}

AuthSessionNotifier::AuthSessionNotifier(kit::ProviderContainer& container, kit::Clock* clock)
    : kit::Notifier<AuthSessionState>(AuthSessionState::initial()), m_container(container), m_clock(clock) {}

AuthSessionNotifier::~AuthSessionNotifier() {
  // A background retry waiting out its pause wakes now and, its session gone, ends.
  m_epochEnded.complete(kit::Unit{});
}

// Makes everything started under the old number stale. Completing the old future wakes a retry
// that is pausing between attempts, and the fresh future then serves the new epoch. The caller
// must keep the returned number and hand it to the steps it starts.
quint64 AuthSessionNotifier::_newEpoch() {
  m_epochEnded.complete(kit::Unit{});
  m_epochEnded = kit::Future<kit::Unit>();
  ++m_epoch;
  // The profile service counts its own generations. Moving that count together with the epoch
  // stops a profile load of the previous session from writing its result over the local copy of
  // the next one.
  m_container.read(userProfileServiceProvider).beginGeneration();
  return m_epoch;
}

// Tells a final answer about the account from a technical failure. With "wrong-password" the
// sign-in stops and shows the message; a code outside this list, such as "network-request-failed",
// lets it go on to the REST check.
bool AuthSessionNotifier::_isCredentialError(const QString& code) {
  return code == "wrong-password" || code == "invalid-credential" || code == "user-not-found" ||
         code == "invalid-email" || code == "user-disabled";
}

QString AuthSessionNotifier::blockedMessage(UserAccountStatus status) {
  switch (status) {
    case UserAccountStatus::suspended:
      return ::tr("This account is suspended. Contact your school administrator.",
                  "यह खाता निलंबित है। अपने स्कूल व्यवस्थापक से संपर्क करें।");
    case UserAccountStatus::rejected:
      return ::tr("This account was rejected. Contact your school administrator.",
                  "यह खाता अस्वीकृत है। अपने स्कूल व्यवस्थापक से संपर्क करें।");
    case UserAccountStatus::deactivated:
      return ::tr("This account is deactivated. Contact your school administrator.",
                  "यह खाता निष्क्रिय है। अपने स्कूल व्यवस्थापक से संपर्क करें।");
    default:
      return ::tr("This account is disabled. Contact your school administrator.",
                  "यह खाता अक्षम है। अपने स्कूल व्यवस्थापक से संपर्क करें।");
  }
}

// The common last step of the sign-in, sign-up and online restore paths. A stale epoch changes
// nothing and gives nullopt, the same answer as success, since an overtaken caller has nothing to
// tell the user. A blocked profile ends in the signed-out state and its message is returned.
std::optional<QString> AuthSessionNotifier::_enter(const AppUser& profile, bool offline, quint64 epoch) {
  if (!_current(epoch)) return std::nullopt;
  if (profile.isBlocked()) {
    setState(AuthSessionState::signedOut());
    return blockedMessage(profile.status);
  }
  setState(AuthSessionState{AuthPhase::authenticated, profile, offline});
  // A cached profile answered the sign-in: the server's copy, once the refresh behind it reads it,
  // decides the session's role and status.
  std::weak_ptr<int> alive = m_alive;
  // The listener outlives this call, so it holds a weak pointer and the epoch instead of relying
  // on the notifier still being there. After a sign-out or a newer sign-in the epoch differs and
  // the call does nothing.
  m_container.read(userProfileServiceProvider).setRefreshListener([this, alive, epoch](const AppUser& fresh) {
    if (alive.expired() || !_current(epoch)) return;
    const std::optional<AppUser>& now = state().user;
    // Only a changed role or status of the same user is worth a new state. A refresh that finds,
    // say, just a different name leaves the running session as it is, and so does one for another
    // uid.
    if (!now || now->uid != fresh.uid || (now->role == fresh.role && now->status == fresh.status)) return;
    // Set here, not through _enter: that would replace this listener while it runs.
    setState(fresh.isBlocked() ? AuthSessionState::signedOut()
                               : AuthSessionState{AuthPhase::authenticated, fresh, state().isOfflineSession});
  });
  _registerFcmQuietly(profile);
  return std::nullopt;
}

void AuthSessionNotifier::_registerFcmQuietly(const AppUser& profile) {
  // The values are passed as parameters and not captured: a coroutine copies its parameters into
  // its own frame, while the captures live in the lambda object, which is destroyed when this
  // method returns. The catch keeps a failed registration from disturbing the login.
  auto run = [](FcmService* fcm, QString uid) -> QCoro::Task<> {
    try {
      co_await fcm->registerForUser(uid);
    } catch (...) {
    }
  };
  m_tasks.spawn(run(&m_container.read(fcmServiceProvider), profile.uid), QStringLiteral("Auth"));
}

// --- restore ---

QCoro::Task<> AuthSessionNotifier::initialize() {
  // Start-up shows the initial state until the restore or the cache fallback sets another. Both
  // work under the single epoch taken here, so whichever finishes later may still replace the
  // other's result.
  setState(AuthSessionState::initial());
  const quint64 epoch = _newEpoch();
  const kit::Alive alive = m_tasks.alive();
  // The limit does not cancel the restore: whatever it reaches later is applied as well.
  auto restore =
      kit::Future<kit::Unit>::fromTask([](AuthSessionNotifier* self, quint64 e) -> QCoro::Task<kit::Unit> {
        co_await self->_restore(e);
        co_return kit::Unit{};
      }(this, epoch));
  bool done = false;
  // A timeout arrives as an empty optional and not as an exception, so this text is the right
  // reason unless the catch below overwrites it.
  QString why = QStringLiteral("timeout");
  try {
    done = (co_await kit::withTimeout(restore, 8s, _clock())).has_value();
  } catch (...) {
    why = kit::describeException(std::current_exception());
  }
  // A finished restore has already set the state itself. Only a timeout or an exception goes on to
  // the cache. If the restore is merely slow, the user gets the cached offline session after 8 s,
  // and a profile found later still turns it into an online one.
  if (!alive || done) co_return;
  AppLogger::warning(
      QStringLiteral("initialize failed (") + why + QStringLiteral(") — falling back to cache"),
      QStringLiteral("Auth"));
  co_await _restoreFromCacheOnly(epoch);
}

// Accepts the identity client's remembered user only if a token can be had and a profile is found;
// otherwise it ends in the cached session. The result is written to the state, not returned.
QCoro::Task<> AuthSessionNotifier::_restore(quint64 epoch) {
  const kit::Alive alive = m_tasks.alive();
  auto& firebase = m_container.read(firebaseAuthServiceProvider);
  const auto user = firebase.currentUser();
  if (!user) {
    co_await _restoreFromCacheOnly(epoch);
    co_return;
  }
  std::optional<QString> token;
  try {
    // The 6 s limit is shorter than the 8 s around the whole restore, so a token that hangs leaves
    // about 2 s to reach the cache here before the outer fallback starts.
    token = co_await kit::withTimeout(firebase.idToken(false), 6s, _clock());
    if (!token)
      AppLogger::info(QStringLiteral("currentUser present but no token: timeout"), QStringLiteral("Auth"));
  } catch (...) {
    AppLogger::warning(QStringLiteral("currentUser present but no token: ") +
                           kit::describeException(std::current_exception()),
                       QStringLiteral("Auth"));
  }
  // The order matters: _current reads a member, so it may run only once alive has shown that the
  // notifier still exists.
  if (!alive || !_current(epoch)) co_return;
  if (!token || token->isEmpty()) {
    AppLogger::info(
        QStringLiteral("token unusable — treating it as an offline session and signing in for real again"),
        QStringLiteral("Auth"));
    co_await _restoreFromCacheOnly(epoch);
    co_return;
  }
  const auto profile = co_await m_container.read(userProfileServiceProvider).fetchProfile(*user);
  if (!alive || !_current(epoch)) co_return;
  if (profile) {
    // The message for a blocked account is dropped, because no one is waiting for an answer at
    // start-up; _enter has already set the signed-out state.
    _enter(*profile, false, epoch);
    co_return;
  }
  // A remembered user without a profile cannot open a session, so the identity login is dropped
  // first. An error in doing so is ignored, since the cache decides the outcome either way.
  try {
    co_await firebase.signOut();
  } catch (...) {
  }
  if (!alive) co_return;
  co_await _restoreFromCacheOnly(epoch);
}

// Opens the session from the local profile copy alone. No copy, or a copy of a blocked account,
// means signed out. It sets the state directly and not through _enter, so neither the refresh
// listener nor push registration is set up here.
QCoro::Task<> AuthSessionNotifier::_restoreFromCacheOnly(quint64 epoch) {
  const kit::Alive alive = m_tasks.alive();
  const auto cached = co_await m_container.read(userProfileServiceProvider)._readCache();
  if (!alive || !_current(epoch)) co_return;
  if (!cached) {
    setState(AuthSessionState::signedOut());
    co_return;
  }
  if (cached->isBlocked()) {
    setState(AuthSessionState::signedOut());
    co_return;
  }
  setState(AuthSessionState{AuthPhase::authenticated, *cached, true});
  // The cached session is already visible when the stored credentials are read. Without a stored
  // pair it simply stays offline; with one, the background retry begins.
  const auto pair = co_await m_container.read(pinAuthServiceProvider).readCredentials();
  if (!alive || !_current(epoch)) co_return;
  if (pair) _forceFirebaseAuth(pair->email, pair->password, epoch);
}

// --- background retry ---

void AuthSessionNotifier::_forceFirebaseAuth(QString email, QString password, quint64 epoch) {
  auto run = [](AuthSessionNotifier* self, kit::Alive alive, QString mail, QString pw,
                quint64 e) -> QCoro::Task<> {
    // The retry has a purpose only while the same epoch is current and the session is still
    // offline. If a slow restore has meanwhile made it online, the epoch is unchanged but the last
    // condition stops the loop.
    auto belongs = [&] { return alive && self->_current(e) && self->state().isOfflineSession; };
    // Taken before the first wait, because _newEpoch completes the old future and then puts a
    // fresh one in the member. Reading the member later could mean waiting on the wrong epoch.
    const kit::Future<kit::Unit> ended = self->m_epochEnded;
    for (int attempt = 1; attempt <= 5; ++attempt) {
      if (!belongs()) co_return;
      if (attempt > 1) {
        // Waits 2, 4, 6 and 8 s, or until the session ends, whichever comes first.
        co_await kit::withTimeout(ended, std::chrono::seconds((attempt - 1) * 2), self->_clock());
        if (!belongs()) co_return;
      }
      auto& firebase = self->m_container.read(firebaseAuthServiceProvider);
      try {
        // Clears what an earlier attempt or a remembered login left in the identity client, so the
        // sign-in below starts from nothing. A failure here does not use up the attempt.
        co_await firebase.signOut();
      } catch (...) {
      }
      if (!alive) co_return;
      try {
        const auto user = co_await kit::withTimeout(firebase.signInWithEmail(mail, pw), 12s, self->_clock());
        if (!alive) co_return;
        if (!user) {
          AppLogger::warning(QStringLiteral("plugin retry %1 failed: timeout").arg(attempt),
                             QStringLiteral("Auth"));
          continue;
        }
        AppLogger::info(QStringLiteral("real Firebase session established (try %1)").arg(attempt),
                        QStringLiteral("Auth"));
        if (!belongs()) {
          // The offline session ended meanwhile: never undo a sign-out with a late identity session.
          try {
            co_await firebase.signOut();
          } catch (...) {
          }
          co_return;
        }
        const auto profile = co_await self->m_container.read(userProfileServiceProvider).fetchProfile(*user);
        if (!belongs()) co_return;
        // The phase stays as it is and the offline flag is cleared. If no profile could be read,
        // the user already in the state is kept, so the session becomes online with the cached
        // profile.
        self->setState(self->state().copyWith(std::nullopt, profile ? profile : self->state().user, false));
        co_return;
      } catch (...) {
        if (!alive) co_return;
        AppLogger::warning(QStringLiteral("plugin retry %1 failed: ").arg(attempt) +
                               kit::describeException(std::current_exception()),
                           QStringLiteral("Auth"));
      }
    }
    AppLogger::warning(QStringLiteral("plugin never recovered — staying on REST/offline data"),
                       QStringLiteral("Auth"));
  };
  m_tasks.spawn(run(this, m_tasks.alive(), std::move(email), std::move(password), epoch), QStringLiteral("Auth"));
}

// --- sign-in ---

QCoro::Task<std::optional<QString>> AuthSessionNotifier::signIn(QString identifier, QString password) {
  // The identifier is trimmed but the password is taken exactly as typed, because spaces can be
  // part of it. Empty input returns before _newEpoch, so it disturbs neither the present session
  // nor work under way.
  const QString id = identifier.trimmed();
  if (id.isEmpty() || password.isEmpty()) co_return ::tr("Fill both boxes.", "दोनों खाने भरें।");
  const kit::Alive alive = m_tasks.alive();
  const quint64 epoch = _newEpoch();
  setState(state().copyWith(AuthPhase::loading));

  QString email;
  if (id.contains('@')) {
    email = id.toLower();
  } else {
    const QString digits = SignUpRules::mobileDigits(id);
    // Text without an @ must yield exactly ten digits; nine or eleven are refused here, before the
    // cloud function is asked.
    if (digits.size() != 10) {
      setState(state().copyWith(AuthPhase::unauthenticated));
      co_return ::tr("Enter your mobile number or email.", "अपना मोबाइल नंबर या ईमेल लिखें।");
    }
    const auto resolved = co_await _emailForMobile(digits);
    if (!alive || !_current(epoch)) co_return std::nullopt;
    if (!resolved) {
      setState(state().copyWith(AuthPhase::unauthenticated));
      co_return ::tr("No account for this mobile number — create a new one.",
                     "इस नंबर का कोई खाता नहीं — नया खाता बनाएँ।");
    }
    email = *resolved;
  }
  co_return co_await _signInWithEmail(email, password, epoch);
}

// Asks the cloud function which address belongs to a mobile number. A timeout, an exception, a
// value that is not text and a blank text all give nullopt; timeouts and exceptions also leave a
// line in the log.
QCoro::Task<std::optional<QString>> AuthSessionNotifier::_emailForMobile(QString digits) {
  auto& fn = m_container.read(cloudFunctionsServiceProvider);
  try {
    const auto answer = co_await kit::withTimeout(fn.resolveLoginEmail(digits), 8s, _clock());
    if (!answer) {
      AppLogger::warning(QStringLiteral("resolveLoginEmail failed: timeout"), QStringLiteral("Auth"));
      co_return std::nullopt;
    }
    const QVariant email = answer->value("email");
    if (email.typeId() != QMetaType::QString || email.toString().trimmed().isEmpty()) co_return std::nullopt;
    co_return email.toString().trimmed();
  } catch (...) {
    AppLogger::warning(
        QStringLiteral("resolveLoginEmail failed: ") + kit::describeException(std::current_exception()),
        QStringLiteral("Auth"));
    co_return std::nullopt;
  }
}

// Goes through three steps, each tried only when the one before gave no final answer. Wrong
// credentials reported by the identity client end it at once, and so does a REST success without
// any profile. The epoch comes from signIn, which has already set the loading phase.
QCoro::Task<std::optional<QString>> AuthSessionNotifier::_signInWithEmail(QString email, QString password,
                                                                          quint64 epoch) {
  const kit::Alive alive = m_tasks.alive();
  auto& vault = m_container.read(pinAuthServiceProvider);
  auto& firebase = m_container.read(firebaseAuthServiceProvider);
  auto& profiles = m_container.read(userProfileServiceProvider);
  // Read before anything is saved, so the offline step compares the typed password with the pair
  // stored by an earlier login and not with one this attempt wrote.
  const auto saved = co_await vault.readCredentials();
  if (!alive || !_current(epoch)) co_return std::nullopt;

  // Leaves the loading phase and passes the message on. The state is touched only while the epoch
  // is current, so a late failure cannot overwrite a newer attempt.
  auto fail = [&](const QString& message) -> std::optional<QString> {
    if (_current(epoch)) setState(state().copyWith(AuthPhase::unauthenticated));
    return message;
  };
  auto saveQuietly = [&vault](QString e, QString p) { vault.startSavingCredentials(std::move(e), std::move(p)); };

  // 1. The identity client.
  bool needRest = true;
  try {
    const auto user = co_await kit::withTimeout(firebase.signInWithEmail(email, password), 12s, _clock());
    if (!alive || !_current(epoch)) co_return std::nullopt;
    // Turns the timeout into an exception so that it takes the same way as other technical
    // failures: logged below, then on to the REST check.
    if (!user) throw std::runtime_error("sign-in timeout");
    saveQuietly(email, password);
    auto profile = co_await profiles.fetchProfile(*user);
    if (!alive || !_current(epoch)) co_return std::nullopt;
    if (!profile) {
      const auto cached = co_await profiles._readCache();
      if (!alive || !_current(epoch)) co_return std::nullopt;
      // The local copy may belong to whoever used the device before, so it counts only if its uid
      // is that of the account just signed in.
      if (cached && cached->uid == user->uid) profile = cached;
    }
    // Without a profile the try block ends normally and control goes on to the REST check, which
    // may read the document another way.
    if (profile) co_return _enter(*profile, false, epoch);
  } catch (const IdentityException& e) {
    if (!alive || !_current(epoch)) co_return std::nullopt;
    if (_isCredentialError(e.code())) co_return fail(FirebaseAuthService::firebaseErrorMessage(e));
    AppLogger::warning(QStringLiteral("plugin login failed (") + e.code() + QStringLiteral(") — trying REST"),
                       QStringLiteral("Auth"));
  } catch (...) {
    if (!alive || !_current(epoch)) co_return std::nullopt;
    AppLogger::warning(QStringLiteral("plugin login threw (") +
                           kit::describeException(std::current_exception()) +
                           QStringLiteral(") — trying REST"),
                       QStringLiteral("Auth"));
  }
  (void)needRest;

  // 2. The REST check.
  const auto accountId = co_await firebase.restVerifyCredentials(email, password);
  if (!alive || !_current(epoch)) co_return std::nullopt;
  if (accountId) {
    saveQuietly(email, password);
    std::optional<AppUser> profile;
    if (firebase.restIdToken) {
      try {
        const auto fields = co_await firebase.fetchFirestoreDocumentViaRest(
            *firebase.restIdToken, QStringLiteral("users/") + *accountId);
        if (!alive || !_current(epoch)) co_return std::nullopt;
        // Besides decoding the fields, this call stores the profile as the local copy, so a later
        // offline start can use it. An exception while reading leaves profile empty and the cache
        // is tried next.
        if (fields) profile = co_await profiles.userFromRestDocument(*accountId, *fields);
      } catch (...) {
      }
      if (!alive || !_current(epoch)) co_return std::nullopt;
    }
    if (!profile) {
      const auto cached = co_await profiles._readCache();
      if (!alive || !_current(epoch)) co_return std::nullopt;
      if (cached && cached->uid == *accountId) profile = cached;
    }
    if (!profile) {
      co_return fail(
          ::tr("Account has no profile — contact Lumora.", "इस खाते की प्रोफ़ाइल नहीं मिली — Lumora से संपर्क करें।"));
    }
    // The session is marked offline although the server answered, because the identity client
    // still has no login. That mark is also what the retry started next requires; without it the
    // loop would stop at its first check.
    if (auto refused = _enter(*profile, true, epoch)) co_return refused;
    _forceFirebaseAuth(email, password, epoch);
    co_return std::nullopt;
  }

  // 3. Offline entry: only when the identity service could not be reached at all.
  if (!firebase.restAnswered) {
    const auto cached = co_await profiles._readCache();
    if (!alive || !_current(epoch)) co_return std::nullopt;
    // Three things must agree: the cached profile and the saved pair both belong to this address,
    // and the typed password equals the saved one. The constant-time comparison does not reveal
    // through its duration how much of the password matched.
    if (cached && cached->email.toLower() == email && saved && saved->email.toLower() == email &&
        constantTimeEquals(saved->password, password)) {
      if (auto refused = _enter(*cached, true, epoch)) co_return refused;
      _forceFirebaseAuth(email, password, epoch);
      co_return std::nullopt;
    }
  }
  co_return fail(firebase.lastRestError.value_or(
      ::tr("Could not log in. Check your internet.", "लॉगिन नहीं हो सका — इंटरनेट जाँचें।")));
}

// --- sign-up ---

QCoro::Task<std::optional<QString>> AuthSessionNotifier::signUp(QString chosenClass, QString email,
                                                                QString mobile, QString name,
                                                                QString password, bool retryAfterRelease) {
  // The input is cleaned and checked before a new epoch is taken, so a refused form leaves the
  // present session and running work untouched.
  const QString trimmedName = name.trimmed();
  const QString digits = SignUpRules::mobileDigits(mobile);
  const QString mail = email.trimmed().toLower();
  if (!SignUpRules::isName(trimmedName)) co_return ::tr("Enter your name.", "अपना नाम लिखें।");
  if (!SignUpRules::isMobile(digits)) {
    co_return ::tr("Enter a 10-digit mobile number.", "10 अंकों का मोबाइल नंबर लिखें।");
  }
  if (!SignUpRules::isEmail(mail)) co_return ::tr("Enter a valid email.", "सही ईमेल लिखें।");
  if (!SignUpRules::isPassword(password)) {
    co_return ::tr("Password must be at least 6 characters.", "पासवर्ड कम से कम 6 अक्षर का रखें।");
  }
  // An address of the master list always gets the super-administrator profile: a public
  // account must never be made for it.
  if (m_container.read(deploymentSettingsProvider).isMasterSuperAdmin(mail)) {
    co_return ::tr("This email cannot be used for a new account.", "इस ईमेल से नया खाता नहीं बन सकता।");
  }

  const kit::Alive alive = m_tasks.alive();
  const quint64 epoch = _newEpoch();
  setState(state().copyWith(AuthPhase::loading));
  auto& firebase = m_container.read(firebaseAuthServiceProvider);
  auto fail = [&](const QString& message) -> std::optional<QString> {
    if (_current(epoch)) setState(state().copyWith(AuthPhase::unauthenticated));
    return message;
  };
  const QString taken = ::tr(
      "This email already has an account. Tap \"Log in\" — or use \"Forgot password?\" to set a new "
      "password.",
      "इस ईमेल का खाता पहले से है। \"लॉगिन\" दबाएँ — या \"पासवर्ड भूल गए?\" से नया पासवर्ड बनाएँ।");

  try {
    const cloud::User user = co_await firebase.registerWithEmail(mail, password);
    if (!alive || !_current(epoch)) co_return std::nullopt;
    if (user.uid.isEmpty()) co_return fail(::tr("Could not create the account.", "खाता नहीं बन सका।"));
    try {
      // The display name is only an extra: the name is also stored in the profile below, so a
      // failure here does not stop the sign-up.
      co_await firebase.updateDisplayName(trimmedName);
    } catch (...) {
    }
    if (!alive || !_current(epoch)) co_return std::nullopt;
    AppUser profile;
    profile.uid = user.uid;
    profile.name = trimmedName;
    profile.email = mail;
    profile.role = UserRole::publicUser;
    profile.schoolId = QStringLiteral("lumora_open");
    profile.className = chosenClass;
    profile.status = UserAccountStatus::approved;
    profile.mobile = digits;
    const bool saved = co_await m_container.read(userProfileServiceProvider).saveProfile(profile);
    if (!alive || !_current(epoch)) co_return std::nullopt;
    // A login without its profile is released by the next attempt with the same address.
    if (!saved) {
      co_return fail(::tr("Could not create the account. Check the internet.", "खाता नहीं बन सका — इंटरनेट जाँचें।"));
    }
    // The pair is stored before the session opens, and the wait makes it available for the next
    // offline start. At this point both the login and its profile exist in the cloud.
    co_await m_container.read(pinAuthServiceProvider).saveCredentials(mail, password);
    if (!alive || !_current(epoch)) co_return std::nullopt;
    co_return _enter(profile, false, epoch);
  } catch (const IdentityException& e) {
    if (!alive || !_current(epoch)) co_return std::nullopt;
    if (e.code() != "email-already-in-use") co_return fail(FirebaseAuthService::firebaseErrorMessage(e));
    // The first attempt falls out of the handler here, because C++ does not allow co_await inside
    // a catch block; the release request therefore runs after it. On the second attempt the flag
    // is false and the call ends with the message.
    if (!retryAfterRelease) co_return fail(taken);
  } catch (...) {
    if (!alive || !_current(epoch)) co_return std::nullopt;
    co_return fail(::tr("Could not create the account. Check the internet.", "खाता नहीं बन सका — इंटरनेट जाँचें।"));
  }

  // The address is taken: free it once if it belongs to an account that never got a profile.
  bool released = false;
  try {
    const auto answer = co_await kit::withTimeout(
        m_container.read(cloudFunctionsServiceProvider).releaseOrphanEmail(mail), 10s, _clock());
    if (!answer) throw std::runtime_error("timeout");
    // Only a real boolean true counts as released. A missing field or a text such as "true" is
    // treated as not released, and the user is told that the address is taken.
    released = answer->value("released").typeId() == QMetaType::Bool && answer->value("released").toBool();
  } catch (...) {
    AppLogger::warning(
        QStringLiteral("releaseOrphanEmail failed: ") + kit::describeException(std::current_exception()),
        QStringLiteral("Auth"));
  }
  if (!alive || !_current(epoch)) co_return std::nullopt;
  if (!released) co_return fail(taken);
  // Starts over with the original input, which is checked again and gets an epoch of its own.
  // Passing false limits this to one repeat, so an address that stays taken cannot cause endless
  // recursion.
  co_return co_await signUp(chosenClass, email, mobile, name, password, false);
}

// --- Google ---

QCoro::Task<std::optional<QString>> AuthSessionNotifier::signInWithGoogleReturning() {
  const kit::Alive alive = m_tasks.alive();
  const quint64 epoch = _newEpoch();
  setState(state().copyWith(AuthPhase::loading));
  auto& firebase = m_container.read(firebaseAuthServiceProvider);
  auto fail = [&](const QString& message) -> std::optional<QString> {
    if (_current(epoch)) setState(state().copyWith(AuthPhase::unauthenticated));
    return message;
  };
  try {
    const cloud::User user = co_await firebase.signInWithGoogle();
    if (!alive || !_current(epoch)) co_return std::nullopt;
    const auto profile = co_await m_container.read(userProfileServiceProvider).fetchProfile(user);
    if (!alive || !_current(epoch)) co_return std::nullopt;
    if (profile) co_return _enter(*profile, false, epoch);
    // The Google login succeeded but has no profile, so the identity session is closed again.
    // Otherwise the next start would find a remembered user for whom no session can be opened.
    co_await firebase.signOut();
    if (!alive) co_return std::nullopt;
    co_return fail(
        ::tr("This Google ID has no Lumora profile. Use \"Forgot password?\" with this email to set a "
             "password, then log in.",
             "इस Google खाते की Lumora प्रोफ़ाइल नहीं है। इसी ईमेल से \"पासवर्ड भूल गए?\" दबाकर पासवर्ड बनाएँ, फिर "
             "लॉगिन करें।"));
  } catch (const IdentityException& e) {
    if (!alive || !_current(epoch)) co_return std::nullopt;
    co_return fail(FirebaseAuthService::firebaseErrorMessage(e));
  } catch (...) {
    if (!alive || !_current(epoch)) co_return std::nullopt;
    co_return fail(::tr("Google sign-in failed. Use your mobile number instead.",
                        "Google लॉगिन नहीं हुआ — अपने मोबाइल नंबर से लॉगिन करें।"));
  }
}

// --- sign-out, password ---

QCoro::Task<> AuthSessionNotifier::signOut() {
  const kit::Alive alive = m_tasks.alive();
  _newEpoch();  // every restore, sign-in and retry still under way is now stale
  m_container.read(fcmServiceProvider).cancelSubscriptions();
  try {
    co_await m_container.read(firebaseAuthServiceProvider).signOut();
  } catch (...) {
  }
  if (!alive) co_return;
  co_await m_container.read(userProfileServiceProvider).clearCache();
  if (!alive) co_return;
  UserManagementService::clearCachedUsers();  // other people's e-mails and mobiles
  co_await m_container.read(pinAuthServiceProvider).clearCredentials();
  if (!alive) co_return;
  setState(AuthSessionState::signedOut());
}

// For callers that cannot wait: the sign-out runs as a task of this notifier's own scope.
void AuthSessionNotifier::startSignOut() {
  m_tasks.spawn(signOut(), QStringLiteral("Auth"));
}

// Changes the password at the identity service first and touches the vault only after success. A
// refusal therefore leaves the stored pair as it was, still matching the server.
QCoro::Task<std::optional<QString>> AuthSessionNotifier::changePassword(QString newPassword) {
  const kit::Alive alive = m_tasks.alive();
  // Copied before the first wait, because the state may hold another user, or none, by the time
  // the email is needed.
  const std::optional<AppUser> user = state().user;
  try {
    co_await m_container.read(firebaseAuthServiceProvider).updatePassword(newPassword);
  } catch (const IdentityException& e) {
    co_return FirebaseAuthService::firebaseErrorMessage(e);
  } catch (...) {
    co_return ::tr("Could not change the password.", "पासवर्ड नहीं बदल सका।");
  }
  if (!alive) co_return std::nullopt;
  // The vault only holds pairs the identity service accepts: the old password must no longer open an
  // offline session, and the new one must.
  auto& vault = m_container.read(pinAuthServiceProvider);
  const auto saved = co_await vault.readCredentials();
  if (!alive) co_return std::nullopt;
  // The address of the stored pair comes first, since that is what the offline sign-in compares;
  // the profile's address is the fallback. With neither, nothing is stored.
  const QString email = saved ? saved->email : (user ? user->email.toLower() : QString());
  if (!email.isEmpty()) co_await vault.saveCredentials(email, newPassword);
  co_return std::nullopt;
}

// Changes the password and then clears the must-change flag, in the cloud before the session. If
// the user has no such flag, it amounts to a plain password change.
QCoro::Task<std::optional<QString>> AuthSessionNotifier::replaceTemporaryPassword(QString newPassword) {
  const kit::Alive alive = m_tasks.alive();
  // Reads the present epoch instead of starting a new one, because the session goes on. If the
  // user signs out during a wait, the numbers differ and the flag of the ended session is left
  // alone.
  const quint64 epoch = m_epoch;
  const AuthSessionState at = state();
  if (at.phase != AuthPhase::authenticated || !at.user) co_return ::tr("Not signed in", "लॉगिन नहीं है");
  if (at.isOfflineSession) co_return offlinePasswordChangeMessage();
  const AppUser user = *at.user;
  const std::optional<QString> refused = co_await changePassword(newPassword);
  if (!alive) co_return std::nullopt;
  if (refused) co_return refused;
  if (!_current(epoch)) co_return std::nullopt;
  if (!user.mustChangePassword) co_return std::nullopt;
  const bool cleared = co_await m_container.read(userProfileServiceProvider).clearMustChangePassword(user);
  if (!alive || !_current(epoch)) co_return std::nullopt;
  // The new password is already valid here and only the flag could not be written. The session
  // keeps the flag, so calling this method again repeats both steps.
  if (!cleared) {
    co_return ::tr("Your password was changed, but it could not be recorded. Check the internet and try again.",
                   "आपका पासवर्ड बदल गया, पर यह दर्ज नहीं हो सका। इंटरनेट जाँचकर फिर कोशिश करें।");
  }
  AppUser done = user;
  done.mustChangePassword = false;
  // Only the user is replaced; the phase and the offline flag keep the values they have now.
  setState(state().copyWith(std::nullopt, done));
  co_return std::nullopt;
}

QString AuthSessionNotifier::offlinePasswordChangeMessage() {
  return ::tr("The password can be changed only online. Connect to the internet and try again, or log out.",
              "पासवर्ड सिर्फ़ ऑनलाइन बदला जा सकता है। इंटरनेट से जुड़कर फिर कोशिश करें, या लॉगआउट करें।");
}

// Hands the request to the identity service and returns its answer unchanged. It takes no epoch
// and sets no state, so a reset can be asked for without disturbing a session.
QCoro::Task<std::optional<QString>> AuthSessionNotifier::sendPasswordReset(QString email) {
  co_return co_await m_container.read(firebaseAuthServiceProvider).sendPasswordReset(email);
}
