#pragma once

#include "core/auth/domain/app_user.h"
#include "core/auth/domain/auth_phase.h"
#include "kit/async.h"
#include "kit/clock.h"
#include "kit/notifier.h"
#include "kit/provider.h"
#include "kit/task_scope.h"

#include <QCoroTask>
#include <QString>

#include <memory>
#include <optional>

// Where the session stands, who is signed in, and whether the session rests on the cached
// profile or the REST check alone (no live identity-client session).
struct AuthSessionState {
  AuthPhase phase = AuthPhase::loading;
  std::optional<AppUser> user;
  bool isOfflineSession = false;

  // Each field replaced only when given; nothing can be set back to absent this way.
  AuthSessionState copyWith(std::optional<AuthPhase> phase = std::nullopt,
                            std::optional<AppUser> user = std::nullopt,
                            std::optional<bool> isOfflineSession = std::nullopt) const;
  static AuthSessionState initial() { return {}; }
  static AuthSessionState signedOut() { return {AuthPhase::unauthenticated, std::nullopt, false}; }
  bool operator==(const AuthSessionState&) const = default;
};

// The one place that knows who is signed in: restore at start, sign-in by e-mail or mobile
// number, sign-up, sign-out, password change and reset. Never navigates: the router watches it.
class AuthSessionNotifier : public kit::Notifier<AuthSessionState> {
 public:
  explicit AuthSessionNotifier(kit::ProviderContainer& container, kit::Clock* clock = nullptr);
  ~AuthSessionNotifier() override;

  QCoro::Task<> initialize();
  // A message for the screen, or none on success.
  QCoro::Task<std::optional<QString>> signIn(QString identifier, QString password);
  QCoro::Task<std::optional<QString>> signUp(QString chosenClass, QString email, QString mobile, QString name,
                                             QString password, bool retryAfterRelease = true);
  QCoro::Task<std::optional<QString>> signInWithGoogleReturning();
  QCoro::Task<> signOut();
  // The same, not awaited: the session owns the sign-out.
  void startSignOut();
  QCoro::Task<std::optional<QString>> changePassword(QString newPassword);
  // The first sign-in of a login made with a temporary password: changes the password, then clears
  // the profile's mustChangePassword in the user's document and the local copy, and only then in the
  // session (the router then leaves "/set_password"). A failure at any step is the message, and no
  // flag is cleared. Needs a live identity session: an offline one gets a message and changes nothing.
  QCoro::Task<std::optional<QString>> replaceTemporaryPassword(QString newPassword);
  QCoro::Task<std::optional<QString>> sendPasswordReset(QString email);

  // Bumped by every sign-in, sign-up, restore and sign-out: work that began under an older
  // value finds its session gone and changes nothing.
  quint64 epoch() const { return m_epoch; }
  const kit::TaskScope& backgroundTasks() const { return m_tasks; }

  static bool _isCredentialError(const QString& code);
  static QString blockedMessage(UserAccountStatus status);
  // What an offline session is told when it asks to change the password.
  static QString offlinePasswordChangeMessage();

 private:
  QCoro::Task<> _restore(quint64 epoch);
  QCoro::Task<> _restoreFromCacheOnly(quint64 epoch);
  void _forceFirebaseAuth(QString email, QString password, quint64 epoch);
  QCoro::Task<std::optional<QString>> _signInWithEmail(QString email, QString password, quint64 epoch);
  QCoro::Task<std::optional<QString>> _emailForMobile(QString digits);
  // Enters the session, or refuses a blocked account (then the message is returned).
  std::optional<QString> _enter(const AppUser& profile, bool offline, quint64 epoch);
  void _registerFcmQuietly(const AppUser& profile);
  quint64 _newEpoch();
  bool _current(quint64 epoch) const { return epoch == m_epoch; }
  kit::Clock& _clock() const { return m_clock ? *m_clock : kit::Clock::instance(); }

  kit::ProviderContainer& m_container;
  kit::Clock* m_clock;
  quint64 m_epoch = 0;
  std::shared_ptr<int> m_alive = std::make_shared<int>(0);  // the profile service's listener outlives nobody
  // Completed when the epoch ends, so a background retry stops waiting at once.
  kit::Future<kit::Unit> m_epochEnded;
  // The retries and registrations nobody awaits; its token also guards the awaited operations.
  kit::TaskScope m_tasks;
};

extern const kit::Provider<AuthSessionNotifier> authSessionProvider;
// The signed-in user; a demo teacher of "school_001" when nobody is (for display only:
// services check the session's phase before they write, audit or call the server).
extern const kit::Provider<AppUser> currentUserProvider;

AppUser demoTeacherProfile();
