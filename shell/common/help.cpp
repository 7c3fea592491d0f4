/*
 * Turns help topics and web addresses into URLs and sends them down one road, open(). An installed
 * UrlOpener takes the URL there and ends the matter; otherwise the desktop, or the function
 * installed in its place, is asked, and a local page it could not open goes to showHelpWindow. The
 * two installed functions are read afresh at each opening, so a replacement works from the next
 * call on. The captions for the maker's address come from WebFabricant, with a text of their own
 * while it equals the help index.
 */
#include "shell/common/help.h"

#include "platform/strings/strings.h"
#include "platform/text/paths.h"
#include "shell/common/help_window.h"
#include "shell/common/state.h"

#include <QDesktopServices>
#include <QUrl>

#include <array>
#include <utility>

namespace shell {

namespace {

// The maker's web address. Empty: the program's own help index, until the
// program has a public home page; then its full address goes here.
constexpr const char *MakerWebAddress = "";

const QString IndexPage = QStringLiteral("indice.html");

struct Topic {
    const char *key;
    const char *page;
};

// First equal key wins; several keys share a page.
constexpr std::array<Topic, 24> Topics = {{
    {"bloqmeses", "9/9_1.html"},
    {"CarteraCobra", "10/10_3_5.html"},
    {"CarteraPaga", "10/10_3_2.html"},
    {"Compras", "4/4_6.html"},
    {"cuentas", "4/4_4.html"},
    {"opciones", "2/2_5.html"},
    {"Facturacion", "11/11.html"},
    {"consEXTRACTO", "10/10_4_2.html"},
    {"consIN", "5/5_1.html"},
    {"consOUT", "5/5_1.html"},
    {"consSUPL", "5/5_1.html"},
    {"consOtros", "10/10_5_3.html"},
    {"editaEmpresa", "2/2_4.html"},
    {"libros", "6/6.html"},
    {"Ejercicios", "3/3.html"},
    {"empresas", "2/2.html"},
    {"suplidos", "4/4_7.html"},
    {"ventas", "4/4_5.html"},
    {"clientes", "4/4_2.html"},
    {"importa", "7/7.html"},
    {"proveedores", "4/4_3.html"},
    {"tesoreria_cuentas", "10/10_4_1.html"},
    {"tesoreria_OtrasCuentas", "10/10_5_1.html"},
    {"TesoreriaOtros", "10/10_5_3.html"},
}};

// Hands out a reference, so the same static serves for reading in open() and for replacing in
// installUrlOpener. It is made at the first call and starts empty, which means the program's own
// way of opening.
UrlOpener &opener()
{
    static UrlOpener installed;
    return installed;
}

DesktopOpener &desktopOpener()
{
    static DesktopOpener installed;
    return installed;
}

void open(const QUrl &url, int showMode)
{
    // showMode goes no further than an installed opener; the desktop call below has no place for
    // it.
    if (opener()) {
        opener()(url, showMode);
        return;
    }
    const bool opened = desktopOpener() ? desktopOpener()(url) : QDesktopServices::openUrl(url);
    // Without a browser the program's pages still show, in its own window;
    // what the browser makes of a page is its own business.
    if (!opened && url.isLocalFile())
        showHelpWindow(url);
}

QUrl helpIndexUrl()
{
    // IndexPage is no key of Topics, so helpPage finds no match and gives the index page back.
    const std::filesystem::path index = helpFile(app().folders.shipped, IndexPage);
    return QUrl::fromLocalFile(text::pathText(index));
}

bool isHelpIndex(const QString &address)
{
    // Both sides must be written by QUrl::toString; a plain file path would not compare equal.
    return address == helpIndexUrl().toString();
}

QUrl toUrl(const QString &address)
{
    const QUrl url(address);
    return url.scheme().isEmpty() ? QUrl::fromUserInput(address) : url;
}

} // namespace

QString helpPage(const QString &topic)
{
    // "ventas" gives "4/4_5.html", while "Ventas" matches no key and gives "indice.html".
    for (const Topic &t : Topics)
        if (topic == QLatin1String(t.key))
            return QString::fromLatin1(t.page);
    return IndexPage;
}

QStringList helpTopics()
{
    QStringList keys;
    for (const Topic &t : Topics)
        keys << QString::fromLatin1(t.key);
    return keys;
}

std::filesystem::path helpFile(const std::filesystem::path &programDir, const QString &topic)
{
    return programDir / "esp_help" / std::filesystem::path(helpPage(topic).toStdString());
}

void Obre_Ajuda(const QString &topic, int showMode)
{
    const std::filesystem::path page = helpFile(app().folders.shipped, topic);
    open(QUrl::fromLocalFile(text::pathText(page)), showMode);
}

void Obre_Web_MDI(const QString &address, int showMode)
{
    open(toUrl(address), showMode);
}

void Obre_Web(const QString &address, int showMode)
{
    open(toUrl(address), showMode);
}

QString WebFabricant()
{
    const QString address = QString::fromUtf8(MakerWebAddress);
    return address.isEmpty() ? helpIndexUrl().toString() : address;
}

QString webFabricantCaption()
{
    const QString address = WebFabricant();
    if (isHelpIndex(address))
        return strings::str(7501);
    // Removing the scheme leaves the two slashes before the host, so they are cut separately.
    QString shortForm = QUrl(address).toString(QUrl::RemoveScheme);
    if (shortForm.startsWith(QLatin1String("//")))
        shortForm.remove(0, 2);
    return shortForm;
}

QString webFabricantFullCaption()
{
    const QString address = WebFabricant();
    return isHelpIndex(address) ? strings::str(7501) : address;
}

UrlOpener installUrlOpener(UrlOpener replacement)
{
    return std::exchange(opener(), std::move(replacement));
}

DesktopOpener installDesktopOpener(DesktopOpener replacement)
{
    return std::exchange(desktopOpener(), std::move(replacement));
}

} // namespace shell
