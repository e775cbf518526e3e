/*
 * Lays out the row over a player once, in the constructor, from an optional chapter. Without a
 * chapter it shows placeholder texts and makes no share widgets, and their null pointer is what
 * the share methods test afterwards. Only the taught share can change later, through
 * setTaughtShare; another chapter takes another header. Back and home look up the router when
 * tapped, and back ends at home when there is nothing to return to.
 */
#include "features/smart_board/presentation/pages/smart_board/chapter_header.h"

#include "core/auth/session/auth_session_notifier.h"
#include "core/navigation/app_bar_actions.h"
#include "core/routing/route_guard.h"
#include "core/theme/app_tokens.h"
#include "features/learning/domain/display_name.h"
#include "kit/provider.h"
#include "kit/router.h"
#include "shared/widgets/app_chip.h"
#include "shared/widgets/app_text.h"
#include "shared/widgets/progress_line.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include <cmath>

namespace {

constexpr int kHeaderButton = 40;

AppBarIconButton* headerButton(AppIcon icon, std::function<void()> action, BiText tooltip, QWidget* parent) {
  auto* button = new AppBarIconButton(icon, std::move(action), std::move(tooltip), parent);
  button->setForeground(AppColors::color(AppColors::onSurface));
  button->setButtonWidth(kHeaderButton);
  button->setFixedSize(kHeaderButton, kHeaderButton);
  return button;
}

}  // namespace

ChapterHeader::ChapterHeader(kit::ProviderContainer& container, std::optional<ChapterContent> chapter,
                             qreal taughtShare, QWidget* parent)
    : QWidget(parent), m_container(container) {
  setObjectName(QStringLiteral("chapterHeader"));
  // A plain child widget does not fill itself with its palette's Window colour, so the surface
  // colour set below needs this.
  setAutoFillBackground(true);
  QPalette surface = palette();
  surface.setColor(QPalette::Window, AppColors::color(AppColors::surface));
  setPalette(surface);

  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(AppSpace::s, AppSpace::s, AppSpace::l, AppSpace::s);
  row->setSpacing(AppSpace::xs);
  row->addWidget(headerButton(
      AppIcons::arrowBack, [this] { _back(); }, BiText("Back", "वापस"), this));
  row->addWidget(headerButton(
      AppIcons::home, [this] { _home(); }, BiText("Home", "होम"), this));

  auto* column = new QVBoxLayout;
  column->setSpacing(AppSpace::xs);
  auto* badges = new QHBoxLayout;
  badges->setSpacing(AppSpace::xs_s);
  if (chapter) {
    m_badges << new AppChip(chapter->subject.toUpper(), {.accent = AppColors::secondary}, this)
             << new AppChip(chapter->displayClass(), {.accent = AppColors::primary}, this);
  } else {
    m_badges << new AppChip(BiText("SCANNING..."), {.tone = ChipTone::neutral}, this);
  }
  for (AppChip* badge : m_badges) badges->addWidget(badge);
  badges->addStretch();
  column->addLayout(badges);
  m_title = new AppText(chapter ? BiText(displayChapterName(*chapter)) : BiText("Select a Chapter"),
                        {.role = AppType::title, .wrap = false}, this);
  column->addWidget(m_title);
  // The stretch gives the column all spare width, which keeps the share at the right end.
  row->addLayout(column, 1);

  if (chapter) {
    m_share = new AppText(QString(), {.role = AppType::sectionTitle, .color = AppColors::primary}, this);
    m_shareBar = new ProgressLine(AppColors::chipFill, AppColors::primary, 6, this);
    m_shareBar->setFixedWidth(80);
    // Both share widgets must exist first, as this writes the text and the bar together.
    setTaughtShare(taughtShare);
    row->addWidget(m_share);
    row->addSpacing(3);
    row->addWidget(m_shareBar);
    row->addSpacing(2);
    row->addWidget(
        new AppText(BiText("Syllabus"), {.role = AppType::caption, .color = AppColors::outline}, this));
  }
}

QString ChapterHeader::title() const {
  return m_title->text();
}

QStringList ChapterHeader::badges() const {
  QStringList texts;
  for (const AppChip* badge : m_badges) texts << badge->text();
  return texts;
}

void ChapterHeader::setTaughtShare(qreal taughtShare) {
  if (!m_share) return;
  // Held to 0 to 1 before rounding, so the text stays within 0% and 100%: 0.254 gives 25%, 1.2
  // gives 100%.
  const int percent = static_cast<int>(std::lround(qBound(0.0, taughtShare, 1.0) * 100));
  m_share->setText(BiText(QString::number(percent) + QLatin1Char('%')));
  m_shareBar->setFraction(taughtShare);
}

QString ChapterHeader::shareText() const {
  return m_share ? m_share->text() : QString();
}

void ChapterHeader::_back() {
  kit::AppRouter* router = kit::AppRouter::of(this);
  if (!router) return;
  // A board opened as the first page has nothing under it to return to, so back then acts as home.
  if (router->canPop()) {
    router->pop();
    return;
  }
  _home();
}

void ChapterHeader::_home() {
  // The role is read at the tap, so the home page is that of the user signed in then; without a
  // router the tap does nothing.
  if (kit::AppRouter* router = kit::AppRouter::of(this))
    router->go(RouteGuard::homeFor(m_container.read(currentUserProvider).role));
}
