#pragma once

#include <QString>

namespace kit {
class ProviderContainer;
}

// Opens a release's download address in the desktop's browser.
namespace UpdateDownload {

// Only http and https addresses with a host count as downloads; anything else in the release document
// (a file path, a script, another program's scheme) is never handed to the desktop.
bool isDownloadAddress(const QString& url);

// False when the address is refused, no URL launcher is registered or the desktop could not open it.
bool open(kit::ProviderContainer& container, const QString& url);

}  // namespace UpdateDownload
