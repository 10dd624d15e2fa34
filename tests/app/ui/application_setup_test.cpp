#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QFile>
#include <QMessageBox>
#include <clocale>
#include <cstring>

// The test program calls setup_application before the tests run, as main does.

TEST(ApplicationSetup, QtOwnButtonsSpeakChinese) {
    QMessageBox box(QMessageBox::Question, QStringLiteral("确认"), QStringLiteral("?"),
                    QMessageBox::Yes | QMessageBox::No | QMessageBox::Ok | QMessageBox::Cancel);
    EXPECT_EQ(box.button(QMessageBox::Yes)->text().remove(QLatin1Char('&')).left(1), QStringLiteral("是"));
    EXPECT_EQ(box.button(QMessageBox::No)->text().remove(QLatin1Char('&')).left(1), QStringLiteral("否"));
    EXPECT_TRUE(box.button(QMessageBox::Ok)->text().contains(QStringLiteral("确定")));
    EXPECT_TRUE(box.button(QMessageBox::Cancel)->text().contains(QStringLiteral("取消")));
    // From the program itself, not from a system that happens to have them.
    EXPECT_TRUE(QFile::exists(QStringLiteral(":/translations/qtbase_zh_CN.qm")));
}

TEST(ApplicationSetup, NumberLocaleIsC) {
    EXPECT_STREQ(std::setlocale(LC_NUMERIC, nullptr), "C");
}
