// Our report templates: JSON files in the program folder's reports/ folder,
// one for each template name the printing windows ask for (llibrei1.rpt is
// reports/llibrei1.json). Units are twips; band items are placed from the
// band's top left corner inside the page margins.
#pragma once

#include "platform/report/document.h"

#include <QString>
#include <QStringList>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <vector>

namespace report {

enum class ItemKind { Text, Field, Formula, Special, Sum, Count, Line, Box };
enum class SpecialField { PageNumber, TotalPages, PageNofM, PrintDate, RecordNumber };
// How a value is written. Auto follows the value's type: amounts as Amount,
// dates dd/mm/yyyy, whole numbers as they are (1234). Amount "#,##0.00",
// Whole "#,##0", Price "#,##0.000" and Rate "#,##0.00" are amount forms: a
// plain number under them is an amount computed in SQL, in ten-thousandths.
// In a year kept in whole units (pesetas) Amount writes "#,##0", as Whole
// does; Rate (a VAT rate, a discount) keeps its decimals in every year.
// Number groups thousands (1.234) and writes a decimal comma.
enum class Format { Auto, Text, Amount, Whole, Price, Rate, Number, Date };
// When a sum or count starts again from zero.
enum class Reset { Report, Page, Group };

struct Item {
    ItemKind kind = ItemKind::Text;
    QRectF rect; // x, y, w, h in twips; lines run from top left to bottom right
    QString text; // Text: the text; Special: its pattern (%1 page or date, %2 pages)
    QString name; // Field, Sum, Count: the field; Formula: the formula's name
    QString fallback; // Formula: printed when no slot sets it
    SpecialField special = SpecialField::PageNumber;
    Format format = Format::Auto;
    bool blankWhenZero = false;
    // Sum, Count: unset means the band's own group in a group header or
    // footer, the whole report elsewhere.
    std::optional<Reset> reset;
    int group = -1; // Reset::Group: the group level (0 outermost); -1 the band's or the innermost
    FontSpec font;
    Align align = Align::Left;
    double lineWidth = 15;
    // Text, Field, Formula: the text takes as many lines as it needs within
    // the width, and its band grows with it.
    bool wrap = false;
};

struct Band {
    double height = 0;
    bool visible = true;
    // A page footer that carries the sums forward ("Suma y sigue"): printed
    // on every page another page follows, never on the last.
    bool notOnLastPage = false;
    std::vector<Item> items;
    bool present() const { return visible && height > 0; }
    bool grows() const
    {
        return std::any_of(items.begin(), items.end(), [](const Item &it) { return it.wrap; });
    }
};

struct SortKey {
    QString field;
    bool descending = false;
};

struct Group {
    SortKey key;
    bool newPage = false; // each group after the first starts a page
    Band header, footer;
};

// A further data file of the control that a SELECT source reads, attached
// read-only under the name its SQL gives the file's tables (alias.table).
struct AttachedFile {
    QString alias;
    int dataFile = 1;
};

struct ReportTemplate {
    std::filesystem::path file;
    QSizeF pageSize {11906, 16838};
    bool landscape = false;
    QMarginsF margins {720, 720, 720, 720};
    int dataFile = 0; // which of the control's data files holds the source
    QString source; // a table or a stored query; empty when select is given
    QString select; // or a SELECT over the data file, read as a subquery
    std::vector<AttachedFile> attached; // what select reads of the other data files
    QStringList aliases; // table names the selection and sort fields may use besides source
    std::vector<SortKey> sort; // row order when the control gives no sort fields
    std::vector<Group> groups; // outermost first
    Band reportHeader, pageHeader, detail, pageFooter, reportFooter;
};

// Reads and checks a template file; throws ReportError(Template).
ReportTemplate loadTemplate(const std::filesystem::path &file);

// The template file for a template name as the windows give it: a full path
// or a bare name, "\" or "/", with or without ".rpt"; the file's stem is looked
// up as <stem>.json in folder without regard to case. Throws ReportError(Template)
// when there is none.
std::filesystem::path findTemplate(const std::filesystem::path &folder, const QString &reportFileName);

} // namespace report
