#pragma once

#include <QString>
#include <QWidget>
#include <functional>

class QPushButton;

namespace heheng {

class FormulaDraft;

// The current formula's buttons of semi-finished products: "🧩 设为半成品"
// (for a saved formula with lines) and "🔗 打开半成品配方", which opens the
// formula that the selected line's food is made from (a line whose food is
// a semi-finished product). They ask for their commands through signals.
class SemiFinishedButtons : public QWidget {
    Q_OBJECT

public:
    // `selected_food`: the food of the one selected line, or the empty text.
    SemiFinishedButtons(FormulaDraft* draft, std::function<QString()> selected_food, QWidget* parent);

    // Enables the buttons for the draft and the selection as they now are.
    void update_state();

signals:
    void set_semi_finished_requested();
    void open_formula_requested(const QString& formula_name);

private:
    // The formula that the selected line's food is made from, or the empty
    // text.
    QString selected_formula() const;

    FormulaDraft* draft_;
    std::function<QString()> selected_food_;
    QPushButton* set_button_ = nullptr;
    QPushButton* open_button_ = nullptr;
};

}  // namespace heheng
