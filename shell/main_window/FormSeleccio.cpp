/*
 * Runs the company selection window: it prepares the program on load, lists the companies under
 * the chosen data folder, and opens, creates or deletes one. The constructor lays out the
 * controls; onLoad settles the language and the folder and then fills the list, which is refilled
 * whenever the folder text changes. The list lines and m_companies share one index, through which
 * opening and deleting find a company's key, so the two are refilled together. Opening puts the
 * company into the shared program state, passes its years to the fiscal-year window, closes this
 * window and shows that one modally.
 */
#include "shell/main_window/FormSeleccio.h"

#include "platform/forms/building.h"
#include "platform/forms/busy.h"
#include "platform/forms/controls.h"
#include "platform/forms/keys.h"
#include "platform/forms/msgbox.h"
#include "platform/forms/trap.h"
#include "platform/forms/twips.h"
#include "platform/forms/typing_limit.h"
#include "platform/strings/interface_settings.h"
#include "platform/strings/strings.h"
#include "platform/text/item_file.h"
#include "platform/text/paths.h"
#include "shell/common/general_windows.h"
#include "shell/common/help.h"
#include "shell/common/reentry.h"
#include "shell/common/state.h"
#include "shell/common/window_registry.h"
#include "shell/companies/company.h"
#include "shell/main_window/menus.h"
#include "shell/main_window/startup.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QStorageInfo>
#include <QToolBar>

#include <exception>

using text::pathText;

namespace fs = std::filesystem;
using forms::ControlEvents;
using strings::str;

namespace shell {

namespace {

// A toolbar of text buttons by their keys; a null key is a separator.
QToolBar *textToolbar(QWidget *parent, const char *name, std::initializer_list<const char *> keys)
{
    // The key serves as the button's object name, by which button() and the click handlers find it
    // again. The caption in the interface language comes later, from Posa_Textos.
    QToolBar *bar = forms::toolbar(parent, name);
    for (const char *key : keys) {
        if (key)
            forms::addTextButton(bar, key);
        else
            bar->addSeparator();
    }
    return bar;
}

// The folders offered in the folder list: the home folder, then the removable
// and mounted volumes, as the machine's drives were offered.
QStringList offeredFolders()
{
    // The home folder is put in unconditionally, so the list has at least one item and
    // setDataFolder can insert at position 1.
    QStringList out {QDir::homePath()};
    for (const QStorageInfo &v : QStorageInfo::mountedVolumes()) {
        const QString root = v.rootPath();
        // A root already in the list is skipped, so a volume mounted twice, or one that is the
        // home folder itself, is offered once.
        if (!v.isValid() || !v.isReady() || out.contains(root))
            continue;
        // Of the mounted volumes, those under the customary Linux mount points for removable and
        // extra disks are offered: /media/usb is listed, / and /boot are not.
        if (root.startsWith(QStringLiteral("/media/")) || root.startsWith(QStringLiteral("/mnt/"))
            || root.startsWith(QStringLiteral("/run/media/")))
            out << root;
    }
    return out;
}

void showSettingsWindow()
{
    // Where no settings window is registered this does nothing, and onLoad goes on with the
    // settings there are.
    if (forms::Form *settings = registeredWindow(QStringLiteral("FormConfiguracio")))
        settings->showModal();
}

} // namespace

FormSeleccio::FormSeleccio()
    : Form(forms::WindowKind::TopLevel)
{
    setObjectName(QStringLiteral("FormSeleccio"));
    forms::resizeTwips(this, 9660, 7500);
    buildCompanyList();
    buildNewCompanyPanel();
    lblVersio = forms::label(this, "lblVersio", QStringLiteral("Velmora 5"), 120, 6960, 9420, 330);
}

// The title, the folder and the list of its companies, with the toolbar that works on them.
void FormSeleccio::buildCompanyList()
{
    using forms::label;
    label_titol = label(this, "label_titol", 120, 120, 9420, 420);
    forms::setTitleFont(label_titol, label_titol->font().pointSize() + 4);
    label_titol->setAlignment(Qt::AlignCenter);

    lblunitat = label(this, "lblunitat", 120, 660, 2300, 330);
    txtUnitat = forms::combo(this, "txtUnitat", 2460, 660, 7080, 330);
    txtUnitat->setEditable(true);
    txtUnitat->setInsertPolicy(QComboBox::NoInsert);
    lblunitat->setBuddy(txtUnitat);

    Toolbar1 = textToolbar(this, "Toolbar1", {"Nuevo", "Abrir", nullptr, "eliminar", "Ayuda", nullptr, "Sortir"});
    forms::setTwipsGeometry(Toolbar1, 120, 1080, 9420, 480);

    FrameEmpresas = forms::frame(this, "FrameEmpresas", 120, 1680, 9420, 5160);
    Label5 = label(FrameEmpresas, "Label5", 120, 300, 9000, 300);
    ListEmpreses = forms::placed<forms::ListBox>(FrameEmpresas, "ListEmpreses", 120, 660, 9180, 4380);
    // The style hint and the fixed pitch let Qt choose another typewriter font where Courier New
    // is not installed.
    QFont fixed(QStringLiteral("Courier New"));
    fixed.setStyleHint(QFont::TypeWriter);
    fixed.setFixedPitch(true);
    ListEmpreses->setFont(fixed);
    Label5->setBuddy(ListEmpreses);
}

// The new-company panel lies over the list while it is open, covering it.
void FormSeleccio::buildNewCompanyPanel()
{
    // The panel has the same rectangle as FrameEmpresas, so a change to the place or size of one
    // must be made to the other, or the list would show past the panel's edge.
    PanelDades = forms::opaqueFrame(this, "PanelDades", 120, 1680, 9420, 5160);
    Toolbar3 = textToolbar(PanelDades, "Toolbar3", {"Guardar", nullptr, "Ajuda3", nullptr, "Deshacer"});
    forms::setTwipsGeometry(Toolbar3, 120, 240, 9180, 480);
    Frame4 = forms::frame(PanelDades, "Frame4", 120, 840, 9180, 4200);
    // The two pointers are taken by reference, so a call creates the label and its box and also
    // sets the members that point to them. The rows lie 480 twips apart: 420, 900, 1380, 1860,
    // 2340.
    const auto field
        = [this](QLabel *&label, const char *labelName, QLineEdit *&edit, const char *editName, int top, int width) {
              label = forms::label(Frame4, labelName, 240, top, 1800, 330);
              edit = forms::edit(Frame4, editName, 2100, top, width, 330);
              label->setBuddy(edit);
          };
    field(Label1, "Label1", txtnom, "txtnom", 420, 6800);
    field(Label2, "Label2", txtDomicili, "txtDomicili", 900, 6800);
    field(Label3, "Label3", txtpoblacio, "txtpoblacio", 1380, 6800);
    field(Label10, "Label10", txtCP, "txtCP", 1860, 1200);
    field(Label4, "Label4", txtNIF, "txtNIF", 2340, 2400);
    forms::limitTyping(txtCP, 5);
    Label10->setText(QStringLiteral("C.Postal"));
    Label4->setText(QStringLiteral("NIF"));
    chk_tesoreria = forms::placed<QCheckBox>(Frame4, "chk_tesoreria", 2100, 2940, 6800, 330);
    PanelDades->hide();
}

QAction *FormSeleccio::button(QToolBar *bar, const QString &key)
{
    for (QAction *a : bar->actions())
        if (a->objectName() == key)
            return a;
    return nullptr;
}

fs::path FormSeleccio::dataRoot() const
{
    // The text is read at each call, so the root follows what is typed as well as what is picked.
    // Blanks around the path are dropped, and a relative path such as "data" gives an empty root,
    // which the list filling takes as no companies.
    const fs::path base(txtUnitat->currentText().trimmed().toStdString());
    return base.is_absolute() ? dataRootOf(base) : fs::path();
}

void FormSeleccio::onLoad()
{
    const ProgramFolders &folders = app().folders;
    if (const QString version = programVersion(); !version.isEmpty())
        lblVersio->setText(lblVersio->text() + QStringLiteral(" - ") + version);
    // The program is set up before anything else the first time.
    if (isFirstRun(folders))
        showSettingsWindow();
    // A stored language is used as it is. Without one the settings window is shown, and the
    // language is then taken from the interface settings in memory.
    QString Idioma;
    if (const std::optional<QString> language = readInterfaceLanguage(folders)) {
        Idioma = *language;
    } else {
        showSettingsWindow();
        Idioma = strings::interfaceSettings().Idioma;
    }
    // The language has to be applied before Posa_Textos, which fetches the captions through str.
    applyInterfaceLanguage(Idioma);
    Posa_Textos();
    prepareConfigurationDatabase(folders);
    wireEvents();
    // The events are already wired here, but setDataFolder keeps the combo's signals back, so the
    // list is filled once, by the call that follows.
    setDataFolder(rememberedDataFolder(folders));
    OMPLE_LLISTA_Empreses();
}

void FormSeleccio::onActivate()
{
    forms::setBusyPointer(false);
}

void FormSeleccio::onQueryUnload(bool &, forms::UnloadMode)
{
    Tanca_Finestres();
}

void FormSeleccio::onUnload(bool &)
{
    // Only an absolute path is remembered, so a half-typed folder at closing leaves the earlier
    // choice in place.
    const QString chosen = txtUnitat->currentText().trimmed();
    if (const fs::path base(chosen.toStdString()); base.is_absolute())
        rememberDataFolder(app().folders, base);
}

void FormSeleccio::closeEvent(QCloseEvent *event)
{
    // Qt's own close is refused every time; the window goes only if unloadForm, called in
    // closeByUser, agrees. The close box and the "Sortir" button thus take the same path and
    // differ only in the mode they pass.
    event->ignore();
    forms::guarded(this, [this] { closeByUser(forms::vbFormControlMenu); });
}

void FormSeleccio::closeByUser(forms::UnloadMode mode)
{
    // With no other window left, closing this one ends the program.
    if (unloadForm(mode))
        endProgramIfNoWindowLeft();
}

void FormSeleccio::wireEvents()
{
    // Key preview brings the keys to the window as well, so F1 opens the help whichever control
    // has the focus.
    setKeyPreview(true);
    events(this).keyUp = [this](int &KeyCode, int) {
        if (KeyCode == forms::vbKeyF1)
            Ajuda();
    };
    ControlEvents &list = events(ListEmpreses);
    list.dblClick = [this] { Obre_Empresa(); };
    list.keyPress = [this](int &KeyAscii) {
        if (KeyAscii == forms::vbKeyReturn) {
            KeyAscii = 0;
            Obre_Empresa();
        }
    };
    // The list is read again at each change of the text, so while a path is being typed it stays
    // empty until the text leads to a folder whose company list can be read.
    events(txtUnitat).change = [this] { OMPLE_LLISTA_Empreses(); };
    connect(Toolbar1, &QToolBar::actionTriggered, this, forms::trapped(this, [this](QAction *a) { toolbar1Click(a); }));
    connect(Toolbar3, &QToolBar::actionTriggered, this, forms::trapped(this, [this](QAction *a) { toolbar3Click(a); }));

    // Enter moves round the new-company fields and never saves.
    QLineEdit *ring[] = {txtnom, txtDomicili, txtpoblacio, txtCP, txtNIF};
    // The remainder closes the ring: from txtNIF, index 4, Enter goes to (4 + 1) % 5 = 0, which is
    // txtnom. The target is captured by value because the loop variable is gone when the key
    // arrives.
    for (std::size_t i = 0; i < std::size(ring); ++i) {
        QLineEdit *to = ring[(i + 1) % std::size(ring)];
        events(ring[i]).keyPress = [to](int &KeyAscii) {
            if (KeyAscii == forms::vbKeyReturn) {
                KeyAscii = 0;
                to->setFocus();
            }
        };
    }
    forms::typeAcuteForApostrophe(events(txtnom));
    ControlEvents &nif = events(txtNIF);
    // The Enter handler set in the loop is kept and called for the keys that pass. This must stay
    // after the loop, which would otherwise replace the filter.
    const auto nifRing = nif.keyPress;
    nif.keyPress = [nifRing](int &KeyAscii) {
        // Letters are the unaccented ones only: "B-1234567" can be typed, while a blank, a dot or
        // an "ñ" beeps and is dropped. Return has to pass for the ring to move on, and Back for
        // typing to be corrected.
        const bool allowed = KeyAscii == forms::vbKeyReturn || KeyAscii == forms::vbKeyBack || KeyAscii == '-'
            || (KeyAscii >= '0' && KeyAscii <= '9') || (KeyAscii >= 'a' && KeyAscii <= 'z')
            || (KeyAscii >= 'A' && KeyAscii <= 'Z');
        if (!allowed) {
            forms::beep();
            KeyAscii = 0;
            return;
        }
        nifRing(KeyAscii);
    };
}

void FormSeleccio::Posa_Textos()
{
    // The keys must match those given to textToolbar, case included, because the button found is
    // used at once: help is "Ayuda" on this bar and "Ajuda3" on the panel's.
    const std::pair<const char *, int> main[]
        = {{"Nuevo", 1}, {"Abrir", 2}, {"eliminar", 3}, {"Ayuda", 4}, {"Sortir", 5}};
    for (const auto &[key, n] : main)
        button(Toolbar1, QString::fromLatin1(key))->setText(str(n));
    label_titol->setText(str(6));
    setWindowTitle(QStringLiteral("Velmora 5 - Brindvale"));
    lblunitat->setText(str(8));
    Label1->setText(str(13));
    Label2->setText(str(14));
    Label3->setText(str(15));
    const std::pair<const char *, int> panel[] = {{"Guardar", 17}, {"Ajuda3", 18}, {"Deshacer", 19}};
    for (const auto &[key, n] : panel)
        button(Toolbar3, QString::fromLatin1(key))->setText(str(n));
    Label5->setText(str(6616));
    Frame4->setTitle(str(16));
    FrameEmpresas->setTitle(str(6635));
    chk_tesoreria->setText(str(6644));
}

void FormSeleccio::setDataFolder(const fs::path &folder)
{
    const QSignalBlocker quiet(txtUnitat); // one refill, below, not one a change
    txtUnitat->clear();
    txtUnitat->addItems(offeredFolders());
    const QString wanted = pathText(folder);
    // A folder that is not among the offered ones is added second, right after the home folder, so
    // the remembered choice can be selected even when its drive is not listed.
    int at = txtUnitat->findText(wanted);
    if (at < 0) {
        txtUnitat->insertItem(1, wanted);
        at = 1;
    }
    txtUnitat->setCurrentIndex(at);
    txtUnitat->setEditText(wanted);
}

void FormSeleccio::OMPLE_LLISTA_Empreses()
{
    // Both lists are emptied before the folder is looked at. A folder that names no root then
    // leaves nothing to pick, rather than lines and keys of the folder shown before.
    ListEmpreses->clear();
    m_companies.clear();
    const fs::path root = dataRoot();
    if (root.empty())
        return;
    try {
        m_companies = readCompanyList(root);
    } catch (const text::ItemFileError &) {
        // A list that cannot be read shows as an empty one.
    }
    for (const CompanyEntry &e : m_companies)
        ListEmpreses->addItem(companyListEntry(e));
}

void FormSeleccio::Obre_Empresa()
{
    // A double click that reaches this window while its opening runs, or
    // after the opening closed it, opens nothing again.
    if (m_opening || !isLoaded())
        return;
    // Held to the end of the method, the modal showing of the fiscal-year window included, so a
    // second call in that time returns at the test above.
    const RunningGuard running(this, m_opening);
    const int index = ListEmpreses->listIndex();
    if (index < 0 || index >= static_cast<int>(m_companies.size())) {
        forms::beep();
        return;
    }
    forms::setBusyPointer(true);
    const CompanyOpening opening = openCompanyFolder(dataRoot(), m_companies[static_cast<std::size_t>(index)].key);
    // The folder is the company's from here, whether or not it opens.
    app().company.DirExercici = opening.company.DirExercici;
    // The year of an earlier company is let go before the outcome is looked at, so a failed
    // opening does not leave that year marked as open or in use.
    app().company.yearOpen = false;
    app().company.yearInUse.reset();
    if (opening.status != CompanyOpening::Opened) {
        forms::setBusyPointer(false);
        forms::MsgBox(str(6995), forms::vbCritical);
        return;
    }
    // Only a successful opening replaces the whole company. After a failed one the state has
    // changed in its folder and its year marks alone.
    app().company = opening.company;

    // The fiscal-year window of an earlier company must not be handed these
    // years: the one that shows them is loaded afresh, after this window, so it
    // outlives this window's closing.
    for (forms::Form *f : forms::loadedForms())
        if (f->objectName() == QLatin1String("FormMenu"))
            f->unloadForm(forms::vbFormCode);
    if (!isWindowRegistered(QStringLiteral("FormMenu"))) {
        forms::setBusyPointer(false);
        return; // no fiscal-year window to go on to: this one stays
    }
    // The guarded pointer becomes null if the window is destroyed, which is why menu is tested
    // again once this window has been unloaded.
    QPointer<forms::Form> menu = registeredWindow(QStringLiteral("FormMenu"));
    // The list is reached by its object name, as FrameAlta is below. If FormMenu gave it another
    // name, the years would be left out without any error.
    if (auto *years = menu->findChild<QListWidget *>(QStringLiteral("ListExercicis"))) {
        years->clear();
        for (const YearEntry &y : opening.years)
            years->addItem(y.year);
    }
    forms::setBusyPointer(false);
    // This calls unloadForm directly and not closeByUser, which could end the program here, as the
    // fiscal-year window is loaded but not yet shown. What follows works on the locals opening and
    // menu.
    unloadForm(forms::vbFormCode); // nothing of this window is used below
    if (!menu)
        return;
    if (auto *panel = menu->findChild<QWidget *>(QStringLiteral("FrameAlta")))
        panel->hide();
    forms::setBusyPointer(false);
    // A list mended, or one that could not be checked, is said before the years show.
    for (const QString &told : opening.yearsTold)
        forms::MsgBox(told, forms::vbInformation);
    menu->showModal();
}

void FormSeleccio::Nova_Empresa()
{
    forms::BusyPointer busy;
    PanelDades->raise();
    PanelDades->show();
    txtnom->setFocus();
}

void FormSeleccio::Alta_Empresa()
{
    // Eight characters are the minimum, dashes counted: "1234567" is refused and "B1234567" goes
    // on. A refusal leaves the panel open with what was typed.
    if (txtNIF->text().size() < 8) {
        forms::beep();
        forms::MsgBox(str(34), forms::vbCritical);
        return;
    }
    if (txtnom->text().isEmpty()) {
        forms::beep();
        forms::MsgBox(str(35), forms::vbCritical);
        return;
    }
    const QString nl = QStringLiteral("\n");
    const QString check = str(36) + nl + nl + txtnom->text() + nl + txtDomicili->text() + nl + txtCP->text()
        + QStringLiteral(" - ") + txtpoblacio->text() + nl + QStringLiteral("NIF:  ") + txtNIF->text() + nl + nl
        + str(37);
    forms::setBusyPointer(false);
    if (forms::MsgBox(check, forms::vbYesNo | forms::vbQuestion) != forms::vbYes)
        return;

    const fs::path root = dataRoot();
    // Each OK to a number already taken puts one more dash in front and searches again: B1234567,
    // -B1234567, --B1234567. The loop ends at a free key, at the limit searchKey reports, or at
    // Cancel, which leaves the panel open with the dashes added so far.
    for (;;) {
        const KeySearch found = searchKey(root, txtNIF->text());
        if (found == KeySearch::Free)
            break;
        if (found == KeySearch::Limit) {
            forms::MsgBox(str(38), forms::vbInformation);
            forms::setBusyPointer(false);
            return;
        }
        if (forms::MsgBox(str(36) + nl + nl + str(39), forms::vbOKCancel | forms::vbCritical) != forms::vbOK)
            return;
        txtNIF->setText(QStringLiteral("-") + txtNIF->text());
    }

    // The record is filled after the search, so it takes the number with its added dashes. Its
    // values go by position: name, address, town, postcode, NIF.
    NewCompany company;
    company.record = {txtnom->text(), txtDomicili->text(), txtpoblacio->text(), txtCP->text(), txtNIF->text()};
    company.tresoreria = chk_tesoreria->isChecked();
    CompanyCreation made;
    {
        // The inner block ends the busy pointer before a message box can appear.
        forms::BusyPointer busy;
        made = createCompany(root, company);
    }
    if (!made.created) {
        // The panel stays as it is, so the data can be corrected and saved again.
        forms::MsgBox(str(7250) + nl + nl + (made.badKey ? str(7251) : made.error), forms::vbCritical);
        return;
    }
    OMPLE_LLISTA_Empreses();
    for (QLineEdit *f : {txtnom, txtDomicili, txtpoblacio, txtCP, txtNIF})
        f->clear();
    PanelDades->hide();
    forms::setBusyPointer(false);
}

void FormSeleccio::Cancela_Alta()
{
    forms::BusyPointer busy;
    PanelDades->hide();
    // Nova_Empresa shows the panel without clearing it, so the fields are emptied here for the
    // next company to start blank.
    for (QLineEdit *f : {txtnom, txtDomicili, txtpoblacio, txtCP, txtNIF})
        f->clear();
}

void FormSeleccio::Elimina_Empresa()
{
    const int index = ListEmpreses->listIndex();
    if (index < 0 || index >= static_cast<int>(m_companies.size()))
        return;
    // The question shows the line as the user sees it, while the deletion goes by the key at the
    // same index.
    const QString question = str(24) + str(25) + QStringLiteral("\n\n       ") + ListEmpreses->lineText(index);
    if (forms::MsgBox(question, forms::vbYesNo | forms::vbQuestion) != forms::vbYes)
        return;
    CompanyDeletion deletion;
    {
        forms::BusyPointer busy;
        deletion = deleteCompany(dataRoot(), m_companies[static_cast<std::size_t>(index)].key);
    }
    // The two refusals, a company that still has years and one with a year in use, return with the
    // list untouched. A failed deletion goes on to the refill like a successful one, so the list
    // shows what the folder holds afterwards.
    switch (deletion.outcome) {
    case CompanyDeletion::HasYears:
        forms::MsgBox(str(26) + str(27), forms::vbInformation);
        return;
    case CompanyDeletion::YearOpen:
        forms::MsgBox(str(CompanyYearInUse).arg(deletion.year), forms::vbCritical);
        return;
    case CompanyDeletion::Failed:
        forms::MsgBox(str(7252) + QStringLiteral("\n\n") + deletion.error, forms::vbCritical);
        break;
    case CompanyDeletion::Deleted:
        break;
    }
    OMPLE_LLISTA_Empreses();
}

void FormSeleccio::Ajuda()
{
    Obre_Ajuda(QStringLiteral("empresas"), vbMaximizedFocus);
}

void FormSeleccio::toolbar1Click(QAction *pressed)
{
    // A failing step ends the command where it failed, without a message.
    try {
        const QString key = pressed->objectName();
        if (key == QLatin1String("Nuevo"))
            Nova_Empresa();
        else if (key == QLatin1String("Abrir"))
            Obre_Empresa();
        else if (key == QLatin1String("eliminar"))
            Elimina_Empresa();
        else if (key == QLatin1String("Ayuda"))
            Ajuda();
        else if (key == QLatin1String("Sortir"))
            closeByUser(forms::vbFormCode);
    } catch (const std::exception &) {
        // A step that fails midway may have left the busy pointer on, as Obre_Empresa does while
        // the company folder is being opened.
        forms::setBusyPointer(false);
    }
}

void FormSeleccio::toolbar3Click(QAction *pressed)
{
    // Failures end as in toolbar1Click: without a message and with the normal pointer back.
    try {
        const QString key = pressed->objectName();
        if (key == QLatin1String("Guardar"))
            Alta_Empresa();
        else if (key == QLatin1String("Deshacer"))
            Cancela_Alta();
        else if (key == QLatin1String("Ajuda3"))
            Ajuda(); // the F1 key's command
    } catch (const std::exception &) {
        forms::setBusyPointer(false);
    }
}

} // namespace shell
