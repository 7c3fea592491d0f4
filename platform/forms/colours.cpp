/*
 * Translates between colour numbers and Qt colours, and paints controls with them through their
 * palettes. isField() picks the role that setBackColor() writes and backColor() reads, and the
 * role foreColor() reads, so a colour comes back from a role it was written to. paintFocus()
 * builds on this, pairing setBackColor() with the font of the label captionOf() finds.
 */
#include "platform/forms/colours.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QColor>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPlainTextEdit>
#include <QTextEdit>

namespace forms {
namespace {

// A control whose BackColor is its writing area (QPalette::Base) rather than its face.
bool isField(const QWidget *w)
{
    return qobject_cast<const QLineEdit *>(w) || qobject_cast<const QAbstractItemView *>(w)
        || qobject_cast<const QComboBox *>(w) || qobject_cast<const QAbstractSpinBox *>(w)
        || qobject_cast<const QPlainTextEdit *>(w) || qobject_cast<const QTextEdit *>(w)
        || w->property("velmoraField").toBool();
}

} // namespace

QColor toQColor(VbColor colour)
{
    // Only the low byte picks the system colour: 0x80000005 gives Base, and a number not listed
    // here falls back to the button face.
    if (colour & 0x80000000u) {
        const QPalette pal = QApplication::palette();
        switch (colour & 0xFF) {
        case 0x05:
            return pal.color(QPalette::Base);
        case 0x08:
            return pal.color(QPalette::Text);
        case 0x12:
            return pal.color(QPalette::ButtonText);
        case 0x0F:
        default:
            return pal.color(QPalette::Button);
        }
    }
    // The shifts bind tighter than the mask: 0x0080FF gives red 255, green 128, blue 0.
    return QColor(
        static_cast<int>(colour & 0xFF), static_cast<int>(colour >> 8 & 0xFF), static_cast<int>(colour >> 16 & 0xFF));
}

VbColor fromQColor(const QColor &colour)
{
    // Alpha is dropped and the top bit is never set, so a system colour reads back as the plain
    // colour it resolved to.
    return rgb(colour.red(), colour.green(), colour.blue());
}

void setBackColor(QWidget *control, VbColor colour)
{
    QPalette pal = control->palette();
    const QColor c = toQColor(colour);
    if (isField(control)) {
        pal.setColor(QPalette::Base, c);
        // A closed, read-only combo paints its face with the button colour.
        if (qobject_cast<QComboBox *>(control))
            pal.setColor(QPalette::Button, c);
    } else {
        pal.setColor(QPalette::Window, c);
        if (qobject_cast<QAbstractButton *>(control) && !qobject_cast<QGroupBox *>(control))
            pal.setColor(QPalette::Button, c);
        // Without this a label or frame would not fill itself with its Window colour.
        control->setAutoFillBackground(true);
    }
    control->setPalette(pal);
}

VbColor backColor(const QWidget *control)
{
    return fromQColor(control->palette().color(isField(control) ? QPalette::Base : QPalette::Window));
}

void setForeColor(QWidget *control, VbColor colour)
{
    QPalette pal = control->palette();
    const QColor c = toQColor(colour);
    // A disabled control keeps the greyed text of its kind: a link or a
    // caption that cannot be used must not look as if it could.
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive})
        for (const QPalette::ColorRole role : {QPalette::Text, QPalette::WindowText, QPalette::ButtonText})
            pal.setColor(group, role, c);
    control->setPalette(pal);
}

VbColor foreColor(const QWidget *control)
{
    // Reads the Active group because setForeColor() leaves the Disabled one untouched, so a
    // disabled control still reports the colour it was given.
    return fromQColor(
        control->palette().color(QPalette::Active, isField(control) ? QPalette::Text : QPalette::WindowText));
}

QLabel *captionOf(const QWidget *control)
{
    // The first match wins; with no match, paintFocus() changes only the background.
    const QList<QLabel *> labels = control->window()->findChildren<QLabel *>();
    for (QLabel *label : labels)
        if (label->buddy() == control)
            return label;
    return nullptr;
}

void paintFocus(QWidget *control, bool focused)
{
    // White is fixed: a background set earlier is not restored when the focus goes.
    setBackColor(control, focused ? FocusBackColor : White);
    if (QLabel *caption = captionOf(control)) {
        QFont font = caption->font();
        font.setBold(focused);
        caption->setFont(font);
    }
}

} // namespace forms
