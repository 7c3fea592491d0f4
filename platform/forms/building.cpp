#include "platform/forms/building.h"

#include <QAction>
#include <QToolBar>

namespace forms {

QAction *addToolButton(QToolBar *bar, const char *key, QStyle::StandardPixmap icon)
{
    QAction *a = bar->addAction(bar->style()->standardIcon(icon), QString());
    a->setObjectName(QString::fromLatin1(key));
    a->setData(QString::fromLatin1(key));
    return a;
}

} // namespace forms
