/*
 * Shows either a grid of session cards or one open session with its activities beside the AI
 * teacher's chat. The optional open session is the page's only changing state: a card click sets
 * it through open, the Sessions button clears it through closeSession, and both then call
 * _refresh. That swaps the whole content of one area widget for a newly built view, so no view is
 * updated in place and a session's chat panel is created anew at each opening.
 */
#include "features/empty_period/presentation/empty_period_page.h"

#include "core/navigation/app_bar_actions.h"
#include "core/navigation/app_page_scaffold.h"
#include "core/startup/presentation/after_first_paint.h"
#include "core/theme/app_icon.h"
#include "core/theme/app_tokens.h"
#include "features/ai_teacher/presentation/providers/ai_teacher_notifier.h"
#include "features/ai_teacher/presentation/widgets/ai_teacher_panel.h"
#include "features/empty_period/presentation/empty_period_look.h"
#include "kit/provider.h"
#include "shared/widgets/app_card.h"
#include "shared/widgets/app_chip.h"
#include "shared/widgets/app_text.h"
#include "shared/widgets/brand_paint.h"
#include "shared/widgets/layout_tools.h"
#include "shared/widgets/page_column.h"

#include <QAbstractButton>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace {

// A session's card of the grid: its emoji and both labels on a gradient of its colour.
class EmptyPeriodSessionCard : public QAbstractButton {
 public:
  EmptyPeriodSessionCard(const EmptyPeriodSessionInfo& info, QWidget* parent = nullptr)
      : QAbstractButton(parent), m_accent(QColor::fromRgba(info.accent)) {
    // The English label is part of the object name, as in "emptyPeriodSession:Maths Practice", so
    // rewording a label also renames its card for whatever finds widgets by name.
    setObjectName(QStringLiteral("emptyPeriodSession:") + info.label);
    setCursor(Qt::PointingHandCursor);
    setAccessibleName(info.label);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(AppSpace::m, AppSpace::l, AppSpace::m, AppSpace::l);
    column->setSpacing(AppSpace::xs);
    column->addStretch();
    const Qt::Alignment centred = Qt::AlignCenter;
    for (AppText* text :
         {new AppText(BiText(info.emoji), {.role = AppType::display.sized(44), .align = centred}),
          new AppText(BiText(info.label),
                      {.role = AppType::title, .color = AppColors::onDark, .align = centred}),
          new AppText(BiText(info.hindiLabel),
                      {.role = AppType::bodyLarge, .color = AppColors::onDarkMuted, .align = centred})}) {
      // The labels cover much of the button; unless they let the mouse through, a press on the
      // emoji or the text would go to the label first and not straight to the card.
      text->setAttribute(Qt::WA_TransparentForMouseEvents);
      column->addWidget(text);
    }
    column->addStretch();
  }

  // These replace the hints the column layout would give, so each card asks for the same size
  // however long its labels are.
  QSize sizeHint() const override { return {240, 170}; }
  QSize minimumSizeHint() const override { return {160, 150}; }

 protected:
  // QAbstractButton leaves painting to its subclasses, so without this the card would have no
  // ground. Only the ground is drawn here; the labels are child widgets and paint themselves on
  // top.
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The inset of one pixel keeps the antialiased rounded edge inside the widget, where it is not
    // cut off.
    const QRectF box = QRectF(rect()).adjusted(1, 1, -1, -1);
    QLinearGradient ground(box.topLeft(), box.bottomRight());
    ground.setColorAt(0, m_accent);
    // The far corner is the accent with its brightness divided by 1.6, or by only 1.3 under the
    // mouse, so hovering lightens the card.
    ground.setColorAt(1, m_accent.darker(underMouse() ? 130 : 160));
    QPainterPath card;
    card.addRoundedRect(box, AppRadius::l, AppRadius::l);
    p.fillPath(card, ground);
  }
  // The paint code reads underMouse(), so entering and leaving must each ask for a repaint or the
  // hover shade would lag behind.
  void enterEvent(QEnterEvent*) override { update(); }
  void leaveEvent(QEvent*) override { update(); }

 private:
  QColor m_accent;
};

}  // namespace

// The container is kept by reference and must outlive the page. The area with its layout and the
// Sessions button have to exist before _refresh runs, as it uses both without a null check.
EmptyPeriodPage::EmptyPeriodPage(kit::ProviderContainer& container, QWidget* parent)
    : QWidget(parent), m_container(container) {
  m_area = new QWidget;
  auto* areaLayout = new QVBoxLayout(m_area);
  areaLayout->setContentsMargins(0, 0, 0, 0);
  // The frame shows every action it is given when it rebuilds its bar: the button sits in a holder of
  // its own, shown only while a session is open.
  auto* holder = new QWidget;
  auto* holderRow = new QHBoxLayout(holder);
  holderRow->setContentsMargins(0, 0, 0, 0);
  m_sessionsAction = AppBarActions::text(
      BiText(QStringLiteral("Sessions")), [this] { closeSession(); }, AppIcons::gridView);
  m_sessionsAction->setObjectName(QStringLiteral("emptyPeriodSessions"));
  holderRow->addWidget(m_sessionsAction);
  holder->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  AppPageScaffold::fill(
      this, container, BiText("Empty Period Mode", "खाली पीरियड"), m_area,
      {.backgroundColor = QColor::fromRgba(EmptyPeriodInk::page), .actions = {holder}});
  // Questions of an empty period are tied to no chapter; the mode stays when the screen closes.
  runAfterFirstPaint(
      this, [&container] { container.read(aiTeacherProvider).switchMode(AITeacherMode::freeLearning); });
  // Fills the area for the first time; with no session open this shows the grid and hides the
  // Sessions button.
  _refresh();
}

// Opening the session that is already open is not filtered out: its view, chat panel included, is
// built again.
void EmptyPeriodPage::open(EmptyPeriodSession session) {
  m_open = session;
  _refresh();
}

void EmptyPeriodPage::closeSession() {
  m_open.reset();
  _refresh();
}

// Derives the button's visibility and the area's content from m_open, so every change of m_open
// must be followed by a call. It can run inside the click of a card that is itself being replaced,
// so the old widgets must not be destroyed on the spot.
void EmptyPeriodPage::_refresh() {
  m_sessionsAction->setVisible(m_open.has_value());
  LayoutTools::clearLater(m_area);
  m_area->layout()->addWidget(m_open ? _session(EmptyPeriod::info(*m_open)) : _grid());
}

// The column is returned without a parent; _refresh adds it to the area's layout, which gives it
// one. The same holds for _session.
QWidget* EmptyPeriodPage::_grid() {
  auto* column = new PageColumn({.width = PageColumn::Width::extraWide,
                                 .spacing = AppSpace::m,
                                 .fillHeight = true,
                                 .onDark = true,
                                 .name = "emptyPeriodGrid"});
  column->add(
      new AppText(BiText("Stay active in class! Pick a session:", "कक्षा में सक्रिय रहें! एक सत्र चुनें:"),
                  {.role = AppType::headline, .color = AppColors::onDark, .name = "emptyPeriodHeading"}));
  column->add(new AppText(BiText(QStringLiteral("Choose a learning session to keep the class engaged.")),
                          {.color = AppColors::onDarkMuted}));
  column->addSpacing(AppSpace::s);
  auto* grid = new QGridLayout;
  grid->setSpacing(AppSpace::l);
  int i = 0;
  for (const EmptyPeriodSessionInfo& info : EmptyPeriod::sessions()) {
    auto* card = new EmptyPeriodSessionCard(info);
    const EmptyPeriodSession session = info.session;
    connect(card, &QAbstractButton::clicked, this, [this, session] { open(session); });
    // Three cards to a row: environment, at index 4, lands in row 1, column 1, and the six
    // sessions fill two rows.
    grid->addWidget(card, i / 3, i % 3);
    ++i;
  }
  // The stretch gives the grid the height left over by the heading and the hint above it.
  column->addLayout(grid, 1);
  return column;
}

// Lays out two panes whose stretch factors 3 and 2 share the width: of 1000 pixels the activities
// get about 600 and the chat 400, as far as their minimum sizes allow. The info comes from the
// static table, and its texts are read only while building.
QWidget* EmptyPeriodPage::_session(const EmptyPeriodSessionInfo& info) {
  auto* panes = new QWidget;
  auto* row = new QHBoxLayout(panes);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(0);

  auto* left = new PageColumn({.width = PageColumn::Width::full,
                               .spacing = AppSpace::m,
                               .onDark = true,
                               .name = "emptyPeriodActivities"});
  auto* header = new QHBoxLayout;
  header->setSpacing(AppSpace::m);
  header->addWidget(new AppText(BiText(info.emoji), {.role = AppType::display.sized(40), .wrap = false}));
  auto* names = new QVBoxLayout;
  names->setSpacing(0);
  names->addWidget(new AppText(
      BiText(info.label),
      {.role = AppType::headline, .color = AppColors::onDark, .name = "emptyPeriodSessionTitle"}));
  names->addWidget(
      new AppText(BiText(info.hindiLabel), {.role = AppType::title, .color = AppColors::onDarkMuted}));
  header->addLayout(names, 1);
  left->addLayout(header);
  // The fill is the session's accent at 28 % over the navy page, while the border below takes the
  // accent at full strength.
  const QColor tint = BrandPaint::over(BrandPaint::withOpacity(QColor::fromRgba(info.accent), 0.28),
                                       QColor::fromRgba(EmptyPeriodInk::page));
  // The list is indexed from 0 but chips and object names count from 1: activities[0] shows chip 1
  // and is named "emptyPeriodActivity:1".
  for (int n = 0; n < info.activities.size(); ++n) {
    auto* card = new AppCard({.elevation = AppCard::Elevation::flat,
                              .fill = tint.rgba(),
                              .borderColor = info.accent,
                              .padding = {AppSpace::m, AppSpace::m, AppSpace::m, AppSpace::m},
                              .name = QStringLiteral("emptyPeriodActivity:") + QString::number(n + 1)});
    auto* line = new QHBoxLayout;
    line->setSpacing(AppSpace::m);
    line->addWidget(new AppChip(BiText(QString::number(n + 1)), {.accent = info.accent, .filled = true}), 0,
                    Qt::AlignVCenter);
    line->addWidget(
        new AppText(BiText(info.activities[n]),
                    {.role = AppType::bodyLarge,
                     .color = AppColors::onDark,
                     .name = QStringLiteral("emptyPeriodActivityText:") + QString::number(n + 1)}),
        1);
    card->column()->addLayout(line);
    left->add(card);
  }
  // Takes up the spare height below the last card, so that the cards stay together at the top.
  left->addStretch();
  row->addWidget(left, 3);

  auto* chat = new QWidget;
  auto* chatColumn = new QVBoxLayout(chat);
  chatColumn->setContentsMargins(0, AppSpace::m, AppSpace::m, AppSpace::m);
  // The panel gets the same container on which the constructor switches the AI teacher's mode, so
  // the chat and that switch work on the same provider state.
  chatColumn->addWidget(new AITeacherPanel(m_container));
  row->addWidget(chat, 2);
  return panes;
}
