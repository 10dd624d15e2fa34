/*
 * Shows the label settings as form fields and writes the choices back on request. The widgets hold
 * the state in between: the constructor reads the settings once, and apply_to() reads the widgets.
 * A change in a field runs one shared handler, which first brings the liquid-only fields in line
 * and then emits changed(), so a listener can call apply_to() at once. The combo boxes are read by
 * index, so their items must keep the order of the lists behind them.
 */
#include "formula/ui/label_basis_section.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>

#include "common/ui/theme.h"
#include "common/ui/widget_style.h"
#include "formula/label_edition.h"

namespace heheng {

namespace {

// The columns choice's items, in LabelColumns order.
const LabelColumns kColumns[] = {LabelColumns::Per100, LabelColumns::Both, LabelColumns::Serving};

QDoubleSpinBox* number_field(const char* name, const QString& accessible, double low, double high,
                             int decimals, double value, QWidget* parent) {
    auto* field = new QDoubleSpinBox(parent);
    field->setObjectName(QString::fromLatin1(name));
    field->setAccessibleName(accessible);
    // Range and decimals come before the value, because setValue() clamps and rounds by those in
    // force. With the spin box defaults (at most 99.99, two decimals) a serving of 250 would
    // become 99.99.
    field->setRange(low, high);
    field->setDecimals(decimals);
    field->setValue(value);
    // Without tracking, typing 250 reports one change when the entry is finished, not one each for
    // 2, 25 and 250.
    field->setKeyboardTracking(false);
    return field;
}

QComboBox* choice(const char* name, const QString& accessible, const QStringList& items, QWidget* parent) {
    auto* box = new QComboBox(parent);
    box->setObjectName(QString::fromLatin1(name));
    box->setAccessibleName(accessible);
    box->addItems(items);
    return box;
}

}  // namespace

LabelBasisSection::LabelBasisSection(const LabelSettings& settings, RoundingStage stage, QWidget* parent)
    : QGroupBox(QStringLiteral("标准与每份"), parent) {
    setObjectName(QStringLiteral("label_basis_section"));
    setFont(theme::font(10, true));
    const QFont f9 = theme::font(9);
    auto* grid = new QGridLayout(this);
    grid->setColumnStretch(1, 1);
    // A field without a second widget spans columns 1 and 2. The font is set on each field because
    // the group box's bold title font would otherwise be inherited.
    auto add_row = [&](int row, const QString& label, QWidget* field, QWidget* second = nullptr) {
        auto* l = make_label(label, f9, QString(), this);
        l->setBuddy(field);
        grid->addWidget(l, row, 0);
        grid->addWidget(field, row, 1, 1, second ? 1 : 2);
        if (second) grid->addWidget(second, row, 2);
        for (QWidget* w : {field, second})
            if (w) w->setFont(f9);
    };

    QStringList editions;
    for (const Edition e : label_editions()) {
        QString text = label_edition(e).standard();
        if (e == Edition::Gb2011) text += QStringLiteral("（2027-03-16前生产）");
        editions << text;
    }
    edition_ = choice("label_edition", QStringLiteral("标准"), editions, this);
    const auto& all = label_editions();
    // An edition missing from the list gives an index one past the last item, which leaves the box
    // without a current item; apply_to() then takes the first edition.
    edition_->setCurrentIndex(
        static_cast<int>(std::find(all.begin(), all.end(), settings.edition) - all.begin()));
    add_row(0, QStringLiteral("标准:"), edition_);

    solid_ = new QRadioButton(QStringLiteral("固体"), this);
    solid_->setObjectName(QStringLiteral("label_solid"));
    liquid_ = new QRadioButton(QStringLiteral("液体"), this);
    liquid_->setObjectName(QStringLiteral("label_liquid"));
    (settings.liquid ? liquid_ : solid_)->setChecked(true);
    // The radio buttons share this parent and so exclude each other, which is why watching liquid_
    // alone is enough to notice either choice.
    auto* states = new QWidget(this);
    auto* states_layout = new QHBoxLayout(states);
    states_layout->setContentsMargins(0, 0, 0, 0);
    states_layout->addWidget(solid_);
    states_layout->addWidget(liquid_);
    states_layout->addStretch(1);
    add_row(1, QStringLiteral("状态:"), states);
    solid_->setFont(f9);
    liquid_->setFont(f9);

    // The lower bound keeps the density above zero: a setting of 0 is raised to 0.001.
    density_ =
        number_field("label_density", QStringLiteral("密度(g/mL)"), 0.001, 10.0, 3, settings.density, this);
    add_row(2, QStringLiteral("密度(g/mL):"), density_);

    serving_ = number_field("label_serving_size", QStringLiteral("每份"), 0.0, 10000.0, 1,
                            settings.serving_size.value_or(0.0), this);
    // The special text appears at the minimum, 0.0, which stands for no serving size. An entry of
    // 0.04 rounds to 0.0 and so also counts as not set.
    serving_->setSpecialValueText(QStringLiteral("未设置"));
    serving_unit_ = choice("label_serving_unit", QStringLiteral("每份单位"),
                           {QStringLiteral("克"), QStringLiteral("毫升")}, this);
    serving_unit_->setCurrentIndex(settings.serving_ml ? 1 : 0);
    add_row(3, QStringLiteral("每份:"), serving_, serving_unit_);

    columns_ = choice("label_columns", QStringLiteral("表格列"),
                      {QStringLiteral("每100克（毫升）"), QStringLiteral("每100克（毫升）与每份"),
                       QStringLiteral("仅每份")},
                      this);
    // The three items must match kColumns one for one: LabelColumns::Both, for example, selects
    // index 1.
    columns_->setCurrentIndex(static_cast<int>(
        std::find(std::begin(kColumns), std::end(kColumns), settings.columns) - std::begin(kColumns)));
    add_row(4, QStringLiteral("表格列:"), columns_);

    auto* stage_label =
        make_label(QStringLiteral("计算方式: ") + rounding_stage_description(stage), f9, theme::navy(), this);
    stage_label->setObjectName(QStringLiteral("label_rounding_stage"));
    stage_label->setWordWrap(true);
    grid->addWidget(stage_label, 5, 0, 1, 3);

    // Called before the signals are connected, so a unit reset here does not reach listeners.
    enable_fields();
    auto changed = [this] {
        enable_fields();
        // The local lambda hides the signal of the same name, hence the explicit this.
        emit this->changed();
    };
    connect(edition_, &QComboBox::currentIndexChanged, this, changed);
    connect(liquid_, &QRadioButton::toggled, this, changed);
    connect(density_, &QDoubleSpinBox::valueChanged, this, changed);
    connect(serving_, &QDoubleSpinBox::valueChanged, this, changed);
    connect(serving_unit_, &QComboBox::currentIndexChanged, this, changed);
    connect(columns_, &QComboBox::currentIndexChanged, this, changed);
}

void LabelBasisSection::enable_fields() {
    // Only a liquid has a density and a serving in millilitres.
    density_->setEnabled(liquid_->isChecked());
    // Switching from liquid to solid with millilitres chosen changes the index and so runs the
    // handler again from inside; changed() is then emitted twice. The inner run finds index 0 and
    // goes no deeper.
    if (!liquid_->isChecked()) serving_unit_->setCurrentIndex(0);
    serving_unit_->setEnabled(liquid_->isChecked());
}

void LabelBasisSection::apply_to(LabelSettings* settings) const {
    settings->edition = label_editions()[static_cast<size_t>(std::max(0, edition_->currentIndex()))];
    settings->liquid = liquid_->isChecked();
    // Written for a solid too, so the last density entered is kept.
    settings->density = density_->value();
    settings->serving_size =
        serving_->value() > 0 ? std::optional<double>(serving_->value()) : std::optional<double>();
    settings->serving_ml = settings->liquid && serving_unit_->currentIndex() == 1;
    // An index of -1, no current item, falls back to the first entry.
    settings->columns = kColumns[std::max(0, columns_->currentIndex())];
}

}  // namespace heheng
