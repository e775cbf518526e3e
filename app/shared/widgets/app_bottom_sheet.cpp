#include "shared/widgets/app_bottom_sheet.h"

#include "core/theme/app_tokens.h"
#include "shared/widgets/app_card.h"

#include <QEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPropertyAnimation>
#include <QVBoxLayout>

#include <algorithm>

AppBottomSheet::AppBottomSheet(Options options, QWidget* page) : QWidget(page), m_options(std::move(options)) {
  setObjectName(m_options.name);
  setFocusPolicy(Qt::StrongFocus);
  hide();
  m_panel = new AppCard({.elevation = AppCard::Options::Elevation::floating,
                         .radius = AppRadius::xl,
                         .border = false,
                         .padding = {AppSpace::l, AppSpace::l, AppSpace::l, AppSpace::xxl},
                         .name = m_options.name + QStringLiteral("Panel")},
                        this);
  m_panel->column()->setSpacing(AppSpace::s);
  page->installEventFilter(this);
  m_slide = new QPropertyAnimation(m_panel, "pos", this);
  m_slide->setDuration(kSlideMs);
  m_slide->setEasingCurve(QEasingCurve::OutCubic);
}

QWidget* AppBottomSheet::panel() const {
  return m_panel;
}

QVBoxLayout* AppBottomSheet::column() const {
  return m_panel->column();
}

void AppBottomSheet::open() {
  setGeometry(parentWidget()->rect());
  const QRect target = _panelRect();
  m_panel->setGeometry(target);
  m_slide->setStartValue(QPoint(target.x(), height()));
  m_slide->setEndValue(target.topLeft());
  raise();
  show();
  setFocus();
  m_slide->start();
}

void AppBottomSheet::dismiss() {
  hide();
  deleteLater();
}

QRect AppBottomSheet::_panelRect() const {
  const int width = std::min(m_options.maxWidth, rect().width());
  const int height = panelHeight(rect().height());
  // The lower corners lie below the page, so only the top is rounded.
  const int overlap = static_cast<int>(AppRadius::xl);
  return {(rect().width() - width) / 2, rect().height() - height, width, height + overlap};
}

int AppBottomSheet::panelHeight(int pageHeight) const {
  return static_cast<int>(pageHeight * m_options.heightShare);
}

bool AppBottomSheet::eventFilter(QObject* watched, QEvent* event) {
  if (watched == parentWidget() && event->type() == QEvent::Resize) {
    setGeometry(parentWidget()->rect());
    if (m_slide->state() == QAbstractAnimation::Running) m_slide->stop();
    m_panel->setGeometry(_panelRect());
  }
  return QWidget::eventFilter(watched, event);
}

void AppBottomSheet::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), AppColors::color(AppColors::scrim));
}

void AppBottomSheet::mousePressEvent(QMouseEvent* event) {
  event->accept();
  if (!m_panel->geometry().contains(event->position().toPoint())) dismiss();
}

void AppBottomSheet::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape) {
    dismiss();
    return;
  }
  QWidget::keyPressEvent(event);
}
