/*
 * Turns the typed entry into the fields to be checked and, once its date is set, into the record
 * to be saved. Neither function changes the entry. A choice not made becomes empty text for the
 * checks and key 0 for the save.
 */
#include "purchases/disbursement_entry.h"

namespace purchases {

DisbursementFields checkedFields(const DisbursementEntry &e, int year, bool wholeUnits, bool treasury)
{
    DisbursementFields f;
    f.dia = e.dia;
    f.mes = e.mes;
    f.year = year;
    f.client = e.counterpart;
    f.chosenName = e.chosen ? e.chosen->text : QString();
    f.total = e.total.text;
    f.wholeUnits = wholeUnits;
    f.treasury = treasury;
    f.bankText = e.bank ? e.bank->text : QString();
    f.newEntry = !e.reopened;
    return f;
}

Disbursement disbursement(const DisbursementEntry &e, bool treasury)
{
    Disbursement d;
    d.data = e.date;
    d.Proveidor = e.chosen ? e.chosen->key : 0;
    d.NomProveidor = e.counterpart;
    d.TOTAL = e.total.orZero();
    d.descripcio = e.descripcio;
    d.kind = e.kind;
    d.entidad = treasury && e.bank ? e.bank->key : 0;
    d.asRead = e.asRead;
    return d;
}

} // namespace purchases
