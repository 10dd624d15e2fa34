/*
 * Builds the ingredient statement from a formula's foods and the user's marks, and lets the user
 * overwrite its text. foods_ and data_ stay fixed and paired by index, marks_ holds the choices,
 * and statement_ is derived from all three. A tick in the table goes through mark_changed and
 * rebuild, which updates the editor, while typing goes through text_edited, which leaves the
 * editor alone. Both end by emitting changed, after which the owner reads the statement or calls
 * store_in.
 */
#include "formula/ui/label_statement_panel.h"

#include <QCheckBox>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QSignalBlocker>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <utility>

#include "common/ui/theme.h"
#include "common/ui/widget_style.h"

namespace heheng {

namespace {

// These numbers have to match the order of the header labels in build_marks; column 0 holds the
// food's name.
constexpr int kVolatileColumn = 1;
constexpr int kBracketColumn = 2;

// Removing the name first keeps it from being listed twice and also serves as the unmarking.
// Marking A in the list A, B gives B, A.
void set_marked(QStringList* names, const QString& name, bool marked) {
    names->removeAll(name);
    if (marked) names->append(name);
}

QLabel* make_notice(const QString& name, const QString& colour, QWidget* parent) {
    QLabel* label = make_label(QString(), theme::font(9), colour, parent);
    label->setObjectName(name);
    label->setWordWrap(true);
    label->hide();
    return label;
}

// An empty text hides the label, so that it takes no space in the layout.
void show_notice(QLabel* label, const QString& text) {
    label->setText(text);
    label->setAccessibleDescription(text);
    label->setVisible(!text.isEmpty());
}

}  // namespace

LabelStatementPanel::LabelStatementPanel(std::vector<StatementFood> foods, std::vector<FoodLabelData> data,
                                         const LabelSettings& settings, QWidget* parent)
    : QGroupBox(QStringLiteral("配料表"), parent), foods_(std::move(foods)), data_(std::move(data)) {
    setObjectName(QStringLiteral("label_statement_box"));
    setFont(theme::font(10, true));
    // Just the four settings this panel owns are copied, and store_in writes back the same four.
    marks_.volatile_foods = settings.volatile_foods;
    marks_.bracket_omitted_foods = settings.bracket_omitted_foods;
    marks_.bold_allergen_foods = settings.bold_allergen_foods;
    marks_.edited_statement = settings.edited_statement;
    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(4);
    auto* hint = make_label(statement_order_hint(foods_), theme::font(9), theme::dark_grey(), this);
    hint->setObjectName(QStringLiteral("label_statement_hint"));
    hint->setWordWrap(true);
    layout->addWidget(hint);
    editor_ = new QPlainTextEdit(this);
    editor_->setObjectName(QStringLiteral("label_statement"));
    editor_->setAccessibleName(QStringLiteral("配料表"));
    editor_->setFont(theme::font(10));
    editor_->setMinimumHeight(60);
    editor_->setMaximumHeight(100);
    layout->addWidget(editor_, 1);
    keep_edit_ = new QCheckBox(QStringLiteral("保存修改后的配料表"), this);
    keep_edit_->setObjectName(QStringLiteral("label_keep_edit"));
    keep_edit_->setFont(theme::font(9));
    keep_edit_->setToolTip(
        QStringLiteral("下次打开此配方的标签预览时沿用修改后的配料表（配方改变后不再沿用）"));
    keep_edit_->setChecked(settings.edited_statement.has_value());
    layout->addWidget(keep_edit_);
    allergen_line_ = make_label(QString(), theme::font(9), theme::navy(), this);
    allergen_line_->setObjectName(QStringLiteral("label_allergen_line"));
    allergen_line_->setWordWrap(true);
    layout->addWidget(allergen_line_);
    unrecorded_ = make_notice(QStringLiteral("label_unrecorded_allergens"), theme::red(), this);
    layout->addWidget(unrecorded_);
    bold_ = new QCheckBox(QStringLiteral("含致敏物质的配料加粗"), this);
    bold_->setObjectName(QStringLiteral("label_bold_allergens"));
    bold_->setFont(theme::font(9));
    bold_->setChecked(marks_.bold_allergen_foods);
    layout->addWidget(bold_);
    build_marks();
    layout->addWidget(marks_table_);
    notes_ = make_notice(QStringLiteral("label_statement_notes"), theme::dark_orange(), this);
    layout->addWidget(notes_);

    connect(editor_, &QPlainTextEdit::textChanged, this, [this] { text_edited(); });
    // Keeping the edit affects what store_in saves, not the statement itself, so changed is passed
    // on without a rebuild.
    connect(keep_edit_, &QCheckBox::toggled, this, &LabelStatementPanel::changed);
    connect(bold_, &QCheckBox::toggled, this, [this](bool on) {
        marks_.bold_allergen_foods = on;
        emit changed();
    });
    connect(marks_table_, &QTableWidget::itemChanged, this,
            [this](QTableWidgetItem* item) { mark_changed(item); });
    // Fills the editor and the notices for the first time. The changed it emits reaches nobody, as
    // the owner can connect only once the constructor has returned.
    rebuild();
}

// One row per food: its name, "加工中挥发，不标示", and for a compound food
// below 25 % of the food the choice to leave out its own ingredients.
void LabelStatementPanel::build_marks() {
    // Row i stands for foods_[i], which mark_changed relies on, so the rows must not be sorted.
    // The table is filled before itemChanged is connected; otherwise setting the initial ticks
    // would count as user input.
    marks_table_ = new QTableWidget(static_cast<int>(foods_.size()), 3, this);
    marks_table_->setObjectName(QStringLiteral("label_food_marks"));
    marks_table_->setAccessibleName(QStringLiteral("配料标示"));
    marks_table_->setFont(theme::font(9));
    marks_table_->setHorizontalHeaderLabels(
        {QStringLiteral("配料"), QStringLiteral("加工中挥发，不标示"), QStringLiteral("不标示原始配料")});
    marks_table_->horizontalHeaderItem(kBracketColumn)
        ->setToolTip(QStringLiteral(
            "有国家、行业或地方标准且占食品总量不足 25% 的复合配料，可不在括号内标示其原始配料"));
    marks_table_->verticalHeader()->hide();
    marks_table_->setSelectionMode(QAbstractItemView::NoSelection);
    marks_table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    marks_table_->setWordWrap(false);
    double total = 0.0;
    for (const StatementFood& f : foods_) total += f.amount;
    for (size_t i = 0; i < foods_.size(); ++i) {
        const StatementFood& food = foods_[i];
        const int row = static_cast<int>(i);
        auto* name = new QTableWidgetItem(food.name);
        name->setFlags(Qt::ItemIsEnabled);
        marks_table_->setItem(row, 0, name);
        auto* evaporates = new QTableWidgetItem();
        evaporates->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        evaporates->setCheckState(marks_.volatile_foods.contains(food.name) ? Qt::Checked : Qt::Unchecked);
        marks_table_->setItem(row, kVolatileColumn, evaporates);
        // A food counts as compound when its label data names a composition; one without an entry
        // in data_ counts as simple.
        const bool compound = i < data_.size() && !data_[i].composition.isEmpty();
        auto* brackets = new QTableWidgetItem();
        // The same limit as the statement's: four times the amount below the total.
        if (compound && 4.0 * food.amount < total) {
            // With a total of 100, an amount of 24 gives 96 and can be ticked, while 25 gives
            // exactly 100 and cannot.
            brackets->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
            brackets->setCheckState(marks_.bracket_omitted_foods.contains(food.name) ? Qt::Checked
                                                                                     : Qt::Unchecked);
        } else {
            // The cell gets no check state and so shows no box. A mark stored earlier for this
            // food stays in marks_ all the same.
            brackets->setFlags(Qt::NoItemFlags);
        }
        marks_table_->setItem(row, kBracketColumn, brackets);
    }
    marks_table_->resizeColumnsToContents();
    marks_table_->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    // Up to five rows set the height and the rest scroll: three foods show three rows, eight show
    // five.
    const int rows_shown = std::min(static_cast<int>(foods_.size()), 5);
    marks_table_->setFixedHeight(marks_table_->horizontalHeader()->sizeHint().height() +
                                 rows_shown * marks_table_->verticalHeader()->defaultSectionSize() +
                                 2 * marks_table_->frameWidth());
}

// Marks are kept by food name rather than by row, so they can be matched to the foods again when
// the preview is next opened.
void LabelStatementPanel::mark_changed(QTableWidgetItem* item) {
    const QString& name = foods_[static_cast<size_t>(item->row())].name;
    const bool marked = item->checkState() == Qt::Checked;
    if (item->column() == kVolatileColumn) set_marked(&marks_.volatile_foods, name, marked);
    if (item->column() == kBracketColumn) set_marked(&marks_.bracket_omitted_foods, name, marked);
    rebuild();
}

void LabelStatementPanel::text_edited() {
    const QString text = editor_->toPlainText();
    // Typing the generated text back in counts as no edit. Any other text is stored together with
    // the generated text it replaced, so that a later change of the generated statement can be
    // noticed.
    if (text == statement_.generated)
        marks_.edited_statement.reset();
    else
        marks_.edited_statement = EditedStatement{text, statement_.generated};
    // Rebuilds statement_ so that the owner reads the new text, but does not write to the editor,
    // where that would move the cursor while the user types.
    statement_ = build_ingredient_statement(foods_, data_, marks_);
    emit changed();
}

void LabelStatementPanel::rebuild() {
    statement_ = build_ingredient_statement(foods_, data_, marks_);
    // The editor is written only when its text differs, because setPlainText resets the cursor and
    // the undo history. The signals are blocked so that this write is not taken for typing by
    // text_edited, which would also send changed a second time.
    if (editor_->toPlainText() != statement_.text) {
        const QSignalBlocker block(editor_);
        editor_->setPlainText(statement_.text);
    }
    // The placeholder is for the panel alone; the label takes its line from statement_, where it
    // stays empty.
    allergen_line_->setText(statement_.allergen_line.isEmpty() ? QStringLiteral("（标签上无致敏物质提示）")
                                                               : statement_.allergen_line);
    allergen_line_->setAccessibleDescription(allergen_line_->text());
    const QString unrecorded = unrecorded_allergens_note(statement_.allergens);
    show_notice(unrecorded_, unrecorded.isEmpty() ? QString() : QStringLiteral("⚠️ ") + unrecorded);
    QStringList notes;
    for (const QString& note : {kept_brackets_note(statement_), outdated_edit_note(statement_)})
        if (!note.isEmpty()) notes << note;
    show_notice(notes_, notes.join(QLatin1Char('\n')));
    emit changed();
}

// Writes this panel's four fields and leaves the others as they are, so it works on full settings
// as well as on a scratch object. An edited text is stored when the box is ticked and the
// statement really uses the edit; otherwise the field is cleared, which also removes one kept
// earlier.
void LabelStatementPanel::store_in(LabelSettings* settings) const {
    settings->volatile_foods = marks_.volatile_foods;
    settings->bracket_omitted_foods = marks_.bracket_omitted_foods;
    settings->bold_allergen_foods = marks_.bold_allergen_foods;
    settings->edited_statement.reset();
    if (keep_edit_->isChecked() && statement_.edited) settings->edited_statement = marks_.edited_statement;
}

}  // namespace heheng
