/*
 * Drives the formula commands while formulas.txt cannot be written, and checks that the write
 * error is shown and that the store and the list stay as they were. Both tests open the window and
 * copy the store first, then put a folder in the file's place, queue the replies for the dialogs
 * and compare the recorded boxes with the expected sequence. In the first test one window serves a
 * table of commands in turn, so a case that changed the store or the draft would also upset the
 * cases after it.
 */
#include <QDir>
#include <QFile>
#include <functional>

#include "library_ui_fixture.h"

using namespace heheng;

using Kind = ScriptedDialogs::Kind;

class FailedStoreWriteTest : public LibraryUiTest {
protected:
    // The boxes shown since the last clear: their kinds, and the texts of
    // the errors and the successes.
    std::vector<std::pair<Kind, QString>> boxes() const {
        std::vector<std::pair<Kind, QString>> out;
        for (const auto& s : dialogs_->shown) {
            // Other kinds get an empty text, so a question compares as {Question, ""} whatever its
            // wording, while an outcome must match to the letter.
            const bool texted = s.kind == Kind::Error || s.kind == Kind::Information;
            out.emplace_back(s.kind, texted ? s.text : QString());
        }
        return out;
    }
    // Makes every later write of formulas.txt fail: a folder takes its place.
    QString break_the_store_file() {
        // The file has to go first: mkdir fails while a file of the same name exists.
        EXPECT_TRUE(QFile::remove(path(QStringLiteral("formulas.txt"))));
        EXPECT_TRUE(QDir(dir_->path()).mkdir(QStringLiteral("formulas.txt")));
        // Saving an empty store to the blocked path gives the very message that the commands
        // should show. If the write succeeded after all, the result is an empty text.
        FormulaStore probe;
        return ::save_formulas(path(QStringLiteral("formulas.txt")), probe).value_or(QString());
    }
};

TEST_F(FailedStoreWriteTest, EveryCommandShowsOnlyTheErrorAndTheStoreStaysAsTheFileIs) {
    open_with_formulas();
    commands().load_formula(QStringLiteral("A"));
    add_by_double_click(QStringLiteral("白砂糖"), QStringLiteral("40"));
    const FormulaStore on_disk = library().store();
    const QString failed = break_the_store_file();
    // Stops when the path is still writable, since the cases below would then wait for an error
    // that cannot come.
    ASSERT_TRUE(failed.startsWith(QStringLiteral("保存配方数据失败: "))) << failed.toStdString();
    const std::pair<Kind, QString> error{Kind::Error, failed};
    const std::pair<Kind, QString> exec{Kind::Exec, QString()};
    const std::pair<Kind, QString> question{Kind::Question, QString()};

    struct Case {
        const char* what;
        std::function<void()> act;
        std::vector<std::pair<Kind, QString>> expected;
    };
    const Case cases[] = {
        {"save over the stored record",
         [&] {
             dialogs_->answers.push_back(true);
             commands().save_current_formula();
         },
         {question, error}},
        {"save as a new name",
         [&] {
             // The handler plays the user inside the modal dialog. A2 is not a stored name, so the
             // error follows the dialog with no question between.
             dialogs_->handlers.push_back([](QDialog* d) {
                 auto* entry = d->findChild<QLineEdit*>(QStringLiteral("save_as_entry"));
                 entry->setText(QStringLiteral("A2"));
                 QTest::keyClick(entry, Qt::Key_Return);
                 return d->result();
             });
             commands().save_formula_as();
         },
         {exec, error}},
        {"save as over a stored name",
         [&] {
             dialogs_->answers.push_back(true);
             dialogs_->handlers.push_back([](QDialog* d) {
                 auto* entry = d->findChild<QLineEdit*>(QStringLiteral("save_as_entry"));
                 // B is stored, so the overwrite question comes first and uses up the yes queued
                 // above; only then is the write tried.
                 entry->setText(QStringLiteral("B"));
                 QTest::keyClick(entry, Qt::Key_Return);
                 return d->result();
             });
             commands().save_formula_as();
         },
         {exec, question, error}},
        {"rename, which keeps its dialog open",
         [&] {
             dialogs_->handlers.push_back([](QDialog* d) {
                 type_and_confirm(d, QStringLiteral("A3"));
                 // The failed write leaves the dialog open, so the handler has no accepted result
                 // to pass on and ends it with Rejected.
                 EXPECT_TRUE(d->isVisible());
                 return QDialog::Rejected;
             });
             commands().rename_formula();
         },
         {exec, error}},
        {"delete",
         [&] {
             dialogs_->answers.push_back(true);
             dialogs_->handlers.push_back([](QDialog* d) {
                 auto* list = d->findChild<QTableView*>(QStringLiteral("delete_formula_list"));
                 click_row(list, 0);  // B: A is being edited
                 QTest::mouseClick(d->findChild<QPushButton*>(QStringLiteral("delete_formula_confirm")),
                                   Qt::LeftButton);
                 return d->result();
             });
             commands().delete_formula();
         },
         {exec, question, error}},
        {"the import's automatic save stops the import",
         [&] {
             // The draft has unsaved lines, and saving them fails before a file is asked for. The
             // path is queued all the same, so an import that went on would show up as an extra
             // OpenFile box.
             dialogs_->files.push_back(path(QStringLiteral("unused.csv")));
             commands().import_formula();
         },
         {error}},
        {"a modified ingredient lists only the formula being edited",
         [&] {
             // The draft takes the new value in memory, so the notice still names A after the
             // error. Nothing here puts the field back: a case added after this one would see the
             // changed ingredient.
             change_field(QStringLiteral("小麦粉"), QStringLiteral("蛋白质(g)"), QStringLiteral("20"));
             commands().update_formulas_with_updated_ingredient(QStringLiteral("小麦粉"));
         },
         {error,
          {Kind::Information, QStringLiteral("食材 [小麦粉] 信息已更新！\n\n以下配方已自动更新：\n• A")}}},
    };
    for (const Case& c : cases) {
        dialogs_->clear();
        c.act();
        EXPECT_EQ(boxes(), c.expected) << c.what;
        EXPECT_TRUE(library().store() == on_disk) << c.what;
        EXPECT_EQ(column_texts(find<QTableView>(QStringLiteral("formula_list_tree")), 0),
                  (QStringList{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")}))
            << c.what;
        EXPECT_EQ(draft().name(), QStringLiteral("A")) << c.what;
        // The save as and rename cases typed A2, B and A3; none of these names may reach the field
        // or the draft after a failed write.
        EXPECT_EQ(find<QLineEdit>(QStringLiteral("formula_name_entry"))->text(), QStringLiteral("A"))
            << c.what;
        EXPECT_FALSE(draft().saved()) << c.what;
        EXPECT_EQ(draft().lines().size(), 3u) << c.what;
    }
}

TEST_F(FailedStoreWriteTest, AnImportWhoseFormulaCannotBeStoredShowsNoSuccess) {
    open_with_formulas();
    const FormulaStore on_disk = library().store();
    const QString failed = break_the_store_file();
    const QString file = path(QStringLiteral("导入.csv"));
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("食物名称,用量(g)\n小麦粉,100\n");
    // Closing flushes the bytes, so that the import reads the whole file.
    f.close();
    dialogs_->clear();
    // One reply for each box that waits for one, in the order expected below: the file, a yes, and
    // the formula's name. The error that ends the list needs none.
    dialogs_->files.push_back(file);
    dialogs_->answers.push_back(true);
    dialogs_->texts.push_back(QStringLiteral("导入配方"));
    commands().import_formula();
    EXPECT_EQ(boxes(), (std::vector<std::pair<Kind, QString>>{{Kind::OpenFile, QString()},
                                                              {Kind::Question, QString()},
                                                              {Kind::TextInput, QString()},
                                                              {Kind::Error, failed}}));
    EXPECT_TRUE(library().store() == on_disk);
    EXPECT_EQ(column_texts(find<QTableView>(QStringLiteral("formula_list_tree")), 0),
              (QStringList{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")}));
    // The imported lines stay in the workbench, unsaved, for another try.
    EXPECT_EQ(draft().lines().size(), 1u);
    EXPECT_FALSE(draft().saved());
}
