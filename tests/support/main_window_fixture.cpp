#include "support/main_window_fixture.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QElapsedTimer>

void MainWindowTest::SetUp() {
    AppDirTest::SetUp();
    HeHengApp::set_screen_size_provider([] { return QSize(1920, 1080); });
}

void MainWindowTest::TearDown() {
    app_.reset();
    HeHengApp::set_screen_size_provider(nullptr);
    HeHengApp::set_caps_lock_provider(nullptr);
    AppDirTest::TearDown();
}

HeHengApp& MainWindowTest::open_window(const QString& user, const QString& role) {
    app_ = std::make_unique<HeHengApp>(user, role);
    app_->resize(1400, 900);
    app_->show();
    QApplication::processEvents();
    return *app_;
}

void MainWindowTest::settle(int ms) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) {
        QApplication::processEvents(QEventLoop::AllEvents, 20);
        QTest::qWait(10);
    }
}

QStringList MainWindowTest::column_texts(QTableView* view, int column) {
    QStringList out;
    auto* m = view->model();
    for (int r = 0; r < m->rowCount(); ++r) out << m->index(r, column).data().toString();
    return out;
}

QByteArray sample_ingredient_file() {
    return QByteArrayLiteral(
        "食物名称\t食物产地\t数据来源\t食物分类\t能量(kJ)\t蛋白质(g)\t脂肪(g)\t饱和脂肪(g)\t碳水化合物(g)\t糖(g)\t钠(mg)\r\n"
        "小麦粉\t中国\t示例数据\t谷物\t100\t12.4\t1.7\t0.3\t71.5\t0.8\t3\r\n"
        "黄油\t中国\t示例数据\t油脂\t20.5\t0.5\t81.1\t51.4\t0.1\t0.1\t11\r\n"
        "白砂糖\t中国\t示例数据\t糖类\t3\t0\t0\t0\t99.9\t99.9\t0\r\n"
        "食盐\t中国\t示例数据\t调味品\t3\t0\t0\t0\t0\t0\t39311\r\n");
}
