#pragma once
#include "baseform.h"

class QComboBox;
class QLabel;
class QLineEdit;

namespace qorvan {

// "系统登入": the user list, the password and the screen language.
class TNavigaterLoginForm : public TBaseDialogForm {
    Q_OBJECT
public:
    explicit TNavigaterLoginForm(QWidget *parent = nullptr);

    int Tag = 1;                 // 0 once a user has logged in
    int fadeMs = 1000;           // the blend on closing
    QString userCode() const { return Tag == 0 ? windowTitle() : QString(); }

    QComboBox *ComboBox_UserCode;
    QLineEdit *Edit_Pwd;
    QComboBox *ComboBox1;

public slots:
    void okClicked();
    void cancelClicked();

protected:
    void done(int r) override;

private:
    void languageChanged(int index);
    void nameLanguages(const QString &languageId);
    int m_wrongCount = 1;
    bool m_fading = false;
};

} // namespace qorvan
