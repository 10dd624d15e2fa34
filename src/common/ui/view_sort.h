#pragma once

#include <QObject>
#include <map>
#include <vector>

class QTableView;

namespace heheng {

// The column sort of one table view: a click on a heading sorts by that
// column and sets the heading so that its next click sorts the other way
// (the first click ascending). Only `sortable_columns` react to clicks
// (empty: every column).
class ViewSort : public QObject {
    Q_OBJECT

public:
    explicit ViewSort(QTableView* view, std::vector<int> sortable_columns = {});

    // Sorts by `column` (a view over a RowTableModel) and remembers the
    // heading's next direction.
    void sort(int column, bool reverse);

signals:
    void sorted(int column, bool reverse);

private:
    QTableView* view_;
    std::vector<int> sortable_columns_;
    std::map<int, bool> next_reverse_;
};

}  // namespace heheng
