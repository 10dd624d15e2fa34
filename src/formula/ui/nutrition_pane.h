#pragma once

#include <QGroupBox>

class QLabel;
class QTableView;
class QVBoxLayout;

namespace heheng {

class FormulaDraft;
class NutritionTableModel;

// The workbench's right pane "📋 营养成分表": the nutrition table of the
// formula being edited with its rows that rest on missing data marked, in
// place of it the reason when its figures cannot be computed, the sentence
// under it and the NRV reference values. It shows the draft's nutrition
// table and follows its changes.
class NutritionPane : public QGroupBox {
    Q_OBJECT

public:
    NutritionPane(const FormulaDraft* draft, QWidget* parent);

private:
    void build_table(QVBoxLayout* layout);
    void build_sentence(QVBoxLayout* layout);
    void build_reference_values(QVBoxLayout* layout);
    // Shows the draft's nutrition table, or the reason it has none while a
    // line is above the amount limit.
    void show_nutrition();

    const FormulaDraft* draft_;
    QTableView* formula_nutrition_table_ = nullptr;
    NutritionTableModel* formula_nutrition_model_ = nullptr;
    // Shown in place of the figures when they cannot be computed.
    QLabel* nutrition_notice_ = nullptr;
};

}  // namespace heheng
