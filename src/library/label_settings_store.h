#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

#include "common/file_state.h"
#include "common/json_text.h"
#include "common/shared_file_lock.h"
#include "formula/label_settings.h"

namespace heheng {

// The label settings of one stored formula that both this copy and another
// copy of the program changed: as this copy's change would make them and as
// the other copy left them (nullopt: none).
struct LabelSettingsConflict {
    QString name;
    std::optional<LabelSettings> mine;
    std::optional<LabelSettings> theirs;
    bool had_before = false;  // whether this copy's last read had settings of the name
};

// The label settings of the stored formulas: label_settings.json beside
// formulas.txt, one JSON object whose members are formula names, each an
// object of that formula's settings. formulas.txt keeps its format.
//
// Members that this program does not know, of the document and of each
// formula's object, survive every write: a formula's object is changed
// member by member. A file that cannot be read is set aside before it is
// replaced. Every write happens under the file's lock; when another copy
// wrote the file since this copy last read or wrote it, the change goes into
// the file as it now is, formula by formula: settings that put() changes
// and that the other copy changed too are written only as the resolver
// answers (as FormulaLibrary::change does), while rename() and remove()
// follow a formula that is renamed or deleted already and take the settings
// as the file now holds them. A change that changes nothing writes nothing.
class LabelSettingsStore {
public:
    explicit LabelSettingsStore(QString file);

    // label_settings.json in the folder of `formula_file`.
    static QString file_beside(const QString& formula_file);

    using ConflictResolver = std::function<ConflictAnswer(const std::vector<LabelSettingsConflict>&)>;
    void set_conflict_resolver(ConflictResolver resolver) { resolver_ = std::move(resolver); }

    const QString& file() const { return file_; }
    // Reads the file as already read; a missing or empty file holds no
    // settings. Answers why it could not be read (the console line
    // "加载标签设置失败: {error}"; no settings are held then), or an empty text.
    QString load(const FileContents& contents);

    bool contains(const QString& name) const;
    // The settings of a formula; the defaults when it has none.
    LabelSettings settings(const QString& name) const;

    // Each answers nullopt when written (or when there was nothing to
    // write), otherwise the text to show: "保存标签设置失败: {error}" (also
    // on the console) or the conflict text.
    std::optional<QString> put(const QString& name, const LabelSettings& settings);
    // The settings of `old_name` go to `new_name` (at the end of the file);
    // settings that `new_name` had are dropped, as they belonged to no
    // stored formula.
    std::optional<QString> rename(const QString& old_name, const QString& new_name);
    std::optional<QString> remove(const QStringList& names);

private:
    // Applies `edit` to the document (this copy's, or the file's as another
    // copy left it) and writes it; `names` are the formulas it may change,
    // and `may_conflict` says whether the other copy's changes of them count.
    std::optional<QString> change(const QStringList& names, bool may_conflict,
                                  const std::function<void(ordered_json&)>& edit);
    // Writes a document under the held lock; the error text on failure.
    std::optional<QString> write(const ordered_json& doc);

    QString file_;
    ConflictResolver resolver_;
    FileState state_;
    ordered_json doc_ = ordered_json::object();
    bool unreadable_ = false;
};

// The settings that a formula's object holds: members of the wrong kind,
// and a width or surface that is not a positive number, read as absent.
LabelSettings label_settings_from_json(const ordered_json& entry);
// Writes the settings into a formula's object: the known members set in
// their places (new ones at the end), those without a value removed, every
// other member left as it is. A value that is not an object becomes one.
void write_label_settings_json(const LabelSettings& settings, ordered_json* entry);

// The refusal when a conflict was not answered: one line per formula,
// "配方 '{name}' 的标签设置已被其他用户修改" (删除 / 添加), then "未写入您的修改。".
QString label_settings_conflict_text(const std::vector<LabelSettingsConflict>& conflicts);

}  // namespace heheng
