#include "platform/forms/fonts.h"

#include <QApplication>
#include <QFont>

namespace forms {

void useDesignFont()
{
    QFont::insertSubstitution(QStringLiteral("Arial"), QStringLiteral("Liberation Sans"));
    QFont::insertSubstitution(QStringLiteral("Courier New"), QStringLiteral("Liberation Mono"));
    QFont::insertSubstitution(QStringLiteral("Times New Roman"), QStringLiteral("Liberation Serif"));
    QApplication::setFont(QFont(QStringLiteral("Arial"), DesignPointSize));
}

} // namespace forms
