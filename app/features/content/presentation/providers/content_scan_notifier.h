#pragma once

#include "features/content/domain/scan_state.h"
#include "kit/notifier.h"
#include "kit/provider.h"

#include <QCoroTask>

class ContentScannerService;

// The application-wide result of the last content scan.
class ContentScanNotifier : public kit::Notifier<ScanState> {
 public:
  static constexpr const char* kNoChapters = "No chapters found in TESSARO_CONTENT";

  explicit ContentScanNotifier(ContentScannerService& scanner);

  // Scans the content roots (writing the demo chapter first when there is none); never fails: a
  // failure becomes the error state and the chapters found before stay.
  QCoro::Task<> scanContent();

 private:
  ContentScannerService& m_scanner;
};

extern const kit::Provider<ContentScanNotifier> contentScanProvider;
