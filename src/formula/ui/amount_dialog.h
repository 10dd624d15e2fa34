#pragma once

#include <QDialog>
#include <QString>

class QLineEdit;
class QLabel;
class QPushButton;

namespace heheng {

// The amount dialog of the current-formula table ("✏️ 修改用量"): a new
// amount for one line, checked on submit; the dialog stays open with a
// message in its error line until the amount is valid.
class AmountDialog : public QDialog {
    Q_OBJECT

public:
    AmountDialog(const QString& food_name, const QString& amount_text, QWidget* parent);

    // The accepted amount (valid after the dialog was accepted).
    double amount() const { return amount_; }
    void submit();

private:
    QLineEdit* entry_ = nullptr;
    QLabel* error_ = nullptr;
    double amount_ = 0.0;
};

}  // namespace heheng
