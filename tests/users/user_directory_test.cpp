/*
 * Exercises the account store behind UserDirectory through its public calls and checks the results
 * against the exact bytes of .users.json in a temporary application directory. Tests seed the
 * store from a fixture file or literal text, run an operation, then compare the reply, the stored
 * bytes, the captured console lines and the pending start-up notices. The clock is expected to
 * stand at 2025-03-01 09:30:15, which is why timestamps and set-aside file names appear as
 * constants. Start-up through ensure_default_admin may set an unreadable store aside and create a
 * first account, whereas changes during a session must refuse and leave the file alone. One
 * UserDirectory object serves a whole test, so an installed store writer and notices not yet taken
 * carry over from one step to the next.
 */
#include <gtest/gtest.h>

#include "users/test_print.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSignalSpy>
#include <functional>
#include <vector>

#include "common/installation_settings.h"
#include "common/json_text.h"
#include "support/core/app_dir_fixture.h"
#include "users/user_directory.h"

using namespace heheng;

namespace {

// Serves both as the name of the first account and as the text of the administrator role. Role
// texts are case-sensitive in these tests: "Admin" does not grant administrator rights.
const QString kAdmin = QStringLiteral("admin");
const QString kUser = QStringLiteral("user");
// Stored digest of the password "Passw0rd". It is written out rather than computed with
// hash_password, so a change to the digest, which would lock out existing accounts, makes a test
// fail.
const QByteArray kPassw0rdHash = "ab317d8e6c7369725847fdf755e0b65ba8bb01601c05260b1d31e07f873b46b4";
// Name expected for the copy of an unreadable store. Its suffix is the pinned time, 2025-03-01
// 09:30:15, so a second copy within the same test collides with it and needs a further suffix.
const QString kSetAside = QStringLiteral(".users.json.unreadable_20250301_093015");

// GoogleTest builds a new fixture object for each test, so store writers and pending notices left
// in the UserDirectory by one test cannot reach the next.
class UserStoreTest : public AppDirTest {
protected:
    // Gives the raw file content, so that tests can detect changes in layout, member order or
    // whitespace that a comparison of parsed JSON would let through.
    QByteArray store_bytes() const { return read_file(QStringLiteral(".users.json")); }
    // Replaces the store behind the back of the UserDirectory. Loops call it again for each case,
    // which works only because the directory object reads the file afresh instead of keeping
    // accounts in memory.
    void put_store(const char* fixture) const {
        copy_fixture(QStringLiteral("users/") + QString::fromLatin1(fixture), QStringLiteral(".users.json"));
    }
    // Text that json_parse rejects gives a null value instead of an exception, so a broken store
    // shows up as a failed expectation in the calling test.
    ordered_json store() const {
        auto doc = json_parse(store_bytes(), nullptr);
        return doc ? *doc : ordered_json();
    }
    // Asks as an administrator because other roles get an empty list. The names come in stored
    // order, so comparisons also check that records were not reordered.
    std::vector<std::string> usernames() const {
        std::vector<std::string> names;
        for (const auto& s : users.get_all_users(Role::Admin)) names.push_back(s.username.toStdString());
        return names;
    }
    // Why the store file cannot be read now.
    QString store_error() const { return users.store_problem().value_or(QString()); }

    // Holds state beyond the file: the store writer, the list of set-aside files and the start
    // problem. The last two are emptied by their take_ calls, so the order of those calls within a
    // test matters.
    UserDirectory users;
};

}  // namespace

TEST_F(UserStoreTest, DefaultAdministratorOnAnEmptyDirectory) {
    EXPECT_EQ(users.file(), path(QStringLiteral(".users.json")));
    EXPECT_TRUE(users.ensure_default_admin());
    // Bytes and parsed document are taken before the login below, because a successful login
    // rewrites the store with a last_login time.
    const QByteArray bytes = store_bytes();
    const ordered_json doc = store();
    ASSERT_EQ(doc["users"].size(), 1u);
    const QString id = json_qstring(doc["users"][0]["id"]);
    // The id differs from run to run, so only its form can be checked: eight characters from A-Z
    // and 0-9. It then replaces the @ID@ placeholder in the expected file, which lets the rest be
    // compared byte for byte.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[A-Z0-9]{8}$")).match(id).hasMatch()) << id.toStdString();
    QByteArray expected = test_data(QStringLiteral("users/default_admin_store.json"));
    expected.replace("@ID@", id.toLatin1());
    EXPECT_EQ(bytes, expected);
    // The installation setting was written with its default, so it can be found and edited.
    EXPECT_EQ(read_file(kInstallationSettingsFile),
              QByteArray("{\n  \"initial_admin_password\": \"qzwek908\"\n}"));
    EXPECT_TRUE(console.isEmpty());

    // The account logs in with the setting's password; a second start creates nothing.
    const auto user = users.verify_user(kAdmin, QStringLiteral("qzwek908"));
    ASSERT_TRUE(user.has_value());
    EXPECT_EQ(user->role, kAdmin);
    // The returned user already carries the time of this login, not the null that was stored
    // before it.
    EXPECT_EQ(user->last_login, QStringLiteral("2025-03-01 09:30:15"));
    // A false result here means that nothing was created. The same value is returned when creation
    // fails, and take_start_problem tells the two apart.
    EXPECT_FALSE(users.ensure_default_admin());
    EXPECT_EQ(store()["users"].size(), 1u);
}

// Covers how the first password is chosen. A usable text is trimmed, so " S3cret!x " gives
// "S3cret!x"; a missing member silently gives the default. A blank text, a number, broken JSON or
// a document that is not an object also gives the default, but with one console line.
TEST_F(UserStoreTest, InitialPasswordComesFromTheInstallationSetting) {
    struct Case {
        QByteArray settings;
        QString password;
        // True where the setting is present but unusable, which has to be reported. A file that
        // merely lacks the member is normal and stays silent.
        bool console_line;
    };
    const Case cases[] = {
        {"{\"initial_admin_password\": \" S3cret!x \", \"other\": 1}", QStringLiteral("S3cret!x"), false},
        {"{\"other\": 1}", QStringLiteral("qzwek908"), false},
        {"{\"initial_admin_password\": \"   \"}", QStringLiteral("qzwek908"), true},
        {"{\"initial_admin_password\": 12345678}", QStringLiteral("qzwek908"), true},
        {"{\"initial_admin_password\": \"S3cret!x", QStringLiteral("qzwek908"), true},
        {"[\"S3cret!x\"]", QStringLiteral("qzwek908"), true},
    };
    for (const auto& c : cases) {
        // Without removing the store, the second case would find the account of the first one, and
        // ensure_default_admin would return false without reading the password setting.
        QFile::remove(path(QStringLiteral(".users.json")));
        console.clear();
        write_file(kInstallationSettingsFile, c.settings);
        EXPECT_TRUE(users.ensure_default_admin());
        EXPECT_TRUE(users.verify_user(kAdmin, c.password).has_value()) << c.settings.toStdString();
        EXPECT_EQ(read_file(kInstallationSettingsFile), c.settings) << "an existing file is never rewritten";
        EXPECT_EQ(console.size(), c.console_line ? 1 : 0) << c.settings.toStdString();
        // Matters most for the truncated object and the array: both contain the password text
        // inside a file that is reported as unusable, so a message quoting the file content would
        // leak it.
        EXPECT_FALSE(console.join(QString()).contains(QStringLiteral("S3cret")))
            << "the password is never printed";
    }
}

// What counts is whether the store holds accounts, not whether one of them is an administrator. A
// store with ordinary users only is left byte for byte as it was.
TEST_F(UserStoreTest, AStoreOfOrdinaryUsersGetsNoAdministrator) {
    put_store("store_only_users.json");
    const QByteArray before = store_bytes();
    EXPECT_FALSE(users.ensure_default_admin());
    EXPECT_EQ(store_bytes(), before);

    // A store without accounts gets one, and keeps its other members.
    write_file(QStringLiteral(".users.json"), "{\"users\": [], \"settings\": {\"a\": 1}, \"x\": true}");
    EXPECT_TRUE(users.ensure_default_admin());
    const ordered_json doc = store();
    EXPECT_EQ(doc["settings"], ordered_json::parse(R"({"a": 1})"));
    EXPECT_EQ(doc["x"], true);
    EXPECT_EQ(doc["users"][0]["username"], "admin");
}

TEST_F(UserStoreTest, ListingByRole) {
    put_store("store_team.json");
    // The ordinary role, an empty role text and the wrongly cased "Admin" all get an empty list
    // rather than an error, so a caller cannot tell a refusal from a store without accounts.
    EXPECT_TRUE(users.get_all_users(role_from_text(kUser)).empty());
    EXPECT_TRUE(users.get_all_users(role_from_text(QString())).empty());
    EXPECT_TRUE(users.get_all_users(role_from_text(QStringLiteral("Admin"))).empty());
    const auto all = users.get_all_users(Role::Admin);
    ASSERT_EQ(all.size(), 4u);
    EXPECT_EQ(usernames(), (std::vector<std::string>{"admin", "root", "张三", "guest"}));
    EXPECT_EQ(all[2].id, QStringLiteral("USER0003"));
    EXPECT_EQ(all[2].role, kUser);
    EXPECT_EQ(all[2].created_at, QStringLiteral("2024-01-02 03:04:07"));
    EXPECT_EQ(all[2].last_login, QStringLiteral("2024-05-06 07:08:09"));
    // A null in the file becomes an empty optional, meaning the account has not logged in yet.
    EXPECT_EQ(all[0].last_login, std::nullopt);

    // Missing members become empty texts; a null last_login stays null.
    write_file(QStringLiteral(".users.json"), "{\"users\": [{\"id\": \"A\", \"username\": \"a\"}]}");
    const auto one = users.get_all_users(Role::Admin);
    ASSERT_EQ(one.size(), 1u);
    EXPECT_EQ(one[0].created_at, QString());
    // Comparing an optional with a QString also requires it to hold a value. A missing last_login
    // is therefore an empty text, distinct from the nullopt that a stored null gives above.
    EXPECT_EQ(one[0].last_login, QString());
}

// Rows break several rules at once to fix which refusal wins: rights first, then password
// strength, then the duplicate name. For example, "root" with "weak" is told about the password
// length although the name is also taken.
TEST_F(UserStoreTest, AddRefusalsInTheirOrder) {
    put_store("store_team.json");
    const QByteArray before = store_bytes();
    struct Case {
        QString role;
        const char* username;
        const char* password;
        const char* message;
    };
    const Case refusals[] = {
        {kUser, "newbie", "weak", "权限不足：仅管理员可以添加用户"},
        {QStringLiteral("Admin"), "newbie", "Passw0rd", "权限不足：仅管理员可以添加用户"},
        {kAdmin, "root", "weak", "密码长度至少为6位"},
        {kAdmin, "root", "abcdefgh", "密码需至少包含两种字符类型（当前仅包含：小写字母）"},
        {kAdmin, "root", "Passw0rd", "用户名已存在"},
        {kAdmin, "张三", "Passw0rd", "用户名已存在"},
    };
    for (const auto& c : refusals) {
        const UserOpResult r = users.add_user(role_from_text(c.role), QString::fromUtf8(c.username),
                                              QString::fromUtf8(c.password));
        EXPECT_FALSE(r.success) << c.username;
        EXPECT_EQ(r.message, QString::fromUtf8(c.message)) << c.username << " " << c.password;
        EXPECT_FALSE(r.user.has_value());
        // A refusal must not even rewrite the file with equal content in another layout.
        EXPECT_EQ(store_bytes(), before);
    }
    // "Admin" is another name than "admin".
    const UserOpResult r =
        users.add_user(Role::Admin, QStringLiteral("Admin"), QStringLiteral("Passw0rd"), Role::Admin);
    EXPECT_TRUE(r.success);
    EXPECT_EQ(r.message, QStringLiteral("用户添加成功"));
    ASSERT_TRUE(r.user.has_value());
    EXPECT_EQ(r.user->username, QStringLiteral("Admin"));
    EXPECT_EQ(r.user->role, kAdmin);
    EXPECT_EQ(r.user->created_at, QStringLiteral("2025-03-01 09:30:15"));
    // A new account is stored with a null last_login; the first successful login fills it in.
    EXPECT_EQ(r.user->last_login, std::nullopt);
    EXPECT_EQ(usernames(), (std::vector<std::string>{"admin", "root", "张三", "guest", "Admin"}));
    // Appended at the end in the stored layout.
    const QByteArray tail =
        "    {\n      \"id\": \"" + r.user->id.toLatin1() +
        "\",\n      \"username\": \"Admin\",\n      \"password\": \"" + kPassw0rdHash +
        "\",\n      \"role\": \"admin\",\n      \"created_at\": \"2025-03-01 09:30:15\",\n"
        "      \"last_login\": null\n    }\n  ],\n  \"settings\": {}\n}";
    EXPECT_TRUE(store_bytes().endsWith(tail)) << store_bytes().toStdString();
    // Cuts the old text just before the line that closes the users array. The old records must
    // therefore stand unchanged in front of the new one, which together with the tail check covers
    // the whole file except the separator between them.
    EXPECT_TRUE(store_bytes().startsWith(before.left(before.lastIndexOf("\n  ],"))));
}

TEST_F(UserStoreTest, LoginWritesLastLoginOnlyOnAMatch) {
    put_store("store_team.json");
    const QByteArray before = store_bytes();
    // Three near misses: the password in the wrong case, the name in the wrong case, and a name
    // with a leading blank. None may match, so names are neither trimmed nor case-folded at login.
    EXPECT_FALSE(users.verify_user(QStringLiteral("root"), QStringLiteral("passw0rd")));
    EXPECT_FALSE(users.verify_user(QStringLiteral("Root"), QStringLiteral("Passw0rd")));
    EXPECT_FALSE(users.verify_user(QStringLiteral(" root"), QStringLiteral("Passw0rd")));
    EXPECT_EQ(store_bytes(), before);
    const auto user = users.verify_user(QStringLiteral("root"), QStringLiteral("Passw0rd"));
    ASSERT_TRUE(user.has_value());
    EXPECT_EQ(user->id, QStringLiteral("ADMIN002"));
    EXPECT_EQ(user->role, kAdmin);
    QByteArray expected = before;
    // The search starts at the id of root because the admin record before it also has a null
    // last_login; searching from the start would change the wrong record in the expected text.
    const int at = expected.indexOf("\"last_login\": null", expected.indexOf("ADMIN002"));
    expected.replace(at, int(qstrlen("\"last_login\": null")), "\"last_login\": \"2025-03-01 09:30:15\"");
    EXPECT_EQ(store_bytes(), expected);
}

// The order checked is rights, then deleting oneself, then removing the last administrator. In the
// two-account store, ADMIN001 deleting itself breaks both later rules and gets the message about
// itself.
TEST_F(UserStoreTest, DeleteRefusalsInTheirOrder) {
    struct Case {
        const char* fixture;
        QString role;
        const char* id;
        // Id of the account that asks. With nullopt or an empty text nothing matches as "oneself",
        // but the last administrator stays protected, as the nullopt row shows.
        std::optional<QString> own;
        bool success;
        const char* message;
        std::vector<std::string> left;
    };
    const std::vector<std::string> team = {"admin", "root", "张三", "guest"};
    const Case cases[] = {
        {"store_team.json", kUser, "GUEST004", QStringLiteral("USER0003"), false,
         "权限不足：仅管理员可以删除用户", team},
        {"store_team.json", kAdmin, "ADMIN001", QStringLiteral("ADMIN001"), false, "不能删除自己", team},
        {"store_admin_and_user.json",
         kAdmin,
         "ADMIN001",
         QStringLiteral("ADMIN001"),
         false,
         "不能删除自己",
         {"admin", "张三"}},
        {"store_admin_and_user.json",
         kAdmin,
         "ADMIN001",
         QStringLiteral("USER0003"),
         false,
         "不能删除最后一个管理员",
         {"admin", "张三"}},
        {"store_admin_and_user.json",
         kAdmin,
         "ADMIN001",
         std::nullopt,
         false,
         "不能删除最后一个管理员",
         {"admin", "张三"}},
        {"store_team.json", kAdmin, "NOSUCHID", QStringLiteral("ADMIN001"), false, "用户不存在", team},
        {"store_team.json",
         kAdmin,
         "ADMIN002",
         QStringLiteral("ADMIN001"),
         true,
         "用户删除成功",
         {"admin", "张三", "guest"}},
        {"store_team.json", kAdmin, "USER0003", QString(), true, "用户删除成功", {"admin", "root", "guest"}},
    };
    for (const auto& c : cases) {
        // The fixture is restored for each row because the successful rows remove a record, and
        // the expected names assume the full store.
        put_store(c.fixture);
        const QByteArray before = store_bytes();
        const UserOpResult r = users.delete_user(role_from_text(c.role), QString::fromLatin1(c.id), c.own);
        EXPECT_EQ(r.success, c.success) << c.id;
        EXPECT_EQ(r.message, QString::fromUtf8(c.message)) << c.id;
        EXPECT_EQ(usernames(), c.left) << c.id;
        if (!c.success) {
            EXPECT_EQ(store_bytes(), before);
        }
    }
    // Every record with the id goes.
    write_file(
        QStringLiteral(".users.json"),
        R"({"users": [{"id": "A", "role": "admin"}, {"id": "B"}, {"id": "A"}, {"id": "C", "role": "admin"}]})");
    // Two of the four records share the id "A", one of them an administrator. Record C is an
    // administrator too, so the rule about the last one does not block the deletion, and B and C
    // remain without added members.
    EXPECT_TRUE(users.delete_user(Role::Admin, QStringLiteral("A")).success);
    EXPECT_EQ(store()["users"], ordered_json::parse(R"([{"id": "B"}, {"id": "C", "role": "admin"}])"));
}

// The new password is judged first, even for an unknown id or role, and the account is looked up
// next. Only then do rights and the old password count. An administrator needs no correct old
// password, not even for the own account: "wrong" is accepted for ADMIN001.
TEST_F(UserStoreTest, PasswordChangeRefusalsInTheirOrder) {
    struct Case {
        QString role;
        const char* id;
        const char* old_password;
        const char* new_password;
        // For the ordinary role this must equal the target id. A nullopt is refused even when the
        // old password is right, so a missing session id gives no access.
        std::optional<QString> own;
        const char* message;
        bool success;
    };
    const Case cases[] = {
        {kAdmin, "NOSUCHID", "", "weak", QStringLiteral("ADMIN001"), "密码长度至少为6位", false},
        {QStringLiteral("nobody"), "NOSUCHID", "", "abcdefg", std::nullopt,
         "密码需至少包含两种字符类型（当前仅包含：小写字母）", false},
        {kAdmin, "NOSUCHID", "", "NewPass1", QStringLiteral("ADMIN001"), "用户不存在", false},
        {kUser, "ADMIN001", "Passw0rd", "NewPass1", QStringLiteral("USER0003"),
         "权限不足：只能修改自己的密码", false},
        {kUser, "USER0003", "密码Ab1", "NewPass1", std::nullopt, "权限不足：只能修改自己的密码", false},
        {kUser, "USER0003", "Passw0rd", "NewPass1", QStringLiteral("USER0003"), "原密码错误", false},
        {QStringLiteral("guest"), "GUEST004", "Passw0rd", "NewPass1", QStringLiteral("GUEST004"), "权限不足",
         false},
        {QStringLiteral("Admin"), "ADMIN001", "Passw0rd", "NewPass1", QStringLiteral("ADMIN001"), "权限不足",
         false},
        {kUser, "USER0003", "密码Ab1", "NewPass1", QStringLiteral("USER0003"), "密码修改成功", true},
        {kAdmin, "ADMIN001", "wrong", "NewPass1", QStringLiteral("ADMIN001"), "用户 [admin] 的密码修改成功",
         true},
        {kAdmin, "USER0003", "", "NewPass1", QStringLiteral("ADMIN002"), "用户 [张三] 的密码修改成功", true},
    };
    for (const auto& c : cases) {
        put_store("store_team.json");
        const QByteArray before = store_bytes();
        const QString id = QString::fromLatin1(c.id);
        const UserOpResult r =
            users.change_password(role_from_text(c.role), id, QString::fromUtf8(c.old_password),
                                  QString::fromUtf8(c.new_password), c.own);
        EXPECT_EQ(r.success, c.success) << c.id << " " << c.new_password;
        EXPECT_EQ(r.message, QString::fromUtf8(c.message)) << c.id << " " << c.new_password;
        if (!c.success) {
            EXPECT_EQ(store_bytes(), before);
            // The checks below look at the changed account, which a refused row does not have;
            // NOSUCHID would not even be found.
            continue;
        }
        const auto changed = users.get_user_by_id(id);
        ASSERT_TRUE(changed.has_value());
        EXPECT_EQ(changed->password, hash_password(QStringLiteral("NewPass1")));
        // Only the digest changed.
        QByteArray expected = before;
        // Digest stored before the change: USER0003 starts with its own password, while the other
        // account changed successfully, ADMIN001, starts with "Passw0rd".
        const QByteArray old_digest =
            (id == QStringLiteral("USER0003") ? hash_password(QStringLiteral("密码Ab1"))
                                              : hash_password(QStringLiteral("Passw0rd")))
                .toLatin1();
        // Several accounts share the password "Passw0rd" and thus the digest. Starting at the id
        // makes the replacement hit the record that was changed.
        const int at = expected.indexOf(old_digest, expected.indexOf(c.id));
        expected.replace(at, old_digest.size(), changed->password.toLatin1());
        EXPECT_EQ(store_bytes(), expected);
    }
}

// Runs a login, a password change, an addition and a deletion on a store with additional members.
// Rebuilding records from the known fields alone would drop those members and fail the final byte
// comparison.
TEST_F(UserStoreTest, ExtraMembersSurviveEveryChange) {
    put_store("store_with_extras.json");
    const QByteArray original = store_bytes();

    ASSERT_TRUE(users.verify_user(QStringLiteral("张三"), QStringLiteral("密码Ab1")).has_value());
    EXPECT_TRUE(users
                    .change_password(Role::Admin, QStringLiteral("ADMIN001"), QString(),
                                     QStringLiteral("NewPass1"), QStringLiteral("ADMIN001"))
                    .success);
    const UserOpResult added = users.add_user(Role::Admin, QStringLiteral("bob"), QStringLiteral("Passw0rd"));
    ASSERT_TRUE(added.success);
    EXPECT_EQ(store()["users"].size(), 3u);
    // Removes exactly what was added, so the pair must cancel out and leave no trace in the
    // expected bytes.
    EXPECT_TRUE(users.delete_user(Role::Admin, added.user->id, QStringLiteral("ADMIN001")).success);

    // QByteArray::replace changes each occurrence, so the fixture must hold this login time and
    // this digest only in the records that were meant to change.
    QByteArray expected = original;
    expected.replace("\"last_login\": \"2024-05-06 07:08:09\"", "\"last_login\": \"2025-03-01 09:30:15\"");
    expected.replace(kPassw0rdHash, hash_password(QStringLiteral("NewPass1")).toLatin1());
    EXPECT_EQ(store_bytes(), expected);
}

TEST_F(UserStoreTest, UnreadableStoreIsSetAsideBeforeAnyWrite) {
    // The brackets balance, so this is well-formed JSON. Its 5000 nested levels alone must make it
    // count as unreadable instead of exhausting the stack.
    const QByteArray deep =
        "{\"users\": [], \"settings\": " + QByteArray(5000, '[') + QByteArray(5000, ']') + "}";
    // Ranges from broken syntax through valid JSON of the wrong shape to invalid UTF-8 and binary
    // data. The binary entry passes its length, 12, because it contains a zero byte at which a
    // plain C string would end.
    const QByteArray contents[] = {
        "{oops",
        "[1, 2]",
        "\"users\"",
        "null",
        "{\"users\": {}}",
        "{\"user\": []}",
        "{\"users\": [{\"username\": \"\xff\xfe\"}]}",
        QByteArray("\xef\xbb\xbf\x00\x01garbage", 12),
        deep,
    };
    for (const QByteArray& content : contents) {
        // Removes the copy left by the previous content as well. The clock does not move, so a
        // leftover copy would push the next one to a name with a suffix.
        for (const QString& file : QDir(dir_->path()).entryList(QDir::Files | QDir::Hidden))
            QFile::remove(path(file));
        console.clear();
        write_file(QStringLiteral(".users.json"), content);
        EXPECT_TRUE(users.get_all_users(Role::Admin).empty());
        EXPECT_TRUE(users.ensure_default_admin());
        // The copy must hold the original bytes, including those that are not valid text, so that
        // the accounts can still be recovered by hand.
        EXPECT_EQ(read_file(kSetAside), content) << content.left(40).toStdString();
        EXPECT_EQ(console,
                  QStringList{QStringLiteral("用户数据文件无法读取，原文件已另存为: ") + path(kSetAside)});
        EXPECT_EQ(users.take_set_aside_files(), QStringList{path(kSetAside)});
        // Taking the list empties it, so a notice is shown once.
        EXPECT_TRUE(users.take_set_aside_files().isEmpty());
        EXPECT_EQ(usernames(), std::vector<std::string>{"admin"});
    }
    EXPECT_EQ(set_aside_notice_text(path(kSetAside)),
              QStringLiteral("用户数据文件 .users.json 无法读取。\n原有的账户未被覆盖，已保留在文件：\n") +
                  path(kSetAside));
}

TEST_F(UserStoreTest, EveryWriteSetsAsideAndNoCopyIsOverwritten) {
    // The store turned unreadable while the program ran: the next start sets it aside.
    put_store("store_team.json");
    write_file(QStringLiteral(".users.json"), "{\"users\": [");
    // The store is replaced by one with a new administrator; the four team accounts are not merged
    // back from anywhere.
    EXPECT_TRUE(users.ensure_default_admin());
    EXPECT_EQ(read_file(kSetAside), QByteArray("{\"users\": ["));
    EXPECT_EQ(usernames(), std::vector<std::string>{"admin"});
    // Another unreadable content in the same second gets its own copy.
    write_file(QStringLiteral(".users.json"), "{\"users\": 7}");
    EXPECT_TRUE(users.ensure_default_admin());
    // The first copy keeps its content. The second gets "_2", because both fall in the same second
    // and would otherwise share a name.
    EXPECT_EQ(read_file(kSetAside), QByteArray("{\"users\": ["));
    EXPECT_EQ(read_file(kSetAside + QStringLiteral("_2")), QByteArray("{\"users\": 7}"));
    // Neither copy had been taken yet, so both are reported together, oldest first.
    EXPECT_EQ(users.take_set_aside_files(),
              (QStringList{path(kSetAside), path(kSetAside + QStringLiteral("_2"))}));
    // A login or refusal on a readable store sets nothing aside; an empty file holds nothing to keep.
    write_file(QStringLiteral(".users.json"), "  \n");
    // A file of whitespace counts as a store without accounts, so an administrator is created
    // directly and no copy is made.
    EXPECT_TRUE(users.ensure_default_admin());
    EXPECT_TRUE(users.take_set_aside_files().isEmpty());
}

TEST_F(UserStoreTest, AStoreThatCannotBeCopiedIsNotOverwritten) {
    // A directory in place of the file can be neither read nor copied as a file, which forces the
    // case where setting aside fails without depending on permissions.
    ASSERT_TRUE(QDir(dir_->path()).mkdir(QStringLiteral(".users.json")));
    const QString reason = store_error();
    EXPECT_FALSE(reason.isEmpty());
    // Without a copy, writing a new store would destroy whatever is there, so no account is
    // created and the start problem explains it.
    EXPECT_FALSE(users.ensure_default_admin());
    EXPECT_TRUE(QFileInfo(path(QStringLiteral(".users.json"))).isDir());
    ASSERT_EQ(console.size(), 1);
    EXPECT_TRUE(console[0].startsWith(QStringLiteral("保存用户数据失败: "))) << console[0].toStdString();
    // The login window tells why nobody can log in.
    EXPECT_EQ(users.take_start_problem(),
              QStringLiteral("用户数据文件 .users.json 无法读取，也无法另存。为免其中的账户丢失，"
                             "该文件未被改动，也未建立新的账户，因此现在无法登录。\n文件: ") +
                  path(QStringLiteral(".users.json")) + QStringLiteral("\n原因: ") + reason);
    // The start problem is handed out once, like the list of set-aside files.
    EXPECT_EQ(users.take_start_problem(), QString());
    EXPECT_FALSE(users.ensure_default_admin());
    EXPECT_TRUE(QFileInfo(path(QStringLiteral(".users.json"))).isDir());
}

namespace {

// The account changes of a session on the team store, each of which would
// write it.
using AccountChange = std::function<UserOpResult(UserDirectory&)>;
// Shared by the tests for unreadable stores, failed writes and signals. Each change is valid on
// store_team.json: carol is a new name, USER0003 exists, and its old password is the one given. A
// failure therefore comes from the store and not from a refusal.
const std::vector<std::pair<const char*, AccountChange>>& account_changes() {
    static const std::vector<std::pair<const char*, AccountChange>> changes = {
        {"add",
         [](UserDirectory& users) {
             return users.add_user(Role::Admin, QStringLiteral("carol"), QStringLiteral("Passw0rd"));
         }},
        {"delete",
         [](UserDirectory& users) {
             return users.delete_user(Role::Admin, QStringLiteral("USER0003"), QStringLiteral("ADMIN001"));
         }},
        {"administrator sets a password",
         [](UserDirectory& users) {
             return users.change_password(Role::Admin, QStringLiteral("USER0003"), QString(),
                                          QStringLiteral("NewPass1"), QStringLiteral("ADMIN001"));
         }},
        {"own password",
         [](UserDirectory& users) {
             return users.change_password(Role::User, QStringLiteral("USER0003"), QStringLiteral("密码Ab1"),
                                          QStringLiteral("NewPass1"), QStringLiteral("USER0003"));
         }},
    };
    return changes;
}

}  // namespace

TEST_F(UserStoreTest, AccountChangesOnAStoreThatTurnedUnreadableAreRefused) {
    // Set-aside and a fresh store are for start-up; during a session the
    // file stays as it is and every change says why it was not made.
    const QByteArray contents[] = {"{\"users\": [{\"username\": \"old\"", "{\"users\": 7}"};
    for (const QByteArray& content : contents) {
        for (const auto& [what, change] : account_changes()) {
            // Written anew for each change, so that one that did alter the file cannot influence
            // the next.
            write_file(QStringLiteral(".users.json"), content);
            // Read before the change because the refusal must quote the same reason. Afterwards
            // store_problem must still report it, which shows that the attempt repaired or
            // replaced nothing.
            const QString reason = store_error();
            ASSERT_FALSE(reason.isEmpty());
            const UserOpResult result = change(users);
            EXPECT_FALSE(result.success) << what;
            EXPECT_EQ(result.message,
                      QStringLiteral(
                          "用户数据文件 .users.json 无法读取，本次操作未执行，该文件保持原样。\n原因: ") +
                          reason)
                << what;
            EXPECT_EQ(store_bytes(), content) << what;
            EXPECT_EQ(users.store_problem(), reason) << what;
        }
    }
    EXPECT_TRUE(users.take_set_aside_files().isEmpty());
    // The names start with a dot, so QDir lists them only with the Hidden flag. The pattern needs
    // a second dot after "json" and so leaves out the store itself.
    EXPECT_EQ(QDir(dir_->path()).entryList({QStringLiteral(".users.json.*")}, QDir::Files | QDir::Hidden),
              QStringList());
    EXPECT_TRUE(console.isEmpty());
}

TEST_F(UserStoreTest, FailedWritesAreFailuresAndChangeNothing) {
    put_store("store_team.json");
    const QByteArray before = store_bytes();
    // Stands in for the step that writes the store: it reports an error and touches no file. It
    // stays installed until it is reset near the end of the test.
    users.set_store_writer([](const QString&, const QByteArray&, QString* error) {
        *error = QStringLiteral("No space left on device");
        return false;
    });
    for (const auto& [what, change] : account_changes()) {
        console.clear();
        const UserOpResult result = change(users);
        EXPECT_FALSE(result.success) << what;
        EXPECT_EQ(result.message, QStringLiteral("保存用户数据失败: No space left on device")) << what;
        EXPECT_FALSE(result.user.has_value()) << what;
        EXPECT_EQ(console, QStringList{QStringLiteral("保存用户数据失败: No space left on device")}) << what;
        // No fixture is restored inside the loop: as long as each change leaves the file alone,
        // the next one starts from the same store.
        EXPECT_EQ(store_bytes(), before) << what;
    }
    // A login stands although its time could not be written.
    EXPECT_TRUE(users.verify_user(QStringLiteral("root"), QStringLiteral("Passw0rd")).has_value());
    EXPECT_EQ(store_bytes(), before);

    // Start-up cannot create the first account: the login window is told why,
    // also when an unreadable store was set aside first.
    const QString not_written =
        QStringLiteral(
            "无法写入用户数据文件 .users.json，未能建立初始管理员账户 admin，因此现在无法登录。\n文件: ") +
        path(QStringLiteral(".users.json")) + QStringLiteral("\n原因: No space left on device");
    QFile::remove(path(QStringLiteral(".users.json")));
    EXPECT_FALSE(users.ensure_default_admin());
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral(".users.json"))));
    EXPECT_EQ(users.take_start_problem(), not_written);
    write_file(QStringLiteral(".users.json"), "{\"users\": [");
    EXPECT_FALSE(users.ensure_default_admin());
    // The copy is made although the installed writer fails, so setting aside does not go through
    // that writer.
    EXPECT_EQ(users.take_set_aside_files(), QStringList{path(kSetAside)});
    EXPECT_EQ(users.take_start_problem(), not_written);
    // The unreadable store is copied and not moved: when the new store cannot be written, the old
    // content is still in its place.
    EXPECT_EQ(store_bytes(), QByteArray("{\"users\": ["));
    // A null writer brings back ordinary writing to disk, after which start-up succeeds and leaves
    // no start problem behind.
    users.set_store_writer(nullptr);
    EXPECT_TRUE(users.ensure_default_admin());
    EXPECT_EQ(users.take_start_problem(), QString());
}

TEST_F(UserStoreTest, RecordsOfTheWrongTypesNeverCrash) {
    put_store("store_garbage_records.json");
    const ordered_json original = store();
    const auto all = users.get_all_users(Role::Admin);
    // The administrator sits at index 7 of the stored array, yet only three records are listed.
    // Entries that are not objects are skipped in the list but must survive in the file.
    ASSERT_EQ(all.size(), 3u);  // the three objects
    EXPECT_EQ(all[0].username, QString());
    EXPECT_EQ(all[0].last_login, QString());
    EXPECT_EQ(all[1].username, QStringLiteral("nobody"));
    EXPECT_FALSE(users.ensure_default_admin());
    // The pointer access would be undefined if the lookup found nothing; the listing above has
    // already shown that a record named "nobody" exists.
    EXPECT_FALSE(users.get_user_by_username(QStringLiteral("nobody"))->last_login.has_value());
    EXPECT_FALSE(users.verify_user(QStringLiteral("nobody"), QString()).has_value());
    // No record may be matched by the text "5", so the deletion fails and the store stays as it
    // is.
    EXPECT_FALSE(users.delete_user(Role::Admin, QStringLiteral("5")).success);
    EXPECT_TRUE(users.verify_user(kAdmin, QStringLiteral("Passw0rd")).has_value());
    const UserOpResult added = users.add_user(Role::Admin, QStringLiteral("bob"), QStringLiteral("Passw0rd"));
    ASSERT_TRUE(added.success);
    EXPECT_TRUE(users
                    .change_password(Role::User, added.user->id, QStringLiteral("Passw0rd"),
                                     QStringLiteral("NewPass1"), added.user->id)
                    .success);
    // Bob was added without a role and does not count as an administrator, so ADMIN001 is still
    // the last one. Bob's id is passed as the asking account to keep the rule about deleting
    // oneself out of the way.
    EXPECT_EQ(users.delete_user(Role::Admin, QStringLiteral("ADMIN001"), added.user->id).message,
              QStringLiteral("不能删除最后一个管理员"));
    EXPECT_TRUE(users.delete_user(Role::Admin, added.user->id).success);
    // Everything but the last login is as it was.
    ordered_json doc = store();
    // The login of admin above wrote a time into this record. Setting it back to null leaves any
    // other difference from the original visible, including in the entries that are not objects.
    doc["users"][7]["last_login"] = nullptr;
    EXPECT_EQ(doc, original);
    EXPECT_TRUE(users.take_set_aside_files().isEmpty());
}

TEST_F(UserStoreTest, StoreSavedWithAByteOrderMarkIsRead) {
    // Windows editors put a byte-order mark before hand-edited files.
    write_file(QStringLiteral(".users.json"),
               "\xef\xbb\xbf" + test_data(QStringLiteral("users/store_team.json")));
    EXPECT_EQ(usernames(), (std::vector<std::string>{"admin", "root", "张三", "guest"}));
    // The mark must not make the store look empty or unreadable; either would have created an
    // administrator here.
    EXPECT_FALSE(users.ensure_default_admin());
    ASSERT_TRUE(users.verify_user(QStringLiteral("root"), QStringLiteral("Passw0rd")).has_value());
    EXPECT_TRUE(users.take_set_aside_files().isEmpty());
    // The login rewrote the file, and the new text begins directly with the brace: the mark is
    // accepted on reading but not kept on writing.
    EXPECT_TRUE(store_bytes().startsWith("{\n  \"users\": ["));
}

// Shows that the signal is tied to what an account list displays and not to writing as such: a
// password change writes the file and still emits nothing.
TEST_F(UserStoreTest, AccountsChangedFollowsEveryWriteThatAListShows) {
    // An account added or removed, or a login time written: a list of the
    // accounts is out of date. Refusals, failed writes and password changes
    // leave it as it is.
    struct Case {
        const char* what;
        std::function<bool(UserDirectory&)> run;  // whether the operation did what it was asked
        int emitted;                              // accounts_changed signals
    };
    const Case cases[] = {
        {"add",
         [](UserDirectory& u) {
             return u.add_user(Role::Admin, QStringLiteral("carol"), QStringLiteral("Passw0rd")).success;
         },
         1},
        {"refused add",
         [](UserDirectory& u) {
             return !u.add_user(Role::User, QStringLiteral("carol"), QStringLiteral("Passw0rd")).success;
         },
         0},
        {"delete",
         [](UserDirectory& u) {
             return u.delete_user(Role::Admin, QStringLiteral("USER0003"), QStringLiteral("ADMIN001"))
                 .success;
         },
         1},
        {"refused delete",
         [](UserDirectory& u) {
             return !u.delete_user(Role::Admin, QStringLiteral("ADMIN001"), QStringLiteral("ADMIN001"))
                         .success;
         },
         0},
        {"login",
         [](UserDirectory& u) {
             return u.verify_user(QStringLiteral("root"), QStringLiteral("Passw0rd")).has_value();
         },
         1},
        {"failed login",
         [](UserDirectory& u) {
             return !u.verify_user(QStringLiteral("root"), QStringLiteral("passw0rd")).has_value();
         },
         0},
        {"password change",
         [](UserDirectory& u) {
             return u
                 .change_password(Role::Admin, QStringLiteral("USER0003"), QString(),
                                  QStringLiteral("NewPass1"), QStringLiteral("ADMIN001"))
                 .success;
         },
         0},
        {"start-up with accounts", [](UserDirectory& u) { return !u.ensure_default_admin(); }, 0},
    };
    for (const Case& c : cases) {
        put_store("store_team.json");
        // A new spy for each case starts counting at zero, and it is created after the fixture
        // copy so that only the operation itself is observed.
        QSignalSpy changed(&users, &UserDirectory::accounts_changed);
        // For refused cases the function negates the result, so true means the expected outcome in
        // each row and a zero count cannot come from an operation that went wrong in another way.
        EXPECT_TRUE(c.run(users)) << c.what;
        EXPECT_EQ(changed.count(), c.emitted) << c.what;
    }

    // The first account of a fresh installation.
    QFile::remove(path(QStringLiteral(".users.json")));
    QSignalSpy first(&users, &UserDirectory::accounts_changed);
    EXPECT_TRUE(users.ensure_default_admin());
    EXPECT_EQ(first.count(), 1);

    // Writes that fail change nothing, though the login stands.
    put_store("store_team.json");
    users.set_store_writer([](const QString&, const QByteArray&, QString* error) {
        *error = QStringLiteral("No space left on device");
        return false;
    });
    // Created after the writer is replaced, so its count covers only the failing writes: four
    // account changes and one login that succeeds without its time being stored.
    QSignalSpy failed(&users, &UserDirectory::accounts_changed);
    for (const auto& [what, change] : account_changes()) EXPECT_FALSE(change(users).success) << what;
    EXPECT_TRUE(users.verify_user(QStringLiteral("root"), QStringLiteral("Passw0rd")).has_value());
    EXPECT_EQ(failed.count(), 0);
}
