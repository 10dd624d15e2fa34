#include <QApplication>
#include <QFileDialog>
#include <QSettings>
#include <QTimer>

#include "common/documents_folder.h"
#include "support/main_window_fixture.h"

using namespace heheng;

using Kind = ScriptedDialogs::Kind;

namespace {

class FileDialogsTest : public MainWindowTest {
protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        docs_ = std::make_unique<QTemporaryDir>();
        elsewhere_ = std::make_unique<QTemporaryDir>();
        set_documents_folder_override(docs_->path());
    }
    void TearDown() override {
        set_documents_folder_override(QString());
        MainWindowTest::TearDown();
    }
    // The folder in which the next save dialog starts.
    QString next_save_folder() {
        dialogs_->clear();
        log_tab().export_log();  // cancelled
        EXPECT_EQ(dialogs_->last().kind, Kind::SaveFile);
        return dialogs_->last_folder;
    }

    std::unique_ptr<QTemporaryDir> docs_;
    std::unique_ptr<QTemporaryDir> elsewhere_;
};

}  // namespace

// Open and save dialogs start in the user's Documents folder, not beside the
// program, and then in the folder last used, also in the next session.
TEST_F(FileDialogsTest, StartInDocumentsThenInTheFolderLastUsed) {
    open_window();
    const QString before =
        QDir(dir_->path()).entryList(QDir::AllEntries | QDir::Hidden).join(QLatin1Char(','));
    EXPECT_EQ(next_save_folder(), docs_->path());

    // A cancelled or refused dialog remembers nothing.
    dialogs_->files.push_back(path(QStringLiteral(".users.json")));
    log_tab().export_log();
    EXPECT_EQ(dialogs_->last().kind, Kind::Error);
    dialogs_->clear();
    ingredient_tab().import_ingredients();
    EXPECT_EQ(dialogs_->last().kind, Kind::OpenFile);
    EXPECT_EQ(dialogs_->last_folder, docs_->path());

    // A file saved elsewhere: the next open and save dialogs start there.
    const QString target = QDir(elsewhere_->path()).filePath(QStringLiteral("日志.txt"));
    dialogs_->files.push_back(target);
    log_tab().export_log();
    EXPECT_EQ(dialogs_->last().text, QStringLiteral("日志已导出至:\n") + target);
    dialogs_->clear();
    commands().import_formula();
    EXPECT_EQ(dialogs_->last().kind, Kind::OpenFile);
    EXPECT_EQ(dialogs_->last_folder, elsewhere_->path());
    EXPECT_EQ(next_save_folder(), elsewhere_->path());

    // The next session starts there too: the folder is kept in the user's
    // settings, not among the program's files.
    set_dialog_folder_settings_override(settings_file());
    EXPECT_EQ(next_save_folder(), elsewhere_->path());
    EXPECT_EQ(QDir::fromNativeSeparators(QSettings(settings_file(), QSettings::IniFormat)
                                             .value(QStringLiteral("file_dialogs/last_folder"))
                                             .toString()),
              elsewhere_->path());
    EXPECT_EQ(QDir(dir_->path()).entryList(QDir::AllEntries | QDir::Hidden).join(QLatin1Char(',')), before);

    // A folder that is gone gives Documents again.
    elsewhere_.reset();
    EXPECT_EQ(next_save_folder(), docs_->path());
}

// The Qt dialogs open in the folder they are given, the save dialog with the
// proposed name in it.
TEST_F(UiTest, QtFileDialogsStartInTheGivenFolder) {
    QTemporaryDir folder;
    set_dialogs(nullptr);
    QString shown_folder;
    QStringList shown_files;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* d = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!d) return;
        shown_folder = d->directory().absolutePath();
        shown_files = d->selectedFiles();
        d->reject();
    });
    poll.start(10);
    EXPECT_EQ(
        dialogs().save_file(nullptr, QStringLiteral("导出 PDF"), {QStringLiteral("PDF文件 (*.pdf)")},
                            QStringLiteral("pdf"), folder.path(), QStringLiteral("饼干_标签.pdf"), false),
        QString());
    EXPECT_EQ(shown_folder, folder.path());
    EXPECT_EQ(shown_files, QStringList{QDir(folder.path()).filePath(QStringLiteral("饼干_标签.pdf"))});
    shown_folder.clear();
    EXPECT_EQ(dialogs().open_file(nullptr, QStringLiteral("选择Excel文件"),
                                  {QStringLiteral("Excel文件 (*.xlsx)")}, folder.path()),
              QString());
    EXPECT_EQ(shown_folder, folder.path());
    poll.stop();
    set_dialogs(dialogs_.get());
}
