#pragma once

#include "core/theme/app_tokens.h"
#include "shared/widgets/clock_ticker.h"

#include <QColor>
#include <QWidget>

namespace kit {
class ProviderContainer;
}

// The thin strip above every page that tells of the sync: a run in flight (orange, with a spinner), a
// run that failed (red), or queued records that wait (amber). It takes no space while there is nothing
// to tell, and a tap anywhere on it opens the offline control page; it starts no sync itself.
class SyncStatusBanner : public QWidget {
  Q_OBJECT
 public:
  static constexpr QRgb kErrorColor = AppColors::dangerBright;
  static constexpr QRgb kSyncingColor = AppColors::warning;
  static constexpr QRgb kWaitingColor = AppColors::syncWaiting;
  static constexpr QRgb kChevronColor = AppColors::onDarkDim;
  static constexpr int kFadeMs = 200;
  static constexpr const char* kOfflineControlRoute = "/offline_control";

  enum class Look { hidden, syncing, failed, waiting };

  // Reads the sync listener, the queue counts and the router from `container`, which must outlive it.
  explicit SyncStatusBanner(kit::ProviderContainer& container, QWidget* parent = nullptr);

  Look look() const { return m_look; }
  // The numbers shown: the last run's when it counted any, else the cached counts' (0 without them).
  int pendingCount() const { return m_pending; }
  int failedCount() const { return m_failed; }
  // The strip's text in the current language, before it is cut; empty while hidden.
  QString text() const;
  // The colour the strip moves to, and the colour it shows now.
  QColor stripColor() const;
  QColor shownColor() const;

  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override;
  QSize sizeHint() const override;

 protected:
  bool event(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  void _refresh();
  // A run that ended changed the queue: the cached counts are read again.
  void _onProgress();
  void _syncVisibility();
  QRectF _textRect(qreal width) const;
  QStringList _lines(qreal width) const;

  kit::ProviderContainer& m_container;
  Look m_look = Look::hidden;
  QString m_message;
  int m_pending = 0;
  bool m_runGoing = false;
  int m_failed = 0;
  QColor m_fromColor;
  QColor m_toColor;
  ClockTween m_fade;
  ClockTicker m_spin;
};
