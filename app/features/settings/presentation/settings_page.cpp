#include "features/settings/presentation/settings_page.h"

#include "core/auth/session/auth_session_notifier.h"
#include "core/l10n/locale_notifier.h"
#include "core/logging/app_logger.h"
#include "core/navigation/app_page_scaffold.h"
#include "core/navigation/logout_action.h"
#include "core/security/secure_settings_service.h"
#include "core/theme/app_tokens.h"
#include "core/ui/ui_scale.h"
#include "core/ui/ui_scale_wrapper.h"
#include "core/ui/window_resize_watcher.h"
#include "features/settings/presentation/segmented_choice.h"
#include "kit/async.h"
#include "kit/box_store.h"
#include "kit/format.h"
#include "kit/provider.h"
#include "l10n/app_localizations.h"
#include "shared/widgets/action_button.h"
#include "shared/widgets/app_snack_bar.h"
#include "shared/widgets/brand_paint.h"
#include "shared/widgets/brand_section.h"
#include "shared/widgets/brand_text.h"
#include "shared/widgets/clock_ticker.h"
#include "shared/widgets/common_primary_button.h"
#include "shared/widgets/line_edit_side.h"

#include <QAction>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

const QString kTag = QStringLiteral("SettingsPage");
const QString kStudioUrl = QStringLiteral("https://aistudio.google.com/app/apikey");
constexpr QRgb kSuccess = 0xFF2E7D32;
constexpr QRgb kDanger = 0xFFC62828;
constexpr int kMaxColumnWidth = 860;

QLabel* plainLabel(const QString& text, const QString& style) {
  auto* label = new QLabel(text);
  label->setTextFormat(Qt::PlainText);
  label->setWordWrap(true);
  label->setStyleSheet(style);
  return label;
}

QWidget* column(std::initializer_list<QWidget*> children, int spacing = 12) {
  auto* w = new QWidget;
  auto* l = new QVBoxLayout(w);
  l->setContentsMargins(0, 0, 0, 0);
  l->setSpacing(spacing);
  for (QWidget* c : children) l->addWidget(c);
  return w;
}

// The centred progress ring shown while the key is read.
class Spinner : public QWidget {
 public:
  Spinner() : m_tick([this] { update(); }) {
    setFixedHeight(48);
    m_tick.start();
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal s = 32;
    const qreal turns = (ClockTicker::nowMs() % 1333) / 1333.0;
    BrandPaint::paintSpinner(p, QRectF((width() - s) / 2, (height() - s) / 2, s, s),
                             AppColors::color(AppColors::primary), 3, turns);
  }

 private:
  ClockTicker m_tick;
};

// The full-width outlined button in the logout red.
class DangerOutlinedButton : public ActionButton {
 public:
  DangerOutlinedButton(BiText label, std::function<void()> action)
      : ActionButton(std::move(label), std::move(action), {.fullWidth = true, .icon = AppIcons::logout},
                     nullptr) {}

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box = buttonRect().adjusted(0.75, 0.75, -0.75, -0.75);
    const QColor red = QColor::fromRgba(kDanger);
    p.setPen(QPen(red, 1.5));
    p.setBrush(isDown() ? BrandPaint::withOpacity(red, 0.12)
                        : (underMouse() ? BrandPaint::withOpacity(red, 0.06) : QColor(Qt::white)));
    p.drawRoundedRect(box, 12, 12);
    if (hasFocus()) {
      p.setPen(QPen(BrandPaint::withOpacity(red, 0.6), 2));
      p.setBrush(Qt::NoBrush);
      p.drawRoundedRect(box.adjusted(3, 3, -3, -3), 9, 9);
    }
    paintContent(p, box, red);
  }
};

BiText labelPair(QString (AppLocalizations::*label)() const) {
  return BiText((AppLocalizations::forLanguage(QStringLiteral("en")).*label)(),
                (AppLocalizations::forLanguage(QStringLiteral("hi")).*label)());
}

}  // namespace

SettingsPage::SettingsPage(QWidget* parent) : SettingsPage(*kit::ProviderContainer::current(), parent) {}

SettingsPage::SettingsPage(kit::ProviderContainer& container, QWidget* parent)
    : QWidget(parent), m_container(container) {
  setObjectName(QStringLiteral("SettingsPage"));
  m_keyField = new QLineEdit(this);
  m_keyField->setObjectName(QStringLiteral("apiKeyField"));
  m_keyField->setEchoMode(QLineEdit::Password);
  // Every character of the key shows as the same dot.
  m_keyField->setStyleSheet(QStringLiteral("lineedit-password-character: 8226;"));
  addLineEditSideButton(m_keyField, AppIcons::key.icon(48, AppColors::color(AppColors::secondaryText), 40),
                        LineEditSide::leading,
                        /*clickable=*/false);
  m_keyField->setPlaceholderText(QStringLiteral("Paste your key from ") + kStudioUrl);
  m_keyField->setMinimumHeight(50);
  m_keyField->hide();

  auto* scroll = new QScrollArea;
  scroll->setObjectName(QStringLiteral("settingsScroll"));
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  auto* holder = new QWidget;
  holder->setObjectName(QStringLiteral("settingsHolder"));
  holder->setStyleSheet(QStringLiteral("QWidget#settingsHolder { background: transparent; }"));
  auto* centre = new QHBoxLayout(holder);
  centre->setContentsMargins(20, 20, 20, 20);
  auto* sectionsBox = new QWidget;
  sectionsBox->setMaximumWidth(kMaxColumnWidth);
  m_sections = new QVBoxLayout(sectionsBox);
  m_sections->setContentsMargins(0, 0, 0, 0);
  centre->addWidget(sectionsBox, 1, Qt::AlignTop);
  scroll->setWidget(holder);
  AppPageScaffold::fill(this, BiText("Settings", "सेटिंग्स"), scroll);

  _rebuild();
  kit::subscribe(this, &m_container.read(authSessionProvider), [this] { _rebuild(); });
  kit::subscribe(this, &m_container.read(localeProvider), [this] { _rebuild(); });
  connect(&AppLocale::hindiListenable(), &AppLocale::changed, this, [this] { _rebuild(); });
  kit::detached(_loadKey(QPointer<SettingsPage>(this)), kTag);
}

SettingsPage::~SettingsPage() = default;

QString SettingsPage::lastSyncText(const std::optional<kit::LocalDateTime>& lastSync) {
  if (!lastSync) return ::tr("Not synced yet", "अभी sync नहीं हुआ");
  return QStringLiteral("Last sync: ") + kit::formatDate(*lastSync, u"d/M/yyyy H:mm");
}

std::optional<kit::LocalDateTime> SettingsPage::lastSyncTime() {
  try {
    const QVariant stored = kit::BoxStore::instance().box(QStringLiteral("settings")).get(kLastSyncKey);
    if (stored.typeId() != QMetaType::QString) return std::nullopt;
    return kit::LocalDateTime::parseLenient(stored.toString());
  } catch (...) {
    return std::nullopt;
  }
}

bool SettingsPage::isStaff() const {
  const auto& user = m_container.read(authSessionProvider).state().user;
  if (!user) return false;
  return user->role != UserRole::student && user->role != UserRole::publicUser &&
         user->role != UserRole::parent;
}

QStringList SettingsPage::sectionTitles() const {
  QStringList out;
  if (!m_content) return out;
  for (BrandSection* s : m_content->findChildren<BrandSection*>()) out << s->titleText()->text();
  return out;
}

void SettingsPage::_rebuild() {
  // The key field outlives the sections; take it back before the old ones go.
  m_keyField->hide();
  m_keyField->setParent(this);
  if (m_content) {
    m_content->hide();
    // Later: the rebuild may have been started by a control inside the old sections.
    m_content->deleteLater();
  }
  const bool staff = isStaff();
  QList<QWidget*> sections{_languageSection()};
  if (staff) sections << _displaySection() << _aiSection();
  sections << _securitySection();
  if (staff) sections << _syncSection();
  sections << _aboutSection();

  auto* content = new QWidget;
  content->setObjectName(QStringLiteral("settingsSections"));
  auto* layout = new QVBoxLayout(content);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(16);
  for (QWidget* s : sections) layout->addWidget(s);
  m_sections->addWidget(content);
  m_content = content;
}

QWidget* SettingsPage::_languageSection() {
  const QString current = m_container.read(localeProvider).languageCode();
  auto* choice = new SegmentedChoice({{QStringLiteral("hi"), labelPair(&AppLocalizations::hindi)},
                                      {QStringLiteral("en"), labelPair(&AppLocalizations::english)}},
                                     current == QLatin1String("en") ? current : QStringLiteral("hi"),
                                     [this](const QString& code) { chooseLanguage(code); });
  choice->setObjectName(QStringLiteral("languageChoice"));
  return new BrandSection(labelPair(&AppLocalizations::language), AppIcons::language, choice);
}

QWidget* SettingsPage::_displaySection() {
  auto* choice =
      new SegmentedChoice({{uiDisplayModeName(UiDisplayMode::standard), QStringLiteral("Standard")},
                           {uiDisplayModeName(UiDisplayMode::smartBoard), QStringLiteral("Smart Board")},
                           {uiDisplayModeName(UiDisplayMode::largeAccessibility), QStringLiteral("Large")}},
                          uiDisplayModeName(UiScale::modeOf(this)), [this](const QString& name) {
                            if (const auto mode = uiDisplayModeFromName(name)) chooseDisplayMode(*mode);
                          });
  choice->setObjectName(QStringLiteral("displayChoice"));
  // Without a stored mode the window width decides, so the selection follows the window.
  new WindowResizeWatcher(choice,
                          [this, choice] { choice->setSelected(uiDisplayModeName(UiScale::modeOf(this))); });
  return new BrandSection(BiText("Display", "प्रदर्शन"), AppIcons::tv, choice);
}

QWidget* SettingsPage::_aiSection() {
  const QString hintStyle = QStringLiteral("color: #8C99B0; font-size: 12px;");
  auto* body =
      column({plainLabel(QStringLiteral("Get your free API key from Google AI Studio."), hintStyle)}, 10);
  auto* layout = static_cast<QVBoxLayout*>(body->layout());
  auto* url = plainLabel(kStudioUrl, hintStyle);
  url->setTextInteractionFlags(Qt::TextSelectableByMouse);
  layout->setSpacing(2);
  layout->addWidget(url);
  layout->addSpacing(10);
  if (m_loadingKey) {
    auto* spinner = new Spinner;
    spinner->setObjectName(QStringLiteral("apiKeySpinner"));
    layout->addWidget(spinner);
  } else {
    layout->addWidget(plainLabel(QStringLiteral("Gemini API Key (Secure)"),
                                 QStringLiteral("color: #44536D; font-size: 13px; font-weight: 600;")));
    layout->addSpacing(6);
    m_keyField->setParent(body);
    layout->addWidget(m_keyField);
    m_keyField->show();
    layout->addSpacing(12);
    auto* save =
        new CommonPrimaryButton(m_saved ? BiText("Saved ✓") : BiText("Save API Key"),
                                [this] { saveApiKey(); }, {.fullWidth = true, .icon = AppIcons::save});
    save->setObjectName(QStringLiteral("saveKeyButton"));
    layout->addWidget(save);
  }
  return new BrandSection(BiText("AI Teacher — Gemini API"), AppIcons::smartToy, body);
}

QWidget* SettingsPage::_securitySection() {
  auto* logoutButton = new DangerOutlinedButton(BiText("Logout", "लॉगआउट"), [this] { logout(); });
  logoutButton->setObjectName(QStringLiteral("logoutButton"));
  auto* body = column({plainLabel(QStringLiteral("Firebase Auth + 4-digit PIN + Biometric"),
                                  QStringLiteral("color: #44536D; font-size: 14px;")),
                       logoutButton});
  return new BrandSection(BiText("Security", "सुरक्षा"), AppIcons::lock, body);
}

QWidget* SettingsPage::_syncSection() {
  auto* line = plainLabel(lastSyncText(lastSyncTime()), QStringLiteral("color: #15233D; font-size: 14px;"));
  line->setObjectName(QStringLiteral("lastSyncLine"));
  // The sync itself belongs to the offline store; until it is part of the program the button stays
  // disabled rather than pretend to sync.
  auto* sync = new CommonPrimaryButton(BiText("Sync Now", "अभी Sync करें"), nullptr,
                                       {.fullWidth = true, .icon = AppIcons::cloudUpload});
  sync->setObjectName(QStringLiteral("syncNowButton"));
  return new BrandSection(BiText("Cloud Sync / Firestore"), AppIcons::cloudSync, column({line, sync}));
}

QWidget* SettingsPage::_aboutSection() {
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
  grid->setHorizontalSpacing(12);
  grid->setVerticalSpacing(10);
  grid->setColumnMinimumWidth(0, 90);
  grid->setColumnStretch(1, 1);
  for (int i = 0; i < rows.size(); ++i) {
    auto* label = plainLabel(rows[i].first, QStringLiteral("color: #8C99B0; font-size: 14px;"));
    label->setFixedWidth(90);
    label->setWordWrap(false);
    grid->addWidget(label, i, 0);
    grid->addWidget(
        plainLabel(rows[i].second, QStringLiteral("color: #15233D; font-size: 14px; font-weight: 600;")), i,
        1);
  }
  return new BrandSection(BiText("About Lumora", "लुमोरा के बारे में"), AppIcons::info, body);
}

void SettingsPage::chooseLanguage(const QString& languageCode) {
  auto run = [](LocaleNotifier* locale, QString code) -> QCoro::Task<> {
    try {
      co_await locale->setLocale(code);
    } catch (...) {
      // The switch has changed already; only storing the choice failed.
      AppLogger::warning(
          QStringLiteral("language choice not stored: ") + kit::describeException(std::current_exception()),
          kTag);
    }
  };
  kit::detached(run(&m_container.read(localeProvider), languageCode), kTag);
}

void SettingsPage::chooseDisplayMode(UiDisplayMode mode) {
  kit::detached(_setMode(QPointer<SettingsPage>(this), mode), kTag);
}

QCoro::Task<> SettingsPage::_setMode(QPointer<SettingsPage> page, UiDisplayMode mode) {
  try {
    co_await UiScale::setMode(mode);
  } catch (...) {
    AppLogger::warning(
        QStringLiteral("display mode not stored: ") + kit::describeException(std::current_exception()), kTag);
  }
  if (!page) co_return;
  page->_refreshScale();
  page->_rebuild();
}

void SettingsPage::_refreshScale() {
  // Sizes follow the mode at the next layout; the text scale of the wrapper must be asked again.
  for (QWidget* w = parentWidget(); w; w = w->parentWidget()) {
    if (auto* wrapper = qobject_cast<UiScaleWrapper*>(w)) wrapper->refresh();
  }
  for (QWidget* w : findChildren<QWidget*>()) w->updateGeometry();
}

QCoro::Task<> SettingsPage::_loadKey(QPointer<SettingsPage> page) {
  SecureSettingsService& settings = page->m_container.read(secureSettingsServiceProvider);
  const QString key = co_await settings.getGeminiApiKey();
  if (!page) co_return;
  page->m_keyField->setText(key);
  page->m_loadingKey = false;
  page->_rebuild();
}

void SettingsPage::saveApiKey() {
  kit::detached(_saveKey(QPointer<SettingsPage>(this), m_keyField->text().trimmed()), kTag);
}

QCoro::Task<> SettingsPage::_saveKey(QPointer<SettingsPage> page, QString key) {
  SecureSettingsService& settings = page->m_container.read(secureSettingsServiceProvider);
  co_await settings.saveGeminiApiKey(key);
  if (!page) co_return;
  page->m_saved = true;
  page->_rebuild();
  AppSnackBar::show(page, ::tr("✅ API Key securely saved!", "सुरक्षित रूप से save"),
                    {.background = AppColors::color(AppColors::success)});
}

void SettingsPage::logout() {
  kit::detached(LogoutAction::confirmAndLogout(this, QStringLiteral("Logout?")), kTag);
}
