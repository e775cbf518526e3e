#pragma once

#include "core/l10n/app_locale.h"

#include <QString>

namespace SelectionTexts {

// The message shown when a school query failed.
inline QString loadFailedMessage() {
  return ::tr("Could not load schools. Check the connection and try again.",
              "स्कूल लोड नहीं हो सके। कनेक्शन जाँचकर फिर से कोशिश करें।");
}

}  // namespace SelectionTexts
