/*
 * Builds the public front page: a header with fixed figures, cards for the areas of the web site,
 * an offer with a join button, and a login action in the app bar. The constructor lays everything
 * out once, and from then on the page only reacts to presses. The cards and the site link go
 * through openWeb, which adds a fragment to the configured site address and shows the result in
 * the in-app web page. Joining and logging in both lead to the "/login" screen, the one by push,
 * the other by go.
 */
#include "features/public_portal/presentation/public_portal_page.h"

#include "core/config/deployment_settings.h"
#include "core/navigation/app_bar_actions.h"
#include "core/navigation/app_page_scaffold.h"
#include "core/routing/presentation/screen_target.h"
#include "core/theme/app_tokens.h"
#include "features/web/domain/in_app_web_address.h"
#include "features/web/presentation/in_app_web_page.h"
#include "kit/provider.h"
#include "kit/router.h"
#include "shared/widgets/ai_glow_button.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/app_card.h"
#include "shared/widgets/app_icon_view.h"
#include "shared/widgets/app_text.h"
#include "shared/widgets/brand_backdrop.h"
#include "shared/widgets/page_column.h"
#include "shared/widgets/tappable_card.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include <functional>

namespace {

// One fixed figure of the header: the figure large, its label small under it.
QWidget* portalStat(const QString& figure, const BiText& label) {
  // Created without a parent; the layout it is added to takes it over, as with the other widgets
  // made by these helpers.
  auto* box = new QWidget;
  auto* column = new QVBoxLayout(box);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(AppSpace::xxs);
  // The figure must not wrap, so "11,716" stays on one line in a narrow column; the label may
  // wrap.
  column->addWidget(new AppText(
      BiText(figure),
      {.role = AppType::headline, .color = AppColors::onDark, .align = Qt::AlignCenter, .wrap = false}));
  column->addWidget(new AppText(
      label, {.role = AppType::caption, .color = AppColors::onDarkMuted, .align = Qt::AlignCenter}));
  return box;
}

// Builds the content first, then wraps it in the backdrop and the backdrop in a card. The light
// text colours rely on that backdrop being behind them.
QWidget* portalHeader() {
  auto* content = new QWidget;
  auto* column = new QVBoxLayout(content);
  column->setContentsMargins(AppSpace::xl, AppSpace::xl, AppSpace::xl, AppSpace::xl);
  column->setSpacing(AppSpace::s);
  column->addWidget(new AppText(
      BiText("Lumora", "लुमोरा Lumora"),
      {.role = AppType::display, .color = AppColors::onDark, .name = QStringLiteral("portalTitle")}));
  column->addWidget(new AppText(
      BiText("Har bachche ka apna school — classes 6-12, free", "हर बच्चे का अपना स्कूल — कक्षा 6-12, बिल्कुल मुफ़्त"),
      {.role = AppType::bodyLarge, .color = AppColors::onDarkMuted}));
  column->addSpacing(AppSpace::s);
  auto* stats = new QHBoxLayout;
  stats->setSpacing(AppSpace::m);
  // The web site's content, which this program does not hold: the figures stay as they are.
  stats->addWidget(portalStat(QStringLiteral("11,716"), BiText("videos", "वीडियो पाठ")), 1);
  stats->addWidget(portalStat(QStringLiteral("985"), BiText("chapters", "अध्याय")), 1);
  stats->addWidget(portalStat(QStringLiteral("6-12"), BiText("classes", "कक्षाएँ")), 1);
  column->addLayout(stats);
  // Inside a card of its own, so that it lines up with the cards below and casts their shadow.
  auto* header = new AppCard({.border = false, .padding = {}, .name = QStringLiteral("portalHeader")});
  header->add(new BrandBackdrop(BackdropStyle::console, content))->setRadius(AppRadius::m);
  return header;
}

// A coloured card of one area of the web site: a big symbol, a white title, a lighter line and a
// forward arrow; the whole card opens it.
QWidget* portalBigTile(QRgb fill, const QString& symbol, const BiText& title, const BiText& line,
                       std::function<void()> open, const QString& name) {
  // The open callback is moved into the card, which keeps it for as long as it can be pressed. The
  // name becomes the card's own, so it should differ from tile to tile.
  auto* card = new TappableCard(std::move(open), {.border = false, .fill = fill, .name = name});
  card->setCursor(Qt::PointingHandCursor);
  auto* row = new QHBoxLayout;
  row->setSpacing(AppSpace::l);
  row->addWidget(new AppText(BiText(symbol), {.role = AppType::display.sized(40), .wrap = false}), 0,
                 Qt::AlignVCenter);
  auto* texts = new QVBoxLayout;
  texts->setSpacing(AppSpace::xxs);
  texts->addWidget(new AppText(title, {.role = AppType::title, .color = AppColors::onDark}));
  texts->addWidget(new AppText(line, {.role = AppType::body, .color = AppColors::onDarkMuted}));
  // Only the texts stretch: they take the width left between symbol and arrow, which pushes the
  // arrow to the right edge.
  row->addLayout(texts, 1);
  row->addWidget(new AppIconView(AppIcons::arrowForward, {.size = 24, .color = AppColors::onDark}), 0,
                 Qt::AlignVCenter);
  card->column()->addLayout(row);
  return card;
}

}  // namespace

PublicPortalPage::PublicPortalPage(kit::ProviderContainer& container, QWidget* parent)
    : QWidget(parent), m_container(container) {
  setObjectName(QStringLiteral("PublicPortalPage"));
  auto* column = new PageColumn({.width = PageColumn::Width::front,
                                 .spacing = AppSpace::l,
                                 .name = QStringLiteral("publicPortalColumn")});
  column->add(portalHeader());
  column->add(new AppText(BiText("What shall we study today?", "आज क्या पढ़ें?"), {.role = AppType::title}));

  // One text serves as the tile's title and as the title of the web page it opens. The callback
  // captures it by value because the local is gone once the constructor returns. The two entries
  // below do the same.
  const BiText videos("Online Videos", "ऑनलाइन वीडियो");
  column->add(portalBigTile(
      AppColors::primary, QStringLiteral("🎥"), videos,
      BiText("Chapter-wise video lessons, all subjects", "अध्याय-दर-अध्याय वीडियो पाठ, सभी विषय"),
      [this, videos] { openWeb(QStringLiteral("#/learn"), videos); }, QStringLiteral("portalVideos")));

  const BiText teacher("AI Super Teacher", "AI सुपर टीचर");
  // The second entry is a glow button instead of a tile, but it opens its area through openWeb in
  // the same way.
  auto* ai = new AiGlowButton(
      teacher, BiText("20-yr experienced teacher — voice lessons", "20 साल अनुभवी शिक्षक जैसी आवाज़-सहित पढ़ाई"),
      QStringLiteral("🧑‍🏫"), [this, teacher] { openWeb(QStringLiteral("#/guruji"), teacher); }, 72);
  ai->setObjectName(QStringLiteral("portalAiTeacher"));
  column->add(ai);

  const BiText ebooks("Free eBook PDFs", "मुफ़्त eबुक PDF");
  column->add(portalBigTile(
      AppAccents::teal, QStringLiteral("📖"), ebooks,
      BiText("1,000+ chapter PDFs + question-answers", "1,000+ अध्याय PDF + प्रश्न-उत्तर डाउनलोड"),
      [this, ebooks] { openWeb(QStringLiteral("#/ebooks"), ebooks); }, QStringLiteral("portalEbooks")));

  // Unlike the tiles, this is a plain card: only the button inside it reacts to a press.
  auto* offer = new AppCard({.fill = AppColors::warningFill,
                             .borderColor = AppAccents::amber,
                             .name = QStringLiteral("portalOffer")});
  offer->add(
      new AppText(BiText("🎉 Launch offer — 3 months everything FREE!", "🎉 शुभारंभ ऑफ़र — 3 महीने सब कुछ मुफ़्त!"),
                  {.role = AppType::title, .color = AppColors::warningInk}));
  offer->add(
      new AppText(BiText("Student plan: full class material · School plan: complete smart-school system.",
                         "विद्यार्थी प्लान: पूरी कक्षा-सामग्री · स्कूल प्लान: पूरा स्मार्ट-स्कूल सिस्टम।"),
                  {.color = AppColors::warningInk}));
  auto* joinButton = new AppButton(BiText("Join Now", "अभी जुड़ें — आवेदन करें"), [this] { join(); },
                                   {.ink = AppColors::brandAccent});
  joinButton->setObjectName(QStringLiteral("portalJoin"));
  offer->add(joinButton, 0, Qt::AlignLeft);
  column->add(offer);

  // The host name is worked out once, here, and serves as both the link's label and the opened
  // page's title. When no host comes out of the configured address, the link is left out
  // altogether.
  const QString domain = in_app_web::siteHostOf(container.read(deploymentSettingsProvider).publicWebsite);
  if (!domain.isEmpty()) {
    auto* site = new AppButton(BiText(QStringLiteral("🌐 ") + domain),
                               [this, domain] { openWeb(QString(), BiText(domain)); },
                               {.variant = AppButtonVariant::text});
    site->setObjectName(QStringLiteral("portalSite"));
    column->add(site, 0, Qt::AlignHCenter);
  }
  // Takes up the spare height below, so the cards stay together at the top of a tall window.
  column->addStretch(1);

  auto* login = AppBarActions::text(BiText(QStringLiteral("Login")), [this] { logIn(); });
  login->setObjectName(QStringLiteral("portalLogin"));
  // Comes last, since it puts the finished column and the login action into the page's frame.
  AppPageScaffold::fill(this, container, BiText(QStringLiteral("Lumora")), column, {.actions = {login}});
}

void PublicPortalPage::logIn() {
  // Without a router above this widget the press does nothing.
  if (kit::AppRouter* router = kit::AppRouter::of(this)) router->go("/login"_screen);
}

void PublicPortalPage::join() {
  // Pushes the login screen on top of this page, so the portal stays beneath it; logIn uses go
  // instead.
  if (kit::AppRouter* router = kit::AppRouter::of(this)) router->push("/login"_screen);
}

// The fragment is joined to the address without a separator, so it must bring its own "#", as
// "#/learn" does. The address is read from the settings at each press, not kept from construction.
void PublicPortalPage::openWeb(const QString& fragment, const BiText& title) {
  openInAppWeb(m_container, this, m_container.read(deploymentSettingsProvider).publicWebsite + fragment,
               title);
}
