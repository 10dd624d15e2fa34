#pragma once

#include <QElapsedTimer>
#include <QPointer>
#include <QString>

#include "ingredients/ui/import_progress_dialog.h"

namespace heheng {

// The progress of a running ingredient import. The dialog appears only once
// the import has run for the delay (500 ms); until then the window still
// repaints but takes no input, and afterwards the window-modal dialog keeps
// input away from it, except for its 取消 button, which the import asks
// about between steps.
class ImportProgress {
public:
    explicit ImportProgress(QWidget* parent);
    ~ImportProgress();
    ImportProgress(const ImportProgress&) = delete;
    ImportProgress& operator=(const ImportProgress&) = delete;

    // How long an import runs before its dialog appears; tests shorten it.
    static void set_delay(int ms);

    // The time spent waiting for the user does not count.
    void restart() { clock_.restart(); }

    // True once 取消 was pressed.
    bool cancelled() const { return cancelled_; }
    // From here on the import writes: the button goes, since a write is not
    // stopped half-way.
    void forbid_cancel();

    // Shows the state (a total of 0: no count known yet) and processes the
    // pending events. A throttled update does nothing if the last one was
    // less than a poll interval ago.
    void update(const QString& label, int done, int total, bool throttled = false);

    void close();

private:
    void open_dialog();

    QWidget* parent_;
    QElapsedTimer clock_;
    QElapsedTimer polled_;
    QPointer<ImportProgressDialog> dialog_;
    bool cancellable_ = true;
    bool cancelled_ = false;
};

}  // namespace heheng
