#pragma once

#include <QString>
#include <QWidget>
#include <vector>

class QCheckBox;
class QLabel;

namespace heheng {

// The choice of one allergen field of a food: a check box for each of the
// eight categories and one for "无". Nothing ticked is "not yet recorded"
// (shown as "未录入" beside the boxes), "无" alone is recorded as none, and
// ticking a category clears "无" and the other way round, so that the three
// states always look different.
class AllergenChooser : public QWidget {
    Q_OBJECT

public:
    // The boxes are named `field_name` + "_" + the short name (or "_无").
    AllergenChooser(const QString& field_name, QWidget* parent);

    // The field's text: the short names ticked joined by "、", "无", or the
    // empty text when not recorded.
    QString text() const;
    // Ticks what a field's text records; a text that does not read as
    // categories or "无" ticks nothing.
    void set_text(const QString& text);

signals:
    void changed();

private:
    void ticked(QCheckBox* box);
    void show_state();

    std::vector<QCheckBox*> categories_;
    QCheckBox* none_ = nullptr;
    QLabel* state_ = nullptr;
};

}  // namespace heheng
