#pragma once

#include "shared/widgets/clock_ticker.h"

#include <QCoroTask>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <optional>

namespace cloud {
class Firestore;
}
namespace kit {
class LocalDateTime;
class ProviderContainer;
}  // namespace kit

// The announcement strip at the very top of every page. Its text comes from the operators' web site
// document and may carry a last day; the last text read is kept in the "settings" box so that it shows
// at once at the next start, also offline, before the cloud copy brings it up to date.
class OfferBanner : public QWidget {
  Q_OBJECT
 public:
  static constexpr qint64 kCycleMs = 3000;

  // Reads the cloud from `container`, which must outlive the strip.
  explicit OfferBanner(kit::ProviderContainer& container, QWidget* parent = nullptr);
  ~OfferBanner() override;

  // The trimmed announcement last applied.
  QString text() const { return m_text; }
  bool isOfferVisible() const { return m_visible; }
  bool isAnimating() const { return m_ticker.isRunning(); }
  // Whether the cloud copy has been read and applied, or its read has failed (which changes nothing).
  bool isRefreshed() const { return m_refreshed; }

  // Whether `announcement` shows at `now` with the last day `endText` (ISO-8601; a plain date lasts the
  // whole day; empty or unreadable means no end).
  static bool isShownAt(const QString& announcement, const QString& endText, const kit::LocalDateTime& now);
  // The badge's size factor at the cycle value `v` (0..1): it grows from 0.95 to 1.12 over the first
  // 40 % of the cycle and stays there.
  static qreal badgeScaleAt(qreal v);
  // The left edge of the shine band at the cycle value `v` for a window `width` wide.
  static qreal shineLeftAt(qreal v, qreal width) { return (2 * v - 0.5) * width; }

  QSize sizeHint() const override;

 protected:
  bool event(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  static QCoro::Task<> _refresh(QPointer<OfferBanner> self, cloud::Firestore& db);
  void _loadCached();
  void _apply(const std::optional<QString>& announcement, const std::optional<QString>& endText);
  void _tick();
  void _syncVisibility();

  QString m_text;
  bool m_visible = false;
  bool m_refreshed = false;
  qint64 m_startMs = 0;
  qreal m_value = 0;
  ClockTicker m_ticker;
};
