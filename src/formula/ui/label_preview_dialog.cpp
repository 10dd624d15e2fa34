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
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "common/file_name_stem.h"
#include "common/number_text.h"
#include "common/text_file.h"
#include "common/ui/dialogs.h"
#include "common/ui/theme.h"
#include "common/ui/widget_style.h"
#include "formula/ingredient_statement.h"
#include "formula/nutrition_table.h"
#include "formula/ui/label_legibility_panel.h"
#include "formula/ui/label_painter.h"
#include "formula/ui/label_statement_panel.h"

namespace heheng {

namespace {

QString mm_text(double mm) {
    return fixed_text(mm, 1);
}

}  // namespace

LabelPreviewDialog::LabelPreviewDialog(const std::vector<NutritionRow>& rows,
                                       const std::vector<FormulaLine>& lines, const QString& formula_name,
                                       const IngredientTable& table, const LabelSettings& settings,
                                       QWidget* parent)
    : QDialog(parent), rows_(rows), formula_name_(formula_name) {
    setObjectName(QStringLiteral("label_preview_dialog"));
    setWindowTitle(QStringLiteral("🏷️ 标签预览"));
    setModal(true);
    resize(1000, 640);
    widths_[0] = default_label_width_mm(LabelFormat::Vertical);
    widths_[1] = default_label_width_mm(LabelFormat::Horizontal);
    format_ = settings.format;
    widths_[format_ == LabelFormat::Vertical ? 0 : 1] = settings.table_width_mm();
    missing_ = missing_label_data(lines);
    note_ = missing_data_note(missing_);

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(10, 10, 10, 10);
    layout->setSpacing(10);
    build_preview(layout);
    // The settings scroll when the screen is too low for them; the exports
    // stay in view beneath.
    auto* column = new QVBoxLayout();
    column->setSpacing(8);
    layout->addLayout(column);
    auto* settings_scroll = new QScrollArea(this);
    settings_scroll->setObjectName(QStringLiteral("label_settings_scroll"));
    settings_scroll->setWidgetResizable(true);
    settings_scroll->setFrameShape(QFrame::NoFrame);
    settings_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    settings_scroll->setFixedWidth(360);
    column->addWidget(settings_scroll, 1);
    auto* panel = new QWidget();
    auto* side = new QVBoxLayout(panel);
    side->setContentsMargins(0, 0, 10, 0);
    side->setSpacing(8);
    build_table_settings(side, panel);
    legibility_ = new LabelLegibilityPanel(settings.surface_cm2, panel);
    side->addWidget(legibility_);
    build_statement(side, panel, lines, table, settings);
    if (!note_.isEmpty()) {
        auto* warning =
            make_label(QStringLiteral("⚠️ ") + note_, theme::font(9, true), theme::red(), panel);
        warning->setObjectName(QStringLiteral("label_missing_note"));
        warning->setWordWrap(true);
        side->addWidget(warning);
    }
    side->addStretch(1);
    settings_scroll->setWidget(panel);
    auto* exports = new QWidget(this);
    exports->setFixedWidth(360);
    auto* exports_layout = new QVBoxLayout(exports);
    exports_layout->setContentsMargins(0, 0, 10, 0);
    build_exports(exports_layout, exports);
    column->addWidget(exports);

    (format_ == LabelFormat::Vertical ? vertical_ : horizontal_)->setChecked(true);
    width_->setValue(widths_[format_ == LabelFormat::Vertical ? 0 : 1]);
    connect(vertical_, &QRadioButton::toggled, this, [this] { format_changed(); });
    connect(width_, &QDoubleSpinBox::valueChanged, this, [this](double mm) {
        widths_[format_ == LabelFormat::Vertical ? 0 : 1] = mm;
        refresh();
    });
    connect(statement_, &LabelStatementPanel::changed, this, [this] { refresh(); });
    connect(legibility_, &LabelLegibilityPanel::surface_changed, this, [this] { refresh(); });
    refresh();
}

void LabelPreviewDialog::build_preview(QBoxLayout* layout) {
    scroll_ = new QScrollArea(this);
    scroll_->setObjectName(QStringLiteral("label_preview_scroll"));
    scroll_->setAlignment(Qt::AlignCenter);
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
    vertical_->setChecked(true);
    auto* width_row = new QHBoxLayout();
    auto* width_label = make_label(QStringLiteral("表格宽度(mm):"), f9, QString(), box);
    width_ = new QDoubleSpinBox(box);
    width_->setObjectName(QStringLiteral("label_width"));
    width_->setAccessibleName(QStringLiteral("表格宽度(mm)"));
    width_->setRange(min_label_width_mm(), max_label_width_mm());
    width_->setDecimals(1);
    width_->setSingleStep(1.0);
    width_->setValue(widths_[0]);
    width_->setKeyboardTracking(false);
    width_label->setBuddy(width_);
    width_row->addWidget(width_label);
    width_row->addWidget(width_, 1);
    size_ = make_label(QString(), f9, theme::navy(), box);
    size_->setObjectName(QStringLiteral("label_size"));
    size_->setWordWrap(true);
    for (QWidget* w : {static_cast<QWidget*>(vertical_), static_cast<QWidget*>(horizontal_),
                       static_cast<QWidget*>(width_)})
        w->setFont(f9);
    box_layout->addWidget(vertical_);
    box_layout->addWidget(horizontal_);
    box_layout->addLayout(width_row);
    box_layout->addWidget(size_);
    side->addWidget(box);
}

void LabelPreviewDialog::build_statement(QBoxLayout* side, QWidget* panel,
                                         const std::vector<FormulaLine>& lines, const IngredientTable& table,
                                         const LabelSettings& settings) {
    std::vector<StatementFood> foods = statement_foods(lines);
    std::vector<FoodLabelData> data = food_label_data(table, statement_food_names(foods));
    statement_ = new LabelStatementPanel(std::move(foods), std::move(data), settings, panel);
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
    for (QPushButton* b : exports) b->setAutoDefault(false);
    side->addLayout(export_row);
    auto* close = make_colored_button(QStringLiteral("关闭"), theme::grey(), theme::font(10), 0, 0, panel);
    close->setObjectName(QStringLiteral("label_close"));
    close->setAutoDefault(false);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    side->addWidget(close);
}

LabelSettings LabelPreviewDialog::label_settings() const {
    LabelSettings s;
    s.format = format_;
    const double width = widths_[format_ == LabelFormat::Vertical ? 0 : 1];
    if (width != default_label_width_mm(format_)) s.width_mm = width;
    s.surface_cm2 = legibility_->surface_cm2();
    statement_->store_in(&s);
    return s;
}

LabelInput LabelPreviewDialog::label_input() const {
    // The label prints the statement as the panel shows it, kept or not.
    return make_label_input(rows_, missing_, statement_->statement(), label_settings());
}

void LabelPreviewDialog::format_changed() {
    format_ = vertical_->isChecked() ? LabelFormat::Vertical : LabelFormat::Horizontal;
    // Each format keeps its own width.
    const QSignalBlocker block(width_);
    width_->setValue(widths_[format_ == LabelFormat::Vertical ? 0 : 1]);
    refresh();
}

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
    const double fit_w = room.width() / (drawing_.size_mm.width() / 25.4);
    const double fit_h = room.height() / (drawing_.size_mm.height() / 25.4);
    const double dpi = std::clamp(std::min(fit_w, fit_h), 72.0, 600.0);
    const QImage image = render_label_image(drawing_, dpi);
    preview_->setPixmap(QPixmap::fromImage(image));
    preview_->resize(image.size());
}

bool LabelPreviewDialog::eventFilter(QObject* watched, QEvent* event) {
    // The preview follows the size of its area.
    if (scroll_ && watched == scroll_->viewport() && event->type() == QEvent::Resize) show_preview();
    return QDialog::eventFilter(watched, event);
}

void LabelPreviewDialog::done(int result) {
    emit settings_chosen(label_settings());
    QDialog::done(result);
}

bool LabelPreviewDialog::confirm_export() {
    emit settings_chosen(label_settings());
    const LabelLegibility& legibility = legibility_->legibility();
    return legibility.meets ||
           dialogs().question(this, QStringLiteral("确认"), legibility_export_question(legibility), true);
}

void LabelPreviewDialog::export_pdf() {
    export_file(QStringLiteral("导出 PDF"), QStringLiteral("PDF文件 (*.pdf)"), QStringLiteral("pdf"), true);
}

void LabelPreviewDialog::export_png() {
    export_file(QStringLiteral("导出 PNG"), QStringLiteral("PNG图片 (*.png)"), QStringLiteral("png"), false);
}

void LabelPreviewDialog::export_file(const QString& title, const QString& filter, const QString& suffix,
                                     bool pdf) {
    // The formula's name, made safe, so that the proposed name stays in the
    // dialog's folder and reads as it is.
    const QString stem =
        formula_name_.isEmpty()
            ? QStringLiteral("标签")
            : safe_file_name_stem(formula_name_, QStringLiteral("配方")) + QStringLiteral("_标签");
    const QString proposed = stem + QLatin1Char('.') + suffix;
    if (!confirm_export()) return;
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
    const QByteArray bytes = pdf ? label_pdf_bytes(drawing_, doc_title) : label_png_bytes(drawing_);
    QString error;
    if (!write_export_file(path, bytes, &error)) {
        dialogs().error(this, QStringLiteral("错误"),
                        QStringLiteral("导出失败: ") + error + QStringLiteral("\n\n原有文件未被改动。"));
        return;
    }
    dialogs().information(this, QStringLiteral("成功"),
                          QStringLiteral("标签已导出到:\n") + QDir::toNativeSeparators(path));
}

void LabelPreviewDialog::copy_image() {
    if (!confirm_export()) return;
    QGuiApplication::clipboard()->setImage(render_label_image(drawing_, kLabelImageDpi));
    dialogs().information(this, QStringLiteral("成功"), QStringLiteral("标签图片已复制到剪贴板（300 dpi）"));
}

}  // namespace heheng
