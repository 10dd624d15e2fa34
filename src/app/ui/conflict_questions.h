#pragma once

#include <QObject>
#include <QString>

#include "common/shared_file_lock.h"

class QWidget;

namespace heheng {

class FormulaLibrary;
class IngredientRepository;

// The question of a command that met another copy's change of the same
// foods or formulas: both versions (the fields in which they differ), and
// the answers "保留我的修改", "采用对方的版本" and "取消". Installed as the
// conflict resolver of the ingredient table and of the stored formulas.
class ConflictQuestions : public QObject {
    Q_OBJECT

public:
    ConflictQuestions(IngredientRepository* ingredients, FormulaLibrary* formulas, QWidget* window);

    // True while a question is open: the data files are not read again
    // then, so that the answer meets the file as the question showed it.
    bool asking() const { return asking_; }

signals:
    // A question was answered: after 取消 the file still holds the other
    // copy's version, which the views are to show.
    void answered();

private:
    ConflictAnswer ask(const QString& text);

    QWidget* window_;
    bool asking_ = false;
};

}  // namespace heheng
