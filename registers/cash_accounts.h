// Cash and bank accounts: table entidades of the year's tesorer.mdb. Movements
// name an account by its key, so a new description rewrites nothing else.
#pragma once

#include "platform/text/currency.h"
#include "registers/register_types.h"
#include "store/store_context.h"

#include <optional>

namespace registers {

inline constexpr int kGroupCash = 570;
inline constexpr int kGroupBanks = 572;

struct CashAccount {
    qint32 Id = 0; // 0 for a new account
    QString entidad; // description
    QString ccc; // account number
    text::Currency Saldo; // opening balance
    qint32 Grup = kGroupCash; // 570 cash, 572 banks
};

// Throws dao::Error.
std::optional<CashAccount> loadCashAccount(const store::YearContext &ctx, qint32 Id);

// Refused with 6654 (no description) or, for a new account, 6843 (another has it).
SaveResult saveCashAccount(const store::YearContext &ctx, const CashAccount &account, bool isNew);

// Refused with 6653 while a treasury movement uses the account.
DeleteResult deleteCashAccount(const store::YearContext &ctx, qint32 Id);

} // namespace registers
