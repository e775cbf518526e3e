#pragma once

// The student ID card both template benchmarks draw: a logo, a photo, a name, a QR code and a barcode
// on the ID card page, with the two pictures made in memory, so that the one card and the bulk run
// measure the same marks.
#include "features/template_management/domain/document_template.h"
#include "features/template_management/domain/school_branding_assets.h"
#include "features/template_management/domain/template_field.h"

#include <QGuiApplication>
#include <QImage>
#include <QRectF>
#include <QSizeF>
#include <QString>

namespace bench {

// Fonts and pictures need a GUI application; offscreen unless the run asked for another platform.
inline QGuiApplication* guiApplication(const char* programName) {
  static int argc = 1;
  static QByteArray name(programName);
  static char* argv[] = {name.data(), nullptr};
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  static QGuiApplication* app = new QGuiApplication(argc, argv);
  return app;
}

inline QImage picture(int w, int h, Qt::GlobalColor tone) {
  QImage image(w, h, QImage::Format_RGB32);
  image.fill(tone);
  return image;
}

inline TemplateField fieldAt(const char* id, TemplateFieldKind kind, double x, double y, double w, double h) {
  TemplateField f;
  f.id = QString::fromLatin1(id);
  f.kind = kind;
  f.x = x;
  f.y = y;
  f.width = w;
  f.height = h;
  return f;
}

struct IdCardFixture {
  QString photoUrl = QStringLiteral("https://storage.example/photo.jpg");
  QString logoUrl = QStringLiteral("https://storage.example/logo.png");
  SchoolBrandingAssets branding;
  TemplateField logo = fieldAt("logo", TemplateFieldKind::logo, 0.04, 0.04, 0.16, 0.22);
  TemplateField photo = fieldAt("photo", TemplateFieldKind::image, 0.68, 0.22, 0.26, 0.42);
  TemplateField name = fieldAt("name", TemplateFieldKind::text, 0.22, 0.24, 0.42, 0.06);
  TemplateField qr = fieldAt("qr", TemplateFieldKind::qrCode, 0.06, 0.72, 0.18, 0.22);
  TemplateField bars = fieldAt("bars", TemplateFieldKind::barcode, 0.28, 0.78, 0.62, 0.12);
  QImage photoImage = picture(300, 400, Qt::darkCyan);
  QImage logoImage = picture(256, 256, Qt::darkGreen);

  IdCardFixture() {
    branding.schoolLogoUrl = logoUrl;
    logo.assetKey = QStringLiteral("school_logo");
    photo.mergeTag = QStringLiteral("{{photo}}");
    name.mergeTag = QStringLiteral("{{student_name}}");
  }

  // The card with the fields as they stand (a benchmark may have changed them first).
  DocumentTemplate card() const {
    DocumentTemplate t;
    t.type = DocumentTemplateType::studentIdCardFront;
    t.fields = {logo, photo, name, qr, bars};
    return t;
  }

  // Where a field lands on the ID card page, for the drawing straight through the toolkit.
  static QRectF box(const TemplateField& f, QSizeF size) {
    return QRectF(f.x * size.width(), f.y * size.height(), f.width * size.width(), f.height * size.height());
  }
};

}  // namespace bench
