// The small picture beside a filter that empties it: a "×" that shows a
// border while pressed and is clicked when the button comes up over it.
#pragma once

#include <QFrame>

class QMouseEvent;

namespace forms {

class ClearPicture : public QFrame {
    Q_OBJECT
public:
    // 315 x 315 twips, its mark centred.
    explicit ClearPicture(QWidget *parent);

signals:
    void clicked();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
};

} // namespace forms
