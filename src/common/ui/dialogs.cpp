/*
 * Shows the program's modal message boxes, questions and file choosers through one replaceable
 * object. dialogs() returns the object given to set_dialogs(), or a built-in Qt implementation
 * while none is set. choose_open_file and choose_save_target go through dialogs() as well, so a
 * replacement answers them too; around that call they supply the start folder and hand the chosen
 * path to remember_dialog_folder(). An empty path means that there is no file to work on.
 */
#include "common/ui/dialogs.h"

#include <QDialog>
#include <QDir>
#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>
#include <algorithm>
#include <vector>

#include "common/dialog_folder.h"
#include "common/program_files.h"

namespace heheng {

namespace {

class QtDialogs : public Dialogs {
public:
    void information(QWidget* parent, const QString& title, const QString& text) override {
        QMessageBox::information(parent, title, text);
    }
    void warning(QWidget* parent, const QString& title, const QString& text) override {
        QMessageBox::warning(parent, title, text);
    }
    void error(QWidget* parent, const QString& title, const QString& text) override {
        QMessageBox::critical(parent, title, text);
    }
    bool question(QWidget* parent, const QString& title, const QString& text, bool warning_icon) override {
        QMessageBox box(warning_icon ? QMessageBox::Warning : QMessageBox::Question, title, text,
                        QMessageBox::Yes | QMessageBox::No, parent);
        // Enter answers Yes, with the warning icon too; Escape or closing the box counts as No, so
        // the result is false.
        box.setDefaultButton(QMessageBox::Yes);
        return box.exec() == QMessageBox::Yes;
    }
    SaveAnswer save_question(QWidget* parent, const QString& title, const QString& text) override {
        QMessageBox box(QMessageBox::Warning, title, text, QMessageBox::NoButton, parent);
        QPushButton* save = box.addButton(QStringLiteral("保存"), QMessageBox::AcceptRole);
        QPushButton* dont_save = box.addButton(QStringLiteral("不保存"), QMessageBox::DestructiveRole);
        QPushButton* cancel = box.addButton(QStringLiteral("取消"), QMessageBox::RejectRole);
        box.setDefaultButton(save);
        // Escape and the window's close button now count as a click on this button.
        box.setEscapeButton(cancel);
        box.exec();
        if (box.clickedButton() == save) return SaveAnswer::Save;
        if (box.clickedButton() == dont_save) return SaveAnswer::DontSave;
        // Whatever is not clearly one of the other two answers ends here, so unsaved work is not
        // given up by accident.
        return SaveAnswer::Cancel;
    }
    int choice(QWidget* parent, const QString& title, const QString& text,
               const QStringList& buttons) override {
        QMessageBox box(QMessageBox::Warning, title, text, QMessageBox::NoButton, parent);
        std::vector<QPushButton*> added;
        for (const QString& label : buttons) added.push_back(box.addButton(label, QMessageBox::ActionRole));
        // Without labels no box is shown, and -1 can't be mistaken for an index.
        if (added.empty()) return -1;
        // The last label answers both Enter and Escape, so its place in the list matters: of three
        // labels, both keys give 2.
        box.setDefaultButton(added.back());
        box.setEscapeButton(added.back());
        box.exec();
        const auto clicked = std::find(added.begin(), added.end(), box.clickedButton());
        return clicked == added.end() ? static_cast<int>(added.size()) - 1
                                      : static_cast<int>(clicked - added.begin());
    }
    std::optional<QString> get_text(QWidget* parent, const QString& title, const QString& label,
                                    const QString& initial) override {
        // Tells a cancelled input (nullopt) from an empty text that was confirmed.
        bool ok = false;
        QString text = QInputDialog::getText(parent, title, label, QLineEdit::Normal, initial, &ok);
        if (!ok) return std::nullopt;
        return text;
    }
    QString open_file(QWidget* parent, const QString& title, const QStringList& filters,
                      const QString& folder) override {
        return QFileDialog::getOpenFileName(parent, title, folder, filters.join(QStringLiteral(";;")));
    }
    QString save_file(QWidget* parent, const QString& title, const QStringList& filters,
                      const QString& default_suffix, const QString& folder, const QString& proposed_name,
                      bool confirm_overwrite) override {
        QFileDialog dialog(parent, title, folder, filters.join(QStringLiteral(";;")));
        // The Qt option is a negative one, hence the inversion.
        dialog.setOption(QFileDialog::DontConfirmOverwrite, !confirm_overwrite);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
        dialog.setDefaultSuffix(default_suffix);
        // A bare name is placed in the folder: "t.csv" with "/a/b" preselects "/a/b/t.csv". An
        // absolute name is used as it is.
        if (!proposed_name.isEmpty()) dialog.selectFile(QDir(folder).filePath(proposed_name));
        if (dialog.exec() != QDialog::Accepted) return QString();
        const QStringList files = dialog.selectedFiles();
        return files.isEmpty() ? QString() : files.first();
    }
    int exec(QDialog* dialog) override { return dialog->exec(); }
};

// Returns a reference to the pointer itself, so that set_dialogs can assign through it.
Dialogs*& installed() {
    static Dialogs* d = nullptr;
    return d;
}

}  // namespace

Dialogs& dialogs() {
    static QtDialogs qt_dialogs;
    return installed() ? *installed() : qt_dialogs;
}

// Only the pointer is stored and nothing here deletes it: the object must live as long as it is
// installed. Null brings the Qt dialogs back.
void set_dialogs(Dialogs* d) {
    installed() = d;
}

QString choose_open_file(QWidget* parent, const QString& title, const QStringList& filters) {
    const QString path = dialogs().open_file(parent, title, filters, dialog_start_folder());
    remember_dialog_folder(path);
    return path;
}

QString choose_save_target(QWidget* parent, const QString& title, const QStringList& filters,
                           const QString& default_suffix, const QString& proposed_name,
                           bool confirm_overwrite) {
    const QString path = dialogs().save_file(parent, title, filters, default_suffix, dialog_start_folder(),
                                             proposed_name, confirm_overwrite);
    // Cancelled: neither the check nor the remembered folder applies.
    if (path.isEmpty()) return path;
    // A refused path is reported to the user here and then returned as empty, just like a
    // cancelled dialog, so callers need no message of their own. Its folder is not remembered.
    if (is_program_data_file(path)) {
        dialogs().error(parent, QStringLiteral("错误"), program_data_file_refusal_text(path));
        return QString();
    }
    remember_dialog_folder(path);
    return path;
}

}  // namespace heheng
