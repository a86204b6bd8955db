#include "loginform.h"
#include "common.h"
#include "messages.h"
#include "passwords.h"
#include "screentexts.h"
#include "session.h"
#include "settings.h"
#include "dm.h"

#include <QComboBox>
#include <QFont>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QVBoxLayout>

namespace qorvan {

TNavigaterLoginForm::TNavigaterLoginForm(QWidget *parent) : TBaseDialogForm(parent)
{
    setObjectName(QStringLiteral("NavigaterLoginForm"));
    setWindowTitle(QStringLiteral("系统登入"));
    setWindowFlag(Qt::FramelessWindowHint);

    auto *outer = new QVBoxLayout(PanelD);
    outer->setContentsMargins(0, 0, 0, 12);
    auto *title = new QLabel(QStringLiteral("Qorvan接单加工事务管理系统"), PanelD);
    title->setObjectName(QStringLiteral("Label_Title"));
    QFont tf = title->font();
    tf.setPointSizeF(tf.pointSizeF() * 1.6);
    tf.setBold(true);
    title->setFont(tf);
    title->setAlignment(Qt::AlignCenter);
    // a band across the top: the borderless dialog needs a head
    title->setAutoFillBackground(true);
    QPalette band = title->palette();
    band.setColor(QPalette::Window, QColor(46, 84, 138));
    band.setColor(QPalette::WindowText, Qt::white);
    title->setPalette(band);
    title->setMinimumHeight(title->fontMetrics().height() * 3);
    outer->addWidget(title);
    outer->addStretch(1);

    auto *grid = new QGridLayout;
    grid->setHorizontalSpacing(10);
    grid->setVerticalSpacing(10);
    auto label = [&](const char *name, const char *text, int row) {
        auto *l = new QLabel(QString::fromUtf8(text), PanelD);
        l->setObjectName(QString::fromLatin1(name));
        grid->addWidget(l, row, 0, Qt::AlignRight);
    };
    label("Label_User", "用户名：", 0);
    label("Label_Pwd", "密  码：", 1);
    label("Label_Language", "语  言：", 2);
    ComboBox_UserCode = new QComboBox(PanelD);
    ComboBox_UserCode->setObjectName(QStringLiteral("ComboBox_UserCode"));
    Edit_Pwd = new QLineEdit(PanelD);
    Edit_Pwd->setObjectName(QStringLiteral("Edit_Pwd"));
    Edit_Pwd->setEchoMode(QLineEdit::Password);
    ComboBox1 = new QComboBox(PanelD);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox1->addItems({QStringLiteral("简体中文"), QStringLiteral("繁体中文")});
    grid->addWidget(ComboBox_UserCode, 0, 1);
    grid->addWidget(Edit_Pwd, 1, 1);
    grid->addWidget(ComboBox1, 2, 1);
    grid->setColumnStretch(1, 1);
    grid->setContentsMargins(48, 0, 48, 0);
    outer->addLayout(grid);
    outer->addStretch(2);
    auto *ver = new QLabel(QStringLiteral("Ver:2.0"), PanelD);
    ver->setObjectName(QStringLiteral("Label_Ver"));
    ver->setAlignment(Qt::AlignRight);
    ver->setContentsMargins(0, 0, 16, 0);
    outer->addWidget(ver);

    // OK checks and closes only on success
    disconnect(BitBtn_OK, nullptr, this, nullptr);
    disconnect(BitBtn_Cancel, nullptr, this, nullptr);
    connect(BitBtn_OK, &QPushButton::clicked, this, &TNavigaterLoginForm::okClicked);
    connect(BitBtn_Cancel, &QPushButton::clicked, this, &TNavigaterLoginForm::cancelClicked);
    BitBtn_OK->setDefault(true);

    const QString lang = ScreenLanguage();
    ComboBox1->setCurrentIndex(lang == QLatin1String("2") ? 1 : 0);
    nameLanguages(lang);
    FillCodeNameList(ComboBox_UserCode, QStringLiteral("TSysUser"), QStringLiteral("UserCode"), Where(),
                     QStringLiteral("UserName"));
    ComboBox_UserCode->setCurrentIndex(-1);
    connect(ComboBox1, &QComboBox::currentIndexChanged, this, &TNavigaterLoginForm::languageChanged);
}

void TNavigaterLoginForm::languageChanged(int index)
{
    ApplyScreenTexts(this, QString::number(index + 1));
    nameLanguages(QString::number(index + 1));
}

void TNavigaterLoginForm::nameLanguages(const QString &languageId)
{
    // the choices themselves are written in the script chosen
    ComboBox1->setItemText(0, LocalizeText(QStringLiteral("简体中文"), languageId));
    ComboBox1->setItemText(1, LocalizeText(QStringLiteral("繁体中文"), languageId));
}

void TNavigaterLoginForm::okClicked()
{
    if (ComboBox_UserCode->currentIndex() < 0) {
        ShowInfo(QStringLiteral("请选择用户！"));
        return;
    }
    if (m_wrongCount > 2) {
        ShowInfo(QStringLiteral("对不起，密码输错3次以上！"));
        Tag = 1;
        done(QDialog::Rejected);
        return;
    }
    const QString code = CodeNameAt(ComboBox_UserCode, ComboBox_UserCode->currentIndex()).Code;
    db::DataSet q;
    RunSQL(q, QStringLiteral("Select * From TSysUser Where UserCode=?"), 1, {code});
    if (q.isEmpty()) {
        ShowInfo(QStringLiteral("对不起，无此账号！"));
        return;
    }
    if (q.value(QStringLiteral("Stopped")).toInt() != 0) {
        ShowInfo(QStringLiteral("对不起，您的账号已经被停用！"));
        return;
    }
    const QString stored = q.value(QStringLiteral("Pwd")).toString();
    const PasswordMatch match = checkPassword(stored, Edit_Pwd->text());
    if (match == PasswordMatch::No) {
        ShowInfo(QStringLiteral("对不起，您的密码不正确！"));
        ++m_wrongCount;
        return;
    }
    if (match == PasswordMatch::YesLegacy && !Edit_Pwd->text().isEmpty()) {
        // the scrambled value is replaced by a hash at its first use, never by
        // the empty text that would leave the account open
        TDM::connection().exec(QStringLiteral("UPDATE TSysUser SET Pwd = ? WHERE UserCode = ? AND Pwd = ?"),
                               {hashPassword(Edit_Pwd->text()), code, stored});
    }
    WriteSetting(QStringLiteral(".\\lib\\VedEv.onf"), QStringLiteral("SYSTEM"), QStringLiteral("LANGUAGEID"),
                 ComboBox1->currentIndex() == 1 ? QStringLiteral("2") : QStringLiteral("1"));
    RecordLogin(code);
    setWindowTitle(code);
    Tag = 0;
    done(QDialog::Accepted);
}

void TNavigaterLoginForm::cancelClicked()
{
    Tag = 1;
    done(QDialog::Rejected);
}

void TNavigaterLoginForm::done(int r)
{
    if (m_fading)
        return;
    if (fadeMs <= 0 || !isVisible()) {
        TBaseDialogForm::done(r);
        return;
    }
    m_fading = true;
    auto *fade = new QPropertyAnimation(this, "windowOpacity", this);
    fade->setDuration(fadeMs);
    fade->setStartValue(1.0);
    fade->setEndValue(0.0);
    connect(fade, &QPropertyAnimation::finished, this, [this, r] {
        m_fading = false;
        TBaseDialogForm::done(r);
    });
    fade->start(QAbstractAnimation::DeleteWhenStopped);
}

} // namespace qorvan
