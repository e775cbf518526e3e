/*
 * Finds the NGO behind a user, formats amounts and dates, and shows a proof image that loads by
 * itself. The image widget starts hidden and launches a detached fetch from its constructor. A
 * fetched picture comes back through setImage, which gives the widget its size and shows it; a
 * fetch that yields nothing leaves it hidden.
 */
#include "features/payment_config/presentation/payment_pages.h"

#include "core/school_context/data/record_images.h"
#include "core/school_context/data/school_firestore_service.h"
#include "core/theme/app_tokens.h"
#include "kit/async.h"
#include "kit/money.h"
#include "kit/provider.h"

#include <QDate>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

namespace PaymentPages {

namespace {
constexpr int kProofHeight = 80;

QCoro::Task<> loadProof(QPointer<ProofImage> view, const SchoolLogoService& fetcher, ImageFetchOptions options,
                        QString url) {
  std::optional<QImage> image = co_await fetchRecordImage(fetcher, std::move(options), std::move(url));
  // The fetch can outlast the widget, so the pointer is tested again after the wait.
  if (view && image) view->setImage(std::move(*image));
}
}  // namespace

// The user and the school id are taken by value, since the coroutine may run on after the caller's
// own copies are gone. A blank NGO id counts as none, but an id that passes is returned untrimmed.
QCoro::Task<std::optional<QString>> ngoOf(kit::ProviderContainer& container, AppUser user, QString schoolId) {
  if (user.ngoId && !user.ngoId->trimmed().isEmpty()) co_return user.ngoId;
  if (schoolId.isEmpty()) co_return std::nullopt;
  std::optional<School> school;
  try {
    school = co_await container.read(schoolFirestoreServiceProvider).getSchool(schoolId);
  } catch (const std::exception&) {
    // An unreadable school names no NGO; the caller falls back.
    co_return std::nullopt;
  }
  if (school && school->ngoId && !school->ngoId->trimmed().isEmpty()) co_return school->ngoId;
  co_return std::nullopt;
}

QString wholeRupees(double rupees) {
  return QString::number(kit::wholeRupeesOf(kit::paiseOf(rupees)));
}

AppText* plainText(const BiText& text, AppTextOptions options) {
  auto* label = new AppText(text, std::move(options));
  label->setTextFormat(Qt::PlainText);
  return label;
}

QVBoxLayout* listIn(QWidget* box) {
  auto* list = new QVBoxLayout(box);
  list->setContentsMargins(0, 0, 0, 0);
  list->setSpacing(AppSpace::s);
  return list;
}

QString dayMonthYear(const QDate& date) {
  return QStringLiteral("%1/%2/%3").arg(date.day()).arg(date.month()).arg(date.year());
}

ProofImage::ProofImage(kit::ProviderContainer& container, const QString& url, QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("paymentProofImage"));
  hide();
  kit::detached(loadProof(QPointer<ProofImage>(this), container.read(schoolLogoServiceProvider),
                          container.read(recordImageFetchOptionsProvider), url.trimmed()),
                QStringLiteral("ProofImage"));
}

void ProofImage::setImage(QImage image) {
  m_image = std::move(image);
  // The size hint depends on the image, so the layout has to be told that it changed.
  updateGeometry();
  setVisible(!m_image.isNull());
  update();
}

QSize ProofImage::sizeHint() const {
  if (m_image.isNull() || m_image.height() == 0) return {0, 0};
  // A 1600 by 400 image gets a width of 320. The floor of 1 keeps a very narrow image from
  // rounding down to no width.
  return {qMax(1, m_image.width() * kProofHeight / m_image.height()), kProofHeight};
}

void ProofImage::paintEvent(QPaintEvent*) {
  if (m_image.isNull()) return;
  QPainter p(this);
  p.setRenderHint(QPainter::SmoothPixmapTransform);
  // The layout may grant another size than the hint, so the image is fitted again, placed at the
  // left and centred vertically.
  const QSizeF fitted = QSizeF(m_image.size()).scaled(QSizeF(size()), Qt::KeepAspectRatio);
  p.drawImage(QRectF(QPointF(0, (height() - fitted.height()) / 2), fitted), m_image);
}

}  // namespace PaymentPages
