// Other accounts: the balance-sheet accounts of table Otras in Comptes.mdb
// that stand on the far side of treasury movements, which name them by number.
#pragma once

#include "platform/text/currency.h"
#include "registers/register_types.h"
#include "store/store_context.h"

#include <optional>

namespace registers {

struct OtherAccount {
    qint32 Compte = 0; // 0 for a new account
    QString NomCompte;
    text::Currency Saldo; // opening balance
    QString Tipus; // "A" asset, "P" liability, "" none
    qint32 Grup = 0;
    QString NomGrup;
};

// Throws dao::Error.
std::optional<OtherAccount> loadOtherAccount(const store::YearContext &ctx, qint32 Compte);

// Refused with 6654 (no description), 9302 (no group name, which the table
// does not take) or, for a new account, 6843 (another has the description).
// Nothing else holds the description, so nothing more is rewritten.
SaveResult saveOtherAccount(const store::YearContext &ctx, const OtherAccount &account, bool isNew);

// Refused with 6653 while a treasury movement names the account, and with
// 9308 while an other movement takes money out of it or into it.
inline constexpr int kOtherMovementsRefusal = 9308;
DeleteResult deleteOtherAccount(const store::YearContext &ctx, qint32 Compte);

} // namespace registers
