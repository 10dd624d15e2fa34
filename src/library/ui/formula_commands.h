#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>

#include "library/formula_record.h"
#include "library/formula_store.h"

class QWidget;

namespace heheng {

class FormulaDraft;
class FormulaLibrary;
class IngredientRepository;

// The commands that move formulas between the formula being edited and the
// stored formulas: new, load, save, save as, rename, delete, export, the
// import template and import, and the refresh of the formulas after an
// ingredient was modified. Their boxes and dialogs stand over `window`. They
// change the draft and the library; the views follow those models' signals.
class FormulaCommands : public QObject {
    Q_OBJECT

public:
    FormulaCommands(FormulaDraft* draft, FormulaLibrary* library, const IngredientRepository* ingredients,
                    QString user, QWidget* window);

    // Before the formula being edited is replaced or the window closes: when
    // it has unsaved changes, asks 保存 / 不保存 / 取消. True when the caller
    // goes on (saved, not to be saved, or nothing unsaved).
    bool resolve_unsaved_draft();
    // "当前配方 '{name}' 尚未保存" ("当前配方尚未保存" without a name).
    QString unsaved_draft_text() const;

    void new_formula();
    void load_formula_dialog();
    void load_formula(const QString& formula_name);
    // True when the formula was stored and written.
    bool save_current_formula();
    void save_formula_as();
    void rename_formula();
    void load_formula_dialog_for_rename();
    // The rename dialog for a formula chosen in the selection dialog.
    void open_rename_dialog(const QString& current_name);
    void delete_formula();
    void load_formula_dialog_for_delete(const QString& exclude_formula);
    void export_formula();
    void download_import_template();
    void import_formula();
    // After an ingredient was modified and written: every line of the food
    // in the formula being edited and in the stored formulas takes the new
    // ingredient copy and its figures; a notice lists the formulas.
    void update_formulas_with_updated_ingredient(const QString& food_name);
    // The formula being edited takes its stored record again, after another
    // copy changed it; unsaved changes go only after a question.
    void reload_formula();

signals:
    // A refused name: the name entry takes the focus.
    void name_focus_requested();
    // Another copy changed (or removed: `removed`) the stored record of the
    // formula being edited since it was loaded or saved; the draft stays.
    void stored_formula_changed(const QString& name, bool removed);
    // The formula being edited was loaded, saved or started anew: it is in
    // step with its stored record.
    void stored_formula_in_step();

private:
    // Makes a change of the records under `names` and writes the store; a
    // failed write shows its error and puts those records back (false).
    bool change_formulas(const QStringList& names, const std::function<void(FormulaStore&)>& change);
    // True when a change of the store was written; otherwise shows its error.
    bool written(const std::optional<QString>& error);
    // What a stored record is built from: the name, the lines and output
    // weight of the formula being edited, the user, now, and the record
    // stored under the name (if any).
    RecordInput record_input(const QString& name) const;
    // The rename dialog of both forms: opened by the rename command for the
    // formula being edited (400x200), or for a chosen formula (400x220).
    void run_rename_dialog(const QString& current_name, bool chosen);
    // The import's automatic save of the formula being edited under `name`
    // (no sort keys); false when it failed, with *not_written set when the
    // store could not be written (its error was shown).
    bool auto_save_for_import(const QString& name, bool* not_written = nullptr);
    // Loads a stored formula into the draft (the checks and questions are
    // the caller's).
    void take_stored_formula(const QString& formula_name);
    // Notes the stored record of the draft's formula as it is now.
    void see_draft_record();
    // The record that a save of the draft under `name` was made on: the
    // one it was loaded or last saved as; nullptr for another name.
    const FormulaStore::Checkpoint* seen_record(const QString& name) const;
    // Whether the stored record of the draft's formula is no longer the one
    // it was loaded or last saved as.
    bool stored_record_changed() const;

    FormulaDraft* draft_;
    FormulaLibrary* library_;
    const IngredientRepository* ingredients_;
    QString user_;
    QWidget* window_;
    // The stored record of the draft's formula as it was loaded or last
    // saved (none noted: a new formula).
    FormulaStore::Checkpoint draft_seen_;
};

}  // namespace heheng
