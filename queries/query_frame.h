// The frame of the query windows: the party and account lists, the date
// range, the amount with its operator, the five sort options, the result
// grid with its count and sum (or message 811 in its place), the toolbar of
// seven buttons by key, the clear-filter pictures, the window's keys and the
// hints. Each window gives its search, its captions and its detail panel.
#pragma once

#include "queries/search.h"
#include "shell/common/register_lists.h"

#include "platform/forms/clear_picture.h"
#include "platform/forms/form.h"

#include <QFrame>

#include <array>
#include <optional>
#include <utility>
#include <vector>

class QAction;
class QGroupBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class QToolBar;
class QMenu;

namespace forms {
class ComboBox;
class DatePicker;
class FlexGrid;
}

namespace queries {

// A picture box that clears one filter: it looks pressed while the mouse
// button is down on it.
using forms::ClearPicture;

// What one query window's frame is made of.
struct FrameParams {
    const SearchSource *search;
    QString helpKey;
    // The lines of the party and account filters, read for the open year;
    // no account reader when the window fills that list itself.
    using ListReader = std::vector<shell::ListItem> (*)(const store::YearContext &);
    ListReader partyItems;
    ListReader accountItems;
    // The grid's columns: title (a message number, or 0 for the literal),
    // width in twips and alignment number.
    struct Column {
        int message;
        const char *literal;
        int width;
        int align;
    };
    std::array<Column, 6> columns;
    QString reopenRoutine; // the routine that reopens a row in its entry window

    // What the windows name differently: the lists, the party's sort option,
    // the clear pictures (party, account, start date, end date, amount), and
    // the focus tags of the party, the account and the amount, with whether
    // the amount's tag gives the focus back to the amount.
    const char *partyList = "CmbClients";
    const char *accountList = "CmbTipus";
    const char *partyOption = "OpClients";
    std::array<const char *, 5> clearPictures {"Toolbar1", "Toolbar2", "Toolbar6", "Toolbar3", "Toolbar4"};
    QString partyTag = QStringLiteral("Clients");
    QString accountTag = QStringLiteral("Comptes");
    QString amountTag = QStringLiteral("txImport");
    bool amountTagFocuses = true;
    // The tag the end date's change searches with: the issued window gives
    // the focus to the start date.
    QString endDateTag = QStringLiteral("Dtdata1");
    // An amount searched with no operator chosen: whether the "=" it took is
    // written into the operator list.
    bool writesDefaultOperator = true;
    // Enter in the operator list moves to the amount, searching nothing.
    bool enterInOperatorMovesToAmount = false;
    // The entries of button 2's menu, by key.
    std::vector<const char *> managementEntries {"duplicado", "AddCartera"};
    // The names of the party and account captions and of the label behind the grid.
    const char *partyCaption = "lblclient";
    const char *accountCaption = "lblingres";
    const char *emptyLabel = "Label4";
    // The status-bar hints: a control's name and its message.
    std::vector<std::pair<const char *, int>> hints {{"DbGrid1", 817}, {"txtApunts", 818}};
    // Buttons 2 and 6, the management menu and the detail panel's switch.
    bool managementAndDetail = true;
    // The sort by entry number; without it four options, by date first, the
    // party's wider than the one it shares a row with elsewhere.
    bool idSortOption = true;
    // Choosing an operator searches; when not, it only moves to the amount.
    bool operatorSearches = true;
};

// The captions a window gives its frame; a caption not given stays as it is.
struct FrameCaptions {
    std::optional<QString> title, info, party, account, amount, from, to, count, order, empty;
    std::optional<QString> sortId, sortDate, sortKind, sortParty, sortAmount;
    // Toolbar5's buttons by index (1 to 7), the management menu's entries by position.
    std::vector<std::pair<int, QString>> buttons;
    std::vector<std::pair<int, QString>> entries;
};

class QueryFrame : public forms::Form {
    Q_OBJECT
public:
    // Runs a button's command as a click does (errors ignored): "Buscar",
    // "Modificar", "Esborrar", "Imprimir", "masinfo", "Cancela".
    void runCommand(const QString &key);

    // Resets the date range to the whole year and refills the two lists,
    // keeping the other choices; starts no search of its own.
    void Inicia_Filtres();
    // The search; the tag names the control that gets the focus back.
    void Busca_Registres(const QString &tag);
    void Capcalera_Grid();
    void Tanca_Consulta();

    // The number in the first cell of the current row: "" on the header row
    // or without results.
    QString currentNumber() const;
    // A cell of the current row.
    QString currentRowText(int column) const;
    // The rows are shown: the last search found some.
    bool rowsShown() const;
    // The focus to the rows.
    void focusRows();

protected:
    QueryFrame(const QString &name, FrameParams params);

    void onLoad() override;
    void onActivate() override;
    void onComeBack() override;
    void onResize() override;

    // The window's captions, from the string table.
    virtual void Posa_Textos() = 0;
    void showCaptions(const FrameCaptions &captions);
    // The detail panel: filled for a number (nothing when it is unknown),
    // reset when the current cell is left, shown or hidden.
    virtual void showDetail(const QString &number) = 0;
    virtual void resetDetail() = 0;
    virtual void hideDetail() = 0;
    // The actions that change data or print: deleting the current row,
    // printing the list, the management menu's entries and F11.
    virtual void deleteCurrent() { }
    virtual void printList() { }
    virtual void managementEntry(const QString &) { }
    virtual void onF11() { }

    // The two lists, refilled from their files, each keeping its choice; a
    // failure throws.
    void fillPartyList();
    virtual void fillAccountList();
    // The account list of names alone refilled, keeping the chosen name.
    void fillAccountNames(const QStringList &names);
    // Toolbar button 2, the management menu, at load.
    virtual bool managementEnabled() const;
    // The "masinfo" button is up: the detail panel is closed.
    void releaseMoreInfo();
    // The result grid's place, and the foot of the count and sum under it, in twips.
    static constexpr int ListLeft = 120, ListTop = 2850, ListWidth = 11100, ListHeight = 3450, TotalsBottom = 6765;
    // The result grid short of room at its foot (0: its whole height), its
    // current row kept in view.
    void shortenList(int room);

    const FrameParams m_params;
    QString m_lastError; // what the last search failed on; "" when it did not

private:
    // Toolbar5's buttons by key, or by index (1 to 7; button 2 is the drop-down).
    QAction *button(const QString &key) const;
    QAction *button(int index) const;
    void build();
    void buildToolbar();
    void buildManagementMenu(QAction *dropDown);
    void buildFilters();
    void buildOrder();
    void buildGrid();
    void buildTotals();
    void wireEvents();
    void wireAmount();
    void reopenCurrent();
    Filters filters() const;
    // The two lists refilled, each keeping its choice, no search started;
    // what failed, "" when nothing did.
    QString fillLists();
    // The rows and their count and sum shown: false when none are listed.
    bool showResult(const SearchResult &result);
    void returnFocus(const QString &tag);
    void clearFilter(ClearPicture *picture);
    int year() const;
    bool m_quiet = false; // filters set by code start no search

    QToolBar *Toolbar5 = nullptr;
    QMenu *menuGestio = nullptr;
    QLabel *lbl_titulo_gral = nullptr;
    QLabel *lblinfo1 = nullptr;
    QLabel *lblclient = nullptr;
    QLabel *lblingres = nullptr;
    QLabel *lblimport = nullptr;
    QLabel *lbldesde = nullptr;
    QLabel *lblfinsa = nullptr;
    QLabel *lblapunts = nullptr;
    QLabel *lbltotal = nullptr;
    QLabel *lblmoneda = nullptr;
    forms::ComboBox *CmbClients = nullptr;
    forms::ComboBox *CmbTipus = nullptr;
    forms::ComboBox *cmbOperacio = nullptr;
    forms::DatePicker *Dtdata1 = nullptr;
    forms::DatePicker *Dtdata2 = nullptr;
    QLineEdit *txtImport = nullptr;
    QLineEdit *txtTotal = nullptr;
    QLineEdit *txtApunts = nullptr;
    QGroupBox *FrameOrdre = nullptr;
    QRadioButton *OpId = nullptr;
    QRadioButton *Opdata = nullptr;
    QRadioButton *OpNatur = nullptr;
    QRadioButton *OpClients = nullptr;
    QRadioButton *OpImport = nullptr;
    forms::FlexGrid *DbGrid1 = nullptr;
    QFrame *PanelINF = nullptr;
    QLabel *Label4 = nullptr;
    ClearPicture *Toolbar1 = nullptr;
    ClearPicture *Toolbar2 = nullptr;
    ClearPicture *Toolbar3 = nullptr;
    ClearPicture *Toolbar4 = nullptr;
    ClearPicture *Toolbar6 = nullptr;
};

} // namespace queries
