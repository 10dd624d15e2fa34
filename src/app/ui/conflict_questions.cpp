/*
 * Turns conflicts between this copy's records and another copy's into one question and maps the
 * button pressed to a ConflictAnswer. The constructor registers a resolver with the ingredient
 * repository and another with the formula library. Each resolver flattens both versions of a
 * record into field and text pairs, keeps the fields that differ, and joins one block per record
 * into the text for ask(). An absent version stands for a removed record throughout, so removals
 * and edits take the same path.
 */
#include "app/ui/conflict_questions.h"

#include <QStringList>
#include <QWidget>
#include <map>
#include <utility>
#include <vector>

#include "common/number.h"
#include "common/ui/dialogs.h"
#include "ingredients/ingredient_repository.h"
#include "library/formula_library.h"
#include "library/formula_record.h"
#include "library/ui/formula_list_columns.h"

namespace heheng {

namespace {

// One version of a record as (field, text) pairs in the record's order.
using Version = std::vector<std::pair<QString, QString>>;

QString shown_value(const QString& text) {
    return text.isEmpty() ? QStringLiteral("（空）") : text;
}

// The fields in which two versions differ, with each version's text: the
// lines "  {field}: {text}" of `version`.
QString differing_lines(const Version& version, const Version& other) {
    // An absent field counts as empty text, since others[field] creates an empty entry. With
    // version {A: 1, B: empty} and other {A: 2, C: 3}, the result is "A: 1" and "C: （空）"; B gives
    // no line.
    std::map<QString, QString> others(other.begin(), other.end());
    QStringList lines;
    auto add = [&](const QString& field, const QString& mine, const QString& theirs) {
        if (mine != theirs) lines << QStringLiteral("  ") + field + QStringLiteral(": ") + shown_value(mine);
    };
    std::map<QString, QString> own(version.begin(), version.end());
    for (const auto& [field, text] : version) add(field, text, others[field]);
    // Fields found only in the other version follow last, shown as empty on this side, so that a
    // dropped food line is still visible.
    for (const auto& [field, text] : other)
        if (!own.count(field)) add(field, QString(), text);
    return lines.join(QLatin1Char('\n'));
}

// The block of one record: what the other copy made of it, then this
// copy's version; `what` is "食材" or "配方", `removal` how this copy's
// removal is told.
QString conflict_block(const QString& what, const QString& name, bool had_before,
                       const std::optional<Version>& mine, const std::optional<Version>& theirs,
                       const QString& removal) {
    const QString head = what + QStringLiteral(" '") + name + QStringLiteral("' 已被其他用户");
    QStringList lines;
    const Version none;
    if (!theirs) {
        lines << head + QStringLiteral("删除。");
    } else {
        lines << head + (had_before ? QStringLiteral("修改为：") : QStringLiteral("添加为："));
        // Without a version of ours the comparison runs against an empty one, which lists each of
        // their non-empty fields.
        const QString changed = differing_lines(*theirs, mine ? *mine : none);
        if (!changed.isEmpty()) lines << changed;
    }
    if (!mine) {
        lines << QStringLiteral("您的修改：") + removal;
    } else {
        lines << QStringLiteral("您的修改：");
        const QString changed = differing_lines(*mine, theirs ? *theirs : none);
        if (!changed.isEmpty()) lines << changed;
    }
    return lines.join(QLatin1Char('\n'));
}

// A food's first record without its name; none when it has no records.
std::optional<Version> food_version(const std::vector<FieldMap>& records) {
    if (records.empty()) return std::nullopt;
    Version out;
    // A null field and a missing marker both become empty text, so a difference between those two
    // forms is not shown as a conflict.
    for (const auto& [column, field] : records.front().entries())
        if (column != COLUMNS()[0])
            out.emplace_back(column, field && !is_missing_marker(*field) ? *field : QString());
    return out;
}

// A formula's list columns (without its name) and the amount of each food.
std::optional<Version> formula_version(const QString& name, const std::optional<JsonDocument>& record) {
    if (!record) return std::nullopt;
    Version out;
    const QStringList headings = formula_list_headings();
    const QStringList row = formula_list_row(name, record->value());
    // Starts at 1 because column 0 holds the name, which the block's head already shows; the
    // double bound keeps both lists in range.
    for (qsizetype i = 1; i < headings.size() && i < row.size(); ++i) out.emplace_back(headings[i], row[i]);
    for (const StoredLineView& line : stored_lines(record->value()))
        out.emplace_back(line.food_name + QStringLiteral(" 用量(g)"), number_text(line.amount));
    return out;
}

}  // namespace

// Both resolvers capture this, so the object must be alive whenever either one is called; as a
// child of the window it is deleted with it.
ConflictQuestions::ConflictQuestions(IngredientRepository* ingredients, FormulaLibrary* formulas,
                                     QWidget* window)
    : QObject(window), window_(window) {
    ingredients->set_conflict_resolver([this](const std::vector<IngredientConflict>& conflicts) {
        QStringList blocks;
        for (const IngredientConflict& c : conflicts)
            blocks << conflict_block(QStringLiteral("食材"), c.food_name, c.had_before, food_version(c.mine),
                                     food_version(c.theirs), QStringLiteral("删除该食材"));
        return ask(blocks.join(QStringLiteral("\n\n")));
    });
    formulas->set_conflict_resolver([this](const std::vector<FormulaConflict>& conflicts) {
        QStringList blocks;
        for (const FormulaConflict& c : conflicts)
            blocks << conflict_block(QStringLiteral("配方"), c.name, c.had_before,
                                     formula_version(c.name, c.mine), formula_version(c.name, c.theirs),
                                     QStringLiteral("删除该配方"));
        return ask(blocks.join(QStringLiteral("\n\n")));
    });
}

ConflictAnswer ConflictQuestions::ask(const QString& text) {
    asking_ = true;
    const int answer = dialogs().choice(
        window_, QStringLiteral("数据冲突"), text,
        {QStringLiteral("保留我的修改"), QStringLiteral("采用对方的版本"), QStringLiteral("取消")});
    // Cleared before answered() is emitted, so directly connected slots already see asking() as
    // false. They also run before the resolver's caller receives the answer.
    asking_ = false;
    emit answered();
    // The numbers are positions in the button list above, so reordering the buttons means changing
    // these tests; any other value cancels.
    if (answer == 0) return ConflictAnswer::KeepMine;
    if (answer == 1) return ConflictAnswer::TakeTheirs;
    return ConflictAnswer::Cancel;
}

}  // namespace heheng
