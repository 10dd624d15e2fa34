/*
 * Builds three modal dialogs that give their caller a formula name: a new one, one to save under,
 * and one picked from a list. Each constructor lays out the widgets and ties the buttons to
 * confirm(), save() or choose(), which put the name in name_ and then accept. A refused input
 * leaves the dialog open and name_ as it was. The store is only read here, so acting on the name
 * is left to the caller. The two entry dialogs look into the store when the name is confirmed,
 * while the list is filled once, at construction.
 */
#include "library/ui/formula_dialogs.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>

#include "common/ui/dialogs.h"
#include "common/ui/proportional_columns.h"
#include "common/ui/text_rows_model.h"
#include "common/ui/theme.h"
#include "common/ui/widget_style.h"
#include "formula/ui/workbench_style.h"
#include "library/formula_name.h"
#include "library/formula_record.h"
#include "library/formula_store.h"
#include "library/ui/formula_list_columns.h"

namespace {

// The label starts empty and is filled when a name is refused. `name` is read as Latin-1, so
// object names passed here have to stay within it.
QLabel* error_line(QWidget* parent, const char* name) {
    auto* l = make_label(QString(), theme::font(9), theme::red(), parent);
    l->setObjectName(QString::fromLatin1(name));
    l->setAlignment(Qt::AlignCenter);
    return l;
}

// Equal stretches at both ends keep the pair centred at any width. The row has no parent yet; the
// caller's addLayout() takes it over.
QHBoxLayout* button_row(QPushButton* a, QPushButton* b) {
    auto* row = new QHBoxLayout();
    row->addStretch(1);
    row->addWidget(a);
    row->addWidget(b);
    row->addStretch(1);
    return row;
}

}  // namespace

// The store is held by reference and read again in confirm(), so it has to outlive the dialog.
NewFormulaDialog::NewFormulaDialog(const FormulaStore& store, QWidget* parent)
    : QDialog(parent), store_(store) {
    setObjectName(QStringLiteral("new_formula_dialog"));
    setWindowTitle(QStringLiteral("➕ 新建配方"));
    setModal(true);
    resize(420, 280);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 20, 20, 20);
    layout->setSpacing(10);
    auto* heading = make_label(QStringLiteral("📝 创建新配方"), theme::font(14, true), QString(), this);
    heading->setAlignment(Qt::AlignCenter);
    layout->addWidget(heading);
    auto* row = new QHBoxLayout();
    row->addStretch(1);
    const QFont f11 = theme::font(11);
    row->addWidget(make_label(QStringLiteral("配方名称:"), f11, QString(), this));
    entry_ = new QLineEdit(this);
    entry_->setObjectName(QStringLiteral("new_formula_entry"));
    entry_->setAccessibleName(QStringLiteral("配方名称"));
    entry_->setFont(f11);
    // Room for 25 characters of this font plus 12 pixels; the width is fixed, so the stretches of
    // the row take up the rest.
    entry_->setFixedWidth(char_width(f11, 25) + 12);
    entry_->setFocus();
    row->addWidget(entry_);
    row->addStretch(1);
    layout->addLayout(row);
    error_ = error_line(this, "new_formula_error");
    layout->addWidget(error_);
    // The message goes at the first edit after a refusal. confirm() never changes the entry's
    // text, so it can't wipe the message it has just set.
    connect(entry_, &QLineEdit::textChanged, error_, [this] { error_->clear(); });
    const QFont f10 = theme::font(10);
    auto* ok = make_colored_button(QStringLiteral("✅ 确认"), theme::green(), f10, 12, 0, this);
    ok->setObjectName(QStringLiteral("new_formula_confirm"));
    // Enter in the entry presses the default button and so runs confirm().
    ok->setDefault(true);
    auto* cancel = make_colored_button(QStringLiteral("❌ 取消"), theme::grey(), f10, 0, 0, this);
    cancel->setObjectName(QStringLiteral("new_formula_cancel"));
    // Push buttons in a dialog are auto-default and become the default while they have the focus;
    // switched off here, so tabbing to cancel leaves the confirm button the default.
    cancel->setAutoDefault(false);
    layout->addLayout(button_row(ok, cancel));
    layout->addStretch(1);
    connect(ok, &QPushButton::clicked, this, [this] { confirm(); });
    connect(cancel, &QPushButton::clicked, this, [this] { reject(); });
}

// Checks the trimmed name against the name rules first and the store last, and stops at the first
// refusal. The trimmed text is also what is kept, so the checked and the returned name are the
// same.
void NewFormulaDialog::confirm() {
    const QString name = trim_formula_name(entry_->text());
    // The click may have moved the focus to the button; it goes back to the entry so that the name
    // can be corrected at once.
    auto refuse = [this](const QString& message) {
        error_->setText(QStringLiteral("⚠️ ") + message);
        entry_->setFocus();
    };
    switch (check_formula_name(name)) {
        case FormulaNameProblem::Empty:
            return refuse(QStringLiteral("配方名称不能为空"));
        case FormulaNameProblem::ForbiddenChar:
            return refuse(QStringLiteral("不能包含: ") + forbidden_chars_text());
        case FormulaNameProblem::LeadingDigit:
            return refuse(QStringLiteral("不能以数字开头"));
        case FormulaNameProblem::None:
            break;
    }
    // A stored name is a plain refusal here, with no offer to overwrite as in
    // SaveAsDialog::save().
    if (store_.contains(name)) return refuse(QStringLiteral("该名称已存在"));
    // Set before accept(), because the caller reads name() once the dialog has ended.
    name_ = name;
    accept();
}

SaveAsDialog::SaveAsDialog(const QString& proposed, const FormulaStore& store, QWidget* parent)
    : QDialog(parent), store_(store) {
    setObjectName(QStringLiteral("save_as_dialog"));
    setWindowTitle(QStringLiteral("另存配方"));
    setModal(true);
    resize(400, 180);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 15, 20, 15);
    layout->setSpacing(8);
    const QFont f11 = theme::font(11);
    auto* label = make_label(QStringLiteral("请输入新配方名称："), f11, QString(), this);
    label->setAlignment(Qt::AlignCenter);
    layout->addWidget(label);
    entry_ = new QLineEdit(proposed, this);
    entry_->setObjectName(QStringLiteral("save_as_entry"));
    entry_->setAccessibleName(QStringLiteral("新配方名称"));
    entry_->setFont(f11);
    entry_->setFixedWidth(char_width(f11, 30) + 12);
    // The proposed name is selected as a whole, so typing replaces it while a cursor key keeps it
    // for editing.
    entry_->selectAll();
    entry_->setFocus();
    layout->addWidget(entry_, 0, Qt::AlignHCenter);
    // No edit clears this line; a message stands until a later refusal replaces it or the dialog
    // closes.
    error_ = error_line(this, "save_as_error");
    layout->addWidget(error_);
    const QFont f10 = theme::font(10);
    auto* save = make_colored_button(QStringLiteral("保存"), theme::green(), f10, 8, 0, this);
    save->setObjectName(QStringLiteral("save_as_save"));
    save->setDefault(true);
    auto* cancel = make_colored_button(QStringLiteral("取消"), theme::grey(), f10, 8, 0, this);
    cancel->setObjectName(QStringLiteral("save_as_cancel"));
    cancel->setAutoDefault(false);
    layout->addLayout(button_row(save, cancel));
    // `this->` is needed: the local button `save` hides the method of that name.
    connect(save, &QPushButton::clicked, this, [this] { this->save(); });
    connect(cancel, &QPushButton::clicked, this, [this] { reject(); });
}

// A name that breaks the rules is refused before the store is asked about it. Agreeing to
// overwrite changes nothing in the store yet; it only lets the name through to the caller.
void SaveAsDialog::save() {
    const QString name = trim_formula_name(entry_->text());
    // The refusal stands in the dialog's error line, not in a box.
    if (const std::optional<Notice> refused = formula_name_notice(name, QStringLiteral("请输入配方名称！"))) {
        error_->setText(refused->text);
        return;
    }
    // The question comes up only for a stored name. When it is declined, the dialog stays open
    // with the text untouched, so another name can be entered.
    if (store_.contains(name) &&
        !dialogs().question(
            this, QStringLiteral("配方已存在"),
            QStringLiteral("配方 '") + name + QStringLiteral("' 已存在！\n\n是否覆盖现有配方？"), true))
        return;
    name_ = name;
    accept();
}

// Unlike the entry dialogs, this one keeps no reference to the store: the rows are copied into the
// model here, and later changes of the store don't show in an open dialog.
LoadFormulaDialog::LoadFormulaDialog(const FormulaStore& store, QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("load_formula_dialog"));
    setWindowTitle(QStringLiteral("📂 选择配方"));
    setModal(true);
    resize(900, 500);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 10, 10, 10);
    layout->addWidget(
        make_label(QStringLiteral("请选择要加载的配方:"), theme::font(10, true), QString(), this));
    list_ = new QTableView(this);
    list_->setObjectName(QStringLiteral("load_formula_list"));
    list_->setAccessibleName(QStringLiteral("请选择要加载的配方"));
    list_->setFont(theme::font(9));
    // The table is the model's parent because setModel() doesn't take ownership; the model goes
    // when the table does.
    model_ = new TextRowsModel(formula_list_headings(), list_);
    std::vector<QStringList> rows;
    // The dereference relies on the store having a record for every name it lists. The row's first
    // cell has to be the name, since choose() reads it back from column 0.
    for (const QString& name : store.names()) rows.push_back(formula_list_row(name, *store.get(name)));
    model_->set_rows(std::move(rows));
    list_->setModel(model_);
    setup_workbench_table(list_, QAbstractItemView::ExtendedSelection);
    // One share for each of the eight headings, in their order; a column added to
    // formula_list_headings() needs a number here too. The name and the two times get 120, the
    // widest share.
    install_proportional_columns(list_, {120, 60, 80, 80, 60, 120, 60, 120}, 50);
    layout->addWidget(list_, 1);
    // choose() goes by the selection and not by the index that the signal carries.
    connect(list_, &QTableView::doubleClicked, this, [this] { choose(); });
    const QFont f10 = theme::font(10);
    auto* load = make_colored_button(QStringLiteral("✅ 加载选中配方"), theme::green(), f10, 0, 0, this);
    load->setObjectName(QStringLiteral("load_formula_confirm"));
    auto* cancel = make_colored_button(QStringLiteral("❌ 取消"), theme::red(), f10, 0, 0, this);
    cancel->setObjectName(QStringLiteral("load_formula_cancel"));
    layout->addLayout(button_row(load, cancel));
    connect(load, &QPushButton::clicked, this, [this] { choose(); });
    connect(cancel, &QPushButton::clicked, this, [this] { reject(); });
}

// Without a selection nothing happens and the dialog stays open.
void LoadFormulaDialog::choose() {
    QModelIndexList selected = list_->selectionModel()->selectedRows();
    if (selected.isEmpty()) return;
    // selectedRows() promises no order, so the rows are sorted as they stand on screen: with row 5
    // selected first and row 2 added, row 2 is taken.
    std::sort(selected.begin(), selected.end(),
              [](const QModelIndex& a, const QModelIndex& b) { return a.row() < b.row(); });
    // The selection counts rows as the view shows them, while cell_text() is given a source row,
    // hence the translation through source_row().
    name_ = model_->cell_text(model_->source_row(selected.first().row()), 0);
    accept();
}
