#include <QPushButton>
#include <QTest>

#include "library/ui/change_impact_dialog.h"
#include "support/ui_fixture.h"
#include "users/test_print.h"

using namespace heheng;

// The report's proposed file name carries the food's name made safe: a
// food name may hold a "/" or a line break, which must not pick the folder
// or break the name.
TEST_F(UiTest, ChangeImpactReportProposesASafeFileName) {
    const struct {
        QString food;
        QString proposed;
    } cases[] = {
        {QStringLiteral("黄油"), QStringLiteral("变更影响_黄油")},
        {QStringLiteral("牛奶/脱脂"), QStringLiteral("变更影响_牛奶_脱脂")},
        {QStringLiteral("..\\..\\盐"), QStringLiteral("变更影响_____盐")},
        {QStringLiteral("糖\r\n"), QStringLiteral("变更影响_糖")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.food.toStdString());
        ChangeImpactDialog dialog(c.food, {}, nullptr);
        dialogs_->clear();
        QTest::mouseClick(dialog.findChild<QPushButton*>(QStringLiteral("change_impact_export")),
                          Qt::LeftButton);
        ASSERT_EQ(dialogs_->shown.size(), 1u);  // the save dialog, cancelled
        EXPECT_EQ(dialogs_->last_proposed_name, c.proposed);
    }
}
