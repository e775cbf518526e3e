#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>
#include <QVariant>

#include <optional>

struct DeploymentSettings;

// The generated page an online player view shows: the video site's embedded player in a frame,
// under a click layer and a black curtain, driven with the site's frame messages, reporting back
// through the host handlers "pos" (second, duration), "state" (the site's state code) and "ended".

// A number the page or the box gave, as an int: whole numbers as they are, reals truncated (or,
// with `wholeOnly`, refused unless they have no fraction). None for anything else and for values
// past int's range (truncating those would be undefined).
std::optional<int> ytNumberAsInt(const QVariant& value, bool wholeOnly = false);

// The quality codes of the player's settings; "default" lets the site choose.
inline const QStringList kYtQualities{QStringLiteral("default"), QStringLiteral("hd1080"),
                                      QStringLiteral("hd720"), QStringLiteral("large"),
                                      QStringLiteral("medium")};

// Exactly 11 characters, each a letter, a digit, "_" or "-".
bool isYtVideoId(const QString& text);

// The video id in a saved link: after the short-link host and "/", after "?v=" or "&v=", after the
// main host and "/embed/" or "/shorts/" (tried in that order), else the trimmed text itself when it
// is an id; none otherwise.
std::optional<QString> extractYtId(const QString& link, const DeploymentSettings& site);

// The origin the embedded player is loaded from: the embed host setting over https, or the setting
// itself when it is an http or https origin; the site's public embed host when it is neither.
QString ytEmbedOrigin(const DeploymentSettings& site);

// The page for one part. Every value is checked before it reaches the page: a text that is not a
// video id becomes none, a negative start 0, an unknown quality "default".
QString ytPlayerHtml(const QString& videoId, int startSecond, quint16 port, const QString& quality,
                     const QString& embedOrigin);

// The plain page of the link player: the site's embedded player alone, with its own controls and
// full-screen button, and no host handlers. A text that is not a video id gives an empty frame.
QString ytLinkPlayerHtml(const QString& videoId, quint16 port, const QString& embedOrigin);

// The origin of the page server on `port`, as the page and its embed parameter name it.
QString ytPageOrigin(quint16 port);
// The address of a page load: the counter only makes each load a new address.
QUrl ytPageAddress(quint16 port, int pageCounter);

// Scripts the host runs in the page; each swallows its own failure.
QString ytPlayScript();
QString ytPauseScript();
// The volume is held to 0..100.
QString ytVolumeScript(int volume);
// The position is rounded to whole seconds, never below 0.
QString ytSeekScript(double seconds);
