/*
 * Stacks an app-bar icon button and a progress circle so that both share one slot of the bar. The
 * constructor builds the two pages and starts on the button; setBusy then switches the page and
 * the button's action together.
 */
#include "features/template_management/presentation/busy_bar_action.h"

#include "core/navigation/app_bar_actions.h"
#include "core/theme/app_tokens.h"
#include "shared/widgets/circular_progress.h"

#include <QHBoxLayout>
#include <QStackedLayout>

namespace {

constexpr int kRing = 20;

}  // namespace

BusyBarAction::BusyBarAction(AppIcon icon, std::function<void()> run, BiText tooltip, const QString& name,
                             QWidget* parent)
    : QWidget(parent), m_run(std::move(run)) {
  setObjectName(name);
  auto* stack = new QStackedLayout(this);
  stack->setContentsMargins(0, 0, 0, 0);
  m_button = AppBarActions::icon(icon, m_run, std::move(tooltip));
  m_button->setObjectName(name + QStringLiteral("Button"));
  stack->addWidget(m_button);
  m_spinnerBox = new QWidget;
  auto* row = new QHBoxLayout(m_spinnerBox);
  row->setContentsMargins(AppSpace::s, 0, AppSpace::s, 0);
  m_spinner = new CircularProgress(AppColors::color(AppColors::onDark), kRing, 2.5);
  m_spinner->setFixedSize(kRing, kRing);
  m_spinner->setObjectName(name + QStringLiteral("Progress"));
  row->addWidget(m_spinner, 0, Qt::AlignCenter);
  stack->addWidget(m_spinnerBox);
  stack->setCurrentWidget(m_button);
}

void BusyBarAction::setBusy(bool busy) {
  m_busy = busy;
  // An empty function takes the action away while busy; m_run stays untouched so that it can be
  // handed back afterwards.
  m_button->setAction(busy ? std::function<void()>() : m_run);
  // The cast holds because the constructor installs a QStackedLayout as this widget's layout.
  auto* stack = static_cast<QStackedLayout*>(layout());
  stack->setCurrentWidget(busy ? m_spinnerBox : static_cast<QWidget*>(m_button));
}
