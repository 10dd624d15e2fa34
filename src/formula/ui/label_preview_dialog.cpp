/*
 * Turns a formula's lines and output weight into a food label, redrawn as its settings change and
 * exported as PDF, PNG or clipboard image. Choices that affect the numbers (edition, basis,
 * reference formula) pass through figures_changed and then refresh; format, width, surface,
 * statement and ticks go straight to refresh. refresh collects the state with label_input and
 * keeps the result in drawing_, which the preview and the exports share. figures_changed must
 * therefore run before the first refresh. An export first checks the ticked claims and the text
 * sizes; settings are written back after a successful export and on closing.
 */
#include "formula/ui/label_preview_dialog.h"

#include <QClipboard>
#include <QDir>
#include <QDoubleSpinBox>
#include <QEvent>
#include <QFileInfo>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "common/file_name_stem.h"
#include "common/number_text.h"
#include "common/text_file.h"
#include "common/ui/dialogs.h"
#include "common/ui/theme.h"
#include "common/ui/widget_style.h"
#include "formula/formula_draft.h"
#include "formula/ingredient_statement.h"
#include "formula/nutrition_formats.h"
#include "formula/nutrition_table.h"
#include "formula/ui/claims_section.h"
#include "formula/ui/label_basis_section.h"
#include "formula/ui/label_legibility_panel.h"
#include "formula/ui/label_painter.h"
#include "formula/ui/label_statement_panel.h"

namespace heheng {

namespace {

QString mm_text(double mm) {
    return fixed_text(mm, 1);
}

// Serves as the index into widths_, which has three slots, so the values of LabelFormat have to
// stay within 0 to 2; another format needs a larger array.
size_t format_index(LabelFormat format) {
    return static_cast<size_t>(format);
}

}  // namespace

// The widgets take their initial values from settings_, format_ and widths_, so these are filled
// first. The signals are connected last, because a refresh during construction would reach panels
// that do not exist yet. The lines are kept as a copy since figures_changed calculates from them
// again.
LabelPreviewDialog::LabelPreviewDialog(const std::vector<FormulaLine>& lines, const QString& output_text,
                                       const QString& formula_name, RoundingStage stage,
                                       LabelPreviewContext context, const IngredientTable& table,
                                       QWidget* parent)
    : QDialog(parent),
      lines_(lines),
      output_text_(output_text),
      stage_(stage),
      context_(std::move(context)),
      formula_name_(formula_name) {
    setObjectName(QStringLiteral("label_preview_dialog"));
    setWindowTitle(QStringLiteral("🏷️ 标签预览"));
    setModal(true);
    resize(1000, 640);
    // A formula without a name, or a context without a settings function, starts from the defaults
    // of LabelSettings.
    if (context_.settings && !formula_name_.isEmpty()) settings_ = context_.settings(formula_name_);
    // Taken before the reference formula is checked below, so that dropping one counts as a change
    // and is saved on closing.
    saved_ = settings_;
    format_ = settings_.format;
    for (const LabelFormat f : {LabelFormat::Vertical, LabelFormat::Horizontal, LabelFormat::Text})
        widths_[format_index(f)] = default_label_width_mm(f);
    // The settings hold one width, that of the stored format; the other two formats start from
    // their defaults at each opening.
    widths_[format_index(format_)] = settings_.table_width_mm();
    missing_ = missing_label_data(lines);

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(10, 10, 10, 10);
    layout->setSpacing(10);
    build_preview(layout);
    // The settings scroll when the screen is too low for all of them.
    auto* side_scroll = new QScrollArea(this);
    side_scroll->setObjectName(QStringLiteral("label_settings_scroll"));
    side_scroll->setWidgetResizable(true);
    side_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    side_scroll->setFrameShape(QFrame::NoFrame);
    auto* panel = new QWidget();
    panel->setFixedWidth(340);
    // The scroll bar's width is added to the panel's 340 pixels: with the horizontal bar switched
    // off, a strip hidden behind the vertical one could not be scrolled into view.
    side_scroll->setFixedWidth(340 + side_scroll->verticalScrollBar()->sizeHint().width());
    auto* side = new QVBoxLayout(panel);
    side->setContentsMargins(0, 0, 0, 0);
    side->setSpacing(8);
    build_table_settings(side, panel);
    legibility_ = new LabelLegibilityPanel(settings_.surface_cm2, panel);
    side->addWidget(legibility_);
    basis_ = new LabelBasisSection(settings_, stage_, panel);
    side->addWidget(basis_);
    // Any stored formula but this one may be compared with.
    QStringList references = context_.formula_names ? context_.formula_names() : QStringList();
    references.removeAll(formula_name_);
    claims_ = new ClaimsSection(references, settings_.reference_formula, panel);
    // A reference formula that is no longer stored is none.
    settings_.reference_formula = claims_->reference();
    side->addWidget(claims_);
    build_statement(side, panel, lines, table);
    auto* warning = make_label(QString(), theme::font(9, true), theme::red(), panel);
    // figures_changed finds this label by its object name, so both places must use the same
    // string.
    warning->setObjectName(QStringLiteral("label_missing_note"));
    warning->setWordWrap(true);
    side->addWidget(warning);
    side->addStretch(1);
    side_scroll->setWidget(panel);
    auto* right = new QVBoxLayout();
    right->addWidget(side_scroll, 1);
    build_exports(right, this);
    layout->addLayout(right);

    // Two of the three exclusive buttons are enough, since any switch toggles the vertical or the
    // text button. Going from vertical to text toggles both, and format_changed then runs twice
    // with the same outcome.
    connect(vertical_, &QRadioButton::toggled, this, [this] { format_changed(); });
    connect(text_, &QRadioButton::toggled, this, [this] { format_changed(); });
    connect(width_, &QDoubleSpinBox::valueChanged, this, [this](double mm) {
        widths_[format_index(format_)] = mm;
        refresh();
    });
    connect(statement_, &LabelStatementPanel::changed, this, [this] { refresh(); });
    connect(legibility_, &LabelLegibilityPanel::surface_changed, this, [this] { refresh(); });
    // The section's choices go into settings_ first, because figures_changed reads the edition
    // from there, and label_input then reads the new figures. Refreshing earlier would draw the
    // old numbers.
    connect(basis_, &LabelBasisSection::changed, this, [this] {
        basis_->apply_to(&settings_);
        figures_changed();
        refresh();
    });
    connect(claims_, &ClaimsSection::reference_changed, this, [this] {
        settings_.reference_formula = claims_->reference();
        figures_changed();
        refresh();
    });
    // A tick changes which claims go on the label, not the figures they are judged on, so nothing
    // is recalculated.
    connect(claims_, &ClaimsSection::ticked_changed, this, [this] {
        settings_.ticked_claims = claims_->ticked();
        refresh();
    });
    // The first refresh needs the figures, rows and note that figures_changed fills in. Both calls
    // need the panels and the warning label built above.
    figures_changed();
    refresh();
}

void LabelPreviewDialog::build_preview(QBoxLayout* layout) {
    scroll_ = new QScrollArea(this);
    scroll_->setObjectName(QStringLiteral("label_preview_scroll"));
    scroll_->setAlignment(Qt::AlignCenter);
    // The label widget is not stretched to the area: show_preview gives it the exact size of the
    // rendered image, and the area scrolls when that is larger.
    scroll_->setWidgetResizable(false);
    scroll_->setStyleSheet(QStringLiteral("QScrollArea { background-color: #bdc3c7; }"));
    preview_ = new QLabel();
    preview_->setObjectName(QStringLiteral("label_preview_image"));
    preview_->setAccessibleName(QStringLiteral("标签预览"));
    scroll_->setWidget(preview_);
    scroll_->viewport()->installEventFilter(this);
    layout->addWidget(scroll_, 1);
}

void LabelPreviewDialog::build_table_settings(QBoxLayout* side, QWidget* panel) {
    const QFont f9 = theme::font(9);
    auto* box = new QGroupBox(QStringLiteral("营养成分表"), panel);
    box->setFont(theme::font(10, true));
    auto* box_layout = new QVBoxLayout(box);
    vertical_ = new QRadioButton(QStringLiteral("竖排（标准格式）"), box);
    vertical_->setObjectName(QStringLiteral("label_format_vertical"));
    horizontal_ = new QRadioButton(QStringLiteral("横排（包装较小时）"), box);
    horizontal_->setObjectName(QStringLiteral("label_format_horizontal"));
    text_ = new QRadioButton(QStringLiteral("文字格式（包装最小时）"), box);
    text_->setObjectName(QStringLiteral("label_format_text"));
    (format_ == LabelFormat::Vertical     ? vertical_
     : format_ == LabelFormat::Horizontal ? horizontal_
                                          : text_)
        ->setChecked(true);
    auto* width_row = new QHBoxLayout();
    auto* width_label = make_label(QStringLiteral("表格宽度(mm):"), f9, QString(), box);
    width_ = new QDoubleSpinBox(box);
    width_->setObjectName(QStringLiteral("label_width"));
    width_->setAccessibleName(QStringLiteral("表格宽度(mm)"));
    // The range is set before the value, as a spin box clamps a value to the range it has at that
    // moment.
    width_->setRange(min_label_width_mm(), max_label_width_mm());
    width_->setDecimals(1);
    width_->setSingleStep(1.0);
    width_->setValue(widths_[format_index(format_)]);
    // Without keyboard tracking, valueChanged waits until typing is finished. Entering 120 then
    // does not lay out the label at 1 mm or 12 mm on the way.
    width_->setKeyboardTracking(false);
    width_label->setBuddy(width_);
    width_row->addWidget(width_label);
    width_row->addWidget(width_, 1);
    size_ = make_label(QString(), f9, theme::navy(), box);
    size_->setObjectName(QStringLiteral("label_size"));
    size_->setWordWrap(true);
    for (QWidget* w : {static_cast<QWidget*>(vertical_), static_cast<QWidget*>(horizontal_),
                       static_cast<QWidget*>(text_), static_cast<QWidget*>(width_)})
        w->setFont(f9);
    box_layout->addWidget(vertical_);
    box_layout->addWidget(horizontal_);
    box_layout->addWidget(text_);
    box_layout->addLayout(width_row);
    box_layout->addWidget(size_);
    side->addWidget(box);
}

void LabelPreviewDialog::build_statement(QBoxLayout* side, QWidget* panel,
                                         const std::vector<FormulaLine>& lines,
                                         const IngredientTable& table) {
    std::vector<StatementFood> foods = statement_foods(lines);
    // The data is looked up from the names in foods, so this has to come before foods is moved
    // into the panel. The panel pairs the two lists by index.
    std::vector<FoodLabelData> data = food_label_data(table, statement_food_names(foods));
    statement_ = new LabelStatementPanel(std::move(foods), std::move(data), settings_, panel);
    side->addWidget(statement_);
}

void LabelPreviewDialog::build_exports(QBoxLayout* side, QWidget* panel) {
    auto* export_row = new QHBoxLayout();
    const std::vector<QPushButton*> exports = add_colored_buttons(
        export_row,
        {{"label_export_pdf", QStringLiteral("导出 PDF"), theme::dark_red(), [this] { export_pdf(); }},
         {"label_export_png", QStringLiteral("导出 PNG"), theme::dark_blue(), [this] { export_png(); }},
         {"label_copy_image", QStringLiteral("复制图片"), theme::dark_teal(), [this] { copy_image(); }}},
        theme::font(10), 0, 0, panel);
    // In a dialog, Enter presses an auto-default button. Switching that off keeps Enter in the
    // width box from starting an export or closing the dialog.
    for (QPushButton* b : exports) b->setAutoDefault(false);
    side->addLayout(export_row);
    auto* close = make_colored_button(QStringLiteral("关闭"), theme::grey(), theme::font(10), 0, 0, panel);
    close->setObjectName(QStringLiteral("label_close"));
    close->setAutoDefault(false);
    // reject ends in done, which saves the settings, so this button closes the same way as the
    // Escape key.
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    side->addWidget(close);
}

// Combines the results of the last figures_changed with the current state of the panels and
// changes nothing itself. It is read on each refresh, so a new setting that affects the label has
// to be passed on here.
LabelInput LabelPreviewDialog::label_input() const {
    LabelInput in;
    in.rows = rows_;
    in.marked = marked_;
    in.note = note_;
    // The statement as the panel shows it, kept or not, and the allergen
    // statement beneath it.
    const IngredientStatement& statement = statement_->statement();
    in.statement = statement.text;
    // The bold choice lives in the statement panel until saving, so it is fetched through a
    // scratch LabelSettings rather than read from settings_, which may still hold the earlier
    // choice.
    LabelSettings marks;
    statement_->store_in(&marks);
    if (marks.bold_allergen_foods) in.statement_bold = allergen_spans(statement);
    in.allergen_line = statement.allergen_line;
    in.format = format_;
    in.width_mm = widths_[format_index(format_)];
    const std::vector<LabelBasis> shown = bases();
    // A basis for which basis_column gives no column is left out, so there can be fewer columns
    // than bases.
    for (const LabelBasis& basis : shown)
        if (std::optional<BasisColumn> column = basis_column(figures_, basis)) in.columns.push_back(*column);
    in.sentence = figures_.edition ? figures_.edition->warning_sentence() : label_sentence();
    // The running text is made for the text format alone; when text_format gives nothing, the text
    // stays empty.
    if (format_ == LabelFormat::Text) in.text = text_format(figures_, shown).value_or(QString());
    // Ticked claims are passed on even when they no longer hold; claims_hold stops them at export.
    in.claims = settings_.ticked_claims;
    return in;
}

// format_ changes before the width box is updated, because widths_ is indexed by it. Reading the
// old index would show the previous format's width under the new one.
void LabelPreviewDialog::format_changed() {
    format_ = vertical_->isChecked()     ? LabelFormat::Vertical
              : horizontal_->isChecked() ? LabelFormat::Horizontal
                                         : LabelFormat::Text;
    // Each format keeps its own width.
    const QSignalBlocker block(width_);
    // With signals on, this would call the width handler and refresh once more before the refresh
    // below.
    width_->setValue(widths_[format_index(format_)]);
    refresh();
}

// Recalculates what depends on the edition, the stage or the reference formula. It does not redraw
// the label, so callers follow it with refresh.
void LabelPreviewDialog::figures_changed() {
    const NutritionOptions options{settings_.edition, stage_};
    figures_ = nutrition_figures(lines_, output_text_, options);
    rows_ = nutrition_rows(figures_);
    // The marks and the note name the edition's nutrients only.
    std::vector<MissingNutrient> missing;
    marked_.clear();
    // marked_ gets one entry per nutrient of the edition, in the edition's order. If the edition
    // has A, B and C while B and X lack data, marked_ becomes false, true, false, and the note is
    // made from B alone.
    for (const NutrientFormat& n : label_edition(settings_.edition).nutrients()) {
        const auto it = std::find_if(missing_.begin(), missing_.end(),
                                     [&](const MissingNutrient& m) { return m.key == n.key; });
        marked_.push_back(it != missing_.end());
        if (it != missing_.end()) missing.push_back(*it);
    }
    note_ = missing_data_note(missing);
    auto* warning = findChild<QLabel*>(QStringLiteral("label_missing_note"));
    warning->setText(note_.isEmpty() ? QString() : QStringLiteral("⚠️ ") + note_);
    warning->setVisible(!note_.isEmpty());
    // The reference formula as loading it shows it, at the same edition and stage.
    reference_.reset();
    std::optional<StoredFormulaLines> stored;
    // No chosen name, no formula function or no stored formula leaves reference_ empty, and
    // update_claims then offers no comparison claims.
    if (!settings_.reference_formula.isEmpty() && context_.formula)
        stored = context_.formula(settings_.reference_formula);
    if (stored) {
        // The stored lines pass through a draft so that its totals are worked out before the
        // figures are taken. Using the same options as for this formula keeps the two sets of
        // figures comparable.
        FormulaDraft shown;
        shown.take_over(std::move(stored->lines), stored->input_total_text, stored->output_weight_text);
        shown.update_totals();
        reference_ = nutrition_figures(shown.lines(), shown.output_weight_text(), options);
    }
    // Comes last because judging the claims needs both figures_ and reference_ up to date.
    update_claims();
}

ProductState LabelPreviewDialog::product_state() const {
    return ProductState{settings_.liquid, settings_.density};
}

// Gives the bases in the order of the columns. Without a serving size the result is per 100 alone,
// whatever columns are chosen. For a solid food with a serving of 30 g and both columns chosen, it
// is per 100 g, then 30 g.
std::vector<LabelBasis> LabelPreviewDialog::bases() const {
    const LabelBasis per_100 =
        settings_.liquid ? LabelBasis::per_100ml(settings_.density) : LabelBasis::per_100g();
    if (!settings_.serving_size || settings_.columns == LabelColumns::Per100) return {per_100};
    const LabelBasis serving = settings_.serving_ml
                                   ? LabelBasis::serving_ml_of(*settings_.serving_size, settings_.density)
                                   : LabelBasis::serving_g(*settings_.serving_size);
    if (settings_.columns == LabelColumns::Serving) return {serving};
    return {per_100, serving};
}

// Judges each ticked claim again on the present figures, since a claim ticked earlier can fail
// after a change of edition, basis or reference. A null reference tells check_claim that there is
// nothing to compare with.
std::vector<std::pair<QString, QString>> LabelPreviewDialog::failed_claims() const {
    std::vector<std::pair<QString, QString>> failed;
    for (const QString& claim : settings_.ticked_claims) {
        const ClaimCheck check =
            check_claim(claim, figures_, product_state(), reference_ ? &*reference_ : nullptr);
        if (!check.met) failed.emplace_back(claim, check.reason);
    }
    return failed;
}

// Reads figures_, reference_ and the ticks as they stand, so it has to follow any change to the
// figures. Failed ticks are handed over with their reasons, next to the claims on offer.
void LabelPreviewDialog::update_claims() {
    const ProductState state = product_state();
    std::vector<ComparisonRow> comparison;
    if (reference_) comparison = comparison_claims(figures_, *reference_, state);
    claims_->show_claims(content_claims(figures_, state), comparison, settings_.ticked_claims,
                         failed_claims());
}

bool LabelPreviewDialog::claims_hold() {
    const std::vector<std::pair<QString, QString>> failed = failed_claims();
    if (failed.empty()) return true;
    QStringList lines;
    for (const auto& failure : failed) lines << failure.second;
    dialogs().error(this, QStringLiteral("错误"),
                    QStringLiteral("以下勾选的营养声称已不成立，无法导出:\n") +
                        lines.join(QLatin1Char('\n')) + QStringLiteral("\n\n请取消勾选或修改配方后再导出。"));
    return false;
}

// While the dialog is open, the format, width, surface and statement choices live outside
// settings_. They are collected here, before the comparison with saved_, or a change to one of
// them would go unnoticed.
void LabelPreviewDialog::save_settings() {
    if (!context_.save_settings || formula_name_.isEmpty()) return;
    settings_.format = format_;
    const double width = widths_[format_index(format_)];
    // A width equal to the format's default is stored as none, so a stored width means one that
    // differs from the default.
    settings_.width_mm =
        width == default_label_width_mm(format_) ? std::nullopt : std::optional<double>(width);
    settings_.surface_cm2 = legibility_->surface_cm2();
    statement_->store_in(&settings_);
    // A preview that changed nothing writes nothing.
    if (settings_ == saved_) return;
    // After a failed write saved_ keeps its old value, so the next export or the closing of the
    // dialog tries again.
    if (const std::optional<QString> error = context_.save_settings(formula_name_, settings_))
        dialogs().warning(this, QStringLiteral("警告"), *error);
    else
        saved_ = settings_;
}

// Saves for any result, accepted or rejected, and before the base class closes the dialog, so that
// a warning still has an open window behind it.
void LabelPreviewDialog::done(int result) {
    save_settings();
    QDialog::done(result);
}

// Lays out once and uses the same input for the legibility check, so the sizes judged are those of
// the label shown. drawing_ is replaced first because the size text, the accessible description
// and the preview read it.
void LabelPreviewDialog::refresh() {
    const LabelInput input = label_input();
    drawing_ = make_label_drawing(input);
    legibility_->check(input);
    size_->setText(QStringLiteral("标签尺寸: ") + mm_text(drawing_.size_mm.width()) + QStringLiteral(" × ") +
                   mm_text(drawing_.size_mm.height()) + QStringLiteral(" mm（四周各含 1 mm 白边）"));
    preview_->setAccessibleDescription(label_drawing_lines(drawing_).join(QLatin1Char('\n')));
    show_preview();
}

void LabelPreviewDialog::show_preview() {
    // As large as the preview area allows, at most 600 dpi.
    const QSize room = scroll_->viewport()->size() - QSize(24, 24);
    // Pixels divided by inches give the resolution at which the label just fits. With 800 by 500
    // pixels of room, a label of 100 by 50 mm gives about 203 dpi by width and 254 by height; the
    // smaller, 203, fits both ways.
    const double fit_w = room.width() / (drawing_.size_mm.width() / 25.4);
    const double fit_h = room.height() / (drawing_.size_mm.height() / 25.4);
    // Below 72 dpi the image stops shrinking and the area scrolls instead.
    const double dpi = std::clamp(std::min(fit_w, fit_h), 72.0, 600.0);
    const QImage image = render_label_image(drawing_, dpi);
    preview_->setPixmap(QPixmap::fromImage(image));
    preview_->resize(image.size());
}

// Redraws from the existing drawing_ without a new layout, as the window's size does not affect
// the label. The event still goes on to the base class, so the viewport handles its own resize.
bool LabelPreviewDialog::eventFilter(QObject* watched, QEvent* event) {
    // The preview follows the size of its area.
    if (scroll_ && watched == scroll_->viewport() && event->type() == QEvent::Resize) show_preview();
    return QDialog::eventFilter(watched, event);
}

void LabelPreviewDialog::export_pdf() {
    export_file(QStringLiteral("导出 PDF"), QStringLiteral("PDF文件 (*.pdf)"), QStringLiteral("pdf"), true);
}

void LabelPreviewDialog::export_png() {
    export_file(QStringLiteral("导出 PNG"), QStringLiteral("PNG图片 (*.png)"), QStringLiteral("png"), false);
}

void LabelPreviewDialog::export_file(const QString& title, const QString& filter, const QString& suffix,
                                     bool pdf) {
    // Both checks come before the file dialog, so a label that is refused does not cost the user
    // the choice of a target.
    if (!claims_hold() || !confirm_legible()) return;
    // The formula's name, made safe, so that the proposed name stays in the
    // dialog's folder and reads as it is.
    const QString stem =
        formula_name_.isEmpty()
            ? QStringLiteral("标签")
            : safe_file_name_stem(formula_name_, QStringLiteral("配方")) + QStringLiteral("_标签");
    const QString proposed = stem + QLatin1Char('.') + suffix;
    // The question before replacing a file comes below, once, from this dialog.
    const QString path = choose_save_target(this, title, {filter}, suffix, proposed, false);
    if (path.isEmpty()) return;
    const QFileInfo target(path);
    if (target.isDir()) {
        dialogs().error(this, QStringLiteral("错误"),
                        QStringLiteral("这是一个文件夹，不能保存为文件:\n") + QDir::toNativeSeparators(path));
        return;
    }
    if (target.exists() &&
        !dialogs().question(this, QStringLiteral("确认"),
                            QStringLiteral("文件已存在:\n") + QDir::toNativeSeparators(path) +
                                QStringLiteral("\n\n是否替换？"),
                            true))
        return;
    const QString doc_title = formula_name_.isEmpty() ? QStringLiteral("营养成分表") : formula_name_;
    // The bytes are complete before the target is opened for writing, and they come from the
    // drawing of the last refresh, so the file matches the preview. The title goes into the PDF
    // alone.
    const QByteArray bytes = pdf ? label_pdf_bytes(drawing_, doc_title) : label_png_bytes(drawing_);
    QString error;
    if (!write_export_file(path, bytes, &error)) {
        dialogs().error(this, QStringLiteral("错误"),
                        QStringLiteral("导出失败: ") + error + QStringLiteral("\n\n原有文件未被改动。"));
        return;
    }
    // Reached after a successful write. A cancelled or failed export leaves the settings to be
    // saved on closing.
    save_settings();
    dialogs().information(this, QStringLiteral("成功"),
                          QStringLiteral("标签已导出到:\n") + QDir::toNativeSeparators(path) +
                              QStringLiteral("\n\n营养成分计算方式: ") + rounding_stage_description(stage_));
}

// An empty warning text means there is nothing to confirm, and the user is not asked. Otherwise
// the answer decides whether the export goes on.
bool LabelPreviewDialog::confirm_legible() {
    const LabelLegibility& legibility = legibility_->legibility();
    return legibility_warning_text(legibility).isEmpty() ||
           dialogs().question(this, QStringLiteral("确认"), legibility_export_question(legibility), true);
}

void LabelPreviewDialog::copy_image() {
    if (!claims_hold() || !confirm_legible()) return;
    // Rendered anew at the export resolution, because the preview's pixmap depends on the size of
    // the window.
    QGuiApplication::clipboard()->setImage(render_label_image(drawing_, kLabelImageDpi));
    save_settings();
    dialogs().information(this, QStringLiteral("成功"), QStringLiteral("标签图片已复制到剪贴板（300 dpi）"));
}

}  // namespace heheng
