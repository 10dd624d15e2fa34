// A copy of the program's core for the test of several copies on one
// folder: it makes random commands on the data files of a folder and tells
// what it did on standard output.
//
//   heheng_shared_worker <folder> <id> <seed> <count>
//     makes <count> commands: adds, modifies, deletes and imports foods
//     (its own, and modifications of the shared 小麦粉 and 黄油), saves,
//     renames and deletes its own formulas, adds its own accounts and
//     changes their passwords. Then lists its own formulas
//     ("formula <name> <amount>") and accounts ("account <name>"); an
//     import, which the log does not record, tells each record it brought
//     ("imported" and the eleven fields, tab-separated).
//   heheng_shared_worker <folder> hold
//     takes the lock of swyycf.txt, says "holding" and waits to be killed.
#include <QCoreApplication>
#include <QDir>
#include <QRandomGenerator>
#include <QThread>
#include <cstdio>

#include "common/app_directory.h"
#include "common/json_text.h"
#include "common/shared_file_lock.h"
#include "ingredients/ingredient_change.h"
#include "ingredients/ingredient_repository.h"
#include "library/formula_library.h"
#include "library/formula_record.h"
#include "users/user_directory.h"

using namespace heheng;

namespace {

// Flushes after each line because piped output is buffered: "holding" would otherwise stay in the
// buffer, as that mode never reaches a normal exit.
void say(const QString& line) {
    std::fputs((line + QLatin1Char('\n')).toUtf8().constData(), stdout);
    std::fflush(stdout);
}

// `texts` runs parallel to COLUMNS(), with the name first and the protein sixth. A column added
// there needs an entry here, or texts[i] reads past the end. Only name and protein vary between
// the foods made here.
FieldMap food(const QString& name, int protein) {
    FieldMap record;
    const QStringList texts = {name,
                               QStringLiteral("中国"),
                               QStringLiteral("测试"),
                               QStringLiteral("谷物"),
                               QStringLiteral("100"),
                               QString::number(protein),
                               QStringLiteral("1"),
                               QStringLiteral("0.5"),
                               QStringLiteral("60"),
                               QStringLiteral("1"),
                               QStringLiteral("5")};
    for (qsizetype i = 0; i < COLUMNS().size(); ++i) record.set(COLUMNS()[i], Field(texts[i]));
    return record;
}

// The modify dialog's change of the first record of `name`.
IngredientChange modification(const IngredientTable& table, const QString& name, int protein,
                              const QString& user) {
    // find_first is negative for an unknown name, and the cast would turn that into a huge row, so
    // callers check that the food exists first.
    const size_t row = static_cast<size_t>(table.find_first(name));
    std::vector<Field> old_values;
    FieldMap new_values;
    for (const QString& column : COLUMNS()) {
        old_values.push_back(Field(table.text(row, column)));
        // The name stays out of new_values, so the change never renames the food. The other
        // columns are all listed, but only the protein gets a new value.
        if (column != COLUMNS()[0])
            new_values.set(column, Field(column == QStringLiteral("蛋白质(g)") ? QString::number(protein)
                                                                               : table.text(row, column)));
    }
    return IngredientChange::modification(name, old_values, new_values, user);
}

// Joins the JSON text by hand: an amount of 250 becomes one 小麦粉 line with 用量 250.0. The name goes
// in unescaped and the result is dereferenced unchecked, so a name must contain no quotes or
// backslashes.
JsonDocument formula(const QString& name, int amount) {
    return *json_read(QByteArray(R"({"name": ")") + name.toUtf8() +
                          R"(", "ingredients": [{"食物名称": "小麦粉", "用量": )" +
                          QByteArray::number(amount) + ".0}]}",
                      nullptr);
}

}  // namespace

// Exit codes: 2 for too few arguments, 3 when the lock is not acquired, 4 when a load fails, and 0
// once the commands are through, even if some were refused.
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 3) return 2;
    const QString folder = args[1];
    // Set before the stores are built, since UserDirectory is given no path, unlike the other two,
    // which get files in this folder.
    set_app_directory_override(folder);
    const QDir dir(folder);
    if (args[2] == QStringLiteral("hold")) {
        SharedFileLock lock(dir.filePath(QStringLiteral("swyycf.txt")));
        QString error;
        if (!lock.acquire(&error)) return 3;
        say(QStringLiteral("holding"));
        // The loop has no exit, so `lock` never goes out of scope and is held until the process
        // ends.
        for (;;) QThread::sleep(1);
    }
    if (args.size() < 5) return 2;
    const QString id = args[2];
    // The same seed gives the same series of numbers, but not always the same commands: the
    // choices also depend on the lists below, which grow only when a command succeeds. An argument
    // that is no number counts as 0, here and for `count`.
    QRandomGenerator random(args[3].toUInt());
    const int count = args[4].toInt();
    const QString user = QStringLiteral("worker") + id;

    IngredientRepository ingredients(dir.filePath(QStringLiteral("swyycf.txt")),
                                     dir.filePath(QStringLiteral("modification_log.txt")));
    FormulaLibrary formulas(dir.filePath(QStringLiteral("formulas.txt")));
    UserDirectory users;
    // A load that fails says why on the error output, which the test shows.
    for (const QString& failed : {ingredients.load(), formulas.load()}) {
        // Both loads have run by the first pass, because the braced list is evaluated beforehand.
        // An empty string means success.
        if (failed.isEmpty()) continue;
        std::fputs((failed + QLatin1Char('\n')).toUtf8().constData(), stderr);
        return 4;
    }

    // What this copy has made and may pick again. The lists normally change only after a success,
    // so a refused command leaves them alone; deleting a food is the exception, as it takes the
    // name off first.
    QStringList my_foods;
    QStringList my_formulas;
    QStringList my_accounts;
    int serial = 0;
    // One counter serves all kinds and also moves on when a command is refused, so a name never
    // repeats within a run: id 2 may give 食材2_1, then 配方2_2. The underscore keeps copies apart, as
    // in 食材1_11 and 食材11_1.
    auto fresh = [&](const QString& kind) {
        return kind + id + QLatin1Char('_') + QString::number(++serial);
    };
    // Prints only the first line of an error, so that a refusal takes one line of output.
    auto report = [&](const QString& what, bool ok, const QString& error) {
        say((ok ? QStringLiteral("ok ") : QStringLiteral("refused ")) + what +
            (ok ? QString() : QStringLiteral(": ") + error.split(QLatin1Char('\n')).first()));
    };
    for (int n = 0; n < count; ++n) {
        QString error;
        // The eight kinds are equally likely, but a kind that finds nothing to work on breaks
        // without output, so there can be fewer results than `count`.
        switch (random.bounded(8)) {
            case 0: {
                const QString name = fresh(QStringLiteral("食材"));
                const bool ok = ingredients.apply(
                    IngredientChange::addition(food(name, random.bounded(30)), user), &error);
                if (ok) my_foods << name;
                report(QStringLiteral("add ") + name, ok, error);
                break;
            }
            case 1: {
                // Their own foods, or the two that every worker changes.
                QStringList names = my_foods;
                names << QStringLiteral("小麦粉") << QStringLiteral("黄油");
                const QString name = names[random.bounded(int(names.size()))];
                // The two shared foods may be absent from the table, and modification() needs an
                // existing row.
                if (ingredients.table().find_first(name) < 0) break;
                // `report` takes `error` by reference, so it sees what apply wrote, in whatever
                // order the arguments are evaluated.
                report(QStringLiteral("modify ") + name,
                       ingredients.apply(modification(ingredients.table(), name, random.bounded(30), user),
                                         &error),
                       error);
                break;
            }
            case 2: {
                if (my_foods.isEmpty()) break;
                // Off the list whatever the outcome, so a food whose deletion is refused is not
                // picked again.
                const QString name = my_foods.takeAt(random.bounded(int(my_foods.size())));
                report(QStringLiteral("delete ") + name,
                       ingredients.apply(IngredientChange::deletion({name}, user), &error), error);
                break;
            }
            case 3: {
                // Imports are not logged: each imported record is told.
                const std::vector<FieldMap> records = {food(fresh(QStringLiteral("导入")), 3),
                                                       food(fresh(QStringLiteral("导入")), 4)};
                const bool ok = ingredients.apply(IngredientChange::import(records), &error);
                report(QStringLiteral("import"), ok, error);
                // A successful import prints three lines, its result and the two records; a
                // refused one prints only the result. The first field is taken as the name, which
                // food() sets first.
                for (const FieldMap& record : records) {
                    if (!ok) break;
                    QStringList fields;
                    for (const auto& entry : record.entries()) fields << field_text(entry.second);
                    say(QStringLiteral("imported\t") + fields.join(QLatin1Char('\t')));
                    my_foods << fields.first();
                }
                break;
            }
            case 4: {
                // Without formulas of its own the copy always makes a new name; otherwise it does
                // so half the time and else overwrites the first in the list.
                const QString name = my_formulas.isEmpty() || random.bounded(2)
                                         ? fresh(QStringLiteral("配方"))
                                         : my_formulas.first();
                // The upper bound is exclusive, so amounts run from 1 to 499.
                const JsonDocument record = formula(name, random.bounded(1, 500));
                const std::optional<QString> failed =
                    formulas.change({name}, [&](FormulaStore& s) { s.put(name, record); });
                // An overwritten formula is already listed; a second entry would print it twice at
                // the end.
                if (!failed && !my_formulas.contains(name)) my_formulas << name;
                report(QStringLiteral("save ") + name, !failed, failed.value_or(QString()));
                break;
            }
            case 5: {
                if (my_formulas.isEmpty()) break;
                const QString from = my_formulas.first();
                const QString to = fresh(QStringLiteral("改名"));
                // The list names the records that the callback touches: one for a save or a
                // delete, but both the old and the new name here.
                const std::optional<QString> failed = formulas.change({from, to}, [&](FormulaStore& s) {
                    s.rename_record(from, to, user, QStringLiteral("2025-03-01 09:30:15"));
                });
                // Replaced in place, so the renamed formula stays first and is the next to be
                // renamed or overwritten, while deletion works from the back.
                if (!failed) my_formulas.replace(0, to);
                report(QStringLiteral("rename ") + from, !failed, failed.value_or(QString()));
                break;
            }
            case 6: {
                if (my_formulas.isEmpty()) break;
                const QString name = my_formulas.last();
                const std::optional<QString> failed =
                    formulas.change({name}, [&](FormulaStore& s) { s.remove(name); });
                if (!failed) my_formulas.removeLast();
                report(QStringLiteral("delete formula ") + name, !failed, failed.value_or(QString()));
                break;
            }
            case 7: {
                if (my_accounts.isEmpty() || random.bounded(2)) {
                    const QString name = fresh(QStringLiteral("user"));
                    const UserOpResult result = users.add_user(Role::Admin, name, QStringLiteral("Passw0rd"));
                    if (result.success) my_accounts << name;
                    report(QStringLiteral("add account ") + name, result.success, result.message);
                } else {
                    // change_password wants an id, so the name is looked up first; an account that
                    // is not found is passed as an empty id and the outcome reported like any
                    // other.
                    const std::optional<UserRecord> account = users.get_user_by_username(my_accounts.first());
                    const UserOpResult result =
                        users.change_password(Role::Admin, account ? account->id : QString(), QString(),
                                              QStringLiteral("Passw0rd") + QString::number(n));
                    report(QStringLiteral("password ") + my_accounts.first(), result.success, result.message);
                }
                break;
            }
        }
    }
    for (const QString& name : my_formulas) {
        // Reads this copy's own store after its last command. A formula that is absent or has no
        // lines is told with "?" as its amount. The first line is enough, because formula() writes
        // just one ingredient.
        const JsonValue* record = formulas.store().get(name);
        const std::vector<StoredLineView> lines =
            record ? stored_lines(*record) : std::vector<StoredLineView>();
        say(QStringLiteral("formula ") + name + QLatin1Char(' ') +
            (lines.empty() ? QStringLiteral("?") : QString::number(lines.front().amount.value())));
    }
    for (const QString& name : my_accounts) say(QStringLiteral("account ") + name);
    return 0;
}
