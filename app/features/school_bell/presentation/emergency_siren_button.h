#pragma once

#include <QAbstractButton>
#include <QCoroTask>
#include <QPointer>
#include <QString>

#include <optional>

namespace kit {
class ProviderContainer;
}
class AppBottomSheet;
class AppIconView;
class BrandText;
class CircularProgress;

// The school-wide emergency one tap away: a red card that opens a sheet of emergency messages, where
// choosing one sounds the siren and then speaks it at full volume across the school. `compact` is the
// small card of the principal's home; the full card stands in the smart board's panel. While its
// emergency runs the card says so and takes no taps; the emergency runs to its end even when the card
// goes first.
class EmergencySirenButton : public QAbstractButton {
  Q_OBJECT
 public:
  EmergencySirenButton(kit::ProviderContainer& container, bool compact, QWidget* parent = nullptr);

  bool compact() const { return m_compact; }
  bool isBusy() const { return m_busy; }
  QString subtitle() const;
  // The message sheet open over the window now, or null.
  AppBottomSheet* sheet() const;

  // Shows the message sheet (nothing while busy).
  void _openSheet();
  // Closes `sheet` and runs the emergency of `text`, unless one of this card's is running.
  void _fire(AppBottomSheet* sheet, const QString& text);

  QSize sizeHint() const override;
  // As narrow as its texts allow (the subtitle wraps), as high as it asks.
  QSize minimumSizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  static QCoro::Task<> _await(QPointer<EmergencySirenButton> button,
                              QCoro::Task<std::optional<QString>> emergency);
  void _setBusy(bool busy);

  kit::ProviderContainer& m_container;
  bool m_compact;
  bool m_busy = false;
  // The custom message, kept for the next sheet as long as the card lives.
  QString m_customText;
  AppIconView* m_symbol = nullptr;
  CircularProgress* m_progress = nullptr;
  BrandText* m_subtitle = nullptr;
  QPointer<AppBottomSheet> m_sheet;
};
