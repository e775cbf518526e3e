#pragma once

#include "core/auth/domain/app_user.h"
#include "shared/widgets/app_text.h"

#include <QCoroTask>
#include <QImage>
#include <QString>
#include <QWidget>

#include <optional>

class QVBoxLayout;

namespace kit {
class ProviderContainer;
}

// What the payment pages share.
namespace PaymentPages {

// The user's NGO, else the NGO of the school record `schoolId` (when it names one); none when neither
// is known.
QCoro::Task<std::optional<QString>> ngoOf(kit::ProviderContainer& container, AppUser user, QString schoolId);

// "2501" for 2500.75: whole rupees, halves away from zero, from the amount's whole paise.
QString wholeRupees(double rupees);

// 5/3/2026
QString dayMonthYear(const QDate& date);

// A text shown as it is: names and references people typed are never read as markup.
AppText* plainText(const BiText& text, AppTextOptions options);
// A list column laid into `box`: no margins, the small gap between cards.
QVBoxLayout* listIn(QWidget* box);

// A payment's proof image, 80 pixels high and scaled to fit; it stays empty (and takes no room) for an
// address that is refused or bytes that are no image.
class ProofImage : public QWidget {
 public:
  ProofImage(kit::ProviderContainer& container, const QString& url, QWidget* parent = nullptr);
  bool hasImage() const { return !m_image.isNull(); }
  void setImage(QImage image);
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QImage m_image;
};

}  // namespace PaymentPages
