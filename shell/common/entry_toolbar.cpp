/*
 * Puts string-table texts on the three entry toolbar buttons, found by object name, so the actions
 * must already exist under the bar.
 */
#include "shell/common/entry_toolbar.h"

#include "platform/strings/strings.h"

#include <QAction>
#include <QToolBar>

namespace shell {

void setEntryToolbarTexts(const QToolBar &bar)
{
    using strings::str;
    bar.findChild<QAction *>(QStringLiteral("Guardar"))->setText(str(17));
    bar.findChild<QAction *>(QStringLiteral("Ayuda"))->setText(str(233));
    bar.findChild<QAction *>(QStringLiteral("Cancelar"))->setText(str(308));
}

} // namespace shell
