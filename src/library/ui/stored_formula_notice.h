#pragma once

#include <QFrame>

class QLabel;
class QPushButton;

namespace heheng {

class FormulaCommands;

// A bar above the saved-formula list that tells when another copy changed
// or removed the stored record of the formula being edited: the draft is
// never replaced by itself. "重新加载" takes the stored record (unsaved
// changes only after a question), "忽略" hides the bar until the next such
// change. Hidden while the draft is in step with its record.
class StoredFormulaNotice : public QFrame {
    Q_OBJECT

public:
    StoredFormulaNotice(FormulaCommands* commands, QWidget* parent = nullptr);

private:
    void show_change(const QString& name, bool removed);

    QLabel* text_;
    QPushButton* reload_;
};

}  // namespace heheng
