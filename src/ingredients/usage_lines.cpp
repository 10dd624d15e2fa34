/*
 * Finds which foods are used by formulas and words the refusals to delete them. The check yields
 * one line per used food, and the text functions take that list, so its size doubles as the number
 * of foods they report.
 */
#include "ingredients/usage_lines.h"

#include <QSet>

#include "common/code_points.h"

namespace heheng {

namespace {

QString usage_line(const QString& food, const QString& formula) {
    return QStringLiteral("• ") + food + QStringLiteral(" (使用于配方: ") + formula + QLatin1Char(')');
}

}  // namespace

QStringList check_ingredients_in_formulas(const QStringList& food_names,
                                          const std::vector<FormulaUsage>& stored_formulas,
                                          const std::vector<QString>& current_formula_names,
                                          const QString& current_formula_name) {
    QStringList names;
    // Trimming only decides whether a name is blank; the name itself is kept and compared exactly,
    // so outer spaces prevent a match.
    for (const QString& n : food_names)
        if (!trimmed_text(n).isEmpty()) names << n;
    QStringList lines;
    if (names.isEmpty()) return lines;

    QSet<QString> found;
    // Runs for the stored formulas and then the current one: found carries over between calls, so
    // a food seen in an earlier formula, or given twice, gets no second line. Lines follow formula
    // order first, then the order of names.
    auto scan = [&](const std::vector<QString>& line_names, const QString& label) {
        const QSet<QString> used(line_names.begin(), line_names.end());
        for (const QString& n : names) {
            if (found.contains(n) || !used.contains(n)) continue;
            found.insert(n);
            lines << usage_line(n, label);
        }
    };
    for (const FormulaUsage& f : stored_formulas)
        if (f.has_ingredient_list && !f.line_food_names.empty()) scan(f.line_food_names, f.name);
    if (!current_formula_names.empty()) {
        const QString label = trimmed_text(current_formula_name).isEmpty()
                                  ? QStringLiteral("当前配方（未保存）")
                                  : QStringLiteral("当前配方: ") + current_formula_name;
        scan(current_formula_names, label);
    }
    return lines;
}

QString usage_lines_block(const QStringList& lines) {
    constexpr qsizetype kShown = 20;
    // A shorter list is taken whole. With 23 lines, 20 are shown and the closing line counts the
    // other 3.
    QString out = lines.mid(0, kShown).join(QLatin1Char('\n'));
    if (lines.size() > kShown)
        out += QStringLiteral("\n... 还有 ") + QString::number(lines.size() - kShown) +
               QStringLiteral(" 条记录");
    return out;
}

QString delete_in_use_text(const QStringList& lines) {
    return QStringLiteral("以下食材已被配方使用，无法删除:\n\n") + usage_lines_block(lines) +
           QStringLiteral("\n\n请先从配方中移除这些食材后再删除。");
}

QString delete_recheck_in_use_text(const QStringList& lines) {
    return QStringLiteral("检测到配方数据已更新，以下食材现已被配方使用:\n\n") +
           QString::number(lines.size()) + QStringLiteral(" 种食材\n\n删除操作已取消。");
}

QString batch_delete_in_use_text(const QStringList& lines) {
    return QStringLiteral("有 ") + QString::number(lines.size()) +
           QStringLiteral(" 种食材已被配方使用，无法批量删除:\n\n") + usage_lines_block(lines) +
           QStringLiteral("\n\n请先从配方中移除这些食材后再删除。");
}

}  // namespace heheng
