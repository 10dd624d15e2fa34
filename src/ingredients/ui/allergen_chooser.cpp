/*
 * Shows one allergen field as check boxes and converts between their state and the field's text.
 * The boxes are the only store of the choice: text() reads it from them and set_text() ticks them.
 * User ticks and set_text() both pass through ticked(), which keeps "无" and the categories apart,
 * refreshes the state label and emits changed().
 */
#include "ingredients/ui/allergen_chooser.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QSignalBlocker>

#include "common/ui/theme.h"
#include "common/ui/widget_style.h"
#include "ingredients/allergen_set.h"

namespace heheng {

AllergenChooser::AllergenChooser(const QString& field_name, QWidget* parent) : QWidget(parent) {
    setObjectName(field_name);
    setAccessibleName(field_name);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    auto add_box = [&](const QString& text, const QString& tip) {
        auto* box = new QCheckBox(text, this);
        box->setObjectName(field_name + QLatin1Char('_') + text);
        box->setAccessibleName(text);
        box->setFont(theme::font(10));
        box->setToolTip(tip);
        box->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        layout->addWidget(box);
        connect(box, &QCheckBox::toggled, this, [this, box] { ticked(box); });
        return box;
    };
    // The position in categories_ is the category number that text() and set_text() hand to
    // AllergenSet, so the boxes must keep this order.
    for (const AllergenCategory& c : ALLERGEN_CATEGORIES())
        categories_.push_back(add_box(
            c.short_name, c.examples.isEmpty()
                              ? c.label_name
                              : c.label_name + QStringLiteral("（") + c.examples + QStringLiteral("）")));
    none_ = add_box(no_allergen_text(), QStringLiteral("不含以上任何一类"));
    state_ = make_label(QString(), theme::font(9), theme::grey(), this);
    state_->setObjectName(field_name + QStringLiteral("_state"));
    layout->addWidget(state_);
    layout->addStretch(1);
    show_state();
}

QString AllergenChooser::text() const {
    if (none_->isChecked()) return no_allergen_text();
    AllergenSet set;
    for (size_t i = 0; i < categories_.size(); ++i)
        if (categories_[i]->isChecked()) set.add(static_cast<int>(i));
    // An empty set stands for "无" in set_text, so nothing ticked has to return the empty text
    // instead.
    return set.empty() ? QString() : set.text();
}

void AllergenChooser::set_text(const QString& text) {
    const AllergenReading reading = read_allergen_field(text);
    const bool recorded = reading.state == AllergenReading::State::Recorded;
    {
        // Blocks only the chooser's own changed(); the boxes still signal and ticked() still runs.
        // Listeners thus get one changed(), after all boxes are set.
        const QSignalBlocker block(this);
        for (size_t i = 0; i < categories_.size(); ++i)
            categories_[i]->setChecked(recorded && reading.set.contains(static_cast<int>(i)));
        none_->setChecked(recorded && reading.set.empty());
    }
    show_state();
    emit changed();
}

void AllergenChooser::ticked(QCheckBox* box) {
    if (box->isChecked()) {
        // "无" and the categories exclude each other.
        if (box == none_) {
            // Each box cleared here re-enters ticked() unchecked, which ends the recursion but
            // emits changed() too: "无" over two ticked categories emits it three times, with
            // text() already "无".
            for (QCheckBox* c : categories_) c->setChecked(false);
        } else {
            none_->setChecked(false);
        }
    }
    show_state();
    emit changed();
}

void AllergenChooser::show_state() {
    state_->setText(text().isEmpty() ? QStringLiteral("未录入") : QString());
}

}  // namespace heheng
