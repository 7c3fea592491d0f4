#include "shell/companies/named_party.h"

#include "platform/strings/strings.h"
#include "shell/common/save_refused.h"

#include <algorithm>

namespace shell {

using store::DbFile;

void addRegister(std::vector<DbFile> &files, qint32 number)
{
    if (number != 0 && std::find(files.begin(), files.end(), DbFile::gest) == files.end())
        files.push_back(DbFile::gest);
}

bool registerHas(store::YearDatabases &dbs, PartyKind kind, qint32 number)
{
    const bool client = kind == PartyKind::Client;
    // On the key's own index: one look-up.
    return !dbs.db()
                .scalar(QStringLiteral("SELECT 1 FROM %1 WHERE %2 = ?")
                            .arg(dbs.table(DbFile::gest, client ? u"Clients" : u"Proveidors"),
                                client ? QStringLiteral("client") : QStringLiteral("proveidor")),
                    {number})
                .isNull();
}

void confirmParty(store::YearDatabases &dbs, PartyKind kind, qint32 number, const QString &name)
{
    if (number == 0 || registerHas(dbs, kind, number))
        return;
    throw SaveRefused(
        strings::str(PartyGoneFromRegister + (kind == PartyKind::Client ? 0 : 1)).arg(name, QString::number(number)));
}

} // namespace shell
