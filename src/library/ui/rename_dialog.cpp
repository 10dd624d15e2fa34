#include "library/ui/rename_dialog.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "common/ui/theme.h"
#include "common/ui/widget_style.h"
#include "library/formula_notice.h"
#include "library/formula_rename_delete.h"
#include "library/formula_store.h"
#include "library/ui/notice_box.h"

namespace heheng {

RenameDialog::RenameDialog(const QString& current_name, const FormulaStore& store, QSize size,
                           std::function<bool(const QString&)> apply, QWidget* parent)
    : QDialog(parent), store_(store), current_name_(current_name), apply_(std::move(apply)) {
    setObjectName(QStringLiteral("rename_dialog"));
    setWindowTitle(QStringLiteral("✏️ 修改配方名称"));
    setModal(true);
    resize(size);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 15, 20, 15);
    layout->setSpacing(6);
    const QFont f10 = theme::font(10);
    layout->addWidget(make_label(QStringLiteral("当前配方名称:"), f10, QString(), this));
    auto* current = make_label(current_name, theme::font(11, true), theme::navy(), this);
    current->setObjectName(QStringLiteral("rename_current_name"));
    layout->addWidget(current);
    layout->addWidget(make_label(QStringLiteral("新配方名称:"), f10, QString(), this));
    entry_ = new QLineEdit(current_name, this);
    entry_->setObjectName(QStringLiteral("rename_entry"));
    entry_->setAccessibleName(QStringLiteral("新配方名称"));
    entry_->setFont(theme::font(10));
    entry_->setFixedWidth(char_width(entry_->font(), 30) + 12);
    entry_->selectAll();
    entry_->setFocus();
    layout->addWidget(entry_);
    layout->addStretch(1);
    const std::vector<QPushButton*> buttons = add_centred_buttons(
        layout,
        {{"rename_confirm", QStringLiteral("✅ 确认修改"), theme::green(), [this] { confirm(); }},
         {"rename_cancel", QStringLiteral("❌ 取消"), theme::red(), [this] { reject(); }}},
        f10, this, 10);
    buttons[0]->setDefault(true);
    buttons[1]->setAutoDefault(false);
}

void RenameDialog::confirm() {
    QString name;
    if (const std::optional<Notice> refusal = check_rename(entry_->text(), current_name_, store_, &name)) {
        show_notice(this, *refusal);
        return;
    }
    // The dialog stays open when the rename could not be written.
    if (apply_ && !apply_(name)) return;
    new_name_ = name;
    accept();
}

}  // namespace heheng
