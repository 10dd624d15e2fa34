/*
 * Builds the workbench pane that shows a formula's nutrition figures and keeps it in step with the
 * draft. The constructor stacks three sections in one vertical layout: the table with the notice
 * that can replace it, the label's warning sentence, and a scrolling strip of reference values.
 * The last two are filled once; only the table and the notice follow the draft, through its
 * nutrition_changed signal and show_nutrition(). That method pairs the draft's rows with the
 * unrounded values by position, hands the model texts, rounding notes and missing-data marks, and
 * then shows either the table or the notice.
 */
#include "formula/ui/nutrition_pane.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>

#include "common/number_text.h"
#include "common/ui/proportional_columns.h"
#include "common/ui/theme.h"
#include "common/ui/widget_style.h"
#include "common/ui/workbench_style.h"
#include "formula/formula_draft.h"
#include "formula/ui/nutrition_table_model.h"

namespace heheng {

namespace {

// The value per 100 g from the lines' unrounded values, with its unit: "0.85g".
QString calculated_text(const NutrientFormat& nutrient, const CalculatedValue& v) {
    return fixed_text(v.value, 2) + nutrient.unit;
}

// Why a row's label value is not what rounding its calculated value once
// gives, and the foods whose contribution the rounding per line took to 0.
QString rounding_note(const NutrientFormat& nutrient, const CalculatedValue& v) {
    // The differs flag comes with the value and is not worked out here. The empty text stands for
    // "no mark" in the model, so a row without a note still keeps its place in the list of notes.
    if (!v.differs) return QString();
    const bool unit = label_edition().zero_shows_unit();
    QString note = QStringLiteral("计算值") + calculated_text(nutrient, v) + QStringLiteral("一次修约为") +
                   label_amount_text(nutrient, v.once, unit) + QStringLiteral("，逐行修约后相加为") +
                   label_amount_text(nutrient, v.label, unit);
    // The foods are named only when the label value changed as well: while differs is false the
    // method has already returned, even if this list has entries.
    if (!v.rounded_away.isEmpty())
        note += QStringLiteral("\n逐行修约时含量被舍为0的配料: ") + v.rounded_away.join(QStringLiteral("、"));
    return note;
}

}  // namespace

// The sections are built in the order they appear from top to bottom. build_table() has to come
// before show_nutrition(), which uses the model and the notice without a null check. The call at
// the end is needed because the signal reports only later changes.
NutritionPane::NutritionPane(const FormulaDraft* draft, QWidget* parent)
    : QGroupBox(QStringLiteral("📋 营养成分表"), parent), draft_(draft) {
    setObjectName(QStringLiteral("nutrition_frame"));
    style_titled_frame(this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(5, 2, 5, 3);
    layout->setSpacing(0);
    build_table(layout);
    build_sentence(layout);
    layout->addSpacing(10);
    build_reference_values(layout);
    layout->addStretch(0);
    connect(draft_, &FormulaDraft::nutrition_changed, this, [this] { show_nutrition(); });
    show_nutrition();
}

void NutritionPane::build_table(QVBoxLayout* layout) {
    formula_nutrition_table_ = new QTableView(this);
    formula_nutrition_table_->setObjectName(QStringLiteral("formula_nutrition_table"));
    formula_nutrition_table_->setAccessibleName(QStringLiteral("营养成分表"));
    formula_nutrition_table_->setFont(theme::font(9));
    // The model is a child of the view and is destroyed with it. The last heading is for the
    // calculated value that show_nutrition() appends to a row's texts.
    formula_nutrition_model_ = new NutritionTableModel(
        {QStringLiteral("项目"), QStringLiteral("每100克"), QStringLiteral("NRV%"), QStringLiteral("计算值")},
        formula_nutrition_table_);
    formula_nutrition_model_->set_alignment(Qt::AlignCenter);
    formula_nutrition_table_->setModel(formula_nutrition_model_);
    setup_workbench_table(formula_nutrition_table_, QAbstractItemView::ExtendedSelection);
    formula_nutrition_table_->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    formula_nutrition_table_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    formula_nutrition_table_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    install_proportional_columns(formula_nutrition_table_, {72, 66, 46, 96}, 45);
    // Eight rows where the pane has the room; on the smallest screen the
    // seven nutrients, all that the table ever holds.
    set_visible_rows(formula_nutrition_table_, 8, static_cast<int>(NUTRIENT_FORMAT().size()));
    layout->addWidget(formula_nutrition_table_, 1);
    // In place of the table, when its figures cannot be computed: the reason.
    nutrition_notice_ = make_label(QString(), theme::font(9), theme::red(), this);
    nutrition_notice_->setObjectName(QStringLiteral("nutrition_notice"));
    nutrition_notice_->setAccessibleName(QStringLiteral("营养成分表说明"));
    nutrition_notice_->setWordWrap(true);
    nutrition_notice_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    nutrition_notice_->hide();
    // Table and notice have the same stretch, and a hidden widget takes no room in a layout, so
    // whichever of the two is visible fills the place.
    layout->addWidget(nutrition_notice_, 1);
}

void NutritionPane::build_sentence(QVBoxLayout* layout) {
    auto* strip = new QWidget(this);
    strip->setObjectName(QStringLiteral("nutrition_sentence_strip"));
    strip->setAttribute(Qt::WA_StyledBackground, true);
    // The selector by object name keeps the white to the strip; a rule without a selector would be
    // inherited by the label inside it too.
    strip->setStyleSheet(QStringLiteral("#nutrition_sentence_strip { background-color: white; }"));
    auto* strip_layout = new QHBoxLayout(strip);
    strip_layout->setContentsMargins(5, 1, 5, 1);
    auto* sentence =
        make_label(label_edition().warning_sentence(), theme::font(9), QStringLiteral("black"), strip);
    sentence->setObjectName(QStringLiteral("nutrition_sentence"));
    // Wrapped at 300 pixels: one line while the text is shorter.
    sentence->setWordWrap(true);
    // A wrapping label may be laid out narrower than its text, so the minimum holds it open. A
    // text 120 pixels wide gets a minimum of 122 and stays on one line; one of 400 gets 300, which
    // is also the maximum, and wraps.
    sentence->setMinimumWidth(std::min(300, sentence->fontMetrics().horizontalAdvance(sentence->text()) + 2));
    sentence->setMaximumWidth(300);
    sentence->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    strip_layout->addWidget(sentence);
    strip_layout->addStretch(1);
    strip->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    layout->addWidget(strip);
}

void NutritionPane::build_reference_values(QVBoxLayout* layout) {
    auto* frame = new QGroupBox(QStringLiteral("📐 NRV参考值标准"), this);
    frame->setObjectName(QStringLiteral("nrv_frame"));
    style_titled_frame(frame);
    auto* frame_layout = new QVBoxLayout(frame);
    frame_layout->setContentsMargins(5, 2, 5, 3);
    auto* scroll = new QScrollArea(frame);
    scroll->setObjectName(QStringLiteral("nrv_scroll"));
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Without a frame, the fixed height set below needs to count only the strip and the scroll
    // bar.
    scroll->setFrameShape(QFrame::NoFrame);
    // Created without a parent because setWidget() makes the scroll area its owner.
    auto* strip = new QWidget();
    strip->setObjectName(QStringLiteral("nrv_strip"));
    strip->setAttribute(Qt::WA_StyledBackground, true);
    strip->setStyleSheet(QStringLiteral("#nrv_strip { background-color: %1; }").arg(theme::pale_grey()));
    auto* cells = new QHBoxLayout(strip);
    cells->setContentsMargins(5, 5, 5, 5);
    cells->setSpacing(8);
    const QFont f9 = theme::font(9);
    const QFont f9b = theme::font(9, true);
    for (const auto& [key, text] : formula_nrv_values()) {
        auto* cell = new QVBoxLayout();
        cell->setSpacing(2);
        auto* key_label = make_label(key + QStringLiteral(":"), f9, QString(), strip);
        key_label->setAlignment(Qt::AlignCenter);
        cell->addWidget(key_label);
        auto* value = new QLabel(text, strip);
        value->setObjectName(QStringLiteral("nrv_value_") + key);
        value->setFont(f9b);
        value->setAlignment(Qt::AlignCenter);
        value->setFixedWidth(char_width(f9b, 6) + 8);
        value->setStyleSheet(QStringLiteral("color: #2980b9; background-color: #e8f4f8; padding: 2px;"));
        cell->addWidget(value, 0, Qt::AlignHCenter);
        cells->addLayout(cell);
    }
    // The strip is as high as its cells with the font's metrics.
    strip->adjustSize();
    scroll->setWidget(strip);
    // The horizontal bar is always on, so its height is added: a strip of 50 pixels and a bar of
    // 15 give an area of 65. Vertical scrolling has no bar, so a smaller height would cut the
    // cells off. The strip must have its final size before this line reads it.
    scroll->setFixedHeight(strip->height() + scroll->horizontalScrollBar()->sizeHint().height());
    frame_layout->addWidget(scroll);
    // Height the pane has beyond its contents goes to the nutrition table's
    // eighth row first, then under the reference values.
    frame->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    layout->addWidget(frame);
}

void NutritionPane::show_nutrition() {
    std::vector<QStringList> rows;
    std::vector<QString> notes;
    const std::vector<CalculatedValue>& calculated = draft_->calculated_values();
    const std::vector<NutrientFormat>& nutrients = label_edition().nutrients();
    for (const NutritionRow& r : draft_->nutrition_rows()) {
        // Taken before the row is added, so it is the row's own position and also picks its value
        // and its nutrient. All three lists have to be in the same order.
        const size_t i = rows.size();
        rows.push_back(r.texts());
        // Both sizes stay the same during the loop, so once this fails it fails for the later rows
        // too. The notes therefore have no gaps, and note i belongs to row i; rows past the end
        // get neither a calculated text nor a note.
        if (i < calculated.size() && i < nutrients.size()) {
            rows.back() << calculated_text(nutrients[i], calculated[i]);
            notes.push_back(rounding_note(nutrients[i], calculated[i]));
        }
    }
    const bool shown = !rows.empty();
    formula_nutrition_model_->set_rows(std::move(rows));
    formula_nutrition_model_->set_rounding_notes(std::move(notes));
    const std::vector<MissingNutrient>& missing = draft_->missing_data();
    // Without rows an empty list is passed, which clears the marks of the figures shown before.
    formula_nutrition_model_->set_marks(shown ? missing_row_flags(missing) : std::vector<bool>(),
                                        missing_data_note(missing));
    // The refusal text is also the switch: while it is empty the table is visible, otherwise the
    // notice is. The model has been filled in both cases, so the table is up to date when it comes
    // back.
    const QString notice = has_line_above_amount_limit(draft_->lines())
                               ? amount_limit_refusal(draft_->lines(), QStringLiteral("无法计算营养成分"))
                               : QString();
    nutrition_notice_->setText(notice);
    nutrition_notice_->setAccessibleDescription(notice);
    nutrition_notice_->setVisible(!notice.isEmpty());
    formula_nutrition_table_->setVisible(notice.isEmpty());
}

}  // namespace heheng
