// The checks an issued invoice passes before it is saved, in their fixed
// order: the entry date (shell/common/entry_date.h), the client, the sales type and
// the total, then the breakdown against the total. They read the entry's
// typed values and the lines chosen in its lists, and say what to tell and
// where; the window tells it and asks its questions.
#pragma once

#include "platform/text/currency.h"
#include "sales/invoice_save.h"
#include "shell/common/register_lists.h"
#include "store/store_context.h"

#include <QString>

#include <array>
#include <optional>

namespace sales {

// The fields a refusal sends the focus to.
enum class EntryField { Day, Month, Client, SalesType, Total };

// A message number to tell (0: nothing to tell), the field that gets the
// focus after it, and whether it is told plain, without the information sign.
struct Refusal {
    int message = 0;
    EntryField focus = EntryField::Day;
    bool plain = false;

    bool refused() const { return message != 0; }
};

// The client, sales type and total of the entry, with the lines chosen in
// the client and sales-type lists.
struct EntryParties {
    bool shop = false; // a shop's ticket has no client to check
    QString client;
    std::optional<shell::ListItem> clientLine;
    QString tipus;
    std::optional<shell::ListItem> salesLine;
    std::optional<text::Currency> total; // none when its box holds no number
};

struct PartiesCheck {
    Refusal refusal;
    std::optional<SalesType> salesType; // the sales type found, once it is
};

// 638 a client that is not the line chosen; 640 a client the register no
// longer has; 641 a sales type that is not the line chosen (letter case
// aside); 642 one the chart no longer has; 643 no total, or a zero one.
// Throws on a failure of a look-up.
PartiesCheck checkParties(const store::YearContext &ctx, const EntryParties &e);

// The breakdown against the total. Q is the sum of bases, VAT and surcharge of
// the three slots; S what the breakdown explains (Q less the withholding, or
// withholding plus its base when there is no breakdown); T the total.
struct SumCheck {
    enum class Outcome { Accept, Refuse, Ask };
    Outcome outcome = Outcome::Accept;
    text::Currency S, T, Q;
    // The part of the total the breakdown does not explain: what is accepted,
    // or what the question proposes. Exact, not yet rounded for display.
    text::Currency baseNoAplicable;
};

struct SumInput {
    std::array<text::Currency, 3> base {}, iva {}, re {};
    text::Currency baseIRPF, retencio, total;
    bool shop = false;
};

SumCheck checkSums(const SumInput &in);

// Message 923 with the sums, for a breakdown refused against its total.
QString sumsRefusalText(const SumCheck &sums);
// Question 644 with the sums (the sum "#,##0.00" in either currency, the base
// outside VAT as the year shows amounts) and the total as its box holds it,
// for a breakdown that explains less or more than the total.
QString sumsQuestionText(const SumCheck &sums, const QString &typedTotal);

} // namespace sales
