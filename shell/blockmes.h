// The month-lock window: twelve check boxes, a ticked one a locked month of
// the open year. It is loaded hidden when a year is opened, shown modally
// from the main window's menu, and only hidden by its own buttons, so its
// boxes are the lock state the entry windows ask (shell/month_locks.h).
#pragma once

#include "platform/forms/form.h"
#include "shell/month_locks.h"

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

    QLabel *lbl_titol;
    QLabel *lblSubtitulo;
    std::array<QCheckBox *, 13> chkmesos {}; // months 1 to 12; 0 is not used
    QLabel *lbl_explica1;
    QLabel *lbl_explica2;
    QLabel *OpSel; // select all
    QLabel *OpLimp; // clear all
    QToolBar *Toolbar3;
    QLabel *Pic_canvis; // shown while there are changes not saved
    int Resposta = 0;

    void Posa_Textos();
    // The toolbar's buttons by key: "guardar", "Ajuda", "cancelar".
    void Toolbar3_ButtonClick(const QString &key);
    QAction *button(const QString &key) const;

    MonthLocks locks() const;

protected:
    void onLoad() override;

private:
    void readLocks();
    void setAll(bool locked);
};

} // namespace shell
