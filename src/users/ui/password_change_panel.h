#pragma once

#include <QString>
#include <QWidget>
#include <map>

class QLabel;
class QLineEdit;
class QPushButton;
class QFrame;
class QVBoxLayout;

namespace heheng {

// The password fields with live strength meter, suggestion lines and match
// check, shared by the password dialog of the login window and the one of
// the user management tab. The panel only judges what is typed; the dialog
// that holds it handles submit_requested (the submit button) and
// cancel_requested ("取消").
class PasswordChangePanel : public QWidget {
    Q_OBJECT
public:
    struct Options {
        bool with_current_password = true;  // the field "当前密码" in column 0
        QString submit_text = QStringLiteral("确认修改");
    };

    explicit PasswordChangePanel(const Options& options, QWidget* parent = nullptr);

    // nullptr when the panel has no "当前密码" field.
    QLineEdit* current_password_field() const { return current_; }

    // The texts with leading and trailing whitespace removed, as the
    // commands take them ("" for an absent current-password field).
    QString current_password() const;
    QString new_password() const;
    QString confirmation() const;

    // Redraws meter, suggestions and match line and enables the submit
    // button, from the texts as typed. Runs on every change of the two fields.
    void update_strength();

signals:
    void submit_requested();
    void cancel_requested();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QLineEdit* make_field(const QString& name, const QString& label);
    // The parts of the panel, top to bottom.
    void add_fields(QVBoxLayout* layout, bool with_current_password);
    void add_strength_meter(QVBoxLayout* layout);
    void add_suggestions(QVBoxLayout* layout);
    void add_match_line(QVBoxLayout* layout);
    void add_buttons(QVBoxLayout* layout, const QString& submit_text);

    QLineEdit* current_ = nullptr;
    QLineEdit* new_ = nullptr;
    QLineEdit* confirm_ = nullptr;
    QFrame* track_ = nullptr;
    QFrame* bar_ = nullptr;
    QLabel* level_label_ = nullptr;
    std::map<QString, QLabel*> suggestion_labels_;
    QLabel* match_label_ = nullptr;
    QPushButton* submit_ = nullptr;
    QPushButton* cancel_ = nullptr;
};

}  // namespace heheng
