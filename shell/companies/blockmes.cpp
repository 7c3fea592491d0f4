/*
 * Shows the open year's twelve month locks as check boxes and moves them to and from that year's
 * lock file. Loading and cancelling both go through readLocks(), which refills the boxes from the
 * file; saving writes what locks() gathers from them. The warning picture doubles as the mark of
 * unsaved changes: a changed box shows it, and a read, a finished save or a cancel hides it. The
 * boxes are numbered 1 to 12 while MonthLocks runs from 0 to 11, so each passage between them
 * shifts by one.
 */
#include "shell/companies/blockmes.h"

#include "platform/forms/building.h"
#include "shell/common/error_text.h"
#include "shell/common/help.h"
#include "shell/common/state.h"

#include "platform/forms/keys.h"
#include "platform/forms/msgbox.h"
#include "platform/forms/trap.h"
#include "platform/forms/twips.h"
#include "platform/strings/strings.h"
#include "platform/text/item_file.h"

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QStyle>
#include <QToolBar>

using namespace forms;
using strings::str;

namespace shell {

blockmes::blockmes()
    : Form(WindowKind::TopLevel)
{
    setObjectName(QStringLiteral("blockmes"));
    resizeTwips(this, 6300, 5700);

    Toolbar3 = toolbar(this, "Toolbar3", Qt::ToolButtonTextUnderIcon);
    setTwipsGeometry(Toolbar3, 0, 0, 6300, 780);
    // The tool tips are the window's own words, the same in both languages.
    addToolButton(Toolbar3, "guardar", QStyle::SP_DialogSaveButton)
        ->setToolTip(QStringLiteral("Guardar la información sobre los meses bloqueados"));
    Toolbar3->addSeparator();
    addToolButton(Toolbar3, "Ajuda", QStyle::SP_DialogHelpButton)
        ->setToolTip(QStringLiteral("Ayuda sobre esta pantalla"));
    Toolbar3->addSeparator();
    addToolButton(Toolbar3, "cancelar", QStyle::SP_DialogCloseButton)
        ->setToolTip(QStringLiteral("Cancelar los cambios y salir"));
    keepOutOfTabOrder(Toolbar3);
    connect(Toolbar3, &QToolBar::actionTriggered, this,
        trapped(this, [this](QAction *a) { Toolbar3_ButtonClick(a->data().toString()); }));

    lbl_titol = label(this, "lbl_titol", 240, 900, 4800, 360);
    setTitleFont(lbl_titol, lbl_titol->font().pointSize() + 4);
    lblSubtitulo = label(this, "lblSubtitulo", 240, 1260, 4800, 300);
    Pic_canvis = label(this, "Pic_canvis", 5520, 900, 480, 480);
    Pic_canvis->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(32, 32));
    Pic_canvis->hide();

    // Two columns of six months, January to June and July to December, in tab order.
    for (int m = 1; m <= 12; ++m) {
        // The remainder gives the row within a column: July (7) goes right, at row 0 and top 1740;
        // December (12) at row 5 and top 3540.
        QCheckBox *box = indexed(
            placed<QCheckBox>(this, "chkmesos", m <= 6 ? 480 : 3240, 1740 + ((m - 1) % 6) * 360, 2520, 315), m);
        chkmesos[static_cast<std::size_t>(m)] = box;
        // Every change of a flag, by the user or by a command, is a change to save.
        events(box).click = [this] { Pic_canvis->show(); };
    }

    OpSel = label(this, "OpSel", 480, 4000, 2400, 300);
    OpLimp = label(this, "OpLimp", 3240, 4000, 2400, 300);
    for (QLabel *link : {OpSel, OpLimp}) {
        link->setCursor(Qt::PointingHandCursor);
        QFont f = link->font();
        f.setUnderline(true);
        link->setFont(f);
    }
    // Both links act on the boxes alone; the file stays as it was until "guardar".
    events(OpSel).click = [this] { setAll(true); };
    events(OpLimp).click = [this] { setAll(false); };

    lbl_explica1 = label(this, "lbl_explica1", 240, 4440, 5820, 300);
    lbl_explica2 = wrapping(label(this, "lbl_explica2", 240, 4800, 5820, 600));

    // With the key preview the window sees F1 whichever control has the focus.
    setKeyPreview(true);
    events(this).keyUp = [](int &KeyCode, int) {
        if (KeyCode == vbKeyF1)
            Obre_Ajuda(QStringLiteral("bloqmeses"), vbMaximizedFocus);
    };
}

// The window is loaded hidden and its boxes may be asked before it is ever shown, so they take the
// saved locks here.
void blockmes::onLoad()
{
    readLocks();
}

void blockmes::Posa_Textos()
{
    setWindowTitle(str(6300));
    lbl_titol->setText(str(6300));
    lblSubtitulo->setText(str(6695));
    for (int m = 1; m <= 12; ++m)
        chkmesos[static_cast<std::size_t>(m)]->setText(str(5000 + m));
    lbl_explica1->setText(str(6301));
    lbl_explica2->setText(str(6302));
    OpSel->setText(str(6974));
    OpLimp->setText(str(6975));
    button(QStringLiteral("guardar"))->setText(str(17));
    button(QStringLiteral("Ajuda"))->setText(str(4));
    button(QStringLiteral("cancelar"))->setText(str(308));
}

// Finds the action by its object name, while the click handler reads the key from the action's
// data: a button needs the same key in both.
QAction *blockmes::button(const QString &key) const
{
    return Toolbar3->findChild<QAction *>(key);
}

// The captions in the language of the moment and the open year's locks, as
// saved; a year without its file has every month open.
void blockmes::readLocks()
{
    Posa_Textos();
    const OpenCompany &company = app().company;
    // Starts with every month open, which is also what the boxes show when no year is open.
    MonthLocks saved {};
    if (company.yearOpen)
        saved = readMonthLocks(monthLockFile(company.DirExercici, app().year.Exercici));
    for (int m = 1; m <= 12; ++m)
        chkmesos[static_cast<std::size_t>(m)]->setChecked(saved[static_cast<std::size_t>(m - 1)]);
    // Comes last, because the boxes set above count as changes and would leave the picture
    // showing.
    Pic_canvis->hide();
}

void blockmes::setAll(bool locked)
{
    for (int m = 1; m <= 12; ++m)
        chkmesos[static_cast<std::size_t>(m)]->setChecked(locked);
}

MonthLocks blockmes::locks() const
{
    MonthLocks out {};
    for (int m = 1; m <= 12; ++m)
        out[static_cast<std::size_t>(m - 1)] = chkmesos[static_cast<std::size_t>(m)]->isChecked();
    return out;
}

void blockmes::Toolbar3_ButtonClick(const QString &key)
{
    if (key == QLatin1String("guardar")) {
        const OpenCompany &company = app().company;
        // Not saved: the window stays with the changes, so they can be saved again or dropped.
        if (!company.yearOpen) {
            MsgBox(str(7605) + str(7651), vbCritical);
            return;
        }
        // A failed write returns before the window is hidden, with the picture still up, so
        // "cancelar" will still ask.
        try {
            writeMonthLocks(monthLockFile(company.DirExercici, app().year.Exercici), locks());
        } catch (const text::ItemFileError &e) {
            MsgBox(str(7605) + errorText(e), vbCritical);
            return;
        }
        hideForm();
        Pic_canvis->hide();
    } else if (key == QLatin1String("cancelar")) {
        // isHidden() tells the picture's own state, whereas isVisible() would also depend on the
        // window being shown. With nothing changed, no question is asked.
        if (!Pic_canvis->isHidden()) {
            Resposta = MsgBox(str(6622), vbYesNo + vbQuestion);
            if (Resposta != vbYes)
                return;
        }
        // The window stays loaded after hiding, so without this read the entry windows would go on
        // seeing the dropped changes as locks.
        readLocks();
        hideForm();
        Pic_canvis->hide();
    } else if (key == QLatin1String("Ajuda")) {
        Obre_Ajuda(QStringLiteral("bloqmeses"), vbMaximizedFocus);
    }
}

} // namespace shell
