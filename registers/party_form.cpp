/*
 * Builds and runs the register window for one kind of party: a search box, a list and a detail
 * frame, with the surcharge box and a tab of payment terms for customers. RegisterFrame supplies
 * the common frame, and the overrides here fill, clear, read and save its fields through
 * loadParty(), saveParty() and deleteParty(). Before a record is shown or a new party is looked up
 * with treasury on, the year before's closes are carried in, so that balances are read after the
 * carry. While a party is being added, showCarriedOpening() keeps the offer, the label and the
 * balance field in step with the name and tax number typed, and saveRecord() runs it again before
 * saving.
 */
#include "registers/party_form.h"

#include "platform/forms/building.h"
#include "platform/forms/controls.h"
#include "platform/forms/keys.h"
#include "platform/forms/msgbox.h"
#include "platform/forms/trap.h"
#include "platform/forms/twips.h"
#include "platform/strings/strings.h"
#include "shell/common/amounts.h"
#include "shell/common/general.h"
#include "shell/common/general_windows.h"
#include "shell/common/list_fill.h"
#include "shell/common/state.h"
#include "years/carry.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QTabBar>
#include <QTimer>

#include <tuple>
#include <utility>

namespace registers {

using namespace forms;
using strings::str;

namespace {

constexpr int kLabelLeft = 120, kFieldLeft = 1500, kRow = 390, kFirstRow = 330;
// The tab bar starts at 1230 and is 360 high, so it ends at 1590, exactly where the frames begin.
// Move one and the other has to follow.
constexpr int kListTop = 1620, kFrameTop = 1590;

int rowTop(int row)
{
    // Row 0 stands at 330 twips and row 11, the opening balance, at 330 + 11 * 390 = 4620.
    return kFirstRow + row * kRow;
}

bool isLetterOrDigit(int c)
{
    // ASCII only: accented letters, Ñ, blanks, dots and hyphens all fail, so the tax number field
    // turns them away as they are typed.
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

// The opening a new party is offered: what the closes that are hers come to.
QString offered(const std::optional<OpeningCarried> &carried)
{
    // Empty both when nothing was found and when the clerk has refused every origin; callers take
    // an empty text as "no offer".
    return carried && carried->anyHers() ? shell::Format_Import(carried->amount) : QString();
}

} // namespace

// The order of the build is the tab order, and wireFields() comes last because it uses the widgets
// the other steps create. The tabs, the terms and the surcharge box are made for customers alone,
// which is why other methods test those pointers before using them.
PartyForm::PartyForm(PartyKind kind, const char *name, const char *list, const char *key, const char *title)
    : RegisterFrame(QLatin1String(name))
    , m_kind(kind)
{
    std::tie(lblTitle, lblinfo1) = addHeader(title, "lblinfo1");
    // Created in tab order: the search box, the list, then the detail.
    txtBuscaNom = addField(this, "txtBuscaNom", 120, 1230, 3600, 40);
    setBackColor(txtBuscaNom, White);
    setSearchBox(txtBuscaNom);
    addList(list, 120, kListTop, 3600, kBottomTwips - kListTop);
    if (customers())
        buildTabs();
    buildDetail(addFrame(3840, kFrameTop, 7380, kBottomTwips - kFrameTop), key);
    if (customers())
        buildTerms();
    wireFields();
}

void PartyForm::buildTabs()
{
    Tabula = placed<QTabBar>(this, "Tabula", 3840, 1230, 7380, 360);
    Tabula->addTab(QString());
    Tabula->addTab(QString());
    Tabula->setFocusPolicy(Qt::NoFocus);
}

void PartyForm::buildDetail(QGroupBox *frame, const char *key)
{
    txtKey = addKeyField(key, kFieldLeft, rowTop(0));
    // The element is the label's own number, not its row: element 9 stands at row 4 and element 5
    // at row 6. Posa_Textos() sets the texts by the same numbers, so a label moved to another row
    // keeps its element.
    const auto caption = [this, frame](int element, int row, QWidget *buddy) {
        lblLabels[element] = addCaption(frame, qPrintable(QStringLiteral("lblLabels(%1)").arg(element)), kLabelLeft,
            rowTop(row), kFieldLeft - kLabelLeft - 60, buddy);
    };
    caption(0, 0, txtKey);
    // Fields in tab order; rows as they stand in the frame.
    txtnom = addField(frame, "txtnom", kFieldLeft, rowTop(1), 4800, 40);
    setNameField(txtnom);
    txtdireccio = addField(frame, "txtdireccio", kFieldLeft, rowTop(2), 5700, 50);
    txtpoblacio = addField(frame, "txtpoblacio", kFieldLeft, rowTop(3), 3600, 25);
    txtProvincia = addField(frame, "txtProvincia", kFieldLeft, rowTop(4), 3600, 75);
    txtCP = addField(frame, "txtCP", kFieldLeft, rowTop(5), 900, 5);
    txttelefon = addField(frame, "txttelefon", kFieldLeft, rowTop(7), 2000, 12);
    txtFax = addField(frame, "txtFax", kFieldLeft, rowTop(8), 2000, 12);
    txtEmail = addField(frame, "txtEmail", kFieldLeft, rowTop(9), 5700, 99);
    txtWeb = addField(frame, "txtWeb", kFieldLeft, rowTop(10), 5700, 99);
    txtsaldo = addField(frame, "txtsaldo", kFieldLeft, rowTop(11), 2000, 25);
    txtsaldo->setAlignment(Qt::AlignRight);
    lbl_Saldo = addCaption(frame, "lbl_Saldo", kLabelLeft, rowTop(11), kFieldLeft - kLabelLeft - 60, txtsaldo);
    if (customers())
        chkRecEquiv = placed<QCheckBox>(frame, "chkRecEquiv", 4000, rowTop(11), 2000, kFieldHeight);
    txtNIF = addField(frame, "txtNIF", kFieldLeft, rowTop(6), 2000, customers() ? 15 : 13);
    // Shares row 6 with the tax number, which ends at 1500 + 2000 = 3500; the label starts at
    // 3600. It stays hidden until showCarriedOpening() has an amount to put in it.
    lblCierreAnterior = label(frame, "lblCierreAnterior", kFieldLeft + 2100, rowTop(6), 3700, kFieldHeight);
    lblCierreAnterior->hide();
    caption(1, 1, txtnom);
    caption(2, 2, txtdireccio);
    caption(3, 3, txtpoblacio);
    caption(9, 4, txtProvincia);
    caption(12, 5, txtCP);
    caption(5, 6, txtNIF);
    caption(4, 7, txttelefon);
    caption(8, 8, txtFax);
    caption(6, 9, txtEmail);
    caption(7, 10, txtWeb);
    // The name is the one field a supplier needs.
    if (!customers())
        lblLabels[10] = label(frame, "lblLabels(10)", kFieldLeft + 4860, rowTop(1), 200, kFieldHeight);
}

void PartyForm::buildTerms()
{
    // Takes the very place and size of the detail frame, so just one of the two may be visible at
    // a time; Tabula_Click() swaps them.
    Frame_Comercial = forms::frame(this, "Frame_Comercial", 3840, kFrameTop, 7380, kBottomTwips - kFrameTop);
    Frame_Comercial->hide();
    txtFacturacionFormadePago = addField(Frame_Comercial, "txtFacturacionFormadePago", 2000, rowTop(1), 4800, 40);
    txtFacturacionEntidadBancaria
        = addField(Frame_Comercial, "txtFacturacionEntidadBancaria", 2000, rowTop(2), 4800, 40);
    txtFacturacionCCC = addField(Frame_Comercial, "txtFacturacionCCC", 2000, rowTop(3), 3000, 20);
    lblFacturacionFormaPago = addCaption(
        Frame_Comercial, "lblFacturacionFormaPago", kLabelLeft, rowTop(1), 1800, txtFacturacionFormadePago);
    lblFacturacionEntidadBancaria = addCaption(
        Frame_Comercial, "lblFacturacionEntidadBancaria", kLabelLeft, rowTop(2), 1800, txtFacturacionEntidadBancaria);
    lblFacturacionCuenta
        = addCaption(Frame_Comercial, "lblFacturacionCuenta", kLabelLeft, rowTop(3), 1800, txtFacturacionCCC);
}

void PartyForm::wireFields()
{
    wireSearch();
    wireList([this] { Modifica_Registre(); });
    events(listBox()).hint = str(customers() ? 317 : 417);
    if (customers())
        events(txtKey).hint = str(319);

    // The tax number comes last although it stands at row 6, matching the order in which
    // buildDetail() creates the fields. Keep the two alike, or the arrows and the Tab key would go
    // different ways.
    const QList<QWidget *> ring {
        txtnom, txtdireccio, txtpoblacio, txtProvincia, txtCP, txttelefon, txtFax, txtEmail, txtWeb, txtsaldo, txtNIF};
    for (QWidget *field : ring)
        wireFocus(field, detailFrame());
    // The balance and the tax number are left out because each has its own handling of Enter
    // below.
    for (QLineEdit *field :
        {txtnom, txtdireccio, txtpoblacio, txtProvincia, txtCP, txttelefon, txtFax, txtEmail, txtWeb})
        enterMovesOn(field);
    typeAcuteForApostrophe(events(txtnom));
    arrowRing(ring);
    events(txtnom).hint = str(323);
    events(txtdireccio).hint = str(320);
    events(txtpoblacio).hint = str(324);
    events(txttelefon).hint = str(325);
    events(txtFax).hint = str(322);
    events(txtEmail).hint = str(321);
    events(txtWeb).hint = customers() ? str(326) : str(426);
    events(txtNIF).hint = QStringLiteral("NIF o DNI");

    // A party being added is looked up in what the year before closes as its
    // name or tax number is left.
    for (QLineEdit *field : {txtnom, txtNIF}) {
        ControlEvents &e = events(field);
        // The handler already in place is captured and run first, so this loop has to stay after
        // the wiring of the focus above; assigning without calling it would lose what it does when
        // the field is left.
        e.lostFocus = [this, painted = e.lostFocus] {
            painted();
            showCarriedOpening();
        };
    }
    // textEdited comes from the clerk's typing and not from setText(), so an opening filled in by
    // showCarriedOpening() does not count as typed. Once the flag is set, a later offer leaves the
    // field alone until clearCarriedOpening() resets it.
    connect(txtsaldo, &QLineEdit::textEdited, this, [this] { m_saldoTyped = true; });

    // Enter formats a balance and moves on; on an empty balance it does nothing.
    amountField(txtsaldo, false, [this] {
        if (txtsaldo->text().isEmpty())
            return;
        txtsaldo->setText(shell::formatAmountText(txtsaldo->text()));
        tabForward();
    });

    // The tax number takes letters and digits only.
    events(txtNIF).keyPress = [this](int &KeyAscii) {
        if (KeyAscii == vbKeyReturn) {
            KeyAscii = 0;
            if (customers())
                txtnom->setFocus(Qt::OtherFocusReason);
            else
                tabForward();
        } else if (!isLetterOrDigit(KeyAscii) && KeyAscii != vbKeyBack) {
            KeyAscii = 0;
            forms::beep();
        }
    };

    if (customers())
        wireTerms();
}

// Called for customers alone, since its widgets do not exist for suppliers.
void PartyForm::wireTerms()
{
    ControlEvents &re = events(chkRecEquiv);
    re.hint = str(316);
    re.keyPress = [](int &KeyAscii) {
        if (KeyAscii == vbKeyReturn)
            KeyAscii = 0;
    };
    connect(Tabula, &QTabBar::currentChanged, this, trapped(this, [this] { Tabula_Click(); }));
    for (QLineEdit *field : {txtFacturacionFormadePago, txtFacturacionEntidadBancaria, txtFacturacionCCC})
        wireFocus(field, Frame_Comercial);
    enterMovesOn(txtFacturacionFormadePago);
    enterMovesOn(txtFacturacionEntidadBancaria);
    // Digits and backspace only; Enter returns to the first of the three terms, so the keyboard
    // goes round inside this tab.
    events(txtFacturacionCCC).keyPress = [this](int &KeyAscii) {
        if (KeyAscii == vbKeyReturn) {
            KeyAscii = 0;
            txtFacturacionFormadePago->setFocus(Qt::OtherFocusReason);
        } else if ((KeyAscii < '0' || KeyAscii > '9') && KeyAscii != vbKeyBack) {
            KeyAscii = 0;
        }
    };
}

// False for suppliers whatever the module switch says, so callers may touch the terms fields after
// testing this alone. The switch is read at each call and not kept.
bool PartyForm::billing() const
{
    return customers() && shell::app().company.FacturacioActiva;
}

void PartyForm::Posa_Textos()
{
    const QString title = str(customers() ? 300 : 400);
    setWindowTitle(title);
    lblTitle->setText(title);
    lblinfo1->setText(str(customers() ? 6699 : 6700));
    // Each pair is the label's element and its text number: {9, 6403} puts text 6403 on
    // lblLabels[9], the caption of the province.
    for (const auto &[element, n] : {std::pair {0, 301}, {1, 302}, {2, 303}, {3, 304}, {4, 305}, {9, 6403}})
        lblLabels[element]->setText(str(n));
    for (const auto &[element, text] : {std::pair {5, "NIF"}, {6, "E-Mail"}, {7, "Web"}, {8, "Fax"}, {12, "C.Postal"}})
        lblLabels[element]->setText(QLatin1String(text));
    detailFrame()->setTitle(str(customers() ? 307 : 427));
    lbl_Saldo->setText(QStringLiteral("Saldo inicial"));
    if (!customers()) {
        lblLabels[10]->setText(QStringLiteral("*"));
        // What follows exists for customers only; going on for a supplier would use null pointers.
        return;
    }
    chkRecEquiv->setText(QStringLiteral("Aplicar R.E."));
    Tabula->setTabText(0, str(6947));
    Tabula->setTabText(1, str(6948));
    lblFacturacionFormaPago->setText(str(6949));
    lblFacturacionEntidadBancaria->setText(str(6950));
    lblFacturacionCuenta->setText(QStringLiteral("ccc"));
}

void PartyForm::setUp()
{
    m_helpKey = customers() ? QStringLiteral("clientes") : QStringLiteral("proveedores");
    m_showsCopies = true;
    if (!customers())
        return;
    // Without billing there is one frame, drawn with its border so its caption
    // shows; with billing the tab names it, and a borderless frame shows no caption.
    Tabula->setVisible(billing());
    detailFrame()->setFlat(billing());
    if (billing())
        detailFrame()->setTitle(QString());
}

void PartyForm::Tabula_Click()
{
    // onNeteja() calls this for both kinds, and a supplier's window has no tabs.
    if (!Tabula)
        return;
    // Without billing the customer data is all there is, whatever tab was chosen before.
    const bool first = !billing() || Tabula->currentIndex() <= 0;
    detailFrame()->setVisible(first);
    Frame_Comercial->setVisible(!first);
    (first ? static_cast<QWidget *>(detailFrame()) : Frame_Comercial)->raise();
}

void PartyForm::onNeteja()
{
    Tabula_Click();
    // Hiding is only half of it: showRecord() does not fill the balance without treasury and
    // saveRecord() does not read it, so a hidden field cannot change an opening.
    const bool treasury = shell::app().company.TresoreriaActiva;
    txtsaldo->setVisible(treasury);
    lbl_Saldo->setVisible(treasury);
}

QList<QWidget *> PartyForm::detailFields() const
{
    // The terms join only with billing on.
    QList<QWidget *> fields {
        txtnom, txtNIF, txtdireccio, txtpoblacio, txtProvincia, txtCP, txttelefon, txtFax, txtEmail, txtWeb, txtsaldo};
    if (billing())
        fields << txtFacturacionFormadePago << txtFacturacionEntidadBancaria << txtFacturacionCCC;
    return fields;
}

QList<QWidget *> PartyForm::editFrames() const
{
    if (Frame_Comercial)
        return {detailFrame(), Frame_Comercial};
    return {detailFrame()};
}

int PartyForm::emptyNameMessage() const
{
    return registers::emptyNameMessage(m_kind);
}

int PartyForm::deleteQuestion() const
{
    return deleteQuestionMessage(m_kind);
}

std::vector<shell::ListItem> PartyForm::readLines(const store::YearContext &ctx)
{
    return m_kind == PartyKind::Customer ? shell::clientItems(ctx, shell::NameCase::Upper)
                                         : shell::supplierItems(ctx, shell::NameCase::Upper);
}

// Runs the carry and returns only the paragraphs the clerk has not been told yet; an empty list
// means nothing new to say, not that nothing stands. A blocked carry is turned into a paragraph of
// its own, while other errors go on to the caller.
QStringList PartyForm::carryOpenings(const store::YearContext &ctx)
{
    QStringList now;
    try {
        now = shell::carryClosesOf(ctx);
        // The carry went through, so the same block coming back later is news and is told again.
        m_lagTold.clear();
    } catch (const shell::CarryBlocked &e) {
        // Shown as the register holds them, said once.
        if (e.lagText() == m_lagTold)
            return {};
        m_lagTold = e.lagText();
        return {e.lagText()};
    }
    // A word that stands until the clerk acts (a move no carry can take
    // across) is said once while it stands.
    QStringList told;
    for (const QString &paragraph : now)
        if (!m_toldStanding.contains(paragraph))
            told << paragraph;
    // Replaced, not added to. If A was standing and the carry now says A and B, only B is
    // returned; if the next run says B alone, nothing is returned and A is forgotten, so A would
    // be told afresh should it return.
    m_toldStanding = now;
    return told;
}

// Puts new paragraphs in a queue instead of opening a box, because it also runs in the middle of
// showing a record; sayOpeningsWord() empties the queue. The list is read again only when there
// was something new to tell.
void PartyForm::carryBeforeShowing(const store::YearContext &ctx)
{
    const QStringList told = carryOpenings(ctx);
    for (const QString &paragraph : told)
        if (!m_unsaid.contains(paragraph))
            m_unsaid << paragraph;
    if (told.isEmpty())
        return;
    // Read again once the click or the showing that led here is done with the list.
    QTimer::singleShot(0, this, trapped(this, [this] { readListAgain(); }));
}

void PartyForm::sayOpeningsWord()
{
    try {
        carryBeforeShowing(shell::yearContext());
    } catch (const dao::Error &e) {
        // A failed read does not end the method: paragraphs queued earlier are still said below.
        shell::tellIncompleteRead(e);
    }
    if (m_unsaid.isEmpty())
        return;
    // The queue is emptied before the box opens, so an activation that the box itself brings about
    // finds nothing to say twice.
    const QString word = std::exchange(m_unsaid, {}).join(QStringLiteral("\n\n"));
    MsgBox(word, vbInformation);
}

void PartyForm::onActivate()
{
    RegisterFrame::onActivate();
    // Opening, said once the window stands where it opens.
    if (isOpening())
        connect(
            this, &forms::Form::opened, this, trapped(this, [this] { sayOpeningsWord(); }), Qt::SingleShotConnection);
    else
        sayOpeningsWord();
}

void PartyForm::onComeBack()
{
    RegisterFrame::onComeBack();
    sayOpeningsWord();
}

QString PartyForm::typedParty() const
{
    // The line break keeps the two apart: without it the name "A1" with no number and the name "A"
    // with number "1" would look the same and the second would not be looked up.
    return txtnom->text() + u'\n' + txtNIF->text();
}

void PartyForm::clearCarriedOpening()
{
    m_carried.reset();
    // typedParty() holds at least its line break, so it never equals an empty text: clearing this
    // forces the next lookup to be made.
    m_carriedFor.clear();
    m_carriedAsked = false;
    m_offerKept = false;
    m_takenBy.reset();
    m_takenTold.clear();
    m_saldoTyped = false;
    lblCierreAnterior->clear();
    lblCierreAnterior->hide();
}

// Looks up the party being typed and refreshes the offer. Offered lets a save go on, and is also
// the answer outside New mode; NameTaken means the register has that name; TakenIn means the carry
// has just brought the party in and the window now shows its record. It runs when the name or tax
// number is left, at a save, and after a save refused because the closes moved.
PartyForm::Looked PartyForm::showCarriedOpening(bool saving)
{
    if (m_mode != Mode::New)
        return Looked::Offered;
    // The same name and number are not looked up twice. A save still has to say why it stops, so a
    // taken name is told again then.
    if (typedParty() == m_carriedFor) {
        if (m_takenBy && saving)
            tellNameTaken();
        return m_takenBy ? Looked::NameTaken : Looked::Offered;
    }
    const store::YearContext ctx = shell::yearContext();
    // Taken before m_carried changes: it is what the balance field holds if the last offer is
    // still in it.
    const QString before = offered(m_carried);
    // Set before any box opens. A box takes the focus and can bring this method in again through
    // lostFocus; that inner call then finds the party already looked up and returns quietly.
    m_carriedFor = typedParty();
    const bool typed = !txtnom->text().isEmpty() || !txtNIF->text().isEmpty();
    const bool carries = ctx.TresoreriaActiva && typed;
    if (carries) {
        if (const QStringList told = carryOpenings(ctx); !told.isEmpty()) {
            // Has to come before readListAgain(): showTakenIn() recognises a party just carried in
            // by its absence from the list as it was before.
            if (showTakenIn(ctx, told))
                return Looked::TakenIn;
            MsgBox(told.join(QStringLiteral("\n\n")), vbInformation);
            readListAgain();
        }
    }
    // Cleared first, so that a failed read does not leave the party found for the name typed
    // before. The name is checked without treasury too, since a save would refuse it just the
    // same.
    m_takenBy.reset();
    try {
        if (!txtnom->text().isEmpty())
            m_takenBy = partyNamed(ctx, m_kind, txtnom->text());
    } catch (const dao::Error &) {
        // Unread, it names nobody: the save refuses the name itself.
    }
    std::optional<OpeningCarried> found;
    try {
        if (carries)
            found = openingCarriedFor(ctx, m_kind, txtnom->text(), txtNIF->text());
    } catch (const dao::Error &) {
        // Unread, it names nothing: the carry counts it when it can.
    }
    if (m_takenBy) {
        // Offered without a question: she is asked once the name is one the
        // register can take.
        m_carried = found;
        m_carriedAsked = false;
        m_offerKept = !offered(m_carried).isEmpty();
    } else {
        // The close offered for a name the register has is the party's she
        // types in its place, unless that name has one of its own.
        if (found || !m_offerKept) {
            m_carried = found;
            m_carriedAsked = false;
        }
        // The kept offer passes to one free name only. Say 150 was offered for a name already
        // taken: the next free name with no close of its own inherits the 150, but if name or
        // number is then changed again and nothing is found, the offer is dropped.
        m_offerKept = false;
        if (m_carried && m_carried->sums() && !std::exchange(m_carriedAsked, true))
            chooseCarriedOrigins();
    }
    // Worked out again after the questions, since a refusal changes the sum; with all origins
    // refused it is empty, the label hides and an untouched balance is emptied.
    const QString now = offered(m_carried);
    lblCierreAnterior->setVisible(!now.isEmpty());
    lblCierreAnterior->setText(now.isEmpty() ? QString() : str(CarriedOpeningShown).arg(m_carried->year, now));
    // The opening the clerk has not typed is what the year before closes.
    if (!m_saldoTyped && txtsaldo->text() == before)
        txtsaldo->setText(now);
    if (!m_takenBy)
        return Looked::Offered;
    // Said once for a name, and again at each save.
    if (saving || m_takenTold != txtnom->text())
        tellNameTaken();
    return Looked::NameTaken;
}

// Needs m_takenBy to be set; both places that call it test that first. When an offer is being kept
// for the next name, the same box says so.
void PartyForm::tellNameTaken()
{
    QStringList words {str(6843), str(nameTakenMessage(m_kind)).arg(m_takenBy->nom, QString::number(m_takenBy->key))};
    if (const QString kept = offered(m_carried); !kept.isEmpty())
        words << str(OfferedKept).arg(m_carried->year, kept);
    // Remembered so that changing only the tax number beside the same taken name does not bring
    // the box up again before a save.
    m_takenTold = txtnom->text();
    MsgBox(words.join(QStringLiteral("\n\n")), vbCritical);
    // To be typed otherwise, from where she left it.
    txtnom->setFocus(Qt::OtherFocusReason);
    txtnom->end(false);
}

// Tells whether the party being typed is one the carry has just added to the open year, and if so
// leaves the new party for that record. An empty name, a failed read or a party already in the
// list gives false, and the lookup goes on as usual.
bool PartyForm::showTakenIn(const store::YearContext &ctx, const QStringList &told)
{
    if (txtnom->text().isEmpty())
        return false;
    std::optional<NamedParty> named;
    try {
        named = partyNamed(ctx, m_kind, txtnom->text());
    } catch (const dao::Error &) {
        return false;
    }
    // One the list showed already was no party the carry took in.
    if (!named || shell::indexOfKey(listBox(), named->key) >= 0)
        return false;
    // Goes before the box on purpose: the name and balance in the message are read from the
    // fields, which by then hold the register's record and not what was typed.
    showInBrowse(named->key);
    MsgBox(told.join(QStringLiteral("\n\n")) + QStringLiteral("\n\n")
            + str(takenInShownMessage(m_kind)).arg(txtnom->text(), txtsaldo->text()),
        vbInformation);
    return true;
}

// Asks about each origin in turn, and a yes does not end the questions, since several may be the
// same party. With origins of 100 and 50, yes and then no leaves an opening of 100. The list of
// lines is built once, so every question shows all the origins, those refused included.
void PartyForm::chooseCarriedOrigins()
{
    QStringList lines;
    for (const CarriedOrigin &o : m_carried->origins)
        lines << QStringLiteral("- ") + o.told + QStringLiteral(": ") + shell::Format_Import(o.amount);
    for (std::size_t i = 0; i < m_carried->origins.size(); ++i) {
        const CarriedOrigin &o = m_carried->origins[i];
        if (MsgBox(str(carriedOriginQuestion(m_kind))
                       .arg(m_carried->year, lines.join(u'\n'), o.told, shell::Format_Import(o.amount)),
                vbYesNo | vbQuestion)
            != vbYes)
            m_carried->refuse(i);
    }
}

// True lets the save go on, and takes a yes for each party found, or none found at all. The first
// no drops what was typed and shows the existing party instead.
bool PartyForm::isAnotherParty(const store::YearContext &ctx, const PartyRecord &r)
{
    std::vector<CarryingParty> like;
    try {
        like = carryingPartiesLike(ctx, m_kind, r.nom, r.NIF);
    } catch (const dao::Error &) {
        // Unread, it names nobody: the save reads the files itself.
        return true;
    }
    for (const CarryingParty &p : like) {
        // No is the default: a second party would count that close twice.
        if (MsgBox(str(anotherPartyQuestion(m_kind))
                       .arg(p.nom, QString::number(p.key), shell::Format_Import(p.saldo), p.year, r.nom,
                           alikeText(p.alike), ctx.year()),
                vbYesNo | vbQuestion | vbDefaultButton2)
            == vbYes)
            continue;
        showInBrowse(p.key);
        return false;
    }
    return true;
}

bool PartyForm::showRecord(const store::YearContext &ctx, qint32 key)
{
    clearCarriedOpening();
    // Has to come before loadParty(), or the balance shown, and m_saldoShown with it, would be the
    // one from before the carry.
    carryBeforeShowing(ctx);
    const std::optional<PartyRecord> r = loadParty(ctx, m_kind, key);
    if (!r)
        return false;
    // Kept so that a save moves the balance by the clerk's change alone: shown 100, typed 130, and
    // meanwhile carried to 120, it ends at 120 + 30 = 150.
    m_saldoShown = r->saldo;
    txtKey->setText(QString::number(r->key));
    txtnom->setText(r->nom);
    txtdireccio->setText(r->direccio);
    txtpoblacio->setText(r->poblacio);
    txtProvincia->setText(r->provincia);
    txtCP->setText(r->cp);
    txtNIF->setText(r->NIF);
    txttelefon->setText(r->telefon);
    txtFax->setText(r->fax);
    txtEmail->setText(r->email);
    txtWeb->setText(r->web);
    if (ctx.TresoreriaActiva)
        txtsaldo->setText(shell::Format_Import(r->saldo));
    if (chkRecEquiv)
        chkRecEquiv->setChecked(r->RE);
    if (ctx.FacturacioActiva && customers()) {
        txtFacturacionFormadePago->setText(r->FormaPago);
        txtFacturacionEntidadBancaria->setText(r->Entidad);
        txtFacturacionCCC->setText(r->ccc);
    }
    return true;
}

void PartyForm::clearDetail()
{
    // A new party starts from zero, so the balance shown for the record before must not linger
    // here.
    m_saldoShown = text::Currency();
    clearCarriedOpening();
    txtKey->clear();
    for (QLineEdit *field :
        {txtnom, txtdireccio, txtpoblacio, txtProvincia, txtCP, txtNIF, txttelefon, txtFax, txtEmail, txtWeb, txtsaldo})
        field->clear();
    if (chkRecEquiv)
        chkRecEquiv->setChecked(false);
    if (billing())
        for (QLineEdit *field : {txtFacturacionFormadePago, txtFacturacionEntidadBancaria, txtFacturacionCCC})
            field->clear();
}

// Gathers the fields and saves them. An empty result means the save stopped here and the window
// stays as the checks left it; a refusal other than that of moved closes is handed back for the
// caller to tell.
std::optional<SaveResult> PartyForm::saveRecord(const store::YearContext &ctx, bool isNew)
{
    PartyRecord r;
    r.key = m_key;
    r.nom = txtnom->text();
    r.direccio = txtdireccio->text();
    r.poblacio = txtpoblacio->text();
    r.provincia = txtProvincia->text();
    r.cp = txtCP->text();
    r.NIF = txtNIF->text();
    r.telefon = txttelefon->text();
    r.fax = txtFax->text();
    r.email = txtEmail->text();
    r.web = txtWeb->text();
    // Saved without leaving the name or the tax number: looked up now.
    if (isNew && showCarriedOpening(true) != Looked::Offered)
        return std::nullopt;
    if (ctx.TresoreriaActiva) {
        if (isNew)
            r.carried = m_carried;
        // Read only after showCarriedOpening(), which may have just filled the field with the
        // offer. A text that gives no amount stops the save.
        const std::optional<text::Currency> saldo = fieldAmount(txtsaldo);
        if (!saldo)
            return std::nullopt;
        r.saldo = *saldo;
        r.saldoShown = m_saldoShown;
    }
    if (chkRecEquiv)
        r.RE = chkRecEquiv->isChecked();
    if (billing()) {
        r.FormaPago = txtFacturacionFormadePago->text();
        r.Entidad = txtFacturacionEntidadBancaria->text();
        r.ccc = txtFacturacionCCC->text();
    }
    // Asked once the amount has been read, so the clerk does not answer questions for a save that
    // would stop anyway.
    if (isNew && ctx.TresoreriaActiva && !isAnotherParty(ctx, r))
        return std::nullopt;
    SaveResult saved = saveParty(ctx, m_kind, r, isNew);
    if (saved.status == SaveResult::Refused && saved.message == carriedMovedMessage(m_kind)) {
        // What the year before closes moved while it was typed: shown again.
        m_carriedFor.clear();
        // The new lookup may find the name taken or the party carried in; each of these has
        // already had its own box, and the message about the moved close is left out.
        if (showCarriedOpening() != Looked::Offered)
            return std::nullopt;
        // The year comes from the offer that was refused and the amount from the new one, zero
        // when nothing is left to carry. Nothing has been saved: the clerk sees the new figure and
        // saves again.
        MsgBox(str(saved.message)
                   .arg(r.carried->year, shell::Format_Import(m_carried ? m_carried->amount : text::Currency())),
            vbInformation);
        txtsaldo->setFocus(Qt::OtherFocusReason);
        return std::nullopt;
    }
    return saved;
}

DeleteResult PartyForm::deleteRecord(const store::YearContext &ctx, qint32 key)
{
    return deleteParty(ctx, m_kind, key);
}

} // namespace registers
