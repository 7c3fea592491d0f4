// The month-lock window: twelve check boxes, a ticked one a locked month of
// the open year. It is loaded hidden when a year is opened, shown modally
// from the main window's menu, and only hidden by its own buttons, so its
// boxes are the lock state the entry windows ask (shell/companies/month_locks.h).
#pragma once

#include "platform/forms/form.h"
#include "shell/companies/month_locks.h"

#include <array>

class QAction;
class QCheckBox;
class QLabel;
class QToolBar;

namespace shell {

class blockmes : public forms::Form {
    Q_OBJECT
public:
    blockmes();

    int Resposta = 0;

    void Posa_Textos();
    // The toolbar's buttons by key: "guardar", "Ajuda", "cancelar".
    void Toolbar3_ButtonClick(const QString &key);
    QAction *button(const QString &key) const;

    // The months as the boxes hold them: ticked ones locked.
    MonthLocks locks() const;

protected:
    void onLoad() override;

private:
    QToolBar *Toolbar3;
    QLabel *lbl_titol;
    QLabel *lblSubtitulo;
    QLabel *Pic_canvis; // shown while there are changes not saved
    std::array<QCheckBox *, 13> chkmesos {}; // "chkmesos" with Index 1 to 12, the months; 0 is not used
    QLabel *OpSel; // select all
    QLabel *OpLimp; // clear all
    QLabel *lbl_explica1;
    QLabel *lbl_explica2;

    void readLocks();
    void setAll(bool locked);
};

} // namespace shell
