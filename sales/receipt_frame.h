// The receipt frame of the sales window (FRAME_recibos): the client and entry
// a receipt is for, its five concept lines and its two buttons. It owns its
// controls and tells the window, through its signals, what the user chose.
#pragma once

#include <QGroupBox>
#include <QString>

#include <array>

class QLineEdit;
class QPushButton;

namespace forms {
class Form;
class Label;
}

namespace sales {

struct ReceiptTexts;

class ReceiptFrame : public QGroupBox {
    Q_OBJECT
public:
    explicit ReceiptFrame(forms::Form &form);

    void setTexts();
    // The frame filled and brought to the front, the focus on the first concept line.
    void showFilled(const ReceiptTexts &texts);

    std::array<QString, 5> concepts() const;
    void setConcepts(const std::array<QString, 5> &concepts);
    void clearConcepts();
    // The concept lines as the books store them (shell::Neteja_Text_SQL), shown so.
    void cleanConcepts();
    // The client's address lines as the frame shows them: address, town, NIF.
    std::array<QString, 3> address() const;

signals:
    // The receipt confirmed: the frame is hidden, the entry is to be saved.
    void confirmed();
    // The receipt not confirmed: to be filled again.
    void refillAsked();
    // Given up: the frame hides once this is handled.
    void cancelled();

private:
    void build();
    void wire(forms::Form &form);

    forms::Label *lblTitulo = nullptr;
    QGroupBox *Frame1 = nullptr;
    forms::Label *lbl_rebut_num = nullptr;
    forms::Label *lbl_rebut_data = nullptr;
    forms::Label *lbl_rebut_client = nullptr;
    forms::Label *lbl_rebut_domicili = nullptr;
    forms::Label *lbl_rebut_poblacio = nullptr;
    forms::Label *lbl_rebut_nif = nullptr;
    forms::Label *Label3 = nullptr;
    // The five concept lines, 0 to 4.
    std::array<QLineEdit *, 5> txt_rebut_concepte {};
    QPushButton *btn_rebut_grava = nullptr;
    QPushButton *btn_rebut_cancela = nullptr;
};

} // namespace sales
