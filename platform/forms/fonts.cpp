/*
 * Sets the application-wide default font with its fallback families, and switches boldness per
 * control.
 */
#include "platform/forms/fonts.h"

#include <QApplication>
#include <QFont>
#include <QWidget>

namespace forms {

void useDesignFont()
{
    // Qt turns to a substitute only when the named family is missing.
    QFont::insertSubstitution(QStringLiteral("Arial"), QStringLiteral("Liberation Sans"));
    QFont::insertSubstitution(QStringLiteral("Courier New"), QStringLiteral("Liberation Mono"));
    QFont::insertSubstitution(QStringLiteral("Times New Roman"), QStringLiteral("Liberation Serif"));
    QApplication::setFont(QFont(QStringLiteral("Arial"), DesignPointSize));
}

void setBold(QWidget *control, bool bold)
{
    // Edits a copy; only setFont() applies it.
    QFont f = control->font();
    f.setBold(bold);
    control->setFont(f);
}

} // namespace forms
