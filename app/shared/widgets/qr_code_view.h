#pragma once

#include "core/pdf/documents_module.h"

#include <QString>
#include <QWidget>

#include <optional>

// A QR image of a text, drawn square at a fixed side in logical pixels, dark modules on white with a
// quiet zone so that a phone can read it off the screen. The modules come from the documents module,
// the one place the QR encoder is linked; a text that cannot be encoded (or a missing module) leaves a
// plain grey square.
class QrCodeView : public QWidget {
 public:
  explicit QrCodeView(int side, QWidget* parent = nullptr);

  void setPayload(const QString& payload);
  QString payload() const { return m_payload; }
  // Whether the current payload was encoded.
  bool hasCode() const { return m_matrix.has_value(); }

  QSize sizeHint() const override { return {m_side, m_side}; }
  QSize minimumSizeHint() const override { return sizeHint(); }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  int m_side;
  QString m_payload;
  std::optional<QrMatrix> m_matrix;
};
