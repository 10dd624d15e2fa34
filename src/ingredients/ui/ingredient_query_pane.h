#pragma once

#include <QString>
#include <QWidget>
#include <optional>
#include <vector>

#include "common/ui/event_hook.h"

class QBoxLayout;
class QComboBox;
class QLineEdit;
class QTimer;

namespace heheng {

class IngredientRepository;

// The query frame "🔍 食材查询" of the ingredient tab: the name and origin
// entries, the data-source and category dropdowns, "🔍 查询" and "🔄 重置".
// It queries the repository's table and says which rows to show; the tab
// shows them.
class IngredientQueryPane : public QWidget {
    Q_OBJECT

public:
    explicit IngredientQueryPane(const IngredientRepository* repository, QWidget* parent = nullptr);

    // Runs perform_query 500 ms after the last key release in a query entry.
    void perform_query_delayed();
    void perform_query();
    void reset_query();
    // Rebuilds the two dropdowns from the table, keeping their values.
    void update_query_dropdowns();
    // The rows that the query last run finds in the table as it is now;
    // nullopt when no query is applied (none run, reset, or dropped).
    std::optional<std::vector<int>> applied_query_rows() const;
    // The view no longer shows the query's rows (it shows the whole table).
    void drop_applied_query() { applied_.reset(); }

signals:
    // The rows of the table that the query found, in table order.
    void rows_found(const std::vector<int>& rows);
    // The query was reset: the whole table is to be shown.
    void query_reset();

private:
    // What a query ran with: the entries' texts and the dropdowns' values.
    struct Query {
        QString name;
        QString origin;
        QString data_source;
        QString category;
    };
    std::vector<int> rows_of(const Query& query) const;

    // A query entry for a column, restarting the delayed query at every key
    // release.
    QLineEdit* make_entry(const QString& column, const char* name, QWidget* frame);
    // A dropdown of a column's values, led by "全部"; choosing runs the query.
    QComboBox* make_menu(const QString& column, const char* name, QWidget* frame);
    // The two query buttons, at the bottom of their column of the row.
    void add_buttons(QBoxLayout* row, QWidget* frame);

    const IngredientRepository* repository_;
    QLineEdit* name_entry_ = nullptr;
    QLineEdit* origin_entry_ = nullptr;
    QComboBox* data_source_menu_ = nullptr;
    QComboBox* category_menu_ = nullptr;
    QTimer* query_delay_timer_ = nullptr;
    std::optional<Query> applied_;
    // Its hooks go with the pane's fields, before the widgets they watch.
    EventHooks event_hooks_;
};

}  // namespace heheng
