/*
 * Checks when the program asks about unsaved work in the formula being edited, and what each
 * answer leads to. Loading, starting a new formula and closing the window share one table of
 * commands, which is run against every save answer and against several states of the draft. Import
 * and save-all are tested apart, since they store some work on their own before they ask. Each
 * check looks at the boxes shown, the names stored on disk and the draft that is left.
 */
#include <functional>

#include "library_ui_fixture.h"

using namespace heheng;

using Kind = ScriptedDialogs::Kind;
using SaveAnswer = Dialogs::SaveAnswer;

// The workbench over the stored formulas A, B and C, editing a formula 草稿
// that has changes no save has stored.
class UnsavedDraftTest : public LibraryUiTest {
protected:
    using Shown = ScriptedDialogs::Shown;

    // The record of shown boxes is cleared last, so a test counts only what its own command brings
    // up.
    void open_with_unsaved_draft() {
        open_with_formulas();
        create_formula(QStringLiteral("草稿"));
        add_by_double_click(QStringLiteral("小麦粉"), QStringLiteral("100"));
        ASSERT_FALSE(draft().saved());
        dialogs_->clear();
    }
    // The commands that replace the formula being edited or end the window,
    // and whether each went on.
    struct Command {
        const char* what;
        std::function<void()> run;
        // Call it after run. It looks at the effect, the name of the draft or the visibility of
        // the window, and not at a return value.
        std::function<bool()> went_on;
    };
    // The tests go through these by index and take index 2 for closing the window, so the order
    // and the number of entries matter to them.
    std::vector<Command> commands_over_the_draft() {
        return {
            {"load from the list",
             [this] { double_click_row(find<QTableView>(QStringLiteral("formula_list_tree")), 1); },
             [this] { return draft().name() == QStringLiteral("B"); }},
            {"new formula",
             [this] {
                 queue_new_formula(QStringLiteral("新配方"));
                 commands().new_formula();
                 // After a cancelled save question the dialog for the new formula never opens; its
                 // handler must not stay queued for the next dialog.
                 dialogs_->handlers.clear();
             },
             [this] { return draft().name() == QStringLiteral("新配方"); }},
            {"closing the window", [this] { app_->close(); }, [this] { return !app_->isVisible(); }},
        };
    }
    std::vector<Shown> save_questions() const { return dialogs_->of_kind(Kind::SaveQuestion); }
};

TEST_F(UnsavedDraftTest, LoadNewAndCloseAskToSaveFirstAndGoOnOnlyAfterASaveOrDontSave) {
    const struct {
        SaveAnswer answer;
        bool stored;   // 草稿 reaches formulas.txt
        bool goes_on;  // the command is carried out
    } answers[] = {
        {SaveAnswer::Save, true, true},
        {SaveAnswer::DontSave, false, true},
        {SaveAnswer::Cancel, false, false},
    };
    // Every command meets every answer, nine runs, each on a newly opened workbench, because a run
    // may replace the draft or close the window.
    for (size_t i = 0; i < 3; ++i) {
        for (const auto& a : answers) {
            open_with_unsaved_draft();
            const Command command = commands_over_the_draft()[i];
            SCOPED_TRACE(std::string(command.what) + " / answer " +
                         std::to_string(static_cast<int>(a.answer)));
            // Empties the captured output, so a closing message found later comes from this
            // command.
            console.clear();
            dialogs_->save_answers.push_back(a.answer);
            command.run();
            const auto asked = save_questions();
            ASSERT_EQ(asked.size(), 1u);
            EXPECT_EQ(dialogs_->shown.front().kind, Kind::SaveQuestion);  // before anything else
            EXPECT_EQ(asked[0].title, QStringLiteral("确认"));
            EXPECT_EQ(asked[0].text, QStringLiteral("当前配方 '草稿' 尚未保存，是否保存？"));
            EXPECT_EQ(stored_names().contains(QStringLiteral("草稿")), a.stored);
            EXPECT_EQ(command.went_on(), a.goes_on);
            EXPECT_EQ(console.contains(QStringLiteral("[主程序] 正在关闭程序...")), a.goes_on && i == 2);
            // After Cancel the draft must be untouched: same name, same single line, still
            // unsaved.
            if (!a.goes_on) {
                EXPECT_EQ(draft().name(), QStringLiteral("草稿"));
                EXPECT_EQ(draft().lines().size(), 1u);
                EXPECT_FALSE(draft().saved());
            }
        }
    }
}

TEST_F(UnsavedDraftTest, NothingIsAskedWithoutUnsavedChangesAndAFailedSaveStopsTheCommand) {
    const struct {
        const char* what;
        std::function<void()> prepare;
        // Also the expected value of has_unsaved_changes, which is checked before the command
        // runs.
        bool asks;
    } states[] = {
        {"no formula", [] {}, false},
        {"an output weight typed before any formula", [this] { type_output_weight(QStringLiteral("50")); },
         false},
        {"a saved formula",
         [this] {
             create_formula(QStringLiteral("草稿"));
             add_by_double_click(QStringLiteral("小麦粉"), QStringLiteral("100"));
             // Stores the draft here, so a question asked later would be one too many.
             ASSERT_TRUE(commands().save_current_formula());
         },
         false},
        // Asked, but an empty formula cannot be saved: the command stops.
        {"a named formula whose lines were all deleted",
         [this] {
             create_formula(QStringLiteral("草稿"));
             add_by_double_click(QStringLiteral("小麦粉"), QStringLiteral("100"));
             // Deletes the only line. The formula keeps its name and still counts as unsaved,
             // though there is nothing a save could store.
             click_row(lines_view(), 0);
             workbench().delete_formula_ingredient();
         },
         true},
    };
    for (size_t i = 0; i < 3; ++i) {
        for (const auto& s : states) {
            open_with_formulas();
            s.prepare();
            ASSERT_EQ(draft().has_unsaved_changes(), s.asks);
            const Command command = commands_over_the_draft()[i];
            SCOPED_TRACE(std::string(command.what) + " / " + s.what);
            dialogs_->clear();
            dialogs_->answers = {true};  // a saved formula's lines are replaced after asking
            // Save is ready in every state but used only where the question comes up; for the
            // emptied formula that save fails, and the command must not go on.
            dialogs_->save_answers = {SaveAnswer::Save};
            command.run();
            EXPECT_EQ(save_questions().size(), s.asks ? 1u : 0u);
            EXPECT_EQ(command.went_on(), !s.asks);
            if (s.asks) {
                EXPECT_EQ(dialogs_->last().text, QStringLiteral("当前配方为空，无法保存"));
            }
        }
    }
}

TEST_F(UnsavedDraftTest, TheImportAsksOnlyAboutWorkItsAutomaticSaveDidNotStore) {
    // Lines under a name: saved without asking, then the file is asked for.
    open_with_unsaved_draft();
    // No file name is queued, so the dialog asking for the file is the last box of this import.
    QTest::mouseClick(find<QPushButton>(QStringLiteral("import_formula_button")), Qt::LeftButton);
    EXPECT_TRUE(save_questions().empty());
    EXPECT_EQ(dialogs_->last().kind, Kind::OpenFile);
    EXPECT_TRUE(stored_names().contains(QStringLiteral("草稿")));

    // No lines to save automatically: the question comes first.
    for (const SaveAnswer answer : {SaveAnswer::Cancel, SaveAnswer::DontSave}) {
        // Each pass needs exactly one line to delete: the first finds the one from the opening,
        // the second the one added at the end of the loop.
        click_row(lines_view(), 0);
        workbench().delete_formula_ingredient();
        ASSERT_TRUE(draft().has_unsaved_changes());
        dialogs_->clear();
        dialogs_->save_answers.push_back(answer);
        QTest::mouseClick(find<QPushButton>(QStringLiteral("import_formula_button")), Qt::LeftButton);
        ASSERT_EQ(save_questions().size(), 1u);
        EXPECT_EQ(save_questions()[0].text, QStringLiteral("当前配方 '草稿' 尚未保存，是否保存？"));
        EXPECT_EQ(dialogs_->of_kind(Kind::OpenFile).size(), answer == SaveAnswer::DontSave ? 1u : 0u);
        add_by_double_click(QStringLiteral("小麦粉"), QStringLiteral("100"));
    }
}

TEST_F(UnsavedDraftTest, SaveAllSaysWhenTheFormulaBeingEditedIsNotSavedAndOffersToSaveIt) {
    for (const bool yes : {false, true}) {
        SCOPED_TRACE(yes);
        open_with_unsaved_draft();
        MainWindow& app = *app_;
        // With the file gone, finding it again afterwards proves that save-all wrote it.
        QFile::remove(path(QStringLiteral("swyycf.txt")));
        QStringList stored_when_asked;
        // Notes the stored names at the moment the box appears, which shows that 草稿 was not stored
        // before the question was answered.
        dialogs_->on_shown = [&](const Shown&) { stored_when_asked = stored_names(); };
        dialogs_->answers.push_back(yes);
        app.save_all_data();
        // The callback refers to a variable of this pass and has to be removed before that
        // variable goes.
        dialogs_->on_shown = nullptr;
        ASSERT_EQ(dialogs_->shown.size(), 1u);
        EXPECT_EQ(dialogs_->last().kind, Kind::Question);
        EXPECT_EQ(dialogs_->last().title, QStringLiteral("确认"));
        EXPECT_EQ(dialogs_->last().text,
                  QStringLiteral("食材数据和配方库已保存。\n当前配方 '草稿' 尚未保存，是否现在保存？"));
        // Both files were written before the question.
        EXPECT_EQ(read_file(QStringLiteral("swyycf.txt")), sample_ingredient_file());
        EXPECT_EQ(stored_when_asked,
                  (QStringList{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")}));
        EXPECT_EQ(stored_names().contains(QStringLiteral("草稿")), yes);
        EXPECT_EQ(draft().saved(), yes);
    }

    // A saved formula: the box stays as it was.
    dialogs_->clear();
    // The last pass answered yes, so the draft is saved by now; swapping the two passes would
    // break this part.
    app_->save_all_data();
    ASSERT_EQ(dialogs_->shown.size(), 1u);
    EXPECT_EQ(dialogs_->last().kind, Kind::Information);
    EXPECT_EQ(dialogs_->last().text, QStringLiteral("所有数据已保存!"));
}
