/*
 * Runs one name-entry dialog in two forms, for a new formula and for saving under another name. A
 * setup function fills in the texts, sizes and behaviour, the constructor builds the widgets from
 * that setup, and confirm() consults it again when a name is entered. A name that passes is kept
 * in name_ and the dialog accepts; otherwise it stays open. The store is only read, to see whether
 * the name is taken.
 */
#include "library/ui/formula_name_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <vector>

#include "common/ui/dialogs.h"
#include "common/ui/theme.h"
#include "common/ui/widget_style.h"
#include "library/formula_store.h"

namespace heheng {

FormulaNameDialogSetup new_formula_dialog_setup() {
    FormulaNameDialogSetup s;
    s.name = QStringLiteral("new_formula");
    // A suffix, not a full name: the constructor joins it to `name`, giving the object name
    // "new_formula_confirm".
    s.ok_name = QStringLiteral("_confirm");
    s.title = QStringLiteral("➕ 新建配方");
    s.size = QSize(420, 280);
    s.margin = 20;
    s.spacing = 10;
    s.heading = QStringLiteral("📝 创建新配方");
    s.prompt = QStringLiteral("配方名称:");
    s.prompt_beside_entry = true;
    s.entry_accessible_name = QStringLiteral("配方名称");
    s.entry_chars = 25;
    s.ok_text = QStringLiteral("✅ 确认");
    s.ok_chars = 12;
    s.cancel_text = QStringLiteral("❌ 取消");
    s.stretch_below = true;
    // The texts go by position: empty name, forbidden character, control character, leading digit.
    // Swapping two of them would show the wrong reason.
    s.refusals = FormulaNameRefusals{
        QStringLiteral("配方名称不能为空"), QStringLiteral("不能包含: ") + forbidden_chars_text(),
        QStringLiteral("不能包含控制字符或方向控制字符"), QStringLiteral("不能以数字开头")};
    s.error_prefix = QStringLiteral("⚠️ ");
    s.focus_entry_on_refusal = true;
    s.clear_error_on_edit = true;
    // Having a text here is what makes confirm() turn a stored name down; without one it would
    // offer to overwrite.
    s.stored_name_refusal = QStringLiteral("该名称已存在");
    return s;
}

// Sets no stored_name_refusal, so a name already in the store leads to the overwrite question
// instead of a refusal.
FormulaNameDialogSetup save_as_dialog_setup(const QString& proposed) {
    FormulaNameDialogSetup s;
    s.name = QStringLiteral("save_as");
    s.ok_name = QStringLiteral("_save");
    s.title = QStringLiteral("另存配方");
    s.size = QSize(400, 180);
    s.margin = 15;
    s.spacing = 8;
    s.prompt = QStringLiteral("请输入新配方名称：");
    s.entry_accessible_name = QStringLiteral("新配方名称");
    s.proposed = proposed;
    s.entry_chars = 30;
    s.ok_text = QStringLiteral("保存");
    s.ok_chars = 8;
    s.cancel_text = QStringLiteral("取消");
    s.cancel_chars = 8;
    // The refusal stands in the dialog's error line, not in a box.
    s.refusals = formula_name_box_texts(QStringLiteral("请输入配方名称！"));
    return s;
}

// The setup is moved into the member, so the body has to read setup_; the parameter is spent by
// then. The store is kept by reference and must outlive the dialog.
FormulaNameDialog::FormulaNameDialog(FormulaNameDialogSetup setup, const FormulaStore& store, QWidget* parent)
    : QDialog(parent), setup_(std::move(setup)), store_(store) {
    const QString& name = setup_.name;
    setObjectName(name + QStringLiteral("_dialog"));
    setWindowTitle(setup_.title);
    setModal(true);
    resize(setup_.size);
    auto* layout = new QVBoxLayout(this);
    // The setup's margin applies to top and bottom only; the sides are 20 in both forms. Saving
    // under another name thus gets 20, 15, 20, 15.
    layout->setContentsMargins(20, setup_.margin, 20, setup_.margin);
    layout->setSpacing(setup_.spacing);
    if (!setup_.heading.isEmpty()) {
        auto* heading = make_label(setup_.heading, theme::font(14, true), QString(), this);
        heading->setAlignment(Qt::AlignCenter);
        layout->addWidget(heading);
    }
    const QFont f11 = theme::font(11);
    auto* prompt = make_label(setup_.prompt, f11, QString(), this);
    // Stays null when the prompt stands above the entry; the test further down uses it to place
    // the entry in the matching form.
    QHBoxLayout* row = nullptr;
    if (setup_.prompt_beside_entry) {
        row = new QHBoxLayout();
        row->addStretch(1);
        row->addWidget(prompt);
    } else {
        prompt->setAlignment(Qt::AlignCenter);
        layout->addWidget(prompt);
    }
    entry_ = new QLineEdit(setup_.proposed, this);
    entry_->setObjectName(name + QStringLiteral("_entry"));
    entry_->setAccessibleName(setup_.entry_accessible_name);
    entry_->setFont(f11);
    entry_->setFixedWidth(char_width(f11, setup_.entry_chars) + 12);
    // Selects the proposed name so that typing replaces it; with an empty entry it does nothing.
    entry_->selectAll();
    entry_->setFocus();
    if (row) {
        row->addWidget(entry_);
        row->addStretch(1);
        // Added only now, after the prompt above it would have been placed and before the error
        // line, which fixes the order from top to bottom.
        layout->addLayout(row);
    } else {
        layout->addWidget(entry_, 0, Qt::AlignHCenter);
    }
    error_ = make_label(QString(), theme::font(9), theme::red(), this);
    error_->setObjectName(name + QStringLiteral("_error"));
    error_->setAlignment(Qt::AlignCenter);
    layout->addWidget(error_);
    if (setup_.clear_error_on_edit)
        connect(entry_, &QLineEdit::textChanged, error_, [this] { error_->clear(); });
    // These arrays own the characters that constData() points to, so they are named locals that
    // outlast the call below. The names have to stay within Latin-1.
    const QByteArray ok_name = (name + setup_.ok_name).toLatin1();
    const QByteArray cancel_name = (name + QStringLiteral("_cancel")).toLatin1();
    const std::vector<QPushButton*> buttons =
        add_centred_buttons(layout,
                            {{ok_name.constData(), setup_.ok_text, theme::green(), [this] { confirm(); },
                              std::nullopt, setup_.ok_chars},
                             {cancel_name.constData(), setup_.cancel_text, theme::grey(),
                              [this] { reject(); }, std::nullopt, setup_.cancel_chars}},
                            theme::font(10), this);
    // The indexes follow the order of the list above: 0 confirms, 1 cancels. Enter goes to the
    // confirming button, and cancel doesn't take over as default when it gets the focus.
    buttons[0]->setDefault(true);
    buttons[1]->setAutoDefault(false);
    if (setup_.stretch_below) layout->addStretch(1);
}

// Replaces the message shown before. The prefix applies to every refusal, the one for a stored
// name included.
void FormulaNameDialog::refuse(const QString& text) {
    error_->setText(setup_.error_prefix + text);
    if (setup_.focus_entry_on_refusal) entry_->setFocus();
}

// The name is trimmed once, and that text is checked, looked up and returned. Each early return
// leaves name_ unchanged and the dialog open.
void FormulaNameDialog::confirm() {
    const QString name = trim_formula_name(entry_->text());
    if (const std::optional<Notice> refused = formula_name_notice(name, setup_.refusals))
        return refuse(refused->text);
    // Reached only by a name that keeps the rules. If "A" is stored, the new-formula form refuses
    // it, while the other form asks and goes on only when overwriting is agreed to.
    if (store_.contains(name)) {
        if (!setup_.stored_name_refusal.isEmpty()) return refuse(setup_.stored_name_refusal);
        if (!dialogs().question(
                this, QStringLiteral("配方已存在"),
                QStringLiteral("配方 '") + name + QStringLiteral("' 已存在！\n\n是否覆盖现有配方？"), true))
            return;
    }
    // Has to come before accept(), after which the caller may read the name.
    name_ = name;
    accept();
}

}  // namespace heheng
