#pragma once

#include <QDialog>
#include <QString>
#include <vector>

#include "library/change_impact.h"

class QTableView;
class QPlainTextEdit;

namespace heheng {

// "📊 变更影响": the label rows that a modified ingredient changes in each
// formula using it, and the formulas whose label stays. "✅ 保存修改"
// accepts (the modification goes on), "取消" rejects (nothing is written),
// "导出影响报告" writes the report as a workbook.
class ChangeImpactDialog : public QDialog {
    Q_OBJECT

public:
    ChangeImpactDialog(const QString& food_name, std::vector<FormulaImpact> impacts, QWidget* parent);

    // Asks for a file name and writes the report there.
    void export_report();

private:
    QString food_name_;
    std::vector<FormulaImpact> impacts_;
};

}  // namespace heheng
