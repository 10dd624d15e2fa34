/*
 * A progress dialog that ignores requests to close its window and lets reject() emit canceled()
 * only while cancellable_ is set.
 */
#include "ingredients/ui/import_progress_dialog.h"

#include <QCloseEvent>

namespace heheng {

ImportProgressDialog::ImportProgressDialog(QWidget* parent)
    : QProgressDialog(QString(), QString(), 0, 0, parent) {}

void ImportProgressDialog::reject() {
    if (cancellable_) emit canceled();
}

void ImportProgressDialog::closeEvent(QCloseEvent* event) {
    event->ignore();
}

}  // namespace heheng
