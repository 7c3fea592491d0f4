#include "sales/sales_lists.h"

#include "platform/dao/database.h"
#include "platform/dao/recordset.h"
#include "platform/text/paths.h"

#include <exception>

namespace sales {

namespace {

ListRead readItems(const std::filesystem::path &file, const QString &sql, bool upperCase)
{
    ListRead out;
    try {
        dao::Database database = dao::Database::open(text::resolvePath(file));
        for (dao::Recordset rs = database.openRecordset(sql); !rs.eof(); rs.moveNext()) {
            const dao::Value name = rs.field(0);
            const QString text = name.isNull() ? QString() : name.toString();
            const dao::Value key = rs.field(1);
            out.items.push_back({upperCase ? text.toUpper() : text, key.isNull() ? 0 : static_cast<qint32>(key.toLong())});
        }
    } catch (const std::exception &e) {
        out.failed = true;
        out.failure = QString::fromUtf8(e.what());
    }
    return out;
}

} // namespace

ListRead clientItems(const store::YearContext &ctx)
{
    return readItems(ctx.yearDir / "gest.mdb", QStringLiteral("SELECT nom, client FROM clients ORDER BY nom ASC"), true);
}

ListRead salesTypeItems(const store::YearContext &ctx)
{
    return readItems(ctx.yearDir / "Comptes.mdb",
        QStringLiteral("SELECT NomCompte, Compte FROM Ingresos ORDER BY NomCompte ASC"), true);
}

ListRead bankItems(const store::YearContext &ctx)
{
    return readItems(
        ctx.yearDir / "tesorer.mdb", QStringLiteral("SELECT entidad, Id FROM entidades ORDER BY entidad ASC"), false);
}

} // namespace sales
