/*
 * Draws and fills the About box: a painted picture, the version in the title bar and a web address
 * that opens when clicked. The constructor builds the fixed layout, and onLoad sets the texts.
 */
#include "shell/main_window/frmAbout.h"

#include "platform/forms/building.h"
#include "platform/forms/colours.h"
#include "platform/forms/controls.h"
#include "platform/forms/twips.h"
#include "shell/common/help.h"

#include <QFont>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPixmap>

// The build gives the program's version; see program/CMakeLists.txt.
#ifndef VELMORA_VERSION_MAJOR
#error "VELMORA_VERSION_MAJOR, _MINOR and _PATCH come from the project's version"
#endif

namespace shell {

namespace {

// The program's picture: its name on the program's blue.
QPixmap picture()
{
    // The size matches Image1: at 15 twips a pixel, its 3750 by 1005 twips are 250 by 67 pixels.
    QPixmap pixmap(250, 67);
    QPainter p(&pixmap);
    QLinearGradient fill(0, 0, 250, 67);
    fill.setColorAt(0, QColor(0x00, 0x30, 0x80));
    fill.setColorAt(1, QColor(0x40, 0x80, 0xC0));
    p.fillRect(pixmap.rect(), fill);
    p.setPen(Qt::white);
    QFont title(QStringLiteral("Arial"), 22);
    title.setBold(true);
    p.setFont(title);
    p.drawText(QRect(12, 4, 230, 40), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Velmora 5"));
    p.setFont(QFont(QStringLiteral("Arial"), 9));
    p.drawText(QRect(14, 42, 230, 20), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Brindvale"));
    return pixmap;
}

} // namespace

QString aboutCaption(int major, int minor, int revision)
{
    // Each arg call fills the lowest place marker left, so the order of the calls matters: 5, 0,
    // 12 ends in "V. 5.0.12".
    return QStringLiteral("Sobre Brindvale - Velmora 5. V. %1.%2.%3").arg(major).arg(minor).arg(revision);
}

frmAbout::frmAbout()
    : Form(forms::WindowKind::TopLevel)
{
    setObjectName(QStringLiteral("frmAbout"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    // The picture is centred: 1065 twips on either side of 3750 make the window's width of 5880.
    Image1 = forms::label(this, "Image1", 1065, 240, 3750, 1005);
    Image1->setPixmap(picture());

    lblDisclaimer = forms::label(this, "lblDisclaimer", 120, 1440, 5640, 420);
    lblDisclaimer->setAlignment(Qt::AlignCenter);
    QFont bold(QStringLiteral("Arial"));
    bold.setBold(true);
    lblDisclaimer->setFont(bold);
    forms::setForeColor(lblDisclaimer, 0xC00000);
    lblDisclaimer->setCursor(Qt::PointingHandCursor);
    events(lblDisclaimer).click = [] { Obre_Web(WebFabricant(), vbNormalFocus); };

    setFixedSize(forms::twipsToPixels(5880), forms::twipsToPixels(2100));
}

void frmAbout::onLoad()
{
    // The three numbers are build definitions, so a new version needs no change here.
    setWindowTitle(aboutCaption(VELMORA_VERSION_MAJOR, VELMORA_VERSION_MINOR, VELMORA_VERSION_PATCH));
    lblDisclaimer->setCaption(webFabricantFullCaption());
}

} // namespace shell
