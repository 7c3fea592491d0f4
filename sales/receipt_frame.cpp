/*
 * Builds and runs the panel in which a receipt's five concept lines are typed and confirmed. Its
 * constructor creates the controls hidden, then hooks their events; showFilled() puts in the texts
 * prepared by receiptTexts() and brings the panel up. What the user decides leaves only as
 * signals, so saving, refilling and clearing up are left to whoever is connected. The concept
 * lines stay in their boxes, also while the panel is hidden, until they are set, cleared or
 * cleaned from outside.
 */
#include "sales/receipt_frame.h"

#include "platform/forms/building.h"
#include "platform/forms/busy.h"
#include "platform/forms/controls.h"
#include "platform/forms/form.h"
#include "platform/forms/keys.h"
#include "platform/forms/msgbox.h"
#include "platform/strings/strings.h"
#include "sales/receipts.h"
#include "shell/common/general_windows.h"

#include <QLineEdit>
#include <QPushButton>

namespace sales {

using namespace forms;
using strings::str;

ReceiptFrame::ReceiptFrame(forms::Form &form)
    : QGroupBox(&form)
{
    // The controls must exist first: wire() registers its handlers on the pointers that build()
    // fills.
    build();
    wire(form);
}

void ReceiptFrame::build()
{
    place(this, "FRAME_recibos", 120, 1320, 10935, 5235);
    makeOpaque(this);
    lblTitulo = bold(label(this, "lblTitulo", QString(), 120, 240, 6000, 375));
    Frame1 = opaqueFrame(this, "Frame1", 7200, 180, 3600, 855);
    lbl_rebut_num = label(Frame1, "lbl_rebut_num", QString(), 120, 240, 3360);
    lbl_rebut_data = label(Frame1, "lbl_rebut_data", QString(), 120, 510, 3360);
    lbl_rebut_client = label(this, "lbl_rebut_client", QString(), 120, 840, 6900);
    lbl_rebut_domicili = label(this, "lbl_rebut_domicili", QString(), 120, 1110, 6900);
    lbl_rebut_poblacio = label(this, "lbl_rebut_poblacio", QString(), 120, 1380, 6900);
    lbl_rebut_nif = label(this, "lbl_rebut_nif", QString(), 120, 1650, 6900);
    Label3 = label(this, "Label3", QString(), 120, 2040, 6900);
    static const char *const names[] = {"txt_rebut_concepte", "txt_rebut_concepte2", "txt_rebut_concepte3",
        "txt_rebut_concepte4", "txt_rebut_concepte5"};
    // Each box sits 390 below the one before: the tops run from 2310 to 2310 + 4 * 390 = 3870,
    // which keeps the fifth above the buttons at 4440.
    for (std::size_t k = 0; k < txt_rebut_concepte.size(); ++k)
        txt_rebut_concepte[k] = edit(this, names[k], 120, 2310 + static_cast<int>(k) * 390, 10695);
    btn_rebut_grava = button(this, "btn_rebut_grava", QString(), 7800, 4440, 1400, 495);
    btn_rebut_cancela = button(this, "btn_rebut_cancela", QString(), 9360, 4440, 1400, 495);
    setVisible(false);
}

void ReceiptFrame::wire(forms::Form &form)
{
    // On yes the frame is already hidden when confirmed() goes out, with the concept lines still
    // readable through concepts(). On no it stays up, and the focus is back on the first line
    // before refillAsked() is handled.
    form.events(btn_rebut_grava).click = [this] {
        if (MsgBox(QStringLiteral("¿Es correcto el recibo?"), vbYesNo + vbQuestion) == vbYes) {
            setVisible(false);
            emit confirmed();
        } else {
            txt_rebut_concepte[0]->setFocus(Qt::OtherFocusReason);
            emit refillAsked();
        }
    };
    form.events(btn_rebut_cancela).click = [this] {
        // The focus moves before the frame hides: hiding it first would hand the
        // focus to whatever control follows, and that field's guards would run.
        emit cancelled();
        setVisible(false);
    };
    for (std::size_t k = 0; k < txt_rebut_concepte.size(); ++k) {
        form.events(txt_rebut_concepte[k]).keyPress = [this, k](int &KeyAscii) {
            if (KeyAscii != vbKeyReturn)
                return;
            KeyAscii = 0;
            if (k + 1 < txt_rebut_concepte.size())
                txt_rebut_concepte[k + 1]->setFocus(Qt::OtherFocusReason);
            else
                btn_rebut_grava->click();
        };
    }
}

void ReceiptFrame::setTexts()
{
    lblTitulo->setCaption(str(600));
    btn_rebut_grava->setText(str(17));
    btn_rebut_cancela->setText(str(6408));
}

void ReceiptFrame::showFilled(const ReceiptTexts &f)
{
    lbl_rebut_client->setCaption(f.client);
    lbl_rebut_domicili->setCaption(f.domicili);
    lbl_rebut_poblacio->setCaption(f.poblacio);
    lbl_rebut_nif->setCaption(f.nif);
    lbl_rebut_num->setCaption(f.number);
    lbl_rebut_data->setCaption(f.date);
    setVisible(true);
    // Qt gives no focus to a disabled widget, so the frame is shown and enabled before the first
    // concept line is asked to take it.
    setEnabled(true);
    raise();
    doEvents();
    txt_rebut_concepte[0]->setFocus(Qt::OtherFocusReason);
}

std::array<QString, 5> ReceiptFrame::concepts() const
{
    std::array<QString, 5> out;
    for (std::size_t k = 0; k < out.size(); ++k)
        out[k] = txt_rebut_concepte[k]->text();
    return out;
}

void ReceiptFrame::setConcepts(const std::array<QString, 5> &concepts)
{
    for (std::size_t k = 0; k < concepts.size(); ++k)
        txt_rebut_concepte[k]->setText(concepts[k]);
}

void ReceiptFrame::clearConcepts()
{
    for (QLineEdit *e : txt_rebut_concepte)
        e->clear();
}

void ReceiptFrame::cleanConcepts()
{
    // The boxes themselves are handed over, so a concepts() call meant to return the cleaned text
    // has to come after this one.
    for (QLineEdit *e : txt_rebut_concepte)
        shell::Neteja_Text_SQL(e);
}

std::array<QString, 3> ReceiptFrame::address() const
{
    // Read back from the labels, so these are the values of the last showFilled(), not a fresh
    // look at the register; before the first one they are empty.
    return {lbl_rebut_domicili->caption(), lbl_rebut_poblacio->caption(), lbl_rebut_nif->caption()};
}

} // namespace sales
