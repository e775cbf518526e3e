/*
 * Shows the settings as a column of section cards whose selection depends on whether the session
 * is staff. State lives in the page and in the providers; _rebuild() discards all sections and
 * builds new ones from it whenever the session, language, display mode or key state changes. The
 * API key field alone is kept and moved between the page and the current section. Slow work
 * (loading and saving the key, storing the mode, syncing) runs in static coroutines that hold a
 * guarded pointer and test it after waiting, before they touch the page.
 */
#include "features/settings/presentation/settings_page.h"

#include "core/auth/session/auth_session_notifier.h"
#include "core/auth/session/staff_session.h"
#include "core/l10n/locale_notifier.h"
#include "core/logging/app_logger.h"
#include "core/navigation/app_page_scaffold.h"
#include "core/navigation/logout_action.h"
#include "core/security/secure_settings_service.h"
#include "core/sync/firestore_sync_service.h"
#include "core/theme/app_tokens.h"
#include "core/ui/ui_scale.h"
#include "core/ui/ui_scale_wrapper.h"
#include "core/ui/window_resize_watcher.h"
#include "shared/widgets/segmented_choice.h"
#include "kit/async.h"
#include "kit/box_store.h"
#include "kit/format.h"
#include "kit/provider.h"
#include "l10n/app_localizations.h"
#include "shared/widgets/app_snack_bar.h"
#include "shared/widgets/app_text.h"
#include "shared/widgets/brand_text.h"
#include "shared/widgets/circular_progress.h"
#include "shared/widgets/common_primary_button.h"
#include "shared/widgets/common_secondary_button.h"
#include "shared/widgets/page_column.h"
#include "shared/widgets/section_card.h"
#include "shared/widgets/text_field.h"

#include <QGridLayout>
#include <QLineEdit>
#include <QVBoxLayout>

namespace {

const QString kSettingsTag = QStringLiteral("SettingsPage");
const QString kStudioUrl = QStringLiteral("https://aistudio.google.com/app/apikey");

// Stacks the children in the given order without outer margins. The layout is a QVBoxLayout, which
// _aiSection() relies on when it casts it back.
QWidget* column(std::initializer_list<QWidget*> children, int spacing = AppSpace::m) {
  auto* w = new QWidget;
  auto* l = new QVBoxLayout(w);
  l->setContentsMargins(0, 0, 0, 0);
  l->setSpacing(spacing);
  for (QWidget* c : children) l->addWidget(c);
  return w;
}

// Takes a pointer to the getter so that one label can be read from both language tables. The pair
// then holds both texts, whatever language is current.
BiText labelPair(QString (AppLocalizations::*label)() const) {
  return BiText((AppLocalizations::forLanguage(QStringLiteral("en")).*label)(),
                (AppLocalizations::forLanguage(QStringLiteral("hi")).*label)());
}

}  // namespace


SettingsPage::SettingsPage(kit::ProviderContainer& container, QWidget* parent)
    : QWidget(parent), m_container(container) {
  setObjectName(QStringLiteral("SettingsPage"));
  // The key field outlives the sections that are rebuilt around it.
  m_keyField = new TextField({.label = BiText("Gemini API Key (Secure)"),
                              .hint = BiText(QStringLiteral("Paste your key from ") + kStudioUrl),
                              .leading = AppIcons::key,
                              .password = true,
                              .name = QStringLiteral("apiKeyField")},
                             this);
  // Until _aiSection() places it, the field is a bare child of the page outside any layout and
  // would be drawn over the content.
  m_keyField->hide();

  // Must exist before the first _rebuild(), which adds its sections to it.
  m_column = new PageColumn({.width = PageColumn::Width::wide, .name = QStringLiteral("settingsScroll")});
  AppPageScaffold::fill(this, container, BiText("Settings", "सेटिंग्स"), m_column);

  _rebuild();
  // The session decides which sections appear, so a sign-in or sign-out changes the set of cards
  // and not just their texts.
  kit::subscribe(this, &m_container.read(authSessionProvider), [this] { _rebuild(); });
  kit::subscribe(this, &m_container.read(localeProvider), [this] { _rebuild(); });
  connect(&AppLocale::hindiListenable(), &AppLocale::changed, this, [this] { _rebuild(); });
  // Started last: the coroutine may run through without waiting and call _rebuild() itself, which
  // needs the column and the subscriptions' setup finished.
  kit::detached(_loadKey(QPointer<SettingsPage>(this)), kSettingsTag);
}

SettingsPage::~SettingsPage() = default;

QLineEdit* SettingsPage::keyField() const {
  return m_keyField->edit();
}

// Day, month and hour are written without a leading zero, the minutes with one, so five past nine
// reads 9:05.
QString SettingsPage::lastSyncText(const std::optional<kit::LocalDateTime>& lastSync) {
  if (!lastSync) return ::tr("Not synced yet", "अभी sync नहीं हुआ");
  return QStringLiteral("Last sync: ") + kit::formatDate(*lastSync, u"d/M/yyyy H:mm");
}

bool SettingsPage::isStaff() const {
  return isStaffSession(m_container.read(authSessionProvider).state());
}

QStringList SettingsPage::sectionTitles() const {
  QStringList out;
  // Nothing has been built yet, so there are no titles to list.
  if (!m_content) return out;
  // Searches the current content only; sections waiting for deletion hang under their old content
  // widget and are not counted.
  for (SectionCard* s : m_content->findChildren<SectionCard*>()) out << s->titleText()->text();
  return out;
}

// Replaces the sections as a whole, so their builders only ever read state and need no code to
// update themselves. State that must survive has to live in the page, because the controls inside
// the sections do not.
void SettingsPage::_rebuild() {
  // The key field outlives the sections; take it back before the old ones go.
  m_keyField->hide();
  m_keyField->setParent(this);
  if (m_content) {
    // Deletion waits for the event loop, so the old sections are hidden now to keep them from
    // showing beside the new ones.
    m_content->hide();
    // Later: the rebuild may have been started by a control inside the old sections.
    m_content->deleteLater();
  }
  const bool staff = isStaff();
  // Staff get language, display, AI, security, sync and about, in that order; others get language,
  // security and about.
  QList<QWidget*> sections{_languageSection()};
  if (staff) sections << _displaySection() << _aiSection();
  sections << _securitySection();
  if (staff) sections << _syncSection();
  sections << _aboutSection();

  auto* content = new QWidget;
  content->setObjectName(QStringLiteral("settingsSections"));
  auto* layout = new QVBoxLayout(content);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(AppSpace::l);
  for (QWidget* s : sections) layout->addWidget(s);
  m_column->add(content);
  // Kept so that the next rebuild can remove this content and sectionTitles() can search it.
  m_content = content;
}

QWidget* SettingsPage::_languageSection() {
  // The control offers two codes, so a current language other than "en" is shown as "hi".
  const QString current = m_container.read(localeProvider).languageCode();
  auto* choice = new SegmentedChoice({{QStringLiteral("hi"), labelPair(&AppLocalizations::hindi)},
                                      {QStringLiteral("en"), labelPair(&AppLocalizations::english)}},
                                     current == QLatin1String("en") ? current : QStringLiteral("hi"),
                                     [this](const QString& code) { chooseLanguage(code); });
  choice->setObjectName(QStringLiteral("languageChoice"));
  return new SectionCard({.title = labelPair(&AppLocalizations::language), .icon = AppIcons::language},
                         choice);
}

QWidget* SettingsPage::_displaySection() {
  auto* choice =
      new SegmentedChoice({{uiDisplayModeName(UiDisplayMode::standard), QStringLiteral("Standard")},
                           {uiDisplayModeName(UiDisplayMode::smartBoard), QStringLiteral("Smart Board")},
                           {uiDisplayModeName(UiDisplayMode::largeAccessibility), QStringLiteral("Large")}},
                          uiDisplayModeName(UiScale::modeOf(this)), [this](const QString& name) {
                            // The control reports a plain string; a name that matches no mode is
                            // ignored.
                            if (const auto mode = uiDisplayModeFromName(name)) chooseDisplayMode(*mode);
                          });
  choice->setObjectName(QStringLiteral("displayChoice"));
  // Without a stored mode the window width decides, so the selection follows the window.
  new WindowResizeWatcher(choice,
                          [this, choice] { choice->setSelected(uiDisplayModeName(UiScale::modeOf(this))); });
  return new SectionCard({.title = BiText("Display", "प्रदर्शन"), .icon = AppIcons::tv}, choice);
}

QWidget* SettingsPage::_aiSection() {
  const AppTextOptions hint{.role = AppType::caption.weighted(400), .color = AppColors::disabledText};
  // Repeats the hint's role and colour in a separate set of options, since the address alone is to
  // be selectable for copying.
  auto* url = new AppText(kStudioUrl, {.role = hint.role, .color = hint.color, .selectable = true});
  auto* body =
      column({new AppText(BiText("Get your free API key from Google AI Studio."), hint), url}, AppSpace::xxs);
  // The cast holds because column() installs this layout type; it is needed for addSpacing() and
  // the aligned spinner.
  auto* layout = static_cast<QVBoxLayout*>(body->layout());
  layout->addSpacing(10);
  // While the stored key is being read there is neither field nor save button, so an empty field
  // cannot be saved over a key that has not arrived yet.
  if (m_loadingKey) {
    auto* spinner = new CircularProgress(AppColors::color(AppColors::primary), 32, 3);
    spinner->setObjectName(QStringLiteral("apiKeySpinner"));
    layout->addWidget(spinner, 0, Qt::AlignHCenter);
  } else {
    // Moves the one field from the page into this section. _rebuild() takes it back before the
    // section is deleted, so the text typed into it survives.
    m_keyField->setParent(body);
    layout->addWidget(m_keyField);
    // setParent() hides a widget and _rebuild() hid it before, so it has to be shown explicitly.
    m_keyField->show();
    layout->addSpacing(AppSpace::m);
    // The label is fixed when the button is made; _saveKey() sets m_saved and rebuilds to change
    // it.
    auto* save =
        new CommonPrimaryButton(m_saved ? BiText("Saved ✓") : BiText("Save API Key"),
                                [this] { saveApiKey(); }, {.fullWidth = true, .icon = AppIcons::save});
    save->setObjectName(QStringLiteral("saveKeyButton"));
    layout->addWidget(save);
  }
  return new SectionCard({.title = BiText("AI Teacher — Gemini API"), .icon = AppIcons::smartToy}, body);
}

QWidget* SettingsPage::_securitySection() {
  auto* logoutButton =
      new CommonSecondaryButton(BiText("Logout", "लॉगआउट"), [this] { logout(); },
                                {.fullWidth = true, .icon = AppIcons::logout, .tone = ButtonTone::danger});
  logoutButton->setObjectName(QStringLiteral("logoutButton"));
  auto* body = column(
      {new AppText(BiText("Firebase Auth + 4-digit PIN + Biometric"), {.color = AppColors::secondaryText}),
       logoutButton});
  return new SectionCard({.title = BiText("Security", "सुरक्षा"), .icon = AppIcons::lock}, body);
}

QWidget* SettingsPage::_syncSection() {
  auto* line = new AppText(lastSyncText(FirestoreSyncService::lastSyncTime()),
                           {.name = QStringLiteral("lastSyncLine")});
  // Points at the label of the newest sections, so _sync() can change its text in place without a
  // rebuild.
  m_lastSyncLine = line;
  auto* sync = new CommonPrimaryButton(BiText("Sync Now", "अभी Sync करें"), [this] { syncNow(); },
                                       {.fullWidth = true, .icon = AppIcons::cloudUpload});
  sync->setObjectName(QStringLiteral("syncNowButton"));
  return new SectionCard({.title = BiText("Cloud Sync / Firestore"), .icon = AppIcons::cloudSync},
                         column({line, sync}));
}

QWidget* SettingsPage::_aboutSection() {
  // Everyone sees the version row; staff get five more, six in all.
  QList<QPair<QString, QString>> rows{{QStringLiteral("Version"), QString::fromLatin1(kVersion)}};
  if (isStaff()) {
    rows << qMakePair(QStringLiteral("Build"), QStringLiteral("Offline-First • AI-Powered"))
         << qMakePair(QStringLiteral("Platforms"), QStringLiteral("Android • Windows • Web"))
         << qMakePair(QStringLiteral("Stack"), QStringLiteral("Qt 6 Widgets • kit providers • Gemini"))
         << qMakePair(QStringLiteral("Storage"), QStringLiteral("kit box store • SQLite (Offline)"))
         << qMakePair(QStringLiteral("Backend"), QStringLiteral("Firebase (when online)"));
  }
  auto* body = new QWidget;
  body->setObjectName(QStringLiteral("aboutRows"));
  auto* grid = new QGridLayout(body);
  grid->setContentsMargins(0, 0, 0, 0);
  grid->setHorizontalSpacing(AppSpace::m);
  grid->setVerticalSpacing(AppSpace::s_m);
  // The label column is at least 90 wide and does not wrap; the value column takes the remaining
  // width.
  grid->setColumnMinimumWidth(0, 90);
  grid->setColumnStretch(1, 1);
  for (int i = 0; i < rows.size(); ++i) {
    grid->addWidget(new AppText(rows[i].first, {.color = AppColors::disabledText, .wrap = false}), i, 0);
    grid->addWidget(new AppText(rows[i].second, {.role = AppType::body.weighted(600)}), i, 1);
  }
  return new SectionCard({.title = BiText("About Lumora", "लुमोरा के बारे में"), .icon = AppIcons::info}, body);
}

// Only sets the locale. The page follows through its subscription to the same provider, so the
// rebuild is not called here.
void SettingsPage::chooseLanguage(const QString& languageCode) {
  m_container.read(localeProvider).setLocale(languageCode);
}

void SettingsPage::chooseDisplayMode(UiDisplayMode mode) {
  kit::detached(_setMode(QPointer<SettingsPage>(this), mode), kSettingsTag);
}

// A mode that could not be stored is only logged; the page is refreshed and rebuilt either way,
// and the control then shows the mode that UiScale reports.
QCoro::Task<> SettingsPage::_setMode(QPointer<SettingsPage> page, UiDisplayMode mode) {
  try {
    co_await UiScale::setMode(mode);
  } catch (...) {
    AppLogger::warning(
        QStringLiteral("display mode not stored: ") + kit::describeException(std::current_exception()), kSettingsTag);
  }
  if (!page) co_return;
  // The scale comes first, so that the new sections are built after the wrappers have been
  // refreshed.
  page->_refreshScale();
  page->_rebuild();
}

// Goes up through all ancestors without stopping at the first wrapper, then asks each widget below
// the page to have its size computed again.
void SettingsPage::_refreshScale() {
  // Sizes follow the mode at the next layout; the text scale of the wrapper must be asked again.
  for (QWidget* w = parentWidget(); w; w = w->parentWidget()) {
    if (auto* wrapper = qobject_cast<UiScaleWrapper*>(w)) wrapper->refresh();
  }
  for (QWidget* w : findChildren<QWidget*>()) w->updateGeometry();
}

// Fills the key field once after the page is made and ends the loading state.
QCoro::Task<> SettingsPage::_loadKey(QPointer<SettingsPage> page) {
  SecureSettingsService& settings = page->m_container.read(secureSettingsServiceProvider);
  const QString key = co_await settings.getGeminiApiKey();
  if (!page) co_return;
  // The text and the flag are set before the rebuild, because _aiSection() reads the flag to
  // choose between spinner and field.
  page->m_keyField->setText(key);
  page->m_loadingKey = false;
  page->_rebuild();
}

void SettingsPage::saveApiKey() {
  // The text is trimmed and copied now, so typing on while the save runs does not alter what is
  // stored. An empty field is passed on as an empty key.
  kit::detached(_saveKey(QPointer<SettingsPage>(this), m_keyField->text().trimmed()), kSettingsTag);
}

QCoro::Task<> SettingsPage::_saveKey(QPointer<SettingsPage> page, QString key) {
  SecureSettingsService& settings = page->m_container.read(secureSettingsServiceProvider);
  co_await settings.saveGeminiApiKey(key);
  if (!page) co_return;
  // Reached only when the save did not throw, so neither the "Saved ✓" label nor the message
  // appears after a failure.
  page->m_saved = true;
  page->_rebuild();
  AppSnackBar::show(page, ::tr("✅ API Key securely saved!", "सुरक्षित रूप से save"),
                    {.background = AppColors::color(AppColors::success)});
}

void SettingsPage::syncNow() {
  kit::detached(_sync(QPointer<SettingsPage>(this)), kSettingsTag);
}

QCoro::Task<> SettingsPage::_sync(QPointer<SettingsPage> page) {
  FirestoreSyncService& sync = page->m_container.read(firestoreSyncServiceProvider);
  // The school comes from the session at the moment of the tap and can be none; it is handed to
  // syncAll() as it is.
  const std::optional<QString> schoolId = FirestoreSyncService::sessionSchoolId(page->m_container);
  // Stays empty only if syncAll() throws, which is how the code below tells a broken run from one
  // that reports its own failure.
  std::optional<SyncResult> result;
  QString failure;
  try {
    result = co_await sync.syncAll(schoolId, std::nullopt);
  } catch (...) {
    // The run could not record itself: what it gives of itself is what the user is told.
    failure = kit::describeException(std::current_exception());
  }
  if (!page) co_return;
  // Read again after failures too, since the stored time is the source and not the outcome of this
  // run. The line may be absent when the sections were built for a session that is not staff.
  if (page->m_lastSyncLine) page->m_lastSyncLine->setText(lastSyncText(FirestoreSyncService::lastSyncTime()));
  // A returned result with success false shows its own message in the warning colour; a thrown
  // error shows its description in the same colour.
  const bool success = result && result->success;
  AppSnackBar::show(page, result ? result->message : failure,
                    {.background = AppColors::color(success ? AppColors::success : AppColors::warningDark)});
}

void SettingsPage::logout() {
  // Asking the user and signing out are both left to LogoutAction; if the session changes, the
  // subscription in the constructor rebuilds the page.
  kit::detached(LogoutAction::confirmAndLogout(m_container, this, QStringLiteral("Logout?")), kSettingsTag);
}
