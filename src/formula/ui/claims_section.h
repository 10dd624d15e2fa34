#pragma once

#include <QGroupBox>
#include <QString>
#include <QStringList>
#include <utility>
#include <vector>

#include "formula/nutrition_claims.h"

class QComboBox;
class QVBoxLayout;

namespace heheng {

// The label preview's section "营养声称": the content claims the product
// meets, each with a tick box, the near misses with the condition and the
// product's value, and against a stored formula chosen as the reference
// each nutrient's difference, with a tick box where a comparison claim is
// offered. A ticked claim that the figures no longer meet stays listed,
// ticked, with the reason. Ticked claims are printed under the table.
class ClaimsSection : public QGroupBox {
    Q_OBJECT

public:
    // `references` are the stored formulas that may be compared with.
    ClaimsSection(const QStringList& references, const QString& reference, QWidget* parent);

    // Shows the claims; `failed` are the ticked claims no longer met, with why.
    void show_claims(const ClaimReport& report, const std::vector<ComparisonRow>& comparison,
                     const QStringList& ticked, const std::vector<std::pair<QString, QString>>& failed);
    // The reference formula chosen; empty: none.
    QString reference() const;
    // The claims ticked, in the order listed.
    QStringList ticked() const;

signals:
    void reference_changed();
    void ticked_changed();

private:
    void add_claim(const QString& claim, const QString& detail, bool ticked, bool failed);
    void add_note(const QString& text, const QString& color);

    QComboBox* reference_ = nullptr;
    QWidget* list_ = nullptr;
    QVBoxLayout* list_layout_ = nullptr;
};

}  // namespace heheng
