#pragma once

#include <QProgressDialog>

class QCloseEvent;

namespace heheng {

// The progress dialog of an ingredient import, which only the import
// closes: the close button would hide it and give the window back to the
// user mid-import. Its 取消 button, and Escape as long as the button is
// there, ask the import to stop before it writes anything.
class ImportProgressDialog : public QProgressDialog {
    Q_OBJECT

public:
    explicit ImportProgressDialog(QWidget* parent);

    void set_cancellable(bool cancellable) { cancellable_ = cancellable; }
    void reject() override;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    bool cancellable_ = false;
};

}  // namespace heheng
