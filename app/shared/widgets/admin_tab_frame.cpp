/*
 * Builds a tab strip and a stack of views from one list, then hands them to the page scaffold. A
 * tab's position in the list is its index in both, which is what lets the strip's current index
 * drive the stack directly. Only the strip's place depends on the console option.
 */
#include "shared/widgets/admin_tab_frame.h"

#include "core/l10n/app_locale.h"
#include "core/navigation/app_page_scaffold.h"

#include <QStackedWidget>
#include <QTabBar>
#include <QVBoxLayout>

AdminTabFrame::Parts AdminTabFrame::fill(QWidget* page, kit::ProviderContainer& container, BiText title,
                                         QList<AdminTab> tabs, Options options) {
  auto* strip = new QTabBar;
  strip->setObjectName(options.name + QStringLiteral("Tabs"));
  strip->setUsesScrollButtons(true);
  strip->setExpanding(false);
  strip->setDrawBase(false);
  auto* views = new QStackedWidget;
  views->setObjectName(options.name + QStringLiteral("Views"));
  QList<BiText> labels;
  for (const AdminTab& tab : tabs) {
    strip->addTab(tab.label.text());
    views->addWidget(tab.view);
    labels << tab.label;
  }
  // Connecting after the loop loses nothing: strip and stack each make their first entry current
  // by themselves.
  QObject::connect(strip, &QTabBar::currentChanged, views, &QStackedWidget::setCurrentIndex);
  // The labels are captured by value, as the list is local. With the strip as context, the
  // connection ends when the strip is destroyed.
  QObject::connect(&AppLocale::hindiListenable(), &AppLocale::changed, strip, [strip, labels] {
    for (int i = 0; i < labels.size(); ++i) strip->setTabText(i, labels[i].text());
  });

  AppPageScaffold::Options frame{.embedded = options.inConsole,
                                 .actions = options.actions,
                                 .floatingActionButton = options.floatingActionButton};
  // On its own route the stack is the whole body; in the console a column puts the strip above it.
  QWidget* body = views;
  if (options.inConsole) {
    body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(strip);
    column->addWidget(views, 1);
  } else {
    frame.bottom = strip;
  }
  AppPageScaffold::fill(page, container, std::move(title), body, frame);
  return {strip, views};
}
