/*
 * Lays out the card shown when there is no offline content. Three buttons open pages of the public
 * website inside the app, at addresses put together by portalAddress(); two more let the teacher
 * choose a content folder or scan again. The buttons call the screen's own methods, so calling
 * such a method has the same effect as a tap. Choosing a folder runs as a coroutine that can
 * outlast the screen, while scanning again is left to the callback given at construction.
 */
#include "features/smart_board/presentation/pages/smart_board/no_content_screen.h"

#include "core/config/deployment_settings.h"
#include "core/theme/app_tokens.h"
#include "features/content/presentation/providers/content_scan_notifier.h"
#include "features/web/domain/in_app_web_address.h"
#include "features/web/presentation/in_app_web_page.h"
#include "kit/async.h"
#include "kit/provider.h"
#include "shared/widgets/ai_glow_button.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/app_divider.h"
#include "shared/widgets/app_snack_bar.h"
#include "shared/widgets/app_text.h"
#include "shared/widgets/flow_layout.h"
#include "shared/widgets/page_column.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace {
const QString kNoContentTag = QStringLiteral("NoContentScreen");
}  // namespace

NoContentScreen::NoContentScreen(kit::ProviderContainer& container, std::optional<QString> errorMessage,
                                 std::function<void()> rescan, QWidget* parent)
    : QWidget(parent), m_container(container), m_rescan(std::move(rescan)) {
  setObjectName(QStringLiteral("noContentScreen"));
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  auto* column = new PageColumn({.width = PageColumn::Width::card, .centreVertically = true});
  outer->addWidget(column);

  column->add(new AppText(BiText("Study online — right now", "ऑनलाइन से पढ़ाई — अभी शुरू करो"),
                          {.role = AppType::headline, .align = Qt::AlignCenter}));
  column->add(
      new AppText(BiText("This device has no offline folder — so lessons are coming straight from the "
                         "internet.",
                         "इस डिवाइस में offline फ़ोल्डर नहीं है — इसलिए पाठ सीधे इंटरनेट से चल रहे हैं।"),
                  {.color = AppColors::outline, .align = Qt::AlignCenter}));
  column->add(new AiGlowButton(
      BiText("AI Super Teacher", "AI सुपर टीचर"),
      BiText("20-yr experienced teacher — text + voice", "20 साल अनुभवी शिक्षक — पूरा पाठ + आवाज़"),
      QStringLiteral("🧑‍🏫"), [this] { openAiTeacher(); }, 84));

  auto* pair = new QHBoxLayout;
  pair->setSpacing(AppSpace::s_m);
  // Both buttons get a stretch of 1, so they share the row's width equally.
  pair->addWidget(new AppButton(BiText("Videos", "वीडियो"), [this] { openVideos(); },
                                {.fullWidth = true, .icon = AppIcons::videoLibrary, .height = 52}),
                  1);
  pair->addWidget(
      new AppButton(BiText("eBooks", "eबुक"), [this] { openEbooks(); },
                    {.fullWidth = true, .icon = AppIcons::menuBook, .tone = ButtonTone::teal, .height = 52}),
      1);
  column->addLayout(pair);

  column->add(new AppDivider());
  column->add(new AppText(BiText("Have a pen drive or content folder?", "पेन ड्राइव या कंटेंट फ़ोल्डर है?"),
                          {.role = AppType::caption, .color = AppColors::outline, .align = Qt::AlignCenter}));
  // The flow layout moves the second button to a new line when the card is too narrow for both.
  // The equal stretches on either side keep the group in the middle.
  auto* buttons = new QWidget;
  auto* flow = new FlowLayout(buttons, 12, 8);
  flow->addWidget(new AppButton(BiText("Choose Folder", "फ़ोल्डर चुनें"), [this] { chooseFolder(); },
                                {.icon = AppIcons::folderOpen, .variant = AppButtonVariant::outlined}));
  flow->addWidget(new AppButton(BiText("Scan Again", "फिर से स्कैन करें"), [this] { scanAgain(); },
                                {.icon = AppIcons::search, .variant = AppButtonVariant::outlined}));
  auto* centred = new QHBoxLayout;
  centred->addStretch();
  centred->addWidget(buttons);
  centred->addStretch();
  column->addLayout(centred);

  // A missing and an empty message are treated alike: no line is added, m_error stays null and
  // errorText() returns an empty string.
  if (errorMessage && !errorMessage->isEmpty()) {
    m_error = new AppText(*errorMessage,
                          {.role = AppType::caption, .color = AppColors::outline, .align = Qt::AlignCenter});
    column->add(m_error);
  }
}

// The website setting is read on every call, so a changed one applies from the next tap. The route
// is appended with no separator, so the setting must end in a way that lets "#/learn" follow
// directly. What comes after "#" is the address's fragment, which a browser keeps to itself and
// does not send to the server.
QString NoContentScreen::portalAddress(const QString& route) const {
  return in_app_web::appUrl(m_container.read(deploymentSettingsProvider).publicWebsite + route);
}

QString NoContentScreen::errorText() const {
  return m_error ? m_error->text() : QString();
}

// The route picks the website's page and the text is passed along as its title; openVideos() and
// openEbooks() differ from this only in those two values.
void NoContentScreen::openAiTeacher() {
  openInAppWeb(m_container, this, portalAddress(QStringLiteral("#/guruji")), BiText("AI Super Teacher", "AI सुपर टीचर"));
}

void NoContentScreen::openVideos() {
  openInAppWeb(m_container, this, portalAddress(QStringLiteral("#/learn")), BiText("Online Videos", "ऑनलाइन वीडियो"));
}

void NoContentScreen::openEbooks() {
  openInAppWeb(m_container, this, portalAddress(QStringLiteral("#/ebooks")), BiText("Free eBooks", "मुफ़्त eबुक"));
}

void NoContentScreen::chooseFolder() {
  // A tap handler cannot wait for the picker, so the task is started on its own and nothing here
  // learns how it ends.
  kit::detached(_pickFolder(QPointer<NoContentScreen>(this)), kNoContentTag);
}

void NoContentScreen::scanAgain() {
  // Calling an empty std::function throws, so without a callback the tap does nothing.
  if (m_rescan) m_rescan();
}

// Static, with a guarded pointer held by the coroutine itself, because the screen may be deleted
// while the picker is open.
QCoro::Task<> NoContentScreen::_pickFolder(QPointer<NoContentScreen> screen) {
  if (!screen) co_return;
  // The notifier is fetched before the wait, while the screen is known to exist, and nothing of
  // the screen is used again until it has been tested anew.
  ContentScanNotifier& scan = screen->m_container.read(contentScanProvider);
  const bool chosen = co_await scan.pickContentFolder();
  // If the screen is gone by now only the message is dropped; the chosen folder is not undone.
  if (!chosen || !screen) co_return;
  AppSnackBar::show(screen, ::tr("Content folder set ✓", "कंटेंट फ़ोल्डर सेट ✓"));
}
