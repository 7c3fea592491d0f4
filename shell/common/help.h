// Help pages and web links: the help page of a topic key, opened in the
// user's browser (or the program's own help window when there is none), and
// the maker's web address that the main window and the About box offer.
#pragma once

#include <QString>
#include <QStringList>

#include <filesystem>
#include <functional>

class QUrl;

namespace shell {

// How the caller asks the page to be shown: a normal or a maximised window.
// The browser decides; the value travels to the opener all the same.
enum : int { vbNormalFocus = 1, vbMaximizedFocus = 3 };

// The page of a topic key, relative to the help folder ("4/4_5.html"). Keys
// compare exactly, case included; any other key gives the index page.
QString helpPage(const QString &topic);
// The keys that have a page of their own.
QStringList helpTopics();
// The page of a topic in a program folder's help folder (esp_help whatever
// the interface language).
std::filesystem::path helpFile(const std::filesystem::path &programDir, const QString &topic);

// Opens the help page of a topic in the user's browser or, when the desktop
// cannot open it (no browser), in the program's own help window. A missing
// page shows an empty page.
void Obre_Ajuda(const QString &topic, int showMode);
// Open an address in the browser, the main window or the company selection
// being the one that asked.
void Obre_Web_MDI(const QString &address, int showMode);
void Obre_Web(const QString &address, int showMode);

// The maker's web address, full form with its scheme. Until the program has a
// public home page it is the program's own help index.
QString WebFabricant();
// What a label shows for it: the short form without the scheme, or, while it
// is the help index, a text that says so.
QString webFabricantCaption();
// The same in full form, for the About box.
QString webFabricantFullCaption();

// Where pages and addresses go; tests install their own so no browser opens.
using UrlOpener = std::function<void(const QUrl &url, int showMode)>;
// An empty opener restores the program's; the one replaced is returned.
UrlOpener installUrlOpener(UrlOpener opener);

// What the program's opener asks the desktop: true when it opened the
// address. Tests install their own to stand for a machine without a browser;
// an empty one restores QDesktopServices::openUrl.
using DesktopOpener = std::function<bool(const QUrl &url)>;
DesktopOpener installDesktopOpener(DesktopOpener opener);

} // namespace shell
