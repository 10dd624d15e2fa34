#include "ingredients/ui/import_progress.h"

#include <QCoreApplication>
#include <QPushButton>

namespace heheng {

namespace {

int& delay_ms() {
    static int ms = 500;
    return ms;
}

// While the workbook is read, the queue is looked at every row, but events
// are processed at most this often.
constexpr int kReadPollMs = 30;

}  // namespace

ImportProgress::ImportProgress(QWidget* parent) : parent_(parent) {
    clock_.start();
}

ImportProgress::~ImportProgress() {
    close();
}

void ImportProgress::set_delay(int ms) {
    delay_ms() = ms;
}

void ImportProgress::forbid_cancel() {
    cancellable_ = false;
    if (!dialog_) return;
    dialog_->setCancelButton(nullptr);
    dialog_->set_cancellable(false);
}

void ImportProgress::update(const QString& label, int done, int total, bool throttled) {
    if (throttled && polled_.isValid() && polled_.elapsed() < kReadPollMs) return;
    polled_.start();
    if (!dialog_ && clock_.elapsed() >= delay_ms()) open_dialog();
    if (dialog_) {
        dialog_->setLabelText(label);
        dialog_->setRange(0, total);
        dialog_->setValue(done);
    }
    QCoreApplication::processEvents(dialog_ ? QEventLoop::AllEvents : QEventLoop::ExcludeUserInputEvents);
}

void ImportProgress::open_dialog() {
    // No default button: each cancel button brings its own Escape shortcut,
    // and two of them would leave Escape to neither.
    dialog_ = new ImportProgressDialog(parent_);
    dialog_->setObjectName(QStringLiteral("import_progress_dialog"));
    dialog_->setWindowTitle(QStringLiteral("导入数据"));
    if (cancellable_) {
        auto* cancel = new QPushButton(QStringLiteral("取消"), dialog_);
        cancel->setObjectName(QStringLiteral("import_cancel_button"));
        dialog_->setCancelButton(cancel);
        QObject::connect(dialog_.data(), &QProgressDialog::canceled, dialog_.data(),
                         [this] { cancelled_ = true; });
        dialog_->set_cancellable(true);
    } else {
        dialog_->setCancelButton(nullptr);
    }
    dialog_->setAutoReset(false);
    dialog_->setAutoClose(false);
    dialog_->setMinimumDuration(0);
    dialog_->setWindowModality(Qt::WindowModal);
    dialog_->show();
}

void ImportProgress::close() {
    if (!dialog_) return;
    dialog_->hide();
    delete dialog_.data();
}

}  // namespace heheng
