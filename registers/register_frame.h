// The register frame of five of the six windows (all but the expense and
// income accounts): a list with its records' keys, an optional type-ahead
// search box, a detail frame whose fields the window reads into a record,
// and the register interface Neteja, ACTIVA, DESACTIVA, OMPLE_LLISTA,
// MUESTRA_DADES and BUIDA_DADES with the five toolbar commands built on it.
#pragma once

#include "registers/register_window.h"

#include <QList>

namespace registers {

class RegisterFrame : public RegisterWindow {
    Q_OBJECT
public:
    // Back to browse mode's start: status text emptied, detail emptied,
    // search box emptied and focused, main window unlocked.
    void Neteja();
    // Edit mode: detail enabled and white, list and search box disabled and grey.
    void ACTIVA();
    // Browse mode: list refilled, Neteja, detail disabled and grey.
    void DESACTIVA();
    // Shows the record of the selected line, found by its key.
    void MUESTRA_DADES() override;
    void BUIDA_DADES();

    void Modifica_Registre() override;
    void Alta_Registre() override;
    void Graba_Registre() override;
    void Esborra_Registre() override;

protected:
    using RegisterWindow::RegisterWindow;

    // Set by each window as it builds its controls: the search box (none in
    // the windows without one) and the name field a record cannot be without.
    void setSearchBox(QLineEdit *box) { m_search = box; }
    void setNameField(QLineEdit *field) { m_nameField = field; }
    bool m_showsCopies = false; // message 327 after each copy of the name

    // The window's record: shown from the database (false when it is gone),
    // emptied, read from the fields and saved (nothing when the window refused
    // a value and said so), deleted.
    virtual bool showRecord(const store::YearContext &ctx, qint32 key) = 0;
    virtual void clearDetail() = 0;
    virtual std::optional<SaveResult> saveRecord(const store::YearContext &ctx, bool isNew) = 0;
    virtual DeleteResult deleteRecord(const store::YearContext &ctx, qint32 key) = 0;
    // The fields painted with the mode, and the frames enabled while editing.
    virtual QList<QWidget *> detailFields() const = 0;
    virtual QList<QWidget *> editFrames() const;
    virtual int emptyNameMessage() const = 0;
    virtual int deleteQuestion() const = 0;
    // What Neteja does for the window before emptying the detail.
    virtual void onNeteja() { }

    // The key field in the detail: never typed, the colour of a button's face
    // unless the window gives another.
    QLineEdit *addKeyField(const char *name, int left, int top, forms::VbColor colour = forms::ButtonFace);
    // The search box's type-ahead search, arrows and Enter.
    void wireSearch();
    // Back to browsing, the record of key shown with its line chosen: an
    // edit that turned out to be of a record the year has gives way to it.
    void showInBrowse(qint32 key);
    void enterBrowse() override { DESACTIVA(); }
    void showAgain() override;
    // Hidden, the window is left browsing its refilled list.
    void onHidden() override { DESACTIVA(); }

private:
    // The list, and the search box when there is one.
    QList<QWidget *> browseControls() const;
    QWidget *browseFocus() const;
    void cleanFields();

    QLineEdit *m_search = nullptr;
    QLineEdit *m_keyField = nullptr;
    QLineEdit *m_nameField = nullptr;
};

} // namespace registers
