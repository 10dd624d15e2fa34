/*
 * Tests the formula draft as the state behind an editor: its lines, the input total and output
 * weight kept as texts, the saved flag, the sort, the nutrition figures and the 100 g check. Most
 * tests are tables of steps whose lambdas act on a draft. In the editing session and the signal
 * test one draft runs through all steps, so each expected value builds on the steps before it and
 * their order must be kept.
 */
#include <gtest/gtest.h>

#include <functional>

#include "common/number_text.h"
#include "formula/formula_draft.h"
#include "formula_fixtures.h"

using namespace heheng;

using heheng::FormulaDraft;

namespace {

// The six values are per 100 g. Protein, fat and carbohydrate are 10, 30 and 50, so 100 g of it
// bring 90 g to the 100 g check.
FieldMap flour() {
    return make_record(QStringLiteral("小麦粉"), {"10", "30", "0", "50", "0", "0"});
}
FieldMap salt() {
    return make_record(QStringLiteral("食盐"), {"0", "0", "0", "0", "0", "39311"});
}

// One step of an editing session: what is done to the draft, then the
// redraw (when `redraw`), and the texts and flag that the workbench shows.
struct Step {
    const char* what;
    std::function<void(FormulaDraft&)> action;
    bool redraw;
    const char* input;
    const char* output;
    bool saved;
};

// The draft lives across the steps. With `redraw` false the texts show what the action alone left
// behind; with it true the output weight has also been adjusted to the new input total.
void run_steps(const std::vector<Step>& steps) {
    FormulaDraft draft;
    for (const Step& s : steps) {
        s.action(draft);
        if (s.redraw) draft.apply_redraw_totals();
        EXPECT_EQ(draft.input_total_text(), QString::fromUtf8(s.input)) << s.what;
        EXPECT_EQ(draft.output_weight_text(), QString::fromUtf8(s.output)) << s.what;
        EXPECT_EQ(draft.saved(), s.saved) << s.what;
    }
}

}  // namespace

TEST(FormulaDraft, RedrawMovesTheOutputWeightWithTheInputTotalAndTracksTheSavedFlag) {
    run_steps({
        {"new formula", [](FormulaDraft& d) { d.start_new(QStringLiteral("曲奇")); }, true, "0", "0", true},
        {"first line follows the input",
         [](FormulaDraft& d) { d.add_or_replace(QStringLiteral("小麦粉"), flour(), 200); }, true, "200.0",
         "200.0", false},
        {"typed output weight", [](FormulaDraft& d) { d.set_output_weight_text(QStringLiteral("180")); },
         false, "200.0", "180", false},
        {"saved", [](FormulaDraft& d) { d.set_saved(true); }, false, "200.0", "180", true},
        {"a line keeps the loss of 20 g",
         [](FormulaDraft& d) { d.add_or_replace(QStringLiteral("食盐"), salt(), 1.5); }, true, "201.5",
         "181.5", false},
        {"a new amount replaces the old",
         [](FormulaDraft& d) { d.add_or_replace(QStringLiteral("食盐"), salt(), 5); }, true, "205.0", "185.0",
         false},
        {"a loss larger than the input ends at 0, which becomes the input",
         [](FormulaDraft& d) { d.set_amount(0, 10); }, true, "15.0", "15.0", false},
        {"sort keeps the flag",
         [](FormulaDraft& d) {
             // Set first because the step before left the flag false, and only a true flag can
             // show that sorting keeps it.
             d.set_saved(true);
             d.set_sort(QStringLiteral("用量(g)"), true);
         },
         false, "15.0", "15.0", true},
        {"an output of 0 becomes the input",
         [](FormulaDraft& d) { d.set_output_weight_text(QStringLiteral("0")); }, true, "15.0", "15.0", true},
        {"removing a line keeps the loss",
         [](FormulaDraft& d) {
             // The loss is now 15 - 12 = 3, so taking out the 5 g of salt leaves 10 in and 7 out.
             d.set_output_weight_text(QStringLiteral("12"));
             d.remove_lines({QStringLiteral("食盐")});
         },
         true, "10.0", "7.0", false},
        {"unreadable output counts as 0",
         [](FormulaDraft& d) { d.set_output_weight_text(QStringLiteral(".")); }, true, "10.0", "10.0", false},
        {"a refreshed copy keeps the flag",
         [](FormulaDraft& d) {
             // The flag is raised again so that the step can show that a refresh leaves it.
             // `refresh_lines` returns whether the formula has a line of that name.
             d.set_saved(true);
             EXPECT_TRUE(d.refresh_lines(QStringLiteral("小麦粉"), flour()));
             EXPECT_FALSE(d.refresh_lines(QStringLiteral("黄油"), flour()));
         },
         true, "10.0", "10.0", true},
        {"taken-over totals are kept by the redraw",
         [](FormulaDraft& d) {
             std::vector<FormulaLine> lines = d.lines();
             // The draft gets its own lines back with new totals. The redraw must take 10.0 and
             // 8.0 as the new starting point and not bring back the old loss of 0.
             d.take_over(lines, QStringLiteral("10.0"), QStringLiteral("8.0"));
         },
         true, "10.0", "8.0", true},
        {"removing every line", [](FormulaDraft& d) { d.remove_lines({QStringLiteral("小麦粉")}); }, true,
         "0", "0", false},
        {"a new formula is saved and forgets the sort",
         [](FormulaDraft& d) {
             d.start_new(QStringLiteral("面包"));
             // Relies on the sort set earlier in this session; on a draft that was never sorted
             // these checks would prove nothing.
             EXPECT_FALSE(d.sort_column().has_value());
             EXPECT_FALSE(d.sort_reverse());
             EXPECT_EQ(d.name(), QStringLiteral("面包"));
             EXPECT_EQ(d.name_text(), QStringLiteral("面包"));
         },
         true, "0", "0", true},
    });
}

// The two lines of the same name differ in amount, 100 and 30, so the amount left tells which one
// was removed.
TEST(FormulaDraft, RemovingTakesTheLastLineOfEachName) {
    FormulaDraft draft;
    FormulaLine twice = make_line(QStringLiteral("小麦粉"), {"10", "30", "0", "50", "0", "0"}, 30);
    draft.add_or_replace(QStringLiteral("小麦粉"), flour(), 100);
    draft.add_or_replace(QStringLiteral("食盐"), salt(), 1);
    std::vector<FormulaLine> lines = draft.lines();
    lines.push_back(twice);
    // `add_or_replace` would change the existing line of that name, so the second one can only be
    // brought in by handing over the whole list.
    draft.take_over(lines, draft.input_total_text(), draft.output_weight_text());
    // The lookup finds the first of the two lines, the removal below takes the last. An unknown
    // name gives -1.
    EXPECT_EQ(draft.find_line(QStringLiteral("小麦粉")), 0);
    EXPECT_EQ(draft.find_line(QStringLiteral("黄油")), -1);

    draft.remove_lines({QStringLiteral("小麦粉")});
    ASSERT_EQ(draft.lines().size(), 2u);
    EXPECT_EQ(draft.lines()[0].amount, Number::of_double(100));
    EXPECT_EQ(draft.lines()[1].name, QStringLiteral("食盐"));
}

namespace {

// The signals of a draft as texts, in the order they came: "lines" (reset),
// "lines 0,2" (changed in place), the field's name, "figures", "check 105.9".
QStringList* record_signals(FormulaDraft& draft, QStringList* out) {
    // The lambdas keep the plain pointer, so the list must exist for as long as the draft can
    // emit.
    QObject::connect(&draft, &FormulaDraft::lines_reset, [out] { *out << QStringLiteral("lines"); });
    QObject::connect(&draft, &FormulaDraft::lines_changed, [out](const std::vector<int>& lines) {
        QStringList indices;
        for (int i : lines) indices << QString::number(i);
        *out << QStringLiteral("lines ") + indices.join(QLatin1Char(','));
    });
    QObject::connect(&draft, &FormulaDraft::field_changed, [out](FormulaDraft::Field field) {
        // Indexed by the value of the enumerator, so the names must stand in the order of
        // `FormulaDraft::Field`.
        const char* names[] = {"Name", "NameText", "Totals", "Saved", "Sort"};
        *out << QString::fromLatin1(names[static_cast<int>(field)]);
    });
    QObject::connect(&draft, &FormulaDraft::nutrition_changed, [out] { *out << QStringLiteral("figures"); });
    QObject::connect(&draft, &FormulaDraft::plausibility_failed,
                     [out](double sum) { *out << QStringLiteral("check ") + fixed_text(sum, 1); });
    return out;
}

}  // namespace

// Every change says what it touched, and only that; the nutrition table
// the draft hands out is always the one of its lines and output weight.
TEST(FormulaDraft, EachChangeSignalsWhatItTouched) {
    FormulaDraft draft;
    QStringList seen;
    record_signals(draft, &seen);
    // Amounts of 90 and 2 give the input of 92 passed to the check. The flour alone has 9 + 27 +
    // 45 = 81 g, or 108.0 per 100 g at an output of 75, and the salt brings it to 109.0. "Saved"
    // appears only when the flag flips, so the second line added does not repeat it.
    const struct {
        const char* what;
        std::function<void(FormulaDraft&)> action;
        // Plain `signals` is a macro in Qt's headers and cannot serve as a name, hence the
        // underscore.
        const char* signals_;  // joined by "|"
    } steps[] = {
        {"a new formula", [](FormulaDraft& d) { d.start_new(QStringLiteral("曲奇")); },
         "lines|figures|Name|NameText"},
        {"a line added", [](FormulaDraft& d) { d.add_or_replace(QStringLiteral("小麦粉"), flour(), 100); },
         "lines|figures|Saved"},
        {"a second line", [](FormulaDraft& d) { d.add_or_replace(QStringLiteral("食盐"), salt(), 1); },
         "lines|figures"},
        {"a food added again changes its line",
         [](FormulaDraft& d) { d.add_or_replace(QStringLiteral("小麦粉"), flour(), 90); }, "lines 0|figures"},
        {"a new amount", [](FormulaDraft& d) { d.set_amount(1, 2); }, "lines 1|figures"},
        {"the totals follow the lines", [](FormulaDraft& d) { d.update_totals(); }, "Totals|figures"},
        {"a redraw without a change", [](FormulaDraft& d) { d.update_totals(); }, ""},
        {"a typed output weight", [](FormulaDraft& d) { d.set_output_weight_text(QStringLiteral("75")); },
         "Totals|figures"},
        {"the same text again", [](FormulaDraft& d) { d.set_output_weight_text(QStringLiteral("75")); }, ""},
        {"a failed 100 g check sets the output weight back",
         [](FormulaDraft& d) { EXPECT_FALSE(d.apply_100g_check(Number::of_double(92), 75)); },
         "check 109.0|Totals|figures"},
        {"a food listed twice is refreshed in both lines",
         [](FormulaDraft& d) {
             std::vector<FormulaLine> lines = d.lines();
             lines.push_back(lines.front());
             d.take_over(lines, d.input_total_text(), d.output_weight_text());
             EXPECT_TRUE(d.refresh_lines(QStringLiteral("小麦粉"), flour()));
         },
         "lines|Totals|figures|lines 0,2|figures"},
        {"a food the formula lacks",
         [](FormulaDraft& d) { EXPECT_FALSE(d.refresh_lines(QStringLiteral("黄油"), flour())); }, ""},
        {"name, shown name, saved flag and sort",
         [](FormulaDraft& d) {
             d.set_name(QStringLiteral("面包"));
             d.set_name_text(QStringLiteral("面包"));
             d.set_saved(true);
             d.set_sort(QStringLiteral("用量(g)"), true);
             // The second, equal call must not signal, so "Sort" is expected once.
             d.set_sort(QStringLiteral("用量(g)"), true);
         },
         "Name|NameText|Saved|Sort"},
        {"lines removed", [](FormulaDraft& d) { d.remove_lines({QStringLiteral("食盐")}); },
         "lines|figures|Saved"},
    };
    for (const auto& step : steps) {
        // Cleared before the action, so signals of the previous step are not counted again.
        seen.clear();
        step.action(draft);
        EXPECT_EQ(seen.join(QLatin1Char('|')), QString::fromUtf8(step.signals_)) << step.what;
        // Compared with a table computed afresh after each step, which catches figures kept from
        // an earlier state even when the signals are right.
        EXPECT_EQ(draft.nutrition_rows(), compute_nutrition_table(draft.lines(), draft.output_weight_text()))
            << step.what;
        EXPECT_EQ(draft.missing_data().size(), missing_label_data(draft.lines()).size()) << step.what;
    }
}

TEST(FormulaDraft, The100gCheckReadsTheLinesLabelValues) {
    FormulaDraft draft;
    // 100 g with 10 g protein, 30 g fat and 50 g carbohydrate.
    draft.add_or_replace(QStringLiteral("小麦粉"), flour(), 100);
    // The arguments are the input total and the output weight: 90 g in 95 g is 94.7 per 100 g.
    // Against 85 g the same lines give 105.9, which fails.
    const Per100gPlausibility passed = draft.check_100g(100, 95);
    EXPECT_TRUE(passed.passed);
    EXPECT_EQ(fixed_text(passed.sum, 1), QStringLiteral("94.7"));
    const Per100gPlausibility failed = draft.check_100g(100, 85);
    EXPECT_FALSE(failed.passed);
    EXPECT_EQ(fixed_text(failed.sum, 1), QStringLiteral("105.9"));
}

TEST(FormulaDraft, The100gCheckWaitsWhileALineIsAboveTheAmountLimit) {
    FormulaDraft draft;
    draft.add_or_replace(QStringLiteral("小麦粉"), flour(), 100);
    draft.add_or_replace(QStringLiteral("食盐"), salt(), 1e17);
    // So large an amount against an output of 100 would be far from plausible. The check passes
    // with a sum of exactly 0 because it does not judge the lines at all.
    const Per100gPlausibility r = draft.check_100g(1e17 + 100, 100);
    EXPECT_TRUE(r.passed);
    EXPECT_EQ(r.sum, 0.0);
}

TEST(FormulaDraft, UnsavedChangesNeedTheFlagAndMoreThanAnEmptyFormulaWithoutName) {
    // An unsaved change needs a false flag together with either lines or a name. Losing all its
    // lines therefore still counts for a named formula.
    struct Case {
        const char* what;
        std::function<void(FormulaDraft&)> make;
        bool unsaved;
    };
    const Case cases[] = {
        {"at start", [](FormulaDraft&) {}, false},
        {"an output weight typed before any formula",
         [](FormulaDraft& d) {
             d.set_output_weight_text(QStringLiteral("50"));
             // The flag is lowered by hand to show that it is not enough on its own: there are no
             // lines and no name to lose.
             d.set_saved(false);
         },
         false},
        {"a new formula", [](FormulaDraft& d) { d.start_new(QStringLiteral("曲奇")); }, false},
        {"a named formula whose lines were all removed",
         [](FormulaDraft& d) {
             d.start_new(QStringLiteral("曲奇"));
             d.add_or_replace(QStringLiteral("小麦粉"), flour(), 100);
             d.remove_lines({QStringLiteral("小麦粉")});
         },
         true},
        {"a line added",
         [](FormulaDraft& d) {
             d.start_new(QStringLiteral("曲奇"));
             d.add_or_replace(QStringLiteral("小麦粉"), flour(), 100);
         },
         true},
        {"saved afterwards",
         [](FormulaDraft& d) {
             d.start_new(QStringLiteral("曲奇"));
             d.add_or_replace(QStringLiteral("小麦粉"), flour(), 100);
             d.set_saved(true);
         },
         false},
    };
    for (const Case& c : cases) {
        // A new draft for each case, so here the order of the table does not matter.
        FormulaDraft draft;
        c.make(draft);
        EXPECT_EQ(draft.has_unsaved_changes(), c.unsaved) << c.what;
    }
}
