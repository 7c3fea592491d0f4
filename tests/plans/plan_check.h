// What the plan check holds a statement to: a look-up of an invoice, a
// document, a movement or a portfolio row by its number is planned on the
// number's index, whatever else it compares. The watch records every
// statement the data layer prepares while it lives, with SQLite's plan.
#pragma once

#include <QString>

#include <string>
#include <vector>

namespace plans {

struct Seen {
    QString sql;
    std::vector<QString> plan; // empty with error set when it could not be explained
    QString error;
};

// Installs itself as the data layer's statement watcher; removes itself when gone.
class PlanWatch {
public:
    PlanWatch();
    ~PlanWatch();
    PlanWatch(const PlanWatch &) = delete;
    PlanWatch &operator=(const PlanWatch &) = delete;
    const std::vector<Seen> &seen() const { return m_seen; }

private:
    std::vector<Seen> m_seen;
};

// Why the statement's plan fails the rule, one line a step; empty when it passes:
// - a table searched by an index of another field while the statement
//   compares its number with "= ?" or with a column of another table;
// - a table that has its number's index scanned while the statement
//   compares that number with "= ?".
std::vector<QString> planFaults(const Seen &s);

// Why the statement's plan looks rows up in a table without an index, one
// line a step; empty when it passes. Each loop of a join but the outermost,
// and every loop of a subquery run again for each row (correlated), must
// search its table by an index (its key or an index of the file; an index
// SQLite makes for the one statement is none): a scan there reads the whole
// table once for each row of the loops around it.
std::vector<QString> lookupFaults(const Seen &s);
// Every statement of the watch failing lookupFaults, with its plan.
std::string describeLookupFaults(const std::vector<Seen> &seen);

// Whether the statement compares a number field with "= ?".
bool comparesNumber(const QString &sql);

// Every failing statement of the watch with its plan, for an assertion's message.
std::string describeFaults(const std::vector<Seen> &seen);

} // namespace plans
