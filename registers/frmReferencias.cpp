/*
 * Gives RegisterFrame what is particular to product references: the controls, their texts and the
 * steps that list, show, clear, save and delete one record. The constructor builds the controls
 * first and wires their events afterwards. A stored price is formatted on its way to the screen
 * and parsed again on saving, and m_key, not the number box, says which record is written.
 */
#include "registers/frmReferencias.h"

#include "platform/forms/building.h"
#include "platform/forms/controls.h"
#include "platform/forms/twips.h"
#include "platform/strings/strings.h"
#include "registers/references.h"
#include "shell/common/amounts.h"
#include "shell/common/general.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>

#include <QPlainTextEdit>
#include <tuple>

using namespace forms;
using strings::str;

namespace registers {

frmReferencias::frmReferencias()
    : RegisterFrame(QStringLiteral("frmReferencias"))
{
    std::tie(lbl_titulo_gral, lblTesoreria) = addHeader("lbl_titulo_gral", "lblTesoreria");
    ListReferencias = addList("ListReferencias", 120, 1230, 3600, kBottomTwips - 1230);
    QGroupBox *frame = addFrame(3840, 1230, 7380, kBottomTwips - 1230);
    // Created in tab order.
    txtId = addKeyField("txtId", 1800, 360);
    txtReferencia = addField(frame, "txtReferencia", 1800, 780, 3000, 30);
    setNameField(txtReferencia);
    txtDescripcion = placed<QPlainTextEdit>(frame, "txtDescripcion", 1800, 1200, 5400, 2400);
    // Tab would otherwise be typed into the multi-line text instead of moving on to the price.
    txtDescripcion->setTabChangesFocus(true);
    txtDescripcion->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // This box is made with placed, not addField, and gets browse mode's grey here.
    setBackColor(txtDescripcion, Grey);
    txtPrecio = addField(frame, "txtPrecio", 1800, 3720, 2000, 25);
    txtPrecio->setAlignment(Qt::AlignRight);
    lblReferencia = addCaption(frame, "lblReferencia", 120, 780, 1620, txtReferencia);
    lblDescripcion = addCaption(frame, "lblDescripcion", 120, 1200, 1620, txtDescripcion);
    lblPrecio = addCaption(frame, "lblPrecio", 120, 3720, 1620, txtPrecio);

    m_helpKey = QStringLiteral("Facturacion_referencias");
    // Enter in the list starts a change and still reaches the list; a double click does the same.
    wireList([this] { Modifica_Registre(); }, false);
    // A field that loses the focus only once the window is active again (the
    // save's message box took it) must not turn white over browse mode's grey.
    for (QWidget *field : detailFields())
        wireFocus(field, frame);
    // The description gets no such handler: there Enter has to start a new line.
    enterMovesOn(txtReferencia);
    amountField(txtPrecio, true, [this] {
        // An empty price keeps the focus; any other text is formatted and the focus moves on.
        if (txtPrecio->text().isEmpty())
            return;
        txtPrecio->setText(shell::formatAmountText(txtPrecio->text()));
        tabForward();
    });
}

void frmReferencias::Posa_Textos()
{
    setWindowTitle(str(7001));
    lblTesoreria->setText(str(7001));
    lbl_titulo_gral->setText(str(7002));
    lblReferencia->setText(str(7003));
    lblDescripcion->setText(str(7004));
    lblPrecio->setText(str(7005));
}

QList<QWidget *> frmReferencias::detailFields() const
{
    // The editable fields. txtId is left out because the key is shown but never edited.
    return {txtReferencia, txtDescripcion, txtPrecio};
}

std::vector<shell::ListItem> frmReferencias::readLines(const store::YearContext &ctx)
{
    return referenceLines(ctx);
}

bool frmReferencias::showRecord(const store::YearContext &ctx, qint32 key)
{
    const std::optional<Reference> r = loadReference(ctx, key);
    // The record may be gone since the list was read; the fields are then left untouched.
    if (!r)
        return false;
    txtId->setText(QString::number(r->Id));
    txtReferencia->setText(r->Referencia);
    txtDescripcion->setPlainText(r->Descripcion);
    txtPrecio->setText(shell::Format_Import(r->Precio));
    return true;
}

void frmReferencias::clearDetail()
{
    txtId->clear();
    txtReferencia->clear();
    txtDescripcion->clear();
    txtPrecio->clear();
}

std::optional<SaveResult> frmReferencias::saveRecord(const store::YearContext &ctx, bool isNew)
{
    Reference r;
    r.Id = m_key;
    r.Referencia = txtReferencia->text();
    r.Descripcion = txtDescripcion->toPlainText();
    // A price that cannot be read ends the save here, before anything is written.
    const std::optional<text::Currency> precio = fieldAmount(txtPrecio);
    if (!precio)
        return std::nullopt;
    r.Precio = *precio;
    return saveReference(ctx, r, isNew);
}

DeleteResult frmReferencias::deleteRecord(const store::YearContext &ctx, qint32 key)
{
    return deleteReference(ctx, key);
}

} // namespace registers
