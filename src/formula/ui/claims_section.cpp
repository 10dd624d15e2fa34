/*
 * Shows a choice of reference formula and, below it, a list of tick boxes and notes that
 * show_claims throws away and rebuilds on each call. The ticks live only in the boxes: ticked()
 * reads them back, and the caller passes the wanted ticks in again at the next rebuild. Changes by
 * the user go out as reference_changed and ticked_changed; the section computes no claims itself.
 */
#include "formula/ui/claims_section.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "common/ui/theme.h"
#include "common/ui/widget_style.h"

namespace heheng {

ClaimsSection::ClaimsSection(const QStringList& references, const QString& reference, QWidget* parent)
    : QGroupBox(QStringLiteral("营养声称"), parent) {
    setObjectName(QStringLiteral("label_claims_section"));
    setFont(theme::font(10, true));
    const QFont f9 = theme::font(9);
    auto* layout = new QVBoxLayout(this);
    auto* row = new QHBoxLayout();
    auto* label = make_label(QStringLiteral("比较参照配方:"), f9, QString(), this);
    reference_ = new QComboBox(this);
    reference_->setObjectName(QStringLiteral("label_claim_reference"));
    reference_->setAccessibleName(QStringLiteral("比较参照配方"));
    reference_->setFont(f9);
    reference_->addItem(QStringLiteral("（不比较）"), QString());
    for (const QString& name : references) reference_->addItem(name, name);
    // findData gives -1 for a name that is not among the references, and max turns that into 0,
    // the entry for no comparison.
    reference_->setCurrentIndex(std::max(0, reference_->findData(reference)));
    label->setBuddy(reference_);
    row->addWidget(label);
    row->addWidget(reference_, 1);
    layout->addLayout(row);
    list_ = new QWidget(this);
    list_layout_ = new QVBoxLayout(list_);
    list_layout_->setContentsMargins(0, 0, 0, 0);
    list_layout_->setSpacing(2);
    layout->addWidget(list_);
    connect(reference_, &QComboBox::currentIndexChanged, this, &ClaimsSection::reference_changed);
}

QString ClaimsSection::reference() const {
    return reference_->currentData().toString();
}

QStringList ClaimsSection::ticked() const {
    QStringList out;
    // Children are found in the order they were created, which is also the order in which
    // add_claim put them in the layout.
    for (const QCheckBox* box : list_->findChildren<QCheckBox*>(QString(), Qt::FindDirectChildrenOnly))
        if (box->isChecked()) out << box->property("claim").toString();
    return out;
}

void ClaimsSection::add_claim(const QString& claim, const QString& detail, bool ticked, bool failed) {
    auto* box = new QCheckBox(
        detail.isEmpty() ? claim : claim + QStringLiteral("（") + detail + QStringLiteral("）"), list_);
    box->setObjectName(QStringLiteral("label_claim_") + claim);
    // The box's text may carry the detail in brackets, so the bare claim is kept as a property for
    // ticked() to return.
    box->setProperty("claim", claim);
    box->setFont(theme::font(9));
    box->setChecked(ticked);
    if (failed) box->setStyleSheet(QStringLiteral("color: %1;").arg(theme::red()));
    // Connected after setChecked, so setting the first state does not reach ticked_changed.
    connect(box, &QCheckBox::toggled, this, &ClaimsSection::ticked_changed);
    list_layout_->addWidget(box);
}

void ClaimsSection::add_note(const QString& text, const QString& color) {
    auto* note = make_label(text, theme::font(9), color, list_);
    note->setWordWrap(true);
    list_layout_->addWidget(note);
}

void ClaimsSection::show_claims(const ClaimReport& report, const std::vector<ComparisonRow>& comparison,
                                const QStringList& ticked,
                                const std::vector<std::pair<QString, QString>>& failed) {
    // Keeps the section silent during the rebuild, so listeners hear of no change that the user
    // did not make.
    const QSignalBlocker block(this);
    // Deleting a widget also takes it out of list_layout_, so the count at the end covers only the
    // new rows.
    for (QWidget* w : list_->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) delete w;
    QStringList listed;
    // Failed claims come first and enter listed, which keeps the report and the comparison below
    // from giving them a second box.
    for (const auto& [claim, reason] : failed) {
        add_claim(claim, QString(), true, true);
        add_note(reason, theme::red());
        listed << claim;
    }
    if (!report.refusal.isEmpty()) add_note(report.refusal, theme::red());
    for (const ClaimResult& c : report.met) {
        if (listed.contains(c.name)) continue;
        // The first wording is left out: wordings A, B and C show B and C in brackets, and a
        // single wording shows no brackets.
        add_claim(c.name, c.wordings.mid(1).join(QStringLiteral("、")), ticked.contains(c.name), false);
        listed << c.name;
    }
    for (const ClaimResult& c : report.near_misses) {
        QStringList missed;
        for (const ConditionResult& r : c.conditions)
            if (!r.met) missed << r.condition + QStringLiteral("，本品") + r.value;
        add_note(QStringLiteral("接近 ") + c.name + QStringLiteral(": ") + missed.join(QStringLiteral("；")),
                 theme::dark_grey());
    }
    for (const ComparisonRow& row : comparison) {
        // A row with a claim gets a box unless the claim is listed already, in which case it adds
        // nothing; a row without a claim becomes a plain note.
        if (!row.claim.isEmpty() && !listed.contains(row.claim))
            add_claim(row.claim, QStringLiteral("与参照配方相比") + row.difference,
                      ticked.contains(row.claim), false);
        else if (row.claim.isEmpty())
            add_note(row.key + QStringLiteral(": ") + row.difference, theme::dark_grey());
    }
    if (list_layout_->count() == 0)
        add_note(QStringLiteral("本品不满足任何营养声称的条件"), theme::dark_grey());
}

}  // namespace heheng
