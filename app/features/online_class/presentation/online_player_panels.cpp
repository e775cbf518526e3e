/*
 * Draws what the online player shows in place of a video: a branded frame with the school's
 * header, and the panels that go inside it. Each panel function returns a column without a parent,
 * which the OnlineBrandedShell constructor takes as its content and places in a scroll area. The
 * panels keep no state; their buttons run the callbacks of OnlinePanelActions. The school logo
 * starts as a fallback tile and changes to the image when a detached fetch delivers bytes that can
 * be decoded.
 */
#include "features/online_class/presentation/online_player_panels.h"

#include "core/school_context/data/school_logo_service.h"
#include "core/theme/app_icon.h"
#include "core/theme/app_tokens.h"
#include "features/learning/domain/display_name.h"
#include "kit/async.h"
#include "kit/provider.h"
#include "shared/widgets/app_chip.h"
#include "shared/widgets/app_icon_view.h"
#include "shared/widgets/app_text.h"
#include "shared/widgets/brand_backdrop.h"
#include "shared/widgets/circular_progress.h"
#include "shared/widgets/common_primary_button.h"
#include "shared/widgets/common_secondary_button.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QScrollArea>
#include <QUrl>
#include <QVBoxLayout>

#include <chrono>

namespace {

const QString kPanelTag = QStringLiteral("OnlineSchoolLogo");

// Runs on after the logo's constructor has returned. The widget may be deleted during the wait, so
// it is held by a QPointer, and the address is taken by value so that the coroutine owns it. The
// service is only referenced and must outlive the fetch.
QCoro::Task<> fetchOnlineLogo(QPointer<OnlineSchoolLogo> logo, const SchoolLogoService& service, QUrl url) {
  using namespace std::chrono_literals;
  const std::optional<std::optional<QByteArray>> bytes = co_await kit::withTimeout(service.fetch(std::move(url)), 10s);
  // The outer optional belongs to the time limit and the inner one to the fetch itself. Both must
  // hold a value before the bytes are read; in every other case the logo simply keeps its fallback
  // tile.
  if (!logo || !bytes || !*bytes) co_return;
  logo->setImageBytes(**bytes);
}

// The column has no parent yet, so whoever receives the finished panel has to put it into a layout
// or delete it.
QWidget* panelColumn() {
  auto* column = new QWidget;
  auto* layout = new QVBoxLayout(column);
  layout->setContentsMargins(AppSpace::xxl, AppSpace::l, AppSpace::xxl, AppSpace::l);
  layout->setSpacing(AppSpace::m_l);
  // Wide enough for the titles and notes to wrap into whole lines.
  column->setFixedWidth(560);
  return column;
}

// The cast is unchecked and holds only for widgets made by panelColumn(), which gives them a
// QVBoxLayout.
QVBoxLayout* columnOf(QWidget* column) {
  return static_cast<QVBoxLayout*>(column->layout());
}

// Adding to the layout also makes the child a child of the column, which is why the buttons can be
// created without a parent.
void addCentred(QWidget* column, QWidget* child) {
  // Texts take the column's width (and centre their lines); icons and buttons sit in its middle.
  if (qobject_cast<AppText*>(child)) {
    columnOf(column)->addWidget(child);
  } else {
    columnOf(column)->addWidget(child, 0, Qt::AlignHCenter);
  }
}

AppText* panelTitle(const BiText& text, QWidget* parent) {
  return new AppText(text, {.role = AppType::title.sized(22), .color = AppColors::onDark, .align = Qt::AlignCenter},
                     parent);
}

AppText* panelBody(const BiText& text, QWidget* parent) {
  return new AppText(text, {.role = AppType::bodyLarge, .color = AppColors::onDarkMuted, .align = Qt::AlignCenter},
                     parent);
}

// The wide buttons of the panels, one under another.
QWidget* wideButton(const BiText& label, const std::function<void()>& action, bool primary, AppIcon icon,
                    const QString& name) {
  // The primary button gets the saffron tone and the others the brand tone, so one action stands
  // out in a panel.
  const ButtonOptions options{.fullWidth = true, .icon = icon, .tone = primary ? ButtonTone::saffron : ButtonTone::brand};
  // The two button classes are cast to their common base because both branches of the conditional
  // need one type.
  ActionButton* button = primary ? static_cast<ActionButton*>(new CommonPrimaryButton(label, action, options))
                                 : static_cast<ActionButton*>(new CommonSecondaryButton(label, action, options));
  button->setObjectName(name);
  // The column centres its buttons instead of stretching them, so these limits set their width:
  // between 340 and 420 whatever the label's length, which keeps stacked buttons alike and inside
  // the 560 wide column.
  button->setMinimumWidth(340);
  button->setMaximumWidth(420);
  return button;
}

// Shared by the no-internet and bad-link panels, so both offer the same ways on under the same
// object names. Retry is the only primary button.
void addRetryButtons(QWidget* column, const OnlinePanelActions& actions) {
  addCentred(column, wideButton(BiText("Retry"), actions.onRetry, true, AppIcons::refresh, "onlineRetry"));
  addCentred(column,
             wideButton(BiText("Offline Class"), actions.onOfflineClass, false, AppIcons::videoLibrary, "onlineOffline"));
  addCentred(column, wideButton(BiText("E-Book"), actions.onEbook, false, AppIcons::menuBook, "onlineEbook"));
}

}  // namespace

// Strict parsing refuses a malformed address instead of repairing it. A bare "logo.png" fails for
// lack of a scheme and a host, and "ftp" fails on the scheme; "HTTPS" passes because QUrl turns
// the scheme into lower case.
bool OnlineSchoolLogo::isFetchable(const QString& logoUrl) {
  const QUrl url(logoUrl.trimmed(), QUrl::StrictMode);
  return url.isValid() && !url.host().isEmpty() &&
         (url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https"));
}

OnlineSchoolLogo::OnlineSchoolLogo(kit::ProviderContainer& container, const std::optional<QString>& logoUrl,
                                   QWidget* parent)
    : QWidget(parent) {
  setObjectName(QStringLiteral("onlineSchoolLogo"));
  setFixedSize(kSize, kSize);
  // A missing address becomes an empty text, which isFetchable() refuses, so both end with the
  // fallback tile. The trimmed text is kept because the fetch below builds its own QUrl from it.
  const QString url = logoUrl.value_or(QString()).trimmed();
  if (!isFetchable(url)) return;
  // The constructor does not wait for the answer; the widget can be shown at once and repaints
  // when the image arrives.
  kit::detached(fetchOnlineLogo(QPointer<OnlineSchoolLogo>(this), container.read(schoolLogoServiceProvider), QUrl(url)),
                kPanelTag);
}

// Decodes into a local image first, so empty or unreadable bytes leave the present picture or tile
// as it is.
void OnlineSchoolLogo::setImageBytes(const QByteArray& bytes) {
  QImage image;
  if (bytes.isEmpty() || !image.loadFromData(bytes)) return;
  m_image = std::move(image);
  update();
}

void OnlineSchoolLogo::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setRenderHint(QPainter::SmoothPixmapTransform);
  const QRectF box(0, 0, kSize, kSize);
  QPainterPath clip;
  clip.addRoundedRect(box, 12, 12);
  // Set before either branch draws, so the fallback tile and the image get the same rounded
  // corners.
  p.setClipPath(clip);
  if (m_image.isNull()) {
    p.fillRect(box, AppColors::color(AppColors::onDarkPanel));
    AppIcons::school.paint(p, box, 26, AppColors::color(AppColors::onDark));
    return;
  }
  // Scales the image until it covers the whole square and centres it, cutting off what sticks out.
  // A 200 by 100 image becomes 92 by 46 and is drawn at x = (46 - 92) / 2 = -23, so 23 pixels are
  // lost on the left and on the right.
  const QSizeF scaled = QSizeF(m_image.size()).scaled(box.size(), Qt::KeepAspectRatioByExpanding);
  p.drawImage(QRectF((kSize - scaled.width()) / 2, (kSize - scaled.height()) / 2, scaled.width(), scaled.height()),
              m_image);
}

// A name made only of blanks counts as missing and gives the fixed text; any other name is
// returned as it stands, without trimming.
QString OnlineBrandedShell::nameFor(const std::optional<School>& school) {
  return school && !school->name.trimmed().isEmpty() ? school->name : QStringLiteral("Lumora");
}

// With a district "North" the line starts with "North" and a dot before the fixed text; without a
// school or a district only the fixed text is left.
QString OnlineBrandedShell::lineFor(const std::optional<School>& school) {
  return school && !school->district.isEmpty() ? school->district + QStringLiteral(" · Lumora")
                                               : QStringLiteral("Lumora");
}

// Takes over `content`, which becomes part of the scroll area's widget and is deleted with the
// shell. The header texts are worked out once here, so a change of school needs a new shell.
OnlineBrandedShell::OnlineBrandedShell(kit::ProviderContainer& container, const std::optional<School>& school,
                                       const std::optional<ChapterContent>& chapter, QWidget* content,
                                       QWidget* parent)
    : QWidget(parent), m_schoolName(nameFor(school)), m_schoolLine(lineFor(school)) {
  setObjectName(QStringLiteral("onlineBrandedShell"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(AppSpace::xl_xxl, AppSpace::l_xl, AppSpace::xl_xxl, AppSpace::l_xl);
  layout->setSpacing(AppSpace::m);

  auto* header = new QHBoxLayout;
  header->setSpacing(AppSpace::m);
  header->addWidget(new OnlineSchoolLogo(container, school ? school->logoUrl : std::nullopt, this));
  auto* names = new QVBoxLayout;
  names->setSpacing(AppSpace::xxs);
  // School texts come from outside: AppText shows them as plain text.
  names->addWidget(new AppText(BiText(m_schoolName),
                               {.role = AppType::title, .color = AppColors::onDark, .wrap = false,
                                .name = QStringLiteral("onlineSchoolName")},
                               this));
  names->addWidget(new AppText(BiText(m_schoolLine),
                               {.role = AppType::caption, .color = AppColors::onDarkFaint, .wrap = false,
                                .name = QStringLiteral("onlineSchoolLine")},
                               this));
  // The names take all the spare width, which pushes the icon to the right edge.
  header->addLayout(names, 1);
  header->addWidget(new AppIconView(AppIcons::language, {.size = 26, .color = AppColors::onDarkSoft}, this));
  layout->addLayout(header);

  if (chapter) {
    // The texts are kept in m_chips as well, so chipTexts() returns what the chips show. Without a
    // chapter the list stays empty and no chip row is added.
    m_chips = {chapter->displayClass(), displayChapterName(*chapter), chapter->subject};
    auto* chips = new QHBoxLayout;
    chips->setSpacing(AppSpace::s);
    for (const QString& text : m_chips) chips->addWidget(new AppChip(BiText(text), {.tone = ChipTone::neutral}, this));
    chips->addStretch(1);
    layout->addLayout(chips);
  }

  auto* scroll = new QScrollArea(this);
  scroll->setObjectName(QStringLiteral("onlinePanelScroll"));
  scroll->setFrameShape(QFrame::NoFrame);
  // Lets the inner widget grow to the size of the view. The stretches around the content need that
  // room to centre it; content taller than the view scrolls instead.
  scroll->setWidgetResizable(true);
  scroll->viewport()->setAutoFillBackground(false);
  scroll->setAutoFillBackground(false);
  auto* centre = new QWidget;
  centre->setAutoFillBackground(false);
  auto* centreLayout = new QVBoxLayout(centre);
  centreLayout->setContentsMargins(0, 0, 0, 0);
  centreLayout->addStretch(1);
  // Centred by a row of stretches, not by alignment: an aligned item's wrapped texts would be
  // measured at the whole width and so given too little height.
  auto* row = new QHBoxLayout;
  row->addStretch(1);
  row->addWidget(content);
  row->addStretch(1);
  centreLayout->addLayout(row);
  centreLayout->addStretch(1);
  // From here on the scroll area owns the inner widget, together with the content laid out in it.
  scroll->setWidget(centre);
  // The scroll area fills the widget it is given; the panel's gradient should show through.
  centre->setAutoFillBackground(false);
  // The only item in the outer layout with a stretch, so it gets the height left over by the
  // header and the chips.
  layout->addWidget(scroll, 1);
}

void OnlineBrandedShell::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  BrandBackdrop::paint(p, rect(), BackdropStyle::night, 18);
}

// Has no buttons, so it suits a state in which the text is all there is to say.
QWidget* onlineMessagePanel(const BiText& text) {
  QWidget* column = panelColumn();
  addCentred(column, new AppIconView(AppIcons::menuBook, {.size = 56, .color = AppColors::onDarkSoft}, column));
  addCentred(column, panelBody(text, column));
  return column;
}

// Only builds the widgets: nothing here watches the connection, so resuming when it returns is up
// to the code that shows the panel.
QWidget* onlineNoInternetPanel(const OnlinePanelActions& actions) {
  QWidget* column = panelColumn();
  column->setObjectName(QStringLiteral("onlineNoInternet"));
  addCentred(column, new AppIconView(AppIcons::wifiOff, {.size = 64, .color = AppColors::onDarkSoft}, column));
  addCentred(column, panelTitle(BiText("No Internet Connection"), column));
  addCentred(column, panelBody(BiText("Online Class requires internet — it will resume automatically.",
                                      "ऑनलाइन क्लास के लिए इंटरनेट चाहिए। कनेक्शन आते ही वीडियो अपने-आप चलेगा।\n"
                                      "Online Class requires internet — it will resume automatically."),
                               column));
  addRetryButtons(column, actions);
  return column;
}

// Takes no actions and shows no buttons, since there is nothing to choose while the player is
// getting ready.
QWidget* onlinePreparingPanel() {
  QWidget* column = panelColumn();
  column->setObjectName(QStringLiteral("onlinePreparing"));
  addCentred(column, new CircularProgress(AppColors::color(AppColors::onDark), 48, 4, column));
  addCentred(column, panelTitle(BiText("Preparing Online Classroom…"), column));
  addCentred(column, panelBody(BiText("Connecting…", "कक्षा तैयार हो रही है • Connecting…"), column));
  return column;
}

QWidget* onlineBadLinkPanel(const OnlinePanelActions& actions) {
  QWidget* column = panelColumn();
  column->setObjectName(QStringLiteral("onlineBadLink"));
  addCentred(column, new AppIconView(AppIcons::error, {.size = 64, .color = AppColors::dangerOnDark}, column));
  addCentred(column, panelTitle(BiText("Unable to play Online Lesson"), column));
  addRetryButtons(column, actions);
  return column;
}

// Adds a button only for material the chapter has. `offered` makes the first button added the
// primary one and tells at the end whether there was any: with a video and a book but no AI pack,
// the video is primary and the book secondary.
QWidget* onlineNoLinkState(const ChapterContent& chapter, const OnlinePanelActions& actions) {
  QWidget* column = panelColumn();
  column->setObjectName(QStringLiteral("onlineNoLink"));
  addCentred(column, new AppIconView(AppIcons::sparkle, {.size = 56, .color = AppColors::highlightOnDark}, column));
  addCentred(column, panelTitle(BiText("What you can teach from this chapter", "इस अध्याय में यह उपलब्ध है"), column));
  bool offered = false;
  if (chapter.hasAiPack()) {
    // Runs the same callback as the book button below, so a chapter with both an AI pack and a
    // book shows two buttons that lead through onEbook.
    addCentred(column, wideButton(BiText("AI Teacher reads & explains", "AI शिक्षक पढ़ाकर समझाएगा"), actions.onEbook,
                                  true, AppIcons::smartToy, "onlineNoLinkAi"));
    offered = true;
  }
  if (chapter.hasVideo()) {
    addCentred(column, wideButton(BiText("Offline video lesson", "ऑफ़लाइन वीडियो पाठ"), actions.onOfflineClass,
                                  !offered, AppIcons::videoLibrary, "onlineNoLinkVideo"));
    offered = true;
  }
  if (chapter.pdf) {
    addCentred(column, wideButton(BiText("Read the book (e-Book)", "किताब पढ़ें (e-बुक)"), actions.onEbook, !offered,
                                  AppIcons::menuBook, "onlineNoLinkBook"));
    offered = true;
  }
  // With nothing to offer, the panel says so and still gives one way on, the general offline
  // class, as its primary button.
  if (!offered) {
    addCentred(column, panelBody(BiText("This chapter has no material on this device yet.",
                                        "इस अध्याय की कोई सामग्री अभी इस डिवाइस पर नहीं है।"),
                                 column));
    addCentred(column, wideButton(BiText("Offline Class", "ऑफ़लाइन क्लास"), actions.onOfflineClass, true,
                                  AppIcons::videoLibrary, "onlineNoLinkOffline"));
  }
  // Added in every case and last, as a faint caption, so the missing video is explained below
  // whatever can be used instead.
  addCentred(column, new AppText(BiText("Online video for this chapter has not been added.",
                                        "इस अध्याय का ऑनलाइन वीडियो अभी जोड़ा नहीं गया है।"),
                                 {.role = AppType::caption, .color = AppColors::onDarkFaint, .align = Qt::AlignCenter},
                                 column));
  return column;
}
