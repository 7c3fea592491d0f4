// The statement of one cash or bank account: its opening balance and every
// movement of the year, or of a range of dates, with its counterpart, money
// in and out and the running balance; a panel with the accounting entry
// behind the current movement; reopening a movement in its entry window and
// printing the statement.
#pragma once

#include "platform/forms/form.h"
#include "platform/text/currency.h"
#include "treasury/bank_statement.h"

#include <functional>
#include <optional>
#include <vector>

class QAction;
class QFrame;
class QLabel;
class QPushButton;
class QToolBar;
class QToolButton;

namespace forms {
class ComboBox;
class DatePicker;
class FlexGrid;
}

namespace treasury {

class FormConsEXTRACTO : public forms::Form {
    Q_OBJECT
public:
    FormConsEXTRACTO();

    // Refills the account list, keeping the chosen account by its key.
    void OMPLE_LLISTA_Entitats();
    void Inicia_Filtres();
    // tag names what asked: "carga" and "tesoreria" search without a warning
    // when no account is chosen; "Dtdata1" and "Dtdata2" get the focus back.
    // A search asked while one gives the window system its turn runs after it.
    void Busca_Registres(const QString &tag);
    // Shows the accounting entry of the current row while the panel is shown.
    void Mes_EXTRACTO(const QString &number);
    void Imprimeix_Llista();
    void Tanca_Consulta();
    // Deletes the current movement with what it stands for, after the question.
    void Esborra_Apunt();
    // Returns the current collection or payment on FechaDevolucion.
    void Retorna_Apunt();

    // The movement number of the grid's current row; "" for the opening row.
    QString currentNumber() const;

protected:
    void onLoad() override;
    void onActivate() override;
    void onComeBack() override;
    void onResize() override;

private:
    QAction *button(const QString &key) const;
    void build();
    void buildPanel();
    void wireEvents();
    void Posa_Textos();
    void Capcalera_Grid();
    void Afegeix_SaldoInicial(const QString &balance);
    void search(const QString &tag);
    // The statement of an account as the dates ask for it, read at once;
    // account false when the account is gone. Throws what failed.
    struct StatementRead {
        bool account = false;
        std::vector<StatementRow> rows;
        std::optional<text::Currency> opening;
    };
    StatementRead readRows(qint32 account) const;
    // The rows shown, the last current; false, the grid hidden, for none.
    bool showRows(const StatementRead &read);
    // The panel shown for the current movement while "masinfo" is down.
    void showPanelAsked();
    void modifyCurrent();
    void blankPanel();
    void toggleMoreInfo(bool down);
    // The question of the current row with its ID, date and concept; empty
    // without a row.
    QString rowQuestion(int message) const;
    // The undo of movement id refused for a year away (undoRefusal()), told
    // before any question: true when it was.
    bool refusedForYearAway(qint32 id, bool everyYear);
    // An undo's question, with why it is asked again (refused: what changed
    // since the last answer) in front. No after a change shows the statement
    // as it stands now.
    bool askUndo(const QString &question, const QString &refused);
    // An undo's or a return's step run: Again when another program changed
    // what was asked (refused says what), Stopped when it was refused or
    // failed, the user told.
    enum class StepRun { Done, Again, Stopped };
    StepRun runUndoStep(int failure, QString &refused, const std::function<void()> &step);

    bool m_searching = false;
    QString m_pendingTag;
    bool m_pending = false;

    QLabel *lbl_titulo_gral = nullptr;
    QLabel *Label2 = nullptr;
    QLabel *lblEntitat = nullptr;
    QLabel *lbldesde = nullptr;
    QLabel *lblfinsa = nullptr;
    QToolBar *Toolbar5 = nullptr;
    QFrame *SSPanel1 = nullptr;
    forms::ComboBox *CmbTesoreria = nullptr;
    forms::DatePicker *Dtdata1 = nullptr;
    forms::DatePicker *Dtdata2 = nullptr;
    forms::DatePicker *FechaDevolucion = nullptr;
    QToolButton *Toolbar1 = nullptr;
    QToolButton *Toolbar7 = nullptr;
    QToolButton *Toolbar4 = nullptr;
    forms::FlexGrid *DbGrid1 = nullptr;
    QFrame *MesFrame = nullptr;
    QToolButton *btn_Mes_close = nullptr;
    QLabel *lblID = nullptr;
    QLabel *lblFecha = nullptr;
    QLabel *lblDebe = nullptr;
    QLabel *lblCuentaDebe = nullptr;
    QLabel *lblCuentaHaber = nullptr;
    QLabel *lblHaber = nullptr;
    QLabel *lblDescripcio = nullptr;
    QLabel *lblDevolucion = nullptr;
    QPushButton *btnDevolucion = nullptr;
};

// Opens the movement's origin in its entry window, or refuses an invoice's
// movement with message 6751. A text that is no movement number does nothing;
// a failure to read the movement is told.
void Modifica_Moviment(const QString &id);

} // namespace treasury
